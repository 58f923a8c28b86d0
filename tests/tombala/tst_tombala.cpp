// The tombala window on a real embedded database: the lists, draws made through the real picker,
// ticks that outlive a cancelled picker, a draw the database refuses part-way, and the printout read
// back from its PDF.
#include "Clock.h"
#include "CupsScheduler.h"
#include "GunAdlari.h"
#include "Messages.h"
#include "OtherProcess.h"
#include "PrinterChoice.h"
#include "TestDb.h"
#include "Tombala.h"
#include "TombalaAracSec.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <QLabel>
#include <QListView>
#include <QPrintDialog>
#include <QProcess>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTimer>
#include <QtTest>

#include <functional>

using namespace dolvera;

namespace {

constexpr int kFirma = 7;    // 120 vehicles
constexpr int kFirma45 = 9;  // 45 vehicles
constexpr int kBosFirma = 11;
const QDateTime kSimdi(QDate(2021, 6, 30), QTime(9, 15, 42));
const QDate kGun(2021, 6, 28);  // a Monday
const QString kHat = QStringLiteral("Merkez - Sanayi");

QString plaka(int i) {
    return QStringLiteral("34 TB %1").arg(i, 3, 10, QLatin1Char('0'));
}

QPushButton* dugme(QWidget& w, const char* ad) {
    return w.findChild<QPushButton*>(QString::fromLatin1(ad));
}

QListView* panelListesi(TfrmAracSec& p) {
    return p.findChild<QListView*>(QStringLiteral("DBCtrlGrid1"));
}

// The picker, once the window opens it: f plays the dispatcher; a picker f left open is cancelled.
void secicide(const std::function<void(TfrmAracSec&)>& f) {
    QTimer::singleShot(0, [f] {
        auto* p = qobject_cast<TfrmAracSec*>(QApplication::activeModalWidget());
        if (!p) {
            qWarning("the picker did not open");
            return;
        }
        f(*p);
        if (p->isVisible()) p->done(-1);
    });
}

// Ticks or unticks panels the way the keyboard does: the panel current, then the space bar.
void tikle(TfrmAracSec& p, const QList<int>& satirlar) {
    QListView* v = panelListesi(p);
    for (int r : satirlar) {
        v->setCurrentIndex(v->model()->index(r, 0));
        QTest::keyClick(v, Qt::Key_Space);
    }
}

QList<int> tikli(TfrmAracSec& p) {
    QListView* v = panelListesi(p);
    QList<int> out;
    for (int r = 0; r < v->model()->rowCount(); ++r)
        if (v->model()->index(r, 0).data(Qt::CheckStateRole).toInt() == Qt::Checked) out << r;
    return out;
}

QStringList gridSatiri(QTableView* g, int r) {
    QStringList out;
    for (int c = 0; c < g->model()->columnCount(); ++c) out << g->model()->index(r, c).data().toString();
    return out;
}

QStringList basliklar(QTableView* g) {
    QStringList out;
    for (int c = 0; c < g->model()->columnCount(); ++c)
        out << g->model()->headerData(c, Qt::Horizontal).toString();
    return out;
}

// The PDF's pages as pdftotext lays them out, each line with its runs of blanks made one.
QList<QStringList> pdfSayfalari(const QString& pdf) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    if (!p.waitForFinished(30000) || p.exitCode() != 0) return {};
    QList<QStringList> sayfalar;
    const QStringList parcalar = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\f'));
    for (const QString& sayfa : parcalar) {
        QStringList satirlar;
        for (const QString& s : sayfa.split(QLatin1Char('\n')))
            if (!s.simplified().isEmpty()) satirlar << s.simplified();
        if (!satirlar.isEmpty()) sayfalar << satirlar;
    }
    return sayfalar;
}

}  // namespace

class TestTombala : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase() {
        Clock::setFixed(kSimdi);
        QLocale::setDefault(
            QLocale(QLocale::English, QLocale::UnitedStates));  // the names must not follow it
    }
    void cleanupTestCase() { Clock::reset(); }

    void init() {
        t_ = std::make_unique<TestDb>();
        QSqlDatabase handle = t_->db->database();
        handle.transaction();
        for (int i = 120; i >= 1; --i)  // stored out of order: the window sorts by plate
            t_->exec(QStringLiteral("INSERT INTO Stock.Device (LicensePlate, FirmId) VALUES (:P, :F)"),
                     {{"P", plaka(i)}, {"F", kFirma}});
        for (int i = 1; i <= 45; ++i)
            t_->exec(QStringLiteral("INSERT INTO Stock.Device (LicensePlate, FirmId) VALUES (:P, :F)"),
                     {{"P", QStringLiteral("06 AN %1").arg(i, 2, 10, QLatin1Char('0'))}, {"F", kFirma45}});
        handle.commit();
        pdfKlasoru_ = t_->dir.filePath(QStringLiteral("Fisler"));
        mesajSatiri_.clear();
    }
    void cleanup() {
        w_.reset();
        t_.reset();
    }

    // Opened: caption, today in the picker, the firm's draws newest first (by day, then by the time
    // of the draw) with the order of the current one beside them, following the current draw.
    void opens() {
        cekimEkle(kFirma, QDate(2021, 6, 27), QDateTime(QDate(2021, 6, 27), QTime(8, 0)), {"34 TB 009"});
        cekimEkle(kFirma, kGun, QDateTime(kGun, QTime(9, 0, 30)), {"34 TB 002", "34 TB 001"});
        cekimEkle(kFirma, kGun, QDateTime(kGun, QTime(10, 5, 59)), {"34 TB 005", "34 TB 003", "34 TB 004"});
        cekimEkle(8, QDate(2021, 6, 29), QDateTime(QDate(2021, 6, 29), QTime(7, 0)), {"01 OTH 1"});
        ac(kFirma);
        QCOMPARE(w_->windowTitle(), QStringLiteral("Tombala"));
        QCOMPARE(w_->findChild<QDateEdit*>(QStringLiteral("dtp"))->date(), kSimdi.date());
        QVERIFY(!w_->findChild<QCheckBox*>(QStringLiteral("cbxOnizleme"))->isChecked());
        QVERIFY(!w_->findChild<QLabel*>(QStringLiteral("pnlTorba"))->isVisible());
        QCOMPARE(w_->memAracSec().size(), 120);
        QCOMPARE(w_->memAracSec().first().Plaka, plaka(1));

        auto* cekimler = w_->findChild<QTableView*>(QStringLiteral("DBGrid1"));
        auto* sira = w_->findChild<QTableView*>(QStringLiteral("DBGrid2"));
        QCOMPARE(basliklar(cekimler), (QStringList{"Tarih", "Tombala Saati"}));
        QCOMPARE(basliklar(sira), (QStringList{"Sıra No", "Plaka"}));
        QCOMPARE(cekimler->model()->rowCount(), 3);
        QCOMPARE(gridSatiri(cekimler, 0), (QStringList{"28.06.2021", "28.06.2021 10:05"}));
        QCOMPARE(gridSatiri(cekimler, 1), (QStringList{"28.06.2021", "28.06.2021 09:00"}));
        QCOMPARE(gridSatiri(cekimler, 2), (QStringList{"27.06.2021", "27.06.2021 08:00"}));
        QCOMPARE(cekimler->currentIndex().row(), 0);
        QCOMPARE(sira->model()->rowCount(), 3);
        QCOMPARE(gridSatiri(sira, 0), (QStringList{"1", "34 TB 005"}));

        cekimler->setCurrentIndex(cekimler->model()->index(1, 0));
        QCOMPARE(sira->model()->rowCount(), 2);
        QCOMPARE(gridSatiri(sira, 1), (QStringList{"2", "34 TB 001"}));
    }

    // Draws through the window: the picker's ticks go into the bag in plate order (at most 100, with a
    // warning naming how many stay out), the question and the closing message name the chosen day, the
    // header is for that day, and the new draw is current with its order beside it.
    void draws_data() {
        QTest::addColumn<QList<int>>("satirlar");  // panels ticked; empty with hepsi: every vehicle
        QTest::addColumn<bool>("hepsi");
        QTest::addColumn<int>("sirada");
        QTest::addColumn<QString>("uyari");
        QTest::newRow("three") << QList<int>{4, 0, 2} << false << 3 << QString();
        QTest::newRow("one") << QList<int>{7} << false << 1 << QString();
        QTest::newRow("none") << QList<int>{} << false << 0 << QString();
        QTest::newRow("120 ticked")
            << QList<int>{} << true << 100
            << "DİKKAT! 120 araç seçildi; tombalaya en fazla 100 araç girer.\n"
               "Plaka sırasına göre ilk 100 araç çekilecek, 20 araç dışarıda kalacak.";
    }
    void draws() {
        QFETCH(QList<int>, satirlar);
        QFETCH(bool, hepsi);
        QFETCH(int, sirada);
        QFETCH(QString, uyari);
        cekimEkle(kFirma, QDate(2021, 7, 1), QDateTime(QDate(2021, 6, 25), QTime(8, 0)), {"34 TB 009"});
        ac(kFirma);
        w_->findChild<QDateEdit*>(QStringLiteral("dtp"))->setDate(kGun);
        MessageRecorder mesajlar;
        mesajlar.answer(true);
        secicide([&](TfrmAracSec& p) {
            if (hepsi) QTest::mouseClick(dugme(p, "BitBtn3"), Qt::LeftButton);
            tikle(p, satirlar);
            QTest::mouseClick(dugme(p, "BitBtn2"), Qt::LeftButton);
        });
        QTest::mouseClick(dugme(*w_, "BitBtn1"), Qt::LeftButton);

        QStringList beklenen;
        if (!uyari.isEmpty()) beklenen << uyari;
        beklenen << QStringLiteral("28.06.2021 tarihli tombalayı çekmek istediğinize emin misiniz?")
                 << QStringLiteral("28.06.2021 tarihli tombala çekimi tamamlanmıştır.");
        QCOMPARE(mesajlar.texts(), beklenen);

        const qint64 id =
            t_->scalar(QStringLiteral("SELECT Max(Id) FROM dbo.krv_tamsel_Tombala")).toLongLong();
        QCOMPARE(t_->scalar(QStringLiteral("SELECT Tarih FROM dbo.krv_tamsel_Tombala WHERE Id = :Id"),
                            {{"Id", id}})
                     .toDateTime(),
                 QDateTime(kGun, QTime(0, 0)));
        QCOMPARE(w_->qryTombala().value(QStringLiteral("Id")).toLongLong(), id);
        auto* cekimler = w_->findChild<QTableView*>(QStringLiteral("DBGrid1"));
        QCOMPARE(gridSatiri(cekimler, cekimler->currentIndex().row()),
                 (QStringList{"28.06.2021", "30.06.2021 09:15"}));
        auto* sira = w_->findChild<QTableView*>(QStringLiteral("DBGrid2"));
        QCOMPARE(sira->model()->rowCount(), sirada);
        QStringList cekilen;
        for (int r = 0; r < sirada; ++r) {
            QCOMPARE(sira->model()->index(r, 0).data().toString(), QString::number(r + 1));
            cekilen << sira->model()->index(r, 1).data().toString();
        }
        cekilen.sort();
        QStringList secilen;
        if (hepsi)
            for (int i = 1; i <= 100; ++i) secilen << plaka(i);
        for (int r : satirlar) secilen << plaka(r + 1);
        secilen.sort();
        QCOMPARE(cekilen, secilen);
        QVERIFY(!w_->findChild<QLabel*>(QStringLiteral("pnlTorba"))->isVisible());
        QVERIFY(dugme(*w_, "BitBtn1")->isEnabled());
    }

    // Ticks changed in a picker that is then cancelled stay for the next one in the same window; no
    // question, nothing written. The next picker answered with "Tamam" draws those vehicles.
    void cancelledPickerKeepsTicks_data() {
        QTest::addColumn<QString>("cikis");
        QTest::newRow("Vazgeç") << "Vazgeç";
        QTest::newRow("close box") << "close box";
        QTest::newRow("Escape") << "Escape";
    }
    void cancelledPickerKeepsTicks() {
        QFETCH(QString, cikis);
        ac(kFirma);
        MessageRecorder mesajlar;
        secicide([&](TfrmAracSec& p) {
            tikle(p, {1, 3, 5});
            tikle(p, {5});  // ticked and unticked again
            if (cikis == QLatin1String("Vazgeç"))
                QTest::mouseClick(dugme(p, "BitBtn1"), Qt::LeftButton);
            else if (cikis == QLatin1String("close box"))
                p.close();
            else
                QTest::keyClick(&p, Qt::Key_Escape);
        });
        QTest::mouseClick(dugme(*w_, "BitBtn1"), Qt::LeftButton);
        QCOMPARE(mesajlar.texts(), QStringList());
        QCOMPARE(t_->scalar(QStringLiteral("SELECT COUNT(*) FROM dbo.krv_tamsel_Tombala")).toInt(), 0);

        QList<int> sonraki;
        mesajlar.answer(true);
        secicide([&](TfrmAracSec& p) {
            sonraki = tikli(p);
            QTest::mouseClick(dugme(p, "BitBtn2"), Qt::LeftButton);
        });
        QTest::mouseClick(dugme(*w_, "BitBtn1"), Qt::LeftButton);
        QCOMPARE(sonraki, (QList<int>{1, 3}));
        QCOMPARE(w_->qryTDetay().recordCount(), 2);
    }

    // "No" to the question: nothing is written and nothing more is said.
    void answeredNo() {
        ac(kFirma);
        MessageRecorder mesajlar;
        mesajlar.answer(false);
        secicide([&](TfrmAracSec& p) {
            tikle(p, {0, 1});
            QTest::mouseClick(dugme(p, "BitBtn2"), Qt::LeftButton);
        });
        QTest::mouseClick(dugme(*w_, "BitBtn1"), Qt::LeftButton);
        QCOMPARE(mesajlar.texts().size(), 1);
        QCOMPARE(t_->scalar(QStringLiteral("SELECT COUNT(*) FROM dbo.krv_tamsel_Tombala")).toInt(), 0);
    }

    // The database refuses the third order row: "HATA-2 : " and its text, no closing message that
    // would call the draw complete, and neither the header nor the two rows before stay; the list shows
    // the earlier draw as before and the window is ready for the next draw.
    void refusedRowLeavesNoPartialDraw() {
        cekimEkle(kFirma, QDate(2021, 6, 27), QDateTime(QDate(2021, 6, 27), QTime(8, 0)), {"34 TB 009"});
        t_->exec(
            QStringLiteral("CREATE TRIGGER red BEFORE INSERT ON krv_tamsel_TombalaDetay WHEN NEW.SiraNo = 3 "
                           "BEGIN SELECT RAISE(ABORT, 'disk dolu'); END"));
        ac(kFirma);
        MessageRecorder mesajlar;
        mesajlar.answer(true);
        secicide([&](TfrmAracSec& p) {
            tikle(p, {0, 1, 2, 3});
            QTest::mouseClick(dugme(p, "BitBtn2"), Qt::LeftButton);
        });
        QTest::mouseClick(dugme(*w_, "BitBtn1"), Qt::LeftButton);
        QCOMPARE(mesajlar.texts().size(), 2);
        QCOMPARE(mesajlar.texts().last(),
                 QStringLiteral("HATA-2 : disk dolu\nTombala kaydedilmedi; yeniden çekiniz."));
        QCOMPARE(mesajlar.kinds().last(), Messages::Kind::Error);
        QCOMPARE(t_->scalar(QStringLiteral("SELECT COUNT(*) FROM dbo.krv_tamsel_Tombala")).toInt(), 1);
        QCOMPARE(t_->scalar(QStringLiteral("SELECT COUNT(*) FROM dbo.krv_tamsel_TombalaDetay")).toInt(), 1);
        QCOMPARE(w_->qryTombala().recordCount(), 1);
        QCOMPARE(w_->qryTDetay().value(QStringLiteral("Plaka")).toString(), QStringLiteral("34 TB 009"));
        QVERIFY(!w_->findChild<QLabel*>(QStringLiteral("pnlTorba"))->isVisible());
        QVERIFY(dugme(*w_, "BitBtn1")->isEnabled());
    }

    // Another desk holds the database: the message says why and that the draw was not saved.
    void lockedDrawNotSaved() {
        ac(kFirma);
        OtherProcess kilit(t_->file(), true);
        QVERIFY_OTHER(kilit);
        t_->db->setWaitForLocks(false);  // the 10 s wait ends the same way
        MessageRecorder mesajlar;
        mesajlar.answer(true);
        secicide([&](TfrmAracSec& p) {
            tikle(p, {0, 1});
            QTest::mouseClick(dugme(p, "BitBtn2"), Qt::LeftButton);
        });
        QTest::mouseClick(dugme(*w_, "BitBtn1"), Qt::LeftButton);
        QCOMPARE(mesajlar.texts().last(),
                 QStringLiteral(
                     "HATA: Veritabanı başka bir masa ya da program tarafından kilitli; beklendi, işlem "
                     "yapılamadı. (database is locked)\nTombala kaydedilmedi; yeniden çekiniz."));
        QCOMPARE(mesajlar.kinds().last(), Messages::Kind::Error);
    }

    // The picker: its caption and fixed size, twenty panels of 231 x 23 to a page, and the two bulk
    // buttons, which leave the list on its first vehicle.
    void picker() {
        ac(kFirma);
        AracTablosu& tablo = w_->memAracSec();
        TfrmAracSec p(tablo, w_.get());
        p.show();
        QVERIFY(QTest::qWaitForWindowExposed(&p));
        QCOMPARE(p.windowTitle(), QStringLiteral("Tombala - Plaka Seç"));
        QCOMPARE(p.size(), QSize(248, 582));
        QCOMPARE(dugme(p, "BitBtn3")->text(), QStringLiteral("&Hepsini Seç"));
        QCOMPARE(dugme(p, "BitBtn4")->text(), QStringLiteral("&Temizle"));
        QCOMPARE(dugme(p, "BitBtn1")->text(), QStringLiteral("Vazgeç"));
        QCOMPARE(dugme(p, "BitBtn2")->text(), QStringLiteral("Tamam"));
        QListView* v = panelListesi(p);
        const QRect panel = v->visualRect(v->model()->index(0, 0));
        QCOMPARE(panel.size(), QSize(231, 23));
        QCOMPARE(v->viewport()->height() / panel.height(), 20);
        QCOMPARE(v->viewport()->height() % panel.height(), 0);
        QCOMPARE(v->model()->index(0, 0).data().toString(), plaka(1));

        v->scrollToBottom();
        v->setCurrentIndex(v->model()->index(119, 0));
        QTest::mouseClick(dugme(p, "BitBtn3"), Qt::LeftButton);
        QCOMPARE(SeciliAracSayisi(tablo), 120);
        QCOMPARE(v->currentIndex().row(), 0);
        QCOMPARE(v->verticalScrollBar()->value(), 0);
        v->setCurrentIndex(v->model()->index(60, 0));
        QTest::mouseClick(dugme(p, "BitBtn4"), Qt::LeftButton);
        QCOMPARE(SeciliAracSayisi(tablo), 0);
        QCOMPARE(v->currentIndex().row(), 0);
    }

    // 45 vehicles printed with no printer: a PDF in the folder, named on the message line; two pages,
    // each headed by the line name and the day written out in Turkish, then "place - plate" lines.
    void printout() {
        PrinterChoice yazici("none");
        ac(kFirma45);
        w_->findChild<QDateEdit*>(QStringLiteral("dtp"))->setDate(kGun);
        MessageRecorder mesajlar;
        mesajlar.answer(true);
        secicide([&](TfrmAracSec& p) {
            QTest::mouseClick(dugme(p, "BitBtn3"), Qt::LeftButton);
            QTest::mouseClick(dugme(p, "BitBtn2"), Qt::LeftButton);
        });
        QTest::mouseClick(dugme(*w_, "BitBtn1"), Qt::LeftButton);
        QCOMPARE(w_->qryTDetay().recordCount(), 45);
        QStringList satirlar;
        for (int r = 0; r < 45; ++r)
            satirlar << QStringLiteral("%1 - %2").arg(r + 1).arg(
                w_->qryTDetay().value(r, w_->qryTDetay().columnIndex(QStringLiteral("Plaka"))).toString());

        mesajlar.clear();
        QTest::mouseClick(dugme(*w_, "BitBtn2"), Qt::LeftButton);
        QCOMPARE(mesajlar.texts(), QStringList());
        const QStringList pdfler = QDir(pdfKlasoru_).entryList({QStringLiteral("*.pdf")}, QDir::Files);
        QCOMPARE(pdfler.size(), 1);
        QVERIFY2(pdfler.first().endsWith(QLatin1String("-frxReport1.pdf")), qPrintable(pdfler.first()));
        const QString pdf = QDir(pdfKlasoru_).filePath(pdfler.first());
        QCOMPARE(mesajSatiri_.size(), 1);
        QVERIFY2(mesajSatiri_.first().endsWith(QDir::toNativeSeparators(pdf)),
                 qPrintable(mesajSatiri_.first()));

        const QList<QStringList> sayfalar = pdfSayfalari(pdf);
        QCOMPARE(sayfalar.size(), 2);
        // The rule is 31 underscores; those beyond the box's width wrap below its height and stay out.
        static const QRegularExpression rule(QStringLiteral("^_{25,31}$"));
        int satir = 0;
        for (const QStringList& sayfa : sayfalar) {
            QCOMPARE(sayfa.value(0), kHat);
            QCOMPARE(sayfa.value(1), QStringLiteral("28 Haziran 2021 Pazartesi"));
            QVERIFY2(rule.match(sayfa.value(2)).hasMatch(), qPrintable(sayfa.value(2)));
            for (int i = 3; i + 1 < sayfa.size(); i += 2) {
                QCOMPARE(sayfa[i], satirlar.value(satir++));
                QVERIFY2(rule.match(sayfa[i + 1]).hasMatch(), qPrintable(sayfa[i + 1]));
            }
        }
        QCOMPARE(satir, 45);
        QCOMPARE(sayfalar.last().size(), 3 + 2 * (45 - 42));  // 42 lines fit the first page
    }

    // Through a real queue on an 80 mm roll: the print dialog, accepted as it opens, keeps the list's
    // 80 x 297 mm page; the order comes out of the printer and nothing is said.
    void printoutThroughQueue() {
        CupsScheduler cups;
        const QString neden = cups.startWithQueue(QStringLiteral("FIS80"));
        QVERIFY2(neden.isEmpty(), qPrintable(neden));
        PrinterChoice yazici("FIS80");
        cekimEkle(kFirma, kGun, QDateTime(kGun, QTime(9, 0)), {"34 TB 002", "34 TB 001"});
        ac(kFirma);
        bool diyalog = false;
        QTimer::singleShot(0, [&] {
            if (auto* d = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget())) {
                diyalog = true;
                d->accept();
            }
        });
        MessageRecorder mesajlar;
        QTest::mouseClick(dugme(*w_, "BitBtn2"), Qt::LeftButton);
        QVERIFY(diyalog);
        QCOMPARE(mesajlar.texts(), QStringList());
        QCOMPARE(mesajSatiri_, QStringList());
        QVERIFY(!QDir(pdfKlasoru_).exists());

        QString hata;
        const QString pdf = cups.printed(QStringLiteral("FIS80"), &hata);
        QVERIFY2(hata.isEmpty() && !pdf.isEmpty(), qPrintable(hata));
        QProcess bilgi;
        bilgi.start(QStringLiteral("pdfinfo"), {pdf});
        QVERIFY(bilgi.waitForFinished(30000));
        const QString boyut = QString::fromUtf8(bilgi.readAllStandardOutput());
        QVERIFY2(boyut.contains(QStringLiteral("Page size:       226.77 x 841.89 pts")), qPrintable(boyut));
        const QList<QStringList> sayfalar = pdfSayfalari(pdf);
        QCOMPARE(sayfalar.size(), 1);
        QCOMPARE(sayfalar[0].mid(0, 2), (QStringList{kHat, QStringLiteral("28 Haziran 2021 Pazartesi")}));
        QCOMPARE(sayfalar[0].value(3), QStringLiteral("1 - 34 TB 002"));
        QCOMPARE(sayfalar[0].value(5), QStringLiteral("2 - 34 TB 001"));
    }

    // Nothing to print: the window says so, and no PDF appears.
    void emptyListPrintsNothing() {
        PrinterChoice yazici("none");
        ac(kBosFirma);
        MessageRecorder mesajlar;
        QTest::mouseClick(dugme(*w_, "BitBtn2"), Qt::LeftButton);
        QCOMPARE(mesajlar.texts(), QStringList{QStringLiteral("DİKKAT! Yazdırılacak tombala çekimi yok.")});
        QVERIFY(!QDir(pdfKlasoru_).exists());
        QVERIFY(mesajSatiri_.isEmpty());
    }

    // "Ön İzleme" opens the preview; closing it prints nothing.
    void previewPrintsNothingByItself() {
        PrinterChoice yazici("none");
        cekimEkle(kFirma, kGun, QDateTime(kGun, QTime(9, 0)), {"34 TB 002", "34 TB 001"});
        ac(kFirma);
        w_->findChild<QCheckBox*>(QStringLiteral("cbxOnizleme"))->setChecked(true);
        QString acilan;
        QTimer::singleShot(0, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (modal) acilan = modal->objectName();
            if (modal) modal->close();
        });
        MessageRecorder mesajlar;
        QTest::mouseClick(dugme(*w_, "BitBtn2"), Qt::LeftButton);
        QCOMPARE(acilan, QStringLiteral("ReportPreview"));
        QCOMPARE(mesajlar.texts(), QStringList());
        QVERIFY(!QDir(pdfKlasoru_).exists());
    }

    // The printout's date line, whatever the machine's language (the test runs under English).
    void dateLine_data() {
        QTest::addColumn<QDate>("gun");
        QTest::addColumn<QString>("metin");
        QTest::newRow("Monday 28 June 2021") << kGun << "28 Haziran 2021 Pazartesi";
        QTest::newRow("first of January") << QDate(2020, 1, 1) << "01 Ocak 2020 Çarşamba";
        QTest::newRow("August, Friday") << QDate(2022, 8, 5) << "05 Ağustos 2022 Cuma";
        QTest::newRow("last of the year") << QDate(2023, 12, 31) << "31 Aralık 2023 Pazar";
    }
    void dateLine() {
        QFETCH(QDate, gun);
        QTEST(UzunTarih(gun), "metin");
    }

  private:
    void ac(int firma) {
        LocalSettings s;
        s.FirmaNo = firma;
        w_ = std::make_unique<TfrmTombala>(
            *t_->db, s, [] { return kHat; }, pdfKlasoru_, [this](const QString& m) { mesajSatiri_ << m; });
        w_->show();
        QVERIFY(QTest::qWaitForWindowExposed(w_.get()));
    }

    void cekimEkle(int firma, const QDate& gun, const QDateTime& saat, const QStringList& sira) {
        Query ins(*t_->db, QStringLiteral("ins"), insTombalaLines());
        ins.setParam(QStringLiteral("FirmId"), firma);
        ins.setParam(QStringLiteral("Tarih"), gun);
        ins.setParam(QStringLiteral("TombalaSaati"), saat);
        const qint64 id = ins.execInsert(QStringLiteral("Id"));
        Query detay(*t_->db, QStringLiteral("detay"), insTDetayLines());
        detay.setParam(QStringLiteral("TombalaId"), id);
        for (int i = 0; i < sira.size(); ++i) {
            detay.setParam(QStringLiteral("SiraNo"), i + 1);
            detay.setParam(QStringLiteral("Plaka"), sira[i]);
            detay.exec();
        }
    }

    std::unique_ptr<TestDb> t_;
    std::unique_ptr<TfrmTombala> w_;
    QString pdfKlasoru_;
    QStringList mesajSatiri_;
};

QTEST_MAIN(TestTombala)
#include "tst_tombala.moc"
