#include "ExcelPositionMonitorReporter.h"

#include "foundation/helpers/TextFormats.h"
#include "positions/model/PositionColumns.h"
#include "positions/model/PositionSites.h"
#include "shell/reports/ReportDates.h"
#include "sitemonitor/report/ReportStrings.h"

#include <QHash>

TExcelPositionMonitorReporter::TExcelPositionMonitorReporter(qx::ReportStatusView *view,
                                                             std::vector<TPositionURLListElement *> sites,
                                                             QObject *ownerForm)
    : TExcelFullAnalizMonitorReporter(view, {}, ownerForm), m_sites(std::move(sites))
{
}

bool TExcelPositionMonitorReporter::AddParams()
{
    const QString status = qx::str::rep_prepare;
    const int columns = int(FPositionColumns.size());
    for (int i = 0; i < columns; ++i) {
        if (!Running())
            return false;
        DoStatusText(status, int(GetPosX(i + 1, columns)));
        const TPositionColumnListElement *c = FPositionColumns[size_t(i)];
        FReportCreater->AddReportParam(c->Text, c->ColumnId(), FValueColor, FUpColor, FDownColor);
    }
    return Running();
}

bool TExcelPositionMonitorReporter::CollectValues()
{
    const QString status = qx::str::rep_prepare;
    for (TPositionURLListElement *site : m_sites) {
        std::lock_guard guard(site->Lock());
        // A check names its query in the stored form; the sheet takes the query's own text.
        QHash<QString, QString> texts;
        for (const auto &q : site->Queries)
            texts.insert(TPositionURLListElement::StoredQuery(q->Text), q->Text);
        const int count = int(site->History.size());
        for (int j = 0; j < count; ++j) {
            if (!Running())
                return false;
            if (j % 64 == 0 || j + 1 == count)
                DoStatusText(status, int(GetPosX(j + 1, count)));
            const TPositionURLListHistoryElement *check = site->History[j];
            const QDate date = qx::StrToDate(check->Date.trimmed());
            if (!date.isValid())
                continue;
            const QString stored = TPositionURLListElement::StoredQuery(check->Query);
            const QString object = texts.value(stored, stored);
            FReportCreater->AddReportValue(check->ColumnId, object, check->Position, qx::QDateToReportDate(date));
        }
    }
    return Running();
}
