/*
 * Runs one unattended measuring pass over the stored sites and columns on a worker thread, showing
 * progress in a view and telling a companion link when the run is over. The service object reads
 * the options, builds the worker and starts it at most once. The worker locks the monitor folder,
 * loads the lists, measures site by site, frees everything and then writes the day of the run. A
 * stop may come at any step: loops and steps test Running(), and the waits and network objects are
 * interrupted directly. The worker's end step leads to EndRun, which closes the view and passes
 * the result on.
 */
#include "PassiveAppServises.h"
#include "PassiveStrings.h"

#include "foundation/core/DataFolder.h"
#include "foundation/helpers/TextFormats.h"
#include "foundation/ini/IniFile.h"
#include "foundation/locale/FixedWords.h"
#include "foundation/sitelist/SiteListFiles.h"
#include "foundation/threads/UnsharedCopy.h"
#include "sitemonitor/model/ColumnListElements.h"
#include "sitemonitor/model/MonitorFiles.h"
#include "sitemonitor/model/URLListElements.h"
#include "web/http/HttpClass.h"
#include "web/params/ValParameterClass.h"
#include "web/proxy/ProxySwitcher.h"

#include <chrono>
#include <stdexcept>

namespace {
TPassiveAppServises *g_services = nullptr;
} // namespace

// ------------------------------------------------------------------------------------------ worker

TAppScanerData::TAppScanerData(TPassiveAppServises *services, const qx::PassiveSetup &setup,
                               const qx::PassiveOptions &options, QObject *ownerForm)
    : TThreadObject(ownerForm), m_services(services), m_setup(setup), m_options(options),
      m_settings(qx::ScanSettings::FromStore())
{
    SetRunKind(qx::RunKind::Scan);
    // Hidden columns are measured too in a passive run.
    m_settings.skipHidden = false;
}

TAppScanerData::~TAppScanerData() = default;

// Called from another thread than the one doing the work. The base Stop comes before the
// notification, and the notification is made under m_waitLock, so pause() cannot test Running()
// before the stop and then fall asleep after the wake-up has gone by.
void TAppScanerData::Stop(bool normal)
{
    m_measurer.Stop();
    {
        // The worker creates m_proxies and moves it out under this same lock, so the object cannot
        // be freed while its Stop() runs.
        std::lock_guard guard(m_proxiesLock);
        if (m_proxies)
            m_proxies->Stop();
    }
    TThreadObject::Stop(normal);
    std::lock_guard guard(m_waitLock);
    m_wake.notify_all();
}

// Returns false when the run was stopped before or during the wait. Zero or negative ms skips the
// wait and only reports the state; the predicate keeps a spurious wake-up from ending the wait
// early.
bool TAppScanerData::pause(int ms)
{
    if (ms > 0) {
        std::unique_lock lock(m_waitLock);
        m_wake.wait_for(lock, std::chrono::milliseconds(ms), [this] { return !Running(); });
    }
    return Running();
}

void TAppScanerData::ShowProgress1(const QString &text, int64_t total, int64_t position)
{
    const int percent = int(GetPosX(position, total));
    DoPost([this, text = qx::UnsharedCopy(text), percent] {
        if (m_services && m_services->m_setup.view)
            m_services->m_setup.view->ShowProgress1(text, percent);
    });
}

void TAppScanerData::ShowProgress2(const QString &text, int64_t total, int64_t position)
{
    const int percent = int(GetPosX(position, total));
    DoPost([this, text = qx::UnsharedCopy(text), percent] {
        if (m_services && m_services->m_setup.view)
            m_services->m_setup.view->ShowProgress2(text, percent);
    });
}

void TAppScanerData::AddTraff(int64_t bytes)
{
    // The count of the request in progress is cleared as its bytes go into the total, so the two
    // together do not count them twice.
    m_received = 0;
    m_traffic.fetch_add(bytes);
}

void TAppScanerData::PrepereToAction()
{
    if (!m_services || !m_services->m_setup.view)
        return;
    qx::PassiveView *view = m_services->m_setup.view;
    const QString wait = qx::str::pv_wait;
    view->ShowProgress1(wait, 0);
    view->ShowProgress2(wait, 0);
    // The bound function holds this worker's pointer; EndRun replaces it with an empty one.
    view->BindCancel([this] { StopClicked(nullptr); });
}

void TAppScanerData::FinishedAction()
{
    if (m_services)
        m_services->EndRun(ResultText());
}

void TAppScanerData::DoActionDataList()
{
    // Frees the lists on an early return or an exception too. After the explicit call further down
    // it finds null pointers and does nothing.
    struct Free {
        TAppScanerData *self;
        ~Free() { self->freeLists(); }
    } free{this};
    if (!pause(m_setup.startPauseMs))
        return;
    MakeInitializeData();
    if (Running())
        InitParamsMonitorApp();
    if (Running())
        ProcessParamsMonitorApp();
    // Freed before the day is written, so the sites are gone and the folder lock is released by
    // the time the run is recorded. A stopped run, or one that threw, leaves the recorded day as
    // it was.
    freeLists();
    if (Running())
        WriteFinalTime();
}

void TAppScanerData::freeLists()
{
    // Sites save themselves when they go; each was saved after its last value already.
    m_sites.reset();
    m_columns.reset();
    std::unique_ptr<TProxySwitcherList> proxies;
    {
        // Only the move is done under the lock; the list is destroyed outside it, so a concurrent
        // Stop() does not wait for the destructor.
        std::lock_guard guard(m_proxiesLock);
        proxies = std::move(m_proxies);
    }
    proxies.reset();
    // Released last, because a modified site still writes its files while it is being destroyed.
    m_folderLock.reset();
}

void TAppScanerData::MakeInitializeData()
{
    // The options were read when the run was made; the run shows that it begins.
    const QString text = qx::str::pv_init;
    ShowProgress1(text, 100, 0);
    ShowProgress2(text, 100, 0);
}

void TAppScanerData::InitParamsMonitorApp()
{
    // A disabled run leaves the lists null, which ProcessParamsMonitorApp takes as nothing to
    // measure.
    if (!Running() || !m_options.Enabled)
        return;
    const QString folder = m_setup.monitorFolder.isEmpty() ? qx::MonitorFolder() : m_setup.monitorFolder;
    QString error;
    // Taken before any list is opened, and held in a member until freeLists(), so it covers
    // loading, measuring and saving.
    m_folderLock = qx::MonitorFolderLock::Acquire(folder, &error);
    if (!m_folderLock)
        throw std::runtime_error(error.toStdString());
    m_columns = std::make_unique<TColumnListElements>(folder, m_setup.languageSuffix);
    m_sites = std::make_unique<TURLListElements>(folder, m_setup.languageSuffix, nullptr);
    {
        std::lock_guard guard(m_proxiesLock);
        m_proxies = std::make_unique<TProxySwitcherList>(m_setup.proxyFile.isEmpty()
                                                             ? qx::DataPath(QStringLiteral("projects/list/fm_l_hismon_px.ini"))
                                                             : m_setup.proxyFile);
    }
    ShowProgress1(qx::str::pv_init_monitor, 100, 50);
    ShowProgress2(qx::str::pv_build_list, 100, 0);

    // The marks for the companion program live in the index files only; a missing mark means "use".
    auto entries = [](TIniFile &ini) {
        // An index that failed to load ends the run with its file name and reason, instead of
        // passing for an empty list.
        if (!ini.LoadError().isEmpty())
            throw std::runtime_error((ini.FileName() + QStringLiteral(": ") + ini.LoadError()).toStdString());
        return ini.ReadSections();
    };
    const QString useMark = QStringLiteral("UseInMonitorApp");
    TIniFile &columnIndex = m_columns->IndexFile();
    const QStringList columnIds = entries(columnIndex);
    for (int i = 0; i < columnIds.size(); ++i) {
        // Returning here leaves a partly filled list; the caller tests Running() before measuring
        // and frees it.
        if (!Running())
            return;
        ShowProgress2(qx::str::pv_load_columns, columnIds.size(), i + 1);
        const QString &id = columnIds[i];
        if (id.isEmpty() || id.compare(QLatin1String(qx::kColumnMarkerSection), Qt::CaseInsensitive) == 0 ||
            !qx::IsListItemId(id))
            continue;
        // With UseAllParamsList set the mark is not read at all.
        if (!m_options.UseAllParamsList && !columnIndex.ReadBool(id, useMark, true))
            continue;
        auto *column = new TColumnListElement(m_columns.get(), id);
        column->LoadElement();
        m_columns->AddItem(column);
        // Cleared after loading, so that reading a column does not count as changing it.
        column->FModified = false;
    }

    ShowProgress2(qx::str::pv_build_list, 100, 0);
    QStringList siteIds;
    {
        // The index lock is held just for copying the ids, not for the loading of the sites, which
        // takes far longer.
        const auto indexLock = m_sites->LockIndex();
        siteIds = entries(m_sites->IndexFile());
    }
    for (int j = 0; j < siteIds.size(); ++j) {
        if (!Running())
            return;
        ShowProgress2(qx::str::pv_load_sites, siteIds.size(), j + 1);
        const QString &id = siteIds[j];
        if (id.isEmpty() || !qx::IsListItemId(id))
            continue;
        bool use = true;
        if (!m_options.UseAllUrlList) {
            const auto indexLock = m_sites->LockIndex();
            use = m_sites->IndexFile().ReadBool(id, useMark, true);
        }
        if (!use)
            continue;
        // The site's history table is opened (or made) here; one that cannot be opened ends the run.
        TURLListElement *site = m_sites->AddURL(QString(), id, false);
        // AddURL was given an empty address; the real one is read here.
        site->LoadData();
        // The destructor saves modified sites, so without this each loaded site would be rewritten
        // even if nothing was measured.
        site->SetModified(false);
    }

    // Returning Running() from the callback passes a stop on to the loader.
    m_proxies->LoadProxyList([this](void *, int percent) {
        if (Running())
            ShowProgress2(qx::str::pv_load_proxies, 100, percent);
        return Running();
    });
}

void TAppScanerData::ProcessParamsMonitorApp()
{
    if (!m_sites || !m_columns || m_sites->GetCount() == 0 || m_columns->GetCount() == 0 || !Running())
        return;
    qx::ColumnMeasurer measurer(m_settings, m_proxies.get(), true);
    measurer.onTraffic = [this](int64_t bytes) { AddTraff(bytes); };
    measurer.onEvent = OnEvent;
    THttpClass *client = measurer.Fetcher().HttpData();
    client->OnBeginQuery = [this](THttpClass *, const QString &) { m_received = 0; };
    // The value is assigned, not added: reports of 1000 and then 2500 bytes leave 2500, the count
    // of the current request.
    client->OnStatus = [this](THttpClass *, const QString &, int64_t received) { m_received = received; };
    // Lets Stop() reach this local measurer. The holder is declared after it and so is destroyed
    // first, before the measurer goes.
    const auto held = m_measurer.Hold(&measurer);
    // A stop that came before Hold() found no measurer to interrupt, so it is passed on here.
    if (!Running())
        measurer.Stop();

    // Read once, so values measured after midnight still carry the date on which measuring began.
    const QDate day = qx::Today();
    const QString today = qx::DateToStr(day);
    // Once a complete run has written today, later runs on the same day measure nothing.
    const bool measure = m_options.LActionData != day;
    const int siteCount = m_sites->GetCount();
    const int columnCount = m_columns->GetCount();
    for (int k = 0; k < siteCount && Running(); ++k) {
        TURLListElement *site = m_sites->GetURL(k);
        ShowProgress1(site->URL(), siteCount, k + 1);
        measurer.SetSite(site);
        for (int j = 0; j < columnCount && Running(); ++j) {
            TColumnListElement *column = m_columns->GetColumn_2(j);
            ShowProgress2(qx::str::pv_value.Text().arg(column->Title()), columnCount, j + 1);
            // The loops still walk through every site and column, so the progress moves even when
            // nothing is measured.
            if (!measure)
                continue;
            // Saving follows each stored value, so a later stop or failure does not lose it: three
            // stored columns mean three saves of the site. A failed save throws, which ends the
            // run before its day is written.
            if (measurer.Measure(site, column, today) == qx::ColumnMeasurer::Outcome::Stored) {
                QString error;
                if (!site->SaveData(&error))
                    throw std::runtime_error(error.toStdString());
            }
        }
    }
    if (!Running())
        return;
    ShowProgress1(qx::str::pv_done, 100, 100);
    ShowProgress2(qx::str::pv_done, 100, 100);
}

void TAppScanerData::WriteFinalTime()
{
    QString error;
    if (!m_setup.store->WriteLastRun(qx::Today(), &error))
        throw std::runtime_error(error.toStdString());
}

// ------------------------------------------------------------------------------------------ services

TPassiveAppServises::TPassiveAppServises(qx::PassiveSetup setup) : m_setup(std::move(setup))
{
    if (!m_setup.store)
        m_setup.store = std::make_shared<qx::MonitorIniStore>();
    // A link given by the caller stays the caller's; only one made here is owned, through
    // m_ownLink.
    if (!m_setup.link) {
        qx::TCompanionTimings timings;
        timings.sendMs = 300;
        m_ownLink = std::make_unique<qx::ProgramPassiveLink>(timings);
        m_setup.link = m_ownLink.get();
    }
    // Read before the worker is made, since the worker is built from these options.
    m_options = m_setup.store->Read();
    m_worker = qx::MakeWorker<TAppScanerData>(this, m_setup, m_options);
    g_services = this;
}

TPassiveAppServises::~TPassiveAppServises()
{
    if (g_services == this)
        g_services = nullptr;
    if (!m_worker)
        return;
    m_worker->Detach();
    m_worker->Stop(true);
    // The wait is bounded. When it runs out, ownership is released, because destroying m_worker
    // would delete an object whose thread is still running.
    if (!m_worker->WaitFor(DestroyWaitMs)) {
        // Still saving: the worker frees itself when it ends; the program drains it before it exits.
        TAppScanerData *worker = m_worker.release();
        worker->SetFreeOnTerminate(true);
    }
}

TPassiveAppServises *TPassiveAppServises::Instance()
{
    return g_services;
}

qx::PassiveLink &TPassiveAppServises::link()
{
    return *m_setup.link;
}

void TPassiveAppServises::StartAction()
{
    if (!m_worker) {
        EndRun(qx::str::pv_no_worker);
        return;
    }
    // Further calls do nothing, even after the run has ended.
    if (!m_started) {
        m_started = true;
        m_worker->ProcessAction();
    }
}

void TPassiveAppServises::Stop()
{
    // For a run under way this only asks for the stop; the worker's end step then calls EndRun.
    if (m_worker && m_started && !m_ended && !m_worker->Ended()) {
        m_worker->Stop(true);
        if (!m_worker->JobStarted()) {
            // A job stopped before it began never reaches its end step. Its thread ends at once (a job
            // that began after all ends at its first test of the stop, its end step served here), and
            // the run ends with it.
            m_worker->WaitFor();
            // The end step may have been served during the wait; the test keeps the run from being
            // ended twice.
            if (!m_ended)
                EndRun(m_worker->ResultText());
        }
        return;
    }
    // Reached when the run never started or is already over. The final word and the kept result go
    // to the link, again if EndRun has sent them before.
    if (m_setup.view && m_setup.view->Shown())
        m_setup.view->CloseForm();
    link().Send(QString::fromLatin1(qx::words::kAppFinalMonitor));
    m_ended = true;
    link().RunFinished(m_lastResult);
}

void TPassiveAppServises::EndRun(const QString &resultText)
{
    // Set before the view is closed, so a Stop() called during the closing takes the path for an
    // ended run.
    m_ended = true;
    m_lastResult = resultText;
    if (qx::PassiveView *view = m_setup.view) {
        const QString done = qx::str::pv_finished;
        view->ShowProgress1(done, 100);
        view->ShowProgress2(done, 100);
        view->BindCancel({});
        if (view->Shown())
            view->CloseForm();
    }
    link().Send(QString::fromLatin1(qx::words::kAppFinalMonitor));
    // Any result text, such as the one for a missing worker, turns the automatic exit off. This is
    // done before RunFinished, so whoever handles that call already sees the changed option.
    if (!resultText.isEmpty())
        m_options.AutoExitOnContinue = false;
    link().RunFinished(resultText);
}
