// The proxy checker window's controller: adding rules, counts and status texts, the enabling of its
// commands, selection by result, copy texts, resets and retyping, edits, options and recent folders.
#include "web/proxycheck/ProxyCheckerController.h"
#include "settings/SettingsStore.h"
#include "web/proxy/ProxySwitcher.h"

#include "foundation/testsupport/FileSizeLimit.h"
#include "foundation/testsupport/Sanitizers.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using qx::CheckerCommand;

// Drives the proxy checker's controller with no network: a test adds servers, fakes check results
// by writing to the items, then reads back what the controller, its model and its list report.
// Rows are the common key, since AddServer and AddLines return row numbers and the later calls
// take them. The fixture gives each test a fresh home directory and a new controller, so saved
// options and recent folders do not pass from one test to the next.
class CheckerController : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_tmp.isValid());
        // Set before the controller is built, so that anything looked up from here on sees this
        // test's directory rather than the one of the test before.
        qputenv("QUORVEX_HOME", m_tmp.path().toUtf8());
        m_c = std::make_unique<qx::ProxyCheckerController>();
    }
    // Puts a row into the state of a finished check by writing its fields directly, so the model
    // gives no change signal. The row must exist already, as the item is used without a null
    // check. A failure with an empty error is a case of its own: the cause is unknown.
    void result(int row, bool works, const QString &error = {})
    {
        TProxyCheckerItem *item = m_c->Model().Item(row);
        item->FTested = true;
        item->FWorks = works;
        item->FErrorText = error;
        item->FResponseTime = 0.25;
        item->FLocalIP = "127.0.0.1";
        item->FLocalPort = "5555";
    }
    // Declared before the controller so that it is destroyed after it: the directory is still
    // there while the controller goes.
    QTemporaryDir m_tmp;
    std::unique_ptr<qx::ProxyCheckerController> m_c;
};

TEST_F(CheckerController, AddingRejectsBadHostsPortsAndDuplicates)
{
    EXPECT_EQ(m_c->AddServer("h1", "80", "", "", 0), 0);
    EXPECT_EQ(m_c->AddServer("h1", "80", "", "", 0), -1);
    // The type is part of what makes a duplicate: the same host and port as type 2 is a new server
    // and gets row 1.
    EXPECT_EQ(m_c->AddServer("h1", "80", "", "", 2), 1);
    EXPECT_EQ(m_c->AddServer("  ", "80", "", "", 0), -1);
    EXPECT_EQ(m_c->AddServer("h2", "8o", "", "", 0), -1);
    EXPECT_EQ(m_c->AddServer("h2", "99999999999", "", "", 0), -1);
    // Spaces and a plus sign are accepted around a valid number. The row is 2 because the refused
    // calls before it took no row.
    EXPECT_EQ(m_c->AddServer("h2", " +81", "", "", 0), 2);
    // Of the five lines, the blank one is skipped and h4:x falls out for its port, so the two
    // accepted ones get rows 3 and 4.
    const QVector<int> added = m_c->AddLines("h3:1080:u:p\n\nbad\nh1:80\nh4:x\n", "host\\port\\username\\password", ":", 1);
    EXPECT_EQ(added, (QVector<int>{3, 4})); // "bad" has no port, h1:80 of type 1 is new
    EXPECT_EQ(m_c->Model().rowCount(), 5);
    EXPECT_EQ(m_c->Model().Item(3)->FUser, "u");
}

// The location look-up told to go through the proxy list, which has no ticked server: the checks ask.
TEST_F(CheckerController, TheLocationLookUpWithoutATickedProxyIsMissingItsProxies)
{
    qx::TSettingsStore store(m_tmp.filePath("dataparam.ini"));
    qx::TSettingsStore::SetInstance(&store);
    store.SetValueOf("CheckBox40", "1");
    store.SetValueOf("CheckBox41", "1");
    m_c->SetCheckOptions();
    EXPECT_TRUE(m_c->GeoProxiesMissing());
    ASSERT_NE(m_c->GeoProxies().AddNewProxy("10.0.0.1", "3128", 0, "", "", true), nullptr);
    // The proxy list is consulted at the time of the question: the ticked server counts without
    // another SetCheckOptions, which changed settings do need.
    EXPECT_FALSE(m_c->GeoProxiesMissing());
    store.SetValueOf("CheckBox41", "0");
    // Empties the list again, so the answer below can only come from the switched-off setting and
    // not from a server still present.
    m_c->GeoProxies().DeleteProxy(0);
    m_c->SetCheckOptions();
    EXPECT_FALSE(m_c->GeoProxiesMissing()) << "not told to use the list";
    // The store is a local of this test while the controller lives on until the fixture goes, so
    // the global pointer must not keep pointing at it.
    qx::TSettingsStore::SetInstance(nullptr);
}

TEST_F(CheckerController, CountsEnablingAndSelectionByResult)
{
    const QVector<int> none;
    EXPECT_FALSE(m_c->Enabled(CheckerCommand::CheckAll, none, -1));
    EXPECT_FALSE(m_c->Enabled(CheckerCommand::SelectAll, none, -1));
    // Types run 0, 1, 2, 0, 1, which gives the 2, 2 and 1 of the status text. Only row 4 has a
    // user name.
    for (int i = 0; i < 5; ++i)
        ASSERT_EQ(m_c->AddServer(QString("h%1").arg(i), "80", i == 4 ? "u" : "", "", i % 3), i);
    result(0, true);
    result(1, false, "refused");
    EXPECT_EQ(m_c->StatusTexts(),
              (QStringList{"Серверов 5", "Рабочих серверов: 1", "Не рабочих серверов: 1", "Http: 2, SOCKS4: 2, SOCKS5: 1"}));
    // Untested rows belong to neither result: rows 2 to 4 are missing from both lists, just as
    // they are missing from both counts above.
    EXPECT_EQ(m_c->RowsWithResult(true), (QVector<int>{0}));
    EXPECT_EQ(m_c->RowsWithResult(false), (QVector<int>{1}));

    // Each line gives the expected state for four selections. The single selected row is 2, which
    // has no user and no error text, so CopyUser and CopyError stay off even there.
    const struct {
        CheckerCommand command;
        bool noSelection, oneSelected, twoSelected, allSelected;
    } matrix[] = {
        {CheckerCommand::DeleteSelected, false, true, true, true}, {CheckerCommand::SelectAll, true, true, true, false},
        {CheckerCommand::CheckAll, true, true, true, true},        {CheckerCommand::SelectWorking, true, true, true, true},
        {CheckerCommand::Edit, false, true, false, false},         {CheckerCommand::CopyHost, false, true, false, false},
        {CheckerCommand::CopyUser, false, false, false, false},    {CheckerCommand::CopyError, false, false, false, false},
        {CheckerCommand::CopyAll, false, true, false, false},
    };
    for (const auto &m : matrix) {
        EXPECT_EQ(m_c->Enabled(m.command, {}, -1), m.noSelection) << int(m.command);
        EXPECT_EQ(m_c->Enabled(m.command, {2}, 2), m.oneSelected) << int(m.command);
        EXPECT_EQ(m_c->Enabled(m.command, {2, 3}, 3), m.twoSelected) << int(m.command);
        EXPECT_EQ(m_c->Enabled(m.command, {0, 1, 2, 3, 4}, 4), m.allSelected) << int(m.command);
    }
    // The counterpart of the matrix: the same commands come on for a single row whose field is
    // filled, the error of row 1 and the user of row 4.
    EXPECT_TRUE(m_c->Enabled(CheckerCommand::CopyError, {1}, 1));
    EXPECT_TRUE(m_c->Enabled(CheckerCommand::CopyUser, {4}, 4));

    // Rows 0 and 1 held the only results, so after the reset there is nothing left to select or
    // save by result.
    m_c->Reset({0, 1});
    EXPECT_FALSE(m_c->Enabled(CheckerCommand::SelectWorking, {}, -1));
    EXPECT_FALSE(m_c->Enabled(CheckerCommand::SaveFailed, {}, -1));
}

TEST_F(CheckerController, CopyTextsAndRowTexts)
{
    ASSERT_EQ(m_c->AddServer("h", "3128", "", "secret", 0), 0);
    result(0, false);
    EXPECT_EQ(m_c->CopyText(0, 0), "h");
    EXPECT_EQ(m_c->CopyText(0, 2), "");
    EXPECT_EQ(m_c->CopyText(0, 3), "secret");
    // The empty user name leaves out its whole line instead of giving a bare label. The password
    // is copied in clear, though the table masks it.
    EXPECT_EQ(m_c->CopyText(0, 6), "Host: h\r\nPort: 3128\r\nPass: secret");
    auto text = [&](int column) { return m_c->Model().data(m_c->Model().index(0, column), Qt::DisplayRole).toString(); };
    EXPECT_EQ(text(3), "******");
    // Russian words in the Russian interface (they were English).
    EXPECT_EQ(text(4), "HTTP прокси");
    EXPECT_EQ(text(7), "0.250 сек");
    EXPECT_EQ(text(8), "Ошибка: Неизвестная ошибка");
    result(0, false, "No connection to the proxy server: a cause longer than its column");
    EXPECT_EQ(m_c->Model().data(m_c->Model().index(0, 8), Qt::ToolTipRole).toString(),
              "Ошибка: No connection to the proxy server: a cause longer than its column");
    result(0, true);
    EXPECT_EQ(text(8), "Успешно! Хост, порт отправителя:127.0.0.1\\5555");
    m_c->Model().Item(0)->FIP = "192.0.2.8";
    m_c->Model().SetHostView(qx::HostView::IP);
    EXPECT_EQ(text(0), "192.0.2.8");
    m_c->Model().SetHostView(qx::HostView::HostName); // no name known: as entered
    EXPECT_EQ(text(0), "h");
}

TEST_F(CheckerController, TypeChangeEditAndDeleteKeepOtherResults)
{
    for (int i = 0; i < 5; ++i)
        ASSERT_EQ(m_c->AddServer(QString("h%1").arg(i), "80", "", "", 0), i);
    result(0, true);
    result(1, true);
    result(3, false);
    m_c->ChangeType({0}, 0); // the type it has: nothing changes
    EXPECT_TRUE(m_c->Model().Item(0)->FTested);
    m_c->ChangeType({0, 1}, 2);
    EXPECT_FALSE(m_c->Model().Item(0)->FTested);
    EXPECT_EQ(m_c->Model().Item(1)->FProxyType, 2);

    // Edit returns the row that stands in the way, or -1 when the change is made. Row 4 has port
    // 80, not 81, so the host alone is enough for a refusal, and the refused edit leaves the old
    // result in place.
    EXPECT_EQ(m_c->Edit(3, "h4", "81", "", ""), 4); // another row's host: refused
    EXPECT_TRUE(m_c->Model().Item(3)->FTested);
    EXPECT_EQ(m_c->Edit(3, " h9 ", "81", "u", ""), -1);
    EXPECT_EQ(m_c->Model().Item(3)->FHost, "h9");
    EXPECT_FALSE(m_c->Model().Item(3)->FTested);

    result(2, true);
    result(4, false);
    // Rows h0 and h9 go, given in descending order. h1, h2 and h4 move up to rows 0, 1 and 2, and
    // the results of h2 and h4 must move with them.
    m_c->RemoveRows({3, 0});
    ASSERT_EQ(m_c->Model().rowCount(), 3);
    EXPECT_EQ(m_c->Model().Item(0)->FHost, "h1");
    EXPECT_TRUE(m_c->Model().Item(1)->FTested && m_c->Model().Item(1)->FWorks);
    EXPECT_TRUE(m_c->Model().Item(2)->FTested && !m_c->Model().Item(2)->FWorks);
    EXPECT_EQ(m_c->List().GetCount(), 3);
    EXPECT_FALSE(m_c->QuickCheck(1)); // tested: not checked again
}

// A pasted list of thousands comes in one insertion (duplicates within it skipped) and deleted rows go
// in one removal per run of neighbours, or one reset when they are scattered wide; the rows left, the
// list and its numbering agree.
TEST_F(CheckerController, LongListsComeAndGoInOneStepPerRun)
{
    QStringList lines;
    for (int i = 0; i < 3000; ++i)
        lines << QString("10.0.%1.%2:%3").arg(i / 250).arg(i % 250).arg(i % 2 ? 80 : 8080);
    // A repeat, a blank line and a line without a port: 3003 lines go in and 3000 rows come out.
    lines << lines.first() << "" << "no port";
    int inserts = 0, removes = 0, resets = 0;
    QObject counting; // goes before the counters: the controller outlives them
    QObject::connect(&m_c->Model(), &QAbstractItemModel::rowsInserted, &counting, [&] { ++inserts; });
    QObject::connect(&m_c->Model(), &QAbstractItemModel::rowsRemoved, &counting, [&] { ++removes; });
    QObject::connect(&m_c->Model(), &QAbstractItemModel::modelReset, &counting, [&] { ++resets; });
    const QVector<int> added = m_c->AddLines(lines, "host\\port", ":", 0);
    ASSERT_EQ(added.size(), 3000);
    EXPECT_EQ(added.first(), 0);
    EXPECT_EQ(added.last(), 2999);
    EXPECT_EQ(inserts, 1);

    struct Case {
        const char *name;
        QVector<int> rows;
        int removals, resets;
    };
    QVector<int> everyOther;
    for (int r = 0; r < 400; r += 2)
        everyOther << r;
    QVector<int> block;
    for (int r = 500; r < 1500; ++r)
        block << r;
    // The cases run one after another on the same list, which shrinks from 3000 to 2000, 1995 and
    // 1795 rows. In the second, the runs are 1, 5 to 7 and 100; the repeated 6 and row 99999 count
    // for nothing. In the third, 200 single rows would mean 200 removals, so one reset replaces
    // them.
    const Case cases[] = {{"one block", block, 1, 0},
                          {"three runs, unsorted, a repeat and a row past the end", {7, 5, 6, 6, 100, 1, 99999}, 3, 0},
                          {"200 scattered rows", everyOther, 0, 1}};
    for (const Case &c : cases) {
        // Worked out before the removal, by plain membership, so repeats and rows past the end
        // need no special care here.
        QStringList expected;
        for (int r = 0; r < m_c->Model().rowCount(); ++r)
            if (!c.rows.contains(r))
                expected << m_c->Model().Item(r)->FHost;
        inserts = removes = resets = 0;
        m_c->RemoveRows(c.rows);
        EXPECT_EQ(removes, c.removals) << c.name;
        EXPECT_EQ(resets, c.resets) << c.name;
        QStringList left;
        for (int r = 0; r < m_c->Model().rowCount(); ++r) {
            left << m_c->Model().Item(r)->FHost;
            // The model and the list must hold the very same item at each row, and the item's own
            // Index must follow the row after rows before it have gone.
            ASSERT_EQ(m_c->List().Item(r), m_c->Model().Item(r)) << c.name;
            ASSERT_EQ(m_c->List().Item(r)->Index, r) << c.name;
        }
        EXPECT_EQ(left, expected) << c.name;
        EXPECT_EQ(m_c->List().GetCount(), m_c->Model().rowCount()) << c.name;
    }
    // What was deleted can come back; what is left is still refused.
    EXPECT_EQ(m_c->AddLines(QStringList{lines[500], lines[2999]}, "host\\port", ":", 0).size(), 1);
}

TEST_F(CheckerController, OptionsComeBackAndRecentFoldersStopAt15)
{
    m_c->Model().SetBoldHost(true);
    m_c->Model().SetHostView(qx::HostView::HostName);
    m_c->SetDelay(800);
    m_c->SaveOptions();
    qx::ProxyCheckerController again;
    // A new controller starts at its default; saved options arrive only with LoadOptions.
    EXPECT_EQ(again.Delay(), 200);
    again.LoadOptions();
    EXPECT_TRUE(again.Model().BoldHost());
    EXPECT_EQ(again.Model().GetHostView(), qx::HostView::HostName);
    EXPECT_EQ(again.Delay(), 800);
    EXPECT_EQ(again.Model().rowCount(), 0);

    qx::RecentProxyFolders recent;
    EXPECT_FALSE(recent.Remember(m_tmp.path() + "/missing"));
    for (int i = 0; i < 20; ++i) {
        const QString dir = m_tmp.path() + QString("/d%1").arg(i);
        ASSERT_TRUE(QDir().mkpath(dir));
        ASSERT_TRUE(recent.Remember(dir));
    }
    // After twenty folders the list holds d19 down to d5, so d10 is already in it. Remembering it
    // again, now with a trailing slash, moves it to the front instead of adding a second entry.
    ASSERT_TRUE(recent.Remember(m_tmp.path() + "/d10/"));
    ASSERT_TRUE(recent.Save());
    qx::RecentProxyFolders loaded;
    ASSERT_EQ(loaded.Folders().size(), 15);
    EXPECT_EQ(loaded.Folders()[0], m_tmp.path() + "/d10/");
    EXPECT_EQ(loaded.Folders()[1], m_tmp.path() + "/d19/");
    EXPECT_EQ(loaded.Folders().count(m_tmp.path() + "/d10/"), 1);
}

TEST_F(CheckerController, RecentFoldersThatFindNoRoomKeepTheOldList)
{
    QX_SKIP_CHILD_PROCESSES_UNDER_TSAN();
    qx::RecentProxyFolders recent;
    ASSERT_TRUE(recent.Remember(m_tmp.path()));
    ASSERT_TRUE(recent.Save());
    // The fifteen paths do not fit into 200 bytes, so Save has to fail and the callback gives 0.
    const int result = qx::test::RunWithFileSizeLimit(200, [&] {
        for (int i = 0; i < 15; ++i) {
            const QString dir = m_tmp.path() + QString("/folder%1").arg(i);
            QDir().mkpath(dir);
            recent.Remember(dir);
        }
        return recent.Save() ? 1 : 0;
    });
    EXPECT_EQ(result, 0);
    // A newly made object reads what is on disk: the failed save must have left the earlier file
    // whole, neither cut short nor emptied.
    EXPECT_EQ(qx::RecentProxyFolders().Folders(), QStringList{m_tmp.path() + "/"});
}

} // namespace
