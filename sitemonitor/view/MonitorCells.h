#pragma once
// The monitor grid's cells as texts, fonts and positions: what a value cell shows (value, deviation and
// their fonts), where the texts go in a cell (measured through TextMeasurer, so tests use fixed
// metrics), the order of two sites by a column, which column fills the remaining width, and the
// notice about hidden columns.
#include <QDate>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QVector>
#include <cstdint>
#include <functional>

class TURLListElement;
class TColumnListElement;

namespace qx {

// The column fonts a cell text is drawn in; Entry is the painter's font at the start of the cell.
enum class CellFont { Entry, FirstNumb, SecondNumbPlus, SecondNumbMinus, StringFontsData };

struct CellOptions {
    bool showDirCount = false;     // "Да  (5)" for catalogue presence values
    bool showDirDeviation = false; // deviations of catalogue presence values
    bool dirDeviationFont = true;  // presence values in the deviation fonts
    QDate today;                   // null: the program's today
    // Digit groups of three; empty: the program's "longnumbersdelim".
    std::function<QString(int64_t)> group;
};

struct CellTexts {
    QString value = QStringLiteral("-");
    CellFont valueFont = CellFont::FirstNumb;
    bool hasDeviation = false;
    QString deviation;
    CellFont deviationFont = CellFont::SecondNumbPlus;
};

// Presence in a catalogue (Yandex, DMOZ, ...): actions 4, 11 and 19.
bool IsCatalogPresenceAction(int action);

// A number column's texts from the current and previous values (null: none).
CellTexts NumberCellTexts(int action, const int64_t *now, const int64_t *previous, const CellOptions &options);
// A text column's texts; `expiry` for a domain expiry column (the date and the days left).
CellTexts TextCellTexts(const QString *value, bool expiry, const CellOptions &options);
// The texts of a site's cell in a number or text column, read under the site's lock.
CellTexts SiteCellTexts(const TURLListElement &site, const TColumnListElement &column, const CellOptions &options);

// Text sizes in a cell font.
class TextMeasurer {
public:
    virtual ~TextMeasurer() = default;
    virtual QSize Extent(CellFont font, const QString &text) const = 0;
};

struct CellLayout {
    QRect cell;          // the cell, grown downwards when the texts need it
    bool grown = false;
    QString value;       // whole or cut with "..."
    QString deviation;   // whole or cut; empty without one
    QPoint valueAt;      // top-left of the value
    QPoint blankAt;      // top-left of the blank between value and deviation
    QPoint deviationAt;  // top-left of the deviation
};

// `margin` is the grid's text margin, `marginTop` the column's deviation margin.
CellLayout LayoutCell(const CellTexts &texts, const TextMeasurer &measure, const QRect &cell, int margin, int marginTop);
// The longest start of `text` whose width first reaches `width` (or all of it); a cut text ends in "...".
QString FitText(const QString &text, int width, CellFont font, const TextMeasurer &measure, bool *cut = nullptr);

// The order of two sites by a column: below 0 `a` first in the ascending direction. Numbers list the
// larger first, texts A to Z (case-insensitive, the user's locale).
int CompareSites(const TURLListElement &a, const TURLListElement &b, const TColumnListElement &column);

// The column that fills the remaining width: the visible one with the highest position (the later
// index among equals); -1 with no visible column.
struct ColumnPlace {
    int position = 0;
    bool visible = true;
};
int PickAutoSizeColumn(const QVector<ColumnPlace> &columns);

// The hidden-columns notice in the balloon's HTML; empty when nothing is hidden.
QString HiddenColumnsHtml(const QStringList &hiddenTitles);
// The note balloon's title: "Hint: " and the host, a host above 255 characters cut to 250 + "...".
QString NoteHintTitle(const QString &host);

} // namespace qx
