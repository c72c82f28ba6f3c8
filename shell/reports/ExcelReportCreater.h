#pragma once
// The report as an .xlsx workbook: one sheet per object in the order the objects came, one row per date,
// each value with its raised, coloured deviation from the previous value and an optional note, and a
// closing notice row. The workbook is written beside the target and replaces it only when complete,
// so a failed or stopped run leaves the old file as it was and no stray file.
#include "foundation/core/ProgramVersion.h"
#include "shell/reports/ReportCreater.h"

#include <QDate>
#include <QDateTime>

class TExcelReportCreater : public TReportCreater {
public:
    TExcelReportCreater();

    // Builds and saves the workbook. Raises qx::ReportError with the message to show on failure;
    // returns normally when done or when the status callback stopped it. After a save with the
    // open-after-save flag the file is opened from the main thread (shell/reports/DocumentOpener.h).
    void GenerateReport(const QString &fileName);
    // "name (i of n)" while sheet i of n is made.
    QString GetNameReportU() const;

    QString FProductText = qx::ProgramNameVersion();
    // The maker's site, shown after the product in the page header and the notice row (none when empty).
    QString FMakerSite;
    bool FNotes = true;

    // Header texts are limited to this many characters by spreadsheets.
    static constexpr int kMaxHeader = 255;
    // The centre page header of a sheet made at `now` ("&" escaped, within kMaxHeader characters).
    QString PageHeader(const QDateTime &now) const;
    // The text of the notice row below the table.
    QString NoticeText(const QDate &today) const;

private:
    QString m_currentName;
    int m_currentIndex = 0;
};
