/*
 * Runs a modal wait window around a worker's job, from its delayed start to its message and the
 * closing of the window. Showing the window starts Timer1, whose timeout releases the worker;
 * WorkerPrepared then connects the stop button and WorkerFinished ends the wait. FCanClose is the
 * state these steps share: closeEvent and reject both refuse while it is false. Progress values
 * put into FProgress reach the controls only when PocessTimer ticks.
 */
#include "GraphWaitWindowCreateForm.h"

#include "foundation/threads/ThreadObject.h"
#include "foundation/ui/locale/FormLanguage.h"
#include "foundation/ui/components/DefaultMessageBox.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainterPath>
#include <QProgressBar>
#include <QPushButton>
#include <QRegion>
#include <QVBoxLayout>

namespace {

void messageBoxNotice(QWidget *parent, const QString &text)
{
    qx::ShowMessageBox(parent, text);
}

// One notice function serves all these windows. Being a local static, it is created on first use,
// with the message box as its initial value.
TGraphWaitWindowCreateForm::Notice &notice()
{
    static TGraphWaitWindowCreateForm::Notice shown = messageBoxNotice;
    return shown;
}

} // namespace

void TGraphWaitWindowCreateForm::SetNotice(Notice shower)
{
    notice() = shower ? std::move(shower) : Notice(messageBoxNotice);
}

TGraphWaitWindowCreateForm::TGraphWaitWindowCreateForm(QWidget *owner, QWidget *centreOver)
    : QDialog(owner, Qt::Dialog | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("GraphWaitWindowCreateForm"));
    setWindowTitle(QStringLiteral("Генерация значений истории"));
    setModal(true);
    setFixedSize(443, 51);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 4, 10, 4);
    layout->setSpacing(2);
    auto *row = new QHBoxLayout;
    Label1 = new QLabel(QStringLiteral("Ожидание.."), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Button1 = new QPushButton(QStringLiteral("&Отмена"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    // Stays disabled until WorkerPrepared connects it, since before that a click would have no
    // worker to stop.
    Button1->setEnabled(false);
    row->addWidget(Label1, 1);
    row->addWidget(Button1);
    layout->addLayout(row);
    pr1 = new QProgressBar(this);
    pr1->setObjectName(QStringLiteral("pr1"));
    pr1->setRange(0, 100);
    pr1->setValue(0);
    pr1->setTextVisible(false);
    pr1->setMaximumHeight(12);
    layout->addWidget(pr1);
    // The English interface: the [GraphWaitWindowCreateForm] section of the language file.
    LoadFormLanguage(this);

    Timer1.setInterval(700);
    Timer1.setSingleShot(true);
    PocessTimer.setInterval(250);
    connect(&Timer1, &QTimer::timeout, this, &TGraphWaitWindowCreateForm::Timer1Timer);
    connect(&PocessTimer, &QTimer::timeout, this, &TGraphWaitWindowCreateForm::PocessTimerTimer);

    // The mask and the centring below both use width() and height(), so they must come after
    // setFixedSize.
    QPainterPath rounded;
    rounded.addRoundedRect(QRectF(0, 0, width(), height()), 7.5, 7.5);
    setMask(QRegion(rounded.toFillPolygon().toPolygon()));
    ComperePositionToForm(centreOver ? centreOver : owner);
}

void TGraphWaitWindowCreateForm::ComperePositionToForm(QWidget *window)
{
    if (!window)
        return;
    const QRect r = window->frameGeometry();
    // Centres on the window's frame: for a frame at left 100 and 800 wide, x is 100 + 400 - 221 =
    // 279, as 443 / 2 rounds down to 221.
    move(r.left() + r.width() / 2 - width() / 2, r.top() + r.height() / 2 - height() / 2);
}

void TGraphWaitWindowCreateForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Showing the window again does not restart a pending timer, nor start one once closing is
    // allowed.
    if (!Timer1.isActive() && !FCanClose)
        Timer1.start();
}

void TGraphWaitWindowCreateForm::Timer1Timer()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    if (m_worker)
        m_worker->ProcessAction();
    else
        FCanClose = true;
    QApplication::restoreOverrideCursor();
}

void TGraphWaitWindowCreateForm::PocessTimerTimer()
{
    // Values outside the bar's range are clamped, so 130 shows as 100 and -5 as 0.
    pr1->setValue(qBound(0, int(FProgress.Percent()), 100));
    Label1->setText(StatusText());
}

void TGraphWaitWindowCreateForm::WorkerPrepared(TThreadObject *worker)
{
    // Dropping the earlier connection first keeps a second call from making one click stop the
    // worker twice. The worker is also the connection's context object, so the connection ends if
    // the worker is destroyed.
    QObject::disconnect(m_stopConnection);
    m_stopConnection = connect(Button1, &QPushButton::clicked, worker, [worker, this] { worker->StopClicked(Button1); });
    Button1->setEnabled(true);
    FCanClose = false;
}

void TGraphWaitWindowCreateForm::WorkerFinished(const QString &errorText)
{
    Button1->setEnabled(false);
    QObject::disconnect(m_stopConnection);
    // Called by the worker's finishing step: the message and the close come once that step has returned,
    // from this window's own event loop, so the worker ends without waiting for the message.
    qx::AfterWorkerStep(this, [this, errorText] {
        if (!errorText.isEmpty())
            notice()(this, errorText);
        // Set after the message and before close(): the window refuses to close while the message
        // is up, and closeEvent would ignore close() without it.
        FCanClose = true;
        close();
    });
}

void TGraphWaitWindowCreateForm::closeEvent(QCloseEvent *event)
{
    if (!FCanClose) {
        event->ignore();
        return;
    }
    PocessTimer.stop();
    QDialog::closeEvent(event);
}

void TGraphWaitWindowCreateForm::reject()
{
    // Escape reaches a dialog through reject() and not through closeEvent, so the same condition
    // is needed here.
    if (FCanClose)
        QDialog::reject();
}

void TGraphWaitWindowCreateForm::keyPressEvent(QKeyEvent *event)
{
    // Alt+F4 is consumed with a beep whatever FCanClose says.
    if (event->key() == Qt::Key_F4 && (event->modifiers() & Qt::AltModifier)) {
        QApplication::beep();
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
