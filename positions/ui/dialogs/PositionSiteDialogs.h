#pragma once
// "Добавить URL": a new site with its queries, or more queries for a site, each given a region and
// depth per engine column; and the region change of many queries at once. Both list one row per engine
// column with its region and depth.
#include "positions/dialogs/PositionDialogRules.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QStandardItemModel;
class QTreeView;
class TPositionMonitorForm;

namespace qx {
// Connect-to entries for the site check (tests reach a loopback server under any host).
void SetPositionSiteConnectTo(const QStringList &entries);
} // namespace qx

// What the two dialogs share: the rows, their menu ("&Выбрать регион", "&Глубина просмотра").
class TPositionRegionRowsDialog : public QDialog {
    Q_OBJECT
public:
    TPositionRegionRowsDialog(QWidget *parent, std::vector<qx::QueryRegionRow> rows);
    virtual void UpdateButtonState() = 0;
    void PopupMenu1Popup();
    // The selected row's region through "Выбор региона".
    void N1Click();
    // The selected row's depth.
    void N2Click();
    const std::vector<qx::QueryRegionRow> &Rows() const { return m_rows; }
    QTreeView *RowList() const { return m_list; }
    QMenu *RowMenu() const { return m_menu; }
    // Row `row`'s region or depth as the menu sets them (tests and the console driver).
    void SetRowRegion(int row, const QString &name, const QString &code);
    void SetRowDepth(int row, int32_t depth);

protected:
    QPushButton *m_ok = nullptr;
    QTreeView *m_list = nullptr;
    QStandardItemModel *m_model = nullptr;
    std::vector<qx::QueryRegionRow> m_rows;
    void showRow(int row);
    int selectedRow() const;
    QLayout *buttons();

private:
    QMenu *m_menu = nullptr;
};

class TAddNewURLInPositionFrorm : public TPositionRegionRowsDialog {
    Q_OBJECT
public:
    // `site` null: a new site; else more queries for it.
    TAddNewURLInPositionFrorm(TPositionMonitorForm *window, TPositionURLListElement *site);
    void UpdateButtonState() override;
    void CheckBox1Click();
    QString GetSectionU() const;
    void Button2Click();
    // The site the dialog added or filled.
    TPositionURLListElement *Site() const { return m_site; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    TPositionMonitorForm *m_window;
    TPositionURLListElement *m_site;
    QLineEdit *m_host = nullptr;
    QComboBox *m_sections = nullptr;
    QCheckBox *m_withQueries = nullptr;
    QLabel *m_queriesLabel = nullptr;
    QPlainTextEdit *m_queries = nullptr;
};

class TChangeRegionInQueryForm : public TPositionRegionRowsDialog {
    Q_OBJECT
public:
    TChangeRegionInQueryForm(QWidget *parent, TPositionColumnListElements *columns,
                             std::vector<TPositionQueryElement *> queries);
    void UpdateButtonState() override;
    void Button2Click();

private:
    std::vector<TPositionQueryElement *> m_queries;
};

namespace qx {
// Registers the column, site and region dialogs as the position monitor's openers, and in the catalog
// of windows.
void RegisterPositionDialogs();
} // namespace qx
