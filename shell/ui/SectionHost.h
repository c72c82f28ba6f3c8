#pragma once
// What the section dialogs need of the window whose sites they group (the site-parameter monitor, the
// position monitor, the sitemap). The window's tab strip holds one tab per section: the section's
// text, the section element as the tab's data (SetSectionTab / SectionOfTab).
#include "shell/sections/SiteSections.h"

#include <QColor>
#include <QFont>
#include <QStringList>
#include <QTabBar>
#include <functional>

class QMenu;
class QWidget;

class TSectionHost {
public:
    virtual ~TSectionHost() = default;

    virtual QWidget *SectionHostWindow() = 0;
    virtual QTabBar *TabSet1() = 0;
    virtual TSiteSectionElements *SectionsList() = 0;
    // Renames the section in every site of the window's site list.
    virtual void RenameSection(const QString &oldName, const QString &newName) = 0;
    // Forgets the remembered current section, so that the next TabSet1Click rebuilds the view.
    virtual void ClearCurrentSectionName() = 0;
    virtual void TabSet1Click() = 0;
    // Puts the sections list in the order of the tabs.
    virtual void UpdateSectionsListItems() = 0;
    // Sites to move: the selected sites (the sitemap: the selected rows of its tree).
    virtual int SelectedSitesCount() = 0;
    // Every selected, visible row that holds a site gets `sections` as its section list (the sitemap
    // also saves the site at once).
    virtual void SetNewSectionList(const QStringList &sections) = 0;
    // The sections of the focused row's site, in its order; whether that site is in `section`.
    virtual QStringList FocusedItemSections() = 0;
    virtual bool CheckForSection(const QString &section) = 0;
};

namespace qx {

void SetSectionTab(QTabBar *tabs, int index, TSiteSectionElement *section);
int AddSectionTab(QTabBar *tabs, TSiteSectionElement *section);
TSiteSectionElement *SectionOfTab(const QTabBar *tabs, int index);
// Fills `menu` with one item per tab that carries a section (caption and hint the name, in tab order),
// each calling `handler` with its tab index; with `disableReadOnly` a read-only section's item is
// disabled. A window that is not loaded gets an empty, disabled menu.
void FillSectionsMenu(QMenu *menu, const QTabBar *tabs, bool loaded, bool disableReadOnly,
                      const std::function<void(int tab)> &handler);

QFont SectionQFont(const TSectionFont &font);
TSectionFont SectionFontFrom(const QFont &font, const QColor &color);

// Section tabs as the sections ask: each in its section's font (the active font on the selected tab),
// with the count when the section shows it there, the selected tab white, the others button face.
class SectionTabBar : public QTabBar {
    Q_OBJECT
public:
    using QTabBar::QTabBar;
    QString TabTextAt(int index) const;
    // The tabs laid out again for what their sections read now (counts change as the sites load, and
    // with them the tabs' widths); the tab texts stay the sections' names.
    void Refresh();

protected:
    QSize tabSizeHint(int index) const override;
    QSize minimumTabSizeHint(int index) const override { return tabSizeHint(index); }
    void paintEvent(QPaintEvent *event) override;
};

} // namespace qx
