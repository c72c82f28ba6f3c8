#pragma once
// The position monitor's workbook: the monitors' history export over the loaded checks of the chosen
// sites. Its parameters are the chosen engine columns, its objects the query texts (a query of several
// sites makes one sheet; a long query meets its checks by its stored form), its values the positions;
// checks whose date does not read are left out.
#include "shell/monitor/MonitorHistoryReporter.h"

#include <vector>

class TPositionColumnListElement;
class TPositionURLListElement;

class TExcelPositionMonitorReporter : public qx::MonitorHistoryReporter {
    Q_OBJECT
public:
    // `sites`: the caller's, with their histories loaded; the caller fills FPositionColumns and the
    // generator's options before it releases the worker.
    TExcelPositionMonitorReporter(qx::ReportStatusView *view, std::vector<TPositionURLListElement *> sites,
                                  QObject *ownerForm = nullptr);

    std::vector<TPositionColumnListElement *> FPositionColumns;

protected:
    bool AddParams() override;
    bool CollectValues() override;

private:
    std::vector<TPositionURLListElement *> m_sites;
};
