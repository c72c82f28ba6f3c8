/*
 * Turns the loaded histories of the chosen sites into report input. AddParams declares a parameter
 * for each chosen column and CollectValues supplies the values; both use the column's ID, which
 * ties a value to its parameter.
 */
#include "ExcelFullAnalizMonitorReporter.h"

#include "sitemonitor/model/ColumnListElements.h"
#include "sitemonitor/model/URLListElements.h"

bool qx::ReportedByDefault(const TColumnListElement *column)
{
    // With FType 0, an FAction of 8 answers false and one of 5 answers true. Any other FType, or a
    // null column, answers false.
    static const QList<int> byHand = {4, 8, 11, 19, 20, 21};
    return column && column->FType == 0 && !byHand.contains(column->FAction);
}

TExcelFullAnalizMonitorReporter::TExcelFullAnalizMonitorReporter(qx::ReportStatusView *view,
                                                                 std::vector<TURLListElement *> sites,
                                                                 QObject *ownerForm)
    : qx::MonitorHistoryReporter(view, ownerForm), FSites(std::move(sites))
{
}

bool TExcelFullAnalizMonitorReporter::AddParams()
{
    std::vector<std::pair<QString, QString>> params;
    for (const TColumnListElement *c : FReportColumns)
        params.emplace_back(c->Title(), c->ColumnID());
    return AddParamList(params);
}

bool TExcelFullAnalizMonitorReporter::CollectValues()
{
    for (TURLListElement *site : FSites) {
        // Held over the site's whole history, so the count and the indexes stay valid against
        // other threads that take this lock.
        std::lock_guard guard(site->Lock());
        TElementsListx &history = site->HistoryList();
        const bool collected = AddHistoryValues(history.GetCount(), 1, [&](int j) {
            const auto *e = static_cast<const TURLListHistoryElement *>(history.GetItem(j));
            return qx::HistoryReportValue{e->FColumnID, site->URL(), e->FDate, e->FValue};
        });
        if (!collected)
            return false;
    }
    // A run stopped after the last value must not pass for a complete collection.
    return Running();
}
