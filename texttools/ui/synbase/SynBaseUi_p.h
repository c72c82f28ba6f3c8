#pragma once
// Small pieces the base editor and its dialogs share.
#include <Qsci/qsciscintilla.h>
#include <QStringList>
#include <QWidget>

namespace qx::synbaseui {

// The editor's lines (any line-break style; no empty last line for a closing break).
inline QStringList EditorLines(const QsciScintilla *editor)
{
    QString text = editor->text();
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    QStringList lines = text.split(u'\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// Places `window` centred on `over` (nothing without it).
inline void CentreOver(QWidget *window, const QWidget *over)
{
    if (!over)
        return;
    const QRect r = over->frameGeometry();
    window->move(r.center() - QPoint(window->width() / 2, window->height() / 2));
}

} // namespace qx::synbaseui
