/*
 * Splits CSV text into records in one forward pass. Next picks ReadQuoted or ReadUnquoted for each
 * field, and both stop on the separator, the line break or the end without consuming it, which
 * leaves Next to decide whether the record goes on. The position and line number are shared by all
 * of them.
 */
#include "vmobs/CsvReader.h"

bool CsvReader::AtLineBreak() const
{
    return pos_ < data_.size() && (data_[pos_] == '\r' || data_[pos_] == '\n');
}

bool CsvReader::SkipLineBreak()
{
    if (!AtLineBreak())
        return false;
    // CRLF is stepped over as one break, so it raises the line number once.
    if (data_[pos_] == '\r' && pos_ + 1 < data_.size() && data_[pos_ + 1] == '\n')
        ++pos_;
    ++pos_;
    ++line_;
    return true;
}

std::string CsvReader::ReadQuoted()
{
    // Kept because line_ moves on with breaks inside the quotes; an unclosed field is reported
    // where it opened.
    const int opened = line_;
    std::string field;
    ++pos_;
    for (;;) {
        if (pos_ == data_.size())
            throw ECsvError(opened, "a quoted field opened here is never closed");
        const char c = data_[pos_];
        if (c == '"') {
            // A doubled quote stands for one quote and must be tested before the closing quote:
            // "a""b" in quotes yields a"b.
            if (pos_ + 1 < data_.size() && data_[pos_ + 1] == '"') {
                field += '"';
                pos_ += 2;
                continue;
            }
            ++pos_;
            if (pos_ < data_.size() && data_[pos_] != separator_ && !AtLineBreak())
                throw ECsvError(line_, "text after the closing quote of a field");
            return field;
        }
        if (c == '\r' || c == '\n') {
            // A line break inside quotes is part of the field, CRLF included.
            const std::size_t start = pos_;
            SkipLineBreak();
            field.append(data_.substr(start, pos_ - start));
            continue;
        }
        field += c;
        ++pos_;
    }
}

std::string CsvReader::ReadUnquoted()
{
    const std::size_t start = pos_;
    while (pos_ < data_.size() && data_[pos_] != separator_ && !AtLineBreak()) {
        if (data_[pos_] == '"' && quoting_)
            throw ECsvError(line_, "a quote inside a field that does not begin with one");
        ++pos_;
    }
    return std::string(data_.substr(start, pos_ - start));
}

bool CsvReader::Next(CsvRecord& record)
{
    if (pos_ == data_.size())
        return false;
    record.line = line_;
    record.fields.clear();
    for (;;) {
        record.fields.push_back(quoting_ && pos_ < data_.size() && data_[pos_] == '"' ? ReadQuoted() : ReadUnquoted());
        if (pos_ < data_.size() && data_[pos_] == separator_) {
            // After a separator another field always follows, even at the end of the data: "a,"
            // gives "a" and an empty field.
            ++pos_;
            continue;
        }
        SkipLineBreak();
        return true;
    }
}

char SeparatorOfHeader(std::string_view data)
{
    int commas = 0, semicolons = 0, tabs = 0;
    bool quoted = false;
    for (char c : data) {
        // A doubled quote flips the state twice and so changes nothing.
        if (c == '"')
            quoted = !quoted;
        else if (!quoted && (c == '\r' || c == '\n'))
            break;
        else if (!quoted) {
            commas += c == ',';
            semicolons += c == ';';
            tabs += c == '\t';
        }
    }
    // Semicolons win a tie with tabs, and commas win a tie with either.
    if (semicolons > commas && semicolons >= tabs)
        return ';';
    if (tabs > commas && tabs > semicolons)
        return '\t';
    return ',';
}
