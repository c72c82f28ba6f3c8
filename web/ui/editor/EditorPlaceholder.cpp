/*
 * Lays a label over the editor's viewport and keeps it in step with the editor's state. Text
 * changes and EnabledChange events lead to Update, which shows or hides the label; FontChange
 * events lead to SetText, which takes over the new font and works out the place again.
 */
#include "EditorPlaceholder.h"

#include <Qsci/qsciscintilla.h>
#include <QEvent>

namespace qx {

EditorPlaceholder::EditorPlaceholder(QsciScintilla *editor, const QString &text)
    : QLabel(editor->viewport()), m_editor(editor)
{
    setObjectName(QStringLiteral("Placeholder"));
    setTextFormat(Qt::PlainText);
    // Clicks go through to the viewport, so the hint does not keep the user from placing the
    // caret.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setForegroundRole(QPalette::PlaceholderText);
    SetText(text);
    connect(editor, &QsciScintilla::textChanged, this, &EditorPlaceholder::Update);
    editor->installEventFilter(this);
    Update();
}

void EditorPlaceholder::SetText(const QString &text)
{
    setText(text);
    setFont(m_editor->font());
    // Beside the editor's first character: past its margins and its own small indent.
    int margins = 0;
    for (int m = 0; m < m_editor->margins(); ++m)
        margins += m_editor->marginWidth(m);
    // One margin of 50 pixels puts the label at x = 54. Margin widths are read only in this
    // method, so set them before it runs.
    move(margins + 4, 1);
    adjustSize();
}

void EditorPlaceholder::Update()
{
    setVisible(m_editor->isEnabled() && m_editor->length() == 0);
}

bool EditorPlaceholder::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_editor && event->type() == QEvent::EnabledChange)
        Update();
    else if (watched == m_editor && event->type() == QEvent::FontChange)
        SetText(text());
    // Events are only watched, so the editor still handles them itself.
    return QLabel::eventFilter(watched, event);
}

} // namespace qx
