// The character set: every byte maps to one character and back, through the
// core's table and its Qt side alike; UTF-8 is read strictly.

#include "platform/core/Charset.h"
#include "platform/qt/Charset.h"

#include <QtTest>

#include <set>

// Checks the byte-to-character mapping in both directions and how strictly UTF-8 is decoded. Two
// slots send a string of all 256 byte values out and back, once through QString and once through
// UTF-8 and code points; the others pin single characters and malformed input. Qt Test runs a slot
// once for each row that its _data partner adds.
class TestCharset : public QObject {
    Q_OBJECT

private slots:
    void everyByteRoundTrips();
    void knownCharacters_data();
    void knownCharacters();
    void charactersOutsideAreDropped();
    void utf8RoundTrip();
    void strictUtf8_data();
    void strictUtf8();
};

void TestCharset::everyByteRoundTrips()
{
    std::set<char16_t> used;
    for (int b = 0; b < 256; ++b) {
        const QChar ch = CharOfByte(static_cast<unsigned char>(b));
        QCOMPARE(ByteOfChar(ch), b);
        used.insert(ch.unicode());
    }
    QCOMPARE(int(used.size()), 256);
    // Byte 0 comes first in this string, so a conversion that stopped at a terminator would return
    // nothing and fail the comparison.
    std::string all;
    for (int b = 0; b < 256; ++b)
        all.push_back(static_cast<char>(b));
    QCOMPARE(BytesOfText(TextOfBytes(all)), all);
}

void TestCharset::knownCharacters_data()
{
    QTest::addColumn<int>("byte");
    QTest::addColumn<int>("unicode");
    QTest::newRow("backtick") << 0x60 << 0x60;
    QTest::newRow("euro") << 0x80 << 0x20AC;
    // Windows-1252 assigns no character to these five bytes; each maps to the code point of its
    // own number, so it still survives a round trip.
    QTest::newRow("undefined 81") << 0x81 << 0x81;
    QTest::newRow("undefined 8D") << 0x8D << 0x8D;
    QTest::newRow("undefined 8F") << 0x8F << 0x8F;
    QTest::newRow("undefined 90") << 0x90 << 0x90;
    QTest::newRow("undefined 9D") << 0x9D << 0x9D;
    QTest::newRow("left double quote") << 0x93 << 0x201C;
    QTest::newRow("y diaeresis 9F") << 0x9F << 0x178;
    QTest::newRow("no-break space") << 0xA0 << 0xA0;
    QTest::newRow("y diaeresis FF") << 0xFF << 0xFF;
}

void TestCharset::knownCharacters()
{
    QFETCH(int, byte);
    QFETCH(int, unicode);
    QCOMPARE(int(CharOfByte(static_cast<unsigned char>(byte)).unicode()), unicode);
}

void TestCharset::charactersOutsideAreDropped()
{
    // U+0080 has no byte although 0x80 is one: that byte means U+20AC. Five characters therefore
    // become three bytes.
    const QString text = QStringLiteral("a") + QChar(0x3A9) + QChar(0x80) + QChar(0x20AC) + "b";
    QCOMPARE(BytesOfText(text), std::string("a\x80" "b"));
    QCOMPARE(CodePageOnly(text), QStringLiteral("a") + QChar(0x20AC) + "b");
    QCOMPARE(ByteOfChar(QChar(0x3A9)), -1);
}

void TestCharset::utf8RoundTrip()
{
    std::string all;
    for (int b = 0; b < 256; ++b)
        all.push_back(static_cast<char>(b));
    const std::string utf8 = Utf8OfBytes(all);
    // Qt's own decoder serves as a second opinion on the encoder before DecodeUtf8 reads the same
    // bytes.
    QCOMPARE(QString::fromUtf8(utf8.data(), qsizetype(utf8.size())), TextOfBytes(all));
    std::u32string codes;
    QVERIFY(DecodeUtf8(utf8, codes));
    std::string back;
    for (char32_t code : codes)
        back.push_back(static_cast<char>(ByteOfCodePoint(code)));
    QCOMPARE(back, all);
}

void TestCharset::strictUtf8_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("valid");
    QTest::newRow("ASCII") << QByteArray("abc") << true;
    QTest::newRow("four bytes") << QByteArray("\xF0\x9F\x90\x89") << true;
    QTest::newRow("Windows-1252 byte") << QByteArray("W\xF6lf") << false;
    // C0 AF would decode to 0x2F, which must be written as one byte.
    QTest::newRow("overlong slash") << QByteArray("\xC0\xAF") << false;
    QTest::newRow("overlong three bytes") << QByteArray("\xE0\x80\xAF") << false;
    // These bytes would give U+D800, half of a UTF-16 pair.
    QTest::newRow("surrogate") << QByteArray("\xED\xA0\x80") << false;
    // One past the limit: 0x110000.
    QTest::newRow("above U+10FFFF") << QByteArray("\xF4\x90\x80\x80") << false;
    QTest::newRow("cut short") << QByteArray("\xE2\x82") << false;
    QTest::newRow("lone continuation") << QByteArray("\x80") << false;
}

void TestCharset::strictUtf8()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, valid);
    std::u32string codes;
    QCOMPARE(DecodeUtf8(std::string_view(bytes.constData(), std::size_t(bytes.size())), codes), valid);
}

QTEST_MAIN(TestCharset)
#include "tst_charset.moc"
