#pragma once
// Everything that helps the user write in one script editor, attached to a QScintilla editor: hover
// hints and completion from the compile information, code templates with their info window, find and
// replace (Ctrl+F, Ctrl+R, F3), the list of all names (Ctrl+P), and optionally the code tree.
#include "CodeTreeBuilder.h"
#include "CompileInfoAids.h"
#include "FindReplaceForms.h"
#include "InfoReplaceForm.h"

#include <QObject>
#include <functional>

class QsciScintilla;
class QWidget;
class QTreeView;

namespace qx {

class TReplacedRedactorClass;

struct EditorAidsOptions {
    TCompileInfoClass *info = nullptr;              // hints and completion (none: off)
    std::function<void()> compileForHints;          // refreshes `info` (a hint compile)
    std::function<QString()> unitName;               // upper-case unit of this editor, "" for the main script
    std::function<QString()> caption;                // the tab's caption (find dialog, hint file names)
    // "row:column" of a character position in a unit (an empty name: the main script); none: the position
    std::function<QString(const QString &unit, uint32_t position)> place;
    std::function<bool()> running;                   // a script runs: no hints
    TReplacedRedactorClass *templates = nullptr;     // code templates (none: off)
    std::function<bool()> autoReplaceOn;             // "&Включить автозамену кода"
    std::function<bool()> hintsOn, completionOn;     // the editor's options (default on)
    QString completionIni;                           // comp_l.ini of the completion list
    QTreeView *codeTree = nullptr;                   // shows the code tree when given
    bool shortcuts = true;                           // Ctrl+F, Ctrl+R, F3, Ctrl+P, F5 on the editor itself
};

class EditorAids : public QObject {
    Q_OBJECT
public:
    EditorAids(QsciScintilla *editor, EditorAidsOptions options);
    ~EditorAids() override;

    QsciScintilla *Editor() const { return m_editor; }
    CompileInfoAids *Completion() const { return m_completion.get(); }
    TInfoReplaceForm *InfoWindow() const { return m_info; }
    TForm30 *FindDialog() const { return m_find; }
    TcdParser *CodeTree() const { return m_tree.get(); }

    void Find();          // Ctrl+F
    void Replace();       // Ctrl+R
    void FindNext();      // F3
    void AllNames();      // Ctrl+P
    void RebuildTree();   // F5

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool on(const std::function<bool()> &flag) const { return !flag || flag(); }

    QsciScintilla *m_editor;
    QWidget *m_viewport; // compared only: events from it may come while the editor is being destroyed
    EditorAidsOptions m_options;
    std::unique_ptr<CompileInfoAids> m_completion;
    TInfoReplaceForm *m_info;
    TForm30 *m_find;
    std::unique_ptr<TcdParser> m_tree;
};

// Attaches the aids to `editor` (they live as long as it); returns them for the window's menu commands.
EditorAids *AttachEditorAids(QsciScintilla *editor, const EditorAidsOptions &options);

} // namespace qx
