// The feature entry points with a fake caller: inputs, results, exact error texts, clean slots.
#include "HostTestUtil.h"
#include "script/host/HostStrings.h"
#include <gtest/gtest.h>

using namespace qx;

namespace {

// The folder is declared before the host because members are built in order and the host's
// constructor takes the folder's path. The null first argument means no editor bridge.
struct Host {
    QTemporaryDir dir;
    TScriptExecClass host{nullptr, {}, dir.path()};
};

// Puts the uses line in front of the body, so the body starts at row 2 of the program: the
// division error below is reported at (2:31), where column 31 is the start of "i := 10 div i". A
// ScriptHostError becomes the text "<error>" as the return value, with the message copied to error
// if the test asked for it.
QString paramsRun(TScriptExecClass &h, TScriptRunCaller *caller, const QString &body, QString *error = nullptr)
{
    try {
        return h.ExcecScriptForParamsMonitor(caller, QStringLiteral("uses FullCheckList;\n") + body, {});
    } catch (const ScriptHostError &e) {
        if (error) *error = e.text();
        return QStringLiteral("<error>");
    }
}

} // namespace

TEST(FeatureRuns, ParamsMonitorResultsInputsAndErrors)
{
    Host h;
    FakeCaller caller;
    caller.proxy = {true, QStringLiteral("10.0.0.1"), QStringLiteral("8080"), QStringLiteral("u"), QStringLiteral("p"), 2};
    struct Case { const char *body; const char *result; const char *error; };
    // A case sets either result or error and leaves the other null. The unknown identifier is
    // reported by its character offset, not by row: 20 characters of the uses line with its line
    // break plus 6 of "begin " give 26, counted from zero.
    const Case cases[] = {
        // the second call wins
        {"begin SetResultData('a', 1, ''); SetResultData('b', 2, ''); end.", "b", nullptr},
        // inputs: IP always empty here, the scanner's proxy as it is
        {"begin SetResultData(fCheckUrl + '|' + fCheckHostNoWWW + '|' + fCheckIP + '|' + fCheckProxyHost + '|' + IntToStr(fCheckProxyType), 0, ''); end.",
         "http://www.site.ru/page|site.ru||10.0.0.1|2", nullptr},
        {"begin if fCheckUseProxy then SetResultData('proxy', 0, '') end.", "proxy", nullptr},
        {"{$IFDEF NO_DESIGNED_MODE}begin SetResultData('run', 0, ''); end.{$ENDIF}", "run", nullptr},
        // a function Result is no result
        {"function F: string; begin Result := 'x'; end; begin F; end.", nullptr,
         "Скрипт не передает значений выполнения! Возможно не определен метод передачи параметров [SetResultData]"},
        {"var i: Integer; begin i := 0; i := 10 div i; end.", nullptr,
         "[Ошибка выполнения скрипта] (2:31), bytecode(0:50): Division by zero"},
        {"begin x := 1; end.", nullptr, "Error: Unknown identifier 'x' ( - 26)"},
    };
    // The cases share one host, so a result or input left behind by one run could be taken for the
    // next one's.
    for (const Case &c : cases) {
        QString error;
        const QString r = paramsRun(h.host, &caller, QString::fromUtf8(c.body), &error);
        // When a result was expected, the error text is added to the failure message, since
        // "<error>" alone would not tell why the run failed.
        if (c.result) EXPECT_EQ(r, QString::fromUtf8(c.result)) << c.body << " / " << error.toStdString();
        else EXPECT_EQ(error, QString::fromUtf8(c.error)) << c.body;
        // a failed run leaves the slots clean
        EXPECT_EQ(h.host.Slots().result.Value, QStringLiteral("no_r_ddt"));
        // The site inputs exist only while a run uses them, after a failed run as well as a good
        // one.
        EXPECT_FALSE(h.host.Slots().siteInputs.has_value());
    }
    // a proxy whose stored password cannot be read back: no run, the proxy and the cause named
    caller.proxy.passProblem = QStringLiteral("there is no key file /k");
    // The script would post 'ran', so the "<error>" and the exact message together show that the
    // refusal came before the script started.
    QString refused;
    EXPECT_EQ(paramsRun(h.host, &caller, QStringLiteral("begin SetResultData('ran', 0, ''); end."), &refused), QStringLiteral("<error>"));
    EXPECT_EQ(refused, QStringLiteral("The password of the proxy 10.0.0.1:8080 cannot be read: there is no key file /k"));
    EXPECT_FALSE(h.host.Slots().siteInputs.has_value());
    // Cleared so that the refusal does not carry over into the position check below.
    caller.proxy.passProblem.clear();
    // a position check has UseProxy exactly when it has a proxy host
    caller.kind = ScriptCallerKind::PositionCheck;
    // The first field says no proxy is used, yet the script must see fCheckUseProxy as True,
    // because the host "h" is not empty. The answer "y" rather than "n" shows that the flag was
    // derived from the host.
    caller.proxy = {false, QStringLiteral("h"), {}, {}, {}, 0};
    EXPECT_EQ(paramsRun(h.host, &caller, QStringLiteral("begin if fCheckUseProxy then SetResultData('y', 0, '') else SetResultData('n', 0, ''); end.")), QStringLiteral("y"));
    // a caller the entry point does not serve: no run, empty result
    caller.kind = ScriptCallerKind::KeywordGenerator;
    // The script raises if it runs, which would come back as "<error>". An empty string therefore
    // proves that it was not started.
    EXPECT_EQ(paramsRun(h.host, &caller, QStringLiteral("begin RaiseException(erCustomError, 'ran'); end.")), QString());
    EXPECT_EQ(paramsRun(h.host, nullptr, QStringLiteral("begin end.")), QString());
}

TEST(FeatureRuns, FullCheckParamsGivesANewItem)
{
    Host h;
    TSetSeoScanItem in;
    in.IP = QStringLiteral("1.2.3.4");
    // Unlike the params monitor, this entry point passes the item's IP on to the script, so
    // fCheckIP comes back as the value. The upper-case unit name also shows that unit names ignore
    // case.
    TFullCheckParamItem item{QStringLiteral("Мой параметр"), QStringLiteral("uses FULLCHECKLIST; begin SetResultData(fCheckIP, 7, 'pic'); end.")};
    auto r = h.host.ExcecScriptForFullCheckParams(&item, &in);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->Value, QStringLiteral("1.2.3.4"));
    EXPECT_EQ(r->IntValue, 7);
    EXPECT_EQ(r->SecondPicFile, QStringLiteral("pic"));
    // Answers an empty string when nothing was thrown, so a call that wrongly succeeds fails the
    // text comparison.
    auto error = [&](const TFullCheckParamItem *i, const TSetSeoScanItem *s) {
        try { h.host.ExcecScriptForFullCheckParams(i, s); } catch (const ScriptHostError &e) { return e.text(); }
        return QString();
    };
    EXPECT_EQ(error(nullptr, &in), QStringLiteral("Error get action parameters..."));
    EXPECT_EQ(error(&item, nullptr), QStringLiteral("Error get action parameters..."));
    TFullCheckParamItem empty{QStringLiteral("Пустой"), QString()};
    EXPECT_EQ(error(&empty, &in), QStringLiteral("Невозможно выполнить пользовательский обработчик [Пустой]"));
    // only the picture set is a result too
    TFullCheckParamItem pic{QStringLiteral("p"), QStringLiteral("uses FULLCHECKLIST; begin SetResultData('no_r_ddt', 0, 'x.png'); end.")};
    // The value posted here equals the "no_r_ddt" that an untouched slot holds, so by value alone
    // the run would look as if it gave no result. The picture name is what makes it count.
    EXPECT_EQ(h.host.ExcecScriptForFullCheckParams(&pic, &in)->SecondPicFile, QStringLiteral("x.png"));
}

TEST(FeatureRuns, FindConcurentsCallsBackAndNeedsATrustedEngine)
{
    Host h;
    TFindConcurentsRequest r;
    r.EngineName = QStringLiteral("MyEngine");
    r.EngineTrusted = true;
    r.PostedQuery = QStringLiteral("окна");
    r.CountOfReturnConcurents = 3;
    r.EngineScript = QStringLiteral(
        "uses POSINGINES;\n"
        "begin\n"
        "  SetNewProgressStatus(iStatusq);\n"
        "  SetNewQueryLink(iPostedQuery + IntToStr(iCountOfReturnConcurents));\n"
        "  AddURLElement(1, 'http://a.ru/', 'A', True, False);\n"
        "end.");
    QStringList got;
    // The flags are formatted as numbers, so True and False from the script read as 1 and 0 in the
    // expected line.
    auto element = [&](int32_t pos, const QString &url, const QString &title, bool icon, bool mine) {
        got << QStringLiteral("%1 %2 %3 %4 %5").arg(pos).arg(url, title).arg(icon).arg(mine);
    };
    // The three callbacks append to one list, so the comparison also checks their order: status,
    // query link, element. The link "окна3" is the posted query followed by the count of 3.
    h.host.ExcecScriptForFindConcurents(&r, element, [&](const QString &s) { got << s; }, [&](const QString &s) { got << s; });
    EXPECT_EQ(got, QStringList({QStringLiteral("обработка поисковика: MyEngine"), QStringLiteral("окна3"), QStringLiteral("1 http://a.ru/ A 1 0")}));
    // The callback holds references to this test's locals, so the slot has to be empty once the
    // run is over.
    EXPECT_FALSE(h.host.Slots().element);
    // without the result-element callback nothing runs
    got.clear();
    // A missing element callback is no error: the call returns quietly, and the status callback
    // that was passed stays silent too.
    h.host.ExcecScriptForFindConcurents(&r, nullptr, [&](const QString &s) { got << s; }, nullptr);
    EXPECT_TRUE(got.isEmpty());
    // an imported engine nobody trusted yet
    r.EngineTrusted = false;
    try {
        h.host.ExcecScriptForFindConcurents(&r, element, nullptr, nullptr);
        // Reached only if no exception came, as the call above must throw.
        ADD_FAILURE() << "an untrusted engine ran";
    } catch (const ScriptHostError &e) {
        EXPECT_TRUE(e.text().contains(QStringLiteral("[MyEngine]")));
    }
}

TEST(FeatureRuns, PositionMonitorPackProxyAndPages)
{
    Host h;
    FakeCaller check;
    check.kind = ScriptCallerKind::PositionCheck;
    check.position.QueryString = QStringLiteral("купить окна");
    check.position.MaxGeepLook = 50;
    TScanMonitorParamsPack pack;
    // The script reports a position only when no proxy was changed, so one source serves both
    // halves of the test: the proxies list of the caller decides which way it goes.
    const QString src = QStringLiteral(
        "uses POSITIONMONITORLIB;\n"
        "var b: Boolean;\n"
        "begin\n"
        "  b := DoChangeProxyDataOnEngineTime;\n"
        "  SetNewScanEnginePageNumber(2);\n"
        "  AddEngineAnalizeTraff(100);\n"
        "  if not b then SetResultEngineQueryAnaliz(2, fpCheckMaxGeepLook, 5, fpCheckQueryString);\n"
        "end.");
    int64_t traffic = 0;
    h.host.ExcecScriptForPositionMonitor(&check, src, [&](int64_t t) { traffic += t; }, pack);
    // The script's four arguments land in the pack as page 2, position 50 from MaxGeepLook, 5
    // pages in total and the query text as the link.
    EXPECT_TRUE(pack.Found);
    EXPECT_EQ(pack.Page, 2);
    EXPECT_EQ(pack.Position, 50);
    EXPECT_EQ(pack.AllCountPages, 5);
    EXPECT_EQ(pack.QueryLinkEngine, QStringLiteral("купить окна"));
    EXPECT_EQ(traffic, 100);
    EXPECT_EQ(check.pages, QList<int>{2});
    // with a proxy to take the script hears True and reports nothing
    check.proxies = {QStringLiteral("p1")};
    try {
        h.host.ExcecScriptForPositionMonitor(&check, src, {}, pack);
        ADD_FAILURE();
    } catch (const ScriptHostError &e) {
        EXPECT_EQ(e.text(), QStringLiteral("Скрипт не передает значений выполнения! Возможно не определен метод передачи параметров [SetResultEngineQueryAnaliz]"));
    }
    // The same pack held Found = True from the first run, so a failing run must reset it and not
    // leave the old hit standing.
    EXPECT_FALSE(pack.Found);
    EXPECT_EQ(check.proxy.host, QStringLiteral("p1"));
    // another kind of caller: a cleared pack and no run
    FakeCaller scanner;
    h.host.ExcecScriptForPositionMonitor(&scanner, src, {}, pack);
    EXPECT_FALSE(pack.Found);
}

TEST(FeatureRuns, KeyWordsTakeTheLastPostedText)
{
    Host h;
    FakeCaller gen;
    gen.kind = ScriptCallerKind::KeywordGenerator;
    gen.keygen.Script = QStringLiteral(
        "uses KEYGENLIST;\n"
        "begin\n"
        "  SetNewProgressKeyGenStatus('go');\n"
        "  PostNewResultData('first');\n"
        "  PostNewResultData(ContentSourceString + IntToStr(kMaxKeyWordsGen));\n"
        "end.");
    gen.keygen.ContentSourceString = QStringLiteral("text");
    gen.keygen.kMaxKeyWordsGen = 9;
    QString result, status;
    h.host.ExcecScriptForGenerateKeyWords(&gen, [&](const QString &s) { status = s; }, result);
    // The second post replaces 'first': "text" from the settings joined with the count 9.
    EXPECT_EQ(result, QStringLiteral("text9"));
    EXPECT_EQ(status, QStringLiteral("go"));
    FakeCaller other;
    QString untouched = QStringLiteral("keep");
    // The default kind of FakeCaller is a params scanner, which this entry point does not serve.
    // Here the result is left as it was, whereas the position monitor clears its pack.
    h.host.ExcecScriptForGenerateKeyWords(&other, {}, untouched);
    EXPECT_EQ(untouched, QStringLiteral("keep"));
}
