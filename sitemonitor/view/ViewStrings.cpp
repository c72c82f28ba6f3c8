/*
 * Defines the Russian default texts behind the names declared in ViewStrings.h, one definition for
 * each. Some are whole messages, others fragments with their own spaces at the ends. The %1 and %2
 * marks are places for values in the manner of QString::arg, so a reworded or translated text has
 * to keep them.
 */
#include "ViewStrings.h"

namespace qx::str {
QX_PROGRAM_STRING(fm_yes, u"Да");
QX_PROGRAM_STRING(fm_no, u"Нет");
// The spaces at both ends belong to the text: they set it off from what is joined before and
// after.
QX_PROGRAM_STRING(fm_hidden_line, u" - Значение : ");
QX_PROGRAM_STRING(fm_hidden_head, u"Некоторые колонки значений скрыты!");
QX_PROGRAM_STRING(fm_hidden_menu, u"Правка->Отображать колонки параметров");
QX_PROGRAM_STRING(fm_hidden_use, u"Используйте меню ");
// The doubled backslash is a single one in the displayed text, as in the other strings here that
// have it.
QX_PROGRAM_STRING(fm_hidden_list, u"для отображения\\скрытия колонок списка значений.");
QX_PROGRAM_STRING(fm_hidden_values, u"Скрытые значения:");
QX_PROGRAM_STRING(fm_hidden_title, u"Некоторые значения скрыты");
// The trailing space separates the prefix from the host that follows it in the note balloon's
// title.
QX_PROGRAM_STRING(fm_note_hint, u"Hint: ");
QX_PROGRAM_STRING(fm_updates_hint, u"История апдейтов поисковиков Online");
QX_PROGRAM_STRING(fm_cmd_no_work, u"Список сайтов или список параметров сайта равен 0! Нет данных для анализа..");
QX_PROGRAM_STRING(fm_cmd_no_sites, u"Список сайтов пуст! Нет данных для выполнения операции..");
QX_PROGRAM_STRING(fm_cmd_delete_site, u"Вы действительно хотите удалить сайт [%1]?");
// %1 stands for the number and %2 for the list of sites, unlike the question for a single site,
// whose %1 is the site itself.
QX_PROGRAM_STRING(fm_cmd_delete_sites, u"Вы действительно хотите удалить выделенные сайты (%1): [%2]?");
// Adjacent literals join into one string, so no commas may come between them. The text tells the
// user what packing does: repeated checks within a day are deleted, the largest data of that day
// stay, and the history is fully reloaded. Change it together with that behaviour.
QX_PROGRAM_STRING(fm_cmd_pack_ask, u"Вы действительно хотите выполнить оптимизацию истории проверок выбранного\\выбранных сайтов?\n"
                                   u"При выполнении будут удалены все повторные проверки, выполненные чаще 1 раза в сутки, останутся наибольшие данные, полученные в один и тот же день.\n"
                                   u"По окончании оптимизации будет выполнена полная перезагрузка истории сайта. В случае, если история сайта еще не была загружена - будет выполнена полная загрузка истории.\n\n"
                                   u"Продолжить?");
QX_PROGRAM_STRING(fm_site_host_only, u"Укажите только хост сайта.");
QX_PROGRAM_STRING(fm_site_exists, u"Сайт [%1] уже находится в списке сайтов!");
QX_PROGRAM_STRING(fm_site_checking, u"Проверка доступности сайта");
// %1 is the site and %2 the details, which start on a line of their own.
QX_PROGRAM_STRING(fm_site_failed, u"Ошибка обращения к сайту %1\n%2");
QX_PROGRAM_STRING(fm_col_script_set, u"Скрипт установлен!");
QX_PROGRAM_STRING(fm_col_script_unset, u"Скрипт не установлен!");
QX_PROGRAM_STRING(fm_col_script_change, u"Изменить код скрипта");
QX_PROGRAM_STRING(fm_col_script_put, u"Установить код скрипта");
QX_PROGRAM_STRING(fm_col_title_taken, u"Секция [%1] уже существует! Выберите другое название..");
// Warns that a new data type deletes the column's history gathered under the earlier type.
QX_PROGRAM_STRING(fm_col_type_changed, u"Тип получения данных отличается от ранее установленного!При указании нового типа данных для колонки показателей вся история прошлых проверок по указанному ранее типу будет удалена!\n"
                                       u"Продолжить?");
QX_PROGRAM_STRING(fm_col_caption_change, u"Изменить показатель");
QX_PROGRAM_STRING(fm_col_delete_ask, u"Вы действительно хотите удалить показатель [%1] всех сайтов?\nПродолжить?");
QX_PROGRAM_STRING(fm_note_unreadable, u"Не удалось прочитать файл %1:\n%2");
QX_PROGRAM_STRING(fm_note_delete_ask, u"Вы действительно хотите удалить примечания выделенных сайтов? Продолжить?");
// Promises that the sites of the deleted section stay, which the deletion has to honour.
QX_PROGRAM_STRING(fm_section_delete_ask, u"Вы действительно хотите удалить секцию [%1]? Сайты, находящиеся в данной секции удалены не будут.\nПродолжить?");
QX_PROGRAM_STRING(fm_report_no_excel, u"Excel не установлен");
} // namespace qx::str
