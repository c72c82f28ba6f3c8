#include "PositionHistory.h"

#include "positions/model/PositionColumns.h"
#include "positions/model/PositionSites.h"
#include "sitemonitor/scan/ScanStrings.h"

#include <cmath>

namespace qx {

PositionHistorySink::~PositionHistorySink() = default;

void PositionHistoryModel::Clear()
{
    m_rows.clear();
    m_checks = 0;
}

void PositionHistoryModel::AddCheck(const PositionHistoryCheck &check)
{
    const QString stored = TPositionURLListElement::StoredQuery(check.query);
    PositionHistoryRow *column = nullptr;
    for (const auto &row : m_rows)
        if (row->level == 0 && !row->check && row->columnName == check.columnName && row->columnId == check.columnId) {
            column = row.get();
            break;
        }
    if (!column) {
        auto row = std::make_unique<PositionHistoryRow>();
        row->image = 3;
        row->level = 0;
        row->columnId = check.columnId;
        row->columnName = check.columnName;
        column = row.get();
        m_rows.push_back(std::move(row));
    }
    PositionHistoryRow *query = nullptr;
    for (const auto &row : column->children)
        if (row->level == 1 && row->columnId == check.columnId && row->query == stored) {
            query = row.get();
            break;
        }
    if (!query) {
        auto row = std::make_unique<PositionHistoryRow>();
        row->image = 1;
        row->level = 1;
        row->columnId = check.columnId;
        row->query = stored;
        row->columnName = check.columnName;
        row->parent = column;
        query = row.get();
        column->children.push_back(std::move(row));
    }
    auto row = std::make_unique<PositionHistoryRow>();
    row->image = -1;
    row->level = 2;
    row->columnId = check.columnId;
    row->query = stored;
    row->recNo = check.recNo;
    row->check = check.check;
    row->columnName = check.columnName;
    row->parent = query;
    query->children.push_back(std::move(row));
    ++m_checks;
}

} // namespace qx

TPositionMonitorHistoryCreater::TPositionMonitorHistoryCreater(qx::ScanProgress *progress,
                                                               qx::PositionHistorySink *sink,
                                                               TPositionColumnListElements *columns,
                                                               TPositionURLListElement *site, QObject *ownerForm)
    : TThreadObject(ownerForm), m_progress(progress), m_sink(sink), m_columns(columns), m_site(site)
{
}

void TPositionMonitorHistoryCreater::PrepereToAction()
{
    if (m_progress) {
        m_progress->canClose = false;
        m_progress->line1 = qx::str::fm_progress_history_tree;
    }
}

void TPositionMonitorHistoryCreater::FinishedAction()
{
    qx::FinishProgress(m_progress, ResultText());
}

void TPositionMonitorHistoryCreater::DoActionDataList()
{
    if (!m_site || !Running())
        return;
    std::vector<qx::PositionHistoryCheck> checks;
    {
        std::lock_guard guard(m_site->Lock());
        checks.reserve(size_t(m_site->History.size()));
        for (TPositionURLListHistoryElement *e : m_site->History)
            if (e)
                checks.push_back({e->ColumnId, QString(), e->Query, e->RecNo, e});
    }
    const int total = int(checks.size());
    for (int i = 0; i < total; ++i) {
        if (!Running())
            return;
        const int percent = int(std::lround(double(i) * 100.0 / double(total)));
        if (m_progress)
            DoPost([p = m_progress, percent] { p->percent1 = percent; });
        qx::PositionHistoryCheck &c = checks[size_t(i)];
        const TPositionColumnListElement *column = m_columns ? m_columns->GetColumnById(c.columnId) : nullptr;
        c.columnName = column && column->ColumnType == qx::pctEngine ? column->Text : c.columnId;
        if (m_sink)
            DoSynchronize([this, &c] {
                if (Running())
                    m_sink->AddCheck(c);
            });
    }
    if (m_progress)
        DoPost([p = m_progress] { p->percent1 = 100; });
}
