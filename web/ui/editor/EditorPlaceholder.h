#pragma once
// A grey hint over an empty text editor, as QPlainTextEdit's placeholder text: the example lines of a list
// dialog, shown while the editor is enabled and empty and never part of its text.
#include <QLabel>

class QsciScintilla;

namespace qx {

class EditorPlaceholder : public QLabel {
    Q_OBJECT
public:
    EditorPlaceholder(QsciScintilla *editor, const QString &text);
    void SetText(const QString &text);
    // Shown or hidden by the editor's state (it follows its text and its enabled state by itself).
    void Update();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QsciScintilla *m_editor;
};

} // namespace qx
