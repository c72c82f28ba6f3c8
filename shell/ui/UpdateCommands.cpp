/*
 * Ties the update check, the update notice and the About box to the main window. The window's
 * first show starts a background check; its result is stored and Timer1 then opens the notice,
 * from which the user can go on to the update window. Outside effects pass through m_hooks, so a
 * caller can replace them before the window is shown. Closing the window and destroying this
 * object both run the same shutdown, which stops the timer and ends the check.
 */
#include "UpdateCommands.h"

#include "AboutForm.h"
#include "QuorvexAppForm.h"
#include "UpdateForm.h"
#include "foundation/core/DelphiFormat.h"
#include "foundation/helpers/InternetProbes.h"
#include "foundation/ui/components/DefaultMessageBox.h"
#include "shell/services/PassiveMode.h"
#include "settings/SettingsStore.h"
#include "shell/updates/UpdateStrings.h"

#include <QEvent>
#include <QTimer>

namespace {

// How long the close waits for the background check to end; its request stops at once, so this only
// guards against a peer that never answers the stop.
constexpr int kCheckJoinMs = 10000;

} // namespace

TUpdateCommands::TUpdateCommands(TQuorvexAppForm *mainWindow) : QObject(mainWindow), m_main(mainWindow)
{
    setObjectName(QStringLiteral("UpdateCommands"));
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
    m_hooks.online = [] { return qx::CheckInternetConnection(); };
    m_hooks.config = [] { return qx::TUpdateConfig::Current(); };
    m_hooks.showNotice = [this](const QString &date, const QString &description) {
        TAutoUpdaterFormViewerForm notice(date, description, m_main);
        notice.exec();
        return notice.Tag;
    };
    // The config hook is read when the window opens, so a replaced hook or a changed setting takes
    // effect here too.
    m_hooks.openUpdates = [this] {
        TUpdateForm form(m_main, m_hooks.config());
        form.exec();
    };
    m_hooks.openAbout = [this] {
        Taboutform about(m_main);
        about.exec();
    };
    mainWindow->installEventFilter(this);
    mainWindow->SetCommand(QStringLiteral("N13"), [this] { N13Click(); });
    mainWindow->SetCommand(QStringLiteral("N9"), [this] { N9Click(); });
    mainWindow->AddCloseStep([this] { FormCloseQuery(); });
}

// A second run after the close step finds m_auto already empty and only stops the timer again.
TUpdateCommands::~TUpdateCommands() { FormCloseQuery(); }

bool TUpdateCommands::eventFilter(QObject *watched, QEvent *event)
{
    // A window gets a Show event each time it reappears; m_shown lets only the first one start the
    // check.
    if (watched == m_main && event->type() == QEvent::Show && !m_shown) {
        m_shown = true;
        FormShow();
    }
    return QObject::eventFilter(watched, event);
}

void TUpdateCommands::FormShow()
{
    const auto *store = qx::TSettingsStore::Instance();
    // The online probe stands last, so it runs only when the setting, the run mode and the absence
    // of an earlier check allow one.
    if (!store || !store->Bool(QStringLiteral("GeneralSittingPage"), QStringLiteral("AutoUpdateCheck")) ||
        qx::PassiveMode() || m_auto || !m_hooks.online())
        return;
    const qx::TUpdateConfig config = m_hooks.config();
    // No key or no server: nothing to ask.
    if (config.server.isEmpty() || config.key.isEmpty())
        return;
    // The callback only keeps the result and starts Timer1, so the modal notice opens from the
    // timer a second later and not inside the worker's callback.
    m_auto = qx::MakeWorker<TAutoCheckUpdater>(this, [this](const QString &date, const QString &description) {
        FUpdateDate = date;
        FUpdateDescription = description;
        Timer1->start();
    }, config);
    m_auto->ProcessCheck();
}

void TUpdateCommands::FormCloseQuery()
{
    // A notice still waiting on the timer must not open over a closing window.
    Timer1->stop();
    if (!m_auto)
        return;
    m_auto->Stop(true);
    if (m_auto->WaitFor(kCheckJoinMs)) {
        m_auto.reset();
        return;
    }
    // Still in its request: it goes by itself once it ends; its result finds no window.
    TAutoCheckUpdater *late = m_auto.release();
    late->SetFreeOnTerminate(true);
    if (late->Ended())
        qx::WorkerDeleter()(late); // it ended just now: the free on its end may have been missed
}

void TUpdateCommands::Timer1Timer()
{
    // The timer repeats, and the notice runs its own event loop; left running, it would open
    // another notice each second.
    Timer1->stop();
    int tag = 0;
    try {
        tag = m_hooks.showNotice(FUpdateDate, FUpdateDescription);
    } catch (...) {
        // A notice that throws counts as declined, and the exception does not leave the timer's
        // slot.
        tag = 0;
    }
    if (tag == 1)
        N13Click();
}

void TUpdateCommands::N13Click() { m_hooks.openUpdates(); }

void TUpdateCommands::N9Click() { m_hooks.openAbout(); }

TUpdateCommands *qx::RegisterUpdateCommands(TQuorvexAppForm *mainWindow)
{
    return mainWindow ? new TUpdateCommands(mainWindow) : nullptr;
}

void qx::TellInterruptedUpdate(QWidget *parent, UpdateRecovery recovered, const QStringList &log)
{
    if (recovered == UpdateRecovery::Nothing)
        return;
    TDefaultMessageBox box(parent);
    box.setbutton(TDefaultMessageBox::mOK);
    switch (recovered) {
    case UpdateRecovery::Completed:
        box.SetText(str::upd_cut_completed.Text());
        box.setsound(TDefaultMessageBox::mInformation);
        break;
    case UpdateRecovery::Undone:
        box.SetText(str::upd_cut_undone.Text());
        box.setsound(TDefaultMessageBox::mWarning);
        break;
    default:
        box.SetText(Format(str::upd_cut_failed, {FormatArg::fromStr(log.join(QLatin1Char('\n')))}));
        box.setsound(TDefaultMessageBox::mError);
        break;
    }
    (void)box.Execute();
}
