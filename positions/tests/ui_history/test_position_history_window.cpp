// The position history window offscreen over the seeded data folder: filled by its worker, closing
// refused until then, the filter tree, sorting by a header click, deleting checks after the question
// (the table, the rows and the emptied query and column rows), a header file it cannot read, and the
// window opened from the monitor's "History" button.
#include "positions/tests/ui_history/HistoryWindowFixture.h"

#include <QFile>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPushButton>
#include <QStandardItemModel>
#include <QToolButton>
#include <QTreeView>

namespace {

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
    // Through the drop-down: a press on a query node, then the list closes.
    form->ff->showPopup();
    emit static_cast<QTreeView *>(form->ff->view())->pressed(tree->item(2)->child(0)->index());
    form->ff->hidePopup();
    EXPECT_EQ(form->ff->Chosen(), tree->item(2)->child(0)->index());
    EXPECT_EQ(form->ff->currentText(), "окна");
    EXPECT_EQ(shown(), QStringList({"Яндекс", "  окна", "    02.12.2026|7|Архангельск"}));
    form->ff->Choose(tree->item(0)->index());
    form->ffCloseUp(true);

    // The sort comes back with the next window; a window opened for a query starts filtered to it.
    ASSERT_TRUE(form->close());
    EXPECT_TRUE(QFile::exists(form->HeaderFile()));
    worker.reset();
    form.reset();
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
    worker.reset();
    form.reset();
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
