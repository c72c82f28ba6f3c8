// Placeholder bodies while the units are written.
#include "ScriptStrings.h"
#include "StockUnits.h"
#include <Streams.h>

namespace pscript {
void RegisterSysUtilsUnit(ScriptEngine &) {}
ClassesUnitClasses RegisterClassesUnit(ScriptEngine &) { return {}; }
void RegisterComObjUnit(ScriptEngine &) {}
::TStream *ScriptStream(const Value &) { return nullptr; }
Value WrapStream(ClassInfo *cls, ::TStream *stream, bool owned)
{
    // Without ownership the release callback is an empty std::function, so deleting the stream
    // stays with the host. The owning callback casts back to TStream first, because deleting
    // through a void pointer is undefined.
    return ScriptEngine::wrapObject(cls, stream, owned ? std::function<void(void *)>([](void *p) { delete static_cast<::TStream *>(p); }) : std::function<void(void *)>());
}
Value WrapOutsideStrings(ClassInfo *cls, QStringList *list)
{
    // The ScriptStrings is allocated here and so needs a deleter; the overload taking a ready
    // ScriptStrings passes none.
    return ScriptEngine::wrapObject(cls, new ScriptStrings(list), [](void *p) { delete static_cast<ScriptStrings *>(p); });
}
ScriptStrings *ScriptStringsOf(const Value &) { return nullptr; }
QStringList *ScriptStringList(const Value &) { return nullptr; }
} // namespace pscript
namespace pscript {
Value WrapOutsideStrings(ClassInfo *cls, ScriptStrings *strings) { return ScriptEngine::wrapObject(cls, strings); }
}
