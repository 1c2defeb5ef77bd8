#pragma once
// A reader of comma-separated values after RFC 4180: fields separated by
// commas (or another separator, as spreadsheets in many locales write them:
// a semicolon or a tab), records by line breaks (CRLF, and also a bare LF or CR as other
// programs write them), a field in double quotes may hold commas, line breaks
// and doubled quotes. The last record may end without a line break. Bytes are
// passed through as they stand; what they mean is the caller's business.

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

struct CsvRecord {
    int line = 0;  // the line on which the record begins, from 1
    std::vector<std::string> fields;
};

// Malformed input: a quote inside an unquoted field, anything but the
// separator or a line break after a closing quote, a quoted field that never closes.
class ECsvError : public std::runtime_error {
public:
    ECsvError(int line, const std::string& message) : std::runtime_error(message), line_(line) {}
    int Line() const noexcept { return line_; }

private:
    int line_;
};

class CsvReader {
public:
    // quoting false: a tab-separated file as Miller and pandas write it,
    // where a quote is a character like any other.
    explicit CsvReader(std::string_view data, char separator = ',', bool quoting = true)
        : data_(data), separator_(separator), quoting_(quoting)
    {
    }

    // The next record, or false at the end of the data. Raises ECsvError.
    bool Next(CsvRecord& record);

private:
    std::string ReadQuoted();
    std::string ReadUnquoted();
    // Steps over one line break at pos_, if there is one.
    bool SkipLineBreak();
    bool AtLineBreak() const;

    std::string_view data_;
    char separator_;
    bool quoting_;
    std::size_t pos_ = 0;
    int line_ = 1;
};

// The separator that a header line uses: of comma, semicolon and tab, the one
// found most often outside quotes on the first line; a comma when none is.
char SeparatorOfHeader(std::string_view data);
