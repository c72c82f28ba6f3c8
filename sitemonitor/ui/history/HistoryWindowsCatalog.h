#pragma once
// The site monitor's history windows (and the chart settings dialog they open) for the walk over every
// window.
namespace qx {
void RegisterMonitorHistoryWindowsInCatalog();
} // namespace qx
