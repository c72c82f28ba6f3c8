#pragma once
// "Добавление\Изменение поисковика": creates or edits one engine of the competitor search (name,
// host, query link, status text, regions, script, time-out, method), and "Свойства региона", which
// edits one region row of it. The host check and the region imports run off the GUI thread under the
// wait window, whose "&Отмена" stops them.
#include "foundation/ui/components/SelectRegionForm.h"

#include <QDialog>
#include <functional>
#include <utility>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QStandardItemModel;
class QTabWidget;
class QTreeView;
class TFindConcurentForm;
class TYandexRegionImporter;
struct TEngineListItem;

class TAddEnginePositionForm : public QDialog {
    Q_OBJECT
public:
    // `row`: the engine row being edited, or null for a new engine.
    TAddEnginePositionForm(TEngineListItem *row, TFindConcurentForm *window);
    ~TAddEnginePositionForm() override;

    void Button2Click();
    void Button1Click() { reject(); }
    // The message of a refused engine, empty when it was created or changed.
    QString CreateNewEngine();
    QString ModifyEngine();
    void Label20Click(const QString &placeholder);
    void Label14Click();
    void Label15Click();
    void Label17Click();
    void Button3Click();
    // Region imports: 0 Yandex, 1 Google (Рус), 2 Google (Engl), 3 Aport, 4 Yahoo (Рус), 5 Yahoo (Engl), 6 MSN.
    void ImportRegions(int source);
    bool OnGetRegionYandex(const QString &name, const QString &code);
    void UpdateRegionPage();
    int GetRegionCount() const;

    // The region rows as the tree holds them (name, code) and the checked one (-1: none).
    std::vector<qx::TIElementReg> Regions() const;
    int CheckedRegion() const;
    void AddRegionRow(const QString &name, const QString &code, bool checked = false);
    // The script as set in the dialog.
    const QString &Script() const { return m_script; }
    bool ScriptSet() const { return m_scriptSet; }

    QTabWidget *PageControl1() const { return m_pages; }
    QLineEdit *Edit(int n) const; // 1..4, 9
    QComboBox *ComboBox3() const { return m_method; }
    QPlainTextEdit *Memo1() const { return m_memo; }
    QTreeView *RL() const { return m_regions; }
    QLabel *ScriptLabel() const { return m_scriptLabel; }
    QPushButton *Button3() const { return m_scriptButton; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void build();
    QString checkCommon(bool creating);
    // The host check and the icon search: the row's picture, or -1 when the host did not answer.
    int checkHost(const QString &host);
    void focusRegionRow(int row);
    void trustScript(const QString &name);

    TEngineListItem *m_row;
    TFindConcurentForm *m_window;
    QString m_script;
    bool m_scriptSet = false;
    bool m_scriptReviewed = false;
    QTabWidget *m_pages = nullptr;
    QLineEdit *m_edits[5] = {};
    QComboBox *m_method = nullptr;
    QPlainTextEdit *m_memo = nullptr;
    QTreeView *m_regions = nullptr;
    QStandardItemModel *m_regionModel = nullptr;
    QLabel *m_countLabel = nullptr;
    QLabel *m_deleteLink = nullptr;
    QLabel *m_editLink = nullptr;
    QLabel *m_importLink = nullptr;
    QLabel *m_scriptLabel = nullptr;
    QPushButton *m_scriptButton = nullptr;
    QMenu *m_importMenu = nullptr;
    bool m_checking = false;
};

class TRegionEditForm : public QDialog {
    Q_OBJECT
public:
    // `row`: the region row being edited (its index in the editor's tree), or -1 for a new one.
    TRegionEditForm(int row, TAddEnginePositionForm *editor);
    void UpdateFormU();
    void Button2Click();

    QLineEdit *Edit1() const { return m_name; }
    QLineEdit *Edit2() const { return m_code; }
    QPushButton *Button2() const { return m_ok; }

private:
    int m_row;
    TAddEnginePositionForm *m_editor;
    QLineEdit *m_name = nullptr;
    QLineEdit *m_code = nullptr;
    QPushButton *m_ok = nullptr;
};

namespace qx {
// What "Установить код скрипта" runs: the script editor on `source` (the template file when empty);
// true with the new script when the editor handed one back. Tests and the test tool replace it; an
// empty function restores the editor.
using EngineScriptEditor = std::function<bool(QWidget *parent, const QString &source, QString &result)>;
void SetEngineScriptEditor(EngineScriptEditor editor);
// Runs `job` on a worker thread under the wait window (its "&Отмена" calls `stop`) and returns when
// it ended.
void RunUnderWaitWindow(QWidget *owner, std::function<void()> job, std::function<void()> stop);
// The import menu's question word for source 0-6 (Яндекс, Google, Google, Aport, Yahoo, Yahoo, MSN).
QString RegionSourceWord(int source);
// The regions of import source 0-6 (Yandex, Google ru/en, Aport, Yahoo ru/en, MSN), read on a worker
// under the wait window (stoppable): name and code pairs in the order found.
std::vector<std::pair<QString, QString>> ImportRegionsUnderWaitWindow(QWidget *owner, int source);
// Adds the editor dialogs to the walk over every window.
void RegisterEngineEditorInCatalog();
} // namespace qx
