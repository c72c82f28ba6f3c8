#pragma once
// The synonym base editor: a modal window over one synonym base. It lists every word with its synonym
// count, edits the synonyms of one word at a time, adds words (with the morphology's help), deletes
// words, and exports the selected words to a .wblist file or imports a .wblist or text file. A thin
// view over qx::SynBaseEditorModel; the word list is filled, and the export and imports run, by the
// workers of texttools/synonymizer/SynBaseWorkers.h under the shared wait window.
//
// The editor shares the synonymizer engine's connection when it edits the engine's current base and
// that connection is open ("Активная"), else it opens one of its own and closes it when it closes.
// Questions, messages and file dialogs go through qx::SynBaseEditorHooks, which tests replace.
#include "texttools/synonymizer/SynBaseEditorModel.h"
#include "texttools/synonymizer/SynBaseWorkers.h"

#include <QDialog>
#include <QHash>
#include <functional>
#include <memory>

class QAction;
class QGroupBox;
class QLabel;
class QMenu;
class QSortFilterProxyModel;
class QSplitter;
class QTreeView;
class QsciScintilla;
class TSynonimizer;
class TSynonimizerBaseControlForm;

namespace qx {

class EditorPopup;
class FilterBox;

struct SynBaseEditorHooks {
    std::function<void(QWidget *parent, const QString &text)> message;                 // OK
    std::function<bool(QWidget *parent, const QString &text)> confirm;                 // OK / Cancel
    // Empty: cancelled.
    std::function<QString(QWidget *parent, const QString &title, const QString &filter)> openFileName;
    std::function<QString(QWidget *parent, const QString &title, const QString &filter)> saveFileName;
    // Runs a dialog of the editor (add word, import format) modally; its result.
    std::function<int(QDialog *dialog)> runDialog;
};
// The hooks editors created from now on take (an empty member keeps its default).
SynBaseEditorHooks &DefaultSynBaseEditorHooks();

// Opens the editor for the synonymizer window's "base:" link and base commands; true when the base's
// words changed. Also enters the editor and its dialogs in the window catalog.
void RegisterSynBaseControlWindow();

} // namespace qx

class TSynonimizerBaseControlForm : public QDialog {
    Q_OBJECT
public:
    // Raises "Неизвестная база данных [%s]!" for a file the engine's base list lacks, and "Указан
    // неизвестный элемент базы данных! Файл [%s] не найден!" when an own connection has no file to open.
    TSynonimizerBaseControlForm(TSynonimizer &engine, const QString &fileName, QWidget *parent = nullptr);
    ~TSynonimizerBaseControlForm() override;

    qx::SynBaseEditorModel &Model() { return m_model; }
    // The box that narrows the word list as the user types.
    qx::FilterBox *FilterBoxOf() const { return m_filterBox; }
    bool Changed() const { return m_changed; }
    bool SharesEngineConnection() const { return !m_ownConnection; }
    // The word list has been loaded (or its load ended).
    bool Loaded() const { return m_loaded; }
    QTreeView *WordList() const { return m_list; }
    QsciScintilla *SynonymEditor() const { return m_editor; }
    QLabel *WordCaption() const { return m_caption; }
    QLabel *StatusPanel(int index) const { return m_panels[index]; }
    QAction *Command(const QString &name) const { return m_actions.value(name); }
    QSplitter *Splitter() const { return m_splitter; }
    qx::EditorPopup *SynonymPopup() const { return m_synPopup; }
    QMenu *WordPopup() const { return m_wordPopup; }

    void UpdateButtonState();
    // Adds one word (after the word rules); the new row or -1. `error` gets SQLite's message.
    int AddNewWordInBase(const QString &text, bool scroll, QString *error = nullptr);
    // The commands.
    void N7Click();  // add words
    void N9Click();  // delete the selected words
    void N12Click(); // delete all words
    void N25Click(); // save the current word's synonyms
    void OpenSynonymsOfFocused();
    void UndoAdditions();
    void AppendSelectedAsSynonyms();
    void SelectAll();
    void ExportWbList();
    void ImportWbList();
    void ImportTxt();
    // Starts the loader under the wait window (the window's first show does, 500 ms after).
    void LoadWords();
    QList<int> SelectedRows() const;
    QString OptionsFile() const;

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;

private:
    void buildWidgets();
    QAction *addCommand(const char *name, const QString &caption, const QKeySequence &key, std::function<void()> run);
    void guarded(const std::function<void()> &command);
    void message(const QString &text);
    bool confirm(const QString &text);
    int runDialog(QDialog *dialog);
    // The import's open dialog ("Импорт"); empty: cancelled.
    QString openFile(const QString &filter);
    // Runs a worker under the wait window.
    void runWorker(TSynonimizerBaseWorker *worker);
    void runExporter(int mode, const QString &file, const QString &wordSeparator = QString(),
                     const QString &synonymSeparator = QString());
    void selectRows(const QList<int> &rows, bool keep);
    // The model's row of a row of the list, and the list's index of a model row (invalid when filtered out).
    int modelRow(const QModelIndex &shown) const;
    QModelIndex shownIndex(int row) const;
    void setSynonymLines(const QStringList &lines);
    QStringList synonymLines() const;
    void headerClicked(int section);
    void LoadOptionsForm();
    void SaveOptionsForm();

    TSynonimizer &m_engine;
    QString m_file;
    QString m_path;
    QString m_title;
    std::unique_ptr<qx::SqliteDatabase> m_own;
    bool m_ownConnection = false;
    qx::SynBaseEditorModel m_model;
    // The rows the filter box keeps, as the list shows them (the model's rows are the base's).
    std::unique_ptr<QSortFilterProxyModel> m_shown;
    qx::FilterBox *m_filterBox = nullptr;
    qx::SynBaseEditorHooks m_hooks;
    bool m_changed = false;
    bool m_loaded = false;
    bool m_loadStarted = false;
    bool m_closed = false;
    int m_sortColumn = 0;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    QTreeView *m_list = nullptr;
    QSplitter *m_splitter = nullptr;
    QGroupBox *m_panel = nullptr;
    QLabel *m_caption = nullptr;
    QsciScintilla *m_editor = nullptr;
    QLabel *m_panels[3] = {nullptr, nullptr, nullptr};
    qx::EditorPopup *m_synPopup = nullptr;
    QMenu *m_wordPopup = nullptr;
    QHash<QString, QAction *> m_actions;
};
