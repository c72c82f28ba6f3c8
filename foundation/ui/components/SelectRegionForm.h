#pragma once
// "Выбор региона": picks one row (a name and a code) of a list with a name filter. The rows come from
// the caller; the services add their own ways in (a competitor engine's regions, a position-monitor
// column's regions), the synonymizer uses the value-list constructor here.
//
// The filter keeps the rows whose name begins with the typed text (letter case ignored) and focuses
// the first of them, or the first whose whole name is as long as the text. Up and Down in the filter
// box walk the visible rows. OK is enabled while a row is focused and it alone is selected; OK asks
// the accept check (when one is set) and closes with Accepted (Tag 1) when it agrees.
#include <QDialog>
#include <QString>
#include <functional>
#include <vector>

class QLineEdit;
class QPushButton;
class QTreeView;
class TObject;

namespace qx {

// One row of the picker (and of the engine editor's region tree).
struct TIElementReg {
    QString Name;
    QString Code;
    int32_t ImageIndex = 0;
};

// The rows a filter leaves visible (indices into `rows`, in order) and the row it chooses (-1: none).
struct RegionFilterResult {
    std::vector<int> visible;
    int chosen = -1;
};
// One pass over the rows.
RegionFilterResult FilterRegionRows(const std::vector<TIElementReg> &rows, const QString &filter);

class RegionPickModel;

} // namespace qx

class TSelectRegionForm : public QDialog {
    Q_OBJECT
public:
    // The rows as given; `focus` (-1: none) is focused, selected and scrolled to the top.
    TSelectRegionForm(QWidget *parent, std::vector<qx::TIElementReg> rows, int focus = -1);
    // The synonyms of `word`: one row per value of the value list `list` (its text, its key); anything
    // that is not a value list gives no rows. The caption names the word, the code column is hidden,
    // and the first row whose text is the word is chosen.
    TSelectRegionForm(QWidget *parent, TObject *list, const QString &word);
    ~TSelectRegionForm() override;

    // Decides whether OK closes the dialog for the focused row; without one OK always closes.
    void SetAcceptCheck(std::function<bool(const qx::TIElementReg &)> check) { m_acceptCheck = std::move(check); }

    int Tag = 0;

    void Edit1Change();
    // Up/Down: true when the key was used (and so swallowed).
    bool Edit1KeyDown(int key);
    void UpdateList();
    void Button2Click();
    void Button1Click();

    // The focused row, or null.
    const qx::TIElementReg *FocusedRow() const;
    // Focuses and selects the row `row` of the list (scrolled to the top); -1 clears the focus.
    void FocusRow(int row);
    const std::vector<qx::TIElementReg> &Rows() const { return m_rows; }
    // How many rows the filter left visible.
    int VisibleCount() const;

    QLineEdit *Edit1() const { return m_edit; }
    QTreeView *uList() const { return m_list; }
    QPushButton *Button2() const { return m_ok; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void build();
    int focusedSource() const;

    std::vector<qx::TIElementReg> m_rows;
    qx::RegionPickModel *m_model = nullptr;
    QLineEdit *m_edit = nullptr;
    QTreeView *m_list = nullptr;
    QPushButton *m_ok = nullptr;
    QPushButton *m_cancel = nullptr;
    std::function<bool(const qx::TIElementReg &)> m_acceptCheck;
};

namespace qx {
// Adds the picker to the walk over every window.
void RegisterSelectRegionFormInCatalog();
} // namespace qx
