// qxposwindow's history and chart commands over the seeded data folder: checks deleted from the history
// window opened as the monitor's commands open it, and the chart of one engine column with its points and
// picture.
#include "foundation/testsupport/ChildProgram.h"
#include "foundation/testsupport/Sanitizers.h"
#include "positions/tests/ui_history/HistoryWindowFixture.h"

#include <QImage>

namespace {

using PositionHistoryTool = PositionHistoryWindow;

QStringList run(const QString &home, const QStringList &args)
{
    const qx::test::ChildResult r = qx::test::RunChild(QX_POSWINDOW_TOOL, QStringList{"--data", home} + args);
    EXPECT_TRUE(r.Ok()) << r.err.toStdString();
    // The monitor's rows follow; only the window's own lines are looked at here.
    QStringList lines;
    for (const QString &line : QString::fromUtf8(r.out).split(u'\n', Qt::SkipEmptyParts))
        if (QStringList({"message", "check", "changed", "chart", "point"}).contains(line.section(u'\t', 0, 0)))
            lines << line;
    return lines;
}

TEST_F(PositionHistoryTool, DeletesChecksOfOneQueryAndDrawsAColumn)
{
    QX_SKIP_CHILD_PROCESSES_UNDER_TSAN();
    sites.reset();
    columns.reset();
    // Table rows: 1 окна 01.12 (5), 2 окна 02.12 (3), 3 двери 01.12 (50), 4 двери 03.12 (3), 5 Яндекс окна.
    EXPECT_EQ(run(home.path(), {"history", "a.ru", "--query", "двери", "--delete-record", "3"}),
              QStringList({"message\tВы действительно хотите удалить [1] записей истории сайта [a.ru]?",
                           "check\t3\t03.12.2026\t3\tдвери", "changed\t1"}));
    EXPECT_EQ(run(home.path(), {"history", "a.ru"}),
              QStringList({"check\t4\t02.12.2026\t7\tокна", "check\t3\t03.12.2026\t3\tдвери",
                           "check\t2\t02.12.2026\t3\tокна", "check\t1\t01.12.2026\t5\tокна", "changed\t0"}));

    const QString picture = home.path() + "/chart.ppm";
    const QStringList chart = run(home.path(), {"chart", "a.ru", "--column", "Google", "--interval", "0", "--grab", picture});
    EXPECT_EQ(chart, QStringList({"chart\tСтатистика с 01.12.2026 по 03.12.2026", "point\tокна\t01.12.2026\t5",
                                  "point\tокна\t02.12.2026\t3", "point\tдвери\t03.12.2026\t3"}));
    const QImage image(picture);
    EXPECT_FALSE(image.isNull());
    EXPECT_GT(image.width(), 100);
}

} // namespace
