#include "vmobs/JsonRows.h"

#include "vmobs/Printable.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace {

using Json = nlohmann::json;

int LineAt(std::string_view text, std::size_t offset)
{
    offset = std::min(offset, text.size());
    return 1 + int(std::count(text.begin(), text.begin() + std::ptrdiff_t(offset), '\n'));
}

// The line on which each element of the top-level array begins. The parser
// tells no positions to its handler, so the text is walked beside it.
std::vector<int> ElementLines(std::string_view text)
{
    std::vector<int> lines;
    int depth = 0;
    char last = 0;
    int line = 1;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\n')
            ++line;
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n')
            continue;
        if (depth == 1 && (last == '[' || last == ',') && c != ']')
            lines.push_back(line);
        if (c == '"') {
            for (++i; i < text.size() && text[i] != '"'; i += text[i] == '\\' ? 2 : 1)
                line += text[i] == '\n';
            last = '"';
            continue;
        }
        if (c == '[' || c == '{')
            ++depth;
        else if ((c == ']' || c == '}') && depth > 0)
            --depth;
        last = c;
    }
    return lines;
}

// Builds the rows as the parser walks the document: the top level must be an
// array, each element an object whose keys are column keys, given once.
class RowBuilder : public nlohmann::json_sax<Json> {
public:
    RowBuilder(std::string_view text, RowConsumer& result) : text_(text), lines_(ElementLines(text)), result_(result) {}

    bool Failed() const { return failed_; }

    bool null() override { return Value(CellType::Other, "null"); }
    bool boolean(bool value) override { return Value(CellType::Other, value ? "true" : "false"); }
    bool number_integer(number_integer_t value) override { return Value(CellType::Number, std::to_string(value)); }
    bool number_unsigned(number_unsigned_t value) override { return Value(CellType::Number, std::to_string(value)); }
    // Also an integer too large for 64 bits: its text is what counts.
    bool number_float(number_float_t, const string_t& text) override { return Value(CellType::Number, text); }
    bool string(string_t& value) override { return Value(CellType::String, value); }
    bool binary(binary_t&) override { return Value(CellType::Other, "binary data"); }

    bool start_object(std::size_t) override { return Open(true); }
    bool start_array(std::size_t) override { return Open(false); }
    bool end_object() override { return Close(); }
    bool end_array() override { return Close(); }

    bool key(string_t& key) override
    {
        if (skipping_ > 0)
            return true;
        column_ = ColumnOfKey(key);
        if (!column_) {
            Problem("", "unknown key " + Quoted(key));
        } else if (std::any_of(row_.cells.begin(), row_.cells.end(),
                               [this](const ImportCell& cell) { return cell.column == column_; })) {
            Problem(std::string(column_->key), "the key is given twice in one object");
            column_ = nullptr;
        }
        return true;
    }

    bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& e) override
    {
        // "[json.exception.parse_error.101] parse error at line 1, column 9: syntax error ..."
        std::string message = e.what();
        if (const auto at = message.find("column "); at != std::string::npos)
            message = message.substr(at);
        result_.Problem({LineAt(text_, position > 0 ? position - 1 : 0), 0, "", "malformed JSON at " + Printable(message)});
        failed_ = true;
        return false;
    }

private:
    int ElementLine() const
    {
        return element_ < lines_.size() ? lines_[element_] : 1;
    }

    void Problem(std::string field, std::string message)
    {
        result_.Problem({ElementLine(), 0, std::move(field), std::move(message)});
    }

    bool Value(CellType type, std::string text)
    {
        if (skipping_ > 0)
            return true;
        if (depth_ == 0) {
            NotAnArray();
            return false;
        }
        if (depth_ == 1) {
            Problem("", "an element of the array is not an object");
            ++element_;
            return true;
        }
        if (column_)
            row_.cells.push_back({column_, type, std::move(text)});
        return true;
    }

    bool Open(bool object)
    {
        if (skipping_ > 0 || depth_ >= 2) {
            // An array or object as a field's value, and whatever it holds.
            if (skipping_ == 0)
                Value(CellType::Other, object ? "an object" : "an array");
            ++skipping_;
            return true;
        }
        if (depth_ == 0 && object) {
            NotAnArray();
            return false;
        }
        if (depth_ == 1 && !object) {
            Problem("", "an element of the array is not an object");
            ++element_;
            skipping_ = 1;
            return true;
        }
        if (depth_ == 1) {
            row_ = {ElementLine(), {}};
            column_ = nullptr;
        }
        ++depth_;
        return true;
    }

    void NotAnArray()
    {
        // One object a line (NDJSON, as jq -c writes it) is the common case.
        result_.Problem({1, 0, "",
                         "the JSON is not an array of objects (for one object a line, as jq -c writes it, make one "
                         "array of them first: jq -s . FILE)"});
        failed_ = true;
    }

    bool Close()
    {
        if (skipping_ > 0) {
            --skipping_;
            return true;
        }
        // An object with a key that is not read still has its other
        // values checked.
        if (depth_-- == 2) {
            result_.Row(row_);
            ++element_;
        }
        return true;
    }

    std::string_view text_;
    std::vector<int> lines_;
    RowConsumer& result_;
    bool failed_ = false;
    int depth_ = 0;        // 1: in the top-level array; 2: in one of its objects
    int skipping_ = 0;     // how deep inside a value that is not read
    std::size_t element_ = 0;
    ImportRow row_;
    const TableColumn* column_ = nullptr;
};

} // namespace

void ReadJsonRows(std::string_view input, RowConsumer& consumer)
{
    const std::string_view text = WithoutBom(input);
    RowBuilder builder(text, consumer);
    if (!Json::sax_parse(text.begin(), text.end(), &builder) && !builder.Failed())
        consumer.Problem({1, 0, "", "malformed JSON"});
}

ImportRows ReadJsonRows(std::string_view input)
{
    RowCollector collector;
    ReadJsonRows(input, collector);
    return std::move(collector.rows);
}
