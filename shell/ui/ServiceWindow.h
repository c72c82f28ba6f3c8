#pragma once
// The service-window interface: every service (sitemap, monitors, analyses, text tools ...) is one
// TServiceWindow shown as a tab of the main window. The main window keeps at most one window of each
// type, numbers them, lists them in "&Окна", and points its service menu groups at the active one
// through the command methods below. A window saves its data in its destructor: the shutdown deletes
// windows directly, without asking them to close.
//
// A service registers its window's maker from the program's entry (app/main.cpp):
//
//   qx::RegisterServiceFactory(qx::kServiceParamsMonitor, [] { return new TMonitorFullAnalizURLForm; });
//
// The shell never links a service; a type without a maker opens nothing.
//
// Modal tools that a main-menu command opens register their maker under the command's item name the
// same way; the main window makes the dialog under the busy cursor, shows it modally and frees it:
//
//   qx::RegisterCommandFactory(QStringLiteral("N151"), [](QWidget *owner) { return new TCheckLinkSetOnURLForm(owner); });
//
// Keys: a window's own action (one added to the window with QWidget::addAction, in the
// WidgetWithChildrenShortcut or WindowShortcut context) whose key the main window's menu also binds
// wins while the focus is inside the window: the window claims the key's ShortcutOverride and
// triggers its action on the key press. Elsewhere in the main window the menu keeps the key. Without
// this rule Qt finds two live shortcuts, reports "Ambiguous shortcut overload" and runs neither.
#include "foundation/ui/helpers/CommandTable.h"
#include "shell/services/ServiceTypes.h"

#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>

class QAction;
class QDialog;
class QKeySequence;
class QMenu;
class TProxySwitcherList;

class TServiceWindow : public QWidget {
    Q_OBJECT
public:
    enum LoadStates { Loading = 1, Loaded = 2 };

    explicit TServiceWindow(QWidget *parent = nullptr);

    // The type code (1 .. 11 of qx::ServiceType).
    virtual int ServiceType() const = 0;

    // 1 while the window's loader runs, 2 when it finished without error (2 for a window without one).
    int LoadState() const { return m_loadState; }
    void SetLoadState(int state);

    // The menu groups' hooks, by the names the groups use. `step` names the moment ("UpdateButtonState",
    // "PopupMenu2Popup" ...) at which the window recomputes its own items' states.
    virtual void RefreshCommandStates(const QString &step);
    struct TCommandState {
        bool known = false; // false: the window has no item of that name
        bool enabled = false;
        bool visible = false;
        bool checked = false;
        QString caption;
    };
    // The state of the window's own item or action `source`. By default the action or button the window
    // holds under that name (HoldCommand).
    virtual TCommandState CommandState(const QString &source) const;
    // Runs the window's command `method` with the sender's `tag`; false when the window has no such command.
    virtual bool RunCommand(const QString &method, int tag);
    // Fills `menu` with the sub-menu `builder` makes (the proxy menus ...) in `mode`.
    virtual void BuildSubMenu(const QString &builder, int mode, QMenu *menu);
    // The window's own proxy list (null when it has none).
    virtual TProxySwitcherList *ServiceProxyList();

    // The actions and buttons the window holds as its own commands, by name.
    const qx::CommandTable &OwnCommands() const { return m_ownCommands; }
    QAction *OwnAction(const QString &name) const { return m_ownCommands.Action(name); }

signals:
    void LoadStateChanged(int state);

protected:
    bool event(QEvent *event) override;
    // Holds `item` as the window's own command `name` (default: its object name), where the window makes
    // it; the menu groups, the window itself and the console drivers reach it so.
    template <class Item>
    Item *HoldCommand(Item *item)
    {
        return m_ownCommands.Hold(item);
    }
    template <class Item>
    Item *HoldCommand(const QString &name, Item *item)
    {
        return m_ownCommands.Hold(name, item);
    }

private:
    class KeyRelay;
    qx::CommandTable m_ownCommands;
    int m_loadState = Loaded;
    KeyRelay *m_keyRelay = nullptr;
};

namespace qx {

using ServiceFactory = std::function<TServiceWindow *()>;
// Registers (or, with an empty function, removes) the maker of a service type's window.
void RegisterServiceFactory(int type, ServiceFactory factory);
// The maker of a type; empty when none is registered.
ServiceFactory ServiceFactoryFor(int type);

// The enabled action of `window` bound to `key` when an enabled action outside it, live in the whole
// top-level window (the main menu's), is bound to the same key; else null. See "Keys" above.
QAction *OwnActionOverWindowKey(const TServiceWindow &window, const QKeySequence &key);

using CommandFactory = std::function<QDialog *(QWidget *owner)>;
// Registers (or, with an empty function, removes) the maker of the modal window of a menu item
// ("N151" ...).
void RegisterCommandFactory(const QString &item, CommandFactory factory);
// The maker of an item; empty when none is registered.
CommandFactory CommandFactoryFor(const QString &item);
// The items that have a maker, sorted.
QStringList RegisteredCommands();

// Whether the synonymizer may start (its files are there or were fetched); true until that service
// registers its check.
void RegisterSynonimizerGate(std::function<bool()> gate);
bool SynonimizerMayStart();

// Runs the commands "METHOD" or "METHOD:TAG" on `window` in order through its RunCommand (each returns
// once its modal windows closed); stops at the first method the window does not know and returns it,
// else an empty string. The tools that drive a window from the command line use it.
QString RunServiceCommands(TServiceWindow &window, const QStringList &commands);

} // namespace qx
