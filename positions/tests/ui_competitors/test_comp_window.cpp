// The competitor search window offscreen: the run's checks, the row menu, the engine list's
// exchange, what survives a restart, the engine editor and the region picker over an engine.
#include "CompWindowFixture.h"
#include "foundation/core/DelphiFormat.h"
#include "foundation/formats/BinObjFile.h"
#include "foundation/testsupport/Sanitizers.h"
#include "foundation/testsupport/SecretKeyDamage.h"
#include "positions/competitors/CompetitorStrings.h"
#include "web/tests/AnswerMessageBoxes.h"
#include "positions/regions/YandexRegionImporter.h"
#include "positions/ui/regionpick/RegionPickers.h"
#include "shell/services/ServiceTypes.h"
#include "shell/services/ShellServices.h"
#include "shell/ui/FormatExportForm.h"
#include "web/proxy/ProxyRunCheck.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QRegularExpression>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeView>

using namespace qx;
using namespace qx::test;

namespace {

// A test here serves a reply with page() where it needs one, then opens the window and calls
// run(), which returns after the search has ended, so the model can be read straight away. Tests
// that never search skip the first two and drive the window's handlers directly.
class CompWindow : public CompWindowFixture {
protected:
    // The reply is bound to one query: lines given for "abc" are served at /search?q=abc, so run()
    // has to be called with the same text. An address left empty in a line, as in "3||nothing
    // more|0|0", gives a row that carries the text as its Message.
    void page(const QString &query, const QByteArray &lines) { m_engine.routeBody("/search?q=" + query, "text/plain", lines); }
    // Needs an open window. It fills the boxes and calls the button's handler directly, so the
    // checks made there apply here too, and a question put by the run must already have its answer
    // prepared.
    void run(const QString &site, const QString &query)
    {
        m_window->ComboBox2()->setCurrentText(site);
        m_window->ComboBox1()->setCurrentText(query);
        m_window->Button2Click();
        // Both ends are awaited, the poster's and the window's own, because rows are read right
        // after this. The poster is tested for null before Finished(), as it is null until a
        // search has started. An ASSERT in a helper leaves the helper alone: after a timeout the
        // calling test is marked failed but goes on.
        ASSERT_TRUE(WaitFor([&] { return m_window->Idle() && m_window->Poster() && m_window->Poster()->Finished(); }));
    }
    // Sections are written in the order given, which the import tests rely on to predict the order
    // of the new rows. The path is the same on each call, so a test works with one such file at a
    // time.
    QString engqOf(const QList<std::pair<QString, QJsonObject>> &engines, const QString &iconOf = QString())
    {
        const QString path = m_tmp.path() + "/in.engq";
        // The signature goes in first; an import of a file that lacks it is refused as not being
        // an engine list.
        QJsonArray spec{QJsonObject{{"name", EngqSignature()}, {"marker", true}}};
        for (const auto &[name, engine] : engines) {
            spec << EngineSection(name, engine);
            // The comparison is exact, so iconOf must be spelled as in the list: "ALPHA" gets its
            // icon section, "Alpha" would get none. The section follows directly after its engine.
            if (name == iconOf) {
                const QString ico = m_tmp.path() + "/import.ico";
                // EXPECT and not ASSERT, because a fatal assertion needs a function that returns
                // void and this one returns the path.
                EXPECT_TRUE(SaveFileAtomic(ico, IcoBytes(16, 0xff00ff00)));
                spec << QJsonObject{{"name", EngqIconSection(name)}, {"file", ico}};
            }
        }
        EXPECT_TRUE(WriteWithStruct(path, spec));
        return path;
    }
};

TEST_F(CompWindow, ExecuteChecksTheSiteAndTheQuery)
{
    openWindow();
    struct Case {
        const char *site, *query;
        bool refused;
        QString message;
    } cases[] = {
        {"", "окна", true, "Укажите URL сайта (с http://)"},
        {"localhost", "окна", true, "Укажите URL сайта (с http://)"},
        {" HTTP://LocalHost/a ", "окна", true, "Укажите URL сайта (с http://)"},
        {"mysite.ru", " ок ", true, "Укажите корректный поисковый запрос! (минимальная длина запроса - 3 символа)"},
        {"mysite.ru", "окн", false, ""},
    };
    for (const Case &c : cases) {
        messages.clear();
        m_window->ComboBox2()->setCurrentText(QString::fromUtf8(c.site));
        m_window->ComboBox1()->setCurrentText(QString::fromUtf8(c.query));
        m_window->Button2Click();
        EXPECT_EQ(messages, c.refused ? QStringList{c.message} : QStringList{}) << c.site << c.query;
        // The accepted case is waited out so that its search does not run on into the end of the
        // test. A refusal happens inside the click itself, so there the window must be idle at
        // once, with nothing to wait for.
        if (!c.refused)
            EXPECT_TRUE(WaitFor([&] { return m_window->Poster() && m_window->Poster()->Finished() && m_window->Idle(); }));
        else
            EXPECT_TRUE(m_window->Idle());
    }
    // The history remembers the run's site and query.
    EXPECT_EQ(m_window->ComboBox1()->itemText(0), "окн");
}

TEST_F(CompWindow, SiteBoxGetsItsScheme)
{
    openWindow();
    struct Case {
        const char *typed, *shown;
    } cases[] = {{" Example.RU/a ", "http://example.ru/a"},
                 {"https://x.ru", "https://x.ru"},
                 {"ftp://x.ru", "ftp://x.ru"},
                 {"localhost", "localhost"},
                 {"http://localhost:8080", "http://localhost:8080"},
                 {"", ""}};
    for (const Case &c : cases) {
        m_window->ComboBox2()->setCurrentText(QString::fromUtf8(c.typed));
        m_window->ComboBox2Exit();
        EXPECT_EQ(m_window->ComboBox2()->currentText(), QString::fromUtf8(c.shown)) << c.typed;
    }
}

TEST_F(CompWindow, RunFillsRowsAndTheMenuFollowsTheSelection)
{
    // A and B both ask for this page and so get the same three rows: a competitor, the user's own
    // site and a row without an address. That is why the copy further down holds the same address
    // twice.
    page("abc", "1|http://www.example.ru/|Example|0|0\n2|http://mysite.ru/|Mine|0|1\n3||nothing more|0|0\n");
    addEngine("A", kLinesScript);
    addEngine("B", kLinesScript);
    // C is sent to another path so that one engine ends without results beside two that have them;
    // its row is the one expected to stay closed.
    addEngine("C", kLinesScript, "/fails");
    openWindow();
    run("mysite.ru", "abc");
    ASSERT_EQ(engineNames(), (QStringList{"A", "B", "C"}));
    ASSERT_EQ(m_window->Model()->ResultCount(0), 3);
    EXPECT_TRUE(m_window->Model()->Result(0, 1)->IsMyItem);
    EXPECT_EQ(m_window->Model()->Result(0, 2)->Message, "nothing more");
    EXPECT_FALSE(m_window->Label8()->text().isEmpty());
    // An engine row opens as its results come; one without results stays as it was.
    EXPECT_TRUE(m_window->URLLIST()->isExpanded(engineIndex(0)));
    EXPECT_FALSE(m_window->URLLIST()->isExpanded(engineIndex(2)));

    // Results only: copy and export; an engine among them: neither, nor the engine export.
    select({resultIndex(0, 0), resultIndex(1, 0)}, resultIndex(0, 0));
    // The enabled states are worked out as the menu pops up, so the handler has to run after a
    // change of selection or order before enabled() tells anything about it.
    m_window->PopupMenu1Popup();
    EXPECT_TRUE(enabled("N28"));
    EXPECT_TRUE(enabled("N29"));
    EXPECT_FALSE(enabled("N32"));
    m_window->N28Click();
    // Addresses are joined with CR LF and no break follows the last one.
    EXPECT_EQ(QApplication::clipboard()->text(), "http://www.example.ru/\r\nhttp://www.example.ru/");
    select({resultIndex(0, 0), engineIndex(1)}, engineIndex(1));
    m_window->PopupMenu1Popup();
    EXPECT_FALSE(enabled("N28"));
    EXPECT_FALSE(enabled("N29"));
    EXPECT_FALSE(enabled("N32"));
    // Emptied first, since the text of the earlier copy would otherwise still be there and hide
    // whether the next call wrote something.
    QApplication::clipboard()->clear();
    // The handler is called although its menu item is disabled: it has to check the selection
    // itself and leave the clipboard alone when an engine is among the rows.
    m_window->N28Click();
    EXPECT_TRUE(QApplication::clipboard()->text().isEmpty());

    // The first engine cannot move up; moving skips over result rows.
    select({engineIndex(0)}, engineIndex(0));
    m_window->PopupMenu1Popup();
    EXPECT_FALSE(enabled("N25"));
    EXPECT_TRUE(enabled("N26"));
    EXPECT_TRUE(enabled("N19")); // the run left a query link
    // The argument is the direction: 0 moves the focused engine down, 1 moves it up. A goes from
    // row 0 to row 1 and the focus goes with it, so the later call with 1 acts on A again and
    // restores the order.
    m_window->N25Click(0);
    EXPECT_EQ(engineNames(), (QStringList{"B", "A", "C"}));
    EXPECT_EQ(m_window->FocusedEngine(), 1);
    EXPECT_EQ(m_window->Model()->ResultCount(1), 3); // the results went with their engine
    m_window->PopupMenu1Popup();
    EXPECT_TRUE(enabled("N25"));
    m_window->N25Click(1);
    EXPECT_EQ(engineNames(), (QStringList{"A", "B", "C"}));
}

// Told to use its proxy list (the main menu's switch) while the list has no ticked proxy server, a search
// asks first in the program's own box: no starts nothing, yes searches without a proxy.
TEST_F(CompWindow, ASearchToldToUseAnEmptyProxyListAsksFirst)
{
    // Gives the window a shell whose menu options the test can set. It registers itself as the
    // shared instance while it lives and clears that in its destructor, so later tests do not find
    // a dead object. The overrides do nothing beyond returning neutral values, except that the
    // active service is the competitor search.
    struct MainWindowStandIn : TShellServices {
        MainWindowStandIn() { SetInstance(this); }
        ~MainWindowStandIn() override { SetInstance(nullptr); }
        bool GoToWebPage(const QString &) override { return false; }
        void N16Click() override {}
        void UpdateAllMenuWindow() override {}
        int GetActiveFormType() const override { return kServiceFindConcurent; }
        QObject *OpenService(int) override { return nullptr; }
        QString FAppPath() const override { return QString(); }
        TLoadStatusSink *LoadStatus() override { return nullptr; }
        void PassiveRunFinished(const QString &) override {}
        bool RunMenuCommand(const QString &) override { return false; }
    } shell;
    page("abc", "1|http://a.ru/|Alpha|0|0\n");
    addEngine("A", kLinesScript);
    openWindow();
    shell.MenuOptions().N183 = true; // the window reads its stored switch as it loads
    SetCompetitorWindowDialogs({}); // the program's own message box, answered as a user answers it
    AnswerMessageBoxes boxes(QMessageBox::No);
    m_window->ComboBox2()->setCurrentText("mysite.ru");
    m_window->ComboBox1()->setCurrentText("abc");
    m_window->Button2Click();
    EXPECT_EQ(boxes.Texts(), QStringList{NoProxiesQuestion()});
    EXPECT_TRUE(m_window->Idle());
    // After a No there is not even a poster: the question comes before the search is created.
    EXPECT_EQ(m_window->Poster(), nullptr);
    boxes.SetAnswer(QMessageBox::Yes);
    run("mysite.ru", "abc");
    // Texts() keeps what both clicks showed, so two entries mean one question for each click; the
    // Yes given for a run is not remembered for the next.
    EXPECT_EQ(boxes.Texts(), QStringList({NoProxiesQuestion(), NoProxiesQuestion()}));
    EXPECT_EQ(m_window->Model()->ResultCount(0), 1);
}

TEST_F(CompWindow, ResultsExportThroughTheTemplate)
{
    page("abc", "1|http://a.ru/|Alpha|0|0\n2|http://b.ru/|Beta|0|0\n");
    addEngine("A", kLinesScript);
    openWindow();
    run("mysite.ru", "abc");
    // The rows are selected in reverse, second before first, yet the file is expected in list
    // order, so the export must not follow the order of selection.
    select({resultIndex(0, 1), resultIndex(0, 0)}, resultIndex(0, 0));
    // Stands in for the user at the modal form: it types the template, presses the button and
    // hands back the form's own result, from which the caller learns whether to go on to the save
    // dialog.
    modal = [](QDialog &d) {
        auto &f = dynamic_cast<TFormatExportForm &>(d);
        f.edit1()->setPlainText("[position];[urlsite]\n;[urltitle];[cyurl];[prurl]");
        f.findChild<QPushButton *>("Button1")->click();
        return d.result();
    };
    fileAnswer = m_tmp.path() + "/list.txt";
    m_window->N29Click();
    EXPECT_EQ(dialogs, QStringList{"save|Any files (*.*)|*.*|list.txt"});
    QByteArray text;
    ASSERT_TRUE(ReadWholeFile(fileAnswer, text));
    EXPECT_EQ(QString::fromUtf8(text), "1;http://a.ru/;alpha;0;0\r\n2;http://b.ru/;beta;0;0");
}

TEST_F(CompWindow, ImportWithNoKeepsAndWithYesReplacesAtTheEnd)
{
    addEngine("Alpha", "begin end.");
    addEngine("Gamma", "begin end.");
    const QString oldIcon = EngineIconPath("old.ru", folder());
    openWindow();
    // "ALPHA" collides with the existing "Alpha" despite the letter case, while "Beta" is new.
    // With No, one engine is therefore imported, and Alpha keeps its place and its script.
    const QString engq = engqOf({{"ALPHA", QJsonObject{{"host", "new.ru"}, {"script", "imported"}}},
                                 {"Beta", QJsonObject{{"host", "beta.ru"}, {"script", "imported"}}}},
                                "ALPHA");
    fileAnswer = engq;
    answers = {7}; // No: keep the existing ones
    m_window->N31Click();
    EXPECT_EQ(messages.last(), "Импортировано [1] поисковиков!");
    EXPECT_EQ(engineNames(), (QStringList{"Alpha", "Gamma", "Beta"}));
    EXPECT_EQ(m_window->Model()->Engine(0)->fSourceData.fScript, "begin end.");
    EXPECT_TRUE(m_window->Model()->IsChecked(2));

    // Yes: the engine of that name (names match ignoring case in the file) is replaced by a new row at
    // the end, checked, with the imported icon.
    m_window->Model()->SetChecked(0, false);
    answers = {6};
    m_window->N31Click();
    // Two this time, because Beta has been in the list since the first import and is replaced as
    // well. Gamma, which the file does not name, stays and moves to the front.
    EXPECT_EQ(messages.last(), "Импортировано [2] поисковиков!");
    EXPECT_EQ(engineNames(), (QStringList{"Gamma", "ALPHA", "Beta"}));
    const int alpha = m_window->RowOfName("ALPHA");
    EXPECT_TRUE(m_window->Model()->IsChecked(alpha));
    EXPECT_EQ(m_window->Model()->Engine(alpha)->fHost, "new.ru");
    EXPECT_GT(m_window->Model()->EngineRow(alpha)->ImageIndex, 0);
    EXPECT_TRUE(QFileInfo::exists(EngineIconPath("new.ru", folder())));
    EXPECT_FALSE(QFileInfo::exists(oldIcon));
    // Beta came without an icon section and has picture 0, whereas an engine with an icon of its
    // own gets a higher index.
    EXPECT_EQ(m_window->Model()->EngineRow(m_window->RowOfName("Beta"))->ImageIndex, 0);

    // Cancel imports nothing; a file without the signature says so and changes nothing.
    answers = {2};
    const int before = int(messages.size());
    m_window->N31Click();
    // The single new message is the question itself; a finished import would have added its count
    // as a second one.
    EXPECT_EQ(messages.size(), before + 1);
    const QString bad = m_tmp.path() + "/bad.engq";
    ASSERT_TRUE(WriteWithStruct(bad, {EngineSection("Zeta", QJsonObject{})}));
    fileAnswer = bad;
    answers = {6};
    m_window->N31Click();
    EXPECT_TRUE(messages.contains("Файл не является списком поисковиков!"));
    EXPECT_EQ(engineNames(), (QStringList{"Gamma", "ALPHA", "Beta"}));
}

TEST_F(CompWindow, ImportWithYesAddsTheRowsInTheFilesOrder)
{
    for (const char *name : {"Alpha", "Beta", "Gamma"})
        addEngine(name, "begin end.");
    openWindow();
    // A replaced engine before a new one, and a new one before a replaced one.
    fileAnswer = engqOf({{"Alpha", QJsonObject{{"host", "alpha.ru"}}},
                         {"Delta", QJsonObject{{"host", "delta.ru"}}},
                         {"Epsilon", QJsonObject{{"host", "epsilon.ru"}}},
                         {"Beta", QJsonObject{{"host", "beta.ru"}}}});
    answers = {6};
    m_window->N31Click();
    EXPECT_EQ(messages.last(), "Импортировано [4] поисковиков!");
    EXPECT_EQ(engineNames(), (QStringList{"Gamma", "Alpha", "Delta", "Epsilon", "Beta"}));
    // The order is kept when the window comes back.
    openWindow();
    EXPECT_EQ(engineNames(), (QStringList{"Gamma", "Alpha", "Delta", "Epsilon", "Beta"}));
}

TEST_F(CompWindow, ImportedEngineAsksOnceAndExportRoundTrips)
{
    page("abc", "1|http://a.ru/|A|0|0\n");
    openWindow();
    // The [query_text] placeholder is filled with the query at search time, so "abc" turns this
    // link into the address served by page() above.
    QJsonObject imported{{"host", "h.ru"}, {"script", kLinesScript}, {"link", m_engine.url("/search?q=[query_text]")}};
    fileAnswer = engqOf({{"Imp", imported}});
    answers = {6};
    m_window->N31Click();
    ASSERT_EQ(engineNames(), QStringList{"Imp"});
    // An imported script is unreviewed: the first run asks, Yes trusts it, the second run asks nothing.
    messages.clear();
    answers = {6};
    run("mysite.ru", "abc");
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains("Imp"));
    EXPECT_EQ(m_window->Model()->ResultCount(0), 1);
    run("mysite.ru", "abc");
    EXPECT_EQ(messages.size(), 1);

    // Export of the selected engine, then import into an empty list: the same engine.
    select({engineIndex(0)}, engineIndex(0));
    // Given without an extension: the export adds .engq, and the file is read back below under
    // that name.
    fileAnswer = m_tmp.path() + "/out";
    m_window->N32Click();
    EXPECT_EQ(dialogs.last(), "save|Engine list files (*.engq)|*.engq|");
    EngqImport report;
    // Read into a separate engines file, so the import starts from nothing and the list of the
    // open window is not involved. "Imp" has to count as added, not as already present.
    ASSERT_TRUE(ReadEngqFile(m_tmp.path() + "/out.engq", false, report, m_tmp.path() + "/other.bin")) << report.error.toStdString();
    EXPECT_EQ(report.added, QStringList{"Imp"});
    // An existing file is replaced only after OK.
    answers = {2};
    m_window->N32Click();
    EXPECT_TRUE(messages.last().startsWith("Файл ["));
}

TEST_F(CompWindow, DeleteAsksAndKeepsTheIcon)
{
    TEngineElementItem *e = addEngine("Del", "begin end.");
    // The icon path is made from the host and not from the engine's name, so engines with the same
    // host share one icon file. Deleting an engine must therefore leave it in place.
    const QString icon = EngineIconPath(e->fHost, folder());
    ASSERT_TRUE(SaveFileAtomic(icon, IcoBytes()));
    openWindow();
    select({engineIndex(0)}, engineIndex(0));
    answers = {7};
    m_window->N15Click();
    EXPECT_EQ(messages.last(), "Вы действительно хотите удалить поисковик [Del]?\r\nПродолжить?");
    EXPECT_EQ(engineNames(), QStringList{"Del"});
    answers = {6};
    m_window->N15Click();
    EXPECT_TRUE(engineNames().isEmpty());
    // The file is opened afresh, which shows that the deletion was saved and did not just change
    // the rows on screen.
    EXPECT_FALSE(TbinObjFile(enginesFile(), fmOpenRead).SectionExists("Del"));
    EXPECT_TRUE(QFileInfo::exists(icon));
}

// A selection of engines goes in one question and one save (they went one at a time).
TEST_F(CompWindow, DeleteTakesEverySelectedEngineAtOnce)
{
    for (const char *name : {"A", "B", "C", "D", "E"})
        addEngine(name, "begin end.");
    openWindow();
    // Rows 0, 2 and 3 are A, C and D. Removing A shifts the others up by one, so a deletion that
    // went on using the old row numbers would hit the wrong engines; B and E must be what remains.
    select({engineIndex(0), engineIndex(2), engineIndex(3)}, engineIndex(3));
    answers = {7};
    m_window->N15Click();
    EXPECT_EQ(messages.last(), "Вы действительно хотите удалить выделенные поисковики (3): [A, C, D]?\r\nПродолжить?");
    EXPECT_EQ(engineNames(), (QStringList{"A", "B", "C", "D", "E"}));
    answers = {6};
    m_window->N15Click();
    EXPECT_EQ(engineNames(), (QStringList{"B", "E"}));
    TbinObjFile file(enginesFile(), fmOpenRead);
    for (const char *name : {"A", "C", "D"})
        EXPECT_FALSE(file.SectionExists(name)) << name;
    // Asked in lower case on purpose: section names are found regardless of case.
    EXPECT_TRUE(file.SectionExists("b") && file.SectionExists("e"));
    // An engine also has a section in the index file beside the engines file, and a deletion has
    // to clear both.
    TMemIniFile index(EngineIndexPath(enginesFile()));
    EXPECT_FALSE(index.SectionExists(EngineSection("C")));
    EXPECT_TRUE(index.SectionExists(EngineSection("E")));
}

TEST_F(CompWindow, OrderChecksAndSettingsSurviveARestart)
{
    addEngine("A", "begin end.");
    addEngine("B", "begin end.");
    addEngine("C", "begin end.", "/search?q=[query_text]", false);
    TMemIniFile seed(EngineIndexPath(enginesFile()));
    // The mark belongs to the name together with this script text. It is put on disk before the
    // window opens, so finding it at the end shows that the window's own changes to the index did
    // not drop it.
    SetEngineTrusted(seed, "C", "begin end.");
    ASSERT_TRUE(seed.UpdateFile());
    openWindow();
    ASSERT_EQ(engineNames(), (QStringList{"A", "B", "C"}));
    select({engineIndex(2)}, engineIndex(2));
    m_window->MoveEngine(true);
    m_window->Model()->SetChecked(0, false);
    m_window->Item("N33")->setChecked(true);
    // Engine settings are saved at once.
    m_window->N51Click(40);
    m_window->N8Click(2);
    m_window->N8Click(7); // not a choice
    m_window->ComboBox1()->setCurrentText("окна");
    closeWindow();

    openWindow();
    EXPECT_EQ(engineNames(), (QStringList{"A", "C", "B"}));
    EXPECT_FALSE(m_window->Model()->IsChecked(0));
    EXPECT_TRUE(m_window->Model()->IsChecked(1));
    EXPECT_TRUE(m_window->Item("N33")->isChecked());
    EXPECT_EQ(m_window->Model()->Engine(1)->fLimitLookSites, 40);
    EXPECT_EQ(m_window->Model()->Engine(1)->fGetConcurentsFrom, 2);
    const TMemIniFile index(EngineIndexPath(enginesFile()));
    EXPECT_TRUE(EngineTrusted(index, "C", "begin end."));
    TMemIniFile params(m_tmp.path() + "/dataparam.ini");
    EXPECT_TRUE(params.ReadBool("PFservSection", "selectregionondblcl", false));
}

TEST_F(CompWindow, FileFailuresAreSaid)
{
    addEngine("A", "begin end.");
    // A history file that cannot be replaced (a folder stands in its place) and an engine that cannot be
    // saved (its file is a folder too).
    ASSERT_TRUE(QDir().mkpath(m_tmp.path() + "/projects/list/qlistposted.inc"));
    openWindow();
    m_window->PrepereToPostEngines(); // remembers the boxes' texts
    // The engine now points at the same folder, so its save fails in the same way. This message
    // comes at once with the setting, while the one about the history waits until the window
    // closes, hence the counts of 1 and then 2.
    m_window->Model()->Engine(0)->fFileName = m_tmp.path() + "/projects/list/qlistposted.inc";
    select({engineIndex(0)}, engineIndex(0));
    m_window->N51Click(30);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith("Не удалось сохранить поисковик [A]")) << messages[0].toStdString();
    closeWindow();
    ASSERT_EQ(messages.size(), 2);
    EXPECT_TRUE(messages[1].startsWith("Не удалось записать файл [" + m_tmp.path() + "/projects/list/qlistposted.inc]"))
        << messages[1].toStdString();
    EXPECT_TRUE(QFileInfo(m_tmp.path() + "/projects/list/qlistposted.inc").isDir());
}

// An engine whose proxy password has to be protected anew (an older file holds it in the clear) while
// the key of stored secrets cannot be read: a change of its settings is not saved, and the program's
// message names the engine, its proxy and the cause; the engines file keeps the password. Once the
// key is back, the change saves with it.
TEST_F(CompWindow, AnEngineWhosePasswordCannotBeProtectedIsNotSavedAndSaysWhy)
{
    qputenv("XDG_CONFIG_HOME", (m_tmp.path() + "/config").toUtf8());
    // Written straight into the file, past the program's own saving, because that is how a
    // password in the clear gets there. The bytes are read right after, to be compared once the
    // save has been refused.
    ASSERT_TRUE(WriteWithStruct(enginesFile(), {EngineSection("P", QJsonObject{{"host", "p.ru"},
                                                                              {"proxy_host", "10.0.0.1"},
                                                                              {"proxy_port", "3128"},
                                                                              {"proxy_pass", "open"}})}));
    QByteArray before, after;
    ASSERT_TRUE(ReadWholeFile(enginesFile(), before));
    openWindow();
    ASSERT_EQ(engineNames(), QStringList{"P"});
    SetCompetitorWindowDialogs({}); // the program's own message box, answered as a user answers it
    AnswerMessageBoxes boxes;
    select({engineIndex(0)}, engineIndex(0));
    {
        // The damage lasts as long as this object, so the end of the block brings the key back for
        // the second change.
        DamagedSecretKey damaged;
        m_window->N51Click(30);
        ASSERT_EQ(boxes.Texts().size(), 1);
        // The message is built with an empty cause, which gives the part that is the same for any
        // cause; what follows it is checked by NamesTheDamage.
        const QString prefix = "Не удалось сохранить поисковик [P]: " +
                               Format(str::fc_proxy_pass_unprotected,
                                      {FormatArg::fromStr("10.0.0.1:3128"), FormatArg::fromStr("")});
        EXPECT_TRUE(boxes.Texts()[0].startsWith(prefix) && damaged.NamesTheDamage(boxes.Texts()[0]))
            << qPrintable(boxes.Texts()[0]);
        ASSERT_TRUE(ReadWholeFile(enginesFile(), after));
        EXPECT_EQ(after, before);
    }
    m_window->N51Click(40);
    // Still one text, the earlier refusal: the second change was saved without a message.
    EXPECT_EQ(boxes.Texts().size(), 1);
    closeWindow();
    TbinObjFile file(enginesFile(), fmOpenRead);
    TStreamEx data;
    ASSERT_TRUE(file.ReadSection("P", data));
    data.SetPosition(0);
    const auto saved = TEngineElementItem::CreateNewEngineMashine("P", data);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->fLimitLookSites, 40);
    EXPECT_EQ(saved->fSourceData.Proxy().Pass, "open");
    qunsetenv("XDG_CONFIG_HOME");
}

TEST_F(CompWindow, EditorRefusesAndCreates)
{
    addEngine("Exists", "begin end.");
    m_engine.routeBody("/", "text/html", "<html><head><title>t</title></head></html>");
    openWindow();
    QString lastMessage;
    SetEngineScriptEditor([](QWidget *, const QString &, QString &result) {
        result = "begin end.";
        return true;
    });
    const QString host = QString("127.0.0.1:%1").arg(m_engine.port());
    // A refused row spoils one field and leaves the others valid, so its message can come from
    // that check alone. 99 and 100 stand on either side of the lowest timeout allowed. The
    // accepted row has to be last, because from then on "New" would be refused as a duplicate.
    struct Case {
        const char *name, *link, *timeout;
        bool script;
        const char *message; // "" created
    } cases[] = {
        {"  ", "/s", "500", true, "Укажите имя поисковика в списке!"},
        {"EXISTS", "/s", "500", true, "Поисковик [EXISTS] уже существует в списке!"},
        {"New", " ", "500", true, "Укажите ссылку запроса для поиска!"},
        {"New", "/s", "500", false, "Установите скрипт для обработки результатов!"},
        {"New", "/s", "99", true, "Время ожидания соединения должно быть целым числом не меньше 100"},
        {"New", "/s", "x", true, "Время ожидания соединения должно быть целым числом не меньше 100"},
        {"New", "/s", "100", true, ""},
    };
    for (const Case &c : cases) {
        TAddEnginePositionForm form(nullptr, m_window);
        form.Edit(1)->setText(QString::fromUtf8(c.name));
        form.Edit(2)->setText(host);
        form.Edit(3)->setText(QString::fromUtf8(c.link));
        form.Edit(9)->setText(QString::fromUtf8(c.timeout));
        if (c.script)
            form.Button3Click();
        // One named and selected region and one with a blank name: the engine is left with a
        // single region, and the selection has to point at it.
        form.AddRegionRow("Москва", "213", true);
        form.AddRegionRow("  ", "1");
        EXPECT_EQ(form.CreateNewEngine(), QString::fromUtf8(c.message)) << c.name << c.timeout;
    }
    ASSERT_EQ(engineNames(), (QStringList{"Exists", "New"}));
    const TEngineElementItem *e = m_window->Model()->Engine(1);
    ASSERT_EQ(e->fRegions.GetCount(), 1); // the blank row is dropped
    EXPECT_EQ(e->fSelectedRegion, e->fRegions.GetItem(0));
    EXPECT_EQ(e->fSourceData.fTimeOut, 100);
    EXPECT_TRUE(m_window->Model()->IsChecked(1));
    // Its script was set in the editor: it is trusted.
    EXPECT_TRUE(EngineTrusted(TMemIniFile(EngineIndexPath(enginesFile())), "New", "begin end."));
    EXPECT_TRUE(TbinObjFile(enginesFile(), fmOpenRead).SectionExists("New"));

    // A host that does not answer: its error in the status box, nothing created.
    TAddEnginePositionForm form(nullptr, m_window);
    form.Edit(1)->setText("Dead");
    form.Edit(2)->setText("127.0.0.1:1");
    form.Edit(3)->setText("/s");
    form.Button3Click();
    // Three kinds of answer come back: an empty string for success, a text to show, and this
    // marker, which says that the error already stands in the status box and needs no message.
    EXPECT_EQ(form.CreateNewEngine(), QStringLiteral("\x01"));
    EXPECT_FALSE(form.Memo1()->toPlainText().isEmpty());
    EXPECT_EQ(engineNames().size(), 2);
}

TEST_F(CompWindow, RegionRowsImportOnceAndPickerKeepsAVanishedRegionOpen)
{
    addEngine("R", "begin end.");
    m_engine.routeBody("/", "text/html", "<html></html>");
    openWindow();
    TEngineListItem *row = m_window->Model()->EngineRow(0);
    {
        TAddEnginePositionForm form(row, m_window);
        // Names are compared without regard to case, and the first entry wins: "москва" with 999
        // neither adds a row nor changes the code 213. The second pass then adds nothing at all,
        // which leaves two rows.
        for (int pass = 0; pass < 2; ++pass) {
            form.OnGetRegionYandex("Москва", "213");
            form.OnGetRegionYandex("Питер", "2");
            form.OnGetRegionYandex("москва", "999");
        }
        EXPECT_EQ(form.GetRegionCount(), 2);
        EXPECT_EQ(form.Regions()[0].Code, "213");
        form.AddRegionRow("Казань", "43", true);
        EXPECT_EQ(form.CheckedRegion(), 2);
        form.RL()->model()->setData(form.RL()->model()->index(0, 0), Qt::Checked, Qt::CheckStateRole);
        EXPECT_EQ(form.CheckedRegion(), 0); // one radio button at a time
        EXPECT_EQ(form.ModifyEngine(), QString());
    }
    TEngineElementItem *e = row->Engine.get();
    ASSERT_EQ(e->fRegions.GetCount(), 3);

    // The real import from the fake region source, under the wait window, twice: the second adds nothing.
    RegisterRegionEndpoints(*m_store);
    m_fakes.Apply(*m_store);
    {
        TAddEnginePositionForm form(row, m_window);
        answers = {6, 6};
        form.ImportRegions(0);
        const int once = form.GetRegionCount();
        // More than the three regions the engine already had, so the import must have brought new
        // ones; otherwise the equal count after the second import would prove nothing.
        EXPECT_GT(once, 3);
        form.ImportRegions(0);
        EXPECT_EQ(form.GetRegionCount(), once);
        EXPECT_TRUE(messages.last().startsWith("Вы действительно хотите импортировать регионы Яндекс?"));
        answers = {7};
        form.ImportRegions(6);
        EXPECT_EQ(form.GetRegionCount(), once);
        EXPECT_TRUE(messages.last().startsWith("Вы действительно хотите импортировать регионы MSN?"));
    }
    // The form of the import was dropped without ModifyEngine(), so the engine still has its own
    // regions, with the first one selected.
    ASSERT_EQ(e->fSelectedRegion, e->fRegions.GetItem(0));

    auto picker = MakeEngineRegionPicker(m_window, row);
    ASSERT_TRUE(picker->FocusedRow());
    EXPECT_EQ(picker->FocusedRow()->Name, "Москва");
    // Part of a name in lower case is enough to find the row; OK then writes the region found into
    // the engine.
    picker->Edit1()->setText("каз");
    picker->Button2Click();
    EXPECT_EQ(picker->result(), QDialog::Accepted);
    EXPECT_EQ(e->fSelectedRegion->FText, "Казань");

    // The region went meanwhile: OK leaves the picker open.
    auto again = MakeEngineRegionPicker(m_window, row);
    again->Edit1()->setText("пит");
    // The selection is reset before the list is emptied, so that it does not point at a region
    // that is gone. The picker has already found its row by then and has to notice on OK that the
    // engine no longer has it.
    e->fSelectedRegion = nullptr;
    e->fRegions.Clear();
    again->Button2Click();
    EXPECT_EQ(again->Tag, 0);
    EXPECT_NE(again->result(), QDialog::Accepted);
}

TEST_F(CompWindow, TheTestToolImportsAddsMovesAndUnchecks)
{
    QX_SKIP_CHILD_PROCESSES_UNDER_TSAN();
    addEngine("First", "begin end.");
    addEngine("Second", "begin end.");
    m_engine.routeBody("/", "text/html", "<html></html>");
    const QString engq = engqOf({{"Third", QJsonObject{{"host", "t.ru"}}}});
    const QString script = m_tmp.path() + "/script.pas";
    ASSERT_TRUE(SaveFileAtomic(script, "begin end."));
    const QString host = QString("127.0.0.1:%1").arg(m_engine.port());
    // The child process works on the same data folder, so no window of this process may be using
    // it meanwhile.
    closeWindow();
    // The commands take effect in turn: Third is imported behind First and Second, Second moves to
    // the top, First loses its tick and Made is added at the end. Dead has a host that does not
    // answer, so it leaves a memo line and no engine. The answer "no" does not hold Third back,
    // since its name is new.
    const auto r = RunChild(QX_COMPWINDOW_TOOL,
                            {"--data", m_tmp.path(), "--import", engq, "--move", "Second", "up", "--uncheck", "First",
                             "--add-engine", "Made", host, "/s?q=[query_text]", script, "--add-engine", "Dead",
                             "127.0.0.1:1", "/s", script, "--answer", "no"},
                            {}, 120000);
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QStringList lines = QString::fromUtf8(r.out).split('\n', Qt::SkipEmptyParts);
    EXPECT_TRUE(lines.contains("message\tИмпортировано [1] поисковиков!")) << r.out.toStdString();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const QString &l) { return l.startsWith("memo\t"); }));
    const QStringList engines = lines.filter(QRegularExpression("^engine\t"));
    EXPECT_EQ(engines, (QStringList{"engine\tSecond\tchecked", "engine\tFirst\tunchecked", "engine\tThird\tchecked",
                                    "engine\tMade\tchecked"}));
}

} // namespace
