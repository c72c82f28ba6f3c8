/*
 * Merges the paths of successive scans into one lasting tree. Add walks a path down from the root,
 * and at each level findOrAdd confirms, updates or adds a node, stamping it with the generation
 * given to Begin. End removes the nodes whose stamp is older. The children vector owns the nodes
 * and the index only points to them, so both must change together.
 */
#include "CodeTree.h"

#include <functional>

namespace qx {

// Line and position are left out, so a declaration that moved finds its old node. Red and plain
// items share the "i" ending. An update never alters a node's key, which is what lets End find the
// index entry again.
QString CodeTree::key(const TElementToken &t)
{
    return t.Name + u'\x1f' + t.ParentName + u'\x1f' + QString::number(t.Level) + u'\x1f' + QString::number(t.Image)
           + (t.Kind == -1 ? QStringLiteral("g") : QStringLiteral("i"));
}

int CodeTree::Node::row() const
{
    if (!parent) return 0;
    for (size_t i = 0; i < parent->children.size(); ++i)
        if (parent->children[i].get() == this) return int(i);
    return -1;
}

void CodeTree::Begin(uint64_t generation)
{
    m_generation = generation;
}

void CodeTree::update(Node *n, const TElementToken &t)
{
    TElementToken data = t;
    // A red node stays red; this comes before the comparison so that it does not count as a
    // change.
    if (n->data.Kind == 1) data.Kind = 1;
    const bool changed = !(n->data == data);
    n->data = data;
    n->generation = m_generation;
    if (changed && m_listener) m_listener->changed(n);
}

CodeTree::Node *CodeTree::addChild(Node *parent, const TElementToken &t)
{
    auto node = std::make_unique<Node>();
    node->data = t;
    node->generation = m_generation;
    node->parent = parent;
    Node *n = node.get();
    parent->children.push_back(std::move(node));
    parent->index.insert(key(t), n);
    if (m_listener) m_listener->added(n);
    return n;
}

CodeTree::Node *CodeTree::findOrAdd(Node *parent, const TElementToken &t)
{
    const QList<Node *> same = parent->index.values(key(t));
    if (same.isEmpty()) return addChild(parent, t);
    // the very node this scan made or confirmed already (a path's upper part given again)
    for (Node *n : same)
        if (confirmed(n) && n->data == t) return n;
    for (auto it = same.crbegin(); it != same.crend(); ++it) {   // values() lists the latest insert first
        if (!confirmed(*it)) {
            update(*it, t);
            return *it;
        }
    }
    Node *first = same.last();
    // A group is never marked as a duplicate; the rest of the path goes on below the first one.
    if (t.Kind == -1) return first;
    // met twice in this scan: a red child of the first, reusing the last scan's one
    TElementToken dup = t;
    dup.Kind = 1;
    for (Node *d : first->index.values(key(dup))) {
        if (d->data.Kind == 1 && !confirmed(d)) {
            update(d, dup);
            return d;
        }
    }
    return addChild(first, dup);
}

void CodeTree::Add(const TCodeTreePath &path)
{
    Node *parent = &m_root;
    for (const TElementToken &t : path) parent = findOrAdd(parent, t);
}

void CodeTree::End(bool complete)
{
    if (!complete) return;
    // stale nodes go, the deepest first
    std::function<void(Node *)> sweep = [&](Node *n) {
        // Counting down keeps the indexes still to visit valid after an erase. The index entry
        // goes first because the erase frees the node.
        for (size_t i = n->children.size(); i-- > 0;) {
            Node *c = n->children[i].get();
            sweep(c);
            if (c->generation != m_generation) {
                if (m_listener) m_listener->removing(c);
                n->index.remove(key(c->data), c);
                n->children.erase(n->children.begin() + qsizetype(i));
            }
        }
    };
    sweep(&m_root);
}

QStringList CodeTree::Lines() const
{
    QStringList lines;
    std::function<void(const Node *, const QString &)> walk = [&](const Node *n, const QString &prefix) {
        for (const auto &c : n->children) {
            const QString path = prefix.isEmpty() ? c->data.Name : prefix + u'/' + c->data.Name;
            QString line = path;
            // The missing implementation wins: a red node without one is shown as [bold].
            if (!c->data.Implemented) line += QStringLiteral(" [bold]");
            else if (c->data.Kind == 1) line += QStringLiteral(" [red]");
            lines << line;
            walk(c.get(), path);
        }
    };
    walk(&m_root, QString());
    return lines;
}

QStringList CodeTreeDump(const QString &text)
{
    CodeTree tree;
    tree.Begin(1);
    bool complete = false;
    for (const TCodeTreePath &p : ScanCodeTree(text, nullptr, &complete)) tree.Add(p);
    tree.End(complete);
    return tree.Lines();
}

} // namespace qx
