/*
 * Shows a site's number columns as lines of a graph window whose base class drives the drawing.
 * The rows in m_rows are the shared state: the base asks for captions, looks and visibility by
 * line number, and each override indexes that vector, so the constructor builds the rows before it
 * loads the settings and draws. A changed look goes into the row first and then through its column
 * to the column index. A build pairs the requested rows' columns and records and hands them to a
 * worker.
 */
#include "sitemonitor/ui/history/HistoryGraphWindoForm.h"

#include "foundation/core/DataFolder.h"
#include "foundation/ui/locale/FormLanguage.h"
#include "sitemonitor/history/FullParamsMonitorGraphScaner.h"
#include "sitemonitor/model/MonitorFiles.h"
#include "sitemonitor/model/URLListElements.h"

#include <QDebug>
#include <QGroupBox>
#include <QTreeWidget>

// `folder` is joined to "pow.ini" as it stands, so it must end with a separator. The ID is
// appended after the language is loaded, so that it follows the final title. Columns and site may
// both be null: the list is then empty and the title has no ID.
THistoryGraphWindoForm::THistoryGraphWindoForm(QWidget *parent, TColumnListElements *columns, TURLListElement *site,
                                               const QString &folder, const QString &chartFile)
    : qx::HistoryGraphWindow(parent, (folder.isEmpty() ? qx::MonitorFolder() : folder) + QStringLiteral("pow.ini"),
                             chartFile.isEmpty() ? qx::DataPath(QStringLiteral("projects/full_c_analiz/graph.bin"))
                                                 : chartFile),
      m_columns(columns), m_site(site)
{
    setObjectName(QStringLiteral("THistoryGraphWindoForm"));
    setWindowTitle(QStringLiteral("Изменение показателей истории сайта"));
    GroupBox1->setTitle(QStringLiteral("Значения сайта"));
    uList->headerItem()->setText(0, QStringLiteral("Параметр"));
    LoadFormLanguage(this);
    if (m_site)
        setWindowTitle(windowTitle() + QStringLiteral(" [") + m_site->ID + QStringLiteral("]"));
    CreateColumnsList();
    LoadColumns();
    LoadChartSettings();
    UpdateGraph();
}

THistoryGraphWindoForm::~THistoryGraphWindoForm() = default;

void THistoryGraphWindoForm::CreateColumnsList()
{
    m_rows.clear();
    if (m_columns)
        for (int32_t i = 0; i < m_columns->GetCount(); ++i) {
            TColumnListElement *c = m_columns->GetColumn_2(i);
            if (!c || c->FType != 0)
                continue;
            Row row;
            row.column = c;
            row.record.lineColor = c->FGraphColor;
            row.record.textColor = c->FGraphTColor;
            row.record.showValues = true;
            row.record.lineWidth = 1;
            row.record.checked = c->FActiveInGraphPaint;
            // Runs after the defaults are set, so whatever the column does not load keeps the
            // values above.
            c->LoadGraphRecord(&row.record);
            row.visible = c->FVisible;
            m_rows.push_back(row);
        }
    FillList();
    UpdateColumnsList();
}

QString THistoryGraphWindoForm::LineCaption(int line) const
{
    const Row &row = m_rows[size_t(line)];
    return row.column ? row.column->Title() : QString();
}

qx::chart::LineLook THistoryGraphWindoForm::LineLook(int line) const
{
    const qx::TGraphRecord &r = m_rows[size_t(line)].record;
    return {r.lineColor, r.textColor, r.showValues, r.lineWidth, r.checked};
}

bool THistoryGraphWindoForm::SetLineLook(int line, const qx::chart::LineLook &look)
{
    // The row changes before anything is saved, and a failed index save is only logged. The new
    // look therefore stays in this window and the result is still true. A row without a column
    // changes in memory only.
    Row &row = m_rows[size_t(line)];
    row.record.lineColor = look.lineColor;
    row.record.textColor = look.textColor;
    row.record.showValues = look.showValues;
    row.record.lineWidth = look.width;
    row.record.checked = look.checked;
    if (!row.column)
        return true;
    row.column->SaveGraphRecord(&row.record);
    if (m_columns) {
        QString error;
        if (!m_columns->SaveIndex(&error))
            qWarning() << "column index:" << error;
    }
    return true;
}

qx::WorkerPtr<TThreadObject> THistoryGraphWindoForm::MakeChartWorker(qx::ScanProgress *progress,
                                                                     const std::vector<int> &lines,
                                                                     const BuildParams &params)
{
    std::vector<qx::GraphColumnRecord> records;
    for (int line : lines)
        records.push_back({m_rows[size_t(line)].column, m_rows[size_t(line)].record});
    // The site and the columns go to the worker as pointers, so they must outlive the build.
    auto worker = qx::MakeWorker<TFullParamsMonitorGraphScaner>(progress, m_site, records, &Chart());
    worker->FInterval = params.interval;
    worker->FPointLimit = params.pointLimit;
    worker->FStartDate = params.start;
    worker->FEndDate = params.end;
    return worker;
}

void THistoryGraphWindoForm::Label7Click()
{
    emit HistoryListRequested();
}
