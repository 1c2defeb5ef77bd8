// Decoding of coded texts: the code table, every coded text of the shared
// table, and texts at and past the plain capacity.

#include "tests/colourtext/CodedTextCases.h"

#include "colourtext/ColourCodes.h"

#include <QtTest>

#include <algorithm>
#include <map>
#include <string>

Q_DECLARE_METATYPE(const codedtext::CodedTextCase*)

class TestColourCodes : public QObject {
    Q_OBJECT

private slots:
    void decodesCodedText_data();
    void decodesCodedText();
    void everyByteAsCode();
    void fullTextDecodesWhole();
    void plainTextStopsAtCapacity();
};

void TestColourCodes::decodesCodedText_data()
{
    QTest::addColumn<const codedtext::CodedTextCase*>("row");
    for (const auto& row : codedtext::CodedTextCases)
        QTest::newRow(std::string(row.Tag).c_str()) << &row;
}

void TestColourCodes::decodesCodedText()
{
    QFETCH(const codedtext::CodedTextCase*, row);
    const DecodedText decoded = DecodeColourText(row->Coded);
    QCOMPARE(decoded.Plain, std::string(row->Plain));
    QVERIFY(std::ranges::equal(decoded.Runs, row->Runs()));
    for (std::size_t k = 0; k < row->Plain.size(); ++k)
        QCOMPARE(ColourAt(decoded.Runs, k), row->Colours()[k]);
}

// Each byte in the code position: the fifteen listed codes give their colour
// and a run, every other byte gives none and vanishes with its backtick.
void TestColourCodes::everyByteAsCode()
{
    const std::map<char, TColour> listed{
        {'1', RGBColour(0, 0, 128)},     {'2', RGBColour(0, 128, 0)},   {'3', RGBColour(0, 128, 128)},
        {'4', RGBColour(128, 0, 0)},     {'5', RGBColour(128, 0, 128)}, {'6', RGBColour(128, 128, 0)},
        {'7', RGBColour(192, 192, 192)}, {'8', RGBColour(128, 128, 128)}, {'9', RGBColour(0, 0, 255)},
        {'0', RGBColour(0, 255, 0)},     {'!', RGBColour(0, 255, 255)}, {'@', RGBColour(255, 0, 0)},
        {'#', RGBColour(255, 0, 255)},   {'$', RGBColour(255, 255, 0)}, {'%', RGBColour(255, 255, 255)},
    };
    QCOMPARE(BaseColour, listed.at('2'));
    for (int byte = 0; byte < 256; ++byte) {
        const char ch = char(byte);
        const std::string coded = std::string("a`") + ch + "b";
        const DecodedText decoded = DecodeColourText(coded);
        const auto found = listed.find(ch);
        if (found != listed.end()) {
            QCOMPARE(CodeColour(ch), std::optional<TColour>(found->second));
            QCOMPARE(decoded.Plain, std::string("ab"));
            QVERIFY((decoded.Runs == std::vector<TColourRun>{{1, found->second}}));
        } else {
            QVERIFY2(!CodeColour(ch).has_value(), qPrintable(QString::number(byte)));
            // After "``" the b is the code character, so only the a is left.
            QCOMPARE(decoded.Plain, std::string(ch == '`' ? "a" : "ab"));
            QVERIFY(decoded.Runs.empty());
        }
    }
}

void TestColourCodes::fullTextDecodesWhole()
{
    std::string text;
    for (int i = 0; i < 100; ++i)
        text += char('A' + i % 26);
    const DecodedText decoded = DecodeColourText(text);
    QCOMPARE(decoded.Plain, text);
    QVERIFY(decoded.Runs.empty());
}

// Only a length byte above a field's capacity gives such a text: the plain
// text keeps its first 100 characters and no run starts past them.
void TestColourCodes::plainTextStopsAtCapacity()
{
    std::string coded = "`1";
    std::string plain;
    for (int i = 0; i < 120; ++i) {
        coded += "ab`2";
        plain += "ab";
    }
    const DecodedText decoded = DecodeColourText(coded);
    QCOMPARE(decoded.Plain, plain.substr(0, 100));
    QCOMPARE(decoded.Runs.size(), std::size_t(51));
    QCOMPARE(decoded.Runs.front(), (TColourRun{0, RGBColour(0, 0, 128)}));
    QCOMPARE(int(decoded.Runs.back().Start), 100);
}

QTEST_APPLESS_MAIN(TestColourCodes)
#include "tst_colourcodes.moc"
