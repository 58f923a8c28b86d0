/*
 * Steps through the departures of the selected line slot and repeats those steps while an arrow
 * button is held. The free functions read and clamp the selected slot's AktifSefer. OtomatikTekrar
 * owns a timer that emits adim with the held direction, each tick sooner than the last. A
 * TekrarDugmesi filter on each arrow turns the button's mouse and state events into basildi and
 * birakildi calls on the shared repeat.
 */
#include "SeferGezinme.h"

#include "HatTarifeleri.h"

#include <QAbstractButton>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>

namespace dolvera {
namespace {

HatTarifesi* seciliHat(HatTarifeleri& t) {
    // Slots are numbered from 1, so a SeciliHat of 0 means no selection and every caller does
    // nothing.
    if (t.SeciliHat < 1 || t.SeciliHat > t.HatSayisi) return nullptr;
    return &t.hat(t.SeciliHat);
}

}  // namespace

SeferEtiketleri SeferEtiketleriniHesapla(HatTarifeleri& tarifeler) {
    SeferEtiketleri e;
    HatTarifesi* s = seciliHat(tarifeler);
    if (!s) return e;
    if (s->AktifSefer < 1) s->AktifSefer = 1;
    // The order matters: with SeferSayisi 0, AktifSefer is first raised to 1 and then lowered to
    // 0. For AktifSefer 7 and SeferSayisi 5, it becomes 5, and the labels show departures 4, 5, 5.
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
    // An AktifSefer already beyond the end, for example 7 of 5, is pulled back to 5 rather than
    // advanced.
    s->AktifSefer = s->SeferSayisi > s->AktifSefer ? s->AktifSefer + 1 : s->SeferSayisi;
}

void SeferGeri(HatTarifeleri& tarifeler) {
    HatTarifesi* s = seciliHat(tarifeler);
    if (!s) return;
    s->AktifSefer = s->AktifSefer > 1 ? s->AktifSefer - 1 : 1;
}

int HatSlotu(const HatTarifeleri& tarifeler, int hatNo) {
    int slot = 0;
    // No early exit: every slot is checked, so a later duplicate overrides an earlier one.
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
    // Each press starts again at 450 ms, even if the last hold had sped the timer up.
    timer_->setInterval(450);
    timer_->start();
    yon_ = yon;
}

void OtomatikTekrar::birakildi() {
    timer_->stop();
}

void OtomatikTekrar::Timer1Timer() {
    // Steps then come 450, 350, 250, 150 and 50 ms apart; after that 50 is not above 100, so the
    // gap stays at 50.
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

// Press and release come from the mouse events themselves: the button's pressed() is sent for the
// left button only, and again when a held pointer slides back onto it.
class TekrarDugmesi : public QObject {
  public:
    TekrarDugmesi(QAbstractButton* dugme, OtomatikTekrar* tekrar, OtomatikTekrar::Yon yon,
                  Qt::MouseButtons tuslar)
        : QObject(dugme), dugme_(dugme), tekrar_(tekrar), yon_(yon), tuslar_(tuslar) {
        // Being the button's child, the filter is destroyed with it, so TekrarDugmesiBagla keeps
        // no pointer to it.
        dugme->installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // tekrar_ becomes null once the repeat is destroyed, and events then pass through
        // untouched.
        if (!tekrar_) return QObject::eventFilter(watched, event);
        switch (event->type()) {
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonDblClick:  // the second press of a quick double click
                if (bizim(event) && uzerinde(event) && dugme_->isEnabled()) {
                    tekrar_->basildi(yon_);
                    basili_ = true;
                }
                break;
            case QEvent::MouseButtonRelease:
                if (bizim(event)) bitir();
                break;
            case QEvent::MouseMove:
                if (!uzerinde(event)) bitir();
                break;
            case QEvent::Hide:
            case QEvent::EnabledChange:
            case QEvent::WindowDeactivate:  // a window opened over it takes the release away
                bitir();
                break;
            default:
                break;
        }
        // The event is always passed on, so the button still makes its own click.
        return QObject::eventFilter(watched, event);
    }

  private:
    bool bizim(QEvent* event) const { return (static_cast<QMouseEvent*>(event)->button() & tuslar_) != 0; }
    bool uzerinde(QEvent* event) const {
        return dugme_->rect().contains(static_cast<QMouseEvent*>(event)->position().toPoint());
    }
    // Only this button's own repeat: the other arrow shares the timer.
    void bitir() {
        // basili_ keeps a release on this arrow from stopping a repeat that the other arrow
        // started.
        if (basili_) tekrar_->birakildi();
        basili_ = false;
    }

    QAbstractButton* dugme_;
    QPointer<OtomatikTekrar> tekrar_;
    OtomatikTekrar::Yon yon_;
    Qt::MouseButtons tuslar_;
    bool basili_ = false;
};

}  // namespace

void TekrarDugmesiBagla(QAbstractButton* dugme, OtomatikTekrar* tekrar, OtomatikTekrar::Yon yon,
                        Qt::MouseButtons tuslar) {
    new TekrarDugmesi(dugme, tekrar, yon, tuslar);
}

}  // namespace dolvera
