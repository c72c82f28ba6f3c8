/*
 * Defines the Russian default texts that MassCheckStrings.h declares, one definition for each
 * declaration and in the same order. A new text needs an entry in both files. The %s and %d marks
 * are filled in where a text is used, so their kind and number have to stay in step with that
 * code.
 */
#include "MassCheckStrings.h"

namespace qx::str {
QX_PROGRAM_STRING(mc_col_url, u"URL сайта");
QX_PROGRAM_STRING(mc_col_yandex_cy, u"Яндекс ТиЦ");
QX_PROGRAM_STRING(mc_load_columns, u"Загрузка списка категорий..");
QX_PROGRAM_STRING(mc_load_defaults, u"Создание стандартных параметров показателей..");
// MassCheckRun::Prepare shows this for an empty row list and for an empty column list alike, so
// the wording has to cover both.
QX_PROGRAM_STRING(mc_empty_run, u"Список сайтов или список параметров сайта равен 0! Нет данных для анализа..");
QX_PROGRAM_STRING(mc_url_query, u"Обращение к URL %s");
QX_PROGRAM_STRING(mc_analysis, u"Анализ: [%s]");
QX_PROGRAM_STRING(mc_load_prepare, u"Подготовка к загрузке..");
QX_PROGRAM_STRING(mc_load_proxy, u"Загрузка списка прокси серверов..");
QX_PROGRAM_STRING(mc_load_updates, u"Получение апдейтов поисковиков..");
QX_PROGRAM_STRING(mc_load_done, u"Загрузка завершена");
QX_PROGRAM_STRING(mc_yes, u"Да");
QX_PROGRAM_STRING(mc_no, u"Нет");
QX_PROGRAM_STRING(mc_hidden_title, u"Некоторые значения скрыты");
// Rich text, so line breaks are <BR> tags. It ends with the heading of the hidden values, ready
// for mc_hidden_line entries to follow. The doubled backslash prints as one.
QX_PROGRAM_STRING(mc_hidden_head, u"<B>Некоторые колонки значений скрыты!</B><BR><BR>Используйте меню <U><FONT color=\"#0000FF\">Правка->Параметры сайтов</FONT></U><BR>для отображения\\скрытия колонок списка значений.<BR><BR><B>Скрытые значения:</B><BR>");
QX_PROGRAM_STRING(mc_hidden_line, u" - Значение : <FONT color=\"#40808\">%s</FONT><br>");
QX_PROGRAM_STRING(mc_updates_hint, u"История апдейтов поисковиков Online");
QX_PROGRAM_STRING(mc_reset_sort, u"Сбросить сортировку");
QX_PROGRAM_STRING(mc_open_title, u"Открыть файл");
// Qt's file dialog format: ";;" parts the filters and the brackets hold each one's pattern.
QX_PROGRAM_STRING(mc_open_filter, u"Текстовые файлы (*.txt);;Все файлы (*.*)");
QX_PROGRAM_STRING(mc_save_title, u"Сохранить как");
QX_PROGRAM_STRING(mc_overwrite, u"Файл %s существует! Файл будет перезаписан. Продолжить?");
// Takes a number, unlike the %s texts around it.
QX_PROGRAM_STRING(mc_delete_rows, u"Вы действительно хотите удалить [%d] страниц?");
QX_PROGRAM_STRING(mc_delete_all, u"Вы действительно хотите удалить все страницы?");
QX_PROGRAM_STRING(mc_delete_column, u"Вы действительно хотите удалить показатель [%s] всех сайтов?\r\nПродолжить?");
QX_PROGRAM_STRING(mc_new_column, u"Создание параметра");
QX_PROGRAM_STRING(mc_edit_column, u"Изменить показатель");
QX_PROGRAM_STRING(mc_column_exists, u"Секция [%s] уже существует! Выберите другое название..");
// Has no placeholder; \r\n puts the question on its own line.
QX_PROGRAM_STRING(mc_kind_changed, u"Тип получения данных отличается от ранее установленного! При указании нового типа данных для колонки показателей все данные, которые уже были проверены будут сброшены!\r\nПродолжить?");
} // namespace qx::str
