// The runner window over dummy items: its rows and columns while workers run, a refused close, the
// abort command, and the window closing itself at the end of the run.
#include "foundation/testsupport/QStringPrinter.h"
#include "foundation/threads/MultiThreadItem.h"
#include "foundation/threads/MultiThreadObject.h"
#include "foundation/threads/ThreadsListAction.h"
#include "foundation/testsupport/OrderFaults.h"
#include "foundation/testsupport/WaitFor.h"
#include "foundation/ui/runner/ThreadsListActionForm.h"
#include "web/tests/AnswerMessageBoxes.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QKeyEvent>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QTreeView>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <vector>

QT_BEGIN_NAMESPACE
QT_END_NAMESPACE

namespace {

// The window saves its placement into the data folder: a folder of the test's own.
struct DataHome : ::testing::Environment {
    QTemporaryDir dir;
    void SetUp() override { qputenv("QUORVEX_HOME", dir.path().toUtf8()); }
};
::testing::Environment *const gHome = ::testing::AddGlobalTestEnvironment(new DataHome);

struct Item {
    int id;
};

// Items below `quick` end at once; the others last until the worker is stopped.
class DummyWorker : public TMultiThreadObject {
public:
    int quick = 0;
    int failing = -1; // this item's check throws
    using TMultiThreadObject::TMultiThreadObject;
    ~DummyWorker() override
    {
        Stop(true);
        WaitFor();
    }

protected:
    void DoProcess() override
    {
        const Item *item = static_cast<Item *>(Row()->CurrentItem.load());
        FPageText = QStringLiteral("item %1").arg(item->id);
        OnStatusPage(QStringLiteral("checking"));
        OnAddTrafic(1024);
        DoPersent(1, 3);
        if (item->id == failing)
            throw std::runtime_error("no answer");
        if (item->id < quick)
            return;
        while (Running())
            QThread::msleep(2);
    }
};

QString Cell(QTreeView *view, int row, int column)
{
    return view->model()->data(view->model()->index(row, column)).toString();
}

TEST(ThreadsListActionFormTest, RowsShowTheWorkersAndAbortEndsTheRun)
{
    std::vector<std::unique_ptr<Item>> items;
    TObjList queue;
    for (int i = 0; i < 10; ++i) {
        items.push_back(std::make_unique<Item>(Item{i}));
        queue.Add(items.back().get());
    }
    auto form = std::make_unique<TThreadsListActionForm>(&queue, 3, nullptr, nullptr);
    QStringList shown;
    form->Runner().OnShowMessage = [&](const QString &text) { shown << text; };
    form->Runner().OnCreateThread = [](TMultiThreadObject *&worker, TMultiThreadItem *row) {
        auto *w = new DummyWorker(row);
        w->quick = 2;
        worker = w;
    };
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Выполнение.."));
    EXPECT_FALSE(form->Button1->isEnabled());
    QTreeView *list = form->uList;
    EXPECT_EQ(list->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Поток"));
    EXPECT_EQ(list->model()->headerData(3, Qt::Horizontal).toString(), QStringLiteral("Действие"));

    form->show();
    EXPECT_TRUE(form->Button1->isEnabled());
    // Items 0 and 1 end at once and each lets one more row in; then three rows hold long items.
    ASSERT_TRUE(qx::test::WaitFor([&] {
        if (list->model()->rowCount() != 3)
            return false;
        for (int r = 0; r < 3; ++r)
            if (Cell(list, r, 3) != QStringLiteral("checking") || Cell(list, r, 2) != QStringLiteral("33.33 %"))
                return false;
        return true;
    }));
    QStringList numbers, pages;
    for (int r = 0; r < 3; ++r) {
        numbers << Cell(list, r, 0);
        pages << Cell(list, r, 1);
        EXPECT_EQ(Cell(list, r, 2), QStringLiteral("33.33 %"));
    }
    EXPECT_EQ(numbers, (QStringList{"1", "2", "3"}));
    for (const QString &page : pages)
        EXPECT_TRUE(page.startsWith(QStringLiteral("item "))) << page.toStdString();
    EXPECT_TRUE(qx::test::WaitFor([&] { return form->trafText->text().startsWith(QStringLiteral("Учтено трафика: <B>")) &&
                                       form->trafText->text() != QStringLiteral("Учтено трафика: <B>0 байт</B>"); }));

    // Closing during the run is refused.
    form->close();
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(form.get(), &escape);
    EXPECT_TRUE(form->isVisible());

    form->Button1->click();
    EXPECT_FALSE(form->Button1->isEnabled());
    EXPECT_TRUE(form->Runner().Aborted());
    for (TMultiThreadItem *row : form->Runner().Rows())
        EXPECT_EQ(row->ActionText, QStringLiteral("Остановка.."));

    ASSERT_TRUE(qx::test::WaitFor([&] { return !form->isVisible(); })) << "the window did not close itself";
    EXPECT_EQ(form->result(), QDialog::Accepted);
    EXPECT_EQ(list->model()->rowCount(), 0);
    EXPECT_EQ(shown, QStringList{QStringLiteral("Выполнение прервано по принуждению..")});
    EXPECT_GE(queue.Count(), 5u);
    QFile placement(static_cast<DataHome *>(gHome)->dir.filePath(QStringLiteral("PosWND.ini")));
    ASSERT_TRUE(placement.open(QIODevice::ReadOnly));
    EXPECT_TRUE(placement.readAll().contains("[MultiThreadsProcessWND]"));
    form.reset(); // frees every worker
}

TEST(ThreadsListActionFormTest, IdleRowReadsWaitingAndARunWithoutWorkersClosesAtOnce)
{
    Item one{0};
    TObjList queue;
    queue.Add(&one);
    TThreadsListActionForm form(&queue, 3, nullptr, nullptr);
    QStringList shown;
    form.Runner().OnShowMessage = [&](const QString &text) { shown << text; };
    form.Runner().OnCreateThread = [](TMultiThreadObject *&, TMultiThreadItem *) {};
    form.show();
    ASSERT_TRUE(qx::test::WaitFor([&] { return !form.isVisible(); }));
    EXPECT_EQ(shown, QStringList{QStringLiteral("Не удалось запустить ни одного потока обработки.")});

    // A row without an action text shows the idle text.
    TObjList q2;
    q2.Add(&one);
    TThreadsListActionForm idle(&q2, 1, nullptr, nullptr);
    idle.Runner().OnShowMessage = [](const QString &) {};
    idle.Runner().OnCreateThread = [](TMultiThreadObject *&worker, TMultiThreadItem *row) {
        auto *w = new DummyWorker(row);
        w->quick = 0; // the item lasts until stopped
        worker = w;
    };
    idle.show();
    ASSERT_TRUE(qx::test::WaitFor([&] { return idle.uList->model()->rowCount() == 1; }));
    idle.Runner().Rows()[0]->ActionText.clear();
    EXPECT_EQ(Cell(idle.uList, 0, 3), QStringLiteral("Ожидание..."));
    idle.Runner().Abort();
    ASSERT_TRUE(qx::test::WaitFor([&] { return !idle.isVisible(); })) << idle.Runner().Rows().size() << idle.Runner().AllDone() << idle.Runner().CloseAllowed() << idle.Runner().DoneCount();
}

} // namespace

// The window as the services use it (exec), with the real message boxes: a run with a failed item that
// is then aborted ends with both messages, each in a box shown once the last worker's finishing step has
// returned, and then the window closes.
TEST(ThreadsListActionFormTest, TheRunsMessagesComeInRealBoxesAfterTheLastWorkersEnd)
{
    qx::test::RecordOrderFaults order;
    qx::test::AnswerMessageBoxes boxes;
    std::vector<std::unique_ptr<Item>> items;
    TObjList queue;
    for (int i = 0; i < 4; ++i) {
        items.push_back(std::make_unique<Item>(Item{i}));
        queue.Add(items.back().get());
    }
    TThreadsListActionForm form(&queue, 2, nullptr, nullptr);
    form.Runner().OnCreateThread = [](TMultiThreadObject *&worker, TMultiThreadItem *row) {
        auto *w = new DummyWorker(row);
        w->quick = 2;
        w->failing = 0;
        worker = w;
    };
    QTimer abort;
    QObject::connect(&abort, &QTimer::timeout, &form, [&] {
        if (form.Runner().DoneCount() >= 1 && form.Button1->isEnabled())
            form.Button1->click();
    });
    abort.start(5);
    EXPECT_EQ(form.exec(), QDialog::Accepted);
    ASSERT_EQ(boxes.Texts().size(), 2);
    EXPECT_EQ(boxes.Texts()[0], QStringLiteral("Выполнение прервано по принуждению.."));
    EXPECT_TRUE(boxes.Texts()[1].contains(QStringLiteral("no answer"))) << boxes.Texts()[1].toStdString();
    EXPECT_EQ(order.faults, QStringList());
}

