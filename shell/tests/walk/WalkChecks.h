#pragma once
// What the walk over every window checks on a shown window, beside the captions' language: the hints a
// user reads (tool tips, status tips, placeholders), texts that do not fit their widget, a window outside
// the screen, tool bars without their theme pictures, and Qt's own texts in the interface's language.
#include <QString>
#include <QStringList>

class QWidget;

namespace qx::walk {

// Tool tips, status tips, "What's This" texts and placeholders of the window, its widgets, actions and
// the headers of its views.
QStringList HintTexts(QWidget *window);

// The texts of a shown window that a user sees cut (or elided): labels (status panels' too), buttons,
// check boxes, group box titles, tabs, view headers (a column pushed half out of a list that has room
// for every caption included), the current entry of drop-down lists, the values of spin boxes and date
// fields, a status bar's message and the window's title in a window manager's title bar; a list's main
// column (the one KeepCaptionsInView keeps, else its first) short of its longest value while the list has
// room for it and the other captions; a page of a scroll area wider than its pane. Each entry is
// "<widget's objectName or class>: <text>".
QStringList CutTexts(QWidget *window);

// Empty when the window's frame lies inside the available area of its screen; else what sticks out.
QString OffScreen(QWidget *window);

// The OK and Cancel buttons of a dialog that has both and lays them out itself, outside a
// QDialogButtonBox (which puts them in the desktop's order).
QStringList ButtonsOutOfPlatformOrder(QWidget *window);

// The tool-bar buttons of the window whose picture is not a theme icon of a standard name.
QStringList ToolButtonsWithoutThemeIcons(QWidget *window);
// The tool-bar buttons of the window that show no picture: none, or one that draws (next to) nothing at
// the bar's size, as a theme icon found in no theme does.
QStringList ToolButtonsWithoutPictures(QWidget *window);

// Qt's own texts as a user meets them: the standard buttons of a message box, a file dialog of Qt's
// own, the edit context menu of a line edit and of a text editor.
QStringList QtStandardTexts();

// Shows the window as the program would (a service window at the size it has in the main window),
// lets it lay out and returns when it is visible.
void ShowForWalk(QWidget *window, bool serviceWindow);

} // namespace qx::walk
