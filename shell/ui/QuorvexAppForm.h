#pragma once
// The main window: every service is a tab of its multi-document area (at most one window a service,
// numbered from FServiceCounter), listed in "&Окна" as "tab_menu_<n>". It is the program's
// TShellServices and its load status strip, owns the tray, the background-error notice, the message
// receiver the companion monitor program talks to ("TQuorvexAppForm_Hwnd"), and the one shutdown
// routine every way out runs through (close box, "&Выход", the tray's exit, the end of a passive run).
#include "foundation/ui/helpers/CommandTable.h"
#include "shell/services/ShellServices.h"
#include "shell/services/SitemapCleanup.h"
#include "shell/services/WebAddresses.h"

#include <QHash>
#include <QMainWindow>
#include <QPointer>
#include <functional>
#include <memory>

class QAction;
class QActionGroup;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QProgressBar;
class QTimer;
class QToolButton;
class TMessagesResiver;
class TServiceMenuGroups;
class TServiceWindow;

namespace qx {
class ClickLabel;
class TAppTray;
}

class TQuorvexAppForm : public QMainWindow, public qx::TShellServices, public qx::TLoadStatusSink {
    Q_OBJECT
public:
    // What the window asks of the desktop and the user; tests replace them.
    struct THooks {
        std::function<bool(const QString &address)> openAddress;             // default: the desktop
        std::function<void(const QString &text)> notify;                      // default: a message box
        std::function<qx::CleanupAnswer(const QString &question)> askCleanup; // default: Yes/No/Cancel box
        std::function<void()> closePause;          // between two service windows at shutdown; default 300 ms
        std::function<bool(const QString &program, const QStringList &args)> launch; // the companion program
    };

    // `tray` null: the desktop's tray.
    explicit TQuorvexAppForm(std::unique_ptr<qx::TAppTray> tray = nullptr, QWidget *parent = nullptr);
    ~TQuorvexAppForm() override;

    THooks &Hooks() { return m_hooks; }

    // The program's quit, whatever asks for it (Exit, Ctrl+Q, closing this window, the tray's Exit, the quit
    // keys of a run's progress window, a termination signal): with runs going, one question names them
    // (none when `ask` is false); they are stopped, the windows open over this one are let finish (a run's
    // progress window once its run has stopped; questions and dialogs cancelled), then this window closes
    // as it always does.
    void RequestQuit(bool ask);
    bool Quitting() const { return m_quitting; }

    // TShellServices
    bool GoToWebPage(const QString &address) override;
    void N16Click() override;
    void UpdateAllMenuWindow() override;
    int GetActiveFormType() const override;
    QObject *OpenService(int type) override;
    QString FAppPath() const override { return m_appPath; }
    qx::TLoadStatusSink *LoadStatus() override { return this; }
    void PassiveRunFinished(const QString &errorText) override;
    bool RunMenuCommand(const QString &item) override;
    bool MenuCommandAvailable(const QString &item) const override;

    // TLoadStatusSink
    void Begin(const QString &text, int max, std::function<void()> stop) override;
    void Progress(const QString &text, int position) override;
    void End(const QString &text) override;

    // The commands of the main menu and the tray's menu, by their item names ("N28", "N100" ...).
    QAction *MenuCommand(const QString &item) const { return m_menuCommands.Action(item); }

    // Service windows.
    TServiceWindow *ServiceWindow(int type) const;
    int64_t ServiceCounter() const { return FServiceCounter; }
    // The service menu groups go before this item ("&Окна").
    QAction *ServiceGroupsAnchor() const;
    void CloseAllOpenedServices();

    // Placement in [MainForm] of dataparam.ini.
    void LoadFormPosition();
    void SaveFormPosition();

    // Tray and background errors.
    void MinimizeToTray();
    // Shown (from the tray or minimised), raised and activated: a second start handed over to this one.
    void ShowAndRaise();
    void N100Click();
    void ErrorsLogScanerTimer();
    void N4Click();
    void N103Click();
    void N17Click();
    void N18Click(int language);
    void Messager1GetStringMessage(const QString &text);
    void ExitTmerDataTimer();

    // Runs at the start of the close (the update checker's stop ...).
    void AddCloseStep(std::function<void()> step) { m_closeSteps.push_back(std::move(step)); }
    // A command of the menus that opens a modal window ("N28", "N39", "N9", "N13", "N127", "N151").
    void SetCommand(const QString &item, std::function<void()> run);
    QString PassiveErrorText() const { return FPassiveErrorText; }

    QMdiArea *MDInavigate;
    QWidget *Panel1;
    QLabel *allstatuslabel;
    QProgressBar *allstatusprogress;
    qx::ClickLabel *allstoplabel;
    TServiceMenuGroups *ServiceMenus = nullptr; // the service menu groups before "&Окна"
    QMenu *N2;         // "&Окна"
    QMenu *viewMenu;   // "&Вид"
    QAction *N4;       // the error viewer
    QMenu *N17;        // "&Язык интерфейса"
    QAction *N18;      // "&Русский"
    QAction *English1;
    QActionGroup *winmenuGroup;
    QTimer *Timer2;    // the splash's end
    QTimer *ErrorsLogScaner;
    QTimer *ExitTmerData;
    TMessagesResiver *Messager1;
    QMenu *TAppIconMenu;
    qx::TAppTray *TAppIcon;

signals:
    // The active service changed (or the last one went): the service menu groups follow it.
    void ServiceMenusChanged(int activeType);
    // The shutdown routine finished; the program's loop ends.
    void ShutdownDone();

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    struct Record {
        // Held as a QObject: the record outlives the sub-window's own destructor (it goes in its
        // destroyed signal), and a QPointer of the derived type would cast the half-destroyed object.
        QPointer<QObject> subObject;
        QMdiSubWindow *sub() const;
        QPointer<TServiceWindow> window;
        int64_t number = 0;
        QAction *entry = nullptr;
    };
    void buildMenus();
    void buildStatusStrip();
    void buildTabCommands(QWidget *bar);
    QAction *addCommand(QMenu *menu, const char *name, const QString &caption, std::function<void()> run);
    QAction *addLink(QMenu *menu, const char *name, const QString &caption, const QString &address);
    void runCommand(const QString &item);
    void UndateWinMenu();
    void SelectTab(QAction *entry);
    void CloseOpenService(const QObject *sub);
    void FormCloseQuery();
    void showTabList();
    void updateQuitKeys();
    void quitStep();

    THooks m_hooks;
    std::unique_ptr<qx::TAppTray> m_tray;
    qx::CommandTable m_menuCommands; // every item addCommand made
    QToolButton *m_tabList = nullptr;
    QHash<QString, std::function<void()>> m_commands;
    std::vector<std::function<void()>> m_closeSteps;
    std::vector<Record> m_records;
    std::function<void()> m_stop;
    qx::TWebAddresses m_addresses;
    QString m_appPath;
    QString FPassiveErrorText;
    int64_t FServiceCounter = 0;
    QPointer<TServiceWindow> FLastService;
    // A service opened while this window was not active (after a modal window of its start check): the
    // tab area takes no activation then, so it comes to the front once this window is active again.
    QPointer<QObject> m_toFront;
    bool m_closed = false;
    bool m_quitting = false;    // a quit was answered (or signalled): the runs were told to stop
    QTimer *m_quitTimer = nullptr; // waits for the windows over this one to close
    bool m_maximiseOnShow = false;
    QAction *m_quit = nullptr;
};
