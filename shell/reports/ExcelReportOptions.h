#pragma once
// The choices of the report options dialog, kept in projects/list/xlreportwnd.ini (section "h"),
// and how they reach a report.
#include <QDate>
#include <QString>
#include <cstdint>

class TMemIniFile;
class TReportCreater;

namespace qx {

struct ExcelReportOptions {
    bool rememberAsDefault = true; // "default"
    bool showDeviations = true;    // "shdevid"
    bool insertNotes = true;       // "insnotes"
    bool useDates = false;         // "usedates"
    bool fromChecked = true;       // "df1"
    QDate fromDate;                // "df1dd" (today)
    bool toChecked = true;         // "df2"
    QDate toDate;                  // "df2dd" (today)
    bool openOnComplete = true;    // "openoncomplite"
    int32_t valueColor = 0;        // "valcolor"
    int32_t upColor = 0x8000;      // "valcolorplus"
    int32_t downColor = 255;       // "valcolorminus"
    int sortType = 0;              // "valshorttype": 0 newest first, 1 oldest first

    ExcelReportOptions();

    // Reads section "h"; missing keys keep the defaults; a date that is not "dd.MM.yyyy" means today.
    void Load(const TMemIniFile &ini);
    // After OK (`accepted`): "default", and, only when it is checked, every other key. Nothing otherwise.
    void Save(TMemIniFile &ini, bool accepted) const;

    // The report's options: deviations, notes (TExcelReportCreater only), open after save, sort order,
    // and the date range when useDates is on (an unchecked bound stays open; "to" covers its whole day).
    void ApplyTo(TReportCreater &report) const;
};

// The file of the options (in the data folder).
QString ExcelReportOptionsFile();
// The dialog's section for its placement.
inline constexpr const char *kExcelReportPlacementSection = "ExcelReportFWND";

// The chosen report file name with ".xlsx" appended unless it already ends so (in any case).
QString ReportFileWithExtension(const QString &fileName);

} // namespace qx
