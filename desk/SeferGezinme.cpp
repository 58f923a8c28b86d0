#include "SeferGezinme.h"

#include "HatTarifeleri.h"

#include <QAbstractButton>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>

namespace dolvera {
namespace {

HatTarifesi* seciliHat(HatTarifeleri& t) {
    if (t.SeciliHat < 1 || t.SeciliHat > t.HatSayisi) return nullptr;
    return &t.hat(t.SeciliHat);
}

}  // namespace

SeferEtiketleri SeferEtiketleriniHesapla(HatTarifeleri& tarifeler) {
    SeferEtiketleri e;
    HatTarifesi* s = seciliHat(tarifeler);
    if (!s) return e;
    if (s->AktifSefer < 1) s->AktifSefer = 1;
    if (s->SeferSayisi < s->AktifSefer) s->AktifSefer = s->SeferSayisi;
    if (s->SeferSayisi < 1) return e;
    const int a = s->AktifSefer;
    e.onceki = s->KalkisSaati(a > 1 ? a - 1 : a);
    e.simdiki = s->KalkisSaati(a);
    e.sonraki = s->KalkisSaati(a < s->SeferSayisi ? a + 1 : a);
    return e;
}

void SeferIleri(HatTarifeleri& tarifeler) {
    HatTarifesi* s = seciliHat(tarifeler);
    if (!s) return;
    s->AktifSefer = s->SeferSayisi > s->AktifSefer ? s->AktifSefer + 1 : s->SeferSayisi;
}

void SeferGeri(HatTarifeleri& tarifeler) {
    HatTarifesi* s = seciliHat(tarifeler);
    if (!s) return;
    s->AktifSefer = s->AktifSefer > 1 ? s->AktifSefer - 1 : 1;
}

int HatSlotu(const HatTarifeleri& tarifeler, int hatNo) {
    int slot = 0;
    for (int k = 1; k <= tarifeler.HatSayisi; ++k)
        if (tarifeler.hat(k).HatNo == hatNo) slot = k;
    return slot;
}

OtomatikTekrar::OtomatikTekrar(QObject* parent) : QObject(parent), timer_(new QTimer(this)) {
    timer_->setObjectName(QStringLiteral("Timer1"));
    timer_->setInterval(450);
    connect(timer_, &QTimer::timeout, this, &OtomatikTekrar::Timer1Timer);
}

void OtomatikTekrar::basildi(Yon yon) {
    timer_->setInterval(450);
    timer_->start();
    yon_ = yon;
}

void OtomatikTekrar::birakildi() {
    timer_->stop();
}

void OtomatikTekrar::Timer1Timer() {
    if (timer_->interval() > 100) timer_->setInterval(timer_->interval() - 100);
    emit adim(yon_);
}

int OtomatikTekrar::aralik() const {
    return timer_->interval();
}

bool OtomatikTekrar::calisiyor() const {
    return timer_->isActive();
}

namespace {

// The button itself misses one way out: released off the button with no move before it (a touch
// lifted elsewhere), it stops being down without saying so.
class TekrarBitisi : public QObject {
  public:
    TekrarBitisi(QAbstractButton* dugme, OtomatikTekrar* tekrar) : QObject(dugme), tekrar_(tekrar) {
        dugme->installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const bool solBirakildi = event->type() == QEvent::MouseButtonRelease &&
                                  static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton;
        if (tekrar_ && (solBirakildi || event->type() == QEvent::Hide)) tekrar_->birakildi();
        return QObject::eventFilter(watched, event);
    }

  private:
    QPointer<OtomatikTekrar> tekrar_;
};

}  // namespace

void TekrarDugmesiBagla(QAbstractButton* dugme, OtomatikTekrar* tekrar, OtomatikTekrar::Yon yon) {
    // The button reports pressed only for the left button on it, and released when the held pointer
    // slides off (or the button is disabled or loses focus): its own notion of "held" is a click's.
    QObject::connect(dugme, &QAbstractButton::pressed, tekrar, [tekrar, yon] { tekrar->basildi(yon); });
    QObject::connect(dugme, &QAbstractButton::released, tekrar, &OtomatikTekrar::birakildi);
    new TekrarBitisi(dugme, tekrar);
}

}  // namespace dolvera
