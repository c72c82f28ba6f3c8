/*
 * Moves values between script calls and the native graphics types. Objects are checked for class
 * before their native pointer is cast, and wrappers carry a shared owner so that the native
 * outlives them. Records travel as arrays of integer cells, read leniently: a missing cell counts
 * as 0.
 */
#include "GfxScript.h"

namespace pscript::gfx {

ClassInfo *ClassOf(const Value &v) { return classOf(v); }

bool IsA(const Value &v, const ClassInfo *cls) { return isA(v, cls); }

QString ClassNameOf(const Value &v) { return classNameOf(v); }

void *NativeArg(NativeCall &c, int n, const ClassInfo *cls)
{
    const Value &v = c.arg(n);
    if (v.t != VT::Heap || !v.h) return nullptr;
    // The class check must precede the lookup, since ArgAs casts the untyped pointer to T without
    // any check of its own.
    if (!IsA(v, cls)) c.raise(QStringLiteral("Invalid class typecast"), QStringLiteral("EInvalidCast"));
    void *p = ScriptEngine::nativeObject(v);
    if (!p) c.raise(QStringLiteral("Access violation"), QStringLiteral("EAccessViolation"));
    return p;
}

Value WrapKept(ClassInfo *cls, void *native, std::shared_ptr<void> owner)
{
    // The callback releases the owner instead of deleting `native`, which may be a member of the
    // owner, as a canvas is of its image.
    return ScriptEngine::wrapObject(cls, native, [keep = std::move(owner)](void *) mutable { keep.reset(); });
}

namespace {
// Reads cell `i` of a record, following a reference first; a value that is no array, or a short
// one, yields 0.
int64_t FieldInt(const Value &rec, size_t i)
{
    const Value *cell = const_cast<Value &>(rec).deref();
    if (cell->t != VT::Heap || !cell->h) return 0;
    auto *a = dynamic_cast<ArrayObj *>(cell->h);
    return a && i < a->size() ? a->ordinal(i) : 0;
}
Value IntRecord(std::initializer_list<int> fields)
{
    auto *a = new ArrayObj(fields.size());
    size_t i = 0;
    for (int f : fields) a->cells()[i++].setInt(f);
    return Value::fromHeap(a);
}
} // namespace

RectL RectArg(NativeCall &c, int n)
{
    const Value &v = c.arg(n);
    return RectL{int(FieldInt(v, 0)), int(FieldInt(v, 1)), int(FieldInt(v, 2)), int(FieldInt(v, 3))};
}

Value RectValue(const RectL &r) { return IntRecord({r.left, r.top, r.right, r.bottom}); }

QPoint PointArg(NativeCall &c, int n)
{
    const Value &v = c.arg(n);
    return QPoint(int(FieldInt(v, 0)), int(FieldInt(v, 1)));
}

Value PointValue(const QPoint &p) { return IntRecord({p.x(), p.y()}); }

// Nil or a value that is no array gives an empty list.
std::vector<QPoint> PointsArg(NativeCall &c, int n)
{
    std::vector<QPoint> out;
    const Value &v = c.arg(n);
    if (v.t != VT::Heap || !v.h) return out;
    auto *a = dynamic_cast<ArrayObj *>(v.h);
    if (!a) return out;
    out.reserve(a->size());
    for (const Value &p : a->cells()) out.emplace_back(int(FieldInt(p, 0)), int(FieldInt(p, 1)));
    return out;
}

uint8_t SetArg(NativeCall &c, int n)
{
    // Only the lowest eight members of the set survive; higher ones are dropped.
    const Value &v = c.arg(n);
    return uint8_t(v.setWord(0) & 0xFF);
}

void SetSetResult(NativeCall &c, uint64_t bits)
{
    // A set result takes four words, so the upper three are cleared explicitly.
    const uint64_t w[4] = {bits, 0, 0, 0};
    c.result().setSet(w);
}

void Check(NativeCall &c, const IoResult &r)
{
    if (!r.ok) c.raise(r.message, r.errorClass);
}

void RaiseAssignError(NativeCall &c, const Value &source, const QString &targetClass)
{
    c.raise(QStringLiteral("Cannot assign a %1 to a %2").arg(ClassNameOf(source), targetClass),
            QStringLiteral("EConvertError"));
}

} // namespace pscript::gfx
