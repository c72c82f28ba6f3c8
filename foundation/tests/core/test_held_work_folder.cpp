// Work folders held while their maker lives: a later maker removes those whose maker was killed and
// leaves those in use and everything else alone.
#include "foundation/core/HeldWorkFolder.h"
#include "foundation/testsupport/Sanitizers.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <unistd.h>

namespace {

// A maker killed while it works: its folder, with a file in it, stays behind unheld.
[[noreturn]] void killedMaker(const QString &parent)
{
    qx::HeldWorkFolder work(parent, QStringLiteral(".work-"));
    QFile part(work.filePath(QStringLiteral("part.bin")));
    if (work.isValid() && part.open(QIODevice::WriteOnly) && part.write("half") == 4) {
        part.close();
        ::kill(::getpid(), SIGKILL);
    }
    std::_Exit(1);
}

QStringList entriesOf(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

TEST(HeldWorkFolder, AKilledMakersFolderGoesAndOneInUseStays)
{
    QX_SKIP_CHILD_PROCESSES_UNDER_TSAN(); // the killed makers are forked child processes
    QTemporaryDir dir;
    const QString parent = dir.path();
    // Alike names that are no work folder of ours: a file, a link to a folder, another prefix.
    QFile file(parent + "/.work-file");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    ASSERT_TRUE(QDir().mkpath(parent + "/elsewhere"));
    ASSERT_TRUE(QFile::link(parent + "/elsewhere", parent + "/.work-link"));
    ASSERT_TRUE(QDir().mkpath(parent + "/.other-123456"));
    const QStringList before = entriesOf(parent);

    for (int killed = 0; killed < 2; ++killed)
        ASSERT_EXIT(killedMaker(parent), ::testing::KilledBySignal(SIGKILL), "");
    ASSERT_EQ(entriesOf(parent).size(), before.size() + 2);

    qx::HeldWorkFolder inUse(parent, ".work-");
    ASSERT_TRUE(inUse.isValid()) << inUse.errorString().toStdString();
    EXPECT_TRUE(inUse.path().startsWith(parent + "/.work-"));
    qx::HeldWorkFolder::RemoveAbandoned(parent, ".work-");
    QStringList expected = before;
    expected << QDir(inUse.path()).dirName();
    expected.sort();
    EXPECT_EQ(entriesOf(parent), expected);
    EXPECT_TRUE(QDir(parent + "/elsewhere").exists());

    {
        qx::HeldWorkFolder second(parent + "/", ".work-");
        ASSERT_TRUE(second.isValid());
        QFile f(second.filePath("x"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    EXPECT_EQ(entriesOf(parent), expected); // gone with its object, content and all

    qx::HeldWorkFolder none(parent + "/missing", ".work-");
    EXPECT_FALSE(none.isValid());
    EXPECT_FALSE(none.errorString().isEmpty());
}
