#include "CashOptItem.h"

#include "CashClass.h"
#include "foundation/ini/IniFile.h"
#include "foundation/locale/ProgramString.h"

TCashOptItem::TCashOptItem(TCashClass *owner, const QString &identifier, const QString &caption, int32_t days,
                           bool use, bool userDefined)
    : m_owner(owner), m_identifier(identifier), m_caption(caption), m_daySave(days), m_use(use),
      m_userDefined(userDefined)
{
}

TCashOptItem::TCashOptItem(TCashClass *owner, const QString &identifier, const TProgramString &caption,
                           int32_t days)
    : TCashOptItem(owner, identifier, caption.BuiltIn(), days, true, false)
{
    m_captionString = &caption;
}

QString TCashOptItem::Caption() const
{
    std::lock_guard<std::recursive_mutex> guard(m_owner->m_lock);
    return m_captionString ? m_captionString->Text() : m_caption;
}

int32_t TCashOptItem::DaySave() const
{
    std::lock_guard<std::recursive_mutex> guard(m_owner->m_lock);
    return m_daySave;
}

bool TCashOptItem::Use() const
{
    std::lock_guard<std::recursive_mutex> guard(m_owner->m_lock);
    return m_use;
}

bool TCashOptItem::Changed() const
{
    std::lock_guard<std::recursive_mutex> guard(m_owner->m_lock);
    return m_changed;
}

void TCashOptItem::SetFDaysSave(int32_t days)
{
    std::lock_guard<std::recursive_mutex> guard(m_owner->m_lock);
    if (days != m_daySave) {
        m_daySave = days;
        m_changed = true;
    }
}

void TCashOptItem::SetFUse(bool use)
{
    std::lock_guard<std::recursive_mutex> guard(m_owner->m_lock);
    if (use != m_use) {
        m_use = use;
        m_changed = true;
    }
}

void TCashOptItem::SetFName(const QString &caption)
{
    std::lock_guard<std::recursive_mutex> guard(m_owner->m_lock);
    if (m_userDefined && caption != m_caption) {
        m_caption = caption;
        m_changed = true;
    }
}

void TCashOptItem::Load()
{
    std::lock_guard<std::recursive_mutex> guard(m_owner->m_lock);
    const int32_t days = m_owner->m_index->ReadInteger(m_identifier, QStringLiteral("DaySave"), m_daySave);
    if (days >= 1)
        m_daySave = days;
    m_use = m_owner->m_index->ReadBool(m_identifier, QStringLiteral("Use"), m_use);
    if (m_userDefined)
        m_caption = m_owner->m_index2->ReadString(m_identifier, QStringLiteral("Name"), m_caption);
}

void TCashOptItem::Save()
{
    std::lock_guard<std::recursive_mutex> guard(m_owner->m_lock);
    if (!m_changed)
        return;
    m_owner->m_index->WriteInteger(m_identifier, QStringLiteral("DaySave"), m_daySave);
    m_owner->m_index->WriteBool(m_identifier, QStringLiteral("Use"), m_use);
    bool saved = m_owner->m_index->UpdateFile();
    if (m_userDefined) {
        m_owner->m_index2->WriteString(m_identifier, QStringLiteral("Name"), m_caption);
        saved = m_owner->m_index2->UpdateFile() && saved;
    }
    // Still changed when a file could not be written: the next save tries again.
    m_changed = !saved;
}

void TCashOptItem::Delete()
{
    m_owner->DeleteOptionFromFile(m_identifier, m_userDefined);
}
