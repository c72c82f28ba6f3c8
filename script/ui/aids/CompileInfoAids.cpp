/*
 * Links the compile information to what the user sees while pointing and typing. Mouse moves
 * restart a one-shot timer, whose timeout turns the remembered point into a text position and asks
 * m_info for a hint. A typed "." fills m_list from m_info, further characters narrow it, and
 * Return writes the selected entry into the editor. Stale information is refreshed through
 * ensureValid before a hint or a list is built on it. The key handlers run before the editor has
 * handled the key, so they work out the text as it will be.
 */
#include "CompileInfoAids.h"

#include "EditorText.h"
#include "ScriptCompliterDialogForm.h"
#include "script/codeinfo/CompletionFilter.h"

#include <Qsci/qsciscintilla.h>
#include <QApplication>
#include <QScopeGuard>
#include <QToolTip>

namespace qx {

namespace {
// ASCII only: a Cyrillic letter ends an identifier here, although isLetterOrNumber alone would
// accept it.
bool isIdentChar(QChar c)
{
    return c == QLatin1Char('_') || (c.unicode() < 128 && c.isLetterOrNumber());
}

// Override cursors form a stack, and the returned guard pops this one on every way out of the
// caller's scope. Keep it in a named variable; a discarded result would restore the cursor at
// once.
auto hourglass()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    return qScopeGuard([] { QApplication::restoreOverrideCursor(); });
}
} // namespace

CompileInfoAids::CompileInfoAids(TCompileInfoClass &info, Hooks hooks, const QString &iniFile, QObject *parent)
    : QObject(parent), m_info(info), m_hooks(std::move(hooks)), m_list(new TScriptCompliterDialogForm(iniFile))
{
    m_hintTimer.setSingleShot(true);
    m_hintTimer.setInterval(800);
    connect(&m_hintTimer, &QTimer::timeout, this, &CompileInfoAids::OnTimeData);
    // A choice made in the list window takes the same path as the Return key, so closing and
    // inserting stay in one place; the focus then goes back to the editor.
    connect(m_list, &TScriptCompliterDialogForm::chosen, this, [this] {
        if (QsciScintilla *e = m_hooks.editor ? m_hooks.editor() : nullptr) {
            (void)ActionGetComplited(e, Qt::Key_Return);
            e->setFocus();
        }
    });
}

// The list is created without a parent here, so no other object is told to delete it.
CompileInfoAids::~CompileInfoAids() { delete m_list; }

// The flag is raised before the compile, so a compile that fails, or that leads back here, is not
// started again until something clears the flag.
void CompileInfoAids::ensureValid()
{
    if (m_info.IsValid()) return;
    m_info.SetValid(true);
    m_info.ForgetLastHint();
    if (m_hooks.compileForHints) m_hooks.compileForHints();
}

void CompileInfoAids::cancelHint()
{
    m_shownHint.clear();
    QToolTip::hideText();
}

// ---- hints ------------------------------------------------------------------------------------------

void CompileInfoAids::ShowRedactorHint(QPoint viewportPoint)
{
    m_mouse = viewportPoint;
    m_hintTimer.start();
}

void CompileInfoAids::DisabledTimerHint() { m_hintTimer.stop(); }

// Runs when the mouse has rested: point to position, position to line and column, then the checks
// that rule a hint out, and last the query. Each early exit also removes a hint still on screen.
void CompileInfoAids::OnTimeData()
{
    m_hintTimer.stop();
    QsciScintilla *e = m_hooks.editor ? m_hooks.editor() : nullptr;
    if (!e) {
        cancelHint();
        return;
    }
    const long pos = e->SendScintilla(QsciScintilla::SCI_POSITIONFROMPOINTCLOSE, (unsigned long)m_mouse.x(), long(m_mouse.y()));
    if (pos < 0) {   // outside the text's rows or past the end of its line
        cancelHint();
        return;
    }
    int line = 0, column = 0;
    e->lineIndexFromPosition(int(pos), &line, &column);
    int selFromLine, selFromCol, selToLine, selToCol;
    e->getSelection(&selFromLine, &selFromCol, &selToLine, &selToCol);
    // The selection is half open: a character at its end position no longer counts as selected.
    const bool inSelection = e->hasSelectedText() && pos >= e->positionFromLineIndex(selFromLine, selFromCol)
                             && pos < e->positionFromLineIndex(selToLine, selToCol);
    if (InCodeZone(e, line, column) || inSelection) {
        cancelHint();
        return;
    }
    if (!m_info.IsValid()) {
        cancelHint();
        {
            const auto busy = hourglass();
            ensureValid();
        }
        // The hint is not shown straight after the compile; the timer runs once more, so it
        // appears for the point where the mouse rests by then. The information is marked valid
        // now, so the next timeout passes this branch unless the text changed meanwhile.
        m_hintTimer.start();
        return;
    }
    THintGetDataParam answer;
    m_info.GetHintData(LineText(e, line), column + 1, answer, m_hooks.unitName ? m_hooks.unitName() : QString(), line + 1);
    if (answer.Text.isEmpty()) {
        cancelHint();
        return;
    }
    QString text = answer.Text;
    // A declaration text "X: Integer" in unit UNIT1 at place 12:5 becomes "X: Integer - UNIT1.pas
    // (12:5)". An empty unit name means the main script, shown under the first tab's caption.
    if (answer.WithPlace) {
        const QString unit = answer.UnitName.isEmpty() && m_hooks.mainCaption ? m_hooks.mainCaption() : answer.UnitName;
        const QString place = m_hooks.place ? m_hooks.place(answer.UnitName, answer.Position) : QString::number(answer.Position);
        text += QStringLiteral(" - ") + unit + QStringLiteral(".pas (") + place + QLatin1Char(')');
    }
    m_shownHint = text;
    e->setToolTip(text);
    QToolTip::showText(e->viewport()->mapToGlobal(m_mouse), text, e->viewport());
}

// ---- completion -------------------------------------------------------------------------------------

void CompileInfoAids::StronglyCloseComplitedWindow()
{
    if (m_list->IsShown() || m_list->isVisible()) m_list->HideList();
}

// The caret column goes in without + 1: with the caret behind "Form1" it is 5, already the 1-based
// number of the last character. When a typed dot leads here, that dot is not in the line yet. If
// nothing is found, the list stays closed.
void CompileInfoAids::ProcessFindLinkedParams(QsciScintilla *editor, const QString &unitName)
{
    StronglyCloseComplitedWindow();
    const auto busy = hourglass();
    const CaretPlace c = CaretOf(editor);
    QList<TComplListItem> list;
    if (!m_info.LinkedParams(LineText(editor, c.line), c.column, unitName, c.line + 1, list)) return;
    m_list->SetItems(list);
    m_list->ApplyFilter({}, -1);
    m_list->Show(editor);
}

void CompileInfoAids::ShowAllParametersList(QsciScintilla *editor, const QString *unitName)
{
    StronglyCloseComplitedWindow();
    if (!editor) return;
    ensureValid();
    m_list->SetItems(m_info.AllParametersList(unitName));
    m_list->ApplyFilter({}, -1);
    m_list->Show(editor);
}

void CompileInfoAids::ShortedComplitedList(QsciScintilla *, const QString &textUpToCaret)
{
    // Each call filters the full item list and not the last result, so deleting a character brings
    // entries back.
    const TComplFilter f = FilterComplList(m_list->Items(), CompletionPrefix(textUpToCaret));
    m_list->ApplyFilter(f.visible, f.selected);
}

void CompileInfoAids::ActionShComplited(QsciScintilla *editor, QChar typed)
{
    const CaretPlace c = CaretOf(editor);
    if (typed == QLatin1Char('.')) {
        // The character left of the caret decides: a dot typed in a comment or string opens
        // nothing. At column 0 there is none to test.
        if (c.column > 0 && InCodeZone(editor, c.line, c.column - 1)) return;
        ensureValid();
        ProcessFindLinkedParams(editor, m_hooks.unitName ? m_hooks.unitName() : QString());
        return;
    }
    if (!m_list->IsShown()) return;
    // The typed character is not in the editor yet, so it is appended to the text left of the
    // caret.
    if (isIdentChar(typed)) ShortedComplitedList(editor, LineText(editor, c.line).left(c.column) + typed);
    else StronglyCloseComplitedWindow();
}

bool CompileInfoAids::ActionGetComplited(QsciScintilla *editor, int key)
{
    if (!m_list->IsShown()) return false;
    const CaretPlace c = CaretOf(editor);
    const QString line = LineText(editor, c.line);
    switch (key) {
    case Qt::Key_Backspace:
    case Qt::Key_Left:
        // The caret is about to move one to the left, hence column - 1. With ShownColumn 5 and the
        // caret at 7 the list is filtered by the first 6 characters; with the caret at 6 it
        // closes.
        if (c.line == m_list->ShownLine() && c.column > m_list->ShownColumn() + 1) ShortedComplitedList(editor, line.left(c.column - 1));
        else StronglyCloseComplitedWindow();
        return false;
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        // The index is read before the list closes and the entry after, so HideList must leave
        // Items() as it is. Return is consumed even when no entry is selected.
        const int chosen = m_list->SelectedIndex();
        StronglyCloseComplitedWindow();
        if (chosen >= 0) ProcessReplacedInRedactorByList(editor, m_list->Items()[chosen]);
        return true;
    }
    case Qt::Key_Space:
        StronglyCloseComplitedWindow();
        return false;   // the blank is still typed
    case Qt::Key_Up:
    case Qt::Key_Down:
        m_list->MoveSelection(key == Qt::Key_Up ? -1 : 1);
        return true;
    case Qt::Key_Right:
        // Moving right over an identifier character lengthens the prefix by it; at the line's end,
        // on another line or before any other character the list closes.
        if (c.column >= line.size() || c.line != m_list->ShownLine() || !isIdentChar(line[c.column])) StronglyCloseComplitedWindow();
        else ShortedComplitedList(editor, line.left(c.column + 1));
        return false;
    default:
        return false;
    }
}

// The whole identifier around the caret goes, not just the typed part: in "Cap|tion" all of
// "Caption" is replaced. The undo group makes removal, name and brackets one step.
void CompileInfoAids::ProcessReplacedInRedactorByList(QsciScintilla *editor, const TComplListItem &item)
{
    const CaretPlace c = CaretOf(editor);
    const QString line = LineText(editor, c.line);
    int from = c.column, to = c.column;
    while (from > 0 && isIdentChar(line[from - 1])) --from;
    while (to < line.size() && isIdentChar(line[to])) ++to;
    editor->beginUndoAction();
    editor->setSelection(c.line, from, c.line, to);
    editor->removeSelectedText();
    TypeText(editor, item.Name.trimmed());
    // Taken after the name is typed: it shows whether a bracket already follows, which is then
    // kept, and it is the base for placing the caret.
    const CaretPlace after = CaretOf(editor);
    const QString rest = LineText(editor, after.line).mid(after.column);
    if (rest.isEmpty() || (rest[0] != QLatin1Char('(') && rest[0] != QLatin1Char('['))) {
        if (item.Decl.contains(QLatin1Char('('))) {
            TypeText(editor, QStringLiteral("(  )"));
            // The caret lands between the two blanks, ready for the first argument.
            editor->setCursorPosition(after.line, after.column + 2);
        } else if (item.Decl.contains(QLatin1Char('['))) {
            TypeText(editor, QStringLiteral("[  ]"));
            editor->setCursorPosition(after.line, after.column + 3);
        }
    }
    editor->endUndoAction();
}

} // namespace qx
