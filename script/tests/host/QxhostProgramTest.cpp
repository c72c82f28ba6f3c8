// qxhost runs a whole program with every host unit at hand: the program's data root, cache and
// variables set up (settings store, cache), Writeln to standard output, Readln from standard input.
#include "HostTestUtil.h"
#include "foundation/testsupport/Sanitizers.h"
#include "web/tests/fakes/FakeHttpService.h"
#include <QProcess>
#include <gtest/gtest.h>

namespace {

struct Outcome {
    int code = -1;
    QString out;
};

// `input` goes to standard input, which is then closed unless `keepInputOpen` (a Readln then waits).
Outcome runQxhost(const QString &home, const QString &script, const QByteArray &input = {}, const QStringList &options = {},
                  bool keepInputOpen = false)
{
    const QString path = home + QStringLiteral("/script.pas");
    WriteText(path, script);
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QUORVEX_HOME"), home + QStringLiteral("/data"));
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(QXHOST_PATH), options + QStringList{path});
    if (!p.waitForStarted(60000)) return {};
    p.write(input);
    if (!keepInputOpen) p.closeWriteChannel();
    if (!p.waitForFinished(120000)) return {};
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput())};
}

} // namespace

TEST(QxhostProgram, AUsersScriptWithClassesSysUtilsAndFiles)
{
    QX_SKIP_CHILD_PROCESSES_UNDER_TSAN();
    QTemporaryDir home;
    const Outcome o = runQxhost(home.path(), QStringLiteral(R"(program Greeting;
uses Classes, SysUtils, AppLib;
var L: TStringList; name, f: string;
begin
  Readln(name);
  L := TStringList.Create;
  L.Add(Format('Hello, %s! %d items', [name, 3]));
  L.Add(NumberToWebNumber(1234567));
  f := AppTempPath + 'try.txt';
  ForceDirectories(AppTempPath);
  L.SaveToFile(f); L.Clear; L.LoadFromFile(f);
  Writeln(L.Text + IntToStr(L.Count) + ' ' + BoolToStr(FileExists(f), True));
  L.Free;
  Writeln('delimiter ' + GetVariableValue('keywordsdelim'));
  Readln(name);
  Writeln('[' + name + ']');
end.)"), "World\n");
    EXPECT_EQ(o.code, 0) << o.out.toStdString();
    EXPECT_EQ(o.out, QStringLiteral("Hello, World! 3 items\r\n1,234,567\r\n2 True\ndelimiter ,\n[]\n"));

    const Outcome failed = runQxhost(home.path(), QStringLiteral("program P; uses SysUtils; begin Writeln('a'); AbortAction('no data'); end."));
    EXPECT_EQ(failed.code, 1);
    EXPECT_EQ(failed.out, QStringLiteral("a\nerror: no data (1:47)\n"));
}

TEST(QxhostProgram, FetchesALoopbackPageAndKeepsTheNumberInTheCache)
{
    QX_SKIP_CHILD_PROCESSES_UNDER_TSAN();
    qx::TFakeHttpService web;
    web.routeBody(QStringLiteral("/stats"), "text/html; charset=utf-8", "<html><body>Visitors today: 4821</body></html>");
    QTemporaryDir home;
    const QString script = QStringLiteral(R"(program Stats;
uses AppLib, SysUtils, Classes, FullCheckList, Http, RegExt;
var H: THttpClass; R: TRegExtClass; Num, Key, Kept: string;
begin
  H := THttpClass.Create;
  R := TRegExtClass.Create;
  try
    if not H.HttpQuery('%1', 'GET', False) then AbortAction('fetch failed: ' + H.Error);
    if not R.preg_match('[0-9]+', H.Data, Num) then AbortAction('no number');
    Key := AddNewCashSection('Visitors', 'visitors', 7);
    if Key = '' then Key := MD5('visitors');
    WriteToCash(MD5('%1'), Key, Num, False);
    if GetFromCash(MD5('%1'), Key, Kept, False) then Writeln('visitors: ' + Kept);
  finally
    R.Free; H.Free;
  end;
end.)").arg(web.url(QStringLiteral("/stats")));
    Outcome o = runQxhost(home.path(), script);
    EXPECT_EQ(o.code, 0) << o.out.toStdString();
    EXPECT_EQ(o.out, QStringLiteral("visitors: 4821\n"));
    // a second run finds the section kept in the program's data
    o = runQxhost(home.path(), script);
    EXPECT_EQ(o.out, QStringLiteral("visitors: 4821\n"));
}

// Readln reads standard input in an entry point's run too, and --stop-after ends a whole program: one
// that never ends by itself, and one waiting in Readln for input that never comes. The clock starts at the
// run's first statement, so each program's first statement is the one the stop must end, whenever the
// stop comes: the outcome does not depend on the machine's speed.
TEST(QxhostProgram, ReadlnAndStopAfterInEveryKindOfRun)
{
    QX_SKIP_CHILD_PROCESSES_UNDER_TSAN();
    QTemporaryDir home;
    const Outcome entry = runQxhost(home.path(), QStringLiteral(R"(uses FullCheckList;
var S, T: string;
begin
  Readln(S); Readln(T);
  SetResultData(S + '+' + T, 0, '');
end.)"), "one\r\ntwo", {QStringLiteral("--entry"), QStringLiteral("params")});
    EXPECT_EQ(entry.code, 0) << entry.out.toStdString();
    EXPECT_EQ(entry.out, QStringLiteral("result: one+two\n"));

    const QStringList stop{QStringLiteral("--stop-after"), QStringLiteral("200")};
    const Outcome endless = runQxhost(home.path(), QStringLiteral("program P; var N: Integer;\nbegin\n"
                                                                  "  while True do N := N + 1;\nend."), {}, stop);
    EXPECT_EQ(endless.code, 1);
    EXPECT_TRUE(endless.out.startsWith(QStringLiteral("error: Stopped (3:"))) << endless.out.toStdString();
    const Outcome waiting = runQxhost(home.path(), QStringLiteral("program P; var S: string;\nbegin\n"
                                                                  "  Readln(S);\n  Writeln('got ' + S);\nend."), {}, stop, true);
    EXPECT_EQ(waiting.code, 1);
    // Seen at the Readln when the stop came before it began to wait, else at the statement after it.
    EXPECT_TRUE(waiting.out == QStringLiteral("error: Stopped (4:3)\n") || waiting.out == QStringLiteral("error: Stopped (3:3)\n"))
        << waiting.out.toStdString();
}

// An entry point's run, and the debugger's, have the program's data as a whole program's run has it:
// the cache section a script makes has its key and keeps what is written to it, and the program
// variables are there.
TEST(QxhostProgram, EntryPointAndDebuggerRunsHaveTheProgramsData)
{
    QX_SKIP_CHILD_PROCESSES_UNDER_TSAN();
    const QString script = QStringLiteral(R"(uses FullCheckList, AppLib, SysUtils, Http;
var Key, Kept: string;
begin
  Key := AddNewCashSection('Visitors', 'visitors', 7);
  WriteToCash(MD5('example.com'), Key, '4821', False);
  if not GetFromCash(MD5('example.com'), Key, Kept, False) then Kept := 'miss';
  Writeln(IntToStr(Length(Key)) + ' ' + Kept + ' [' + GetVariableValue('keywordsdelim') + ']');
  SetResultData(Kept, 0, '');
end.)");
    for (const QStringList &kind : {QStringList{QStringLiteral("--entry"), QStringLiteral("params")},
                                    QStringList{QStringLiteral("--break"), QStringLiteral("script.pas:99")}}) {
        SCOPED_TRACE(kind.join(' ').toStdString());
        QTemporaryDir home;
        const Outcome o = runQxhost(home.path(), script, {}, kind);
        EXPECT_EQ(o.code, 0) << o.out.toStdString();
        EXPECT_TRUE(o.out.startsWith(QStringLiteral("32 4821 [,]\n"))) << o.out.toStdString();
    }
}
