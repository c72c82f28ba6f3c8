// From the main window's menu to a loaded position monitor and back: a first start in English over
// the fake region sources makes the English default columns, the "Engine columns" menu hides one, and
// the window closes through the shell.
#include "foundation/testsupport/WaitFor.h"
#include "foundation/ui/treeheader/SubColumnTreeView.h"
#include "positions/model/PositionColumns.h"
#include "positions/regions/YandexRegionImporter.h"
#include "positions/ui/monitor/PositionMonitorForm.h"
#include "positions/ui/monitor/PositionMonitorTree.h"
#include "settings/SettingsStore.h"
#include "shell/services/ServiceTypes.h"
#include "shell/tests/ui/LanguageFixture.h"
#include "shell/ui/AppTray.h"
#include "shell/ui/QuorvexAppForm.h"
#include "shell/ui/ServiceWindow.h"
#include "web/tests/fakes/FakeServices.h"

#include <QAction>
#include <QHeaderView>
#include <QMenu>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Takes the path a user takes: with settings, region endpoints and fake services in place, it
// creates the main window, triggers the action N90 and asks the shell for the window that opened.
// The loaded window is then checked through its header, its column list and a menu built from it.
// An error text from the monitor fails the test through the hook. The inner block ends first, so
// the main window is gone before the hook and the settings instance are taken away.
TEST(PositionMonitorFromMenu, OpensLoadsTheEnglishDefaultsHidesAColumnAndCloses)
{
    QTemporaryDir home, runtime;
    qputenv("QUORVEX_HOME", home.path().toLocal8Bit());
    qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    qx::test::Language english(TLacaleAppObject::English);
    qx::TSettingsStore store(home.path() + "/dataparam.ini");
    qx::TSettingsStore::SetInstance(&store);
    store.SetValueOf("CheckBox37", "0");
    qx::RegisterRegionEndpoints(store);
    store.RegisterEndpoint("MakerSite", QString());
    qx::TFakeServices fakes;
    QString error;
    ASSERT_TRUE(fakes.LoadFixtures(QX_SOURCE_DIR "/web/tests/fakes/fixtures", &error)) << error.toStdString();
    fakes.Apply(store);
    // Set after Apply, so this loopback address holds whatever Apply wrote before.
    store.SetEndpoint("MakerSite", "http://127.0.0.1:9/");
    qx::SetPositionMonitorErrorHook([](QWidget *, const QString &text) { ADD_FAILURE() << text.toStdString(); });
    qx::RegisterPositionMonitorWindow();
    {
        TQuorvexAppForm main;
        // Answers every launch with success and starts nothing, so the test runs no outside
        // program.
        main.Hooks().launch = [](const QString &, const QStringList &) { return true; };
        QAction *open = main.findChild<QAction *>("N90");
        ASSERT_NE(open, nullptr);
        open->trigger();
        auto *w = qobject_cast<TPositionMonitorForm *>(main.ServiceWindow(qx::kServicePositionMonitor));
        ASSERT_NE(w, nullptr);
        // The load goes on after the window exists; headers and regions are read only once the
        // state is 2.
        ASSERT_TRUE(qx::test::WaitFor([&] { return w->LoadState() == 2; }));
        QStringList headers;
        // Walks the header by screen place and maps each place to its logical section, so the list
        // below also checks the column order.
        QHeaderView *header = w->uList()->header();
        for (int visual = 0; visual < header->count(); ++visual)
            headers << w->TreeModel()->headerData(header->logicalIndex(visual), Qt::Horizontal, Qt::DisplayRole).toString();
        EXPECT_EQ(headers, QStringList({"Search query", "Yandex TIC", "Google PageRank", "Google", "Yahoo",
                                        "Domain paid till"}));
        const TPositionColumnListElement *google = w->Columns()->GetColumn("Google", -1);
        ASSERT_NE(google, nullptr);
        EXPECT_EQ(google->Regions.GetCount(), 5); // "Any region" and the English list
        EXPECT_EQ(static_cast<TPositionRegionItem *>(google->Regions.GetItem(0))->Text, "Any region");
        EXPECT_EQ(qx::test::RussianOf(headers), QStringList());

        // The main menu's "Engine columns" list is the header menu: its Yahoo item hides the column.
        QMenu columns;
        w->BuildSubMenu("CreateHeaderMenu", 0, &columns);
        // Stays null when no item has this text, and the assertion then stops the test before the
        // trigger.
        QAction *yahoo = nullptr;
        for (QAction *a : columns.actions())
            if (a->text() == "Yahoo")
                yahoo = a;
        ASSERT_NE(yahoo, nullptr);
        yahoo->trigger();
        EXPECT_FALSE(w->Columns()->GetColumn("Yahoo", -1)->Visible);
        w->close();
        // The shell may let go of the window after close() returns, so the test waits for it and
        // does not touch w again.
        EXPECT_TRUE(qx::test::WaitFor([&] { return main.ServiceWindow(qx::kServicePositionMonitor) == nullptr; }));
    }
    qx::SetPositionMonitorErrorHook({});
    qx::TSettingsStore::SetInstance(nullptr);
}

} // namespace
