/*
 * Builds the data that the history and graph tests share, then drives the history form over it.
 * SetUp adds checks through the column and site stores, saves them and loads the site's history
 * into memory. openWindow creates the form and then its worker, built waits for that worker, and
 * shown, shownCheck and select then go through the form's tree. The form and worker hold bare
 * pointers into columns and sites, so these must outlive them.
 */
#pragma once
// The position monitor's seeded data folder with five checks of a.ru: "окна" and "двери" in Google
// (positions 5, 3 and 50, 3), "окна" in a second engine column "Яндекс"; the monitor's questions
// answered with `answer` and collected in `messages`; the history window over it.
#include "foundation/testsupport/QStringPrinter.h"
#include "foundation/testsupport/WaitFor.h"
#include "foundation/ui/treeheader/SubColumnTreeView.h"
#include "positions/tests/ui_monitor/PositionWindowFixture.h"
#include "positions/ui/history/PositionHistoryForm.h"
#include "positions/ui/monitor/PositionMonitorHooks.h"

#include <QItemSelectionModel>
#include <QTreeView>
#include <functional>

class PositionHistoryWindow : public PositionWindow {
protected:
    void SetUp() override
    {
        PositionWindow::SetUp();
        // Takes the place of a message box. `answer` is read when the question comes, so a test
        // may change it after SetUp.
        qx::SetPositionMonitorAsker([this](QWidget *, const QString &text, TDefaultMessageBox::TButtonsM) {
            messages << text;
            return answer;
        });
        // a.ru and its "окна" checks are not created below, so they must be in the folder before
        // the lists load.
        seed();
        // Three more checks of a.ru: "двери" in Google on two days and "окна" in a second engine column.
        columns = std::make_unique<TPositionColumnListElements>(folder(), "");
        columns->LoadList();
        TPositionColumnListElement *y = columns->AddColumn("Яндекс", true);
        y->ColumnType = qx::pctEngine;
        yandexId = y->ID;
        ASSERT_TRUE(columns->SaveList());
        sites = std::make_unique<TPositionURLListElements>(folder(), "", nullptr);
        sites->LoadList();
        // Borrowed from `sites`: do not use it once `sites` is reset.
        site = sites->GetURL("a.ru", -1);
        ASSERT_NE(site, nullptr);
        TPositionQueryElement *doors = site->GetQuery("двери");
        TPositionQueryRegionElement *r = doors->AddRegion(googleId, "Якутск", 30, "74");
        site->AddNewEngineData(googleId, "двери", r, 50, 5, 10, "01.12.2026");
        // 3 after 50 is a change of -47. Nothing is added for 02.12, so this query has a gap on
        // that day.
        site->AddNewEngineData(googleId, "двери", r, 3, 1, 20, "03.12.2026");
        TPositionQueryRegionElement *ry = site->GetQuery("окна")->AddRegion(yandexId, "Архангельск", 30, "20");
        site->AddNewEngineData(yandexId, "окна", ry, 7, 1, 30, "02.12.2026");
        ASSERT_TRUE(site->SaveData());
        ASSERT_TRUE(site->LoadHistory({}, nullptr));
    }
    void TearDown() override
    {
        // The worker was given the form's progress and model, so it goes before the form.
        worker.reset();
        form.reset();
        qx::SetPositionMonitorAsker({});
        PositionWindow::TearDown();
    }

    void openWindow(TPositionQueryElement *query = nullptr)
    {
        form = std::make_unique<TPositionHistoryForm>(nullptr, columns.get(), site, query);
        // Needs the finished form for its progress and model. The form gets a bare pointer;
        // ownership stays with the fixture.
        worker = qx::MakeWorker<TPositionMonitorHistoryCreater>(form->Progress(), form->Model(), columns.get(), site);
        form->SetWorker(worker.get());
        form->show();
    }
    void built() { ASSERT_TRUE(qx::test::WaitFor([&] { return form->CanClose(); })); }

    // The tree as shown: "  " per level before column 0, then the other columns joined by "|".
    QStringList shown() const
    {
        QStringList out;
        const QAbstractItemModel *m = form->uList->model();
        // A std::function, because the lambda calls itself. Depth 0 is an engine column, 1 a
        // query, 2 a check; a check is indented by four spaces and adds columns 1 and 3.
        std::function<void(const QModelIndex &, int)> walk = [&](const QModelIndex &parent, int depth) {
            for (int r = 0; r < m->rowCount(parent); ++r) {
                const QModelIndex i = m->index(r, 0, parent);
                QString line = QString(depth * 2, u' ') + i.data().toString();
                if (depth == 2)
                    line += "|" + i.siblingAtColumn(1).data().toString() + "|" + i.siblingAtColumn(3).data().toString();
                out << line;
                walk(i, depth + 1);
            }
        };
        walk({}, 0);
        return out;
    }
    // The engine column is not compared: "окна" on 02.12.2026 exists in both, and the first in
    // model order is returned. No match gives an invalid index.
    QModelIndex shownCheck(const QString &date, const QString &query) const
    {
        const QAbstractItemModel *m = form->uList->model();
        for (int c = 0; c < m->rowCount(); ++c)
            for (int q = 0; q < m->rowCount(m->index(c, 0)); ++q) {
                const QModelIndex qi = m->index(q, 0, m->index(c, 0));
                for (int k = 0; k < m->rowCount(qi); ++k)
                    if (qi.data().toString() == query && m->index(k, 0, qi).data().toString() == date)
                        return m->index(k, 0, qi);
            }
        return {};
    }
    void select(const QList<QModelIndex> &rows)
    {
        form->uList->clearSelection();
        for (const QModelIndex &i : rows)
            form->uList->selectionModel()->select(i, QItemSelectionModel::Select | QItemSelectionModel::Rows);
        // NoUpdate keeps the selection made above. `rows` must not be empty, because of first().
        form->uList->selectionModel()->setCurrentIndex(rows.first(), QItemSelectionModel::NoUpdate);
    }

    std::unique_ptr<TPositionColumnListElements> columns;
    std::unique_ptr<TPositionURLListElements> sites;
    TPositionURLListElement *site = nullptr;
    QString yandexId;
    std::unique_ptr<TPositionHistoryForm> form;
    qx::WorkerPtr<TPositionMonitorHistoryCreater> worker;
    int answer = 1;
};
