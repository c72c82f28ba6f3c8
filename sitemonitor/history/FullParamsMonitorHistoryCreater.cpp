/*
 * Turns a site's history into rows for a tree sink. DoActionDataList copies the elements under the
 * site's lock, finds each one's column and posts the row; DoAddInHistoryList then receives it in
 * the GUI thread, adds a group row before the first entry of a title and sets the stripe. m_groups
 * and m_stripe are touched only by those posted calls, so they need no lock.
 */
#include "FullParamsMonitorHistoryCreater.h"
#include "sitemonitor/scan/ScanStrings.h"

#include "sitemonitor/model/ColumnListElements.h"
#include "sitemonitor/model/URLListElements.h"

#include <cmath>
#include <vector>

TFullParamsMonitorHistoryCreater::TFullParamsMonitorHistoryCreater(qx::ScanProgress *progress,
                                                                   qx::HistoryRowSink *sink, TURLListElement *site,
                                                                   TColumnListElements *columns, QObject *ownerForm)
    : TThreadObject(ownerForm), m_progress(progress), m_sink(sink), m_site(site), m_columns(columns)
{
}

void TFullParamsMonitorHistoryCreater::PrepereToAction()
{
    if (m_progress) {
        m_progress->canClose = false;
        m_progress->line1 = qx::str::fm_progress_history_tree;
    }
}

void TFullParamsMonitorHistoryCreater::FinishedAction()
{
    qx::FinishProgress(m_progress, ResultText());
}

void TFullParamsMonitorHistoryCreater::DoAddInHistoryList(const qx::HistoryTreeRow &entry)
{
    // A row posted before a stop can arrive after it, so the state is checked again here.
    if (!Running() || !m_sink)
        return;
    if (!m_groups.contains(entry.title)) {
        m_groups.insert(entry.title);
        // The group row starts as a copy of its first entry; the fields that would mark it as an
        // entry are reset.
        qx::HistoryTreeRow group = entry;
        group.kind = 1;
        group.recNo = 0;
        group.entry = false;
        group.stripe = false;
        m_sink->AddRow(group);
    }
    qx::HistoryTreeRow row = entry;
    // One flag serves the entries of all groups in their order of arrival; group rows don't flip
    // it.
    row.stripe = m_stripe;
    m_stripe = !m_stripe;
    m_sink->AddRow(row);
}

void TFullParamsMonitorHistoryCreater::DoActionDataList()
{
    if (!m_site || !Running())
        return;
    std::vector<qx::HistoryTreeRow> rows;
    {
        // Held only while copying, so the slower column search and the posting don't block other
        // users of the site.
        std::lock_guard guard(m_site->Lock());
        const TElementsListx &history = m_site->HistoryList();
        for (int32_t i = 0; i < history.GetCount(); ++i) {
            auto *e = dynamic_cast<TURLListHistoryElement *>(history.GetItem(i));
            if (!e)
                continue;
            qx::HistoryTreeRow row;
            row.kind = -1;
            row.columnId = e->FColumnID;
            row.date = e->FDate;
            row.value = e->FValue;
            row.recNo = e->FRecNo;
            row.entry = true;
            rows.push_back(row);
        }
    }
    const int total = int(rows.size());
    for (int i = 0; i < total; ++i) {
        if (!Running())
            return;
        // Rounded share of the rows done: of 3 rows the first gives 33, the second 67, the last
        // 100. Total can't be 0 inside the loop.
        const int percent = int(std::lround(double(i + 1) * 100.0 / double(total)));
        if (m_progress)
            DoPost([p = m_progress, percent] { p->percent1 = percent; });
        qx::HistoryTreeRow &row = rows[size_t(i)];
        const TColumnListElement *column = nullptr;
        // Only columns of type 0 (numbers) can match, and the search stops at the first one found.
        for (int32_t c = 0; c < m_columns->GetCount() && !column; ++c) {
            const TColumnListElement *candidate = m_columns->GetColumn_2(c);
            if (candidate->FType == 0 && candidate->ColumnID() == row.columnId)
                column = candidate;
        }
        // An element whose column is gone or no longer a number column gets no row.
        if (!column)
            continue;
        row.title = column->Title();
        // The row is captured by copy, since the call may run after `rows` is gone.
        DoPost([this, row] { DoAddInHistoryList(row); });
    }
}
