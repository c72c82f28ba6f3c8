#pragma once
// What both monitors' history graph windows share: the chart picture with its date filter and the
// "Параметры графика" link on the left, the list of lines (a check box per line, its colours, point
// texts and width) on the right, the interval and update-count fields and the buttons below. A build
// (Button2Click) hands the checked visible lines to the window's chart worker behind the wait window and
// titles the chart with the period drawn; resizing, the splitter and the chart settings redraw it 150 ms
// later (Timer3); resting the mouse on a point shows its balloon. The window's options and placement are
// kept in [GraphOptData] of its ini file, the chart settings in its chart file, both written on close.
//
// A window over one kind of line derives from it and says what its lines are (LineCount, LineCaption,
// LineLook, SetLineLook, ...) and which worker picks the points (MakeChartWorker).
#include "foundation/threads/ThreadObject.h"
#include "shell/charts/ChartBalloon.h"
#include "shell/charts/GraphPlotClass.h"
#include "shell/progress/ScanProgress.h"

#include <QDate>
#include <QDialog>
#include <QPoint>
#include <QTimer>
#include <vector>

class QAction;
class QCheckBox;
class QDateEdit;
class QGroupBox;
class QLineEdit;
class QMenu;
class QPushButton;
class QSplitter;
class QTreeWidget;
class QTreeWidgetItem;
class QVBoxLayout;

namespace qx {
class BalloonHint;
class ClickLabel;
class GraphPlotView;

namespace chart {
// The look of one line of the list.
struct LineLook {
    TColor lineColor = 255;
    TColor textColor = 0;
    bool showValues = true;
    int32_t width = 1;
    bool checked = true;
};
} // namespace chart

class HistoryGraphWindow : public QDialog {
    Q_OBJECT
public:
    // `paramsFile`: the ini file with [GraphOptData]; `chartFile`: the chart settings.
    HistoryGraphWindow(QWidget *parent, const QString &paramsFile, const QString &chartFile);
    ~HistoryGraphWindow() override;

    // What the last build handed to the worker (interval, point limit, period, number of lines).
    struct BuildParams {
        int interval = 2, pointLimit = 15;
        QDate start, end;
        int columns = 0;
    };

    void Button2Click(); // build
    void UpdateColumnsList();
    void UpdateGraph();
    void ProcessUpdate();
    void Label6Click();
    virtual void Label7Click() = 0;
    void PopupMenu1Popup();
    void SetsColor(int which); // 0 line colour, 1 text colour
    void N3Click();
    void N11Click(int width);
    void DoShowHideColumn(int column, bool shown);
    void Image1MouseMove(const QPoint &pos);
    void Timer1Timer();

    TGraphPlotClass &Chart() { return m_chart; }
    bool Shown() const { return FShown; }
    int RedrawCount() const { return m_redraws; }
    int BuildCount() const { return m_builds; }
    const BuildParams &LastBuild() const { return m_lastBuild; }
    const TGraphExtPointItem *HoverPoint() const { return FHoverPoint; }
    BalloonHint *HBalloon() const { return m_balloon; }
    const QString &ParamsFile() const { return FParamsFile; }
    const QString &ChartFile() const { return FChartFile; }

    GraphPlotView *Image1 = nullptr;
    QDateEdit *df1 = nullptr;
    QDateEdit *df2 = nullptr;
    QCheckBox *df1Check = nullptr;
    QCheckBox *df2Check = nullptr;
    QCheckBox *CheckBox2 = nullptr; // date filter on
    QCheckBox *CheckBox1 = nullptr; // leave hidden lines out
    ClickLabel *Label6 = nullptr;
    ClickLabel *Label7 = nullptr;
    QSplitter *Splitter1 = nullptr;
    QWidget *Panel3 = nullptr;
    QGroupBox *GroupBox1 = nullptr;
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

protected:
    // --- what a window says about its lines (list row = line index) ---
    virtual int LineCount() const = 0;
    virtual QString LineCaption(int line) const = 0;
    // False for a row without a subject (its menu and check do nothing).
    virtual bool LineHasSubject(int line) const = 0;
    virtual bool LineVisible(int line) const = 0;
    virtual chart::LineLook LineLook(int line) const = 0;
    // Keeps and stores the new look; false (after saying why) when it could not be stored.
    virtual bool SetLineLook(int line, const chart::LineLook &look) = 0;
    // The worker that hands the points of `lines` to the chart, with the build's parameters set.
    virtual WorkerPtr<TThreadObject> MakeChartWorker(ScanProgress *progress, const std::vector<int> &lines,
                                                     const BuildParams &params) = 0;
    // Whether "&Обновить график" may be pressed once the window has drawn.
    virtual bool CanBuild() const;

    // Rebuilds the list rows from the lines (check boxes follow the looks; nothing is stored meanwhile).
    void FillList();
    // Shows line `line`'s look in its row.
    void ShowRow(int line);
    void UpdateButtonState();
    void LoadColumns();
    void SaveColumns();
    // Reads the chart settings file; the chart says "no data" until the first build.
    void LoadChartSettings();
    void SetDeviationColours(const chart::DeviationColours &colours) { m_deviation = colours; }
    // True while the rows are built or re-read: check changes are not stored then.
    bool m_filling = false;

    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    void reject() override;

private:
    // The columns' widths and the window's smallest size, from the parts' captions in the interface
    // language.
    void fitToParts();
    void Timer2Timer();
    void Timer3Timer();
    void uListChecked(QTreeWidgetItem *item);
    int currentLine() const;
    // Runs `worker` behind the wait window until it has ended.
    void runInWaitWindow(TThreadObject *worker, ScanProgress &progress);

    QString FParamsFile;
    QString FChartFile;
    TGraphPlotClass m_chart;
    BalloonHint *m_balloon = nullptr;
    chart::DeviationColours m_deviation;
    const TGraphExtPointItem *FHoverPoint = nullptr;
    QPoint FBalloonAnchor{-1, -1};
    QPoint FMousePos{-1, -1};
    QPoint FShownPos{-1, -1};
    QSize m_sizeAtStart;
    Qt::WindowStates m_lastState = Qt::WindowNoState;
    BuildParams m_lastBuild;
    bool FShown = false;
    bool m_closing = false;
    int m_redraws = 0;
    int m_builds = 0;
};

} // namespace qx
