#pragma once
// The pieces of the Classes unit, each in its own file; RegisterClassesUnit puts them together.
#include "StockUnits.h"

namespace pscript::stdlib {

// TStream, TMemoryStream, TFileStream, TStringStream members (the classes are registered already).
void RegisterStreamMembers(ScriptEngine &e, const ClassesUnitClasses &k);
// TStrings and TStringList members.
void RegisterStringsMembers(ScriptEngine &e, const ClassesUnitClasses &k);

// Runs `f`, turning the foundation's stream errors into script exceptions of the same class names.
template <class F> void StreamGuard(NativeCall &c, F &&f);

} // namespace pscript::stdlib

#include "foundation/formats/Streams.h"

namespace pscript::stdlib {

template <class F> void StreamGuard(NativeCall &c, F &&f)
{
    try {
        f();
    } catch (const EFOpenError &e) {
        c.raise(e.Message(), QStringLiteral("EFOpenError"));
    } catch (const EFCreateError &e) {
        c.raise(e.Message(), QStringLiteral("EFCreateError"));
    } catch (const EReadError &e) {
        c.raise(e.Message(), QStringLiteral("EReadError"));
    } catch (const EWriteError &e) {
        c.raise(e.Message(), QStringLiteral("EWriteError"));
    } catch (const EStreamError &e) {
        c.raise(e.Message(), QStringLiteral("EStreamError"));
    }
}

} // namespace pscript::stdlib
