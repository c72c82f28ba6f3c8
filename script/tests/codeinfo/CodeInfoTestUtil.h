/*
 * Compiles a small Pascal script with an engine that lives for one call and fills a
 * TCompileInfoClass from it. The engine asks for its units through a handler, which supplies the
 * host types, while two callbacks report where routines start and end. Old information is cleared
 * before the compile because routine rows are added during it; the symbols follow once it has
 * finished.
 */
#pragma once
// A compile of a small script with a host class pair, fed into TCompileInfoClass as the editor host does.
#include "script/codeinfo/CompileInfo.h"
#include "script/engine/ScriptEngine.h"

namespace qx::test {

// The completion tests replace its closing "begin" and "end." lines and count the members of G, so
// changes here can break them.
inline const char *kInfoScript = R"(type
  TPoint = record X, Y: Integer; end;
  TLine = record A, B: TPoint; end;
  TArr = array of string;
  TSArr = array[1..5] of Integer;
  TColorE = (cRed, cGreen, cBlue);
  TSetE = set of TColorE;
  TFn = function(const S: string): Integer;
  TPr = procedure;
const
  CMax = 10;
var
  P: TPoint;
  L: TLine;
  G: THostObj;

function Sum(A: Integer; var B: Integer): Integer;
var
  Tmp: Integer;
begin
  Tmp := A + B;
  Result := Tmp;
end;

function MakeLine: TLine;
begin
end;

procedure Show(const S: string);
var
  Q: TPoint;
begin
end;

begin
end.
)";

// Compiles kInfoScript (or `source`) and hands names, routine rows and uses to `info`; the first error
// text, empty after a clean compile.
inline QString CompileInto(TCompileInfoClass &info, const QString &source = QString::fromUtf8(kInfoScript))
{
    using namespace pscript;
    ScriptEngine e;
    e.setUnitRegisterHandler([](ScriptEngine &eng, const QString &unit) {
        if (unit != QLatin1String("SYSTEM")) return false;
        // The script is compiled but not run, so all host members can share one empty body.
        auto nop = [](NativeCall &) {};
        eng.registerType(QStringLiteral("THostRec"), QStringLiteral("record Left, Top: Integer; end"));
        ClassInfo *base = eng.registerClass(QStringLiteral("THostBase"), QString());
        eng.registerMethod(base, QStringLiteral("procedure Clear;"), nop);
        eng.registerProperty(base, QStringLiteral("Count: Integer"), nop, nullptr);
        ClassInfo *obj = eng.registerClass(QStringLiteral("THostObj"), QStringLiteral("THostBase"));
        eng.registerConstructor(obj, QStringLiteral("constructor Create(Owner: THostBase);"), nop);
        eng.registerMethod(obj, QStringLiteral("function Add(S: string): Integer;"), nop);
        eng.registerProperty(obj, QStringLiteral("Items[Index: Integer]: string"), nop, nop);
        eng.registerProperty(obj, QStringLiteral("Origin: THostRec"), nop, nullptr);
        eng.registerFunction(QStringLiteral("function HostLen(const S: string): Integer;"), nop);
        return true;
    });
    struct Open { QString name; int row = 0; bool open = false; } proc;
    info.CleanupUnits();
    e.setProcedureHandlers([&](const QString &name, int row) { if (!proc.open) proc = {name, row, true}; },
                           [&](int row) {
                               // An end that arrives with no routine open adds no row.
                               if (!proc.open) return;
                               proc.open = false;
                               info.AddProcPosition(proc.name, proc.row, row);
                           });
    const bool ok = e.compile(source);
    // Handed over after a failed compile too; the caller learns of the failure only from the
    // returned text.
    info.SetData(e.symbols());
    return ok ? QString() : e.firstErrorText();
}

} // namespace qx::test
