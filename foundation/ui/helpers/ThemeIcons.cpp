#include "ThemeIcons.h"

#include <QAction>
#include <QApplication>
#include <QWidget>

namespace qx {

QIcon ThemeIcon(const QString &themeName, QStyle::StandardPixmap fallback)
{
    if (QIcon::hasThemeIcon(themeName))
        return QIcon::fromTheme(themeName);
    return QApplication::style()->standardIcon(fallback);
}

void SetThemeIcons(QWidget *window, std::initializer_list<ThemeIconName> names)
{
    for (const ThemeIconName &n : names)
        if (auto *action = window->findChild<QAction *>(QString::fromLatin1(n.actionName)))
            action->setIcon(ThemeIcon(QString::fromLatin1(n.themeName), n.fallback));
}

} // namespace qx
