#pragma once
// The texts of the report workbooks (sheets, notes, page header) and of their progress and failures,
// in the interface language.
#include "foundation/locale/ProgramString.h"

namespace qx::str {
extern TProgramString rep_sorting;       // "Сортировка проверок.."
extern TProgramString rep_connecting;    // "Соединение с Excel.."
extern TProgramString rep_generating;    // "Генерация отчета [%s]"
extern TProgramString rep_saving;        // "Сохранение документа.."
extern TProgramString rep_no_data;       // "Нет данных для создания отчета"
extern TProgramString rep_save_error;    // "Ошибка сохранения документа"
extern TProgramString rep_header;        // the page header: "Отчет анализа данных"
extern TProgramString rep_generated;     // ... "Сгенерирован" and the product
extern TProgramString rep_title;         // "Отчет по " before the object's name
extern TProgramString rep_range_from;    // "с " before the first date
extern TProgramString rep_range_to;      // " по " before the last date
extern TProgramString rep_date;          // the date column's heading
extern TProgramString rep_notice;        // "Отчет создан программой " before the product
extern TProgramString rep_note_up;       // a rise since the previous date: the date, the difference
extern TProgramString rep_note_down;     // a fall since the previous date: the date, the difference
extern TProgramString rep_file_title;    // the title of the dialog that names the report's file
} // namespace qx::str
