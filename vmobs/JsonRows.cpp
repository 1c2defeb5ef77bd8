#include "vmobs/JsonRows.h"

#include "vmobs/Printable.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cmath>

namespace {

// Where an element of the top-level array begins, and the keys of its object
// as they are written, duplicates included (the parser keeps one of them).
struct TElementSpan {
    int Line;
    std::vector<std::string> Keys;
};

int LineAt(std::string_view text, std::size_t offset)
{
    offset = std::min(offset, text.size());
    return 1 + int(std::count(text.begin(), text.begin() + std::ptrdiff_t(offset), '\n'));
}

// Walks a document that has already been parsed without error.
std::vector<TElementSpan> ElementSpans(std::string_view text)
{
    std::vector<TElementSpan> elements;
    std::vector<char> open;
    char last = 0;
    int line = 1;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\n')
            ++line;
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n')
            continue;
        if (open.size() == 1 && open.back() == '[' && (last == '[' || last == ',') && c != ']')
            elements.push_back({line, {}});
        if (c == '"') {
            const std::size_t start = ++i;
            while (i < text.size() && text[i] != '"')
                i += text[i] == '\\' ? 2 : 1;
            const bool isKey = !open.empty() && open.back() == '{' && (last == '{' || last == ',');
            if (isKey && open.size() == 2 && !elements.empty())
                elements.back().Keys.emplace_back(text.substr(start, std::min(i, text.size()) - start));
            last = '"';
            continue;
        }
        if (c == '[' || c == '{')
            open.push_back(c);
        else if ((c == ']' || c == '}') && !open.empty())
            open.pop_back();
        last = c;
    }
    return elements;
}

TImportCell CellOf(const TColumn* column, const QJsonValue& value)
{
    switch (value.type()) {
    case QJsonValue::String:
        return {column, CellType::String, value.toString()};
    case QJsonValue::Double: {
        const double number = value.toDouble();
        if (std::isfinite(number) && number == std::floor(number) && std::fabs(number) < 1e15)
            return {column, CellType::Number, QString::number(qint64(number))};
        return {column, CellType::Number, QString::number(number, 'g', 17)};
    }
    case QJsonValue::Bool:
        return {column, CellType::Other, value.toBool() ? QStringLiteral("true") : QStringLiteral("false")};
    case QJsonValue::Null:
        return {column, CellType::Other, QStringLiteral("null")};
    default:
        return {column, CellType::Other, value.isArray() ? QStringLiteral("an array") : QStringLiteral("an object")};
    }
}

} // namespace

TImportRows ReadJsonRows(std::string_view input)
{
    TImportRows result;
    const std::string_view text = WithoutBom(input);
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray(text.data(), qsizetype(text.size())), &error);
    if (error.error != QJsonParseError::NoError) {
        result.Problems.push_back({LineAt(text, std::size_t(std::max(0, error.offset))), 0, "",
                                   "malformed JSON: " + error.errorString().toStdString()});
        return result;
    }
    if (!document.isArray()) {
        result.Problems.push_back({1, 0, "", "the JSON is not an array of objects"});
        return result;
    }
    const QJsonArray array = document.array();
    const std::vector<TElementSpan> spans = ElementSpans(text);
    for (qsizetype i = 0; i < array.size(); ++i) {
        const int line = std::size_t(i) < spans.size() ? spans[std::size_t(i)].Line : 1;
        if (!array[i].isObject()) {
            result.Problems.push_back({line, 0, "", "an element of the array is not an object"});
            continue;
        }
        if (std::size_t(i) < spans.size()) {
            std::vector<std::string> keys = spans[std::size_t(i)].Keys;
            std::sort(keys.begin(), keys.end());
            const auto twice = std::adjacent_find(keys.begin(), keys.end());
            if (twice != keys.end()) {
                result.Problems.push_back({line, 0, *twice, "the key is given twice in one object"});
                continue;
            }
        }
        const QJsonObject object = array[i].toObject();
        TImportRow row{line, {}};
        bool bad = false;
        for (auto it = object.begin(); it != object.end(); ++it) {
            const TColumn* column = ColumnOfKey(it.key().toStdString());
            if (!column) {
                result.Problems.push_back({line, 0, "", "unknown key " + Quoted(it.key()).toStdString()});
                bad = true;
                continue;
            }
            row.Cells.push_back(CellOf(column, it.value()));
        }
        if (!bad)
            result.Rows.push_back(std::move(row));
    }
    return result;
}
