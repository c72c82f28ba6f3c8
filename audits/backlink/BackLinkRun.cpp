/*
 * Runs a back-link check over many pages on the thread runner. The action queues the pages still
 * unchecked and gives the runner two hooks: one decides whether a queued page is still due, the
 * other builds a worker for a row. Each worker copies the run's parameters into a scanner of its
 * own and, per DoProcess call, hands it the row's current page. Results are written into the page
 * objects, while the runner's signals are passed on to the action's listeners. The queue,
 * parameters and factory belong to the action and must outlive the runner.
 */
#include "BackLinkRun.h"

#include "foundation/threads/MultiThreadItem.h"
#include "foundation/threads/ThreadsListAction.h"
#include "web/captcha/EngineCaptchaWaiter.h"
#include "web/http/HttpClass.h"
#include "web/params/ValParameterClass.h"
#include "web/proxy/ProxySwitcher.h"

#include <stdexcept>

qx::BackLinkRunParams qx::BackLinkRunParams::FromStore(const TSettingsStore &store)
{
    BackLinkRunParams p;
    p.mimeTypes = store.GetMimeTypesList();
    p.timeOut = store.Value(qx::SettingId::ConnectData_TimeOut);
    store.GetYandexApiKeyInfo(p.xmlApi);
    return p;
}

TBackLinkCheckThreadObject::TBackLinkCheckThreadObject(TMultiThreadItem *row, const qx::BackLinkRunParams &params)
    : TMultiThreadObject(row)
    , m_scanner(std::make_unique<TBackLinkCheckScaner>(params.proxyList))
{
    SetRunKind(qx::RunKind::BackLinkCheck);
    TBackLinkCheckScaner &s = *m_scanner;
    s.FLinkText = params.linkText.trimmed();
    s.FIgnoreBreaks = params.ignoreBreaks;
    s.FSendAsUtf8 = params.sendAsUtf8;
    s.FDoEncoded = params.doEncoded;
    s.FUseProxy = params.useProxy;
    s.Http().MimeTypes = params.mimeTypes;
    bool isNumber = false;
    const int timeOut = params.timeOut.trimmed().toInt(&isNumber);
    // Text that is not a whole number leaves both time-outs at their earlier values, 30000 ms in
    // the scanner; " 15000 " is trimmed and sets both to 15000.
    if (isNumber) {
        s.Http().SetTimeout(timeOut);
        s.FTimeoutMs = timeOut;
    }
    (void)s.Params().SetxmlApiYandex(params.xmlApi); // the answer is the account's abort flag
    if (TEngineCaptchaWaiter *waiter = s.Params().CaptchaWaiter()) {
        waiter->Interactive = params.interactiveCaptcha;
        waiter->OwnerThread = this;
    }
    // The callbacks may hold a bare this because the worker owns the scanner, which is destroyed
    // with it.
    s.FOnStatus = [this](const QString &text) { OnStatusPage(text); };
    s.FOnTraffic = [this](int64_t position) { OnAddTrafic(position); };
    s.FOnBeginQuery = [this] { OnBeginQuery(); };
}

TBackLinkCheckThreadObject::~TBackLinkCheckThreadObject() = default;

void TBackLinkCheckThreadObject::Stop(bool normal)
{
    m_scanner->Stop();
    TMultiThreadObject::Stop(normal);
}

void TBackLinkCheckThreadObject::DoProcess()
{
    // The cast relies on the queue holding nothing but TBackLinkCheckListItem pointers, as the
    // action's constructor fills it.
    auto *page = static_cast<TBackLinkCheckListItem *>(FRow->CurrentItem.load());
    if (!page)
        return;
    FPageText = page->Url();
    OnStatusPage(QString());
    m_scanner->DoCheck(page);
}

TCheckLinkSetOnUrlAction::TCheckLinkSetOnUrlAction(const std::vector<TBackLinkCheckListItem *> &pages, int maxThreads,
                                                   const qx::BackLinkRunParams &params, QObject *parent)
    : QObject(parent)
    , m_params(params)
{
    for (TBackLinkCheckListItem *page : pages)
        if (page && page->CheckStatus() == bcsNotChecked)
            m_queue.Add(page);
    if (m_queue.Count() == 0)
        throw std::runtime_error("No pages for scaning..");
    m_factory = [](TMultiThreadItem *row, const qx::BackLinkRunParams &p) -> TMultiThreadObject * {
        return new TBackLinkCheckThreadObject(row, p);
    };
    // A thread limit of zero or less still gives one worker.
    m_runner = std::make_unique<TThreadsListAction>(&m_queue, std::max(1, maxThreads), static_cast<TObject *>(params.proxyList), nullptr);
    // A page checked in the meantime (by another run or a reset) is passed over.
    m_runner->OnCheckValidData = [](void *item) {
        return static_cast<TBackLinkCheckListItem *>(item)->CheckStatus() == bcsNotChecked;
    };
    // m_factory is read when a worker is needed, not now, so a factory set after construction
    // takes effect for the workers made from then on.
    m_runner->OnCreateThread = [this](TMultiThreadObject *&worker, TMultiThreadItem *row) {
        worker = m_factory ? m_factory(row, m_params) : nullptr;
    };
    connect(m_runner.get(), &TThreadsListAction::RunFinished, this, &TCheckLinkSetOnUrlAction::RunFinished);
    connect(m_runner.get(), &TThreadsListAction::RowsChanged, this, &TCheckLinkSetOnUrlAction::RowsChanged);
}

TCheckLinkSetOnUrlAction::~TCheckLinkSetOnUrlAction()
{
    // The runner goes first, while the queue it points to and the members its hooks read are still
    // alive.
    m_runner.reset();
}

void TCheckLinkSetOnUrlAction::Start()
{
    m_runner->Start();
}

void TCheckLinkSetOnUrlAction::Abort()
{
    m_runner->Abort();
}

bool TCheckLinkSetOnUrlAction::Finished() const
{
    return m_runner->CloseAllowed();
}
