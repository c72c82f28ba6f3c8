/*
 * Shows the start page: the local HTML file at once, then the maker's page in its place if one is
 * to be fetched and arrives with code 200. The fetch runs in a worker, which posts the text back
 * to the window. Both pages go through showPage, which greys links to commands that cannot run;
 * clicks on the others are turned into actions by QuickStartLinkAction. These actions leave
 * through m_hooks, which the constructor fills with calls to the shell where the caller gave none.
 * Closing the window stops the fetch, and destroying it waits for the worker.
 */
#include "QuickStartForm.h"

#include "foundation/core/AtomicFile.h"
#include "foundation/core/DataFolder.h"
#include "foundation/helpers/InternetProbes.h"
#include "foundation/locale/LacaleAppObject.h"
#include "foundation/threads/BusyCursor.h"
#include "foundation/ui/locale/FormLanguage.h"
#include "shell/services/QuickStartLinks.h"
#include "shell/services/ServiceTypes.h"
#include "shell/services/ShellServices.h"
#include "shell/services/WebAddresses.h"
#include "settings/SettingsStore.h"
#include "web/captcha/Endpoints.h"
#include "web/http/HttpClass.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QPointer>
#include <QRegularExpression>
#include <QStyle>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

#include <mutex>

// The maker's welcome page, fetched in the background; shown only while the page window exists.
class TWelcomePageFetch : public TThreadObject {
public:
    TWelcomePageFetch(TQuickStartForm *form, QString address, std::function<void(const QString &)> done)
        : TThreadObject(form), m_form(form), m_address(std::move(address)), m_done(std::move(done))
    {
    }
    ~TWelcomePageFetch() override
    {
        // The worker uses m_lock and m_client, so it has to be stopped and finished before these
        // members are destroyed.
        Stop(true);
        WaitFor();
    }
    void Stop(bool normal) override
    {
        {
            // DoActionDataList must take the same lock to clear m_client, so the client can't be
            // destroyed while it is being stopped here.
            std::lock_guard<std::mutex> lock(m_lock);
            if (m_client)
                m_client->Stop();
        }
        TThreadObject::Stop(normal);
    }

protected:
    void DoActionDataList() override
    {
        THttpClass client;
        client.GetFavIcon = false;
        client.fGetTitle = false;
        client.SetMaxBodySize(4 << 20);
        {
            std::lock_guard<std::mutex> lock(m_lock);
            m_client = &client;
        }
        const bool ok = Running() && client.HttpQuery(m_address, QStringLiteral("GET"), false) &&
                        client.GetHttpCode() == 200 && Running();
        {
            std::lock_guard<std::mutex> lock(m_lock);
            m_client = nullptr;
        }
        if (!ok)
            return;
        const QString html = client.Data;
        QPointer<TQuickStartForm> form = m_form;
        // The posted function may run after this method has returned, so it captures copies and
        // touches neither client nor this.
        DoPost([form, html, done = m_done] {
            if (form && done)
                done(html);
        });
    }

private:
    QPointer<TQuickStartForm> m_form;
    QString m_address;
    std::function<void(const QString &)> m_done;
    std::mutex m_lock;
    THttpClass *m_client = nullptr;
};

TQuickStartForm::TQuickStartForm(QWidget *parent, THooks hooks, const QString &root, const QString &languageSuffix,
                                 const QString &makerSite)
    : TServiceWindow(parent), m_hooks(std::move(hooks)), m_root(root.isEmpty() ? qx::DataRoot() : root),
      m_suffix(languageSuffix), m_makerSite(makerSite)
{
    // Only a null suffix is replaced. An empty one passed on purpose stays, and so does an empty
    // maker site, which GetWelcomePage takes as offline.
    if (m_suffix.isNull())
        m_suffix = ::LacaleAppObject() ? ::LacaleAppObject()->GetLanguagePriffex() : QString();
    if (m_makerSite.isNull())
        m_makerSite = qx::EndpointAddress(QLatin1String(qx::kMakerSiteEndpoint), QString());
    // The defaults must be in place before GetWelcomePage and showLocal below, which lead to hook
    // calls that are not tested first.
    if (!m_hooks.online)
        m_hooks.online = [] { return qx::CheckInternetConnection(); };
    if (!m_hooks.openService)
        m_hooks.openService = [](int type) {
            if (auto *shell = qx::TShellServices::Instance())
                shell->OpenService(type);
        };
    if (!m_hooks.runItem)
        m_hooks.runItem = [](const QString &item) {
            if (auto *shell = qx::TShellServices::Instance())
                (void)shell->RunMenuCommand(item);
        };
    if (!m_hooks.itemAvailable)
        m_hooks.itemAvailable = [](const QString &item) {
            // With no shell to ask, an item counts as available and its link stays a link.
            const auto *shell = qx::TShellServices::Instance();
            return !shell || shell->MenuCommandAvailable(item);
        };
    if (!m_hooks.openAddress)
        m_hooks.openAddress = [](const QString &address) {
            if (auto *shell = qx::TShellServices::Instance())
                shell->GoToWebPage(address);
        };

    setObjectName(QStringLiteral("TQuickStartForm"));
    setWindowTitle(QStringLiteral("Быстрый старт"));
    setWindowIcon(style()->standardIcon(QStyle::SP_FileDialogInfoView));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    WebBrowser1 = new QTextBrowser(this);
    WebBrowser1->setObjectName(QStringLiteral("WebBrowser1"));
    WebBrowser1->setOpenLinks(false);
    WebBrowser1->setOpenExternalLinks(false);
    layout->addWidget(WebBrowser1);
    connect(WebBrowser1, &QTextBrowser::anchorClicked, this, [this](const QUrl &url) {
        (void)WebBrowser1BeforeNavigate2(url.toString());
    });
    LoadFormLanguage(this);

    // FormCreate: the local page at once; the maker's page replaces it when it arrives.
    const QString page = GetWelcomePage();
    showLocal();
    // This address stands for the local page, which showLocal has just dealt with, so nothing is
    // fetched.
    if (page != u"klink:welcome") {
        // self turns null when the window is destroyed, and FClosing drops a page that arrives
        // between closing and destruction.
        QPointer<TQuickStartForm> self(this);
        m_fetch = qx::MakeWorker<TWelcomePageFetch>(this, page, [self, page](const QString &html) {
            if (self && !self->FClosing)
                self->showOnline(page, html);
        });
        m_fetch->ProcessAction();
    }
}

TQuickStartForm::~TQuickStartForm() { m_fetch.reset(); }

int TQuickStartForm::ServiceType() const { return qx::kServiceQuickStart; }

// The connection is probed only if a maker site is set, so an empty address costs no probe.
// Without a settings store, hide is false.
QString TQuickStartForm::GetWelcomePage() const
{
    const auto *store = qx::TSettingsStore::Instance();
    const bool hide = store && store->Bool(QStringLiteral("GeneralSittingPage"), QStringLiteral("HideVitrinaLinks"));
    const bool online = !m_makerSite.trimmed().isEmpty() && m_hooks.online();
    return qx::GetWelcomePage(online, m_suffix, hide, m_makerSite);
}

void TQuickStartForm::showLocal()
{
    const QString path = qx::LocalWelcomePage(m_root, m_suffix);
    QString html;
    if (QFileInfo::exists(path) && qx::ReadTextFile(path, html)) {
        showPage(html);
        m_shown = path;
    } else {
        // No local page: what the address is, as a browser's error page would say.
        WebBrowser1->setPlainText(QStringLiteral("klink:welcome"));
        m_shown = QStringLiteral("klink:welcome");
    }
}

void TQuickStartForm::showOnline(const QString &address, const QString &html)
{
    showPage(html);
    m_shown = address;
}

void TQuickStartForm::showPage(const QString &html)
{
    // A link to a command that cannot run (a page whose address is not set) is grey text, as its menu
    // item is: a link would only say that nothing opens.
    static const QRegularExpression anchor(QStringLiteral("<a\\s[^>]*href\\s*=\\s*[\"']([^\"']*)[\"'][^>]*>(.*?)</a\\s*>"),
                                           QRegularExpression::CaseInsensitiveOption |
                                               QRegularExpression::DotMatchesEverythingOption);
    QString shown;
    qsizetype from = 0;
    for (QRegularExpressionMatchIterator it = anchor.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const qx::TQuickStartLink link = qx::QuickStartLinkAction(m.captured(1));
        // from is not moved for a link that stays, so its markup is copied unchanged with the next
        // piece. If the text is x, a dead link B, then y, x is copied, B is wrapped in grey and
        // from moves past the link, leaving y for the last copy.
        if (link.kind != qx::TQuickStartLink::RunItem || m_hooks.itemAvailable(link.item))
            continue;
        shown += QStringView(html).mid(from, m.capturedStart() - from);
        shown += QStringLiteral("<span style=\"color:#808080\">") + m.captured(2) + QStringLiteral("</span>");
        from = m.capturedEnd();
    }
    shown += QStringView(html).mid(from);
    WebBrowser1->setHtml(shown);
}

// Returns true if the address led to an action, false if nothing was done; the anchorClicked
// handler ignores the result.
bool TQuickStartForm::WebBrowser1BeforeNavigate2(const QString &address)
{
    const qx::TQuickStartLink link = qx::QuickStartLinkAction(address);
    switch (link.kind) {
    case qx::TQuickStartLink::LocalWelcome:
        // Without the file the page on view is kept, instead of being replaced by the bare address
        // that showLocal would print.
        if (!QFileInfo::exists(qx::LocalWelcomePage(m_root, m_suffix)))
            return false;
        showLocal();
        return true;
    case qx::TQuickStartLink::OpenService:
        m_hooks.openService(link.type);
        return true;
    case qx::TQuickStartLink::RunItem:
        m_hooks.runItem(link.item);
        return true;
    case qx::TQuickStartLink::OpenAddress: {
        // The braces of this case keep the jump to the Browse label from passing over the
        // construction of busy, and end its life once openAddress returns.
        qx::BusyCursor busy;
        m_hooks.openAddress(link.address);
        return true;
    }
    case qx::TQuickStartLink::Browse:
        break;
    }
    // The page shows no outside site itself: web addresses go to the desktop's browser.
    if (qx::IsOpenableWebAddress(address)) {
        m_hooks.openAddress(address);
        return true;
    }
    return false;
}

void TQuickStartForm::closeEvent(QCloseEvent *event)
{
    // Set before the stop, since a page already posted can still be delivered and its callback
    // tests this flag. The wait for the worker is left to the destructor.
    FClosing = true;
    if (m_fetch)
        m_fetch->Stop(true);
    TServiceWindow::closeEvent(event);
}

void qx::RegisterQuickStartWindow()
{
    RegisterServiceFactory(kServiceQuickStart, [] { return new TQuickStartForm; });
}
