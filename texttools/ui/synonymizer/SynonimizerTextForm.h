#pragma once
// The synonymizer window: the source text on top, the result below. The user types or loads a text,
// starts a run (F9) that rewrites it with synonyms, sees the replaced words highlighted and the summary,
// saves, sends a text to the word processor and picks the synonym base. A thin view over
// qx::SynRunModel (texttools/synonymizer/SynonimizerRuns.h), which holds the engine and the runs.
//
// Windows that later modules add (base editor, base list, black-list editor, lines viewer) come in
// through qx::SynWindowPlugins; the questions and file dialogs through qx::SynWindowHooks, which tests
// and the qxsynwin driver replace.
#include "shell/ui/ServiceWindow.h"
#include "texttools/synonymizer/SynSearch.h"
#include "texttools/synonymizer/SynonimizerRuns.h"

#include <QHash>
#include <functional>
#include <memory>

class QAction;
class QLabel;
class QMenu;
class QProgressBar;
class QSplitter;
class QTimer;
class QToolBar;
class QToolButton;
class QFrame;
class QsciScintilla;
class TSynHighlighter;
class TValList;
class TSynonimizerTextForm;

namespace qx {

// The user's side of the window's questions; defaults are message boxes and file dialogs.
struct SynWindowHooks {
    std::function<void(QWidget *parent, const QString &text)> message;            // mess1: OK
    std::function<bool(QWidget *parent, const QString &text)> confirm;            // OK / Cancel
    std::function<QString(QWidget *parent)> openFileName;                         // empty: cancelled
    std::function<QString(QWidget *parent, const QString &proposed)> saveFileName; // empty: cancelled
    std::function<QString(QWidget *parent)> askWord; // the replacement word dialog; empty: cancelled
    std::function<bool(QWidget *parent, const QString &text)> question; // Yes / No
    // The synonym picker over a word's whole list; the chosen synonym, empty: cancelled.
    // The whole synonym list of a word (a value list: text and key per synonym); the chosen one or "".
    std::function<QString(QWidget *parent, const TValList *synonyms, const QString &word)> pickSynonym;
    // The search (`replace` false) or replace dialog over `state`; false: cancelled.
    std::function<bool(QWidget *parent, bool replace, qx::synonymizer::SynSearchDialogState &state)> searchDialog;
    // The replace confirmation beside `match` (global coordinates): 0 Yes, 1 No, 2 Yes to all, 3 Cancel.
    std::function<int(QWidget *parent, const QString &found, const QRect &match)> confirmReplace;
};
// The hooks windows created from now on take (an empty member keeps its default).
SynWindowHooks &DefaultSynWindowHooks();

// Windows of other modules the synonymizer opens; an empty one is not in this build.
struct SynWindowPlugins {
    // The base editor for one base file; true when the base's words changed.
    std::function<bool(TSynonimizerTextForm *window, const QString &baseFile)> baseController;
    // The base list window.
    std::function<void(TSynonimizerTextForm *window)> dataBasesList;
    // The lines editor with a save callback.
    std::function<void(QWidget *parent, const QStringList &lines,
                       const std::function<void(const QStringList &)> &save)>
        linesEditor;
    // The lines editor as a viewer.
    std::function<void(QWidget *parent, const QString &caption, const QStringList &lines)> linesViewer;
};
SynWindowPlugins &SynonimizerPlugins();

// Registers the window's maker with the shell.
void RegisterSynonimizerWindow();

} // namespace qx

class TSynonimizerTextForm : public TServiceWindow {
    Q_OBJECT
public:
    // `model` null: a model over the settings store's options (the program's way).
    explicit TSynonimizerTextForm(QWidget *parent = nullptr, std::unique_ptr<qx::SynRunModel> model = nullptr);
    ~TSynonimizerTextForm() override;

    int ServiceType() const override { return qx::kServiceSynonimizer; }
    void RefreshCommandStates(const QString &step) override;
    bool RunCommand(const QString &method, int tag) override;

    qx::SynRunModel &Model() { return *m_model; }
    QsciScintilla *OriginalSource() const { return m_source; }
    QsciScintilla *ResultSource() const { return m_result; }
    QLabel *StatusLabel() const { return m_statusLabel; }
    QMenu *SelectBaseMenu() const { return m_baseMenu; }
    QMenu *ResultPopupMenu() const { return m_popup; }
    bool WordAvailable() const { return m_wordAvailable; }

    // The Parts of the window the shell, the settings window and other modules call.
    void UpdateButtonState();
    void ShowStartDataInfo();
    void DoLoadOptionsHigl();
    void OnBeginEndAnaliz(bool start);
    void StartAnalizClick();
    void NewProjectClick();
    // Loads a text file into the source editor (after New project); false when it cannot be read.
    bool LoadOriginalFile(const QString &path);
    void OpenOriginalSourceExecute();
    // tag 0: the source text, 1: the result text.
    void SaveOriginalSourceExecute(int tag);
    // tags 0-3: source plain, result plain, result highlighted, source highlighted.
    void PasteResultSourceInWordExecute(int tag);
    // What tags 2 and 3 send: the editor with its highlighting as an RTF document.
    QByteArray ExportRtf(int tag) const;
    void UpdatesStatuaAnchorClick(const QString &link);
    void CreateDataBaseList();
    void SelectDataBaseToWork(QAction *item);
    bool ShowBaseControllerForm(const QString &file);
    void ShowDataBaseList();
    void DoShowBlackListControllerForm();
    void ShowAllReplacedWords();
    void RestoreHigkihtWords();
    void DoGoToDownLoadDicts();
    // The context menu's preparation for `editor`, and one of its items by tag.
    void ResultPopupMenuPopup(QsciScintilla *editor);
    void N1Click(QsciScintilla *editor, int tag);
    // The word at the caret of `editor` (none when the caret lies inside the selection).
    QString WordAtCaret(QsciScintilla *editor) const;
    // The alternatives menu of the result editor: whether the point (viewport coordinates) lies on a
    // highlighted word outside the selection, the click that opens the menu, the menu's build (false: no
    // items; `at` the popup's screen point) and the run of one of its items.
    bool CursorInWordReplaced(QsciScintilla *editor, const QPoint &point) const;
    void ResultSourceMouseMove(const QPoint &point);
    void ResultSourceMouseUp(const QPoint &point);
    bool CreateResultHelpMenu(QMenu *menu, QPoint &at);
    void DoExecuteHelpMenuIten(QAction *item);
    // Replaces the word at the caret of `editor` by `newWord` (capital kept) in one undo step.
    void ReplaceWordInRedactor(QsciScintilla *editor, const QString &newWord);
    void SelectNextWord(QsciScintilla *editor) { selectNextHighlighted(editor); }
    // The text tools: captions and states for the target editor (the focused one, else the result), and
    // one tool (by its action name) on it in one undo step.
    void CombuteTextActionsNames();
    void RunTextTool(const QString &name);
    QMenu *ResultTextHelpMenu() const { return m_helpMenu; }
    // Search and replace on the target editor (the focused one, else the result). The search state
    // (options, texts and histories) is one for the whole program.
    static qx::synonymizer::SynSearchDialogState &SearchState();
    QsciScintilla *TargetEditor() const;
    void ActionFindExecute() { ShowSearchReplaceDialog(false); }
    void ActionReplaceExecute() { ShowSearchReplaceDialog(true); }
    void ActionFindNextExecute() { DoSearchReplaceText(false, false); }
    void ActionFindPrevExecute() { DoSearchReplaceText(false, true); }
    void ShowSearchReplaceDialog(bool replace);
    void DoSearchReplaceText(bool replace, bool backwards);
    // The source editor's question for one match: 0 Yes, 1 No, 2 Yes to all, 3 Cancel.
    int OriginalSourceReplaceText(const QString &found, long bytePos, long byteEnd);
    // Stops a run or initialisation, waits for it and saves the window settings; the window is then inert.
    void FormCloseQuery();

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildWidgets();
    QAction *addAction(const char *name, const QString &caption, const QKeySequence &key, int tag,
                       std::function<void()> run);
    QsciScintilla *makeEditor(const char *name, TSynHighlighter *&lexer, qx::SynHighlightWords &words);
    void guarded(const std::function<void()> &command);
    void message(const QString &text);
    void setStatusHtml(const QString &html);
    void processTimerTimer();
    void restyle();
    void applySplitterRule();
    void placeEditors();
    void loadOptions();
    void saveOptions();
    QsciScintilla *activeEditor() const;
    void searchReplaceIn(QsciScintilla *editor, bool replace, bool backwards);
    void selectNextHighlighted(QsciScintilla *editor);

    std::unique_ptr<qx::SynRunModel> m_model;
    qx::SynWindowHooks m_hooks;
    bool m_wordAvailable = false;
    bool m_searchFromCaret = false;
    bool m_closed = false;
    bool m_placed = false;
    int m_restyledWords = 0;
    QToolBar *m_toolbar = nullptr;
    QFrame *m_statusPanel = nullptr;
    QLabel *m_statusLabel = nullptr;
    QFrame *m_progressPanel = nullptr;
    QLabel *m_labelSyn = nullptr;
    QLabel *m_label2 = nullptr;
    QProgressBar *m_progress = nullptr;
    QSplitter *m_splitter = nullptr;
    QsciScintilla *m_source = nullptr;
    QsciScintilla *m_result = nullptr;
    QsciScintilla *m_focusBack = nullptr; // the editor that had the focus before a run switched it off
    TSynHighlighter *m_sourceLexer = nullptr;
    TSynHighlighter *m_resultLexer = nullptr;
    QTimer *m_timer = nullptr;
    QMenu *m_popup = nullptr;
    QMenu *m_helpMenu = nullptr;
    QMenu *m_baseMenu = nullptr;
    QMenu *m_saveMenu = nullptr;
    QMenu *m_wordMenu = nullptr;
    QsciScintilla *m_popupEditor = nullptr;
    qx::SynWindowOptions m_options;
};
