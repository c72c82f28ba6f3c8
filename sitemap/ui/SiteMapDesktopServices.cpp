/*
 * Carries out the completion actions on the desktop: a beep, a sound file, opening a path and a
 * power request. Power shows a countdown window without blocking; the countdown either expires and
 * leads to requestPower, or is rejected and runs the caller's cancelled callback. There is one
 * sound and one countdown at a time: a new sound replaces the object of the earlier one, while a
 * power request is ignored as long as a countdown is open.
 */
#include "SiteMapDesktopServices.h"

#include "sitemap/lib/LogindPower.h"
#include "sitemap/lib/SiteMapWindowModel.h"
#include "sitemap/lib/SitemapStrings.h"

#include "foundation/ui/components/FileRun.h"
#include "foundation/ui/locale/FormLanguage.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSoundEffect>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

namespace qx::str {
QX_PROGRAM_STRING(sm_power_countdown, u"%s через %d сек. Сохраните работу или нажмите \"Отмена\".");
} // namespace qx::str

TSiteMapPowerCountdownForm::TSiteMapPowerCountdownForm(int code, int seconds, QWidget *parent)
    : QDialog(parent), m_code(code), m_left(seconds)
{
    setObjectName(QStringLiteral("TSiteMapPowerCountdownForm"));
    setWindowTitle(GetCompliteActionDescription(code));
    Label1 = new QLabel;
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setMinimumWidth(360);
    Label1->setWordWrap(true);
    Button1 = new QPushButton(QStringLiteral("&Отмена"));
    Button1->setObjectName(QStringLiteral("Button1"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button1);
    auto *root = new QVBoxLayout(this);
    root->addWidget(Label1);
    root->addLayout(buttons);
    m_timer = new QTimer(this);
    m_timer->setInterval(1000);
    connect(m_timer, &QTimer::timeout, this, &TSiteMapPowerCountdownForm::tick);
    // Cancel stops the timer before rejecting, so no further tick can expire the countdown.
    connect(Button1, &QPushButton::clicked, this, [this] {
        m_timer->stop();
        reject();
    });
    LoadFormLanguage(this);
    showLeft();
    // With no time left, the first tick is still put off to the event loop. The creator can then
    // connect to expired before it is emitted.
    if (m_left <= 0)
        QTimer::singleShot(0, this, &TSiteMapPowerCountdownForm::tick);
    else
        m_timer->start();
}

void TSiteMapPowerCountdownForm::showLeft()
{
    Label1->setText(qx::SmFormat(qx::str::sm_power_countdown, {GetCompliteActionDescription(m_code), QString::number(m_left)}));
}

// Counts down and shows the new value: 2 becomes 1 and waits, then 1 becomes 0 and ends. Ending
// through accept rather than reject is what keeps the cancelled callback in Power from running.
void TSiteMapPowerCountdownForm::tick()
{
    if (m_left > 0)
        --m_left;
    showLeft();
    if (m_left > 0)
        return;
    m_timer->stop();
    emit expired();
    accept();
}

TSiteMapDesktopServices::TSiteMapDesktopServices(QWidget *window) : QObject(window), m_window(window)
{
    // PowerBus is read when the request is made, so a change after construction still counts.
    requestPower = [this](int code, QString *error) { return qx::LogindPower::Request(code, PowerBus, error); };
}

// Defined here, where QSoundEffect is a complete type; the header only declares it, and the
// unique_ptr needs the full type to delete it.
TSiteMapDesktopServices::~TSiteMapDesktopServices() = default;

// The kind has no effect, since QApplication::beep offers a single sound.
void TSiteMapDesktopServices::Beep(int32_t) { QApplication::beep(); }

void TSiteMapDesktopServices::PlaySoundFile(const QString &file, std::function<void()> finished)
{
    m_sound = std::make_unique<QSoundEffect>();
    QSoundEffect *sound = m_sound.get();
    // Both handlers share this one callback. It is moved out and emptied before the call, so
    // finished runs at most once, whichever signals follow.
    auto done = std::make_shared<std::function<void()>>(std::move(finished));
    auto finish = [done] {
        if (*done) {
            auto f = std::move(*done);
            *done = nullptr;
            f();
        }
    };
    // This signal also comes when playback starts; only a ready effect that is no longer playing
    // counts as the end.
    connect(sound, &QSoundEffect::playingChanged, this, [sound, finish] {
        if (!sound->isPlaying() && sound->status() == QSoundEffect::Ready)
            finish();
    });
    // A file that cannot be loaded has no normal end of playback, so the caller is told from here
    // instead of waiting.
    connect(sound, &QSoundEffect::statusChanged, this, [sound, finish] {
        if (sound->status() == QSoundEffect::Error)
            finish();
    });
    sound->setSource(QUrl::fromLocalFile(file));
    sound->play();
}

void TSiteMapDesktopServices::OpenPath(const QString &path, int32_t showMode)
{
    // Any number without a case, 10 included, opens normally.
    TFileRun::TStyleRun style = TFileRun::eNormal;
    switch (showMode) {
    case 3: style = TFileRun::eMaximized; break;
    case 7: style = TFileRun::eMinNoActive; break;
    case 0: style = TFileRun::eHide; break;
    case 2: style = TFileRun::eMinimized; break;
    default: break;
    }
    (void)qx::OpenFileOrSay(m_window, path, style);
}

void TSiteMapDesktopServices::Power(int32_t code, std::function<void()> cancelled)
{
    if (m_countdown)
        return; // one countdown at a time
    m_countdown = new TSiteMapPowerCountdownForm(code, CountdownSeconds, m_window);
    m_countdown->setAttribute(Qt::WA_DeleteOnClose);
    connect(m_countdown, &TSiteMapPowerCountdownForm::expired, this, [this, code] {
        QString error;
        (void)requestPower(code, &error);
    });
    connect(m_countdown, &QDialog::rejected, this, [cancelled] {
        if (cancelled)
            cancelled();
    });
    // Runs after expiry as well as after cancelling. Clearing the pointer lets the next Power call
    // open a new countdown, and deleteLater is used because the dialog is still inside its own
    // signal.
    connect(m_countdown, &QDialog::finished, this, [this] {
        m_countdown->deleteLater();
        m_countdown = nullptr;
    });
    m_countdown->show();
}
