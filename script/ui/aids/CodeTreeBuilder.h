#pragma once
// TcdParser: rebuilds the editor's code tree one second after the text stops changing. The scan runs
// in its own thread over a copy of the text; the merge into the model (node data in item roles) runs
// in the GUI thread through a queued call, and a new change stops a running scan at its next check.
#include "script/codeinfo/CodeTree.h"

#include <QHash>
#include <QObject>
#include <QTimer>
#include <atomic>
#include <mutex>
#include <thread>

class QStandardItem;
class QStandardItemModel;
class QModelIndex;
class QsciScintilla;
class TAutoResetEvent;

namespace qx {

class TcdParser : public QObject, private CodeTree::Listener {
    Q_OBJECT
public:
    // Item roles of the model's nodes.
    enum Role : int {
        LineRole = Qt::UserRole + 1, PositionRole, ImageRole, ParentNameRole, ParentLineRole, ParentPositionRole,
        LevelRole, KindRole, ImplementedRole,
    };

    explicit TcdParser(QObject *parent = nullptr);
    ~TcdParser() override;

    QStandardItemModel *Model() const { return m_model; }
    const CodeTree &Tree() const { return m_tree; }
    // The one-shot timer (1000 ms) that releases a scan; its timeout is OnTimer.
    QTimer &Timer() { return m_timer; }

    // A new text (the active editor's on every status refresh; empty when a tab closes): unless it equals
    // the pending one, stop any scan and wait for 1000 ms of quiet.
    void SetModified(const QString &text);
    // F5: the text with a blank and a random number appended, so that it differs and a scan follows.
    void ForceRebuild(const QString &text);
    void Stop();
    void ShutDown();
    void OnTimer();
    // Scans whose merge reached the model (complete or not).
    int ScansMerged() const { return m_merged; }

    // Double click on a node: the caret goes to the method's implementation ("Class.Method"), else to
    // the node's own place; the line is scrolled into view and the editor focused.
    static void LogTreeDblClick(QsciScintilla *editor, const QModelIndex &index);

signals:
    void scanMerged();

private:
    void run();
    void merge(const QList<TCodeTreePath> &paths, bool complete, uint64_t generation);
    void added(CodeTree::Node *node) override;
    void changed(CodeTree::Node *node) override;
    void removing(CodeTree::Node *node) override;
    static void paint(QStandardItem *item, const TElementToken &t);

    QStandardItemModel *m_model;
    CodeTree m_tree;
    QHash<const CodeTree::Node *, QStandardItem *> m_items;
    QTimer m_timer;
    std::unique_ptr<TAutoResetEvent> m_event;
    std::mutex m_lock;                 // guards m_pending
    QString m_pending;
    std::atomic<bool> m_stop{true};
    std::atomic<bool> m_terminated{false};
    uint64_t m_generation = 0;         // the worker's
    int m_merged = 0;
    std::thread m_thread;
};

} // namespace qx
