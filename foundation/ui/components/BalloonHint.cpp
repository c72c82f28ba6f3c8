/*
 * Shows a titled hint at a screen point without taking the focus, and hides it again on a timeout,
 * a click or a focus change. Each showing converts the HTML, measures it against the screen under
 * the point, wraps or shortens what is too wide, then moves the window back inside and restarts
 * the timer. These ways of hiding end in the same call, which also stops that timer.
 */
#include "BalloonHint.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpression>
#include <QScreen>
#include <QVBoxLayout>
#include <QWindow>
#include <functional>

namespace qx {

namespace {

constexpr int kIndentPixelsPerBlank = 4;
constexpr int kMaxIndentBlanks = 64;
constexpr int kShownMilliseconds = 15000;

} // namespace

BalloonHint::BalloonHint(QWidget *owner)
    : QWidget(owner, Qt::ToolTip | Qt::FramelessWindowHint), m_title(new QLabel(this)), m_text(new QLabel(this))
{
    setObjectName(QStringLiteral("AHint"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    QFont font(QStringLiteral("Tahoma"));
    font.setPointSize(8);
    setFont(font);
    QFont bold = font;
    bold.setBold(true);
    m_title->setFont(bold);
    // A title with "<" or "&" in it is shown as typed; only the text below it is read as markup.
    m_title->setTextFormat(Qt::PlainText);
    m_text->setTextFormat(Qt::RichText);
    m_text->setWordWrap(false);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 6, 8, 8);
    layout->setSpacing(4);
    layout->addWidget(m_title);
    layout->addWidget(m_text);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0xFF, 0xFF, 0xE1));
    pal.setColor(QPalette::WindowText, Qt::black);
    setPalette(pal);
    m_hideTimer.setSingleShot(true);
    m_hideTimer.setInterval(kShownMilliseconds);
    connect(&m_hideTimer, &QTimer::timeout, this, &BalloonHint::HideHint);
    connect(qApp, &QGuiApplication::focusWindowChanged, this, &BalloonHint::focusWindowChanged);
}

void BalloonHint::focusWindowChanged()
{
    if (!isVisible())
        return;
    // The owner's window may lose the focus to nothing (the desktop); any other window of the program
    // (a dialog, a message box) sends the balloon away.
    const QWindow *focus = QGuiApplication::focusWindow();
    const QWidget *owner = parentWidget() ? parentWidget()->window() : nullptr;
    // Without an owner, any focused window but the balloon itself hides it.
    if (focus && focus != windowHandle() && (!owner || focus != owner->windowHandle()))
        HideHint();
}

namespace {

// `text` with every match of `re` replaced by what `replace` makes of it.
QString replaceMatches(const QString &text, const QRegularExpression &re,
                       const std::function<QString(const QRegularExpressionMatch &)> &replace)
{
    QString out;
    qsizetype last = 0;
    for (auto it = re.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        out += text.mid(last, m.capturedStart() - last) + replace(m);
        last = m.capturedEnd();
    }
    return out + text.mid(last);
}

} // namespace

QString BalloonHint::ToRichText(const QString &html)
{
    QString out = html;
    // Line breaks go without a blank in their place: "one" and "two" on two lines become "onetwo".
    out.remove(QLatin1Char('\r'));
    out.remove(QLatin1Char('\n'));
    static const QRegularExpression ind(QStringLiteral("<IND\\s+x\\s*=\\s*\"?(-?\\d+)\"?\\s*/?>"),
                                        QRegularExpression::CaseInsensitiveOption);
    out = replaceMatches(out, ind, [](const QRegularExpressionMatch &m) {
        // x=20 gives 20 / 4 + 1 = 6 blanks and x=0 gives one; x=-8 comes to -1 and is raised to
        // none, x=1000 comes to 251 and is cut to 64.
        const int blanks = qBound(0, m.captured(1).toInt() / kIndentPixelsPerBlank + 1, kMaxIndentBlanks);
        return QStringLiteral("&nbsp;").repeated(blanks);
    });
    // Short hex colours ("#40808") are read as numbers: left-padded to six digits.
    static const QRegularExpression shortColor(QStringLiteral("(color\\s*=\\s*\"?#)([0-9A-Fa-f]{1,5})(?![0-9A-Fa-f])"),
                                               QRegularExpression::CaseInsensitiveOption);
    // "#40808" becomes "#040808". The lookahead keeps six-digit colours out, whose first five
    // digits would match otherwise.
    return replaceMatches(out, shortColor, [](const QRegularExpressionMatch &m) {
        return m.captured(1) + m.captured(2).rightJustified(6, QLatin1Char('0'));
    });
}

void BalloonHint::ShowHint(const QString &title, const QString &html, const QPoint &screenPoint)
{
    // The full title is kept here, as the label may hold a shortened one.
    m_titleText = title;
    m_html = html;
    m_anchor = screenPoint;
    const QScreen *screen = QGuiApplication::screenAt(screenPoint);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    // With no screen at all the area is invalid, and the limits on size and position below are
    // skipped.
    const QRect area = screen ? screen->availableGeometry() : QRect();
    const QMargins margins = layout()->contentsMargins();
    const int room = area.isValid() ? std::max(50, area.width() - margins.left() - margins.right()) : QWIDGETSIZE_MAX;
    m_title->setText(QFontMetrics(m_title->font()).elidedText(title, Qt::ElideRight, room));
    m_title->setVisible(!title.isEmpty());
    // Undoes the wrapping and fixed width that a former long text left, which would otherwise
    // distort the width measured below.
    m_text->setWordWrap(false);
    m_text->setMinimumWidth(0);
    m_text->setMaximumWidth(QWIDGETSIZE_MAX);
    m_text->setText(ToRichText(html));
    if (m_text->sizeHint().width() > room) {
        // Too wide for the screen: the text wraps in all the room there is.
        m_text->setWordWrap(true);
        m_text->setFixedWidth(room);
    }
    adjustSize();
    if (area.isValid() && width() > area.width())
        resize(area.width(), height());
    QPoint at = screenPoint;
    if (area.isValid()) {
        // The left and top edges win when the balloon is larger than the area. On a screen whose x
        // runs from 0 to 1919, a balloon 300 wide asked for at 1800 lands at 1619.
        at.setX(qMax(area.left(), qMin(at.x(), area.right() - width())));
        at.setY(qMax(area.top(), qMin(at.y(), area.bottom() - height())));
    }
    move(at);
    show();
    raise();
    m_hideTimer.start();
}

void BalloonHint::HideHint()
{
    m_hideTimer.stop();
    hide();
}

void BalloonHint::mousePressEvent(QMouseEvent *event)
{
    event->accept();
    HideHint();
}

void BalloonHint::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Window));
    painter.setPen(QColor(0x76, 0x76, 0x76));
    // A one-pixel pen covers one pixel more than the rectangle's width and height, so without the
    // -1 the right and bottom lines would fall outside the widget.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

} // namespace qx
