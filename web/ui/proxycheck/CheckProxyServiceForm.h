#pragma once
// The proxy checker window "Проверка прокси серверов": a working list of proxies, checked one at a time
// (quick check) or in runs through the check-run dialog, with results, copies, saves and options. A thin
// view over qx::ProxyCheckerController.
#include "web/proxy/ProxyWindowHooks.h"
#include "web/proxycheck/ProxyCheckerController.h"

#include <QDialog>
#include <QHash>
#include <QItemSelectionModel>
#include <functional>
#include <memory>

class QAction;
class QLabel;
class QMenu;
class QTimer;
class QTreeView;

class TCheckProxyServiceForm : public QDialog {
    Q_OBJECT
public:
    explicit TCheckProxyServiceForm(QWidget *parent = nullptr);
    ~TCheckProxyServiceForm() override;

    qx::ProxyCheckerController &Controller() { return *m_controller; }
    // Adds a proxy row (host and port rules of the controller); false when nothing was added.
    bool AddServer(const QString &host, const QString &port, const QString &user, const QString &pass, int type);
    // Adds many in one step; how many were added.
    int AddServers(const QVector<qx::ProxyCheckEntry> &proxies);
    int GetTimeOutCheck() const { return m_controller->Delay(); }
    void SetCheckOptions() { m_controller->SetCheckOptions(); }
    void SetAutoCheck(bool on) { m_controller->FAutoCheck = on; }

    QVector<int> SelectedRows() const;
    int FocusedRow() const;
    void UpdateEnabling();
    void UpdateCounts();
    QString HeaderFile() const { return m_headerFile; }
    // The action of a menu command by its object name ("CheckAll", "QuickCheck", ...).
    QAction *Command(const QString &name) const { return m_actions.value(name); }

    // Runs the check-run dialog over all rows (tag 0) or the selected ones (tag 1).
    void CheckRun(int tag);
    void QuickCheck();

    QTreeView *uList;
    QLabel *st[4];
    QMenu *PopupMenu1, *headMenu, *ColumnsMenu;
    QTimer *Timer1;

    // Settings page and help, when the program registered them.
    static void SetOptionsPageHook(std::function<void()> hook);
    static void SetHelpHook(std::function<void()> hook);

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;

private:
    QAction *addCommand(QMenu *menu, const QString &name, const QString &caption, const QKeySequence &key,
                        std::function<void()> run, int tag = 0);
    void buildMenus(QWidget *menuHost);
    void fillColumnMenu(QMenu *menu);
    void addProxies(const QString &file);
    void editFocused();
    void deleteSelected();
    void clearList();
    void selectRows(const QVector<int> &rows);
    // Selects the rows (added to the selection, or in its place) in one step and focuses the last.
    void markRows(const QVector<int> &rows, QItemSelectionModel::SelectionFlags how);
    void copy(int tag);
    void save(int tag);
    void loadSettings();
    void saveSettings();
    void afterCommand();

    std::unique_ptr<qx::ProxyCheckerController> m_controller;
    QHash<QString, QAction *> m_actions;
    QString m_headerFile;
    bool m_saved = false;
};

// Shows the window modally over these proxies, checking them all a second after it shows when `autoCheck`.
void ShowCheckProxyServiceForm(const QVector<qx::ProxyCheckEntry> &proxies = {}, bool autoCheck = false);

namespace qx {
// Makes the proxy list window's "Проверить сервера списка" open this window; the program calls it once.
void RegisterProxyCheckerWindow();
// The checker window and its run dialog in the catalog of windows a test can open.
void RegisterProxyCheckerWindowsInCatalog();
} // namespace qx
