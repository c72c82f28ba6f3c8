#pragma once
// The history graph of one site: a line per ticked number column over a chosen period. Each build runs
// the chart point worker behind the wait window; the column list keeps each column's tick, line colour,
// text colour and line width in the column index; the window's own options ([GraphOptData] of pow.ini)
// and the chart settings (graph.bin) are saved when it closes. Resting the mouse on a point shows its
// values in a balloon.
#include "shell/charts/GraphPlotClass.h"
#include "sitemonitor/model/ColumnListElements.h"
#include "sitemonitor/scan/ScanProgress.h"

#include <QDate>
#include <QDialog>
#include <QPoint>
#include <QTimer>
#include <vector>

class QAction;
class QCheckBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QSplitter;
class QTreeWidget;
class QTreeWidgetItem;
class TURLListElement;

namespace qx {
class BalloonHint;
class ClickLabel;
class GraphPlotView;
} // namespace qx

class THistoryGraphWindoForm : public QDialog {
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

    void Button2Click(); // build
    void CreateColumnsList();
    void UpdateColumnsList();
    void UpdateGraph();
    void ProcessUpdate();
    void Label6Click();
    void Label7Click();
    void PopupMenu1Popup();
    void SetsColor(int which); // 0 line colour, 1 text colour
    void N3Click();
    void N11Click(int width);
    void DoShowHideColumn(int column, bool shown);
    void Image1MouseMove(const QPoint &pos);
    void Timer1Timer();

    TGraphPlotClass &Chart() { return m_chart; }
    const std::vector<Row> &Rows() const { return m_rows; }
    bool Shown() const { return FShown; }
    int RedrawCount() const { return m_redraws; }
    int BuildCount() const { return m_builds; }
    // What the last build handed to the worker (interval, point limit, period).
    struct BuildParams {
        int interval = 2, pointLimit = 15;
        QDate start, end;
        int columns = 0;
    };
    const BuildParams &LastBuild() const { return m_lastBuild; }
    const TGraphExtPointItem *HoverPoint() const { return FHoverPoint; }
    qx::BalloonHint *HBalloon() const { return m_balloon; }

    qx::GraphPlotView *Image1 = nullptr;
    QDateEdit *df1 = nullptr;
    QDateEdit *df2 = nullptr;
    QCheckBox *df1Check = nullptr;
    QCheckBox *df2Check = nullptr;
    QCheckBox *CheckBox2 = nullptr; // date filter on
    QCheckBox *CheckBox1 = nullptr; // leave hidden columns out
    qx::ClickLabel *Label6 = nullptr;
    qx::ClickLabel *Label7 = nullptr;
    QSplitter *Splitter1 = nullptr;
    QWidget *Panel3 = nullptr;
    QTreeWidget *uList = nullptr;
    QLineEdit *Edit1 = nullptr;
    QLineEdit *Edit2 = nullptr;
    QPushButton *Button1 = nullptr; // "&Закрыть"
    QPushButton *Button2 = nullptr; // "&Обновить график"
    QMenu *PopupMenu1 = nullptr;
    QAction *N1 = nullptr;
    QAction *N2 = nullptr;
    QAction *N3 = nullptr;
    QMenu *N4 = nullptr;
    QMenu *N6 = nullptr;
    QList<QAction *> widthItems; // N11 .. N41
    QTimer Timer1, Timer2, Timer3;

signals:
    // The user asked for the site's history list (the monitor window opens it for this window).
    void HistoryListRequested();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    void reject() override;

private:
    void Timer2Timer();
    void Timer3Timer();
    void uListChecked(QTreeWidgetItem *item);
    void showRow(int index);
    void LoadColumns();
    void SaveColumns();
    void UpdateButtonState();
    void saveRecord(Row &row);

    TColumnListElements *m_columns;
    TURLListElement *m_site;
    QString FParamsFile;
    QString FChartFile;
    TGraphPlotClass m_chart;
    std::vector<Row> m_rows;
    qx::BalloonHint *m_balloon = nullptr;
    const TGraphExtPointItem *FHoverPoint = nullptr;
    QPoint FBalloonAnchor{-1, -1};
    QPoint FMousePos{-1, -1};
    QPoint FShownPos{-1, -1};
    QSize m_sizeAtStart;
    Qt::WindowStates m_lastState = Qt::WindowNoState;
    BuildParams m_lastBuild;
    bool FShown = false;
    bool m_filling = false;
    bool m_closing = false;
    int m_redraws = 0;
    int m_builds = 0;
};
