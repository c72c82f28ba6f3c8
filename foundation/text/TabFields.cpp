/*
 * Escapes fields, joins them with tabs into one line and reverses the escaping of a single field;
 * a reader has to split the line at its tabs before unescaping, because a restored tab looks like
 * a separator.
 */
#include "TabFields.h"

QString qx::EscapeTabField(QStringView text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        switch (c.unicode()) {
        case u'\\': out += QLatin1String("\\\\"); break;
        case u'\t': out += QLatin1String("\\t"); break;
        case u'\n': out += QLatin1String("\\n"); break;
        case u'\r': out += QLatin1String("\\r"); break;
        default: out += c;
        }
    }
    return out;
}

QString qx::UnescapeTabField(QStringView text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A backslash that ends the text has no partner and is kept.
        if (text[i] != u'\\' || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        const QChar next = text[++i];
        // Any character other than t, n and r stands for itself, which turns a doubled backslash
        // into one.
        out += next == u't' ? QChar(u'\t') : next == u'n' ? QChar(u'\n') : next == u'r' ? QChar(u'\r') : next;
    }
    return out;
}

QString qx::TabFieldsLine(std::initializer_list<QStringView> fields)
{
    QString line;
    bool first = true;
    for (QStringView f : fields) {
        if (!first)
            line += u'\t';
        first = false;
        line += EscapeTabField(f);
    }
    line += u'\n';
    return line;
}
