#pragma once
// The service type codes: what kind of service a tabbed window of the main window holds. The service
// menu groups and the sitemap announcer's engine dialog ask for the active window's code.
namespace qx {

enum ServiceType : int {
    kServiceNone = 0,
    kServiceSiteMapPoster = 1,   // TSiteMapPosterForm
    kServiceFullSeoAnaliz = 2,   // TFullSeoAnalizForm
    kServiceContentAnaliz = 3,   // TContentAnalizForm
    kServiceFindConcurent = 4,   // TFindConcurentForm
    kServiceKeyWordsGen = 5,     // TKeyWordsGeneratorFromTextForm
    kServiceQuickStart = 6,      // TQuickStartForm
    kServiceParamsMonitor = 7,   // TMonitorFullAnalizURLForm
    kServicePositionMonitor = 8, // TPositionMonitorForm
    kServiceMassCheck = 9,       // TMassCheckParamsForm
    kServiceSynonimizer = 10,    // TSynonimizerTextForm
    kServiceSiteMap = 11,        // TSiteMapFormNew
};
inline constexpr int kServiceTypeCount = 12; // codes 0 .. 11

inline bool IsServiceType(int code) { return code > kServiceNone && code < kServiceTypeCount; }

} // namespace qx
