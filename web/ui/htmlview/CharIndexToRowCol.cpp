/*
 * Converts between character indexes and line positions by walking the lines and adding two for
 * each break, and turns an index into a percentage of the text.
 */
#include "CharIndexToRowCol.h"

QPoint CharIndexToRowCol(const QStringList &lines, qint64 index)
{
    qint64 before = 0;
    for (int i = 0; i < lines.size(); ++i) {
        // For the lines "ab" and "cd" the first total is 4: index 3, inside the break, gives
        // column 4 of row 1, and index 4 gives column 1 of row 2.
        const qint64 total = before + lines.at(i).size() + 2;
        if (total > index)
            return QPoint(int(index - before + 1), i + 1);
        before = total;
    }
    return QPoint(1, int(lines.size()) + 1);
}

namespace qx {

qint64 CaretCharIndex(const QStringList &lines, int line, int column)
{
    qint64 index = 0;
    for (int i = 0; i < line && i < lines.size(); ++i)
        index += lines.at(i).size() + 2;
    return index + column;
}

qint64 TextLengthCrLf(const QStringList &lines)
{
    qint64 length = 0;
    for (const QString &l : lines)
        length += l.size();
    // Only breaks between lines count, so "ab" and "cd" make 6.
    return lines.isEmpty() ? 0 : length + 2 * (lines.size() - 1);
}

QString CaretPercentText(qint64 index, qint64 length)
{
    const double value = double(index) * 100.0 / double(length > 0 ? length : 1);
    // The trip through text rounds to 5 significant digits before the 2 decimals are applied.
    const double significant = QString::number(value, 'g', 5).toDouble();
    return QString::number(significant, 'f', 2) + QStringLiteral(" %");
}

} // namespace qx
