#pragma once
// The synonymizer's message patterns name their one value "%s": the first "%s" takes it, the rest of the
// pattern stays as it is (a language file's text is never read as a format).
#include <QString>

namespace qx {

inline QString FillPattern(QString pattern, const QString &value)
{
    const qsizetype i = pattern.indexOf(QStringLiteral("%s"));
    if (i >= 0)
        pattern.replace(i, 2, value);
    return pattern;
}

} // namespace qx
