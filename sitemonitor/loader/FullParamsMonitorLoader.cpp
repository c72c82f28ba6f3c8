/*
 * Loads the monitor in a fixed order on the loader's thread: sections, columns, sites, proxies,
 * then the update dates when a list for them was given. Job drives DoLoadingDataList, which fills
 * the lists and hands window work to the GUI thread through main. A stop request clears m_running,
 * which the stages and entry loops test between steps, so a load ends at the next test. Errors
 * travel as exceptions up to Job, which turns them into the result text for FinishedLoad. m_lock
 * guards the result and the two lists of problem entries.
 */
#include "FullParamsMonitorLoader.h"

#include "DefaultColumns.h"
#include "MonitorStrings.h"
#include "foundation/core/DelphiFormat.h"
#include "foundation/errlog/AppGlobalExceptionLog.h"
#include "foundation/ini/IniFile.h"
#include "foundation/sitelist/SiteListFiles.h"
#include "sitemonitor/model/ColumnListElements.h"
#include "sitemonitor/model/MonitorFiles.h"
#include "sitemonitor/model/URLListElements.h"
#include "web/proxy/ProxySwitcher.h"
#include "web/updates/EngineUpdatesList.h"

#include <QFileInfo>
#include <cmath>

TFullParamsMonitorLoader::TFullParamsMonitorLoader(qx::MonitorLoaderView *view, qx::MonitorSections *sections,
                                                   TURLListElements *sites, TColumnListElements *columns,
                                                   TEngineUpdatesList *updates, TProxySwitcherList *proxies,
                                                   bool russian)
    : m_view(view), m_sections(sections), m_sites(sites), m_columns(columns), m_updates(updates),
      m_proxies(proxies), m_russian(russian)
{
    StartThread();
}

// Stopping and waiting belong in this destructor: once its body ends, the members Job works with
// are destroyed.
TFullParamsMonitorLoader::~TFullParamsMonitorLoader()
{
    Stop(true);
    AwaitThread();
}

void TFullParamsMonitorLoader::Stop(bool clean)
{
    // Cleared before the helpers are stopped, so a helper that returns early finds the loader
    // already stopping.
    m_running.store(false);
    if (m_updates)
        m_updates->Stop();
    if (m_proxies)
        m_proxies->Stop();
    setResult(clean ? QString() : qx::str::fm_forced_stop.Text());
    ShutDown();
}

// Rounds to the nearest whole percent: step 1 of 6 gives 17, step 4 gives 67. A total of 0 counts
// as 1, which avoids a division by zero.
int TFullParamsMonitorLoader::GetPosX(int total, int position)
{
    return int(std::lround(double(position) * 100.0 / double(total > 0 ? total : 1)));
}

QString TFullParamsMonitorLoader::ResultText() const
{
    std::lock_guard guard(m_lock);
    return m_result;
}

QStringList TFullParamsMonitorLoader::SkippedIds() const
{
    std::lock_guard guard(m_lock);
    return m_skipped;
}

QStringList TFullParamsMonitorLoader::DamagedSites() const
{
    std::lock_guard guard(m_lock);
    return m_damaged;
}

void TFullParamsMonitorLoader::setResult(const QString &text)
{
    std::lock_guard guard(m_lock);
    m_result = text;
}

void TFullParamsMonitorLoader::main(const std::function<void()> &step)
{
    if (m_view)
        InGuiThread(step);
}

void TFullParamsMonitorLoader::Job()
{
    try {
        main([this] { m_view->PrepereToLoad(); });
        DoLoadingDataList();
    } catch (...) {
        setResult(qx::CurrentExceptionText());
    }
    // An empty result means loaded to the window, so a stopped run with no text of its own gets
    // the stop message.
    if (!m_running.load() && ResultText().isEmpty())
        setResult(qx::str::fm_forced_stop.Text());
    EndJob([this, result = ResultText()] {
        if (m_view)
            m_view->FinishedLoad(result);
    });
}

void TFullParamsMonitorLoader::ShowStatus(const QString &text, int percent)
{
    // Each step waits for the window's thread: a status the window already shows costs a round trip
    // per entry and tells it nothing.
    if (percent == m_shownPercent && text == m_shownText)
        return;
    m_shownText = text;
    m_shownPercent = percent;
    main([this, text, percent] { m_view->DoStastus(text, percent); });
}

void TFullParamsMonitorLoader::DoLoadingDataList()
{
    if (!m_running.load())
        return;
    main([this] { m_view->TreeUpdateBegin(); });
    // Pairs TreeUpdateBegin with TreeUpdateEnd on early returns and on exceptions. Its destructor
    // swallows errors, since one leaving it would end the program.
    struct End {
        TFullParamsMonitorLoader *self;
        ~End()
        {
            try {
                self->main([s = self] { s->m_view->TreeUpdateEnd(); });
            } catch (...) {
            }
        }
    } end{this};
    ShowStatus(qx::str::fm_load_sections, GetPosX(6, 1));
    if (m_sections)
        m_sections->LoadList();
    main([this] { m_view->CreateSectionsList(); });
    if (!m_running.load())
        return;
    ShowStatus(qx::str::fm_load_columns, GetPosX(6, 2));
    m_columns->Clear();
    DoLoadColumnsList();
    if (!m_running.load())
        return;
    ShowStatus(qx::str::fm_load_columns, GetPosX(6, 3));
    main([this] { m_view->CreateHeaderWorkSpace(); });
    ShowStatus(qx::str::fm_load_sites, GetPosX(6, 4));
    m_sites->Clear();
    DoLoadURLList();
    if (!m_running.load())
        return;
    ShowStatus(qx::str::fm_load_sites, GetPosX(6, 5));
    main([this] { m_view->CreateURLList(); });
    DoLoadProxyList();
    if (!m_running.load())
        return;
    if (m_updates) {
        ShowStatus(qx::str::fm_load_updates, GetPosX(6, 5));
        (void)m_updates->GetDates();
    }
    if (m_running.load())
        ShowStatus(qx::str::fm_load_done, GetPosX(6, 6));
}

void TFullParamsMonitorLoader::forEachEntry(TIniFile &ini, const QString &status, int positionOffset,
                                            const std::function<void(const QString &id)> &take)
{
    // An index that could not be read must not pass for an empty one: DoLoadColumnsList would then
    // take it for a first use and write default columns into it.
    if (!ini.LoadError().isEmpty())
        throw std::runtime_error(ini.LoadError().toStdString());
    const QStringList names = ini.ReadSections();
    for (int i = 0; i < names.size(); ++i) {
        if (!m_running.load())
            break;
        ShowStatus(status, GetPosX(int(names.size()), i + positionOffset));
        const QString &id = names[i];
        if (id.isEmpty() || id.compare(QLatin1String(qx::kColumnMarkerSection), Qt::CaseInsensitive) == 0)
            continue;
        // The id becomes part of a file name, as in ScriptFileName, so one of the wrong form is
        // recorded instead of being loaded.
        if (!qx::IsListItemId(id)) {
            std::lock_guard guard(m_lock);
            m_skipped << id;
            continue;
        }
        take(id);
    }
}

void TFullParamsMonitorLoader::DoLoadColumnsList()
{
    TIniFile &ini = m_columns->IndexFile();
    forEachEntry(ini, qx::str::fm_load_columns, 0, [this](const QString &id) {
        auto *c = new TColumnListElement(m_columns, id);
        c->LoadElement();
        m_columns->AddItem(c);
    });
    // The m_running test matters, as a stopped loop can also leave the list empty. The marker is
    // written before the defaults, so a user who later deletes every column does not get them back
    // at the next load.
    if (m_running.load() && m_columns->GetCount() == 0 && !ini.SectionExists(QLatin1String(qx::kColumnMarkerSection))) {
        ini.WriteString(QLatin1String(qx::kColumnMarkerSection), QStringLiteral("h"), QStringLiteral("1"));
        QString error;
        if (!ini.UpdateFile(&error))
            throw std::runtime_error(error.toStdString());
        qx::CreateDefaultColumns(*m_columns, m_russian, [this](int step) {
            ShowStatus(qx::str::fm_load_defaults, GetPosX(10, step));
        });
    }
    m_columns->UpdateIndex();
}

// A site index has no marker section: a site id is never "HSq", which is no 32-digit id anyway.
void TFullParamsMonitorLoader::DoLoadURLList()
{
    // The offset of 1 makes the last entry reach 100: three sites show 33, 67 and 100, while three
    // columns, with offset 0, show 0, 33 and 67.
    forEachEntry(m_sites->IndexFile(), qx::str::fm_load_sites, 1, [this](const QString &id) {
        TURLListElement *site = m_sites->AddURL(QString(), id, false);
        site->LoadData();
        site->LoadSections();
        if (const QFileInfo file(site->GetBinFileName()); !file.exists() || file.size() == 0) {
            std::lock_guard guard(m_lock);
            m_damaged << qx::Format(qx::str::fm_site_file_missing,
                                    {qx::FormatArg::fromStr(site->URL()), qx::FormatArg::fromStr(site->GetBinFileName())});
        }
    });
    m_sites->UpdateIndex();
}

void TFullParamsMonitorLoader::DoLoadProxyList()
{
    if (!m_proxies)
        return;
    // The percent is the proxy list's own, not a GetPosX share, and the returned flag passes a
    // stop request back to it.
    m_proxies->LoadProxyList([this](void *, int percent) {
        if (m_running.load())
            ShowStatus(qx::str::fm_load_proxies, percent);
        return m_running.load();
    });
}
