// The Classes unit: TPersistent, TStrings / TStringList and the stream classes, with their types,
// constants and exception classes.
#include "ClassesParts.h"

namespace pscript {

ClassesUnitClasses RegisterClassesUnit(ScriptEngine &e)
{
    e.registerType(QStringLiteral("TNotifyEvent"), QStringLiteral("procedure(Sender: TObject)"));
    e.registerType(QStringLiteral("TDuplicates"), QStringLiteral("(dupIgnore, dupAccept, dupError)"));

    struct { const char *name; int64_t value; } constants[] = {
        {"fmCreate", 0xFFFF}, {"fmOpenRead", 0x0000}, {"fmOpenWrite", 0x0001}, {"fmOpenReadWrite", 0x0002},
        {"fmShareCompat", 0x0000}, {"fmShareExclusive", 0x0010}, {"fmShareDenyWrite", 0x0020},
        {"fmShareDenyRead", 0x0030}, {"fmShareDenyNone", 0x0040},
        {"soFromBeginning", 0}, {"soFromCurrent", 1}, {"soFromEnd", 2},
    };
    for (const auto &k : constants)
        e.registerConstant(QString::fromLatin1(k.name), QStringLiteral("Word"), Value::fromInt(k.value));

    for (const char *name : {"EStreamError", "EStringListError", "EListError"})
        e.registerClass(QString::fromLatin1(name), QStringLiteral("Exception"));
    for (const char *name : {"EFCreateError", "EFOpenError", "EReadError", "EWriteError"})
        e.registerClass(QString::fromLatin1(name), QStringLiteral("EStreamError"));

    ClassesUnitClasses k;
    k.persistent = e.registerClass(QStringLiteral("TPersistent"), QStringLiteral("TObject"));
    k.stream = e.registerClass(QStringLiteral("TStream"), QStringLiteral("TObject"));
    k.memoryStream = e.registerClass(QStringLiteral("TMemoryStream"), QStringLiteral("TStream"));
    k.fileStream = e.registerClass(QStringLiteral("TFileStream"), QStringLiteral("TStream"));
    k.stringStream = e.registerClass(QStringLiteral("TStringStream"), QStringLiteral("TStream"));
    k.strings = e.registerClass(QStringLiteral("TStrings"), QStringLiteral("TPersistent"));
    k.stringList = e.registerClass(QStringLiteral("TStringList"), QStringLiteral("TStrings"));
    if (!k.stringList) return k;   // called outside a compile: nothing was registered
    stdlib::RegisterStreamMembers(e, k);
    stdlib::RegisterStringsMembers(e, k);
    return k;
}

} // namespace pscript
