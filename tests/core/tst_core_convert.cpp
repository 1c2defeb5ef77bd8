// The text-to-number conversions: what they accept, what they reject, and the
// error text a rejected text raises.

#define DOCTEST_CONFIG_IMPLEMENT_WITH_MAIN
#include "platform/core/Convert.h"
#include "platform/core/Errors.h"

#include "tests/core/Doctest.h"

#include <clocale>
#include <cmath>
#include <limits>
#include <string>

// Runs StrToInt, StrToFloat and IntToStr over tables of literal texts, each row tagged so that a
// failed check names it. Accepted texts are compared with their exact value; for rejected ones the
// case catches EConvertError and compares its whole message, so a change of wording fails here
// too. The cases share no state and may run in any order. The last two tie the default separator
// to the C locale and take numbers to text and back.
TEST_CASE("StrToInt accepts decimal and $hex texts")
{
    const struct {
        const char* tag;
        const char* text;
        // Hex texts are read as a 32-bit pattern: $80000000 gives the smallest int and $FFFFFFFF
        // gives -1, whereas decimal texts end at 2147483647. Leading zeros do not count towards
        // the width, so the nine digits of $000000001 still give 1.
        int value;
    } rows[] = {
        {"plain", "12", 12},
        {"zero", "0", 0},
        {"leading zeros", "007", 7},
        {"leading blank", " 12", 12},
        {"several blanks", "   -3", -3},
        {"plus sign", "+5", 5},
        {"minus sign", "-5", -5},
        {"largest", "2147483647", 2147483647},
        {"smallest", "-2147483648", std::numeric_limits<int>::min()},
        {"many leading zeros", "0000000000002147483647", 2147483647},
        {"hex", "$1F", 31},
        {"hex lower case", "$ff", 255},
        {"hex after blanks", "  $10", 16},
        {"hex largest positive", "$7FFFFFFF", 2147483647},
        {"hex as 32-bit pattern", "$FFFFFFFF", -1},
        {"hex sign bit", "$80000000", std::numeric_limits<int>::min()},
        {"hex leading zeros", "$000000001", 1},
    };
    for (const auto& row : rows) {
        CAPTURE(row.tag);
        CHECK(StrToInt(row.text) == row.value);
    }
}

TEST_CASE("StrToInt rejects the rest with its error text")
{
    // Blanks may lead but not trail, a tab is not a blank, and no sign may stand before the
    // dollar.
    const struct {
        const char* tag;
        const char* text;
    } rows[] = {
        {"empty", ""},
        {"blanks only", "   "},
        {"trailing blank", "12 "},
        {"one above largest", "2147483648"},
        {"one below smallest", "-2147483649"},
        {"eleven digits", "99999999999"},
        {"huge", "123456789012345678901234567890"},
        {"lone sign", "-"},
        {"double sign", "+-1"},
        {"fraction", "1.5"},
        {"exponent", "1e3"},
        {"letters", "abc"},
        {"digit then letter", "12a"},
        {"tab before", "\t12"},
        {"lone dollar", "$"},
        {"hex wider than 32 bits", "$100000000"},
        {"hex bad digit", "$1G"},
        {"hex trailing blank", "$1F "},
        {"sign before hex", "-$10"},
        {"blank inside", "1 2"},
    };
    for (const auto& row : rows) {
        CAPTURE(row.tag);
        // A std::string, so that the expected message can be joined around it with +.
        const std::string input = row.text;
        try {
            StrToInt(input);
            // Reached only if StrToInt returns. FAIL leaves by an exception of doctest's own,
            // which the handler below does not catch.
            FAIL("no error raised");
        } catch (const EConvertError& error) {
            // The text is quoted as given, blanks included: "12 " must give "'12 ' is not a valid
            // integer value".
            CHECK(std::string(error.what()) == "'" + input + "' is not a valid integer value");
        }
    }
}

TEST_CASE("StrToFloat accepts decimal texts with the given separator")
{
    const struct {
        const char* tag;
        const char* text;
        char separator;
        double value;
    } rows[] = {
        {"integer", "12", '.', 12.0},
        {"fraction", "1.5", '.', 1.5},
        {"comma fraction", "1,5", ',', 1.5},
        {"leading blank", " 12", '.', 12.0},
        {"trailing blank", "12 ", '.', 12.0},
        {"plus sign", "+5", '.', 5.0},
        {"minus sign", "-2.25", '.', -2.25},
        {"exponent", "1e3", '.', 1000.0},
        {"capital exponent with sign", "25E-1", '.', 2.5},
        {"exponent plus", "2e+2", '.', 200.0},
        {"no integer digits", ".5", '.', 0.5},
        {"no fraction digits", "3.", '.', 3.0},
        {"above 32 bits", "2147483648", '.', 2147483648.0},
        {"blanks around", "  -1.5e1  ", '.', -15.0},
        {"overflow is infinite", "1e400", '.', std::numeric_limits<double>::infinity()},
        {"underflow is zero", "1e-400", '.', 0.0},
    };
    for (const auto& row : rows) {
        CAPTURE(row.tag);
        // Compared without a tolerance: the finite values in the table, such as -2.25 and 1000,
        // have exact binary forms, so a correct conversion leaves no rounding error. A row with a
        // value like 0.1 would need more care.
        CHECK(StrToFloat(row.text, row.separator) == row.value);
    }
}

TEST_CASE("StrToFloat rejects the rest with its error text")
{
    const struct {
        const char* tag;
        const char* text;
        // The given separator is the only one accepted: with a comma, "1.5" is refused. Blanks at
        // either end are no fault here, unlike a trailing one for StrToInt.
        char separator;
    } rows[] = {
        {"empty", "", '.'},
        {"blanks only", "  ", '.'},
        {"lone sign", "-", '.'},
        {"lone separator", ".", '.'},
        {"letters", "abc", '.'},
        {"hex form", "$10", '.'},
        {"other separator", "1.5", ','},
        {"two separators", "1.5.2", '.'},
        {"exponent without digits", "1e", '.'},
        {"exponent sign only", "1e+", '.'},
        {"exponent alone", "e3", '.'},
        {"blank inside", "1 2", '.'},
        {"infinity word", "inf", '.'},
        {"nan word", "nan", '.'},
        {"hex float", "0x1p3", '.'},
        {"tab before", "\t1", '.'},
    };
    for (const auto& row : rows) {
        CAPTURE(row.tag);
        const std::string input = row.text;
        try {
            StrToFloat(input, row.separator);
            FAIL("no error raised");
        } catch (const EConvertError& error) {
            CHECK(std::string(error.what()) == "'" + input + "' is not a valid floating point value");
        }
    }
}

TEST_CASE("StrToFloat takes the system's decimal separator by default")
{
    const char separator = SystemDecimalSeparator();
    CHECK(separator == std::localeconv()->decimal_point[0]);
    // Built with the separator just read, so the check holds whether the locale writes 1.5 or 1,5.
    CHECK(StrToFloat(std::string("1") + separator + "5") == 1.5);
}

TEST_CASE("IntToStr reads back through StrToInt")
{
    // Each value fits an int, down to the smallest, so the cast in the check loses nothing.
    for (const long long value : {0LL, 7LL, -42LL, 2147483646LL, -2147483648LL}) {
        CAPTURE(value);
        CHECK(StrToInt(IntToStr(value)) == int(value));
    }
}
