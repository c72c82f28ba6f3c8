// The wait window's progress: a job's thread writes it while the GUI thread's timer reads it.
#include "foundation/testsupport/WaitFor.h"
#include "foundation/threads/ThreadObject.h"
#include "shell/services/WaitProgress.h"

#include <gtest/gtest.h>

namespace {

class Writer : public TThreadObject {
public:
    explicit Writer(qx::WaitProgress *progress) : m_progress(progress) {}
    std::atomic<bool> finish{false};

protected:
    void DoActionDataList() override
    {
        for (int n = 1; Running() && !finish.load(); ++n) {
            m_progress->SetPercent(n % 101);
            m_progress->SetStatusText(QStringLiteral("step %1").arg(n));
        }
    }

private:
    qx::WaitProgress *m_progress;
};

TEST(WaitProgress, AJobWritesWhileTheWindowReads)
{
    qx::WaitProgress progress;
    auto writer = qx::MakeWorker<Writer>(&progress);
    writer->ProcessAction();
    // The reader sees the text change many times while the writer goes on, and never a torn value.
    QString last;
    int changes = 0;
    ASSERT_TRUE(qx::test::WaitFor([&] {
        const QString now = progress.StatusText();
        const int percent = progress.Percent();
        EXPECT_TRUE(percent >= 0 && percent <= 100) << percent;
        if (!now.isEmpty()) {
            EXPECT_TRUE(now.startsWith(QStringLiteral("step "))) << now.toStdString();
            if (now != last)
                ++changes;
            last = now;
        }
        return changes >= 20;
    }));
    writer->finish = true;
    EXPECT_TRUE(writer->WaitFor(60000));
}

} // namespace
