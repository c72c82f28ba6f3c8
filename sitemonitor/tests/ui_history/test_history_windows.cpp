// The site's history list and history graph windows offscreen, over a temporary monitor folder: the
// list built by its worker, sorted, filtered and losing one measurement; the graph built behind the
// wait window, its stored ticks and options, its redraws and its balloon.
#include "foundation/core/AtomicFile.h"
#include "foundation/ini/IniFile.h"
#include "foundation/testsupport/FileSizeLimit.h"
#include "foundation/testsupport/WaitFor.h"
#include "foundation/ui/components/BalloonHint.h"
#include "shell/ui/GraphWaitWindowCreateForm.h"
#include "shell/ui/charts/GraphParamsForm.h"
#include "shell/ui/charts/GraphPlotView.h"
#include "sitemonitor/history/FullParamsMonitorHistoryCreater.h"
#include "sitemonitor/model/ColumnListElements.h"
#include "sitemonitor/model/URLListElements.h"
#include "sitemonitor/tests/common/HistoryRows.h"
#include "sitemonitor/ui/history/HistoryGraphWindoForm.h"
#include "sitemonitor/ui/history/MonitorURLHistoryForm.h"
#include "shell/ui/MonitorAsker.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

namespace {

// Builds a small history on disk, opens the site history windows over it and drives them through
// their own controls and handlers, then checks the models, the chart and the saved files. Both
// fixtures share one data set, dated by day number counted from 1 January 2024, so day 3 is
// 03.01.2024. The windows fill themselves in the background, so tests wait for a build before
// judging its result. Questions and notices go to lambdas that record the text, and no dialog
// waits for a user.
QString Day(int d)
{
    return QDate(2024, 1, 1).addDays(d - 1).toString("dd.MM.yyyy");
}

class HistoryWindows : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A test sets the reply in advance through answer: 1 confirms the question and 2 declines
        // it.
        qx::SetMonitorAsker([this](QWidget *, const QString &text, auto, auto) {
            messages << text;
            return answer;
        });
        TGraphWaitWindowCreateForm::SetNotice([this](QWidget *, const QString &text) { messages << text; });
        site = sites.AddURL("a.ru", QString(), true);
        a = columns.AddColumn("A", 0, true);
        b = columns.AddColumn("b", 0, true);
        // This column is there to be left out: the list filter and the graph's column list offer A
        // and b but not Text.
        columns.AddColumn("Text", 1, true);
        // records 1..8: A on days 1..6 (10 * day), b on days 1 and 2
        for (int d = 1; d <= 6; ++d)
            site->AddNewParamValue(a->ColumnID(), Day(d), 10 * d);
        // The b rows must follow the A rows, because the deletion tests address rows by record
        // number and count on 5 being A on day 5.
        site->AddNewParamValue(b->ColumnID(), Day(1), 7);
        site->AddNewParamValue(b->ColumnID(), Day(2), 8);
        // Memory is dropped and the history loaded again, so the windows work from the stored
        // rows.
        site->ClearElementMemory();
        site->LoadHistory();
    }
    void TearDown() override
    {
        // Both lambdas capture this fixture, so they must be gone before it is destroyed.
        qx::SetMonitorAsker({});
        TGraphWaitWindowCreateForm::SetNotice({});
    }
    QString folder() const { return dir.path() + "/"; }
    QString chartFile() const { return dir.path() + "/graph.bin"; }

    std::unique_ptr<THistoryGraphWindoForm> graphWindow()
    {
        auto w = std::make_unique<THistoryGraphWindoForm>(nullptr, &columns, site, folder(), chartFile());
        w->Chart().xLabelFont.name = w->Chart().titleFont.name = "DejaVu Sans";
        return w;
    }
    // Shows the window and waits for its first build.
    void open(THistoryGraphWindoForm &w)
    {
        w.show();
        // Shown() turns true with the first build, so ticks and options set before this call
        // already take part in it.
        ASSERT_TRUE(qx::test::WaitFor([&] { return w.Shown(); }));
    }
    void tick(THistoryGraphWindoForm &w, const QString &title, bool on)
    {
        // Sets the tick by column title through the tree item, as a user would; a title that isn't
        // listed changes nothing.
        for (int i = 0; i < w.uList->topLevelItemCount(); ++i)
            if (w.uList->topLevelItem(i)->text(0) == title)
                w.uList->topLevelItem(i)->setCheckState(0, on ? Qt::Checked : Qt::Unchecked);
    }
    QStringList dates(THistoryGraphWindoForm &w)
    {
        QStringList out;
        // One label for each date group, in the chart's own order, so a comparison checks the
        // order as well.
        for (const auto &g : w.Chart().DateGroups())
            out << g.label;
        return out;
    }

    // Must stay the first member: the lists below take its path in their initialisers, and it is
    // destroyed after them, so the folder outlasts what uses it.
    QTemporaryDir dir;
    TURLListElements sites{dir.path() + "/", "", nullptr};
    TColumnListElements columns{dir.path() + "/", ""};
    // These point at elements handed out by the two lists above and are not deleted here.
    TURLListElement *site = nullptr;
    TColumnListElement *a = nullptr, *b = nullptr;
    QStringList messages;
    int answer = 1;
};

// --- the history list ------------------------------------------------------------------------------

class HistoryListWindow : public HistoryWindows {
protected:
    void open()
    {
        // The order matters: the worker needs the form's progress and model, and the form needs
        // the worker before it is shown. A second call replaces the form, which is how tests get
        // the next window.
        form = std::make_unique<TMonitorURLHistoryForm>(nullptr, &columns, site, nullptr, folder());
        worker = qx::MakeWorker<TFullParamsMonitorHistoryCreater>(form->Progress(), form->Model(), site, &columns);
        form->SetWorker(worker.get());
        form->show();
    }
    void built() { ASSERT_TRUE(qx::test::WaitFor([&] { return form->CanClose(); })); }
    // Searches the tree, with a group for each column and its measurements beneath, for a record
    // number, and returns an invalid index if none has it. Look it up again after each deletion,
    // since records are renumbered.
    QModelIndex entry(int64_t recNo) const
    {
        qx::HistoryTreeModel *m = form->Model();
        for (int g = 0; g < m->rowCount(); ++g)
            for (int r = 0; r < m->rowCount(m->index(g, 0)); ++r)
                if (m->Row(m->index(r, 0, m->index(g, 0)))->recNo == recNo)
                    return m->index(r, 0, m->index(g, 0));
        return {};
    }
    std::unique_ptr<TMonitorURLHistoryForm> form;
    // Declared after the form so that it is destroyed first; it works on the form's progress and
    // model.
    qx::WorkerPtr<TFullParamsMonitorHistoryCreater> worker;
};

TEST_F(HistoryListWindow, ClosingIsRefusedUntilTheListIsBuilt)
{
    open();
    // The list is still being built at this point, so the window must turn the close request down
    // and stay open.
    EXPECT_FALSE(form->close());
    EXPECT_TRUE(form->isVisible());
    EXPECT_FALSE(form->Button1->isEnabled());
    built();
    EXPECT_TRUE(form->Button1->isEnabled());
    EXPECT_TRUE(form->ComboBox1->isEnabled());
    EXPECT_TRUE(form->Panel2->isHidden());
    // Six measurements of A and two of b.
    EXPECT_EQ(form->Model()->EntryCount(), 8);
    EXPECT_EQ(form->windowTitle(), "История сайта [a.ru]");
    EXPECT_TRUE(form->close());
    EXPECT_TRUE(QFile::exists(form->HeaderFile()));
}

TEST_F(HistoryListWindow, SortsNewestFirstAndFiltersByColumn)
{
    open();
    built();
    // the filter offers every number column
    EXPECT_EQ(form->ComboBox1->count(), 3);
    form->uListHeaderClick(0);
    const QModelIndex groupA = form->Model()->index(0, 0);
    ASSERT_EQ(groupA.data().toString(), "A");
    EXPECT_EQ(form->Model()->index(0, 0, groupA).data().toString(), Day(6));
    form->uListHeaderClick(0); // the same header again: oldest first
    // Both columns have a value on day 1, so this holds whichever group stands second.
    EXPECT_EQ(form->Model()->index(0, 0, form->Model()->index(1, 0)).data().toString(), Day(1));

    form->ComboBox1->setCurrentIndex(form->ComboBox1->findText("b"));
    form->DoFilter();
    // The filter hides whole groups in the view and leaves the model complete, so every group can
    // still be compared by its name.
    for (int g = 0; g < form->Model()->rowCount(); ++g)
        EXPECT_EQ(form->uList->isRowHidden(g, {}), form->Model()->index(g, 0).data().toString() != "b");
    form->ComboBox1->setCurrentIndex(0);
    form->DoFilter();
    EXPECT_FALSE(form->uList->isRowHidden(0, {}));
    EXPECT_FALSE(form->uList->isRowHidden(1, {}));

    // the sort is kept in the header file and comes back with the next window
    ASSERT_TRUE(form->close());
    open();
    built();
    EXPECT_EQ(form->Model()->index(0, 0, form->Model()->index(0, 0)).data().toString(), Day(1));
}

TEST_F(HistoryListWindow, DeletesOneMeasurementAfterTheQuestion)
{
    open();
    built();
    struct Case {
        int answer;
        int64_t recNo;
        bool deleted;
    };
    // The first case declines and nothing changes. The other two both delete record 5 on purpose:
    // after the first deletion the later records move up by one, so the second takes what used to
    // be record 6.
    const Case cases[] = {{2, 5, false}, {1, 5, true}, {1, 5, true}};
    size_t rows = 8;
    for (const Case &c : cases) {
        answer = c.answer;
        // Cleared for each case, so the comparison below also proves that the question was asked
        // exactly once.
        messages.clear();
        const QModelIndex at = entry(c.recNo);
        ASSERT_TRUE(at.isValid());
        form->uList->setCurrentIndex(at);
        form->uList->selectionModel()->select(at, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        form->N4Click();
        EXPECT_EQ(messages, QStringList{"Вы действительно хотите удалить запись истории?"});
        if (c.deleted)
            --rows;
        // The table on disk and the model in the window have to shrink together.
        EXPECT_EQ(qx::test::HistoryRows(site).size(), rows);
        EXPECT_EQ(form->Model()->EntryCount(), int(rows));
    }
    EXPECT_TRUE(form->RecordsDeleted());
    // records 5 and 6 (A on days 5 and 6) went; b's two rows moved to records 5 and 6
    const auto table = qx::test::HistoryRows(site);
    // Index 4 is record 5: four rows of A remain, and the first value of b, 7, comes next.
    EXPECT_EQ(table[4][1], "7");
    EXPECT_TRUE(entry(6).isValid());
    EXPECT_FALSE(entry(7).isValid());

    // a group row offers no deletion
    form->uList->setCurrentIndex(form->Model()->index(0, 0));
    // The menu items are brought up to date when the menu opens, so this call has to precede the
    // check.
    form->PopupMenu1Popup();
    EXPECT_FALSE(form->N4->isEnabled());
}

TEST_F(HistoryListWindow, ATableErrorIsShownAndTheRowStays)
{
    open();
    built();
    // the table cannot be opened: a folder stands where the file was
    const QString table = site->GetDbFileName();
    ASSERT_TRUE(QFile::rename(table, table + ".away"));
    ASSERT_TRUE(QDir().mkpath(table));
    const QModelIndex at = entry(5);
    form->uList->setCurrentIndex(at);
    form->uList->selectionModel()->select(at, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    form->N4Click();
    // The question comes first and the table's error second.
    ASSERT_EQ(messages.size(), 2) << messages.join('|').toStdString();
    EXPECT_FALSE(messages[1].isEmpty());
    // A failed deletion must neither count as a deletion nor take the row out of the model.
    EXPECT_FALSE(form->RecordsDeleted());
    EXPECT_EQ(form->Model()->EntryCount(), 8);
    EXPECT_TRUE(entry(5).isValid());
    // The folder has to go first, because QFile::rename does not replace an existing target.
    ASSERT_TRUE(QDir(table).removeRecursively());
    ASSERT_TRUE(QFile::rename(table + ".away", table));
    EXPECT_EQ(qx::test::HistoryRows(site).size(), 8u);
}

// The list's layout is kept when the window closes. On a disk that cannot take it the layout kept before
// stays whole (the next window opens with it), and the save says why.
TEST_F(HistoryListWindow, ALayoutTheDiskCannotTakeLeavesTheOneBefore)
{
    open();
    built();
    ASSERT_TRUE(form->close());
    QByteArray before;
    ASSERT_TRUE(qx::ReadWholeFile(form->HeaderFile(), before));
    // Files of up to 16 bytes would still fit under the limit set below, and the test would prove
    // nothing.
    ASSERT_GT(before.size(), 16);
    open();
    built();
    // Changes the sort, so that a save that did get through would differ from the stored layout.
    form->uListHeaderClick(0);
    {
        // The limit ends with this block, before the file is read again.
        qx::test::ScopedFileSizeLimit full(16);
        QString error;
        EXPECT_FALSE(form->SaveColumns(&error));
        EXPECT_EQ(error, QString::fromLocal8Bit(strerror(EFBIG)));
        // A layout that can't be stored must not keep the window from closing.
        EXPECT_TRUE(form->close());
    }
    QByteArray after;
    ASSERT_TRUE(qx::ReadWholeFile(form->HeaderFile(), after));
    EXPECT_EQ(after, before);
    const QFileInfo header(form->HeaderFile());
    // The pattern with the star also finds hidden or temporary files that begin with the same
    // name, and none may be left behind.
    EXPECT_EQ(header.dir().entryList({header.fileName() + "*"}, QDir::Files | QDir::Hidden),
              QStringList{header.fileName()});
}

// --- the graph window ------------------------------------------------------------------------------

TEST_F(HistoryWindows, GraphWithoutTicksShowsNoData)
{
    auto w = graphWindow();
    open(*w);
    // A build without columns still runs to its end: the title tells the user, and the buttons
    // come back.
    EXPECT_EQ(w->LastBuild().columns, 0);
    EXPECT_EQ(w->Chart().title, "Нет данных для отображения..");
    EXPECT_TRUE(w->Button2->isEnabled());
    EXPECT_TRUE(w->Button1->isEnabled());
    // a ticked column that is hidden counts only while hidden columns are used
    tick(*w, "A", true);
    a->FVisible = false;
    // The column was hidden directly in its element, so the window has to rebuild its list. The
    // tick on A survives this, as the last check shows.
    w->CreateColumnsList();
    w->Button2Click();
    EXPECT_EQ(w->LastBuild().columns, 0);
    // With this box on, hidden columns are skipped and the build finds 0; with it off, the ticked
    // A counts again and gives 1.
    w->CheckBox1->setChecked(false);
    w->Button2Click();
    EXPECT_EQ(w->LastBuild().columns, 1);
}

TEST_F(HistoryWindows, GraphBuildsWithIntervalUpdatesAndPeriod)
{
    {
        auto w = graphWindow();
        tick(*w, "A", true);
        tick(*w, "b", true);
        open(*w);
        // The options a new window starts with take every second day: 1, 3 and 5 out of six.
        EXPECT_EQ(dates(*w), (QStringList{Day(1), Day(3), Day(5)}));
        EXPECT_EQ(w->Chart().title, QString("Статистика с %1 по %2").arg(Day(1), Day(5)));
        // Day 1 has a value in both ticked columns, hence two points in its group.
        EXPECT_EQ(w->Chart().DateGroups().front().points.size(), 2u);

        struct Case {
            const char *interval, *updates;
            bool filter, startOn, endOn;
            int start, end;
            QStringList dates;
            int expectInterval, expectLimit;
        };
        // Interval 1.5 is used as 2 and gives days 1, 3 and 5, of which a limit of 2 keeps 1 and
        // 3. An update count of x ends up as 15. Both ends of the period are inclusive: 2 to 4
        // gives three days. In the last case the dates are ticked but the filter itself is off, so
        // all six days stay.
        const Case cases[] = {
            {"1", "x", false, false, false, 0, 0, {Day(1), Day(2), Day(3), Day(4), Day(5), Day(6)}, 1, 15},
            {"1.5", "2", false, false, false, 0, 0, {Day(1), Day(3)}, 2, 2},
            {"0", "15", true, true, false, 3, 0, {Day(3), Day(4), Day(5), Day(6)}, 0, 15},
            {"0", "15", true, true, true, 2, 4, {Day(2), Day(3), Day(4)}, 0, 15},
            {"0", "15", false, true, true, 2, 4, {Day(1), Day(2), Day(3), Day(4), Day(5), Day(6)}, 0, 15},
        };
        for (const Case &c : cases) {
            w->Edit1->setText(c.interval);
            w->Edit2->setText(c.updates);
            w->CheckBox2->setChecked(c.filter);
            w->df1Check->setChecked(c.startOn);
            w->df2Check->setChecked(c.endOn);
            // Day 0 in the table becomes 31 December 2023, which has no effect because the tick
            // for that date is off in those cases.
            w->df1->setDate(QDate(2024, 1, 1).addDays(c.start - 1));
            w->df2->setDate(QDate(2024, 1, 1).addDays(c.end - 1));
            w->Button2->click();
            EXPECT_EQ(dates(*w), c.dates) << c.interval << ' ' << c.start;
            EXPECT_EQ(w->LastBuild().interval, c.expectInterval);
            EXPECT_EQ(w->LastBuild().pointLimit, c.expectLimit);
            EXPECT_EQ(w->LastBuild().start.isValid(), c.filter && c.startOn);
            EXPECT_EQ(w->LastBuild().end.isValid(), c.filter && c.endOn);
        }
        // None of the odd entries above may bring up a message; they are corrected silently.
        EXPECT_TRUE(messages.isEmpty()) << messages.join('|').toStdString();
        w->close();
    }
    EXPECT_TRUE(QFile::exists(chartFile()));
}

TEST_F(HistoryWindows, TicksAndOptionsComeBackWithTheNextWindow)
{
    {
        auto w = graphWindow();
        tick(*w, "A", true);
        tick(*w, "b", true);
        // Ticked and cleared again, so that the next window must restore the last state and not
        // the fact that b was once ticked.
        tick(*w, "b", false);
        // The menu works on the current row, so A has to be current before the menu opens and its
        // items are clicked.
        w->uList->setCurrentItem(w->uList->topLevelItem(0));
        w->PopupMenu1Popup();
        w->N3->setChecked(false);
        w->N3Click();
        w->N11Click(3);
        EXPECT_EQ(w->Rows()[0].record.showValues, false);
        w->Edit1->setText("5");
        w->Edit2->setText("7");
        w->CheckBox1->setChecked(false);
        w->CheckBox2->setChecked(true);
        w->df1Check->setChecked(true);
        w->df1->setDate(QDate(2024, 2, 3));
        w->DoShowHideColumn(3, true);
        w->DoShowHideColumn(1, false);
        open(*w);
        w->close();
    }
    // Read after the block has closed and destroyed the window, when its settings are on disk.
    TMemIniFile ini(folder() + "pow.ini");
    EXPECT_EQ(ini.ReadString("GraphOptData", "Interval", ""), "5");
    EXPECT_EQ(ini.ReadString("GraphOptData", "DateFilter1", ""), "03.02.2024");
    // The default of -1 tells a missing key from a stored 0.
    EXPECT_EQ(ini.ReadInteger("GraphOptData", "HWindowPosT", -1), 0);

    // This window is never shown: ticks and options have to be in place once it is constructed.
    auto w = graphWindow();
    ASSERT_EQ(w->Rows().size(), 2u);
    EXPECT_TRUE(w->Rows()[0].record.checked);
    EXPECT_FALSE(w->Rows()[1].record.checked);
    EXPECT_TRUE(w->Rows()[0].record.showValues); // lasts only while the window is open
    // The line width chosen in the menu is saved, unlike the showing of values.
    EXPECT_EQ(w->Rows()[0].record.lineWidth, 3);
    EXPECT_EQ(w->uList->topLevelItem(1)->checkState(0), Qt::Unchecked);
    EXPECT_EQ(w->Edit1->text(), "5");
    EXPECT_EQ(w->Edit2->text(), "7");
    EXPECT_FALSE(w->CheckBox1->isChecked());
    EXPECT_TRUE(w->CheckBox2->isChecked());
    EXPECT_TRUE(w->df1Check->isChecked());
    EXPECT_FALSE(w->df2Check->isChecked());
    EXPECT_EQ(w->df1->date(), QDate(2024, 2, 3));
    EXPECT_FALSE(w->uList->isColumnHidden(3));
    EXPECT_TRUE(w->uList->isColumnHidden(1));
    // Restoring the ticks must also enable the date field that depends on them.
    EXPECT_TRUE(w->df1->isEnabled());
}

TEST_F(HistoryWindows, ResizesRedrawOnceAndMovesNever)
{
    auto w = graphWindow();
    open(*w);
    // Taken after opening, so the redraws of the first build don't count.
    const int before = w->RedrawCount();
    w->move(w->pos() + QPoint(15, 10));
    // Lets the move event arrive; without it the timer check would pass before the window had seen
    // the move.
    QApplication::processEvents();
    EXPECT_FALSE(w->Timer3.isActive());
    w->resize(w->size() + QSize(40, 20));
    // The second resize comes while the timer is still running, so both share one redraw: the
    // count grows by 1, not 2.
    w->resize(w->size() + QSize(40, 20));
    EXPECT_TRUE(w->Timer3.isActive());
    ASSERT_TRUE(qx::test::WaitFor([&] { return !w->Timer3.isActive(); }));
    EXPECT_EQ(w->RedrawCount(), before + 1);
    EXPECT_EQ(w->Chart().Bitmap().size(), w->Image1->size());

    // OK in the chart settings dialog redraws too
    QTimer::singleShot(0, [] {
        if (auto *d = qobject_cast<TGraphParamsForm *>(QApplication::activeModalWidget()))
            d->Button2->click();
    });
    // Blocks in the modal dialog until it closes. The single shot set up before it fires inside
    // the dialog's event loop and presses OK, so the order of the two can't be swapped.
    w->Label6Click();
    EXPECT_TRUE(w->Timer3.isActive());
    ASSERT_TRUE(qx::test::WaitFor([&] { return w->RedrawCount() == before + 2; }));
}

TEST_F(HistoryWindows, BalloonShowsThePointUnderTheMouse)
{
    auto w = graphWindow();
    tick(*w, "A", true);
    // Interval 0 keeps every day; with the starting options day 4 would be left out and have no
    // point to hover over.
    w->Edit1->setText("0");
    open(*w);
    const TGraphExtPointItem *point = nullptr;
    // Keeps the address of the chart's own point, which the hover check compares, so the chart
    // must not be rebuilt in between. Only A is ticked, so day 4 has a single point.
    for (const auto &h : w->Chart().HoverPoints())
        if (h.label == Day(4))
            point = &h;
    ASSERT_TRUE(point);
    w->Image1MouseMove(point->centre);
    ASSERT_EQ(w->HoverPoint(), point);
    // The balloon need not be up as soon as the mouse has moved, hence the wait.
    ASSERT_TRUE(qx::test::WaitFor([&] { return w->HBalloon()->IsShowing(); }));
    EXPECT_EQ(w->HBalloon()->Title(), "A");
    // The change from the day before: A has 30 on day 3 and 40 on day 4, so +10.
    EXPECT_TRUE(w->HBalloon()->Html().contains("<U>+10</U>"));
    // No point lies at this corner of the image, so the hover must be dropped.
    w->Image1MouseMove(QPoint(1, 1));
    EXPECT_EQ(w->HoverPoint(), nullptr);
}

} // namespace
