// The back-link checker window driven offscreen through its real widgets against a loopback site: adding
// pages with a rule, a check with colours and counts, the run window's refusals and abort, templates,
// the save-list and template-name mends and the case-blind find.
#include "audits/backlink/BackLinkStrings.h"
#include "audits/ui/backlink/BackLinkDialogs.h"
#include "audits/ui/backlink/CheckLinkSetOnURLForm.h"
#include "audits/ui/backlink/CheckLinkSetOnUrlActionForm.h"
#include "foundation/testsupport/WaitFor.h"
#include "foundation/threads/ThreadsListAction.h"
#include "foundation/ui/components/ListLinesCheck.h"
#include "foundation/ui/components/ListTextEdit.h"
#include "web/proxy/ProxyRunCheck.h"
#include "web/tests/WhenModalShows.h"
#include "web/tests/fakes/FakeHttpService.h"
#include "web/ui/htmlview/HtmlTextViewForm.h"

#include <Qsci/qsciscintilla.h>

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QColor>
#include <QComboBox>
#include <QFile>
#include <QItemSelectionModel>
#include <QLabel>
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QStackedWidget>
#include <QMenu>
#include <QMessageBox>
#include <QTimer>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeView>
#include <QUrl>
#include <gtest/gtest.h>

using namespace qx;

namespace {

const char *kLink = "<a href=\"http://my.ru/\">my</a>";

// Runs `act` on the first shown modal window of type T (another modal window may be up already).
template <typename T>
void WhenShown(std::function<void(T *)> act)
{
    auto *timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (auto *t = qobject_cast<T *>(w); t && t->isVisible() && QApplication::activeModalWidget() == t) {
                timer->stop();
                timer->deleteLater();
                act(t);
                return;
            }
        }
    });
    timer->start();
}

class BackLinkWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        qunsetenv("http_proxy");
        qunsetenv("https_proxy");
        qputenv("QUORVEX_HOME", m_home.path().toLocal8Bit());
        m_folder = m_home.path() + "/blinkcheck/";
        m_list = m_home.path() + "/list/";
        m_form = std::make_unique<TCheckLinkSetOnURLForm>(nullptr, m_folder, m_list);
        m_form->Hooks().message = [this](const QString &text, bool) {
            m_messages << text;
            return m_answer;
        };
        m_form->show();
    }
    void TearDown() override { m_form.reset(); }

    // Adds pages through the add dialog, with `rules` added through its rule dialog first.
    void addPages(const QString &lines, std::function<void(TSetRuleOfCheckURLLinkForm *)> rule = {})
    {
        WhenShown<TAddNewPagesInCheckBackSetLinkForm>([lines, rule](TAddNewPagesInCheckBackSetLinkForm *dialog) {
            dialog->Memo1->setPlainText(lines);
            if (rule) {
                WhenShown<TSetRuleOfCheckURLLinkForm>([rule](TSetRuleOfCheckURLLinkForm *ruleDialog) {
                    rule(ruleDialog);
                    ruleDialog->Button1->click();
                });
                dialog->RuleList->Button5->click();
            }
            dialog->Button1->click();
        });
        // Lines that are no page address are named, and the others go in.
        qx::test::AnswerEveryBox boxes(QMessageBox::Yes);
        m_form->Command("N19")->trigger();
        m_listBoxes = boxes.Texts();
    }
    QStringList column(int c) const
    {
        QStringList out;
        for (int r = 0; r < m_form->Model().rowCount(); ++r)
            out << m_form->Model().index(r, c).data().toString();
        return out;
    }
    // F9 and the run to its end.
    void checkAll()
    {
        m_form->Command("N16")->trigger();
    }

    QTemporaryDir m_home;
    QString m_folder, m_list;
    TFakeHttpService m_site;
    std::unique_ptr<TCheckLinkSetOnURLForm> m_form;
    QStringList m_messages;
    QStringList m_listBoxes; // what the add dialog said on OK
    bool m_answer = true;
};

} // namespace

TEST_F(BackLinkWindowTest, AddPagesWithARuleCheckThemAndReadColoursAndCounts)
{
    m_site.routeBody("/yes.html", "text/html", QByteArray("<html><body><div>") + kLink + "</div></body></html>");
    m_site.routeBody("/no.html", "text/html", "<html><body>nothing</body></html>");
    m_form->Memo1->setPlainText(kLink);
    addPages(m_site.url("/yes.html") + "\n" + m_site.url("/YES.html").toUpper() + "\n\nlocalhost\n" +
                 m_site.url("/no.html") + "\n" + m_site.url("/yes.html"),
             [](TSetRuleOfCheckURLLinkForm *r) {
                 r->ComboBox1->setCurrentIndex(blrHolderTag);
                 r->Edit1->setText("div");
             });
    // "localhost" is named and left out; the upper-cased copy is a new address once lower-cased:
    // /yes.html and /no.html stay apart from it.
    ASSERT_EQ(m_listBoxes.size(), 1);
    EXPECT_TRUE(m_listBoxes[0].contains("\nlocalhost\r\n")) << m_listBoxes[0].toStdString();
    ASSERT_EQ(m_form->Model().rowCount(), 2);
    EXPECT_EQ(m_form->Model().Page(0)->GetRulesAsString(), QString(str::blRuleCaption[4]) + " [div]");

    checkAll();
    const int yes = column(0).indexOf(m_site.url("/yes.html").toLower());
    const int no = column(0).indexOf(m_site.url("/no.html").toLower());
    ASSERT_GE(yes, 0);
    ASSERT_GE(no, 0);
    EXPECT_EQ(column(1)[yes], QString(str::blStatusYes));
    EXPECT_EQ(column(1)[no], QString(str::blStatusNo));
    EXPECT_EQ(m_form->Model().index(no, 0).data(Qt::ForegroundRole).value<QColor>(), QColor(128, 0, 0));
    const QStringList panels = m_form->PanelTexts();
    EXPECT_EQ(panels[0], QString("Всего страниц: %1").arg(m_form->Model().rowCount()));
    EXPECT_EQ(panels[1], QString("Найдено: 1"));
    EXPECT_EQ(panels[2], QString("Отсутствует: 1"));
    EXPECT_EQ(panels[4], qx::str::blPanelDone.Text());

    // Everything has a status: nothing to check, until the whole list is reset.
    checkAll();
    EXPECT_EQ(m_messages.last(), QString(str::blQueueEmpty));
    m_form->Command("N28")->trigger();
    EXPECT_EQ(m_form->Model().CountStatuses().found, 0);
}

// The example addresses are a hint over the empty box; OK on a list without a page address adds nothing,
// says why through the message box and leaves the dialog open for the list to be mended.
TEST_F(BackLinkWindowTest, TheAddDialogsExampleIsAHintAndJunkIsRefusedWithItsReason)
{
    QString shown, hint;
    bool stayed = false;
    qx::test::AnswerEveryBox boxes(QMessageBox::Ok);
    WhenShown<TAddNewPagesInCheckBackSetLinkForm>([&](TAddNewPagesInCheckBackSetLinkForm *dialog) {
        shown = dialog->Memo1->toPlainText();
        hint = dialog->Memo1->placeholderText();
        EXPECT_TRUE(dynamic_cast<qx::ListTextEdit *>(dialog->Memo1)) << "a long paste lets the window answer";
        dialog->Button1->click(); // nothing typed
        dialog->Memo1->setPlainText("not a url\nhost:port");
        dialog->Button1->click();
        stayed = dialog->isVisible();
        dialog->Button2->click();
    });
    m_form->Command("N19")->trigger();
    EXPECT_EQ(shown, QString());
    EXPECT_EQ(hint, "http://www.example.com\nhttp://www.example.com/page.html");
    EXPECT_TRUE(stayed);
    const QString example = "http://www.example.com/page.html";
    EXPECT_EQ(boxes.Texts(), QStringList({qx::NothingToAddText({}, example),
                                          qx::NothingToAddText({{}, {"not a url", "host:port"}}, example)}));
    EXPECT_EQ(m_form->Model().rowCount(), 0);
}

// "Use a proxy server" ticked with no ticked server in the checker's list: the check asks first, and no
// leaves every page unchecked.
TEST_F(BackLinkWindowTest, ACheckToldToUseAnEmptyProxyListAsksFirst)
{
    addPages(m_site.url("/yes.html"));
    m_form->Memo1->setPlainText(kLink);
    m_form->Command("N35")->setChecked(true);
    m_messages.clear();
    m_answer = false;
    checkAll();
    EXPECT_EQ(m_messages, QStringList{qx::NoProxiesQuestion()});
    EXPECT_EQ(m_form->Model().Page(0)->CheckStatus(), bcsNotChecked);
}

TEST_F(BackLinkWindowTest, CheckIsDisabledWithoutALinkText)
{
    addPages("a.com");
    m_form->Memo1->setPlainText("   ");
    m_form->UpdateButtonState();
    EXPECT_FALSE(m_form->Command("N16")->isEnabled());
    m_form->Memo1->setPlainText("x");
    EXPECT_TRUE(m_form->Command("N16")->isEnabled());
    EXPECT_FALSE(m_form->Command("N25")->isEnabled());
}

TEST_F(BackLinkWindowTest, AbortShowsItsMessageOnceAndTheWindowClosesItself)
{
    for (int i = 0; i < 3; ++i) {
        qx::TFakeHttpService::Route route;
        route.method = "GET";
        route.target = QString("/stall%1.html").arg(i);
        route.stall = true;
        m_site.addRoute(route);
    }
    m_form->Memo1->setPlainText(kLink);
    addPages(m_site.url("/stall0.html") + "\n" + m_site.url("/stall1.html") + "\n" + m_site.url("/stall2.html"));
    int aborts = 0;
    bool refusedClose = false, refusedMinimise = false;
    m_form->Hooks().runShown = [&](QDialog *run) {
        auto *form = static_cast<TCheckLinkSetOnUrlActionForm *>(run);
        EXPECT_EQ(run->windowTitle(), QString(str::blRunCaption));
        ASSERT_TRUE(test::WaitFor([&] { return form->Button1->isEnabled(); }));
        // The pages stall: the run goes on, and the window will not close or minimise.
        QCloseEvent close;
        QApplication::sendEvent(run, &close);
        refusedClose = !close.isAccepted() && run->isVisible();
        run->setWindowState(Qt::WindowMinimized);
        refusedMinimise = !(run->windowState() & Qt::WindowMinimized);
        WhenShown<QMessageBox>([&](QMessageBox *box) {
            ++aborts;
            box->accept();
        });
        form->Button1->click();
    };
    checkAll();
    EXPECT_TRUE(refusedClose);
    EXPECT_TRUE(refusedMinimise);
    EXPECT_EQ(aborts, 1);
    // The interrupted pages read not checked again.
    EXPECT_EQ(m_form->Model().CountStatuses().found + m_form->Model().CountStatuses().missing, 0);
    EXPECT_EQ(m_form->Model().Page(0)->CheckStatus(), bcsNotChecked);
}

// Results during a run are shown once per tick of the list, never one whole-list refresh per result (a
// long list took its view a walk over every row at each page checked).
TEST_F(BackLinkWindowTest, ResultsDuringARunRefreshTheListOncePerTickNotPerResult)
{
    m_site.routeBody("/yes.html", "text/html", QByteArray("<html><body>") + kLink + "</body></html>");
    qx::TFakeHttpService::Route stall;
    stall.method = "GET";
    stall.target = "/stall.html";
    stall.stall = true;
    m_site.addRoute(stall);
    m_form->Memo1->setPlainText(kLink);
    addPages(m_site.url("/yes.html") + "\n" + m_site.url("/stall.html"));
    ASSERT_EQ(m_form->Model().rowCount(), 2);
    int wholeListRefreshes = 0;
    QObject::connect(&m_form->Model(), &QAbstractItemModel::dataChanged, m_form.get(),
                     [&](const QModelIndex &from, const QModelIndex &to) {
                         wholeListRefreshes += from.row() == 0 && to.row() == m_form->Model().rowCount() - 1;
                     });
    bool followed = false;
    m_form->Hooks().runShown = [&](QDialog *run) {
        auto *form = static_cast<TCheckLinkSetOnUrlActionForm *>(run);
        ASSERT_TRUE(test::WaitFor([&] { return m_form->Model().CountStatuses().found == 1; }));
        // A burst of results within one turn of the event loop.
        for (int i = 0; i < 50; ++i)
            emit form->Runner().RowsChanged();
        EXPECT_EQ(wholeListRefreshes, 0);
        followed = test::WaitFor([&] { return m_form->PanelTexts()[1] == QString("Найдено: 1"); });
        EXPECT_EQ(wholeListRefreshes, 0);
        WhenShown<QMessageBox>([](QMessageBox *box) { box->accept(); });
        form->Button1->click();
    };
    checkAll();
    EXPECT_TRUE(followed) << "the counts follow the run";
    EXPECT_EQ(wholeListRefreshes, 1) << "once when the run ends";
    EXPECT_EQ(m_form->PanelTexts()[1], QString("Найдено: 1"));
}

TEST_F(BackLinkWindowTest, TemplatesSaveReloadAndDoubleWithAddOnLoad)
{
    m_form->Memo1->setPlainText("link one");
    addPages("a.com\nb.com");
    test::WhenModalShows([](QWidget *w) {
        auto *prompt = qobject_cast<TSetStringValueForm *>(w);
        ASSERT_TRUE(prompt);
        // A name the index cannot hold keeps OK disabled.
        prompt->ComboBox1->setEditText("bad[name");
        EXPECT_FALSE(prompt->Button1->isEnabled());
        prompt->ComboBox1->setEditText("  ");
        EXPECT_FALSE(prompt->Button1->isEnabled());
        prompt->ComboBox1->setEditText("Shop");
        EXPECT_TRUE(prompt->Button1->isEnabled());
        prompt->Button1->click();
    });
    m_form->Command("N3")->trigger();
    EXPECT_EQ(m_form->ComboBox1->currentText(), "Shop");

    m_form->Command("N5")->trigger(); // new workspace
    EXPECT_EQ(m_form->Model().rowCount(), 0);
    EXPECT_TRUE(m_form->Memo1->toPlainText().isEmpty());

    // A new window reads the template list; loading twice with add on load doubles the pages.
    m_form.reset();
    m_form = std::make_unique<TCheckLinkSetOnURLForm>(nullptr, m_folder, m_list);
    ASSERT_EQ(m_form->ComboBox1->count(), 1);
    m_form->ComboBox1->setCurrentIndex(0);
    m_form->Command("N38")->setChecked(true);
    m_form->Button1->click();
    m_form->Button1->click();
    EXPECT_EQ(m_form->Model().rowCount(), 4);
    EXPECT_EQ(m_form->Memo1->toPlainText(), "link one");
}

TEST_F(BackLinkWindowTest, SaveListAsksAboutTheNameItWritesAndAppendsTxtOnce)
{
    addPages("a.com\nb.com");
    const QString report = m_home.path() + "/report";
    QFile old(report + ".txt");
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    auto save = [&](const QString &name, int choice) {
        test::WhenModalShows([name, choice](QWidget *w) {
            auto *dialog = qobject_cast<TSavePagesListOnCheckLinkBackForm *>(w);
            ASSERT_TRUE(dialog);
            dialog->ComboBox1->setCurrentIndex(choice);
            dialog->chooseFile = [name] { return name; };
            dialog->Button1->click();
        });
        m_form->Command("N45")->trigger();
    };
    // "report" means report.txt, which exists: asked, and Cancel keeps it.
    m_answer = false;
    save(report, 0);
    ASSERT_EQ(m_messages.size(), 1);
    EXPECT_TRUE(m_messages[0].contains(report + ".txt"));
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), "old");
    old.close();
    // "report.txt" is written as such, never "report.txt.txt".
    m_answer = true;
    save(report + ".txt", 0);
    EXPECT_FALSE(QFile::exists(report + ".txt.txt"));
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), "http://a.com\r\nhttp://b.com\r\n");
    old.close();
    // Found pages when none is found: no file.
    save(m_home.path() + "/found", 2);
    EXPECT_FALSE(QFile::exists(m_home.path() + "/found.txt"));
}

TEST_F(BackLinkWindowTest, FindLinkSelectsTheLinkTypedWithCapitals)
{
    QByteArray page = "<html>\n";
    for (int i = 0; i < 200; ++i)
        page += "<p>line</p>\n";
    page += "<div><a href=\"http://my.ru/\">my</a></div>\n</html>\n";
    m_site.routeBody("/long.html", "text/html", page);
    m_form->Memo1->setPlainText("<A HREF=\"http://my.ru/\">My</A>");
    addPages(m_site.url("/long.html"));
    checkAll();
    ASSERT_EQ(m_form->Model().Page(0)->CheckStatus(), bcsFound);
    m_form->SelectRows({0});
    int line = -1;
    QString selected;
    test::WhenModalShows([&](QWidget *w) {
        auto *view = qobject_cast<THtmlTextViewForm *>(w);
        ASSERT_TRUE(view);
        int index = 0;
        view->uList->getCursorPosition(&line, &index);
        selected = view->uList->selectedText();
        view->close();
    });
    m_form->Command("N26")->trigger();
    EXPECT_EQ(line, 201);
    EXPECT_EQ(selected.toLower(), QString("<a href=\"http://my.ru/\">my</a>"));
}

TEST_F(BackLinkWindowTest, ColumnZeroCannotBeHiddenAndABadLayoutLeavesTheDesign)
{
    QMenu menu;
    m_form->FillColumnMenu(&menu);
    ASSERT_EQ(menu.actions().size(), 6);
    EXPECT_FALSE(menu.actions()[0]->isEnabled());
    menu.actions()[5]->setChecked(false);
    EXPECT_TRUE(m_form->uList->isColumnHidden(5));
    m_form.reset();
    // The hidden column is kept; a damaged layout file gives the design layout.
    m_form = std::make_unique<TCheckLinkSetOnURLForm>(nullptr, m_folder, m_list);
    EXPECT_TRUE(m_form->uList->isColumnHidden(5));
    m_form.reset();
    QFile bad(m_folder + BackLinkLanguageName("hcl%s.bin"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("damaged");
    bad.close();
    m_form = std::make_unique<TCheckLinkSetOnURLForm>(nullptr, m_folder, m_list);
    EXPECT_FALSE(m_form->uList->isColumnHidden(5));
}

TEST(BackLinkDialogs, RuleDialogOkFollowsTheParameters)
{
    TSetRuleOfCheckURLLinkForm dialog;
    EXPECT_TRUE(dialog.Button1->isEnabled());
    dialog.ComboBox1->setCurrentIndex(blrPosition);
    EXPECT_EQ(dialog.Pages->currentIndex(), 4);
    dialog.Edit4->setText("101");
    EXPECT_FALSE(dialog.Button1->isEnabled());
    dialog.Edit4->setText("80");
    dialog.Edit5->setText("20");
    EXPECT_TRUE(dialog.Button1->isEnabled());
    dialog.ComboBox1->setCurrentIndex(blrForbiddenTag);
    dialog.Edit3->setText(" ");
    EXPECT_FALSE(dialog.Button1->isEnabled());
}

TEST(BackLinkDialogs, AddDialogRemembersItsRulesAndKeepsTheBoxOnAnUnreadableFile)
{
    QTemporaryDir dir;
    const QString list = dir.path() + "/";
    {
        TAddNewPagesInCheckBackSetLinkForm dialog(nullptr, list);
        qx::BackLinkRuleValues v;
        v.type = blrPosition;
        v.posFrom = "10";
        v.posTo = "90";
        dialog.RuleList->Rules().Add(v);
        dialog.RuleList->Reload();
        dialog.CheckBox1->setChecked(true);
        dialog.Memo1->setPlainText("kept");
        QString error;
        EXPECT_FALSE(dialog.LoadPagesFile(dir.path() + "/missing.txt", &error));
        EXPECT_FALSE(error.isEmpty());
        EXPECT_EQ(dialog.Memo1->toPlainText(), "kept");
        dialog.Button1->click();
    }
    TAddNewPagesInCheckBackSetLinkForm again(nullptr, list);
    EXPECT_TRUE(again.CheckBox1->isChecked());
    ASSERT_EQ(again.RuleList->ListBox1->count(), 1);
    EXPECT_EQ(again.RuleList->ListBox1->item(0)->text(), QString(str::blRuleCaption[6]) + " [from: 10%, to: 90%]");
}

TEST(BackLinkDialogs, DeletingTheOnlyRuleDisablesDeleteAndChange)
{
    TBackLinkRuleListPanel panel;
    panel.Rules().Add({});
    panel.Reload();
    EXPECT_TRUE(panel.Button6->isEnabled());
    panel.Button6->click();
    EXPECT_EQ(panel.ListBox1->count(), 0);
    EXPECT_FALSE(panel.Button6->isEnabled());
    EXPECT_FALSE(panel.Button7->isEnabled());
}

// "&Инверсия выделенного" marks exactly the rows that were not selected, in one change of the selection,
// the first of them focused; twice gives the first selection back.
TEST_F(BackLinkWindowTest, InvertingTheSelectionMarksExactlyTheOtherRows)
{
    addPages("a.com\nb.com\nc.com\nd.com\ne.com\nf.com");
    ASSERT_EQ(m_form->Model().rowCount(), 6);
    auto *view = m_form->findChild<QTreeView *>("uList");
    QItemSelection picked;
    for (int r : {1, 3})
        picked.select(m_form->Model().index(r, 0), m_form->Model().index(r, BackLinkPageModel::kColumns - 1));
    view->selectionModel()->select(picked, QItemSelectionModel::ClearAndSelect);
    int changes = 0;
    QObject counting; // goes before the counter: the window outlives it
    QObject::connect(view->selectionModel(), &QItemSelectionModel::selectionChanged, &counting, [&] { ++changes; });
    m_form->Command("N20")->trigger();
    EXPECT_EQ(m_form->SelectedRows(), (QList<int>{0, 2, 4, 5}));
    EXPECT_EQ(view->currentIndex().row(), 0);
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(m_form->Command("N14")->isEnabled());
    m_form->Command("N20")->trigger();
    EXPECT_EQ(m_form->SelectedRows(), (QList<int>{1, 3}));
}

// The page list and the link text are kept with the window: closed, or ended as quitting ends it, with
// thousands of pages it opens with them again. Before, every page was gone without a word.
TEST_F(BackLinkWindowTest, ThePageListIsBackAfterACloseOrAQuit)
{
    QStringList lines;
    for (int i = 0; i < 3000; ++i)
        lines << QStringLiteral("http://site%1.example/page").arg(i);
    m_form->Memo1->setPlainText(kLink);
    addPages(lines.join('\n'));
    ASSERT_EQ(m_form->Model().rowCount(), 3000);
    const QStringList addresses = column(0);
    const QStringList rules = column(1);
    m_form->close();
    m_form = std::make_unique<TCheckLinkSetOnURLForm>(nullptr, m_folder, m_list);
    EXPECT_EQ(m_form->Memo1->toPlainText(), kLink);
    ASSERT_EQ(m_form->Model().rowCount(), 3000);
    EXPECT_EQ(column(0), addresses);
    EXPECT_EQ(column(1), rules);

    // Ended without a close, as quitting ends it.
    m_form->Command("N5")->trigger(); // new workspace
    addPages("a.example\nb.example");
    m_form.reset();
    m_form = std::make_unique<TCheckLinkSetOnURLForm>(nullptr, m_folder, m_list);
    EXPECT_EQ(m_form->Model().rowCount(), 2);
}
