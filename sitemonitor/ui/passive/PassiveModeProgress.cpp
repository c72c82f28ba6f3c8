/*
 * Shows the progress of a passive run in a small frameless window at the corner of the primary
 * screen. Start fills in the link and the view, then creates the services that do the work;
 * progress texts, percentages and the cancel function are set through the window's own methods.
 * One timer sends a word over the link, the other refreshes the traffic label. Closing the window
 * only fades it out and leaves the services running. The hooks at the end own the single window
 * through g_form and end its services before deleting it.
 */
#include "PassiveModeProgress.h"

#include "foundation/locale/CommonStrings.h"
#include "foundation/locale/FixedWords.h"
#include "foundation/locale/LacaleAppObject.h"
#include "foundation/ui/locale/FormLanguage.h"
#include "foundation/ui/locale/WindowCatalog.h"
#include "shell/services/PassiveRun.h"

#include <QGuiApplication>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QPropertyAnimation>
#include <QScreen>
#include <QWindow>

namespace {

constexpr int kCaptionHeight = 25;
constexpr int kFadeMs = 500;

// A Windows colour value (0x00BBGGRR) as a QColor.
QColor WinColor(uint32_t value)
{
    // The lowest byte is red: 0xE7E8E3 gives red 0xE3, green 0xE8, blue 0xE7.
    return QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF));
}

void FillGradient(QPainter &p, const QRect &r, QColor from, QColor to)
{
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, from);
    g.setColorAt(1, to);
    p.fillRect(r, g);
}

QProgressBar *Bar(QWidget *parent, const char *name, const QRect &at)
{
    auto *b = new QProgressBar(parent);
    b->setObjectName(QLatin1String(name));
    b->setRange(0, 100);
    b->setValue(0);
    b->setTextVisible(false);
    b->setGeometry(at);
    return b;
}

QLabel *Label(QWidget *parent, const char *name, const QString &text, const QRect &at)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    l->setGeometry(at);
    return l;
}

} // namespace

namespace qx {

// Characters are added until the measured width reaches the limit, then the last three give way to
// dots. With every character 10 wide and a limit of 50, "abcdefgh" collects "abcde" and returns
// "ab...". If fewer than three were collected, only that many dots come back: a limit of 20 gives
// "..". The measuring function is passed in, so the result depends on no particular font.
QString FitCaption(const QString &text, int width, const std::function<int(const QString &)> &widthOf)
{
    if (widthOf(text) <= width)
        return text;
    QString fitted;
    for (const QChar c : text) {
        if (widthOf(fitted) >= width)
            break;
        fitted += c;
    }
    if (fitted.size() < 3)
        return QStringLiteral("...").left(fitted.size());
    return fitted.left(fitted.size() - 3) + QStringLiteral("...");
}

} // namespace qx

TPassiveModeProgress::TPassiveModeProgress()
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus)
{
    setObjectName(QStringLiteral("TPassiveModeProgress"));
    setWindowTitle(QStringLiteral("Выполнение операций..."));
    setAttribute(Qt::WA_ShowWithoutActivating);
    const int width = 379;
    Label1 = Label(this, "Label1", QStringLiteral("Ожидание..."), QRect(10, 31, width - 20, 17));
    pr1 = Bar(this, "pr1", QRect(10, 49, width - 20, 12));
    HTMLabel2 = Label(this, "HTMLabel2", QStringLiteral("Ожидание..."), QRect(10, 65, width - 20, 17));
    HTMLabel2->setTextFormat(Qt::RichText);
    pr2 = Bar(this, "pr2", QRect(10, 83, width - 20, 12));
    Label3 = Label(this, "Label3", QStringLiteral("Израсходовано трафика:"), QRect(10, 101, 170, 17));
    Label2 = Label(this, "Label2", qx::BytesToText(0), QRect(182, 101, 110, 17));
    QFont bold = Label2->font();
    bold.setBold(true);
    Label2->setFont(bold);
    Button1 = new qx::LinkLabel(QStringLiteral("&Отмена"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    QFont boldLink = Button1->font();
    boldLink.setBold(true);
    Button1->setFont(boldLink);
    Button1->SetNormalColour(QColor(0, 0, 128));
    // m_cancel is read at the click, so BindCancel can replace the function without reconnecting.
    connect(Button1, &qx::LinkLabel::Clicked, this, [this] {
        if (m_cancel)
            m_cancel();
    });
    Button1->setGeometry(QRect(width - 70, 101, 60, 17));
    Button1->setEnabled(false);
    VasAppButton1 = new QWidget(this);
    VasAppButton1->setObjectName(QStringLiteral("VasAppButton1"));
    VasAppButton1->hide();
    LoadFormLanguage(this);
    // "&" marks no shortcut in a label that is no buddy: show the caption without it.
    Button1->setText(Button1->text().remove(QLatin1Char('&')));

    // The height follows the link at the bottom: 101 + 17 + 35 = 153. The size must be set before
    // placeInCorner, which uses it.
    resize(width, Button1->geometry().top() + Button1->height() + 35);
    setMouseTracking(true);
    placeInCorner();
    // A hidden widget gets its resize event only when it is shown, so the caption is laid out here
    // for the time before that.
    layoutCaption();

    Timer1.setInterval(1500);
    Timer2.setInterval(500);
    connect(&Timer1, &QTimer::timeout, this, &TPassiveModeProgress::Timer1Timer);
    connect(&Timer2, &QTimer::timeout, this, &TPassiveModeProgress::Timer2Timer);
    Timer1.start();
    Timer2.start();
}

TPassiveModeProgress::~TPassiveModeProgress()
{
    // The services hold this window as their view, so they must go while it is still whole.
    DestroyServices();
}

void TPassiveModeProgress::Start(qx::PassiveSetup setup)
{
    if (!setup.link) {
        // A hung companion must never stall the window: its words wait a short while only.
        qx::TCompanionTimings timings;
        timings.sendMs = 300;
        // The link is kept in a member because both the setup and m_link hold only a raw pointer
        // to it. A link supplied by the caller is not owned and must outlive the services.
        m_ownLink = std::make_unique<qx::ProgramPassiveLink>(timings);
        setup.link = m_ownLink.get();
    }
    m_link = setup.link;
    setup.view = this;
    m_services = std::make_unique<TPassiveAppServises>(setup);
    m_services->StartAction();
}

void TPassiveModeProgress::DestroyServices()
{
    // Timer2 may go on ticking: without services it reads zero traffic.
    Timer1.stop();
    m_services.reset();
}

void TPassiveModeProgress::placeInCorner()
{
    QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    // Adds width and height instead of using right() and bottom(), which lie one pixel short. An
    // area of 1920 x 1040 at the origin puts a 379 x 153 window at (1541, 887).
    move(area.x() + area.width() - width(), area.y() + area.height() - height());
}

void TPassiveModeProgress::CreateFullyForm()
{
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 7.5, 7.5);
    // A mask does not follow the widget's size, so layoutCaption renews it after each resize.
    setMask(QRegion(path.toFillPolygon().toPolygon()));
}

void TPassiveModeProgress::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutCaption();
}

void TPassiveModeProgress::layoutCaption()
{
    m_caption = QRect(0, 0, width(), kCaptionHeight);
    // At a width of 379 the box starts at 378 + 1 - 18 = 361 and 12 - 4 = 8, and spans 9 pixels
    // each way, since both corners are included.
    const int left = m_caption.right() + 1 - 18;
    const int top = (m_caption.top() + kCaptionHeight) / 2 - 4;
    m_closeBox = QRect(QPoint(left, top), QPoint(left + 8, top + 8));
    CreateFullyForm();
}

void TPassiveModeProgress::DoShowForm()
{
    const bool top = m_services && m_services->Options().ShowTopMost;
    // Changing a window flag hides the window in Qt, so it is done only when the value differs,
    // and show() must follow.
    if (bool(windowFlags() & Qt::WindowStaysOnTopHint) != top)
        setWindowFlag(Qt::WindowStaysOnTopHint, top);
    show();
    m_shown = true;
}

void TPassiveModeProgress::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_shown = true;
    if (!m_fade) {
        m_fade = new QPropertyAnimation(this, "windowOpacity", this);
        m_fade->setDuration(kFadeMs);
        // One handler serves both fades: m_shown tells whether the window has just appeared or has
        // faded out and must be hidden. Hence m_shown is set before either fade starts.
        connect(m_fade, &QPropertyAnimation::finished, this, [this] {
            if (!m_shown)
                hide();
        });
    }
    m_fade->stop();
    m_fade->setStartValue(0.0);
    m_fade->setEndValue(1.0);
    m_fade->start();
    update();
}

void TPassiveModeProgress::CloseForm()
{
    m_shown = false;
    if (!isVisible())
        return;
    if (!m_fade) {
        hide();
        return;
    }
    m_fade->stop();
    // Starts from the present opacity, so closing during the fade-in does not make the window
    // flash.
    m_fade->setStartValue(windowOpacity());
    m_fade->setEndValue(0.0);
    m_fade->start();
}

void TPassiveModeProgress::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    DoCaptionPaint(painter);
}

void TPassiveModeProgress::DoCaptionPaint(QPainter &painter)
{
    FillGradient(painter, rect(), WinColor(0xE7E8E3), WinColor(0xB3AB8E));
    FillGradient(painter, m_caption, WinColor(0xA59D87), WinColor(0x000000));
    const QPen oldPen = painter.pen();
    painter.setPen(QPen(Qt::white, 2));
    painter.drawLine(m_closeBox.topLeft(), m_closeBox.bottomRight());
    painter.drawLine(m_closeBox.topRight(), m_closeBox.bottomLeft());
    painter.setPen(oldPen);

    QFont f = font();
    f.setBold(true);
    painter.setFont(f);
    const QFontMetrics metrics(f);
    // Leaves 10 pixels on each side: 361 - 10 - 10 = 341 at a width of 379. The text is measured
    // with the same bold font it is drawn in, otherwise the shortening would not match.
    const int room = m_closeBox.left() - 10 - (m_caption.left() + 10);
    const QString text = qx::FitCaption(windowTitle(), room,
                                        [&](const QString &s) { return metrics.horizontalAdvance(s); });
    painter.setPen(WinColor(0xF0EAD9));
    const int middle = (m_caption.top() + kCaptionHeight) / 2;
    painter.drawText(QRect(m_caption.left() + 10, middle - metrics.height() / 2, room + 10, metrics.height()),
                     Qt::AlignLeft | Qt::AlignVCenter, text);
    painter.setPen(oldPen);
}

void TPassiveModeProgress::mousePressEvent(QMouseEvent *event)
{
    const QPoint at = event->position().toPoint();
    // A press on the caption hands the drag to the window system, except on the close box, where
    // the release must still arrive here. The box is widened by 2 pixels in the press, move and
    // release handlers alike; keep the three equal.
    if (event->button() == Qt::LeftButton && m_caption.contains(at) && !m_closeBox.adjusted(-2, -2, 2, 2).contains(at))
        if (QWindow *w = windowHandle())
            w->startSystemMove();
    QWidget::mousePressEvent(event);
}

void TPassiveModeProgress::mouseMoveEvent(QMouseEvent *event)
{
    const bool hover = m_closeBox.adjusted(-2, -2, 2, 2).contains(event->position().toPoint());
    // The cursor is set only when the pointer enters or leaves the box, not on every move.
    if (hover != m_closeHover) {
        m_closeHover = hover;
        setCursor(hover ? Qt::PointingHandCursor : Qt::ArrowCursor);
    }
    QWidget::mouseMoveEvent(event);
}

void TPassiveModeProgress::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && m_closeBox.adjusted(-2, -2, 2, 2).contains(event->position().toPoint()))
        CloseForm();
    QWidget::mouseReleaseEvent(event);
}

void TPassiveModeProgress::ShowProgress1(const QString &text, int percent)
{
    Label1->setText(text);
    // QProgressBar ignores a value outside its range, so 130 would leave the old position;
    // clamped, it shows 100.
    pr1->setValue(qBound(0, percent, 100));
}

void TPassiveModeProgress::ShowProgress2(const QString &text, int percent)
{
    // This label is set to rich text, so markup in the text is rendered and a literal "<" or "&"
    // has to be escaped by the caller.
    HTMLabel2->setText(text);
    pr2->setValue(qBound(0, percent, 100));
}

void TPassiveModeProgress::BindCancel(std::function<void()> stop)
{
    // Tested before the move, which leaves `stop` unspecified. An empty function disables the
    // link.
    Button1->setEnabled(bool(stop));
    m_cancel = std::move(stop);
}

void TPassiveModeProgress::Timer1Timer()
{
    // The timer runs from construction on, but there is no link until Start.
    if (m_link)
        m_link->Send(QString::fromLatin1(qx::words::kAppInitMonitor));
}

void TPassiveModeProgress::Timer2Timer()
{
    const int64_t traffic = m_services ? m_services->Traffic() : 0;
    // The label is rewritten only when the figure changes, though the timer ticks twice a second.
    if (traffic != m_traffic) {
        m_traffic = traffic;
        Label2->setText(qx::BytesToText(traffic));
    }
}

// ------------------------------------------------------------------------------------------ plugging in

namespace {
// The window has no parent, so the hooks below are its only owner in a run.
TPassiveModeProgress *g_form = nullptr;
} // namespace

void qx::RegisterPassiveModeRun()
{
    TPassiveRunHook hook;
    hook.createAndShow = [] {
        // At most one window exists: a previous one ends its services in its destructor before the
        // next is made.
        delete g_form;
        g_form = new TPassiveModeProgress();
        qx::PassiveSetup setup;
        if (const TLacaleAppObject *language = ::LacaleAppObject())
            setup.languageSuffix = language->GetLanguagePriffex();
        g_form->Start(setup);
        // Comes after Start, because the stay-on-top option is read from the services.
        g_form->DoShowForm();
    };
    hook.doShowForm = [] {
        if (g_form)
            g_form->DoShowForm();
    };
    hook.stop = [] {
        // Reached through the instance, not the window; with no services there is nothing to stop.
        if (TPassiveAppServises *services = TPassiveAppServises::Instance())
            services->Stop();
    };
    hook.autoExitOnContinue = [] {
        const TPassiveAppServises *services = TPassiveAppServises::Instance();
        return services && services->AutoExitOnContinue();
    };
    hook.destroy = [] {
        if (g_form)
            g_form->DestroyServices();
        delete g_form;
        // Cleared so that a later show or destroy call finds no window and does nothing.
        g_form = nullptr;
    };
    RegisterPassiveRun(std::move(hook));
}

void qx::RegisterPassiveWindowInCatalog()
{
    RegisterCatalogWindow({QStringLiteral("TPassiveModeProgress"), [](QWidget *) -> QWidget * {
                               // The parent is ignored, as this window is always top-level. Start
                               // is not called, so the catalog gets the bare window without
                               // services or a link.
                               return new TPassiveModeProgress();
                           },
                           QString()});
}
