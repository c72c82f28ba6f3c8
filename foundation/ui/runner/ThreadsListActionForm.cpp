/*
 * Both constructors end in build(), which ties the runner's signals and a 300 ms timer to the
 * widgets. The first showEvent starts the runner; from then on the timer pulls the traffic line
 * and the row texts. RunFinished stops the timer and puts the messages and accept() behind the
 * worker step that ended the run. A close by hand goes through reject() or closeEvent(), and both
 * ask the runner's CloseAllowed() first.
 */
#include "ThreadsListActionForm.h"

#include "foundation/locale/CommonStrings.h"
#include "foundation/threads/BusyCursor.h"
#include "foundation/threads/ThreadsStrings.h"
#include "foundation/ui/components/DefaultMessageBox.h"
#include "foundation/ui/locale/FormLanguage.h"
#include "foundation/threads/ThreadObject.h"
#include "foundation/threads/ThreadsListAction.h"
#include "ThreadsListModel.h"
#include "foundation/ui/helpers/WindowHelpers.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>
#include <QWindowStateChangeEvent>

#include <utility>

namespace {

void SetBusyCursor(bool busy)
{
    // Qt stacks override cursors, so each call with true needs its own call with false before the
    // normal cursor is back.
    if (busy)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

} // namespace

TThreadsListActionForm::TThreadsListActionForm(TObjList *queue, int maxThreads, TObject *proxyList,
                                               TObjList *extraList, QWidget *parent)
    : QDialog(parent)
    , FRunner(new TThreadsListAction(queue, maxThreads, proxyList, extraList))
{
    setObjectName(QStringLiteral("TThreadsListActionForm"));
    setWindowTitle(QStringLiteral("Выполнение.."));
    // Must be set before build(), which connects RowsChanged to FModel only when it is not null.
    FModel = new TThreadsListModel(FRunner, this);
    build(FModel);
    // The header has sections to size only after build() has given the view its model.
    uList->header()->resizeSection(1, 200);
    uList->header()->resizeSection(2, 70);
    uList->header()->resizeSection(3, 178);
    LoadFormLanguage(this);
    qx::LoadFormPositionAction(this, FPlacement, 0);
}

// FModel stays null here, so RowsChanged is not connected. The timer only announces changed cells;
// a change in the number of rows has to be signalled by `rows` itself.
TThreadsListActionForm::TThreadsListActionForm(TThreadsListAction *runner, QAbstractItemModel *rows,
                                               const QString &caption, const QString &placement, QWidget *parent)
    : QDialog(parent)
    , FRunner(runner)
    , FOwnsRunner(false)
    , FPlacement(placement)
{
    setObjectName(QStringLiteral("TThreadsListActionForm"));
    setWindowTitle(caption);
    build(rows);
    uList->header()->resizeSection(0, 50);
    uList->header()->resizeSection(1, 230);
    LoadFormLanguage(this);
    qx::LoadFormPositionAction(this, FPlacement, 0);
}

void TThreadsListActionForm::build(QAbstractItemModel *rows)
{
    FRows = rows;
    // A free function without captured state, so the handler stays callable after this window is
    // gone.
    qx::SetBusyCursorHandler(SetBusyCursor);
    // No close or minimise button while the run goes on.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    resize(520, 300);

    GroupBox1 = new QGroupBox(QStringLiteral("Сканирование страниц"), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    uList = new QTreeView(GroupBox1);
    uList->setObjectName(QStringLiteral("uList"));
    uList->setModel(rows);
    uList->setRootIsDecorated(false);
    uList->setSelectionBehavior(QAbstractItemView::SelectRows);
    uList->setAllColumnsShowFocus(true);
    auto *groupLayout = new QVBoxLayout(GroupBox1);
    groupLayout->addWidget(uList);

    trafText = new QLabel(this);
    trafText->setObjectName(QStringLiteral("trafText"));
    trafText->setTextFormat(Qt::RichText);
    trafText->setText(qx::threads::FillPlaceholders(qx::str::traffstattextaction, {qx::BytesToText(0)}));

    Button1 = new QPushButton(QStringLiteral("&Прервать"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setDefault(true);
    // Stays disabled until showEvent has started the runner and knows there is something to abort.
    Button1->setEnabled(false);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(300);

    auto *bottom = new QHBoxLayout;
    bottom->addWidget(trafText, 1);
    bottom->addWidget(Button1);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(GroupBox1, 1);
    layout->addLayout(bottom);

    FRunner->SetListControl(uList);
    // The run ends inside the last worker's finishing step: its messages wait for the end of the run.
    FRunner->OnShowMessage = [this](const QString &text) { FMessages << text; };
    if (FModel)
        connect(FRunner, &TThreadsListAction::RowsChanged, FModel, &TThreadsListModel::Refresh);
    connect(FRunner, &TThreadsListAction::RunFinished, this, &TThreadsListActionForm::RunFinished);
    connect(Button1, &QPushButton::clicked, this, &TThreadsListActionForm::Button1Click);
    connect(Timer1, &QTimer::timeout, this, &TThreadsListActionForm::Timer1Timer);
}

void TThreadsListActionForm::refreshRows()
{
    // Refresh() also copes with a changed row count. A model passed in from outside gets
    // dataChanged emitted on its behalf for the whole table: 3 rows of 4 columns give (0,0) to
    // (2,3). The row count is tested first because row -1 has no valid index.
    if (FModel) {
        FModel->Refresh();
    } else if (FRows && FRows->rowCount() > 0) {
        emit FRows->dataChanged(FRows->index(0, 0),
                                FRows->index(FRows->rowCount() - 1, FRows->columnCount() - 1));
    }
}

TThreadsListActionForm::~TThreadsListActionForm()
{
    // The runner stops and awaits its workers before the widgets it reports to go away.
    disconnect(FRunner, nullptr, this, nullptr);
    // FModel is a child of this window and dies only after this body, so a runner that is deleted
    // here could still signal it.
    if (FModel)
        disconnect(FRunner, nullptr, FModel, nullptr);
    FRunner->SetListControl(nullptr);
    // The callback captures this window; a runner that is not owned lives on and would call into a
    // destroyed object.
    FRunner->OnShowMessage = nullptr;
    if (FOwnsRunner)
        delete FRunner;
}

void TThreadsListActionForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A dialog gets a show event each time it is shown again, and the runner must start only once.
    if (FStarted)
        return;
    FStarted = true;
    // Started before the runner because the run may end inside Start(): RunFinished then stops a
    // timer that is already running. In the other order the timer would go on ticking after the
    // end.
    Timer1->start();
    FRunner->Start();
    // Worked out after Start() for the same reason: enabling the button without a test would undo
    // what RunFinished did for a run that is already over.
    Button1->setEnabled(!FRunner->Rows().isEmpty() && !FRunner->CloseAllowed());
}

void TThreadsListActionForm::Button1Click()
{
    // Disabled first, so that a second click cannot send another abort. The busy cursor lasts as
    // long as `busy` is in scope, that is, through Abort().
    Button1->setEnabled(false);
    qx::BusyCursor busy;
    FRunner->Abort();
}

void TThreadsListActionForm::Timer1Timer()
{
    trafText->setText(FRunner->TrafficLine());
    refreshRows();
}

void TThreadsListActionForm::RunFinished()
{
    Timer1->stop();
    (void)qx::SaveFormPositionAction(this, FPlacement); // a place not kept is no fault
    Button1->setEnabled(false);
    // The timer is stopped, so this last pull brings in what changed since its latest tick.
    trafText->setText(FRunner->TrafficLine());
    if (FModel)
        FModel->Reset();
    // Closed from the event loop, after the messages: the run may end inside a worker's step or before
    // the window shows.
    qx::AfterWorkerStep(this, [this] {
        // FMessages is emptied before the first box opens, so a message that comes in meanwhile
        // cannot change the list being walked.
        const QStringList messages = std::exchange(FMessages, {});
        for (const QString &text : messages) {
            if (ShowRunMessage)
                ShowRunMessage(text);
            else
                qx::ShowMessageBox(this, text);
        }
        // Ends the dialog without passing through reject() and its CloseAllowed() test.
        accept();
    });
}

void TThreadsListActionForm::reject()
{
    // Escape and the window manager's close come here.
    if (!FRunner->CloseAllowed()) {
        QApplication::beep();
        return;
    }
    QDialog::reject();
}

void TThreadsListActionForm::closeEvent(QCloseEvent *event)
{
    if (!FRunner->CloseAllowed()) {
        QApplication::beep();
        event->ignore();
        return;
    }
    Timer1->stop();
    (void)qx::SaveFormPositionAction(this, FPlacement); // a place not kept is no fault
    // For a visible dialog the base handler calls reject(), so CloseAllowed() is asked once more
    // there.
    QDialog::closeEvent(event);
}

void TThreadsListActionForm::changeEvent(QEvent *event)
{
    // The window manager may minimise the window even without a button for it. Only the minimised
    // bit is cleared, so a maximised window stays maximised. The change event this causes no
    // longer carries the bit, so the handler does not loop.
    if (event->type() == QEvent::WindowStateChange && (windowState() & Qt::WindowMinimized)) {
        QApplication::beep();
        setWindowState(windowState() & ~Qt::WindowMinimized);
    }
    QDialog::changeEvent(event);
}
