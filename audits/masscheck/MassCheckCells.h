#pragma once
// What a number or text cell of the mass-check grid shows: the value's text in coloured runs, the
// days-left mark of a domain expiry date, and the cut of both to a narrow cell. Pure functions of the
// column, the value and the day, so that tests and benchmarks reach them without a painter.
#include <QDate>
#include <QList>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>

struct TMassCheckValue;

namespace qx {

// How a run is drawn: in the column's value font, the catalogue's yes (green) or no (red), or black.
enum class MassCheckInk : uint8_t { Column, Yes, No, Black };

struct MassCheckTextRun {
    QString text;
    MassCheckInk ink = MassCheckInk::Column;
    bool operator==(const MassCheckTextRun &) const = default;
};

struct MassCheckCell {
    QList<MassCheckTextRun> runs; // the main text, left to right
    QString mark;                 // days left; empty without one
    bool markPositive = false;    // blue when positive, red otherwise
    QString MainText() const;
};

// The column as a cell needs it.
struct MassCheckCellColumn {
    uint8_t type = 0;         // 0 number, 1 text (2, the page URL, is not painted here)
    uint8_t action = 0;       // catalogue parameter id of a number column
    uint8_t stringAction = 0; // text parameter id of a text column
};

// A domain expiry date: year-month-day (as the whois fetch stores it) or day.month.year; null for any
// other text.
QDate MassCheckExpiryDate(const QString &text);

// `value` and `text` as TMassCheckParamsRow::GetData gives them (none: no value).
MassCheckCell MassCheckCellContent(const MassCheckCellColumn &column, const std::optional<TMassCheckValue> &value,
                                   const QString &text, bool showYesNo, const QDate &today);

// The cell cut to `width` pixels: untouched when main text, a blank and the mark fit; otherwise the main
// text (and the mark likewise) keeps the leading characters that fit in its share of the width (half of
// it with a mark), its last three then become "...". `measure(text, mark)` is the pixel width of a text
// in the main or the mark's font.
MassCheckCell FitMassCheckCell(const MassCheckCell &cell, int width,
                               const std::function<int(const QString &text, bool mark)> &measure);

} // namespace qx
