#pragma once
// The positions of one site's queries over time for one engine column: a line per query in the look
// its .qur file keeps for that column (colours, width, tick), drawn by the history chart. The engine
// list starts at the first column marked for charts (none: no line is read and every row starts
// unticked). "Смотреть историю обновлений" opens the site's check history for this window and rebuilds
// the chart when checks were deleted there. The window's options and placement are kept in
// [GraphOptData] of projects/engines/pow.ini, the chart settings in graph_p.bin.
#include "positions/history/PositionMonitorGraphScaner.h"
#include "shell/ui/charts/HistoryGraphWindow.h"

#include <functional>
#include <vector>

class QComboBox;
class TPositionColumnListElements;
class TPositionURLListElement;

class THistoryPositionGraphWindowForm : public qx::HistoryGraphWindow {
    Q_OBJECT
public:
    // Opens the site's history for this window; true when checks were deleted there.
    using ShowHistory = std::function<bool(QWidget *graphWindow)>;
    // `folder`: where pow.ini and graph_p.bin are kept; empty: the columns' folder.
    THistoryPositionGraphWindowForm(QWidget *parent, TPositionColumnListElements *columns,
                                    TPositionURLListElement *site, ShowHistory showHistory = {},
                                    const QString &folder = QString());
    ~THistoryPositionGraphWindowForm() override;

    void CreateColumnsList();
    void EngineListChange();
    // The chosen engine column's id; empty when none is chosen.
    QString GetSelectedEngineIdentifier() const;
    void Label7Click() override;
    const std::vector<qx::PositionGraphRecord> &Lines() const { return m_lines; }

    QComboBox *EngineList = nullptr;

protected:
    int LineCount() const override { return int(m_lines.size()); }
    QString LineCaption(int line) const override;
    bool LineHasSubject(int line) const override { return m_lines[size_t(line)].query; }
    bool LineVisible(int line) const override { return m_lines[size_t(line)].line.visible; }
    qx::chart::LineLook LineLook(int line) const override;
    bool SetLineLook(int line, const qx::chart::LineLook &look) override;
    qx::WorkerPtr<TThreadObject> MakeChartWorker(qx::ScanProgress *progress, const std::vector<int> &lines,
                                                 const BuildParams &params) override;
    bool CanBuild() const override;

private:
    // Reads every line's look for the chosen column (defaults, unticked, when none is chosen).
    void readLines();

    TPositionColumnListElements *m_columns;
    TPositionURLListElement *m_site;
    ShowHistory m_showHistory;
    std::vector<qx::PositionGraphRecord> m_lines;
};

namespace qx {
// Registers the graph window as the position monitor's graph hook, and in the window catalogue.
void RegisterPositionGraphWindow();
} // namespace qx
