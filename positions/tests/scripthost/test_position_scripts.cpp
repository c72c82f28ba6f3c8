// Script engines and script value columns of position checks run on the program's script host: the
// script sees the query, region and site, its result is recorded like a built-in engine's, its errors
// are told at the run's end with the host's text, and a stop ends a script that would never finish.
#include "foundation/secrets/SecretStrings.h"
#include "positions/scripthost/PositionProgramScriptHost.h"
#include "positions/check/EngineLinks.h"
#include "positions/tests/check/ScanFixture.h"
#include "web/proxy/ProxySwitcher.h"

#include <QFile>

namespace qx::test {
namespace {

const QString kQuery = QStringLiteral("купить слона");

// Adds the program's script host to the scan fixture. The runner is set for the whole process, so
// TearDown takes it away again before the base fixture is undone, and later tests do not inherit
// it.
class PositionScripts : public ScanFixture {
protected:
    void SetUp() override
    {
        ScanFixture::SetUp();
        UseProgramScriptHostInPositions(m_tmp.path());
    }
    void TearDown() override
    {
        SetPositionScriptRunner({});
        ScanFixture::TearDown();
    }
    // Makes an engine column whose positions come from a script instead of a built-in engine. The
    // source is read as UTF-8 because the scripts compare Cyrillic queries.
    TPositionColumnListElement *scriptEngine(const char *source, const QString &name = QStringLiteral("Свой"))
    {
        TPositionColumnListElement *c = engineColumn(name, int(peScript));
        c->Script = QString::fromUtf8(source);
        return c;
    }
};

TEST_F(PositionScripts, AnEngineScriptSeesTheQueryAndSiteAndItsResultIsRecorded)
{
    // The script reports page 2, position 13 and a count of 40 only if it sees both the query and
    // the host; otherwise it reports position 0. A wrong value handed to the script therefore
    // shows up as a wrong position below.
    TPositionColumnListElement *engine = scriptEngine(
        "uses POSITIONMONITORLIB;\n"
        "begin\n"
        "  AddEngineAnalizeTraff(10);\n"
        "  if (fpCheckQueryString = 'купить слона') and (fpCheckHostNoWWW = 'example.org') then\n"
        "    SetResultEngineQueryAnaliz(2, 13, 40, 'http://engine.test/?q=' + fpCheckQueryString)\n"
        "  else\n"
        "    SetResultEngineQueryAnaliz(1, 0, 0, '');\n"
        "end.");
    TPositionQueryElement *q = query(QStringLiteral("example.org"), kQuery);
    EXPECT_EQ(scan({engine}, {q}), QString());
    TPositionURLListDataElement *d = engineData(q, engine);
    // The pointers are checked fatally because the lines below read through them.
    ASSERT_TRUE(d && d->Current);
    EXPECT_EQ(d->Current->Position, 13);
    EXPECT_EQ(d->Current->Page, 2);
    EXPECT_EQ(d->Current->CountAll, 40);
    EXPECT_EQ(q->GetQueryData(engine->ID)->LastUrl, QStringLiteral("http://engine.test/?q=") + kQuery);
}

TEST_F(PositionScripts, TheShippedEngineTemplateFindsTheSitePageByPage)
{
    // The template asks Google's result pages; here its address is the stand-in's.
    QFile file(QStringLiteral(QX_SOURCE_DIR "/projects/engines/tempScript_e.inc"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QString script = QString::fromUtf8(file.readAll());
    // replace() changes nothing and says nothing when the text is not found, and the script would
    // then ask the real Google. This check makes such a change in the template fail here.
    ASSERT_TRUE(script.contains(QStringLiteral("http://www.google.com/search?")));
    script.replace(QStringLiteral("http://www.google.com"), m_google.url());
    // The first page holds ten other hosts. The second, asked for with start=10, has the site at
    // index 2, which is third place, so the position is 10 + 3 = 13.
    m_google.on("/search", [](const TFakeHttpService::Request &r, const TFakeHttpService::Send &send) {
        QStringList hosts = OtherHosts(10, r.path.contains("&start=10") ? 10 : 0);
        if (r.path.contains("&start=10"))
            hosts[2] = QStringLiteral("example.org");
        send(TFakeHttpService::response(200, "Content-Type: text/html; charset=utf-8\r\n", GooglePage(hosts, 1230)));
    });
    TPositionColumnListElement *engine = engineColumn(QStringLiteral("Свой"), int(peScript));
    engine->Script = script;
    TPositionQueryElement *q = query(QStringLiteral("example.org"), kQuery);
    EXPECT_EQ(scan({engine}, {q}), QString());
    TPositionURLListDataElement *d = engineData(q, engine);
    ASSERT_TRUE(d && d->Current);
    EXPECT_EQ(d->Current->Position, 13);
    EXPECT_EQ(d->Current->Page, 2);
    // Two requests show that the script went on after the first page and stopped once the site was
    // found. The last link below is that of the page with the hit.
    EXPECT_EQ(m_searches.load(), 2);
    EXPECT_TRUE(q->GetQueryData(engine->ID)->LastUrl.endsWith(QStringLiteral("&start=10")));
}

TEST_F(PositionScripts, ValueColumnScriptsGiveNumbersAndTexts)
{
    // A number column takes its action from Action and a text column from StringAction. Both
    // scripts pass their result as a string: the first turns the length of "example.org" into
    // "11", which is stored as the integer 11, and the second is kept as text.
    TPositionColumnListElement *number = m_columns->AddColumn(QStringLiteral("Число"), true);
    number->ColumnType = pctNumber;
    number->Action = 1;
    number->Script = QStringLiteral("uses FullCheckList;\nbegin SetResultData(IntToStr(Length(fCheckHostNoWWW)), 0, ''); end.");
    TPositionColumnListElement *text = m_columns->AddColumn(QStringLiteral("Текст"), true);
    text->ColumnType = pctText;
    text->StringAction = 1;
    text->Script = QStringLiteral("uses FullCheckList;\nbegin SetResultData('host ' + fCheckHostNoWWW, 0, ''); end.");
    TPositionQueryElement *q = query(QStringLiteral("example.org"), kQuery);
    EXPECT_EQ(scan({number, text}, {q}), QString());
    TPositionURLListDataElement *n = q->Site->GetData(number->ID, {TPositionURLListDataElement::kNumber}, QString());
    TPositionURLListDataElement *t = q->Site->GetData(text->ID, {TPositionURLListDataElement::kText}, QString());
    ASSERT_TRUE(n && t);
    EXPECT_EQ(n->IntValue, 11);
    EXPECT_EQ(t->StringValue, QStringLiteral("host example.org"));
}

TEST_F(PositionScripts, ScriptErrorsAreToldWithTheHostsTextAndRecordNothing)
{
    struct Case { const char *source; const char *text; };
    // The first script compiles and ends without giving a result, so the message has to name the
    // call that was left out. The second is broken inside the call's brackets and cannot be
    // compiled.
    const Case cases[] = {
        {"uses POSITIONMONITORLIB;\nbegin end.", "[SetResultEngineQueryAnaliz]"},
        {"uses POSITIONMONITORLIB;\nbegin SetResultEngineQueryAnaliz(; end.", ""},
    };
    for (const Case &c : cases) {
        // The source text also serves as the name of the column and as the query, so the two cases
        // get separate columns and histories.
        TPositionColumnListElement *engine = scriptEngine(c.source, QString::fromUtf8(c.source));
        TPositionQueryElement *q = query(QStringLiteral("example.org"), QString::fromUtf8(c.source));
        ASSERT_TRUE(q && engine);
        const QString error = scan({engine}, {q});
        EXPECT_FALSE(error.isEmpty()) << c.source;
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.text))) << error.toStdString();
        EXPECT_EQ(engineData(q, engine), nullptr);
    }
}

// A script is handed the proxy of the list it should use; one whose stored password cannot be read back
// would reach the script without it. The unit stops naming the proxy and the cause; nothing is recorded.
TEST_F(PositionScripts, AScriptIsNeverHandedAProxyWithoutItsPassword)
{
    TFakeHttpService proxy;
    const QString file = m_tmp.path() + QStringLiteral("/proxies.ini");
    {
        // The inner block closes the file, which flushes it to disk before the proxy list below
        // reads it.
        QFile ini(file);
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write(QStringLiteral("[P1]\nHost=127.0.0.1\nPort=%1\nUser=u\nPass=qxp1:AAAAdamaged\nActive=1\nType=0\n")
                      .arg(proxy.port())
                      .toUtf8());
    }
    m_store->SetValueOf(QStringLiteral("CheckBox42"), QStringLiteral("1"));
    TProxySwitcherList proxies(file, true);
    // The entry loads in spite of its damaged password, so the refusal has to come when the proxy
    // is about to be used, not when the list is read.
    ASSERT_EQ(proxies.GetCount(), 1);
    // Left to run, this script would record position 3 without using the network. The missing data
    // below therefore shows that it was never started.
    TPositionColumnListElement *engine = scriptEngine(
        "uses POSITIONMONITORLIB;\nbegin SetResultEngineQueryAnaliz(1, 3, 10, 'http://engine.test/'); end.");
    TPositionQueryElement *q = query(QStringLiteral("example.org"), kQuery);
    auto worker = MakeWorker<TPositionMonitorScaner>(&proxies, nullptr, std::vector{engine}, std::vector{q});
    worker->ProcessAction();
    ASSERT_TRUE(WaitFor([&] { return worker->Ended(); }));
    // The message may be in the result text or in the summary of failures, so both are searched
    // together.
    const QString error = worker->ResultText() + worker->Failures().Summary();
    EXPECT_TRUE(error.contains(QStringLiteral("127.0.0.1:%1").arg(proxy.port())) && error.contains(qx::str::secret_value_damaged.Text()))
        << error.toStdString();
    EXPECT_EQ(engineData(q, engine), nullptr);
    // The proxy is a live listener on loopback, so a count of zero means that nobody connected to
    // it, not that it could not be reached.
    EXPECT_EQ(proxy.requestCount(), 0);
}

TEST_F(PositionScripts, AStopEndsAnEngineScriptThatNeverFinishes)
{
    // The traffic call comes before the endless loop and is the test's only sign that the script
    // has started, as the loop itself reports nothing.
    TPositionColumnListElement *engine = scriptEngine(
        "uses POSITIONMONITORLIB;\nbegin AddEngineAnalizeTraff(1); while True do ; end.");
    TPositionQueryElement *q = query(QStringLiteral("example.org"), kQuery);
    auto worker = MakeWorker<TPositionMonitorScaner>(nullptr, nullptr, std::vector<TPositionColumnListElement *>{engine},
                                                     std::vector<TPositionQueryElement *>{q});
    std::atomic<int64_t> traffic{0};
    // The handler is set before ProcessAction, because the script reports its traffic only once
    // and an early report would be missed. The sum is atomic since it may be raised on another
    // thread.
    worker->Checker().OnTraffic = [&](int64_t bytes) { traffic += bytes; };
    worker->ProcessAction();
    ASSERT_TRUE(WaitFor([&] { return traffic.load() > 0; })); // the script is running
    worker->Stop(false);
    ASSERT_TRUE(WaitFor([&] { return worker->Ended(); }));
    EXPECT_EQ(engineData(q, engine), nullptr);
    // A stop asked for by the user is not a failure: the run's text must hold no error and the
    // engine gets no record.
    EXPECT_FALSE(worker->ResultText().contains(QStringLiteral("Ошибка"))) << worker->ResultText().toStdString();
}

} // namespace
} // namespace qx::test
