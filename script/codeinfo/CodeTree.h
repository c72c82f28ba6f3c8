#pragma once
// The code tree's nodes, merged in place from scan to scan so that expansion and selection survive:
// nodes a scan confirms are updated, new ones added, a name met twice becomes a red child of the
// first, and after a complete scan the nodes it did not confirm go. A view mirrors the changes through
// the listener.
#include "CodeTreeScanner.h"

#include <QMultiHash>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <vector>

namespace qx {

class CodeTree {
public:
    struct Node {
        TElementToken data;
        uint64_t generation = 0;
        Node *parent = nullptr;
        std::vector<std::unique_ptr<Node>> children;
        QMultiHash<QString, Node *> index;   // children by what a scan matches them on
        int row() const;
    };
    struct Listener {
        virtual ~Listener() = default;
        virtual void added(Node *node) = 0;       // already in its parent's children
        virtual void changed(Node *node) = 0;
        virtual void removing(Node *node) = 0;    // still in its parent's children
    };

    void SetListener(Listener *l) { m_listener = l; }
    Node *Root() { return &m_root; }

    // One scan's merge: Begin, Add every reported path, End. Only a complete scan removes nodes.
    void Begin(uint64_t generation);
    void Add(const TCodeTreePath &path);
    void End(bool complete);

    // One line a node, depth first: the names from the top joined by "/", with " [bold]" for a method
    // without an implementation and " [red]" for a duplicate.
    QStringList Lines() const;

private:
    Node *findOrAdd(Node *parent, const TElementToken &t);
    Node *addChild(Node *parent, const TElementToken &t);
    void update(Node *n, const TElementToken &t);
    bool confirmed(const Node *n) const { return n->generation == m_generation; }
    static QString key(const TElementToken &t);

    Node m_root;
    uint64_t m_generation = 0;
    Listener *m_listener = nullptr;
};

// The tree of one complete scan of `text`, as Lines() gives it (what `qxeditor --tree FILE` prints).
QStringList CodeTreeDump(const QString &text);

} // namespace qx
