#pragma once
// The back-link checker "Проверка установленной ссылки на сайт": a modal window over the page model
// (qx::BackLinkPageModel) with the link text, the templates, the options and the runs. The main menu's
// item "N151" opens it (RegisterBackLinkChecker).
#include "audits/backlink/BackLinkPageModel.h"
#include "foundation/ui/helpers/CommandTable.h"

#include <QDialog>
#include <functional>
#include <memory>
#include <vector>

class QAction;
class QActionGroup;
class QComboBox;
class QLabel;
class QMenu;
class QMenuBar;
class QPlainTextEdit;
class QPushButton;
class QToolBar;
class QTreeView;
class TProxySwitcherList;
class TThreadsListAction;

class TCheckLinkSetOnURLForm : public QDialog {
    Q_OBJECT
public:
    // What the window asks of the user and the desktop; tests and the driver replace them.
    struct THooks {
        // A message; `question`: OK and Cancel, answers true for OK.
        std::function<bool(const QString &text, bool question)> message;
        std::function<QString()> openFile;                     // the add-from-file dialog
        std::function<bool(const QString &address)> openAddress; // GoToWebPage
        std::function<void()> help;                            // the main help command
        // The run window is up (tests drive it); none by default.
        std::function<void(QDialog *runWindow)> runShown;
    };

    // `folder`: the checker's folder (projects/moreut/blinkcheck/ when empty); `listFolder` for the
    // add-pages defaults and the proxy list (projects/list/ when empty).
    explicit TCheckLinkSetOnURLForm(QWidget *parent = nullptr, const QString &folder = QString(),
                                    const QString &listFolder = QString());
    ~TCheckLinkSetOnURLForm() override;

    THooks &Hooks() { return m_hooks; }
    qx::BackLinkPageModel &Model() const { return *m_model; }
    const qx::BackLinkOptions &Options() const { return m_options; }
    int GetThreadsCount() const;
    QStringList PanelTexts() const;
    QList<int> SelectedRows() const;
    void SelectRows(const QList<int> &rows);
    QString FolderPath() const { return m_folder; }
    // The window's own command of that item name ("N16", "P1", "Thread5", "ToolButton_N16" ...).
    QAction *Command(const QString &name) const { return m_commands.Action(name); }

    // The commands, by their menu items.
    void UpdateButtonState();
    void N1Click();  // new workspace
    void N2Click();  // add pages from a file
    void N19Click(); // add pages
    void N16Click(bool selectedOnly); // check
    void N45Click(); // save list
    void N29Click(); // change rules
    void N3Click();  // save template
    void LoadSelectedTemplate();
    void DeleteTemplate(int index);
    void DeleteSelected();
    void ClearAll();
    void SelectFound();
    void InvertSelection();
    void ResetStatus(bool all);
    void CopyAddress();
    void OpenInBrowser();
    void ViewRobots();
    void ViewSource();
    void FindLink();
    void ShowProxySettings();
    // Rebuilds a column menu (caption, check mark = visible; column 0 disabled).
    void FillColumnMenu(QMenu *menu);

    QMenuBar *MainMenu1;
    QToolBar *ToolBar1;
    QComboBox *ComboBox1; // templates
    QPushButton *Button1; // load the selected template
    QLabel *Label1;
    QPlainTextEdit *Memo1; // the link text
    QTreeView *uList;
    QMenu *PopupMenu1;
    QMenu *HeaderMenu;
    QList<QLabel *> StatusPanels;

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;

private:
    QAction *addCommand(QMenu *menu, const char *name, const QString &caption, const QString &shortcut,
                        std::function<void()> run);
    void guard(QAction *action, std::function<void()> run);
    void buildMenus();
    void loadTemplates();
    void restoreHeader();
    void saveState();
    void updateCounts();
    bool ask(const QString &text);
    void tell(const QString &text);
    void showViewer(const QString &title, const QString &text, qsizetype selStart = -1, qsizetype selLength = 0);
    QString linkText() const;
    TBackLinkCheckListItem *focusedPage() const;
    void applyOptionsToMenus();
    void readOptionsFromMenus();

    THooks m_hooks;
    qx::CommandTable m_commands; // every action the window made
    QString m_folder;
    QString m_listFolder;
    qx::BackLinkPageModel *m_model;
    qx::BackLinkOptions m_options;
    std::vector<std::unique_ptr<TBackLinkCheckTemplate>> m_templates;
    std::unique_ptr<TProxySwitcherList> m_proxyList;
    QString m_pendingFile;
    QByteArray m_designHeader;
    QActionGroup *m_threadsGroup = nullptr;
    QList<QAction *> m_threadActions;
    bool m_saved = false;
};

namespace qx {
// Registers the checker as the main menu's "N151" (the quick-start link too).
void RegisterBackLinkChecker();
} // namespace qx
