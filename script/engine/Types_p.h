#pragma once
// Type descriptors of the script language. A compile owns every Type it makes (TypePool); nodes and
// symbols point at them.
#include "NativeCall.h"
#include "Value.h"
#include <QStringList>
#include <functional>
#include <memory>

namespace pscript {

enum class TK : uint8_t {
    Int, Bool, Char, Enum, Float, Str, Set, Record, StaticArray, DynArray, OpenArray, ArrayOfConst,
    Proc, Variant, Class, Nil, Untyped
};
enum class IK : uint8_t { S8, U8, S16, U16, S32, U32, S64, U64 };
enum class FK : uint8_t { Single, Double, Extended, Currency };

struct Type;
struct ClassInfo;

struct Field {
    QString name;   // as declared
    Type *type = nullptr;
};

enum class PMode : uint8_t { Value, Const, Var, Out };

struct Param {
    QString name;
    Type *type = nullptr;   // nullptr: untyped (var/const only)
    PMode mode = PMode::Value;
    bool hasDefault = false;
    Value def;
    bool byRef() const { return mode == PMode::Var || mode == PMode::Out; }
};

struct Signature {
    std::vector<Param> params;
    Type *result = nullptr;
};

struct Type {
    TK k = TK::Untyped;
    QString name;               // as declared; empty for anonymous types
    IK ik = IK::S32;
    FK fk = FK::Double;
    int64_t lo = 0, hi = 0;     // ordinal range, or the index bounds of a static array
    Type *base = nullptr;       // element type of arrays, base type of sets and subranges
    Type *index = nullptr;      // index type of a static array
    std::vector<Field> fields;  // records
    QStringList enumNames;      // enumerations (as declared)
    std::shared_ptr<Signature> sig; // procedural types
    bool ofObject = false;
    ClassInfo *cls = nullptr;   // classes
    QString unit;               // declaring unit (upper case)
    bool shared = false;        // belongs to the built-in library: never changed after it is built

    bool isOrdinal() const { return k == TK::Int || k == TK::Bool || k == TK::Char || k == TK::Enum; }
    bool isInt() const { return k == TK::Int; }
    bool isNumeric() const { return k == TK::Int || k == TK::Float; }
    bool isStringLike() const { return k == TK::Str || k == TK::Char; }
    bool isArray() const { return k == TK::StaticArray || k == TK::DynArray || k == TK::OpenArray || k == TK::ArrayOfConst; }
    bool isHeapKind() const { return k == TK::Record || k == TK::StaticArray; }
    int fieldIndex(const QString &upperName) const
    {
        for (size_t n = 0; n < fields.size(); ++n)
            if (fields[n].name.toUpper() == upperName) return int(n);
        return -1;
    }
    QString displayName() const;
};

// Wraps an integer into the range of its kind, as storing into a variable of that kind does.
inline int64_t wrapInt(IK k, int64_t v)
{
    switch (k) {
    case IK::S8: return int8_t(v);
    case IK::U8: return uint8_t(v);
    case IK::S16: return int16_t(v);
    case IK::U16: return uint16_t(v);
    case IK::S32: return int32_t(v);
    case IK::U32: return uint32_t(v);
    default: return v;
    }
}

long double roundFloatKind(FK k, long double v);

// The value a variable of type `t` starts with; `spend(n)` hears of the n cells of each record or
// static array before it is made.
template <class Spend> Value defaultValueOf(const Type *t, Spend &&spend)
{
    switch (t->k) {
    case TK::Int: case TK::Enum: case TK::Char: return Value::fromInt(0);
    case TK::Bool: return Value::fromBool(false);
    case TK::Float: return Value::fromFloat(0);
    case TK::Str: return Value::fromStr(QString());
    case TK::Set: return Value::emptySet();
    case TK::Record: {
        spend(int64_t(t->fields.size()));
        auto *a = new ArrayObj;
        a->cells().reserve(t->fields.size());
        for (auto &f : t->fields) a->cells().push_back(defaultValueOf(f.type, spend));
        a->recount();
        return Value::fromHeap(a);
    }
    case TK::StaticArray: {
        spend(t->hi - t->lo + 1);
        auto *a = new ArrayObj;
        const Value d = defaultValueOf(t->base, spend);
        a->cells().assign(size_t(t->hi - t->lo + 1), d);
        a->recount();
        return Value::fromHeap(a);
    }
    case TK::Proc: { Value v; v.t = VT::Proc; v.p = nullptr; return v; }
    case TK::Variant: return Value();
    default: return Value::fromHeap(nullptr);
    }
}

struct TypePool {
    std::vector<std::unique_ptr<Type>> all;
    Type *make(TK k, const QString &name = {})
    {
        all.push_back(std::make_unique<Type>());
        all.back()->k = k;
        all.back()->name = name;
        return all.back().get();
    }
};

} // namespace pscript
