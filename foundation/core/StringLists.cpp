/*
 * Stores texts and objects in lists that own them, on top of the untyped TObjList. Texts are
 * copied in and out, so callers never get a pointer to a stored cell, while TObjectsList keeps the
 * caller's own object and deletes it later. A negative index is ignored, or reads as empty or
 * null.
 */
#include "StringLists.h"

TObjStringList::~TObjStringList()
{
    // Not through the virtual slot: a derived part is already gone here.
    while (m_entries.Count() > 0)
        TObjStringList::Delete(0);
}

void TObjStringList::Add(const QString &text)
{
    m_entries.Add(new QString(text));
}

void TObjStringList::Delete(int32_t index)
{
    if (index < 0 || uint32_t(index) >= m_entries.Count())
        return;
    // The text goes first: once its slot is removed, nothing points to it any more.
    delete static_cast<QString *>(m_entries.GetItem(uint32_t(index)));
    m_entries.Delete(uint32_t(index));
}

void TObjStringList::Clear()
{
    // Goes through the virtual Delete, so an override must remove an entry each time or this never
    // ends.
    while (Count() > 0)
        Delete(0);
}

QString TObjStringList::GetItem(int32_t index) const
{
    if (index < 0)
        return {};
    const auto *cell = static_cast<const QString *>(m_entries.GetItem(uint32_t(index)));
    return cell ? *cell : QString();
}

void TObjStringList::SetItem(int32_t index, const QString &text)
{
    if (index < 0)
        return;
    if (auto *cell = static_cast<QString *>(m_entries.GetItem(uint32_t(index))))
        *cell = text;
}

bool TObjStringList::FindString(const QString &text) const
{
    return FindStringOriginal(text.toLower());
}

bool TObjStringList::FindStringOriginal(const QString &text) const
{
    for (int32_t i = Count() - 1; i >= 0; --i) {
        const auto *cell = static_cast<const QString *>(m_entries.GetItem(uint32_t(i)));
        if (cell && *cell == text)
            return true;
    }
    return false;
}

void TObjStringListX::Add(const QString &text)
{
    std::lock_guard<std::mutex> guard(m_lock);
    TObjStringList::Add(text);
}

QStringList TObjStringListX::Snapshot() const
{
    // Count and GetItem take no lock, so they can run under this one. The mutex is not recursive,
    // so a thread holding Mutex() must not call Add or Snapshot.
    std::lock_guard<std::mutex> guard(m_lock);
    QStringList out;
    out.reserve(Count());
    for (int32_t i = 0; i < Count(); ++i)
        out.append(GetItem(i));
    return out;
}

TObjectsList::~TObjectsList()
{
    Clear();
}

void TObjectsList::Add(TObject *object)
{
    if (object)
        m_entries.Add(object);
}

TObject *TObjectsList::GetItem(int32_t index) const
{
    if (index < 0)
        return nullptr;
    return static_cast<TObject *>(m_entries.GetItem(uint32_t(index)));
}

void TObjectsList::SetItem(int32_t index, TObject *object)
{
    if (!object || index < 0)
        return;
    m_entries.SetItem(uint32_t(index), object);
}

void TObjectsList::Delete(int32_t index)
{
    TObject *object = GetItem(index);
    if (!object)
        return;
    delete object; // a throwing destructor leaves the entry in place
    m_entries.Delete(uint32_t(index));
}

void TObjectsList::Clear()
{
    // Frees from the first to the last, like Delete(0) in a loop, without shifting the rest each time.
    const int32_t count = Count();
    for (int32_t i = 0; i < count; ++i)
        delete GetItem(i);
    m_entries.Clear();
}

bool TObjectsList::FindObject(const TObject *object) const
{
    if (!object)
        return false;
    // The test is on the entry's class, not its identity: a plain TObject entry matches any
    // object, as class chains end there.
    for (int32_t i = Count() - 1; i >= 0; --i) {
        const TObject *entry = GetItem(i);
        if (entry && object->InheritsFrom(entry->ClassType()))
            return true;
    }
    return false;
}
