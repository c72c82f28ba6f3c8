#pragma once
// The back-link checker's page list as a table over the workspace it owns: six columns from each
// page's State() copy, the status colours and bold marks, the sort column's grey and the status counts.
// Sorting reorders the workspace itself, so saving, templates and the check queue follow the order the
// user sees.
#include "BackLinkFiles.h"

#include <QAbstractTableModel>
#include <QList>
#include <QSet>
#include <QStringList>
#include <memory>
#include <vector>

namespace qx {

class BackLinkPageModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int kColumns = 6;
    // True when the cell is painted bold (Qt::FontRole carries the same as a font under a GUI app).
    static constexpr int BoldRole = Qt::UserRole + 1;
    // The page's status (0 .. 4) on column 0.
    static constexpr int StatusRole = Qt::UserRole + 2;

    explicit BackLinkPageModel(QObject *parent = nullptr);
    ~BackLinkPageModel() override;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant &value, int role) override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    BackLinkWorkspace &Workspace() { return m_workspace; }
    const BackLinkWorkspace &Workspace() const { return m_workspace; }
    TBackLinkCheckListItem *Page(int row) const;
    std::vector<TBackLinkCheckListItem *> Pages(const QList<int> &rows) const;
    std::vector<TBackLinkCheckListItem *> AllPages() const;

    // The workspace changes as a whole (a template load ...): the view takes it again after `change`.
    template <typename F>
    void Change(F change)
    {
        beginResetModel();
        change(m_workspace);
        endResetModel();
        emit CountsChanged();
    }
    void Clear();
    void RemoveRows(const QList<int> &rows);
    // Statuses and results changed in place (a run, a reset).
    void RefreshAll();

    // A click on a header: a new sort column ascending, or the other direction of the current one.
    void ClickHeader(int column);
    int SortColumn() const { return m_sortColumn; }
    Qt::SortOrder SortOrder() const { return m_sortOrder; }
    // Re-sorts by the current column (after pages were added).
    void Resort();

    void SetPresenceBold(bool on);
    void SetUrlBold(bool on);

    struct Counts {
        int total = 0;
        int found = 0;
        int missing = 0;
        int errors = 0;
    };
    Counts CountStatuses() const;

    // Appends pages made from the add dialog's lines (algorithm of "&Добавить страницы"): trimmed,
    // lower-cased, the host in readable form, a scheme put before an address without one; blank lines,
    // lines without a host, "localhost", lines holding a NUL and addresses already listed are skipped.
    // Every new page gets copies of `rules`. Answers the row of the first page added, -1 when none.
    int AddPages(const QStringList &lines, const std::vector<const TBackLinkCheckListRule *> &rules);

signals:
    void CountsChanged();

private:
    BackLinkWorkspace m_workspace;
    int m_sortColumn = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    bool m_presenceBold = true;
    bool m_urlBold = false;
    QStringList m_titles;
};

// The address an add-dialog line becomes, or empty when the line is skipped (blank, or no web address).
QString BackLinkPageAddress(const QString &line);

// Column texts of a page state as the list shows them.
QString BackLinkColumnText(const TBackLinkCheckListItem &page, const BackLinkPageState &state, int column);

// Compares two pages by a column in the list's ascending direction (<0, 0, >0): texts case-blind,
// load time and link position with the larger value first.
int CompareBackLinkPages(const TBackLinkCheckListItem &a, const BackLinkPageState &sa,
                         const TBackLinkCheckListItem &b, const BackLinkPageState &sb, int column);

// Where the link text stands in a page text, letter case ignored (the page text is kept lower-cased):
// the index and length, -1 when it is not there or the link is blank.
std::pair<qsizetype, qsizetype> FindLinkInPageText(const QString &pageText, const QString &linkText);

// What "UpdateButtonState" decides from.
struct BackLinkButtonInput {
    int rows = 0;
    int selected = 0;
    bool focusedIsPage = false;     // the focused row holds a page
    bool focusedHasRobots = false;  // ... whose site has robots.txt
    bool focusedHasPageText = false;
    QString linkText;
    bool templateSelected = false;
};
struct BackLinkButtonStates {
    bool saveList = false, clearList = false, selectFound = false, resetAll = false;
    bool copyAddress = false, openInBrowser = false;
    bool deleteSelected = false, changeRules = false, invert = false, resetSelected = false;
    bool viewRobots = false, viewSource = false, findLink = false;
    bool selectAll = false, checkAll = false, checkSelected = false, loadTemplate = false;
};
BackLinkButtonStates UpdateButtonState(const BackLinkButtonInput &in);

// The save-list dialog's choices: 0 all, 1 selected, 2 found, 3 not found, 4 not checked, 5 errors.
QStringList BackLinkSaveListAddresses(const std::vector<TBackLinkCheckListItem *> &pages,
                                      const QSet<int> &selectedRows, int choice);
// The file a chosen save name becomes: ".txt" appended only to a name without an extension.
QString BackLinkSaveListName(const QString &chosen);
// Writes the addresses one a line; false with `error` when the file cannot be written (the old file
// stays). Nothing is written for an empty list (true).
[[nodiscard]] bool SaveBackLinkList(const QString &path, const QStringList &addresses, QString *error = nullptr);

// Every page is reset and its rules become copies of `rules` in their order.
void ChangeBackLinkRules(const std::vector<TBackLinkCheckListItem *> &pages,
                         const std::vector<const TBackLinkCheckListRule *> &rules);

// Saves `workspace` under `name` (trimmed; an existing template of that name, letter case ignored,
// is saved again under its hash, else a new one is appended to `templates`). Answers the template
// saved, or null with `error`.
TBackLinkCheckTemplate *SaveBackLinkTemplate(std::vector<std::unique_ptr<TBackLinkCheckTemplate>> &templates,
                                             const QString &name, const BackLinkWorkspace &workspace,
                                             const QString &folder = QString(), QString *error = nullptr);

// What the rule dialog holds.
struct BackLinkRuleValues {
    int type = 0;
    uint8_t robotsFlags = 0;
    QString holderTag = QStringLiteral("div");
    QString forbiddenStyles = QStringLiteral("visibility:hidden,display:none");
    QString forbiddenTag = QStringLiteral("noindex");
    QString posFrom = QStringLiteral("5");
    QString posTo = QStringLiteral("70");

    static BackLinkRuleValues FromRule(const TBackLinkCheckListRule &rule);
    // The dialog's OK: a holder or forbidden tag not blank, both bounds whole numbers from 0 to 100.
    bool Acceptable() const;
    // The rule takes the values: type, the parameters of its type and its display name.
    void ApplyTo(TBackLinkCheckListRule &rule) const;
};

// The rule list of the add-pages and change-rules dialogs: owned rules in order, one selected.
class BackLinkRuleList {
public:
    int Count() const { return int(m_rules.size()); }
    TBackLinkCheckListRule *Rule(int index) const;
    int Selected() const { return m_selected; }
    void Select(int index);
    std::vector<const TBackLinkCheckListRule *> Rules() const;
    void SetCopies(const std::vector<const TBackLinkCheckListRule *> &rules);
    void Take(std::vector<std::unique_ptr<TBackLinkCheckListRule>> rules);

    bool CanMoveUp() const { return m_selected > 0; }
    bool CanMoveDown() const { return m_selected >= 0 && m_selected < Count() - 1; }
    bool HasSelection() const { return m_selected >= 0; }
    void MoveUp();
    void MoveDown();
    // Appends a rule with the values and selects it.
    void Add(const BackLinkRuleValues &values);
    // The selected rule, reset, takes the values; throws "No Object data in rule." for an entry without
    // a rule.
    void ChangeSelected(const BackLinkRuleValues &values);
    // Deletes the selected rule and selects the next one, else the one before.
    void DeleteSelected();

private:
    std::vector<std::unique_ptr<TBackLinkCheckListRule>> m_rules;
    int m_selected = -1;
};

} // namespace qx
