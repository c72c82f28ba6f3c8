#pragma once
// The history export both monitors run: a worker that fills the report generator with one parameter per
// chosen column (after the date column) and the dated values of the loaded history of the chosen sites,
// then writes the workbook. Progress goes to a ReportStatusView (the wait window's progress); its answer
// is the worker's running flag, so a stop ends the collecting and the generator alike. A stop before the
// workbook leaves an old file as it was. The worker is owned through qx::WorkerPtr.
//
// A monitor's reporter says which parameters and which values the report takes (AddParams,
// CollectValues), handing them over with AddParamList and AddHistoryValues.
#include "foundation/threads/ThreadObject.h"
#include "shell/reports/ExcelReportCreater.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace qx {

class WaitProgress;

// Where the export reports. Status comes from the worker's thread, the rest in the GUI thread.
class ReportStatusView {
public:
    virtual ~ReportStatusView() = default;
    virtual void Status(const QString &text, int percent) = 0;
    // The worker began: the cancel control may be bound to `worker`'s StopClicked.
    virtual void Prepared(TThreadObject * /*worker*/) {}
    // The worker ended with its message (empty when the workbook was written).
    virtual void Finished(const QString & /*resultText*/) {}
};

// The wait window's progress as a status view: text and percent, which its own timer shows.
class WaitProgressStatus : public ReportStatusView {
public:
    explicit WaitProgressStatus(WaitProgress *progress) : m_progress(progress) {}
    void Status(const QString &text, int percent) override;

private:
    WaitProgress *m_progress;
};

// One history row as the report takes it: the parameter (a column id), the object (a site or a query),
// the row's date text (a date that does not read leaves the row out) and its value.
struct HistoryReportValue {
    QString param;
    QString object;
    QString date;
    int64_t value = 0;
};

class MonitorHistoryReporter : public TThreadObject {
public:
    ~MonitorHistoryReporter() override;

    TExcelReportCreater &Creater() { return *FReportCreater; }
    // While running: hands text and percent to the view. The running flag.
    bool DoStatusText(const QString &text, int percent);

    int32_t FValueColor = 0;
    int32_t FUpColor = 0x008000;
    int32_t FDownColor = 0x0000FF;
    QString FReportFile = QStringLiteral("test.xlsx");

protected:
    MonitorHistoryReporter(ReportStatusView *view, QObject *ownerForm);

    // Adds the report's parameters after the date column; false when the worker was stopped on the way.
    virtual bool AddParams() = 0;
    // Adds the dated values of the objects; false when the worker was stopped on the way.
    virtual bool CollectValues() = 0;

    // The parameters (title, column id) in their order; false when stopped on the way.
    bool AddParamList(const std::vector<std::pair<QString, QString>> &params);
    // The `count` rows that `row` gives, with the status shown at every `statusEvery`-th row and the
    // last; false when stopped on the way.
    bool AddHistoryValues(int count, int statusEvery, const std::function<HistoryReportValue(int)> &row);

    void PrepereToAction() override;
    void FinishedAction() override;
    void DoActionDataList() override;

    ReportStatusView *FView;
    std::unique_ptr<TExcelReportCreater> FReportCreater;
};

} // namespace qx
