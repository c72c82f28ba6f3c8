/*
 * Builds cell addresses and sheet names, replacing characters a sheet name may not hold and
 * numbering names already taken.
 */
#include "WorkbookNames.h"

#include <QSet>

namespace qx {

QString GetAddress(int64_t row, int column)
{
    QString letters;
    // Letters have no zero digit, hence the minus 1: column 28 gives 27 % 26 = 1, "B", then 27 /
    // 26 = 1, "A", so "AB".
    for (int c = column; c > 0; c = (c - 1) / 26)
        letters.prepend(QChar(u'A' + (c - 1) % 26));
    return letters + QString::number(row);
}

namespace {

// The first `n` units, never ending inside a surrogate pair.
QString leftWhole(const QString &s, qsizetype n)
{
    if (n >= s.size())
        return s;
    if (n > 0 && s.at(n - 1).isHighSurrogate())
        --n;
    return s.left(n);
}

} // namespace

QString FitSheetName(const QString &name, const QStringList &taken)
{
    QString fit = name.size() > 28 ? leftWhole(name, 25) + QStringLiteral("...") : name;
    for (QChar &ch : fit) {
        if (QStringView(u":\\/*[]?").contains(ch))
            ch = u'_';
    }
    if (fit.startsWith(u'\''))
        fit[0] = u'_';
    if (fit.endsWith(u'\''))
        fit[fit.size() - 1] = u'_';
    if (fit.isEmpty())
        fit = QStringLiteral("-1");

    QSet<QString> used;
    for (const QString &t : taken)
        used.insert(t.toCaseFolded());
    used.insert(QStringLiteral("history")); // reserved by the spreadsheet
    if (!used.contains(fit.toCaseFolded()))
        return fit;
    for (qsizetype n = taken.size() + 1;; ++n) {
        const QString suffix = QString::number(n);
        // A fitted name has at most 28 characters, so numbers up to three digits just extend it;
        // with four digits it is cut to 31 - 4 = 27 first.
        const QString candidate = leftWhole(fit, kMaxSheetName - suffix.size()) + suffix;
        if (!used.contains(candidate.toCaseFolded()))
            return candidate;
    }
}

} // namespace qx
