/*
 * Gives each test a private data folder and a settings store of its own, then lets it fill that
 * folder and open the real window over it. The order matters: SetUp makes the folder, store and
 * fake services, seed() writes sections, columns and sites to disk through short-lived list
 * objects, and open() shows a window that reads the same folder. rows() then tells what the window
 * shows, while liveField() reads the history tables on disk without going through the window.
 */
#pragma once
// The position monitor window over a small seeded data folder: the settings store, the fake services,
// two sites (one in the section "Shops") and three columns; errors collected instead of shown.
#include "foundation/formats/Dbf.h"
#include "foundation/testsupport/WaitFor.h"
#include "positions/model/PositionColumns.h"
#include "positions/model/PositionSites.h"
#include "positions/regions/YandexRegionImporter.h"
#include "positions/ui/monitor/PositionMonitorForm.h"
#include "positions/ui/monitor/PositionMonitorTree.h"
#include "settings/SettingsStore.h"
#include "shell/sections/SiteSections.h"
#include "web/tests/fakes/FakeServices.h"

#include <QAbstractItemModel>
#include <QDate>
#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

class PositionWindow : public ::testing::Test {
protected:
    // Declared first and so destroyed last: the store and the fakes are gone before the temporary
    // directory is removed.
    QTemporaryDir home;
    QStringList messages;
    std::unique_ptr<qx::TSettingsStore> store;
    qx::TFakeServices fakes;
    QString folder() const { return home.path() + "/projects/engines/"; }

    void SetUp() override
    {
        qputenv("QUORVEX_HOME", (home.path() + "/").toUtf8());
        QDir().mkpath(folder());
        store = std::make_unique<qx::TSettingsStore>(home.path() + "/dataparam.ini");
        qx::TSettingsStore::SetInstance(store.get());
        store->SetValueOf("CheckBox37", "0");
        qx::RegisterRegionEndpoints(*store);
        QString error;
        // A fatal failure here returns from this function only; googletest then skips the test
        // body but still runs TearDown.
        ASSERT_TRUE(fakes.LoadFixtures(QX_SOURCE_DIR "/web/tests/fakes/fixtures", &error)) << error.toStdString();
        fakes.Apply(*store);
        qx::SetPositionMonitorErrorHook([this](QWidget *, const QString &text) { messages << text; });
    }
    // The hook captures this fixture and the store is owned by it, so both global registrations
    // are dropped before the members are destroyed.
    void TearDown() override
    {
        qx::SetPositionMonitorErrorHook({});
        qx::TSettingsStore::SetInstance(nullptr);
    }

    // A query column, a Google column and a domain column; a.ru with two queries (one checked twice),
    // b.ru in the section "Shops".
    void seed()
    {
        // Fatal assertions in seed() leave only seed(): the failure is recorded, but a calling
        // helper such as one that opens the window goes on.
        TPositionMonitorSections sections(folder() + "mr_sectlist.bin");
        sections.LoadList();
        ASSERT_NE(sections.AddNewItem("Shops", sections.GetCount(), 0, 0xFF0000, true), nullptr);
        ASSERT_TRUE(sections.SaveList());
        TPositionColumnListElements columns(folder(), "");
        TPositionColumnListElement *q = columns.AddColumn("Поисковый запрос", true);
        q->ColumnType = qx::pctQuery;
        q->Position = 0;
        q->Width = 200;
        TPositionColumnListElement *g = columns.AddColumn("Google", true);
        g->ColumnType = qx::pctEngine;
        g->EngineType = 3;
        g->Position = 1;
        g->Width = 260;
        TPositionColumnListElement *d = columns.AddColumn("Домен продлен до", true);
        d->ColumnType = qx::pctText;
        d->StringAction = 3;
        d->ValView = 2;
        d->Position = 2;
        d->Width = 130;
        // Tests look up engine data and table rows by this id, so it is kept after the column list
        // that gave it is gone.
        googleId = g->ID;
        ASSERT_TRUE(columns.SaveList());
        columns.MarkDefaultsMade();
        TPositionURLListElements sites(folder(), "", nullptr);
        TPositionURLListElement *a = sites.AddURL("a.ru", QString(), true);
        TPositionQueryElement *windows = a->AddNewQuery("окна");
        a->AddNewQuery("двери");
        TPositionQueryRegionElement *r = windows->AddRegion(g->ID, "Москва", 30, "213");
        // Only "окна" gets checks, at positions 5 and then 3. "двери" stays without any, so a
        // check found there later must come from the test's own update.
        a->AddNewEngineData(g->ID, "окна", r, 5, 1, 1000, "01.12.2026");
        a->AddNewEngineData(g->ID, "окна", r, 3, 1, 1200, "02.12.2026");
        // Counted from today, so the date still lies ahead whenever the test is run.
        a->AddStringData(d->ID, QDate::currentDate().addDays(10).toString("yyyy-MM-dd"), "02.12.2026");
        a->SetModified();
        EXPECT_TRUE(a->SaveData());
        TPositionURLListElement *b = sites.AddURL("b.ru", QString(), true);
        b->AddNewQuery("слон");
        b->Sections = {"Shops"};
        b->SectionsModified = true;
        b->SetModified();
        EXPECT_TRUE(b->SaveData());
        ASSERT_TRUE(sites.FlushIni());
    }
    // Returns without waiting for the data: a caller waits until LoadState() is 2 before it reads
    // rows. The unique_ptr owns the window, so deletion on close is turned off; otherwise close()
    // and the pointer would both delete it.
    std::unique_ptr<TPositionMonitorForm> open()
    {
        auto w = std::make_unique<TPositionMonitorForm>();
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        w->resize(1000, 600);
        w->show();
        return w;
    }
    static QStringList rows(TPositionMonitorForm &w)
    {
        QStringList out;
        const QAbstractItemModel *m = w.uList()->model();
        for (int r = 0; r < m->rowCount(); ++r) {
            // Skipping a hidden site skips its queries too, so the result follows the section
            // filter: with "Shops" chosen the seeded data gives only "b.ru" and "  слон".
            if (w.uList()->isRowHidden(r, {}))
                continue;
            const QModelIndex site = m->index(r, 0);
            out << site.data().toString();
            for (int c = 0; c < m->rowCount(site); ++c)
                out << "  " + m->index(c, 0, site).data().toString();
        }
        return out;
    }
public:
    // A field of the live (not deleted) dBase rows of a history table (5 the column id, 6 the query).
    static QStringList liveField(const QString &file, int field)
    {
        QStringList out;
        TDBF db;
        db.SetTableName(file);
        db.Open();
        // Records are numbered from 1, so the last one is RecordCount() itself. A deleted dBase
        // row stays in the file with a mark until the table is packed, hence the status test.
        for (int32_t r = 1; r <= db.RecordCount(); ++r) {
            db.GoToRecord(r);
            if (!db.GetDeleteStatus())
                out << db.GetFieldData(field);
        }
        db.Close();
        return out;
    }
    // Empty until seed() has run.
    QString googleId;
};
