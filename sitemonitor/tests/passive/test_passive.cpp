// The passive run against the fake services: its options, the marks for the companion program, the
// day of the last run, and how the run ends (clean, aborted, cancelled, failed) as the companion hears it.
#include "foundation/helpers/TextFormats.h"
#include "foundation/locale/CommonStrings.h"
#include "foundation/locale/FixedWords.h"
#include "foundation/testsupport/WaitFor.h"
#include "shell/services/PassiveRun.h"
#include "sitemonitor/model/MonitorFiles.h"
#include "sitemonitor/passive/PassiveAppServises.h"
#include "sitemonitor/passive/PassiveStrings.h"
#include "sitemonitor/tests/common/HistoryRows.h"
#include "sitemonitor/tests/common/RecordingLink.h"
#include "sitemonitor/tests/scan/ScanFixture.h"
#include "foundation/ini/IniFile.h"

#include <QFile>
#include <mutex>

namespace {

// The day that every test of the fixture sees as today. The literals 10.03.2024 (already run
// today, and the date a complete run writes) and 09.03.2024 (yesterday) in the cases are counted
// from it, so they change together with it.
const QDate kToday(2024, 3, 10);

using qx::test::RecordingLink;

// Stands in for the run's window and keeps just the last state of each line. `shown` starts true
// and falls with CloseForm, so a test can tell that the run closed its window. `cancel` is empty
// until the run binds a handler, which the tests use as the sign that a started run can be
// cancelled.
class RecordingView : public qx::PassiveView {
public:
    void ShowProgress1(const QString &text, int percent) override { line1 = text, percent1 = percent; }
    void ShowProgress2(const QString &text, int percent) override { line2 = text, percent2 = percent; }
    // An empty function clears the handler again, and a complete run is expected to leave it
    // cleared.
    void BindCancel(std::function<void()> stop) override { cancel = std::move(stop); }
    bool Shown() const override { return shown; }
    void CloseForm() override { shown = false; }
    QString line1, line2;
    int percent1 = -1, percent2 = -1;
    std::function<void()> cancel;
    bool shown = true;
};

// Drives one run from files on disk to the words the companion hears. A test first writes the
// folder, the marks and monitor.ini, then calls make() or run(), because the services are given
// just paths and the two recorders. The end of a run is seen through m_link.closed, and its
// effects are read back from the ini file and the history tables.
class Passive : public ScanFixture {
protected:
    void SetUp() override
    {
        ScanFixture::SetUp();
        qx::SetTodayForTests([] { return kToday; });
        // Just the path: the file does not exist until writeIni or a run creates it, which is how
        // the cases without a file work.
        m_ini = m_tmp.path() + "/monitor.ini";
    }
    void TearDown() override
    {
        // The services were given raw pointers to m_link and m_view and may still have a run
        // going, so they go first, while the fixed day and the base fixture's folder are still
        // there.
        m_services.reset();
        qx::SetTodayForTests({});
        ScanFixture::TearDown();
    }
    // The fixture's columns and `count` sites written to the monitor folder.
    std::vector<TURLListElement *> writeFolder(int count)
    {
        auto sites = addSites(count);
        QString error;
        // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value.
        for (auto *s : sites)
            EXPECT_TRUE(s->SaveData(&error)) << error.toStdString();
        EXPECT_TRUE(m_columns->SaveList(&error)) << error.toStdString();
        return sites;
    }
    // Sets one key in the section `id` of an index file and writes it to disk at once, since the
    // run is pointed at the folder and not at the fixture's objects. Call it after writeFolder,
    // which saves the sites and columns the mark belongs to.
    void mark(TIniFile &index, const QString &id, const char *key, const QString &value)
    {
        index.WriteString(id, key, value);
        QString error;
        ASSERT_TRUE(index.UpdateFile(&error)) << error.toStdString();
    }
    void writeIni(const QByteArray &bytes)
    {
        // WriteOnly truncates, so the bytes given become the whole file and nothing of earlier
        // contents is kept.
        QFile f(m_ini);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // The raw bytes, for checks on comments and key order that a parsed ini would not show. A file
    // that cannot be opened gives an empty array.
    QByteArray iniBytes() const
    {
        QFile f(m_ini);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QString lastRun() const
    {
        // Opened anew on each call, so it sees what the run left on disk. An empty text means that
        // no day was written.
        TMemIniFile ini(m_ini);
        return ini.ReadString("Monitor", "LActionData", QString());
    }
    // Makes the run's services; `startPause` ms before the worker begins.
    void make(int startPause = 0)
    {
        qx::PassiveSetup setup;
        setup.store = std::make_shared<qx::MonitorIniStore>(m_ini);
        setup.link = &m_link;
        setup.view = &m_view;
        setup.monitorFolder = m_folder;
        setup.startPauseMs = startPause;
        m_services = std::make_unique<TPassiveAppServises>(setup);
        // The link and the services refer to each other: the services need the link in their
        // setup, so the link can get its pointer back only after they are built.
        m_link.services = m_services.get();
        // Must come before StartAction, so that the worker runs with no pause from its first step.
        m_services->Worker()->Settings().pauseMs = 0;
    }
    void run(int startPause = 0)
    {
        make(startPause);
        m_services->StartAction();
        // A failed wait leaves just this helper, not the calling test, whose own checks then still
        // run.
        ASSERT_TRUE(qx::test::WaitFor([&] { return m_link.closed; }));
    }
    // The number of history rows over the given sites, so one measured value of one site counts as
    // 1.
    static int measured(const std::vector<TURLListElement *> &sites)
    {
        int n = 0;
        for (auto *s : sites)
            n += int(qx::test::HistoryRows(s).size());
        return n;
    }

    QString m_ini;
    RecordingLink m_link;
    RecordingView m_view;
    std::unique_ptr<TPassiveAppServises> m_services;
};

// The run is expected to send this word twice whichever way it ends: complete, stopped or failed.
// What follows the two tells the ends apart.
const QString kFinal = QString::fromLatin1(qx::words::kAppFinalMonitor);
const QString kExit = QString::fromLatin1(qx::words::kAppDoExit);
// The word that carries a text to the companion, expected after a cancel with the stop text and
// after a failure with the run's result.
QString Mess(const QString &text) { return QString::fromLatin1(qx::words::kMessPrefix) + text; }

// One set of options and marks with the number of rows it must give. An empty `ini` means that no
// file is written at all, not an empty one.
struct MeasureCase {
    const char *name;
    QByteArray ini;
    bool unmarkSite2;   // site 2 carries UseInMonitorApp=0
    bool unmarkColumn1; // column 1 carries UseInMonitorApp=0
    bool hideColumn3;
    int values;         // history rows over 2 sites x 3 number columns (and a text column)
};

class PassiveMeasures : public Passive, public ::testing::WithParamInterface<MeasureCase> {};

TEST_P(PassiveMeasures, OptionsAndMarksDecideWhatIsMeasured)
{
    const MeasureCase &c = GetParam();
    // Must happen before writeFolder, which saves the column list; a later change would stay in
    // memory and the run would not see it.
    if (c.hideColumn3)
        m_columns->GetColumn_2(2)->FVisible = false;
    auto sites = writeFolder(2);
    const QString sections = "E0B0";
    // Put into the index by hand after the site was saved, so that finding the same text at the
    // end shows the run left the key alone.
    mark(m_sites->IndexFile(), sites[0]->SiteID(), "Sections", sections);
    // The mark is a 0. A site or column without the key counts as marked, which is why the case
    // with both lists restricted and no marks still gives 6.
    if (c.unmarkSite2)
        mark(m_sites->IndexFile(), sites[1]->SiteID(), "UseInMonitorApp", "0");
    if (c.unmarkColumn1)
        mark(m_columns->IndexFile(), m_columns->GetColumn_2(0)->ColumnID(), "UseInMonitorApp", "0");
    if (!c.ini.isEmpty())
        writeIni(c.ini);
    run();
    // An empty result is how a clean end looks; a cancel or a failure puts its text here.
    EXPECT_EQ(m_link.result, QString());
    EXPECT_EQ(measured(sites), c.values);
    // Every complete run writes today, whether it measured or not.
    EXPECT_EQ(lastRun(), QString("10.03.2024"));
    EXPECT_EQ(m_link.words(), (QStringList{kFinal, kFinal}));
    EXPECT_FALSE(m_view.shown);
    // The cancel handler must be gone after the end, so that the window cannot call into a
    // finished run.
    EXPECT_FALSE(m_view.cancel);
    EXPECT_EQ(m_view.line1, qx::str::pv_finished.Text());
    // The run never loads nor writes the sections of a site.
    TIniFile index(m_folder + "mUlList.ini");
    EXPECT_EQ(index.ReadString(sites[0]->SiteID(), "Sections", QString()), sections);
}

// The counts are sites times columns. With UseAllUrlList=0 one site is left, 1 x 3 = 3; with
// UseAllParamsList=0 one column drops out, 2 x 2 = 4. The first case carries both marks and still
// gives 6, because without a file the lists are used whole. Tests are numbered by index, since
// gtest does not accept the spaces and colons of the case names in a test name.
INSTANTIATE_TEST_SUITE_P(
    Cases, PassiveMeasures,
    ::testing::Values(
        MeasureCase{"no file: every site and column", {}, true, true, false, 6},
        MeasureCase{"hidden columns measured", {}, false, false, true, 6},
        MeasureCase{"unreadable values are defaults",
                    QByteArray("[Monitor]\nAutoExitOnContinue=yes\nLActionData=\x01\x02\x03\x04\x05\x06\x07\x08\n"
                               "[Monitor\\chMprt]\nEnabled=on\nUseAllUrlList=true\nUseAllParamsList=x\n"),
                    true, true, false, 6},
        MeasureCase{"only marked sites", "[Monitor\\chMprt]\nUseAllUrlList=0\n", true, true, false, 3},
        MeasureCase{"only marked columns", "[Monitor\\chMprt]\nUseAllParamsList=0\n", true, true, false, 4},
        MeasureCase{"no marks at all: every one", "[Monitor\\chMprt]\nUseAllUrlList=0\nUseAllParamsList=0\n", false,
                    false, false, 6},
        MeasureCase{"already run today", "[Monitor]\nLActionData=10.03.2024\n", false, false, false, 0},
        MeasureCase{"run yesterday", "[Monitor]\nLActionData=09.03.2024\n", false, false, false, 6},
        MeasureCase{"switched off", "[Monitor\\chMprt]\nEnabled=0\n", false, false, false, 0}),
    [](const auto &info) { return "case" + std::to_string(info.index); });

TEST_F(Passive, TheDateGoesIntoTheFileKeepingItsOtherKeys)
{
    writeFolder(1);
    // Holds a comment, keys the passive run does not set and a second section, so that a rewrite
    // that drops or reorders any of them shows.
    writeIni("; the companion's file\n[Monitor]\nDayUse_0=1\nShowTopMost=1\n[Monitor\\chMprt]\nIntervalStoped=5\n");
    run();
    const QByteArray bytes = iniBytes();
    // The new key must land at the end of its own section, after ShowTopMost and before the next
    // section, with the comment still on the first line.
    EXPECT_TRUE(bytes.startsWith("; the companion's file\n[Monitor]\nDayUse_0=1\nShowTopMost=1\nLActionData=10.03.2024\n"))
        << bytes.toStdString();
    EXPECT_TRUE(bytes.contains("IntervalStoped=5"));
    // Shows that the same file was also read as options, not just written to.
    EXPECT_TRUE(m_services->Options().ShowTopMost);
}

// One way to stop a run during its start pause. `autoExit` repeats what `ini` says, so that the
// expected words can be worked out without parsing it.
struct StopCase {
    const char *name;
    QByteArray ini;
    bool cancel; // the window's "&Отмена"; else "app:abortoperations" from the companion
    bool autoExit;
};

class PassiveStops : public Passive, public ::testing::WithParamInterface<StopCase> {};

TEST_P(PassiveStops, AStopEndsTheRunWithoutTheDate)
{
    const StopCase &c = GetParam();
    auto sites = writeFolder(1);
    if (!c.ini.isEmpty())
        writeIni(c.ini);
    // The start pause is long; a stop ends it at once.
    make(600000);
    m_services->StartAction();
    // Waits until the run has bound its cancel handler; before that there is nothing to call for
    // the cancel case.
    ASSERT_TRUE(qx::test::WaitFor([&] { return bool(m_view.cancel); }));
    if (c.cancel)
        m_view.cancel();
    else
        m_services->Stop();
    ASSERT_TRUE(qx::test::WaitFor([&] { return m_link.closed; }));
    const QString forced = qx::str::excecstopedbyuseract;
    // A cancel adds the message with the stop text and no exit word, even with auto exit on, as
    // the third case checks. An abort adds the exit word if auto exit is on, and otherwise
    // nothing.
    QStringList words{kFinal, kFinal};
    if (c.cancel)
        words << Mess(forced);
    else if (c.autoExit)
        words << kExit;
    EXPECT_EQ(m_link.words(), words);
    // Only the cancel leaves a text as the result; an abort asked for by the companion ends with
    // an empty one, like a clean run.
    EXPECT_EQ(m_link.result, c.cancel ? forced : QString());
    // No date means that the stopped run does not count as the run of the day, so a later start
    // can measure.
    EXPECT_EQ(lastRun(), QString());
    EXPECT_EQ(measured(sites), 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, PassiveStops,
                         ::testing::Values(StopCase{"abort", {}, false, false},
                                           StopCase{"abort, auto exit", "[Monitor]\nAutoExitOnContinue=1\n", false, true},
                                           StopCase{"cancel, auto exit", "[Monitor]\nAutoExitOnContinue=1\n", true, true}),
                         [](const auto &info) { return "case" + std::to_string(info.index); });

// One way to make a run fail. An empty `text` matches any result, so for the bad table just the
// check that the result is not empty counts.
struct FailCase {
    const char *name;
    bool holdFolder;  // a monitor window holds the folder
    bool spoilTable;  // the site's history table is no table
    const char *text; // part of the result text
};

class PassiveFailures : public Passive, public ::testing::WithParamInterface<FailCase> {};

TEST_P(PassiveFailures, AFailureEndsTheRunWithItsTextAndNoDate)
{
    const FailCase &c = GetParam();
    auto sites = writeFolder(1);
    writeIni("[Monitor]\nAutoExitOnContinue=1\n");
    // Declared outside the `if`, so that the lock is held through run() and to the end of the
    // test.
    std::unique_ptr<qx::MonitorFolderLock> held;
    if (c.holdFolder) {
        QString error;
        held = qx::MonitorFolderLock::Acquire(m_folder, &error);
        ASSERT_TRUE(held) << error.toStdString();
    }
    if (c.spoilTable) {
        QFile f(sites[0]->GetDbFileName());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("not a table");
    }
    run();
    EXPECT_FALSE(m_link.result.isEmpty());
    EXPECT_TRUE(m_link.result.contains(c.text)) << m_link.result.toStdString();
    // Auto exit is on in the file, yet the companion gets the failure text in place of the exit
    // word.
    EXPECT_EQ(m_link.words(), (QStringList{kFinal, kFinal, Mess(m_link.result)}));
    EXPECT_EQ(lastRun(), QString());
    // The failure has switched the option off in the services, although monitor.ini still says 1.
    EXPECT_FALSE(m_services->AutoExitOnContinue());
}

INSTANTIATE_TEST_SUITE_P(Cases, PassiveFailures,
                         ::testing::Values(FailCase{"folder held", true, false, "используется другой запущенной копией программы"},
                                           FailCase{"bad history table", false, true, ""}),
                         [](const auto &info) { return "case" + std::to_string(info.index); });

TEST_F(Passive, AStopWithoutARunningWorkerEndsAtOnce)
{
    writeFolder(1);
    make();
    m_services->Stop();
    // Checked without a wait: with no worker started, Stop itself must close the link before it
    // returns.
    EXPECT_TRUE(m_link.closed);
    EXPECT_EQ(m_link.words(), (QStringList{kFinal, kFinal}));
    EXPECT_FALSE(m_view.shown);
    EXPECT_EQ(lastRun(), QString());
}

// A stop right after the start mostly meets a job that has not begun, which never reaches its end step:
// the run ends all the same, without the date.
TEST_F(Passive, AStopRightAfterTheStartEndsTheRun)
{
    auto sites = writeFolder(1);
    make(600000);
    m_services->StartAction();
    // No wait stands between start and stop, so the job may or may not have begun. The checks
    // below hold for both.
    m_services->Stop();
    ASSERT_TRUE(qx::test::WaitFor([&] { return m_link.closed; }));
    EXPECT_EQ(m_link.words(), (QStringList{kFinal, kFinal}));
    EXPECT_EQ(m_link.result, QString());
    EXPECT_EQ(lastRun(), QString());
    EXPECT_EQ(measured(sites), 0);
}

TEST_F(Passive, OneServicesObjectPerProcess)
{
    make();
    // Instance() follows the life of the one object: it is set by building the services and null
    // again once they are destroyed, so a later test can build its own.
    EXPECT_EQ(TPassiveAppServises::Instance(), m_services.get());
    m_services.reset();
    EXPECT_EQ(TPassiveAppServises::Instance(), nullptr);
}

TEST_F(Passive, DestroyingTheServicesStopsAndAwaitsTheRun)
{
    writeFolder(2);
    make(600000);
    m_services->StartAction();
    // Makes sure the worker is inside its long start pause, so that the destruction below meets a
    // running job and not one still waiting to begin.
    ASSERT_TRUE(qx::test::WaitFor([&] { return bool(m_view.cancel); }));
    TAppScanerData *worker = m_services->Worker();
    ASSERT_TRUE(worker->JobStarted());
    m_services.reset();
    // Checked straight after the reset, without a wait: destroying the services must return only
    // when the worker has ended. `worker` must not be used past that point.
    EXPECT_EQ(qx::LiveWorkers(), 0);
    EXPECT_EQ(lastRun(), QString());
}

} // namespace
