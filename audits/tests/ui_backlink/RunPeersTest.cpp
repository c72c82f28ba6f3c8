// The checker's runs against real peers: an engine captcha asked over the run window by one of three
// workers while the others go on checking, and pages fetched through tinyproxy from the checker's own
// proxy list.
#include "audits/backlink/BackLinkFiles.h"
#include "audits/ui/backlink/BackLinkDialogs.h"
#include "audits/ui/backlink/CheckLinkSetOnURLForm.h"
#include "audits/ui/backlink/CheckLinkSetOnUrlActionForm.h"
#include "foundation/testsupport/WaitFor.h"
#include "foundation/threads/ThreadsListAction.h"
#include "web/captcha/EngineCaptchaWaiter.h"
#include "web/params/SiteParamRows.h"
#include "web/proxy/ProxySwitcher.h"
#include "web/tests/WhenModalShows.h"
#include "web/tests/fakes/FakeCaptchaRound.h"
#include "web/tests/fakes/FakeHttpService.h"
#include "web/tests/http/ProxyPeers.h"
#include "web/tests/params/ParamsFixture.h"
#include "web/ui/captcha/KaptchaWaiterForm.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QComboBox>

namespace {

const char *kPeerLink = "<a href=\"http://my.ru/\">my</a>";

class BackLinkRunPeers : public ParamsFixture {
protected:
    void SetUp() override
    {
        // A proxy named in the environment could carry the loopback requests and spoil the test
        // that expects the pages to go direct.
        qunsetenv("http_proxy");
        qunsetenv("https_proxy");
        ParamsFixture::SetUp();
        qx::RegisterWebEndpoints(*m_store);
        qx::RegisterSiteParameterFetches();
        m_folder = m_tmp.path() + "/blinkcheck/";
        m_list = m_tmp.path() + "/list/";
        // The proxy test writes its list in this folder before a window is opened, so the folder
        // is made here.
        ASSERT_TRUE(QDir().mkpath(m_list));
    }
    void TearDown() override
    {
        // The form goes first: its message hook writes to m_messages, which is declared after
        // m_form and so would be destroyed before it. Clearing the captcha hook keeps one test's
        // dialog out of the next.
        m_form.reset();
        qx::SetCaptchaDialogHook({});
        ParamsFixture::TearDown();
    }
    // Called by each test rather than by SetUp, so that the engine endpoint or the proxy list is
    // in place before the window is made.
    void open()
    {
        m_form = std::make_unique<TCheckLinkSetOnURLForm>(nullptr, m_folder, m_list);
        // Every message is answered yes without a box, so nothing blocks the run; the tests then
        // expect the list of messages to be empty.
        m_form->Hooks().message = [this](const QString &text, bool) {
            m_messages << text;
            return true;
        };
        m_form->show();
        m_form->Memo1->setPlainText(kPeerLink);
    }
    // Adds pages through the add dialog, with one rule of `type` (none when 0) through the rule dialog.
    void add(const QStringList &urls, int type = 0)
    {
        // Armed before the command is triggered, because the modal dialog holds that call until it
        // is closed. The rule dialog inside is armed before its button for the same reason.
        qx::test::WhenModalShows([urls, type](QWidget *w) {
            auto *dialog = qobject_cast<TAddNewPagesInCheckBackSetLinkForm *>(w);
            ASSERT_TRUE(dialog);
            dialog->Memo1->setPlainText(urls.join('\n'));
            // The add dialog remembers its rules from one opening to the next. Without this, the
            // index rule given to the captcha page would also go to the six pages added after it.
            dialog->RuleList->Rules().Take({});
            dialog->RuleList->Reload();
            if (type) {
                qx::test::WhenModalShows([type](QWidget *r) {
                    auto *rule = qobject_cast<TSetRuleOfCheckURLLinkForm *>(r);
                    ASSERT_TRUE(rule);
                    // The rule type doubles as the index in the combo box. Type 0 means no rule
                    // here, so a rule of that type cannot be added through this helper.
                    rule->ComboBox1->setCurrentIndex(type);
                    rule->Button1->click();
                });
                dialog->RuleList->Button5->click();
            }
            dialog->Button1->click();
        });
        m_form->Command("N19")->trigger();
    }
    // Compares the whole address exactly and gives -1 when no page in the list has it.
    int status(const QString &url) const
    {
        for (TBackLinkCheckListItem *p : m_form->Model().AllPages())
            if (p->Url() == url)
                return p->CheckStatus();
        return -1;
    }

    QString m_folder, m_list;
    qx::TFakeHttpService m_site;
    std::unique_ptr<TCheckLinkSetOnURLForm> m_form;
    QStringList m_messages;
};

TEST_F(BackLinkRunPeers, ACaptchaIsAnsweredOverTheRunWindowWhileTheOtherWorkersGoOn)
{
    // The engine asks for a captcha until it is answered "42", then counts the page as indexed.
    qx::TFakeHttpService engine;
    // Sends the index query to the local fake engine instead of the real service.
    m_store->SetEndpoint(QStringLiteral("yandex.search"), engine.url());
    const qx::test::FakeCaptchaRound round(engine, "/yandsearch",
                                           "<html><head><title>my.ru — Яндекс: нашлось 77 ответов</title></head>"
                                           "<body></body></html>");
    qx::RegisterCaptchaDialog();

    // Three plain pages, the page whose index rule meets the captcha, six more plain pages.
    QStringList plain;
    for (int i = 0; i < 9; ++i) {
        const QString path = QString("/p%1.html").arg(i);
        m_site.routeBody(path, "text/html", QByteArray("<div>") + kPeerLink + "</div>");
        plain << m_site.url(path);
    }
    m_site.routeBody("/asked.html", "text/html", QByteArray("<div>") + kPeerLink + "</div>");
    const QString asked = m_site.url("/asked.html");
    open();
    // Set before the run starts; the peak of 3 expected below rests on it.
    m_form->findChild<QAction *>("Thread3")->setChecked(true);
    // The captcha page is fourth of ten: three plain pages come before it and six after, so there
    // is still work queued for the other two workers while one waits for the answer.
    add(plain.mid(0, 3));
    add({asked}, blrYandexIndex);
    add(plain.mid(3));
    ASSERT_EQ(m_form->Model().rowCount(), 10);

    int questions = 0;
    bool othersDoneMeanwhile = false, overRunWindow = false;
    int peak = 0;
    // The hook only arms the wait for the captcha dialog. It looks for that type because the run
    // window is itself modal.
    m_form->Hooks().runShown = [&](QDialog *run) {
        auto *form = static_cast<TCheckLinkSetOnUrlActionForm *>(run);
        // The run window is the modal window before the captcha dialog.
        qx::test::WhenModalOfTypeShows<TKaptchaWaiterForm>([&, form](TKaptchaWaiterForm *captcha) {
            ++questions;
            overRunWindow = captcha->parentWidget() == form && form->isVisible();
            // The question waits; every other page is checked meanwhile, by three workers at most.
            othersDoneMeanwhile = qx::test::WaitFor([&] {
                // Runs while the question is still open. If the waiting worker held up the others,
                // some plain page would never read found, and the wait would end in false.
                for (const QString &url : plain)
                    if (status(url) != bcsFound)
                        return false;
                return true;
            });
            peak = form->Runner().PeakRows();
            // The asked page is still in progress after the other nine are done, so its worker is
            // the one waiting for the answer.
            EXPECT_EQ(status(asked), bcsChecking);
            captcha->findChild<QLineEdit *>("Edit1")->setText("42");
            captcha->findChild<QPushButton *>("Button2")->click();
        });
    };
    // Returns only when the run is over, so the locals captured by reference outlive their use and
    // the checks below read final results.
    m_form->Command("N16")->trigger();

    EXPECT_EQ(questions, 1);
    EXPECT_TRUE(overRunWindow);
    EXPECT_TRUE(othersDoneMeanwhile);
    EXPECT_EQ(peak, 3);
    EXPECT_TRUE(round.Passed());
    EXPECT_EQ(status(asked), bcsFound);
    // Nine plain pages and the asked one, whose index rule holds once the captcha is answered.
    EXPECT_EQ(m_form->Model().CountStatuses().found, 10);
    EXPECT_TRUE(m_messages.isEmpty()) << m_messages.join('\n').toStdString();
}

TEST_F(BackLinkRunPeers, UseProxySendsThePagesThroughTheCheckersProxyList)
{
    m_site.routeBody("/a.html", "text/html", QByteArray("<div>") + kPeerLink + "</div>");
    m_site.routeBody("/b.html", "text/html", "<p>none</p>");
    // Routed before the peer is made, which is given this address.
    m_site.routeBody("/probe", "text/plain", "probe");
    ProxyPeer peer(ProxyPeer::Http, m_site.url("/probe"));
    ASSERT_TRUE(peer.Ready()) << peer.Problem().toStdString();
    {
        // Lives only in this block: the window opened later gets the server from the list file in
        // the same folder, not from this object.
        TProxySwitcherList proxies(qx::BackLinkProxyListFile(m_list));
        ASSERT_NE(proxies.AddNewProxy("127.0.0.1", QString::number(peer.Port()), 0, ProxyPeer::kUser,
                                      ProxyPeer::kPass, true),
                  nullptr);
    }
    // tinyproxy adds a Via header to what it forwards, and a direct request has none. The count
    // covers all requests since the test began, so the direct run adds 0 and the proxied run
    // should bring each path to exactly 1.
    auto viaProxy = [&](const QString &path) {
        int n = 0;
        for (const auto &r : m_site.requests())
            n += r.path == path && !r.header("Via").isEmpty() ? 1 : 0;
        return n;
    };
    open();
    add({m_site.url("/a.html"), m_site.url("/b.html")});
    // Without the option the pages go direct.
    m_form->Command("N16")->trigger();
    EXPECT_EQ(viaProxy("/a.html") + viaProxy("/b.html"), 0);
    // Only /a.html holds the link; /b.html counts as missing.
    EXPECT_EQ(m_form->Model().CountStatuses().found, 1);

    // With it, both go through tinyproxy, and the settings item of the list is enabled.
    m_form->Command("N35")->setChecked(true);
    m_form->UpdateButtonState();
    EXPECT_TRUE(m_form->Command("N36")->isEnabled());
    // Resets the statuses of the first run. With them kept, the next check would find nothing to
    // do and no request would reach the proxy.
    m_form->Command("N28")->trigger();
    m_form->Command("N16")->trigger();
    EXPECT_EQ(viaProxy("/a.html"), 1);
    EXPECT_EQ(viaProxy("/b.html"), 1);
    // The same result as the direct run: the proxy changes the route, not the outcome.
    EXPECT_EQ(m_form->Model().CountStatuses().found, 1);
    EXPECT_EQ(m_form->Model().CountStatuses().missing, 1);
    EXPECT_TRUE(m_messages.isEmpty()) << m_messages.join('\n').toStdString();
}

} // namespace
