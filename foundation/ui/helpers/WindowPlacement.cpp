#include "WindowPlacement.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QLayout>
#include <QPointer>
#include <QScreen>
#include <QWidget>
#include <QWindow>

namespace qx {

namespace {

bool placeable(const QWidget *window)
{
    if (!window || !window->isWindow())
        return false;
    const Qt::WindowType type = window->windowType();
    if (type != Qt::Window && type != Qt::Dialog && type != Qt::Tool && type != Qt::SplashScreen &&
        type != Qt::Sheet)
        return false;
    return !(window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized));
}

QMargins ownFrameMargins(const QWidget *window)
{
    if (!window->isVisible())
        return {};
    const QRect frame = window->frameGeometry(), inside = window->geometry();
    return QMargins(inside.left() - frame.left(), inside.top() - frame.top(), frame.right() - inside.right(),
                    frame.bottom() - inside.bottom());
}

// A window made narrower to leave others in view (AllowNarrowerThanTitle).
constexpr char kNarrowerThanTitle[] = "qx_narrowerThanTitle";

void widenForTitle(QWidget *window)
{
    if (!placeable(window) || window->windowType() == Qt::SplashScreen || window->property(kNarrowerThanTitle).toBool())
        return;
    const QMargins frame = ExpectedFrameMargins(window);
    const int need = WidthForTitle(window) - frame.left() - frame.right();
    if (window->width() < need && need + frame.left() + frame.right() <= AvailableAreaFor(window).width() &&
        need <= window->maximumWidth())
        window->resize(need, window->height());
}

// A window shown before the window manager told its frame: fitted again once the frame is known.
constexpr char kFramePending[] = "qx_fitWhenFramed";
// A window hidden after it was shown (a dialog kept for its next opening).
constexpr char kShownBefore[] = "qx_shownBefore";

class ScreenKeeper : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const QEvent::Type type = event->type();
        if (type != QEvent::Show && type != QEvent::Hide && type != QEvent::Resize && type != QEvent::Move)
            return false;
        if (!watched->isWidgetType())
            return false;
        auto *window = static_cast<QWidget *>(watched);
        if (!window->isWindow() || m_fitting)
            return false;
        if (type == QEvent::Hide) {
            if (placeable(window))
                window->setProperty(kShownBefore, true);
            return false;
        }
        if (type != QEvent::Show && !window->isVisible())
            return false;
        if (type == QEvent::Show) {
            // Shown again: its place is given anew as the frame's. Left to itself, the window system
            // places a window shown again by its inside's place, which the window manager (whose frame
            // went with the hiding) takes for the frame's: one title bar lower at each opening.
            if (window->property(kShownBefore).toBool() && placeable(window))
                window->move(window->pos());
            window->setProperty(kFramePending, ownFrameMargins(window).isNull());
            widenForTitle(window);
        } else if (event->spontaneous()) {
            // The window system moved or sized it: the user's own drag is left alone, except for the
            // first placement after the window manager framed a new window.
            if (!window->property(kFramePending).toBool() || ownFrameMargins(window).isNull())
                return false;
            window->setProperty(kFramePending, false);
        }
        m_fitting = true;
        FitWindowToScreen(window);
        m_fitting = false;
        return false;
    }

private:
    bool m_fitting = false;
};

} // namespace

int WidthForTitle(const QWidget *window)
{
    if (!window || window->windowTitle().isEmpty())
        return 0;
    // Window managers draw titles in bold (openbox's default is a bold 8 pt, a little wider than the
    // program's 9 pt at its DPI): measured in the program's font made bold.
    QFont bold = QApplication::font();
    bold.setBold(true);
    return QFontMetrics(bold).horizontalAdvance(window->windowTitle()) + kTitleBarExtras;
}

QRect FitFrameInto(const QRect &frame, const QRect &available)
{
    if (available.isEmpty())
        return frame;
    QRect out(frame.topLeft(), frame.size().boundedTo(available.size()));
    if (out.right() > available.right())
        out.moveRight(available.right());
    if (out.bottom() > available.bottom())
        out.moveBottom(available.bottom());
    if (out.left() < available.left())
        out.moveLeft(available.left());
    if (out.top() < available.top())
        out.moveTop(available.top());
    return out;
}

QMargins ExpectedFrameMargins(const QWidget *window)
{
    if (!window)
        return {};
    if (window->windowFlags() & Qt::FramelessWindowHint || window->windowType() == Qt::SplashScreen)
        return {};
    QMargins own = ownFrameMargins(window);
    if (!own.isNull())
        return own;
    for (const QWidget *other : QApplication::topLevelWidgets()) {
        if (other == window || !other->isVisible() || other->windowType() == Qt::Popup ||
            other->windowType() == Qt::ToolTip || other->windowFlags() & Qt::FramelessWindowHint)
            continue;
        const QMargins m = ownFrameMargins(other);
        if (!m.isNull())
            return m;
    }
    return {};
}

QRect ExpectedFrame(const QWidget *window)
{
    if (!window)
        return {};
    if (window->isVisible() && !ownFrameMargins(window).isNull())
        return window->frameGeometry();
    return QRect(window->pos(), window->size().grownBy(ExpectedFrameMargins(window)));
}

QRect AvailableAreaFor(const QWidget *window)
{
    const QRect frame = ExpectedFrame(window);
    const QScreen *best = nullptr;
    qint64 bestArea = 0;
    for (const QScreen *screen : QGuiApplication::screens()) {
        const QRect common = screen->geometry().intersected(frame);
        const qint64 area = qint64(common.width()) * common.height();
        if (!common.isEmpty() && area > bestArea) {
            best = screen;
            bestArea = area;
        }
    }
    if (!best && window)
        best = window->screen();
    if (!best)
        best = QGuiApplication::primaryScreen();
    return best ? best->availableGeometry() : QRect();
}

bool FitWindowToScreen(QWidget *window)
{
    if (!placeable(window))
        return true;
    const QRect area = AvailableAreaFor(window);
    if (area.isEmpty())
        return true;
    const QMargins margins = ExpectedFrameMargins(window);
    const QRect frame = ExpectedFrame(window);
    QRect fitted = FitFrameInto(frame, area);
    if (fitted == frame)
        return true;
    if (fitted.size() != frame.size()) {
        window->resize(fitted.size().shrunkBy(margins).expandedTo(window->minimumSize()));
        // The minimum size may keep it larger than the area: then its top-left corner stays inside.
        fitted = FitFrameInto(QRect(fitted.topLeft(), window->size().grownBy(margins)), area);
    }
    if (fitted.topLeft() != frame.topLeft())
        window->move(fitted.topLeft());
    return area.contains(QRect(fitted.topLeft(), window->size().grownBy(margins)));
}

void AllowNarrowerThanTitle(QWidget *window, bool allow)
{
    if (window)
        window->setProperty(kNarrowerThanTitle, allow);
}

void SettleSizeForShow(QWidget *window)
{
    if (!window)
        return;
    window->ensurePolished();
    // The layout's minimum becomes the window's (and grows it) when the layout is activated.
    if (QLayout *layout = window->layout())
        layout->activate();
    widenForTitle(window);
}

void KeepWindowsOnScreen()
{
    static QPointer<ScreenKeeper> keeper;
    if (keeper || !qApp)
        return;
    keeper = new ScreenKeeper(qApp);
    qApp->installEventFilter(keeper);
}

} // namespace qx
