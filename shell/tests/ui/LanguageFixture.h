#pragma once
// The shipped English language file in force for a test, and what a window shows as captions.
#include "foundation/locale/LacaleAppObject.h"
#include "foundation/locale/ProgramString.h"
#include "foundation/testsupport/ProgramLanguage.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QStringList>
#include <QTabWidget>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace qx::test {

inline bool HasCyrillic(const QString &text)
{
    for (QChar c : text)
        if (c.unicode() >= 0x0400 && c.unicode() <= 0x04FF)
            return true;
    return false;
}

inline QString Ru(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// The texts with Cyrillic letters among `texts`.
inline QStringList RussianOf(const QStringList &texts)
{
    QStringList out;
    for (const QString &t : texts)
        if (HasCyrillic(t))
            out << t;
    return out;
}


// Every caption of a menu and its sub-menus.
inline void CollectMenu(QMenu *menu, QStringList &out)
{
    out << menu->title();
    for (QAction *a : menu->actions()) {
        if (a->isSeparator())
            continue;
        out << a->text();
        if (a->menu())
            CollectMenu(a->menu(), out);
    }
}

// What a window shows as captions: its title and the titles of its pages, buttons, labels, group
// boxes, tabs and drop-down entries.
inline QStringList WidgetCaptions(QWidget *window)
{
    QStringList out{window->windowTitle()};
    for (QWidget *w : window->findChildren<QWidget *>()) {
        if (!w->windowTitle().isEmpty())
            out << w->windowTitle();
        if (auto *b = qobject_cast<QAbstractButton *>(w))
            out << b->text();
        else if (auto *l = qobject_cast<QLabel *>(w))
            out << l->text();
        else if (auto *g = qobject_cast<QGroupBox *>(w))
            out << g->title();
        else if (auto *t = qobject_cast<QTabWidget *>(w))
            for (int i = 0; i < t->count(); ++i)
                out << t->tabText(i);
        else if (auto *c = qobject_cast<QComboBox *>(w))
            for (int i = 0; i < c->count(); ++i)
                out << c->itemText(i);
    }
    return out;
}

} // namespace qx::test
