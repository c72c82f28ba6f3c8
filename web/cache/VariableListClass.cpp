#include "VariableListClass.h"

#include "CashClass.h"
#include "foundation/locale/ProgramString.h"
#include "settings/SettingsStore.h"

namespace qx::str {
QX_PROGRAM_STRING(var_keywordsdelim, u"Разделитель фраз мета тэга Keywords");
QX_PROGRAM_STRING(var_longnumbersdelim, u"Разделитель больших целых чисел");
} // namespace qx::str

namespace {

QString asciiLower(const QString &text)
{
    QString out = text;
    for (QChar &c : out)
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + 32);
    return out;
}

} // namespace

TVariableListClass::TVariableListClass()
{
    AddVar(QStringLiteral("keywordsdelim"), QStringLiteral(","), qx::str::var_keywordsdelim);
    AddVar(QStringLiteral("longnumbersdelim"), QStringLiteral(","), qx::str::var_longnumbersdelim);
}

void TVariableListClass::AddVar(const QString &name, const QString &value, const QString &description)
{
    if (name.trimmed().isEmpty())
        return;
    std::lock_guard<std::mutex> lock(m_lock);
    m_items.append({asciiLower(name), value, description});
}

int32_t TVariableListClass::GetCount() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return int32_t(m_items.size());
}

bool TVariableListClass::GetVar(int32_t index, TVariableElement &out) const
{
    std::lock_guard<std::mutex> lock(m_lock);
    if (index < 0 || index >= m_items.size())
        return false;
    out = m_items[index];
    return true;
}

QString TVariableListClass::GetVarValue(const QString &name) const
{
    const QString key = asciiLower(name);
    std::lock_guard<std::mutex> lock(m_lock);
    for (qsizetype i = m_items.size() - 1; i >= 0; --i)
        if (m_items[i].Name == key)
            return m_items[i].Value;
    return {};
}

void TVariableListClass::ModifyVar(int32_t index, const QString &name, const QString &value,
                                   const QString &description)
{
    std::lock_guard<std::mutex> lock(m_lock);
    if (index < 0 || index >= m_items.size())
        return;
    TVariableElement &e = m_items[index];
    if (!name.isEmpty() && asciiLower(name) != e.Name)
        return;
    // Swapped in, so the old texts are released by the inline destructors below (whose reference
    // counting ThreadSanitizer can follow) rather than inside the Qt library's assignment.
    QString newValue = value;
    QString newDescription = description;
    e.Value.swap(newValue);
    e.Description.swap(newDescription);
}

void TVariableListClass::Cleanup()
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_items.clear();
}

void TVariableListClass::DeclareIn(qx::TSettingsStore &store) const
{
    SaveTo(store);
}

void TVariableListClass::LoadFrom(const qx::TSettingsStore &store)
{
    const QVector<qx::TProgramVariable> stored = store.Variables();
    std::lock_guard<std::mutex> lock(m_lock);
    for (TVariableElement &e : m_items)
        for (const qx::TProgramVariable &v : stored)
            if (asciiLower(v.name) == e.Name) {
                e.Value = v.value;
                e.Description = v.description;
                break;
            }
}

void TVariableListClass::SaveTo(qx::TSettingsStore &store) const
{
    QVector<qx::TProgramVariable> list;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        for (const TVariableElement &e : m_items)
            list.append({e.Name, e.Value, e.Description});
    }
    store.SetVariables(list);
}

TVariableListClass &TVariableListClass::Global()
{
    if (TCashClass *cache = TCashClass::Instance())
        return cache->Variables();
    static TVariableListClass list;
    return list;
}

QString qx::GroupDigits(int64_t value, int32_t groupSize, const QString &delimiter)
{
    const QString text = QString::number(value);
    if (groupSize <= 0 || text.size() <= groupSize)
        return text;
    const bool negative = text.startsWith(u'-');
    const QString digits = negative ? text.mid(1) : text;
    QString out;
    int counted = 0;
    for (qsizetype i = digits.size() - 1; i >= 0; --i) {
        if (counted > 0 && counted % groupSize == 0)
            out.prepend(delimiter);
        out.prepend(digits[i]);
        ++counted;
    }
    return negative ? QStringLiteral("-") + out : out;
}

QString format_numberQ(QChar, int32_t groupSize, int64_t value)
{
    return qx::GroupDigits(value, groupSize, TVariableListClass::Global().GetVarValue(QStringLiteral("longnumbersdelim")));
}
