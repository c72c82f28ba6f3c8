/*
 * Turns one grid value into coloured text runs plus an optional days-left mark, then shortens both
 * for a narrow cell. MassCheckCellContent builds the full cell without knowing its width;
 * FitMassCheckCell takes that cell and measures it through a callback. Neither keeps state, so the
 * same input gives the same cell.
 */
#include "MassCheckCells.h"

#include "MassCheckRows.h"
#include "MassCheckStrings.h"
#include "foundation/helpers/TextFormats.h"
#include "web/cache/VariableListClass.h"
#include "web/whois/WhoisDates.h"

namespace qx {

namespace {

constexpr uint8_t kExpiryDate = 3;

bool catalogPresence(uint8_t action)
{
    return action == 4 || action == 11 || action == 19;
}

QString grouped(int64_t value)
{
    return format_numberQ(QLatin1Char(','), 3, value);
}

// The longest start of `text` narrower than `width`, its last three characters then dots.
QString cut(const QString &text, int width, const std::function<int(const QString &)> &measure)
{
    // The comparison is strict: a text exactly as wide as `width` loses characters too. At 7
    // pixels a character and a width of 50, seven characters fit (49), so "example.com" becomes
    // "exam...". With two characters left the result is just "..".
    qsizetype n = 0;
    while (n < text.size() && measure(text.left(n + 1)) < width)
        ++n;
    if (n == text.size())
        return text;
    QString part = text.left(n);
    const qsizetype dots = qMin<qsizetype>(3, part.size());
    part.replace(part.size() - dots, dots, QString(dots, QLatin1Char('.')));
    return part;
}

} // namespace

QString MassCheckCell::MainText() const
{
    QString out;
    for (const MassCheckTextRun &r : runs)
        out += r.text;
    return out;
}

QDate MassCheckExpiryDate(const QString &text)
{
    const QString t = text.trimmed();
    QDate date = QDate::fromString(t, QStringLiteral("yyyy-MM-dd"));
    if (!date.isValid())
        date = QDate::fromString(t, QStringLiteral("dd.MM.yyyy"));
    return date;
}

// A missing value ends as a plain "-" before the column is looked at. Number columns show their
// text, or yes/no for the catalogue parameters; text columns show theirs, with the expiry date as
// the special case.
MassCheckCell MassCheckCellContent(const MassCheckCellColumn &column, const std::optional<TMassCheckValue> &value,
                                   const QString &text, bool showYesNo, const QDate &today)
{
    MassCheckCell cell;
    if (!value) {
        cell.runs = {{QStringLiteral("-"), MassCheckInk::Column}};
        return cell;
    }
    if (column.type == 0) {
        if (!catalogPresence(column.action)) {
            cell.runs = {{text, MassCheckInk::Column}};
            return cell;
        }
        const bool yes = value->value > 0;
        cell.runs = {{yes ? str::mc_yes.Text() : str::mc_no.Text(), yes ? MassCheckInk::Yes : MassCheckInk::No}};
        if (showYesNo)
            cell.runs += {{QStringLiteral(" ("), MassCheckInk::Black},
                          {text, MassCheckInk::Column},
                          {QStringLiteral(")"), MassCheckInk::Black}};
        return cell;
    }
    const QString shown = text.isEmpty() ? QStringLiteral("-") : text;
    if (column.stringAction != kExpiryDate || shown == u"-") {
        cell.runs = {{shown, MassCheckInk::Column}};
        return cell;
    }
    const QDate date = MassCheckExpiryDate(shown);
    // Only a real date is shown in day.month.year and gets its days left; other text stays as it is.
    cell.runs = {{date.isValid() ? date.toString(QStringLiteral("dd.MM.yyyy")) : shown, MassCheckInk::Column}};
    if (date.isValid()) {
        // An invalid `today` falls back to the current day. Zero days gets neither the plus sign
        // nor markPositive.
        const int64_t days = DiffDays(date, today.isValid() ? today : Today());
        cell.markPositive = days > 0;
        cell.mark = (days > 0 ? QStringLiteral("+") : QString()) + grouped(days);
    }
    return cell;
}

MassCheckCell FitMassCheckCell(const MassCheckCell &cell, int width,
                               const std::function<int(const QString &text, bool mark)> &measure)
{
    const QString main = cell.MainText();
    const bool hasMark = !cell.mark.isEmpty();
    const int needed = measure(main, false) + (hasMark ? measure(QStringLiteral(" "), false) + measure(cell.mark, true) : 0);
    if (needed <= width)
        return cell;
    // An odd pixel goes to the mark: a width of 101 gives 50 to the main text and 51 to the mark.
    const int share = hasMark ? width / 2 : width;
    MassCheckCell out = cell;
    const QString fitted = cut(main, share, [&](const QString &t) { return measure(t, false); });
    // The cut text keeps each run's ink over the characters left of it.
    out.runs.clear();
    // `at` counts characters of the uncut text, which has the same positions as the fitted one.
    // Runs "Yes", " (", "12", ")" fitted to "Yes ..." come out as "Yes", " ." and "..", so the
    // dots take the ink of the runs they cover, and the last run is dropped.
    qsizetype at = 0;
    for (const MassCheckTextRun &r : cell.runs) {
        if (at >= fitted.size())
            break;
        out.runs.append({fitted.mid(at, r.text.size()), r.ink});
        at += r.text.size();
    }
    if (hasMark)
        out.mark = cut(cell.mark, width - share, [&](const QString &t) { return measure(t, true); });
    return out;
}

} // namespace qx
