#pragma once
// The history export: a worker that fills the report generator with one parameter per chosen number
// column (after the date column) and the loaded history values of the chosen sites, then writes the
// workbook. Progress goes to a ReportStatusView (the wait window's progress); its answer is the
// worker's running flag, so a stop ends the collecting and the generator alike. A stop before the
// workbook leaves an old file as it was. The worker is owned through qx::WorkerPtr.
//
// The position monitor's reporter replaces the collecting steps (AddParams, CollectValues).
#include "foundation/threads/ThreadObject.h"
#include "shell/reports/ExcelReportCreater.h"

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

class TURLListElement;
class TColumnListElement;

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

// A number column a report takes unless the user leaves it out: every one but catalogue presence,
// PageRank and the catalogue counts.
bool ReportedByDefault(const TColumnListElement *column);

// The wait window's progress as a status view: text and percent, which its own timer shows.
class WaitProgressStatus : public ReportStatusView {
public:
    explicit WaitProgressStatus(WaitProgress *progress) : m_progress(progress) {}
    void Status(const QString &text, int percent) override;

private:
    WaitProgress *m_progress;
};

} // namespace qx

class TExcelFullAnalizMonitorReporter : public TThreadObject {
    Q_OBJECT
public:
    // `sites`: the caller's, with their histories loaded; the caller fills FReportColumns and the
    // generator's options before it releases the worker.
    TExcelFullAnalizMonitorReporter(qx::ReportStatusView *view, std::vector<TURLListElement *> sites,
                                    QObject *ownerForm = nullptr);
    ~TExcelFullAnalizMonitorReporter() override;

    TExcelReportCreater &Creater() { return *FReportCreater; }
    // While running: hands text and percent to the view. The running flag.
    bool DoStatusText(const QString &text, int percent);

    std::vector<TColumnListElement *> FReportColumns;
    int32_t FValueColor = 0;
    int32_t FUpColor = 0x008000;
    int32_t FDownColor = 0x0000FF;
    QString FReportFile = QStringLiteral("test.xlsx");

protected:
    void PrepereToAction() override;
    void FinishedAction() override;
    void DoActionDataList() override;
    // Adds the report's parameters after the date column; false when the worker was stopped on the way.
    virtual bool AddParams();
    // Adds the dated values of the objects; false when the worker was stopped on the way.
    virtual bool CollectValues();

    qx::ReportStatusView *FView;
    std::vector<TURLListElement *> FSites;
    std::unique_ptr<TExcelReportCreater> FReportCreater;
};
