/*
 * Keeps a table of guarded pointers by name, so an item deleted elsewhere reads as null while its
 * name stays listed.
 */
#include "CommandTable.h"

#include <QAbstractButton>
#include <QAction>

namespace qx {

void CommandTable::hold(const QString &name, QObject *item)
{
    if (!item)
        return;
    // An explicit name wins over the object name; with both empty the item is not held.
    const QString key = name.isEmpty() ? item->objectName() : name;
    if (!key.isEmpty())
        m_items.insert(key, item);
}

QObject *CommandTable::Item(const QString &name) const { return m_items.value(name).data(); }

QAction *CommandTable::Action(const QString &name) const { return qobject_cast<QAction *>(Item(name)); }

QAbstractButton *CommandTable::Button(const QString &name) const { return qobject_cast<QAbstractButton *>(Item(name)); }

QStringList CommandTable::Names() const
{
    QStringList names = m_items.keys();
    names.sort();
    return names;
}

} // namespace qx
