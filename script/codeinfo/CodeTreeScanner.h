#pragma once
// The declaration scanner behind the editor's code tree: a light heuristic over the tokenizer (not the
// compiler) that lists uses, constants and variables, types, records, classes and interfaces with their
// members, and stand-alone routines. Headless; the tree view merges what it reports.
#include <QList>
#include <QString>
#include <atomic>

namespace qx {

// One tree item the scanner reports.
struct TElementToken {
    QString Name;
    int Line = 0;           // 1-based line of the name
    int Position = 0;       // source offset of the name
    int Image = 0;
    QString ParentName;     // the declaration it belongs to (a class for its members, a routine for its overloads)
    int ParentLine = 0;
    int ParentPosition = 0;
    bool Free = true;
    int Level = 0;          // depth in the tree
    int Kind = 0;           // -1 group node, 0 item, 1 duplicate
    bool Implemented = true;
    bool operator==(const TElementToken &) const = default;
};

// A reported item with the nodes above it, from the top.
using TCodeTreePath = QList<TElementToken>;

namespace codetree {
enum Image : int {
    Class = 1, Procedure = 2, Function = 3, Constructor = 4, Field = 5, UnitName = 7, Interface = 10, Group = 11,
};
}

// Scans `text`; `stop` (when given) ends the scan early, returning what was found so far and setting
// `complete` false. Unbalanced or binary text ends at its end.
QList<TCodeTreePath> ScanCodeTree(const QString &text, const std::atomic<bool> *stop = nullptr, bool *complete = nullptr);

// The text with every comment ({ }, (* *), // to the line end) replaced by blanks, line breaks kept,
// so that offsets and lines stay those of the text.
QString BlankComments(const QString &text);

} // namespace qx
