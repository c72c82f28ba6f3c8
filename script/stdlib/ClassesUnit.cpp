// The Classes unit: TPersistent, TStrings / TStringList and the stream classes, with their types,
// constants and exception classes.
#include "ClassesParts.h"

namespace pscript {

namespace {

ClassesUnitClasses knownClasses(ScriptEngine &e)
{
    ClassesUnitClasses k;
    k.persistent = e.classInfo(QStringLiteral("TPersistent"));
    k.stream = e.classInfo(QStringLiteral("TStream"));
    k.memoryStream = e.classInfo(QStringLiteral("TMemoryStream"));
    k.fileStream = e.classInfo(QStringLiteral("TFileStream"));
    k.stringStream = e.classInfo(QStringLiteral("TStringStream"));
    k.strings = e.classInfo(QStringLiteral("TStrings"));
    k.stringList = e.classInfo(QStringLiteral("TStringList"));
    return k;
}

} // namespace

ClassesUnitClasses RegisterClassesUnit(ScriptEngine &e)
{
    // registered at most once per compile (GRAPHICS and others register it first when they need it)
    if (e.isTypeKnown(QStringLiteral("TNotifyEvent"))) return knownClasses(e);
    // whoever asks for it, its names belong to the unit Classes (so `Classes.TStringList` works)
    struct Attribution {
        ScriptEngine &e;
        QString before;
        ~Attribution() { e.setCurrentUnit(before); }
    } attribution{e, e.currentUnit()};
    e.setCurrentUnit(QStringLiteral("CLASSES"));

    e.registerType(QStringLiteral("TNotifyEvent"), QStringLiteral("procedure(Sender: TObject)"));
    e.registerType(QStringLiteral("TDuplicates"), QStringLiteral("(dupIgnore, dupAccept, dupError)"));

    struct { const char *name; int64_t value; } constants[] = {
        {"fmCreate", 0xFFFF}, {"fmOpenRead", 0x0000}, {"fmOpenWrite", 0x0001}, {"fmOpenReadWrite", 0x0002},
        {"fmShareCompat", 0x0000}, {"fmShareExclusive", 0x0010}, {"fmShareDenyWrite", 0x0020},
        {"fmShareDenyRead", 0x0030}, {"fmShareDenyNone", 0x0040},
        {"soFromBeginning", 0}, {"soFromCurrent", 1}, {"soFromEnd", 2},
    };
    for (const auto &c : constants)
        e.registerConstant(QString::fromLatin1(c.name), QStringLiteral("Word"), Value::fromInt(c.value));

    for (const char *name : {"EStreamError", "EStringListError", "EListError"})
        e.registerClass(QString::fromLatin1(name), QStringLiteral("Exception"));
    for (const char *name : {"EFCreateError", "EFOpenError", "EReadError", "EWriteError"})
        e.registerClass(QString::fromLatin1(name), QStringLiteral("EStreamError"));

    // the system unit's base classes may be there already
    if (!e.isTypeKnown(QStringLiteral("TPersistent"))) RegisterSystemClasses(e);
    e.registerClass(QStringLiteral("TStream"), QStringLiteral("TObject"));
    e.registerClass(QStringLiteral("TMemoryStream"), QStringLiteral("TStream"));
    e.registerClass(QStringLiteral("TFileStream"), QStringLiteral("TStream"));
    e.registerClass(QStringLiteral("TStringStream"), QStringLiteral("TStream"));
    e.registerClass(QStringLiteral("TStrings"), QStringLiteral("TPersistent"));
    e.registerClass(QStringLiteral("TStringList"), QStringLiteral("TStrings"));
    const ClassesUnitClasses k = knownClasses(e);
    if (!k.stringList) return k;   // called outside a compile: nothing was registered
    stdlib::RegisterStreamMembers(e, k);
    stdlib::RegisterStringsMembers(e, k);
    return k;
}

} // namespace pscript
