#pragma once
// The pop-up menu of the text editors of the web windows: undo, redo, copy, cut, paste, delete, select
// all (Tags 0 to 6), load from a file (7) and, where the window saves, save to a file (8). Opening the
// menu enables each command by the editor's state; a command whose item is disabled does nothing.
#include <QMenu>

class QsciScintilla;

namespace qx {

class EditorPopup : public QMenu {
    Q_OBJECT
public:
    EditorPopup(QsciScintilla *editor, bool withSave, QWidget *parent = nullptr);
    // Editors that neither load nor save: the seven editing items (Tags 0 to 6), and with `deleteLine`
    // "&Удалить строку" (Tag 7, Alt+Del) that deletes the caret's line.
    enum class Tail { None, DeleteLine };
    EditorPopup(QsciScintilla *editor, Tail tail, QWidget *parent = nullptr);

    QAction *Item(int tag) const;
    // Enables the items by the editor's undo state, selection and the clipboard.
    void UpdateItems();
    // Runs the command of `tag` when its item is enabled (after UpdateItems).
    void Run(int tag);

signals:
    void LoadRequested();
    void SaveRequested();
    // After every command.
    void CommandDone();

private:
    void build(int count, bool deleteLine);

    QsciScintilla *m_editor;
    bool m_deleteLine = false;
    QList<QAction *> m_items;
};

// Line numbers in the margin, a fixed-pitch font and Ctrl+F1 (instead of F1) as the editor's help key.
void SetupTextEditor(QsciScintilla *editor);
// The editor's text with one line end, "\n", however its lines came (typed lines end in "\r\n", loaded
// or pasted ones as they were).
QString EditorText(const QsciScintilla *editor);
// Escape is no key of the editor (it would only cancel a selection): it goes on to the editor's window,
// where a dialog closes.
void PassEscapeToWindow(QsciScintilla *editor);

} // namespace qx
