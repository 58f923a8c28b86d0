#pragma once

#include <QObject>
#include <QString>

class QAbstractButton;
class QTimer;

namespace dolvera {

class HatTarifeleri;
struct HatTarifesi;

// The three departure labels of the card page: previous, current, next.
struct SeferEtiketleri {
    QString onceki = QStringLiteral("-");
    QString simdiki = QStringLiteral("-");
    QString sonraki = QStringLiteral("-");
};

// The labels for the selected slot; first puts its AktifSefer back into 1..SeferSayisi. All "-" when
// no slot is selected or it has no departures.
SeferEtiketleri SeferEtiketleriniHesapla(HatTarifeleri& tarifeler);

// One step forward or back on the selected slot, clamped at both ends; nothing without a slot.
void SeferIleri(HatTarifeleri& tarifeler);
void SeferGeri(HatTarifeleri& tarifeler);

// Slot number (1..HatSayisi) of a line; the last match wins. 0 when the line has no slot.
int HatSlotu(const HatTarifeleri& tarifeler, int hatNo);

// The arrows' auto-repeat: pressed, a step 450 ms later, each tick 100 ms sooner down to 50 ms.
class OtomatikTekrar : public QObject {
    Q_OBJECT
  public:
    enum Yon { Ileri = 1, Geri = 2 };

    explicit OtomatikTekrar(QObject* parent = nullptr);

    void basildi(Yon yon);  // mouse button down on an arrow
    void birakildi();       // released (the click of the release makes its own step)
    void Timer1Timer();     // one tick: shorten, then step
    int TekrarYonu() const { return yon_; }
    int aralik() const;
    bool calisiyor() const;

  signals:
    void adim(int yon);

  private:
    QTimer* timer_;
    int yon_ = Ileri;
};

// Wires an arrow button to a repeat. A press of one of tuslar on the button starts it; a release of
// one of them, the held pointer sliding off the button, the button being hidden or disabled, or its
// window losing the focus to another (a dialog) stops it.
// Only a real press starts it: a held pointer sliding back onto the button does not. The button's own
// click (left button only) makes the step of a short press. Connect clicked() to the step as usual.
void TekrarDugmesiBagla(QAbstractButton* dugme, OtomatikTekrar* tekrar, OtomatikTekrar::Yon yon,
                        Qt::MouseButtons tuslar = Qt::LeftButton);

}  // namespace dolvera
