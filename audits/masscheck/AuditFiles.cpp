/*
 * Helpers the audits share for saving an ini file, walking its sections and reading whole numbers
 * from text. FlushIni touches the disk only after a change, and ReadListSections uses PercentOf to
 * report how far it has come.
 */
#include "AuditFiles.h"

#include "MassCheckColumns.h"
#include "foundation/ini/IniFile.h"

#include <cmath>

namespace qx {

bool FlushIni(TIniFile &ini, QString *error)
{
    QString why;
    if (!ini.Modified() || ini.UpdateFile(&why))
        return true;
    if (error)
        *error = why;
    return false;
}

int PercentOf(int64_t position, int64_t total)
{
    // 2 of 3 gives 67. Multiplying as double keeps a large position from overflowing int64_t.
    return total > 0 ? int(std::llround(double(position) * 100.0 / double(total))) : 0;
}

bool ReadListSections(TIniFile &ini, const MassCheckLoadSteps &steps, const QString &status,
                      const std::function<void(const QString &id)> &take)
{
    const QStringList sections = ini.ReadSections();
    bool marker = false;
    for (qsizetype i = 0; i < sections.size(); ++i) {
        // Asked before each section, so a marker that stands after the stopping point is not
        // reported.
        if (steps.stopped && steps.stopped())
            break;
        if (steps.status)
            steps.status(status, PercentOf(i + 1, sections.size()));
        const QString &id = sections[i];
        if (id.compare(QLatin1String(kMassCheckMarker), Qt::CaseInsensitive) == 0)
            marker = true;
        else if (!id.isEmpty())
            take(id);
    }
    return marker;
}

int TimeOutMs(const QString &text)
{
    bool ok = false;
    const qlonglong value = text.trimmed().toLongLong(&ok);
    // "2147483648" no longer fits an int and gives 0, like "-5" or "abc".
    return ok && value > 0 && value <= INT32_MAX ? int(value) : 0;
}

} // namespace qx
