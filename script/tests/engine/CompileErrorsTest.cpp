// The first compile error: its type word, text, file, row, column and character offset.
#include "EngineTestUtil.h"
#include <gtest/gtest.h>

namespace {

// One row of the table. A null source stands for the text that the test builds itself, and row 0
// leaves the place unchecked. The name becomes part of the test's name, so it must be unique and
// consist of letters, digits or underscores.
struct ErrorCase {
    const char *name;
    const char *source;
    const char *text;
    // The expected file of the error, spelled as the engine reports it: "Main" for the program
    // itself, or a key of kFiles such as "bad.pas".
    const char *unit;
    int row;
    int col;
};

// Units and includes offered to every case, keyed by file name with its extension. Some are broken
// on purpose, which does no harm to a case that doesn't use them. loopa and loopb use each other,
// so the circle is noticed in the second file, loopb.pas, where loopa is named again.
const QMap<QString, QString> kFiles = {
    {QStringLiteral("good.pas"), QStringLiteral("unit good;\ninterface\nfunction Twice(x: Integer): Integer;\nimplementation\n"
                                                "function Twice(x: Integer): Integer;\nbegin\n  Result := x * 2;\nend;\nend.\n")},
    {QStringLiteral("bad.pas"), QStringLiteral("unit bad;\ninterface\nvar\n  x: Integr;\nimplementation\nend.\n")},
    {QStringLiteral("loopa.pas"), QStringLiteral("unit loopa;\ninterface\nuses loopb;\nimplementation\nend.\n")},
    {QStringLiteral("loopb.pas"), QStringLiteral("unit loopb;\ninterface\nuses loopa;\nimplementation\nend.\n")},
    {QStringLiteral("part.inc"), QStringLiteral("const\n  A = 1;\n  B = ;\n")},
};

// Rows and columns count from 1 and refer to the file named in the entry. Something missing is
// reported where the parser noticed it: the semicolon missing at the end of row 3 is reported at
// row 4, column 3, where the next statement starts. When the text of a source changes, its row and
// column have to be counted again.
const ErrorCase kCases[] = {
    {"UnknownIdentifier", "begin\n  x := 1;\nend.", "Unknown identifier 'x'", "Main", 2, 3},
    {"MissingSemicolon", "var i: Integer;\nbegin\n  i := 1\n  i := 2;\nend.", "Semicolon (';') expected", "Main", 4, 3},
    {"TypeMismatch", "var i: Integer;\nbegin\n  i := 'text';\nend.", "Type mismatch", "Main", 3, 8},
    {"UnknownType", "var i: Intger;\nbegin\nend.", "Unknown type 'Intger'", "Main", 1, 8},
    {"DuplicateIdentifier", "var a: Integer;\n    a: string;\nbegin\nend.", "Duplicate identifier 'a'", "Main", 2, 5},
    {"MissingBegin", "var i: Integer;\nprocedure P;\nvar j: Integer;\nj := 1;\nend;\nbegin\nend.", "colon (':') expected", "Main", 4, 3},
    {"MissingBeginInRoutine", "procedure P;\nWriteln('x');\nend;\nbegin\nend.", "'BEGIN' expected", "Main", 2, 1},
    {"MissingThen", "begin\n  if True Writeln('x');\nend.", "'THEN' expected", "Main", 2, 11},
    {"MissingDo", "var i: Integer;\nbegin\n  for i := 1 to 2 Writeln(i);\nend.", "'DO' expected", "Main", 3, 19},
    {"MissingPeriod", "begin\nend", "period ('.') expected", "Main", 2, 4},
    {"UnterminatedString", "begin\n  Writeln('abc);\nend.", "String error", "Main", 2, 11},
    {"UnterminatedComment", "begin\n  { never closed\nend.", "Comment error", "Main", 2, 3},
    {"WrongArgumentCount", "procedure P(a: Integer);\nbegin\nend;\nbegin\n  P(1, 2);\nend.", "Invalid number of parameters", "Main", 5, 8},
    {"VarArgumentNotVariable", "procedure P(var a: Integer);\nbegin\nend;\nbegin\n  P(1);\nend.", "Variable Expected", "Main", 5, 5},
    {"BreakOutsideLoop", "begin\n  Break;\nend.", "Not in a loop", "Main", 2, 3},
    {"UnsatisfiedForward", "procedure P; forward;\nbegin\nend.", "Unsatisfied forward P", "Main", 1, 11},
    {"LabelNotSet", "label L;\nbegin\n  goto L;\nend.", "Label 'L' not set", "Main", 1, 7},
    {"GotoIntoStatement", "label L;\nvar i: Integer;\nbegin\n  goto L;\n  if i = 0 then\n  begin\n    L: i := 1;\n  end;\nend.", "Invalid jump", "Main", 4, 8},
    {"ArrayIntoVariant", "var a: array of Integer; v: Variant;\nbegin\n  v := a;\nend.", "Type mismatch", "Main", 3, 8},
    {"ArrayIndexedByInt64", "type T = array[Int64] of Integer;\nbegin\nend.", "Array too large", "Main", 1, 16},
    {"SetOfInt64", "type S = set of Int64;\nbegin\nend.", "Type mismatch", "Main", 1, 10},
    {"AssignmentExpected", "var i: Integer;\nbegin\n  i;\nend.", "Assignment expected", "Main", 3, 4},
    {"ErrorAfterSkippedBlock", "{$IFDEF NOPE}\nthis is not pascal\n{$ENDIF}\nbegin\n  y := 2;\nend.", "Unknown identifier 'y'", "Main", 5, 3},
    {"MissingEndif", "{$IFDEF X}\nbegin\nend.", "Missing {$ENDIF}", "Main", 3, 5},
    {"ErrorInUnit", "uses bad;\nbegin\nend.", "Unknown type 'Integr'", "bad.pas", 4, 6},
    {"MissingUnit", "uses nothere;\nbegin\nend.", "File 'nothere.pas' not found!", "Main", 1, 6},
    {"CircularUses", "uses loopa;\nbegin\nend.", "Circular unit reference to 'loopa'", "loopb.pas", 3, 6},
    {"ErrorInInclude", "{$I part.inc}\nbegin\nend.", "Syntax error", "part.inc", 3, 7},
    {"MissingInclude", "{$I none.inc}\nbegin\nend.", "File 'none.inc' not found!", "Main", 1, 1},
    {"QualifiedWrongUnit", "uses good;\nbegin\n  Writeln(good.Thrice(1));\nend.", "Unknown identifier 'Thrice'", "Main", 3, 16},
    {"DivisionByZeroConstant", "const X = 1 div 0;\nbegin\nend.", "Division by zero", "Main", 1, 13},
    {"NestingTooDeep", nullptr, "Expression too complex", "Main", 0, 0},
};

class CompileErrors : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(CompileErrors, ReportsTheFirstErrorWithItsPlace)
{
    const ErrorCase &c = GetParam();
    // 2000 open brackets with nothing to close them. The parser has to give up with an error about
    // the depth, before it ever gets to miss a closing bracket. The text is generated because it
    // is too long for the table.
    QString src = c.source ? QString::fromUtf8(c.source)
                           : QStringLiteral("var i: Integer;\nbegin\n  i := ") + QString(2000, QLatin1Char('(')) + QStringLiteral("1;\nend.");
    const ScriptRun r = RunScript(src, kFiles);
    ASSERT_FALSE(r.compiled);
    // Exactly one message is allowed: compiling ends at the first error, and no follow-up errors
    // may be added. ASSERT also guards the first() call below against an empty list.
    ASSERT_EQ(r.messages.size(), 1);
    const auto &m = r.messages.first();
    EXPECT_EQ(m.typeWord.toStdString(), "Error");
    EXPECT_EQ(m.kind, pscript::MessageKind::Error);
    EXPECT_EQ(m.text.toStdString(), c.text);
    EXPECT_EQ(m.unitName.toStdString(), c.unit);
    if (c.row > 0) {
        EXPECT_EQ(m.row, c.row);
        EXPECT_EQ(m.col, c.col);
        // the character offset points at the same place as row and column
        const QString text = kFiles.contains(m.unitName) ? kFiles.value(m.unitName) : src;
        int row = 1, col = 1;
        // The offset is the number of characters before the error. For "begin\n  x := 1;" it is 8:
        // six characters lead to row 2, column 1, and two blanks lead to column 3. An error at the
        // very end, like the missing period, has an offset equal to the text's size, which the
        // bound allows.
        for (int n = 0; n < m.position && n < text.size(); ++n) {
            if (text[n] == u'\n') { ++row; col = 1; } else ++col;
        }
        EXPECT_EQ(row, m.row);
        EXPECT_EQ(col, m.col);
    }
}

// Makes one test for each table entry and names it after the entry, so a single case can be picked
// with a test filter.
INSTANTIATE_TEST_SUITE_P(Table, CompileErrors, ::testing::ValuesIn(kCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(CompileErrorsText, FirstErrorTextQuotesTypeWordUnitAndPosition)
{
    pscript::ScriptEngine e;
    ASSERT_FALSE(e.compile(QStringLiteral("begin\n  x := 1;\nend."), QStringLiteral("Main")));
    // The number is the character offset, not the row: "x" has eight characters before it.
    EXPECT_EQ(e.firstErrorText().toStdString(), "Error: Unknown identifier 'x' (Main - 8)");
    // The handler supplies the same source whatever unit is asked for. Returning true tells the
    // engine that the unit was found; file name and text go back through the references.
    e.setUnitSourceHandler([](const QString &, QString &fileName, QString &text, QString &) {
        fileName = QStringLiteral("lib.pas");
        text = QStringLiteral("unit lib;\ninterface\nvar v: Strin;\nimplementation\nend.");
        return true;
    });
    ASSERT_FALSE(e.compile(QStringLiteral("uses lib;\nbegin\nend."), QStringLiteral("Main")));
    // The same engine compiles again, and its text must now describe the new error and not the old
    // one. The offset counts within the unit: two lines of ten characters each and "var v: " make
    // 27. The unit appears as "lib", although the handler named the file lib.pas.
    EXPECT_EQ(e.firstErrorText().toStdString(), "Error: Unknown type 'Strin' (lib - 27)");
}

} // namespace

namespace {

TEST(CompileHints, UnusedLocalVariableGivesAHintAndTheCompileSucceeds)
{
    pscript::ScriptEngine e;
    // "a" is only assigned and never read, which is enough to count as used. So there is a single
    // hint, for "b" at row 2, column 8.
    ASSERT_TRUE(e.compile(QStringLiteral("procedure P;\nvar a, b: Integer;\nbegin\n  a := 1;\nend;\nbegin\n  P;\nend."), QStringLiteral("Main")));
    ASSERT_EQ(e.messages().size(), 1);
    const auto &m = e.messages().first();
    EXPECT_EQ(m.typeWord.toStdString(), "Hint");
    EXPECT_EQ(m.kind, pscript::MessageKind::Hint);
    EXPECT_EQ(m.text.toStdString(), "Variable 'b' never used");
    EXPECT_EQ(m.row, 2);
    EXPECT_EQ(m.col, 8);
    EXPECT_TRUE(e.firstErrorText().isEmpty()) << "hints are not errors";
    // A hint must not stop the program from running either.
    EXPECT_TRUE(e.execute());
}

} // namespace
