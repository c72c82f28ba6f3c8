/*
 * Loads the passive run's options from the ini file and writes back the day of a complete run.
 * Both calls open the file anew, so nothing but its name is kept between them and a change made by
 * the companion program in the meantime is not overwritten from an old copy.
 */
#include "PassiveOptions.h"

#include "foundation/core/DataFolder.h"
#include "foundation/helpers/TextFormats.h"
#include "foundation/ini/IniFile.h"

#include <QFileInfo>

namespace qx {

namespace {
const QString kMain = QStringLiteral("Monitor");
const QString kChecks = QStringLiteral("Monitor\\chMprt");
const QString kLastRun = QStringLiteral("LActionData");
} // namespace

MonitorIniStore::MonitorIniStore(QString fileName)
    : m_fileName(fileName.isEmpty() ? DataPath(QStringLiteral("monitor.ini")) : std::move(fileName))
{
}

PassiveOptions MonitorIniStore::Read()
{
    PassiveOptions o;
    TMemIniFile ini(m_fileName);
    // The defaults returned here carry an invalid LActionData, which reads as no complete run yet.
    if (!ini.LoadError().isEmpty())
        return o;
    o.ShowTopMost = ini.ReadBool(kMain, QStringLiteral("ShowTopMost"), o.ShowTopMost);
    o.AutoExitOnContinue = ini.ReadBool(kMain, QStringLiteral("AutoExitOnContinue"), o.AutoExitOnContinue);
    o.Enabled = ini.ReadBool(kChecks, QStringLiteral("Enabled"), o.Enabled);
    o.UseAllUrlList = ini.ReadBool(kChecks, QStringLiteral("UseAllUrlList"), o.UseAllUrlList);
    o.UseAllParamsList = ini.ReadBool(kChecks, QStringLiteral("UseAllParamsList"), o.UseAllParamsList);
    o.LActionData = StrToDate(ini.ReadString(kMain, kLastRun, QString()).trimmed());
    return o;
}

bool MonitorIniStore::WriteLastRun(const QDate &day, QString *error)
{
    TMemIniFile ini(m_fileName);
    // Going on after a failed load would replace an existing file with one that lacks its other
    // keys. A missing file has no keys to lose, so it passes on to the write.
    if (!ini.LoadError().isEmpty() && QFileInfo::exists(m_fileName)) {
        if (error)
            *error = ini.LoadError();
        return false;
    }
    ini.WriteString(kMain, kLastRun, DateToStr(day));
    return ini.UpdateFile(error);
}

} // namespace qx
