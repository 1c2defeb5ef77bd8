/*
 * Turns control characters into visible escapes, with or without quoting. Both public functions
 * share one routine, which walks code points when the text decodes as UTF-8 and single bytes when
 * it does not.
 */
#include "vmobs/Printable.h"

#include "platform/core/Charset.h"

#include <cstdio>

namespace {

bool IsControl(char32_t code)
{
    return code < 0x20 || (code >= 0x7F && code <= 0x9F);
}

void AppendEscaped(std::string& out, char32_t code)
{
    // Codes reaching this are at most 0xFF, so \x9b and its terminator take five of the eight
    // bytes.
    char escape[8];
    std::snprintf(escape, sizeof escape, "\\x%02x", unsigned(code));
    out += escape;
}

std::string Escaped(std::string_view utf8, bool quoting)
{
    std::u32string codes;
    const bool valid = DecodeUtf8(utf8, codes);
    std::string out;
    if (!valid) {
        for (char c : utf8) {
            const auto byte = static_cast<unsigned char>(c);
            if (quoting && (c == '"' || c == '\\'))
                out += '\\';
            // Without valid decoding, high bytes cannot be told apart as characters, so each is
            // escaped.
            if (byte >= 0x80 || IsControl(byte))
                AppendEscaped(out, byte);
            else
                out += c;
        }
        return out;
    }
    for (char32_t code : codes) {
        if (quoting && (code == U'"' || code == U'\\'))
            out += '\\';
        if (IsControl(code))
            AppendEscaped(out, code);
        else
            AppendUtf8(out, code);
    }
    return out;
}

} // namespace

std::string Printable(std::string_view utf8)
{
    return Escaped(utf8, false);
}

std::string Quoted(std::string_view utf8)
{
    return '"' + Escaped(utf8, true) + '"';
}
