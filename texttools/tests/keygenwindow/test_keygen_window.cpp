// The keyword generator window driven through its widgets: its start from the files, the key filters,
// the checks before a run in their order, loading a page from the loopback site, runs of scripts
// (result, two posts, compile error), installing a script, the stop-word link, closing during a load
// or a run, and the window as the program opens it from its menu.
#include "foundation/testsupport/OrderFaults.h"
#include "foundation/core/AtomicFile.h"
#include "foundation/helpers/UrlHistoryFile.h"
#include "foundation/ini/IniFile.h"
#include "foundation/testsupport/WaitFor.h"
#include "foundation/ui/helpers/FieldMark.h"
#include "script/host/HostStrings.h"
#include "settings/SettingsStore.h"
#include "shell/ui/AppTray.h"
#include "shell/ui/QuorvexAppForm.h"
#include "texttools/keygen/KeyGenStrings.h"
#include "texttools/tests/TextDataRoot.h"
#include "texttools/ui/content/ContentAnalizForm.h"
#include "texttools/ui/keygen/KeyWordsGeneratorFromTextForm.h"
#include "web/tests/AnswerMessageBoxes.h"
#include "web/tests/fakes/FakeHttpService.h"

#include <Qsci/qsciscintilla.h>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace qx;

namespace {

// Exercises the keyword generator window through its boxes and buttons, against a temporary data
// folder and a local HTTP site. The fixture swaps the message box, the file dialog and the script
// editor for hooks that record or answer, so tests compare message lists instead of meeting modal
// dialogs. Files go to disk before the window that reads them is built. Loads and runs work in the
// background, so results are read only after the window has dropped its worker and the live worker
// count is zero. One test removes the hooks to meet real message boxes, and the last opens the
// window from the main form.
const QString kEcho = "uses KEYGENLIST;\nbegin PostNewResultData('first'); PostNewResultData(ContentSourceString); end.";

// The hooks are global and capture the fixture, so SetUp and TearDown must stay paired: a hook
// left behind would call into a destroyed object.
class KeyGenWindow : public TextDataRoot {
protected:
    void SetUp() override
    {
        TextDataRoot::SetUp();
        m_site.routeBody("/", "text/html; charset=utf-8", "<html><body>Слон и кот</body></html>");
        TFakeHttpService::Route slow;
        slow.target = "/slow";
        // A stalled route gives no answer, so a load of /slow stays under way until it is stopped
        // or the window closes.
        slow.stall = true;
        m_site.addRoute(slow);
        // The hooks are filled by position: the first collects message texts, the second stays
        // empty, the third answers with m_openFile.
        TextWindowHooks() = {[this](QWidget *, const QString &text) { m_messages << text; }, {},
                             [this](QWidget *, const QString &, const QString &) { return m_openFile; }};
        SetKeyGenScriptEditor([this](QWidget *, const QString &source, const QString &templateFile, QString &result) {
            m_editorSource = source;
            m_editorTemplate = templateFile;
            // An empty m_editorResult plays a user who cancels the editor: false is returned and
            // result stays untouched.
            if (m_editorResult.isEmpty())
                return false;
            result = m_editorResult;
            return true;
        });
    }
    void TearDown() override
    {
        // The window goes while the hooks still stand, so anything it reports as it closes lands
        // in m_messages and not in a real box.
        m_window.reset();
        SetKeyGenScriptEditor({});
        TextWindowHooks() = {};
        TextDataRoot::TearDown();
    }
    TKeyWordsGeneratorFromTextForm *open()
    {
        // The new window is built before the assignment destroys an old one. Tests that reopen the
        // window therefore reset m_window first, so two never exist together.
        m_window = std::make_unique<TKeyWordsGeneratorFromTextForm>();
        m_window->resize(900, 700);
        m_window->show();
        return m_window.get();
    }
    void installScript(const QString &source)
    {
        // The window picks up the script when it is built, so call this before open(). On failure
        // ASSERT_TRUE leaves only this helper, and the test goes on.
        ASSERT_TRUE(SaveKeyGenScript({source, true}, m_tmp.path() + "/projects/_keygen_script.bin"));
    }
    void load(const QString &url)
    {
        m_window->ComboBox1->setEditText(url);
        m_window->SpeedButton1->click();
        // Both conditions count: the null pointer says the window has let go of its loader, the
        // zero that no worker is still alive.
        ASSERT_TRUE(test::WaitFor([&] { return !m_window->Loader() && LiveWorkers() == 0; }));
    }
    void run()
    {
        m_window->Button1->click();
        // When a check refuses the run no generator exists, so the wait ends at once. Only
        // m_messages then tells a refused run from a finished one.
        ASSERT_TRUE(test::WaitFor([&] { return !m_window->Generator() && LiveWorkers() == 0; }));
    }
    TFakeHttpService m_site;
    // Declared after m_site, so it is destroyed first even if TearDown has not reset it, and no
    // window outlives the site it loads from.
    std::unique_ptr<TKeyWordsGeneratorFromTextForm> m_window;
    QStringList m_messages;
    // m_editorSource and m_editorTemplate record what the window handed to the editor;
    // m_editorResult is what the editor hands back.
    QString m_openFile, m_editorSource, m_editorTemplate, m_editorResult;
};

} // namespace

TEST_F(KeyGenWindow, OpensWithItsFilesAndFiltersKeys)
{
    TMemIniFile ini(path("dataparam.ini"));
    // In the stored value [s] stands for a blank, so "[s]|[s]" has to appear in Edit2 as " | ".
    ini.WriteString("PKeyGenservSection", "phrazebreakestr", "[s]|[s]");
    ini.WriteString("PKeyGenservSection", "maxgenofwords", "7");
    ASSERT_TRUE(ini.UpdateFile());
    ASSERT_TRUE(SaveUrlHistory(path("projects/list/gtkeygenlist.inc"), {"http://a.ru", "http://b.ru"}));
    open();
    EXPECT_EQ(m_window->windowTitle(), "Генератор ключевых слов");
    EXPECT_TRUE(m_window->StatusLabel->text().isEmpty());
    EXPECT_EQ(m_window->ComboBox1->count(), 2);
    // The two history entries fill only the drop-down list; the edit line still starts with the
    // bare scheme.
    EXPECT_EQ(m_window->ComboBox1->currentText(), "http://");
    EXPECT_EQ(m_window->Edit2->text(), " | ");
    EXPECT_EQ(m_window->Edit1->text(), "7");
    // Nothing written above sets this box or the two after it, so they show their defaults.
    EXPECT_EQ(m_window->Edit3->text(), "4");
    EXPECT_EQ(m_window->Edit4->text(), "noindex");
    EXPECT_EQ(m_window->Edit5->text(), "60");
    EXPECT_FALSE(m_window->Memo1->isEnabled());
    EXPECT_EQ(m_window->ScriptStatus->text(), str::kg_scriptunset.Text());
    EXPECT_EQ(m_window->Button3->text(), str::kg_setscript.Text());

    // The number boxes keep what is typed (the run says what they cannot take: "-5" stays "-5"); the
    // tag box takes letters, digits and commas.
    const struct {
        QLineEdit *edit;
        // Edit5 has room for two characters, so of "9x9" the last 9 is lost while the letter
        // stays. Edit4 drops '-' and '.', which turns "b-r,тэг.1" into "br,тэг1".
        QString typed, kept;
    } cases[] = {
        {m_window->Edit1, "-5", "-5"}, {m_window->Edit5, "9x9", "9x"},
        {m_window->Edit4, "b-r,тэг.1", "br,тэг1"},
    };
    for (const auto &c : cases) {
        c.edit->clear();
        c.edit->setFocus();
        // Each character goes in as its own key press, because setText would pass by the key
        // filter. The event carries the text with key code 0, which also works for Cyrillic
        // letters.
        for (QChar ch : c.typed) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
            QApplication::sendEvent(c.edit, &press);
        }
        EXPECT_EQ(c.edit->text(), c.kept) << c.typed.toStdString();
    }
    // Backspace is no letter, digit or comma, yet the filters must let it through: "-5" becomes
    // "-", and further down "br,тэг1" becomes "br,тэг".
    QTest::keyClick(m_window->Edit1, Qt::Key_Backspace);
    EXPECT_EQ(m_window->Edit1->text(), "-");
    QTest::keyClick(m_window->Edit4, Qt::Key_Backspace);
    EXPECT_EQ(m_window->Edit4->text(), "br,тэг");
}

TEST_F(KeyGenWindow, ChecksBeforeARunInTheirOrder)
{
    open();
    // The number is bad from the start, but the source is empty too. The message about the missing
    // text proves that the text is checked first.
    m_window->Edit1->setText("x");
    m_window->Button1->click();
    EXPECT_EQ(m_messages, QStringList{str::kg_notext.Text()});
    EXPECT_EQ(m_window->PageControl1->currentIndex(), 0);

    // Each number box that holds what it cannot take, in turn: the box named with its value and range,
    // marked and focused on the options tab.
    m_window->SourceEditor->setText("текст");
    // Edit3 is emptied while Edit1 is still wrong, so the first two rows also show that Edit1 is
    // checked before Edit3.
    m_window->Edit3->setText("");
    const struct {
        QLineEdit *box;
        const char *typed, *message;
    } refused[] = {
        {m_window->Edit1, "x",
         "Значение \"x\" поля \"Максимальное количество генерируемых слов\" не подходит: нужно целое число от 1 до 999."},
        {m_window->Edit1, "-5",
         "Значение \"-5\" поля \"Максимальное количество генерируемых слов\" не подходит: нужно целое число от 1 до 999."},
        {m_window->Edit3, nullptr,
         "Поле \"Минимальное количество символов в слове\" не заполнено: нужно целое число от 0 до 99."},
        {m_window->Edit5, "-1",
         "Значение \"-1\" поля \"Процентное соотношение > чем %\" не подходит: нужно целое число от 0 до 99."},
    };
    for (const auto &r : refused) {
        // A null typed text leaves the box as it is; Edit3 is already empty by then.
        if (r.typed) {
            r.box->clear();
            QTest::keyClicks(r.box, QString::fromUtf8(r.typed));
        }
        // Back to the first tab, so that finding tab 1 afterwards is the work of this click and
        // not left over from the previous row.
        m_window->PageControl1->setCurrentIndex(0);
        m_messages.clear();
        m_window->Button1->click();
        EXPECT_EQ(m_messages, QStringList{QString::fromUtf8(r.message)});
        EXPECT_EQ(m_window->PageControl1->currentIndex(), 1);
        // The window's own focusWidget() is asked because it answers even when the window is not
        // the active one, which a test run cannot count on.
        EXPECT_EQ(m_window->focusWidget(), r.box) << r.message;
        EXPECT_TRUE(FieldMarkedRefused(r.box)) << r.message;
        EXPECT_EQ(m_window->Generator(), nullptr);
        // Edit1 is repaired only after its last row, since the check of a later box is reached
        // only when the earlier ones pass. Edit3 gets its 3 for the same reason.
        if (r.box == m_window->Edit1 && QString::fromUtf8(r.typed) == u"-5")
            m_window->Edit1->setText("5");
        if (r.box == m_window->Edit3)
            m_window->Edit3->setText("3");
    }
    EXPECT_FALSE(FieldMarkedRefused(m_window->Edit1)) << "a change takes the mark away";
    m_window->Edit5->setText("60");

    m_messages.clear();
    m_window->Button1->click();
    // The script has been missing all along, but it is reported only now that the text and the
    // numbers pass.
    EXPECT_EQ(m_messages, QStringList{str::kg_noscript.Text()});

    // With a script but a page loading: the waiting message, nothing starts.
    m_editorResult = kEcho;
    m_window->Button3Click();
    m_window->ComboBox1->setEditText(m_site.url("/slow"));
    m_window->SpeedButton1->click();
    // Once the request has reached the site the load is surely in progress, and the stalled route
    // keeps it there.
    ASSERT_TRUE(test::WaitFor([&] { return m_site.requestCount() == 1; }));
    m_messages.clear();
    EXPECT_FALSE(m_window->Button1->isEnabled());
    // click() does nothing on a disabled button, so the handler is called directly to reach its
    // own check for a running load.
    m_window->Button1Click();
    EXPECT_EQ(m_messages, QStringList{str::kg_busy.Text()});
    EXPECT_EQ(m_window->Generator(), nullptr);
    m_window->SpeedButton2->click();
    ASSERT_TRUE(test::WaitFor([&] { return !m_window->Loader() && LiveWorkers() == 0; }));
    EXPECT_TRUE(m_window->SpeedButton1->isEnabled());
}

TEST_F(KeyGenWindow, LoadsAPageAndGeneratesFromIt)
{
    installScript(kEcho);
    open();
    EXPECT_EQ(m_window->ScriptStatus->text(), str::kg_scriptset.Text());
    EXPECT_EQ(m_window->Button3->text(), str::kg_changescript.Text());
    // No scheme, no host and nothing at all: each gives exactly one message, and no loader is
    // created.
    for (const char *refused : {"localhost", "http://", ""}) {
        m_messages.clear();
        m_window->ComboBox1->setEditText(refused);
        m_window->SpeedButton1->click();
        EXPECT_EQ(m_messages.size(), 1) << refused;
        EXPECT_EQ(m_window->Loader(), nullptr);
    }
    m_messages.clear();
    // Any letters after the scheme go in as capitals, yet the history must hold the address
    // exactly as the site gives it.
    load(m_site.url("/").toUpper().replace("HTTP", "http"));
    EXPECT_TRUE(m_messages.isEmpty()) << m_messages.join('\n').toStdString();
    EXPECT_EQ(m_window->SourceEditor->text(), "<html><body>Слон и кот</body></html>") << "not lower-cased";
    EXPECT_EQ(m_window->History(), QStringList{m_site.url("/")});
    EXPECT_FALSE(m_window->ProgressBar1->isVisibleTo(m_window.get()));

    run();
    // The source editor keeps "Слон", but the script receives the text lower-cased, hence "слон".
    // The script posts 'first' and then the source, and the later post replaces the earlier one.
    EXPECT_EQ(m_window->ResultEditor->text(), "<html><body>слон и кот</body></html>") << "the second post";
    EXPECT_TRUE(m_messages.isEmpty());
    EXPECT_TRUE(m_window->Button1->isEnabled());
    EXPECT_FALSE(m_window->Button2->isEnabled());
    // Tab 1 is hidden while a script runs, so the end of the run has to bring it back.
    EXPECT_TRUE(m_window->PageControl1->isTabVisible(1));

    m_site.routeBytes("GET", "/missing", TFakeHttpService::response(404, "Content-Type: text/html\r\n", "no"));
    load(m_site.url("/missing"));
    // An HTTP error status counts as a failed load and is reported once, with the status code at
    // the front of the message.
    ASSERT_EQ(m_messages.size(), 1);
    EXPECT_TRUE(m_messages[0].startsWith("404"));
}

TEST_F(KeyGenWindow, ScriptErrorsAndInstallation)
{
    open();
    // Without source text the run would stop at the first check and the script would not be
    // compiled.
    m_window->SourceEditor->setText("текст");
    // The editor starts with the template when nothing is installed; a cancelled editor changes nothing.
    m_window->Button3Click();
    EXPECT_TRUE(m_editorSource.isEmpty());
    EXPECT_EQ(m_editorTemplate, "projects/redactor/epsource.inc");
    EXPECT_FALSE(m_window->Script().installed);
    m_editorResult = "uses KEYGENLIST;\nbegin PostNewResultData(; end.";
    m_window->Button3Click();
    EXPECT_TRUE(m_window->ScriptChanged());
    run();
    // The failed compile gives two messages. Only the second, the general one, is compared; the
    // first is just counted.
    ASSERT_EQ(m_messages.size(), 2);
    EXPECT_EQ(m_messages[1], str::error_excex_script.Text());
    EXPECT_TRUE(m_window->ResultEditor->text().isEmpty());

    m_editorResult = kEcho;
    m_window->Button3Click();
    EXPECT_EQ(m_editorSource, "uses KEYGENLIST;\nbegin PostNewResultData(; end.") << "the installed script";
    m_messages.clear();
    run();
    EXPECT_EQ(m_window->ResultEditor->text(), "текст");
    // The script is read back after the window has gone, so this checks what stays on disk. The
    // test writes nothing at the second path, so the source can only come from the first.
    m_window.reset();
    const KeyGenScript saved = LoadKeyGenScript(path("projects/_keygen_script.bin"), path("none"));
    EXPECT_EQ(saved.source, kEcho);
    EXPECT_TRUE(saved.installed);
}

TEST_F(KeyGenWindow, ClosingDuringALoadOrARun)
{
    // The script reports 'busy' and then loops for good: the label proves that it is running, and
    // nothing but a stop can end it.
    installScript("uses KEYGENLIST;\nbegin SetNewProgressKeyGenStatus('busy'); while True do begin end; end.");
    open();
    m_window->ComboBox1->setEditText(m_site.url("/slow"));
    m_window->SpeedButton1->click();
    ASSERT_TRUE(test::WaitFor([&] { return m_site.requestCount() == 1; }));
    m_window.reset();
    // There is no wait here on purpose: destroying the window must itself end the worker, or a
    // worker could go on using a window that no longer exists.
    EXPECT_EQ(LiveWorkers(), 0);

    open();
    m_window->SourceEditor->setText("текст");
    m_window->Button1->click();
    ASSERT_TRUE(test::WaitFor([&] { return m_window->StatusLabel->text() == "busy"; }));
    EXPECT_FALSE(m_window->PageControl1->isTabVisible(1)) << "the options are hidden during a run";
    EXPECT_TRUE(m_window->Button2->isEnabled());
    m_window.reset();
    EXPECT_EQ(LiveWorkers(), 0);
    // Closing is no error, so neither the broken load nor the broken run may leave a message.
    EXPECT_TRUE(m_messages.isEmpty());
}

// The program's own message boxes, answered as a user answers them: a page that fails to load, a script
// that fails while it runs, and the stops of a load and of a run all end without freezing the window;
// each error comes in a box once the worker has gone.
TEST_F(KeyGenWindow, ErrorsAndStopsEndWithTheRealMessageBox)
{
    test::RecordOrderFaults order;
    // Dropping the fixture's hooks lets the window show its real boxes, which the object declared
    // next answers; without it a modal box would block the test.
    TextWindowHooks() = {};
    test::AnswerMessageBoxes boxes;
    m_site.routeBytes("GET", "/missing", TFakeHttpService::response(404, "Content-Type: text/html\r\n", "no"));
    // Unlike the script with the syntax error, this one compiles and fails only when 5 is divided
    // by zero. The failure comes before the post, so the result stays empty.
    installScript("uses KEYGENLIST;\nvar i: integer;\nbegin i := 0; PostNewResultData(IntToStr(5 div i)); end.");
    open();
    // The count of boxes runs over the whole test: 1 after the failed load, 2 after the failed
    // script, and still 2 after both stops.
    const auto idle = [&](qsizetype shown) {
        return test::WaitFor([&] {
            return boxes.Texts().size() == shown && !m_window->Loader() && !m_window->Generator() && LiveWorkers() == 0;
        });
    };

    m_window->ComboBox1->setEditText(m_site.url("/missing"));
    m_window->SpeedButton1->click();
    ASSERT_TRUE(idle(1));
    EXPECT_TRUE(boxes.Texts()[0].startsWith("404")) << boxes.Texts()[0].toStdString();

    m_window->SourceEditor->setText("слон и кот");
    m_window->Button1->click();
    ASSERT_TRUE(idle(2));
    EXPECT_TRUE(boxes.Texts()[1].contains(str::error_excex_script.Text().chopped(1))) << boxes.Texts()[1].toStdString();
    EXPECT_TRUE(m_window->ResultEditor->text().isEmpty());

    // Stops: the user's stop of a load and of a run ends them quietly.
    m_window->ComboBox1->setEditText(m_site.url("/slow"));
    m_window->SpeedButton1->click();
    // The stop button has to be enabled first, because click() on a disabled button would be lost
    // and the load would never end.
    ASSERT_TRUE(test::WaitFor([&] { return m_window->SpeedButton2->isEnabled(); }));
    m_window->SpeedButton2->click();
    ASSERT_TRUE(idle(2));
    // The file is written while the old window is still open. The 'busy' label further down shows
    // that closing that window does not put its own script back.
    installScript("uses KEYGENLIST;\nbegin SetNewProgressKeyGenStatus('busy'); while True do begin end; end.");
    m_window.reset();
    open();
    m_window->SourceEditor->setText("слон и кот");
    m_window->Button1->click();
    ASSERT_TRUE(test::WaitFor([&] { return m_window->StatusLabel->text() == "busy"; }));
    m_window->Button2->click();
    ASSERT_TRUE(idle(2));
    EXPECT_TRUE(m_window->Button1->isEnabled());
    EXPECT_EQ(boxes.Texts().size(), 2) << boxes.Texts().join('\n').toStdString();
    EXPECT_EQ(order.faults, QStringList());
}

TEST_F(KeyGenWindow, StopWordLinkAndMenuOpening)
{
    QTemporaryDir runtime;
    // The main form gets a runtime folder of its own. The folder is declared outside the inner
    // block, so it outlives the form.
    qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    // No script is installed through installScript here, so the window has only this copied file
    // to take its script from.
    ASSERT_TRUE(QFile::copy(QX_SOURCE_DIR "/projects/_keygen_script.tmp", path("projects/_keygen_script.tmp")));
    RegisterContentAnalizWindow();
    RegisterKeyWordsGeneratorWindow();
    {
        TQuorvexAppForm main;
        main.show();
        QAction *open = main.findChild<QAction *>("N46");
        ASSERT_NE(open, nullptr);
        open->trigger();
        auto *window = qobject_cast<TKeyWordsGeneratorFromTextForm *>(main.ServiceWindow(kServiceKeyWordsGen));
        ASSERT_NE(window, nullptr);
        EXPECT_TRUE(window->Script().installed) << "the shipped script";

        bool editorShown = false;
        // The timer must be set before the click: the editor is modal and holds up sendEvent, so
        // only a call already queued can run inside its event loop, note the editor's name and
        // close it.
        QTimer::singleShot(0, [&] {
            if (auto *editor = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
                editorShown = editor->objectName() == "TStopWordsForm";
                editor->reject();
            }
        });
        // The label reacts to the release of the button alone, so no press is sent.
        QMouseEvent click(QEvent::MouseButtonRelease, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton, Qt::NoButton,
                          Qt::NoModifier);
        QApplication::sendEvent(window->StopWordsLink, &click);
        EXPECT_TRUE(editorShown);

        window->ComboBox1->setEditText(m_site.url("/"));
        window->SpeedButton1->click();
        ASSERT_TRUE(test::WaitFor([&] { return !window->Loader() && LiveWorkers() == 0; }));
        // The minimum word length drops from the default 4 to 3. "слон" has four letters and "кот"
        // three, so both stay, while "и" with one is left out.
        window->Edit3->setText("3");
        window->Button1->click();
        ASSERT_TRUE(test::WaitFor([&] { return !window->Generator() && LiveWorkers() == 0; }));
        EXPECT_TRUE(m_messages.isEmpty()) << m_messages.join('\n').toStdString();
        EXPECT_EQ(window->ResultEditor->text(), "слон, кот");

        // QPointer turns null when the widget is deleted, which may come only after close() has
        // returned, hence the wait.
        QPointer<QWidget> gone(window);
        main.MDInavigate->currentSubWindow()->close();
        ASSERT_TRUE(test::WaitFor([&] { return gone.isNull(); }));
    }
    // The history is read after the block has ended, when both the window and the main form are
    // gone.
    EXPECT_EQ(LoadUrlHistory(path("projects/list/gtkeygenlist.inc")), QStringList{m_site.url("/")});
    // The registrations are global, so empty factories take their place; otherwise they would
    // reach later tests in the same process.
    RegisterServiceFactory(kServiceKeyWordsGen, {});
    RegisterServiceFactory(kServiceContentAnaliz, {});
    RegisterCommandFactory("N39", {});
}
