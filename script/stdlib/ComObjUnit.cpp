// The ComObj unit: its declarations let old scripts compile, but there is no OLE automation on this
// system, so every routine that would reach it raises EOleError with a message naming itself.
#include "StockUnits.h"

namespace pscript {

void RegisterComObjUnit(ScriptEngine &e)
{
    if (e.isTypeKnown(QStringLiteral("EOleError"))) return;   // registered already in this compile
    // types the system unit may bring already are declared only when missing
    auto type = [&e](const char *name, const char *declaration) {
        if (!e.isTypeKnown(QString::fromLatin1(name))) e.registerType(QString::fromLatin1(name), QString::fromLatin1(declaration));
    };
    type("HResult", "LongInt");
    type("TGUID", "record D1: LongWord; D2: Word; D3: Word; D4: array[0..7] of Byte; end");
    type("TCLSID", "TGUID");
    type("TIID", "TGUID");
    // interfaces are late-bound Variants here
    type("IUnknown", "Variant");
    type("IDispatch", "Variant");
    ClassInfo *oleError = e.registerClass(QStringLiteral("EOleError"), QStringLiteral("Exception"));
    if (!oleError) return;
    e.registerClass(QStringLiteral("EOleSysError"), QStringLiteral("EOleError"));
    e.registerClass(QStringLiteral("EOleException"), QStringLiteral("EOleSysError"));

    for (const char *decl : {"function CreateOleObject(const ClassName: string): IDispatch;",
                             "function GetActiveOleObject(const ClassName: string): IDispatch;",
                             "function CreateComObject(const ClassID: TGUID): IUnknown;",
                             "function ProgIDToClassID(const ProgID: string): TGUID;",
                             "function StringToGUID(const S: string): TGUID;"}) {
        const QString text = QString::fromLatin1(decl);
        const QString name = text.section(QLatin1Char(' '), 1, 1).section(QLatin1Char('('), 0, 0);
        e.registerFunction(text, [name](NativeCall &c) {
            c.raise(QStringLiteral("OLE automation is not available on this system (%1)").arg(name), QStringLiteral("EOleError"));
        });
    }
    e.registerFunction(QStringLiteral("procedure OleCheck(Result: HResult);"), [](NativeCall &c) {
        const int64_t r = c.toInt(0);
        if (r < 0)
            c.raise(QStringLiteral("OLE error %1").arg(QString::number(uint32_t(r), 16).toUpper().rightJustified(8, QLatin1Char('0'))),
                    QStringLiteral("EOleSysError"));
    });
}

} // namespace pscript
