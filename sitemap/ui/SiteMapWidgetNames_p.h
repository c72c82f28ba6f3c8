#pragma once
// Small helpers of the sitemap's windows: the objectName the language file knows a widget by, and a
// view's context menu.
#include <QAbstractItemView>
#include <QAction>
#include <QLatin1String>
#include <QMenu>
#include <functional>

namespace qx {
template <class T>
T *WithName(T *object, const char *name)
{
    object->setObjectName(QLatin1String(name));
    return object;
}

// The view's context menu: `refresh` recomputes the items' states, `*popup` (a window's replaceable hook)
// shows the menu, whose chosen item runs there and then (as QMenu::exec runs it); a double click runs
// `doubleClickItem` when it is enabled.
inline void BindViewMenu(QAbstractItemView *view, QMenu *menu, const std::function<void()> &refresh,
                         const std::function<QAction *(QMenu *, const QPoint &)> *popup, QAction *doubleClickItem)
{
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(view, &QWidget::customContextMenuRequested, menu, [=](const QPoint &pos) {
        refresh();
        (void)(*popup)(menu, view->viewport()->mapToGlobal(pos));
    });
    QObject::connect(view, &QAbstractItemView::doubleClicked, menu, [=] {
        refresh();
        if (doubleClickItem->isEnabled())
            doubleClickItem->trigger();
    });
}
} // namespace qx
