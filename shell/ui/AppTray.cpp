/*
 * Adapts QSystemTrayIcon to the TAppTray interface: the setters pass their values on to the icon,
 * and its activations and message clicks come back as Clicked and BalloonClicked.
 */
#include "AppTray.h"

#include <QApplication>
#include <QStyle>
#include <QSystemTrayIcon>

namespace qx {

namespace {
// The application's icon; a stock one where the program has none, so the tray never shows a blank.
QIcon trayIcon()
{
    QIcon icon = QApplication::windowIcon();
    if (icon.isNull())
        icon = QApplication::style()->standardIcon(QStyle::SP_ComputerIcon);
    return icon;
}
} // namespace

TSystemAppTray::TSystemAppTray(QObject *parent) : TAppTray(parent), m_icon(new QSystemTrayIcon(this))
{
    m_icon->setIcon(trayIcon());
    connect(m_icon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        // Context and middle-button activations are left out, so opening the menu does not also
        // count as a click.
        if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick)
            emit Clicked();
    });
    connect(m_icon, &QSystemTrayIcon::messageClicked, this, &TAppTray::BalloonClicked);
}

bool TSystemAppTray::Available() const { return QSystemTrayIcon::isSystemTrayAvailable(); }

bool TSystemAppTray::Visible() const { return m_icon->isVisible(); }

void TSystemAppTray::SetVisible(bool visible)
{
    // The icon is fetched again at each showing, because the application's icon may have been set
    // or changed since construction.
    if (visible)
        m_icon->setIcon(trayIcon());
    m_icon->setVisible(visible);
}

void TSystemAppTray::SetToolTip(const QString &text) { m_icon->setToolTip(text); }

// Qt does not take ownership of the menu; the caller must keep it alive while it is set.
void TSystemAppTray::SetMenu(QMenu *menu) { m_icon->setContextMenu(menu); }

void TSystemAppTray::ShowBalloon(const QString &title, const QString &text, int ms)
{
    if (QSystemTrayIcon::supportsMessages())
        m_icon->showMessage(title, text, QSystemTrayIcon::Warning, ms);
}

} // namespace qx
