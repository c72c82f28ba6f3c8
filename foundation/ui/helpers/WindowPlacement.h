#pragma once
// Windows on the screen. Every top-level window and dialog keeps its frame (title bar and borders
// included) inside the available area of a screen: a saved place from another screen size or scale, a
// place computed beside another window, or a dialog that grows while shown is moved in and, when
// larger than the area, made smaller (never below its minimum size).
//
// Places are frame places: QWidget::pos() and QWidget::move() are the frame's top-left, size() the
// inside. A place saved from pos() and restored with move() puts the window back where it was however
// many times it is reopened.
#include <QMargins>
#include <QRect>

class QWidget;

namespace qx {

// `frame` moved into `available`, first made no larger than it.
QRect FitFrameInto(const QRect &frame, const QRect &available);

// The frame margins of a window: its own once the window system has told them, else those of another
// shown window of the program (one window manager frames them all alike), else none.
QMargins ExpectedFrameMargins(const QWidget *window);

// The available area (without panels) of the screen that holds most of the window's frame, else of the
// window's own screen, else of the primary screen.
QRect AvailableAreaFor(const QWidget *window);

// The frame the window has, or will have when shown at its current place and size.
QRect ExpectedFrame(const QWidget *window);

// Fits a top-level window's frame into AvailableAreaFor. A maximised or full-screen window, a popup and
// a child widget are left alone. True when the frame then lies inside the area (false only when the
// window's minimum size is larger than the area).
bool FitWindowToScreen(QWidget *window);

// Room a window manager's title bar keeps beside the title for the icon, the buttons and the label's
// padding: measured on openbox's default theme (icon, three buttons), where a title in the program's
// bold font needs from 95 ("Adding a search engine to the list") to 112 ("Info") pixels more.
inline constexpr int kTitleBarExtras = 120;
// The width at which the window's title shows whole in its title bar (0 without a title): the title in
// the program's font made bold, and the room for the icon and the buttons.
int WidthForTitle(const QWidget *window);

// A window made narrower than its title to leave other windows in view (the scripts' run output beside
// a dialog) keeps that width when shown: its title bar shows the title cut.
void AllowNarrowerThanTitle(QWidget *window, bool allow);

// Gives a window not shown yet the size it will be shown at: at least its layout's minimum, and as wide as
// its title needs where the screen has room (what showing it does). Placing a window by its size (centring
// it) comes after this.
void SettleSizeForShow(QWidget *window);

// Once per application: every top-level window and dialog is fitted as it is shown (made wide enough
// for its title first, where the screen allows), and again when the program resizes or moves it while
// it is shown. (A window the user drags partly off the screen stays there until it is shown again.)
void KeepWindowsOnScreen();

} // namespace qx
