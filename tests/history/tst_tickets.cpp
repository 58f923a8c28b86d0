// The history window on a real embedded database, offscreen: opening state, the filters, the marks,
// the copy read back from its PDF, single and multiple cancellation with "Vazgeç".
#include "Clock.h"
#include "DbError.h"
#include "Messages.h"
#include "PrinterChoice.h"
#include "TarihceMasasi.h"
#include "Tickets.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QTimer>
#include <QtTest>

#include <memory>

using namespace dolvera;

namespace {

// The fixed day of every ticket here; init() pins the clock to 10:00 on it, so the window's
// "today" and its date picker both land on it, and a ticket dated kGun.addDays(-1) falls outside
// the list.
const QDate kGun(2021, 3, 25);

// Firm 1 with line 12 "Merkez - Sanayi" and 14 "Çarşı - İstasyon", its vehicles, and the window.
struct Pencere : TarihceMasasi {
    // Created only by ac(), so it stays null until a test opens the window; it is built on this
    // fixture's database and settings and must be destroyed before them.
    std::unique_ptr<TfrmTickets> w;
    // Set by ac() after the window is shown; sutun, isaretli and tikla dereference it, so none of
    // them may run before ac().
    QTableView* grid = nullptr;

    // Every test starts from these two lines and four plates; a ticket whose plate is not among
    // these four shows up only in gosterilenSatirIptalEdilir.
    Pencere() {
        hat(12, QStringLiteral("Merkez - Sanayi"));
        hat(14, QStringLiteral("Çarşı - İstasyon"));
        for (const char* p : {"34 AB 1", "06 CD 2", "35 EF 3", "16 GH 4"}) arac(QString::fromUtf8(p));
    }

    // Four tickets of today, one per vehicle, at 07:00, 07:30, 08:00 and 08:30.
    QList<qint64> dortFis() {
        // The ids come back in the same order as the plates, so no[i] is the ticket of plate i and
        // of departure i.
        QList<qint64> no;
        const char* plakalar[] = {"34 AB 1", "06 CD 2", "35 EF 3", "16 GH 4"};
        const char* saatler[] = {"07:00", "07:30", "08:00", "08:30"};
        for (int i = 0; i < 4; ++i) no << fis({plakalar[i], i % 2 ? 14 : 12, saatler[i], kGun, {}, {"A"}, 1});
        return no;
    }

    void ac() {
        // FormShow runs before show, and the wait for exposure makes sure that geometry,
        // visualRect and mouse clicks refer to a window that is really on screen.
        w = std::make_unique<TfrmTickets>(*t.db, ayar, kontrol, yazici);
        w->FormShow();
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        grid = w->findChild<QTableView*>(QStringLiteral("grdListe"));
    }

    template <class T>
    T* bul(const char* ad) const {
        // Returns null when no child has that object name; callers dereference the result
        // directly, so a renamed widget fails as a crash and not as a comparison.
        return w->findChild<T*>(QString::fromLatin1(ad));
    }

    // Reads every row in model order, so a comparison against it checks the sort order as well as
    // the contents.
    QStringList sutun(int c) const {
        QStringList out;
        for (int r = 0; r < grid->model()->rowCount(); ++r)
            out << grid->model()->index(r, c).data().toString();
        return out;
    }
    // Sorted so that the result does not depend on the order in which the rows were marked.
    QList<int> isaretli() const {
        QList<int> out;
        for (const QModelIndex& i : grid->selectionModel()->selectedRows()) out << i.row();
        std::sort(out.begin(), out.end());
        return out;
    }
    // Clicks the centre of the row's first cell; visualRect gives viewport coordinates, which is
    // why the click goes to the viewport and not to the view itself.
    void tikla(int satir, Qt::KeyboardModifiers tuslar = {}, Qt::MouseButton dugme = Qt::LeftButton) {
        QTest::mouseClick(grid->viewport(), dugme, tuslar,
                          grid->visualRect(grid->model()->index(satir, 0)).center());
    }
};

// The words of a PDF's text layer.
QStringList pdfKelimeleri(const QString& pdf) {
    // Runs pdftotext with "-" as the output, so the text arrives on stdout; a timeout after 30 s
    // or a nonzero exit gives an empty list, and the checks on the words then fail instead of
    // hanging.
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    if (!p.waitForFinished(30000) || p.exitCode() != 0) return {};
    // Splitting on any whitespace breaks phrases into single words, which is why kopya joins them
    // with spaces again before searching for longer strings.
    return QString::fromUtf8(p.readAllStandardOutput()).split(QRegularExpression("\\s+"), Qt::SkipEmptyParts);
}

}  // namespace

class TestTickets : public QObject {
    Q_OBJECT
  private slots:
    // Resetting in cleanup() keeps the fixed clock from reaching later tests.
    void init() { Clock::setFixed(QDateTime(kGun, QTime(10, 0))); }
    void cleanup() { Clock::reset(); }

    void acilis() {
        Pencere m;
        m.fis({"35 EF 3", 12, "09:10", kGun, {}, {"A"}, 1});
        m.fis({"34 AB 1", 14, "07:05", kGun, QDateTime(kGun, QTime(6, 50, 12)), {"A"}, 1});
        m.fis({"06 CD 2", 12, "07:05", kGun.addDays(-1), {}, {"A"}, 1});  // yesterday's
        m.ac();
        QCOMPARE(m.w->windowTitle(), QStringLiteral("Günlük Fiş Listesi"));
        // 50 pixels free above and below; the plate list drops as many rows as the grid's height allows.
        const QRect ekran = m.w->screen()->geometry();
        // The frame top sits 50 px below the screen top and the height is 100 px less than the
        // screen, which leaves 50 px free below as well.
        QCOMPARE(m.w->frameGeometry().top(), ekran.top() + 50);
        QCOMPARE(m.w->frameGeometry().height(), ekran.height() - 100);
        // Integer division: a grid 600 px high gives 600 / 15 - 2 = 38 visible plates.
        QCOMPARE(m.bul<QComboBox>("drpPlaka")->maxVisibleItems(), m.grid->height() / 15 - 2);
        QCOMPARE(m.bul<QComboBox>("drpHatlar")->maxVisibleItems(), 25);

        QCOMPARE(m.bul<QDateEdit>("dtpT1")->date(), kGun);
        QCOMPARE(m.bul<QDateEdit>("dtpT1")->text(), QStringLiteral("25 Mart 2021 Perşembe"));
        for (const char* ad : {"drpPlaka", "drpHatlar"}) {
            // Both filters open with empty text (no filter), while item 0 of each is the "< Hepsi
            // >" entry.
            QCOMPARE(m.bul<QComboBox>(ad)->currentText(), QString());
            QCOMPARE(m.bul<QComboBox>(ad)->itemText(0), QStringLiteral("< Hepsi >"));
        }
        QStringList basliklar;
        for (int c = 0; c < m.grid->model()->columnCount(); ++c)
            basliklar << m.grid->model()->headerData(c, Qt::Horizontal).toString();
        QCOMPARE(basliklar, (QStringList{"Çıkış Saati", "Plaka", "Hat Adı", "Fiş Kesim Saati"}));
        QCOMPARE(m.sutun(0), (QStringList{"07:05", "09:10"}));
        QCOMPARE(m.sutun(2), (QStringList{"Çarşı - İstasyon", "Merkez - Sanayi"}));
        QCOMPARE(m.sutun(3).first(), QStringLiteral("25.03.2021 06:50:12"));
        // A current row without any mark: the cursor and the marks are kept apart.
        QCOMPARE(m.grid->currentIndex().row(), 0);
        QCOMPARE(m.isaretli(), QList<int>());
        QCOMPARE(m.bul<QFrame>("pnlSiliniyor")->isVisible(), false);
    }

    // A pick in a drop-down moves its list and re-runs the ticket list; "< Hepsi >" lifts the filter.
    void secimler() {
        Pencere m;
        m.dortFis();
        m.ac();
        auto* plaka = m.bul<QComboBox>("drpPlaka");
        auto* hat = m.bul<QComboBox>("drpHatlar");
        // setCurrentIndex alone does not emit activated, which Qt emits only for user picks, so
        // the lambda emits it itself to act as a dispatcher's choice.
        const auto sec = [](QComboBox* c, const QString& metin) {
            const int i = c->findText(metin);
            c->setCurrentIndex(i);
            emit c->activated(i);
        };
        sec(hat, QStringLiteral("Çarşı - İstasyon"));
        QCOMPARE(m.sutun(0), (QStringList{"07:30", "08:30"}));
        sec(plaka, QStringLiteral("16 GH 4"));
        QCOMPARE(m.sutun(0), QStringList{"08:30"});
        // Lifting the line filter keeps the plate filter, so 08:30 is still the only row.
        sec(hat, QStringLiteral("< Hepsi >"));
        QCOMPARE(m.sutun(0), QStringList{"08:30"});
        sec(plaka, QStringLiteral("< Hepsi >"));
        QCOMPARE(m.sutun(0).size(), 4);
        // A new date re-runs the list with no activated signal involved; nothing was issued for
        // the next day.
        m.bul<QDateEdit>("dtpT1")->setDate(kGun.addDays(1));
        QCOMPARE(m.sutun(0), QStringList());
    }

    // A click marks the clicked row alone (either button), Ctrl adds, Shift with the arrows extends,
    // the arrows alone clear, and a re-run clears.
    void isaretler() {
        Pencere m;
        m.dortFis();
        m.ac();
        // The click also moves the query's current record to the clicked row.
        m.tikla(1);
        QCOMPARE(m.isaretli(), QList<int>{1});
        QCOMPARE(m.w->liste().qryTickets().recNo(), 1);
        m.tikla(3, Qt::ControlModifier);
        QCOMPARE(m.isaretli(), (QList<int>{1, 3}));
        // A second Ctrl click on the same row removes it from the marks.
        m.tikla(3, Qt::ControlModifier);
        QCOMPARE(m.isaretli(), QList<int>{1});
        // A right click replaces the marks just as a left click does.
        m.tikla(2, {}, Qt::RightButton);
        QCOMPARE(m.isaretli(), QList<int>{2});
        // Shift+Down extends from current row 2 to row 3.
        QTest::keyClick(m.grid, Qt::Key_Down, Qt::ShiftModifier);
        QCOMPARE(m.isaretli(), (QList<int>{2, 3}));
        QTest::keyClick(m.grid, Qt::Key_Up);
        QCOMPARE(m.isaretli(), QList<int>());
        // The plain Up cleared the marks but still moved the current record from 3 to 2.
        QCOMPARE(m.w->liste().qryTickets().recNo(), 2);
        m.tikla(0);
        m.w->ListeyiYenile();
        QCOMPARE(m.isaretli(), QList<int>());
    }

    // "Fiş Sil" asks about the marked rows when there are any, else about the current row; "Fişi SİL"
    // always about the current row, and cancels that one only.
    void hangiSoru() {
        Pencere m;
        const QList<qint64> no = m.dortFis();
        m.ac();
        MessageRecorder mesajlar;
        m.tikla(1);
        m.w->btnFisSilClick();  // answered No
        QCOMPARE(mesajlar.texts(), QStringList{"DİKKAT! Seçili 1 fişi silmek isterdiğinize emin misiniz?"});
        // A plain Down clears the mark and makes row 2 (35 EF 3, 08:00) current, so the next
        // question names that ticket instead of giving a count.
        QTest::keyClick(m.grid, Qt::Key_Down);
        mesajlar.clear();
        m.w->btnFisSilClick();
        QCOMPARE(mesajlar.texts(),
                 QStringList{
                     "35 EF 3 plakalı minibüsün 25.03.2021 08:00 fişini silmek isterdiğinize emin misiniz?"});

        // Rows 0 and 3 are marked, and moveTo(1) then shifts only the current record; mitSil must
        // ask about row 1 (06 CD 2, 07:30) and ignore both marks.
        m.tikla(0);
        m.tikla(3, Qt::ControlModifier);
        m.w->liste().qryTickets().moveTo(1);
        mesajlar.clear();
        mesajlar.answer(true);
        m.bul<QAction>("mitSil")->trigger();
        QCOMPARE(mesajlar.texts(),
                 (QStringList{
                     "06 CD 2 plakalı minibüsün 25.03.2021 07:30 fişini silmek isterdiğinize emin misiniz?",
                     "Fiş Silindi."}));
        QCOMPARE(m.durumu(no[1]), 1);
        // The sum of zero shows that neither marked ticket was cancelled.
        QCOMPARE(m.durumu(no[0]) + m.durumu(no[3]), 0);
        // The cancelled ticket leaves the list, which keeps the remaining three in departure
        // order.
        QCOMPARE(m.sutun(0), (QStringList{"07:00", "08:00", "08:30"}));
        QCOMPARE(m.grid->currentIndex().row(), 1);  // the next departure after the cancelled one
    }

    // An empty list: nothing to show or cancel, and nothing said.
    void bosListe() {
        Pencere m;
        // No tickets at all: both menu items and both buttons must stay silent, and no copy folder
        // may be created.
        m.ac();
        MessageRecorder mesajlar;
        m.bul<QAction>("mitFisGoster")->trigger();
        m.bul<QPushButton>("btnFisGoster")->click();
        m.bul<QAction>("mitSil")->trigger();
        m.bul<QPushButton>("btnFisSil")->click();
        QCOMPARE(mesajlar.texts(), QStringList());
        QVERIFY(!QDir(m.fisKlasoru()).exists());
    }

    // The single cancellation: its answer, the hourglass while it works, the two outcomes.
    void tekIptal_data() {
        QTest::addColumn<bool>("evet");
        QTest::addColumn<bool>("reddet");
        QTest::addColumn<QString>("sonuc");
        QTest::addColumn<int>("durum");
        // The rows are "no": nothing after the question and status 0; "yes": a confirmation and
        // status 1; "refused": the database's own text, then a warning, and status 0. sonuc holds
        // the messages after the question joined with '|'.
        QTest::newRow("no") << false << false << QString() << 0;
        QTest::newRow("yes") << true << false << "Fiş Silindi." << 1;
        QTest::newRow("refused") << true << true << "Hata:kilitli|DİKKAT! Fiş Silinemedi." << 0;
    }
    void tekIptal() {
        QFETCH(bool, evet);
        QFETCH(bool, reddet);
        QFETCH(QString, sonuc);
        QFETCH(int, durum);
        Pencere m;
        const QList<qint64> no = m.dortFis();
        // The trigger aborts every update of Durumu with the text 'kilitli', so the cancellation
        // fails inside the database itself.
        if (reddet)
            m.t.exec(
                QStringLiteral("CREATE TRIGGER iptalYok BEFORE UPDATE OF Durumu ON krv_tamsel_hareketfisi\n"
                               "BEGIN SELECT RAISE(ABORT, 'kilitli'); END"));
        m.ac();
        // Row 2 is the 35 EF 3 ticket at 08:00, the one the expected question names.
        m.w->liste().qryTickets().moveTo(2);
        QStringList mesajlar;
        QList<bool> kumSaati;
        // Each message is recorded together with whether the override cursor was set at that
        // moment; the return value answers the question.
        Messages::setHandler([&](Messages::Kind, const QString& metin) {
            mesajlar << metin;
            kumSaati << (QApplication::overrideCursor() != nullptr);
            return evet;
        });
        m.w->btnFisSilClick();
        // Cleared right away because the handler captures this test's locals by reference and must
        // not be called once they are gone.
        Messages::setHandler({});
        QCOMPARE(mesajlar.value(0),
                 QStringLiteral(
                     "35 EF 3 plakalı minibüsün 25.03.2021 08:00 fişini silmek isterdiğinize emin misiniz?"));
        QCOMPARE(mesajlar.mid(1).join(QLatin1Char('|')), sonuc);
        // Every message after the question must appear while the hourglass is up; in the "refused"
        // row that gives two messages and {true, true}.
        QCOMPARE(kumSaati.mid(1), QList<bool>(mesajlar.size() - 1, true));
        QVERIFY(!QApplication::overrideCursor());
        QCOMPARE(m.durumu(no[2]), durum);
        // One cancelled ticket drops out of the list: 4 - 1 = 3 rows after "yes".
        QCOMPARE(m.sutun(0).size(), 4 - durum);
        // After a cancellation the current row moves on to the next departure, 08:30; otherwise it
        // stays on 08:00.
        QCOMPARE(m.w->liste().gidis(), durum ? QStringLiteral("08:30") : QStringLiteral("08:00"));
    }

    // A failure while refreshing after the cancellation goes on as an error, the cursor restored.
    void tekIptalHatasi() {
        Pencere m;
        m.dortFis();
        m.ac();
        // Dropping this table after the window has opened lets the ticket update itself succeed,
        // as the second message shows, while the refresh that follows throws DbError.
        m.t.exec(QStringLiteral("DROP TABLE krv_tamsel_hatlar"));
        MessageRecorder mesajlar;
        mesajlar.answer(true);
        // FisiSil is called directly so that the exception reaches the test instead of being lost
        // in the event loop.
        QVERIFY_THROWS_EXCEPTION(DbError, m.w->FisiSil());
        QVERIFY(!QApplication::overrideCursor());
        QCOMPARE(mesajlar.texts().value(1), QStringLiteral("Fiş Silindi."));
    }

    // The mended cancellation: the row shown goes, also when its departure has a second valid ticket
    // or its plate has left the firm's vehicles.
    void gosterilenSatirIptalEdilir() {
        Pencere m;
        m.korumayiKaldir();
        const qint64 ilk = m.fis({"34 AB 1", 12, "07:30", kGun, {}, {"A"}, 1});
        const qint64 ikinci = m.fis({"06 CD 2", 12, "07:30", kGun, {}, {"A"}, 1});
        const qint64 eski = m.fis({"99 XX 9", 14, "08:00", kGun, {}, {"A"}, 1});
        m.ac();
        MessageRecorder mesajlar;
        // Locating by KayitNo makes the second of the twin tickets current; the check that the
        // first keeps status 0 proves that the cancellation follows the row shown and not the
        // departure.
        QVERIFY(m.w->liste().qryTickets().locate(QStringLiteral("KayitNo"), ikinci));
        mesajlar.answer(true);
        m.w->FisiSil();
        QVERIFY(m.w->liste().qryTickets().locate(QStringLiteral("KayitNo"), eski));
        mesajlar.answer(true);
        m.w->FisiSil();
        QCOMPARE(mesajlar.texts().filter(QStringLiteral("Fiş Silindi.")).size(), 2);
        QCOMPARE(m.durumu(ilk), 0);
        QCOMPARE(m.durumu(ikinci), 1);
        QCOMPARE(m.durumu(eski), 1);
        QCOMPARE(m.sutun(1), QStringList{"34 AB 1"});
    }

    // Four marked rows: the counter and the row being cancelled, then "Liste yenileniyor...";
    // "Vazgeç" pressed while row 2 is being handled stops the run after it.
    void cokluIptal_data() {
        QTest::addColumn<int>("vazgec");  // the row during which "Vazgeç" is pressed; 0: never
        QTest::addColumn<QStringList>("kalan");
        QTest::addColumn<int>("guncel");
        // With all four marked rows cancelled, only the unmarked 06:00 remains; "Vazgeç" at row 2
        // cancels 07:00 and 07:30, and the current row then lands on 08:00 at index 1.
        QTest::newRow("all four") << 0 << QStringList{"06:00"} << 0;
        QTest::newRow("Vazgeç at row 2") << 2 << QStringList{"06:00", "08:00", "08:30"} << 1;
    }
    void cokluIptal() {
        QFETCH(int, vazgec);
        QFETCH(QStringList, kalan);
        QFETCH(int, guncel);
        Pencere m;
        m.dortFis();
        // At 06:00 it sorts first, so it takes row 0 and the four marked tickets sit at rows 1 to
        // 4.
        m.fis({"34 AB 1", 14, "06:00", kGun, {}, {"A"}, 1});  // not marked
        m.ac();
        // A plain click on row 1 and then Ctrl clicks on rows 2 to 4 mark exactly four rows.
        for (int r = 1; r <= 4; ++r) m.tikla(r, r == 1 ? Qt::NoModifier : Qt::ControlModifier);
        MessageRecorder mesajlar;
        mesajlar.answer(true);

        auto* labSayi = m.bul<QLabel>("labSayi");
        auto* labSiliniyor = m.bul<QLabel>("labSiliniyor");
        auto* panel = m.bul<QFrame>("pnlSiliniyor");
        QStringList gorulen;
        QTimer izle;
        // A zero interval fires on each pass of the event loop that the run works through while it
        // cancels; only changes of counter|row text are recorded, so a repeated state counts once.
        izle.setInterval(0);
        connect(&izle, &QTimer::timeout, [&] {
            if (!panel->isVisible()) return;
            const QString durum = labSayi->text() + QLatin1Char('|') + labSiliniyor->text();
            if (gorulen.isEmpty() || gorulen.last() != durum) gorulen << durum;
            // Presses "Vazgeç" as soon as the counter reads, for example, "2 / 4", which is while
            // the second row is being handled.
            if (vazgec && labSayi->text() == QStringLiteral("%1 / 4").arg(vazgec))
                m.bul<QPushButton>("btnVazgec")->click();
        });
        izle.start();
        // The click returns only when the whole run is over; every tick of the watcher happens
        // inside it.
        m.bul<QPushButton>("btnFisSil")->click();
        izle.stop();

        QCOMPARE(mesajlar.texts(), (QStringList{"DİKKAT! Seçili 4 fişi silmek isterdiğinize emin misiniz?",
                                                QStringLiteral("%1 fiş silindi.").arg(vazgec ? vazgec : 4)}));
        // Before the first row the row label shows "***"; each row then shows "k / 4|HH:mm
        // siliniyor..." with two spaces, and the counter is empty while the list refreshes.
        QStringList beklenen{"1 / 4|***"};
        const QStringList saatler{"07:00", "07:30", "08:00", "08:30"};
        for (int k = 1; k <= (vazgec ? vazgec : 4); ++k)
            beklenen << QStringLiteral("%1 / 4|%2  siliniyor...").arg(k).arg(saatler[k - 1]);
        beklenen << "|Liste yenileniyor...";
        QCOMPARE(gorulen, beklenen);
        QVERIFY(!panel->isVisible());
        QCOMPARE(m.sutun(0), kalan);
        QCOMPARE(m.grid->currentIndex().row(), guncel);
        QCOMPARE(m.isaretli(), QList<int>());
        QVERIFY(m.bul<QPushButton>("BitBtn1")->isEnabled());
    }

    // A marked row numbered 0 is counted and shown but not cancelled.
    void kayitNoSifir() {
        Pencere m;
        m.dortFis();
        // The 07:30 ticket gets KayitNo 0; rows 1 (07:30) and 2 (08:00) are marked, so the
        // question counts 2 while only 08:00 is cancelled.
        m.t.exec(QStringLiteral("UPDATE dbo.krv_tamsel_hareketfisi SET KayitNo = 0 WHERE Gidis = '07:30'"));
        m.ac();
        m.tikla(1);
        m.tikla(2, Qt::ControlModifier);
        MessageRecorder mesajlar;
        mesajlar.answer(true);
        m.w->btnFisSilClick();
        QCOMPARE(mesajlar.texts(),
                 (QStringList{"DİKKAT! Seçili 2 fişi silmek isterdiğinize emin misiniz?", "1 fiş silindi."}));
        QCOMPARE(m.sutun(0), (QStringList{"07:00", "07:30", "08:30"}));
    }

    // The copy in the preview, printed from there: without a printer it lands as a PDF and the desk
    // says where. Plain line name, the stored issue time, the stored stops on the template for their
    // count (slots without a stop print nothing).
    void kopya_data() {
        QTest::addColumn<int>("durakSayisi");
        QTest::addColumn<int>("basilan");
        // Three stops on the five-stop template print all three; twelve stops on the ten-stop
        // template print only ten.
        QTest::newRow("3 stops on the 5-stop ticket") << 3 << 3;
        QTest::newRow("12 stops on the 10-stop ticket") << 12 << 10;
    }
    void kopya() {
        QFETCH(int, durakSayisi);
        QFETCH(int, basilan);
        PrinterChoice yaziciYok("none");
        Pencere m;
        QStringList duraklar;
        for (int i = 1; i <= durakSayisi; ++i) duraklar << QStringLiteral("Durak%1").arg(i);
        // The issue time 06:55:10 is stored on the ticket, and the copy must print it rather than
        // the fixed clock's 10:00.
        m.fis({"34 AB 1", 12, "07:30", kGun, QDateTime(kGun, QTime(6, 55, 10)), duraklar, 1});
        m.ac();
        MessageRecorder mesajlar;
        bool onizlendi = false;
        QTimer onizleme;
        // The preview is modal and the click blocks inside its event loop, so this timer polls for
        // the dialog, prints from it and closes it to let the click return.
        onizleme.setInterval(20);
        connect(&onizleme, &QTimer::timeout, [&] {
            QWidget* d = QApplication::activeModalWidget();
            if (!d || d->objectName() != QStringLiteral("ReportPreview")) return;
            onizlendi = true;
            d->findChild<QAction*>(QStringLiteral("actPrint"))->trigger();
            d->close();
        });
        onizleme.start();
        m.bul<QPushButton>("btnFisGoster")->click();
        onizleme.stop();
        QVERIFY(onizlendi);

        // Exactly one PDF is expected in the copy folder, since without a printer the print goes
        // to file.
        const QStringList pdfler = QDir(m.fisKlasoru()).entryList({"*.pdf"}, QDir::Files);
        QCOMPARE(pdfler.size(), 1);
        const QString pdf = QDir(m.fisKlasoru()).filePath(pdfler.first());
        QCOMPARE(mesajlar.texts().size(), 1);
        // The single message must carry the PDF's path in the platform's native separators.
        QVERIFY2(mesajlar.texts().first().contains(QDir::toNativeSeparators(pdf)),
                 qPrintable(mesajlar.texts().first()));

        const QStringList k = pdfKelimeleri(pdf);
        const QString metin = k.join(QLatin1Char(' '));
        QVERIFY2(metin.startsWith(QStringLiteral("Merkez - Sanayi 25.03.2021 ")), qPrintable(metin));
        QVERIFY(metin.contains(QStringLiteral("34 AB 1")));
        QVERIFY(!metin.contains(QLatin1Char('(')));  // no group counter
        QVERIFY2(metin.contains(QStringLiteral("İşlem Saati : 25.03.2021 06:55:10")), qPrintable(metin));
        QVERIFY(metin.contains(QStringLiteral("ver 2.1.4.0")));
        // The last printed stop time is 07:(30 + basilan - 1): "07:32" for three stops and "07:39"
        // for ten.
        QVERIFY(k.contains(QStringLiteral("07:%1").arg(30 + basilan - 1)));
        QVERIFY(!k.contains(QStringLiteral("Durak%1").arg(basilan + 1)));
        // Counts the lone stop names, which also checks the cap: for the twelve-stop ticket
        // Durak11 and Durak12 must be missing.
        QCOMPARE(k.filter(QRegularExpression("^Durak\\d+$")).size(), basilan);
        // Counts lone ":" words; three printed stops give 3 + 1 = 4.
        QCOMPARE(k.count(QStringLiteral(":")), basilan + 1);  // the stop rows' and the issue time's
    }
};

QTEST_MAIN(TestTickets)
#include "tst_tickets.moc"
