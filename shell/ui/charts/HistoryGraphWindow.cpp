/*
 * Shows a history chart beside a list of its lines and rebuilds or redraws it on demand. A build
 * starts in Button2Click: it gathers the ticked lines and limits, runs a worker behind a wait
 * window and ends in UpdateGraph, which renders the chart for Image1. Changes of size or drawing
 * settings only redraw, through the Timer3 delay. The look of a line is read with LineLook and
 * changed with SetLineLook, and the list row is refreshed from it afterwards. FShown stays false
 * until the first build has ended and holds back redraws until then. Layout and filters are saved
 * on closing.
 */
#include "shell/ui/charts/HistoryGraphWindow.h"

#include "foundation/core/DelphiNumbers.h"
#include "foundation/helpers/TextFormats.h"
#include "foundation/ini/IniFile.h"
#include "foundation/locale/ProgramString.h"
#include "foundation/threads/BusyCursor.h"
#include "foundation/ui/components/BalloonHint.h"
#include "foundation/ui/helpers/WindowHelpers.h"
#include "shell/ui/ClickLabel.h"
#include "shell/ui/GraphWaitWindowCreateForm.h"
#include "shell/ui/charts/GraphParamsForm.h"
#include "shell/ui/charts/GraphPlotView.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace qx::str {
QX_PROGRAM_STRING(fm_graph_no_data, u"Нет данных для отображения..");
// Button2Click puts the first and last names of the chart's range into the two %s, in this order.
QX_PROGRAM_STRING(fm_graph_title, u"Статистика с %s по %s");
QX_PROGRAM_STRING(fm_graph_yes, u"Да");
QX_PROGRAM_STRING(fm_graph_no, u"Нет");
} // namespace qx::str

namespace {

const QString kSection = QStringLiteral("GraphOptData");
// The window's place in [GraphOptData]: "HWindowTop", "HWindowLeft"...
const QString kPlaceKeys = QStringLiteral("HWindow");
// The lower bound of the window in any language; fitToParts may raise the minimum but never goes
// below it.
const QSize kSmallest(876, 271);
constexpr int kListPanelWidth = 298;

// The object name matters: UpdateColumnsList finds "Label1" and "Label5" by it in order to grey
// them together with the date filter.
QLabel *label(QWidget *parent, const char *name, const QString &text)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    return l;
}

qx::ClickLabel *link(QWidget *parent, const char *name, const QString &text)
{
    auto *l = new qx::ClickLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    l->SetHoverColors(true);
    return l;
}

QDateEdit *datePicker(QWidget *parent, const char *name)
{
    auto *d = new QDateEdit(qx::Today(), parent);
    d->setObjectName(QLatin1String(name));
    d->setCalendarPopup(true);
    d->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    return d;
}

} // namespace

namespace qx {

// Builds the controls and connections only. It does not call FillList, LoadColumns or
// LoadChartSettings, so the list is empty when it returns. FillList has to come before
// LoadColumns, whose last step hides rows that must already exist.
HistoryGraphWindow::HistoryGraphWindow(QWidget *parent, const QString &paramsFile, const QString &chartFile)
    : QDialog(parent, Qt::Dialog | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint),
      FParamsFile(paramsFile), FChartFile(chartFile)
{
    setModal(true);
    setMinimumSize(kSmallest);
    resize(1000, 600);
    m_chart.borderOn = false;
    m_chart.title = qx::str::fm_graph_no_data;
    m_chart.Clear();

    auto *root = new QVBoxLayout(this);
    Splitter1 = new QSplitter(Qt::Horizontal, this);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    Splitter1->setChildrenCollapsible(false);

    auto *leftPart = new QWidget(Splitter1);
    auto *leftLayout = new QVBoxLayout(leftPart);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    auto *panel4 = new QWidget(leftPart);
    panel4->setObjectName(QStringLiteral("Panel4"));
    auto *filterRow = new QHBoxLayout(panel4);
    filterRow->setContentsMargins(0, 0, 0, 0);
    QLabel *from = label(panel4, "Label1", QStringLiteral("С"));
    df1Check = new QCheckBox(panel4);
    df1Check->setObjectName(QStringLiteral("df1Check"));
    df1 = datePicker(panel4, "df1");
    QLabel *to = label(panel4, "Label5", QStringLiteral("по"));
    df2Check = new QCheckBox(panel4);
    df2Check->setObjectName(QStringLiteral("df2Check"));
    df2 = datePicker(panel4, "df2");
    CheckBox2 = new QCheckBox(QStringLiteral("Фильтр включен"), panel4);
    CheckBox2->setObjectName(QStringLiteral("CheckBox2"));
    Label6 = link(panel4, "Label6", QStringLiteral("Параметры графика"));
    for (QWidget *w : {static_cast<QWidget *>(from), static_cast<QWidget *>(df1Check), static_cast<QWidget *>(df1),
                       static_cast<QWidget *>(to), static_cast<QWidget *>(df2Check), static_cast<QWidget *>(df2),
                       static_cast<QWidget *>(CheckBox2)})
        filterRow->addWidget(w);
    filterRow->addStretch(1);
    filterRow->addWidget(Label6);
    leftLayout->addWidget(panel4);
    Image1 = new qx::GraphPlotView(&m_chart, leftPart);
    leftLayout->addWidget(Image1, 1);

    Panel3 = new QWidget(Splitter1);
    Panel3->setObjectName(QStringLiteral("Panel3"));
    Panel3->setMinimumWidth(kListPanelWidth);
    auto *rightLayout = new QVBoxLayout(Panel3);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    GroupBox1 = new QGroupBox(Panel3);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    auto *groupLayout = new QVBoxLayout(GroupBox1);
    uList = new QTreeWidget(GroupBox1);
    uList->setObjectName(QStringLiteral("uList"));
    uList->setRootIsDecorated(false);
    uList->setColumnCount(5);
    uList->setHeaderLabels({QString(), QStringLiteral("Цвет"), QStringLiteral("Текст"),
                            QStringLiteral("Отображать текст"), QStringLiteral("Толщина линии")});
    // The value-text and width columns start hidden. LoadColumns uses the current state as its
    // default, so this also decides what is seen when the settings file has no entry for them.
    uList->setColumnHidden(3, true);
    uList->setColumnHidden(4, true);
    uList->header()->resizeSection(0, 150);
    // The line's name gives way to the small columns' captions in a narrow panel.
    KeepCaptionsInView(uList->header(), 0);
    uList->setContextMenuPolicy(Qt::CustomContextMenu);
    groupLayout->addWidget(uList);
    CheckBox1 = new QCheckBox(QStringLiteral("Не использовать скрытые значения"), GroupBox1);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    // Set before the toggled signal is connected further down, so it does not run
    // UpdateColumnsList on a half-built window.
    CheckBox1->setChecked(true);
    groupLayout->addWidget(CheckBox1);
    rightLayout->addWidget(GroupBox1);
    Splitter1->addWidget(leftPart);
    Splitter1->addWidget(Panel3);
    Splitter1->setStretchFactor(0, 1);
    root->addWidget(Splitter1, 1);

    auto *bottom = new QHBoxLayout;
    bottom->addWidget(label(this, "Label2", QStringLiteral("Интервал в ")));
    Edit1 = new QLineEdit(QStringLiteral("2"), this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setMaximumWidth(50);
    bottom->addWidget(Edit1);
    bottom->addWidget(label(this, "Label3", QStringLiteral("дня(й)")));
    bottom->addWidget(label(this, "Label4", QStringLiteral("Обновлений:")));
    Edit2 = new QLineEdit(QStringLiteral("15"), this);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    Edit2->setMaximumWidth(50);
    bottom->addWidget(Edit2);
    Label7 = link(this, "Label7", QStringLiteral("Смотреть историю обновлений"));
    bottom->addWidget(Label7);
    bottom->addStretch(1);
    Button2 = new QPushButton(QStringLiteral("&Обновить график"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button1 = new QPushButton(QStringLiteral("&Закрыть"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    // Both buttons stay disabled until Timer2Timer enables them, so the window cannot be closed by
    // its button or asked for a build before the automatic first one.
    Button1->setEnabled(false);
    Button2->setEnabled(false);
    bottom->addWidget(Button2);
    bottom->addWidget(Button1);
    root->addLayout(bottom);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    N1 = PopupMenu1->addAction(QStringLiteral("Установить цвет линии графика"));
    N1->setObjectName(QStringLiteral("N1"));
    N2 = PopupMenu1->addAction(QStringLiteral("Установить цвет подписей линии графика"));
    N2->setObjectName(QStringLiteral("N2"));
    N3 = PopupMenu1->addAction(QStringLiteral("Отображать текст точек линии"));
    N3->setObjectName(QStringLiteral("N3"));
    N3->setCheckable(true);
    N4 = PopupMenu1->addMenu(QStringLiteral("Толщина линии"));
    N4->setObjectName(QStringLiteral("N4"));
    // The items are appended in order of width, so widthItems[w - 1] stands for width w;
    // PopupMenu1Popup relies on that. The object names run N11, N21, N31 and N41.
    for (int w = 1; w <= 4; ++w) {
        QAction *item = N4->addAction(QStringLiteral("Толщина %1").arg(w));
        item->setObjectName(QStringLiteral("N%1%2").arg(w).arg(1));
        item->setCheckable(true);
        connect(item, &QAction::triggered, this, [this, w] { N11Click(w); });
        widthItems << item;
    }
    PopupMenu1->addSeparator();
    N6 = PopupMenu1->addMenu(QStringLiteral("Отображать колонки"));
    N6->setObjectName(QStringLiteral("N6"));
    connect(N1, &QAction::triggered, this, [this] { SetsColor(0); });
    connect(N2, &QAction::triggered, this, [this] { SetsColor(1); });
    connect(N3, &QAction::triggered, this, &HistoryGraphWindow::N3Click);
    connect(PopupMenu1, &QMenu::aboutToShow, this, &HistoryGraphWindow::PopupMenu1Popup);
    connect(uList, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        // The menu commands act on the current row, so the row under the pointer is made current
        // first. Over empty space the current row stays as it was.
        if (QTreeWidgetItem *item = uList->itemAt(pos))
            uList->setCurrentItem(item);
        PopupMenu1->popup(uList->viewport()->mapToGlobal(pos));
    });

    m_balloon = new qx::BalloonHint(this);
    m_balloon->setObjectName(QStringLiteral("HBalloon"));
    // The three timers are single-shot: Timer1 is the rest time before a balloon appears, Timer2
    // the pause between showing the window and the first build, and Timer3 the delay that gathers
    // several redraw requests into one.
    Timer1.setInterval(500);
    Timer1.setSingleShot(true);
    Timer2.setInterval(300);
    Timer2.setSingleShot(true);
    Timer3.setInterval(150);
    Timer3.setSingleShot(true);
    connect(&Timer1, &QTimer::timeout, this, &HistoryGraphWindow::Timer1Timer);
    connect(&Timer2, &QTimer::timeout, this, &HistoryGraphWindow::Timer2Timer);
    connect(&Timer3, &QTimer::timeout, this, &HistoryGraphWindow::Timer3Timer);

    connect(Button2, &QPushButton::clicked, this, &HistoryGraphWindow::Button2Click);
    connect(Button1, &QPushButton::clicked, this, &QDialog::close);
    connect(CheckBox1, &QCheckBox::toggled, this, &HistoryGraphWindow::UpdateColumnsList);
    connect(CheckBox2, &QCheckBox::toggled, this, &HistoryGraphWindow::UpdateColumnsList);
    connect(uList, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem *item, int column) {
        // Only column 0 has a check box; changes of text or colour in the other columns are no
        // concern of uListChecked.
        if (column == 0)
            uListChecked(item);
    });
    connect(Splitter1, &QSplitter::splitterMoved, this, [this] {
        if (FShown)
            ProcessUpdate();
    });
    connect(Label6, &qx::ClickLabel::clicked, this, &HistoryGraphWindow::Label6Click);
    connect(Label7, &qx::ClickLabel::clicked, this, [this] { Label7Click(); });
    connect(Image1, &qx::GraphPlotView::MouseMoved, this, &HistoryGraphWindow::Image1MouseMove);

}

HistoryGraphWindow::~HistoryGraphWindow() = default;

// --- the list of lines -----------------------------------------------------------------------------

void HistoryGraphWindow::FillList()
{
    // The previous value is put back at the end instead of false. ShowRow does the same inside
    // this loop, so its return does not switch the guard off while the rest of the list is still
    // being filled.
    const bool filling = m_filling;
    m_filling = true;
    uList->clear();
    for (int line = 0; line < LineCount(); ++line) {
        auto *item = new QTreeWidgetItem(uList);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(0, LineLook(line).checked ? Qt::Checked : Qt::Unchecked);
        ShowRow(line);
    }
    m_filling = filling;
}

// Rewrites a whole row from LineLook, which makes it the way to undo a tick or colour that was not
// accepted. A line without a row, or beyond LineCount, is ignored.
void HistoryGraphWindow::ShowRow(int line)
{
    QTreeWidgetItem *item = uList->topLevelItem(line);
    if (!item || line >= LineCount())
        return;
    const bool filling = m_filling;
    m_filling = true;
    const chart::LineLook look = LineLook(line);
    item->setText(0, LineCaption(line));
    item->setText(1, QStringLiteral("Line"));
    item->setForeground(1, chart::ToQColor(look.lineColor));
    item->setText(2, QStringLiteral("Text"));
    item->setForeground(2, chart::ToQColor(look.textColor));
    item->setText(3, look.showValues ? qx::str::fm_graph_yes.Text() : qx::str::fm_graph_no.Text());
    item->setForeground(3, look.showValues ? QColor(0, 128, 0) : QColor(255, 0, 0));
    item->setText(4, QString::number(look.width));
    item->setCheckState(0, look.checked ? Qt::Checked : Qt::Unchecked);
    m_filling = filling;
}

void HistoryGraphWindow::UpdateColumnsList()
{
    for (int i = 0; i < uList->topLevelItemCount() && i < LineCount(); ++i)
        uList->topLevelItem(i)->setHidden(!(LineVisible(i) || !CheckBox1->isChecked()));
    const bool filter = CheckBox2->isChecked();
    for (QWidget *w : {static_cast<QWidget *>(df1), static_cast<QWidget *>(df2), static_cast<QWidget *>(df1Check),
                       static_cast<QWidget *>(df2Check), findChild<QWidget *>(QStringLiteral("Label1")),
                       findChild<QWidget *>(QStringLiteral("Label5"))})
        if (w)
            w->setEnabled(filter);
    UpdateButtonState();
}

bool HistoryGraphWindow::CanBuild() const
{
    return uList->topLevelItemCount() > 0;
}

void HistoryGraphWindow::UpdateButtonState()
{
    // Before the first build has ended the button is left alone, so a toggled check box cannot
    // enable it early.
    if (FShown)
        Button2->setEnabled(CanBuild());
}

// Takes a tick made by the user over into the line's look. Changes made by FillList and ShowRow
// arrive here too and are stopped by m_filling.
void HistoryGraphWindow::uListChecked(QTreeWidgetItem *item)
{
    if (m_filling)
        return;
    const int line = uList->indexOfTopLevelItem(item);
    if (line < 0 || line >= LineCount() || !LineHasSubject(line))
        return;
    chart::LineLook look = LineLook(line);
    const bool checked = item->checkState(0) == Qt::Checked;
    // itemChanged reports any change in the column, not just the tick, so an unchanged state ends
    // here without a call to SetLineLook.
    if (checked == look.checked)
        return;
    qx::BusyCursor busy;
    look.checked = checked;
    if (!SetLineLook(line, look))
        ShowRow(line); // the check box returns
}

// Gives -1 when no row is current, when the row has no line or when the line has no subject, so
// callers need a single test before they use LineLook.
int HistoryGraphWindow::currentLine() const
{
    const int line = uList->indexOfTopLevelItem(uList->currentItem());
    return line >= 0 && line < LineCount() && LineHasSubject(line) ? line : -1;
}

// --- the list menu ---------------------------------------------------------------------------------

void HistoryGraphWindow::PopupMenu1Popup()
{
    // Without a usable line the line commands are disabled, and the default look only serves to
    // keep the tests below free of a missing value.
    const int line = currentLine();
    const chart::LineLook look = line >= 0 ? LineLook(line) : chart::LineLook();
    for (QAction *a : {N1, N2, N3, N4->menuAction()})
        a->setEnabled(line >= 0);
    N3->setChecked(line >= 0 && look.showValues);
    for (int w = 0; w < widthItems.size(); ++w)
        widthItems[w]->setChecked(line >= 0 && look.width == w + 1);
    // Built anew at each opening, so captions and ticks match the header as it is now. Counting
    // starts at 1 because the column with the names and check boxes cannot be hidden.
    N6->clear();
    for (int c = 1; c < uList->columnCount(); ++c) {
        QAction *item = N6->addAction(uList->headerItem()->text(c));
        item->setObjectName(QStringLiteral("cols_%1").arg(c));
        item->setCheckable(true);
        item->setChecked(!uList->isColumnHidden(c));
        connect(item, &QAction::triggered, this, [this, c](bool on) { DoShowHideColumn(c, on); });
    }
}

void HistoryGraphWindow::DoShowHideColumn(int column, bool shown)
{
    if (column > 0 && column < uList->columnCount())
        uList->setColumnHidden(column, !shown);
}

void HistoryGraphWindow::SetsColor(int which)
{
    const int line = currentLine();
    if (line < 0)
        return;
    chart::LineLook look = LineLook(line);
    // Refers to a member of the local copy, so writing to it prepares the look that is handed to
    // SetLineLook; the line itself does not change before that call.
    TColor &target = which == 0 ? look.lineColor : look.textColor;
    QColor colour = chart::ToQColor(target);
    if (!TGraphParamsForm::PickColor(this, colour) || chart::FromQColor(colour) == target)
        return;
    target = chart::FromQColor(colour);
    (void)SetLineLook(line, look);
    // Reads the look back from the line, so the row shows what is in force even if SetLineLook
    // refused the change.
    ShowRow(line);
}

void HistoryGraphWindow::N3Click()
{
    const int line = currentLine();
    if (line < 0)
        return;
    chart::LineLook look = LineLook(line);
    // Qt has already flipped the action when triggered arrives, so its new state is compared with
    // the line's and nothing is stored if they agree.
    if (N3->isChecked() == look.showValues)
        return;
    look.showValues = N3->isChecked();
    (void)SetLineLook(line, look);
    ShowRow(line);
}

void HistoryGraphWindow::N11Click(int width)
{
    const int line = currentLine();
    if (line < 0)
        return;
    chart::LineLook look = LineLook(line);
    // Choosing the width in force clears the tick of that menu item, but PopupMenu1Popup sets the
    // ticks again at the next opening.
    if (look.width == width)
        return;
    look.width = width;
    (void)SetLineLook(line, look);
    ShowRow(line);
}

// --- building and drawing --------------------------------------------------------------------------

void HistoryGraphWindow::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The build is put off by a timer so that the window can appear first. Showing the window
    // again after a build does not start another one.
    if (!FShown && !Timer2.isActive() && m_builds == 0) {
        UpdateButtonState();
        Timer2.start();
    }
}

// Runs the first build and only then sets FShown, so resizing, splitter moves and state changes up
// to this point ask for no extra redraw. The size and state noted here are what later events are
// compared with.
void HistoryGraphWindow::Timer2Timer()
{
    Timer2.stop();
    Button2->setEnabled(true);
    Button1->setEnabled(true);
    Button2Click();
    FShown = true;
    m_sizeAtStart = size();
    m_lastState = windowState();
}

// Keeps the caller waiting in a local event loop until the wait window closes. The timer callback
// holds references to locals of this function, which is sound because the timer fires only inside
// exec and is stopped right after it.
void HistoryGraphWindow::runInWaitWindow(TThreadObject *worker, ScanProgress &progress)
{
    TGraphWaitWindowCreateForm wait(this, this);
    wait.SetWorker(worker);
    // The worker reports through `progress` from its GUI-thread steps; this copies it to the wait window.
    QTimer bridge;
    bridge.setInterval(50);
    bool prepared = false, finished = false;
    connect(&bridge, &QTimer::timeout, &wait, [&] {
        if (finished)
            return;
        const bool started = worker->JobStarted();
        // Passed at most once. A job that started and finished between two ticks already has
        // canClose set and skips this stage.
        if (started && !prepared && !progress.canClose) {
            prepared = true;
            wait.WorkerPrepared(worker);
            wait.StartCopyTimer();
        }
        wait.SetStatusText(progress.line1);
        wait.SetPercent(progress.percent1);
        // A job that started is over when progress.canClose is set, with its text in progress. One
        // that never started reports nothing there, so Ended and the worker's own ResultText are
        // used instead; otherwise the wait would not end.
        if (started ? progress.canClose : worker->Ended()) {
            finished = true;
            wait.WorkerFinished(started ? progress.resultText : worker->ResultText());
        }
    });
    bridge.start();
    wait.exec();
    bridge.stop();
}

// Builds the chart from the list, the two number fields and the date filter. The order at the
// start matters: a pending redraw is cancelled and the hovered point forgotten before Clear, and
// the buttons are disabled before the wait window starts its event loop.
void HistoryGraphWindow::Button2Click()
{
    qx::BusyCursor busy;
    Timer3.stop();
    Button2->setEnabled(false);
    Button1->setEnabled(false);
    FHoverPoint = nullptr;
    m_balloon->HideHint();
    m_chart.Clear();
    std::vector<int> lines;
    for (int i = 0; i < uList->topLevelItemCount() && i < LineCount(); ++i) {
        const QTreeWidgetItem *item = uList->topLevelItem(i);
        // A line takes part only if its row is shown, ticked and has a subject. The row index is
        // passed on as the line number.
        if (!item->isHidden() && item->checkState(0) == Qt::Checked && LineHasSubject(i))
            lines.push_back(i);
    }
    m_lastBuild = BuildParams();
    m_lastBuild.columns = int(lines.size());
    if (lines.empty()) {
        m_chart.title = qx::str::fm_graph_no_data;
    } else {
        int32_t v = 0;
        // Text that is no whole number leaves the BuildParams default in place; no message is
        // shown.
        if (qx::TryStrToInt(Edit1->text(), v))
            m_lastBuild.interval = v;
        if (qx::TryStrToInt(Edit2->text(), v))
            m_lastBuild.pointLimit = v;
        // A date counts only if both the filter box and its own box are ticked. With the filter on
        // and only df1Check ticked, start is set and end keeps its default.
        if (CheckBox2->isChecked()) {
            if (df1Check->isChecked())
                m_lastBuild.start = df1->date();
            if (df2Check->isChecked())
                m_lastBuild.end = df2->date();
        }
        // Declared before the worker, which is given its address, so it is destroyed after it.
        ScanProgress progress;
        WorkerPtr<TThreadObject> worker = MakeChartWorker(&progress, lines, m_lastBuild);
        if (worker)
            runInWaitWindow(worker.get(), progress);
    }
    Button2->setEnabled(true);
    Button1->setEnabled(true);
    QString first = m_chart.GetFirstLostNameInfo(true), last = m_chart.GetFirstLostNameInfo(false);
    // With only one end known it serves for both: first "A" and an empty last give "Статистика с A
    // по A", while "A" and "B" give "Статистика с A по B".
    if (!first.isEmpty() || !last.isEmpty()) {
        if (first.isEmpty())
            first = last;
        if (last.isEmpty())
            last = first;
        QString title = qx::str::fm_graph_title;
        title.replace(title.indexOf(QStringLiteral("%s")), 2, first);
        // The search is repeated because the first replacement has shifted the text; a translation
        // with a single %s skips the second one.
        const int at = title.indexOf(QStringLiteral("%s"));
        if (at >= 0)
            title.replace(at, 2, last);
        m_chart.title = title;
    }
    ++m_builds;
    UpdateGraph();
}

// Renders the chart at the current size of Image1 and asks the view to repaint. The hovered point
// is dropped first, because its position belongs to the previous drawing.
void HistoryGraphWindow::UpdateGraph()
{
    FHoverPoint = nullptr;
    m_chart.imageWidth = Image1->width();
    m_chart.imageHeight = Image1->height();
    m_chart.UpdateGraph();
    Image1->update();
    ++m_redraws;
}

void HistoryGraphWindow::ProcessUpdate()
{
    // Starting a running timer begins its interval again, so requests at 0, 100 and 200 ms lead to
    // one redraw at about 350 ms.
    Timer3.start();
}

void HistoryGraphWindow::Timer3Timer()
{
    Timer3.stop();
    qx::BusyCursor busy;
    UpdateGraph();
}

void HistoryGraphWindow::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    // m_sizeAtStart follows the last size handled, not only the one at the start, so an event that
    // brings no new size is ignored.
    if (FShown && size() != m_sizeAtStart) {
        m_sizeAtStart = size();
        ProcessUpdate();
    }
}

void HistoryGraphWindow::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange)
        return;
    const Qt::WindowStates state = windowState();
    // Minimising is not recorded in m_lastState, so restoring the window to the state it had
    // before compares equal and causes no redraw.
    if (state.testFlag(Qt::WindowMinimized) || state == m_lastState)
        return;
    m_lastState = state;
    if (FShown)
        ProcessUpdate();
}

void HistoryGraphWindow::Label6Click()
{
    TGraphParamsForm dialog(&m_chart, this);
    if (dialog.exec() == QDialog::Accepted)
        ProcessUpdate();
}

// --- the balloon -----------------------------------------------------------------------------------

void HistoryGraphWindow::Image1MouseMove(const QPoint &pos)
{
    // Each move restarts the wait, so the balloon appears only after the pointer has rested on a
    // point for 500 ms.
    Timer1.stop();
    FHoverPoint = m_chart.FindGraphPoint(pos.x(), pos.y());
    FMousePos = pos;
    if (FHoverPoint) {
        // The balloon is tied to the centre of the point and not to the pointer, so it does not
        // shift with small movements over the same point.
        FBalloonAnchor = Image1->mapToGlobal(FHoverPoint->centre);
        Timer1.start();
        Image1->setCursor(Qt::PointingHandCursor);
    } else {
        Image1->unsetCursor();
    }
}

void HistoryGraphWindow::Timer1Timer()
{
    Timer1.stop();
    // A redraw or a new build may have cleared the point while the timer was running.
    if (!FHoverPoint)
        return;
    // FShownPos is where the pointer was when the balloon last appeared. If that spot lies on the
    // current point and the balloon is still up, it already shows this point and is left as it is.
    if (!m_balloon->IsShowing() || !FHoverPoint->CheckPosition(FShownPos.x(), FShownPos.y())) {
        m_balloon->ShowHint(chart::PointBalloonTitle(*FHoverPoint), chart::PointBalloonHtml(*FHoverPoint, m_deviation),
                            FBalloonAnchor);
        FShownPos = FMousePos;
    }
}

// --- options and closing ---------------------------------------------------------------------------

void HistoryGraphWindow::LoadChartSettings()
{
    m_chart.LoadData(FChartFile);
    // Set again after the load, so the window opens with the no-data text whatever title LoadData
    // left.
    m_chart.title = qx::str::fm_graph_no_data;
}

// Adapts the minimum sizes to the captions in use. If the layout needs 900 by 250, the window's
// minimum becomes 900 by 271, the larger value in each direction.
void HistoryGraphWindow::fitToParts()
{
    // The columns after the line's name are as wide as their captions in the interface language.
    for (int c = 1; c < uList->columnCount(); ++c)
        uList->resizeColumnToContents(c);
    // Nothing is squeezed at the smallest size, whatever the language's captions need.
    ensurePolished();
    Panel3->setMinimumWidth(std::max(kListPanelWidth, Panel3->minimumSizeHint().width()));
    setMinimumSize(layout()->totalMinimumSize().expandedTo(kSmallest));
}

// Restores the saved view; a missing key falls back to the control's present state or to a fixed
// default.
void HistoryGraphWindow::LoadColumns()
{
    TMemIniFile ini(FParamsFile);
    for (int n = 1; n <= 4; ++n)
        uList->setColumnHidden(n, !ini.ReadBool(kSection, QStringLiteral("Cols_%1").arg(n), !uList->isColumnHidden(n)));
    CheckBox1->setChecked(ini.ReadBool(kSection, QStringLiteral("NoUseHiddenCols"), true));
    // Comes after the columns are shown or hidden and before the splitter is set, because the
    // panel's new minimum width is used there.
    fitToParts();
    const int panelWidth = ini.ReadInteger(kSection, QStringLiteral("WidthColumns"), Panel3->width());
    // Leaves at least 300 for the chart when the splitter is still narrow: a width of 600 and a
    // panel of 400 give a total of 700 and sizes of 300 and 400. With 1000 they are 600 and 400.
    const int total = std::max(Splitter1->width(), panelWidth + 300);
    Splitter1->setSizes({std::max(100, total - panelWidth), std::max(Panel3->minimumWidth(), panelWidth)});
    Edit1->setText(ini.ReadString(kSection, QStringLiteral("Interval"), QStringLiteral("2")));
    Edit2->setText(ini.ReadString(kSection, QStringLiteral("UpdatesCount"), QStringLiteral("15")));
    for (auto [picker, key] : {std::pair{df1, QStringLiteral("DateFilter1")}, std::pair{df2, QStringLiteral("DateFilter2")}}) {
        // A missing or unreadable date becomes today's, so the picker always holds a valid one.
        const QDate d = qx::StrToDate(ini.ReadString(kSection, key, QString()));
        picker->setDate(d.isValid() ? d : qx::Today());
    }
    df1Check->setChecked(ini.ReadBool(kSection, QStringLiteral("DateFilter1Use"), df1Check->isChecked()));
    df2Check->setChecked(ini.ReadBool(kSection, QStringLiteral("DateFilter2Use"), df2Check->isChecked()));
    CheckBox2->setChecked(ini.ReadBool(kSection, QStringLiteral("UseDateFilter"), false));
    // The window opens centred by the size it is shown at, then where it was closed.
    LoadFormPositionAction(this, kSection, 0, &ini, kPlaceKeys);
    // Called directly because setChecked emits nothing when the value does not change, and the
    // rows and date controls must be brought up to date in any case.
    UpdateColumnsList();
}

void HistoryGraphWindow::SaveColumns()
{
    TMemIniFile ini(FParamsFile); // read again: the monitor window keeps its own keys in the file
    // After a failed read nothing is written, since saving from an incomplete copy could lose the
    // keys that belong to others.
    if (!ini.LoadError().isEmpty()) {
        qWarning() << "pow.ini:" << ini.LoadError();
        return;
    }
    for (int n = 1; n <= 4; ++n)
        ini.WriteBool(kSection, QStringLiteral("Cols_%1").arg(n), !uList->isColumnHidden(n));
    ini.WriteBool(kSection, QStringLiteral("NoUseHiddenCols"), CheckBox1->isChecked());
    ini.WriteInteger(kSection, QStringLiteral("WidthColumns"), Panel3->width());
    ini.WriteString(kSection, QStringLiteral("Interval"), Edit1->text());
    ini.WriteString(kSection, QStringLiteral("UpdatesCount"), Edit2->text());
    ini.WriteString(kSection, QStringLiteral("DateFilter1"), qx::DateToStr(df1->date()));
    ini.WriteString(kSection, QStringLiteral("DateFilter2"), qx::DateToStr(df2->date()));
    ini.WriteBool(kSection, QStringLiteral("DateFilter1Use"), df1Check->isChecked());
    ini.WriteBool(kSection, QStringLiteral("DateFilter2Use"), df2Check->isChecked());
    ini.WriteBool(kSection, QStringLiteral("UseDateFilter"), CheckBox2->isChecked());
    (void)SaveFormPositionAction(this, kSection, &ini, kPlaceKeys);
    (void)ini.UpdateFileOrNote();
}

void HistoryGraphWindow::closeEvent(QCloseEvent *event)
{
    QDialog::closeEvent(event); // rejects a visible dialog, which saves
}

// Button1, the title bar and Escape all lead here, so this is the one place that saves. A failed
// save of the chart settings is only logged and does not keep the window open.
void HistoryGraphWindow::reject()
{
    // Keeps a nested call during the same closing from saving twice. The flag is cleared at the
    // end, so a window that is shown again saves again at its next closing.
    if (!m_closing) {
        m_closing = true;
        Timer3.stop();
        SaveColumns();
        QString error;
        if (!m_chart.SaveData(FChartFile, &error))
            qWarning() << FChartFile << error;
    }
    QDialog::reject();
    m_closing = false;
}

} // namespace qx
