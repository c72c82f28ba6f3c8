/*
 * Defines the report texts with their built-in Russian wording, under the names other code uses.
 */
#include "ReportStrings.h"

namespace qx::str {
QX_PROGRAM_STRING(rep_sorting, u"Сортировка проверок..");
QX_PROGRAM_STRING(rep_connecting, u"Соединение с Excel..");
QX_PROGRAM_STRING(rep_generating, u"Генерация отчета [%s]");
QX_PROGRAM_STRING(rep_saving, u"Сохранение документа..");
QX_PROGRAM_STRING(rep_no_data, u"Нет данных для создания отчета");
QX_PROGRAM_STRING(rep_save_error, u"Ошибка сохранения документа");
QX_PROGRAM_STRING(rep_header, u"Отчет анализа данных");
QX_PROGRAM_STRING(rep_generated, u"Сгенерирован");
// The spaces at the ends here and in the range texts separate them from the name or date joined
// on.
QX_PROGRAM_STRING(rep_title, u"Отчет по ");
QX_PROGRAM_STRING(rep_range_from, u"с ");
QX_PROGRAM_STRING(rep_range_to, u" по ");
QX_PROGRAM_STRING(rep_date, u"Дата");
QX_PROGRAM_STRING(rep_notice, u"Отчет создан программой ");
// The first %s takes the date, the second the difference; rewording must keep that order.
QX_PROGRAM_STRING(rep_note_up, u"++ С даты [%s] значение увеличилось на [%s] пунктов.");
QX_PROGRAM_STRING(rep_note_down, u"-- С даты [%s] значение уменьшилось на [%s] пунктов.");
QX_PROGRAM_STRING(rep_file_title, u"Файл отчета");
} // namespace qx::str
