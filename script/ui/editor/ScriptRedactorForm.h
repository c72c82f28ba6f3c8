#pragma once
// TScriptRedactorForm: the modal script editor. Tab 0 holds the caller's script, further tabs unit
// files; the window compiles, runs and debugs tab 0's script through its own script host (it is the
// host's TScriptEditorBridge), lists compile and run messages, marks code lines, breakpoints and the
// paused line in the gutter and, when it closes with a compiled script, hands tab 0's text back.
//
// Scripts run in the GUI thread: the host handles window events while a script runs or is paused, so
// every command that would re-enter a run is disabled meanwhile.
//
// Questions, file dialogs and input boxes go through `Askers()`, which tests replace. The scripts'
// Writeln lines go to the process's output sink (the run-output window, RegisterScriptResultWindow).
#include "RedactorRegistry.h"
#include "script/host/ScriptEditorBridge.h"
#include "script/host/ScriptExecClass.h"
#include <QDialog>
#include <QHash>
#include <QMessageBox>
#include <functional>
#include <memory>

class QAction;
class QLabel;
class QMenu;
class QSplitter;
class QStatusBar;
class QTabWidget;
class QTreeView;
class QTreeWidget;
class QTreeWidgetItem;
class QsciScintilla;

namespace qx {

class EditorAids;
class TCompileInfoClass;
class TReplacedRedactorClass;
class TcdParser;

struct TRedactorAskers {
    std::function<QMessageBox::StandardButton(QWidget *, const QString &text, QMessageBox::StandardButtons, QMessageBox::Icon)> Ask;
    std::function<QStringList(QWidget *, const QString &caption, const QString &folder, const QString &filter)> OpenFiles;
    std::function<QString(QWidget *, const QString &caption, const QString &preset, const QString &filter)> SaveFile;
    std::function<QString(QWidget *, const QString &caption, const QString &prompt, const QString &def, bool *ok)> Input;
};
TRedactorAskers DefaultRedactorAskers();
// The dialog the default Input asks with ("go to line", "go to position"): a caption, a prompt and
// the value to start from.
QDialog *MakeRedactorInputDialog(QWidget *parent, const QString &caption, const QString &prompt, const QString &value);

class TScriptRedactorForm : public QDialog, public TScriptEditorBridge {
    Q_OBJECT
public:
    explicit TScriptRedactorForm(QWidget *parent = nullptr);
    ~TScriptRedactorForm() override;

    static TScriptRedactorForm *CurrentScriptRedactorForm();

    // ---- the caller's side ----
    // Tab 0's text; a template file (relative to the data root, or a whole path) when `source` is empty
    // and it exists.
    void SetScript(const QString &source, const QString &templateFile = QString());
    const QString &ResultSource() const { return FResultSource; }
    const QString &CompiledOutput() const { return FCompiledOutput; }

    // ---- widgets (the editor aids attach here) ----
    QsciScintilla *MM() const;
    QsciScintilla *Editor(int tab) const;
    QsciScintilla *ActiveEditor() const;
    QTabWidget *Pages() const { return PC; }
    QTreeView *CodeTree() const { return LogTree; }
    QTreeWidget *Messages() const { return ErrorsLog; }
    // Where the messages show, in the window's coordinates: their panel, or while it is hidden the room
    // it takes when the next message shows it.
    QRect MessagesArea() const;
    QAction *Action(const QString &objectName) const;
    QLabel *StatusPanel(int n) const { return m_panels[n]; }
    TRedactorAskers &Askers() { return m_ask; }
    TScriptExecClass &Host() { return *m_host; }
    TScriptRedactorClass &Registry() { return m_registry; }

    // ---- tabs and files ----
    void CreateNewRedactor(const QString &name, bool fromFile);
    [[nodiscard]] bool CloseRedactor(int tab);
    [[nodiscard]] bool SaveRedactor(int tab, bool saveAs);
    void ShowEditorInfo(QsciScintilla *editor);
    void ScriptTabShow(int tab);
    [[nodiscard]] bool FormCloseQuery();

    // ---- compile and debug ----
    [[nodiscard]] bool CompileScript();
    void ToggleBreakpoint(QsciScintilla *editor, int line0);
    // Whether a line (from 1) holds compiled code.
    static bool CheckBreakPointForRun(QsciScintilla *editor, int line);
    void OpenErrorFile(const TErrorData &data, const QColor &back, const QColor &fore);
    // Tab of a unit ("" = tab 0); opens the unit's file unless `onlyLook`. -1 when none.
    int FindRedactorByName(const QString &unitName, bool onlyLook);
    [[nodiscard]] bool ProcessCompileForHintData();
    // "&Перейти к параметру": the declaration of the name at the caret, opened like a message.
    void GotoDeclaration();
    // Whether the caret stands on a name outside comments, strings, directives and reserved words.
    bool CaretOnName(QsciScintilla *editor) const;
    // The error line now shown: 1-based line and upper-case tab name; 0 when off.
    int ErrorLine(QString *tabName = nullptr) const;

    // ---- TScriptEditorBridge ----
    int TabCount() const override;
    QString TabCaption(int tab) const override;
    int ActiveTab() const override;
    bool GetRedactorInfo(int tab, QString &text, QString &filePath) const override;
    int GetRedactorByName(const QString &fileName, bool activate) override;
    bool LineIsBreake(int tab, int row) const override;
    int CaretRow(int tab) const override;
    int CharIndexToRow(int tab, int position) const override;
    void AddExecutionMark(int tab, int row) override;
    void DeleteAllActioLine(int tab) override;
    void SetRunPoint(const QString &unitName, int position) override;
    void OnErrorGet(const TErrorData &data) override;
    void SetRunStatus(bool running, const QString &text) override;
    void RefreshActions() override;
    void ProcessEvents(int waitMs) override;
    void CleanupUnits() override;
    void AddNewUsesList(const QString &unitName, const QString &usedName) override;
    void AddProcPosition(const QString &unitAndName, int firstRow, int lastRow) override;
    void OnGetCompiledInfo(bool compiled) override;

    // What the editor aids plug in (compile information, code tree, hints).
    struct Aid {
        std::function<void()> cleanupUnits;
        std::function<void(const QString &, const QString &)> usesList;
        std::function<void(const QString &, int, int)> procPosition;
        std::function<void(bool)> compiledInfo;
        std::function<void(QsciScintilla *)> statusRefresh;   // code tree hand-over
    };
    Aid &Aids() { return m_aid; }
    bool CompileInfoValid() const;
    void SetCompileInfoValid(bool valid);
    TCompileInfoClass &CompileInfo() { return *m_info; }
    TcdParser &CodeTreeBuilder() { return *m_tree; }
    // The hints, completion, templates and find/replace of an editor (attached to every editor).
    EditorAids *AidsOf(QsciScintilla *editor) const { return m_editorAids.value(editor); }

signals:
    void MessagesChanged();
    // Every editor the window makes (tab 0's during construction, before the aid installer runs).
    void EditorCreated(QsciScintilla *editor);

public slots:
    void reject() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Where a compiler message points, as "row:column" in the text the compiler read (its position
    // when that text cannot be found).
    QString MessagePlace(const QString &unitName, uint32_t position);
    void BuildWidgets();
    void BuildActions();
    QAction *AddAction(QMenu *menu, const QString &name, const QString &caption, const QKeySequence &key,
                       const QString &hint, std::function<void()> run);
    QsciScintilla *NewEditor(QWidget *page);
    void MMChange(QsciScintilla *editor);
    void RunCommand(const std::function<void()> &command, bool needsCompile);
    void UpdateActions();
    void LoadLayout();
    void SaveLayout();
    void DoFree();
    void ResetErrorLine(QsciScintilla *editor);
    void RefreshColours(QsciScintilla *editor);
    void PaintEditorLines(QsciScintilla *editor);
    void ShowInfoPanel(bool show);
    void ShowTreePanel(bool show);
    void AddUses();
    void GotoLine();
    void GotoPosition();
    void ClearNonErrors();
    void OpenMessage(QTreeWidgetItem *item);
    void BuildBookmarkMenus();
    void ShowEditorPopup(QsciScintilla *editor, const QPoint &pos);
    // Closes the completion list and the template info window of every editor.
    void CloseAidWindows(bool infoToo);
    QString UnitsFolder() const;
    bool Running() const;
    void Warn(const QString &text);

    TScriptRedactorClass m_registry;
    std::unique_ptr<TScriptExecClass> m_host;
    TRedactorAskers m_ask;
    Aid m_aid;
    QString FResultSource;
    QString FCompiledOutput;
    struct { bool active = false; int line = 1; QString tab; QColor fore, back; } FErrorLine;
    QsciScintilla *FRunLineEditor = nullptr;
    bool FHintCompile = false;
    std::unique_ptr<TCompileInfoClass> m_info;
    TcdParser *m_tree = nullptr;
    QHash<QsciScintilla *, EditorAids *> m_editorAids;
    bool m_loading = false;
    bool m_recompileAfterRun = false;
    bool m_changedWhileRunning = false;
    bool m_freed = false;

    QTabWidget *PC = nullptr;
    QTreeView *LogTree = nullptr;
    QTreeWidget *ErrorsLog = nullptr;
    QWidget *Panel1 = nullptr;
    QWidget *Panel3 = nullptr;
    QSplitter *Splitter1 = nullptr;
    QSplitter *Splitter2 = nullptr;
    QStatusBar *spb = nullptr;
    QLabel *m_panels[5] = {};
    QMenu *PopupMenu1 = nullptr;
    QMenu *PopupMenu2 = nullptr;
    QMenu *PopupMenu3 = nullptr;
    QMenu *m_setBookmarks = nullptr;
    QMenu *m_goBookmarks = nullptr;
    QList<QAction *> m_actions;
    int m_treeWidth = 193;
    int m_infoHeight = 72;
};

// The caller's contract: opens the editor modally on `source` (or the template file when `source` is
// empty) and answers true with the new script in `result` when the window closed with a compiled script.
[[nodiscard]] bool EditScriptInRedactor(QWidget *parent, const QString &source, const QString &templateFile, QString &result);

// Template files of the callers, relative to the data root.
inline constexpr const char *kTemplateEngineScript = "projects/redactor/epsource.inc";
inline constexpr const char *kTemplateSiteParamScript = "projects/full_c_analiz/tempScript.inc";
inline constexpr const char *kTemplatePositionEngineScript = "projects/engines/tempScript_e.inc";

// Start-up hooks: what "&Настройки редактора скрипта" opens (the settings window on its script page),
// and what every new editor window gets attached (the editor aids).
void SetScriptEditorSettingsOpener(std::function<void(QWidget *parent)> open);
void SetScriptRedactorAidInstaller(std::function<void(TScriptRedactorForm &)> install);
// The code templates of auto-replace (the settings window's list); none: auto-replace is off.
void SetScriptRedactorTemplates(std::function<TReplacedRedactorClass *()> templates);

} // namespace qx
