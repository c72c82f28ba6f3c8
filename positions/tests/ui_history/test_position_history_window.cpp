// The position history window offscreen over the seeded data folder: filled by its worker, closing
// refused until then, the filter tree, sorting by a header click, deleting checks after the question
// (the table, the rows and the emptied query and column rows), a header file it cannot read, and the
// window opened from the monitor's "History" button.
#include "foundation/testsupport/QStringPrinter.h"
#include "foundation/testsupport/WaitFor.h"
#include "foundation/ui/treeheader/SubColumnTreeView.h"
#include "positions/tests/ui_monitor/PositionWindowFixture.h"
#include "positions/ui/history/PositionHistoryForm.h"
#include "positions/ui/monitor/PositionMonitorHooks.h"

#include <QFile>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPushButton>
#include <QStandardItemModel>
#include <QToolButton>
#include <QTreeView>

namespace {

class PositionHistoryWindow : public PositionWindow {
protected:
    void SetUp() override
    {
        PositionWindow::SetUp();
        qx::SetPositionMonitorAsker([this](QWidget *, const QString &text, TDefaultMessageBox::TButtonsM) {
            messages << text;
            return answer;
        });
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
        site = sites->GetURL("a.ru", -1);
        ASSERT_NE(site, nullptr);
        TPositionQueryElement *doors = site->GetQuery("двери");
        TPositionQueryRegionElement *r = doors->AddRegion(googleId, "Якутск", 30, "74");
        site->AddNewEngineData(googleId, "двери", r, 50, 5, 10, "01.12.2026");
        site->AddNewEngineData(googleId, "двери", r, 3, 1, 20, "03.12.2026");
        TPositionQueryRegionElement *ry = site->GetQuery("окна")->AddRegion(yandexId, "Архангельск", 30, "20");
        site->AddNewEngineData(yandexId, "окна", ry, 7, 1, 30, "02.12.2026");
        ASSERT_TRUE(site->SaveData());
        ASSERT_TRUE(site->LoadHistory({}, nullptr));
    }
    void TearDown() override
    {
        form.reset();
        worker.reset();
        qx::SetPositionMonitorAsker({});
        PositionWindow::TearDown();
    }

    void openWindow(TPositionQueryElement *query = nullptr)
    {
        form = std::make_unique<TPositionHistoryForm>(nullptr, columns.get(), site, query);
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

TEST_F(PositionHistoryWindow, FillsThenFiltersSortsAndKeepsItsLayout)
{
    openWindow();
    EXPECT_FALSE(form->close());
    EXPECT_FALSE(form->Button1->isEnabled());
    built();
    EXPECT_EQ(form->windowTitle(), "История проверки запросов [a.ru]");
    EXPECT_TRUE(form->Panel2->isHidden());
    EXPECT_TRUE(form->ff->isEnabled());
    EXPECT_EQ(form->Model()->CheckCount(), 5);

    // The filter tree: "all", then per engine column its queries.
    QStringList filter;
    const QStandardItemModel *tree = form->FilterTree();
    for (int r = 0; r < tree->rowCount(); ++r) {
        filter << tree->item(r)->text();
        for (int c = 0; c < tree->item(r)->rowCount(); ++c)
            filter << "  " + tree->item(r)->child(c)->text();
    }
    EXPECT_EQ(filter, QStringList({"Все данные", "Google", "  окна", "  двери", "Яндекс", "  окна", "  двери"}));
    EXPECT_TRUE(tree->item(1)->font().bold());

    // "Позиция": the larger first in the ascending sense; the same header again turns it.
    form->uListHeaderClick(1);
    EXPECT_EQ(shown(), QStringList({"Google", "  двери", "    01.12.2026|50|Якутск", "    03.12.2026|3|Якутск", "  окна",
                                    "    01.12.2026|5|Москва", "    02.12.2026|3|Москва", "Яндекс", "  окна",
                                    "    02.12.2026|7|Архангельск"}));
    form->uListHeaderClick(1);
    EXPECT_EQ(shown().mid(0, 4), QStringList({"Яндекс", "  окна", "    02.12.2026|7|Архангельск", "Google"}));

    // One query of one column; then everything again.
    form->ff->Choose(tree->item(1)->child(1)->index());
    form->ffCloseUp(true);
    EXPECT_EQ(shown(), QStringList({"Google", "  двери", "    03.12.2026|3|Якутск", "    01.12.2026|50|Якутск"}));
    form->ff->Choose(tree->item(2)->index());
    form->ffCloseUp(true);
    EXPECT_EQ(shown(), QStringList({"Яндекс", "  окна", "    02.12.2026|7|Архангельск"}));
    form->ff->Choose(tree->item(0)->index());
    form->ffCloseUp(true);
    EXPECT_EQ(shown().size(), 10);

    // The sort comes back with the next window; a window opened for a query starts filtered to it.
    ASSERT_TRUE(form->close());
    EXPECT_TRUE(QFile::exists(form->HeaderFile()));
    form.reset();
    worker.reset();
    openWindow(site->GetQuery("окна"));
    built();
    EXPECT_EQ(shown(), QStringList({"Google", "  окна", "    02.12.2026|3|Москва", "    01.12.2026|5|Москва"}));
}

TEST_F(PositionHistoryWindow, DeletesSelectedChecksAfterTheQuestion)
{
    openWindow();
    built();
    const QString table = site->GetDbFileName();
    site->CloseDb();
    ASSERT_EQ(liveField(table, 2).size(), 5);

    // Cancel keeps everything.
    answer = 2;
    select({shownCheck("02.12.2026", "окна")});
    form->N4Click();
    EXPECT_EQ(messages, QStringList{"Вы действительно хотите удалить [1] записей истории сайта [a.ru]?"});
    EXPECT_EQ(form->Model()->CheckCount(), 5);
    EXPECT_FALSE(form->RecordsDeleted());

    // The only Yandex check and one Google check: the emptied query and column rows go too.
    answer = 1;
    messages.clear();
    QModelIndex yandex;
    for (int c = 0; c < form->uList->model()->rowCount(); ++c)
        if (form->uList->model()->index(c, 0).data().toString() == "Яндекс")
            yandex = form->uList->model()->index(0, 0, form->uList->model()->index(0, 0, form->uList->model()->index(c, 0)));
    ASSERT_TRUE(yandex.isValid());
    select({shownCheck("01.12.2026", "двери"), yandex});
    form->N4Click();
    EXPECT_EQ(messages, QStringList{"Вы действительно хотите удалить [2] записей истории сайта [a.ru]?"});
    EXPECT_TRUE(form->RecordsDeleted());
    EXPECT_EQ(form->Model()->CheckCount(), 3);
    EXPECT_EQ(shown(), QStringList({"Google", "  двери", "    03.12.2026|3|Якутск", "  окна", "    02.12.2026|3|Москва",
                                    "    01.12.2026|5|Москва"}));
    site->CloseDb();
    EXPECT_EQ(liveField(table, 2), QStringList({"5", "3", "3"}));
    EXPECT_FALSE(liveField(table, 5).contains(yandexId));

    // The menu item wants a selected check row under the cursor.
    form->uList->clearSelection();
    form->uList->selectionModel()->setCurrentIndex(form->uList->model()->index(0, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    form->PopupMenu1Popup();
    EXPECT_FALSE(form->N4->isEnabled());
}

TEST_F(PositionHistoryWindow, AHeaderFileItCannotReadLeavesTheDefaultLayout)
{
    openWindow();
    built();
    const QString file = form->HeaderFile();
    const QByteArray design = form->uList->header()->saveState();
    form->close();
    form.reset();
    worker.reset();
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    QByteArray noise(777, '\0');
    for (int i = 0; i < noise.size(); ++i)
        noise[i] = char((i * 131 + 7) % 251);
    f.write(noise);
    f.close();
    openWindow();
    built();
    EXPECT_EQ(form->uList->header()->count(), 5);
    EXPECT_EQ(form->uList->header()->sectionSize(0), 300);
    EXPECT_FALSE(form->uList->header()->isSortIndicatorShown());
}

TEST_F(PositionHistoryWindow, TheMonitorsHistoryButtonOpensItAndReloadsAfterADelete)
{
    sites.reset();
    columns.reset();
    qx::RegisterPositionHistoryWindow();
    QStringList seen;
    qx::SetPositionMonitorDialogRunner([&](QDialog *dialog) {
        auto *h = qobject_cast<TPositionHistoryForm *>(dialog);
        if (!h)
            return dialog->exec(); // the history loader's progress window
        seen << dialog->windowTitle();
        h->show();
        EXPECT_TRUE(qx::test::WaitFor([&] { return h->CanClose(); }));
        h->SelectAllItems(true);
        const QModelIndexList chosen = h->uList->selectionModel()->selectedRows();
        EXPECT_EQ(chosen.size(), 5) << h->Model()->CheckCount();
        if (!chosen.isEmpty())
            h->uList->selectionModel()->setCurrentIndex(chosen.first(), QItemSelectionModel::NoUpdate);
        h->N4Click();
        h->close();
        return h->result();
    });
    auto w = open();
    ASSERT_TRUE(qx::test::WaitFor([&] { return w->LoadState() == 2; }));
    const QAbstractItemModel *m = w->uList()->model();
    for (int r = 0; r < m->rowCount(); ++r)
        if (m->index(r, 0).data().toString() == "a.ru")
            w->uList()->selectionModel()->setCurrentIndex(m->index(r, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    w->UpdateButtonState();
    auto *history = w->findChild<QToolButton *>("HistoryB");
    ASSERT_NE(history, nullptr);
    ASSERT_TRUE(history->isEnabled());
    history->click();
    EXPECT_EQ(seen, QStringList{"История проверки запросов [a.ru]"});
    EXPECT_EQ(messages, QStringList{"Вы действительно хотите удалить [5] записей истории сайта [a.ru]?"});
    TPositionURLListElement *a = w->Sites()->GetURL("a.ru", -1);
    ASSERT_NE(a, nullptr);
    EXPECT_TRUE(qx::test::WaitFor([&] {
        std::lock_guard guard(a->Lock());
        return a->HistoryLoaded && a->History.isEmpty();
    }));
    qx::SetPositionMonitorDialogRunner({});
    qx::SetPositionHistoryWindow({});
    w->close();
}

} // namespace
