/*
 * Forwards list loading and section counter changes to the shell's section list, keeping no
 * counters or other state of its own.
 */
#include "MonitorSiteSections.h"

#include "shell/sections/SiteSections.h"

namespace qx {

void MonitorSiteSections::LoadList()
{
    m_sections.LoadList();
}

void MonitorSiteSections::IncSectionCount(const QString &name, bool allSites)
{
    m_sections.IncSectionCount(name, allSites);
}

void MonitorSiteSections::DecSectionCount(const QString &name, bool allSites)
{
    m_sections.DecSectionCount(name, allSites);
}

} // namespace qx
