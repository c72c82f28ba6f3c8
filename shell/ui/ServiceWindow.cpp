/*
 * Gives service windows their default behaviour and holds the process-wide tables through which
 * the shell finds the makers of windows and dialogs. For a contested key, control passes in two
 * steps: event() sees the ShortcutOverride and asks OwnActionOverWindowKey whether an outside
 * action competes, then the relay it arms triggers the window's own action on the key press that
 * follows. The virtual command methods do nothing by default, so a derived window overrides just
 * those it supports. The registries are plain maps in which an empty function erases an entry, and
 * lookups return an empty function when there is none.
 */
#include "ServiceWindow.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QHash>
#include <QKeyEvent>
#include <QKeySequence>
#include <QPointer>

namespace {

// The key of a key event as a one-key sequence (the keypad flag dropped, as shortcuts ignore it).
QKeySequence keyOf(const QKeyEvent &event)
{
    return QKeySequence(QKeyCombination(event.modifiers() & ~Qt::KeypadModifier, Qt::Key(event.key())));
}

// A disabled or hidden action neither wins a key nor competes for it. All shortcuts of the action
// are compared, not just its primary one.
bool boundTo(const QAction &action, const QKeySequence &key)
{
    return action.isEnabled() && action.isVisible() && action.shortcuts().contains(key);
}

// The walk starts at the object itself, so the window counts as inside itself; a null object gives
// false.
bool inside(const QObject *object, const QObject *window)
{
    for (; object; object = object->parent())
        if (object == window)
            return true;
    return false;
}

} // namespace

// Hands the key press that follows a claimed ShortcutOverride to the window's action before the
// focused widget sees it (an editor would take it as typing or drop it). Watches the application
// only from the claim to that key press.
class TServiceWindow::KeyRelay : public QObject {
public:
    explicit KeyRelay(TServiceWindow *window) : QObject(window), m_window(window) {}
    ~KeyRelay() override { disarm(); }

    void Arm(QAction *action, const QKeySequence &key)
    {
        // Arming again before the key press replaces the earlier claim, while the filter stays
        // installed once.
        m_action = action;
        m_key = key;
        if (!m_armed)
            qApp->installEventFilter(this);
        m_armed = true;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The platform window sees the key press first and hands it to the focused widget.
        if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
            return false;
        // Copied first because disarm() clears m_action. Disarming before the checks means that
        // the first key press sent to a widget ends the claim, whether it matches or not.
        QPointer<QAction> action = m_action;
        const QKeySequence key = m_key;
        disarm();
        if (!action || !inside(watched, m_window))
            return false;
        // The key must be the claimed one, and the action is tested again because it may have been
        // disabled or hidden since the claim.
        if (keyOf(*static_cast<QKeyEvent *>(event)) != key || !boundTo(*action, key))
            return false;
        // The command may run a nested event loop; the filter is already gone by now, and no
        // member is touched afterwards.
        action->trigger();
        return true;
    }

private:
    void disarm()
    {
        // qApp is null once the application object is gone, and then there is no filter left to
        // remove.
        if (m_armed && qApp)
            qApp->removeEventFilter(this);
        m_armed = false;
        m_action = nullptr;
    }

    TServiceWindow *m_window;
    // Turns null by itself if the action is deleted between the claim and the key press.
    QPointer<QAction> m_action;
    QKeySequence m_key;
    bool m_armed = false;
};

TServiceWindow::TServiceWindow(QWidget *parent) : QWidget(parent) {}

bool TServiceWindow::event(QEvent *event)
{
    // Reaches the window when no widget inside it claimed the key for itself.
    if (event->type() == QEvent::ShortcutOverride) {
        auto *keyEvent = static_cast<QKeyEvent *>(event);
        if (QAction *own = qx::OwnActionOverWindowKey(*this, keyOf(*keyEvent))) {
            // Made on the first claim and owned by the window as its child.
            if (!m_keyRelay)
                m_keyRelay = new KeyRelay(this);
            m_keyRelay->Arm(own, keyOf(*keyEvent));
            // Accepting the override makes Qt deliver an ordinary key press instead of matching
            // shortcuts, and that press is what the relay waits for.
            keyEvent->accept();
            return true;
        }
    }
    return QWidget::event(event);
}

void TServiceWindow::SetLoadState(int state)
{
    if (state == m_loadState)
        return;
    // Stored before the signal, so slots that call LoadState() read the new value.
    m_loadState = state;
    emit LoadStateChanged(state);
}

void TServiceWindow::RefreshCommandStates(const QString &) {}

TServiceWindow::TCommandState TServiceWindow::CommandState(const QString &source) const
{
    TCommandState state;
    if (source.isEmpty())
        return state;
    if (const auto *action = m_ownCommands.Action(source)) {
        state = {true, action->isEnabled(), action->isVisible(), action->isChecked(), action->text()};
    } else if (const auto *button = m_ownCommands.Button(source)) {
        // A button in a background tab is not visible on screen, so isHidden() is used: it reports
        // whether the button itself was hidden.
        state = {true, button->isEnabled(), !button->isHidden(), button->isChecked(), button->text()};
    }
    return state;
}

bool TServiceWindow::RunCommand(const QString &, int) { return false; }

void TServiceWindow::BuildSubMenu(const QString &, int, QMenu *) {}

TProxySwitcherList *TServiceWindow::ServiceProxyList() { return nullptr; }

namespace qx {

QAction *OwnActionOverWindowKey(const TServiceWindow &window, const QKeySequence &key)
{
    if (key.isEmpty())
        return nullptr;
    // With several matching actions, the first in the order of actions() is taken.
    QAction *own = nullptr;
    for (QAction *action : window.actions()) {
        const Qt::ShortcutContext context = action->shortcutContext();
        if ((context == Qt::WidgetWithChildrenShortcut || context == Qt::WindowShortcut) && boundTo(*action, key)) {
            own = action;
            break;
        }
    }
    if (!own)
        return nullptr;
    const QWidget *top = window.window();
    // A window shown on its own has no surrounding menu to compete with, so Qt's normal shortcut
    // handling is left to work.
    if (top == &window)
        return nullptr;
    // Only a rival outside the window justifies a claim. Actions parented within it are skipped,
    // otherwise the window's own action would count as its own rival.
    for (const QAction *action : top->findChildren<QAction *>()) {
        const Qt::ShortcutContext context = action->shortcutContext();
        if ((context == Qt::WindowShortcut || context == Qt::ApplicationShortcut) && boundTo(*action, key) &&
            !inside(action, &window))
            return own;
    }
    return nullptr;
}

namespace {
QHash<int, ServiceFactory> &factories()
{
    // Created on first use, so registration does not depend on the order in which static objects
    // are initialised.
    static QHash<int, ServiceFactory> f;
    return f;
}
QHash<QString, CommandFactory> &commandFactories()
{
    static QHash<QString, CommandFactory> f;
    return f;
}
std::function<bool()> &synonimizerGate()
{
    static std::function<bool()> g;
    return g;
}
} // namespace

void RegisterServiceFactory(int type, ServiceFactory factory)
{
    // Registering a type again replaces its earlier maker.
    if (factory)
        factories().insert(type, std::move(factory));
    else
        factories().remove(type);
}

ServiceFactory ServiceFactoryFor(int type) { return factories().value(type); }

void RegisterCommandFactory(const QString &item, CommandFactory factory)
{
    if (factory)
        commandFactories().insert(item, std::move(factory));
    else
        commandFactories().remove(item);
}

CommandFactory CommandFactoryFor(const QString &item) { return commandFactories().value(item); }

QStringList RegisteredCommands()
{
    // QHash returns its keys in no fixed order, hence the sort.
    QStringList items = commandFactories().keys();
    items.sort();
    return items;
}

void RegisterSynonimizerGate(std::function<bool()> gate) { synonimizerGate() = std::move(gate); }

bool SynonimizerMayStart()
{
    const auto &gate = synonimizerGate();
    return gate ? gate() : true;
}

QString RunServiceCommands(TServiceWindow &window, const QStringList &commands)
{
    for (const QString &command : commands) {
        // "Run:3" gives method "Run" with tag 3, and "Run" gives tag 0. Text after the colon that
        // is not a number also gives 0.
        const QString method = command.section(u':', 0, 0);
        const int tag = command.contains(u':') ? command.section(u':', 1).toInt() : 0;
        if (!window.RunCommand(method, tag))
            return method;
    }
    return {};
}

} // namespace qx
