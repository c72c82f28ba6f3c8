/*
 * Turns editor text into a tree of code nodes shown through a QStandardItemModel. SetModified
 * stores the text and restarts a one-shot timer; its timeout clears the stop flag and wakes the
 * worker thread, which scans a copy and queues the found paths back to the thread of this object.
 * There merge feeds them to m_tree, whose listener calls keep the model's items in step through
 * the m_items map. The timer, the tree and the model belong to the object's own thread; the worker
 * shares just the pending text, under the lock, and atomic flags.
 */
#include "CodeTreeBuilder.h"

#include "foundation/threads/AutoResetEvent.h"

#include <Qsci/qsciscintilla.h>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStandardItemModel>

namespace qx {

TcdParser::TcdParser(QObject *parent)
    : QObject(parent), m_model(new QStandardItemModel(this)), m_event(std::make_unique<TAutoResetEvent>())
{
    m_tree.SetListener(this);
    m_timer.setSingleShot(true);
    m_timer.setInterval(1000);
    connect(&m_timer, &QTimer::timeout, this, &TcdParser::OnTimer);
    // The thread starts last, since run() uses the event, the flags and the pending text at once.
    m_thread = std::thread([this] { run(); });
}

TcdParser::~TcdParser() { ShutDown(); }

void TcdParser::SetModified(const QString &text)
{
    {
        std::lock_guard<std::mutex> lock(m_lock);
        // A null m_pending means that no text has come yet. QString counts null and "" as equal,
        // so without the isNull test a first empty text would be dropped; for the same reason a
        // null text is stored as "" below.
        if (text == m_pending && !m_pending.isNull()) return;
        Stop();
        m_pending = text.isNull() ? QLatin1String("") : text;
    }
    m_timer.start();
}

void TcdParser::ForceRebuild(const QString &text)
{
    // The stored text now differs from the editor's, so a later SetModified with the plain text is
    // a change too and scans again.
    SetModified(text + QLatin1Char(' ') + QString::number(QRandomGenerator::global()->bounded(8000)));
}

void TcdParser::Stop()
{
    m_timer.stop();
    m_stop = true;
}

void TcdParser::ShutDown()
{
    Stop();
    if (!m_thread.joinable()) return;
    // The flag must be up before the event is set: a worker that woke first would miss it, go back
    // to waiting, and join() would hang. Stop() above lets a running scan end early.
    m_terminated = true;
    m_event->Set();
    m_thread.join();
}

void TcdParser::OnTimer()
{
    m_timer.stop();
    m_stop = false;
    m_event->Set();
}

void TcdParser::run()
{
    for (;;) {
        m_event->Wait();
        if (m_terminated) return;
        QString text;
        {
            std::lock_guard<std::mutex> lock(m_lock);
            text = m_pending;
        }
        bool complete = false;
        QList<TCodeTreePath> paths;
        // An exception leaving the thread function would end the process. When the scan throws,
        // paths is still empty, so the merge adds no nodes.
        try {
            paths = ScanCodeTree(text, &m_stop, &complete);
        } catch (...) {
            complete = false;   // what was found stays; old nodes wait for the next complete scan
        }
        const uint64_t generation = ++m_generation;
        QMetaObject::invokeMethod(this, [this, paths = std::move(paths), complete, generation] {
            merge(paths, complete, generation);
        }, Qt::QueuedConnection);
    }
}

void TcdParser::merge(const QList<TCodeTreePath> &paths, bool complete, uint64_t generation)
{
    // a scan that a newer text stopped changes nothing
    if (!complete && m_stop) {
        ++m_merged;
        emit scanMerged();
        return;
    }
    m_tree.Begin(generation);
    for (const TCodeTreePath &p : paths) m_tree.Add(p);
    m_tree.End(complete);
    ++m_merged;
    emit scanMerged();
}

void TcdParser::paint(QStandardItem *item, const TElementToken &t)
{
    item->setText(t.Name);
    item->setData(t.Line, LineRole);
    item->setData(t.Position, PositionRole);
    item->setData(t.Image, ImageRole);
    item->setData(t.ParentName, ParentNameRole);
    item->setData(t.ParentLine, ParentLineRole);
    item->setData(t.ParentPosition, ParentPositionRole);
    item->setData(t.Level, LevelRole);
    item->setData(t.Kind, KindRole);
    item->setData(t.Implemented, ImplementedRole);
    item->setEditable(false);
    QFont font = item->font();
    font.setBold(!t.Implemented);
    item->setFont(font);
    // The empty brush takes away the red of an earlier paint, as changed() repaints the same item.
    item->setForeground(t.Implemented && t.Kind == 1 ? QBrush(Qt::red) : QBrush());
}

void TcdParser::added(CodeTree::Node *node)
{
    auto *item = new QStandardItem;
    paint(item, node->data);
    // A parent missing from the map puts the item at the top level, so a parent has to be reported
    // before its children.
    QStandardItem *parent = m_items.value(node->parent, m_model->invisibleRootItem());
    parent->appendRow(item);
    m_items.insert(node, item);
}

void TcdParser::changed(CodeTree::Node *node)
{
    if (QStandardItem *item = m_items.value(node)) paint(item, node->data);
}

void TcdParser::removing(CodeTree::Node *node)
{
    QStandardItem *item = m_items.take(node);
    if (!item) return;
    QStandardItem *parent = item->parent() ? item->parent() : m_model->invisibleRootItem();
    // removeRow deletes the item with its child rows, so the children's map entries must be gone
    // before their parent's row is.
    parent->removeRow(item->row());
}

void TcdParser::LogTreeDblClick(QsciScintilla *editor, const QModelIndex &index)
{
    if (!editor || !index.isValid()) return;
    // Blanked comments cannot give a false match. The offsets below fit the editor only as long as
    // BlankComments keeps the length and the line breaks.
    const QString text = BlankComments(editor->text());
    int target = index.data(PositionRole).toInt();
    const QString parentName = index.data(ParentNameRole).toString();
    if (!parentName.isEmpty()) {
        const QRegularExpression re(QRegularExpression::escape(parentName) + QStringLiteral("\\s*\\.\\s*")
                                        + QRegularExpression::escape(index.data(Qt::DisplayRole).toString()) + QStringLiteral("(?=[\\s(:;])"),
                                    QRegularExpression::CaseInsensitiveOption);
        for (auto it = re.globalMatch(text, index.data(ParentPositionRole).toInt()); it.hasNext();) {
            const auto m = it.next();
            // Matches before the node's own place are passed over: with the node at 120 and
            // matches at 80 and 640, the target is 640.
            if (m.capturedStart() >= index.data(PositionRole).toInt()) {
                target = int(m.capturedStart());
                break;
            }
        }
    }
    // The stored positions come from an earlier scan and may lie past the end of a text shortened
    // since.
    target = std::clamp(target, 0, int(text.size()));
    const int line = int(QStringView(text).left(target).count(QLatin1Char('\n')));
    // For "ab\ncd" and target 4 the last break is at 2, so the column is 4 - 3 = 1. Target 0 is
    // kept apart because lastIndexOf takes -1 as the last character.
    const int column = target - (target > 0 ? int(text.lastIndexOf(QLatin1Char('\n'), target - 1)) + 1 : 0);
    const int first = editor->firstVisibleLine();
    const int lines = int(editor->SendScintilla(QsciScintilla::SCI_LINESONSCREEN));
    if (line < first + 2 || line > first + lines - 2) editor->setFirstVisibleLine(std::max(0, line - lines / 2));
    editor->setCursorPosition(line, column);
    editor->setFocus();
}

} // namespace qx
