// Where windows open on a real X display with a window manager that frames them (Xvfb at 1024x768 and
// openbox, started by the test): a dialog's first opening is centred on the screen by the size it is
// shown at, and reopening it (ten times) keeps its place and size, for dialogs made anew at each opening
// (their place saved in PosWND.ini) and for the settings window, which is made once and shown again.
// The scripts' run output leaves the script editor's messages and the dialog that opened the editor in
// view. The offscreen platform has no frames: a frame counted twice or not at all only shows here.
#include "foundation/testsupport/ChildProgram.h"
#include "foundation/testsupport/LocalPeer.h"
#include "foundation/testsupport/QStringPrinter.h"
#include "foundation/testsupport/WaitFor.h"
#include "foundation/ui/helpers/WindowPlacement.h"
#include "script/ui/editor/ScriptRedactorForm.h"
#include "script/ui/output/ScriptResultForm.h"
#include "shell/tests/walk/FirstStartHome.h"
#include "shell/tests/walk/ProgramWindows.h"
#include "shell/ui/AppTray.h"
#include "shell/ui/OptForm.h"
#include "shell/ui/QuorvexAppForm.h"
#include "web/tests/WhenModalShows.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QTreeWidget>
#include <QWindow>
#include <gtest/gtest.h>

using namespace qx;

namespace {

// The window's frame as the window system has it now (QWidget's own copy of the frame margins can lag
// behind the window manager's).
QRect FrameOf(const QWidget *w)
{
    return w->windowHandle() ? w->windowHandle()->frameGeometry() : w->frameGeometry();
}

// Shown, framed by the window manager and active: where the user first sees it.
bool Settled(const QWidget *w)
{
    const QRect frame = FrameOf(w), inside = w->geometry();
    return w->isVisible() && frame != inside && frame.contains(inside) && w->isActiveWindow();
}

QString Describe(const QRect &r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// What the window system knows of a window, for a failure's message: Qt's view (shown, exposed, its frame,
// active) and the X server's (mapped or not, the window manager's state and frame extents), so a failure on
// a busy machine can be told apart from a slow window manager by the log alone.
std::string Diagnose(const char *step, const QWidget *w)
{
    QString text = QStringLiteral("[%1] ").arg(QLatin1String(step));
    if (!w)
        return (text + QStringLiteral("no window")).toStdString();
    const QWindow *handle = w->windowHandle();
    text += QStringLiteral("%1 visible %2 exposed %3 frame %4 inside %5 active %6; active window %7")
                .arg(QLatin1String(w->metaObject()->className()))
                .arg(w->isVisible())
                .arg(handle && handle->isExposed())
                .arg(Describe(FrameOf(w)), Describe(w->geometry()))
                .arg(w->isActiveWindow())
                .arg(QApplication::activeWindow() ? QLatin1String(QApplication::activeWindow()->metaObject()->className())
                                                  : QStringLiteral("none"));
    if (handle) {
        const QString id = QString::number(handle->winId());
        const auto info = test::RunChild(QStringLiteral("xwininfo"), {QStringLiteral("-id"), id}, {}, 10000);
        for (const QByteArray &line : info.out.split('\n'))
            if (line.contains("Map State") || line.contains("Absolute upper-left"))
                text += QStringLiteral("; ") + QString::fromUtf8(line.trimmed());
        const auto props = test::RunChild(QStringLiteral("xprop"),
                                          {QStringLiteral("-id"), id, QStringLiteral("WM_STATE"),
                                           QStringLiteral("_NET_FRAME_EXTENTS"), QStringLiteral("_NET_WM_STATE")},
                                          {}, 10000);
        text += QStringLiteral("; ") + QString::fromUtf8(props.out.simplified());
    }
    return text.toStdString();
}

class DesktopPlacement : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb")) << "run under Xvfb with QT_QPA_PLATFORM=xcb";
        m_home.Install();
        walk::RegisterProgramWindows();
        KeepWindowsOnScreen();
        // The window manager is up once it runs its start-up command.
        const QString started = m_wm.FilePath(QStringLiteral("started"));
        ASSERT_TRUE(m_wm.Start({.Program = QStringLiteral("openbox"),
                                .Args = [&](int) {
                                    return QStringList{QStringLiteral("--sm-disable"), QStringLiteral("--startup"),
                                                       QStringLiteral("touch ") + started};
                                },
                                .ReadyWhen = [&] { return QFile::exists(started); }}))
            << m_wm.Problem().toStdString();
        m_main = std::make_unique<TQuorvexAppForm>();
        m_main->Hooks().notify = [](const QString &) {};
        m_main->show();
        ASSERT_TRUE(test::WaitFor([&] { return Settled(m_main.get()); })) << Diagnose("main window shown", m_main.get());
    }
    void TearDown() override
    {
        m_main.reset();
        m_wm.Stop();
    }

    FirstStartHome m_home;
    test::LocalPeer m_wm;
    std::unique_ptr<TQuorvexAppForm> m_main;
};

} // namespace

// "Adding a site", "Adding links", "Report in MS Excel" and both monitors' graph windows (which keep
// their place): centred at the first opening, then where they were closed.
TEST_F(DesktopPlacement, DialogsOpenCentredAndReopenWhereTheyWere)
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    int walked = 0;
    for (const walk::Walked &w : walk::WindowsToWalk()) {
        static const QStringList dialogs = {QStringLiteral("TAddSiteMapURLNewForm"),
                                            QStringLiteral("TAddLinksToSiteMapNewDBForm"), QStringLiteral("TExcelReportWindowForm"),
                                            QStringLiteral("THistoryGraphWindoForm"),
                                            QStringLiteral("THistoryPositionGraphWindowForm")};
        if (!dialogs.contains(w.name))
            continue;
        ++walked;
        const std::string name = w.name.toStdString();
        QRect first;
        for (int opening = 0; opening < 11; ++opening) {
            std::unique_ptr<QWidget> made(w.make(m_main.get()));
            auto *dialog = qobject_cast<QDialog *>(made.get());
            ASSERT_NE(dialog, nullptr) << name;
            dialog->open();
            ASSERT_TRUE(test::WaitFor([&] { return Settled(dialog); }))
                << name << " opening " << opening << ": " << Describe(FrameOf(dialog)).toStdString() << " "
                << Describe(dialog->geometry()).toStdString() << " active " << dialog->isActiveWindow();
            const QRect frame = FrameOf(dialog);
            if (opening == 0) {
                first = frame;
                const QPoint off = frame.center() - area.center();
                EXPECT_LE(off.manhattanLength(), 2) << name << ": " << Describe(frame).toStdString() << " on "
                                                    << Describe(area).toStdString();
            } else {
                EXPECT_TRUE(test::WaitFor([&] { return FrameOf(dialog) == first; }))
                    << name << " opening " << opening << ": " << Describe(FrameOf(dialog)).toStdString()
                    << ", first " << Describe(first).toStdString();
            }
            dialog->reject();
        }
    }
    EXPECT_EQ(walked, 5);
}

// The one settings window, shown again at each "Settings": the same place and size every time.
TEST_F(DesktopPlacement, SettingsReopenInTheirPlace)
{
    (void)RegisterSettingsWindow(m_main.get());
    QAction *settings = m_main->MenuCommand(QStringLiteral("N28"));
    ASSERT_NE(settings, nullptr);
    QList<QRect> frames;
    for (int opening = 0; opening < 11; ++opening) {
        test::WhenModalShows([&](QWidget *w) {
            EXPECT_TRUE(test::WaitFor([&] { return Settled(w); }))
                << Diagnose(("settings opening " + std::to_string(frames.size())).c_str(), w);
            frames << FrameOf(w);
            static_cast<QDialog *>(w)->reject();
        });
        settings->trigger();
        ASSERT_EQ(frames.size(), opening + 1);
    }
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_TRUE(area.contains(frames.first())) << Describe(frames.first()).toStdString();
    for (int i = 1; i < frames.size(); ++i)
        EXPECT_EQ(Describe(frames[i]), Describe(frames.first())) << "opening " << i;
}

// A script run from the editor that the position column dialog opened: its output window opens where it
// covers neither the editor's messages (where a run's error shows) and title bar nor the dialog, and it is
// never kept on top of other windows, so the dialog the user goes back to is whole and active once the
// editor closes.
TEST_F(DesktopPlacement, ScriptOutputLeavesTheEditorsMessagesAndTheOpeningDialogInView)
{
    RegisterScriptResultWindow();
    // The main window over the whole screen, as a user has it.
    m_main->showMaximized();
    ASSERT_TRUE(test::WaitFor([&] { return m_main->isMaximized() && Settled(m_main.get()); }))
        << Diagnose("main window maximised", m_main.get());
    std::unique_ptr<QWidget> made;
    for (const walk::Walked &w : walk::WindowsToWalk())
        if (w.name == u"TAddNewParamInPositionMonitorForm")
            made.reset(w.make(m_main.get()));
    auto *opener = qobject_cast<QDialog *>(made.get());
    ASSERT_NE(opener, nullptr);
    // As the monitor's window runs it.
    opener->setWindowModality(Qt::ApplicationModal);
    opener->open();
    ASSERT_TRUE(test::WaitFor([&] { return Settled(opener); })) << Diagnose("column dialog shown", opener);

    QRect output, messages, editorFrame, titleBar;
    bool ran = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        TScriptRedactorForm *editor = TScriptRedactorForm::CurrentScriptRedactorForm();
        if (ran || !editor || !Settled(editor))
            return;
        ran = true;
        editor->Action(QStringLiteral("RunAction"))->trigger();
        TScriptRedactorResultForm *w = ScriptResultWindow();
        EXPECT_TRUE(test::WaitFor([&] { return w && w->isVisible() && FrameOf(w) != w->geometry(); }))
            << Diagnose("output shown by the run", w);
        if (w) {
            // Placed, framed and left where it was put.
            EXPECT_TRUE(test::WaitFor([&] { return FrameOf(w).topLeft() == w->pos(); }))
                << Diagnose("output placed", w) << " pos " << Describe(QRect(w->pos(), w->size())).toStdString();
            output = FrameOf(w);
        }
        // The run's error shows in the messages, which the clean compile before the run had hidden.
        EXPECT_TRUE(test::WaitFor([&] { return editor->Messages()->topLevelItemCount() > 0 && editor->Messages()->isVisible(); }))
            << Diagnose("editor's messages shown", editor);
        const QWidget *panel = editor->Messages()->parentWidget();
        messages = QRect(panel->mapToGlobal(QPoint(0, 0)), panel->size());
        editorFrame = FrameOf(editor);
        titleBar = QRect(editorFrame.topLeft(), QPoint(editorFrame.right(), editor->geometry().top() - 1));
        editor->Askers().Ask = [](QWidget *, const QString &, QMessageBox::StandardButtons, QMessageBox::Icon) {
            return QMessageBox::Ok;
        };
        editor->close();
    });
    poll.start(5);
    QString result;
    (void)EditScriptInRedactor(opener,
                               QStringLiteral("var N: Integer;\nbegin\n  N := 0;\n  Writeln('run output');\n  N := 1 div N;\nend.\n"),
                               QString(), result);
    poll.stop();
    ASSERT_TRUE(ran);
    TScriptRedactorResultForm *w = ScriptResultWindow();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->Lines().contains(QStringLiteral("run output")));
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const std::string where = "output " + Describe(output).toStdString() + ", editor " +
                              Describe(editorFrame).toStdString() + ", messages " + Describe(messages).toStdString() +
                              ", dialog " + Describe(FrameOf(opener)).toStdString();
    EXPECT_TRUE(area.contains(output)) << where;
    EXPECT_FALSE(output.intersects(messages)) << where;
    EXPECT_FALSE(output.intersects(titleBar)) << where; // the editor's close button stays in view
    EXPECT_FALSE(output.intersects(FrameOf(opener))) << where;

    // The editor is gone: the dialog is active again, the output stays where it was, not on top.
    ASSERT_TRUE(test::WaitFor([&] { return opener->isActiveWindow(); }))
        << where << ", active "
        << (QApplication::activeWindow() ? QApplication::activeWindow()->metaObject()->className() : "none");
    EXPECT_TRUE(w->isVisible());
    EXPECT_FALSE(w->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(test::WaitFor([&] { return FrameOf(w) == output; }))
        << Diagnose("output after the editor closed", w) << ", " << where << "; dialog "
        << Diagnose("dialog", opener);
    EXPECT_FALSE(FrameOf(w).intersects(FrameOf(opener))) << Describe(FrameOf(w)).toStdString() << ", " << where;
    // Still in sight, not behind the main window that the dialog came to the front with.
    EXPECT_TRUE(test::WaitFor([&] { return QApplication::topLevelAt(w->geometry().center()) == w; }))
        << (QApplication::topLevelAt(w->geometry().center()) ? QApplication::topLevelAt(w->geometry().center())->metaObject()->className() : "none")
        << "; " << Diagnose("output in sight", w);
    w->hide();
    opener->reject();
}
