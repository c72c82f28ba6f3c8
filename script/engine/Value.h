#pragma once
// The value cell of the script run time. Every variable, parameter, array element and record field is
// one Value. Ordinals (integers, Boolean, Char, enumerations) live in `i`, floats in `f` (80-bit),
// strings are QString (16-bit characters, shared and copy-on-write), sets are a shared 256-bit map
// (copied on write; none for the empty set), records, arrays and objects are reference-counted heap
// objects. A Variant is simply a Value whose
// tag says what it holds at the moment.
#include <QString>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

namespace pscript {

enum class VT : uint8_t {
    Empty,   // unassigned Variant
    Null,    // Variant Null
    Int,     // any integer kind, Char, enumeration
    Bool,
    Float,
    Str,
    Set,
    Heap,    // record, array, object or nil (h == nullptr)
    Ref,     // reference to another cell (var/out/const parameters)
    Proc,    // procedural value (routine pointer, may be nil)
};

struct HeapObj {
    int refs = 0;
    virtual ~HeapObj() = default;
    virtual HeapObj *clone() const = 0;
};

inline void incRef(HeapObj *h) { if (h) ++h->refs; }
inline void decRef(HeapObj *h) { if (h && --h->refs == 0) delete h; }

// The 256 bits of a set, shared by the cells that hold it.
struct SetObj : HeapObj {
    uint64_t bits[4] = {0, 0, 0, 0};
    HeapObj *clone() const override
    {
        auto *s = new SetObj;
        std::memcpy(s->bits, bits, sizeof bits);
        return s;
    }
};

// An 80-bit float kept on an 8-byte boundary: a cell is 40 bytes instead of the 48 a 16-byte aligned
// long double would make it (array elements, frames and records are all cells).
struct Float80 {
    alignas(8) unsigned char raw[sizeof(long double)];
    operator long double() const
    {
        long double v;
        std::memcpy(&v, raw, sizeof v);
        return v;
    }
    Float80 &operator=(long double v)
    {
        std::memcpy(raw, &v, sizeof v);
        return *this;
    }
};

struct Value {
    VT t = VT::Empty;
    union {
        int64_t i;
        Float80 f;
        HeapObj *h;
        struct { Value *to; HeapObj *keep; } r;
        const void *p;
        alignas(QString) unsigned char sbuf[sizeof(QString)];
    };

    Value() : i(0) {}
    ~Value() { release(); }
    // inline everywhere: filling an array with a number is then a plain loop of stores
    [[gnu::always_inline]] Value(const Value &o)
    {
        // numbers and procedures own nothing: their cell is copied as it stands
        if (o.t != VT::Str && o.t != VT::Heap && o.t != VT::Ref && o.t != VT::Set) {
            std::memcpy(static_cast<void *>(this), static_cast<const void *>(&o), sizeof(Value));
            return;
        }
        t = o.t;
        copyFrom(o);
    }
    Value(Value &&o) noexcept : t(o.t) { moveFrom(o); }
    Value &operator=(const Value &o)
    {
        if (this != &o) {
            if (t == VT::Str && o.t == VT::Str) { str() = o.str(); return *this; }
            Value tmp(o);
            release();
            t = tmp.t;
            moveFrom(tmp);
        }
        return *this;
    }
    Value &operator=(Value &&o) noexcept
    {
        if (this != &o) {
            release();
            t = o.t;
            moveFrom(o);
        }
        return *this;
    }

    static Value fromInt(int64_t v) { Value x; x.t = VT::Int; x.i = v; return x; }
    static Value fromBool(bool v) { Value x; x.t = VT::Bool; x.i = v ? 1 : 0; return x; }
    static Value fromFloat(long double v) { Value x; x.t = VT::Float; x.f = v; return x; }
    static Value fromStr(const QString &s) { Value x; x.setStr(s); return x; }
    static Value fromStr(QString &&s) { Value x; x.setStr(std::move(s)); return x; }
    static Value fromHeap(HeapObj *o) { Value x; x.t = VT::Heap; x.h = o; incRef(o); return x; }
    static Value fromSet(const uint64_t (&w)[4]) { Value x; x.setSet(w); return x; }
    static Value emptySet() { Value x; x.t = VT::Set; x.h = nullptr; return x; }

    // Word n (0..3) of a set's bits; 0 for a cell that holds no set.
    uint64_t setWord(int n) const { return t == VT::Set && h ? static_cast<const SetObj *>(h)->bits[n] : 0; }
    bool setHas(int64_t e) const { return e >= 0 && e <= 255 && ((setWord(int(e >> 6)) >> (e & 63)) & 1); }
    // This cell becomes the set of these bits.
    void setSet(const uint64_t (&w)[4])
    {
        SetObj *s = nullptr;
        if (w[0] | w[1] | w[2] | w[3]) {
            s = new SetObj;
            std::memcpy(s->bits, w, sizeof s->bits);
        }
        setHeap(s);
        t = VT::Set;
    }
    // The bits of the set this cell holds, its own for writing.
    uint64_t *setBits()
    {
        auto *s = static_cast<SetObj *>(h);
        if (s && s->refs == 1) return s->bits;
        auto *own = s ? static_cast<SetObj *>(s->clone()) : new SetObj;
        own->refs = 1;
        decRef(s);
        h = own;
        return own->bits;
    }

    QString &str() { return *std::launder(reinterpret_cast<QString *>(sbuf)); }
    const QString &str() const { return *std::launder(reinterpret_cast<const QString *>(sbuf)); }

    void setInt(int64_t v) { if (t != VT::Int) { release(); t = VT::Int; } i = v; }
    void setBool(bool v) { if (t != VT::Bool) { release(); t = VT::Bool; } i = v ? 1 : 0; }
    void setFloat(long double v) { if (t != VT::Float) { release(); t = VT::Float; } f = v; }
    void setStr(const QString &s)
    {
        if (t == VT::Str) { str() = s; return; }
        release(); t = VT::Str; new (sbuf) QString(s);
    }
    void setStr(QString &&s)
    {
        if (t == VT::Str) { str() = std::move(s); return; }
        release(); t = VT::Str; new (sbuf) QString(std::move(s));
    }
    void setHeap(HeapObj *o)
    {
        incRef(o);
        release();
        t = VT::Heap;
        h = o;
    }
    void setRef(Value *to, HeapObj *keep)
    {
        incRef(keep);
        release();
        t = VT::Ref;
        r.to = to;
        r.keep = keep;
    }
    // The cell a reference stands for (the cell itself when it is no reference).
    Value *deref() { return t == VT::Ref ? r.to : this; }
    bool isHeap() const { return t == VT::Heap; }

    void clear() { release(); t = VT::Empty; i = 0; }

private:
    void release()
    {
        switch (t) {
        case VT::Str: str().~QString(); break;
        case VT::Heap: case VT::Set: decRef(h); break;
        case VT::Ref: decRef(r.keep); break;
        default: break;
        }
    }
    [[gnu::noinline]] void copyFrom(const Value &o)
    {
        switch (o.t) {
        case VT::Str: new (sbuf) QString(o.str()); break;
        case VT::Heap: case VT::Set: h = o.h; incRef(h); break;
        case VT::Ref: r = o.r; incRef(r.keep); break;
        case VT::Float: f = o.f; break;
        default: i = o.i; break;
        }
    }
    void moveFrom(Value &o)
    {
        switch (o.t) {
        case VT::Str: new (sbuf) QString(std::move(o.str())); o.str().~QString(); break;
        case VT::Heap: case VT::Set: h = o.h; break;
        case VT::Ref: r = o.r; break;
        case VT::Float: f = o.f; break;
        default: i = o.i; break;
        }
        o.t = VT::Empty;
        o.i = 0;
    }
};

static_assert(alignof(Value) == 8 && sizeof(Value) <= 32, "a cell stays small: arrays are vectors of cells");

// Records, static arrays, dynamic arrays, open arrays and `array of const` share one storage: a vector
// of cells, or a packed one for dynamic arrays of ordinals. Records and static arrays are copied on
// write; dynamic arrays are shared like Delphi's.

// Cells held by the arrays and records one run made or resized, against that run's memory limit. An
// array keeps the budget it was charged to (the budget lives while one of them does), so cells made
// at compile time or by another engine never count against a run.
struct CellBudget {
    std::atomic<int64_t> refs{1};
    std::atomic<int64_t> cells{0};
    void addRef() { refs.fetch_add(1, std::memory_order_relaxed); }
    void release() { if (refs.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this; }
};
// The budget of the run going on on this thread (nullptr outside runs: nothing is charged).
inline thread_local CellBudget *currentCells = nullptr;

struct ArrayObj : HeapObj {
    // How the elements are kept. A dynamic array of ordinals or Booleans that SetLength makes is packed
    // (8 bytes or 1 byte an element instead of a cell); it becomes cells when one of its elements is
    // wanted as a cell of its own (a var argument, an element reference, a host's look at `cells()`).
    enum class Form : uint8_t { Cells, Ints, Bools };
    Form form = Form::Cells;
    std::vector<int64_t> ints;   // Form::Ints
    std::vector<uint8_t> bools;  // Form::Bools
    int64_t counted = 0;
    CellBudget *budget = nullptr;
    ArrayObj() = default;
    explicit ArrayObj(size_t n) : v_(n) { recount(); }
    explicit ArrayObj(Form f) : form(f) {}
    ~ArrayObj() override
    {
        if (!budget) return;
        budget->cells.fetch_sub(counted, std::memory_order_relaxed);
        budget->release();
    }
    size_t size() const
    {
        switch (form) {
        case Form::Ints: return ints.size();
        case Form::Bools: return bools.size();
        default: return v_.size();
        }
    }
    // The elements as cells (a packed array is unpacked first, once).
    std::vector<Value> &cells()
    {
        if (form != Form::Cells) unpack();
        return v_;
    }
    // Element k as an ordinal (k < size()).
    int64_t ordinal(size_t k) const
    {
        switch (form) {
        case Form::Ints: return ints[k];
        case Form::Bools: return bools[k];
        default: return v_[k].i;
        }
    }
    // Element k as an ordinal in `out`; false when there is no element k.
    bool ordinalAt(uint64_t k, int64_t &out) const
    {
        switch (form) {
        case Form::Ints: if (k >= ints.size()) return false; out = ints[k]; return true;
        case Form::Bools: if (k >= bools.size()) return false; out = bools[k]; return true;
        default: if (k >= v_.size()) return false; out = v_[k].i; return true;
        }
    }
    // Element k becomes this ordinal (a Boolean when asBool); false when there is no element k.
    bool setOrdinalAt(uint64_t k, int64_t x, bool asBool)
    {
        switch (form) {
        case Form::Ints: if (k >= ints.size()) return false; ints[k] = x; return true;
        case Form::Bools: if (k >= bools.size()) return false; bools[k] = x != 0; return true;
        default:
            if (k >= v_.size()) return false;
            if (asBool) v_[k].setBool(x != 0);
            else v_[k].setInt(x);
            return true;
        }
    }
    // Element k becomes this ordinal (a Boolean when asBool); k < size().
    void setOrdinal(size_t k, int64_t x, bool asBool)
    {
        switch (form) {
        case Form::Ints: ints[k] = x; break;
        case Form::Bools: bools[k] = x != 0; break;
        default: if (asBool) v_[k].setBool(x != 0); else v_[k].setInt(x); break;
        }
    }
    // A copy of element k (k < size()).
    Value at(size_t k) const
    {
        switch (form) {
        case Form::Ints: return Value::fromInt(ints[k]);
        case Form::Bools: return Value::fromBool(bools[k] != 0);
        default: return v_[k];
        }
    }
    // n elements; new ones are copies of `fill`.
    void resize(size_t n, const Value &fill)
    {
        switch (form) {
        case Form::Ints: ints.resize(n, fill.i); break;
        case Form::Bools: bools.resize(n, uint8_t(fill.i != 0)); break;
        default: v_.resize(n, fill); break;
        }
    }
    // A new array of the same form holding elements [from, from + n) (counted against the run).
    ArrayObj *slice(size_t from, size_t n) const
    {
        auto *a = new ArrayObj(form);
        switch (form) {
        case Form::Ints: a->ints.assign(ints.begin() + std::ptrdiff_t(from), ints.begin() + std::ptrdiff_t(from + n)); break;
        case Form::Bools: a->bools.assign(bools.begin() + std::ptrdiff_t(from), bools.begin() + std::ptrdiff_t(from + n)); break;
        default: a->v_.assign(v_.begin() + std::ptrdiff_t(from), v_.begin() + std::ptrdiff_t(from + n)); break;
        }
        a->recount();
        return a;
    }
    // call after changing the size
    void recount()
    {
        if (!budget) {
            if (!currentCells) return;
            budget = currentCells;
            budget->addRef();
        }
        // elements count alike in every form: the limit is on elements, and a packed array's turn to
        // cells needs no room of its own
        const int64_t n = int64_t(size());
        budget->cells.fetch_add(n - counted, std::memory_order_relaxed);
        counted = n;
    }
    HeapObj *clone() const override { return slice(0, size()); }

private:
    void unpack()
    {
        std::vector<Value> cells;
        cells.reserve(size());
        if (form == Form::Ints)
            for (const int64_t x : ints) cells.push_back(Value::fromInt(x));
        else
            for (const uint8_t x : bools) cells.push_back(Value::fromBool(x != 0));
        v_ = std::move(cells);
        ints = {};
        bools = {};
        form = Form::Cells;
    }
    std::vector<Value> v_;   // Form::Cells
};

} // namespace pscript
