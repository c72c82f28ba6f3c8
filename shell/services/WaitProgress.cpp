/*
 * A mutex guards the text, and readers get their own copy.
 */
#include "WaitProgress.h"

namespace qx {

void WaitProgress::SetStatusText(const QString &text)
{
    std::lock_guard lock(m_lock);
    m_status = text;
}

QString WaitProgress::StatusText() const
{
    std::lock_guard lock(m_lock);
    return m_status;
}

} // namespace qx
