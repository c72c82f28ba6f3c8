#include "ScriptResultForm.h"
#include "foundation/threads/MainThreadQueue.h"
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

namespace {
TScriptRedactorResultForm *g_window = nullptr;

void deleteWindow()
{
    delete g_window;
    g_window = nullptr;
}
} // namespace

TScriptRedactorResultForm::TScriptRedactorResultForm(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QString::fromUtf8("Результат выполнения"));
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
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

    auto *bottom = new QHBoxLayout;
    bottom->addWidget(ClearLink);
    bottom->addStretch(1);
    bottom->addWidget(OkButton);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Memo1, 1);
    layout->addLayout(bottom);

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
