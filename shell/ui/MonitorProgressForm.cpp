/*
 * Runs a worker behind a modal window and mirrors its progress. Showing the window starts two
 * timers: Timer1 releases the worker once, and Timer2 polls the reader, arms the stop button when
 * the job has started, and calls finish() when the run is over. The flags carry the state between
 * them: m_released, then m_armed, then m_finished, and m_canClose as the gate that closeEvent()
 * and reject() obey. The subclasses only add their own line or caption.
 */
#include "MonitorProgressForm.h"

#include "MonitorAsker.h"
#include "foundation/locale/CommonStrings.h"
#include "foundation/locale/ProgramString.h"
#include "foundation/threads/BusyCursor.h"
#include "foundation/threads/ThreadObject.h"
#include "foundation/ui/components/RunProgressWindow.h"
#include "foundation/ui/locale/FormLanguage.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace qx::str {
QX_PROGRAM_STRING(fm_pack_history_caption, u"Оптимизация истории сайтов..");
} // namespace qx::str

namespace {

QLabel *htmlLabel(QWidget *parent, const char *name, const QString &text)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->setTextFormat(Qt::RichText);
    return label;
}

QProgressBar *bar(QWidget *parent, const char *name)
{
    auto *b = new QProgressBar(parent);
    b->setObjectName(QLatin1String(name));
    b->setRange(0, 100);
    b->setValue(0);
    b->setTextVisible(false);
    b->setMaximumHeight(14);
    return b;
}

// Writes only on a change, as Timer2 calls this four times a second with mostly unchanged text.
void copyLine(QLabel *label, const QString &text)
{
    if (label->text() != text)
        label->setText(text);
}

void copyPercent(QProgressBar *bar, int percent)
{
    // Values outside the bar's range are clamped: 130 shows as 100 and -5 as 0.
    percent = qBound(0, percent, 100);
    if (bar->value() != percent)
        bar->setValue(percent);
}

} // namespace

TMonitorProgressForm::TMonitorProgressForm(QWidget *owner, Reader reader, const QString &name, const QString &caption)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_reader(std::move(reader))
{
    setObjectName(name);
    setWindowTitle(caption);
    setModal(true);
    // A default progress supplies the texts shown until the first reading arrives.
    const qx::ScanProgress initial;
    auto *layout = new QVBoxLayout(this);
    auto *group = new QGroupBox(QStringLiteral("Прогресс"), this);
    group->setObjectName(QStringLiteral("GroupBox1"));
    m_group = new QVBoxLayout(group);
    HTMLabel1 = htmlLabel(group, "HTMLabel1", initial.line1);
    pr1 = bar(group, "pr1");
    HTMLabel2 = htmlLabel(group, "HTMLabel2", initial.line2);
    pr2 = bar(group, "pr2");
    for (QWidget *w : {static_cast<QWidget *>(HTMLabel1), static_cast<QWidget *>(pr1),
                       static_cast<QWidget *>(HTMLabel2), static_cast<QWidget *>(pr2)})
        m_group->addWidget(w);
    layout->addWidget(group);
    auto *panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    auto *row = new QHBoxLayout(panel);
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch(1);
    Button1 = new QPushButton(QStringLiteral("&Прервать"), panel);
    Button1->setObjectName(QStringLiteral("Button1"));
    // Stays off until arm() connects it to the worker.
    Button1->setEnabled(false);
    row->addWidget(Button1);
    layout->addWidget(panel);
    setMinimumWidth(480);

    Timer1.setObjectName(QStringLiteral("Timer1"));
    Timer1.setInterval(700);
    Timer1.setSingleShot(true);
    Timer2.setObjectName(QStringLiteral("Timer2"));
    Timer2.setInterval(250);
    connect(&Timer1, &QTimer::timeout, this, &TMonitorProgressForm::Timer1Timer);
    connect(&Timer2, &QTimer::timeout, this, &TMonitorProgressForm::Timer2Timer);
}

// Subclass constructors call this once their own controls exist, so that the language load finds
// them. The window is then centred over the parent's top-level window. adjustSize() has to come
// first because the sum uses the final size: a parent frame at left 100, 1000 wide, and a window
// 480 wide give 100 + 500 - 240 = 360.
void TMonitorProgressForm::finishControls(QWidget *extra)
{
    if (extra)
        m_group->addWidget(extra);
    LoadFormLanguage(this);
    if (QWidget *centre = parentWidget() ? parentWidget()->window() : nullptr) {
        adjustSize();
        const QRect r = centre->frameGeometry();
        move(r.left() + r.width() / 2 - width() / 2, r.top() + r.height() / 2 - height() / 2);
    }
}

void TMonitorProgressForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Showing the window again must not start the timers, and with them the worker, a second time.
    if (!m_started) {
        m_started = true;
        Timer1.start();
        Timer2.start();
    }
}

// Without a worker the window merely becomes closable; m_released stays false, so Timer2 never
// reaches finish() and the after-step is not called. The worker therefore has to be set before
// this fires.
void TMonitorProgressForm::Timer1Timer()
{
    qx::BusyCursor busy;
    Timer1.stop();
    if (!m_worker) {
        m_canClose = true;
        return;
    }
    m_canClose = false;
    // Set before the worker is started, so that a Timer2 tick arriving during or after the call
    // already watches the run.
    m_released = true;
    m_worker->ProcessAction();
}

void TMonitorProgressForm::arm()
{
    TThreadObject *worker = m_worker;
    QObject::disconnect(m_stop);
    // The worker is the context object, so the connection ends with it and the call runs in the
    // thread the worker object belongs to. Dropping the old connection first keeps one click from
    // stopping twice.
    m_stop = connect(Button1, &QPushButton::clicked, worker, [worker, this] { worker->StopClicked(Button1); });
    Button1->setEnabled(true);
    m_armed = true;
}

void TMonitorProgressForm::Timer2Timer()
{
    if (!m_reader || m_finished)
        return;
    const qx::ScanProgress p = m_reader();
    copyLine(HTMLabel1, p.line1);
    copyPercent(pr1, p.percent1);
    copyLine(HTMLabel2, p.line2);
    copyPercent(pr2, p.percent2);
    copyExtra(p);
    if (!m_worker || !m_released)
        return;
    // The stop button works once the job runs; a worker stopped before its job began ends without it.
    const bool started = m_worker->JobStarted();
    if (started && !m_armed && !p.canClose)
        arm();
    // Once the job has started, the progress decides the end and carries the message. Before that
    // the progress says nothing about this run, so the worker's own Ended() and ResultText() are
    // used instead.
    if (started ? p.canClose : m_worker->Ended())
        finish(started ? p.resultText : m_worker->ResultText());
}

void TMonitorProgressForm::finish(const QString &resultText)
{
    // Has to come first: the message box below runs its own event loop, in which Timer2 keeps
    // ticking, and without this flag finish() would be entered again. m_canClose follows only
    // after the box, so the window cannot close underneath its own message.
    m_finished = true;
    Button1->setEnabled(false);
    QObject::disconnect(m_stop);
    // A run's end message is what went wrong (a stop by the user is no failure).
    if (!resultText.isEmpty())
        qx::AskMonitor(this, resultText, qx::RunEndSound(resultText));
    m_canClose = true;
    close();
    // Called after the window has closed, and also when the run ended without a message.
    if (m_afterStep)
        m_afterStep();
}

void TMonitorProgressForm::closeEvent(QCloseEvent *event)
{
    if (!m_canClose) {
        // The close button stops the run once it can be stopped, as Abort does, after a question.
        event->ignore();
        // The conditions are tested again after the question because the run may end while it is
        // open; finish() then sets m_finished and turns Button1 off, and the stop is no longer
        // sent.
        if (m_armed && !m_finished && Button1->isEnabled() && qx::AskStopRun(this, m_worker->RunKind()) &&
            !m_finished && Button1->isEnabled())
            m_worker->StopClicked(Button1);
        return;
    }
    Timer2.stop();
    QDialog::closeEvent(event);
}

// Escape arrives here, and so does QDialog::closeEvent(), which hides a visible dialog through
// reject(). A permitted close therefore depends on m_canClose being true here as well.
void TMonitorProgressForm::reject()
{
    if (m_canClose) {
        Timer2.stop();
        QDialog::reject();
    }
}

void TMonitorProgressForm::keyPressEvent(QKeyEvent *event)
{
    if (qx::PassQuitKeys(event))
        return;
    // Alt+F4 is answered with a beep and swallowed whether or not the window may close by now.
    if (event->key() == Qt::Key_F4 && (event->modifiers() & Qt::AltModifier)) {
        QApplication::beep();
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

TFullMonitorScanerForm::TFullMonitorScanerForm(QWidget *owner, Reader reader)
    : TMonitorProgressForm(owner, std::move(reader), QStringLiteral("TFullMonitorScanerForm"),
                           QStringLiteral("Выполнение сканирования"))
{
    // Created on the window and moved into the group box by finishControls(). copyExtra() is
    // reached only from Timer2, so the label exists by then.
    HTMLabel3 = htmlLabel(this, "HTMLabel3", qx::ScanProgress().traffic);
    HTMLabel3->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    finishControls(HTMLabel3);
}

void TFullMonitorScanerForm::copyExtra(const qx::ScanProgress &progress)
{
    copyLine(HTMLabel3, progress.traffic);
}

TLoadHistoryURLAndPackDbForm::TLoadHistoryURLAndPackDbForm(QWidget *owner, Reader reader, bool load)
    : TMonitorProgressForm(owner, std::move(reader), QStringLiteral("TLoadHistoryURLAndPackDbForm"),
                           QStringLiteral("Загрузка истории сайтов.."))
{
    finishControls(nullptr);
    // Set after finishControls() so that the language load inside it cannot replace the packing
    // caption.
    if (!load)
        setWindowTitle(qx::str::fm_pack_history_caption);
}
