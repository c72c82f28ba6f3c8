#pragma once
// "Выбор параметра": the completion list that pops up at the caret of a script editor. A passive view:
// the compile information's glue fills, filters and moves it; the window places itself, sorts, keeps
// its size and sort mode in comp_l.ini, and turns Enter or a double click into `chosen`.
#include "script/codeinfo/CompileInfo.h"

#include <QWidget>

class QAction;
class QMenu;
class QTreeWidget;
class QTreeWidgetItem;
class QsciScintilla;

namespace qx {

class TScriptCompliterDialogForm : public QWidget {
    Q_OBJECT
public:
    // `iniFile`: comp_l.ini (size and sort mode); empty keeps them in memory only.
    explicit TScriptCompliterDialogForm(const QString &iniFile, QWidget *parent = nullptr);
    ~TScriptCompliterDialogForm() override;

    void SetItems(const QList<TComplListItem> &items);
    const QList<TComplListItem> &Items() const { return m_items; }
    // Shows the entries `visible` leaves and selects `selected` (indexes into Items()).
    void ApplyFilter(const QList<bool> &visible, int selected);
    // The selected entry's index into Items(), or -1.
    int SelectedIndex() const;
    // Moves the selection by one visible entry (the top entry when none is selected).
    void MoveSelection(int by);
    int VisibleCount() const;

    // Places the list under the caret (or above its line near the screen's bottom) and shows it without
    // taking the focus.
    void Show(QsciScintilla *editor);
    void HideList();
    bool IsShown() const { return m_shown; }
    int ShownLine() const { return m_line; }
    int ShownColumn() const { return m_column; }

    // 0 by kind, 1 by name.
    int SortMode() const { return m_sort; }
    void SetSortMode(int mode);

    QTreeWidget *LList;
    QMenu *PopupMenu1;     // the list's menu: sort by kind (N1) or by name (N2)
    QAction *N1, *N2;

signals:
    void chosen();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fill();
    QTreeWidgetItem *itemOf(int index) const;

    QString m_iniFile;
    QList<TComplListItem> m_items;
    int m_sort = 0;
    bool m_shown = false;
    int m_line = 0, m_column = 0;
};

} // namespace qx
