// The character set's Qt side: every byte's QChar and back, texts to bytes
// and back, characters outside the code page dropped, and the UTF-8 of every
// byte as Qt reads it. (The core's table and its UTF-8, on both systems:
// tests/core/tst_core_charset.cpp.)

#include "platform/core/Charset.h"
#include "platform/qt/Charset.h"

#include <QtTest>

#include <string>

class TestCharset : public QObject {
    Q_OBJECT

private slots:
    void everyByteRoundTrips();
    void charactersOutsideAreDropped();
    void utf8RoundTrip();
};

void TestCharset::everyByteRoundTrips()
{
    for (int b = 0; b < 256; ++b)
        QCOMPARE(ByteOfChar(CharOfByte(static_cast<unsigned char>(b))), b);
    std::string all;
    for (int b = 0; b < 256; ++b)
        all.push_back(static_cast<char>(b));
    QCOMPARE(BytesOfText(TextOfBytes(all)), all);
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
    QCOMPARE(QString::fromUtf8(utf8.data(), qsizetype(utf8.size())), TextOfBytes(all));
}

QTEST_MAIN(TestCharset)
#include "tst_charset.moc"
