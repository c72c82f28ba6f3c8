#include "PositionScaners.h"

#include "PositionStrings.h"
#include "foundation/core/DelphiFormat.h"
#include "foundation/locale/CommonStrings.h"
#include "foundation/threads/MultiThreadItem.h"
#include "web/cache/CashClass.h"
#include "web/cache/GlobalErrorsLogList.h"
#include "web/proxy/ProxySwitcher.h"
#include "web/updates/EngineUpdatesList.h"

qx::PositionScanSettings qx::PositionScanSettings::FromStore()
{
    PositionScanSettings s;
    const TSettingsStore *store = TSettingsStore::Instance();
    if (!store)
        return s;
    s.changePerQuery = store->BoolOf(QStringLiteral("CheckBox46"));
    s.changePerColumn = store->BoolOf(QStringLiteral("CheckBox44"));
    s.changePerPage = store->BoolOf(QStringLiteral("CheckBox45"));
    s.useWww = store->BoolOf(QStringLiteral("CheckBox43"));
    bool whole = false;
    const int pause = store->ValueOf(QStringLiteral("Edit15")).trimmed().toInt(&whole);
    if (whole)
        s.pause = pause;
    s.useProxyList = store->BoolOf(QStringLiteral("CheckBox42"));
    s.skipHidden = store->BoolOf(QStringLiteral("CheckBox48"));
    store->GetYandexApiKeyInfo(s.xml);
    s.usesPaths = store->UsesList();
    return s;
}

void qx::PositionScanSettings::ApplyTo(TPositionActionPoster &poster, TProxySwitcherList *proxies) const
{
    poster.ChangeProxyPerQuery = changePerQuery;
    poster.ChangeProxyPerColumn = changePerColumn;
    poster.ChangeProxyPerPage = changePerPage;
    poster.UseWww = useWww;
    poster.Pause = pause;
    poster.m_xml = xml;
    poster.UsesPaths = usesPaths;
    if (proxies)
        proxies->SetUse(useProxyList);
}

namespace {

// A check that did not reach the site file ends the run with the file's error.
void saveSite(TPositionURLListElement *site)
{
    QString error;
    if (!site->SaveData(&error))
        throw std::runtime_error(error.toStdString());
}

// The column is left out of this run (hidden, or its value was already checked today).
bool skipColumn(TPositionQueryElement *query, TPositionColumnListElement *column, bool skipHidden,
                const QString &today)
{
    if (skipHidden && !column->Visible)
        return true;
    return column->DateDoubleIgnore && query->Site->CheckForDoubleAnaliz(column, today, query->Text);
}

// One unit of work: true when it was checked. A unit that raised is logged in the error list with its
// site, query and column, counted in `failures` and left; a stop while it ran is no failure.
bool checkUnit(TPositionActionPoster &checker, TPositionQueryElement *query, TPositionColumnListElement *column,
               qx::ScanFailures *failures, const std::function<bool()> &running)
{
    try {
        (void)checker.ActionQuery(query, column);
        return running();
    } catch (const std::exception &e) {
        if (!running())
            return false;
        const QString why = QString::fromUtf8(e.what());
        const QString site = query->Site->Text;
        const QString what = column->Text + QStringLiteral("] [") + query->Text;
        if (TCashClass *cache = TCashClass::Instance())
            cache->Errors().Add(qx::Format(qx::str::position_unit_failed,
                                           {qx::FormatArg::fromStr(site), qx::FormatArg::fromStr(query->Text),
                                            qx::FormatArg::fromStr(column->Text), qx::FormatArg::fromStr(why)}));
        if (failures)
            failures->Add(site, what, why);
        return false;
    }
}

// The query's values reach the site file in one write once its columns are checked: `check` runs the
// columns and sets `measured` when one stored a value; the site is saved then, also when `check` threw
// (its error is the one reported).
template <class Check>
void checkThenSave(TPositionURLListElement *site, Check check)
{
    bool measured = false;
    try {
        check(measured);
    } catch (...) {
        if (measured) {
            try {
                saveSite(site);
            } catch (...) {
                // the checking's own error is the one reported
            }
        }
        throw;
    }
    if (measured)
        saveSite(site);
}

} // namespace

// --- single thread -------------------------------------------------------------------------------------

TPositionMonitorScaner::TPositionMonitorScaner(TProxySwitcherList *proxies, TEngineUpdatesList *updates,
                                               std::vector<TPositionColumnListElement *> columns,
                                               std::vector<TPositionQueryElement *> queries,
                                               QObject *progressWindow)
    : TThreadObject(progressWindow), m_queries(std::move(queries)), m_columns(std::move(columns)),
      m_updates(updates)
{
    SetRunKind(qx::RunKind::PositionCheck);
    const qx::PositionScanSettings settings = qx::PositionScanSettings::FromStore();
    m_checker = std::make_unique<TPositionActionPoster>(proxies, this, settings.usesPaths);
    settings.ApplyTo(*m_checker, proxies);
    m_skipHidden = settings.skipHidden;
    m_checker->OnStatus = [this](int64_t received) { onDownLoad(received); };
    m_checker->OnTraffic = [this](int64_t bytes) { addTraff(bytes); };
    m_checker->OnPage = [this](int page) { setNewPageNumber(page); };
}

TPositionMonitorScaner::~TPositionMonitorScaner() = default;

void TPositionMonitorScaner::Stop(bool normal)
{
    m_checker->Stop();
    if (m_updates)
        m_updates->Stop();
    TThreadObject::Stop(normal);
}

TPositionMonitorScaner::Status TPositionMonitorScaner::CurrentStatus() const
{
    std::lock_guard lock(m_statusLock);
    return m_status;
}

void TPositionMonitorScaner::setStatus(const std::function<void(Status &)> &change)
{
    std::lock_guard lock(m_statusLock);
    change(m_status);
    FStatusText = m_status.valueLine;
}

void TPositionMonitorScaner::onDownLoad(int64_t received)
{
    if (!Running())
        return;
    m_shownTraffic = std::max<int64_t>(0, m_finishedTraffic + received);
    const QString line = qx::Format(qx::str::position_status_traffic,
                                    {qx::FormatArg::fromStr(qx::BytesToText(m_shownTraffic))});
    setStatus([&](Status &s) { s.trafficLine = line; });
}

void TPositionMonitorScaner::addTraff(int64_t bytes)
{
    m_finishedTraffic += bytes;
    m_shownTraffic = m_finishedTraffic.load();
    const QString line = qx::Format(qx::str::position_status_traffic,
                                    {qx::FormatArg::fromStr(qx::BytesToText(m_shownTraffic))});
    setStatus([&](Status &s) { s.trafficLine = line; });
}

void TPositionMonitorScaner::setNewPageNumber(int page)
{
    const QString line = qx::Format(qx::str::position_status_value_page,
                                    {qx::FormatArg::fromStr(m_columnName), qx::FormatArg::fromInt(page)});
    setStatus([&](Status &s) { s.valueLine = line; });
}

void TPositionMonitorScaner::PrepereToAction()
{
    FProgress = 0;
}

void TPositionMonitorScaner::DoActionDataList()
{
    struct Forget {
        TPositionMonitorScaner &w;
        ~Forget()
        {
            w.m_queries.clear();
            w.m_columns.clear();
        }
    } forget{*this};
    const QString today = qx::PositionDateText();
    addTraff(0);
    const int n = int(m_queries.size());
    const int m = int(m_columns.size());
    for (int i = 0; i < n && Running(); ++i) {
        TPositionQueryElement *query = m_queries[size_t(i)];
        const QString queryLine = qx::Format(qx::str::position_status_query,
                                             {qx::FormatArg::fromStr(query->Text), qx::FormatArg::fromInt(i + 1),
                                              qx::FormatArg::fromInt(n)});
        setStatus([&](Status &s) {
            s.queryLine = queryLine;
            s.queryPos = i + 1;
            s.queryCount = n;
        });
        FProgress = int32_t(GetPosX(i, n));
        checkThenSave(query->Site, [&](bool &measured) {
            for (int j = 0; j < m && Running(); ++j) {
                TPositionColumnListElement *column = m_columns[size_t(j)];
                if (column->ColumnType == qx::pctQuery)
                    continue;
                m_columnName = column->Text;
                m_columnNumber = j + 1;
                const QString valueLine =
                    qx::Format(qx::str::position_status_value, {qx::FormatArg::fromStr(m_columnName)});
                setStatus([&](Status &s) {
                    s.valueLine = valueLine;
                    s.valuePos = j + 1;
                    s.valueCount = m;
                });
                if (skipColumn(query, column, m_skipHidden, today))
                    continue;
                if (checkUnit(*m_checker, query, column, &m_failures, [this] { return Running(); })) {
                    measured = true;
                    if (OnUnitDone)
                        OnUnitDone(query, column);
                }
            }
        });
    }
    if (!Running())
        return;
    setStatus([](Status &s) { s.queryLine = s.valueLine = qx::str::position_status_done; });
    if (m_updates) {
        setStatus([](Status &s) { s.valueLine = qx::str::position_status_updates; });
        (void)m_updates->GetDates();
        setStatus([](Status &s) { s.valueLine = qx::str::position_status_done; });
    }
    FProgress = 100;
}

void TPositionMonitorScaner::FinishedAction()
{
    m_queries.clear();
    m_columns.clear();
    if (m_progress) {
        qx::PositionScanProgress(CurrentStatus(), *m_progress);
        QStringList message{ResultText(), m_failures.Summary()};
        message.removeAll(QString());
        qx::FinishProgress(m_progress, message.join(QStringLiteral("\n\n")));
    }
}

void qx::PositionScanProgress(const TPositionMonitorScaner::Status &status, ScanProgress &progress)
{
    const auto percent = [](int pos, int count) {
        return count > 0 ? int(std::lround(double(pos) * 100.0 / double(count))) : 0;
    };
    if (!status.queryLine.isEmpty()) {
        progress.line1 = status.queryLine;
        progress.percent1 = percent(status.queryPos, status.queryCount);
    }
    if (!status.valueLine.isEmpty()) {
        progress.line2 = status.valueLine;
        progress.percent2 = percent(status.valuePos, status.valueCount);
    }
    if (!status.trafficLine.isEmpty())
        progress.traffic = status.trafficLine;
}

// --- one query per runner item -----------------------------------------------------------------------------

TPositionMonitorMultiScaner::TPositionMonitorMultiScaner(TMultiThreadItem *row) : TMultiThreadObject(row)
{
    SetRunKind(qx::RunKind::PositionCheck);
    auto *proxies = row->ProxyList && row->ProxyList->InheritsFrom(TProxySwitcherList::StaticClass())
                        ? static_cast<TProxySwitcherList *>(row->ProxyList)
                        : nullptr;
    const qx::PositionScanSettings settings = qx::PositionScanSettings::FromStore();
    m_checker = std::make_unique<TPositionActionPoster>(proxies, this, settings.usesPaths);
    settings.ApplyTo(*m_checker, proxies);
    m_skipHidden = settings.skipHidden;
    m_checker->OnStatus = [this](int64_t received) {
        if (Running())
            OnAddTrafic(received);
    };
    m_checker->OnPage = [this](int page) {
        OnStatusPage(qx::Format(qx::str::position_status_value_page,
                                {qx::FormatArg::fromStr(m_columnName), qx::FormatArg::fromInt(page)}));
    };
}

TPositionMonitorMultiScaner::~TPositionMonitorMultiScaner() = default;

void TPositionMonitorMultiScaner::Stop(bool normal)
{
    m_checker->Stop();
    TMultiThreadObject::Stop(normal);
}

void TPositionMonitorMultiScaner::DoProcess()
{
    auto *object = static_cast<TObject *>(Row()->CurrentItem.load());
    if (!object || !object->InheritsFrom(TPositionQueryElement::StaticClass()) || !Running())
        return;
    auto *query = static_cast<TPositionQueryElement *>(object);
    FPageText = QStringLiteral("[") + query->Text + QStringLiteral("], ") + query->Site->Text;
    const QString today = qx::PositionDateText();
    OnStatusPage(query->Text);
    TObjList *columns = Row()->ExtraList;
    const int m = columns ? int(columns->Count()) : 0;
    checkThenSave(query->Site, [&](bool &measured) {
        for (int j = 0; j < m && Running(); ++j) {
            auto *column = static_cast<TPositionColumnListElement *>(columns->GetItem(uint32_t(j)));
            if (column->ColumnType == qx::pctQuery)
                continue;
            m_columnName = column->Text;
            m_columnNumber = j + 1;
            DoPersent(j + 1, m);
            OnStatusPage(qx::Format(qx::str::position_status_analysis, {qx::FormatArg::fromStr(m_columnName)}));
            if (skipColumn(query, column, m_skipHidden, today))
                continue;
            const bool checked = checkUnit(*m_checker, query, column, Failures, [this] { return Running(); });
            if (!Running())
                return;
            if (!checked)
                continue;
            measured = true;
            if (OnUnitDone)
                OnUnitDone(query, column);
        }
    });
    if (!Running())
        return;
    DoPersent(100, 100);
    OnStatusPage(qx::str::position_status_done);
}
