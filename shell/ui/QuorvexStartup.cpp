#include "QuorvexStartup.h"

#include "LoadingProgrammForm.h"
#include "OptForm.h"
#include "AppTray.h"
#include "QuorvexAppForm.h"
#include "QuickStartForm.h"
#include "UpdateCommands.h"
#include "foundation/core/DataFolder.h"
#include "foundation/errlog/AppGlobalExceptionLog.h"
#include "foundation/locale/CommonStrings.h"
#include "foundation/threads/TerminationSignals.h"
#include "foundation/locale/FixedWords.h"
#include "foundation/locale/LacaleAppObject.h"
#include "foundation/ui/components/DefaultMessageBox.h"
#include "foundation/ui/components/FileRun.h"
#include "foundation/ui/helpers/WindowPlacement.h"
#include "foundation/ui/locale/SelectFirstStartLanguageForm.h"
#include "foundation/core/DelphiFormat.h"
#include "shell/reports/DocumentOpener.h"
#include "shell/services/CompanionLink.h"
#include "shell/services/DataFolderClaim.h"
#include "shell/services/ShellStrings.h"
#include "shell/services/ModuleObjects.h"
#include "shell/services/PassiveMode.h"
#include "shell/services/PassiveRun.h"
#include "shell/services/ServiceTypes.h"
#include "shell/updates/UpdateInstaller.h"
#include "settings/SettingsStore.h"

#include <QApplication>
#include <QDir>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <QtDebug>

#include <optional>

namespace qx {

namespace {

int fatal(const QString &text)
{
    qx::ShowMessageBox(nullptr, text, TDefaultMessageBox::mError, TDefaultMessageBox::mOK, QStringLiteral("Quorvex"));
    return 1;
}

// Whether this start may run on the data folder. A second start hands its request to the running
// program and ends with 0; one that gets no answer says the folder is in use and ends with 1. A hidden
// run started by the companion asks nobody anything and simply does not run.
std::optional<int> claimDataFolder(TDataFolderLock &lock, bool passive)
{
    if (passive) {
        if (lock.Claim(QString(), 0) == DataFolderClaim::Owner)
            return std::nullopt;
        qWarning() << "the data folder is in use by another copy of the program:" << DataRoot();
        return 0;
    }
    switch (lock.Claim(QString::fromLatin1(words::kAppWindowTitle))) {
    case DataFolderClaim::Owner:
        return std::nullopt;
    case DataFolderClaim::HandedOver:
        return 0;
    case DataFolderClaim::InUse:
        break;
    }
    // Only read here: the language of the message comes from the running program's folder.
    TLacaleAppObject locale(DataPath(QStringLiteral("projects/")));
    SetLacaleAppObject(&locale);
    locale.SetConstantValues();
    const int code = fatal(Format(str::appform_folderinuse, {FormatArg::fromStr(QDir::toNativeSeparators(DataRoot()))}));
    SetLacaleAppObject(nullptr);
    return code;
}

} // namespace

void TellFailedSaves(QWidget *parent)
{
    const QStringList unsaved = TakeFailedSaves();
    if (unsaved.isEmpty())
        return;
    ShowMessageBox(parent, str::quit_not_saved.Text() + QStringLiteral("\n\n") + unsaved.join(QLatin1Char('\n')),
                   TDefaultMessageBox::mError, TDefaultMessageBox::mOK, str::error_box_title);
}

int RunQuorvex(QApplication &app)
{
    // Every window and dialog opens on the screen, whatever place it saved or computed.
    KeepWindowsOnScreen();
    // Reports and documents the program opens: the user hears of a file the desktop cannot open.
    const auto cannotOpen = [](const QString &path) {
        TDefaultMessageBox box(QApplication::activeWindow());
        box.SetText(FileRunFailureText(31, path));
        box.setsound(TDefaultMessageBox::mWarning);
        box.Execute();
    };
    SetDocumentOpener([cannotOpen](const QString &path) {
        return OpenWithDesktop(QUrl::fromLocalFile(path), [cannotOpen, path] { cannotOpen(path); });
    });
    SetDocumentOpenFailure(cannotOpen);
    const bool passive = IsPassiveModeCommandLine(app.arguments());
    QDir().mkpath(DataRoot());
    TDataFolderLock folderLock(DataRoot());
    if (const std::optional<int> code = claimDataFolder(folderLock, passive))
        return *code;

    // An update placement the updater left cut short is completed or undone before anything reads the
    // data folder; what was done is said once the language is known.
    QStringList updateLog;
    const UpdateRecovery recovered = RecoverInterruptedUpdate(DataRoot(), &updateLog);
    for (const QString &line : updateLog)
        qWarning().noquote() << line;

    QString error;
    if (!PrepareDataRoot(&error))
        return fatal(error);
    // From here on fatal signals and uncaught exceptions are recorded in the data folder's log.
    InstallExceptionLog();

    SetPassiveMode(passive);
    const QString projects = DataPath(QStringLiteral("projects/"));
    // A hidden run started by the companion cannot answer a question: it keeps Russian until asked.
    if (!passive)
        SelectFirstStartLanguage(projects);
    TLacaleAppObject locale(projects);
    SetLacaleAppObject(&locale);

    // Said before the splash, which stays on top.
    if (!passive && recovered != UpdateRecovery::Nothing) {
        locale.SetConstantValues();
        TellInterruptedUpdate(nullptr, recovered, updateLog);
    }

    QPointer<TLoadingProgrammForm> splash;
    if (!passive) {
        DoCloseMonitor();
        splash = new TLoadingProgrammForm(DataPath(QStringLiteral("dataparam.ini")));
        splash->show();
        splash->repaint();
        QCoreApplication::processEvents();
    }

    locale.SetConstantValues();

    QString fatalText;
    if (!InitializeModuleObjects(&fatalText)) {
        delete splash;
        SetLacaleAppObject(nullptr);
        return fatal(fatalText);
    }
    QApplication::setApplicationDisplayName(QString());
    app.setApplicationName(QStringLiteral("Quorvex"));
    app.setQuitOnLastWindowClosed(false);

    // The settings live from before the main window (which reads its addresses from them) to the end.
    TSettingsStore settings(DataPath(QStringLiteral("dataparam.ini")));
    TSettingsStore::SetInstance(&settings);
    settings.SetLanguageSuffix(locale.GetLanguagePriffex());
    settings.LoadAll();

    auto *form = new TQuorvexAppForm();
    QObject::connect(form, &TQuorvexAppForm::ShutdownDone, &app, &QCoreApplication::quit, Qt::QueuedConnection);
    QuitOnTerminationSignals(form);
    QObject::connect(form->Timer2, &QTimer::timeout, form, [&splash] { delete splash; });

    RunSettingsSteps();
    // The one settings window, kept to the end: "&Настройки" and the proxy list's quick-add page.
    (void)RegisterSettingsWindow(form);
    // "&Проверить обновления", "&О программе", the start-up check; "&Быстрый старт".
    (void)RegisterUpdateCommands(form);
    RegisterQuickStartWindow();
    if (!passive && settings.Bool(QStringLiteral("GeneralSittingPage"), QStringLiteral("ShowQuickStartP")))
        form->OpenService(kServiceQuickStart);

    if (passive) {
        if (const TPassiveRunHook *run = PassiveRun(); run && run->createAndShow)
            run->createAndShow();
        SendToMonitor(QString::fromLatin1(words::kAppInitMonitor));
        // Nothing to run: the end of the run comes at once, so no hidden process stays behind.
        if (!PassiveRun())
            form->PassiveRunFinished(QString());
    } else {
        form->show();
    }
    // A data folder that takes no writes (a full disk, a read-only file system): the program runs, and
    // says once, over its window, that nothing will be saved.
    if (const int err = DataRootWriteError()) {
        const QString text = DataFolderReadOnlyText(QDir::toNativeSeparators(DataRoot()), err);
        qWarning().noquote() << text;
        if (!passive)
            QTimer::singleShot(0, form, [form, text] {
                ShowMessageBox(form, text, TDefaultMessageBox::mWarning, TDefaultMessageBox::mOK,
                               str::appform_folderreadonly_title);
            });
    }

    const int code = app.exec();

    delete form;
    delete splash;
    DrainWorkerThreads();
    FreeModuleObjects();
    // What the session could not save on its way out, said once; a hidden run has nobody to tell.
    if (passive) {
        for (const QString &unsaved : TakeFailedSaves())
            qWarning().noquote() << unsaved;
    } else {
        TellFailedSaves(nullptr);
    }
    TSettingsStore::SetInstance(nullptr);
    SetLacaleAppObject(nullptr);
    return code;
}

} // namespace qx
