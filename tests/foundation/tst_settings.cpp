/*
 * Tests the INI reading under the settings code: IniFile::parse turns raw bytes into sections and
 * keys, and readString and readInteger look a value up with a fallback. readLocalSettings reads
 * the local settings file from a folder into a LocalSettings, using defaults for what is missing.
 * Data-driven rows pin down each parsing rule. The last test parses the ini samples in README.md
 * so the documented examples keep working.
 */
#include "IniFile.h"
#include "Settings.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <climits>

using namespace dolvera;

class TestSettings : public QObject {
    Q_OBJECT
  private slots:
    void readString_data();
    void readString();
    void readInteger_data();
    void readInteger();
    void localSettings_data();
    void localSettings();
    void readmeSamples();
};

// Fallback for readString; no row's file holds this text, so getting it back means the key was not
// found.
static const QString kAbsent = QStringLiteral("<absent>");

void TestSettings::readString_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");

    // The value is everything after the first '=', so the later '=' signs, ';' and ',' of the
    // connection string stay in it.
    QTest::newRow("connection string after the first '='")
        << QByteArray(
               "[DB]\r\nDatabase=Provider=SQLOLEDB;Password=x;User ID=sa;Initial Catalog=KRV;"
               "Data Source=10.0.0.5,1433\r\n")
        << "DB"
        << "Database"
        << "Provider=SQLOLEDB;Password=x;User ID=sa;Initial Catalog=KRV;Data Source=10.0.0.5,1433";
    // Section and key names match regardless of case.
    QTest::newRow("names in other case") << QByteArray("[db]\nDATABASE=x\n") << "DB"
                                         << "Database"
                                         << "x";
    // Blanks and tabs are trimmed around the brackets, the names and the value, but the blank
    // inside "sa admin" is kept.
    QTest::newRow("blanks around names and value")
        << QByteArray(" [ DB ] \n  User \t=  sa admin  \r\n") << "DB"
        << "User"
        << "sa admin";
    // Nothing is unquoted and no trailing comment is cut: the value is taken verbatim.
    QTest::newRow("quotes and ';' inside a value kept") << QByteArray("[DB]\nPassword=\"p;w\" ;x=1\n") << "DB"
                                                        << "Password"
                                                        << "\"p;w\" ;x=1";
    // An empty value still counts as present and, being first, hides the later User=late.
    QTest::newRow("empty value is present") << QByteArray("[DB]\nUser=\nUser=late\n") << "DB"
                                            << "User"
                                            << "";
    // A line whose first non-blank character is ';' is skipped, so the later line supplies the
    // value.
    QTest::newRow("comment line") << QByteArray("[DB]\n ;User=old\nUser=new\n") << "DB"
                                  << "User"
                                  << "new";
    // Keys that differ only in case are the same key, and the first one wins.
    QTest::newRow("first occurrence wins") << QByteArray("[DB]\nUser=a\nuser=b\n") << "DB"
                                           << "User"
                                           << "a";
    // A line with no '=' is ignored, so the later line supplies "b".
    QTest::newRow("line without '='") << QByteArray("[DB]\nUser\nUser=b\n") << "DB"
                                      << "User"
                                      << "b";
    // Keys before the first section header belong to no section and cannot be found under DB.
    QTest::newRow("key before any section") << QByteArray("User=a\n[DB]\n") << "DB"
                                            << "User" << kAbsent;
    QTest::newRow("key of another section") << QByteArray("[X]\nUser=a\n[DB]\n") << "DB"
                                            << "User" << kAbsent;
    // Stray bytes and a line with an empty key do not stop parsing; with no section header nothing
    // is found.
    QTest::newRow("no sections at all") << QByteArray("garbage\x01\xFF\nUser=a\n= =\n") << "DB"
                                        << "User" << kAbsent;
    // A leading UTF-8 byte order mark is dropped, so the first header still reads as HATLAR.
    QTest::newRow("UTF-8 BOM before the first section")
        << QByteArray("\xEF\xBB\xBF[HATLAR]\r\nHatnolari=1\r\n") << "HATLAR"
        << "Hatnolari"
        << "1";
    QTest::newRow("UTF-8 letters") << QByteArray("[DB]\nUser=\xC5\x9E\xC4\xB0\xC4\x9F\n") << "DB"
                                   << "User" << QStringLiteral("Şİğ");
    // Bytes that are not valid UTF-8 are read as Windows-1254, as the row's name says, giving the
    // expected Turkish letters.
    QTest::newRow("Windows-1254 letters") << QByteArray("[DB]\r\nUser=\xDE\xDDR\xDDN \xC7\xF0\r\n") << "DB"
                                          << "User" << QStringLiteral("ŞİRİN Çğ");
}

void TestSettings::readString() {
    QFETCH(QByteArray, file);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, value);
    const IniFile ini = IniFile::parse(file);
    QCOMPARE(ini.readString(section, key, kAbsent), value);
    // contains must agree with readString: true exactly when the lookup did not fall back to
    // kAbsent.
    QCOMPARE(ini.contains(section, key), value != kAbsent);
}

// Only optional blanks, one optional sign and ASCII decimal digits that fit an int are accepted;
// any other text yields the fallback 77.
void TestSettings::readInteger_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("value");

    QTest::newRow("digits") << QByteArray("12") << 12;
    QTest::newRow("sign and blanks") << QByteArray(" -5 ") << -5;
    QTest::newRow("plus sign") << QByteArray("+7") << 7;
    // INT_MIN is accepted even though 2147483648 on its own is one past INT_MAX and is rejected
    // below.
    QTest::newRow("smallest int") << QByteArray("-2147483648") << INT_MIN;
    QTest::newRow("letters") << QByteArray("abc") << 77;
    QTest::newRow("empty") << QByteArray("") << 77;
    QTest::newRow("trailing letter") << QByteArray("12x") << 77;
    QTest::newRow("fraction") << QByteArray("1.5") << 77;
    QTest::newRow("hexadecimal") << QByteArray("0x10") << 77;
    QTest::newRow("blank after sign") << QByteArray("- 5") << 77;
    QTest::newRow("sign only") << QByteArray("-") << 77;
    QTest::newRow("above int range") << QByteArray("2147483648") << 77;
    QTest::newRow("other digits") << QByteArray("\xD9\xA1\xD9\xA2") << 77;  // Arabic-Indic 12
}

void TestSettings::readInteger() {
    QFETCH(QByteArray, text);
    QFETCH(int, value);
    // The section and key are looked up in a different case than written, which also covers
    // case-insensitive lookup.
    QCOMPARE(IniFile::parse("[OKUYUCU]\nCom=" + text + "\n").readInteger("okuyucu", "COM", 77), value);
}

void TestSettings::localSettings_data() {
    QTest::addColumn<QString>("fileName");  // empty: no file; "/": a folder in its place
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("firmaNo");
    QTest::addColumn<QString>("hatnolari");
    QTest::addColumn<int>("kullaniciNo");
    QTest::addColumn<int>("baud");
    QTest::addColumn<int>("com");
    QTest::addColumn<QString>("port");

    const QString name = QString::fromLatin1(kLocalSettingsFile);
    // Without a file every field keeps its default: 0, empty list, 0, baud 9600, COM 4 and no
    // reader port.
    QTest::newRow("missing file") << QString() << QByteArray() << 0 << "" << 0 << 9600 << 4 << "";
    // A folder with the settings file's name is treated like a missing file.
    QTest::newRow("folder in place of the file") << "/" << QByteArray() << 0 << "" << 0 << 9600 << 4 << "";
    QTest::newRow("every key, CRLF")
        << name
        << QByteArray(
               "[HATLAR]\r\nFirmaNo=12\r\nHatnolari=12,14,31\r\nKullaniciNo=5\r\n"
               "[OKUYUCU]\r\nBaud=19200\r\nCom=3\r\nPort=/dev/ttyUSB0\r\n")
        << 12 << "12,14,31" << 5 << 19200 << 3 << "/dev/ttyUSB0";
    QTest::newRow("other case, blanks, BOM")
        << name << QByteArray("\xEF\xBB\xBF[hatlar]\nfirmano = 7 \nHATNOLARI=  3,7  \n[Okuyucu]\ncom=2\n")
        << 7 << "3,7" << 0 << 9600 << 2 << "";
    // Each unparsable or empty number falls back to its own default.
    QTest::newRow("numbers that are not whole numbers")
        << name << QByteArray("[HATLAR]\nFirmaNo=abc\nKullaniciNo=1.5\n[OKUYUCU]\nBaud=\nCom=abc\n") << 0
        << "" << 0 << 9600 << 4 << "";
    // Keys outside any section are ignored, so all defaults hold.
    QTest::newRow("keys without sections")
        << name << QByteArray("FirmaNo=5\nCom=2\n") << 0 << "" << 0 << 9600 << 4 << "";
    // The file is found even when its name is written in another case.
    QTest::newRow("file name in other case")
        << "vesmodolvera.INI" << QByteArray("[HATLAR]\nFirmaNo=9\n") << 9 << "" << 0 << 9600 << 4 << "";
}

void TestSettings::localSettings() {
    QFETCH(QString, fileName);
    QFETCH(QByteArray, file);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    if (fileName == QLatin1String("/")) {
        QVERIFY(QDir(dir.path()).mkdir(QString::fromLatin1(kLocalSettingsFile)));
    } else if (!fileName.isEmpty()) {
        // f is closed and flushed when it goes out of scope at the end of this block, before
        // readLocalSettings reads the folder.
        QFile f(dir.filePath(fileName));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(file);
    }

    const LocalSettings s = readLocalSettings(dir.path());
    // QTEST compares each field with the data column of the given name.
    QTEST(s.FirmaNo, "firmaNo");
    QTEST(s.Hatnolari, "hatnolari");
    QTEST(s.KullaniciNo, "kullaniciNo");
    QTEST(s.Baud, "baud");
    QTEST(s.Com, "com");
    QTEST(s.readerPort, "port");
}

// What a user copies from the README must work as it stands.
void TestSettings::readmeSamples() {
    QFile readme(QStringLiteral(DOLVERA_SOURCE_DIR "/README.md"));
    QVERIFY(readme.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(readme.readAll());
    // The non-greedy capture with DotMatchesEverythingOption takes the body of each ```ini fence
    // up to the next closing fence, across lines.
    static const QRegularExpression block(QStringLiteral("```ini\n(.*?)```"),
                                          QRegularExpression::DotMatchesEverythingOption);
    QList<QByteArray> samples;
    for (const auto& m : block.globalMatch(text)) samples << m.captured(1).toUtf8();
    // The README must hold exactly three ini samples, in this order: SQLite database, server
    // database, local settings.
    QCOMPARE(samples.size(), 3);

    const IniFile sqlite = IniFile::parse(samples[0]);
    QCOMPARE(sqlite.readString("DB", "Database", kAbsent), "Provider=SQLite;Data Source=demo.sqlite");
    const IniFile server = IniFile::parse(samples[1]);
    QVERIFY(server.readString("DB", "Database", kAbsent).startsWith("Provider=SQLOLEDB;"));
    QCOMPARE(server.readString("DB", "User", kAbsent), "dolvera");
    QCOMPARE(server.readString("DB", "Password", kAbsent), "secret");

    QTemporaryDir dir;
    QFile local(dir.filePath(kLocalSettingsFile));
    QVERIFY(local.open(QIODevice::WriteOnly));
    local.write(samples[2]);
    // Closing flushes the sample to disk before readLocalSettings opens it.
    local.close();
    const LocalSettings s = readLocalSettings(dir.path());
    QCOMPARE(s.FirmaNo, 1);
    QCOMPARE(s.Hatnolari, "12,14,31");
    QCOMPARE(s.KullaniciNo, 0);
    // Com 4 and Baud 9600 equal the defaults seen with no file, so these checks hold whether the
    // sample sets them or not.
    QCOMPARE(s.Com, 4);
    QCOMPARE(s.Baud, 9600);
    QCOMPARE(s.readerPort, "/dev/ttyUSB0");
}

QTEST_GUILESS_MAIN(TestSettings)
#include "tst_settings.moc"
