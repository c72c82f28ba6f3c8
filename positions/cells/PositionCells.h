#pragma once
// The cells of the position monitor's tree as pure functions: which texts an engine cell or a value
// cell shows in which of the column's fonts, and where each part goes in the room the cell has. The
// window paints the parts; the console driver and the tests print them.
//
// Fonts are the column's font indexes 0..9; kCanvasFont is the tree's own font (separators, blanks,
// the found-count text).
#include <QDate>
#include <QList>
#include <QStringList>
#include <QString>
#include <cstdint>

class TPositionURLListElement;
class TPositionColumnListElement;

namespace qx::cells {

constexpr int kCanvasFont = -1;

class TextMeasurer {
public:
    virtual ~TextMeasurer() = default;
    virtual int Width(int font, const QString &text) const = 0;
    virtual int Height(int font) const = 0;
};

struct Part {
    int font = kCanvasFont;
    QString text;
    bool raised = false;
    int x = 0; // from the block's left
    int y = 0; // from the block's top
    int width = 0;
    int height = 0;
};

struct Layout {
    QList<QList<Part>> lines;
    int width = 0;  // the wider line
    int height = 0; // both lines
};

// One engine check as the cell needs it, copied from the site under its lock.
struct EngineValue {
    bool present = false; // a data element with a current check
    int64_t position = 0, page = 0, count = 0;
    QString date, region;
    bool hasPrevious = false;
    int64_t previousPosition = 0, previousPage = 0;
};

struct EngineTexts {
    QString position, page, positionDiff, pageDiff, date, count, region;
    int positionDiffFont = 3, pageDiffFont = 6;
};

// `invertPosition` / `invertPage`: the settings' position and page deviation options.
EngineTexts EngineCellTexts(const EngineValue &value, bool invertPosition, bool invertPage);
// The two lines of an engine cell in `room` pixels; `margin` is the column's difference margin.
Layout LayoutEngineCell(const EngineTexts &texts, const TextMeasurer &measure, int room, int margin);

struct ValueTexts {
    QString value, diff;
    int diffFont = 3;
};
// A number column's value.
ValueTexts NumberCellTexts(int64_t value);
// A text column's value; with `stringAction` 3 (domain expiry) the days left from `today`.
ValueTexts TextCellTexts(const QString &value, int stringAction, const QDate &today);
Layout LayoutValueCell(const ValueTexts &texts, const TextMeasurer &measure, int room, int margin);

// `text` in `font` cut to less than `room` pixels, its last three characters then "...".
QString FitText(const QString &text, int font, int room, const TextMeasurer &measure);

// Whether a value cell draws on a row of `level` (0 site, 1 query) for value view `view`.
bool ValueCellShown(int view, int level);

// The cell of `column` for `site` (and `query` on query rows) read under the site's lock.
EngineValue ReadEngineValue(TPositionURLListElement &site, const QString &columnId, const QString &query);
ValueTexts ReadValueTexts(TPositionURLListElement &site, const TPositionColumnListElement &column, const QDate &today);

} // namespace qx::cells

namespace qx::cells {
// The balloon's title and HTML listing the hidden columns; empty HTML when none is hidden.
QString HiddenColumnsTitle();
QString HiddenColumnsHtml(const QStringList &hiddenNames);
} // namespace qx::cells
