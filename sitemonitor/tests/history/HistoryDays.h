// History dates the history tests share: day 1 is 1 January 2024.
#pragma once

#include <QDate>
#include <QString>

inline QString Day(int d) { return QDate(2024, 1, 1).addDays(d - 1).toString("dd.MM.yyyy"); }
