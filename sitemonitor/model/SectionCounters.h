#pragma once
// What a monitored site needs of the site sections: their site counters. The sections object of the
// window implements it; a site adds and removes itself by section name, or in the all-sites counter.
#include <QString>

namespace qx {

class SiteSectionCounters {
public:
    virtual ~SiteSectionCounters() = default;
    // allSites: the counter of the "all sites" section (the name is then not used).
    virtual void IncSectionCount(const QString &name, bool allSites) = 0;
    virtual void DecSectionCount(const QString &name, bool allSites) = 0;
};

} // namespace qx
