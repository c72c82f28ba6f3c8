// Host unit names, unit file search, the compile report and defines per mode.
#include "HostTestUtil.h"
#include "script/host/HeadlessEditorBridge.h"
#include "script/host/HostUnitTable.h"
#include <QFile>
#include <gtest/gtest.h>

using namespace qx;

namespace {
QString compileError(TScriptExecClass &h, const QString &src)
{
    FakeCaller caller;
    try {
        h.ExcecScriptForParamsMonitor(&caller, src, {});
    } catch (const ScriptHostError &e) {
        return e.text();
    }
    return QString();
}
} // namespace

TEST(HostUnits, TheThirteenNamesInOrderAndAMisspeltOne)
{
    QStringList names;
    for (const HostUnitEntry &u : HostUnitTable()) names << QString::fromLatin1(u.name);
    EXPECT_EQ(names.join(' '), QStringLiteral("SYSTEM FULLCHECKLIST CLASSES SYSUTILS COMOBJ GRAPHICS HTTP REGEXT APPLIB "
                                              "POSINGINES KEYGENLIST OBJELEMENTS POSITIONMONITORLIB"));
    QTemporaryDir dir;
    TScriptExecClass h(nullptr, {}, dir.path());
    for (const QString &n : names) {
        // every name is a host unit in any case; Graphics, Http and RegExt bring Classes along
        const QString src = QStringLiteral("uses FullCheckList, %1;\nbegin SetResultData('ok', 0, ''); end.").arg(n.toLower());
        FakeCaller caller;
        EXPECT_EQ(h.ExcecScriptForParamsMonitor(&caller, src, {}), QStringLiteral("ok")) << n.toStdString();
    }
    EXPECT_EQ(compileError(h, QStringLiteral("uses Graphics, Classes;\nvar L: TStringList;\nbegin L := TStringList.Create; L.Free; end.")),
              QStringLiteral("Скрипт не передает значений выполнения! Возможно не определен метод передачи параметров [SetResultData]"));
    // a misspelt host unit is a unit file nobody has
    const QString missing = QDir(dir.path()).filePath(QStringLiteral("projects/redactor/units/FullCheckLst.pas"));
    EXPECT_EQ(compileError(h, QStringLiteral("uses FullCheckLst;\nbegin end.")),
              QStringLiteral("Error: File '%1' not found! ( - 5)").arg(missing));
}

TEST(HostUnits, UnitFilesBySearchOrderIgnoringCase)
{
    QTemporaryDir dir;
    const QString first = dir.filePath(QStringLiteral("first")), second = dir.filePath(QStringLiteral("second"));
    const QString units = dir.filePath(QStringLiteral("projects/redactor/units"));
    WriteText(second + QStringLiteral("/Shared.PAS"), QStringLiteral("unit Shared; interface const Where = 'second'; implementation end."));
    WriteText(first + QStringLiteral("/shared.pas"), QStringLiteral("unit Shared; interface const Where = 'first'; implementation end."));
    WriteText(second + QStringLiteral("/ONLYSECOND.pas"), QStringLiteral("unit OnlySecond; interface const Where2 = 'second'; implementation end."));
    WriteText(units + QStringLiteral("/Stock.pas"), QStringLiteral("unit Stock; interface {$I stock.inc} implementation end."));
    WriteText(units + QStringLiteral("/STOCK.INC"), QStringLiteral("const Where3 = 'units';"));
    WriteText(first + QStringLiteral("/Broken.pas"), QStringLiteral("unit Broken; interface const A = ; implementation end."));
    QDir().mkpath(first + QStringLiteral("/Unreadable.pas"));   // a folder: opening it fails
    TScriptExecClass h(nullptr, {QString(), first, second}, dir.path());
    FakeCaller caller;
    EXPECT_EQ(h.ExcecScriptForParamsMonitor(&caller, QStringLiteral("uses FullCheckList, shared, OnlySecond, stock;\n"
                                                                     "begin SetResultData(Where + Where2 + Where3, 0, ''); end."), {}),
              QStringLiteral("firstsecondunits"));
    EXPECT_EQ(h.CheckUsesFile(QStringLiteral("Nowhere")), units + QStringLiteral("/Nowhere.pas"));
    // an error inside a unit is reported there; an unreadable unit is error 43 with its path
    EXPECT_EQ(compileError(h, QStringLiteral("uses Broken;\nbegin end.")), QStringLiteral("Error: Syntax error (Broken - 33)"));
    const QString unreadable = QDir(first).filePath(QStringLiteral("Unreadable.pas"));
    EXPECT_EQ(compileError(h, QStringLiteral("uses Unreadable;\nbegin end.")),
              QStringLiteral("Error: Unit '%1' not found or contains errors ( - 5)").arg(unreadable));
}

TEST(HostUnits, EditorReportDefinesAndTabs)
{
    QTemporaryDir dir;
    WriteText(dir.filePath(QStringLiteral("Saved.pas")), QStringLiteral("unit Saved; interface const S = 'disk'; implementation end."));
    const QString main = dir.filePath(QStringLiteral("main.pas"));
    HeadlessEditorBridge bridge(main, QString());
    TScriptExecClass h(&bridge, {dir.path()}, dir.path());
    EXPECT_EQ(h.Defines(), QStringList{QStringLiteral("DESIGNED_MODE")});
    EXPECT_EQ(TScriptExecClass(nullptr, {}, dir.path()).Defines(), QStringList{QStringLiteral("NO_DESIGNED_MODE")});
    struct Case { const char *src; const char *report; };
    const Case cases[] = {
        // hints do not end the report; kinds 2 for hints; the first record clears
        {"procedure P;\nvar a, b: Integer;\nbegin end;\nbegin P; end.", "clear data|Variable 'a' never used:2|Variable 'b' never used:2"},
        {"begin x := 1; y := 2; end.", "clear data|Unknown identifier 'x':0"},
        // editor mode: DESIGNED_MODE defined; the run inputs of the units used are there, without guards
        {"uses FullCheckList;\nbegin {$IFNDEF DESIGNED_MODE} x {$ENDIF} Writeln(fCheckUrl); end.", "clear data"},
        {"uses PosIngines;\nbegin Writeln(iPostedQuery + EngineContentData); if iOnlyPositionCheck then Writeln(IntToStr(iLimitLookResults)); end.", "clear data"},
        {"uses KeyGenList;\nbegin Writeln(ContentSourceString + IntToStr(kMaxKeyWordsGen)); end.", "clear data"},
        {"uses PositionMonitorLib;\nbegin Writeln(fpCheckQueryString + fpCheckRegionCode); end.", "clear data"},
        // only the units a script names bring theirs
        {"uses PosIngines;\nbegin Writeln(fpCheckQueryString); end.", "clear data|Unknown identifier 'fpCheckQueryString':0"},
        // a stand-in the script declares for the editor itself, as scripts written for an editor without them do
        {"uses PosIngines;\n{$IFDEF DESIGNED_MODE}const iPostedQuery = 'own';\nvar EngineContentData: string;{$ENDIF}\n"
         "begin Writeln(iPostedQuery); end.", "clear data"},
        // a unit tab of a file nobody saved supplies its text; a tab of the same name showing another file does not
        {"uses Fresh, Saved;\nbegin Writeln(F + S); end.", "clear data"},
    };
    for (const Case &c : cases) {
        QStringList report;
        bridge.onMessage = [&](const TErrorData &d) { report << (d.Clear ? d.Text : d.Text + QLatin1Char(':') + QString::number(d.Kind)); };
        if (QByteArray(c.src).contains("Fresh")) {
            bridge.AddTab(QStringLiteral("Fresh.pas"), QStringLiteral("unit Fresh; interface const F = 'tab'; implementation end."), QString());
            bridge.AddTab(QStringLiteral("Saved.pas"), QStringLiteral("unit Saved; interface const S = 'other'; implementation end."),
                          dir.filePath(QStringLiteral("sub/Saved.pas")));
            WriteText(dir.filePath(QStringLiteral("sub/Saved.pas")), QStringLiteral("x"));
        }
        h.Compile(QString::fromUtf8(c.src));
        EXPECT_EQ(report.join('|'), QString::fromUtf8(c.report)) << c.src;
    }
    QStringList out;
    h.SetOutputHandler([&](const QString &l) { out << l; });
    EXPECT_TRUE(h.Run(false));
    EXPECT_EQ(out, QStringList{QStringLiteral("tabdisk")});
    EXPECT_FALSE(h.CompiledOutput().isEmpty());
    // run mode does nothing on Compile
    TScriptExecClass runMode(nullptr, {}, dir.path());
    EXPECT_FALSE(runMode.Compile(QStringLiteral("begin end.")));
}

// The script templates the program ships compile in the editor as they stand, each with the run inputs
// of its kind of run, and the keyword script a first start installs does too.
TEST(HostUnits, TheShippedTemplatesCompileInTheEditor)
{
    QTemporaryDir dir;
    HeadlessEditorBridge bridge(dir.filePath(QStringLiteral("main.pas")), QString());
    TScriptExecClass h(&bridge, {}, dir.path());
    QStringList errors;
    bridge.onMessage = [&](const TErrorData &d) {
        if (!d.Clear && d.Kind == 0)
            errors << d.Text;
    };
    for (const char *file : {"projects/redactor/epsource.inc", "projects/engines/tempScript_e.inc",
                             "projects/full_c_analiz/tempScript.inc", "texttools/keygen/keygen_script.pas"}) {
        SCOPED_TRACE(file);
        QFile f(QStringLiteral(QX_SOURCE_DIR "/") + QString::fromLatin1(file));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        errors.clear();
        EXPECT_TRUE(h.Compile(QString::fromUtf8(f.readAll())));
        EXPECT_EQ(errors, QStringList());
    }
}

TEST(HostUnits, ThrowingHandlerIsInternalErrorOfTheFileBeingCompiled)
{
    QTemporaryDir dir;
    HeadlessEditorBridge bridge(dir.filePath(QStringLiteral("m.pas")), QString());
    TScriptExecClass h(&bridge, {}, dir.path());
    h.Engine().setUnitRegisterHandler([](pscript::ScriptEngine &, const QString &up) -> bool {
        if (up == QLatin1String("BOOM")) throw std::runtime_error("bad handler");
        return up == QLatin1String("SYSTEM");
    });
    EXPECT_FALSE(h.Compile(QStringLiteral("uses Boom;\nbegin end.")));
    ASSERT_GE(bridge.messages.size(), 2);
    EXPECT_EQ(bridge.messages[1].Text, QStringLiteral("Internal error (bad handler)"));
    EXPECT_EQ(bridge.messages[1].Kind, 0);
}
