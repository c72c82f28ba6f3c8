#pragma once
// What the complex-analysis window and its parameter dialog decide, kept out of the widgets: the URL
// box's site address, the details pane's text, moving a parameter within its section, the menus'
// enabling and the parameter dialog's enabling rules.
#include "ComplexParamsTree.h"

#include <QList>
#include <QString>

class TComplexCheckItem;
class TComplexCheckItems;
class TCashClass;

namespace qx {

struct ComplexResultNode;

// "scheme://host[:port]" of the URL box's text (lower case, the host in readable IDN form, a port other
// than the scheme's default kept); empty when the text has no host or names "localhost".
QString ComplexBoxUrl(const QString &text);

// The details pane for the focused result node (none: nothing focused).
QString ComplexDetailsText(const ComplexResultNode *focused, bool scanRunning);

// Moving the item node at `index` of the display-ordered tree before the node above (`up`) or after the
// node below. Possible only when that node is an item (of the same section).
bool CanMoveParamNode(const QList<ComplexTreeNode> &tree, qsizetype index, bool up);
// Moves it; with `renumber` the items of its section get the positions 0, 1, 2 ... in tree order and are
// returned (the caller writes them). The node's new index, or -1 when it could not move.
qsizetype MoveParamNode(QList<ComplexTreeNode> &tree, qsizetype index, bool up, bool renumber,
                        QList<TComplexCheckItem *> *renumbered = nullptr);
// Removes the nodes of `items` from the tree, then every section node left without items.
void RemoveParamNodes(QList<ComplexTreeNode> &tree, const QList<TComplexCheckItem *> &items);

// The parameter tree's menu.
struct ComplexParamMenuInput {
    int loadState = 0;
    bool hasNodes = false;
    int selected = 0;
    bool focusedIsItem = false;
    bool canDrag = true;     // CanDragNextU
    bool aboveIsItem = false; // the node above / below the focused one is an item
    bool belowIsItem = false;
};
struct ComplexParamMenuState {
    bool up = false, down = false, selectAll = false, ticks = false, font = false, newParam = false, edit = false,
         rebuild = false, remove = false;
};
ComplexParamMenuState ParamMenuState(const ComplexParamMenuInput &in);

// The results tree's menu and the main window's "delete sites".
struct ComplexResultsMenuInput {
    bool focused = false;
    bool running = false;
    int selected = 0;
    bool hasValue = false;      // the focused node has a value text
    bool hasLink = false;       // ... a link
    bool nonSiteSelected = false; // a section or value node is among the selection
};
struct ComplexResultsMenuState {
    bool copy = false, copyLink = false, open = false, remove = false;
    bool proxies = true, options = true;
};
bool GetDeleteMenuEnabled(bool focused, bool running, bool nonSiteSelected);
ComplexResultsMenuState ResultsMenuState(const ComplexResultsMenuInput &in);

// The parameter dialog's enabling.
struct ComplexParamDialogInput {
    QString name;
    QString section;
    int operation = 0;    // parameter id; 1 = script
    bool cacheTicked = false;
    QString cacheText;    // the cache identifier's text
    QString days;
    bool scriptSet = false;
};
struct ComplexParamDialogState {
    bool ok = false;
    bool scriptEnabled = false; // script button, status and the cache box
    bool cacheFieldsEnabled = false;
    bool scriptSet = false;     // status "set" (blue) and the "change" caption
};
ComplexParamDialogState ParamDialogState(const ComplexParamDialogInput &in);
// The cache identifier shown for a text: the upper-case MD5 hex.
QString ComplexCacheIdentifier(const QString &text);

// The user cache option `identifier` is dropped from `cache` unless an item of `items` other than
// `except` still uses it.
void ReleaseCacheOption(TCashClass *cache, const TComplexCheckItems &items, const TComplexCheckItem *except,
                        const QString &identifier);

} // namespace qx
