// Scripted columns of the monitor run on the program's script host: the script sees the scanned site,
// its result becomes the column's value, its errors end the run with the host's text, and a stop ends
// a script that would never finish.
#include "foundation/helpers/TextFormats.h"
#include "foundation/testsupport/WaitFor.h"
#include "sitemonitor/scan/FullParamsMonitorScaner.h"
#include "sitemonitor/scan/MonitorScriptHost.h"
#include "sitemonitor/scripthost/MonitorProgramScriptHost.h"
#include "sitemonitor/tests/scan/ScanFixture.h"

#include <QFile>

namespace {

// Drives scripted columns through a real scan worker. Each test puts a script on the first column,
// starts a scan over freshly added sites and polls one shared progress record until canClose says
// the run is over; only then does it read the result text and the stored values. The fixture pins
// the program date and installs the script host before a test, and clears both hooks afterwards.
class MonitorScripts : public ScanFixture {
protected:
    void SetUp() override
    {
        ScanFixture::SetUp();
        qx::SetTodayForTests([] { return QDate(2024, 3, 10); });
        qx::UseProgramScriptHostInMonitor(m_tmp.path());
    }
    void TearDown() override
    {
        // Both hooks are set through free functions and outlast the fixture object, so a later
        // test would otherwise inherit the fixed date and a host tied to this test's folder.
        qx::SetMonitorScriptHostFactory({});
        qx::SetTodayForTests({});
        ScanFixture::TearDown();
    }
    // Starts a single-thread scan of the first column only.
    qx::WorkerPtr<TFullParamsMonitorScaner> start(const std::vector<TURLListElement *> &sites)
    {
        std::vector<TColumnListElement *> first{columns()[0]};
        // The worker reports into the fixture's own progress member, which outlives the worker
        // held by the test.
        auto worker = qx::MakeWorker<TFullParamsMonitorScaner>(&m_progress, sites, first, nullptr, nullptr);
        qx::ScanSettings settings;
        settings.pauseMs = 0;
        worker->SetSettings(settings);
        // Returns while the scan is still going, so callers keep the returned worker alive and
        // wait on the progress record.
        worker->ProcessAction();
        return worker;
    }
    void script(const char *source)
    {
        columns()[0]->FAction = 1;
        columns()[0]->FScript = QString::fromUtf8(source);
    }
    qx::ScanProgress m_progress;
};

TEST_F(MonitorScripts, TheShippedColumnTemplateGivesANumberAsItStands)
{
    // A number column whose script is the template the column dialog starts from.
    QFile file(QStringLiteral(QX_SOURCE_DIR "/projects/full_c_analiz/tempScript.inc"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    columns()[0]->FAction = 1;
    columns()[0]->FScript = QString::fromUtf8(file.readAll());
    auto sites = addSites(1);
    auto worker = start(sites);
    ASSERT_TRUE(qx::test::WaitFor([&] { return m_progress.canClose; }));
    EXPECT_TRUE(m_progress.resultText.isEmpty()) << m_progress.resultText.toStdString();
    TURLListDataElement *value = sites[0]->GetParamData(columns()[0]->ColumnID());
    ASSERT_NE(value, nullptr);
    ASSERT_NE(value->FNowElement, nullptr);
    // A stored 0 and no value at all are different outcomes, hence the two null checks before this
    // one.
    EXPECT_EQ(value->FNowElement->FValue, 0);
}

TEST_F(MonitorScripts, TheScriptSeesTheScannedSiteAndItsResultIsStored)
{
    auto sites = addSites(2);
    // The branch on the host name gives the sites different results, so a script that always saw
    // the same site would fail one of the two checks.
    script("uses FullCheckList;\n"
           "begin\n"
           "  if fCheckHostNoWWW = 's2.ru' then SetResultData('22', 0, '') else SetResultData('11', 0, '');\n"
           "end.");
    auto worker = start(sites);
    ASSERT_TRUE(qx::test::WaitFor([&] { return m_progress.canClose; }));
    EXPECT_TRUE(m_progress.resultText.isEmpty()) << m_progress.resultText.toStdString();
    const QString id = columns()[0]->ColumnID();
    ASSERT_NE(sites[0]->GetParamData(id), nullptr);
    ASSERT_NE(sites[1]->GetParamData(id), nullptr);
    EXPECT_EQ(sites[0]->GetParamData(id)->FNowElement->FValue, 11);
    EXPECT_EQ(sites[1]->GetParamData(id)->FNowElement->FValue, 22);
}

TEST_F(MonitorScripts, ScriptErrorsEndTheRunWithTheHostsText)
{
    auto sites = addSites(1);
    struct Case { const char *source; const char *text; };
    // The first script runs to its end without calling SetResultData; the second has a gap where
    // the first argument belongs.
    const Case cases[] = {
        {"uses FullCheckList;\nbegin end.", "Скрипт не передает значений выполнения!"},
        {"uses FullCheckList;\nbegin SetResultData(, 0, ''); end.", ""},
    };
    for (const Case &c : cases) {
        // canClose is still true from the case before; without this reset the wait would end at
        // once on the old text.
        m_progress = {};
        script(c.source);
        auto worker = start(sites);
        ASSERT_TRUE(qx::test::WaitFor([&] { return m_progress.canClose; }));
        EXPECT_FALSE(m_progress.resultText.isEmpty()) << c.source;
        EXPECT_TRUE(m_progress.resultText.contains(QString::fromUtf8(c.text))) << m_progress.resultText.toStdString();
        EXPECT_EQ(sites[0]->GetParamData(columns()[0]->ColumnID()), nullptr);
    }
}

TEST_F(MonitorScripts, AStopEndsAScriptThatNeverFinishes)
{
    auto sites = addSites(1);
    script("uses FullCheckList;\nbegin while True do ; end.");
    auto worker = start(sites);
    // The column's title in line2 shows that the scan has reached the script, so the stop hits a
    // run in progress.
    ASSERT_TRUE(qx::test::WaitFor([&] { return m_progress.line2.contains("Яндекс ТиЦ"); }));
    worker->Stop(false);
    ASSERT_TRUE(qx::test::WaitFor([&] { return m_progress.canClose; }));
    EXPECT_EQ(m_progress.resultText, QString("Выполнение прервано по принуждению.."));
    EXPECT_EQ(sites[0]->GetParamData(columns()[0]->ColumnID()), nullptr);
}

} // namespace
