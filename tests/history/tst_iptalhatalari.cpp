// Cancellations that meet a faulty database: another program's lock, a file the desk cannot write,
// a tracking service that refuses the clean-ups. The run stays in the dispatcher's hands and its
// end says what went and what did not.
#include "Clock.h"
#include "DbError.h"
#include "Messages.h"
#include "OtherProcess.h"
#include "ReadOnlyPath.h"
#include "TarihceMasasi.h"
#include "Tickets.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QtTest>

#include <memory>

using namespace dolvera;

namespace {

const QDate kGun(2021, 3, 25);
const QString kKilitli = QStringLiteral(
    "Veritabanı başka bir masa ya da program tarafından kilitli; beklendi, işlem yapılamadı. (database is "
    "locked)");

// Six tickets of today, 07:00 to 09:30, one vehicle each, all marked in the open window.
struct AltiFis : TarihceMasasi {
    QList<qint64> no;
    QList<qint64> araclar;
    std::unique_ptr<TfrmTickets> w;

    AltiFis() {
        hat(12, QStringLiteral("Merkez - Sanayi"));
        for (int i = 0; i < 6; ++i) {
            const QString plaka = QStringLiteral("34 AB %1").arg(i + 1);
            araclar << arac(plaka);
            const QString gidis = QTime(7, 0).addSecs(1800 * i).toString(QStringLiteral("HH:mm"));
            no << fis({plaka, 12, gidis, kGun, {}, {"A"}, 1});
            sefer(araclar.last(), QDateTime(kGun, QTime::fromString(gidis, QStringLiteral("HH:mm"))),
                  no.last());
        }
    }
    void ac() {
        w = std::make_unique<TfrmTickets>(*t.db, ayar, kontrol, yazici);
        w->FormShow();
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        auto* grid = w->findChild<QTableView*>(QStringLiteral("grdListe"));
        grid->selectAll();
    }
    QList<int> durumlar() {
        QList<int> d;
        for (qint64 k : no) d << durumu(k);
        return d;
    }
    QString satir(int i) const {
        return QStringLiteral("34 AB %1 %2")
            .arg(i + 1)
            .arg(QTime(7, 0).addSecs(1800 * i).toString(QStringLiteral("HH:mm")));
    }
};

}  // namespace

class TestIptalHatalari : public QObject {
    Q_OBJECT
  private slots:
    void init() { Clock::setFixed(QDateTime(kGun, QTime(10, 0))); }
    void cleanup() { Clock::reset(); }

    // Another program holds the lock: the first row waits its 10 s and fails, one question asks
    // whether to go on; "Vazgeç" during the second row's wait ends the run at once. The window said
    // it was waiting, and the end lists both rows with their reasons.
    void kilitVeVazgec() {
        AltiFis m;
        m.ac();
        OtherProcess kilit(m.t.file(), true);
        QVERIFY_OTHER(kilit);
        MessageRecorder mesajlar;
        mesajlar.answer(true);  // cancel the six
        mesajlar.answer(true);  // go on after the first failure
        auto* labSayi = m.w->findChild<QLabel*>(QStringLiteral("labSayi"));
        auto* labSiliniyor = m.w->findChild<QLabel*>(QStringLiteral("labSiliniyor"));
        QStringList gorulen;
        QTimer izle;
        izle.setInterval(0);
        connect(&izle, &QTimer::timeout, [&] {
            const QString durum = labSayi->text() + QLatin1Char('|') + labSiliniyor->text();
            if (gorulen.isEmpty() || gorulen.last() != durum) gorulen << durum;
            if (durum == QStringLiteral("2 / 6|07:30  Veritabanı bekleniyor..."))
                m.w->findChild<QPushButton*>(QStringLiteral("btnVazgec"))->click();
        });
        izle.start();
        m.w->btnFisSilClick();
        izle.stop();

        QVERIFY2(gorulen.contains(QStringLiteral("1 / 6|07:00  Veritabanı bekleniyor...")),
                 qPrintable(gorulen.join('\n')));
        QVERIFY(!gorulen.contains(QStringLiteral("3 / 6|08:00  siliniyor...")));
        QCOMPARE(mesajlar.texts().size(), 3);
        QCOMPARE(mesajlar.texts().at(1), QStringLiteral("DİKKAT! ") + m.satir(0) +
                                             QStringLiteral(" fişi silinemedi: ") + kKilitli +
                                             QStringLiteral("\r\nKalan 5 fiş için devam edilsin mi?"));
        QCOMPARE(mesajlar.texts().at(2),
                 QStringLiteral("0 fiş silindi.\r\nSilinemeyen 2 fiş:\r\n") + m.satir(0) +
                     QStringLiteral(": ") + kKilitli + QStringLiteral("\r\n") + m.satir(1) +
                     QStringLiteral(": Veritabanı beklemesinden vazgeçildi. (database is locked)"));
        QCOMPARE(mesajlar.kinds().at(2), Messages::Kind::Warning);
        QCOMPARE(m.durumlar(), QList<int>(6, 0));
    }

    // A file the desk cannot write: one question at the first row, not a box per row; going on
    // or stopping, the end lists the rows not cancelled.
    void saltOkunur_data() {
        QTest::addColumn<bool>("devam");
        QTest::addColumn<int>("silinemeyen");
        QTest::newRow("go on") << true << 6;
        QTest::newRow("stop") << false << 1;
    }
    void saltOkunur() {
        QFETCH(bool, devam);
        QFETCH(int, silinemeyen);
        AltiFis m;
        ReadOnlyPath salt(m.t.file());
        QVERIFY2(salt.ok(), qPrintable(salt.error()));
        m.t.db->reopen();
        QVERIFY(m.t.db->isReadOnly());
        m.ac();
        MessageRecorder mesajlar;
        mesajlar.answer(true);
        mesajlar.answer(devam);
        m.w->btnFisSilClick();

        const QString neden = m.t.db->readOnlyText();
        QCOMPARE(mesajlar.texts().size(), 3);
        QCOMPARE(mesajlar.texts().at(1), QStringLiteral("DİKKAT! ") + m.satir(0) +
                                             QStringLiteral(" fişi silinemedi: ") + neden +
                                             QStringLiteral("\r\nKalan 5 fiş için devam edilsin mi?"));
        QStringList liste;
        for (int i = 0; i < silinemeyen; ++i) liste << m.satir(i) + QStringLiteral(": ") + neden;
        QCOMPARE(mesajlar.texts().at(2),
                 QStringLiteral("0 fiş silindi.\r\nSilinemeyen %1 fiş:\r\n").arg(silinemeyen) +
                     liste.join(QStringLiteral("\r\n")));
        QCOMPARE(m.durumlar(), QList<int>(6, 0));
    }

    // The tracking service refuses to let the trip go: the cancellation stands and its message
    // says what stayed and why, for one ticket and in a run.
    void temizlikReddi() {
        AltiFis m;
        m.t.exec(
            QStringLiteral("CREATE TRIGGER takipRed BEFORE DELETE ON Tracking_RouteTicket\n"
                           "BEGIN SELECT RAISE(ABORT, 'takip servisi izin vermedi'); END"));
        m.ac();
        MessageRecorder mesajlar;
        mesajlar.answer(true);
        m.w->FisiSil();  // the current row, 07:00
        QCOMPARE(
            mesajlar.texts().at(1),
            QStringLiteral(
                "Fiş Silindi.\r\nSefer kaydı takip servisinden kaldırılamadı: takip servisi izin vermedi"));
        QCOMPARE(mesajlar.kinds().at(1), Messages::Kind::Warning);
        QCOMPARE(m.durumu(m.no[0]), 1);
        QCOMPARE(m.seferSayisi(m.araclar[0]), 1);

        mesajlar.clear();
        mesajlar.answer(true);
        m.w->findChild<QTableView*>(QStringLiteral("grdListe"))->selectAll();
        m.w->btnFisSilClick();
        QStringList kalan;
        for (int i = 1; i < 6; ++i) kalan << m.satir(i) + QStringLiteral(": takip servisi izin vermedi");
        QCOMPARE(mesajlar.texts().at(1),
                 QStringLiteral("5 fiş silindi.\r\nSefer kaydı takip servisinden kaldırılamayan 5 fiş:\r\n") +
                     kalan.join(QStringLiteral("\r\n")));
        QCOMPARE(m.durumlar(), QList<int>(6, 1));
    }

    // Under another program's lock the four clean-ups wait once, not four times.
    void temizlikBirKezBekler() {
        AltiFis m;
        OtherProcess kilit(m.t.file(), true);
        QVERIFY_OTHER(kilit);
        int bekleme = 0;
        m.t.db->waitingForLock = [&] { m.t.db->stopWaiting(); };  // each wait given up at once
        m.t.db->waitEnded = [&] { ++bekleme; };
        m.kontrol.SeferiKaldir(m.araclar[0], QDateTime(kGun, QTime(7, 0)), QDateTime(kGun, QTime(7, 30)));
        QCOMPARE(bekleme, 1);
        QVERIFY2(
            m.kontrol.temizlikHatasi().startsWith(QStringLiteral("Veritabanı beklemesinden vazgeçildi.")),
            qPrintable(m.kontrol.temizlikHatasi()));
        QVERIFY(m.t.db->waitsForLocks());  // the next action waits again
    }
};

QTEST_MAIN(TestIptalHatalari)
#include "tst_iptalhatalari.moc"
