// Bad input to the Pascal Script dialect's own routines, and how an uncaught RaiseException ends a run.
#include "EngineTestUtil.h"
#include <gtest/gtest.h>

namespace {

TEST(DialectRoutines, BadInputEndsTheRunWithItsError)
{
    // `body` is inserted at row 3 of the script and has a line break before its failing call, so
    // each case expects row 4.
    struct Case { const char *body; const char *cls; const char *text; int row; };
    // String positions count from 1: in 'ab' both 3 and 0 are outside, and an empty string has no
    // position 1.
    const Case cases[] = {
        {"s := 'ab';\n  Writeln(StrGet(s, 3));", "ERangeError", "Out of string range", 4},
        {"s := 'ab';\n  Writeln(StrGet2(s, 0));", "ERangeError", "Out of string range", 4},
        {"s := '';\n  StrSet('x', 1, s);", "ERangeError", "Out of string range", 4},
        {"s := 'abc';\n  WStrSet('x', -1, s);", "ERangeError", "Out of string range", 4},
        {"s := '';\n  RaiseException(erCustomError, s);", "Exception", "", 4},
        {"s := 'x';\n  RaiseException(ErOutOfRange, 'param text');", "Exception", "param text", 4},
    };
    for (const Case &c : cases) {
        const ScriptRun r = RunScript(QStringLiteral("var s: string;\nbegin\n  %1\nend.").arg(QString::fromLatin1(c.body)));
        ASSERT_TRUE(r.compiled) << c.body << ": " << r.messages.value(0).text.toStdString();
        EXPECT_FALSE(r.ran) << c.body;
        // The string routines raise ERangeError, but RaiseException gives the plain Exception
        // class even when it is passed ErOutOfRange.
        EXPECT_EQ(r.error.exceptionClass.toStdString(), c.cls) << c.body;
        EXPECT_EQ(r.error.text.toStdString(), c.text) << c.body;
        EXPECT_EQ(r.error.row, c.row) << c.body;
    }
}

TEST(DialectRoutines, AnUncaughtRaiseExceptionEndsTheRunAfterEveryFinally)
{
    // The exception leaves Work and then the main block, running the inner finally before the
    // outer one and skipping the last Writeln. Running those blocks does not move the reported
    // row, which stays at the raising statement, row 4.
    const ScriptRun r = RunScript(QStringLiteral(
        "procedure Work;\nbegin\n  try\n    RaiseException(erCustomError, 'no proxy left');\n  finally\n    Writeln('inner finally');\n  end;\nend;\n"
        "begin\n  try\n    Work;\n  finally\n    Writeln('outer finally');\n  end;\n  Writeln('not reached');\nend."));
    ASSERT_TRUE(r.compiled) << r.messages.value(0).text.toStdString();
    EXPECT_FALSE(r.ran);
    EXPECT_EQ(r.output.toStdString(), "inner finally\nouter finally\n");
    EXPECT_EQ(r.error.text.toStdString(), "no proxy left");
    EXPECT_EQ(r.error.row, 4);
}

} // namespace
