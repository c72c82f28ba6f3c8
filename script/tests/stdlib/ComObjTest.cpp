// ComObj: old scripts compile, and each OLE call fails at run time with a message naming it.
#include "StockTestUtil.h"

namespace {

TEST(StockComObj, CompilesAndFailsAtRunTimeWithItsMessage)
{
    // OleCheck(0) means success and passes silently. The number -2147467259 is the signed 32-bit
    // form of 80004005 in hex, which the message shows. The first two errors are caught and
    // printed, but the last call is not, so it ends the run on row 7 of the script before 'not
    // reached' is written.
    const StockRun r = RunStock(QStringLiteral(
        "uses ComObj, SysUtils;\nvar Excel: Variant; d: IDispatch;\nbegin\n"
        "  OleCheck(0);\n"
        "  try d := GetActiveOleObject('Word.Application'); except on E: EOleError do Writeln(E.Message); end;\n"
        "  try OleCheck(-2147467259); except on E: EOleSysError do Writeln(E.Message); end;\n"
        "  Excel := CreateOleObject('Excel.Application');\n  Writeln('not reached');\nend."));
    ASSERT_TRUE(r.compiled) << r.compileError.toStdString();
    EXPECT_FALSE(r.ran);
    EXPECT_EQ(r.output.toStdString(), "OLE automation is not available on this system (GetActiveOleObject)\nOLE error 80004005\n");
    EXPECT_EQ(r.error.exceptionClass.toStdString(), "EOleError");
    EXPECT_EQ(r.error.text.toStdString(), "OLE automation is not available on this system (CreateOleObject)");
    EXPECT_EQ(r.error.row, 7);
}

} // namespace
