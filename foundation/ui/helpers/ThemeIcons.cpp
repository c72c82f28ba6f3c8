#include "ThemeIcons.h"

#include <QAction>
#include <QApplication>
#include <QToolButton>
#include <QWidget>

namespace qx {

namespace {
const QString kBuiltInThemeFolder = QStringLiteral(":/icons");
const QString kBuiltInTheme = QStringLiteral("quorvex");
} // namespace

void UseBuiltInIconTheme()
{
    QStringList paths = QIcon::themeSearchPaths();
    if (!paths.contains(kBuiltInThemeFolder) || QIcon::fallbackThemeName() != kBuiltInTheme) {
        if (!paths.contains(kBuiltInThemeFolder))
            paths << kBuiltInThemeFolder;
        QIcon::setFallbackThemeName(kBuiltInTheme);
        // Qt reads a theme once and gives it the fallback in force then: setting the search paths (even to
        // the same ones) makes it read its themes again, so a look-up made before this one (the window
        // icon's) does not leave the desktop's theme without the built-in fallback.
        QIcon::setThemeSearchPaths(paths);
    }
    // Without a desktop theme at all the built-in one is the theme.
    if (QIcon::themeName().isEmpty())
        QIcon::setThemeName(kBuiltInTheme);
}

QIcon ThemeIcon(const QString &themeName, QStyle::StandardPixmap fallback)
{
    UseBuiltInIconTheme();
    const QIcon icon = QIcon::fromTheme(themeName);
    if (!icon.isNull())
        return icon;
    return fallback == QStyle::SP_CustomBase ? QIcon() : QApplication::style()->standardIcon(fallback);
}

void SetThemeIcons(QWidget *window, std::initializer_list<ThemeIconName> names)
{
    for (const ThemeIconName &n : names) {
        const QString name = QString::fromLatin1(n.actionName);
        if (auto *action = window->findChild<QAction *>(name))
            action->setIcon(ThemeIcon(QString::fromLatin1(n.themeName), n.fallback));
        else if (auto *button = window->findChild<QToolButton *>(name))
            button->setIcon(ThemeIcon(QString::fromLatin1(n.themeName), n.fallback));
    }
}

} // namespace qx
