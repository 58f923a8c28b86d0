#include "SeferGezinme.h"

#include "HatTarifeleri.h"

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

}  // namespace dolvera
