#pragma once
// "Поиск конкурентов сайта\ Проверка позиций": the competitor search's service window. The engines
// are top-level rows of a tree, each with a check box; a run adds under every checked engine the sites
// its script reports. The window edits the engine list (add, edit, delete, order, check, region and
// competitor-view settings), exchanges .engq lists and copies or exports found sites. Loading and
// running are the list loader's and the search run's; the window is their view.
#include "foundation/ui/components/DefaultMessageBox.h"
#include "positions/competitors/CompetitorMenuState.h"
#include "positions/competitors/EnginePosterClass.h"
#include "positions/competitors/EnginesListLoader.h"
#include "shell/ui/ServiceWindow.h"

#include <QModelIndexList>
#include <QStringList>
#include <functional>
#include <memory>

class QAction;
class QCheckBox;
class QComboBox;
class QDialog;
class QGroupBox;
class QLabel;
class QMenu;
class QPushButton;
class QTreeView;
class TEngineElementItem;
struct TEngineListItem;

namespace qx {
class EngineTreeModel;
} // namespace qx

class TFindConcurentForm : public TServiceWindow, public qx::EnginesLoaderView, public qx::EnginePosterView {
    Q_OBJECT
public:
    explicit TFindConcurentForm(QWidget *parent = nullptr);
    ~TFindConcurentForm() override;

    int ServiceType() const override;
    TProxySwitcherList *ServiceProxyList() override { return FProxyList.get(); }
    void RefreshCommandStates(const QString &step) override;
    bool RunCommand(const QString &method, int tag) override;

    // The loader's steps.
    void PrepereToLoad(int total) override;
    void DoShowStatus(const QString &text, int position) override;
    void AddNewEngine(int row) override;
    void FinishedLoad(int total) override;
    // The run's steps.
    qx::CompetitorRunInputs PrepereToPostEngines() override;
    qx::TrustAnswer AskTrust(const QString &question, const QStringList &engines) override;
    void DoShowStatus(const QString &text) override;
    void PDoOnGetURL(int engineRow, int resultRow) override;
    void FinishedPostEngines(const QString &status) override;

    bool Idle() const;
    bool Running() const { return m_running; }

    // Handlers.
    void Button2Click();
    void Button1Click();
    void ComboBox2Exit();
    void PopupMenu1Popup();
    void N1Click();
    void N13Click();
    void N15Click();
    void N16Click();
    void URLLISTDblClick();
    void N51Click(int tag);
    void N52Click(int tag);
    void N8Click(int tag);
    void N12Click(bool checked);
    void N19Click(int tag);
    void N22Click(int tag) { SelectAllDeselect(tag == 1); }
    void N25Click(int tag) { MoveEngine(tag == 1); }
    void N28Click();
    void N29Click();
    void N31Click();
    void N32Click();
    void N34Click();
    void SelectAllDeselect(bool check);
    void MoveEngine(bool up);
    void SaveEnginesChecked();
    void SaveParamsService();
    void LoadParamsService();

    // The menu's input as the tree shows it now.
    qx::CompetitorMenuInput MenuInput() const;
    // The focused engine row (-1 when the focus is not on an engine row).
    int FocusedEngine() const;
    void FocusEngine(int row);
    // The selected rows, sorted by tree position.
    QModelIndexList SortedSelection() const;
    // The row of an engine of exactly that name, or -1.
    int RowOfName(const QString &name) const;

    QTreeView *URLLIST() const { return m_list; }
    qx::EngineTreeModel *Model() const { return m_model; }
    QComboBox *ComboBox1() const { return m_query; }
    QComboBox *ComboBox2() const { return m_site; }
    QCheckBox *CheckBox1() const { return m_onlyPosition; }
    QPushButton *Button2() const { return m_execute; }
    QPushButton *Button1() const { return m_cancel; }
    QLabel *Label8() const { return m_status; }
    QMenu *PopupMenu1() const { return m_popup; }
    QAction *Item(const QString &name) const;
    TEnginePosterClass *Poster() const { return FPoster.get(); }

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void buildControls();
    void buildMenu();
    void setControls(int state); // 0 idle, 1 loading, 2 running
    void TearDown();
    void loadHistories();
    void saveHistories();
    void fileFailed(const QString &path, const QString &error);
    TEngineListItem *focusedEngineRow() const;
    void saveEngineNow(TEngineElementItem *engine);
    int GetNextPrevNode(int row, bool up) const;
    QString selectedResultsText(const std::function<QString(const TEngineListItem &)> &line, bool *engineSeen) const;
    void applyMenuStates();

    std::unique_ptr<TProxySwitcherList> FProxyList;
    std::unique_ptr<TEnginesListLoader> FLoader;
    std::unique_ptr<TEnginePosterClass> FPoster;
    std::unique_ptr<qx::EnginesLoadStatus> m_loadStatus;
    QStringList m_queryHistory, m_siteHistory;

    qx::EngineTreeModel *m_model = nullptr;
    QTreeView *m_list = nullptr;
    QGroupBox *m_group = nullptr;
    QComboBox *m_query = nullptr;
    QComboBox *m_site = nullptr;
    QCheckBox *m_onlyPosition = nullptr;
    QPushButton *m_execute = nullptr;
    QPushButton *m_cancel = nullptr;
    QLabel *m_status = nullptr;
    QMenu *m_popup = nullptr;
    bool m_running = false;
    bool m_tearingDown = false;
};

namespace qx {
// Registers the window as the maker of the competitor search service.
void RegisterFindConcurentWindow();

// The window's dialogs, replaceable for tests and the test tool: its message boxes (answering with the
// box's result code: 1 OK, 2 Cancel, 6 Yes, 7 No), its file dialogs (an empty name: cancelled) and the
// modal dialogs it opens (the engine editor, the region picker, the export template), which answer
// with their result. An empty function restores the real one.
struct CompetitorWindowDialogs {
    std::function<int(QWidget *, const QString &, TDefaultMessageBox::TButtonsM)> message;
    std::function<QString(QWidget *, bool save, const QString &filter, const QString &name)> file;
    std::function<int(QDialog &)> modal;
};
void SetCompetitorWindowDialogs(CompetitorWindowDialogs dialogs);
// Shows a message through the window's dialogs.
int CompetitorMessage(QWidget *owner, const QString &text, TDefaultMessageBox::TButtonsM buttons);
int CompetitorModal(QDialog &dialog);
} // namespace qx
