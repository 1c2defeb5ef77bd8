// The text-to-number conversions: what they accept, what they reject, and the
// error text a rejected text raises.

#include "platform/core/Convert.h"
#include "platform/core/Errors.h"

#include <QtTest>

#include <clocale>
#include <cmath>
#include <limits>
#include <string>

// Runs StrToInt and StrToFloat over tables of texts and compares the number, or the complete error
// text, with what the row expects. A _data method fills the table, and Qt Test then calls the
// method of the same name once per row, where QFETCH reads the columns. The two conversions differ
// in their rules: integers refuse trailing blanks and values out of range but know a hex form,
// while floats allow blanks on both sides, turn overflow into infinity and know no hex. The float
// tables pass the decimal separator explicitly, and one further test covers the system's own. The
// tests share no state and may run in any order.
class TestConvert : public QObject {
    Q_OBJECT

private slots:
    void strToIntAccepts_data();
    void strToIntAccepts();
    void strToIntRejects_data();
    void strToIntRejects();
    void strToFloatAccepts_data();
    void strToFloatAccepts();
    void strToFloatRejects_data();
    void strToFloatRejects();
    void strToFloatUsesSystemSeparator();
    void intToStrRoundTrips();
};

void TestConvert::strToIntAccepts_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("value");
    QTest::newRow("plain") << QByteArray("12") << 12;
    QTest::newRow("zero") << QByteArray("0") << 0;
    QTest::newRow("leading zeros") << QByteArray("007") << 7;
    // Blanks are skipped in front of the number only; the rejected texts include the same number
    // with a blank after it.
    QTest::newRow("leading blank") << QByteArray(" 12") << 12;
    QTest::newRow("several blanks") << QByteArray("   -3") << -3;
    QTest::newRow("plus sign") << QByteArray("+5") << 5;
    QTest::newRow("minus sign") << QByteArray("-5") << -5;
    QTest::newRow("largest") << QByteArray("2147483647") << 2147483647;
    // The literal -2147483648 would be a minus applied to 2147483648, which does not fit an int,
    // so the limit is taken from the library.
    QTest::newRow("smallest") << QByteArray("-2147483648") << std::numeric_limits<int>::min();
    // Leading zeros do not count towards the range, so the length of the text alone must not lead
    // to a rejection.
    QTest::newRow("many leading zeros") << QByteArray("0000000000002147483647") << 2147483647;
    // One sixteen plus fifteen makes 31.
    QTest::newRow("hex") << QByteArray("$1F") << 31;
    QTest::newRow("hex lower case") << QByteArray("$ff") << 255;
    QTest::newRow("hex after blanks") << QByteArray("  $10") << 16;
    QTest::newRow("hex largest positive") << QByteArray("$7FFFFFFF") << 2147483647;
    // Hex digits give the 32 bits themselves, not a magnitude: all bits set is -1. So $80000000 is
    // accepted as the smallest int, although the same value in decimal, 2147483648, is rejected.
    QTest::newRow("hex as 32-bit pattern") << QByteArray("$FFFFFFFF") << -1;
    QTest::newRow("hex sign bit") << QByteArray("$80000000") << std::numeric_limits<int>::min();
    QTest::newRow("hex leading zeros") << QByteArray("$000000001") << 1;
}

void TestConvert::strToIntAccepts()
{
    QFETCH(QByteArray, text);
    QFETCH(int, value);
    QCOMPARE(StrToInt(text.toStdString()), value);
}

void TestConvert::strToIntRejects_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("empty") << QByteArray("");
    QTest::newRow("blanks only") << QByteArray("   ");
    QTest::newRow("trailing blank") << QByteArray("12 ");
    QTest::newRow("one above largest") << QByteArray("2147483648");
    QTest::newRow("one below smallest") << QByteArray("-2147483649");
    QTest::newRow("eleven digits") << QByteArray("99999999999");
    // Too large for 64 bits as well, so a wider accumulator alone would not detect the overflow.
    QTest::newRow("huge") << QByteArray("123456789012345678901234567890");
    QTest::newRow("lone sign") << QByteArray("-");
    QTest::newRow("double sign") << QByteArray("+-1");
    QTest::newRow("fraction") << QByteArray("1.5");
    QTest::newRow("exponent") << QByteArray("1e3");
    QTest::newRow("letters") << QByteArray("abc");
    QTest::newRow("digit then letter") << QByteArray("12a");
    // Only the space counts as a blank; other white space is an error.
    QTest::newRow("tab before") << QByteArray("\t12");
    QTest::newRow("lone dollar") << QByteArray("$");
    // This needs 33 bits. $000000001 has just as many digits and is accepted, so it is the value
    // that decides and not the digit count.
    QTest::newRow("hex wider than 32 bits") << QByteArray("$100000000");
    QTest::newRow("hex bad digit") << QByteArray("$1G");
    QTest::newRow("hex trailing blank") << QByteArray("$1F ");
    // A sign and the hex form exclude each other; negative values are written as a bit pattern
    // instead.
    QTest::newRow("sign before hex") << QByteArray("-$10");
    QTest::newRow("blank inside") << QByteArray("1 2");
}

void TestConvert::strToIntRejects()
{
    QFETCH(QByteArray, text);
    const std::string input = text.toStdString();
    try {
        StrToInt(input);
        // QFAIL records the failure and returns, so a call that raises nothing cannot slip through
        // as a pass.
        QFAIL("no error raised");
    } catch (const EConvertError& error) {
        // The message quotes the input exactly as passed in. For "12 " the trailing blank stands
        // inside the quotes.
        QCOMPARE(std::string(error.what()), "'" + input + "' is not a valid integer value");
    }
}

void TestConvert::strToFloatAccepts_data()
{
    QTest::addColumn<QByteArray>("text");
    // Given by the row, so the results do not depend on the locale of the machine running the
    // tests.
    QTest::addColumn<char>("separator");
    QTest::addColumn<double>("value");
    QTest::newRow("integer") << QByteArray("12") << '.' << 12.0;
    QTest::newRow("fraction") << QByteArray("1.5") << '.' << 1.5;
    QTest::newRow("comma fraction") << QByteArray("1,5") << ',' << 1.5;
    QTest::newRow("leading blank") << QByteArray(" 12") << '.' << 12.0;
    QTest::newRow("trailing blank") << QByteArray("12 ") << '.' << 12.0;
    QTest::newRow("plus sign") << QByteArray("+5") << '.' << 5.0;
    QTest::newRow("minus sign") << QByteArray("-2.25") << '.' << -2.25;
    QTest::newRow("exponent") << QByteArray("1e3") << '.' << 1000.0;
    // 25 times ten to the power of -1 is 2.5; the exponent letter may have either case.
    QTest::newRow("capital exponent with sign") << QByteArray("25E-1") << '.' << 2.5;
    QTest::newRow("exponent plus") << QByteArray("2e+2") << '.' << 200.0;
    QTest::newRow("no integer digits") << QByteArray(".5") << '.' << 0.5;
    QTest::newRow("no fraction digits") << QByteArray("3.") << '.' << 3.0;
    // One more than the largest int. StrToInt refuses this text, but a double holds it exactly.
    QTest::newRow("above 32 bits") << QByteArray("2147483648") << '.' << 2147483648.0;
    QTest::newRow("blanks around") << QByteArray("  -1.5e1  ") << '.' << -15.0;
    // Too large or too small a value is no error here: the result becomes infinity or zero, so
    // callers that need a finite number have to check for it.
    QTest::newRow("overflow is infinite") << QByteArray("1e400") << '.' << std::numeric_limits<double>::infinity();
    QTest::newRow("underflow is zero") << QByteArray("1e-400") << '.' << 0.0;
}

void TestConvert::strToFloatAccepts()
{
    QFETCH(QByteArray, text);
    QFETCH(char, separator);
    QFETCH(double, value);
    // QCOMPARE allows doubles a tiny relative difference. Against an expected 0.0 that leaves no
    // tolerance, so the underflow row demands a true zero.
    QCOMPARE(StrToFloat(text.toStdString(), separator), value);
}

void TestConvert::strToFloatRejects_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<char>("separator");
    QTest::newRow("empty") << QByteArray("") << '.';
    QTest::newRow("blanks only") << QByteArray("  ") << '.';
    QTest::newRow("lone sign") << QByteArray("-") << '.';
    // At least one digit is needed, on either side of the separator: ".5" and "3." pass, the
    // separator alone does not.
    QTest::newRow("lone separator") << QByteArray(".") << '.';
    QTest::newRow("letters") << QByteArray("abc") << '.';
    QTest::newRow("hex form") << QByteArray("$10") << '.';
    // With a comma as separator the point loses its meaning and is not accepted as a second
    // choice.
    QTest::newRow("other separator") << QByteArray("1.5") << ',';
    QTest::newRow("two separators") << QByteArray("1.5.2") << '.';
    QTest::newRow("exponent without digits") << QByteArray("1e") << '.';
    QTest::newRow("exponent sign only") << QByteArray("1e+") << '.';
    QTest::newRow("exponent alone") << QByteArray("e3") << '.';
    QTest::newRow("blank inside") << QByteArray("1 2") << '.';
    // The C library's strtod would take this word, and also "nan" and the hex float below, so its
    // verdict alone is not enough to accept a text.
    QTest::newRow("infinity word") << QByteArray("inf") << '.';
    QTest::newRow("nan word") << QByteArray("nan") << '.';
    QTest::newRow("hex float") << QByteArray("0x1p3") << '.';
    QTest::newRow("tab before") << QByteArray("\t1") << '.';
}

void TestConvert::strToFloatRejects()
{
    QFETCH(QByteArray, text);
    QFETCH(char, separator);
    const std::string input = text.toStdString();
    try {
        StrToFloat(input, separator);
        QFAIL("no error raised");
    } catch (const EConvertError& error) {
        QCOMPARE(std::string(error.what()), "'" + input + "' is not a valid floating point value");
    }
}

void TestConvert::strToFloatUsesSystemSeparator()
{
    const char separator = SystemDecimalSeparator();
    // localeconv describes the C locale in force at the moment of the call, and only the first
    // character of its separator is compared.
    QCOMPARE(separator, std::localeconv()->decimal_point[0]);
    // No separator is passed, so the default is used. The text is built with the same character
    // and therefore reads as 1.5 under a point as well as a comma.
    QCOMPARE(StrToFloat(std::string("1") + separator + "5"), 1.5);
}

void TestConvert::intToStrRoundTrips()
{
    // The values reach down to the smallest int and up to one below the largest, so the cast to
    // int loses nothing.
    for (const long long value : {0LL, 7LL, -42LL, 2147483646LL, -2147483648LL})
        QCOMPARE(StrToInt(IntToStr(value)), int(value));
}

// The conversions need no event loop or window, so the tests run without an application object.
QTEST_APPLESS_MAIN(TestConvert)
#include "tst_convert.moc"
