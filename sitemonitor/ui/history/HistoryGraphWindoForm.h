#pragma once
// The history graph of one site: a line per ticked number column over a chosen period. Each build runs
// the chart point worker behind the wait window; the column list keeps each column's tick, line colour,
// text colour and line width in the column index; the window's own options ([GraphOptData] of pow.ini)
// and the chart settings (graph.bin) are saved when it closes. Resting the mouse on a point shows its
// values in a balloon.
#include "shell/ui/charts/HistoryGraphWindow.h"
#include "sitemonitor/model/ColumnListElements.h"
#include "sitemonitor/scan/ScanProgress.h"

#include <vector>

class TURLListElement;

class THistoryGraphWindoForm : public qx::HistoryGraphWindow {
    Q_OBJECT
public:
    // `folder`: the monitor folder holding pow.ini; `chartFile`: graph.bin. Empty: those of the data root.
    THistoryGraphWindoForm(QWidget *parent, TColumnListElements *columns, TURLListElement *site,
                           const QString &folder = QString(), const QString &chartFile = QString());
    ~THistoryGraphWindoForm() override;

    // A list row: its column and graph record.
    struct Row {
        TColumnListElement *column = nullptr;
        qx::TGraphRecord record;
        bool visible = true;
    };

    void CreateColumnsList();
    void Label7Click() override;
    const std::vector<Row> &Rows() const { return m_rows; }

signals:
    // The user asked for the site's history list (the monitor window opens it for this window).
    void HistoryListRequested();

protected:
    int LineCount() const override { return int(m_rows.size()); }
    QString LineCaption(int line) const override;
    bool LineHasSubject(int line) const override { return m_rows[size_t(line)].column; }
    bool LineVisible(int line) const override { return m_rows[size_t(line)].visible; }
    qx::chart::LineLook LineLook(int line) const override;
    bool SetLineLook(int line, const qx::chart::LineLook &look) override;
    qx::WorkerPtr<TThreadObject> MakeChartWorker(qx::ScanProgress *progress, const std::vector<int> &lines,
                                                 const BuildParams &params) override;

private:
    TColumnListElements *m_columns;
    TURLListElement *m_site;
    std::vector<Row> m_rows;
};
