/*
 * Works out what a value cell shows, where its texts go and how sites rank in a column.
 * SiteCellTexts reads a site's stored values under its lock and turns them into texts and font
 * choices; LayoutCell measures and places these, with FitText cutting what does not fit. Nothing
 * is painted here: fonts are named by CellFont and measured through the TextMeasurer handed in, so
 * the drawing side must use the same fonts for the positions to hold. CompareSites goes back to
 * the stored values and does not use the formatted texts.
 */
#include "MonitorCells.h"

#include "ViewStrings.h"
#include "foundation/helpers/TextFormats.h"
#include "sitemonitor/model/ColumnListElements.h"
#include "sitemonitor/model/URLListElements.h"
#include "web/cache/CashClass.h"
#include "web/cache/VariableListClass.h"

#include <cstdlib>
#include <mutex>

namespace qx {

namespace {

QString grouped(const CellOptions &options, int64_t value)
{
    // The caller's own formatter goes first, then the shared cache's, and the free function serves
    // when there is no cache instance.
    if (options.group)
        return options.group(value);
    QString out;
    if (const TCashClass *cache = TCashClass::Instance())
        cache->format_numberQ(3, out, value);
    else
        out = ::format_numberQ(QChar(), 3, value);
    return out;
}

constexpr int kTypeNumber = 0;
constexpr int kTypeText = 1;
constexpr int kTypeAddress = 2;
constexpr int kExpiryAction = 3;

// The site's value elements of a column; the caller holds the site's lock.
const TURLListDataElement *numberData(const TURLListElement &site, const QString &columnId)
{
    // The cast is there only to reach the list accessor; nothing is changed. The first element
    // with the column's id wins, and the pointer returned is good only while the lock is held.
    TElementsListx &list = const_cast<TURLListElement &>(site).DataList();
    for (int32_t i = 0; i < list.GetCount(); ++i)
        if (auto *d = static_cast<const TURLListDataElement *>(list.GetItem(i)); d->FColumnID == columnId)
            return d;
    return nullptr;
}

const TURLListStringDataElement *textData(const TURLListElement &site, const QString &columnId)
{
    TElementsListx &list = const_cast<TURLListElement &>(site).StringDataList();
    for (int32_t i = 0; i < list.GetCount(); ++i)
        if (auto *d = static_cast<const TURLListStringDataElement *>(list.GetItem(i)); d->FColumnID == columnId)
            return d;
    return nullptr;
}

} // namespace

bool IsCatalogPresenceAction(int action)
{
    return action == 4 || action == 11 || action == 19;
}

CellTexts NumberCellTexts(int action, const int64_t *now, const int64_t *previous, const CellOptions &options)
{
    CellTexts t;
    t.valueFont = CellFont::FirstNumb;
    // A site without a current value gets an empty cell, which is not the same as a stored 0.
    if (!now)
        return t;
    const bool presence = IsCatalogPresenceAction(action);
    t.value = grouped(options, *now);
    // Presence columns show yes or no in place of the number: 12 becomes yes, followed by (12) if
    // the count is wanted, and 0 or less becomes no.
    if (presence) {
        if (*now > 0)
            t.value = options.showDirCount ? qx::str::fm_yes.Text() + QStringLiteral("  (") + t.value + QLatin1Char(')')
                                           : qx::str::fm_yes.Text();
        else
            t.value = qx::str::fm_no.Text();
        if (options.dirDeviationFont)
            t.valueFont = *now > 0 ? CellFont::SecondNumbPlus : CellFont::SecondNumbMinus;
    }
    // An unchanged value shows no deviation. From 1200 to 1500 it is +300 in the plus font, from
    // 15 to 12 it is -3 in the minus font; only the plus sign has to be added by hand.
    if (previous && *previous != *now && (!presence || options.showDirDeviation)) {
        const int64_t diff = *now - *previous;
        t.hasDeviation = true;
        if (diff < 0) {
            t.deviation = grouped(options, diff);
            t.deviationFont = CellFont::SecondNumbMinus;
        } else {
            t.deviation = QLatin1Char('+') + grouped(options, diff);
            t.deviationFont = CellFont::SecondNumbPlus;
        }
    }
    return t;
}

CellTexts TextCellTexts(const QString *value, bool expiry, const CellOptions &options)
{
    CellTexts t;
    t.valueFont = CellFont::StringFontsData;
    const QString v = value ? value->trimmed() : QString();
    if (v.isEmpty())
        return t;
    t.value = v;
    if (!expiry)
        return t;
    t.value = GetWinFormatdate(v);
    // A text that is no date has no days left to show (a false "0" would read as "expires today").
    const QDate date = StrToDate(t.value);
    if (!date.isValid())
        return t;
    // A valid date in the options replaces the clock, so the result can be fixed for a given day.
    const QDate today = options.today.isValid() ? options.today : Today();
    const qint64 days = today.daysTo(date);
    t.hasDeviation = true;
    // A date ten days ahead gives +10, today gives 0 in the plus font, and yesterday gives -1 in
    // the minus font.
    t.deviation = days > 0 ? QLatin1Char('+') + QString::number(days) : QString::number(days);
    t.deviationFont = days < 0 ? CellFont::SecondNumbMinus : CellFont::SecondNumbPlus;
    return t;
}

CellTexts SiteCellTexts(const TURLListElement &site, const TColumnListElement &column, const CellOptions &options)
{
    // Held until the texts are built, because the pointers passed on point into the site's own
    // elements.
    std::lock_guard guard(site.Lock());
    if (column.FType == kTypeNumber) {
        const TURLListDataElement *data = numberData(site, column.ColumnID());
        const TURLListHistoryElement *now = data ? data->FNowElement : nullptr;
        const TURLListHistoryElement *prev = data ? data->FPrevElement : nullptr;
        return NumberCellTexts(column.FAction, now ? &now->FValue : nullptr, prev ? &prev->FValue : nullptr, options);
    }
    const TURLListStringDataElement *data = textData(site, column.ColumnID());
    return TextCellTexts(data ? &data->FValue : nullptr, column.FStringAction == kExpiryAction, options);
}

QString FitText(const QString &text, int width, CellFont font, const TextMeasurer &measure, bool *cut)
{
    qsizetype n = 0;
    // Stops at the first prefix that reaches the width. With characters 10 wide and a width of 35,
    // a long text stops at n = 4; a width of 0 or less stops at once and leaves an empty text.
    while (n < text.size() && measure.Extent(font, text.left(n)).width() < width)
        ++n;
    const bool shorter = n < text.size();
    if (cut)
        *cut = shorter;
    if (!shorter)
        return text;
    QString part = text.left(n);
    const qsizetype dots = qMin<qsizetype>(3, part.size());
    // The dots replace the last characters and are not added after them, so 1234567 cut at n = 4
    // becomes 1... and a two-character rest becomes two dots.
    part.replace(part.size() - dots, dots, QString(dots, QLatin1Char('.')));
    return part;
}

CellLayout LayoutCell(const CellTexts &texts, const TextMeasurer &measure, const QRect &cell, int m, int t)
{
    CellLayout out;
    out.cell = cell;
    const QString blank = QStringLiteral(" ");
    const QSize v = measure.Extent(texts.valueFont, texts.value);
    const QSize d = texts.hasDeviation ? measure.Extent(texts.deviationFont, texts.deviation) : QSize(0, 0);
    const QSize s = measure.Extent(CellFont::Entry, blank);
    const int g = v.width() + s.width() + d.width();

    // Vertical: the row grows when the value (and a deviation out of its line) does not fit.
    const int u = qMax(1, cell.width() - 2 * m);
    const int a = cell.height() - 2 * m;
    const int lineH = qMax(v.height(), s.height());
    int need = lineH + 2 * m;
    if (texts.hasDeviation) {
        // The height the deviation takes outside the value's line, which counts only when it
        // exceeds the value's height. With value 16, deviation 12 and t = 30 it is 18 and is
        // added; with t = 14 it is 2 and is not.
        const int k = t < 0 ? d.height() + std::abs(t) : t > 0 ? std::abs(d.height() - t) : d.height();
        if (k > v.height())
            need += k;
    }
    int y;
    if (a < need) {
        // Only the bottom edge moves, so the cell grows downwards and its top stays where the view
        // put it.
        out.cell.setBottom(out.cell.bottom() + need - a);
        out.grown = true;
        y = t > 0 ? out.cell.top() + out.cell.height() - need : out.cell.top() + need - v.height();
    } else {
        y = m + cell.top() + a / 2 - lineH / 2;
    }

    // Horizontal: whole and centred, or each text cut to its share of the width.
    int x;
    out.value = texts.value;
    out.deviation = texts.hasDeviation ? texts.deviation : QString();
    if (g <= u) {
        x = m + cell.left() + u / 2 - g / 2;
    } else {
        // Each text is first offered half of the width left after the blank: with u = 92 and a
        // blank of 4, h is 44.
        const int h = (u - s.width()) / 2;
        int q = h;
        int p = 0;
        bool valueCut = false;
        out.value = FitText(texts.value, h, texts.valueFont, measure, &valueCut);
        if (valueCut) {
            p = measure.Extent(texts.valueFont, out.value).width();
        } else {
            p = v.width();
            // A value shorter than its half leaves the rest to the deviation: with h = 44 and a
            // value 30 wide, the deviation may take 58.
            if (h - v.width() >= 0)
                q = 2 * h - v.width();
        }
        bool deviationCut = false;
        if (texts.hasDeviation) {
            out.deviation = FitText(texts.deviation, q, texts.deviationFont, measure, &deviationCut);
            if (deviationCut)
                p += measure.Extent(texts.deviationFont, out.deviation).width();
        }
        if (!deviationCut) {
            if (valueCut) {
                // The other way round, a short deviation gives its spare room to the cut value,
                // which is fitted again from the full text: with q = 44 and a deviation 20 wide,
                // the value may take 68. No deviation counts as width 0.
                const int q2 = q - d.width() < 0 ? q : 2 * q - d.width();
                out.value = FitText(texts.value, q2, texts.valueFont, measure);
                p = measure.Extent(texts.valueFont, out.value).width();
            }
            p += d.width();
        }
        x = m + cell.left() + u / 2 - (p + s.width()) / 2;
    }
    out.valueAt = QPoint(x, y);
    // Measured again, since the value may have been cut after v was taken.
    x += measure.Extent(texts.valueFont, out.value).width();
    out.blankAt = QPoint(x, y);
    x += s.width();
    // t counts from one value height above the value's top. With a value 16 high, t = 16 puts the
    // deviation level with it, and t = 20 puts it 4 lower.
    out.deviationAt = QPoint(x, y + t - v.height());
    return out;
}

namespace {

struct SortKey {
    bool valid = false;
    bool number = false;
    int64_t value = 0;
    QString text;
};

SortKey keyOf(const TURLListElement &site, const TColumnListElement &column)
{
    SortKey k;
    std::lock_guard guard(site.Lock());
    switch (column.FType) {
    case kTypeAddress:
        k.valid = true;
        k.text = site.ID;
        break;
    case kTypeText: {
        const TURLListStringDataElement *data = textData(site, column.ColumnID());
        k.valid = true;
        // A site without a text sorts as a dash, and dates are ranked by their stored text, not by
        // the days left.
        k.text = data && !data->FValue.isEmpty() ? data->FValue : QStringLiteral("-");
        break;
    }
    case kTypeNumber: {
        const TURLListDataElement *data = numberData(site, column.ColumnID());
        k.valid = true;
        k.number = true;
        // A missing number ranks together with a real 0.
        k.value = data && data->FNowElement ? data->FNowElement->FValue : 0;
        break;
    }
    default:
        break;
    }
    return k;
}

} // namespace

int CompareSites(const TURLListElement &a, const TURLListElement &b, const TColumnListElement &column)
{
    // Each key is a copy taken under its own site's lock, and the first lock is released before
    // the second is taken. Two threads comparing the same pair in opposite order therefore cannot
    // block each other.
    const SortKey ka = keyOf(a, column);
    const SortKey kb = keyOf(b, column);
    if (!ka.valid || !kb.valid)
        return 0;
    // Turned round on purpose of the order: the larger number counts as the lesser and comes
    // first. Both keys come from one column, so testing one for a number is enough.
    if (ka.number)
        return ka.value == kb.value ? 0 : ka.value < kb.value ? 1 : -1;
    return QString::localeAwareCompare(ka.text.toLower(), kb.text.toLower());
}

int PickAutoSizeColumn(const QVector<ColumnPlace> &columns)
{
    int best = -1;
    // Finds the visible column standing furthest right by position, not by index: for positions 0,
    // 2, 1 with the second hidden, the answer is index 2. If none is visible it is -1.
    for (int i = int(columns.size()) - 1; i >= 0; --i)
        if (columns[i].visible && (best < 0 || columns[i].position > columns[best].position))
            best = i;
    return best;
}

QString HiddenColumnsHtml(const QStringList &hiddenTitles)
{
    if (hiddenTitles.isEmpty())
        return QString();
    QString list;
    for (const QString &title : hiddenTitles)
        list += qx::str::fm_hidden_line.Text() + QStringLiteral("<FONT color=\"#40808\">") + title
                + QStringLiteral("</FONT><br>");
    // Takes off the line break tag after the last title, which is four characters long.
    list.chop(4);
    return QStringLiteral("<B>") + qx::str::fm_hidden_head.Text() + QStringLiteral("</B><BR><BR>")
           + qx::str::fm_hidden_use.Text() + QStringLiteral("<FONT color=\"#0000FF\"><U>")
           + qx::str::fm_hidden_menu.Text() + QStringLiteral("</U></FONT><BR>") + qx::str::fm_hidden_list.Text()
           + QStringLiteral("<BR><BR><B>") + qx::str::fm_hidden_values.Text() + QStringLiteral("</B><BR>") + list;
}

QString NoteHintTitle(const QString &host)
{
    // Up to 255 characters the host is shown whole; one of 256 is cut to 250 and three dots.
    const QString shown = host.size() > 255 ? host.left(250) + QStringLiteral("...") : host;
    return qx::str::fm_note_hint.Text() + shown;
}

} // namespace qx
