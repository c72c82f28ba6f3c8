/*
 * Computes command availability from the grid's counts, the sites a command covers from its tag,
 * and a thread count from text. Nothing is kept between calls, so the results are only as fresh as
 * the counts passed in.
 */
#include "MonitorCommandStates.h"

namespace qx {

QHash<QString, bool> MonitorCommandStates(const MonitorGridCounts &c)
{
    const bool loaded = c.loaded;
    const bool some = c.selected > 0;
    const bool one = c.selected == 1;
    const bool rows = c.rows > 0;
    QHash<QString, bool> s;
    s.insert(QStringLiteral("AddB"), loaded);
    s.insert(QStringLiteral("UpdateB2"), some);
    s.insert(QStringLiteral("UpdateB"), loaded);
    for (const char *name : {"N8", "N18"})
        s.insert(QLatin1String(name), loaded && c.visible > 0);
    // Deleting takes every selected site.
    for (const char *name : {"N9", "N19", "N14", "DelB"})
        s.insert(QLatin1String(name), some);
    // The row count includes hidden rows, so these stay enabled when 10 rows exist and none is
    // visible.
    for (const char *name : {"N13", "N23", "N11", "N21"})
        s.insert(QLatin1String(name), rows);
    // Exactly one selected site: a selection of 2 turns these off again.
    for (const char *name : {"graphB", "HistoryB", "URL1"})
        s.insert(QLatin1String(name), one);
    for (const char *name : {"N15", "ToolButton5"})
        s.insert(QLatin1String(name), loaded);
    for (const char *name : {"N31", "N32", "N34"})
        s.insert(QLatin1String(name), loaded && some);
    return s;
}

MonitorTagSites UpdateSitesOfTag(int tag)
{
    switch (tag) {
    case -1: return {true, true, false};
    case -2: return {true, true, true};
    case -3: return {true, false, false};
    default: return {};
    }
}

MonitorTagSites HistorySitesOfTag(int tag)
{
    // A load tag and its pack tag share one case: -2 and -5 pick the same sites, and
    // HistoryTagLoadsOnly tells them apart.
    switch (tag) {
    case -1: case -4: return {true, true, false};
    case -2: case -5: return {true, true, true};
    case -3: case -6: return {true, false, false};
    default: return {};
    }
}

int MonitorThreadCount(const QString &text)
{
    constexpr int kDefaultThreads = 5;
    bool ok = false;
    const int count = text.trimmed().toInt(&ok);
    // " 8 " gives 8; "0" parses but fails the range test, and "abc", an empty text or an
    // overflowing number leaves ok false, so all of these give 5.
    return ok && count > 0 ? count : kDefaultThreads;
}

} // namespace qx
