// The departure plan editor on a real embedded database: the line-day list and its stop titles, the
// plan rows that follow it, new rows, the checks before a save, refused cells, typing with and
// without "Edit", saving on leaving a row, deletion and the database's own refusals.
#include "HareketPlaniHazirlama.h"
#include "Messages.h"
#include "QueryModel.h"
#include "TestDb.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QtTest>

#include <memory>

using namespace dolvera;

namespace {

// The firm handed to the window through its settings; the line written under firm 6 must never
// show.
constexpr int kFirma = 5;
const QString kSureKucuk = QStringLiteral("DİKKAT! Süre 1 den küçük olamaz.");
// Takes the refused text as %1, exactly as it was typed, mask placeholders included.
const QString kSaatHatasi = QStringLiteral(
    "DİKKAT! \"%1\" geçerli bir saat değil: Hareket Saati 00:00:00 ile 23:59:59 arasında saat:dakika:saniye "
    "olarak girilmeli.");

}  // namespace

// Each test gets a new database and a new window from init(), so rows written by one test never
// reach another.
class TestPlanEditor : public QObject {
    Q_OBJECT

  private slots:
    // Line 2 is written before line 1; firm 6's line must not show. Line 1 names its stops A to J,
    // line 2 names two stops and leaves the third blank. Line 3 has standing offsets, one of them empty.
    void init() {
        t_ = std::make_unique<TestDb>();
        hat(1, 2, kFirma, QStringLiteral("İkinci Hat"),
            {QStringLiteral("X"), QString(), QStringLiteral("Z")});
        hat(2, 1, kFirma, QStringLiteral("Birinci Hat"), {"A", "B", "C", "D", "E", "F", "G", "H", "I", "J"});
        hat(3, 9, 6, QStringLiteral("Başka Firma"), {QStringLiteral("Q")});
        hat(4, 3, kFirma, QStringLiteral("Üçüncü Hat"), {QStringLiteral("K"), QStringLiteral("L")},
            {3, 7, 11, 13, 17, 19, 23, 29, QVariant(), 31});
        plan(1, 1, QTime(5, 0), 10);
        plan(1, 2, QTime(10, 0), 20);
        plan(1, 2, QTime(7, 0), 30);
        plan(2, 1, QTime(6, 0), 15);
        // Set before the window is built, because the window is given the settings in its
        // constructor.
        settings_.FirmaNo = kFirma;
        w_ = std::make_unique<TfrmPlan>(*t_->db, settings_);
    }
    void cleanup() {
        // The window goes first because it was built on *t_->db and must not outlive that
        // database.
        w_.reset();
        t_.reset();
    }

    void lineDayListFollowedByItsPlanRows() {
        // Read before show(): until a line-day row is current, every stop column carries its
        // generic "drkN" title.
        QCOMPARE(basliklar(), (QStringList{"Hareket Saati", "Süre (sn)", "drk1", "drk2", "drk3", "drk4",
                                           "drk5", "drk6", "drk7", "drk8", "drk9", "drk10"}));
        w_->show();
        auto* hatlar = w_->findChild<QTableView*>(QStringLiteral("grdHatlar"))->model();
        QStringList satirlar;
        for (int r = 0; r < hatlar->rowCount(); ++r)
            satirlar << hatlar->index(r, 0).data().toString() + QStringLiteral(" / ") +
                            hatlar->index(r, 1).data().toString();
        // Each of the three lines of firm 5 gets the three day types, which makes 9 rows; the line
        // of firm 6 is left out.
        QCOMPARE(satirlar,
                 (QStringList{"Birinci Hat / Hafta İçi", "Birinci Hat / Cumartesi", "Birinci Hat / Pazar",
                              "İkinci Hat / Hafta İçi", "İkinci Hat / Cumartesi", "İkinci Hat / Pazar",
                              "Üçüncü Hat / Hafta İçi", "Üçüncü Hat / Cumartesi", "Üçüncü Hat / Pazar"}));
        QCOMPARE(hatlar->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Hat Adı"));
        QCOMPARE(hatlar->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Gün Türü"));
        QCOMPARE(basliklar().mid(2), (QStringList{"A", "B", "C", "D", "E", "F", "G", "H", "I", "drk10"}));
        QCOMPARE(saatler(), QStringList{"05:00:00"});

        // Saturday of line 1: its rows by start time, the same stop titles.
        hatSatiri(1);
        QCOMPARE(saatler(), (QStringList{"07:00:00", "10:00:00"}));
        QCOMPARE(basliklar().mid(2, 3), (QStringList{"A", "B", "C"}));
        // Line 2: a stop without a name has no title; the tenth stays "drk10".
        hatSatiri(3);
        QCOMPARE(saatler(), QStringList{"06:00:00"});
        QCOMPARE(basliklar().mid(2), (QStringList{"X", "", "Z", "", "", "", "", "", "", "drk10"}));
    }

    void newRowDefaults() {
        w_->show();
        hatSatiri(8);  // line 3, "Pazar"
        QVERIFY(w_->qryPlan().isEmpty());
        dugme("nbInsert")->click();
        Query& p = w_->qryPlan();
        QCOMPARE(p.state(), Query::EditState::Insert);
        QCOMPARE(p.value(QStringLiteral("HatNo")).toInt(), 3);
        QCOMPARE(p.value(QStringLiteral("GunKodu")).toInt(), 3);
        QCOMPARE(p.value(QStringLiteral("FirmaNo")).toInt(), kFirma);
        QList<int> drk;
        for (int i = 1; i <= 10; ++i) drk << p.value(QStringLiteral("Drk%1").arg(i)).toInt();
        QCOMPARE(drk, (QList<int>{3, 7, 11, 13, 17, 19, 23, 29, 0, 31}));
        // The start and the interval stay null so that the checks before saving catch them.
        QVERIFY(p.value(QStringLiteral("BaslamaSaati")).isNull());
        QVERIFY(p.value(QStringLiteral("SureDK")).isNull());
        // The grid shows the new row as its current one.
        QCOMPARE(plan()->model()->rowCount(), 1);
        QCOMPARE(plan()->currentIndex().row(), 0);
        QCOMPARE(plan()->model()->index(0, 2).data().toString(), QStringLiteral("3"));
    }

    // An interval below 1 (or none) and a missing start time keep the row unsaved and in insertion;
    // with both right, the row is written, and Refresh puts it in time order.
    void checksBeforeSaving_data() {
        QTest::addColumn<QString>("saat");
        QTest::addColumn<QString>("sure");
        QTest::addColumn<QString>("mesaj");
        // An empty, zero or negative interval all give the same warning; only a missing start time
        // has a text of its own.
        QTest::newRow("no interval") << "04:30:00"
                                     << "" << kSureKucuk;
        QTest::newRow("interval 0") << "04:30:00"
                                    << "0" << kSureKucuk;
        QTest::newRow("negative interval") << "04:30:00"
                                           << "-5" << kSureKucuk;
        QTest::newRow("no start time") << ""
                                       << "5"
                                       << "DİKKAT! Hareket Saati girilmedi.";
    }
    void checksBeforeSaving() {
        QFETCH(QString, saat);
        QFETCH(QString, sure);
        QFETCH(QString, mesaj);
        MessageRecorder kayit;
        w_->show();
        dugme("nbInsert")->click();
        // Both cells are accepted here, even an empty one; the refusal comes only at the post.
        QVERIFY(hucreYaz(0, saat));
        QVERIFY(hucreYaz(1, sure));
        dugme("nbPost")->click();
        QCOMPARE(kayit.texts(), QStringList{mesaj});
        QCOMPARE(kayit.kinds(), QList<Messages::Kind>{Messages::Kind::Warning});
        QCOMPARE(w_->qryPlan().state(), Query::EditState::Insert);
        // Still four rows: the refused insert wrote nothing.
        QCOMPARE(planSayisi(), 4);

        kayit.clear();
        // A one-digit hour is accepted and saved as 04:30:00.
        QVERIFY(hucreYaz(0, QStringLiteral("4:30:00")));
        QVERIFY(hucreYaz(1, QStringLiteral("5")));
        dugme("nbPost")->click();
        QCOMPARE(kayit.texts(), QStringList());
        QCOMPARE(w_->qryPlan().state(), Query::EditState::Browse);
        QCOMPARE(
            t_->scalar(QStringLiteral("SELECT COUNT(*) FROM dbo.krv_tamsel_pro_kalkisplani WHERE HatNo = 1 "
                                      "AND GunKodu = 1 AND SureDK = 5 AND FirmaNo = 5 AND Drk10 = 10 AND "
                                      "BaslamaSaati = '1899-12-30 04:30:00.000' AND KayitNo = :K"),
                       {{"K", w_->qryPlan().value(QStringLiteral("KayitNo"))}})
                .toInt(),
            1);
        // A posted row stays where it was inserted, at the end, until Refresh sorts it.
        QCOMPARE(saatler(), (QStringList{"05:00:00", "04:30:00"}));
        dugme("nbRefresh")->click();
        QCOMPARE(saatler(), (QStringList{"04:30:00", "05:00:00"}));
    }

    // A refused cell says why, keeps the row in editing with its old value, and nothing of it
    // reaches the table; the rest of the row still saves.
    void refusedCells_data() {
        QTest::addColumn<int>("sutun");
        QTest::addColumn<QString>("metin");
        QTest::addColumn<QString>("mesaj");
        QTest::newRow("letters for a time") << 0 << "ab:cd:ef" << kSaatHatasi.arg("ab:cd:ef");
        QTest::newRow("hour 24") << 0 << "24:00:00" << kSaatHatasi.arg("24:00:00");
        QTest::newRow("minute 60") << 0 << "07:60:00" << kSaatHatasi.arg("07:60:00");
        QTest::newRow("minutes half typed") << 0 << "07:3_:00" << kSaatHatasi.arg("07:3_:00");
        QTest::newRow("letters for the interval")
            << 1 << "on"
            << "DİKKAT! Süre (sn) sütununa yalnızca tam sayı girilebilir: \"on\" bir sayı değil.";
        // The message gives the allowed range as -32768 to 32767, so 40000 is refused.
        QTest::newRow("interval beyond the column")
            << 1 << "40000"
            << "DİKKAT! Süre (sn) sütununa 40000 girilemez: değer -32768 ile 32767 arasında olmalı.";
        QTest::newRow("decimal stop offset")
            << 2 << "1.5"
            << "DİKKAT! A sütununa yalnızca tam sayı girilebilir: \"1.5\" bir sayı değil.";
        // A single space counts as an empty cell.
        QTest::newRow("empty stop offset") << 3 << " "
                                           << "DİKKAT! B sütunu boş bırakılamaz, bir sayı girin.";
        QTest::newRow("stop offset below the column")
            << 4 << "-32769"
            << "DİKKAT! C sütununa -32769 girilemez: değer -32768 ile 32767 arasında olmalı.";
        // Twenty digits go beyond any integer type and still draw the range message rather than
        // the not-a-number one.
        QTest::newRow("huge number")
            << 11 << "99999999999999999999"
            << "DİKKAT! drk10 sütununa 99999999999999999999 girilemez: değer -32768 ile "
               "32767 arasında olmalı.";
    }
    void refusedCells() {
        QFETCH(int, sutun);
        QFETCH(QString, metin);
        QFETCH(QString, mesaj);
        MessageRecorder kayit;
        w_->show();
        dugme("nbEdit")->click();
        const QString once = plan()->model()->index(0, sutun).data().toString();
        // hucreYaz returns setData's result, which is false for a refused cell.
        QVERIFY(!hucreYaz(sutun, metin));
        QCOMPARE(kayit.texts(), QStringList{mesaj});
        QCOMPARE(kayit.kinds(), QList<Messages::Kind>{Messages::Kind::Warning});
        QCOMPARE(w_->qryPlan().state(), Query::EditState::Edit);
        QCOMPARE(plan()->model()->index(0, sutun).data().toString(), once);

        // Writes 12 into a second, valid column: the interval, unless the interval was the refused
        // one, in which case Drk1.
        QVERIFY(hucreYaz(sutun == 1 ? 2 : 1, QStringLiteral("12")));
        dugme("nbPost")->click();
        // The post adds no message to the one from the refusal.
        QCOMPARE(kayit.texts().size(), 1);
        // The start time is still 05:00, which shows a refused time never reached the table.
        QCOMPARE(t_->scalar(QStringLiteral("SELECT BaslamaSaati FROM dbo.krv_tamsel_pro_kalkisplani "
                                           "WHERE HatNo = 1 AND GunKodu = 1"))
                     .toDateTime(),
                 QDateTime(QDate(1899, 12, 30), QTime(5, 0)));
        // For a refused interval, SureDK stays 10 and Drk1 becomes 12, giving "10 12 2 3 10";
        // otherwise it is "12 1 2 3 10", and the last 10 shows that a refused drk10 left the
        // stored value alone.
        QCOMPARE(t_->scalar(QStringLiteral(
                                "SELECT SureDK || ' ' || Drk1 || ' ' || Drk2 || ' ' || Drk3 || ' ' || Drk10 "
                                "FROM dbo.krv_tamsel_pro_kalkisplani WHERE HatNo = 1 AND GunKodu = 1"))
                     .toString(),
                 sutun == 1 ? QStringLiteral("10 12 2 3 10") : QStringLiteral("12 1 2 3 10"));
    }

    // Typing into a browsed row does nothing while "Edit" is off, and opens the row while it is on.
    void typingFollowsTheEditBox() {
        w_->show();
        // Waiting until the window is active makes sure the key clicks reach the grid.
        QVERIFY(QTest::qWaitForWindowActive(w_.get()));
        QTableView* grid = plan();
        grid->setFocus();
        grid->setCurrentIndex(grid->model()->index(0, 1));
        // With "Edit" off, a digit on the interval cell opens no editor and leaves the query
        // browsing.
        QTest::keyClick(grid, Qt::Key_7);
        QVERIFY(!QApplication::focusWidget()->inherits("QLineEdit"));
        QCOMPARE(w_->qryPlan().state(), Query::EditState::Browse);

        // CheckBox1 is the "Edit" box of the test's comment.
        w_->findChild<QCheckBox*>(QStringLiteral("CheckBox1"))->click();
        grid->setFocus();
        QTest::keyClick(grid, Qt::Key_7);
        QTRY_VERIFY(QApplication::focusWidget()->inherits("QLineEdit"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);  // the editor hands over afterwards
        QTRY_COMPARE(w_->qryPlan().state(), Query::EditState::Edit);
        // The query already holds 7 while the table still has 10.
        QCOMPARE(w_->qryPlan().value(QStringLiteral("SureDK")).toInt(), 7);
        QCOMPARE(
            t_->scalar(QStringLiteral("SELECT SureDK FROM dbo.krv_tamsel_pro_kalkisplani WHERE HatNo = 1 AND "
                                      "GunKodu = 1"))
                .toInt(),
            10);  // written only when saved

        // The start time goes through its mask: digits fill hh:mm:ss; a half-typed one is refused.
        MessageRecorder kayit;
        grid->setCurrentIndex(grid->model()->index(0, 0));
        // The typed 0 opens the editor and becomes its first digit; "73" then fills the mask as
        // "07:3_:__", with one minute digit and the seconds still open.
        QTest::keyClick(grid, Qt::Key_0);
        QTRY_VERIFY(QApplication::focusWidget()->inherits("QLineEdit"));
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("73"));
        QCOMPARE(qobject_cast<QLineEdit*>(QApplication::focusWidget())->displayText(),
                 QStringLiteral("07:3_:__"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        // The refused text quotes the mask exactly as shown, underscores included.
        QTRY_COMPARE(kayit.texts(), QStringList{kSaatHatasi.arg("07:3_:__")});
        QTRY_VERIFY(!QApplication::focusWidget()->inherits("QLineEdit"));
        QTest::keyClick(grid, Qt::Key_0);
        QTRY_VERIFY(QApplication::focusWidget()->inherits("QLineEdit"));
        // Together with the opening 0, "73015" fills the mask as 07:30:15.
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("73015"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTRY_COMPARE(w_->qryPlan().value(QStringLiteral("BaslamaSaati")).toDateTime().time(),
                     QTime(7, 30, 15));
    }

    // Leaving a row saves it; a refused save keeps the row current and in editing, in the plan grid
    // and in the line-day list alike.
    void leavingARowSavesIt() {
        MessageRecorder kayit;
        w_->show();
        hatSatiri(1);  // two Saturday rows of line 1
        dugme("nbEdit")->click();
        // An interval of 0 on Saturday's 07:00 row, which the save on leaving will refuse.
        QVERIFY(hucreYaz(1, QStringLiteral("0")));

        // Leaving the row tries to save it; the refusal sends the cursor back to row 0, and QTRY
        // waits for that return.
        plan()->setCurrentIndex(plan()->model()->index(1, 1));
        QCOMPARE(kayit.texts(), QStringList{kSureKucuk});
        QTRY_COMPARE(plan()->currentIndex().row(), 0);
        QCOMPARE(w_->qryPlan().recNo(), 0);
        QCOMPARE(w_->qryPlan().state(), Query::EditState::Edit);

        auto* hatlar = w_->findChild<QTableView*>(QStringLiteral("grdHatlar"));
        // Moving the line-day list also tries to save the open row, and after the refusal the list
        // comes back to Saturday, row 1.
        hatlar->setCurrentIndex(hatlar->model()->index(4, 0));
        QCOMPARE(kayit.texts(), (QStringList{kSureKucuk, kSureKucuk}));
        QTRY_COMPARE(hatlar->currentIndex().row(), 1);
        QCOMPARE(w_->qryHatlar().recNo(), 1);
        QCOMPARE(w_->qryPlan().state(), Query::EditState::Edit);

        QVERIFY(hucreYaz(1, QStringLiteral("25")));
        plan()->setCurrentIndex(plan()->model()->index(1, 1));
        QCOMPARE(w_->qryPlan().recNo(), 1);
        QCOMPARE(w_->qryPlan().state(), Query::EditState::Browse);
        // DATEDIFF counts minutes from midnight of the stored date: 7 × 60 = 420 picks the 07:00
        // row.
        QCOMPARE(t_
                     ->scalar(QStringLiteral(
                         "SELECT SureDK FROM dbo.krv_tamsel_pro_kalkisplani WHERE HatNo = 1 AND "
                         "GunKodu = 2 AND DATEDIFF(MINUTE, CAST(BaslamaSaati AS Date), BaslamaSaati) = 420"))
                     .toInt(),
                 25);
        // The successful save adds no third message.
        QCOMPARE(kayit.texts().size(), 2);
    }

    void deletionAsksFirst_data() {
        QTest::addColumn<bool>("evet");
        QTest::newRow("no") << false;
        QTest::newRow("yes") << true;
    }
    void deletionAsksFirst() {
        QFETCH(bool, evet);
        MessageRecorder kayit;
        kayit.answer(evet);
        w_->show();
        hatSatiri(1);
        plan()->setCurrentIndex(plan()->model()->index(1, 0));
        dugme("nbDelete")->click();
        QCOMPARE(kayit.texts(), QStringList{QStringLiteral("Kayıt silinsin mi?")});
        QCOMPARE(saatler(), evet ? QStringList({"07:00:00"}) : QStringList({"07:00:00", "10:00:00"}));
        QCOMPARE(planSayisi(), evet ? 3 : 4);
    }

    // What the database refuses is shown with its own text; the row stays in insertion or in place.
    void databaseRefusalsKeepTheRow() {
        // After these two calls the test expects every insert into and delete from the plan table
        // to fail with these texts.
        t_->refuse("yasak_ekle", "INSERT", "dbo.krv_tamsel_pro_kalkisplani", "1 = 1", "ekleme reddedildi");
        t_->refuse("yasak_sil", "DELETE", "dbo.krv_tamsel_pro_kalkisplani", "1 = 1", "silme reddedildi");
        MessageRecorder kayit;
        kayit.answer(true);
        w_->show();
        // The delete targets row 0 (05:00): first the question, answered yes, then the database's
        // refusal as an error, with the row still in the grid.
        dugme("nbDelete")->click();
        QCOMPARE(kayit.texts().size(), 2);
        QVERIFY2(kayit.texts().at(1).contains(QLatin1String("silme reddedildi")),
                 qPrintable(kayit.texts().at(1)));
        QCOMPARE(kayit.kinds().at(1), Messages::Kind::Error);
        QCOMPARE(saatler(), QStringList{"05:00:00"});

        kayit.clear();
        dugme("nbInsert")->click();
        QVERIFY(hucreYaz(0, QStringLiteral("08:00:00")));
        QVERIFY(hucreYaz(1, QStringLiteral("5")));
        // The refused insert gives exactly one message and keeps the row both in insertion and
        // visible in the grid.
        dugme("nbPost")->click();
        QCOMPARE(kayit.texts().size(), 1);
        QVERIFY2(kayit.texts().at(0).contains(QLatin1String("ekleme reddedildi")),
                 qPrintable(kayit.texts().at(0)));
        QCOMPARE(w_->qryPlan().state(), Query::EditState::Insert);
        QCOMPARE(saatler(), (QStringList{"05:00:00", "08:00:00"}));
        // Cancel drops the unsaved row, and the table still holds the original four.
        dugme("nbCancel")->click();
        QCOMPARE(saatler(), QStringList{"05:00:00"});
        QCOMPARE(planSayisi(), 4);
    }

  private:
    // Writes one line record with GunKodu 1, HatSiraNo equal to kayitNo and SureTuru 2. Missing
    // stop names become null through QStringList::value, and missing offsets default to i + 1, so
    // Sure3 = 3 unless given; an explicit QVariant() stays null.
    void hat(int kayitNo, int hatNo, int firma, const QString& adi, const QStringList& duraklar,
             const QVariantList& sureler = {}) {
        QStringList sutunlar{"KayitNo",      "HatNo",  "GunKodu", "DurakSayisi", "GidisDurakNo",
                             "DonusDurakNo", "HatAdi", "FirmaNo", "HatSiraNo",   "SureTuru"};
        QVariantHash degerler{{"KayitNo", kayitNo},   {"HatNo", hatNo},
                              {"GunKodu", 1},         {"DurakSayisi", int(duraklar.size())},
                              {"GidisDurakNo", 1},    {"DonusDurakNo", 1},
                              {"HatAdi", adi},        {"FirmaNo", firma},
                              {"HatSiraNo", kayitNo}, {"SureTuru", 2}};
        for (int i = 0; i < 10; ++i) {
            sutunlar << QStringLiteral("DurakAdi%1").arg(i + 1) << QStringLiteral("Sure%1").arg(i + 1);
            degerler.insert(QStringLiteral("DurakAdi%1").arg(i + 1), duraklar.value(i));
            degerler.insert(QStringLiteral("Sure%1").arg(i + 1), sureler.value(i, i + 1));
        }
        // Builds "(KayitNo, HatNo, …) VALUES (:KayitNo, :HatNo, …)": joining with ", :" and the
        // ":" in front of %2 give each name a placeholder, so each column name must also be a key
        // of degerler.
        t_->exec(QStringLiteral("INSERT INTO dbo.krv_tamsel_hatlar (%1) VALUES (:%2)")
                     .arg(sutunlar.join(QStringLiteral(", ")), sutunlar.join(QStringLiteral(", :"))),
                 degerler);
    }

    // Each plan row gets offsets 1 to 10 and firm kFirma, and its start time is stored on
    // 1899-12-30.
    void plan(int hatNo, int gunKodu, QTime saat, int sure) {
        QVariantHash d{{"HatNo", hatNo},
                       {"GunKodu", gunKodu},
                       {"Bas", QDateTime(QDate(1899, 12, 30), saat)},
                       {"Sure", sure},
                       {"FirmaNo", kFirma}};
        t_->exec(QStringLiteral(
                     "INSERT INTO dbo.krv_tamsel_pro_kalkisplani (HatNo, GunKodu, SureDK, BaslamaSaati, "
                     "Drk1, Drk2, Drk3, Drk4, Drk5, Drk6, Drk7, Drk8, Drk9, Drk10, FirmaNo) VALUES "
                     "(:HatNo, :GunKodu, :Sure, :Bas, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, :FirmaNo)"),
                 d);
    }

    // Counts rows of every firm; init() leaves four.
    int planSayisi() {
        return t_->scalar(QStringLiteral("SELECT COUNT(*) FROM dbo.krv_tamsel_pro_kalkisplani")).toInt();
    }

    QTableView* plan() { return w_->findChild<QTableView*>(QStringLiteral("grdPlan")); }
    QPushButton* dugme(const char* name) { return w_->findChild<QPushButton*>(QString::fromLatin1(name)); }

    // The line-day row picked in its grid, as the dispatcher clicks it.
    void hatSatiri(int row) {
        auto* hatlar = w_->findChild<QTableView*>(QStringLiteral("grdHatlar"));
        hatlar->setCurrentIndex(hatlar->model()->index(row, 0));
        // Checks that the query followed the grid's current row; a failure here returns only from
        // this helper, and QtTest records it.
        QCOMPARE(w_->qryHatlar().recNo(), row);
    }

    // Text typed into a cell of the plan grid's current row, as its editor hands it over.
    bool hucreYaz(int sutun, const QString& metin) {
        // Indexes by the query's current record rather than the grid's current index, and returns
        // setData's verdict: false when the cell is refused.
        return plan()->model()->setData(plan()->model()->index(w_->qryPlan().recNo(), sutun), metin);
    }

    QStringList basliklar() {
        QStringList b;
        // Lists the titles of every column, the time and interval columns included; the tests use
        // mid(2) to look at the stop titles alone.
        for (int c = 0; c < plan()->model()->columnCount(); ++c)
            b << plan()->model()->headerData(c, Qt::Horizontal).toString();
        return b;
    }

    QStringList saatler() {
        QStringList s;
        // The start times in grid order, as they are shown.
        for (int r = 0; r < plan()->model()->rowCount(); ++r)
            s << plan()->model()->index(r, 0).data().toString();
        return s;
    }

    // Declared before w_, so even without cleanup() the window would be destroyed before the
    // database it uses.
    std::unique_ptr<TestDb> t_;
    LocalSettings settings_;
    std::unique_ptr<TfrmPlan> w_;
};

QTEST_MAIN(TestPlanEditor)
#include "tst_planeditor.moc"
