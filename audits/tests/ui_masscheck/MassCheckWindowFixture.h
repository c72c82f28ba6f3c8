/*
 * Runs the mass-check window on a temporary data folder with its messages, dialogs and opened
 * addresses diverted to the test. SetUp prepares the folders, the settings, a fixed date and the
 * hooks. A test then calls writeColumns before open, because the window reads the column file when
 * it loads. The remaining helpers look at the window through its model and header, or read the
 * column file back from disk. The hooks are shared by all windows and point into the fixture, so
 * TearDown destroys the window before it clears them.
 */
#pragma once
// The mass-check window over the parameter fixture's data folder and fake services: a column file
// written before the window opens, the window's messages recorded and answered, its dialogs driven by
// the test, and today fixed.
#include "audits/masscheck/MassCheckColumns.h"
#include "audits/masscheck/MassCheckGrid.h"
#include "audits/masscheck/MassCheckRows.h"
#include "audits/ui/masscheck/MassCheckParamsForm.h"
#include "foundation/helpers/TextFormats.h"
#include "foundation/ini/IniFile.h"
#include "foundation/testsupport/WaitFor.h"
#include "foundation/threads/ThreadObject.h"
#include "sitemonitor/tests/scan/ScanFixture.h"

#include <QDialog>
#include <QHeaderView>
#include <QTreeView>

class MassCheckWindowFixture : public ScanFixture {
protected:
    void SetUp() override
    {
        // Comes first because the temporary folder and the settings store used below belong to the
        // base fixture.
        ScanFixture::SetUp();
        m_mc = m_tmp.path() + "/projects/moreut/masspcheck/";
        ASSERT_TRUE(QDir().mkpath(m_mc));
        ASSERT_TRUE(QDir().mkpath(m_tmp.path() + "/projects/list"));
        for (const auto &[key, value] : {std::pair{"Sleep", "0"}, {"chexists", "0"}, {"CheckUpOnLoad", "0"}})
            m_store->SetValue("MassCheckParamsService", key, value);
        qx::SetTodayForTests([] { return QDate(2026, 12, 15); });
        auto &hooks = TMassCheckParamsForm::Hooks();
        hooks.message = [this](const QString &text, bool) {
            m_messages << text;
            return m_answer;
        };
        // Without a handler from the test a dialog counts as rejected, so an unexpected one cannot
        // block the run.
        hooks.dialog = [this](QDialog *d) { return m_onDialog ? m_onDialog(d) : int(QDialog::Rejected); };
        hooks.openAddress = [this](const QString &a) {
            m_opened << a;
            return true;
        };
    }
    void TearDown() override
    {
        m_window.reset();
        TMassCheckParamsForm::Hooks() = {};
        qx::SetTodayForTests({});
        ScanFixture::TearDown();
    }

    struct Column {
        const char *name;
        uint8_t type, id;
        int position;
        bool visible = true;
        int width = 100;
    };
    // The column file as the window finds it (the marker written: no defaults).
    void writeColumns(std::initializer_list<Column> columns)
    {
        TMassCheckParamsColumns list(m_mc, QString());
        list.ColumnFile().WriteString("HSq", "h", "1");
        for (const Column &c : columns) {
            TMassCheckParamsColumn *col = list.AddColumn(QString::fromUtf8(c.name), true);
            // Type 1 takes its id in FStringAction, every other type in FAction. A column of type
            // 1 with id 2 thus gets FStringAction 2 and leaves FAction alone.
            col->FType = c.type;
            (c.type == 1 ? col->FStringAction : col->FAction) = c.id;
            col->FPosition = c.position;
            col->FVisible = c.visible;
            col->FWidth = c.width;
            col->FModified = true;
            // A failed ASSERT leaves only this helper. The test itself goes on with the columns
            // written so far.
            ASSERT_TRUE(col->SaveData());
        }
    }
    TMassCheckParamsForm *open()
    {
        m_window = std::make_unique<TMassCheckParamsForm>(nullptr, m_mc);
        m_window->resize(900, 500);
        m_window->show();
        // Returns once no worker thread is left, so the tests see loaded columns and rows. A
        // timeout is recorded as a failure, but the window is still returned.
        EXPECT_TRUE(qx::test::WaitFor([&] { return qx::LiveWorkers() == 0; }));
        return m_window.get();
    }
    void reopen()
    {
        // The old window must be gone first. The assignment in open builds the new one before it
        // destroys the one held, so both would use the same files at once.
        m_window.reset();
        open();
    }
    qx::MassCheckGridModel &model() const { return *m_window->Model(); }
    QHeaderView *header() const { return m_window->uList->header(); }
    // Gives the model's column number, not the place on screen, and -1 for an unknown name.
    int columnOf(const char *name) const
    {
        for (int i = 0; i < model().columnCount(); ++i)
            if (model().Column(i)->Name() == QString::fromUtf8(name))
                return i;
        return -1;
    }
    // Titles of the visible columns in header order.
    QStringList visibleTitles() const
    {
        QStringList out;
        for (int v = 0; v < header()->count(); ++v) {
            const int i = header()->logicalIndex(v);
            if (!header()->isSectionHidden(i))
                out << model().Column(i)->Name();
        }
        return out;
    }
    QStringList urls() const
    {
        QStringList out;
        for (TMassCheckParamsRow *r : model().Rows())
            out << r->Url();
        return out;
    }
    QString value(int row, const char *column) const
    {
        TMassCheckParamsColumn *c = model().Column(columnOf(column));
        QString text;
        // A dash stands for a cell without data, which keeps it apart from a cell holding an empty
        // text.
        return model().Row(row)->GetData(c->Identifier(), c->FType, text) ? text : QStringLiteral("-");
    }
    void select(std::initializer_list<int> rows)
    {
        m_window->uList->clearSelection();
        for (int r : rows)
            m_window->uList->selectionModel()->select(model().index(r, 0), QItemSelectionModel::Select |
                                                                               QItemSelectionModel::Rows);
        // The first row listed becomes the current one. NoUpdate leaves the selection just made as
        // it is, and an empty list only clears it.
        if (rows.size() > 0)
            m_window->uList->selectionModel()->setCurrentIndex(model().index(*rows.begin(), 0),
                                                               QItemSelectionModel::NoUpdate);
    }
    QString iniValue(const char *name, const char *key) const
    {
        const TMemIniFile ini(m_mc + "mClList.ini");
        for (const QString &s : ini.ReadSections())
            if (ini.ReadString(s, "Name", QString()) == QString::fromUtf8(name))
                return ini.ReadString(s, key, QString());
        return "<none>";
    }

    QString m_mc;
    std::unique_ptr<TMassCheckParamsForm> m_window;
    QStringList m_messages;
    QStringList m_opened;
    bool m_answer = true;
    std::function<int(QDialog *)> m_onDialog;
};
