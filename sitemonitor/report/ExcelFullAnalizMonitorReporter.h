#pragma once
// The site monitor's history export: one parameter per chosen number column (after the date column) and
// the loaded history values of the chosen sites, each site its own object.
#include "shell/monitor/MonitorHistoryReporter.h"

#include <vector>

class TURLListElement;
class TColumnListElement;

namespace qx {

// A number column a report takes unless the user leaves it out: every one but catalogue presence,
// PageRank and the catalogue counts.
bool ReportedByDefault(const TColumnListElement *column);

} // namespace qx

class TExcelFullAnalizMonitorReporter : public qx::MonitorHistoryReporter {
    Q_OBJECT
public:
    // `sites`: the caller's, with their histories loaded; the caller fills FReportColumns and the
    // generator's options before it releases the worker.
    TExcelFullAnalizMonitorReporter(qx::ReportStatusView *view, std::vector<TURLListElement *> sites,
                                    QObject *ownerForm = nullptr);

    std::vector<TColumnListElement *> FReportColumns;

protected:
    bool AddParams() override;
    bool CollectValues() override;

    std::vector<TURLListElement *> FSites;
};
