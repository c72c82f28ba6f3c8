/*
 * Expands the word at the caret into a stored template. A missing or disabled template resets the
 * info window, a key other than space only offers the template there, and space deletes the word
 * and types the template in its place. The caret then moves to the template's [cursor] mark, if it
 * has one.
 */
#include "AutoReplace.h"

#include "AidsStrings.h"
#include "EditorText.h"
#include "InfoReplaceForm.h"
#include "script/codeinfo/ReplacedRedactor.h"

#include <Qsci/qsciscintilla.h>

namespace qx {

namespace {
// Colon, semicolon and equals sign count too, so ":=" can be looked up as a word; letters outside
// ASCII end a word.
bool isWordChar(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= '0' && u <= '9') || u == ':' || u == ';' || u == '=' || (u >= 'A' && u <= 'Z') || u == '_' || (u >= 'a' && u <= 'z');
}

void hideInfo(TInfoReplaceForm *info)
{
    if (info) info->SetTextData(nullptr, QString());
}
} // namespace

bool ProcessAutoRaplaceWord(QsciScintilla *editor, TReplacedRedactorClass &templates, int key, TInfoReplaceForm *info)
{
    const CaretPlace caret = CaretOf(editor);
    // The editor keeps the blank just typed after the word: the line is read without trailing blanks.
    const QString full = LineText(editor, caret.line);
    QString line = full;
    while (!line.isEmpty() && line.back().isSpace()) line.chop(1);
    // The caret may stand past the trimmed text: for "begin " with the caret at 6, i becomes 5 and
    // the word is still found.
    const int i = std::min(caret.column, int(line.size()));
    if (i == 0 || !isWordChar(line[i - 1])) {
        hideInfo(info);
        return false;
    }
    int start = i - 1, end = i;
    while (start > 0 && isWordChar(line[start - 1])) --start;
    while (end < line.size() && isWordChar(line[end])) ++end;
    const QString word = line.mid(start, end - start).toLower();
    TReplaceDataItem *item = templates.FindItem(word);
    if (!item || !item->Enabled) {
        hideInfo(info);
        return false;
    }
    if (key != Qt::Key_Space) {
        if (info) info->SetTextData(editor, str::_replace_word_info.Text().replace(QLatin1String("%s"), item->Name.toHtmlEscaped()));
        return false;
    }
    // 1. the word goes, with the blank typed after it
    editor->beginUndoAction();
    editor->setCursorPosition(caret.line, start);
    // Takes blanks only up to the caret: "begin " with the caret at 6 grows count from 5 to 6,
    // while blanks after the caret stay.
    int count = int(word.size());
    while (start + count < full.size() && start + count < caret.column && full[start + count].isSpace()) ++count;
    count = std::min(count, int(full.size()) - start);
    editor->setSelection(caret.line, start, caret.line, start + count);
    editor->removeSelectedText();
    editor->endUndoAction();
    // 2. the template comes, typed so that the editor's auto-indent applies
    QString text = item->Text;
    while (!text.isEmpty() && text.back().isSpace()) text.chop(1);
    // The trimmed text is stored back in the template entry, so the change outlasts this call.
    item->Text = text;
    editor->beginUndoAction();
    int cursorLine = -1, cursorColumn = 0;
    QString run;
    auto flush = [&] {
        TypeText(editor, run);
        run.clear();
    };
    for (int k = 0; k < text.size();) {
        if (text[k] == QLatin1Char('\r') && k + 1 < text.size() && text[k + 1] == QLatin1Char('\n')) {
            flush();
            TypeNewLine(editor);
            k += 2;
        } else if (text[k] == QLatin1Char('\n')) {
            flush();
            TypeNewLine(editor);
            ++k;
        } else if (cursorLine < 0 && text.mid(k, 8).compare(QLatin1String("[cursor]"), Qt::CaseInsensitive) == 0) {
            flush();
            // Read only after the pending run is typed, so the position includes any auto-indent.
            // Later marks are typed as plain text, since cursorLine is no longer negative.
            const CaretPlace here = CaretOf(editor);
            cursorLine = here.line;
            cursorColumn = here.column;
            k += 8;
        } else {
            run += text[k++];
        }
    }
    flush();
    if (item->AddEmptyLine) TypeNewLine(editor);
    editor->endUndoAction();
    if (cursorLine >= 0) editor->setCursorPosition(cursorLine, cursorColumn);
    hideInfo(info);
    return true;
}

} // namespace qx
