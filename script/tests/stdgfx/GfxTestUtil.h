#pragma once
// Runs a script that uses Graphics (Classes registered first, once per compile, as the host does)
// and collects its output and the way it ended.
#include "script/stdgfx/GraphicsUnit.h"
#include "script/engine/ScriptEngine.h"
#include "script/stdlib/StockUnits.h"
#include <QImage>
#include <functional>

struct GfxRun {
    bool compiled = false;
    bool ran = false;
    QString output;        // lines, each ended by "\n"
    QString compileError;
    QString error;         // run error text
    QString errorClass;
};

// `host` may register more routines in the GRAPHICS unit after the stock ones (it gets the classes).
using GfxHostHook = std::function<void(pscript::ScriptEngine &, const pscript::GraphicsUnitClasses &)>;

inline void RegisterGfxTestUnits(pscript::ScriptEngine &e, const GfxHostHook &host = {})
{
    e.setUnitRegisterHandler([host](pscript::ScriptEngine &eng, const QString &unit) {
        if (unit != QLatin1String("CLASSES") && unit != QLatin1String("GRAPHICS")) return false;
        pscript::RegisterClassesUnit(eng);   // once per compile: it skips itself when registered already
        if (unit == QLatin1String("GRAPHICS")) {
            const pscript::GraphicsUnitClasses k = pscript::RegisterGraphicsUnit(eng);
            if (host) host(eng, k);
        }
        return true;
    });
}

inline GfxRun RunGfx(const QString &body, const GfxHostHook &host = {})
{
    GfxRun r;
    pscript::ScriptEngine e;
    RegisterGfxTestUnits(e, host);
    e.setOutputHandler([&](const QString &line) { r.output += line + QLatin1Char('\n'); });
    r.compiled = e.compile(body, QStringLiteral("Main"));
    if (!r.compiled) {
        r.compileError = e.firstErrorText();
        return r;
    }
    r.ran = e.execute();
    r.error = e.runError().text;
    r.errorClass = e.runError().exceptionClass;
    return r;
}

// "uses Classes, Graphics; var ...; begin ... end." around a script's declarations and statements.
inline QString GfxProgram(const QString &vars, const QString &statements)
{
    const QString decl = vars.isEmpty() ? QString() : QStringLiteral("var\n") + vars + QLatin1Char('\n');
    return QStringLiteral("uses Classes, Graphics;\n%1begin\n%2\nend.").arg(decl, statements);
}

#define EXPECT_RAN(r) EXPECT_TRUE((r).ran) << (r).compileError.toStdString() << (r).error.toStdString()

// A hook adding "procedure Capture(G: TPersistent);" that copies the picture of a TBitmap, TIcon or
// TPicture into `out` (a null image for anything else).
inline GfxHostHook CaptureInto(QImage &out)
{
    return [&out](pscript::ScriptEngine &e, const pscript::GraphicsUnitClasses &) {
        e.registerFunction(QStringLiteral("procedure Capture(G: TPersistent);"), [&out](pscript::NativeCall &c) {
            const auto g = pscript::ScriptGraphic(c.arg(0));
            out = g ? g->image().copy() : QImage();
        });
    };
}

// $00BBGGRR of a pixel, as scripts see it.
inline int ColorAt(const QImage &img, int x, int y)
{
    const QRgb p = img.pixel(x, y);
    return qRed(p) | (qGreen(p) << 8) | (qBlue(p) << 16);
}
