#include "ServiceWindow.h"

#include <QAbstractButton>
#include <QAction>
#include <QHash>

TServiceWindow::TServiceWindow(QWidget *parent) : QWidget(parent) {}

void TServiceWindow::SetLoadState(int state)
{
    if (state == m_loadState)
        return;
    m_loadState = state;
    emit LoadStateChanged(state);
}

void TServiceWindow::RefreshCommandStates(const QString &) {}

TServiceWindow::TCommandState TServiceWindow::CommandState(const QString &source) const
{
    TCommandState state;
    if (source.isEmpty())
        return state;
    if (const auto *action = findChild<QAction *>(source)) {
        state = {true, action->isEnabled(), action->isVisible(), action->isChecked(), action->text()};
    } else if (const auto *button = findChild<QAbstractButton *>(source)) {
        state = {true, button->isEnabled(), !button->isHidden(), button->isChecked(), button->text()};
    }
    return state;
}

bool TServiceWindow::RunCommand(const QString &, int) { return false; }

void TServiceWindow::BuildSubMenu(const QString &, int, QMenu *) {}

TProxySwitcherList *TServiceWindow::ServiceProxyList() { return nullptr; }

namespace qx {

namespace {
QHash<int, ServiceFactory> &factories()
{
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
        const QString method = command.section(u':', 0, 0);
        const int tag = command.contains(u':') ? command.section(u':', 1).toInt() : 0;
        if (!window.RunCommand(method, tag))
            return method;
    }
    return {};
}

} // namespace qx
