#pragma once
// Real readers for the tests: Debian's python3-openpyxl reads workbooks back (data/read_xlsx.py) and
// LibreOffice converts workbooks and documents headless. A missing reader makes its tests skip.
#include "foundation/testsupport/Office.h"
#include "foundation/testsupport/QStringPrinter.h"
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <ostream>

namespace qx::test {

// Empty when the reader is there, else why not.
QString OpenpyxlMissing();
// The workbook as data/read_xlsx.py prints it; a failure is an empty object with the reason in `error`.
QJsonObject ReadWorkbook(const QString &path, QString *error);
// The sheet named `name` of a read workbook (empty when absent).
QJsonObject Sheet(const QJsonObject &book, const QString &name);
QStringList SheetNames(const QJsonObject &book);

} // namespace qx::test

// Readable failures.
