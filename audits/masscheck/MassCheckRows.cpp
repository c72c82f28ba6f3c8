/*
 * Keeps what a mass check found for one URL: values by column identifier, plus the icon index,
 * error text and busy flag. The accessors share one lock, so a worker can write while another
 * thread reads, and callers get copies instead of pointers into the list. An entry is created by
 * the first accepted AddData for its column and updated in place after that.
 */
#include "MassCheckRows.h"

#include "web/cache/VariableListClass.h"

namespace {
TMassCheckValue copyOf(const TMassCheckParamsData *d)
{
    return {d->FColumnId, d->FText, d->FValue, d->FLink};
}
bool parseWhole(const QString &text, int64_t &value)
{
    bool ok = false;
    value = text.trimmed().toLongLong(&ok);
    return ok;
}
} // namespace

TMassCheckParamsRow::TMassCheckParamsRow(const QString &url)
{
    ID = url;
}

TMassCheckParamsRow::~TMassCheckParamsRow() = default;

QString TMassCheckParamsRow::Url() const
{
    std::lock_guard guard(m_lock);
    return ID;
}

// Takes no lock itself; the caller must hold m_lock for the search and for as long as it uses the
// pointer. Searching from the end finds the last entry if a column has several.
TMassCheckParamsData *TMassCheckParamsRow::lastOf(const QString &columnId) const
{
    for (int32_t i = m_values.GetCount() - 1; i >= 0; --i) {
        auto *d = static_cast<TMassCheckParamsData *>(m_values.GetItem(i));
        if (d->FColumnId == columnId)
            return d;
    }
    return nullptr;
}

std::optional<TMassCheckValue> TMassCheckParamsRow::AddData(const QString &columnId, uint8_t type, const QString &text)
{
    std::lock_guard guard(m_lock);
    TMassCheckParamsData *d = lastOf(columnId);
    int64_t number = 0;
    if (d) {
        if (type == 0) {
            // Text that is no whole number, such as "4.5", leaves the earlier value standing.
            if (!parseWhole(text, number))
                return std::nullopt;
            d->FValue = number;
        } else if (type == 1) {
            d->FText = text;
        }
        // A type other than 0 or 1 changes nothing here but still returns the existing entry;
        // without an entry it returns none.
        return copyOf(d);
    }
    // Both refusals come before the allocation, so rejected input adds no empty entry.
    if (type == 0 && !parseWhole(text, number))
        return std::nullopt;
    if (type != 0 && type != 1)
        return std::nullopt;
    d = new TMassCheckParamsData(&m_values);
    d->FColumnId = columnId;
    if (type == 0)
        d->FValue = number;
    else
        d->FText = text;
    m_values.AddItem(d);
    return copyOf(d);
}

void TMassCheckParamsRow::SetDataLink(const QString &columnId, const QString &link)
{
    std::lock_guard guard(m_lock);
    if (TMassCheckParamsData *d = lastOf(columnId))
        d->FLink = link;
}

std::optional<TMassCheckValue> TMassCheckParamsRow::GetData(const QString &columnId, uint8_t type, QString &text) const
{
    std::lock_guard guard(m_lock);
    text.clear();
    if (type == 2) {
        // The URL comes back through `text` alone, so the empty return value does not mean there
        // is nothing to show.
        text = ID;
        return std::nullopt;
    }
    const TMassCheckParamsData *d = lastOf(columnId);
    if (!d)
        return std::nullopt;
    if (type == 0)
        text = format_numberQ(QLatin1Char(','), 3, d->FValue);
    else if (type == 1)
        text = d->FText;
    return copyOf(d);
}

void TMassCheckParamsRow::ClearData()
{
    std::lock_guard guard(m_lock);
    m_values.Clear();
}

void TMassCheckParamsRow::DeleteData(const QString &columnId)
{
    std::lock_guard guard(m_lock);
    // Going down from the end keeps the indexes still to be visited valid: removing 3 does not
    // move 1. Duplicates go too, and UpdateIndex runs once after the loop.
    for (int32_t i = m_values.GetCount() - 1; i >= 0; --i)
        if (static_cast<TMassCheckParamsData *>(m_values.GetItem(i))->FColumnId == columnId)
            m_values.DeleteItem(i, false);
    m_values.UpdateIndex();
}

QList<TMassCheckValue> TMassCheckParamsRow::Values() const
{
    std::lock_guard guard(m_lock);
    QList<TMassCheckValue> out;
    for (int32_t i = 0; i < m_values.GetCount(); ++i)
        out << copyOf(static_cast<TMassCheckParamsData *>(m_values.GetItem(i)));
    return out;
}

int TMassCheckParamsRow::ValueCount() const
{
    std::lock_guard guard(m_lock);
    return m_values.GetCount();
}

bool TMassCheckParamsRow::InProgress() const
{
    std::lock_guard guard(m_lock);
    return m_inProgress;
}

void TMassCheckParamsRow::SetInProgress(bool value)
{
    std::lock_guard guard(m_lock);
    m_inProgress = value;
}

QString TMassCheckParamsRow::ErrorText() const
{
    std::lock_guard guard(m_lock);
    return m_error;
}

void TMassCheckParamsRow::SetErrorText(const QString &text)
{
    std::lock_guard guard(m_lock);
    m_error = text;
}

int32_t TMassCheckParamsRow::IconIndex() const
{
    std::lock_guard guard(m_lock);
    return m_icon;
}

void TMassCheckParamsRow::SetIconIndex(int32_t index)
{
    std::lock_guard guard(m_lock);
    m_icon = index;
}
