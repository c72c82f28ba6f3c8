/*
 * Builds a chart window on top of qx::HistoryGraphWindow, feeding it one record per query of a
 * site. The combo box selection decides which column id is used: each change rereads the look of
 * every record, refills the list, and later supplies the id for saving looks and for the chart
 * worker. Records hold plain pointers to the site's queries, so those queries must outlive their
 * use here. The base class reaches the records through the Line overrides, by index into m_lines.
 * Registration at the end hooks the window into the monitor and the window catalog.
 */
#include "positions/ui/history/PositionGraphWindowForm.h"

#include "foundation/core/DataFolder.h"
#include "foundation/ui/locale/FormLanguage.h"
#include "foundation/ui/locale/WindowCatalog.h"
#include "positions/model/PositionColumns.h"
#include "positions/model/PositionSites.h"
#include "positions/ui/monitor/PositionMonitorForm.h"
#include "positions/ui/monitor/PositionMonitorHooks.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QSignalBlocker>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// An explicit folder wins, then the columns' folder, then the data path. The result ends in a
// slash because callers append file names directly: "a/b" becomes "a/b/", giving "a/b/pow.ini".
QString engineFolder(const QString &folder, const TPositionColumnListElements *columns)
{
    QString base = folder;
    if (base.isEmpty())
        base = columns ? columns->Folder() : qx::DataPath(QStringLiteral("projects/engines/"));
    if (!base.endsWith(u'/'))
        base += u'/';
    return base;
}

} // namespace

THistoryPositionGraphWindowForm::THistoryPositionGraphWindowForm(QWidget *parent, TPositionColumnListElements *columns,
                                                                 TPositionURLListElement *site, ShowHistory showHistory,
                                                                 const QString &folder)
    : qx::HistoryGraphWindow(parent, engineFolder(folder, columns) + QStringLiteral("pow.ini"),
                             engineFolder(folder, columns) + QStringLiteral("graph_p.bin")),
      m_columns(columns), m_site(site), m_showHistory(std::move(showHistory))
{
    setObjectName(QStringLiteral("THistoryPositionGraphWindowForm"));
    setWindowTitle(QStringLiteral("График изменения показателей запросов сайта"));
    GroupBox1->setTitle(QStringLiteral("Запросы сайта"));
    uList->headerItem()->setText(0, QStringLiteral("Запрос"));
    auto *engineLabel = new QLabel(QStringLiteral("Поисковая система:"), GroupBox1);
    engineLabel->setObjectName(QStringLiteral("Label8"));
    EngineList = new QComboBox(GroupBox1);
    EngineList->setObjectName(QStringLiteral("EngineList"));
    // Positions 0 and 1 put the label and the combo box above whatever the group box layout
    // already holds.
    if (auto *layout = qobject_cast<QVBoxLayout *>(GroupBox1->layout())) {
        layout->insertWidget(0, engineLabel);
        layout->insertWidget(1, EngineList);
    }
    SetDeviationColours(qx::chart::PositionDeviationColours());
    Chart().SetfMaxByX(6);
    LoadFormLanguage(this);
    // Appended after LoadFormLanguage, so the suffix extends the title as it stands once the
    // language has been applied.
    if (m_site)
        setWindowTitle(windowTitle() + QStringLiteral(" [") + m_site->Text + QStringLiteral("]"));
    CreateColumnsList();
    LoadColumns();
    LoadChartSettings();
    // Connected only after the first fill; CreateColumnsList has already read the lines itself.
    connect(EngineList, &QComboBox::currentIndexChanged, this, &THistoryPositionGraphWindowForm::EngineListChange);
    UpdateGraph();
}

THistoryPositionGraphWindowForm::~THistoryPositionGraphWindowForm() = default;

// Rebuilds the combo box first and the records second, since readLines needs both the selected
// column and the complete m_lines.
void THistoryPositionGraphWindowForm::CreateColumnsList()
{
    {
        // Filling a combo box changes its current index. Without the blocker, a call after the
        // connection is made would run EngineListChange against the old records.
        const QSignalBlocker blocker(EngineList);
        EngineList->clear();
        int chosen = -1;
        if (m_columns)
            for (int32_t i = 0; i < m_columns->GetCount(); ++i) {
                const TPositionColumnListElement *c = m_columns->GetColumn(i);
                if (!c || c->ColumnType != qx::pctEngine)
                    continue;
                EngineList->addItem(c->Text, c->ColumnId());
                // The index counts combo entries, not columns, because other column types are
                // skipped. With a non-engine column at 0 and engines at 1 and 2, marking only
                // column 2 gives chosen = 1.
                if (chosen < 0 && c->ActiveInGraphPaint)
                    chosen = EngineList->count() - 1;
            }
        // Also needed when chosen is -1: adding the first item to an empty combo box selects it,
        // and this clears that selection.
        EngineList->setCurrentIndex(chosen);
    }
    m_lines.clear();
    if (m_site) {
        // The lock covers only the walk over Queries; it is released before readLines reads the
        // graph data.
        std::lock_guard guard(m_site->Lock());
        for (const auto &query : m_site->Queries)
            m_lines.push_back({query.get(), {}});
    }
    readLines();
    UpdateColumnsList();
}

void THistoryPositionGraphWindowForm::readLines()
{
    // The previous value is put back at the end instead of false, so a call made during another
    // fill leaves that fill's flag set.
    const bool filling = m_filling;
    m_filling = true;
    const QString columnId = GetSelectedEngineIdentifier();
    for (qx::PositionGraphRecord &r : m_lines) {
        // Starts from defaults so that nothing from the previously selected column remains.
        r.line = qx::PositionGraphLine{};
        if (columnId.isEmpty())
            r.line.checked = false;
        else if (r.query)
            r.query->ReadGraphData(columnId, r.line);
    }
    uList->setUpdatesEnabled(false);
    FillList();
    uList->setUpdatesEnabled(true);
    m_filling = filling;
}

void THistoryPositionGraphWindowForm::EngineListChange()
{
    readLines();
    UpdateColumnsList();
}

QString THistoryPositionGraphWindowForm::GetSelectedEngineIdentifier() const
{
    // The item data is the column id stored by CreateColumnsList. readLines, CanBuild and
    // SetLineLook treat an empty string as no selection.
    return EngineList->currentIndex() < 0 ? QString() : EngineList->currentData().toString();
}

bool THistoryPositionGraphWindowForm::CanBuild() const
{
    return uList->topLevelItemCount() > 0 && !GetSelectedEngineIdentifier().isEmpty();
}

QString THistoryPositionGraphWindowForm::LineCaption(int line) const
{
    // The index is not checked here, so it must lie between 0 and LineCount() - 1.
    const TPositionQueryElement *query = m_lines[size_t(line)].query;
    return query ? query->Text : QString();
}

qx::chart::LineLook THistoryPositionGraphWindowForm::LineLook(int line) const
{
    const qx::PositionGraphLine &l = m_lines[size_t(line)].line;
    return {l.lineColor, l.textColor, l.showPointTexts, l.width, l.checked};
}

// Changes the record first, then saves it through the query. If saving fails, the old look is
// restored, the error is shown and false is returned.
bool THistoryPositionGraphWindowForm::SetLineLook(int line, const qx::chart::LineLook &look)
{
    qx::PositionGraphRecord &r = m_lines[size_t(line)];
    const qx::PositionGraphLine before = r.line;
    r.line.lineColor = look.lineColor;
    r.line.textColor = look.textColor;
    r.line.showPointTexts = look.showValues;
    r.line.width = look.width;
    r.line.checked = look.checked;
    const QString columnId = GetSelectedEngineIdentifier();
    // With no column or query there is nowhere to save; the change stays in memory and lasts until
    // the next readLines.
    if (columnId.isEmpty() || !r.query)
        return true;
    QString error;
    if (r.query->WriteGraphData(columnId, r.line, &error))
        return true;
    r.line = before;
    (void)qx::AskPositionMonitor(this, error, TDefaultMessageBox::mOK, TDefaultMessageBox::mError);
    return false;
}

qx::WorkerPtr<TThreadObject> THistoryPositionGraphWindowForm::MakeChartWorker(qx::ScanProgress *progress,
                                                                              const std::vector<int> &lines,
                                                                              const BuildParams &params)
{
    // The worker gets its own copies of the chosen records, so later look changes in m_lines do
    // not alter them. Lines {0, 2} yield the first and third records, in that order.
    std::vector<qx::PositionGraphRecord> records;
    for (int line : lines)
        records.push_back(m_lines[size_t(line)]);
    auto worker = qx::MakeWorker<TPositionMonitorGraphScaner>(progress, GetSelectedEngineIdentifier(), &Chart(),
                                                              std::move(records), m_site);
    worker->FInterval = params.interval;
    worker->FPointLimit = params.pointLimit;
    worker->FStartDate = params.start;
    worker->FEndDate = params.end;
    return worker;
}

void THistoryPositionGraphWindowForm::Label7Click()
{
    // An empty callback or a false result leaves the current chart untouched.
    if (m_showHistory && m_showHistory(this))
        Button2Click();
}

void qx::RegisterPositionGraphWindow()
{
    SetPositionGraphWindow([](QWidget *owner, TPositionColumnListElements *columns, TPositionURLListElement *site,
                              const std::function<bool(QWidget *)> &showHistory) {
        // Lives on the stack, so the window is destroyed as soon as RunPositionMonitorDialog
        // returns.
        THistoryPositionGraphWindowForm window(owner, columns, site, showHistory);
        (void)RunPositionMonitorDialog(&window);
    });
    RegisterCatalogWindow({QStringLiteral("THistoryPositionGraphWindowForm"),
                           [](QWidget *parent) -> QWidget * {
                               // Null columns and site are valid: the combo box and the records
                               // stay empty, CanBuild returns false, and the folder falls back to
                               // the data path.
                               return new THistoryPositionGraphWindowForm(parent, nullptr, nullptr);
                           },
                           QString()});
}
