#pragma once
// Small text formats shared by the services (and offered to user scripts under the same names).
#include <QDate>
#include <QString>
#include <cstdint>
#include <functional>

namespace qx {

// XML escaping, in this order: & ' " > <  (URLs written into sitemaps, XML files and requests).
QString GetEcranedURL(const QString &text);
// A date "Y-M-D" as "D.M.Y" (2024-03-15 gives 15.03.2024; a two-part 2024-03 gives 03.03.2024);
// a text without "-", or with an empty part, comes back unchanged.
QString GetWinFormatdate(const QString &text);
// "1.50 MB", "1.00 KB", "1023 Byte (s)" ("." as the decimal point; binary units): what is kept and what
// scripts get. What the user reads has the units of the program's language (qx::BytesToText,
// foundation/locale/CommonStrings.h).
QString BytesToStr(int64_t size);
// The same with other names of the units: bytes, KB, MB, GB.
QString BytesToStr(int64_t size, const QString &byte, const QString &kb, const QString &mb, const QString &gb);
// The current local date and time as "2024.3.5 7:4:9:12" (year.month.day hour:minute:second:ms, no
// leading zeros); record identifiers are the MD5 of it. Never the same text twice in one process:
// a call within the millisecond of the previous one gets the next millisecond.
QString GetNewDateIdentifier();

// The program's short date text, dd.MM.yyyy, the one form the monitors write into their files and
// history tables. StrToDate reads it back (a one-digit day or month too); an invalid QDate when the
// text is no such date.
QString DateToStr(const QDate &date);
QDate StrToDate(const QString &text);
// Today by the program's clock: the system's, or the one a test sets (an empty function restores it).
QDate Today();
void SetTodayForTests(std::function<QDate()> clock);

} // namespace qx
