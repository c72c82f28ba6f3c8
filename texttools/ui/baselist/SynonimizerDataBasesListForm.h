#pragma once
// The base list window: every synonym base of the language with its title, file name and word count;
// creates, deletes, renames, activates and edits bases. The bases are checked once, when the window
// first shows, by a loader under the wait window. A thin view over qx::synbaselist
// (texttools/synonymizer/SynBaseList.h).
//
// The name dialog asks for a base's title and file name.
#include "texttools/synonymizer/SynBaseList.h"
#include "foundation/threads/ThreadObject.h"

#include <QDialog>
#include <QTimer>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;
class QTreeView;
class TGraphWaitWindowCreateForm;
class TSynonimizer;
class TSynonimizerTextForm;

class TSynonimDataBaseSetNameForm : public QDialog {
    Q_OBJECT
public:
    explicit TSynonimDataBaseSetNameForm(QWidget *parent = nullptr);

    QString Title() const;
    QString FileField() const;
    // Renaming: the title filled in, the file field showing `file`, disabled.
    void SetForRename(const QString &title, const QString &file);
    void accept() override;

    QLabel *Label1 = nullptr, *Label2 = nullptr, *Label3 = nullptr;
    QLineEdit *Edit1 = nullptr, *Edit2 = nullptr;
    QPushButton *Button1 = nullptr, *Button2 = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void updateState();
};

class TSynonimizerDataBasesListForm : public QDialog {
    Q_OBJECT
public:
    // `window` may be null (the walk over the windows): then nothing is edited nor refreshed there.
    TSynonimizerDataBasesListForm(TSynonimizer *engine, TSynonimizerTextForm *window, QWidget *parent = nullptr);
    ~TSynonimizerDataBasesListForm() override;

    void UpdateButtonState();
    void Button2Click(); // create
    void Button3Click(); // delete
    void Button4Click(); // make active
    void Button5Click(); // rename
    void Button6Click(); // edit
    // Recounts the row of `key` on this thread.
    void CheckCountInBase(const QString &key);
    // Checks every base under the wait window (once per opening).
    void CheckBases();
    bool Loaded() const { return m_loaded; }

    // The rows as shown (sorted), and the selected one (-1: none).
    const std::vector<qx::synbaselist::BaseRow> &Rows() const;
    int SelectedRow() const;
    void SelectRow(int row);
    // What a cell shows (column 0..2), for tests and the view.
    QString CellText(int row, int column) const;

    QTreeView *List = nullptr;
    QPushButton *Button1 = nullptr, *Button2 = nullptr, *Button3 = nullptr, *Button4 = nullptr, *Button5 = nullptr,
                *Button6 = nullptr;
    QTimer Timer1;

    // The loader's GUI-thread steps.
    void BeginRows();
    void AppendRow(const qx::synbaselist::BaseRow &row);
    void EndRows();

    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    TSynonimizer *m_engine;
    TSynonimizerTextForm *m_window;
    class SynBaseRowsModel *m_model = nullptr;
    bool m_loaded = false;
    bool m_placed = false;
};

// Checks the bases of the list one by one on its own thread.
class TSynonimizerDataBaseListLoader : public TThreadObject {
    Q_OBJECT
public:
    TSynonimizerDataBaseListLoader(TGraphWaitWindowCreateForm *wait, TSynonimizerDataBasesListForm *form,
                                   TSynonimizer *engine);

protected:
    void PrepereToAction() override;
    void DoActionDataList() override;
    void FinishedAction() override;

private:
    TGraphWaitWindowCreateForm *m_wait;
    TSynonimizerDataBasesListForm *m_form;
    TSynonimizer *m_engine;
    QStringList m_keys;
};
