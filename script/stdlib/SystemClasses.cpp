// The base classes every script knows beside TObject: TPersistent (Assign) and TComponent (name, tag,
// owner and the components it owns). A component made with an owner is freed with it, as in Delphi;
// script variables still naming it then hold a freed object.
#include "StockUnits.h"
#include "StdlibCommon.h"
#include "script/engine/HostObjects.h"
#include <algorithm>

namespace pscript {

namespace {

struct Component {
    const HeapObj *script = nullptr;   // the script object of this component (not counted)
    Component *owner = nullptr;
    QString name;
    int64_t tag = 0;
    std::vector<Value> owned;       // the components this one owns, in order of creation

    ~Component()
    {
        // owned components go with their owner; each leaves the list itself
        while (!owned.empty()) {
            Value child = owned.back();   // kept while it is released
            if (auto *c = static_cast<Component *>(ScriptEngine::nativeObject(child))) c->owner = nullptr;
            owned.pop_back();
            ScriptEngine::freeObject(child);
        }
        if (owner) {
            auto &list = owner->owned;
            auto it = std::find_if(list.begin(), list.end(), [this](const Value &v) { return v.h == script; });
            if (it != list.end()) {
                Value keep = *it;   // the list's reference may be the last one: drop it after the erase
                list.erase(it);
            }
        }
    }
};

Component &comp(NativeCall &c) { return *self<Component>(c); }

} // namespace

SystemClasses RegisterSystemClasses(ScriptEngine &e)
{
    SystemClasses k;
    if (e.isTypeKnown(QStringLiteral("TComponent"))) {
        k.persistent = e.classInfo(QStringLiteral("TPersistent"));
        k.component = e.classInfo(QStringLiteral("TComponent"));
        return k;
    }
    k.persistent = e.classInfo(QStringLiteral("TPersistent"));
    if (!k.persistent) k.persistent = e.registerClass(QStringLiteral("TPersistent"), QStringLiteral("TObject"));
    if (!k.persistent) return k;   // called outside a compile
    // a class that can take another's contents registers its own Assign; this one only refuses
    e.registerMethod(k.persistent, QStringLiteral("procedure Assign(Source: TPersistent);"), [](NativeCall &c) {
        c.raise(QStringLiteral("Cannot assign a %1 to a %2").arg(classNameOf(c.arg(1)), classNameOf(c.arg(0))), QStringLiteral("EConvertError"));
    });

    ClassInfo *cls = k.component = e.registerClass(QStringLiteral("TComponent"), QStringLiteral("TPersistent"));
    e.registerConstructor(cls, QStringLiteral("constructor Create(AOwner: TComponent);"), [](NativeCall &c) {
        auto *made = new Component;
        c.result() = wrapOwned(c.constructedClass(), made);
        made->script = c.result().h;
        if (auto *owner = static_cast<Component *>(nativeOfClass(c.arg(0), u"TComponent"))) {
            made->owner = owner;
            owner->owned.push_back(c.result());
        }
    });
    e.registerProperty(cls, QStringLiteral("Name: string"), [](NativeCall &c) { c.setStr(comp(c).name); },
                       [](NativeCall &c) {
                           const QString name = c.toStr(1);
                           if (!name.isEmpty() && !stdlib::IsValidIdentifier(name))
                               c.raise(QStringLiteral("\"%1\" is not a valid component name").arg(name), QStringLiteral("EComponentError"));
                           comp(c).name = name;
                       });
    e.registerProperty(cls, QStringLiteral("Tag: LongInt"), [](NativeCall &c) { c.setInt(comp(c).tag); },
                       [](NativeCall &c) { comp(c).tag = c.toInt(1); });
    e.registerProperty(cls, QStringLiteral("Owner: TComponent"), [](NativeCall &c) {
        Component *o = comp(c).owner;
        c.result() = Value::fromHeap(o ? const_cast<HeapObj *>(o->script) : nullptr);
    }, nullptr);
    e.registerProperty(cls, QStringLiteral("ComponentCount: Integer"), [](NativeCall &c) { c.setInt(int64_t(comp(c).owned.size())); }, nullptr);
    e.registerProperty(cls, QStringLiteral("Components[Index: Integer]: TComponent"), [](NativeCall &c) {
        const auto &owned = comp(c).owned;
        const int64_t i = c.toInt(1);
        if (i < 0 || i >= int64_t(owned.size()))
            c.raise(QStringLiteral("List index out of bounds (%1)").arg(i), QStringLiteral("EListError"));
        c.result() = owned[size_t(i)];
    }, nullptr);
    e.registerMethod(cls, QStringLiteral("function FindComponent(const AName: string): TComponent;"), [](NativeCall &c) {
        const QString name = c.toStr(1);
        c.result() = Value::fromHeap(nullptr);
        if (name.isEmpty()) return;
        for (const Value &v : comp(c).owned) {
            auto *child = static_cast<Component *>(ScriptEngine::nativeObject(v));
            if (child && child->name.compare(name, Qt::CaseInsensitive) == 0) { c.result() = v; return; }
        }
    });
    e.registerClass(QStringLiteral("EComponentError"), QStringLiteral("Exception"));
    return k;
}

} // namespace pscript
