/*
 * Derives scan progress from the counters of found and processed links: 1 processed of 3 found
 * gives 33.33..., rounded to 33 or shown as "33.33 %".
 */
#include "SiteMapNewStaticInfo.h"

#include "foundation/core/DelphiNumbers.h"

double TSiteMapNewStaticInfo::PersentPosition()
{
    if (LinksFound.load() <= 0)
        LinksFound = 1;
    return double(LinksProcessed.load()) * 100.0 / double(LinksFound.load());
}

int64_t TSiteMapNewStaticInfo::PersentPositionRound()
{
    return qx::RoundHalfEven(PersentPosition());
}

QString TSiteMapNewStaticInfo::PersentPositionString()
{
    return QString::number(PersentPosition(), 'f', 2) + QStringLiteral(" %");
}
