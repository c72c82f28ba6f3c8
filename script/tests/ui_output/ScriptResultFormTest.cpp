// The run-output window offscreen: made on the first line, OK hides and keeps the lines, the clear
// link, Writeln from workers while the GUI thread waits for them, and the Readln box.
#include "script/host/ScriptExecClass.h"
#include "script/host/ScriptOutput.h"
#include "script/ui/output/ScriptResultForm.h"
#include "foundation/testsupport/WaitFor.h"
#include "foundation/threads/MainThreadQueue.h"
#include "foundation/ui/helpers/PlaceClear.h"
#include "web/tests/WhenModalShows.h"

#include <QApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QInputDialog>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace {

class ScriptResultFormTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        qx::RegisterScriptResultWindow();
        if (auto *w = qx::ScriptResultWindow()) {
            w->Clear();
            w->hide();
        }
    }
    void TearDown() override
    {
        qx::SetScriptOutputSink({});
        qx::SetScriptInputSource({});
    }
};

TEST_F(ScriptResultFormTest, LinesShowAndOkKeepsThemForTheNextLine)
{
    qx::ScriptWriteln(QStringLiteral("first"));
    TScriptRedactorResultForm *w = qx::ScriptResultWindow();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), QString::fromUtf8("Результат выполнения"));
    EXPECT_FALSE(w->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(w->isVisible());
    qx::ScriptWriteln(QStringLiteral("second"));
    EXPECT_EQ(w->Lines(), (QStringList{QStringLiteral("first"), QStringLiteral("second")}));

    w->OkButton->click();
    EXPECT_FALSE(w->isVisible());
    qx::ScriptWriteln(QStringLiteral("third"));
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(qx::ScriptResultWindow(), w);
    EXPECT_EQ(w->Lines(), (QStringList{QStringLiteral("first"), QStringLiteral("second"), QStringLiteral("third")}));

    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w->ClearLink, &release);
    EXPECT_TRUE(w->Lines().isEmpty());
}

TEST_F(ScriptResultFormTest, WorkersLinesReachTheWindowWhileTheGuiThreadWaits)
{
    qx::ScriptWriteln(QStringLiteral("start"));
    TScriptRedactorResultForm *w = qx::ScriptResultWindow();
    ASSERT_NE(w, nullptr);
    w->Clear();
    constexpr int kWorkers = 8, kLines = 25;
    std::atomic<int> finished{0};
    std::vector<std::thread> workers;
    for (int t = 0; t < kWorkers; ++t)
        workers.emplace_back([t, &finished] {
            for (int i = 0; i < kLines; ++i) qx::ScriptWriteln(QStringLiteral("w%1 line %2").arg(t).arg(i));
            ++finished;
            TMainThreadQueue::Instance().Wake();
        });
    EXPECT_TRUE(TMainThreadQueue::Instance().ServeUntil([&] { return finished.load() == kWorkers; }, 60000));
    for (auto &th : workers) th.join();
    EXPECT_EQ(finished.load(), kWorkers);
    const QStringList lines = w->Lines();
    EXPECT_EQ(lines.size(), kWorkers * kLines);
    for (int t = 0; t < kWorkers; ++t) {
        int last = -1;
        for (int i = 0; i < kLines; ++i) {
            const int at = lines.indexOf(QStringLiteral("w%1 line %2").arg(t).arg(i));
            ASSERT_GT(at, last) << "worker " << t << " line " << i;
            last = at;
        }
    }
}

TEST_F(ScriptResultFormTest, ReadlnAsksWithTheScriptBoxAndAStopCancelsIt)
{
    qx::test::WhenModalShows([](QWidget *box) {
        auto *dialog = qobject_cast<QInputDialog *>(box);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Script"));
        EXPECT_TRUE(dialog->labelText().isEmpty());
        EXPECT_TRUE(dialog->textValue().isEmpty());
        dialog->setTextValue(QStringLiteral("typed"));
        dialog->accept();
    });
    QString text = QStringLiteral("old");
    qx::ScriptReadln(text, [] { return false; });
    EXPECT_EQ(text, QStringLiteral("typed"));

    // from a worker whose run is stopped while the box is open: Cancel, the empty default
    std::atomic<bool> stop{false}, done{false};
    QString answer = QStringLiteral("old");
    qx::test::WhenModalShows([&stop](QWidget *) { stop = true; });
    std::thread worker([&] {
        qx::ScriptReadln(answer, [&stop] { return stop.load(); });
        done = true;
        TMainThreadQueue::Instance().Wake();
    });
    EXPECT_TRUE(qx::test::WaitFor([&] { return done.load(); }));
    worker.join();
    EXPECT_TRUE(answer.isEmpty());
}

} // namespace

namespace {

// A script run on a worker, as a feature's worker runs it.
TEST_F(ScriptResultFormTest, AStoppedRunClosesItsReadlnBoxAndItsLinesReachTheWindow)
{
    QTemporaryDir dir;
    qx::TScriptExecClass host(nullptr, {}, dir.path());
    ASSERT_TRUE(host.Engine().compile(QStringLiteral("var S: string; begin Writeln('asking'); Readln(S); Writeln('not reached'); end.")));
    std::atomic<bool> done{false}, ran{true};
    qx::test::WhenModalShows([&host](QWidget *box) {
        EXPECT_EQ(box->windowTitle(), QStringLiteral("Script"));
        host.Stop();   // from the GUI thread, as the user's stop button does
    });
    std::thread worker([&] {
        ran = host.Engine().execute();
        done = true;
        TMainThreadQueue::Instance().Wake();
    });
    EXPECT_TRUE(qx::test::WaitFor([&] { return done.load(); }));
    worker.join();
    EXPECT_FALSE(ran.load());
    EXPECT_TRUE(host.Engine().runError().stopped);
    ASSERT_NE(qx::ScriptResultWindow(), nullptr);
    EXPECT_EQ(qx::ScriptResultWindow()->Lines().last(), QStringLiteral("asking"));
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

} // namespace

// While a modal window (the script editor) runs, the output is its tool window beside it, which the
// modality does not lock; when the editor goes, the window and its lines stay.
TEST_F(ScriptResultFormTest, BesideAModalEditorAndFreeAgainAfterIt)
{
    QDialog editor;
    editor.setWindowModality(Qt::ApplicationModal);
    editor.setGeometry(20, 20, 300, 200);
    editor.show();
    ASSERT_TRUE(qx::test::WaitFor([&] { return QApplication::activeModalWidget() == &editor; }));
    qx::ScriptWriteln(QStringLiteral("one"));
    TScriptRedactorResultForm *w = qx::ScriptResultWindow();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->parentWidget(), &editor);
    EXPECT_TRUE(w->isVisible());
    EXPECT_FALSE(w->frameGeometry().intersects(editor.frameGeometry()));
    // OK and the close box work while the editor is open; the next line shows it again.
    w->OkButton->click();
    EXPECT_FALSE(w->isVisible());
    qx::ScriptWriteln(QStringLiteral("two"));
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(w->close());
    EXPECT_FALSE(w->isVisible());
    qx::ScriptWriteln(QStringLiteral("three"));
    EXPECT_TRUE(w->isVisible());

    editor.hide();
    EXPECT_EQ(w->parentWidget(), nullptr);
    EXPECT_TRUE(w->isVisible());
    EXPECT_FALSE(w->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(qx::ScriptResultWindow(), w);
    EXPECT_EQ(w->Lines().mid(w->Lines().size() - 3),
              (QStringList{QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three")}));
}

// Beside an editor low on the screen the window stays whole on it.
TEST_F(ScriptResultFormTest, BesideAnEditorLowOnTheScreenItStaysOnIt)
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    QDialog editor;
    editor.setWindowModality(Qt::ApplicationModal);
    editor.setGeometry(area.left() + 20, area.bottom() - 120, 200, 80);
    editor.show();
    ASSERT_TRUE(qx::test::WaitFor([&] { return QApplication::activeModalWidget() == &editor; }));
    qx::ScriptWriteln(QStringLiteral("low"));
    TScriptRedactorResultForm *w = qx::ScriptResultWindow();
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(w->parentWidget(), &editor);
    EXPECT_TRUE(area.contains(w->frameGeometry())) << w->frameGeometry().y() << "+" << w->frameGeometry().height() << " in " << area.y() << "+" << area.height() << " editor " << editor.frameGeometry().y();
    EXPECT_GT(w->frameGeometry().left(), editor.frameGeometry().right()) << "still beside it";
    editor.hide();
}


// Over an editor as wide as the screen the window leaves the editor's messages (where a run's error
// shows) and the dialog that opened the editor in view.
TEST_F(ScriptResultFormTest, OverAWideEditorItLeavesItsMessagesAndItsOpenerInView)
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    QDialog opener;
    opener.setGeometry(area.left() + 10, area.top() + 40, 220, 200);
    opener.show();
    QDialog editor(&opener);
    editor.setWindowModality(Qt::ApplicationModal);
    editor.setGeometry(area.adjusted(0, 0, 0, -20));
    // The messages' room: empty (and hidden) until a run's error shows there.
    const QRect messages(0, editor.height() - 160, editor.width(), 160);
    qx::KeepInView(&editor, [&] { return messages; });
    editor.show();
    ASSERT_TRUE(qx::test::WaitFor([&] { return QApplication::activeModalWidget() == &editor; }));
    qx::ScriptWriteln(QStringLiteral("wide"));
    TScriptRedactorResultForm *w = qx::ScriptResultWindow();
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(w->parentWidget(), &editor);
    const QRect placed = w->frameGeometry();
    EXPECT_TRUE(area.contains(placed));
    EXPECT_FALSE(placed.intersects(QRect(editor.mapToGlobal(messages.topLeft()), messages.size())));
    EXPECT_FALSE(placed.intersects(opener.frameGeometry()));
    editor.hide();
    EXPECT_FALSE(w->frameGeometry().intersects(opener.frameGeometry()));
    w->hide();
}
