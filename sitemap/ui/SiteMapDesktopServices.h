#pragma once
// The completion actions' desktop services for the sitemap window: the beep, .wav files through
// QSoundEffect (without blocking the window), opening through TFileRun, and power actions after a
// countdown window the user can cancel, then asked of logind in its ordinary, non-forced way.
#include "sitemap/lib/SiteMapNewCompleteAction.h"

#include <QDialog>
#include <QObject>

#include <functional>
#include <memory>

class QLabel;
class QPushButton;
class QSoundEffect;
class QTimer;

// The countdown before a power action: "&Отмена" stops it.
class TSiteMapPowerCountdownForm : public QDialog {
    Q_OBJECT
public:
    TSiteMapPowerCountdownForm(int code, int seconds, QWidget *parent = nullptr);
    int SecondsLeft() const { return m_left; }

    QLabel *Label1;
    QPushButton *Button1;

signals:
    void expired();

private:
    void tick();
    void showLeft();

    int m_code;
    int m_left;
    QTimer *m_timer;
};

class TSiteMapDesktopServices : public QObject, public TSiteMapDesktop {
    Q_OBJECT
public:
    explicit TSiteMapDesktopServices(QWidget *window);
    ~TSiteMapDesktopServices() override;

    void Beep(int32_t kind) override;
    void PlaySoundFile(const QString &file, std::function<void()> finished) override;
    void OpenPath(const QString &path, int32_t showMode) override;
    void Power(int32_t code, std::function<void()> cancelled) override;

    // The countdown's length and where the request goes (empty: the system bus); tests change them.
    int CountdownSeconds = 60;
    QString PowerBus;
    std::function<bool(int code, QString *error)> requestPower; // default: qx::LogindPower
    TSiteMapPowerCountdownForm *Countdown() const { return m_countdown; }

private:
    QWidget *m_window;
    std::unique_ptr<QSoundEffect> m_sound;
    TSiteMapPowerCountdownForm *m_countdown = nullptr;
};
