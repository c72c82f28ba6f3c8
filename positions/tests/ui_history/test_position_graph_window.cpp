// The position graph window offscreen over the seeded data folder: the engine column marked for charts
// chosen, a line per ticked query drawn exactly as the chart draws those points, default lines for
// queries without a stored look, no column marked: nothing chosen and nothing ticked, a re-read that
// stores nothing, a failed store said and undone, the balloon's colours, the options kept in pow.ini
// beside the monitor's own keys, and the history link rebuilding the chart after a delete.
#include "foundation/ini/IniFile.h"
#include "foundation/testsupport/ChildProgram.h"
#include "foundation/testsupport/Sanitizers.h"
#include "foundation/ui/components/BalloonHint.h"
#include "positions/tests/ui_history/HistoryWindowFixture.h"
#include "positions/ui/history/PositionGraphWindowForm.h"
#include "shell/ui/GraphWaitWindowCreateForm.h"
#include "shell/ui/charts/GraphParamsForm.h"
#include "shell/ui/charts/GraphPlotView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

namespace {

// A test marks a column, opens the form and then calls shown(). Marking comes first because the
// form picks its engine column while it is being built.
class PositionGraphWindow : public PositionHistoryWindow {
protected:
    void SetUp() override
    {
        PositionHistoryWindow::SetUp();
        // Notices land in the same list as the monitor's questions, so an empty `messages` means
        // that neither was raised.
        TGraphWaitWindowCreateForm::SetNotice([this](QWidget *, const QString &text) { messages << text; });
    }
    void TearDown() override
    {
        // The form points into columns and site, which the base fixture still owns, so it is freed
        // before the base tears down.
        graph.reset();
        TGraphWaitWindowCreateForm::SetNotice({});
        TGraphParamsForm::SetColorPicker({});
        PositionHistoryWindow::TearDown();
    }
    void markForCharts(const QString &name)
    {
        // Changed in memory only. That is enough here because the form is handed this same
        // `columns` object.
        columns->GetColumn(name, -1)->ActiveInGraphPaint = true;
    }
    void openGraph(THistoryPositionGraphWindowForm::ShowHistory showHistory = {})
    {
        graph = std::make_unique<THistoryPositionGraphWindowForm>(nullptr, columns.get(), site, std::move(showHistory));
        // Edit1 is the interval. Set after construction, it replaces a value read from pow.ini and
        // is in place for the first build.
        graph->Edit1->setText("1");
    }
    // Hides the base fixture's shown(), which lists the history tree. This one shows the graph
    // form and waits for its chart.
    void shown()
    {
        graph->show();
        ASSERT_TRUE(qx::test::WaitFor([&] { return graph->Shown(); }));
    }
    // The row number also serves as the index into Lines(), so the tree and that list must keep
    // the same order. -1 means the query is not listed.
    int row(const QString &query) const
    {
        for (int i = 0; i < graph->uList->topLevelItemCount(); ++i)
            if (graph->uList->topLevelItem(i)->text(0) == query)
                return i;
        return -1;
    }
    QStringList dates() const
    {
        QStringList out;
        for (const auto &g : graph->Chart().DateGroups())
            out << g.label;
        return out;
    }

    std::unique_ptr<THistoryPositionGraphWindowForm> graph;
};

TEST_F(PositionGraphWindow, DrawsALinePerTickedQueryExactlyAsTheChartDrawsItsPoints)
{
    markForCharts("Google");
    openGraph();
    EXPECT_EQ(graph->windowTitle(), "График изменения показателей запросов сайта [a.ru]");
    EXPECT_EQ(graph->EngineList->currentText(), "Google");
    EXPECT_EQ(graph->GetSelectedEngineIdentifier(), googleId);
    // No stored look: the default line, ticked.
    for (const auto &r : graph->Lines()) {
        EXPECT_EQ(r.line.lineColor, 255u);
        EXPECT_EQ(r.line.width, 1);
        EXPECT_TRUE(r.line.checked);
    }
    // "двери" blue and 3 wide through the list menu; both stored for Google only.
    TGraphParamsForm::SetColorPicker([](QWidget *, QColor &c) {
        c = QColor(0, 0, 255);
        return true;
    });
    graph->uList->setCurrentItem(graph->uList->topLevelItem(row("двери")));
    // The menu is never opened on screen, so its popup handler is called by hand before N1 is
    // checked. N1 then takes its colour from the picker installed above.
    graph->PopupMenu1Popup();
    ASSERT_TRUE(graph->N1->isEnabled());
    graph->N1->trigger();
    graph->N11Click(3);
    qx::PositionGraphLine stored;
    site->GetQuery("двери")->ReadGraphData(googleId, stored);
    // Blue sits in the highest of the three colour bytes: QColor(0, 0, 255) is stored as 0xFF0000.
    EXPECT_EQ(stored.lineColor, 0xFF0000u);
    EXPECT_EQ(stored.width, 3);
    // Nothing was stored under this column's ID, so the default colour 255 comes back and not
    // Google's blue.
    site->GetQuery("двери")->ReadGraphData(yandexId, stored);
    EXPECT_EQ(stored.lineColor, 255u);

    shown();
    // `columns` follows the ticked queries, not the engine columns: "окна" and "двери" give 2.
    EXPECT_EQ(graph->LastBuild().columns, 2);
    EXPECT_EQ(graph->LastBuild().interval, 1);
    EXPECT_EQ(graph->Chart().title, "Статистика с 01.12.2026 по 03.12.2026");
    // The union of both lines' dates: 01.12 is in both, 02.12 comes from "окна" alone and 03.12
    // from "двери" alone.
    EXPECT_EQ(dates(), QStringList({"01.12.2026", "02.12.2026", "03.12.2026"}));

    // The same points drawn by a chart of the same size and settings give the same picture.
    TGraphPlotClass expected;
    expected.borderOn = false;
    // The settings written out here must follow what the window gives its own chart. If one
    // changes there and not here, the pixel comparison below fails.
    expected.SetfMaxByX(6);
    expected.Clear();
    expected.title = graph->Chart().title;
    expected.imageWidth = graph->Chart().imageWidth;
    expected.imageHeight = graph->Chart().imageHeight;
    expected.SetDateGroupLimit(15);
    // Google's four checks in list order, with each query's colour and width. The "Яндекс" check
    // at 7 stays out because that column is not chosen.
    expected.AddData("01.12.2026", "окна", 5, 255, 0, 1, true);
    expected.AddData("02.12.2026", "окна", 3, 255, 0, 1, true);
    expected.AddData("01.12.2026", "двери", 50, 0xFF0000, 0, 3, true);
    expected.AddData("03.12.2026", "двери", 3, 0xFF0000, 0, 3, true);
    expected.UpdateGraph();
    const QImage &got = graph->Chart().Bitmap();
    // Fatal, because the loops below read both pictures at the same coordinates.
    ASSERT_EQ(got.size(), expected.Bitmap().size());
    int differing = 0;
    for (int y = 0; y < got.height(); ++y)
        for (int x = 0; x < got.width(); ++x)
            differing += got.pixel(x, y) != expected.Bitmap().pixel(x, y);
    EXPECT_EQ(differing, 0);
    // And the picture on the screen is the chart's.
    const QImage screen = graph->Image1->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // The centre of a drawn point is probed, as an empty background would prove little. The same
    // coordinates serve both pictures only while Image1 paints the bitmap unscaled from its top
    // left corner.
    const QPoint probe = graph->Chart().HoverPoints().front().centre;
    EXPECT_EQ(screen.pixel(probe), got.pixel(probe));
    EXPECT_TRUE(messages.isEmpty()) << messages.join('|').toStdString();
}

TEST_F(PositionGraphWindow, NoColumnMarkedForChartsChoosesNoneAndTicksNothing)
{
    openGraph();
    EXPECT_EQ(graph->EngineList->currentIndex(), -1);
    // Both engine columns are still offered; it is just that none is chosen.
    EXPECT_EQ(graph->EngineList->count(), 2);
    EXPECT_TRUE(graph->GetSelectedEngineIdentifier().isEmpty());
    for (int i = 0; i < graph->uList->topLevelItemCount(); ++i)
        EXPECT_EQ(graph->uList->topLevelItem(i)->checkState(0), Qt::Unchecked);
    shown();
    EXPECT_EQ(graph->LastBuild().columns, 0);
    EXPECT_EQ(graph->Chart().title, "Нет данных для отображения..");
    // Nothing is read, so nothing is written either.
    EXPECT_FALSE(QFile::exists(site->GetQuery("окна")->GetFileNamed()));
}

TEST_F(PositionGraphWindow, ReReadingForAnotherColumnStoresNothingAndAFailedStoreIsUndone)
{
    markForCharts("Google");
    openGraph();
    const QString file = site->GetQuery("окна")->GetFileNamed();
    // Rows re-read for "Яндекс": their boxes change, nothing is stored.
    graph->EngineList->setCurrentIndex(graph->EngineList->findText("Яндекс"));
    EXPECT_EQ(graph->GetSelectedEngineIdentifier(), yandexId);
    EXPECT_FALSE(QFile::exists(file));
    // A tick change by the user is stored for the chosen column.
    const int windows = row("окна");
    // The item's change reaches the form as a click would. The form has to tell it from the box
    // changes it makes itself while re-reading rows, which the check above covers.
    graph->uList->topLevelItem(windows)->setCheckState(0, Qt::Unchecked);
    qx::PositionGraphLine stored;
    site->GetQuery("окна")->ReadGraphData(yandexId, stored);
    EXPECT_FALSE(stored.checked);
    // Back to Google: the default (ticked) line, nothing stored.
    const QByteArray before = [&] {
        // The file is closed when the lambda returns, before the column is switched. A failed open
        // gives empty bytes.
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    graph->EngineList->setCurrentIndex(graph->EngineList->findText("Google"));
    // The untick was stored under the "Яндекс" ID alone, so Google still falls back to its default
    // ticked line.
    EXPECT_EQ(graph->uList->topLevelItem(windows)->checkState(0), Qt::Checked);
    QFile after(file);
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_EQ(after.readAll(), before);
    after.close();

    // A look that cannot be stored is said and the box returns.
    QFile::remove(file);
    // The file has to be removed first, since mkpath cannot make a folder over it. Opening a
    // folder for writing fails whatever rights the test runs with, which a read-only file would
    // not ensure.
    ASSERT_TRUE(QDir().mkpath(file)); // a folder where the file should be
    graph->uList->topLevelItem(windows)->setCheckState(0, Qt::Unchecked);
    // Putting the tick back is an item change too. Exactly one message shows that it did not set
    // off a second store.
    EXPECT_EQ(messages.size(), 1);
    EXPECT_EQ(graph->uList->topLevelItem(windows)->checkState(0), Qt::Checked);
    // The line kept in memory has to return together with the box, or the next build would leave
    // the query out.
    EXPECT_TRUE(graph->Lines()[size_t(windows)].line.checked);
}

TEST_F(PositionGraphWindow, BalloonMarksAFallGreenAndNoChangeAsSuch)
{
    markForCharts("Google");
    openGraph();
    shown();
    struct Case {
        const char *date, *query;
        QStringList present;
    };
    // Changes are the new position minus the previous one: 3 - 5 = -2 and 3 - 50 = -47. A smaller
    // position is a better place, hence green for a fall. The last case is the query's first
    // check, with nothing before it to compare.
    const Case cases[] = {
        {"02.12.2026", "окна", {"<FONT color=\"#008000\">-2</FONT>", "что уменьшает текущее значение на <U>-2</U>"}},
        {"03.12.2026", "двери", {"<FONT color=\"#008000\">-47</FONT>"}},
        {"01.12.2026", "окна", {"Текущая позиция:"}},
    };
    for (const Case &c : cases) {
        const TGraphExtPointItem *point = nullptr;
        for (const auto &h : graph->Chart().HoverPoints())
            if (h.label == c.date && h.caption == c.query)
                point = &h;
        ASSERT_TRUE(point) << c.date;
        graph->Image1MouseMove(point->centre);
        // Compared by address, so the chart must not be rebuilt between finding the point and this
        // check.
        ASSERT_EQ(graph->HoverPoint(), point);
        // The balloon may come up later than the mouse move. Title and date are part of the wait
        // so that another point's balloon is not taken for this one.
        ASSERT_TRUE(qx::test::WaitFor([&] { return graph->HBalloon()->IsShowing() && graph->HBalloon()->Title() == c.query &&
                                                   graph->HBalloon()->Html().contains(c.date); }));
        for (const QString &s : c.present)
            EXPECT_TRUE(graph->HBalloon()->Html().contains(s)) << s.toStdString();
        // Moves off the point and hides the balloon, so the next case has to bring it up anew.
        graph->Image1MouseMove(QPoint(1, 1));
        graph->HBalloon()->HideHint();
    }
}

TEST_F(PositionGraphWindow, KeepsItsOptionsBesideTheMonitorsKeysAndTheChartSettings)
{
    markForCharts("Google");
    {
        TMemIniFile ini(folder() + "pow.ini");
        ini.WriteString("hts", "ActiveSection", "1");
        // TMemIniFile keeps changes in memory until this call; without it the form would find no
        // earlier key to preserve.
        ASSERT_TRUE(ini.UpdateFile());
    }
    openGraph();
    shown();
    graph->Edit1->setText("4");
    graph->Edit2->setText("9");
    graph->CheckBox2->setChecked(true);
    graph->df1Check->setChecked(true);
    graph->df1->setDate(QDate(2026, 11, 30));
    graph->DoShowHideColumn(4, true);
    graph->Chart().gridColor = 0x123456;
    // Closing is what writes the options: the file is read next, while the form object still
    // exists.
    ASSERT_TRUE(graph->close());
    const TMemIniFile ini(folder() + "pow.ini");
    EXPECT_EQ(ini.ReadString("hts", "ActiveSection", ""), "1");
    EXPECT_EQ(ini.ReadString("GraphOptData", "Interval", ""), "4");
    EXPECT_EQ(ini.ReadString("GraphOptData", "UpdatesCount", ""), "9");
    EXPECT_TRUE(ini.ReadBool("GraphOptData", "Cols_4", false));
    EXPECT_TRUE(QFile::exists(folder() + "graph_p.bin"));

    // The form is not shown this time, so the values below must already be read during
    // construction. Edit1 is not compared because openGraph sets it to 1.
    openGraph();
    EXPECT_EQ(graph->Edit2->text(), "9");
    EXPECT_TRUE(graph->CheckBox2->isChecked());
    EXPECT_TRUE(graph->df1Check->isChecked());
    EXPECT_EQ(graph->df1->date(), QDate(2026, 11, 30));
    EXPECT_FALSE(graph->uList->isColumnHidden(4));
    EXPECT_EQ(graph->Chart().gridColor, 0x123456u);
}

TEST_F(PositionGraphWindow, ReadsLooksWrittenByPythonAndSurvivesABrokenChartFile)
{
    QX_SKIP_CHILD_PROCESSES_UNDER_TSAN();
    markForCharts("Google");
    // "двери": a look for Google only, written by python's configparser.
    const QString qur = site->GetQuery("двери")->GetFileNamed();
    // Python's open() does not create folders, and no look has been stored for this query yet.
    QDir().mkpath(QFileInfo(qur).path());
    // The section is named by the column ID. By default configparser lowercases keys and puts
    // spaces around "="; optionxform and space_around_delimiters turn both off, leaving lines such
    // as LineColor=65280.
    const qx::test::ChildResult r = qx::test::RunChild(
        "/usr/bin/python3",
        {"-c",
         "import sys, configparser\n"
         "c = configparser.ConfigParser()\n"
         "c.optionxform = str\n"
         "c[sys.argv[2]] = {'LineColor': '65280', 'TextColor': '16711680', 'Width': '4', 'Checked': '0', 'Visible': '1'}\n"
         "with open(sys.argv[1], 'w') as f:\n"
         "    c.write(f, space_around_delimiters=False)\n",
         qur, googleId});
    ASSERT_TRUE(r.Ok()) << r.err.toStdString();
    // A chart settings file with 0 grid steps, then one cut short.
    {
        TGraphPlotClass chart;
        chart.yDivisions = 0;
        chart.gridColor = 0x00FF00;
        ASSERT_TRUE(chart.SaveData(folder() + "graph_p.bin"));
    }
    openGraph();
    const qx::PositionGraphLine &doors = graph->Lines()[size_t(row("двери"))].line;
    EXPECT_EQ(doors.lineColor, 65280u);
    EXPECT_EQ(doors.textColor, 16711680u);
    EXPECT_EQ(doors.width, 4);
    EXPECT_FALSE(doors.checked);
    EXPECT_EQ(graph->uList->topLevelItem(row("двери"))->checkState(0), Qt::Unchecked);
    // The green grid shows that the file was really read and not dropped as a whole; the next
    // check shows that its 0 steps were raised to at least 1.
    EXPECT_EQ(graph->Chart().gridColor, 0x00FF00u);
    EXPECT_GE(graph->Chart().yDivisions, 1);
    shown();
    // "двери" is unticked by its stored look, so "окна" is the one line left.
    EXPECT_EQ(graph->LastBuild().columns, 1);
    // No section for Yandex: the default line.
    graph->EngineList->setCurrentIndex(graph->EngineList->findText("Яндекс"));
    EXPECT_EQ(graph->Lines()[size_t(row("двери"))].line.width, 1);
    EXPECT_TRUE(graph->Lines()[size_t(row("двери"))].line.checked);
    // Gone before the file is cut, so this window cannot write over the shortened copy.
    graph.reset();

    QFile file(folder() + "graph_p.bin");
    // ReadWrite keeps the contents. WriteOnly would empty the file on opening, and the size check
    // below would fail.
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_GT(file.size(), 40);
    ASSERT_TRUE(file.resize(40));
    file.close();
    openGraph();
    shown();
    EXPECT_GE(graph->Chart().yDivisions, 1);
    // The looks live in the queries' own files, so a broken chart file leaves "двери" unticked and
    // "окна" drawn.
    EXPECT_EQ(graph->LastBuild().columns, 1);
}

TEST_F(PositionGraphWindow, TheHistoryLinkRebuildsTheChartOnlyAfterADelete)
{
    markForCharts("Google");
    bool deleted = false;
    QWidget *askedBy = nullptr;
    // `deleted` is captured by reference, so changing it between the two clicks changes what the
    // history window reports back.
    openGraph([&](QWidget *w) {
        askedBy = w;
        return deleted;
    });
    shown();
    // Later counts are compared with this one, so the test does not depend on how many builds the
    // first showing took.
    const int builds = graph->BuildCount();
    graph->Label7Click();
    EXPECT_EQ(askedBy, graph.get());
    EXPECT_EQ(graph->BuildCount(), builds);
    deleted = true;
    graph->Label7Click();
    EXPECT_EQ(graph->BuildCount(), builds + 1);
}

} // namespace
