/*
 * Shows a countdown of running jobs by polling a callback, and closes itself when the bar is
 * empty. Showing the window starts Timer1, which hands over to the repeating PocessTimer; that one
 * updates label and bar until it finds the bar at 0, then m_pause leads to finish(). Until
 * finish() sets m_done, attempts to close or reject the window are refused.
 */
#include "WaitForStopedForm.h"

#include "foundation/core/DelphiNumbers.h"
#include "foundation/ui/helpers/WindowHelpers.h"
#include "foundation/ui/locale/FormLanguage.h"
#include "sitemap/lib/SiteMapRunModel.h"
#include "sitemap/lib/SitemapStrings.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QRegion>
#include <QVBoxLayout>

#include <cmath>

TWaitForStopedForm::TWaitForStopedForm(int initialCount, std::function<int()> count, QWidget *anchor, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), m_initial(initialCount), m_count(std::move(count))
{
    setObjectName(QStringLiteral("TWaitForStopedForm"));
    setWindowTitle(QStringLiteral("Ожидание завершения"));
    setModal(true);
    setFixedSize(363, 53);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 6, 10, 6);
    layout->setSpacing(4);
    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    layout->addWidget(Label1);
    pr1 = new QProgressBar(this);
    pr1->setObjectName(QStringLiteral("pr1"));
    pr1->setRange(0, 100);
    pr1->setValue(100);
    pr1->setTextVisible(false);
    pr1->setMaximumHeight(14);
    layout->addWidget(pr1);
    // Comes after the children are created and named, since the language file knows widgets by
    // objectName.
    LoadFormLanguage(this);

    Timer1.setInterval(500);
    PocessTimer.setInterval(300);
    m_pause.setInterval(500);
    m_pause.setSingleShot(true);
    // Timer1 repeats by default, so it stops itself and serves as a single delay before polling
    // begins.
    connect(&Timer1, &QTimer::timeout, this, [this] {
        Timer1.stop();
        PocessTimer.start();
    });
    connect(&PocessTimer, &QTimer::timeout, this, &TWaitForStopedForm::PocessTimerTimer);
    connect(&m_pause, &QTimer::timeout, this, &TWaitForStopedForm::finish);
    qx::EnabledCloseButton(this, false);

    if (anchor) {
        const QPoint top = anchor->mapToGlobal(QPoint(0, 0));
        // Centred across the anchor, half the window's own height below its top: an anchor 763
        // wide puts it 200 to the right. The fixed size set above makes width() and height() final
        // here.
        move(top.x() + (anchor->width() - width()) / 2, top.y() + height() / 2);
    }
    QPainterPath rounded;
    rounded.addRoundedRect(QRectF(0, 0, width(), height()), 7.5, 7.5);
    setMask(QRegion(rounded.toFillPolygon().toPolygon()));
}

void TWaitForStopedForm::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(255, 255, 232));
}

void TWaitForStopedForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!m_done && !m_finishing)
        Timer1.start();
}

void TWaitForStopedForm::PocessTimerTimer()
{
    // Tests the bar as the previous tick left it, so the empty bar is painted before the pause
    // begins. An initial count of 0 or less finishes on the first tick.
    if (!m_finishing && (m_initial <= 0 || pr1->value() <= 0)) {
        // Half a second with the empty bar shown, then closed.
        PocessTimer.stop();
        m_finishing = true;
        m_pause.start();
    }
    const int current = m_count ? m_count() : 0;
    // m_current starts at 0, so the empty-label test lets a first count of 0 still produce a text.
    if (current != m_current || Label1->text().isEmpty()) {
        m_current = current;
        Label1->setText(qx::SmFormat(qx::str::smw_wait_stop, {QString::number(current), QString::number(m_initial)}));
    }
    const int percent = m_initial > 0 ? int(std::lround(double(current) * 100.0 / double(m_initial))) : 0;
    // With 4 jobs at the start, 3 left give 75; a count that has grown to 5 gives 125 and is held
    // at 100.
    pr1->setValue(std::clamp(percent, 0, 100));
}

void TWaitForStopedForm::finish()
{
    // Set before accept(), because closeEvent() and reject() turn a close down while it is false.
    m_done = true;
    qx::EnabledCloseButton(this, true);
    accept();
}

void TWaitForStopedForm::closeEvent(QCloseEvent *event)
{
    if (!m_done) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void TWaitForStopedForm::reject()
{
    if (m_done)
        QDialog::reject();
}

void TWaitForStopedForm::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F4 && (event->modifiers() & Qt::AltModifier)) {
        QApplication::beep();
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
