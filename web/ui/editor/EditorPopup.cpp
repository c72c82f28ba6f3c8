/*
 * Builds a text editor's context menu and carries out its commands. A tag, the item's position,
 * ties together caption, key, QAction and the case in Run. A right click opens the menu,
 * aboutToShow refreshes the enabled states, and a triggered item goes to Run, which acts on the
 * editor or emits a request for the owner. The free functions prepare an editor for the same
 * windows: font, margins, help key, line ends and Escape.
 */
#include "EditorPopup.h"

#include "foundation/locale/ProgramString.h"
#include "foundation/ui/helpers/WindowHelpers.h"

#include <Qsci/qsciscintilla.h>
#include <QDialog>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QShortcut>
#include <QWhatsThis>

namespace qx {

namespace str {
// The order is the tag order that kShortcuts, UpdateItems and Run rely on; moving a caption means
// moving its counterpart in each of them.
QX_PROGRAM_STRING_TABLE(editorpopup_items, u"&Отменить", u"&Повторить", u"&Копировать", u"&Вырезать", u"&Вставить",
                        u"&Удалить", u"&Выделить все", u"&Загрузить из файла", u"&Сохранить в файл");
QX_PROGRAM_STRING(editorpopup_deleteline, u"&Удалить строку");
} // namespace str

namespace {
// One entry per tag; the empty one (tag 5) leaves its item without a key.
constexpr const char *kShortcuts[] = {"Ctrl+Z", "Shift+Z", "Ctrl+C", "Ctrl+X", "Ctrl+V", "", "Ctrl+A", "Ctrl+O", "Ctrl+S"};
} // namespace

EditorPopup::EditorPopup(QsciScintilla *editor, bool withSave, QWidget *parent) : QMenu(parent), m_editor(editor)
{
    // Tags run from 0, so 9 items end with saving (8) and 8 items end with loading (7).
    build(withSave ? 9 : 8, false);
}

EditorPopup::EditorPopup(QsciScintilla *editor, Tail tail, QWidget *parent) : QMenu(parent), m_editor(editor)
{
    build(tail == Tail::DeleteLine ? 8 : 7, tail == Tail::DeleteLine);
}

void EditorPopup::build(int count, bool deleteLine)
{
    m_deleteLine = deleteLine;
    QsciScintilla *editor = m_editor;
    for (int tag = 0; tag < count; ++tag) {
        // Tag 7 has two meanings: loading, or deleting the line when deleteLine is set. Run tells
        // them apart by m_deleteLine.
        const bool lineItem = deleteLine && tag == 7;
        QAction *a = addAction(lineItem ? str::editorpopup_deleteline.Text() : str::editorpopup_items[tag]);
        a->setProperty("Tag", tag);
        // The editor's own keys do undo, copy and the rest; the menu only shows them. Load and save
        // work from the keyboard too. (Shift+Z is shown, never bound: it would eat a capital Z.)
        if (lineItem)
            a->setShortcut(QKeySequence(QStringLiteral("Alt+Del")));
        else if (*kShortcuts[tag])
            a->setShortcut(QKeySequence(QString::fromLatin1(kShortcuts[tag])));
        if (tag >= 7) {
            // Adding the action to the editor as well makes its key work while the menu is closed,
            // and this context limits the key to focus in the editor or its children.
            a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
            editor->addAction(a);
        }
        connect(a, &QAction::triggered, this, [this, tag] { Run(tag); });
        m_items << a;
        if (tag == 6)
            addSeparator();
    }
    connect(this, &QMenu::aboutToShow, this, &EditorPopup::UpdateItems);
    // With this policy the editor emits customContextMenuRequested instead of opening a menu of
    // its own.
    editor->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(editor, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { popup(m_editor->mapToGlobal(pos)); });
}

QAction *EditorPopup::Item(int tag) const
{
    // A tag this menu was not built with gives null, which Run takes as nothing to do.
    return tag >= 0 && tag < m_items.size() ? m_items.at(tag) : nullptr;
}

// Needs the items 0 to 5, which both constructors create. Tags from 6 on are not touched here and
// keep their state.
void EditorPopup::UpdateItems()
{
    const bool selected = m_editor->hasSelectedText();
    m_items[0]->setEnabled(m_editor->isUndoAvailable());
    m_items[1]->setEnabled(m_editor->isRedoAvailable());
    m_items[2]->setEnabled(selected);
    m_items[3]->setEnabled(selected);
    m_items[4]->setEnabled(!GetClipbrdText().isEmpty());
    m_items[5]->setEnabled(selected);
}

void EditorPopup::Run(int tag)
{
    // The enabled state is the one left by the last UpdateItems, so a direct call after a change
    // of selection needs UpdateItems first.
    QAction *item = Item(tag);
    if (!item || !item->isEnabled())
        return;
    switch (tag) {
    case 0: m_editor->undo(); break;
    case 1: m_editor->redo(); break;
    case 2: m_editor->copy(); break;
    case 3: m_editor->cut(); break;
    case 4: m_editor->paste(); break;
    case 5: m_editor->removeSelectedText(); break;
    case 6: m_editor->selectAll(); break;
    case 7:
        if (m_deleteLine) {
            m_editor->SendScintilla(QsciScintilla::SCI_LINEDELETE);
        } else {
            // The menu reads no file itself; the owner connects to this signal and does the
            // loading.
            emit LoadRequested();
        }
        break;
    case 8: emit SaveRequested(); break;
    // An unknown tag leaves without CommandDone, so listeners hear only of commands that were run.
    default: return;
    }
    emit CommandDone();
}

void SetupTextEditor(QsciScintilla *editor)
{
    const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    editor->setFont(fixed);
    editor->setMarginsFont(fixed);
    editor->setMarginType(0, QsciScintilla::NumberMargin);
    editor->setMarginLineNumbers(0, true);
    // The width is measured from this sample text in the margin's font, so setMarginsFont has to
    // come first.
    editor->setMarginWidth(0, QStringLiteral("000000"));
    editor->setUtf8(true);
    // Sets the line end for newly typed lines; it does not convert those already in the text.
    editor->setEolMode(QsciScintilla::EolWindows);
    auto *help = new QShortcut(QKeySequence(QStringLiteral("Ctrl+F1")), editor);
    help->setContext(Qt::WidgetShortcut);
    QObject::connect(help, &QShortcut::activated, editor, [editor] {
        if (!editor->whatsThis().isEmpty())
            QWhatsThis::showText(editor->mapToGlobal(QPoint(0, 0)), editor->whatsThis(), editor);
    });
}

QString EditorText(const QsciScintilla *editor)
{
    QString text = editor->text();
    // The pair must be replaced first: otherwise "a\r\nb" would become "a\n\nb", with a line too
    // many.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    return text;
}

void PassEscapeToWindow(QsciScintilla *editor)
{
    // The editor takes Escape itself (Scintilla's cancel command): the key goes to its dialog instead.
    class EscapeToDialog : public QObject {
    public:
        using QObject::QObject;
        bool eventFilter(QObject *watched, QEvent *event) override
        {
            if (event->type() != QEvent::KeyPress)
                return false;
            const auto *key = static_cast<QKeyEvent *>(event);
            if (key->key() != Qt::Key_Escape || key->modifiers() != Qt::NoModifier)
                return false;
            // The filter is installed on the editor alone, so the watched object is a widget and
            // the cast holds. In a window that is no QDialog, Escape stays with the editor.
            auto *dialog = qobject_cast<QDialog *>(static_cast<QWidget *>(watched)->window());
            if (!dialog)
                return false;
            dialog->reject();
            return true;
        }
    };
    // The filter is a child of the editor and is freed with it.
    editor->installEventFilter(new EscapeToDialog(editor));
}

} // namespace qx
