// The base classes every script knows beside TObject: TPersistent (Assign) and TComponent (name, tag,
// owner and the components it owns). A component made with an owner is freed with it, as in Delphi;
// script variables still naming it then hold a freed object.
#include "StockUnits.h"
#include "StdlibCommon.h"
#include "script/engine/NativeCall.h"
#include "script/engine/Runtime.h"
#include <algorithm>

namespace pscript {

namespace {

struct Component {
    ObjectObj *self = nullptr;      // the script object of this component (not counted)
    Component *owner = nullptr;
    QString name;
    int64_t tag = 0;
    std::vector<Value> owned;       // the components this one owns, in order of creation

    ~Component()
    {
        // owned components go with their owner; each leaves the list itself
        while (!owned.empty()) {
            Value child = owned.back();   // kept while it is released
            auto *o = static_cast<ObjectObj *>(child.h);
            if (auto *c = static_cast<Component *>(o->native)) c->owner = nullptr;
            owned.pop_back();
            o->releaseNative();
        }
        if (owner) {
            auto &list = owner->owned;
            auto it = std::find_if(list.begin(), list.end(), [this](const Value &v) { return v.h == self; });
            if (it != list.end()) {
                Value keep = *it;   // the list's reference may be the last one: drop it after the erase
                list.erase(it);
            }
        }
    }
};

Component &self(NativeCall &c) { return *static_cast<Component *>(ScriptEngine::nativeObject(c.arg(0))); }

ObjectObj *objectOf(const Value &v)
{
    const Value *p = const_cast<Value &>(v).deref();
    return p->t == VT::Heap ? static_cast<ObjectObj *>(p->h) : nullptr;
}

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
        ObjectObj *src = objectOf(c.arg(1));
        ObjectObj *dst = objectOf(c.arg(0));
        const QString from = src && src->cls ? src->cls->name : QStringLiteral("nil");
        const QString to = dst && dst->cls ? dst->cls->name : QStringLiteral("nil");
        c.raise(QStringLiteral("Cannot assign a %1 to a %2").arg(from, to), QStringLiteral("EConvertError"));
    });

    ClassInfo *cls = k.component = e.registerClass(QStringLiteral("TComponent"), QStringLiteral("TPersistent"));
    e.registerConstructor(cls, QStringLiteral("constructor Create(AOwner: TComponent);"), [](NativeCall &c) {
        auto *comp = new Component;
        c.result() = ScriptEngine::wrapObject(c.constructedClass(), comp, [](void *p) { delete static_cast<Component *>(p); });
        comp->self = static_cast<ObjectObj *>(c.result().h);
        ObjectObj *owner = objectOf(c.arg(0));
        if (owner && owner->native && !owner->freed) {
            comp->owner = static_cast<Component *>(owner->native);
            comp->owner->owned.push_back(c.result());
        }
    });
    e.registerProperty(cls, QStringLiteral("Name: string"), [](NativeCall &c) { c.setStr(self(c).name); },
                       [](NativeCall &c) {
                           const QString name = c.toStr(1);
                           if (!name.isEmpty() && !stdlib::IsValidIdentifier(name))
                               c.raise(QStringLiteral("\"%1\" is not a valid component name").arg(name), QStringLiteral("EComponentError"));
                           self(c).name = name;
                       });
    e.registerProperty(cls, QStringLiteral("Tag: LongInt"), [](NativeCall &c) { c.setInt(self(c).tag); },
                       [](NativeCall &c) { self(c).tag = c.toInt(1); });
    e.registerProperty(cls, QStringLiteral("Owner: TComponent"), [](NativeCall &c) {
        Component *o = self(c).owner;
        c.result() = o ? Value::fromHeap(o->self) : Value::fromHeap(nullptr);
    }, nullptr);
    e.registerProperty(cls, QStringLiteral("ComponentCount: Integer"), [](NativeCall &c) { c.setInt(int64_t(self(c).owned.size())); }, nullptr);
    e.registerProperty(cls, QStringLiteral("Components[Index: Integer]: TComponent"), [](NativeCall &c) {
        const auto &owned = self(c).owned;
        const int64_t i = c.toInt(1);
        if (i < 0 || i >= int64_t(owned.size()))
            c.raise(QStringLiteral("List index out of bounds (%1)").arg(i), QStringLiteral("EListError"));
        c.result() = owned[size_t(i)];
    }, nullptr);
    e.registerMethod(cls, QStringLiteral("function FindComponent(const AName: string): TComponent;"), [](NativeCall &c) {
        const QString name = c.toStr(1);
        c.result() = Value::fromHeap(nullptr);
        if (name.isEmpty()) return;
        for (const Value &v : self(c).owned) {
            auto *comp = static_cast<Component *>(static_cast<ObjectObj *>(v.h)->native);
            if (comp && comp->name.compare(name, Qt::CaseInsensitive) == 0) { c.result() = v; return; }
        }
    });
    e.registerClass(QStringLiteral("EComponentError"), QStringLiteral("Exception"));
    return k;
}

} // namespace pscript
