// From the main window's menu, in English, as a new user goes: the position monitor opens, "Add a URL"
// adds a site with two queries against a loopback site, the column menu creates a text column, the
// region of both queries changes, and the window closes through the shell. Each dialog is pictured
// (QX_DIALOG_SHOTS names a folder for the pictures).
#include "foundation/testsupport/WaitFor.h"
#include "foundation/ui/treeheader/SubColumnTreeView.h"
#include "positions/model/PositionColumns.h"
#include "positions/model/PositionSites.h"
#include "positions/regions/YandexRegionImporter.h"
#include "positions/ui/dialogs/PositionColumnDialog.h"
#include "positions/ui/dialogs/PositionSiteDialogs.h"
#include "positions/ui/monitor/PositionMonitorForm.h"
#include "positions/ui/monitor/PositionMonitorHooks.h"
#include "settings/SettingsStore.h"
#include "shell/services/ServiceTypes.h"
#include "shell/tests/ui/LanguageFixture.h"
#include "shell/ui/AppTray.h"
#include "shell/ui/QuorvexAppForm.h"
#include "web/tests/fakes/FakeHttpService.h"
#include "web/tests/fakes/FakeServices.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// Does nothing unless QX_DIALOG_SHOTS is set, so an ordinary run neither shows the dialog nor
// writes a file. With the variable set to /tmp/shots, the name "site" gives /tmp/shots/site.png.
// The result of the save is dropped: a picture that cannot be written does not fail the test.
void picture(QWidget *dialog, const QString &name)
{
    const QString folder = qEnvironmentVariable("QX_DIALOG_SHOTS");
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    // show() returns at once, unlike exec(), so the caller can go on to press the dialog's button.
    dialog->show();
    (void)dialog->grab().save(folder + "/" + name + ".png");
}

TEST(PositionDialogsFromMenu, AddsASiteMakesAColumnChangesRegionsAndCloses)
{
    QTemporaryDir home, runtime;
    // Both variables are set before the store and the main window are built, so neither can pick
    // up the earlier values. The folders are deleted when the test returns.
    qputenv("QUORVEX_HOME", home.path().toLocal8Bit());
    qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    qx::test::Language english(TLacaleAppObject::English);
    qx::TSettingsStore store(home.path() + "/dataparam.ini");
    // The instance points at a local object, so it is set back to null at the end, before the
    // store is destroyed.
    qx::TSettingsStore::SetInstance(&store);
    store.SetValueOf("CheckBox37", "0");
    qx::RegisterRegionEndpoints(store);
    store.RegisterEndpoint("MakerSite", QString());
    qx::TFakeServices fakes;
    QString error;
    ASSERT_TRUE(fakes.LoadFixtures(QX_SOURCE_DIR "/web/tests/fakes/fixtures", &error)) << error.toStdString();
    fakes.Apply(store);
    // Comes after Apply, so this loopback address is the last one given to the endpoint.
    store.SetEndpoint("MakerSite", "http://127.0.0.1:9/");
    qx::TFakeHttpService site;
    // One route gives the same 200 page for whatever path is asked, so the dialog's check of the
    // site succeeds.
    site.addRoute({"*", "~.*", [](const auto &, const auto &send) {
                       send(qx::TFakeHttpService::response(200, "Content-Type: text/html\r\n", "<html>ok</html>"));
                   }});
    QStringList messages;
    // Error texts and questions share one list. It must be empty at the end, and it is printed
    // when an earlier step fails, to say why.
    qx::SetPositionMonitorErrorHook([&](QWidget *, const QString &text) { messages << text; });
    qx::SetPositionMonitorAsker([&](QWidget *, const QString &text, TDefaultMessageBox::TButtonsM) {
        messages << text;
        return 1;
    });
    const QString address = QStringLiteral("http://127.0.0.1:%1/").arg(site.port());
    QStringList seen;
    // Stands in for running the dialog modally: it fills in the fields, presses the button by a
    // direct call and hands back the result. A dialog of another class would be left unfilled, but
    // its title would still be counted in seen.
    qx::SetPositionMonitorDialogRunner([&](QDialog *dialog) {
        seen << dialog->objectName() + ": " + dialog->windowTitle();
        if (auto *d = qobject_cast<TAddNewURLInPositionFrorm *>(dialog)) {
            d->findChild<QLineEdit *>("Edit1")->setText(address);
            d->findChild<QCheckBox *>("CheckBox1")->setChecked(true);
            // Each line is one query, hence the two queries expected of the added site.
            d->findChild<QPlainTextEdit *>("Memo1")->setPlainText("plastic windows\nwooden doors");
            picture(d, "site");
            d->Button2Click();
        } else if (auto *d = qobject_cast<TAddNewParamInPositionMonitorForm *>(dialog)) {
            d->findChild<QLineEdit *>("Edit1")->setText("Domain age");
            d->findChild<QRadioButton *>("RadioGroup1_3")->click();
            // The index chosen here is the StringAction of 2 checked on the new column.
            d->findChild<QComboBox *>("ComboBox1")->setCurrentIndex(2);
            picture(d, "column");
            d->Button2Click();
        } else if (auto *d = qobject_cast<TChangeRegionInQueryForm *>(dialog)) {
            d->SetRowRegion(0, "London", "2643743");
            picture(d, "regions");
            d->Button2Click();
        }
        return dialog->result();
    });
    qx::RegisterPositionMonitorWindow();
    qx::RegisterPositionDialogs();
    {
        // The window lives in its own block so that it is destroyed before the hooks and the
        // settings instance are cleared below.
        TQuorvexAppForm main;
        // Reports success without starting anything, so a launch requested through this hook
        // starts no outside program.
        main.Hooks().launch = [](const QString &, const QStringList &) { return true; };
        main.findChild<QAction *>("N90")->trigger();
        auto *w = qobject_cast<TPositionMonitorForm *>(main.ServiceWindow(qx::kServicePositionMonitor));
        ASSERT_NE(w, nullptr);
        // The window exists as soon as the action is triggered, but its lists are usable only once
        // loading has reached state 2.
        ASSERT_TRUE(qx::test::WaitFor([&] { return w->LoadState() == 2; }));

        auto *add = w->findChild<QToolButton *>("AddB");
        ASSERT_NE(add, nullptr);
        EXPECT_TRUE(add->isEnabled());
        add->click();
        // The site is listed by host alone: the scheme, port and path of the typed address are not
        // part of the key.
        TPositionURLListElement *added = w->Sites()->GetURL("127.0.0.1", -1);
        ASSERT_NE(added, nullptr) << messages.join("\n").toStdString();
        ASSERT_EQ(added->Queries.size(), 2u);

        QMenu columns;
        w->BuildSubMenu("CreateDeleteModifyColumnMenu", 0, &columns);
        w->ModifyColumnData(-1); // the group's "new column" item
        ASSERT_NE(w->Columns()->GetColumn("Domain age", -1), nullptr) << messages.join("\n").toStdString();
        EXPECT_EQ(w->Columns()->GetColumn("Domain age", -1)->StringAction, 2);

        // Both queries: the site row selected, then "Change the region".
        const QAbstractItemModel *model = w->uList()->model();
        // The row is found by its text, so the test does not depend on how the sites are ordered.
        for (int r = 0; r < model->rowCount(); ++r)
            if (model->index(r, 0).data().toString() == "127.0.0.1")
                w->uList()->selectionModel()->setCurrentIndex(
                    model->index(r, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        // Called by hand after the selection changes, so the command below runs with the buttons'
        // state brought up to date.
        w->UpdateButtonState();
        w->N11Click();
        const TPositionColumnListElement *google = w->Columns()->GetColumn("Google", -1);
        ASSERT_NE(google, nullptr);
        // A query keeps its region per column, keyed by the column's id, so the code is read
        // through the Google column.
        for (const auto &q : added->Queries)
            EXPECT_EQ(q->GetQueryData(google->ColumnId())->RegionCode, "2643743");
        EXPECT_EQ(seen.size(), 3) << seen.join("\n").toStdString();
        EXPECT_EQ(qx::test::RussianOf(seen), QStringList());
        EXPECT_TRUE(messages.isEmpty()) << messages.join("\n").toStdString();
        w->close();
        // The shell may drop its pointer to the window only after close() has returned, so the
        // test waits for it.
        EXPECT_TRUE(qx::test::WaitFor([&] { return main.ServiceWindow(qx::kServicePositionMonitor) == nullptr; }));
    }
    // These hooks are global and capture locals of this test by reference, so they are emptied
    // before those locals go away.
    qx::SetPositionMonitorDialogRunner({});
    qx::SetPositionMonitorAsker({});
    qx::SetPositionMonitorErrorHook({});
    qx::SetPositionColumnDialog({});
    qx::SetPositionSiteDialog({});
    qx::SetPositionRegionDialog({});
    qx::TSettingsStore::SetInstance(nullptr);
}

} // namespace
