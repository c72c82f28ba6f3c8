#include "SqlText.h"

namespace qx {

QString StringToSQL(const QString &text)
{
    // Most texts (links, titles) hold none of the three and come back shared, not copied.
    if (!text.contains(u'\'') && !text.contains(u'"') && !text.contains(u'\r'))
        return text;
    QString out = text;
    out.replace(u'\'', QLatin1String("#68"));
    out.replace(u'"', QLatin1String("&quot;"));
    out.replace(QLatin1String("\r\n"), QLatin1String("#13#10"));
    return out;
}

QString StringFromSQL(const QString &text, bool restoreLineBreaks)
{
    // Every stored form starts with '#' or '&': most texts have neither and come back as they are.
    if (!text.contains(u'#') && !text.contains(u'&'))
        return text;
    QString out = text;
    out.replace(QLatin1String("#68"), QLatin1String("'"));
    out.replace(QLatin1String("&quot;"), QLatin1String("\""));
    if (restoreLineBreaks)
        out.replace(QLatin1String("#13#10"), QLatin1String("\r\n"));
    return out;
}

QString EncodeToSQL(const QString &text)
{
    if (!text.contains(u'\''))
        return text;
    QString out = text;
    out.replace(u'\'', QLatin1String("#68"));
    return out;
}

QString EncodeFromSQL(const QString &text)
{
    QString out = text;
    out.replace(QLatin1String("#68"), QLatin1String("'"));
    return out;
}

} // namespace qx
