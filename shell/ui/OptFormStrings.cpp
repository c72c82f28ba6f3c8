/*
 * Defines the Russian texts of the settings window as shared objects that the window's code picks
 * by name, single strings and tables alike. The pages read them for their labels, links and
 * messages, so a text is changed here and not where it is used. Some hold %d or %s places, and the
 * code that formats them must supply as many arguments, in the same order and of the same kind. In
 * a Qt caption a single & marks the letter after it as the keyboard shortcut.
 */
#include "OptFormStrings.h"

namespace qx::str {

QX_PROGRAM_STRING(opt_caption, u"Настройки");
QX_PROGRAM_STRING(opt_cancel, u"&Отмена");
QX_PROGRAM_STRING(opt_ok, u"&OK");
// A caption's position is its page number, so entries can't be reordered or dropped alone: 7 is
// the script editor, whose templates form(7, ...) builds, and 11 is the proxy check that the
// checker's settings command opens.
QX_PROGRAM_STRING_TABLE(opt_pages, u"Общие настройки", u"Сервисы", u"Управление SiteMap", u"Соединение", u"Прокси",
                        u"Кэш сайта", u"Комплексный анализ показателей сайта", u"Редактор скриптов",
                        u"Переменные окружения", u"Мониторинг показателей сайта",
                        u"Мониторинг позиций сайта в поисковиках", u"Проверка прокси серверов",
                        u"Массовая проверка показателей", u"Синонимайзер", u"Запросы XML API");
// Runs parallel to opt_pages, 15 entries in the same page order; only 0, 5 and 14 are worded
// differently. A page added to one table needs its entry at the same index in the other.
QX_PROGRAM_STRING_TABLE(opt_tree, u"Общие", u"Сервисы", u"Управление SiteMap", u"Соединение", u"Прокси", u"Кэш",
                        u"Комплексный анализ показателей сайта", u"Редактор скриптов", u"Переменные окружения",
                        u"Мониторинг показателей сайта", u"Мониторинг позиций сайта в поисковиках",
                        u"Проверка прокси серверов", u"Массовая проверка показателей", u"Синонимайзер",
                        u"XML API поисковиков");
QX_PROGRAM_STRING(opt_servicesprompt, u"Выберите подраздел");
QX_PROGRAM_STRING(opt_needvalue, u"Укажите значение..");
// AddTemplate also shows this when an earlier new template still holds the trigger word
// select_word.
QX_PROGRAM_STRING(opt_duplicate, u"Элемент уже находится в списке");
QX_PROGRAM_STRING(opt_deleteproxies, u"Вы действительно хотите удалить [%d] серверов?");
// Both %s name the section, so the same name has to be passed twice.
QX_PROGRAM_STRING(opt_deletecash, u"Вы действительно хотите удалить секцию [%s] кэша?\r\n\r\nСекция кэша [%s] "
                                  u"будет удалена безвозвратно!\r\nПродолжить?");
QX_PROGRAM_STRING(opt_exportcaption, u"Экспорт прокси серверов");
QX_PROGRAM_STRING(opt_exportpasswords, u"Файл будет содержать пароли прокси серверов в открытом виде.");
// The first %s takes the proxy, the second the reason; both are strings, so swapping them would go
// unnoticed by the formatting.
QX_PROGRAM_STRING(opt_exportpassunreadable,
                  u"Список не экспортирован: сохранённый пароль прокси сервера [%s] не удаётся прочитать: %s");
QX_PROGRAM_STRING(opt_proxylist, u"&Управление списком прокси");
QX_PROGRAM_STRING(opt_usecash, u"&Использовать кэш параметров");
QX_PROGRAM_STRING(opt_add, u"Добавить");
QX_PROGRAM_STRING(opt_apply, u"Применить");
QX_PROGRAM_STRING(opt_tplsaved, u"Информация сохранена!");
QX_PROGRAM_STRING(opt_tplname, u"Укажите имя параметра");
QX_PROGRAM_STRING(opt_tplcaption, u"Укажите название");
QX_PROGRAM_STRING(opt_tplword, u"Слово под курсором");
QX_PROGRAM_STRING(opt_tplemptyline, u"+ Пустая строка");
QX_PROGRAM_STRING(opt_tplcursorat, u"Место позиции курсора указывается как:");
QX_PROGRAM_STRING(opt_tplsavefailed, u"Не удалось сохранить заготовки кода в файл %s");
QX_PROGRAM_STRING(opt_edit, u"Изменить");
QX_PROGRAM_STRING(opt_delete, u"Удалить");
QX_PROGRAM_STRING(opt_addmime, u"Добавить MIME-тип");
QX_PROGRAM_STRING(opt_mimetitle, u"MIME-типы HTML-документов");
QX_PROGRAM_STRING(opt_mimeany, u"Ни один тип не отмечен: принимаются документы любого типа.");
QX_PROGRAM_STRING(opt_checkall, u"Выбрать все");
QX_PROGRAM_STRING(opt_uncheckall, u"Снять все");
QX_PROGRAM_STRING(opt_addproxy, u"Добавить прокси сервер");
QX_PROGRAM_STRING(opt_saveas, u"Сохранить как");
QX_PROGRAM_STRING(opt_checkproxies, u"Проверить список серверов");
QX_PROGRAM_STRING(opt_editvariable, u"Изменить значение параметра");
QX_PROGRAM_STRING_TABLE(opt_proxycolumns, u"Хост", u"Порт", u"Имя пользователя", u"Пароль", u"Тип");
QX_PROGRAM_STRING_TABLE(opt_cashcolumns, u"Параметр", u"Срок хранения (дней)");
QX_PROGRAM_STRING_TABLE(opt_varcolumns, u"Параметр", u"Значение", u"Описание");
QX_PROGRAM_STRING(opt_varwarning, u"Неверное изменение параметров может ухудшить работу сервисов! \nБудьте "
                                  u"внимательны при редактировании параметров данного списка.");
QX_PROGRAM_STRING(opt_browsecaption, u"Выберите каталог для использования");
QX_PROGRAM_STRING(opt_cashdialog, u"Изменение параметра");
QX_PROGRAM_STRING(opt_cashgroup, u"Параметры опции кэша");
QX_PROGRAM_STRING(opt_cashuse, u"Использовать параметр кэша");
QX_PROGRAM_STRING(opt_cashdays, u"Период хранения секции кэша (в днях)");
QX_PROGRAM_STRING(opt_cashname, u"Описание кэша");
QX_PROGRAM_STRING(opt_vardialog, u"Изменение переменной");
QX_PROGRAM_STRING(opt_varvalue, u"Значение");
QX_PROGRAM_STRING(opt_vardescription, u"Описание переменной");
QX_PROGRAM_STRING(opt_morphnote, u"Морфологический анализ выполняется при помощи библиотеки phpMorphy");
// HTML text: the %s sits inside the quoted href, so the address put there must not hold a bare
// double quote, which would end the attribute early.
QX_PROGRAM_STRING(opt_morphdicts, u"Словари совпадают со словарями библиотеки, кроме двух файлов. Подробнее в "
                                  u"<a href=\"%s\">Online справке программы</a>.");
QX_PROGRAM_STRING(opt_helphint, u"Перейти к просмотру Online справки программы");
// The 16 is plain text and follows no constant, so a change of the crawl's limit has to be made
// here by hand too.
QX_PROGRAM_STRING(opt_crawlcap, u"Страница больше 16 МБ при сканировании сайта не загружается: она отмечается как "
                                u"ошибка загрузки.");
QX_PROGRAM_STRING(opt_updateserver, u"Адрес сервера обновлений");
QX_PROGRAM_STRING(opt_updateservernote, u"Без адреса программа не обращается к серверу обновлений: обновления "
                                        u"программы и словари не загружаются.");
// Spells out a menu path, so renaming those menu items means changing this text as well.
QX_PROGRAM_STRING(opt_checkernote, u"Список прокси серверов для определения расположения сервера управляется из "
                                   u"меню окна проверки прокси \"Параметры\" → \"Управление прокси серверами гео "
                                   u"расположения\".");
QX_PROGRAM_STRING_TABLE(opt_syngettype, u"Первое слово", u"Последнее слово", u"Произвольное слово");

} // namespace qx::str
