/*
 * Reads integers and floating point numbers from text by walking a position through the string,
 * and raises EConvertError with the whole original text as soon as something does not fit.
 * Integers are computed digit by digit, with the range checked along the way. Floating point text
 * is first checked and copied into a normalised string, which the C library then reads under a
 * fixed "C" locale, so the separator a user types and the one the library expects stay
 * independent.
 */
#include "platform/core/Convert.h"

#include "platform/core/Errors.h"

#include <cctype>
#include <clocale>
#include <cstdint>
#include <cstdlib>
#include <locale.h>

namespace {

bool IsDigit(char ch) { return ch >= '0' && ch <= '9'; }

int HexValue(char ch)
{
    if (IsDigit(ch))
        return ch - '0';
    if (ch >= 'a' && ch <= 'f')
        return ch - 'a' + 10;
    if (ch >= 'A' && ch <= 'F')
        return ch - 'A' + 10;
    return -1;
}

std::size_t SkipBlanks(const std::string& text, std::size_t pos)
{
    while (pos < text.size() && text[pos] == ' ')
        ++pos;
    return pos;
}

[[noreturn]] void InvalidInteger(const std::string& text)
{
    throw EConvertError("'" + text + "' is not a valid integer value");
}

[[noreturn]] void InvalidFloat(const std::string& text)
{
    throw EConvertError("'" + text + "' is not a valid floating point value");
}

// "$" and hexadecimal digits, read as a 32-bit pattern: "$FFFFFFFF" is -1,
// "$7FFFFFFF" is 2147483647; a pattern wider than 32 bits is an error.
int HexToInt(const std::string& text, std::size_t pos)
{
    if (pos == text.size())
        InvalidInteger(text);
    std::uint32_t value = 0;
    for (; pos < text.size(); ++pos) {
        const int digit = HexValue(text[pos]);
        // Tested before the shift: above 0x0FFFFFFF the top four bits are in use and another digit
        // would push them out. Leading zeros do not count, so more than eight digits can still
        // pass.
        if (digit < 0 || value > 0x0FFFFFFFu)
            InvalidInteger(text);
        value = value << 4 | std::uint32_t(digit);
    }
    return std::int32_t(value);
}

int DecimalToInt(const std::string& text, std::size_t pos)
{
    bool negative = false;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-'))
        negative = text[pos++] == '-';
    // Catches empty text, blanks alone and a sign with no digits after it.
    if (pos == text.size())
        InvalidInteger(text);
    // The negative side reaches one further, so "-2147483648" is accepted and "2147483648" is not.
    // Checking after every digit keeps value far inside 64 bits, however long the text is.
    const std::int64_t limit = negative ? 2147483648LL : 2147483647LL;
    std::int64_t value = 0;
    for (; pos < text.size(); ++pos) {
        if (!IsDigit(text[pos]))
            InvalidInteger(text);
        value = value * 10 + (text[pos] - '0');
        if (value > limit)
            InvalidInteger(text);
    }
    return int(negative ? -value : value);
}

std::size_t SkipDigits(const std::string& text, std::size_t pos)
{
    while (pos < text.size() && IsDigit(text[pos]))
        ++pos;
    return pos;
}

// Reads a number already checked and rewritten with '.' as its separator,
// whatever the C library's current locale says. Out-of-range values come back
// as infinity or as zero, like the library's own reading.
double ReadCheckedNumber(const std::string& number)
{
#ifdef _WIN32
    // Created on the first call and kept for the life of the process, so later calls pay nothing
    // for it.
    static const _locale_t cLocale = _create_locale(LC_ALL, "C");
    return _strtod_l(number.c_str(), nullptr, cLocale);
#else
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    return strtod_l(number.c_str(), nullptr, cLocale);
#endif
}

} // namespace

int StrToInt(const std::string& text)
{
    const std::size_t pos = SkipBlanks(text, 0);
    // The "$" is looked for before any sign, so "-$10" goes to the decimal reader and is refused
    // there.
    if (pos < text.size() && text[pos] == '$')
        return HexToInt(text, pos + 1);
    return DecimalToInt(text, pos);
}

// Builds number alongside the checks: with ',' as separator, " -1,5E3 " becomes "-1.5e3" and gives
// -1500. Blanks between the sign and the digits are refused.
double StrToFloat(const std::string& text, char decimalSeparator)
{
    std::string number;
    std::size_t pos = SkipBlanks(text, 0);
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-'))
        number += text[pos++];

    std::size_t end = SkipDigits(text, pos);
    std::size_t digits = end - pos;
    number.append(text, pos, end - pos);
    pos = end;
    if (pos < text.size() && text[pos] == decimalSeparator) {
        number += '.';
        end = SkipDigits(text, ++pos);
        digits += end - pos;
        number.append(text, pos, end - pos);
        pos = end;
    }
    // The count spans both sides of the separator, so "5." and ".5" are accepted while a lone "."
    // is not.
    if (digits == 0)
        InvalidFloat(text);

    if (pos < text.size() && (text[pos] == 'E' || text[pos] == 'e')) {
        number += 'e';
        ++pos;
        if (pos < text.size() && (text[pos] == '+' || text[pos] == '-'))
            number += text[pos++];
        end = SkipDigits(text, pos);
        // An exponent mark must be followed by at least one digit; "1e" and "1e+" are errors.
        if (end == pos)
            InvalidFloat(text);
        number.append(text, pos, end - pos);
        pos = end;
    }
    if (SkipBlanks(text, pos) != text.size())
        InvalidFloat(text);
    return ReadCheckedNumber(number);
}

double StrToFloat(const std::string& text)
{
    return StrToFloat(text, SystemDecimalSeparator());
}

char SystemDecimalSeparator()
{
    const lconv* conventions = std::localeconv();
    if (conventions == nullptr || conventions->decimal_point == nullptr || conventions->decimal_point[0] == '\0')
        return '.';
    // Only the first byte is used, as the parser compares a single char.
    return conventions->decimal_point[0];
}

std::string IntToStr(long long value)
{
    return std::to_string(value);
}
