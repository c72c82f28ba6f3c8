#pragma once
// Command and tool-bar pictures by their freedesktop names (the Icon Naming Specification: "list-add",
// "document-save", "view-refresh" ...): the desktop's icon theme draws them when it has them, else the
// theme built into the program ("quorvex", foundation/ui/helpers/icons), so a tool bar looks alike on
// every desktop and never falls back to words or to unrelated stock pictures.
#include <QIcon>
#include <QStyle>

class QAction;
class QWidget;

namespace qx {

struct ThemeIconName {
    const char *actionName;      // the QAction's (or tool button's) object name
    const char *themeName;       // freedesktop icon name
    QStyle::StandardPixmap fallback = QStyle::SP_CustomBase;
};

// Makes the built-in theme the fallback of the desktop's (done by ThemeIcon itself).
void UseBuiltInIconTheme();
// The icon named `themeName` in the desktop's theme, else in the built-in one, else the style's
// `fallback` picture (none for SP_CustomBase).
QIcon ThemeIcon(const QString &themeName, QStyle::StandardPixmap fallback = QStyle::SP_CustomBase);
// Gives each of `window`'s actions or tool buttons found by object name in `names` its icon; names not
// found are skipped.
void SetThemeIcons(QWidget *window, std::initializer_list<ThemeIconName> names);

} // namespace qx
