#include "PositionCommandState.h"

#include <algorithm>

namespace qx {

int PositionSelectedCount(const PositionCommandInput &in, bool sites)
{
    return int(std::count_if(in.rows.begin(), in.rows.end(), [&](const PositionCommandRow &r) {
        return r.site == sites && r.visible && r.selected;
    }));
}

int PositionCountInSection(const PositionCommandInput &in, bool sites)
{
    return int(std::count_if(in.rows.begin(), in.rows.end(),
                             [&](const PositionCommandRow &r) { return r.site == sites && r.visible; }));
}

QHash<QString, bool> PositionCommandStates(const PositionCommandInput &in)
{
    const int selected = int(std::count_if(in.rows.begin(), in.rows.end(),
                                           [](const PositionCommandRow &r) { return r.selected; }));
    const PositionCommandRow *focused =
        in.focused >= 0 && in.focused < int(in.rows.size()) ? &in.rows[size_t(in.focused)] : nullptr;
    const bool anySite = std::any_of(in.rows.begin(), in.rows.end(), [](const PositionCommandRow &r) { return r.site; });

    const bool addB = in.loaded;
    const bool url1 = focused && selected == 1;
    const bool n14 = url1 && focused->site;
    const bool n8 = url1;
    const bool n9 = PositionSelectedCount(in, false) > 0;
    const bool n11 = n9 || PositionSelectedCount(in, true) > 0;
    const bool n12 = selected == 1 && focused && !focused->site;
    const bool u1 = PositionCountInSection(in, false) > 0;
    const bool u4 = anySite;
    const bool history = n8;

    return {
        {QStringLiteral("AddB"), addB},         {QStringLiteral("URL1"), url1},
        {QStringLiteral("N14"), n14},           {QStringLiteral("DelB"), n14},
        {QStringLiteral("N8"), n8},             {QStringLiteral("AddQuery"), n8},
        {QStringLiteral("N9"), n9},             {QStringLiteral("DelQuery"), n9},
        {QStringLiteral("N11"), n11},           {QStringLiteral("N12"), n12},
        {QStringLiteral("ProxyListB"), addB},   {QStringLiteral("N13"), addB},
        {QStringLiteral("N3"), addB},           {QStringLiteral("U1"), u1},
        {QStringLiteral("N24"), u1},            {QStringLiteral("U2"), n11},
        {QStringLiteral("UpdateSel"), n11},     {QStringLiteral("N23"), n11},
        {QStringLiteral("U3"), u4},             {QStringLiteral("N22"), u4},
        {QStringLiteral("U4"), u4},             {QStringLiteral("UpdateOpt"), u4},
        {QStringLiteral("HistoryB"), history},  {QStringLiteral("N20"), history},
        {QStringLiteral("HistoryBQ"), history}, {QStringLiteral("N21"), history},
        {QStringLiteral("GraphURL"), history},  {QStringLiteral("N27"), history},
        {QStringLiteral("N29"), n14},
    };
}

} // namespace qx
