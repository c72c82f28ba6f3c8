// The update windows, the About box, the quick-start page and the main window's update commands,
// driven offscreen; downloads come from the update tests' loopback server.
#include "foundation/core/ProgramVersion.h"
#include "foundation/core/AtomicFile.h"
#include "foundation/core/DelphiFormat.h"
#include "foundation/ini/IniFile.h"
#include "foundation/testsupport/WaitFor.h"
#include "shell/services/QuickStartLinks.h"
#include "shell/services/ServiceTypes.h"
#include "settings/SettingsStore.h"
#include "shell/tests/updates/UpdateServer.h"
#include "shell/ui/AboutForm.h"
#include "shell/ui/AppTray.h"
#include "shell/ui/ClickLabel.h"
#include "shell/ui/QuickStartForm.h"
#include "shell/ui/QuorvexAppForm.h"
#include "shell/ui/UpdateCommands.h"
#include "shell/ui/UpdateForm.h"
#include "shell/updates/UpdateIndex.h"
#include "shell/updates/UpdateInstaller.h"
#include "shell/updates/UpdateStrings.h"
#include "shell/updates/UpdateTrust.h"
#include "web/tests/WhenModalShows.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTimer>

#include <QScrollBar>
#include <QListWidget>
#include <gtest/gtest.h>

using qx::test::UpdateServer;

namespace {

using NoTray = qx::TNoAppTray;

// Every link address of the page the browser shows.
QStringList Anchors(QTextBrowser *browser)
{
    // A link whose formatting changes midway is split into several fragments with the same
    // address. The contains() test keeps one of them, so the result has no duplicates and follows
    // the order of first appearance.
    QStringList out;
    for (QTextBlock block = browser->document()->begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it)
            if (const QString href = it.fragment().charFormat().anchorHref(); !href.isEmpty() && !out.contains(href))
                out << href;
    return out;
}

// A data root with the shipped welcome pages.
QString RootWithWelcomePages(const QTemporaryDir &dir)
{
    // Paths are joined by plain concatenation here and in the code under test, so the root carries
    // its closing slash.
    const QString root = dir.path() + "/";
    // QFile::copy does not create folders, so projects has to exist first.
    QDir().mkpath(root + "projects");
    for (const char *name : {"welcome.html", "welcome_en.html"})
        QFile::copy(QStringLiteral(QX_SOURCE_DIR "/projects/") + name, root + "projects/" + name);
    return root;
}

// Collects what the quick-start page asks of the shell. The hooks capture this object, so a Record
// has to outlive the form that uses it; the tests declare it before the form.
struct Record {
    QStringList services, items, addresses;
    TQuickStartForm::THooks Hooks(bool online)
    {
        TQuickStartForm::THooks h;
        h.online = [online] { return online; };
        // The type is kept as text, so all three records are string lists and compare alike.
        h.openService = [this](int type) { services << QString::number(type); };
        h.runItem = [this](const QString &item) { items << item; };
        h.openAddress = [this](const QString &a) { addresses << a; };
        return h;
    }
};

} // namespace

TEST(QuickStart, WelcomePageTable)
{
    // The remote page is used when the program is online and a site is known; otherwise the result
    // is the local word. A closing slash on the site must not be doubled, the language suffix goes
    // before ".php", and hiding adds "?nsh=1" to the remote address alone.
    struct Case {
        bool online;
        const char *suffix;
        bool hide;
        const char *site;
        const char *expected;
    } cases[] = {
        {false, "", false, "http://maker.test", "klink:welcome"},
        {false, "_en", true, "http://maker.test", "klink:welcome"},
        {true, "", false, "http://maker.test/", "http://maker.test/quorvex/firststart/welcome.php"},
        {true, "_en", false, "http://maker.test", "http://maker.test/quorvex/firststart/welcome_en.php"},
        {true, "", true, "http://maker.test", "http://maker.test/quorvex/firststart/welcome.php?nsh=1"},
        {true, "_en", true, "http://maker.test", "http://maker.test/quorvex/firststart/welcome_en.php?nsh=1"},
        {true, "", false, "", "klink:welcome"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(qx::GetWelcomePage(c.online, c.suffix, c.hide, c.site), c.expected) << c.online << c.suffix << c.hide;
}

TEST(QuickStart, EveryLinkWordActsOnTheShell)
{
    QTemporaryDir dir;
    const QString root = RootWithWelcomePages(dir);
    Record rec;
    TQuickStartForm form(nullptr, rec.Hooks(false), root, "", "");
    const QStringList words = qx::QuickStartLinkWords();
    // The sum of what follows: 10 services, 7 menu items and the welcome word itself.
    ASSERT_EQ(words.size(), 18);
    for (const QString &word : words)
        EXPECT_TRUE(form.WebBrowser1BeforeNavigate2(word)) << qPrintable(word);
    using namespace qx;
    // The records follow the order in which the words are listed, so the comparison catches a word
    // bound to the wrong service as well as a missing one.
    EXPECT_EQ(rec.services, QStringList({QString::number(kServiceSiteMap), QString::number(kServiceSiteMapPoster),
                                         QString::number(kServiceFullSeoAnaliz), QString::number(kServiceContentAnaliz),
                                         QString::number(kServiceFindConcurent), QString::number(kServiceKeyWordsGen),
                                         QString::number(kServiceParamsMonitor), QString::number(kServicePositionMonitor),
                                         QString::number(kServiceMassCheck), QString::number(kServiceSynonimizer)}));
    EXPECT_EQ(rec.items, QStringList({"N14", "N28", "N13", "N9", "N16", "N127", "N151"}));
    EXPECT_TRUE(rec.addresses.isEmpty());

    EXPECT_TRUE(form.WebBrowser1BeforeNavigate2("gotolink:http://x"));
    EXPECT_FALSE(form.WebBrowser1BeforeNavigate2("klink:unknown"));
    // A file address is refused and leaves no trace among the recorded addresses.
    EXPECT_FALSE(form.WebBrowser1BeforeNavigate2("file:///etc/passwd"));
    EXPECT_TRUE(form.WebBrowser1BeforeNavigate2("https://example.org/page"));
    EXPECT_EQ(rec.addresses, QStringList({"http://x", "https://example.org/page"}));

    // "klink:welcome" shows the local page when there is one, else the page's own navigation goes on.
    EXPECT_TRUE(form.WebBrowser1BeforeNavigate2("klink:welcome"));
    // The file is looked for at the moment of the click, so the same word gets another answer once
    // the page is gone.
    QFile::remove(root + "projects/welcome.html");
    EXPECT_FALSE(form.WebBrowser1BeforeNavigate2("klink:welcome"));
}

// Offline, in both languages, the local page's links reach every opener and command.
TEST(QuickStart, OfflinePagesReachEveryService)
{
    QTemporaryDir dir;
    const QString root = RootWithWelcomePages(dir);
    for (const char *suffix : {"", "_en"}) {
        Record rec;
        // A site is given, but the hooks report being offline, so the local page must be shown as
        // soon as the form is built.
        TQuickStartForm form(nullptr, rec.Hooks(false), root, suffix, "http://127.0.0.1:9");
        EXPECT_EQ(form.Shown(), qx::LocalWelcomePage(root, suffix));
        EXPECT_EQ(form.ServiceType(), qx::kServiceQuickStart);
        const QStringList anchors = Anchors(form.WebBrowser1);
        // The welcome word leads to this very page, so the page need not contain it.
        for (const QString &word : qx::QuickStartLinkWords())
            if (word != u"klink:welcome")
                EXPECT_TRUE(anchors.contains(word)) << suffix << " " << qPrintable(word);
        // Emitting the browser's signal follows the same path as a real click. The addresses were
        // collected beforehand, so a click that changes the page does not disturb the loop.
        for (const QString &href : anchors)
            emit form.WebBrowser1->anchorClicked(QUrl(href));
        // Anchors() drops repeated addresses, so the counts hold even where a page links to the
        // same service twice.
        EXPECT_EQ(rec.services.size(), 10) << suffix;
        EXPECT_EQ(rec.items.size(), 7) << suffix;
    }
}

TEST(QuickStart, TheMakersPageReplacesTheLocalOneWhenItArrives)
{
    QTemporaryDir dir;
    const QString root = RootWithWelcomePages(dir);
    // The folders repeat the path of the address, since the server hands out files below "site".
    QDir().mkpath(dir.path() + "/site/quorvex/firststart");
    QFile page(dir.path() + "/site/quorvex/firststart/welcome_en.php");
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    page.write("<html><body><a href=\"klink:about\">Online About</a></body></html>");
    // Closing flushes the text to disk before the server has to read it.
    page.close();
    qx::test::LocalPeer server;
    ASSERT_TRUE(server.Start(qx::test::UpdateServerPeer(dir.path() + "/site"))) << server.Problem().toStdString();
    // The port is known only once the server has started, so the address is put together here.
    const QString site = QStringLiteral("http://127.0.0.1:%1").arg(server.Port());

    Record rec;
    TQuickStartForm form(nullptr, rec.Hooks(true), root, "_en", site);
    // The page arrives while events are processed, so the test waits for the shown address to
    // change instead of reading it at once.
    ASSERT_TRUE(qx::test::WaitFor([&] { return form.Shown() == site + "/quorvex/firststart/welcome_en.php"; }));
    // The page written above has a single link, while the local one has many, so this proves that
    // the content was replaced and not just the address.
    EXPECT_EQ(Anchors(form.WebBrowser1), QStringList({"klink:about"}));
}

TEST(UpdateWindows, LogColours)
{
    // The level wins over the text: the completion line is red at level 1 and green at level 0. A
    // default QColor means that the line gets no colour of its own.
    struct Case {
        int level;
        QString text;
        QColor colour;
    } cases[] = {
        {1, "anything", QColor(Qt::red)},
        {1, qx::str::upd_complete, QColor(Qt::red)},
        {0, qx::str::upd_preparing, QColor(Qt::darkGreen)},
        {0, qx::str::upd_complete, QColor(Qt::darkGreen)},
        {0, qx::str::upd_checking, QColor()},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TUpdateForm::LineColor(c.level, c.text), c.colour) << c.level << qPrintable(c.text);
}

TEST(UpdateWindows, IdleLinesAndLongStatusLinesWrap)
{
    // An empty configuration is enough, since no run is started here.
    TUpdateForm form(nullptr, qx::TUpdateConfig{});
    // Before a run the bars stand empty (a range of 0 to 0 is a busy bar).
    for (QProgressBar *bar : {form.allprogress, form.curprogress}) {
        EXPECT_GT(bar->maximum(), 0) << bar->objectName().toStdString();
        EXPECT_EQ(bar->value(), 0) << bar->objectName().toStdString();
    }
    EXPECT_EQ(form.Label5->text(), QString::fromUtf8("нет файла"));
    EXPECT_EQ(form.Label4->text(), QString::fromUtf8("Скорость: 0.00 КБ/с"));
    form.resize(420, 420);
    form.show();
    ASSERT_TRUE(qx::test::WaitFor([&] { return form.isVisible(); }));
    // Eight words of 40 letters with a space after each make 328 characters, far more than a
    // window 420 pixels wide can show in one row. The spaces give the wrapping its break points.
    form.AddToStatus(QString(40, u'x').append(u' ').repeated(8), 0);
    ASSERT_TRUE(qx::test::WaitFor([&] { return form.loglist->count() > 0; }));
    QListWidgetItem *item = form.loglist->item(form.loglist->count() - 1);
    // A line that did not wrap would be wider than the viewport and bring up the horizontal scroll
    // bar.
    EXPECT_LE(form.loglist->visualItemRect(item).width(), form.loglist->viewport()->width());
    EXPECT_FALSE(form.loglist->horizontalScrollBar()->isVisible());
}

TEST(UpdateWindows, NoticeKeepsItsDesignTextsAndAnswers)
{
    std::vector<QString> opened;
    {
        // Empty arguments must leave the texts of the form's design in place instead of blanking
        // the fields.
        TAutoUpdaterFormViewerForm notice("", "", nullptr, [&](const QString &a) { opened.push_back(a); });
        EXPECT_EQ(notice.DescrList->toPlainText(), "No description..");
        EXPECT_EQ(notice.Label3->text(), "?");
        notice.show();
        // Button1 refuses: the tag stays 0 and the dialog is rejected. Button2 further down is the
        // accepting one and sets the tag to 1.
        notice.Button1->click();
        EXPECT_EQ(notice.Tag, 0);
        EXPECT_EQ(notice.result(), QDialog::Rejected);
    }
    TAutoUpdaterFormViewerForm notice("01.02.2024 03:04:05", "<a href=\"http://news.test/\">news</a>", nullptr,
                                      [&](const QString &a) { opened.push_back(a); });
    EXPECT_EQ(notice.Label3->text(), "01.02.2024 03:04:05");
    // The description is shown as HTML, so its plain text is the link's caption without the tags.
    EXPECT_EQ(notice.DescrList->toPlainText(), "news");
    // Links go through the callback given to the constructor, so no real browser is started.
    emit notice.DescrList->anchorClicked(QUrl("http://news.test/"));
    EXPECT_EQ(opened, std::vector<QString>({"http://news.test/"}));
    notice.show();
    notice.Button2->click();
    EXPECT_EQ(notice.Tag, 1);
}

TEST(UpdateWindows, RunStagesFilesAndStartsTheUpdater)
{
    UpdateServer server;
    ASSERT_TRUE(server.ok()) << server.Problem().toStdString();
    // The file has to be added before Publish(), and the form takes its configuration after that.
    server.AddFile("a.txt", "", "alpha");
    ASSERT_TRUE(server.Publish());
    TUpdateForm form(nullptr, server.Config());
    int updaterStarts = 0;
    // Stands in for the start of the external updater; true reports that it came up.
    form.Hooks().runUpdater = [&](const qx::TUpdateConfig &, QString *) {
        ++updaterStarts;
        return true;
    };
    form.show();
    // The click starts the run, which goes on while events are processed; Ended() marks the point
    // from which the log and the counters can be read.
    form.Button3->click();
    ASSERT_TRUE(qx::test::WaitFor([&] { return form.Loader()->Ended(); }));
    QListWidgetItem *last = form.loglist->item(form.loglist->count() - 1);
    EXPECT_EQ(last->text(), QString(qx::str::upd_complete));
    EXPECT_EQ(last->foreground().color(), QColor(Qt::darkGreen));
    EXPECT_EQ(form.loglist->item(0)->text(), QString(qx::str::upd_preparing));
    // The updater is started by the run itself, once, after the files are staged.
    EXPECT_EQ(updaterStarts, 1);
    EXPECT_EQ(form.curprogress->value(), 100);
    // The file waits in the staging folder, spelled as the program spells it. Putting it in its
    // final place is left to the updater, which is faked here.
    EXPECT_TRUE(QFile::exists(server.Root() + "projects/update/donwload/a.txt"));

    // A failed start of the updater says so.
    form.Hooks().runUpdater = [](const qx::TUpdateConfig &, QString *error) {
        *error = "no Fennup";
        return false;
    };
    // Called directly, so the failure is tried without a second download.
    form.RunUpdater();
    last = form.loglist->item(form.loglist->count() - 1);
    EXPECT_TRUE(last->text().contains("no Fennup"));
    // The level of a line is kept in its UserRole data; 1 is the level shown in red.
    EXPECT_EQ(last->data(Qt::UserRole).toInt(), 1);
}

TEST(UpdateWindows, ClosingDuringADownloadAsksAndStopsIt)
{
    UpdateServer server;
    ASSERT_TRUE(server.ok()) << server.Problem().toStdString();
    // The download must still be going when the window is closed, hence a file this large.
    server.AddFile("stall.bin", "", QByteArray(1000000, 'x'));
    ASSERT_TRUE(server.Publish());
    TUpdateForm form(nullptr, server.Config());
    int asked = 0;
    bool answer = false;
    // Replaces the question box. answer is captured by reference, so the test can change its mind
    // between two closings.
    form.Hooks().askAbort = [&](const QString &question) {
        ++asked;
        EXPECT_EQ(question, QString(qx::str::upd_ask_abort));
        return answer;
    };
    int updaterStarts = 0;
    // Counts the start and returns true in one expression.
    form.Hooks().runUpdater = [&](const qx::TUpdateConfig &, QString *) { return ++updaterStarts > 0; };
    form.show();
    form.Button3->click();
    // Either sign will do: progress above 0, or the file's name in Label5, which appears when the
    // download has begun but no percent is reached yet.
    ASSERT_TRUE(qx::test::WaitFor([&] { return form.curprogress->value() > 0 || form.Label5->text().startsWith("stall.bin"); }));
    // Answering no makes the window refuse to close, and the download must go on untouched.
    EXPECT_FALSE(form.close());
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(form.isVisible());
    EXPECT_TRUE(form.Loader()->Running());
    answer = true;
    EXPECT_TRUE(form.close());
    EXPECT_FALSE(form.isVisible());
    // The window is hidden at once, but the loader needs a moment to stop, so its end is awaited
    // separately.
    ASSERT_TRUE(qx::test::WaitFor([&] { return form.Loader()->Ended(); }));
    EXPECT_TRUE(form.Button3->isEnabled());
    EXPECT_EQ(form.loglist->item(form.loglist->count() - 1)->text(), QString(qx::str::upd_stopped));
    // A stopped run must not start the updater, because the staged files may be incomplete.
    EXPECT_EQ(updaterStarts, 0);
    // Closing with no run going asks nothing.
    form.show();
    // The count stays at 2, one question for each of the two closings during the run.
    EXPECT_TRUE(form.close());
    EXPECT_EQ(asked, 2);
}

// The start after an updater that was cut short while it placed its files: the placement is finished
// first, and a message box says whether it was completed or undone, or why neither worked.
TEST(UpdateWindows, TheStartSaysHowACutUpdateWasFinished)
{
    QTemporaryDir dir;
    const QString root = dir.path() + "/";
    // The installed file and its staged successor have different contents, so the final check
    // shows which of them won.
    ASSERT_TRUE(qx::SaveFileAtomic(root + "a.txt", "old a"));
    ASSERT_TRUE(qx::SaveFileAtomic(qx::DownloadFolder(root) + "a.txt", "new a"));
    TMemIniFile index;
    // A minimal index for one file. Its size and hash have to match the staged bytes: "new a" is 5
    // bytes long, and the hash is taken over the same text.
    index.WriteString("index", "serial", "3");
    index.WriteString("a.txt", "tofile", root + "a.txt");
    index.WriteString("a.txt", "size", "5");
    index.WriteString("a.txt", "sha256", qx::Sha256Hex("new a"));
    ASSERT_TRUE(qx::SaveFileAtomic(qx::DownloadIndexPath(root), index.ToBytes()));
    // Cut short just before its rename, as a kill would: the journal and the new file beside the old.
    qx::SetUpdateStepHook([](qx::UpdateStep step, const QString &) -> int {
        if (step == qx::UpdateStep::Place)
            throw std::runtime_error("cut");
        return 0;
    });
    QStringList log;
    EXPECT_THROW((void)qx::ApplyStagedUpdate(root, &log), std::runtime_error);
    // The hook is global. Left in place, it would also cut the recovery below and reach into later
    // tests.
    qx::SetUpdateStepHook({});
    // The journal is what the recovery works from, so the test stops here if the cut left none.
    ASSERT_TRUE(QFile::exists(qx::UpdateJournalPath(root)));
    log.clear();
    const qx::UpdateRecovery recovered = qx::RecoverInterruptedUpdate(root, &log);
    // The new file was complete when the cut came, so the recovery can go forward instead of
    // undoing.
    ASSERT_EQ(recovered, qx::UpdateRecovery::Completed) << qPrintable(log.join('\n'));
    QByteArray a;
    ASSERT_TRUE(qx::ReadWholeFile(root + "a.txt", a));
    EXPECT_EQ(a, "new a");

    // One text per outcome. The failure text also quotes the log line that gives the reason.
    struct Case {
        qx::UpdateRecovery recovered;
        QString text;
    } cases[] = {
        {qx::UpdateRecovery::Completed, qx::str::upd_cut_completed},
        {qx::UpdateRecovery::Undone, qx::str::upd_cut_undone},
        {qx::UpdateRecovery::Failed,
         qx::Format(qx::str::upd_cut_failed, {qx::FormatArg::fromStr("a.txt: Operation not permitted")})},
    };
    for (const Case &c : cases) {
        QString shown;
        // Arranged before the call, because the message box blocks it until OK is pressed.
        qx::test::WhenModalShows([&](QWidget *w) {
            auto *box = qobject_cast<QMessageBox *>(w);
            ASSERT_NE(box, nullptr);
            shown = box->text();
            box->button(QMessageBox::Ok)->click();
        });
        qx::TellInterruptedUpdate(nullptr, c.recovered, {"a.txt: Operation not permitted"});
        EXPECT_EQ(shown, c.text);
    }
    // Nothing cut short: nothing shown.
    qx::TellInterruptedUpdate(nullptr, qx::UpdateRecovery::Nothing, {});
}

TEST(UpdateWindows, AboutShowsTheVersionAndTheMakersPages)
{
    qx::TSettingsStore store(QDir::temp().filePath("qx_about_unused.ini"));
    // The endpoint is registered with an empty default and then given a value; the second store
    // further down keeps the empty default.
    store.RegisterEndpoint("MakerSite", QString());
    store.SetEndpoint("MakerSite", "http://maker.test/");
    qx::TSettingsStore::SetInstance(&store);
    QStringList opened;
    Taboutform about(nullptr, [&](const QString &a) { opened << a; });
    // The store is withdrawn before any link is used, so the clicks below show that the box took
    // its addresses while it was being built.
    qx::TSettingsStore::SetInstance(nullptr);
    EXPECT_EQ(about.windowTitle(), QString::fromUtf8("О программе"));
    EXPECT_EQ(about.Label1->text(), qx::ProgramNameVersion());
    emit about.Label3->clicked();
    emit about.Label5->clicked();
    emit about.Label7->clicked();
    // The addresses are built on the site's closing slash, which must not be doubled.
    EXPECT_EQ(opened, QStringList({"http://maker.test/quorvex/", "http://maker.test/", "http://maker.test/quorvex/help/"}));
    // The casts bring the labels to one common type, which the braced list needs.
    for (QLabel *link : {static_cast<QLabel *>(about.Label3), static_cast<QLabel *>(about.Label5),
                         static_cast<QLabel *>(about.Label7)}) {
        EXPECT_TRUE(link->isEnabled());
        EXPECT_TRUE(link->font().underline());
        EXPECT_EQ(link->cursor().shape(), Qt::PointingHandCursor);
    }
    // Without the maker's site there is nothing to open: no caption pretends to be a link.
    {
        qx::TSettingsStore none(QDir::temp().filePath("qx_about_unused2.ini"));
        none.RegisterEndpoint("MakerSite", QString());
        qx::TSettingsStore::SetInstance(&none);
        // The opener does nothing, as no link is left to call it.
        Taboutform bare(nullptr, [](const QString &) {});
        qx::TSettingsStore::SetInstance(nullptr);
        // The box is never shown, so isVisible() would be false for all labels anyway. isHidden()
        // tells whether a label was hidden on purpose, and the captions beside the links must be
        // hidden too.
        for (const char *name : {"Label2", "Label3", "Label4", "Label5", "Label6", "Label7"})
            EXPECT_TRUE(bare.findChild<QLabel *>(name)->isHidden()) << name;
    }
    // The versions the program runs on.
    EXPECT_TRUE(about.Label8->text().contains(QString::fromLatin1(qVersion()))) << about.Label8->text().toStdString();
    // The space after the name is part of the check: more text, such as a version, has to follow
    // it.
    EXPECT_TRUE(about.Label8->text().contains(QStringLiteral("libcurl ")));
    EXPECT_TRUE(about.Label8->text().contains(QStringLiteral("OpenSSL"))) << about.Label8->text().toStdString();
}

// The main window: a positive background check at its first show brings the notice; OK opens the update
// window; the About command opens the About box; the close stops the check.
TEST(UpdateWindows, StartUpCheckLeadsToTheNotice)
{
    UpdateServer server;
    ASSERT_TRUE(server.ok()) << server.Problem().toStdString();
    // The date given here returns in the notice as "08.07.2024 09:10:11".
    server.AddFile("a.txt", "", "alpha", {}, QDateTime(QDate(2024, 7, 8), QTime(9, 10, 11)));
    server.SetDescription("<b>fixes</b>");
    ASSERT_TRUE(server.Publish());
    QTemporaryDir home;
    // Points the program's home at a temporary folder. It has to be set before the main window is
    // built, so that no real data is touched.
    qputenv("QUORVEX_HOME", home.path().toLocal8Bit());
    qx::TSettingsStore store(home.path() + "/dataparam.ini");
    qx::TSettingsStore::SetInstance(&store);
    // The option is stored before the window exists, because it is consulted when the window is
    // first shown.
    store.SetBool(QStringLiteral("GeneralSittingPage"), QStringLiteral("AutoUpdateCheck"), true);
    {
        TQuorvexAppForm form(std::make_unique<NoTray>());
        // The commands are registered and all hooks set before show(), since the check begins with
        // the first showing. A hook set later could come too late for it.
        TUpdateCommands *commands = qx::RegisterUpdateCommands(&form);
        QString noticeDate, noticeText;
        int updates = 0, abouts = 0;
        commands->Hooks().online = [] { return true; };
        commands->Hooks().config = [&] { return server.Config(); };
        // Takes the place of the modal notice. Returning 1 stands for its OK, and that answer is
        // what leads to openUpdates.
        commands->Hooks().showNotice = [&](const QString &date, const QString &text) {
            noticeDate = date;
            noticeText = text;
            return 1;
        };
        commands->Hooks().openUpdates = [&] { ++updates; };
        commands->Hooks().openAbout = [&] { ++abouts; };
        form.show();
        // The check runs in the background, so the notice and the opening of the update window
        // arrive during the wait.
        ASSERT_TRUE(qx::test::WaitFor([&] { return updates == 1; }));
        EXPECT_EQ(noticeDate, "08.07.2024 09:10:11");
        EXPECT_EQ(noticeText, "<b>fixes</b>");
        EXPECT_FALSE(commands->Timer1->isActive());
        // The two menu commands together add one About box and one update window, which brings
        // updates from 1 to 2.
        form.findChild<QAction *>("N9")->trigger();
        form.findChild<QAction *>("N13")->trigger();
        EXPECT_EQ(abouts, 1);
        EXPECT_EQ(updates, 2);
        form.close();
        // Closing must release the checker, so that none is left working for a window that is
        // gone.
        EXPECT_EQ(commands->AutoChecker(), nullptr);
    }
    // Off: no check at all.
    store.SetBool(QStringLiteral("GeneralSittingPage"), QStringLiteral("AutoUpdateCheck"), false);
    {
        TQuorvexAppForm form(std::make_unique<NoTray>());
        TUpdateCommands *commands = qx::RegisterUpdateCommands(&form);
        // The network is reported as present and the server has an update, so the switched-off
        // option is the one thing that holds the check back.
        commands->Hooks().online = [] { return true; };
        commands->Hooks().config = [&] { return server.Config(); };
        form.show();
        EXPECT_EQ(commands->AutoChecker(), nullptr);
        form.close();
    }
    // The global pointer is cleared before store goes out of scope, or later tests would reach a
    // destroyed object.
    qx::TSettingsStore::SetInstance(nullptr);
}
