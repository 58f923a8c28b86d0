// Card registration on a real embedded database and a real serial line (socat pty pair): a card read
// found or not, storing with Yes and No, a card already on another vehicle, the list that cannot open.
#include "Comm.h"
#include "KartTanitim.h"
#include "Messages.h"
#include "TestDb.h"
#include "VirtualReader.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QtTest>

using namespace dolvera;

namespace {

constexpr int kFirma = 7;

// The reader's frame of a card: "$RF ", the id bytes, one closing byte.
QByteArray cerceve(const QByteArray& kart) {
    return QByteArray("$RF ") + QByteArray::fromHex(kart) + '\r';
}

}  // namespace

class TestKartTanitim : public QObject {
    Q_OBJECT
  private slots:
    // The virtual reader starts once for the whole run; every window built in init opens its desk
    // end, and the test fails at once if the pty pair cannot be made.
    void initTestCase() { QVERIFY(reader_.start()); }

    // Each test gets a fresh database with four vehicles: three of firm 7 and one of firm 8.
    // Vehicle 1002 has a NULL card. The window is built last so that its list sees these rows.
    void init() {
        t_ = std::make_unique<TestDb>();
        arac(1001, "34 ABC 12", "0A1B2C3D", kFirma);
        arac(1002, "06 XY 5", QVariant(), kFirma);
        arac(1003, "35 ZZ 9", "cafe0001", kFirma);  // stored by hand in lower case
        arac(1004, "16 BB 16", "FFEE0001", kFirma + 1);
        settings_.FirmaNo = kFirma;
        settings_.readerPort = reader_.deskEnd();
        w_ = std::make_unique<TfrmKartTanitma>(*t_->db, settings_, QString());
    }
    // The window goes before the database it was built on, the reverse of the order init made them
    // in.
    void cleanup() {
        w_.reset();
        t_.reset();
    }

    void opensOnItsOwnLink() {
        QCOMPARE(w_->windowTitle(), QStringLiteral("Minibüs Kart Tanıtma"));
        QVERIFY(w_->comm().isOpen());
        QCOMPARE(w_->comm().portName(), reader_.deskEnd());
        QStringList satirlar = gorunen();
        satirlar.sort();  // the list keeps the server's order
        QCOMPARE(satirlar,
                 (QStringList{"1001 34 ABC 12 0A1B2C3D", "1002 06 XY 5 ", "1003 35 ZZ 9 cafe0001"}));
        // Closing the dialog closes its serial link, as the next check shows.
        w_->done(QDialog::Rejected);
        QVERIFY(!w_->comm().isOpen());
    }

    // Every row starts on vehicle 1002. A card that is found makes its vehicle current; an unknown
    // card, or one that only another firm's vehicle carries, leaves 1002 current.
    void cardRead_data() {
        QTest::addColumn<QByteArray>("kart");
        QTest::addColumn<int>("arac");  // the current vehicle afterwards
        QTest::addColumn<QString>("sonuc");
        QTest::newRow("registered") << QByteArray("0A1B2C3D") << 1001 << "Kart geçerli. [34 ABC 12]";
        QTest::newRow("registered in lower case")
            << QByteArray("CAFE0001") << 1003 << "Kart geçerli. [35 ZZ 9]";
        QTest::newRow("not registered")
            << QByteArray("DEADBEEF") << 1002 << "DEADBEEF\r\nDİKKAT! Kart geçerli değil.";
        QTest::newRow("another firm's")
            << QByteArray("FFEE0001") << 1002 << "FFEE0001\r\nDİKKAT! Kart geçerli değil.";
    }
    void cardRead() {
        QFETCH(QByteArray, kart);
        QFETCH(int, arac);
        QFETCH(QString, sonuc);
        // Starting on 1002 shows that a failed lookup does not move the list.
        sec(1002);
        QVERIFY(reader_.tap(cerceve(kart)));
        // QTRY_COMPARE waits, because the frame reaches the window through the event loop after
        // tap returns.
        QTRY_COMPARE(metin<QLabel>("Label3"), sonuc);
        QCOMPARE(metin<QLineEdit>("Edit1"), QString::fromLatin1(kart));
        QCOMPARE(metin<QLineEdit>("Edit2"), QString::fromLatin1(cerceve(kart)));
        // The grid's current row has to follow the query's current record.
        QCOMPARE(w_->qryPlaka().value(QStringLiteral("deviceid")).toInt(), arac);
        QCOMPARE(w_->findChild<QTableView*>(QStringLiteral("DBGrid1"))->currentIndex().row(),
                 w_->qryPlaka().recNo());
    }

    // The question names the vehicle and the card; only Yes writes, and an empty card asks nothing.
    void storing_data() {
        QTest::addColumn<QString>("kart");
        QTest::addColumn<bool>("evet");
        QTest::addColumn<QString>("kayitli");
        QTest::newRow("yes") << "deadbeef" << true << "deadbeef";
        QTest::newRow("yes, blanks around") << " DEADBEEF " << true << "DEADBEEF";
        QTest::newRow("no") << "DEADBEEF" << false << "";
        QTest::newRow("empty") << "  " << true << "";
    }
    void storing() {
        QFETCH(QString, kart);
        QFETCH(bool, evet);
        QFETCH(QString, kayitli);
        // The recorder gives evet as the answer to the confirmation question.
        MessageRecorder kayit;
        kayit.answer(evet);
        sec(1002);
        w_->findChild<QLineEdit*>(QStringLiteral("Edit1"))->setText(kart);
        w_->btnKaydetClick();
        // The question and the stored value use the trimmed id. The "empty" row trims "  " to
        // nothing, so no question is asked.
        const QString temiz = kart.trimmed();
        QCOMPARE(kayit.texts(), temiz.isEmpty()
                                    ? QStringList()
                                    : QStringList{QStringLiteral("06 XY 5 plakalı araca \"") + temiz +
                                                  QStringLiteral("\" nolu kartı işlemek istediğinize emin "
                                                                 "misiniz?")});
        // A NULL CardID reads back as an empty string, so "no" and "empty" both expect "".
        QCOMPARE(t_->scalar(QStringLiteral("SELECT CardID FROM Stock.Device WHERE Id = 1002")).toString(),
                 kayitli);
        // The grid shows the stored card, and the vehicle stays the current one.
        QCOMPARE(w_->qryPlaka().value(QStringLiteral("deviceid")).toInt(), 1002);
        // The grid row at the query's record joins deviceid, plate and card with single spaces.
        QCOMPARE(gorunen().at(w_->qryPlaka().recNo()), QStringLiteral("1002 06 XY 5 ") + kayitli);
    }

    // The column takes 20 characters: a longer id, typed or pasted, is refused before the question and
    // the vehicle keeps the card it works with.
    void cardIdLongerThanTheColumn_data() {
        // The limit is counted after trimming: 20 characters pass and 21 do not.
        QTest::addColumn<int>("uzunluk");
        QTest::addColumn<bool>("kaydedilir");
        QTest::newRow("20, what the column takes") << 20 << true;
        QTest::newRow("21") << 21 << false;
        QTest::newRow("1000") << 1000 << false;
    }
    void cardIdLongerThanTheColumn() {
        QFETCH(int, uzunluk);
        QFETCH(bool, kaydedilir);
        MessageRecorder kayit;
        kayit.answer(true);
        sec(1001);
        // For example, uzunluk 21 gives twenty-one '7's; with the leading space from the next
        // line, Edit1 holds 22 characters.
        const QString kart = QString(uzunluk, QLatin1Char('7'));
        // The leading space checks that the length test runs on the trimmed id.
        w_->findChild<QLineEdit*>(QStringLiteral("Edit1"))->setText(QStringLiteral(" ") + kart);
        w_->btnKaydetClick();
        QCOMPARE(kayit.texts(),
                 kaydedilir
                     ? QStringList{QStringLiteral("34 ABC 12 plakalı araca \"") + kart +
                                   QStringLiteral("\" nolu kartı işlemek istediğinize emin misiniz?")}
                     : QStringList{QStringLiteral("DİKKAT! Kart numarası en fazla 20 karakter olabilir; "
                                                  "yazılan numara %1 karakter. Kart kaydedilmedi.")
                                       .arg(uzunluk)});
        // A refused id leaves vehicle 1001 with its original card.
        QCOMPARE(t_->scalar(QStringLiteral("SELECT CardID FROM Stock.Device WHERE Id = 1001")).toString(),
                 kaydedilir ? kart : QStringLiteral("0A1B2C3D"));
    }

    // Two vehicles may carry one card, but the question says which other vehicle has it already.
    void cardAlreadyOnAnotherVehicle() {
        MessageRecorder kayit;
        kayit.answer(true);
        // The tap makes 1003 current and fills Edit1 with CAFE0001. The sec below moves to 1001
        // while Edit1 keeps that card.
        QVERIFY(reader_.tap(cerceve("CAFE0001")));
        QTRY_COMPARE(w_->qryPlaka().value(QStringLiteral("deviceid")).toInt(), 1003);
        sec(1001);
        w_->btnKaydetClick();
        QCOMPARE(
            kayit.texts(),
            QStringList{QStringLiteral(
                "34 ABC 12 plakalı araca \"CAFE0001\" nolu kartı işlemek istediğinize emin misiniz?\r\n\r\n"
                "DİKKAT! Bu kart 35 ZZ 9 plakalı araçta da kayıtlı. Kart okutulduğunda bu araçlardan plakası "
                "sıralamada önce gelen seçilir.")});
        QCOMPARE(
            t_->scalar(QStringLiteral("SELECT COUNT(*) FROM Stock.Device WHERE CardID = 'CAFE0001'")).toInt(),
            2);

        // Asked again for the same vehicle, only the other one is named.
        kayit.clear();
        // Vehicle 1001 now carries the card itself, so only 35 ZZ 9 may be named as the other
        // vehicle.
        w_->btnKaydetClick();
        QCOMPARE(kayit.texts().size(), 1);
        QVERIFY(kayit.texts().first().endsWith(
            QStringLiteral("35 ZZ 9 plakalı araçta da kayıtlı. Kart "
                           "okutulduğunda bu araçlardan plakası sıralamada önce "
                           "gelen seçilir.")));
    }

    void listThatCannotOpen() {
        // The window is dropped first so that the constructor below is the one whose list query
        // meets the missing table.
        w_.reset();
        t_->exec(QStringLiteral("DROP TABLE Stock.Device"));
        // The constructor lets the DbError out instead of opening an empty list.
        QVERIFY_THROWS_EXCEPTION(DbError, TfrmKartTanitma(*t_->db, settings_, QString()));
    }

  private:
    // The card is a QVariant so that QVariant() inserts NULL, as vehicle 1002 needs.
    void arac(int id, const char* plaka, const QVariant& kart, int firma) {
        t_->exec(QStringLiteral(
                     "INSERT INTO Stock.Device (Id, LicensePlate, CardID, FirmId) VALUES (:I, :P, :C, :F)"),
                 {{"I", id}, {"P", QString::fromLatin1(plaka)}, {"C", kart}, {"F", firma}});
    }

    // The check fails when no row has that deviceid.
    void sec(int deviceid) { QVERIFY(w_->qryPlaka().locate(QStringLiteral("deviceid"), deviceid)); }

    template <typename W>
    QString metin(const char* name) {
        return w_->findChild<W*>(QString::fromLatin1(name))->text();
    }

    // Each grid row becomes its cells joined by one space. A NULL card gives an empty last cell,
    // which is why "1002 06 XY 5 " ends in a space.
    QStringList gorunen() {
        const QAbstractItemModel* m = w_->findChild<QTableView*>(QStringLiteral("DBGrid1"))->model();
        QStringList out;
        for (int r = 0; r < m->rowCount(); ++r) {
            QStringList hucreler;
            for (int c = 0; c < m->columnCount(); ++c) hucreler << m->index(r, c).data().toString();
            out << hucreler.join(QLatin1Char(' '));
        }
        return out;
    }

    // reader_ lives for the whole run, while t_ and w_ are rebuilt for each test.
    VirtualReader reader_;
    std::unique_ptr<TestDb> t_;
    LocalSettings settings_;
    std::unique_ptr<TfrmKartTanitma> w_;
};

// QTEST_MAIN, not the GUI-less form, because the dialog and its widgets need a QApplication.
QTEST_MAIN(TestKartTanitim)
#include "tst_karttanitim.moc"
