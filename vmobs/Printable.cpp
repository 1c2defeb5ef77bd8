#include "vmobs/Printable.h"

namespace {

bool IsControl(QChar ch)
{
    const char16_t code = ch.unicode();
    return code < 0x20 || (code >= 0x7F && code <= 0x9F);
}

QString Escaped(QChar ch)
{
    return QStringLiteral("\\x%1").arg(int(ch.unicode()), 2, 16, QLatin1Char('0'));
}

} // namespace

QString Printable(const QString& text)
{
    QString out;
    for (QChar ch : text)
        out += IsControl(ch) ? Escaped(ch) : QString(ch);
    return out;
}

QString Quoted(const QString& text)
{
    QString out = QStringLiteral("\"");
    for (QChar ch : text) {
        if (ch == u'"' || ch == u'\\')
            out += u'\\';
        out += IsControl(ch) ? Escaped(ch) : QString(ch);
    }
    return out + u'"';
}
