/*
 * Builds the menus once from the tables and keeps every action by its item name; opening a group
 * then recomputes the states of its rows for the active service window. Rows are worked through in
 * table order, because a row may take its state from an earlier one or need a refresh step run
 * first. Command clicks are bound afresh at each opening, while option items are connected once in
 * the constructor and keep their value in the shared options. The main window's language texts are
 * put back last, over captions copied from the service window.
 */
#include "ServiceMenuGroups.h"

#include "ServiceWindow.h"
#include "foundation/locale/LacaleAppObject.h"
#include "foundation/ui/locale/FormLanguage.h"
#include "shell/services/ShellServices.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>

using namespace qx::menus;

namespace {

// Maps an item name to its flag, or null when there are no options or the item has none. N149 and
// N150 share one flag as two opposite choices: N150 shows it as it is and N149 inverted, which
// callers have to do themselves.
std::atomic<bool> *optionOf(qx::TServiceMenuOptions *o, const QString &item)
{
    if (!o)
        return nullptr;
    if (item == u"N33")
        return &o->N33;
    if (item == u"N34")
        return &o->N34;
    if (item == u"N150" || item == u"N149")
        return &o->N150;
    if (item == u"N183")
        return &o->N183;
    if (item == u"URL13")
        return &o->URL13;
    return nullptr;
}

} // namespace

// Inserting each group before the same anchor puts them in the bar in table order. Item names are
// keys over all groups, so a name used twice would lose its first action from m_items.
TServiceMenuGroups::TServiceMenuGroups(QMenuBar *bar, QAction *anchor, std::function<TServiceWindow *()> activeWindow,
                                       qx::TServiceMenuOptions *options, QObject *parent)
    : QObject(parent), m_bar(bar), m_activeWindow(std::move(activeWindow)), m_options(options)
{
    for (const Group &g : Groups()) {
        const QString groupName = QString::fromLatin1(g.item);
        auto *menu = new QMenu(QString::fromUtf16(g.caption), bar);
        menu->setObjectName(groupName);
        bar->insertMenu(anchor, menu);
        menu->menuAction()->setVisible(false);
        m_groups.insert(groupName, menu);
        // Sub-menus are shared within one group only, keyed by their caption; the first row that
        // names one creates it at that place in the menu.
        QHash<QString, QMenu *> parents;
        QActionGroup *radio = nullptr;
        for (const Row &r : g.rows) {
            QMenu *host = menu;
            if (r.parent) {
                const QString p = QString::fromUtf8(r.parent);
                if (!parents.contains(p)) {
                    // Named so that the window's language section can reach it: "N69Sub1".
                    QMenu *sub = menu->addMenu(p);
                    sub->setObjectName(groupName + QStringLiteral("Sub%1").arg(parents.size() + 1));
                    parents.insert(p, sub);
                }
                host = parents.value(p);
            }
            const QString name = QString::fromLatin1(r.item);
            QAction *action = nullptr;
            // A built row is represented by its sub-menu's own action, so the enabling rules treat
            // it like a plain item.
            if (r.builder) {
                QMenu *sub = host->addMenu(QString::fromUtf16(r.caption));
                sub->setObjectName(name);
                m_subMenus.insert(name, sub);
                action = sub->menuAction();
            } else {
                action = host->addAction(QString::fromUtf16(r.caption));
            }
            action->setObjectName(name);
            action->setVisible(!r.hidden);
            if (r.rule == Rule::Option) {
                action->setCheckable(true);
                if (std::atomic<bool> *opt = optionOf(m_options, name))
                    action->setChecked(name == u"N149" ? !opt->load() : opt->load());
                // The two alignment items form an exclusive group, so checking one unchecks the
                // other.
                if (name == u"N149" || name == u"N150") {
                    if (!radio)
                        radio = new QActionGroup(menu);
                    radio->addAction(action);
                }
                // `triggered` fires on a user's choice but not on setChecked, so refreshing the
                // check marks never runs the option. The row is captured by reference, which holds
                // because the tables live until the program ends.
                connect(action, &QAction::triggered, this, [this, &r, action] { runOption(r, action); });
            }
            m_items.insert(name, action);
        }
        connect(menu, &QMenu::aboutToShow, this, [this, groupName] { OpenGroup(groupName); });
    }
}

// Any other active type hides all these groups. A group whose type is not in this list would stay
// hidden, as the constructor left it.
void TServiceMenuGroups::UpdateVisibility(int activeType)
{
    for (int type : {2, 7, 8, 9, 4, 10, 11})
        updateType(type, activeType);
}

void TServiceMenuGroups::updateType(int type, int activeType)
{
    for (const Group &g : Groups())
        if (g.type == type)
            m_groups.value(QString::fromLatin1(g.item))->menuAction()->setVisible(activeType == type);
}

// Qt has already switched the check mark when this runs. The flag is stored first, so the window's
// method finds the new value; choosing N149 stores false. A row without a method, such as N183,
// only stores its flag.
void TServiceMenuGroups::runOption(const Row &row, QAction *action)
{
    const QString name = QString::fromLatin1(row.item);
    if (std::atomic<bool> *opt = optionOf(m_options, name))
        opt->store(name == u"N149" ? !action->isChecked() : action->isChecked());
    TServiceWindow *window = m_activeWindow ? m_activeWindow() : nullptr;
    if (row.method && window)
        (void)window->RunCommand(QString::fromLatin1(row.method), row.tag);
}

void TServiceMenuGroups::OpenGroup(const QString &groupItem)
{
    const Group *g = FindGroup(groupItem.toLatin1().constData());
    QMenu *menu = m_groups.value(groupItem);
    if (!g || !menu)
        return;
    TServiceWindow *window = m_activeWindow ? m_activeWindow() : nullptr;
    // The load state matters only for groups marked `loaded`; the others open while the window is
    // still loading and leave that test to their rows.
    if (!window || window->ServiceType() != g->type || (g->loaded && window->LoadState() != TServiceWindow::Loaded)) {
        for (QAction *a : menu->actions())
            a->setEnabled(false);
        return;
    }
    if (g->refreshStep)
        window->RefreshCommandStates(QString::fromLatin1(g->refreshStep));
    // The window can be closed between opening the menu and a later click; the guarded pointer
    // then turns null and the click does nothing.
    QPointer<TServiceWindow> target(window);
    QStringList copied;
    // What each row worked out: a hidden item reads as disabled (Qt disables invisible actions), yet
    // the items that follow it go by its rule.
    QHash<QString, bool> worked;
    for (const Row &r : g->rows) {
        // Runs in the middle of the loop on purpose: this row and those after it read the
        // refreshed states.
        if (r.stepBefore)
            window->RefreshCommandStates(QString::fromLatin1(r.stepBefore));
        const QString name = QString::fromLatin1(r.item);
        QAction *action = m_items.value(name);
        const QString source = r.source ? QString::fromLatin1(r.source) : QString();
        if (QMenu *sub = m_subMenus.value(name)) {
            // Emptied first, or each opening would add the entries again. It is filled before the
            // rules run because SubMenuNotEmpty tests the result.
            sub->clear();
            window->BuildSubMenu(QString::fromLatin1(r.builder), r.mode, sub);
        }
        bool enabled = action->isEnabled();
        switch (r.rule) {
        case Rule::Loaded: enabled = window->LoadState() == TServiceWindow::Loaded; break;
        case Rule::Always:
        case Rule::Option: enabled = true; break;
        case Rule::Source: enabled = window->CommandState(source).enabled; break;
        case Rule::SourceVisible: enabled = window->CommandState(source).visible; break;
        // The value worked out in this opening wins over the action's own state. The fallback is
        // evaluated in either case, so the source has to name an existing item of the tables.
        case Rule::AsItem: enabled = worked.value(source, m_items.value(source)->isEnabled()); break;
        // N182 uses this to follow the check mark of N183, which stands above it and has just been
        // refreshed.
        case Rule::ItemChecked: enabled = m_items.value(source)->isChecked(); break;
        case Rule::SubMenuNotEmpty: enabled = !m_subMenus.value(name)->isEmpty(); break;
        case Rule::Unchanged: break;
        case Rule::CopyAction: {
            const TServiceWindow::TCommandState state = window->CommandState(source);
            enabled = state.enabled;
            if (!state.caption.isEmpty()) {
                action->setText(state.caption);
                copied << name;
            }
            break;
        }
        }
        action->setEnabled(enabled);
        worked.insert(name, enabled);
        // Option rows already have their connection from the constructor; binding them here too
        // would run the window's method twice per click.
        if (r.rule == Rule::Option) {
            if (std::atomic<bool> *opt = optionOf(m_options, name))
                action->setChecked(name == u"N149" ? !opt->load() : opt->load());
            continue;
        }
        if (!r.method)
            continue;
        // Drops the binding of the previous opening; otherwise one click would run the command
        // once for each time the group was opened. On the first opening there is none, and
        // disconnecting an empty connection does nothing.
        QObject::disconnect(m_bindings.take(name));
        if (enabled || r.rule == Rule::Unchanged) {
            const QString method = QString::fromLatin1(r.method);
            const int tag = r.tag;
            m_bindings.insert(name, connect(action, &QAction::triggered, this, [target, method, tag] {
                                  if (target)
                                      (void)target->RunCommand(method, tag);
                              }));
        }
    }
    applyLanguage(menu, copied);
}

// The main window's language section names these items by their component names ("N205.Caption");
// where it holds a text for an item whose caption was just copied from the service window, the
// section's text stands, so the English interface never falls back to a Russian caption. Items the
// section leaves out keep the window's caption.
void TServiceMenuGroups::applyLanguage(QMenu *groupMenu, const QStringList &items) const
{
    const TLacaleAppObject *locale = ::LacaleAppObject();
    if (items.isEmpty() || !locale || !m_bar)
        return;
    // The section is looked up by the object name of the top-level window that holds the menu bar.
    const auto texts = locale->FormTexts(locale->FormSectionName(m_bar->window()->objectName()));
    for (const auto &[key, value] : texts)
        if (items.contains(key.section(u'.', 0, 0)))
            (void)qx::SetPropertyItem(groupMenu, key, value);
}
