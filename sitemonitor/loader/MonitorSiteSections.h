#pragma once
// The monitor's site sections as its loader and sites see them: the shell's section list (the tabs of
// the monitor window) with its counters. The list is the caller's and outlives this object.
#include "FullParamsMonitorLoader.h"

class TSiteSectionElements;

namespace qx {

class MonitorSiteSections final : public MonitorSections {
public:
    explicit MonitorSiteSections(TSiteSectionElements &sections) : m_sections(sections) {}

    void LoadList() override;
    void IncSectionCount(const QString &name, bool allSites) override;
    void DecSectionCount(const QString &name, bool allSites) override;

    TSiteSectionElements &Sections() const { return m_sections; }

private:
    TSiteSectionElements &m_sections;
};

} // namespace qx
