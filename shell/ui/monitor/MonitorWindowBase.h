#pragma once
// What the two monitors' service windows share: the tool bar of buttons, the engines' update line above
// the grid, the grid's header (column order, widths and visibility kept in the monitor's column list, the
// menu of columns to show, the column that fills the width), the section tabs under the grid with the
// section commands, the active tab kept in the monitor's pow.ini, and the load status in the main
// window. Each monitor brings its own grid model, columns (through MonitorGridColumns), loader and
// commands.
#include "shell/ui/SectionHost.h"
#include "shell/ui/ServiceWindow.h"

#include <QIcon>
#include <QString>
#include <QVector>
#include <cstdint>
#include <functional>
#include <memory>

class QAction;
class QCloseEvent;
class QDialog;
class QLabel;
class QMenu;
class QToolBar;
class QToolButton;
class TEngineUpdatesList;
class TMemIniFile;
class TSubColumnTreeView;

namespace qx {

class BalloonHint;
class SectionTabBar;

// A monitor's grid columns as the shared window code sees them; `column` is the grid's (logical) column.
class MonitorGridColumns {
public:
    virtual ~MonitorGridColumns() = default;
    virtual int Count() const = 0;
    virtual QString Title(int column) const = 0;
    virtual int Position(int column) const = 0;
    virtual void SetPosition(int column, int position) = 0;
    virtual int Width(int column) const = 0;
    virtual void SetWidth(int column, int width) = 0;
    virtual bool Visible(int column) const = 0;
    virtual void SetVisible(int column, bool visible) = 0;
    // Writes the column's position, width and visibility; false when that failed.
    virtual bool SavePosWidth(int column) = 0;
};

// The columns of a grid whose model hands out its column objects by index, the layout in three fields of
// the column type.
template <class Column>
class GridColumnFields : public MonitorGridColumns {
public:
    struct Fields {
        int32_t Column::*position;
        int32_t Column::*width;
        bool Column::*visible;
    };
    GridColumnFields(std::function<Column *(int)> column, std::function<int()> count, Fields fields,
                     std::function<QString(const Column &)> title, std::function<bool(Column &)> save)
        : m_column(std::move(column)), m_count(std::move(count)), m_fields(fields), m_title(std::move(title)),
          m_save(std::move(save))
    {
    }
    int Count() const override { return m_count(); }
    QString Title(int column) const override { return m_title(at(column)); }
    int Position(int column) const override { return at(column).*m_fields.position; }
    void SetPosition(int column, int position) override { at(column).*m_fields.position = position; }
    int Width(int column) const override { return at(column).*m_fields.width; }
    void SetWidth(int column, int width) override { at(column).*m_fields.width = width; }
    bool Visible(int column) const override { return at(column).*m_fields.visible; }
    void SetVisible(int column, bool visible) override { at(column).*m_fields.visible = visible; }
    bool SavePosWidth(int column) override { return m_save(at(column)); }

private:
    Column &at(int column) const { return *m_column(column); }
    std::function<Column *(int)> m_column;
    std::function<int()> m_count;
    Fields m_fields;
    std::function<QString(const Column &)> m_title;
    std::function<bool(Column &)> m_save;
};

// The pictures of a site grid: the window's own first, then one more for each site with an icon of its
// own; `indexes` holds each site's picture in the order the sites were added.
struct SitePictures {
    QVector<QIcon> pictures;
    QVector<int> indexes;
    // A site without an icon shows picture `noIcon`.
    void Add(const QIcon &icon, int noIcon)
    {
        indexes << (icon.isNull() ? noIcon : int(pictures.size()));
        if (!icon.isNull())
            pictures << icon;
    }
};

// A tool button of the window's bar; a null name is a separator. The hint's text before "|" is the tip.
struct MonitorToolButton {
    const char *name;
    const char16_t *hint;
    const char *icon; // freedesktop name
};

class MonitorWindowBase : public TServiceWindow, public TSectionHost {
    Q_OBJECT
public:
    static constexpr int kMinColumnWidth = 60;
    // The column that fills the remaining width is never narrower.
    static constexpr int kMinAutoColumnWidth = 100;

    // TSectionHost
    QWidget *SectionHostWindow() override { return this; }
    QTabBar *TabSet1() override;
    void ClearCurrentSectionName() override { m_filterStale = true; }
    void TabSet1Click() override;
    void UpdateSectionsListItems() override;

    // The grid shows the rows of FSectionFilter's section (all rows when it is empty).
    virtual void DoPhilterList() = 0;
    // Enables the commands for the grid's focused, selected and visible rows.
    virtual void UpdateButtonState() = 0;

    // Column layout: the header's order, widths and visibility written to the columns.
    void SetAutoIndexColumn();
    void CreateHeaderMenu(QMenu *menu);
    void DoShowHideColumn(QAction *item);
    void uListHeaderDragged();
    void UpdateGeneralUpdatesStatus();

    // Sections: a new one (tab -1) or the tab's, in the section dialog; moveMode moves the selected sites.
    void ShowUsedWindowAsSection(int tab, bool moveMode);
    void N6Click();
    void DoModifySection(int tab);
    void DoDeleteSection(int tab);

    TSubColumnTreeView *uList() const { return m_list; }
    BalloonHint *AHint() const { return m_hint; }
    int AutoIndexColumn() const { return m_autoIndex; }
    QLabel *UpdatesStatua() const { return m_status; }
    const QString &SectionFilter() const { return FSectionFilter; }

protected:
    // `paramsFile`: the monitor's pow.ini in the data folder (its active tab and whatever readParams and
    // writeParams keep there).
    MonitorWindowBase(QWidget *parent, const char *paramsFile);
    ~MonitorWindowBase() override;

    void closeEvent(QCloseEvent *event) override;
    // Once: stops the monitor's work, saves, empties the grid and the tabs, frees the lists. The
    // monitor's destructor calls it too.
    void TearDown();
    // The monitor's parts of the tear-down, in this order.
    virtual void stopWork() = 0;
    virtual void saveOnClose() = 0;
    virtual void freeLists() = 0;

    // The grid's columns made again: `setColumns` gives the model its columns (their count), `setUp`
    // sets a header column up; then the stored layout, nothing written meanwhile.
    void applyGridColumns(const std::function<int()> &setColumns, const std::function<void(int)> &setUp);
    // The loader's steps around filling the grid, and the start of its end step (false while tearing
    // down): the status ends, nothing is selected.
    void gridUpdatesBegin();
    void gridUpdatesEnd(bool running);
    bool loadEnded();

    // The parts in the window's layout order: the bar (with these buttons, all disabled until the states
    // are known), the update line in a panel named `panelName`, the grid (the caller sets its model
    // first), the tabs. `linksOpen`: a click on a date's link opens its page.
    QToolBar *addToolBar(const MonitorToolButton *buttons, int count);
    // The bar's update buttons: `optionsButton` opens `menu`, `selectedButton` updates the selected rows.
    void setUpdateButtons(const char *optionsButton, QMenu *menu, const char *selectedButton);
    // The grid "uList", before its model is set.
    void createGrid();
    void addUpdatesPanel(const char *panelName, const QString &linkHint, bool linksOpen);
    // The grid's header as both grids keep it: movable sections, the last visible one filling the width,
    // every change written to the columns; `clampAutoColumn`: the filling column is held at its minimum
    // when dragged narrower (else its width is simply not stored).
    void addGrid(bool clampAutoColumn);
    void addSectionTabs();

    virtual MonitorGridColumns &gridColumns() = 0;
    // A layout change was written to the columns (`saved`: every column's write worked).
    virtual void columnLayoutChanged(bool saved) = 0;
    virtual void uListChangeColumnWidth(int column, int width) = 0;
    // The section list the tabs show.
    virtual TSiteSectionElements *sections() = 0;
    // The monitor's own ask (OK/Cancel, true on OK) and error box.
    virtual bool confirm(const QString &text) = 0;
    virtual void showError(const QString &text) = 0;
    virtual QString deleteSectionQuestion(const QString &name) const = 0;
    // Deletes the section from every site.
    virtual void deleteSectionFromSites(const QString &name) = 0;
    // The tab selected once the tabs are made again (`count` of them): the saved one while there is such
    // a tab, else the first.
    virtual int activeTabAfterLoad(int count) const;
    // Runs a modal dialog of the window (exec()).
    virtual int runDialog(QDialog *dialog);
    // Extra keys of pow.ini besides the active tab.
    virtual void readParams(const TMemIniFile &) {}
    virtual void writeParams(TMemIniFile &) {}

    // `menu` gets an item per column (caption and hint its title, "Tag" its column), the shown columns
    // first, the hidden ones after a separator, each group in the columns' order or, with `visualOrder`,
    // in the header's; an item calls `handler` with its column. `itemName` names the items (or null).
    void fillColumnsMenu(QMenu *menu, bool visualOrder, const std::function<QString()> &itemName,
                         const std::function<void(int column)> &handler);
    // The column order, visibility and widths from the columns, the captions fitted to their texts.
    void applyColumnLayout();
    // The section tabs again from the section list, the saved tab selected; the filter follows it.
    void fillSectionTabs();
    void clearSectionTabs();
    // The section name the tab filters by; empty for the all-sites tab or no section.
    QString filterOfTab(int index) const;
    void LoadParams();
    void SaveParams();
    // The main window's load status: begun with a Stop that calls `stop`, its progress, its end.
    void beginLoadStatus(const QString &text, std::function<void()> stop);
    void loadStatusProgress(const QString &text, int percent);
    void endLoadStatus();
    // After a load: the tabs counted their sites, the commands, the main menu and the update line.
    void loadFinished();
    // Delete section: the tab goes before its section; `renumber` writes the new tab order to the list.
    bool m_renumberAfterDelete = false;
    QString m_headerItemPrefix = QStringLiteral("hed_");

    std::unique_ptr<TEngineUpdatesList> FUpdatesList;
    QString FSectionFilter;
    QString FParamsFile;
    int FActiveSection = -1;

    QToolBar *m_toolBar = nullptr;
    QLabel *m_status = nullptr;
    TSubColumnTreeView *m_list = nullptr;
    SectionTabBar *m_tabs = nullptr;
    BalloonHint *m_hint = nullptr;
    QMenu *m_columnMenu = nullptr;
    int m_autoIndex = -1;
    bool m_applyingLayout = false;
    bool m_tearingDown = false;
    bool m_statusBegun = false;
    bool m_filterStale = false;

private:
    int pickAutoColumn() const;
    bool m_clampAutoColumn = false;
};

} // namespace qx
