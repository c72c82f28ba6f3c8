// The editor window driven through its widgets under the offscreen platform: unit tabs and files,
// closing, the message list, breakpoints, compiling, debugging a unit and the two mends around runs.
// Runs block in the action that starts them (the script runs in the GUI thread); the steps a user
// takes meanwhile come from a poller that acts when the window reaches the state it waits for.
#include "foundation/core/AtomicFile.h"
#include "foundation/core/TextCodec.h"
#include "foundation/ini/IniFile.h"
#include "foundation/testsupport/WaitFor.h"
#include "script/codeinfo/CompileInfo.h"
#include "script/host/ScriptOutput.h"
#include "script/ui/aids/CompileInfoAids.h"
#include "script/ui/aids/EditorAids.h"
#include "script/ui/editor/EditorStrings.h"
#include "script/ui/editor/ScriptEditor.h"
#include "script/ui/editor/ScriptRedactorForm.h"
#include "script/ui/output/ScriptResultForm.h"
#include <Qsci/qsciscintilla.h>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QAbstractItemModel>
#include <QSplitter>
#include <QTreeView>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <deque>
#include <QToolBar>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace qx;

namespace {

const char *kHelper =
    "unit Helper;\n"                          // 1
    "interface\n"                             // 2
    "function Twice(X: Integer): Integer;\n"  // 3
    "implementation\n"                        // 4
    "function Twice(X: Integer): Integer;\n"  // 5
    "begin\n"                                 // 6
    "  Result := X * 2;\n"                    // 7
    "  Result := Result + 0;\n"               // 8
    "end;\n"                                  // 9
    "end.\n";

const char *kMain =
    "uses Helper;\n"              // 1
    "var G: Integer;\n"           // 2
    "begin\n"                     // 3
    "  G := 1;\n"                 // 4
    "  G := Twice(G);\n"          // 5
    "  Writeln(IntToStr(G));\n"   // 6
    "end.\n";

const char *kLoop =
    "var I: Integer;\n"
    "begin\n"
    "  I := 0;\n"
    "  while I >= 0 do\n"
    "    I := (I + 1) mod 1000;\n"
    "end.\n";

// Steps taken while a run holds the GUI thread: each waits for its condition, then acts. A step that
// never comes true stops the run, so a fault fails the test instead of hanging it.
class Steps {
public:
    explicit Steps(TScriptRedactorForm &form) : m_form(form)
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] { poll(); });
    }
    void add(std::function<bool()> when, std::function<void()> act) { m_steps.push_back({std::move(when), std::move(act)}); }
    void start()
    {
        m_clock.start();
        m_timer.start(5);
    }
    bool done() const { return m_steps.empty() && !m_timedOut; }

private:
    void poll()
    {
        if (m_steps.empty()) { m_timer.stop(); return; }
        if (m_steps.front().first()) {
            auto act = std::move(m_steps.front().second);
            m_steps.pop_front();
            m_clock.restart();
            act();
        } else if (m_clock.elapsed() > test::kWaitBound.count()) {
            m_timedOut = true;
            m_steps.clear();
            m_form.Host().Stop();
        }
    }
    TScriptRedactorForm &m_form;
    QTimer m_timer;
    QElapsedTimer m_clock;
    std::deque<std::pair<std::function<bool()>, std::function<void()>>> m_steps;
    bool m_timedOut = false;
};

class RedactorForm : public ::testing::Test {
protected:
    void SetUp() override
    {
        qputenv("QUORVEX_HOME", home.path().toUtf8());
        ASSERT_TRUE(QDir().mkpath(Units()));
        SetScriptOutputSink([this](const QString &line) { output << line; });
    }
    void TearDown() override
    {
        form.reset();
        SetScriptOutputSink(nullptr);
        qunsetenv("QUORVEX_HOME");
    }
    QString Units() const { return home.filePath(QStringLiteral("projects/redactor/units")); }
    void Write(const QString &path, const QString &text) { ASSERT_TRUE(SaveTextAtomic(path, text)); }
    void Make(const QString &script = QString::fromUtf8(kMain))
    {
        form = std::make_unique<TScriptRedactorForm>();
        TRedactorAskers &a = form->Askers();
        a.Ask = [this](QWidget *, const QString &text, QMessageBox::StandardButtons, QMessageBox::Icon) {
            asked << text;
            if (answers.empty()) return QMessageBox::Cancel;
            const auto answer = answers.front();
            answers.pop_front();
            return answer;
        };
        a.SaveFile = [this](QWidget *, const QString &, const QString &, const QString &) { return saveName; };
        a.OpenFiles = [this](QWidget *, const QString &, const QString &, const QString &) { return openNames; };
        form->SetScript(script);
        form->show();
        QApplication::setActiveWindow(form.get());
        ASSERT_TRUE(test::WaitFor([&] { return form->isActiveWindow(); }));
    }
    QAction *A(const char *name) { return form->Action(QString::fromLatin1(name)); }
    QsciScintilla *E(int tab) { return form->Editor(tab); }
    void Key(int key, Qt::KeyboardModifiers mods = Qt::NoModifier) { QTest::keyClick(form->ActiveEditor(), Qt::Key(key), mods); }
    // A real click into the marker margin of a line.
    void GutterClick(QsciScintilla *e, int line0)
    {
        const long pos = e->SendScintilla(QsciScintilla::SCI_POSITIONFROMLINE, line0);
        const int y = int(e->SendScintilla(QsciScintilla::SCI_POINTYFROMPOSITION, 0UL, pos)) + e->textHeight(line0) / 2;
        QTest::mouseClick(e->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(e->marginWidth(0) + 5, y));
    }
    bool Marked(QsciScintilla *e, int line1, int marker) { return LineHasMarker(e, line1 - 1, marker); }
    int ExecLine(QsciScintilla *e) { return e ? e->markerFindNext(0, 1 << kMarkExecLine) + 1 : 0; }
    QStringList Messages()
    {
        QStringList out;
        for (int i = 0; i < form->Messages()->topLevelItemCount(); ++i) out << form->Messages()->topLevelItem(i)->text(0);
        return out;
    }

    QTemporaryDir home;
    std::unique_ptr<TScriptRedactorForm> form;
    QStringList asked;
    std::deque<QMessageBox::StandardButton> answers;
    QString saveName;
    QStringList openNames;
    QStringList output;   // Writeln lines of the runs
};

} // namespace

TEST_F(RedactorForm, UnitTabsNamesFilesAndSaving)
{
    Write(Units() + QStringLiteral("/Unit2.pas"), QStringLiteral("unit Unit2;\nend."));
    Make();
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Script редактор"));
    Key(Qt::Key_N, Qt::ControlModifier);
    Key(Qt::Key_N, Qt::ControlModifier);
    ASSERT_EQ(form->Pages()->count(), 3);
    EXPECT_EQ(form->Pages()->tabText(1), QStringLiteral("Unit1.pas"));
    EXPECT_EQ(form->Pages()->tabText(2), QStringLiteral("Unit3.pas"));   // Unit2.pas exists in the units folder
    EXPECT_TRUE(E(2)->text().startsWith(QStringLiteral("unit Unit3;\n{ *************** }\n uses \n")));
    EXPECT_EQ(form->CaretRow(2), 6);

    // a unit in Windows-1251 with CRLF opens readable with LF lines; the same file twice keeps one tab
    const QString legacy = home.filePath(QStringLiteral("legacy.pas"));
    QFile f(legacy);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(EncodeCodePage(QStringLiteral("unit legacy;\r\n// Привет\r\nend."), LegacyCodePage::Cp1251));
    f.close();
    openNames = {legacy, legacy};
    Key(Qt::Key_O, Qt::ControlModifier);
    ASSERT_EQ(form->Pages()->count(), 4);
    EXPECT_EQ(E(3)->text(), QStringLiteral("unit legacy;\n// Привет\nend."));
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Script редактор [%1]").arg(legacy));
    form->Pages()->setCurrentIndex(1);
    openNames = {legacy};
    Key(Qt::Key_O, Qt::ControlModifier);
    EXPECT_EQ(form->Pages()->count(), 4);
    EXPECT_EQ(form->Pages()->currentIndex(), 3);
    // a unit file that is gone gives a new unit
    openNames = {home.filePath(QStringLiteral("gone.pas"))};
    Key(Qt::Key_O, Qt::ControlModifier);
    ASSERT_EQ(form->Pages()->count(), 5);
    EXPECT_EQ(form->Pages()->tabText(4), QStringLiteral("Unit4.pas"));

    // ".txt" gets ".pas"; the header follows the file name; trailing blanks are not saved
    form->Pages()->setCurrentIndex(1);
    E(1)->append(QStringLiteral("   "));
    saveName = home.filePath(QStringLiteral("Renamed.txt"));
    Key(Qt::Key_S, Qt::ControlModifier);
    const QString saved = saveName + QStringLiteral(".pas");
    QString text;
    ASSERT_TRUE(ReadTextFile(saved, text));
    EXPECT_TRUE(text.startsWith(QStringLiteral("unit Renamed.txt;\n")));   // the name without its last extension
    EXPECT_TRUE(text.endsWith(QStringLiteral("end.")));
    EXPECT_EQ(form->Pages()->tabText(1), QStringLiteral("Renamed.txt.pas"));
    EXPECT_FALSE(E(1)->isModified());
    EXPECT_FALSE(A("SaveAction")->isEnabled());

    // a save that cannot be written reports the failure and keeps the tab modified and the old file
    // (a read-only folder; where the tests run with rights to write anyway, a folder in the file's place)
    QDir().mkpath(home.filePath(QStringLiteral("ro")));
    QString target = home.filePath(QStringLiteral("ro/Keep.pas"));
    Write(target, QStringLiteral("unit Keep;\nend."));
    QFile::setPermissions(home.filePath(QStringLiteral("ro")), QFile::ReadOwner | QFile::ExeOwner);
    const bool readOnlyHolds = !QFile(home.filePath(QStringLiteral("ro/probe"))).open(QIODevice::WriteOnly);
    if (!readOnlyHolds) {
        target = home.filePath(QStringLiteral("Folder.pas"));
        ASSERT_TRUE(QDir().mkpath(target));
    }
    saveName = target;
    answers = {QMessageBox::Ok};   // replace the existing file
    E(1)->append(QStringLiteral("\n// more"));
    Key(Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_FALSE(asked.isEmpty());
    EXPECT_TRUE(asked.last().startsWith(QStringLiteral("Не удалось сохранить файл"))) << asked.last().toStdString();
    EXPECT_TRUE(E(1)->isModified());
    EXPECT_EQ(form->Pages()->tabText(1), QStringLiteral("Renamed.txt.pas"));
    if (readOnlyHolds) {
        ASSERT_TRUE(ReadTextFile(target, text));
        EXPECT_EQ(text, QStringLiteral("unit Keep;\nend."));
    }
    QFile::setPermissions(home.filePath(QStringLiteral("ro")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// "Save as" of the main script keeps it a program: no unit line goes above it, and the saved file runs.
TEST_F(RedactorForm, SavingTheMainScriptKeepsItAProgramThatRuns)
{
    const QString script = QStringLiteral("program Saved;\nvar G: Integer;\nbegin\n  G := 2;\n  Writeln(IntToStr(G * 21));\nend.\n");
    Make(script);
    saveName = home.filePath(QStringLiteral("Saved.pas"));
    Key(Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    QString text;
    ASSERT_TRUE(ReadTextFile(saveName, text));
    EXPECT_EQ(text.toStdString(), script.toStdString());
    EXPECT_EQ(E(0)->text().toStdString(), script.toStdString());
    EXPECT_FALSE(E(0)->isModified());

    form.reset();
    Make(text);
    Key(Qt::Key_F9);
    EXPECT_TRUE(Messages().isEmpty()) << Messages().join('\n').toStdString();
    EXPECT_EQ(output, QStringList{QStringLiteral("42")});
}

TEST_F(RedactorForm, ClosingTabsAndTheWindow)
{
    const QString script = QStringLiteral("begin\n  Writeln('x');\nend.\n");
    Make(script);
    EXPECT_FALSE(A("CloseAllNoActive")->isEnabled());   // on tab 0
    for (int i = 0; i < 3; ++i) Key(Qt::Key_N, Qt::ControlModifier);
    E(2)->append(QStringLiteral("// changed"));
    E(3)->append(QStringLiteral("// changed"));
    // close all from the last: tab 3 is not saved (No), tab 2 refuses (Cancel): tab 1 stays too
    answers = {QMessageBox::No, QMessageBox::Cancel};
    A("CloseAllWindow")->trigger();
    EXPECT_EQ(form->Pages()->count(), 3);
    EXPECT_EQ(asked.size(), 2);
    // closing all inactive tabs keeps the active unit and tab 0
    form->Pages()->setCurrentIndex(1);
    answers = {QMessageBox::No};
    A("CloseAllNoActive")->trigger();
    ASSERT_EQ(form->Pages()->count(), 2);
    EXPECT_EQ(form->Pages()->tabText(1), QStringLiteral("Unit1.pas"));

    // closing uncompiled asks, and OK closes without handing the script back
    asked.clear();
    E(0)->append(QStringLiteral("  "));
    answers = {QMessageBox::Cancel};
    form->close();
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(asked, QStringList{str::need_compile_project_});
    ASSERT_TRUE(form->CompileScript());
    form->close();
    EXPECT_FALSE(form->isVisible());
    EXPECT_FALSE(form->CompiledOutput().isEmpty());
    EXPECT_EQ(form->ResultSource(), script);   // trailing blanks trimmed
    // the layout settings were written on release
    TMemIniFile ini(home.filePath(QStringLiteral("dataparam.ini")));
    EXPECT_TRUE(ini.ValueExists(QStringLiteral("PScriptEditorParams"), QStringLiteral("CodeExplorerWidth")));
}

TEST_F(RedactorForm, LayoutMinimumsAndTemplates)
{
    {
        TIniFile ini(home.filePath(QStringLiteral("dataparam.ini")));
        ini.WriteInteger(QStringLiteral("PScriptEditorParams"), QStringLiteral("CodeExplorerWidth"), 5);
        ini.WriteInteger(QStringLiteral("PScriptEditorParams"), QStringLiteral("InfoWindowHeight"), 3);
        ini.WriteBool(QStringLiteral("PScriptEditorParams"), QStringLiteral("ShowInfoWindow"), false);
    }
    Make(QString());
    EXPECT_EQ(form->findChild<QSplitter *>(QStringLiteral("Splitter1"))->sizes().first(), 50);
    EXPECT_FALSE(form->Messages()->isVisible());
    EXPECT_FALSE(A("ShowInfoAction")->isChecked());
    EXPECT_EQ(E(0)->lines(), 41);   // the built-in script
    // a missing template keeps the built-in script; an existing one replaces it
    form->SetScript(QString(), QString::fromLatin1(kTemplateEngineScript));
    EXPECT_TRUE(E(0)->text().startsWith(QStringLiteral("uses\n AppLib, SysUtils, Classes, fullcheckList, Http, RegExt;")));
    QDir().mkpath(home.filePath(QStringLiteral("projects/redactor")));
    Write(home.filePath(QString::fromLatin1(kTemplateEngineScript)), QStringLiteral("begin\r\nend."));
    form->SetScript(QString(), QString::fromLatin1(kTemplateEngineScript));
    EXPECT_EQ(E(0)->text(), QStringLiteral("begin\nend."));
    // the callers that name it by its whole path get it too
    QDir().mkpath(home.filePath(QStringLiteral("projects/engines")));
    Write(home.filePath(QString::fromLatin1(kTemplatePositionEngineScript)), QStringLiteral("begin\r\n  Writeln('e');\r\nend."));
    form->SetScript(QString(), home.filePath(QString::fromLatin1(kTemplatePositionEngineScript)));
    EXPECT_EQ(E(0)->text(), QStringLiteral("begin\n  Writeln('e');\nend."));
}

TEST_F(RedactorForm, ToolBarShowsIconsEvenWithoutAnIconTheme)
{
    const QString theme = QIcon::themeName();
    QIcon::setThemeName(QStringLiteral("no-such-theme"));
    Make(QString());
    QIcon::setThemeName(theme);
    auto *tools = form->findChild<QToolBar *>(QStringLiteral("ToolBar1"));
    ASSERT_NE(tools, nullptr);
    int buttons = 0;
    for (QToolButton *b : tools->findChildren<QToolButton *>()) {
        if (!b->defaultAction() || !b->isVisible())
            continue;
        ++buttons;
        EXPECT_FALSE(b->icon().isNull()) << b->defaultAction()->objectName().toStdString();
        EXPECT_EQ(b->toolButtonStyle(), Qt::ToolButtonIconOnly);
    }
    EXPECT_GE(buttons, 18);
}

TEST_F(RedactorForm, BreakpointsTurnDeadAfterCompileAndGoByClick)
{
    Write(Units() + QStringLiteral("/Helper.pas"), QString::fromUtf8(kHelper));
    Make();
    GutterClick(E(0), 1);   // line 2: no code
    E(0)->setCursorPosition(3, 0);
    Key(Qt::Key_B, Qt::ControlModifier);   // line 4
    EXPECT_TRUE(Marked(E(0), 2, kMarkBreakpoint));
    EXPECT_TRUE(Marked(E(0), 4, kMarkBreakpoint));
    Key(Qt::Key_F9, Qt::ControlModifier);
    EXPECT_TRUE(Marked(E(0), 4, kMarkCodeLine));
    EXPECT_FALSE(Marked(E(0), 2, kMarkCodeLine));
    EXPECT_TRUE(Marked(E(0), 2, kMarkDeadBreakpoint));
    EXPECT_TRUE(Marked(E(0), 4, kMarkBreakpoint));
    EXPECT_TRUE(Marked(E(0), 4, kBackBreakpoint));   // the line colour
    GutterClick(E(0), 1);
    EXPECT_FALSE(Marked(E(0), 2, kMarkDeadBreakpoint));
    EXPECT_FALSE(Marked(E(0), 2, kMarkBreakpoint));

    // the same in a unit tab: its code lines come from the compile of the script
    openNames = {Units() + QStringLiteral("/Helper.pas")};
    Key(Qt::Key_O, Qt::ControlModifier);
    ASSERT_EQ(form->Pages()->count(), 2);
    GutterClick(E(1), 1);   // "interface"
    GutterClick(E(1), 6);   // "Result := X * 2;"
    Key(Qt::Key_F9, Qt::ControlModifier);
    EXPECT_TRUE(Marked(E(1), 7, kMarkCodeLine));
    EXPECT_TRUE(Marked(E(1), 2, kMarkDeadBreakpoint));
    EXPECT_TRUE(Marked(E(1), 7, kMarkBreakpoint));
}

TEST_F(RedactorForm, MessagesErrorsInUnitsAndHintCompiles)
{
    Write(Units() + QStringLiteral("/Helper.pas"), QString::fromUtf8(kHelper).replace(QStringLiteral("X * 2"), QStringLiteral("Y * 2")));
    Make();
    // Run compiles first; the error opens its unit (not open yet) on the error line, and no run starts
    Key(Qt::Key_F9);
    ASSERT_EQ(form->Pages()->count(), 2);
    EXPECT_EQ(form->Pages()->currentIndex(), 1);
    EXPECT_EQ(form->Pages()->tabText(1).toLower(), QStringLiteral("helper.pas"));
    QString errorTab;
    EXPECT_EQ(form->ErrorLine(&errorTab), 7);
    EXPECT_EQ(errorTab, QStringLiteral("HELPER.PAS"));
    EXPECT_EQ(form->CaretRow(1), 7);
    EXPECT_TRUE(output.isEmpty());
    ASSERT_EQ(Messages().size(), 1);
    // The place is the row and column of the error line, as run errors show it.
    EXPECT_TRUE(Messages().first().startsWith(QStringLiteral("Helper.pas (7:"))) << Messages().first().toStdString();
    EXPECT_TRUE(Marked(E(1), 7, kBackErrorLine));
    // a click in the editor drops the error line, and so does an edit in the marked tab
    QTest::mouseClick(E(1)->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(E(1)->marginWidth(0) + 40, 5));
    EXPECT_EQ(form->ErrorLine(), 0);
    EXPECT_FALSE(Marked(E(1), 7, kBackErrorLine));
    Key(Qt::Key_F9);
    EXPECT_EQ(form->ErrorLine(), 7);
    Key(Qt::Key_Space);
    EXPECT_EQ(form->ErrorLine(), 0);

    // a hint compile appends its messages and leaves the caret alone
    form->Pages()->setCurrentIndex(0);
    E(0)->setCursorPosition(2, 1);
    ASSERT_FALSE(form->ProcessCompileForHintData());
    EXPECT_EQ(Messages().size(), 2);
    EXPECT_EQ(form->Pages()->currentIndex(), 0);
    EXPECT_EQ(form->CaretRow(0), 3);

    // clearing messages keeps the errors
    TErrorData hint;
    hint.Text = QStringLiteral("a hint");
    hint.Kind = 2;
    form->OnErrorGet(hint);
    form->OnErrorGet(hint);
    ASSERT_EQ(Messages().size(), 4);
    form->findChild<QAction *>(QStringLiteral("ClearMessagesAction"))->trigger();
    EXPECT_EQ(Messages().size(), 2);
    // a message of the script goes to tab 0 by the list's pop-up
    form->Messages()->setCurrentItem(form->Messages()->topLevelItem(0));
    form->findChild<QAction *>(QStringLiteral("ClearLogAction"))->trigger();
    EXPECT_TRUE(Messages().isEmpty());
}

TEST_F(RedactorForm, DebuggingAUnitStepResumeAndStop)
{
    Write(Units() + QStringLiteral("/Helper.pas"), QString::fromUtf8(kHelper));
    Make();
    openNames = {Units() + QStringLiteral("/Helper.pas")};
    Key(Qt::Key_O, Qt::ControlModifier);
    ASSERT_EQ(form->Pages()->count(), 2);
    QsciScintilla *unit = E(1);
    GutterClick(unit, 6);   // "Result := X * 2;"
    ASSERT_TRUE(Marked(unit, 7, kMarkBreakpoint));

    QStringList seen;
    Steps steps(*form);
    steps.add([&] { return ExecLine(unit) == 7; }, [&] {
        seen << QStringLiteral("paused %1 %2").arg(form->Pages()->currentIndex()).arg(form->StatusPanel(4)->text());
        EXPECT_TRUE(A("StopAction")->isEnabled());
        EXPECT_FALSE(A("CompileAction")->isEnabled());
        EXPECT_FALSE(A("CloseAction")->isEnabled());   // a paused run's unit stays open
        EXPECT_FALSE(form->CloseRedactor(1));
        EXPECT_FALSE(form->ProcessCompileForHintData());   // no compile under a running script
        form->close();                                 // refused without a question about the modified tab
        Key(Qt::Key_F8);
    });
    steps.add([&] { return ExecLine(unit) == 8; }, [&] {
        seen << QStringLiteral("stepped 8");
        Key(Qt::Key_F7);
    });
    steps.add([&] { return ExecLine(unit) == 0 && ExecLine(E(0)) == 6; }, [&] {
        seen << QStringLiteral("back in main 6");
        Key(Qt::Key_F9);
    });
    steps.start();
    unit->append(QStringLiteral(" "));
    answers.clear();
    // the edit above made the script uncompiled again: Run compiles first
    form->Pages()->setCurrentIndex(0);
    asked.clear();
    Key(Qt::Key_F9);
    EXPECT_TRUE(steps.done());
    EXPECT_EQ(seen, (QStringList{QStringLiteral("paused 1 Остановлено на строке 7"), QStringLiteral("stepped 8"), QStringLiteral("back in main 6")}));
    EXPECT_EQ(asked, QStringList{str::_script_is_running});
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(output, QStringList{QStringLiteral("2")});
    EXPECT_EQ(ExecLine(unit), 0);
    EXPECT_TRUE(form->StatusPanel(4)->text().isEmpty());

    // Stop ends a paused run, with no message
    Steps stop(*form);
    stop.add([&] { return ExecLine(unit) == 7; }, [&] { Key(Qt::Key_F2, Qt::ControlModifier); });
    stop.start();
    Key(Qt::Key_F9);
    EXPECT_TRUE(stop.done());
    EXPECT_EQ(output.size(), 1);
    EXPECT_TRUE(Messages().isEmpty());
    EXPECT_TRUE(A("CompileAction")->isEnabled());
}

TEST_F(RedactorForm, TextChangeWhileRunningRecompilesAfterTheRun)
{
    Make(QString::fromUtf8(kLoop));
    bool compiledWhileRunning = false;
    int compiles = 0;
    form->Aids().compiledInfo = [&](bool) {
        ++compiles;
        if (!form->Host().getCompileEnabled()) compiledWhileRunning = true;
    };
    Steps steps(*form);
    steps.add([&] { return form->Host().getStopEnabled(); }, [&] {
        answers = {QMessageBox::Yes};
        E(0)->setCursorPosition(0, 0);
        Key(Qt::Key_Space);
    });
    steps.start();
    Key(Qt::Key_F9);
    EXPECT_TRUE(steps.done());
    EXPECT_EQ(asked, QStringList{str::_source_chenge_recomp});
    EXPECT_EQ(compiles, 2);
    EXPECT_FALSE(compiledWhileRunning);
    EXPECT_FALSE(form->Host().CompiledOutput().isEmpty());   // compiled from the changed text
    EXPECT_TRUE(form->Host().getCompileEnabled());

    // Cancel only stops; the text stays uncompiled
    Steps cancel(*form);
    cancel.add([&] { return form->Host().getStopEnabled(); }, [&] {
        answers = {QMessageBox::Cancel};
        Key(Qt::Key_Space);
    });
    cancel.start();
    Key(Qt::Key_F9);
    EXPECT_TRUE(cancel.done());
    EXPECT_EQ(compiles, 2);
    EXPECT_TRUE(form->Host().CompiledOutput().isEmpty());
}

TEST_F(RedactorForm, CallerGetsTheCompiledScriptBack)
{
    // the caller's side: a modal window on a template, compiled and closed by the user
    QDir().mkpath(home.filePath(QStringLiteral("projects/full_c_analiz")));
    Write(home.filePath(QString::fromLatin1(kTemplateSiteParamScript)), QStringLiteral("begin\r\n  Writeln('t');   \r\nend.\r\n"));
    bool acted = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        TScriptRedactorForm *f = TScriptRedactorForm::CurrentScriptRedactorForm();
        if (acted || !f || !f->isVisible()) return;
        acted = true;
        f->Action(QStringLiteral("CompileAction"))->trigger();
        f->close();
    });
    poll.start(5);
    QString result = QStringLiteral("old");
    ASSERT_TRUE(EditScriptInRedactor(nullptr, QString(), QString::fromLatin1(kTemplateSiteParamScript), result));
    EXPECT_EQ(result, QStringLiteral("begin\n  Writeln('t');\nend.\n"));
    EXPECT_EQ(TScriptRedactorForm::CurrentScriptRedactorForm(), nullptr);

    // closed without compiling: the caller keeps its script
    QObject::disconnect(&poll, nullptr, nullptr, nullptr);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        TScriptRedactorForm *f = TScriptRedactorForm::CurrentScriptRedactorForm();
        if (!f || !f->isVisible()) return;
        f->Askers().Ask = [](QWidget *, const QString &, QMessageBox::StandardButtons, QMessageBox::Icon) { return QMessageBox::Ok; };
        f->close();
    });
    EXPECT_FALSE(EditScriptInRedactor(nullptr, QStringLiteral("begin end."), QString(), result));
    EXPECT_EQ(result, QStringLiteral("begin\n  Writeln('t');\nend.\n"));
}

TEST_F(RedactorForm, GoToUsesBookmarksAndStatus)
{
    Make(QStringLiteral("unit Mine;\nbegin\n  X := 1;\nend.\n"));
    QStringList inputs = {QStringLiteral("abc"), QStringLiteral("3")};
    form->Askers().Input = [&](QWidget *, const QString &, const QString &, const QString &, bool *ok) {
        *ok = !inputs.isEmpty();
        return inputs.isEmpty() ? QString() : inputs.takeFirst();
    };
    Key(Qt::Key_L, Qt::ControlModifier);   // asked again until a number comes
    EXPECT_TRUE(inputs.isEmpty());
    EXPECT_EQ(form->CaretRow(0), 3);
    EXPECT_EQ(form->StatusPanel(0)->text(), QStringLiteral("3 : 1"));
    inputs = {QStringLiteral("13")};   // "unit Mine;\nbe|gin"
    A("GotoPositionAction")->trigger();
    int line = 0, index = 0;
    E(0)->getCursorPosition(&line, &index);
    EXPECT_EQ(std::make_pair(line, index), std::make_pair(1, 2));

    // Ctrl+U adds the chosen units after the header
    openNames = {QStringLiteral("/u/Alpha.pas"), QStringLiteral("/u/Beta.pas")};
    Key(Qt::Key_U, Qt::ControlModifier);
    EXPECT_EQ(E(0)->text(), QStringLiteral("unit Mine;\nuses Alpha, Beta;\nbegin\n  X := 1;\nend.\n"));
    EXPECT_EQ(form->StatusPanel(2)->text(), qx::str::script_modified_mode.Text());

    // bookmarks: the pop-up's set item toggles, its go item moves the caret
    E(0)->setCursorPosition(3, 0);
    form->findChild<QAction *>(QStringLiteral("SetBookmark4"))->trigger();
    EXPECT_TRUE(Marked(E(0), 4, 4));
    EXPECT_EQ(form->findChild<QAction *>(QStringLiteral("SetBookmark4"))->data().toInt(), 355);
    EXPECT_EQ(form->findChild<QAction *>(QStringLiteral("GoBookmark4"))->data().toInt(), 305);
    E(0)->setCursorPosition(0, 0);
    form->findChild<QAction *>(QStringLiteral("GoBookmark4"))->trigger();
    EXPECT_EQ(form->CaretRow(0), 4);
    form->findChild<QAction *>(QStringLiteral("SetBookmark4"))->trigger();
    EXPECT_FALSE(Marked(E(0), 4, 4));
}

TEST_F(RedactorForm, WritelnShowsInTheOutputWindow)
{
    RegisterScriptResultWindow();
    Make(QStringLiteral("begin\n  Writeln('from the editor');\nend.\n"));
    Key(Qt::Key_F9);
    ASSERT_NE(ScriptResultWindow(), nullptr);
    EXPECT_TRUE(ScriptResultWindow()->isVisible());
    EXPECT_TRUE(ScriptResultWindow()->Lines().contains(QStringLiteral("from the editor")));
    ScriptResultWindow()->hide();
}

TEST_F(RedactorForm, AidsAttachedCodeTreeAndCompileInformation)
{
    Write(Units() + QStringLiteral("/Helper.pas"), QString::fromUtf8(kHelper));
    Make();
    ASSERT_NE(form->AidsOf(E(0)), nullptr);
    // the code tree follows the active editor after its quiet time
    E(0)->setCursorPosition(1, 0);
    form->ShowEditorInfo(E(0));
    ASSERT_TRUE(test::WaitFor([&] { return form->CodeTree()->model()->rowCount() > 0; }));
    // Ctrl+P lists every name: the compile information is refreshed by a hint compile first
    EXPECT_FALSE(form->CompileInfoValid());
    Key(Qt::Key_P, Qt::ControlModifier);
    EXPECT_TRUE(form->CompileInfoValid());
    EXPECT_NE(form->CompileInfo().GetGlobalVarByName(QStringLiteral("G")), nullptr);
    // a new unit's editor gets its aids too
    Key(Qt::Key_N, Qt::ControlModifier);
    EXPECT_NE(form->AidsOf(E(1)), nullptr);
}

TEST_F(RedactorForm, GoToTheDeclarationOfANameInAUnit)
{
    Write(Units() + QStringLiteral("/Helper.pas"), QString::fromUtf8(kHelper));
    Make();
    E(0)->setCursorPosition(4, 10);   // "  G := Tw|ice(G);"
    form->findChild<QAction *>(QStringLiteral("GotoParamAction"))->trigger();
    ASSERT_EQ(form->Pages()->count(), 2);   // Helper opened at the declaration
    EXPECT_EQ(form->Pages()->currentIndex(), 1);
    QString tab;
    const int line = form->ErrorLine(&tab);
    EXPECT_TRUE(line == 3 || line == 5) << line;   // the interface or the implementation heading
    EXPECT_EQ(tab, QStringLiteral("HELPER.PAS"));
    // in a comment there is nothing to go to
    form->Pages()->setCurrentIndex(0);
    E(0)->setText(QStringLiteral("{ Twice }\nbegin end."));
    E(0)->setCursorPosition(0, 4);
    EXPECT_FALSE(form->CaretOnName(E(0)));
}

TEST_F(RedactorForm, AHintTellsTheRowAndColumnOfTheDeclaration)
{
    Make(QString::fromUtf8(kMain).replace(QStringLiteral("uses Helper;\n"), QString()));
    CompileInfoAids *hints = form->AidsOf(E(0))->Completion();
    ASSERT_NE(hints, nullptr);
    const int pos = E(0)->positionFromLineIndex(2, 2);   // "G" of "  G := 1;"
    const QPoint at(int(E(0)->SendScintilla(QsciScintilla::SCI_POINTXFROMPOSITION, 0, pos)) + 2,
                    int(E(0)->SendScintilla(QsciScintilla::SCI_POINTYFROMPOSITION, 0, pos)) + 3);
    // the first rest compiles (the information was not valid), the next one answers
    hints->ShowRedactorHint(at);
    ASSERT_TRUE(test::WaitFor([&] { return !hints->ShownHint().isEmpty(); }));
    EXPECT_EQ(hints->ShownHint(), QStringLiteral("var G: Integer - Source Script.pas (1:5)"));
}
