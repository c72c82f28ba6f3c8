#pragma once
// Runs a script whose unit register handler offers the stock units SysUtils, Classes and ComObj.
#include "script/engine/ScriptEngine.h"
#include "script/stdlib/StockUnits.h"
#include <QStringList>
#include <gtest/gtest.h>

struct StockRun {
    bool compiled = false;
    bool ran = false;
    QString output;          // each line ended by "\n"
    QString compileError;
    pscript::RunError error;
};

inline StockRun RunStock(const QString &source, const pscript::RunLimits *limits = nullptr)
{
    StockRun r;
    pscript::ScriptEngine e;
    if (limits) e.setLimits(*limits);
    e.setUnitRegisterHandler([](pscript::ScriptEngine &eng, const QString &unit) {
        if (unit == QLatin1String("SYSUTILS")) { pscript::RegisterSysUtilsUnit(eng); return true; }
        if (unit == QLatin1String("CLASSES")) { pscript::RegisterClassesUnit(eng); return true; }
        if (unit == QLatin1String("COMOBJ")) { pscript::RegisterComObjUnit(eng); return true; }
        return false;
    });
    e.setOutputHandler([&](const QString &line) { r.output += line + QLatin1Char('\n'); });
    r.compiled = e.compile(source, QStringLiteral("Main"));
    if (!r.compiled) {
        r.compileError = e.firstErrorText();
        return r;
    }
    r.ran = e.execute();
    r.error = e.runError();
    return r;
}

// The output of a script that must compile and run without error.
inline std::string Output(const QString &source)
{
    const StockRun r = RunStock(source);
    EXPECT_TRUE(r.compiled) << r.compileError.toStdString() << "\n" << source.toStdString();
    if (!r.compiled) return std::string();
    EXPECT_TRUE(r.ran) << r.error.exceptionClass.toStdString() << ": " << r.error.text.toStdString() << " (row " << r.error.row
                       << ")\n" << source.toStdString();
    return r.output.toStdString();
}

// The script's text with "{DIR}" replaced by `dir` written with "\" separators, as old scripts do.
inline QString WithDir(QString source, const QString &dir)
{
    QString windows = dir;
    windows.replace(QLatin1Char('/'), QLatin1Char('\\'));
    return source.replace(QLatin1String("{DIR}"), windows);
}
