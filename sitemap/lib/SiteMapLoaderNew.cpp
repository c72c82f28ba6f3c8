/*
 * Fills the sitemap window at start-up from a worker thread: the sections first, then the
 * projects, then their rows with decoded icons, and last the proxy list. The worker touches the
 * window only through steps run in the GUI thread, waiting for those whose result it needs and
 * posting the rows and the status. A stop is noticed between the stages and inside the loops, and
 * the end of the bulk update is sent on that way out too. Status text and percentage are shared by
 * both threads under m_statusLock.
 */
#include "SiteMapLoaderNew.h"

#include "SiteMapWindowModel.h"

#include "shell/services/ShellServices.h"
#include "web/proxy/ProxySwitcher.h"

#include <QBuffer>
#include <QImageReader>

namespace {

qx::TLoadStatusSink *StatusStrip()
{
    qx::TShellServices *shell = qx::TShellServices::Instance();
    return shell ? shell->LoadStatus() : nullptr;
}

} // namespace

TSiteMapLoaderNew::TSiteMapLoaderNew(QObject *window, TSiteMapLoaderHost *host, TProxySwitcherList *proxies,
                                     TSiteMapItemsNew *projects, TSiteMapNewSections *sections)
    : TThreadObject(window), m_host(host), m_proxies(proxies), m_projects(projects), m_sections(sections)
{
}

QImage TSiteMapLoaderNew::DecodeIcon(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return {};
    QBuffer buffer;
    buffer.setData(bytes);
    if (!buffer.open(QIODevice::ReadOnly))
        return {};
    QImageReader reader(&buffer);
    QImage image = reader.read();
    if (image.isNull())
        return {};
    // The aspect ratio is kept, so the result can be smaller than 16x16 on one side: a 32x16
    // picture becomes 16x8.
    return image.width() == 16 && image.height() == 16
               ? image
               : image.scaled(16, 16, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

void TSiteMapLoaderNew::ShowStatus(const QString &text, int percent)
{
    {
        std::lock_guard g(m_statusLock);
        m_status = text;
        m_percent = percent;
    }
    FProgress = percent;
    // One pending status step at a time: a long list does not flood the GUI thread.
    if (!m_statusPosted.exchange(true))
        DoPost([this] { DoURLStatus(); });
}

void TSiteMapLoaderNew::DoURLStatus()
{
    QString text;
    int percent;
    {
        std::lock_guard g(m_statusLock);
        text = m_status;
        percent = m_percent;
        // Cleared under the same lock as the read. A status stored before it is shown by this
        // step, one stored after it finds the flag down and posts a step of its own, so the last
        // status is not lost.
        m_statusPosted = false;
    }
    if (qx::TLoadStatusSink *strip = StatusStrip())
        strip->Progress(text, percent);
}

bool TSiteMapLoaderNew::OnLoadProxy(int percent)
{
    if (!Running())
        return false;
    ShowStatus(qx::str::smw_load_proxy, percent);
    return true;
}

void TSiteMapLoaderNew::PrepereToAction()
{
    if (qx::TLoadStatusSink *strip = StatusStrip())
        strip->Begin(qx::str::smw_load_prepare, 100, [this] { StopClicked(nullptr); });
    m_host->LoaderPrepare();
}

void TSiteMapLoaderNew::DoActionDataList()
{
    // Whatever ends the work (a stop, an exception), the window's bulk update is closed.
    struct TEnd {
        TSiteMapLoaderNew *self;
        ~TEnd()
        {
            // An exception leaving a destructor would end the program, above all while another one
            // is already unwinding the stack.
            try {
                const bool running = self->Running();
                self->DoSynchronize([self = self, running] { self->m_host->TreeUpdateEnd(running); });
            } catch (...) {
            }
        }
    };
    DoSynchronize([this] { m_host->LoaderBeginUpdate(); });
    // Made after LoaderBeginUpdate has returned, so an end is sent only for an update that was
    // begun.
    TEnd end{this};
    // The archive library of the Windows program needs no loading here.
    if (!Running())
        return;
    ShowStatus(qx::str::smw_load_sections, 33);
    m_sections->LoadList();
    if (!Running())
        return;
    DoSynchronize([this] { m_host->CreateSectionsList(); });
    if (!Running())
        return;
    ShowStatus(qx::str::smw_load_sites, 67);
    // Projects go in the GUI thread (each waits for its jobs, serving the GUI thread's steps).
    DoSynchronize([this] { m_projects->Clear(); });
    // The status changes with its percentage only: one step for each, not one for each project.
    int shown = -1;
    const auto progress = [this, &shown](int number, int count) {
        const int percent = int(GetPosX(number, count));
        if (percent != shown)
            ShowStatus(qx::str::smw_load_sites, shown = percent);
    };
    m_skipped = m_projects->LoadAll([this, &progress](int number, int count) {
        if (!Running())
            return false;
        progress(number, count);
        return true;
    });
    if (!Running())
        return;
    const int count = m_projects->GetCount();
    QList<TSiteMapLoaderHost::TRow> batch;
    for (int i = 0; i < count && Running(); ++i) {
        TSiteMapItemNew *site = m_projects->GetURL(i);
        batch.push_back({DecodeIcon(site->Favicon), site});
        // The second condition sends the short last batch: 600 projects go as 256, 256 and 88
        // rows. The rows carry bare pointers to the projects, which must still exist when the
        // posted step runs.
        if (batch.size() >= kRowBatch || i + 1 == count) {
            DoPost([this, rows = std::move(batch)] { m_host->AddSiteRows(rows); });
            batch.clear();
            progress(i + 1, count);
        }
    }
    if (!Running())
        return;
    m_proxies->LoadProxyList([this](void *, int percent) { return OnLoadProxy(percent); });
    ShowStatus(qx::str::smw_load_done, 100);
}

void TSiteMapLoaderNew::FinishedAction()
{
    if (qx::TLoadStatusSink *strip = StatusStrip())
        strip->End(QStringLiteral("..."));
    m_host->LoaderFinished(ResultText(), m_skipped);
}
