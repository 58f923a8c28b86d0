#include "HatTarifeleri.h"
#include "SeferGezinme.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

using namespace dolvera;

namespace {

// Slot 1 of a fresh table with departures at the given minutes of the day, in a line shown to the minute.
void birHat(HatTarifeleri& t, const QList<int>& dakikalar, int hatNo = 12) {
    t.HatSayisi = qMax(t.HatSayisi, 1);
    HatTarifesi& h = t.hat(1);
    h.HatNo = hatNo;
    h.SureTuru = 1;
    h.SeferSayisi = int(dakikalar.size());
    for (int i = 0; i < dakikalar.size(); ++i) h.Seferler[i].kalkis = dakikalar[i] * 60;
    h.AktifSefer = 1;
}

}  // namespace

class TestNavigation : public QObject {
    Q_OBJECT
  private slots:
    // Steps from the first departure: the previous label repeats the current one at the start, the
    // next one at the end; stepping past either end stays there.
    void labelsWhileStepping_data() {
        QTest::addColumn<QList<int>>("departures");  // minutes of the day
        QTest::addColumn<QString>("steps");          // '+' forward, '-' back
        QTest::addColumn<QString>("labels");         // previous/current/next
        QTest::addColumn<int>("aktif");
        const QList<int> three{7 * 60, 7 * 60 + 30, 8 * 60};
        QTest::newRow("first") << three << ""
                               << "07:00/07:00/07:30" << 1;
        QTest::newRow("one forward") << three << "+"
                                     << "07:00/07:30/08:00" << 2;
        QTest::newRow("past the end") << three << "+++"
                                      << "07:30/08:00/08:00" << 3;
        QTest::newRow("back past the start") << three << "+--"
                                             << "07:00/07:00/07:30" << 1;
        QTest::newRow("one departure") << QList<int>{9 * 60} << "+-+"
                                       << "09:00/09:00/09:00" << 1;
        QTest::newRow("no departures") << QList<int>{} << "+-"
                                       << "-/-/-" << 0;
    }
    void labelsWhileStepping() {
        QFETCH(QList<int>, departures);
        QFETCH(QString, steps);
        QFETCH(QString, labels);
        QFETCH(int, aktif);
        HatTarifeleri t;
        birHat(t, departures);
        t.SeciliHat = 1;
        for (const QChar c : steps) c == QLatin1Char('+') ? SeferIleri(t) : SeferGeri(t);
        const SeferEtiketleri e = SeferEtiketleriniHesapla(t);
        QCOMPARE(e.onceki + "/" + e.simdiki + "/" + e.sonraki, labels);
        QCOMPARE(t.hat(1).AktifSefer, aktif);
    }

    // A current departure out of range (a rebuild with fewer departures) is put back in range.
    void labelsClampTheCurrentDeparture() {
        HatTarifeleri t;
        birHat(t, {360, 420});
        t.SeciliHat = 1;
        t.hat(1).AktifSefer = 9;
        QCOMPARE(SeferEtiketleriniHesapla(t).simdiki, QString("07:00"));
        QCOMPARE(t.hat(1).AktifSefer, 2);
    }

    void noSelectedLineShowsDashes() {
        HatTarifeleri t;
        birHat(t, {360});
        t.SeciliHat = 0;
        SeferIleri(t);
        const SeferEtiketleri e = SeferEtiketleriniHesapla(t);
        QCOMPARE(e.onceki + e.simdiki + e.sonraki, QString("---"));
    }

    void slotOfALine() {
        HatTarifeleri t;
        t.HatSayisi = 3;
        t.hat(1).HatNo = 12;
        t.hat(2).HatNo = 14;
        t.hat(3).HatNo = 12;  // the same line listed twice: the later slot wins
        t.hat(4).HatNo = 31;  // beyond HatSayisi: not a slot of this build
        QCOMPARE(HatSlotu(t, 12), 3);
        QCOMPARE(HatSlotu(t, 14), 2);
        QCOMPARE(HatSlotu(t, 31), 0);
    }

    // Held down: steps at 450, 800, 1050 and 1200 ms, then every 50 ms; release stops the repeat.
    void autoRepeatShortensDownTo50ms() {
        OtomatikTekrar tekrar;
        QSignalSpy adimlar(&tekrar, &OtomatikTekrar::adim);
        tekrar.basildi(OtomatikTekrar::Geri);
        QVERIFY(tekrar.calisiyor());
        QCOMPARE(tekrar.aralik(), 450);
        QList<int> araliklar;
        int zaman = 0;
        QList<int> anlar;
        for (int i = 0; i < 6; ++i) {
            zaman += tekrar.aralik();
            anlar << zaman;
            tekrar.Timer1Timer();
            araliklar << tekrar.aralik();
        }
        QCOMPARE(anlar, (QList<int>{450, 800, 1050, 1200, 1250, 1300}));
        QCOMPARE(araliklar, (QList<int>{350, 250, 150, 50, 50, 50}));
        QCOMPARE(adimlar.size(), 6);
        QCOMPARE(adimlar.first().first().toInt(), int(OtomatikTekrar::Geri));
        tekrar.birakildi();
        QVERIFY(!tekrar.calisiyor());
        tekrar.basildi(OtomatikTekrar::Ileri);  // a new press starts again at 450 ms
        QCOMPARE(tekrar.aralik(), 450);
        QCOMPARE(tekrar.TekrarYonu(), int(OtomatikTekrar::Ileri));
    }

    // An arrow held down: on the card page any mouse button, in the plate picker the left one only. A
    // release (also one off the arrow) or the pointer sliding off stops the repeat, and only a real press
    // starts it: sliding back on does not. Script: 'p' press, 'r' release where the pointer is, 'x'
    // release off the arrow without a move before it, 'o' slide off, 'i' slide back on, 't' one tick;
    // 'P'/'R' press/release the right button, 'M'/'N' the middle one. Steps: ticks and clicks (a click is
    // the left button's only).
    void arrowButtonDrivesTheRepeat_data() {
        QTest::addColumn<bool>("herTus");  // the card page's arrows
        QTest::addColumn<QString>("script");
        QTest::addColumn<bool>("running");
        QTest::addColumn<int>("steps");
        const auto satir = [](bool herTus, const char* ad) -> QTestData& {
            const QString yer = herTus ? QStringLiteral("card page, ") : QStringLiteral("picker, ");
            return QTest::newRow(qPrintable(yer + QString::fromLatin1(ad))) << herTus;
        };
        for (const bool herTus : {false, true}) {
            satir(herTus, "short click") << "pr" << false << 1;
            satir(herTus, "held two ticks") << "ptt" << true << 2;
            satir(herTus, "held two ticks, released") << "pttr" << false << 3;
            satir(herTus, "slid off") << "pto" << false << 1;
            satir(herTus, "slid off, released outside") << "ptor" << false << 1;
            satir(herTus, "released outside unseen") << "ptx" << false << 1;
            satir(herTus, "slid back on") << "poit" << false << 0;
            satir(herTus, "slid back on, released") << "poir" << false << 1;
            satir(herTus, "pressed again after sliding off") << "pttoript" << true << 3;
        }
        satir(true, "right button held") << "Pt" << true << 1;
        satir(true, "right button held, released") << "PttR" << false << 2;
        satir(true, "right button clicked") << "PR" << false << 0;
        satir(true, "middle button held, released") << "MtN" << false << 1;
        satir(true, "right button while the left is held") << "pPtR" << false << 1;
        satir(true, "right button slid back on") << "Poit" << false << 0;
        satir(false, "right button") << "Pt" << false << 0;
        satir(false, "right button clicked") << "PR" << false << 0;
        satir(false, "middle button clicked") << "MtN" << false << 0;
        satir(false, "right button while held") << "pPtR" << true << 1;
    }
    void arrowButtonDrivesTheRepeat() {
        QFETCH(bool, herTus);
        QFETCH(QString, script);
        QFETCH(bool, running);
        QFETCH(int, steps);
        QWidget window;
        window.resize(300, 200);
        auto* ok = new QPushButton(QStringLiteral(">"), &window);
        ok->setGeometry(10, 10, 100, 100);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        OtomatikTekrar tekrar;
        TekrarDugmesiBagla(ok, &tekrar, OtomatikTekrar::Geri, herTus ? Qt::AllButtons : Qt::LeftButton);
        int adimlar = 0;
        connect(&tekrar, &OtomatikTekrar::adim, this, [&](int yon) {
            QCOMPARE(yon, int(OtomatikTekrar::Geri));
            ++adimlar;
        });
        connect(ok, &QPushButton::clicked, this, [&] { ++adimlar; });
        const QPoint ic(50, 50);
        const QPoint dis(200, 50);  // beside the arrow, inside the window
        QPoint konum = ic;
        for (const QChar c : script) {
            switch (c.toLatin1()) {
                case 'p':
                    QTest::mousePress(ok, Qt::LeftButton, {}, konum);
                    break;
                case 'r':
                    QTest::mouseRelease(ok, Qt::LeftButton, {}, konum);
                    break;
                case 'x':
                    QTest::mouseRelease(ok, Qt::LeftButton, {}, dis);
                    break;
                case 'P':
                    QTest::mousePress(ok, Qt::RightButton, {}, konum);
                    break;
                case 'R':
                    QTest::mouseRelease(ok, Qt::RightButton, {}, konum);
                    break;
                case 'M':
                    QTest::mousePress(ok, Qt::MiddleButton, {}, konum);
                    break;
                case 'N':
                    QTest::mouseRelease(ok, Qt::MiddleButton, {}, konum);
                    break;
                case 'o':
                    QTest::mouseMove(ok, konum = dis);
                    break;
                case 'i':
                    QTest::mouseMove(ok, konum = ic);
                    break;
                case 't':
                    if (tekrar.calisiyor()) tekrar.Timer1Timer();
                    break;
            }
        }
        QCOMPARE(tekrar.calisiyor(), running);
        QCOMPARE(adimlar, steps);
        if (ok->isDown()) QTest::mouseRelease(ok, Qt::LeftButton, {}, dis);
    }

    // A window opening over a held arrow (a card's question) takes the release away: the repeat stops
    // instead of stepping on behind it.
    void windowOverAHeldArrowStopsTheRepeat() {
        QWidget window;
        window.resize(300, 200);
        auto* ok = new QPushButton(QStringLiteral(">"), &window);
        ok->setGeometry(10, 10, 100, 100);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        OtomatikTekrar tekrar;
        TekrarDugmesiBagla(ok, &tekrar, OtomatikTekrar::Ileri, Qt::AllButtons);
        QTest::mousePress(ok, Qt::RightButton, {}, QPoint(50, 50));
        QVERIFY(tekrar.calisiyor());
        QWidget soru;
        soru.resize(100, 100);
        soru.show();
        soru.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&soru));
        QTRY_VERIFY(!tekrar.calisiyor());
    }
};

QTEST_MAIN(TestNavigation)
#include "tst_navigation.moc"
