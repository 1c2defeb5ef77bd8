// The CSV reader: RFC 4180 records, the line breaks other programs write, the
// line on which each record starts, malformed input with its line, and the
// separator that a header line uses. Like the reader, the test needs no Qt.

#define DOCTEST_CONFIG_IMPLEMENT_WITH_MAIN
#include "vmobs/CsvReader.h"

#include "tests/core/Doctest.h"

#include <string>

namespace {

using namespace std::string_literals;

// The records as text: fields joined by "|", records by "/", each record
// prefixed by its line and ":".
std::string Records(std::string_view input, char separator = ',')
{
    CsvReader reader(input, separator);
    // One record serves all turns of the loop, so Next must replace its fields, not add to them.
    CsvRecord record;
    std::string records;
    // On malformed input ECsvError passes out of here, and the records gathered so far are lost
    // with it.
    while (reader.Next(record)) {
        // Even a blank line adds its number and colon, so the text is empty only before the first
        // record and no "/" goes missing.
        records += (records.empty() ? "" : "/") + std::to_string(record.line) + ":";
        for (std::size_t i = 0; i < record.fields.size(); ++i)
            records += (i ? "|" : "") + record.fields[i];
    }
    return records;
}

struct RecordsCase {
    const char* name;
    // A std::string, because one row holds a zero byte: its literal has the s suffix and keeps its
    // full length, where a char pointer would end at that byte.
    std::string input;
    std::string records;
};

struct SeparatorCase {
    const char* name;
    std::string input;
    // Both the answer expected of SeparatorOfHeader and the separator the records are then read
    // with.
    char separator;
    std::string records;
};

struct MalformedCase {
    const char* name;
    std::string input;
    int line;
    std::string message;
};

} // namespace

TEST_CASE("records")
{
    const RecordsCase cases[] = {
        {"empty input", "", ""},
        {"CRLF", "a,b\r\nc,d\r\n", "1:a|b/2:c|d"},
        {"LF", "a,b\nc,d\n", "1:a|b/2:c|d"},
        {"CR", "a,b\rc,d\r", "1:a|b/2:c|d"},
        {"no final line break", "a,b\r\nc,d", "1:a|b/2:c|d"},
        {"empty fields", ",,\r\n", "1:||"},
        {"blank line is one empty field", "a\r\n\r\nb\r\n", "1:a/2:/3:b"},
        {"quoted comma", "\"a,b\",c\r\n", "1:a,b|c"},
        {"doubled quote", "\"say \"\"hi\"\"\",x", "1:say \"hi\"|x"},
        {"empty quoted field", "\"\",x", "1:|x"},
        {"line breaks inside quotes, lines counted", "\"a\r\nb\nc\",d\r\ne,f\r\n", "1:a\r\nb\nc|d/4:e|f"},
        {"bytes pass as they stand", "\x00\xff,`@\x81"s, "1:\x00\xff|`@\x81"s},
    };
    for (const RecordsCase& c : cases) {
        CAPTURE(c.name);
        CHECK(Records(c.input) == c.records);
    }
}

TEST_CASE("the separator that a header line uses")
{
    const SeparatorCase cases[] = {
        {"commas", "number,name\r\n1;2,x\r\n", ',', "1:number|name/2:1;2|x"},
        {"semicolons, quoted", "\"number\";\"name\"\r\n\"1\";\"a,b\"\r\n", ';', "1:number|name/2:1|a,b"},
        {"tabs", "number\tgold\n1\t2\n", '\t', "1:number|gold/2:1|2"},
        {"only inside quotes", "\"a;b;c\",d\n", ',', "1:a;b;c|d"},
        {"one column", "number\n1;2;3\n", ',', "1:number/2:1;2;3"},
    };
    for (const SeparatorCase& c : cases) {
        CAPTURE(c.name);
        // Only the first line counts, and only outside quotes: the semicolons of "1;2;3" below a
        // one-column header leave the answer a comma.
        CHECK(SeparatorOfHeader(c.input) == c.separator);
        CHECK(Records(c.input, c.separator) == c.records);
    }
}

TEST_CASE("malformed input names its line")
{
    const MalformedCase cases[] = {
        {"quote never closed", "a\r\n\"b,c\r\nd\r\n", 2, "never closed"},
        {"quote inside an unquoted field", "a\r\nb\"c\r\n", 2, "does not begin with one"},
        {"text after the closing quote", "a\r\n\"b\nc\"d\r\n", 3, "after the closing quote"},
        {"text after the closing quote, semicolons", "\"a\";\"b\",c\r\n", 1, "after the closing quote"},
    };
    for (const MalformedCase& c : cases) {
        CAPTURE(c.name);
        try {
            // Only the row about semicolons contains one, so it alone is read with that separator.
            // The result is dropped, since only the error matters.
            Records(c.input, c.input.find(';') != std::string::npos ? ';' : ',');
            FAIL("no error");
        } catch (const ECsvError& e) {
            CHECK(e.Line() == c.line);
            // Only a part of the message is looked for, so the wording around it may change.
            CHECK(std::string(e.what()).find(c.message) != std::string::npos);
        }
    }
}
