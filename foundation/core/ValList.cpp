/*
 * Keeps an ordered list of keyed variant values, which nest because a value can hold another list.
 * A TVal stores one kind of data at a time, told by its tag, and converts it on reading. TValList
 * frees its values, and a value's destructor frees a held list once the last holder lets go, so
 * clearing a list works down the tree. Position must match a value's index, since TVal::Delete and
 * Move go back to the list through it. First, Next, Prev, Lost and the walks built on them share
 * one Cursor.
 */
#include "ValList.h"

#include <algorithm>

#include "DelphiNumbers.h"
#include "Random.h"
#include "StringLists.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <new>
#include <stdexcept>

// ---------------------------------------------------------------------------------------------- TVal

namespace {

long double extendedOf(const unsigned char (&bytes)[sizeof(long double)])
{
    long double value;
    std::memcpy(&value, bytes, sizeof value);
    return value;
}

} // namespace

TVal::TVal(TValList *owner) : Owner(owner), m_string() {}

TVal::~TVal()
{
    FreeObject();
    if (m_tag == vtString)
        m_string.~QString();
}

// Drops a held object. A list gives up one hold and is freed with the last, whatever OwnsObject
// says; another object is freed only when OwnsObject is set, else it stays held.
void TVal::FreeObject()
{
    TObject *held = AsObject();
    if (!held)
        return;
    auto *list = dynamic_cast<TValList *>(held);
    if (list || OwnsObject) {
        // Forgotten before the delete, so code run by the object's destructor finds no
        // half-destroyed object in this value.
        m_obj = nullptr;
        m_ptr = nullptr;
        if (list && !list->ReleaseHolder())
            return; // another value still holds the shared list
        try {
            delete held;
        } catch (...) {
            // A failing destructor of a held object must not take the list down with it.
        }
    }
}

// Ends the held string (if any) and zeroes the storage; the caller sets the new tag and value.
void TVal::clearData()
{
    // A QString lives in m_string only while the tag is vtString, so it must be destroyed by hand
    // before the bytes are reused. A held object is not freed here: SetData over one just forgets
    // the pointer, and FreeObject has to come first to release it.
    if (m_tag == vtString)
        m_string.~QString();
    std::memset(static_cast<void *>(&m_string), 0, sizeof m_string);
    m_tag = vtInteger;
}

void TVal::NullData()
{
    clearData();
    new (&m_string) QString();
    m_tag = vtString;
}

void TVal::SetData(QChar value) { clearData(); m_char = value.unicode(); m_tag = vtChar; }
void TVal::SetData(long double value)
{
    clearData();
    std::memcpy(m_extended, &value, sizeof value);
    m_tag = vtExtended;
}
void TVal::SetData(int32_t value) { clearData(); m_int = value; m_tag = vtInteger; }
void TVal::SetData(bool value) { clearData(); m_bool = value; m_tag = vtBoolean; }
void TVal::SetData(TObject *value) { clearData(); m_obj = value; m_tag = vtObject; }
void TVal::SetData(int64_t value) { clearData(); m_int64 = value; m_tag = vtInt64; }
void TVal::SetData(const QString &value)
{
    // Assigned in place, which also covers a `value` that refers to this very string; clearData
    // would destroy it before the copy.
    if (m_tag == vtString) {
        m_string = value;
        return;
    }
    clearData();
    new (&m_string) QString(value);
    m_tag = vtString;
}
void TVal::SetPointer(void *value) { clearData(); m_ptr = value; m_tag = vtPointer; }

long double TVal::AsExtended() const
{
    return m_tag == vtExtended ? extendedOf(m_extended) : (long double)AsInt64();
}

bool TVal::AsBoolean() const
{
    // Numbers count as true only above zero, so -1 is false. A text is false only when empty or
    // exactly "0", so "00" is true.
    switch (m_tag) {
    case vtInteger: return m_int > 0;
    case vtBoolean: return m_bool;
    case vtChar: return m_char != u'\0' && m_char != u'0';
    case vtExtended: return extendedOf(m_extended) > 0;
    case vtString: return !m_string.isEmpty() && m_string != QLatin1String("0");
    case vtPointer: return m_ptr != nullptr;
    case vtObject: return m_obj != nullptr;
    case vtInt64: return m_int64 > 0;
    }
    return false;
}

QChar TVal::AsChar() const
{
    switch (m_tag) {
    case vtChar: return QChar(m_char);
    case vtBoolean: return m_bool ? QLatin1Char('1') : QLatin1Char('0');
    default: return QChar(0);
    }
}

int32_t TVal::AsInteger() const
{
    // Keeps the low 32 bits instead of clamping: 4294967297 gives 1 and 3000000000 gives
    // -1294967296.
    return int32_t(uint32_t(uint64_t(AsInt64())));
}

int64_t TVal::AsInt64() const
{
    int32_t parsed = 0;
    switch (m_tag) {
    case vtInteger: return m_int;
    case vtBoolean: return m_bool ? 1 : 0;
    case vtChar: return qx::ParseDecimalInt32(QStringView(&m_char, 1), parsed) ? parsed : 0;
    case vtString: return qx::ParseDecimalInt32(m_string, parsed) ? parsed : 0;
    case vtExtended: return qx::RoundHalfEven(extendedOf(m_extended));
    case vtPointer: return int64_t(reinterpret_cast<intptr_t>(m_ptr));
    case vtObject: return int64_t(reinterpret_cast<intptr_t>(m_obj));
    case vtInt64: return m_int64;
    }
    return 0;
}

TObject *TVal::AsObject() const
{
    if (m_tag == vtObject)
        return m_obj;
    // A pointer set with SetPointer is taken for a TObject, by FreeObject in the destructor too,
    // so it must have been one.
    if (m_tag == vtPointer)
        return static_cast<TObject *>(m_ptr);
    return nullptr;
}

TValList *TVal::AsList() const
{
    return dynamic_cast<TValList *>(AsObject());
}

QString TVal::AsString() const
{
    switch (m_tag) {
    case vtInteger: return QString::number(m_int);
    case vtBoolean: return m_bool ? QStringLiteral("1") : QStringLiteral("0");
    case vtChar: return QString(QChar(m_char));
    case vtExtended: return qx::FloatToStr(extendedOf(m_extended));
    case vtString: return m_string;
    case vtPointer: return PtrToHex(m_ptr);
    case vtObject: return PtrToHex(m_obj);
    case vtInt64: return QString::number(m_int64);
    }
    return {};
}

// Ends this very value: DeleteVal frees it, so nothing may use it after the call. A value without
// an owner is left alone.
void TVal::Delete()
{
    if (Owner)
        Owner->DeleteVal(Position);
}

void TVal::Move(int32_t toPosition)
{
    if (Owner)
        Owner->MoveVal(Position, toPosition);
}

// Throws when no object is held, but gives null when the object is not a list or the key is not in
// it.
TVal *TVal::GetSubList(const QString &key) const
{
    TObject *held = AsObject();
    if (!held)
        throw std::runtime_error("No Sub List Data found!");
    TValList *list = dynamic_cast<TValList *>(held);
    return list ? list->GetVal(key) : nullptr;
}

// ------------------------------------------------------------------------------------------ TValList

TValList::~TValList()
{
    Clear();
}

// Restores Position == index from `from` on; a negative `from` means the whole list. DeleteVal and
// MoveVal take Position as the index, so a stale one would hit a neighbour.
void TValList::renumber(int32_t from)
{
    for (uint32_t i = uint32_t(from < 0 ? 0 : from); i < m_entries.Count(); ++i)
        static_cast<TVal *>(m_entries.GetItem(i))->Position = int32_t(i);
}

TVal *TValList::appendNew(const QString &key)
{
    auto *value = new TVal(this);
    value->Key = key;
    m_entries.Add(value);
    value->Position = int32_t(m_entries.Count()) - 1;
    return value;
}

TVal *TValList::AddVal(const QString &key)
{
    std::lock_guard<std::recursive_mutex> guard(m_busy);
    return appendNew(key); // an append moves no other value

}

TVal *TValList::GetVal(const QString &key) const
{
    for (uint32_t i = 0; i < m_entries.Count(); ++i) {
        auto *value = static_cast<TVal *>(m_entries.GetItem(i));
        if (value->Key == key)
            return value;
    }
    return nullptr;
}

TVal *TValList::GetVal(int32_t position) const
{
    if (position < 0)
        return nullptr;
    return static_cast<TVal *>(m_entries.GetItem(uint32_t(position)));
}

// Finds or creates, so the result is never null. An empty key is replaced by the next index ("3"
// in a list of three), and with Duplicates set a new value is added even when the key exists.
TVal *TValList::GetZVal(const QString &key)
{
    if (key.isEmpty())
        return AddVal(QString::number(GetCount()));
    if (Duplicates)
        return AddVal(key);
    if (TVal *found = GetVal(key))
        return found;
    return AddVal(key);
}

void TValList::SetZVal(const QString &key, TVal *value)
{
    // The lock is recursive because DeleteVal, and AddVal inside GetZVal, take it again here.
    std::lock_guard<std::recursive_mutex> guard(m_busy);
    if (!value) {
        if (TVal *found = GetVal(key))
            DeleteVal(found->Position);
        renumber();
        return;
    }
    // The slot may be one just created, which is then swapped for `value`. `value` keeps its own
    // Key, so it must already carry `key` for GetVal to find it. The position is read before the
    // slot is freed.
    TVal *slot = GetZVal(key);
    const int32_t position = slot->Position;
    if (slot != value) {
        delete slot;
        value->Owner = this;
        m_entries.SetItem(uint32_t(position), value);
    }
    renumber();
}

bool TValList::DataExists(const QString &text) const
{
    for (uint32_t i = 0; i < m_entries.Count(); ++i) {
        auto *value = static_cast<TVal *>(m_entries.GetItem(i));
        // Held objects are skipped, so their address text cannot match; FindValueData does compare
        // it.
        if (!value->AsObject() && value->AsString() == text)
            return true;
    }
    return false;
}

TVal *TValList::FindValueData(const QString &text) const
{
    for (uint32_t i = 0; i < m_entries.Count(); ++i) {
        auto *value = static_cast<TVal *>(m_entries.GetItem(i));
        if (value->AsString() == text)
            return value;
    }
    return nullptr;
}

void TValList::DeleteVal(int32_t position)
{
    std::lock_guard<std::recursive_mutex> guard(m_busy);
    if (TVal *value = GetVal(position)) {
        m_entries.Delete(uint32_t(position));
        delete value;
        renumber(position); // only the values after it move
    }
}

void TValList::Clear()
{
    // Take the entries out first, so a value's destructor never sees a half-cleared list. They are
    // freed after the lock is let go: freeing a deeply nested list then holds one lock at a time,
    // not one a level.
    std::vector<TVal *> values;
    {
        std::lock_guard<std::recursive_mutex> guard(m_busy);
        values.reserve(m_entries.Count());
        for (uint32_t i = 0; i < m_entries.Count(); ++i)
            values.push_back(static_cast<TVal *>(m_entries.GetItem(i)));
        m_entries.Clear();
    }
    for (TVal *value : values)
        delete value;
}

void TValList::ClearNoFree()
{
    m_entries.Clear();
}

TValList *TValList::AddValList(const QString &key)
{
    std::lock_guard<std::recursive_mutex> guard(m_busy);
    TVal *value = GetZVal(key);
    auto *list = new TValList;
    value->SetData(static_cast<TObject *>(list)); // a list held before is dropped, not freed
    return list;
}

TValList *TValList::GetList(const QString &key) const
{
    TVal *value = GetVal(key);
    return value ? value->AsList() : nullptr;
}

TValList *TValList::GetLists(const QString &key)
{
    // An empty key always makes a new list. A key whose value holds no list gets that value's data
    // replaced by one, unless Duplicates is set, when a new value is added beside it.
    if (!key.isEmpty())
        if (TValList *list = GetList(key))
            return list;
    return AddValList(key);
}

void TValList::AddValSimply(TVal *value, bool reown)
{
    if (!value)
        return;
    std::lock_guard<std::recursive_mutex> guard(m_busy);
    if (reown)
        value->Owner = this;
    m_entries.Add(value);
    value->Position = GetCount() - 1;
}

void TValList::MargeList(TValList *other)
{
    if (!other || other == this)
        return;
    const int32_t start = GetCount();
    // The values are shared, not taken out: `other` still points to them, so its ClearNoFree()
    // must run before it is cleared or destroyed, or they are freed twice.
    for (int32_t i = 0; i < other->GetCount(); ++i) {
        TVal *value = other->GetVal(i);
        value->Owner = this;
        m_entries.Add(value);
    }
    renumber(start);
}

void TValList::UpdateIndex(bool renameKeys)
{
    for (int32_t i = 0; i < GetCount(); ++i) {
        TVal *value = GetVal(i);
        value->Position = i;
        if (renameKeys)
            value->Key = QString::number(i);
    }
}

void TValList::RebuildKeysNames()
{
    for (int32_t i = 0; i < GetCount(); ++i)
        GetVal(i)->Key = QString::number(i);
}

bool TValList::DoOnShort(TVal *later, TVal *earlier) const
{
    const int cmp = QString::compare(later->AsString(), earlier->AsString(), Qt::CaseInsensitive);
    return SortDescending ? cmp > 0 : cmp < 0;
}

void TValList::Sort(bool rebuildKeys, bool descending)
{
    SortDescending = descending;
    // Each value's text is made once; a stable sort on it keeps equal texts in their order, as the
    // pairwise exchange of neighbours always did.
    struct Keyed {
        QString key;
        TVal *value;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(size_t(GetCount()));
    for (int32_t i = 0; i < GetCount(); ++i) {
        TVal *value = GetVal(i);
        if (!value)
            break; // a gap ends the sorted part, as it always did
        keyed.push_back({value->AsString(), value});
    }
    // Must be false for equal texts, as std::stable_sort needs a strict order. Numbers compare as
    // text, so ascending order puts 10 before 9.
    std::stable_sort(keyed.begin(), keyed.end(), [descending](const Keyed &a, const Keyed &b) {
        const int cmp = QString::compare(a.key, b.key, Qt::CaseInsensitive);
        return descending ? cmp > 0 : cmp < 0;
    });
    for (size_t i = 0; i < keyed.size(); ++i)
        m_entries.SetItem(uint32_t(i), keyed[i].value);
    renumber();
    if (rebuildKeys)
        RebuildKeysNames();
}

TVal *TValList::First()
{
    Cursor = 0;
    return GetVal(Cursor);
}

TVal *TValList::Next()
{
    // Cursor runs from -1 to GetCount(), one step past either end: after the last of three values
    // Next leaves it at 3, and Prev then gives position 2.
    if (Cursor < GetCount())
        ++Cursor;
    return GetVal(Cursor);
}

TVal *TValList::Prev()
{
    if (Cursor >= 0)
        --Cursor;
    return GetVal(Cursor);
}

TVal *TValList::Lost()
{
    Cursor = GetCount() - 1;
    return GetVal(Cursor);
}

TVal *TValList::RandomVal()
{
    if (GetCount() == 0) {
        Cursor = -1;
        return nullptr;
    }
    Cursor = qx::RandomRange(0, GetCount());
    return GetVal(Cursor);
}

TValList *TValList::FirstList()
{
    TVal *value = First();
    return value ? value->AsList() : nullptr;
}

TValList *TValList::NextList()
{
    TVal *value = Next();
    return value ? value->AsList() : nullptr;
}

void TValList::List_Map(const ValueFn &fn)
{
    if (!fn)
        return;
    // The walk uses the shared Cursor, so `fn` must not move it, for example with First, Next or
    // another List_Map on this list.
    for (TVal *value = First(); value; value = Next())
        fn(value);
}

void TValList::FetchList(const FetchFn &fn)
{
    if (!fn)
        return;
    // Walks by its own index and leaves Cursor alone. Values appended by `fn` are not visited, and
    // a false result stops the walk.
    const int32_t count = GetCount();
    for (int32_t i = 0; i < count; ++i) {
        TVal *value = GetVal(i);
        if (!value || !fn(value))
            break;
    }
}

void TValList::WriteToStrings(TObjStringList *list)
{
    if (!list)
        return;
    for (TVal *value = First(); value; value = Next())
        list->Add(value->AsString());
}

void TValList::MixerList()
{
    for (Cursor = 0; Cursor < GetCount(); ++Cursor)
        GetVal(Cursor)->Move(qx::RandomRange(0, GetCount()));
}

void TValList::MoveVal(int32_t from, int32_t to)
{
    m_entries.MoveItem(from, to);
    renumber();
}

// ----------------------------------------------------------------------------------- small functions

QChar gBool(bool value)
{
    return value ? QLatin1Char('1') : QLatin1Char('0');
}

void gBool(bool value, QString &out)
{
    out = value ? QStringLiteral("1") : QStringLiteral("0");
}

QString PtrToHex(const void *object)
{
    const auto bits = uint64_t(reinterpret_cast<uintptr_t>(object));
    char buf[32];
    // High half, then low half: 0x7F12ABCD0010 gives "7F12:ABCD0010", and null gives
    // "0000:00000000".
    std::snprintf(buf, sizeof buf, "%04" PRIX64 ":%08" PRIX64, bits >> 32, bits & 0xFFFFFFFFu);
    return QString::fromLatin1(buf);
}
