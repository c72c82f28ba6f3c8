#pragma once
// The service menu groups in the main menu bar: built from the tables (ServiceMenuTables.h), shown
// while the active service window has the group's type, and re-pointed at that window each time a
// group item is opened. The menu holds no command logic: a click runs the window's method with the
// item's tag. Checkable option items write TServiceMenuOptions.
#include "ServiceMenuTables.h"

#include <QHash>
#include <QMenuBar>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <functional>

class QAction;
class QMenu;
class TServiceWindow;
namespace qx {
struct TServiceMenuOptions;
}

class TServiceMenuGroups : public QObject {
    Q_OBJECT
public:
    // Inserts the groups before `anchor` ("&Окна") in `bar`; `activeWindow` gives the active child.
    TServiceMenuGroups(QMenuBar *bar, QAction *anchor, std::function<TServiceWindow *()> activeWindow,
                       qx::TServiceMenuOptions *options, QObject *parent = nullptr);

    // Shows the groups of `activeType`, hides the others.
    void UpdateVisibility(int activeType);
    void UpdateFullParamAnalizMenus(int t) { updateType(2, t); }
    void UpdateMonitorParamsMenu(int t) { updateType(7, t); }
    void UpdatePositionMonitorMenu(int t) { updateType(8, t); }
    void UpdateMassCheckParamsMenu(int t) { updateType(9, t); }
    void UpdateConcurentsFindForm(int t) { updateType(4, t); }
    void UpdateSynonimizerTextForm(int t) { updateType(10, t); }
    void UpdateSiteMapMenusNew(int t) { updateType(11, t); }

    // The open handler of a group item (what QMenu::aboutToShow runs).
    void OpenGroup(const QString &groupItem);

    QMenu *GroupMenu(const QString &groupItem) const { return m_groups.value(groupItem); }
    // A sub-item (or sub-menu's action) by its name.
    QAction *Item(const QString &name) const { return m_items.value(name); }
    QMenu *SubMenu(const QString &name) const { return m_subMenus.value(name); }

private:
    void updateType(int type, int activeType);
    void runOption(const qx::menus::Row &row, QAction *action);
    void applyLanguage(QMenu *groupMenu, const QStringList &items) const;

    QPointer<QMenuBar> m_bar;
    std::function<TServiceWindow *()> m_activeWindow;
    qx::TServiceMenuOptions *m_options;
    QHash<QString, QMenu *> m_groups;
    QHash<QString, QAction *> m_items;
    QHash<QString, QMenu *> m_subMenus; // rows with a builder
    QHash<QString, QMetaObject::Connection> m_bindings;
};
