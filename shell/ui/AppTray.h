#pragma once
// The tray icon as the main window uses it; the system tray where there is one, a stand-in in tests.
#include <QObject>
#include <QString>

class QMenu;
class QSystemTrayIcon;

namespace qx {

class TAppTray : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    // Whether the desktop has a tray at all (without one the main window minimises instead).
    virtual bool Available() const = 0;
    virtual bool Visible() const = 0;
    virtual void SetVisible(bool visible) = 0;
    virtual void SetToolTip(const QString &text) = 0;
    virtual void SetMenu(QMenu *menu) = 0;
    // A warning balloon for `ms` milliseconds.
    virtual void ShowBalloon(const QString &title, const QString &text, int ms) = 0;

signals:
    void Clicked();
    void BalloonClicked();
};

// The desktop's tray (QSystemTrayIcon with the application's icon).
class TSystemAppTray : public TAppTray {
    Q_OBJECT
public:
    explicit TSystemAppTray(QObject *parent = nullptr);
    bool Available() const override;
    bool Visible() const override;
    void SetVisible(bool visible) override;
    void SetToolTip(const QString &text) override;
    void SetMenu(QMenu *menu) override;
    void ShowBalloon(const QString &title, const QString &text, int ms) override;

private:
    QSystemTrayIcon *m_icon;
};

// No tray at all (tests and console drivers).
class TNoAppTray : public TAppTray {
public:
    bool Available() const override { return false; }
    bool Visible() const override { return false; }
    void SetVisible(bool) override {}
    void SetToolTip(const QString &) override {}
    void SetMenu(QMenu *) override {}
    void ShowBalloon(const QString &, const QString &, int) override {}
};

} // namespace qx
