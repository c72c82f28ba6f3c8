#pragma once
// Tool bar and menu icons from the desktop's icon theme by their freedesktop names. A name the theme
// lacks (or a system without a theme) gets the matching picture of the widget style, so a tool bar never
// falls back to words.
#include <QIcon>
#include <QStyle>

class QAction;
class QWidget;

namespace qx {

struct ThemeIconName {
    const char *actionName;      // the QAction's object name
    const char *themeName;       // freedesktop icon name
    QStyle::StandardPixmap fallback;
};

// The icon named `themeName` in the current theme, else the style's `fallback` picture.
QIcon ThemeIcon(const QString &themeName, QStyle::StandardPixmap fallback);
// Gives each of `window`'s actions found by object name in `names` its icon; actions not found are skipped.
void SetThemeIcons(QWidget *window, std::initializer_list<ThemeIconName> names);

} // namespace qx
