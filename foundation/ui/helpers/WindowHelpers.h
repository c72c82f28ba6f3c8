#pragma once
// Window, font, canvas and clipboard helpers of the shared helper routines (main thread only).
//
// Colours in ini files and scripts are the Windows program's colour numbers: $00BBGGRR for a plain
// colour, $80000000 + n for the system colour n (resolved from the application's palette).
// Window placement lives in PosWND.ini in the data folder unless the caller passes an ini object.
#include "RowSelection.h"

#include <QColor>
#include <QString>
#include <QStringList>
#include <cstdint>

class QFont;
class QAbstractItemView;
class QHeaderView;
class QPainter;
class QWidget;
class TMemIniFile;

namespace qx {

// Colour numbers: a system colour resolves to the palette's current colour.
QColor TColorToQColor(int32_t color);
int32_t QColorToTColor(const QColor &color);
// "RRGGBB" (upper-case hex, no "#") of a colour number.
QString ColorToHTMLHexColor(int32_t color);

// The contrast ratio of two colours as the web's accessibility rules measure it: 1 (none) to 21.
double ContrastRatio(const QColor &a, const QColor &b);
// `color` as drawn on `background`: unchanged when the two differ by at least `minRatio`, else made
// lighter (on a dark background) or darker (on a light one), keeping its hue, just until they do. So a
// colour chosen for a white list stays readable on a dark one.
QColor ReadableOn(const QColor &color, const QColor &background, double minRatio = 3.0);
// Rich text with each colour it names ('color="#RRGGBB"', "color: #RRGGBB") made readable on `background`.
QString ReadableRichText(const QString &html, const QColor &background);

// prefix+"Name", "Color", "Size", "Style" (bits: 0 bold, 1 italic, 2 underline, 3 strike-out; a
// missing Style clears the style). Defaults for the others: the font's and colour's current values.
void LoadFontFromIni(const TMemIniFile &ini, QFont &font, QColor &color, const QString &section,
                     const QString &prefix);
void SaveFontToIni(TMemIniFile &ini, const QFont &font, const QColor &color, const QString &section,
                   const QString &prefix);

// Reads "HWndTop", "HWndLeft" (the frame's top-left, QWidget::pos()), "HWndWidth", "HWndHeight" (the
// inside, QWidget::size(); defaults: the window's own), "HWndPosT" (default 4: centred on the screen;
// 0: the stored place) and "HWndState" (0 normal, 1 minimised which opens normal, 2 maximised) and
// applies them, fitted to the screen (WindowPlacement.h). `positionKind` is accepted for the callers'
// sake and has no effect. Sizes outside 1..32767 are ignored. Without `ini`, PosWND.ini. A window that
// keeps its place under keys of another beginning ("HWindowTop"...) names it in `keys`.
void LoadFormPositionAction(QWidget *window, const QString &section, int positionKind, TMemIniFile *ini = nullptr,
                            const QString &keys = QStringLiteral("HWnd"));
// Writes the place and size when the window is in its normal state, then "HWndPosT" = 0 and
// "HWndState". Without `ini`, PosWND.ini is written at once; false when that save failed.
[[nodiscard]] bool SaveFormPositionAction(QWidget *window, const QString &section, TMemIniFile *ini = nullptr,
                                          const QString &keys = QStringLiteral("HWnd"));
QString PositionFilePath();

// Draws `text` with its top-left at x, y on a transparent background, leaving the painter's
// background mode as it was.
void DoTextOut(QPainter &painter, int x, int y, const QString &text);

// Windows' system-menu command ids for the close and minimise buttons.
inline constexpr int kCloseCommand = 61536;
inline constexpr int kMinimizeCommand = 61472;
// Enables or disables the window's close (or minimise) button.
void EnabledCloseButton(QWidget *window, bool enable, int commandId = kCloseCommand);

// Widens each shown section of a horizontal header that is narrower than its caption (every line of it,
// with the header's margins and, when the header shows one, room for the sort mark). Call it once the
// model and the interface language are in place.
void FitSectionsToCaptions(QHeaderView *header);
// Keeps every caption of a list in view while the list has room for all of them, and its main section
// `giving` (the address, the name) showing its longest value while the list has room for that too:
// whenever the shown list is laid out or its rows change, the sections keep the widths they were given
// (by design, a saved layout or the user) as long as they fit, and the main one widens to its longest
// value unless the user has narrowed it; where they do not fit, the main section gives up what it has
// beyond its longest value, then the others what they have beyond their captions, then the main one
// down to its caption. A list too narrow for its captions scrolls as before; the user may still widen
// any section. The list's view is the header's parent.
void KeepCaptionsInView(QHeaderView *header, int giving);
// The main section KeepCaptionsInView keeps in view, -1 when none was given.
int MainColumnOf(const QHeaderView *header);
// The width a horizontal header's section needs to show its caption whole (every line of it, the margins,
// the sort mark while it is the sorted section); 0 for a hidden or uncaptioned section.
int SectionCaptionWidth(const QHeaderView *header, int logical);

// The clipboard's text (empty when there is none).
QString GetClipbrdText();
// Places the text on the clipboard; an empty text leaves the clipboard as it was.
void CopyTextToClipbrd(const QString &text);
// Places the files as a file list (text/uri-list and the paths as text).
void CopyFilesToClipboard(const QStringList &paths);

} // namespace qx
