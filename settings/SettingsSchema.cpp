#include "SettingsSchema.h"

namespace qx {

namespace {

using K = SettingKind;

// What the readers of each whole-number setting can use: no request ends in under 100 ms; at least one
// thread, and no more than a run starts (the crawl at most 64, the mass check at most 1000, which the
// monitors' runs share; the proxy check at most 500); delays and time-outs not negative; a TCP port.
constexpr WholeRange RangeOf(SettingId id)
{
    constexpr WholeRange notNegative{0, kWholeMax};
    constexpr WholeRange runnerThreads{1, 1000};
    switch (id) {
    // From a tenth of a second to ten minutes.
    case SettingId::ConnectData_TimeOut: return {100, 600000};
    case SettingId::SMServNewLib_SM1: return {1, 64};
    case SettingId::FullSeoAnalizSiteComplex_SleepConnect: return notNegative;
    case SettingId::FullSeoAnalizMonitorParams_SleepConnect: return notNegative;
    case SettingId::FullSeoAnalizMonitorParams_ThreadsCount: return runnerThreads;
    case SettingId::PositionEnginesURLMonitor_IntervalSleep: return notNegative;
    case SettingId::PositionEnginesURLMonitor_ThreadsCount: return runnerThreads;
    case SettingId::ProxyCheckerServiceParam_TimeOut: return notNegative;
    case SettingId::ProxyCheckerServiceParam_PortQuery: return {0, 65535};
    case SettingId::ProxyCheckerServiceParam_ThreadsCount: return {1, 500};
    case SettingId::MassCheckParamsService_Sleep: return notNegative;
    case SettingId::MassCheckParamsService_ThreadsCount: return runnerThreads;
    // The synonymizer's counts: 0 turns each off.
    case SettingId::Synonimizer_minwordlen: return notNegative;
    case SettingId::Synonimizer_maxformsnormcount: return notNegative;
    case SettingId::Synonimizer_replaceinstep: return notNegative;
    case SettingId::Synonimizer_repltranslit: return notNegative;
    default: return {}; // not a whole number
    }
}

} // namespace

const QVector<SettingDef> &SettingsSchema()
{
    static const QVector<SettingDef> table = {
#define QX_SETTING(section, key, control, kind, defaultValue, caption)                                 \
    {#section, #key, control, K::kind, defaultValue, caption, RangeOf(SettingId::section##_##key)},
#include "settings/SettingsSchemaList.h"
#undef QX_SETTING
    };
    return table;
}

} // namespace qx
