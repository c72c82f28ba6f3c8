#include "ScriptResultForm.h"
#include "foundation/threads/MainThreadQueue.h"
#include "foundation/ui/helpers/PlaceClear.h"
#include "foundation/ui/helpers/WindowPlacement.h"
#include "foundation/ui/locale/FormLanguage.h"
#include "foundation/ui/locale/WindowCatalog.h"
#include "script/host/ScriptOutput.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <QVector>
#include <QWindow>
#include <algorithm>
#include <cstdlib>

namespace {
QPointer<TScriptRedactorResultForm> g_window;

void deleteWindow()
{
    delete g_window.data();
    g_window = nullptr;
}

// The flags of the window on its own and as a tool window of a modal owner. Never on top of everything:
// it would hide the dialogs the user goes on with once the editor is closed.
constexpr Qt::WindowFlags kOwnFlags =
    Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
constexpr Qt::WindowFlags kToolFlags = Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;
// The smallest the window is made to leave other windows in view.
constexpr QSize kSmallest(220, 160);

void moveTo(QWidget *owner, bool keepPlace);

// While a modal window (the script editor) runs, the output window belongs to it, so the modality
// does not lock it; when that window goes away the output window goes, where it is, to the window that
// opened it (kept in front of that window and of the main window the dialog comes to the front with), or
// stands on its own when there is none.
class OwnerWatch : public QObject {
public:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Hide && g_window && watched == g_window->parentWidget()) {
            QWidget *opener = g_window->parentWidget()->parentWidget();
            opener = opener ? opener->window() : nullptr;
            moveTo(opener && opener->isVisible() ? opener : nullptr, true);
        }
        return false;
    }
};

// Shown anew as a window of its own, the window manager frames it by the place its inside had, a
// border's width off: once framed it goes back to the frame's place it had. "Framed" is the window
// system's word, read once the window is on the screen: the widget's own copy of the frame is the old
// window's, and framing the inside where it already is moves nothing, so neither a move nor a paint
// tells (on a busy machine either comes before the window manager has acted).
class FramePlace : public QObject {
public:
    FramePlace()
    {
        m_settled.setSingleShot(true);
        m_settled.setInterval(kSettleMs);
        connect(&m_settled, &QTimer::timeout, this, [this] { Stop(); });
        // A window shown again at once after it was hidden can be lost by a busy window manager, which
        // then takes the old window's going for the new one's: still not on the screen a while later, it
        // is shown once more.
        m_mapped.setSingleShot(true);
        m_mapped.setInterval(kMappedMs);
        connect(&m_mapped, &QTimer::timeout, this, [this] {
            QWidget *window = m_window.data();
            QWindow *handle = m_handle.data();
            if (!window || !handle || !window->isVisible() || handle->isExposed() || ++m_reshown > kMaxReshows)
                return;
            window->hide();
            window->show();
            Keep(window, m_place, m_reshown);
        });
    }
    // `window` has just been shown again.
    void Keep(QWidget *window, const QPoint &frameTopLeft, int reshown = 0)
    {
        Stop();
        m_window = window;
        m_handle = window->windowHandle();
        m_place = frameTopLeft;
        m_tries = 0;
        m_reshown = reshown;
        if (!m_handle)
            return;
        m_handle->installEventFilter(this);
        window->installEventFilter(this);
        m_mapped.start();
    }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // A QWidget watched (also while the output window goes): its derived type is not used here.
        QWidget *window = m_window.data();
        QWindow *handle = m_handle.data();
        if (!window || !handle || (watched != window && watched != handle))
            return false;
        const QEvent::Type type = event->type();
        // Only what the window system says: a move of our own comes at once, before it has acted.
        if (!event->spontaneous() || (type != QEvent::Expose && type != QEvent::Move && type != QEvent::Resize))
            return false;
        if (!handle->isExposed() || handle->frameMargins().isNull())
            return false; // not on the screen in its frame yet
        // Its inside moved by what the frame is off, as the window system has them: the widget's own copy
        // of the frame may still be the old window's, and a move of the frame by it can take the place for
        // reached already. Window managers differ in how they take a request to move (by the frame or by
        // the inside), so it is moved again by what is left until the frame is in its place.
        // A window manager can also act on an older request once the window is up: it is watched a
        // moment longer once in its place, and put back if that moves it.
        const QRect frame = handle->frameGeometry();
        if (frame.topLeft() == m_place) {
            m_settled.start();
            return false;
        }
        // Off by more than a frame's width: moved by the user, and left where they put it.
        const QPoint off = frame.topLeft() - m_place;
        const QMargins margins = handle->frameMargins();
        const bool byTheFrame = std::abs(off.x()) <= std::max(margins.left(), margins.right()) &&
                                std::abs(off.y()) <= std::max(margins.top(), margins.bottom());
        if (!byTheFrame || ++m_tries > kMaxTries) {
            Stop();
            return false;
        }
        window->setGeometry(QRect(handle->geometry().topLeft() + (m_place - frame.topLeft()), window->size()));
        return false;
    }

private:
    void Stop()
    {
        m_settled.stop();
        m_mapped.stop();
        if (QWidget *window = m_window.data())
            window->removeEventFilter(this);
        if (QWindow *handle = m_handle.data())
            handle->removeEventFilter(this);
        m_window = nullptr;
        m_handle = nullptr;
    }

    QPointer<QWidget> m_window;
    QPointer<QWindow> m_handle;
    QPoint m_place;
    static constexpr int kMaxTries = 6;
    static constexpr int kSettleMs = 5000;
    static constexpr int kMappedMs = 4000;
    static constexpr int kMaxReshows = 2;
    int m_tries = 0;
    int m_reshown = 0;
    QTimer m_settled;
    QTimer m_mapped;
};

OwnerWatch *ownerWatch()
{
    static OwnerWatch watch;
    return &watch;
}

// Beside the owner where the screen has room, else over it, never over what must stay in view: the
// owner's parts kept in view (the editor's messages, where a run's error shows), its title bar and the
// window that opened the owner (the user goes back to it once the editor is closed).
void placeBeside(QWidget *owner)
{
    const QRect o = owner->frameGeometry();
    QScreen *screen = owner->screen() ? owner->screen() : QGuiApplication::primaryScreen();
    const QRect room = screen ? screen->availableGeometry() : QRect();
    QRect r = g_window->frameGeometry();
    if (!g_window->isVisible()) {
        // A window not shown yet has no frame: the owner's stands for it.
        const QRect inner = owner->geometry();
        r = g_window->geometry().marginsAdded(QMargins(inner.left() - o.left(), inner.top() - o.top(),
                                                       o.right() - inner.right(), o.bottom() - inner.bottom()));
    }
    QVector<QRect> keepClear = qx::PartsKeptInView(owner);
    // The owner's title bar, with the buttons that close it.
    if (const QRect inner = owner->geometry(); inner.top() > o.top())
        keepClear << QRect(o.left(), o.top(), o.width(), inner.top() - o.top());
    if (QWidget *opener = owner->parentWidget() ? owner->parentWidget()->window() : nullptr; opener && opener->isVisible())
        keepClear << opener->frameGeometry();
    // Where nothing is clear at its size, it may get smaller, still showing a few lines of some words.
    // Made smaller once, it gets its own size back where there is room (the user's, when they resized it).
    static QSize placedSize, wantedSize;
    if (g_window->size() != placedSize)
        wantedSize = g_window->size();
    const QSize frame = r.size() - g_window->size();
    const QSize smallest = g_window->minimumSizeHint().expandedTo(kSmallest) + frame;
    const QRect placed = qx::PlaceClearOf(wantedSize + frame, smallest, room.isValid() ? room : r, o, keepClear);
    g_window->resize(placed.size() - frame);
    placedSize = g_window->size();
    qx::AllowNarrowerThanTitle(g_window, placed.width() < qx::WidthForTitle(g_window));
    g_window->move(placed.topLeft());
    // Larger than the screen: made smaller to fit.
    qx::FitWindowToScreen(g_window);
}

// The window becomes a tool window of `owner` (a window of its own without one): placed beside it, or
// with `keepPlace` left where it is.
void moveTo(QWidget *owner, bool keepPlace)
{
    if (g_window->parentWidget() == owner)
        return;
    const bool visible = g_window->isVisible();
    const QRect frame = g_window->frameGeometry();
    const QRect inner = g_window->geometry();
    const QMargins toolMargins(inner.left() - frame.left(), inner.top() - frame.top(), frame.right() - inner.right(),
                               frame.bottom() - inner.bottom());
    if (QWidget *old = g_window->parentWidget())
        old->removeEventFilter(ownerWatch());
    g_window->setParent(owner, owner ? kToolFlags : kOwnFlags);
    if (owner)
        owner->installEventFilter(ownerWatch());
    if (owner && !keepPlace) {
        placeBeside(owner);
    } else {
        // The same frame as before: a window of its own is framed a little differently from a tool
        // window, and a frame grown by a pixel at the screen's edge would be moved over its neighbour.
        const QMargins margins = owner ? toolMargins : qx::ExpectedFrameMargins(g_window);
        if (visible && !margins.isNull())
            g_window->resize(frame.size().shrunkBy(margins).expandedTo(g_window->minimumSize()));
        g_window->move(frame.topLeft());
    }
    if (visible) {
        g_window->show();
        if (!owner || keepPlace) {
            static FramePlace keep;
            keep.Keep(g_window, frame.topLeft());
        }
    }
}
} // namespace

TScriptRedactorResultForm::TScriptRedactorResultForm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TScriptRedactorResultForm"));
    setWindowTitle(QString::fromUtf8("Результат выполнения"));
    setWindowFlags(kOwnFlags);
    setModal(false);
    // Brought to the front without the keyboard: the user goes on typing in the editor, and once the
    // editor is closed the window manager gives the focus back to the dialog that opened it.
    setAttribute(Qt::WA_ShowWithoutActivating);
    resize(520, 360);

    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QFont f = Memo1->font();
    f.setPointSizeF(f.pointSizeF() * 1.25);
    Memo1->setFont(f);

    ClearLink = new QLabel(QString::fromUtf8("Очистить"), this);
    ClearLink->setObjectName(QStringLiteral("ClearLink"));
    ClearLink->setCursor(Qt::PointingHandCursor);
    ClearLink->setAttribute(Qt::WA_Hover, true);
    ClearLink->setStyleSheet(QStringLiteral("QLabel { color: blue; text-decoration: underline; } QLabel:hover { color: red; }"));
    ClearLink->installEventFilter(this);

    OkButton = new QPushButton(QString::fromUtf8("&OK"), this);
    OkButton->setObjectName(QStringLiteral("OkButton"));
    OkButton->setDefault(true);
    connect(OkButton, &QPushButton::clicked, this, &QWidget::hide);
    // Escape and the close box hide it too, keeping the lines for the next Writeln.
    connect(this, &QDialog::rejected, this, &QWidget::hide);

    auto *bottom = new QHBoxLayout;
    bottom->addWidget(ClearLink);
    bottom->addStretch(1);
    bottom->addWidget(OkButton);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Memo1, 1);
    layout->addLayout(bottom);

    LoadFormLanguage(this);
    if (QScreen *screen = QGuiApplication::primaryScreen()) {
        QRect r = geometry();
        r.moveCenter(screen->availableGeometry().center());
        setGeometry(r);
    }
}

bool TScriptRedactorResultForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ClearLink && event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        Clear();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TScriptRedactorResultForm::AddLine(const QString &line)
{
    Memo1->appendPlainText(line);
    Memo1->verticalScrollBar()->setValue(Memo1->verticalScrollBar()->maximum());
}

void TScriptRedactorResultForm::Clear() { Memo1->clear(); }

QStringList TScriptRedactorResultForm::Lines() const
{
    const QString text = Memo1->toPlainText();
    return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
}

namespace qx {

TScriptRedactorResultForm *ScriptResultWindow() { return g_window; }

void ShowScriptResultLine(const QString &line)
{
    if (!g_window) {
        g_window = new TScriptRedactorResultForm;
        g_window->Clear();
        qAddPostRoutine(deleteWindow);
    }
    moveTo(QApplication::activeModalWidget(), false);
    g_window->AddLine(line);
    if (g_window->isHidden()) g_window->show();
    g_window->raise();
}

bool AskScriptLine(QString &text, const std::function<bool()> &stopped)
{
    QInputDialog box;
    box.setWindowTitle(QStringLiteral("Script"));
    box.setLabelText(QString());
    box.setTextValue(QString());
    QTimer watch;
    if (stopped) {
        // a stopped run needs no answer any more
        QObject::connect(&watch, &QTimer::timeout, &box, [&box, &stopped] {
            if (stopped()) box.reject();
        });
        watch.start(50);
    }
    const bool ok = box.exec() == QDialog::Accepted;
    text = ok ? box.textValue() : QString();
    return ok;
}

void RegisterScriptOutputInCatalog()
{
    RegisterCatalogWindow({QStringLiteral("TScriptRedactorResultForm"),
                           [](QWidget *parent) -> QWidget * { return new TScriptRedactorResultForm(parent); },
                           QStringLiteral("OkButton")});
}

void RegisterScriptResultWindow()
{
    TMainThreadQueue::Instance().EnsureNotifier();
    SetScriptOutputSink([](const QString &line) {
        TMainThreadQueue::Instance().Run([&line] { ShowScriptResultLine(line); });
    });
    SetScriptInputSource([](QString &text, const std::function<bool()> &stopped) {
        bool ok = false;
        TMainThreadQueue::Instance().Run([&] { ok = AskScriptLine(text, stopped); });
        return ok;
    });
}

} // namespace qx
