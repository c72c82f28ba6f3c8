#pragma once
// The main window's place in section [MainForm] of dataparam.ini, and where the splash goes.
//
//   Left, Top, Height, Width   pixels; written only in the normal state
//   HWindowPosT                0 the saved place, 4 centred on the screen (default); 1-7 as placement
//                              modes go (only 0 keeps the coordinates; the others centre)
//   HWindowState               0 normal, 1 minimised (restored as normal), 2 maximised
//
// A value that is not a whole number, or a size outside 1 .. 32767, counts as missing.
#include <QRect>
#include <QSize>
#include <QString>

class TMemIniFile;

namespace qx {

struct TMainFormPlacement {
    QRect geometry;     // what to apply in the normal state
    bool centre = true; // centre `geometry`'s size on the screen
    bool maximised = false;
};

inline constexpr char kMainFormSection[] = "MainForm";

// The size of a first start (no size saved yet): four fifths of the screen's available area, but on a
// small screen (up to 1024x768) all of it, so that the services' lists show their figures whole; never
// smaller than the designed size unless the screen itself is smaller.
QSize FirstStartSize(const QSize &designed, const QSize &available);

// Reads the section; `current` is the window's designed geometry, the default of each value.
TMainFormPlacement ReadMainFormPlacement(const TMemIniFile &ini, const QRect &current);
// Writes the section: the coordinates and HWindowPosT = 0 only when `state` is 0; HWindowState always.
void WriteMainFormPlacement(TMemIniFile &ini, const QRect &normalGeometry, int state);
// Re-reads the file and writes the section into it in one replacement; false when that failed.
bool SaveMainFormPlacement(const QString &iniPath, const QRect &normalGeometry, int state, QString *error = nullptr);

// The splash's top-left: centred over the saved rectangle when HWindowPosT is 0 (missing coordinates
// count as 0), else centred on `screen`.
QPoint SplashPosition(const TMemIniFile &ini, const QSize &splash, const QRect &screen);

} // namespace qx
