// The builders as hosts use them: a unit that needs Classes registers it first, and the units can be
// prepared once and bound into many compiles.
#include "StockTestUtil.h"
#include <QTemporaryDir>

namespace {

// Runs both orders of the uses clause. With Graphics first, its handler registers Classes before
// the engine asks for that unit, so the later request registers it again; with Classes first,
// Graphics makes the second call. Neither may fail on repeated declarations.
TEST(StockUnits, ClassesRegisteredByAnotherUnitIsNotDeclaredTwice)
{
    for (const char *uses : {"Graphics, Classes", "Classes, Graphics"}) {
        pscript::ScriptEngine e;
        QString out;
        e.setOutputHandler([&](const QString &l) { out += l; });
        e.setUnitRegisterHandler([](pscript::ScriptEngine &eng, const QString &unit) {
            if (unit == QLatin1String("CLASSES")) { pscript::RegisterClassesUnit(eng); return true; }
            if (unit != QLatin1String("GRAPHICS")) return false;
            // Must return usable class handles even when the unit is already registered.
            const pscript::ClassesUnitClasses k = pscript::RegisterClassesUnit(eng);
            EXPECT_NE(k.persistent, nullptr);
            EXPECT_NE(k.stream, nullptr);
            // TPersistent has to exist by now, as it is named as the parent.
            eng.registerClass(QStringLiteral("TGraphic"), QStringLiteral("TPersistent"));
            return true;
        });
        // The qualified Classes.fmOpenWrite checks that constants registered from within the
        // Graphics branch still belong to Classes. Its value, 1, is the expected output.
        ASSERT_TRUE(e.compile(QStringLiteral("uses %1;\nvar l: TStringList;\nbegin\n  l := TStringList.Create;\n  l.Add(IntToStr(Classes.fmOpenWrite));\n"
                                             "  Writeln(l[0]);\n  l.Free;\nend.").arg(QString::fromLatin1(uses))))
            << uses << ": " << e.firstErrorText().toStdString();
        ASSERT_TRUE(e.execute()) << e.runError().text.toStdString();
        EXPECT_EQ(out.toStdString(), "1") << "the names belong to the unit Classes";
    }
}

TEST(StockUnits, PreparedOnceAndBoundIntoSeveralCompiles)
{
    QString error;
    const pscript::PreparedUnit sysUtils = pscript::prepareUnit(QStringLiteral("SYSUTILS"), pscript::RegisterSysUtilsUnit, {}, &error);
    ASSERT_TRUE(sysUtils) << error.toStdString();
    // The lambda drops the class handles that RegisterClassesUnit returns, leaving a callback with
    // no result.
    const pscript::PreparedUnit classes = pscript::prepareUnit(
        QStringLiteral("CLASSES"), [](pscript::ScriptEngine &e) { pscript::RegisterClassesUnit(e); }, {}, &error);
    ASSERT_TRUE(classes) << error.toStdString();
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    // Each round uses a fresh engine, so the second shows that binding does not use up a prepared
    // unit.
    for (int round = 0; round < 2; ++round) {
        pscript::ScriptEngine e;
        QString out;
        e.setOutputHandler([&](const QString &l) { out += l + QLatin1Char('|'); });
        e.setUnitRegisterHandler([&](pscript::ScriptEngine &eng, const QString &unit) {
            if (unit == QLatin1String("SYSUTILS")) return eng.bindUnit(sysUtils);
            if (unit == QLatin1String("CLASSES")) return eng.bindUnit(classes);
            return false;
        });
        // The handler is called twice, once when CommaText fills the list and once when Sorted
        // reorders 'b,a', so the script prints 'a,b 2'. Events, file names and exception classes
        // are all exercised through bound units.
        ASSERT_TRUE(e.compile(WithDir(QStringLiteral(
            "uses SysUtils, Classes;\nvar l: TStringList; n: Integer;\n"
            "procedure Changed(Sender: TObject);\nbegin\n  Inc(n);\nend;\n"
            "begin\n  l := TStringList.Create;\n  l.OnChange := @Changed;\n  l.CommaText := 'b,a';\n  l.Sorted := True;\n"
            "  Writeln(l.CommaText + ' ' + IntToStr(n) + ' ' + ExtractFileName('{DIR}\\x.txt'));\n"
            "  try TFileStream.Create('{DIR}\\none', fmOpenRead); except on E: EFOpenError do Writeln(E.ClassName); end;\n"
            "  l.Free;\nend."), tmp.path())))
            << e.firstErrorText().toStdString();
        ASSERT_TRUE(e.execute()) << e.runError().text.toStdString();
        // The output handler ends each line with '|', so the two lines stay distinguishable.
        EXPECT_EQ(out.toStdString(), "a,b 2 x.txt|EFOpenError|");
    }
}

} // namespace
