/*
 * Runs a history export by filling a TExcelReportCreater and then letting it write the file.
 * DoActionDataList adds the date column, then the parameters and values that a subclass supplies
 * through AddParams and CollectValues; false from either one skips the writing. DoStatusText ties
 * the parts together, passing progress to the view and returning the running flag, to the
 * generator as well.
 */
#include "MonitorHistoryReporter.h"
#include "MonitorStrings.h"

#include "foundation/helpers/TextFormats.h"
#include "shell/reports/ReportDates.h"
#include "shell/services/WaitProgress.h"

void qx::WaitProgressStatus::Status(const QString &text, int percent)
{
    if (m_progress) {
        m_progress->SetStatusText(text);
        m_progress->SetPercent(percent);
    }
}

qx::MonitorHistoryReporter::MonitorHistoryReporter(ReportStatusView *view, QObject *ownerForm)
    : TThreadObject(ownerForm), FView(view), FReportCreater(std::make_unique<TExcelReportCreater>())
{
    // The generator belongs to this object, so the captured pointer stays valid while the
    // generator can call back.
    FReportCreater->FStatus = [this](const QString &text, int percent) { return DoStatusText(text, percent); };
}

qx::MonitorHistoryReporter::~MonitorHistoryReporter() = default;

bool qx::MonitorHistoryReporter::DoStatusText(const QString &text, int percent)
{
    if (Running() && FView)
        FView->Status(text, percent);
    // Read again, since a stop may arrive while the view takes the status.
    return Running();
}

void qx::MonitorHistoryReporter::PrepereToAction()
{
    if (FView)
        FView->Prepared(this);
}

void qx::MonitorHistoryReporter::FinishedAction()
{
    if (FView)
        FView->Finished(ResultText());
}

bool qx::MonitorHistoryReporter::AddParamList(const std::vector<std::pair<QString, QString>> &params)
{
    const QString status = str::rep_prepare;
    const int count = int(params.size());
    for (int i = 0; i < count; ++i) {
        if (!Running())
            return false;
        DoStatusText(status, int(GetPosX(i + 1, count)));
        const auto &[title, columnId] = params[size_t(i)];
        FReportCreater->AddReportParam(title, columnId, FValueColor, FUpColor, FDownColor);
    }
    return Running();
}

bool qx::MonitorHistoryReporter::AddHistoryValues(int count, int statusEvery,
                                                  const std::function<HistoryReportValue(int)> &row)
{
    const QString status = str::rep_prepare;
    for (int j = 0; j < count; ++j) {
        if (!Running())
            return false;
        // With count 250 and statusEvery 100, rows 0, 100, 200 and 249 report. statusEvery is a
        // divisor and must not be 0.
        if (j % statusEvery == 0 || j + 1 == count)
            DoStatusText(status, int(GetPosX(j + 1, count)));
        const HistoryReportValue v = row(j);
        const QDate date = StrToDate(v.date);
        // A row whose date does not read is left out without a word.
        if (!date.isValid())
            continue;
        FReportCreater->AddReportValue(v.param, v.object, v.value, QDateToReportDate(date));
    }
    // No rows also gives true, without a look at the running flag.
    return true;
}

void qx::MonitorHistoryReporter::DoActionDataList()
{
    if (!Running())
        return;
    FReportCreater->AddDateParam();
    if (!AddParams() || !CollectValues())
        return;
    // Only a ReportError becomes the result text here; other exceptions leave this method.
    try {
        FReportCreater->GenerateReport(FReportFile);
    } catch (const ReportError &e) {
        SetResultText(e.message());
    }
}
