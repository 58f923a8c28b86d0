/*
 * Runs a table-driven check of decodeWindowsText, pairing raw bytes with the exact text expected.
 * A leading UTF-8 BOM is dropped. Input that is valid UTF-8 from end to end decodes as UTF-8.
 * Anything else decodes entirely as Windows-1254, and bytes that code page leaves undefined pass
 * through as C1 controls.
 */
#include "TextCodec.h"

#include <QTest>

using namespace dolvera;

class TestTextCodec : public QObject {
    Q_OBJECT
  private slots:
    void decode_data();
    void decode();
};

void TestTextCodec::decode_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");

    QTest::newRow("empty") << QByteArray() << QString();
    QTest::newRow("BOM only") << QByteArray("\xEF\xBB\xBF") << QString();
    QTest::newRow("UTF-8 Turkish") << QByteArray("\xC5\x9E\xC4\xB0\xC4\x9F\xC4\xB1")
                                   << QStringLiteral("Şİğı");
    QTest::newRow("UTF-8 with BOM") << QByteArray("\xEF\xBB\xBF[HATLAR]\r\n")
                                    << QStringLiteral("[HATLAR]\r\n");
    QTest::newRow("1254 Turkish letters")
        << QByteArray("\xD0\xDC\xDE\xDD\xD6\xC7\xF0\xFC\xFE\xFD\xF6\xE7") << QStringLiteral("ĞÜŞİÖÇğüşıöç");
    QTest::newRow("1254 punctuation")
        << QByteArray("\x80 \x85 \x93x\x94 \x96") << QStringLiteral("€ … “x” –");
    QTest::newRow("1254 undefined bytes kept as C1 controls")
        << QByteArray("\x81\x8D\x8E\x8F\x90\x9D\x9E")
        << QStringLiteral("\u0081\u008D\u008E\u008F\u0090\u009D\u009E");
    // A 1254 letter at the very end looks like the start of a UTF-8 sequence that never finishes.
    QTest::newRow("1254 letter at the end") << QByteArray("Hat=\xDE") << QStringLiteral("Hat=Ş");
    // C0 can only begin an overlong sequence, which UTF-8 forbids, so both bytes decode as 1254
    // letters.
    QTest::newRow("overlong UTF-8 is not UTF-8") << QByteArray("a\xC0\xAF") << QStringLiteral("aÀ¯");
    QTest::newRow("encoded surrogate is not UTF-8")
        << QByteArray("\xED\xA0\x80") << QStringLiteral("í\u00A0€");
    // C3 A7 alone would be valid UTF-8, but the lone DD is not, so even that pair decodes byte by
    // byte.
    QTest::newRow("one bad byte turns the whole text to 1254")
        << QByteArray("\xC3\xA7 \xDD") << QStringLiteral("Ã§ İ");
    // The BOM is stripped even though the text after it then decodes as 1254.
    QTest::newRow("BOM before 1254 text") << QByteArray("\xEF\xBB\xBF\xDEOF\xD6R") << QStringLiteral("ŞOFÖR");
}

void TestTextCodec::decode() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QCOMPARE(decodeWindowsText(bytes), text);
}

QTEST_GUILESS_MAIN(TestTextCodec)
#include "tst_textcodec.moc"
