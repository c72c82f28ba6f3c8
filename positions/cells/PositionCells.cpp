/*
 * Turns a stored check or column value into measured, positioned text parts for one cell. The read
 * functions copy data out of the site under its lock, the text functions choose strings and fonts,
 * and the layout functions shorten and place the parts. Only the reads touch the site, so layout
 * works on plain copies. A dash as the position text means there is no current check and ends an
 * engine cell after one line. The last functions build the message that lists hidden columns.
 */
#include "PositionCells.h"

#include "foundation/helpers/TextFormats.h"
#include "foundation/locale/ProgramString.h"
#include "positions/model/PositionSites.h"
#include "web/cache/VariableListClass.h"

#include <algorithm>
#include <mutex>

namespace qx::str {
QX_PROGRAM_STRING(pm_cell_not_found, u"Нет");
QX_PROGRAM_STRING(pm_cell_results, u"Результатов: ");
} // namespace qx::str

namespace qx::cells {

namespace {

// Also a marker: LayoutEngineCell compares the position text with it to leave out the date and the
// second line.
const QString kDash = QStringLiteral("-");

// The deviation text of d: with the option on, a change for the better or worse is told by the sign
// against the previous value; off, the plain signed difference.
QString diffText(int64_t d, bool invert, int64_t previous)
{
    // With the option on, a larger number is a loss and gets a minus, except after a previous 0,
    // where being found at 5 gives +5.
    if (d > 0)
        return (invert ? (previous == 0 ? u'+' : u'-') : u'+') + QString::number(d);
    // Going from 7 to 3 gives d = -4, shown as +4 with the option on and as -4 without it.
    if (d < 0)
        return invert ? u'+' + QString::number(-d) : QString::number(d);
    return {};
}

// The width is measured once, here, so code that changes the text later must measure it again.
Part part(int font, const QString &text, const TextMeasurer &m, bool raised = false)
{
    Part p;
    p.font = font;
    p.text = text;
    p.raised = raised;
    p.width = m.Width(font, text);
    p.height = m.Height(font);
    return p;
}

// Lays `parts` out from the left; a part that does not fit is shortened and the rest dropped.
QList<Part> fitLine(QList<Part> parts, const TextMeasurer &m, int room)
{
    QList<Part> line;
    int x = 0;
    for (Part p : parts) {
        const int left = room - x;
        // A part that exactly fills the remaining room is cut too, as FitText accepts only text
        // narrower than its room: in a room of 50, a first part of 30 leaves 20, and a second part
        // of 20 is shortened.
        if (p.width >= left) {
            if (left > 0) {
                p.text = FitText(p.text, p.font, left, m);
                p.width = m.Width(p.font, p.text);
                p.x = x;
                line << p;
            }
            break;
        }
        p.x = x;
        x += p.width;
        line << p;
    }
    return line;
}

// Places the raised parts `raise` pixels off the line's top (negative: above it) and returns the line's
// height; every part's y is then relative to the line's own top edge.
int settleLine(QList<Part> &line, int raise)
{
    // With a raise of -4, a raised part 10 high and a plain one 16 high give top -4 and bottom 16,
    // so the raised part lands at 0, the plain one at 4, and the line is 20 high.
    int top = 0, bottom = 0;
    for (const Part &p : line) {
        const int y = p.raised ? raise : 0;
        top = std::min(top, y);
        bottom = std::max(bottom, y + p.height);
    }
    for (Part &p : line)
        p.y = (p.raised ? raise : 0) - top;
    return bottom - top;
}

int lineWidth(const QList<Part> &line)
{
    return line.isEmpty() ? 0 : line.last().x + line.last().width;
}

} // namespace

QString FitText(const QString &text, int font, int room, const TextMeasurer &measure)
{
    qsizetype taken = 0;
    // Tries one more character at a time. If each is 10 wide and the room is 75, taken stops at 7
    // and four characters and the dots come back; with three or fewer taken, only the dots remain.
    while (taken < text.size() && measure.Width(font, text.left(taken + 1)) < room)
        ++taken;
    if (taken >= text.size())
        return text;
    return text.left(std::max<qsizetype>(0, taken - 3)) + QStringLiteral("...");
}

EngineTexts EngineCellTexts(const EngineValue &v, bool invertPosition, bool invertPage)
{
    EngineTexts t;
    if (!v.present) {
        t.position = kDash;
        return t;
    }
    // A position below 1 means the site was not found; the page text then stays empty, which also
    // suppresses the page difference.
    const bool found = v.position >= 1;
    t.position = found ? QString::number(v.position) : qx::str::pm_cell_not_found.Text();
    if (found)
        t.page = QString::number(v.page);
    if (v.hasPrevious) {
        const int64_t d = v.position - v.previousPosition;
        t.positionDiff = diffText(d, invertPosition, v.previousPosition);
        // A fall from 7 to 0 also makes d negative, so the found test keeps that loss in font 3. A
        // previous 0 takes font 2 whatever the sign.
        t.positionDiffFont = (d < 0 && found) || v.previousPosition == 0 ? 2 : 3;
        if (!t.page.isEmpty()) {
            const int64_t pd = v.page - v.previousPage;
            t.pageDiff = diffText(pd, invertPage, v.previousPage);
            t.pageDiffFont = pd < 0 || v.previousPage == 0 ? 5 : 6;
        }
    }
    t.date = v.date;
    t.count = format_numberQ(u' ', 3, v.count);
    if (!v.region.isEmpty())
        t.region = u'[' + v.region + u']';
    return t;
}

Layout LayoutEngineCell(const EngineTexts &t, const TextMeasurer &m, int room, int margin)
{
    room = std::max(room, 1);
    QList<Part> first{part(1, t.position, m)};
    if (!t.positionDiff.isEmpty())
        first << part(kCanvasFont, QStringLiteral(" "), m) << part(t.positionDiffFont, t.positionDiff, m, true);
    if (!t.page.isEmpty()) {
        first << part(kCanvasFont, QStringLiteral("; "), m) << part(4, t.page, m);
        if (!t.pageDiff.isEmpty())
            first << part(kCanvasFont, QStringLiteral(" "), m) << part(t.pageDiffFont, t.pageDiff, m, true);
    }
    if (t.position != kDash && !t.date.isEmpty())
        first << part(kCanvasFont, QStringLiteral("; "), m) << part(7, t.date, m);
    Layout layout;
    QList<Part> line1 = fitLine(first, m, room);
    const int height1 = settleLine(line1, margin - m.Height(1));
    layout.lines << line1;
    layout.width = lineWidth(line1);
    layout.height = height1;
    if (t.position == kDash)
        return layout;
    QList<Part> second{part(kCanvasFont, qx::str::pm_cell_results.Text() + t.count, m)};
    if (!t.region.isEmpty())
        second << part(kCanvasFont, QStringLiteral("; "), m) << part(8, t.region, m);
    QList<Part> line2 = fitLine(second, m, room);
    const int height2 = settleLine(line2, 0);
    // settleLine counts y from the line's own top, so the second line is moved below the first,
    // with a gap of 3 pixels.
    const int top = height1 + 3;
    for (Part &p : line2)
        p.y += top;
    layout.lines << line2;
    layout.width = std::max(layout.width, lineWidth(line2));
    layout.height = top + height2;
    return layout;
}

ValueTexts NumberCellTexts(int64_t value)
{
    return {QString::number(value), {}, 3};
}

ValueTexts TextCellTexts(const QString &value, int stringAction, const QDate &today)
{
    ValueTexts t;
    t.value = value;
    if (stringAction != 3 || value.isEmpty())
        return t;
    t.value = GetWinFormatdate(value);
    QDate date = QDate::fromString(t.value, QStringLiteral("dd.MM.yyyy"));
    if (!date.isValid())
        date = QDate::fromString(t.value, QStringLiteral("d.M.yyyy"));
    // Text that fits neither pattern counts as today and gives 0. A date five days ahead gives +5
    // in font 3, one three days past gives -3 in font 2.
    if (!date.isValid())
        date = today;
    const int64_t n = today.daysTo(date);
    t.diff = n < 0 ? QString::number(n) : (n > 0 ? u'+' + QString::number(n) : QStringLiteral("0"));
    t.diffFont = n < 0 ? 2 : 3;
    return t;
}

Layout LayoutValueCell(const ValueTexts &t, const TextMeasurer &m, int room, int margin)
{
    room = std::max(room, 1);
    Part value = part(1, t.value.isEmpty() ? kDash : t.value, m);
    QList<Part> line{value};
    if (!t.diff.isEmpty()) {
        const Part blank = part(kCanvasFont, QStringLiteral(" "), m);
        Part diff = part(t.diffFont, t.diff, m, true);
        if (value.width + blank.width + diff.width > room) {
            // Half each; what one does not need goes to the other.
            const int share = std::max(room - blank.width, 2);
            // In a room of 100 with a blank of 4, each side gets 48. A value 20 wide then takes 21
            // and the difference gets 76. The extra pixel is needed because the tests below cut
            // text that is as wide as its room.
            int roomValue = share / 2, roomDiff = share - share / 2;
            if (value.width < roomValue)
                roomDiff += roomValue - value.width, roomValue = value.width + 1;
            else if (diff.width < roomDiff)
                roomValue += roomDiff - diff.width, roomDiff = diff.width + 1;
            if (value.width >= roomValue)
                value.text = FitText(value.text, 1, roomValue, m), value.width = m.Width(1, value.text);
            if (diff.width >= roomDiff)
                diff.text = FitText(diff.text, diff.font, roomDiff, m), diff.width = m.Width(diff.font, diff.text);
        }
        // The list still holds the value as it was before cutting, so it is rebuilt from the
        // adjusted parts.
        line = {value, blank, diff};
        int x = 0;
        for (Part &p : line)
            p.x = x, x += p.width;
    }
    Layout layout;
    layout.height = settleLine(line, margin - m.Height(1));
    layout.width = lineWidth(line);
    layout.lines << line;
    return layout;
}

bool ValueCellShown(int view, int level)
{
    return view == 2 || (view == 0 && level == 0) || (view == 1 && level == 1);
}

EngineValue ReadEngineValue(TPositionURLListElement &site, const QString &columnId, const QString &query)
{
    EngineValue v;
    // The lock is held while the element and its checks are followed; the caller gets copies and
    // needs no lock to lay them out.
    std::lock_guard guard(site.Lock());
    const TPositionURLListDataElement *d = site.GetData(columnId, {TPositionURLListDataElement::kEngine}, query);
    // A missing element and one without a current check look the same to the caller: present stays
    // false and the cell shows a dash.
    if (!d || !d->Current)
        return v;
    v.present = true;
    v.position = d->Current->Position;
    v.page = d->Current->Page;
    v.count = d->Current->CountAll;
    v.date = d->Current->Date;
    v.region = d->Current->RegionName;
    if (d->Previous) {
        v.hasPrevious = true;
        v.previousPosition = d->Previous->Position;
        v.previousPage = d->Previous->Page;
    }
    return v;
}

ValueTexts ReadValueTexts(TPositionURLListElement &site, const TPositionColumnListElement &column, const QDate &today)
{
    std::lock_guard guard(site.Lock());
    if (column.ColumnType == qx::pctNumber) {
        // Without an element the texts come back empty, and LayoutValueCell turns an empty value
        // into a dash.
        const TPositionURLListDataElement *d = site.GetData(column.ID, {TPositionURLListDataElement::kNumber}, {});
        return d ? NumberCellTexts(d->IntValue) : ValueTexts{};
    }
    const TPositionURLListDataElement *d = site.GetData(column.ID, {TPositionURLListDataElement::kText}, {});
    return d ? TextCellTexts(d->StringValue, column.StringAction, today) : ValueTexts{};
}

} // namespace qx::cells

namespace qx::str {
QX_PROGRAM_STRING(pm_hidden_title, u"Некоторые значения скрыты");
QX_PROGRAM_STRING(pm_hidden_head,
                  u"<B>Некоторые колонки значений скрыты!</B><BR><BR>Используйте меню <U><FONT color=\"#0000FF\">"
                  u"Правка->Колонки поисковиков</FONT></U><BR>для отображения\\скрытия колонок списка значений."
                  u"<BR><BR><B>Скрытые значения:</B><BR>");
QX_PROGRAM_STRING(pm_hidden_line, u" - Значение : <FONT color=\"#40808\">%s</FONT><br>");
} // namespace qx::str

QString qx::cells::HiddenColumnsTitle()
{
    return qx::str::pm_hidden_title.Text();
}

QString qx::cells::HiddenColumnsHtml(const QStringList &hiddenNames)
{
    if (hiddenNames.isEmpty())
        return {};
    QString html = qx::str::pm_hidden_head.Text();
    for (const QString &name : hiddenNames)
        html += QString(qx::str::pm_hidden_line.Text()).replace(QStringLiteral("%s"), name.toHtmlEscaped());
    // Drops the break tag after the last name, so pm_hidden_line must end in a tag of exactly four
    // characters.
    html.chop(4);
    return html;
}
