// The announcer window from the main menu against loopback engines (adding, announcing, copying,
// editing and deleting engines, the column widths), its refusals, its stop; and the generated-files
// window from the sitemap window's command: groups, delete, open-with, upload.
#include "foundation/ini/IniFile.h"
#include "foundation/testsupport/QStringPrinter.h"
#include "foundation/testsupport/Sanitizers.h"
#include "foundation/testsupport/WaitFor.h"
#include "foundation/threads/ThreadObject.h"
#include "settings/SettingsStore.h"
#include "shell/services/ServiceTypes.h"
#include "shell/ui/AppTray.h"
#include "shell/ui/QuorvexAppForm.h"
#include "sitemap/lib/SiteMapFTPActioner.h"
#include "sitemap/lib/SiteMapItemNew.h"
#include "sitemap/lib/SiteMapItemsNew.h"
#include "sitemap/lib/SitemapStrings.h"
#include "sitemap/ui/SiteMapFormNew.h"
#include "sitemap/ui/SiteMapListGeneratedFilesForm.h"
#include "sitemap/ui/SiteMapPosterForm.h"
#include "sitemap/ui/SiteMapRowModel.h"
#include "web/tests/fakes/FakeFtpPeer.h"
#include "web/tests/WhenModalShows.h"
#include "web/tests/fakes/FakeHttpService.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QCryptographicHash>
#include <QDir>
#include <QMessageBox>
#include <QFile>
#include <QLineEdit>
#include <QListView>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTreeView>
#include <QtTest/QTest>
#include <gtest/gtest.h>

using qx::TFakeHttpService;

namespace {

QByteArray pageOf(int code, const QByteArray &body, const QByteArray &type = "text/html")
{
    return TFakeHttpService::response(code, "Content-Type: " + type + "\r\n", body);
}

// Creates the parent folders first, so a test can write into a tree that does not exist yet. The
// ASSERT leaves this helper only: on a failed open the test is marked as failed but its caller
// runs on.
void writeBytes(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// A file that cannot be opened yields "<missing>" and not an empty array, so comparing contents
// also tells an absent file from an empty one.
QByteArray bytesOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Gives each poster test its own data root, settings store and loopback HTTP service. The service
// plays both the user's site and the search engine, so one host and port serve the home page, the
// icon, the sitemap and the ping address.
class PosterWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_root = m_dir.path() + QLatin1Char('/');
        m_oldHome = qgetenv("QUORVEX_HOME");
        // The root is redirected before the store and any window are made, so they work in the
        // temporary folder. The old value is kept for TearDown.
        qputenv("QUORVEX_HOME", m_dir.path().toUtf8());
        m_store = std::make_unique<qx::TSettingsStore>(m_root + "dataparam.ini");
        qx::TSettingsStore::SetInstance(m_store.get());
        m_host = QStringLiteral("127.0.0.1:%1").arg(m_http.port());
        // Two sections, of which the second is a site: the window has to skip DEFOPTLIST, and the
        // site's address is the loopback service with its port.
        writeBytes(m_root + "projects/sitemap/mUlList.ini",
                   "[DEFOPTLIST]\nURL=default.test\n[AAAA]\nURL=" + m_host.toUtf8() + "\n");
        // The home page names its icon in a link tag. The body "FAVICON" is what the adding test
        // later expects in the engine's .ico file.
        m_http.routeBytes("GET", "/", pageOf(200, "<html><head><link rel=\"icon\" href=\"/fav.ico\"></head></html>"));
        m_http.routeBytes("GET", "/fav.ico", pageOf(200, "FAVICON", "image/x-icon"));
        m_http.routeBytes("HEAD", "/sitemap.xml", pageOf(200, ""));
        // The path is in lower case because the engine's link is stored that way: a link typed
        // with /PING still arrives here as /ping. "Thanks" differs in case from the success text
        // THANKS that the test enters, so a match has to ignore case.
        m_http.routeBytes("GET", "~/ping.*", pageOf(200, "<b>Thanks</b> for the sitemap"));
    }
    // The global store pointer is cleared here because m_store is destroyed after TearDown, with
    // the fixture's members. Windows are locals of the test bodies, so they are gone by now and no
    // worker of theirs may still be alive.
    void TearDown() override
    {
        qx::TSettingsStore::SetInstance(nullptr);
        qputenv("QUORVEX_HOME", m_oldHome);
        EXPECT_EQ(qx::LiveWorkers(), 0);
    }
    // The window's questions are answered with m_answer; a dialog runs m_dialog. The popup menu stays
    // the program's own.
    void hook(TSiteMapPosterForm *w)
    {
        w->Hooks().message = [this](const QString &text, bool) {
            m_messages << text;
            return m_answer;
        };
        // Runs the test's function in place of a modal loop and then reports the result the dialog
        // was left with. Another kind of dialog would make the cast give null, which the function
        // from fill() asserts against.
        w->Hooks().execDialog = [this](QDialog *d) {
            m_dialog(qobject_cast<TAddEngineSiteMapForm *>(d));
            return d->result();
        };
    }
    // The row menu as the user opens it, choosing the item named `item`.
    void popup(TSiteMapPosterForm *w, const char *item)
    {
        // Armed before the signal is emitted, because the menu opens inside the emit. The tests
        // read the outcome straight after popup() returns.
        qx::test::ChooseWhenPopupShows(QLatin1String(item));
        emit w->uList->customContextMenuRequested(QPoint(2, 2));
    }
    // Fills the engine dialog, presses OK and waits until it closed or refused.
    std::function<void(TAddEngineSiteMapForm *)> fill(const QString &link, const QString &name, const QString &host,
                                                      int method, const QString &success)
    {
        // The arguments are captured by value since the function runs later, from the execDialog
        // hook, when the references passed to fill() may be dangling. Members are reached through
        // this.
        return [=, this](TAddEngineSiteMapForm *d) {
            ASSERT_NE(d, nullptr);
            d->Edit1->setText(link);
            d->Edit2->setText(name);
            // setText would also change a disabled field, so the host is typed only where the user
            // could type it. When an engine is edited the test passes "ignored" and expects the
            // stored host to stay.
            if (d->Edit3->isEnabled())
                d->Edit3->setText(host);
            d->ComboBox1->setCurrentIndex(method);
            d->Edit4->setText(success);
            // Messages may be left over from earlier steps, so a refusal is recognised by the list
            // growing past this count. It is taken before the click because a refusal can come
            // during the click itself.
            const int before = int(m_messages.size());
            d->Button1->click();
            // A refused dialog stays at result 0, which is also QDialog::Rejected, so the result
            // alone cannot show a refusal. The wait therefore ends on a non-zero result or on a
            // new message, and in both cases only when adding is over.
            ASSERT_TRUE(qx::test::WaitFor([&] { return !d->Adding() && (d->result() != 0 || m_messages.size() > before); }));
            ASSERT_TRUE(qx::test::WaitFor([&] { return !d->Adding(); }));
            m_dialogResult = d->result();
        };
    }
    void selectRow(TSiteMapPosterForm *w, int row)
    {
        w->uList->selectionModel()->select(w->uList->model()->index(row, 0),
                                           QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
    QString engineId(const QString &host) const
    {
        return QString::fromLatin1(QCryptographicHash::hash(("http://" + host).toUtf8(), QCryptographicHash::Md5).toHex().toUpper());
    }

    QTemporaryDir m_dir;
    QString m_root, m_host;
    QByteArray m_oldHome;
    std::unique_ptr<qx::TSettingsStore> m_store;
    TFakeHttpService m_http;
    QStringList m_messages;
    bool m_answer = true;
    std::function<void(TAddEngineSiteMapForm *)> m_dialog = [](TAddEngineSiteMapForm *) {};
    // Stays -1 until a function from fill() has run to its end, which keeps "no dialog came" apart
    // from a refusal (0) and an acceptance (1).
    int m_dialogResult = -1;
};

// Follows one engine through its whole life in a single window, so the steps depend on each other:
// the added engine is the one refused as a duplicate, announced, edited and deleted.
TEST_F(PosterWindow, FromTheMainMenuTheUserKeepsEnginesAndAnnouncesASitemap)
{
    QTemporaryDir runtime;
    qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    // Must come before the menu item is triggered, since the main window gets the poster window
    // from this registration. The last line of the test replaces it with an empty factory.
    qx::RegisterSiteMapPosterWindow();
    {
        TQuorvexAppForm main;
        main.show();
        QAction *open = main.findChild<QAction *>("SiteMap5");
        ASSERT_NE(open, nullptr);
        open->trigger();
        auto *w = qobject_cast<TSiteMapPosterForm *>(main.ServiceWindow(qx::kServiceSiteMapPoster));
        ASSERT_NE(w, nullptr);
        hook(w);
        EXPECT_TRUE(QDir(m_root + "projects/engines").exists()) << "a missing engines folder is made";
        ASSERT_EQ(w->SiteBox->count(), 2) << "the default section is no site";
        EXPECT_EQ(w->SiteBox->itemText(1), "http://" + m_host);
        EXPECT_EQ(w->RobotsEdit->text(), "Sitemap: http://example.com/sitemap.xml");

        // Adding: the home page's favicon becomes the icon, the link is kept in lower case.
        const QString link = m_http.url("/PING?sitemap=[url_data]");
        // The name has spaces around it and is expected back as "Local". Method index 0 is stored
        // as GET; the edit further down uses index 1, which is stored as POST.
        m_dialog = fill(link, " Local ", m_host, 0, "THANKS");
        popup(w, "N1");
        EXPECT_EQ(m_dialogResult, QDialog::Accepted) << m_messages.join('\n').toStdString();
        ASSERT_EQ(w->Engines().size(), 1);
        const QString id = engineId(m_host);
        EXPECT_EQ(w->Engines()[0].Id, id);
        EXPECT_EQ(bytesOf(m_root + "projects/engines/" + id + ".ico"), "FAVICON");
        // The ini object holds what it read when it was made. It is created after the engine was
        // added, and later changes by the window show up only after Reload().
        TMemIniFile index(m_root + "projects/engines/index.ini");
        EXPECT_EQ(index.ReadString(id, "Name", ""), "Local");
        EXPECT_EQ(index.ReadString(id, "Link", ""), link.toLower());
        EXPECT_EQ(index.ReadString(id, "Host", ""), m_host);
        EXPECT_EQ(index.ReadString(id, "Method", ""), "GET");
        EXPECT_EQ(m_messages, QStringList({qx::str::smp_engine_added.Text()}));

        // The same host again is refused and the engine selected.
        m_messages.clear();
        // Link, name and method all differ from the first engine. The host alone makes it a
        // duplicate.
        m_dialog = fill(m_http.url("/other?[url_data]"), "Again", m_host, 1, "");
        popup(w, "N1");
        EXPECT_EQ(m_dialogResult, 0);
        EXPECT_EQ(m_messages, QStringList({qx::SmFormat(qx::str::smp_engine_exists, {m_host})}));
        EXPECT_EQ(w->SelectedEngines(), QList<int>({0}));

        // Announcing the site of the box: the success text with capitals matches.
        m_messages.clear();
        w->SiteBox->setCurrentIndex(1);
        EXPECT_EQ(w->RobotsEdit->text(), "Sitemap: http://" + m_host + "/sitemap.xml");
        w->StartButton->click();
        // The run works in the background and its closing message marks the end, so engine states
        // and buttons are checked after it.
        ASSERT_TRUE(qx::test::WaitFor([&] { return !m_messages.isEmpty(); }));
        EXPECT_EQ(m_messages, QStringList({qx::str::smp_done.Text()}));
        EXPECT_EQ(w->Engines()[0].State, TEngineItem::Sent);
        auto *model = qobject_cast<QStandardItemModel *>(w->uList->model());
        EXPECT_EQ(model->item(0, 1)->text(), qx::str::smp_sent.Text());
        EXPECT_EQ(model->item(0, 1)->foreground().color(), QColor(0, 128, 0));
        EXPECT_TRUE(w->StartButton->isEnabled());
        EXPECT_FALSE(w->StopButton->isEnabled());

        // Copying the link, then editing the engine: the host stays.
        selectRow(w, 0);
        popup(w, "N3");
        EXPECT_EQ(QApplication::clipboard()->text(), link.toLower());
        m_dialog = fill(m_http.url("/ping2?s=[url_data]"), "Renamed", "ignored", 1, "ok");
        popup(w, "N4");
        EXPECT_EQ(m_dialogResult, QDialog::Accepted);
        EXPECT_TRUE(index.Reload());
        EXPECT_EQ(index.ReadString(id, "Name", ""), "Renamed");
        EXPECT_EQ(index.ReadString(id, "Method", ""), "POST");
        EXPECT_EQ(index.ReadString(id, "Host", ""), m_host);

        // Deleting asks first; the icon goes with the section.
        m_messages.clear();
        // The same command is run twice, first answered with no and then with yes. Both questions
        // land in m_messages, so first() below is the one that was declined.
        m_answer = false;
        popup(w, "N2");
        EXPECT_EQ(w->Engines().size(), 1);
        m_answer = true;
        popup(w, "N2");
        EXPECT_EQ(m_messages.first(), qx::SmFormat(qx::str::smp_ask_delete, {"1"}));
        EXPECT_TRUE(w->Engines().isEmpty());
        EXPECT_TRUE(index.Reload());
        EXPECT_FALSE(index.SectionExists(id));
        EXPECT_FALSE(QFile::exists(m_root + "projects/engines/" + id + ".ico"));

        // An arbitrary width, distinct from the 0 that ReadInteger gives below when the key is
        // absent, so the check cannot pass on an unsaved width.
        w->uList->setColumnWidth(0, 123);
        // The guarded pointer turns null when the form is destroyed. Closing the sub-window may
        // delete it in a later turn of the event loop, hence the wait.
        QPointer<QWidget> gone(w);
        main.MDInavigate->currentSubWindow()->close();
        ASSERT_TRUE(qx::test::WaitFor([&] { return gone.isNull(); }));
    }
    // Opened after the poster window is gone, because the widths have to be on disk before the ini
    // is read.
    TMemIniFile pow(m_root + "projects/sitemap/pow.ini");
    EXPECT_EQ(pow.ReadInteger("PostSiteMapListData", "Header_W0", 0), 123);
    qx::RegisterServiceFactory(qx::kServiceSiteMapPoster, {});
}

TEST_F(PosterWindow, BadSiteBoxesAndEngineFieldsAreRefusedWithTheirMessages)
{
    TSiteMapPosterForm w(nullptr, {}, m_root);
    hook(&w);
    const QByteArray before = bytesOf(m_root + "projects/sitemap/mUlList.ini");
    // Four ways of naming no usable site: a host without a dot, a scheme other than http, an empty
    // box and a scheme with no host. Each is refused during the click, so no wait is needed, and a
    // null Poster() shows that no run was started.
    for (const QString &box : {QStringLiteral("localhost"), QStringLiteral("ftp://x"), QString(), QStringLiteral("http://")}) {
        m_messages.clear();
        w.SiteBox->setEditText(box);
        w.StartButton->click();
        EXPECT_EQ(m_messages, QStringList({qx::str::smp_enter_site.Text()})) << box.toStdString();
        EXPECT_EQ(w.Poster(), nullptr);
    }
    // Refused text must not find its way into the user's list of sites, so the file is compared
    // byte for byte.
    EXPECT_EQ(bytesOf(m_root + "projects/sitemap/mUlList.ini"), before);

    TAddEngineSiteMapForm d(&w);
    EXPECT_FALSE(d.Button1->isEnabled()) << "the link is only \"http://\"";
    d.Edit1->setText("http://e/ping?[url_data]");
    d.Edit2->setText("E");
    d.Edit3->setText("  HTTP://Search.Example.com/some/page ");
    EXPECT_TRUE(d.Button1->isEnabled());
    // Called directly in place of moving the focus away. It trims the blanks, drops the scheme and
    // the path and lowers the case, leaving the bare host.
    d.HostExit();
    EXPECT_EQ(d.Edit3->text(), "search.example.com");
    m_messages.clear();
    d.Edit2->setText("   ");
    // The slot is called directly so that its own check is reached whatever the state of the
    // button. A name made of blanks counts as empty.
    d.OkClicked();
    EXPECT_EQ(m_messages, QStringList({qx::str::smp_enter_name.Text()}));
    // An engine site that does not answer: the error, and nothing is written.
    m_messages.clear();
    d.Edit2->setText("E");
    // A second service, so that the working home page of m_http cannot answer. It does reply, but
    // with status 500, which has to count as an error of the site.
    TFakeHttpService dead;
    dead.routeBytes("GET", "/", pageOf(500, "down"));
    d.Edit3->setText(QStringLiteral("127.0.0.1:%1").arg(dead.port()));
    d.OkClicked();
    // The site is fetched in the background. Waiting for both the message and the end of adding
    // makes sure that nothing can be written after the checks below.
    ASSERT_TRUE(qx::test::WaitFor([&] { return !d.Adding() && !m_messages.isEmpty(); }));
    EXPECT_EQ(m_messages, QStringList({qx::SmFormat(qx::str::smp_site_error, {"http://127.0.0.1:" + QString::number(dead.port())})}));
    EXPECT_FALSE(QFile::exists(m_root + "projects/engines/index.ini"));
    EXPECT_TRUE(w.Engines().isEmpty());
}

TEST_F(PosterWindow, TheStopButtonEndsTheRunWithTheStopText)
{
    // Written before the form is made, since the form reads the engines while it is constructed.
    // Slow comes first and will hang; Next would be answered at once, so its state shows whether
    // the run went on after the stop.
    writeBytes(m_root + "projects/engines/index.ini",
               "[0123456789ABCDEF0123456789ABCDEF]\nName=Slow\nLink=" + m_http.url("/slow?[url_data]").toUtf8() +
                   "\nHost=slow\n[ABCDEF0123456789ABCDEF0123456789]\nName=Next\nLink=" + m_http.url("/ping").toUtf8() +
                   "\nHost=next\n");
    TFakeHttpService::Route stall;
    stall.target = QStringLiteral("~/slow.*");
    // The request is accepted but gets no answer, which keeps the first engine in Sending for as
    // long as the test needs.
    stall.stall = true;
    m_http.addRoute(stall);
    TSiteMapPosterForm w(nullptr, {}, m_root);
    hook(&w);
    ASSERT_EQ(w.Engines().size(), 2);
    w.SiteBox->setEditText(m_http.url());
    w.StartButton->click();
    // Stopping is tried only once the first request is under way, so the stop has to break off a
    // pending request and not merely an unstarted run.
    ASSERT_TRUE(qx::test::WaitFor([&] { return w.Engines()[0].State == TEngineItem::Sending; }));
    EXPECT_FALSE(w.StartButton->isEnabled());
    EXPECT_FALSE(w.SiteBox->isEnabled());
    // An ASSERT, because a click on a disabled button does nothing and the wait for the stop
    // message would then run into its limit.
    ASSERT_TRUE(w.StopButton->isEnabled());
    w.StopButton->click();
    ASSERT_TRUE(qx::test::WaitFor([&] { return !m_messages.isEmpty(); }));
    EXPECT_EQ(m_messages, QStringList({qx::str::smp_stopped.Text()}));
    // Engines are taken in order, so after the stop the second one must still be untouched.
    EXPECT_EQ(w.Engines()[1].State, TEngineItem::Waiting);
    EXPECT_TRUE(w.StartButton->isEnabled());
}

// hook() is left out on purpose of coverage: real menus, message boxes and dialogs appear, and the
// helpers count them, so a command that is run twice by one choice shows up as a count that is too
// high.
TEST_F(PosterWindow, EachMenuItemRunsOnceWithTheProgramsOwnMenuBoxesAndDialogs)
{
    writeBytes(m_root + "projects/engines/index.ini",
               "[0123456789ABCDEF0123456789ABCDEF]\nName=One\nLink=" + m_http.url("/ping").toUtf8() + "\nHost=one\n");
    TSiteMapPosterForm w(nullptr, {}, m_root);
    w.show();
    ASSERT_EQ(w.Engines().size(), 1);
    selectRow(&w, 0);

    // Properties, closed with Escape: the dialog does not come back. It is titled as the command that
    // opened it, adding as the command that adds.
    {
        QString title;
        // Handles each dialog of this type while the object lives. The count is cumulative: 1
        // after Properties, 2 after adding.
        qx::test::OnEveryModal<TAddEngineSiteMapForm> dialogs([&title](TAddEngineSiteMapForm *d) {
            title = d->windowTitle();
            // Called through QDialog, where reject() is public. It is virtual, so an override in
            // the dialog would still run.
            static_cast<QDialog *>(d)->reject();
        });
        popup(&w, "N4");
        EXPECT_EQ(dialogs.Count(), 1);
        EXPECT_EQ(title, qx::str::smp_edit_caption.Text());
        popup(&w, "N1");
        EXPECT_EQ(dialogs.Count(), 2);
        EXPECT_EQ(title, QStringLiteral("Добавление поисковика"));
    }

    // Delete asks once; Cancel keeps the engine, OK deletes it.
    {
        qx::test::AnswerEveryBox boxes(QMessageBox::Cancel);
        popup(&w, "N2");
        EXPECT_EQ(boxes.Count(), 1) << boxes.Texts().join('\n').toStdString();
        EXPECT_EQ(w.Engines().size(), 1);
        boxes.SetButton(QMessageBox::Ok);
        popup(&w, "N2");
        EXPECT_EQ(boxes.Count(), 2) << boxes.Texts().join('\n').toStdString();
        // value(1) is the second question. Unlike an index, it gives an empty string when there is
        // none, so the test fails without crashing.
        EXPECT_EQ(boxes.Texts().value(1), qx::SmFormat(qx::str::smp_ask_delete, {"1"}));
        EXPECT_TRUE(w.Engines().isEmpty());
    }
}

// ------------------------------------------------------------------------------------------ files

class GeneratedFilesWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_root = m_dir.path() + QLatin1Char('/');
        // The desktop folders are remembered before they are redirected, so that the programs
        // offered under "open with" come from the test's own files and the fixed system folders,
        // not from the user's settings.
        for (const char *name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_DATA_DIRS"})
            m_saved.append({name, qgetenv(name)});
        qputenv("XDG_DATA_HOME", (m_root + "xdgdata").toUtf8());
        qputenv("XDG_CONFIG_HOME", (m_root + "xdgconfig").toUtf8());
        qputenv("XDG_DATA_DIRS", "/usr/local/share:/usr/share");
        m_list = std::make_unique<TSiteMapItemsNew>(m_root);
        m_site = m_list->AddURL("example.test");
        m_out = m_root + "out/";
        m_site->Generator.OutputFolder = m_out;
        // Two .xml and two .gz files make two groups of two. The content includes the name, so
        // sizes follow name lengths: the index file has 9 + 30 = 39 bytes and sitemap1.xml 9 + 25
        // = 34, which the sort by size relies on.
        for (const char *name : {"example.test_sitemap-index.xml", "example.test_sitemap1.xml", "example.test_sitemap1.xml.gz",
                                 "example.test_sitemap2.xml.gz"})
            writeBytes(m_out + name, QByteArray("<urlset/>") + name);
    }
    void TearDown() override
    {
        m_list.reset();
        // A null value means the variable was not set before, so it is removed again; setting it
        // to an empty string would leave it defined.
        for (const auto &[name, value] : m_saved)
            value.isNull() ? qunsetenv(name) : qputenv(name, value);
    }
    std::unique_ptr<TSiteMapListGeneratedFilesForm> open()
    {
        TSiteMapListGeneratedFilesForm::THooks hooks;
        hooks.message = [this](const QString &text, bool) {
            m_messages << text;
            return true;
        };
        // Records the path instead of starting a program. The "open with" entries do not pass
        // through this hook.
        hooks.open = [this](const QString &path) { m_opened << path; };
        auto w = std::make_unique<TSiteMapListGeneratedFilesForm>(m_site, nullptr, hooks);
        w->show();
        return w;
    }
    // Selects the files of the rows (group, file) and focuses the first.
    void select(TSiteMapListGeneratedFilesForm *w, const QList<std::pair<int, int>> &rows)
    {
        QItemSelectionModel *sel = w->uList->selectionModel();
        // clear() drops the current index as well as the selection. The first row added below
        // therefore becomes the current one, and later rows leave it alone.
        sel->clear();
        for (const auto &[g, f] : rows) {
            // A negative file number stands for the group row itself: {0, -1} is the first group,
            // {0, 1} the second file in it.
            const QModelIndex i = f < 0 ? w->Model()->index(g, 0) : w->Model()->index(f, 0, w->Model()->index(g, 0));
            sel->select(i, QItemSelectionModel::Select | QItemSelectionModel::Rows);
            if (!sel->currentIndex().isValid())
                sel->setCurrentIndex(i, QItemSelectionModel::NoUpdate);
        }
        // Called explicitly because the tests check the actions and the "open with" menu right
        // after selecting.
        w->UpdateMenu();
    }

    QTemporaryDir m_dir;
    QString m_root, m_out;
    QList<std::pair<const char *, QByteArray>> m_saved;
    std::unique_ptr<TSiteMapItemsNew> m_list;
    TSiteMapItemNew *m_site = nullptr;
    QStringList m_messages, m_opened;
};

TEST_F(GeneratedFilesWindow, GroupsStatesDeleteAndSort)
{
    auto w = open();
    EXPECT_EQ(w->windowTitle(), QString::fromUtf8("Сгенерированные файлы сайта [example.test]"));
    ASSERT_EQ(w->Model()->rowCount(), 2);
    EXPECT_TRUE(w->uList->isExpanded(w->Model()->index(0, 0)));
    EXPECT_TRUE(w->Model()->index(0, 0).data(Qt::FontRole).value<QFont>().bold());

    select(w.get(), {{0, -1}});
    EXPECT_FALSE(w->OpenFile->isEnabled()) << "a group row";
    EXPECT_FALSE(w->CopyFiles->isEnabled());
    EXPECT_FALSE(w->OpenWith->isEnabled());
    select(w.get(), {{0, 1}});
    EXPECT_TRUE(w->OpenFile->isEnabled());
    EXPECT_TRUE(w->FileProperties->isEnabled());
    EXPECT_FALSE(w->UploadFiles->isEnabled()) << "the site's FTP account is not in use";
    w->OpenFileExecute();
    EXPECT_EQ(m_opened, QStringList({m_out + "example.test_sitemap1.xml"}));
    // There are 6 rows, 2 groups and 4 files. One file is selected, so inverting selects the other
    // 5, group rows included.
    w->InvertSelectionExecute();
    EXPECT_EQ(w->uList->selectionModel()->selectedRows(0).size(), 5);

    // Clicking "size" once lists the largest first; deleting every .gz file removes its group.
    w->SortByColumn(1);
    select(w.get(), {{1, 0}, {1, 1}});
    EXPECT_TRUE(w->DeleteFiles->isEnabled());
    // One question covers both files and names their number. The .xml files with the same base
    // names must survive.
    w->DeleteFilesExecute();
    EXPECT_EQ(m_messages, QStringList({qx::SmFormat(qx::str::smg_ask_delete_many, {"2"})}));
    ASSERT_EQ(w->Model()->rowCount(), 1);
    EXPECT_FALSE(QFile::exists(m_out + "example.test_sitemap1.xml.gz"));
    EXPECT_TRUE(QFile::exists(m_out + "example.test_sitemap1.xml"));
    // Each call on the same column flips the direction. After the first call above this makes
    // three, so the order is largest first again and the 39-byte index file leads the 34-byte one.
    w->SortByColumn(1);
    w->SortByColumn(1);
    EXPECT_EQ(w->Model()->index(0, 0, w->Model()->index(0, 0)).data().toString(), "sitemap-index.xml")
        << "the largest first again";
}

TEST_F(GeneratedFilesWindow, DeleteRunsOnceFromTheMenuAndFromTheDeleteKey)
{
    // The program's own menu and message boxes throughout.
    TSiteMapListGeneratedFilesForm w(m_site, nullptr, {});
    w.show();
    // Puts the .xml group at row 1; in a freshly opened window it is row 0, as the other tests use
    // it.
    w.SortByColumn(0);
    const QModelIndex xml = w.Model()->index(1, 0);
    ASSERT_EQ(xml.data().toString(), ".xml");
    ASSERT_EQ(w.Model()->rowCount(xml), 2);
    // Makes one file the current and sole selected row and returns its full path, which the
    // question is expected to quote.
    const auto pick = [&](int row) {
        const QModelIndex i = w.Model()->index(row, 0, xml);
        w.uList->selectionModel()->setCurrentIndex(i, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        return w.Model()->Node(i)->Path;
    };
    qx::test::AnswerEveryBox boxes(QMessageBox::Cancel);

    // From the row menu: one question; Cancel keeps the file.
    QString path = pick(0);
    qx::test::ChooseWhenPopupShows(QStringLiteral("N4"));
    emit w.uList->customContextMenuRequested(w.uList->visualRect(w.uList->currentIndex()).center());
    EXPECT_EQ(boxes.Texts(), QStringList({qx::SmFormat(qx::str::smg_ask_delete_one, {path})}));
    EXPECT_TRUE(QFile::exists(path));

    // The Delete key on the list: the same question, once; OK deletes the file and its row.
    boxes.SetButton(QMessageBox::Ok);
    path = pick(1);
    w.activateWindow();
    // A key press reaches the list's Delete command only in an active window with the focus on the
    // list, so both are arranged before the key is sent.
    ASSERT_TRUE(qx::test::WaitFor([&] { return w.isActiveWindow(); }));
    w.uList->setFocus();
    QTest::keyClick(w.uList, Qt::Key_Delete);
    ASSERT_TRUE(qx::test::WaitFor([&] { return !QFile::exists(path); })) << boxes.Texts().join('\n').toStdString();
    EXPECT_EQ(boxes.Count(), 2);
    EXPECT_EQ(boxes.Texts().value(1), qx::SmFormat(qx::str::smg_ask_delete_one, {path}));
    // The group's index is fetched anew, since a plain QModelIndex must not be relied on after the
    // model has changed. One of the two files is left.
    EXPECT_EQ(w.Model()->rowCount(w.Model()->index(1, 0)), 1);
}

TEST_F(GeneratedFilesWindow, OpenWithOffersTheDesktopsProgramsAndChoosingOne)
{
    QX_SKIP_CHILD_PROCESSES_UNDER_TSAN();
    const QString record = m_root + "record.txt";
    const QString script = m_root + "bin/record.sh";
    // The script writes the number of its arguments and the first one to a .part file and then
    // renames it. The wait for record.txt thus cannot see a half-written file.
    writeBytes(script, "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" > \"" + record.toUtf8() + ".part\"\nmv \"" + record.toUtf8() +
                           ".part\" \"" + record.toUtf8() + "\"\n");
    QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    writeBytes(m_root + "xdgdata/applications/rec.desktop",
               "[Desktop Entry]\nType=Application\nName=Recorder\nExec=" + script.toUtf8() + " %u\n");
    // Makes the recorder the default program for XML, which is why it is expected as the first
    // entry of the menu.
    writeBytes(m_root + "xdgconfig/mimeapps.list", "[Default Applications]\napplication/xml=rec.desktop\n");
    // Blanks, both kinds of quotes and a shell substitution in one name. The record must show
    // exactly 1 argument equal to this path, so the name may be neither split nor expanded on its
    // way to the program.
    const QString awkward = m_out + "example.test_it's a \"$(x)\".xml";
    writeBytes(awkward, "<urlset/>");
    auto w = open();
    w->SortByColumn(0);
    const QModelIndex xml = w->Model()->index(1, 0);
    ASSERT_EQ(xml.data().toString(), ".xml");
    int row = 0;
    // The file is looked up by its path because its place in the sorted group is not fixed here.
    // If it is not found, row ends at rowCount and the ASSERT below stops the test.
    while (row < w->Model()->rowCount(xml) && w->Model()->Node(w->Model()->index(row, 0, xml))->Path != awkward)
        ++row;
    ASSERT_LT(row, w->Model()->rowCount(xml));
    select(w.get(), {{1, row}});
    ASSERT_TRUE(w->OpenWith->isEnabled());
    const QList<QAction *> entries = w->OpenWithMenu->actions();
    ASSERT_GE(entries.size(), 3);
    EXPECT_EQ(entries.first()->text(), "Recorder");
    EXPECT_EQ(entries.last()->objectName(), "ChooseProgram");
    entries.first()->trigger();
    ASSERT_TRUE(qx::test::WaitFor([&] { return QFile::exists(record); }));
    EXPECT_EQ(bytesOf(record), "1\n" + awkward.toUtf8() + "\n");

    // A vanished file: one disabled entry.
    QFile::remove(awkward);
    // Refills the menu, so its actions are fetched again below and the pointers in entries are no
    // longer used.
    w->UpdateMenu();
    ASSERT_EQ(w->OpenWithMenu->actions().size(), 1);
    EXPECT_EQ(w->OpenWithMenu->actions().first()->text(), "(file not found)");
    EXPECT_FALSE(w->OpenFile->isEnabled());
}

TEST_F(GeneratedFilesWindow, UploadSendsTheSelectedFilesUnderTheirServerNamesAndCloses)
{
    qx::TFakeFtpPeer peer;
    QString why;
    ASSERT_TRUE(peer.Start({}, &why)) << why.toStdString();
    // A reference to the site's own account, filled in before the window opens because uploading
    // is enabled only for an account in use.
    TSiteMapFTPInfo &a = m_site->FTPInfo;
    a.UseFTP = true;
    a.Host = "127.0.0.1";
    a.Port = QString::number(peer.Port());
    a.UserName = peer.Opts().User;
    a.Password = peer.Opts().Password;
    a.Tls = 0;
    auto w = open();
    // Picks one file from each group, sitemap1.xml and sitemap1.xml.gz. On the server they must
    // appear without the "example.test_" prefix.
    select(w.get(), {{0, 1}, {1, 0}});
    ASSERT_TRUE(w->UploadFiles->isEnabled());
    w->UploadFilesExecute();
    EXPECT_FALSE(w->isVisible()) << "the window closes once the upload started";
    // The upload outlives the window, so its end is followed through the account. The result text
    // and the server's folder are read after both waits; an empty text means success.
    ASSERT_TRUE(qx::test::WaitFor([&] { return !a.Busy; }));
    ASSERT_TRUE(a.WaitForUpload(60000));
    EXPECT_TRUE(a.CurrentUpload()->ResultText().isEmpty()) << a.CurrentUpload()->ResultText().toStdString();
    EXPECT_EQ(QDir(peer.Root()).entryList(QDir::Files), QStringList({"sitemap1.xml", "sitemap1.xml.gz"}));
}

TEST_F(GeneratedFilesWindow, TheSitemapWindowsCommandOpensItForTheFocusedSite)
{
    // A data root with the one site, as the sitemap window loads it.
    m_list.reset();
    const QString root = m_root + "home/";
    ASSERT_TRUE(QDir().mkpath(root + "projects/sitemap"));
    {
        TSiteMapItemsNew projects(root);
        TSiteMapItemNew *p = projects.AddURL("shown.test");
        ASSERT_NE(p, nullptr);
        p->Modified = true;
        ASSERT_TRUE(p->SaveData());
        ASSERT_TRUE(p->SaveParams());
        projects.Clear();
    }
    QString title;
    int files = -1;
    TSiteMapFormNew::THooks hooks;
    hooks.message = [](const QString &, bool) { return true; };
    // Stands in for the modal loop and copies what is checked later while the dialog exists. A
    // dialog of another type would give -1 files.
    hooks.execDialog = [&](QDialog *d) {
        auto *f = qobject_cast<TSiteMapListGeneratedFilesForm *>(d);
        title = d->windowTitle();
        files = f ? f->Model()->FileCount() : -1;
        return 0;
    };
    TSiteMapFormNew window(nullptr, hooks, root);
    window.show();
    // The sites are loaded in the background, so the rows and the project are looked up after the
    // loader has finished.
    ASSERT_TRUE(qx::test::WaitFor([&] { return !window.LoaderRunning(); }));
    ASSERT_EQ(window.Rows()->rowCount(), 1);
    TSiteMapItemNew *site = window.Projects()->GetURL("shown.test", -1);
    ASSERT_NE(site, nullptr);
    // Written after loading but before the command is triggered: the dialog must find the file on
    // disk when it opens.
    writeBytes(site->Generator.GetRealPath() + "shown.test_sitemap.xml", "<urlset/>");
    window.uList->selectionModel()->setCurrentIndex(window.uList->model()->index(0, 0), QItemSelectionModel::ClearAndSelect);
    window.UpdateButtonState();
    QAction *look = window.Action("lookgeneratedfiles");
    ASSERT_TRUE(look->isEnabled());
    // The hook runs inside trigger(), so title and files are already set on the next line.
    look->trigger();
    EXPECT_EQ(title, QString::fromUtf8("Сгенерированные файлы сайта [shown.test]"));
    EXPECT_EQ(files, 1);
}

} // namespace
