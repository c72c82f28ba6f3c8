#include "foundation/testsupport/ChildProgram.h"
#include "foundation/testsupport/WaitFor.h"

#include <gtest/gtest.h>

using qx::test::ChildErrors;
using qx::test::RunChild;

TEST(ChildProgram, InputOutputsAndExitCode)
{
    // A megabyte through cat: the input and the output pipes fill at the same time.
    QByteArray big(1 << 20, 'x');
    const auto echoed = RunChild("cat", {}, big);
    EXPECT_EQ(echoed.exitCode, 0);
    EXPECT_EQ(echoed.out.size(), big.size());

    const auto split = RunChild("/bin/sh", {"-c", "echo out; echo err >&2; exit 3"});
    EXPECT_EQ(split.exitCode, 3);
    EXPECT_EQ(split.out, "out\n");
    EXPECT_EQ(split.err, "err\n");

    const auto merged = RunChild("/bin/sh", {"-c", "echo out; echo err >&2"}, {}, 60000, ChildErrors::MergeErrors);
    EXPECT_TRUE(merged.Ok());
    EXPECT_EQ(merged.out, "out\nerr\n");
    EXPECT_TRUE(merged.err.isEmpty());
}

TEST(ChildProgram, MissingProgramAndHangAreFailures)
{
    EXPECT_EQ(RunChild("no-such-program-here", {}).exitCode, -1);
    // A child that outlives its bound is killed with what it started (the sleep inside sh), and what it
    // wrote is kept. On a busy machine sh may not have come as far as the sleep within the bound: then
    // there is nothing more to see.
    const auto hung = RunChild("/bin/sh", {"-c", "sleep 600 & echo $!; wait"}, {}, 1000);
    EXPECT_EQ(hung.exitCode, -1);
    if (hung.out.isEmpty())
        return;
    const int sleeper = hung.out.trimmed().toInt();
    EXPECT_TRUE(qx::test::WaitFor([&] { return qx::test::ProcessEnded(sleeper); })) << hung.out.constData();
}
