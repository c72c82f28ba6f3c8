// The service menu groups over fake service windows that record every command and sub-menu.
#include "shell/services/ShellServices.h"
#include "shell/ui/ServiceMenuGroups.h"
#include "shell/ui/ServiceWindow.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <gtest/gtest.h>

namespace {

// Plays the active service window behind the menus. What the menu groups ask is answered from
// lists a test can change at any moment, and what they order is written down: refreshes and
// sub-menu builds in log, commands in commands.
class FakeWindow : public TServiceWindow {
public:
    explicit FakeWindow(int type) : m_type(type) {}
    int ServiceType() const override { return m_type; }
    void RefreshCommandStates(const QString &step) override { log << "refresh " + step; }
    // A source counts as enabled and visible when its name is in enabledSources. It is reported as
    // known in either case, and its caption is blank unless the test gave one.
    TCommandState CommandState(const QString &source) const override
    {
        TCommandState s;
        s.known = true;
        s.enabled = enabledSources.contains(source);
        s.visible = s.enabled;
        s.caption = captions.value(source);
        return s;
    }
    bool RunCommand(const QString &method, int tag) override
    {
        // Stored as method, space and tag, for example "UpdateB2Click -1", so one string checks
        // both.
        commands << method + " " + QString::number(tag);
        return true;
    }
    void BuildSubMenu(const QString &builder, int mode, QMenu *menu) override
    {
        log << QStringLiteral("build %1 %2").arg(builder).arg(mode);
        // Actions are added without clearing the menu first. Emptying it is left to the caller,
        // which the test of the section sub-menus depends on.
        for (const QString &s : sections)
            menu->addAction(s);
    }

    QStringList log, commands, enabledSources, sections;
    QHash<QString, QString> captions;

private:
    int m_type;
};

class ServiceMenus : public ::testing::Test {
protected:
    // Stores the pointer without owning it. The menus ask for the window through a lambda that
    // reads active at each call, so a test can switch windows after the menus are built.
    void use(FakeWindow *w) { active = w; }

    // The declaration order matters: bar must exist before anchor, and both before menus, which
    // receives them in its constructor.
    QMenuBar bar;
    QAction *anchor = bar.addMenu(QStringLiteral("&Окна"))->menuAction();
    FakeWindow *active = nullptr;
    qx::TServiceMenuOptions options;
    TServiceMenuGroups menus{&bar, anchor, [this] { return static_cast<TServiceWindow *>(active); }, &options};
};

TEST_F(ServiceMenus, GroupsInMenuBarOrderAndVisibleForTheirType)
{
    // The windows menu of the fixture has no object name and is skipped, so order holds just the
    // service groups.
    QStringList order;
    for (QAction *a : bar.actions())
        if (a->menu() && !a->menu()->objectName().isEmpty())
            order << a->menu()->objectName();
    EXPECT_EQ(order, (QStringList{"N32", "N58", "N51", "N60", "N65", "N69", "N91", "N93", "N105", "N110", "N42",
                                  "N153", "URL6", "N163", "N173", "N204", "N199", "N227", "URL15", "N240"}));
    // The twenty groups are spread over seven types, and no group belongs to two of them.
    const QHash<int, QStringList> byType{{2, {"N32"}},
                                         {7, {"N58", "N51", "N60", "N65", "N69"}},
                                         {8, {"N91", "N93", "N105", "N110", "N42"}},
                                         {9, {"N153", "URL6", "N163"}},
                                         {4, {"N173"}},
                                         {10, {"N204", "N199"}},
                                         {11, {"N227", "URL15", "N240"}}};
    // Types such as 0, 1 or 3 are missing from the table. value() then gives an empty list, so all
    // groups must be hidden for them.
    for (int type = 0; type < 12; ++type) {
        menus.UpdateVisibility(type);
        for (const QString &g : order)
            EXPECT_EQ(menus.GroupMenu(g)->menuAction()->isVisible(), byType.value(type).contains(g)) << type << g.toStdString();
    }
}

TEST_F(ServiceMenus, RunItemsFollowTheLoadStateAndDeliverTheirTags)
{
    FakeWindow monitor(7);
    use(&monitor);
    // These are names of the window's own controls, not of menu items. An item's state follows
    // such a source: N73 below goes off with N11.
    monitor.enabledSources = {"N8", "N9", "N11", "N13"};
    // While the window loads, its sources do not count: the whole group is off, and the window is
    // not even asked to refresh its states.
    monitor.SetLoadState(TServiceWindow::Loading);
    menus.OpenGroup("N69");
    for (QAction *a : menus.GroupMenu("N69")->actions())
        EXPECT_FALSE(a->isEnabled()) << a->objectName().toStdString();
    EXPECT_TRUE(monitor.log.isEmpty());

    monitor.SetLoadState(TServiceWindow::Loaded);
    // Takes away one source to show that items are switched one by one: N73 goes off and N70 stays
    // on.
    monitor.enabledSources.removeAll("N11");
    menus.OpenGroup("N69");
    // Exactly one refresh comes with one opening, however many items the group has.
    EXPECT_EQ(monitor.log, QStringList{"refresh UpdateButtonState"});
    EXPECT_TRUE(menus.Item("N70")->isEnabled());
    EXPECT_FALSE(menus.Item("N73")->isEnabled());
    // Items that share a method differ by tag alone, and the tags do not follow the item order:
    // N87 sends -2 and N88 sends -1.
    const struct { const char *item; const char *command; } rows[] = {
        {"N70", "UpdateB2Click -1"}, {"N71", "UpdateB2Click -2"}, {"N75", "UpdateB2Click -3"},
        {"N80", "DoPackHistoryURL -4"}, {"N79", "DoPackHistoryURL -5"}, {"N81", "DoPackHistoryURL -6"},
        {"N87", "DoLoadHistoryURL -2"}, {"N88", "DoLoadHistoryURL -1"}, {"N89", "DoLoadHistoryURL -3"},
    };
    for (const auto &r : rows) {
        monitor.commands.clear();
        menus.Item(r.item)->trigger();
        EXPECT_EQ(monitor.commands, QStringList{r.command}) << r.item;
    }
    // A second opening rebinds without doubling the click.
    menus.OpenGroup("N69");
    monitor.commands.clear();
    menus.Item("N70")->trigger();
    EXPECT_EQ(monitor.commands.size(), 1);
    monitor.commands.clear();
    menus.Item("N73")->trigger(); // disabled: unbound
    EXPECT_TRUE(monitor.commands.isEmpty());

    // A window of another type: everything off.
    FakeWindow other(8);
    use(&other);
    menus.OpenGroup("N69");
    EXPECT_FALSE(menus.Item("N70")->isEnabled());
}

TEST_F(ServiceMenus, SectionSubMenusAreRebuiltAtEachOpening)
{
    FakeWindow monitor(7);
    use(&monitor);
    monitor.sections = {"Все сайты", "Shop"};
    menus.OpenGroup("N51");
    EXPECT_EQ(menus.SubMenu("N54")->actions().size(), 2);
    // N57 is on although the fake lists no enabled source.
    EXPECT_TRUE(menus.Item("N57")->isEnabled());
    // One more section between two openings. A menu that was not emptied would hold 2 + 3 = 5
    // entries instead of 3.
    monitor.sections << "Blog";
    menus.OpenGroup("N51");
    EXPECT_EQ(menus.SubMenu("N54")->actions().size(), 3);
    EXPECT_EQ(menus.SubMenu("N55")->actions().size(), 3);
    // Both sub-menus come from the same builder, told apart by the mode number.
    EXPECT_TRUE(monitor.log.contains("build CreateSectionsMenuList 0"));
    EXPECT_TRUE(monitor.log.contains("build CreateSectionsMenuList 1"));
}

TEST_F(ServiceMenus, ProxyOptionGatesItsListAndTextCaptionsAreCopied)
{
    FakeWindow search(4);
    use(&search);
    menus.OpenGroup("N173");
    // N182 depends on the option that N183 switches, and that option is still off here.
    EXPECT_FALSE(menus.Item("N182")->isEnabled());
    menus.Item("N183")->trigger();
    EXPECT_TRUE(options.N183.load());
    // Items get their state when the group opens, so the changed option shows on N182 after this
    // second opening.
    menus.OpenGroup("N173");
    EXPECT_TRUE(menus.Item("N182")->isEnabled());
    menus.Item("N182")->trigger();
    // This is the full command list: switching N183 changed the option and sent nothing to the
    // window.
    EXPECT_EQ(search.commands, QStringList{"N34Click 0"});

    FakeWindow text(10);
    use(&text);
    // This source feeds N209, both its caption and its state. N205 has no enabled source and stays
    // off.
    text.enabledSources = {"SortLinesByEsc"};
    text.captions = {{"SortLinesByEsc", "Sort A-Z"}};
    menus.OpenGroup("N204");
    EXPECT_EQ(menus.Item("N209")->text(), QStringLiteral("Sort A-Z"));
    EXPECT_TRUE(menus.Item("N209")->isEnabled());
    EXPECT_FALSE(menus.Item("N205")->isEnabled());
    // The refresh step depends on the group: the text group names this one, while N69 asks for
    // UpdateButtonState.
    EXPECT_EQ(text.log.first(), QStringLiteral("refresh CombuteTextActionsNames"));

    // The alignment pair of the position monitor is an option the window reads.
    FakeWindow positions(8);
    use(&positions);
    // The group was never opened in this test, so the item has to work from the moment the menus
    // are built.
    menus.Item("N149")->trigger();
    EXPECT_FALSE(options.N150.load());
    EXPECT_EQ(positions.commands, QStringList{"N149Click 0"});
}

} // namespace
