#include "CompetitorMenuState.h"

namespace qx {

QHash<QString, bool> CompetitorMenuStates(const CompetitorMenuInput &in)
{
    const bool oneEngine = in.focused == CompetitorRowKind::Engine && in.selectedCount == 1;
    const bool engineIdle = oneEngine && in.idle;
    const bool onlyResults = in.idle && in.selection == CompetitorSelection::OnlyResults;
    QHash<QString, bool> s;
    s.insert(QStringLiteral("N1"), in.idle);
    s.insert(QStringLiteral("N16"), engineIdle);
    s.insert(QStringLiteral("N33"), true);
    s.insert(QStringLiteral("N4"), engineIdle);
    s.insert(QStringLiteral("N18"), engineIdle);
    s.insert(QStringLiteral("N19"), engineIdle && !in.queryLinkEmpty);
    s.insert(QStringLiteral("N20"), engineIdle && !in.queryLinkEmpty);
    // Deleting takes every selected engine at once.
    s.insert(QStringLiteral("N15"), engineIdle || (in.idle && in.selection == CompetitorSelection::OnlyEngines));
    s.insert(QStringLiteral("N22"), in.idle);
    s.insert(QStringLiteral("N23"), in.idle);
    s.insert(QStringLiteral("N25"), engineIdle && in.engineAbove);
    s.insert(QStringLiteral("N26"), engineIdle && in.engineBelow);
    s.insert(QStringLiteral("N28"), onlyResults);
    s.insert(QStringLiteral("N29"), onlyResults);
    s.insert(QStringLiteral("N31"), in.idle);
    s.insert(QStringLiteral("N32"), in.idle && in.selection == CompetitorSelection::OnlyEngines);
    s.insert(QStringLiteral("N34"), true);
    s.insert(QStringLiteral("N13"), engineIdle);
    return s;
}

} // namespace qx
