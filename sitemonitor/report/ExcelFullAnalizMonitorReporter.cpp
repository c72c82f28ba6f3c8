#include "ExcelFullAnalizMonitorReporter.h"
#include "ReportStrings.h"

#include "foundation/helpers/TextFormats.h"
#include "shell/reports/ReportDates.h"
#include "shell/services/WaitProgress.h"
#include "sitemonitor/model/ColumnListElements.h"
#include "sitemonitor/model/URLListElements.h"

bool qx::ReportedByDefault(const TColumnListElement *column)
{
    static const QList<int> byHand = {4, 8, 11, 19, 20, 21};
    return column && column->FType == 0 && !byHand.contains(column->FAction);
}

void qx::WaitProgressStatus::Status(const QString &text, int percent)
{
    if (m_progress) {
        m_progress->SetStatusText(text);
        m_progress->SetPercent(percent);
    }
}

TExcelFullAnalizMonitorReporter::TExcelFullAnalizMonitorReporter(qx::ReportStatusView *view,
                                                                 std::vector<TURLListElement *> sites,
                                                                 QObject *ownerForm)
    : TThreadObject(ownerForm), FView(view), FSites(std::move(sites)),
      FReportCreater(std::make_unique<TExcelReportCreater>())
{
    FReportCreater->FStatus = [this](const QString &text, int percent) { return DoStatusText(text, percent); };
}

TExcelFullAnalizMonitorReporter::~TExcelFullAnalizMonitorReporter() = default;

bool TExcelFullAnalizMonitorReporter::DoStatusText(const QString &text, int percent)
{
    if (Running() && FView)
        FView->Status(text, percent);
    return Running();
}

void TExcelFullAnalizMonitorReporter::PrepereToAction()
{
    if (FView)
        FView->Prepared(this);
}

void TExcelFullAnalizMonitorReporter::FinishedAction()
{
    if (FView)
        FView->Finished(ResultText());
}

bool TExcelFullAnalizMonitorReporter::CollectValues()
{
    const QString status = qx::str::rep_prepare;
    for (TURLListElement *site : FSites) {
        std::lock_guard guard(site->Lock());
        TElementsListx &history = site->HistoryList();
        const int count = history.GetCount();
        for (int j = 0; j < count; ++j) {
            if (!Running())
                return false;
            DoStatusText(status, int(GetPosX(j + 1, count)));
            const auto *e = static_cast<const TURLListHistoryElement *>(history.GetItem(j));
            const QDate date = qx::StrToDate(e->FDate);
            // A row whose date does not read is left out without a word.
            if (!date.isValid())
                continue;
            FReportCreater->AddReportValue(e->FColumnID, site->URL(), e->FValue, qx::QDateToReportDate(date));
        }
    }
    return Running();
}

bool TExcelFullAnalizMonitorReporter::AddParams()
{
    const QString status = qx::str::rep_prepare;
    const int columns = int(FReportColumns.size());
    for (int i = 0; i < columns; ++i) {
        if (!Running())
            return false;
        DoStatusText(status, int(GetPosX(i + 1, columns)));
        const TColumnListElement *c = FReportColumns[size_t(i)];
        FReportCreater->AddReportParam(c->Title(), c->ColumnID(), FValueColor, FUpColor, FDownColor);
    }
    return Running();
}

void TExcelFullAnalizMonitorReporter::DoActionDataList()
{
    if (!Running())
        return;
    FReportCreater->AddDateParam();
    if (!AddParams() || !CollectValues())
        return;
    try {
        FReportCreater->GenerateReport(FReportFile);
    } catch (const qx::ReportError &e) {
        SetResultText(e.message());
    }
}
