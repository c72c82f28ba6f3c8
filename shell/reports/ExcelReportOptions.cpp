/*
 * Keeps the report dialog's choices in one ini section and hands them to a report. Load and Save
 * use the same keys and date format, so a change in one needs the same change in the other.
 * ApplyTo turns the chosen days into the report's numeric date bounds.
 */
#include "ExcelReportOptions.h"

#include "foundation/core/DataFolder.h"
#include "foundation/ini/IniFile.h"
#include "shell/reports/ExcelReportCreater.h"
#include "shell/reports/ReportDates.h"

namespace qx {

namespace {

const QString kSection = QStringLiteral("h");
const QString kDateFormat = QStringLiteral("dd.MM.yyyy");

QDate readDate(const TMemIniFile &ini, const QString &key)
{
    // A missing key reads as an empty string, which is no valid date, so it gives today just as a
    // malformed one does.
    const QDate date = QDate::fromString(ini.ReadString(kSection, key, QString()).trimmed(), kDateFormat);
    return date.isValid() ? date : QDate::currentDate();
}

} // namespace

ExcelReportOptions::ExcelReportOptions()
    : fromDate(QDate::currentDate()), toDate(QDate::currentDate())
{
}

void ExcelReportOptions::Load(const TMemIniFile &ini)
{
    // A fresh object supplies the defaults, so loading into an object already in use does not keep
    // its old values for missing keys.
    const ExcelReportOptions d;
    rememberAsDefault = ini.ReadBool(kSection, QStringLiteral("default"), d.rememberAsDefault);
    showDeviations = ini.ReadBool(kSection, QStringLiteral("shdevid"), d.showDeviations);
    insertNotes = ini.ReadBool(kSection, QStringLiteral("insnotes"), d.insertNotes);
    useDates = ini.ReadBool(kSection, QStringLiteral("usedates"), d.useDates);
    fromChecked = ini.ReadBool(kSection, QStringLiteral("df1"), d.fromChecked);
    fromDate = readDate(ini, QStringLiteral("df1dd"));
    toChecked = ini.ReadBool(kSection, QStringLiteral("df2"), d.toChecked);
    toDate = readDate(ini, QStringLiteral("df2dd"));
    openOnComplete = ini.ReadBool(kSection, QStringLiteral("openoncomplite"), d.openOnComplete);
    valueColor = ini.ReadInteger(kSection, QStringLiteral("valcolor"), d.valueColor);
    upColor = ini.ReadInteger(kSection, QStringLiteral("valcolorplus"), d.upColor);
    downColor = ini.ReadInteger(kSection, QStringLiteral("valcolorminus"), d.downColor);
    sortType = ini.ReadInteger(kSection, QStringLiteral("valshorttype"), d.sortType);
    // Any other number, such as 5 from an edited file, falls back to 0.
    if (sortType != 0 && sortType != 1)
        sortType = 0;
}

void ExcelReportOptions::Save(TMemIniFile &ini, bool accepted) const
{
    if (!accepted)
        return;
    ini.WriteBool(kSection, QStringLiteral("default"), rememberAsDefault);
    // With the box cleared only "default" is written. The other keys keep what an earlier save put
    // there, and a later Load still reads them.
    if (!rememberAsDefault)
        return;
    ini.WriteBool(kSection, QStringLiteral("shdevid"), showDeviations);
    ini.WriteBool(kSection, QStringLiteral("insnotes"), insertNotes);
    ini.WriteBool(kSection, QStringLiteral("usedates"), useDates);
    ini.WriteBool(kSection, QStringLiteral("df1"), fromChecked);
    ini.WriteString(kSection, QStringLiteral("df1dd"), fromDate.toString(kDateFormat));
    ini.WriteBool(kSection, QStringLiteral("df2"), toChecked);
    ini.WriteString(kSection, QStringLiteral("df2dd"), toDate.toString(kDateFormat));
    ini.WriteBool(kSection, QStringLiteral("openoncomplite"), openOnComplete);
    ini.WriteInteger(kSection, QStringLiteral("valcolor"), valueColor);
    ini.WriteInteger(kSection, QStringLiteral("valcolorplus"), upColor);
    ini.WriteInteger(kSection, QStringLiteral("valcolorminus"), downColor);
    ini.WriteInteger(kSection, QStringLiteral("valshorttype"), sortType);
}

void ExcelReportOptions::ApplyTo(TReportCreater &report) const
{
    report.FShowDeviations = showDeviations;
    report.FOpenAfterSave = openOnComplete;
    report.FSortOrder = sortType;
    // -1.0 leaves a bound open. Report dates count in days, and a day has 86400000 milliseconds,
    // so the upper bound is the last millisecond of the chosen day: day 100 gives 101 minus one
    // millisecond, and a value from 18:00 on day 100 is still included.
    report.FDateFrom = useDates && fromChecked ? QDateToReportDate(fromDate) : -1.0;
    // Values carry a time of day; the last day counts whole.
    report.FDateTo = useDates && toChecked ? QDateToReportDate(toDate.addDays(1)) - 1.0 / 86400000.0 : -1.0;
    // Notes exist only in the workbook report; any other kind of report just skips them.
    if (auto *excel = dynamic_cast<TExcelReportCreater *>(&report))
        excel->FNotes = insertNotes;
}

QString ExcelReportOptionsFile()
{
    return DataPath(QStringLiteral("projects/list/xlreportwnd.ini"));
}

QString ReportFileWithExtension(const QString &fileName)
{
    // "a.XLSX" stays as it is, while "a.xls" becomes "a.xls.xlsx".
    return fileName.endsWith(QStringLiteral(".xlsx"), Qt::CaseInsensitive) ? fileName
                                                                            : fileName + QStringLiteral(".xlsx");
}

} // namespace qx
