#include "ScriptResultForm.h"
#include "foundation/threads/MainThreadQueue.h"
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
#include <algorithm>

namespace {
QPointer<TScriptRedactorResultForm> g_window;

void deleteWindow()
{
    delete g_window.data();
    g_window = nullptr;
}

// The flags of the window on its own (on top of everything) and as a tool window of a modal owner.
constexpr Qt::WindowFlags kOwnFlags = Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint |
                                      Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
constexpr Qt::WindowFlags kToolFlags = Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;

void moveTo(QWidget *owner);

// While a modal window (the script editor) runs, the output window belongs to it, so the modality
// does not lock it; when that window goes away the output window stands on its own again.
class OwnerWatch : public QObject {
public:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Hide && g_window && watched == g_window->parentWidget())
            moveTo(nullptr);
        return false;
    }
};

OwnerWatch *ownerWatch()
{
    static OwnerWatch watch;
    return &watch;
}

// Beside the owner where the screen has room (right, then left), so the output never covers the code.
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
    if (o.right() + 1 + r.width() <= room.right() + 1)
        r.moveTopLeft(QPoint(o.right() + 1, o.top()));
    else if (o.left() - r.width() >= room.left())
        r.moveTopLeft(QPoint(o.left() - r.width(), o.top()));
    else
        r.moveBottomRight(room.bottomRight());
    // Beside an owner low on the screen it goes up as far as it must to stay whole on it.
    if (room.isValid()) {
        r.moveLeft(std::clamp(r.left(), room.left(), std::max(room.left(), room.right() + 1 - r.width())));
        r.moveTop(std::clamp(r.top(), room.top(), std::max(room.top(), room.bottom() + 1 - r.height())));
    }
    g_window->move(r.topLeft());
    // Beside a tall owner its bottom may still be below the screen's: moved up into it.
    qx::FitWindowToScreen(g_window);
}

void moveTo(QWidget *owner)
{
    if (g_window->parentWidget() == owner)
        return;
    const bool visible = g_window->isVisible();
    const QPoint place = g_window->pos();
    if (QWidget *old = g_window->parentWidget())
        old->removeEventFilter(ownerWatch());
    g_window->setParent(owner, owner ? kToolFlags : kOwnFlags);
    if (owner) {
        owner->installEventFilter(ownerWatch());
        placeBeside(owner);
    } else {
        g_window->move(place);
    }
    if (visible)
        g_window->show();
}
} // namespace

TScriptRedactorResultForm::TScriptRedactorResultForm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TScriptRedactorResultForm"));
    setWindowTitle(QString::fromUtf8("Результат выполнения"));
    setWindowFlags(kOwnFlags);
    setModal(false);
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
    moveTo(QApplication::activeModalWidget());
    g_window->AddLine(line);
    if (g_window->isHidden()) g_window->show();
    g_window->raise();
    g_window->activateWindow();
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
