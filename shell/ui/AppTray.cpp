#include "AppTray.h"

#include <QApplication>
#include <QSystemTrayIcon>

namespace qx {

TSystemAppTray::TSystemAppTray(QObject *parent) : TAppTray(parent), m_icon(new QSystemTrayIcon(this))
{
    m_icon->setIcon(QApplication::windowIcon());
    connect(m_icon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick)
            emit Clicked();
    });
    connect(m_icon, &QSystemTrayIcon::messageClicked, this, &TAppTray::BalloonClicked);
}

bool TSystemAppTray::Available() const { return QSystemTrayIcon::isSystemTrayAvailable(); }

bool TSystemAppTray::Visible() const { return m_icon->isVisible(); }

void TSystemAppTray::SetVisible(bool visible)
{
    if (visible)
        m_icon->setIcon(QApplication::windowIcon());
    m_icon->setVisible(visible);
}

void TSystemAppTray::SetToolTip(const QString &text) { m_icon->setToolTip(text); }

void TSystemAppTray::SetMenu(QMenu *menu) { m_icon->setContextMenu(menu); }

void TSystemAppTray::ShowBalloon(const QString &title, const QString &text, int ms)
{
    if (QSystemTrayIcon::supportsMessages())
        m_icon->showMessage(title, text, QSystemTrayIcon::Warning, ms);
}

} // namespace qx
