#pragma once
// A window's own commands by name: the actions (and command buttons) it made, held where it made them.
// The window reaches its command through what it holds, never by a name search through its children: a
// child window, a tab or a pop-up menu made by someone else may use the same name for a command of its
// own ("N13" is a menu item of the main window and of several service windows).
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

class QAbstractButton;
class QAction;

namespace qx {

class CommandTable {
public:
    // Holds `item` (an action or a button) under its object name, or under `name` when one is given.
    // A second item under a name already held replaces it.
    template <class Item>
    Item *Hold(Item *item)
    {
        hold(QString(), item);
        return item;
    }
    template <class Item>
    Item *Hold(const QString &name, Item *item)
    {
        hold(name, item);
        return item;
    }

    // The held action or button of that name; null when none is held (or it is gone).
    QAction *Action(const QString &name) const;
    QAbstractButton *Button(const QString &name) const;
    QObject *Item(const QString &name) const;
    template <class T>
    T *Get(const QString &name) const
    {
        return qobject_cast<T *>(Item(name));
    }
    // The names held, sorted.
    QStringList Names() const;

private:
    void hold(const QString &name, QObject *item);
    QHash<QString, QPointer<QObject>> m_items;
};

} // namespace qx
