/*
 * Supplies the history export with its columns and values. AddParams lists the chosen columns by
 * text and id, and CollectValues passes each site's checks on by index, carrying the same column
 * ids so that values and parameters can be matched.
 */
#include "ExcelPositionMonitorReporter.h"

#include "positions/model/PositionColumns.h"
#include "positions/model/PositionSites.h"

#include <QHash>

TExcelPositionMonitorReporter::TExcelPositionMonitorReporter(qx::ReportStatusView *view,
                                                             std::vector<TPositionURLListElement *> sites,
                                                             QObject *ownerForm)
    : qx::MonitorHistoryReporter(view, ownerForm), m_sites(std::move(sites))
{
}

bool TExcelPositionMonitorReporter::AddParams()
{
    std::vector<std::pair<QString, QString>> params;
    for (const TPositionColumnListElement *c : FPositionColumns)
        params.emplace_back(c->Text, c->ColumnId());
    return AddParamList(params);
}

bool TExcelPositionMonitorReporter::CollectValues()
{
    for (TPositionURLListElement *site : m_sites) {
        // Held for the whole site, because the callback below indexes into its history while
        // values are being added.
        std::lock_guard guard(site->Lock());
        // A check names its query in the stored form; the sheet takes the query's own text.
        QHash<QString, QString> texts;
        for (const auto &q : site->Queries)
            texts.insert(TPositionURLListElement::StoredQuery(q->Text), q->Text);
        const bool collected = AddHistoryValues(int(site->History.size()), 64, [&](int j) {
            const TPositionURLListHistoryElement *check = site->History[j];
            // A check whose query is no longer among the site's queries keeps its stored form as
            // the text.
            const QString stored = TPositionURLListElement::StoredQuery(check->Query);
            return qx::HistoryReportValue{check->ColumnId, texts.value(stored, stored), check->Date.trimmed(),
                                          check->Position};
        });
        if (!collected)
            return false;
    }
    return Running();
}
