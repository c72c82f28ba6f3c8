/*
 * Holds the decisions of the complex-analysis window apart from its widgets: normalising the typed
 * address, composing the details text, reordering and removing parameter nodes, and working out
 * which menu entries and dialog fields are enabled. The menu and dialog functions turn an input
 * record into a state record and change nothing else. The node functions edit the flat list in
 * place, so a model showing that list has to be notified around them, as ComplexParamsModel::Move
 * does.
 */
#include "ComplexWindowLogic.h"

#include "ComplexCheckItems.h"
#include "ComplexScanModels.h"
#include "ComplexStrings.h"
#include "foundation/formats/Md5.h"
#include "foundation/idn/DomainConverter.h"
#include "web/cache/CashClass.h"
#include "web/links/ParseUrl.h"

namespace qx {

// Reduces the typed text to protocol, host and any non-default port; a path or query is not
// carried over. An empty result means there is no usable host.
QString ComplexBoxUrl(const QString &text)
{
    const TUrlParts parts = ParseURL(text.trimmed().toLower());
    if (parts.Host.isEmpty() || parts.Host == QLatin1String("localhost"))
        return {};
    QString host = parts.Host;
    try {
        if (!DomainConverter().Ready())
            DomainConverter().InitializeTableEncoding();
        const QString decoded = DomainConverter().DecodeURL(parts.Protocol + QStringLiteral("://") + parts.Host);
        // The decoder is given a whole URL, so the protocol is cut off again; an empty remainder
        // leaves the typed host in place.
        const qsizetype at = decoded.indexOf(QStringLiteral("://"));
        if (at >= 0 && !decoded.mid(at + 3).isEmpty())
            host = decoded.mid(at + 3);
    } catch (...) {
        // an undecodable host stays as typed
    }
    // Tested again because decoding may have changed the host.
    if (host.isEmpty() || host == QLatin1String("localhost"))
        return {};
    return parts.Protocol + QStringLiteral("://") + host + parts.NonDefaultPortSuffix();
}

// While a scan runs the neutral text is returned whatever the node. Levels other than 0 and 1 get
// the name and value form, where a failure's cause takes the place of the value.
QString ComplexDetailsText(const ComplexResultNode *node, bool scanRunning)
{
    if (!node || scanRunning)
        return str::fc_details_none;
    const QString hint = QLatin1Char('[') + str::fc_details_hint.Text() + QLatin1Char(']');
    const auto quoted = [](const QString &s) { return QLatin1Char('"') + s + QLatin1Char('"'); };
    switch (node->level) {
    case 0:
        return QStringLiteral("URL: ") + quoted(node->name) + QLatin1Char('\n') + hint;
    case 1:
        return str::fc_details_section.Text() + QStringLiteral(": ") + quoted(node->name) + QLatin1Char('\n') + hint;
    default:
        return str::fc_details_name.Text() + QStringLiteral(": ") + quoted(node->name) + QLatin1Char('\n') +
               QLatin1Char('[') + str::fc_details_value.Text() + QStringLiteral("]\n") +
               (node->failure.isEmpty() ? node->value : str::fc_value_failed.Text() + QStringLiteral(": ") + node->failure);
    }
}

// Both the node and its neighbour must be items, which keeps an item inside its section. In S, a,
// b, T, c node b cannot move down, because T is a header.
bool CanMoveParamNode(const QList<ComplexTreeNode> &tree, qsizetype index, bool up)
{
    if (index < 0 || index >= tree.size() || !tree[index].item)
        return false;
    const qsizetype other = up ? index - 1 : index + 1;
    return other >= 0 && other < tree.size() && tree[other].item;
}

qsizetype MoveParamNode(QList<ComplexTreeNode> &tree, qsizetype index, bool up, bool renumber,
                        QList<TComplexCheckItem *> *renumbered)
{
    if (!CanMoveParamNode(tree, index, up))
        return -1;
    const qsizetype to = up ? index - 1 : index + 1;
    tree.swapItemsAt(index, to);
    if (renumber) {
        // Walks back to the section's first item and numbers from 0. Moving b up in S, a, b gives
        // S, b, a with b at 0 and a at 1. The whole section is reported as renumbered, not just
        // the swapped pair; saving is left to the caller.
        qsizetype first = to;
        while (first > 0 && tree[first - 1].item)
            --first;
        int32_t position = 0;
        for (qsizetype k = first; k < tree.size() && tree[k].item; ++k) {
            tree[k].item->FPosition = position++;
            if (renumbered)
                renumbered->append(tree[k].item);
        }
    }
    return to;
}

void RemoveParamNodes(QList<ComplexTreeNode> &tree, const QList<TComplexCheckItem *> &items)
{
    tree.removeIf([&](const ComplexTreeNode &n) { return n.item && items.contains(n.item); });
    // Drops headers left with no item after them. Going backwards keeps the unvisited positions
    // valid and lets k + 1 be judged after its own removal.
    for (qsizetype k = tree.size() - 1; k >= 0; --k)
        if (!tree[k].item && (k + 1 >= tree.size() || !tree[k + 1].item))
            tree.removeAt(k);
}

ComplexParamMenuState ParamMenuState(const ComplexParamMenuInput &in)
{
    ComplexParamMenuState s;
    const bool ready = in.loadState == 2;
    const bool single = in.selected == 1 && in.focusedIsItem;
    s.up = single && in.canDrag && in.aboveIsItem;
    s.down = single && in.canDrag && in.belowIsItem;
    s.selectAll = s.ticks = s.rebuild = ready && in.hasNodes;
    // Unlike the entries around them, these accept several selected nodes and do not wait for the
    // load to finish.
    s.font = s.remove = in.focusedIsItem && in.selected > 0;
    s.newParam = ready;
    s.edit = ready && single;
    return s;
}

bool GetDeleteMenuEnabled(bool focused, bool running, bool nonSiteSelected)
{
    return focused && !running && !nonSiteSelected;
}

ComplexResultsMenuState ResultsMenuState(const ComplexResultsMenuInput &in)
{
    ComplexResultsMenuState s;
    // Without focus or during a scan the state is returned as constructed.
    if (!in.focused || in.running)
        return s;
    s.copy = in.selected == 1 && in.hasValue;
    s.copyLink = s.open = in.selected == 1 && in.hasLink;
    s.remove = !in.nonSiteSelected;
    return s;
}

ComplexParamDialogState ParamDialogState(const ComplexParamDialogInput &in)
{
    ComplexParamDialogState s;
    s.scriptEnabled = in.operation == 1;
    s.cacheFieldsEnabled = s.scriptEnabled && in.cacheTicked;
    s.scriptSet = in.scriptSet;
    s.ok = !in.name.trimmed().isEmpty() && !in.section.trimmed().isEmpty() && in.operation != 0;
    // The cache fields count only while enabled, so leftover text in a disabled field does not
    // block OK. Days must be a whole number above zero: "7" passes, "0" and "7d" do not.
    if (s.cacheFieldsEnabled) {
        // The identifier is the text's MD5: an empty text would give every such item the same option.
        bool number = false;
        const int days = in.days.trimmed().toInt(&number);
        s.ok = s.ok && !in.cacheText.isEmpty() && number && days > 0;
    }
    if (s.scriptEnabled)
        s.ok = s.ok && in.scriptSet;
    return s;
}

// Upper case matters, since ReleaseCacheOption compares identifiers exactly.
QString ComplexCacheIdentifier(const QString &text)
{
    return MD5(text).toUpper();
}

// Items with the same cache text share one option, so it is deleted only if no item other than the
// excepted one still refers to it. An empty identifier means there is nothing to release.
void ReleaseCacheOption(TCashClass *cache, const TComplexCheckItems &items, const TComplexCheckItem *except,
                        const QString &identifier)
{
    if (!cache || identifier.isEmpty())
        return;
    for (int32_t i = 0; i < items.GetCount(); ++i) {
        const TComplexCheckItem *item = items.GetComplexItem(i);
        if (item != except && item->FCash == identifier)
            return;
    }
    (void)cache->DeleteOptionUser(identifier);
}

} // namespace qx
