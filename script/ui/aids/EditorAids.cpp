/*
 * Routes the events of one editor to its helpers. The constructor builds what the options ask for
 * and installs one event filter on the editor, for keys and focus, and on its viewport, for the
 * mouse. A text change marks the compile information stale and hands the new text to the tree
 * parser. Key presses go to the completion list first and may be consumed there; key releases
 * drive the code templates. The editor is the parent of this object, of the info window and of the
 * find dialog, which sets how long they live.
 */
#include "EditorAids.h"

#include "AutoReplace.h"
#include "script/codeinfo/ReplacedRedactor.h"

#include <Qsci/qsciscintilla.h>
#include <QAction>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QToolTip>
#include <QStandardItemModel>
#include <QTreeView>

namespace qx {

EditorAids::EditorAids(QsciScintilla *editor, EditorAidsOptions options)
    : QObject(editor), m_editor(editor), m_viewport(editor->viewport()), m_options(std::move(options)),
      m_info(new TInfoReplaceForm(editor)), m_find(new TForm30(editor))
{
    if (m_options.info) {
        CompileInfoAids::Hooks hooks;
        // The hooks capture this object, which is fine because it owns m_completion and so
        // outlives it.
        hooks.editor = [this] { return m_editor; };
        hooks.compileForHints = m_options.compileForHints;
        hooks.unitName = m_options.unitName;
        hooks.mainCaption = m_options.caption;
        hooks.place = m_options.place;
        m_completion = std::make_unique<CompileInfoAids>(*m_options.info, hooks, m_options.completionIni);
        // A change just clears the flag; the compile waits until a hint or a list needs the
        // information, so typing stays quick.
        connect(editor, &QsciScintilla::textChanged, this, [this] { m_options.info->SetValid(false); });
    }
    editor->installEventFilter(this);
    m_viewport->installEventFilter(this);
    // Without tracking, Qt sends mouse moves only while a button is held, and no hover hint would
    // start.
    m_viewport->setMouseTracking(true);
    if (m_options.codeTree) {
        m_tree = std::make_unique<TcdParser>();
        m_options.codeTree->setModel(m_tree->Model());
        connect(m_options.codeTree, &QTreeView::doubleClicked, this, [this](const QModelIndex &i) { TcdParser::LogTreeDblClick(m_editor, i); });
        connect(editor, &QsciScintilla::textChanged, this, [this] { m_tree->SetModified(m_editor->text()); });
        // Text that was in the editor before the connection gives no textChanged, so the first
        // scan is asked for here.
        m_tree->SetModified(editor->text());
    }
    if (m_options.shortcuts) {
        const std::pair<QKeySequence, void (EditorAids::*)()> keys[] = {
            {QKeySequence(Qt::CTRL | Qt::Key_F), &EditorAids::Find},    {QKeySequence(Qt::CTRL | Qt::Key_R), &EditorAids::Replace},
            {QKeySequence(Qt::Key_F3), &EditorAids::FindNext},          {QKeySequence(Qt::CTRL | Qt::Key_P), &EditorAids::AllNames},
            {QKeySequence(Qt::Key_F5), &EditorAids::RebuildTree},
        };
        for (const auto &[key, fn] : keys) {
            auto *a = new QAction(editor);
            a->setShortcut(key);
            // The shortcut works only while this editor has the focus, so several editors in one
            // window can use the same keys without becoming ambiguous.
            a->setShortcutContext(Qt::WidgetShortcut);
            connect(a, &QAction::triggered, this, fn);
            editor->addAction(a);
        }
    }
}

EditorAids::~EditorAids() = default;

namespace {
QString captionOf(const EditorAidsOptions &o) { return o.caption ? o.caption() : QString(); }
} // namespace

void EditorAids::Find() { m_find->FindInRedactor(m_editor, captionOf(m_options), false); }
void EditorAids::Replace() { m_find->ReplaceInRedactor(m_editor, captionOf(m_options)); }
// With true no dialog opens: the last operation is repeated, which after a replace is the replace
// with its confirmation.
void EditorAids::FindNext() { m_find->FindInRedactor(m_editor, captionOf(m_options), true); }
void EditorAids::AllNames()
{
    if (m_completion) m_completion->ShowAllParametersList(m_editor, nullptr);
}
void EditorAids::RebuildTree()
{
    if (m_tree) m_tree->ForceRebuild(m_editor->text());
}

// Returning true keeps the event from the editor. That happens when the completion list consumes a
// key press or a template consumes a key release; viewport events are always passed on.
bool EditorAids::eventFilter(QObject *watched, QEvent *event)
{
    // The aids die with the editor, after its viewport: while the editor is being destroyed its viewport
    // still sends events here, so nothing below may call into the editor before the event type says the
    // editor is alive and in use.
    if (watched == m_viewport) {
        if (event->type() == QEvent::MouseMove && m_completion) {
            if (on(m_options.hintsOn) && !(m_options.running && m_options.running())) {
                m_completion->ShowRedactorHint(static_cast<QMouseEvent *>(event)->position().toPoint());
            } else {
                // Hints are off or a script runs: the old tooltip goes and the timer stops, or a
                // hint already on its way would still appear.
                m_editor->setToolTip(QString());
                m_completion->DisabledTimerHint();
                QToolTip::hideText();
            }
        } else if (event->type() == QEvent::MouseButtonRelease && m_options.templates && on(m_options.autoReplaceOn)) {
            m_info->SetTextData(nullptr, QString());
        }
        return false;
    }
    if (watched != m_editor) return false;
    if (event->type() == QEvent::KeyPress && m_completion && on(m_options.completionOn)) {
        auto *key = static_cast<QKeyEvent *>(event);
        // The open list sees the key first. A key it leaves alone can still be a character that
        // opens, narrows or closes the list.
        if (m_completion->ActionGetComplited(m_editor, key->key())) return true;
        const QString text = key->text();
        // Control and Alt combinations are commands and not typed text, so they must not reach the
        // list.
        if (text.size() == 1 && text[0].isPrint() && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
            m_completion->ActionShComplited(m_editor, text[0]);
    } else if (event->type() == QEvent::KeyRelease && m_options.templates) {
        auto *key = static_cast<QKeyEvent *>(event);
        // A held key also sends releases while it repeats; only the real one at the end counts, by
        // which time its characters are in the text.
        if (key->isAutoRepeat()) return false;
        if (!on(m_options.autoReplaceOn)) {
            m_info->SetTextData(nullptr, QString());
            return false;
        }
        return ProcessAutoRaplaceWord(m_editor, *m_options.templates, key->key(), m_info);
    } else if (event->type() == QEvent::FocusOut && m_completion) {
        m_completion->DisabledTimerHint();
    }
    return false;
}

EditorAids *AttachEditorAids(QsciScintilla *editor, const EditorAidsOptions &options)
{
    // The editor is the parent and deletes the object, so the pointer must not be used after the
    // editor is gone.
    return new EditorAids(editor, options);
}

} // namespace qx
