/*
 * Defines the shell's texts for windows, menus, tray and messages, and composes two of them: the
 * caption and the notice about a data folder that can't be written. Single strings are used by
 * name and tables by index, so the order of a table's entries is part of its meaning. The two
 * functions at the end pass their values in the order of the "%s" marks, so a reworded text has to
 * keep both the number and the sequence of its marks.
 */
#include "ShellStrings.h"

#include "foundation/core/DelphiFormat.h"
#include "foundation/core/ProgramVersion.h"

#include <cerrno>
#include <cstring>

namespace qx::str {

QX_PROGRAM_STRING(appform_caption, u"Quorvex v%s");
QX_PROGRAM_STRING(splash_loading, u"Загрузка...");
QX_PROGRAM_STRING(appform_statusdesign, u"Процесс описывается....");
QX_PROGRAM_STRING(appform_stoplink, u"Остановить");
QX_PROGRAM_STRING(appform_tabclose, u"Закрыть сервис");
QX_PROGRAM_STRING(section_sample_text, u"Пример текста");
QX_PROGRAM_STRING(appform_tablist, u"Список открытых сервисов");
QX_PROGRAM_STRING(appform_tabnext, u"Следующая вкладка");
QX_PROGRAM_STRING(appform_tabprev, u"Предыдущая вкладка");
QX_PROGRAM_STRING(appform_notinbuild, u"Этот сервис не входит в данную сборку программы.");

// In a menu text "&" marks the next letter as the keyboard shortcut and isn't shown itself; a
// visible ampersand has to be written "&&".
QX_PROGRAM_STRING_TABLE(appform_topmenus, u"&Сервисы", u"&Окна", u"&Вид", u"&Параметры", u"&О программе");
QX_PROGRAM_STRING_TABLE(appform_servmenus, u"&Мониторинг сайта", u"&Карта сайта (SiteMap)", u"&Анализ сайта",
                        u"&Обработка текста", u"&Дополнительно");
// The index is the service's code from ServiceTypes.h, so an entry can't be moved or inserted
// without changing the codes. Entry 0 stays empty for kServiceNone, entry 1 is
// kServiceSiteMapPoster and entry 11, the last, is kServiceSiteMap. The double backslash is an
// escape and shows as a single one.
QX_PROGRAM_STRING_TABLE(appform_servitems, u"", u"&Сообщение поисковикам о SiteMap",
                        u"&Комплексный анализ показателей сайта", u"&Анализ контента сайта",
                        u"&Поиск конкурентов сайта\\ Проверка позиций", u"&Генератор ключевых слов с текста\\URL",
                        u"&Быстрый старт", u"&Мониторинг показателей сайта",
                        u"&Мониторинг позиций сайта в поисковиках", u"&Массовая проверка показателей сайта",
                        u"&Синонимайзер текста", u"&Управление SiteMap");
QX_PROGRAM_STRING(appform_proxycheck, u"&Проверка прокси серверов");
QX_PROGRAM_STRING(appform_linkcheck, u"&Проверка установленной ссылки на сайт");
QX_PROGRAM_STRING(appform_exit, u"&Выход");
QX_PROGRAM_STRING(appform_settings, u"&Настройки");
QX_PROGRAM_STRING(appform_stopwords, u"&Редактировать стоп-слова");
QX_PROGRAM_STRING(appform_language, u"&Язык интерфейса");
QX_PROGRAM_STRING(appform_russian, u"&Русский");
QX_PROGRAM_STRING(appform_english, u"&English");
QX_PROGRAM_STRING(appform_about, u"&О программе");
QX_PROGRAM_STRING(appform_checkupdates, u"&Проверить обновления");
QX_PROGRAM_STRING(appform_help, u"&Справка");
QX_PROGRAM_STRING(appform_feedback, u"&Сообщить о ошибке");
QX_PROGRAM_STRING(appform_homepage, u"&Посетить сайт программы");
QX_PROGRAM_STRING(appform_resources, u"&Полезные ресурсы");
QX_PROGRAM_STRING_TABLE(appform_links, u"&Яндекс.Вебмастер", u"&Центр веб-мастеров Google",
                        u"&Yahoo Site Explorer", u"&Биржа ссылок", u"&Регистрация сайта в каталогах");
// These 14 labels stand in the same order as the page names in MakeWebAddresses: entry 0 goes with
// "html", entry 3 with "servercode" and entry 13 with "speed". Reorder both lists together, or a
// label will no longer match the address at its index.
QX_PROGRAM_STRING_TABLE(appform_tools, u"&Кодирование HTML", u"&Сжатие JavaScript", u"&Сжатие CSS",
                        u"&Проверка кода ответа сервера", u"&Кодирование URL", u"&Проверка заголовков",
                        u"&Защита E-Mail", u"&Проверка ссылок страницы", u"&Разбор URL", u"&WHOIS домена",
                        u"&WHOIS IP адреса", u"&Проверка robots.txt", u"&Проверка тега title",
                        u"&Проверка скорости загрузки");
QX_PROGRAM_STRING(appform_engineupdates, u"&Апдейты поисковиков");
QX_PROGRAM_STRING(appform_totray, u"&Свернуть в трей");
QX_PROGRAM_STRING(appform_folderinuse, u"Папка данных программы %s уже используется другой запущенной копией программы, "
                                       u"которая не отвечает. Закройте её и запустите программу снова.");
// The folder comes first, then the cause. The cause lands in the middle of a sentence, which is
// why the entries of appform_foldercause start in lower case and have no full stop.
QX_PROGRAM_STRING(appform_folderreadonly, u"В папку данных программы %s нельзя записать: %s. Программа работает, но "
                                          u"ничего не будет сохранено, пока запись в эту папку невозможна.");
QX_PROGRAM_STRING(appform_folderreadonly_title, u"Папка данных недоступна для записи");
// DataFolderReadOnlyText picks an entry by number: 0 for a full disk, 1 for a read-only file
// system, 2 for missing rights. A new cause needs a new number there as well.
QX_PROGRAM_STRING_TABLE(appform_foldercause, u"диск заполнен", u"файловая система доступна только для чтения",
                        u"нет прав на запись");
QX_PROGRAM_STRING(about_versions, u"Работает на Qt %s, libcurl %s, %s");
QX_PROGRAM_STRING(appform_notray, u"Ошибка при получении дескриптора панели задач!");
QX_PROGRAM_STRING(appform_errorsview, u"&Просмотр глобальных ошибок программы");
QX_PROGRAM_STRING(appform_trayshow, u"&Показать главное окно программы");
QX_PROGRAM_STRING(appform_trayexit, u"&Выход из приложения");

QX_PROGRAM_STRING(globalerr_title, u"Уведомление!");
// The path quoted here repeats the "Вид" entry of appform_topmenus and the text of
// appform_errorsview without their "&". If either menu text changes, this one has to follow, or it
// sends the user to a menu that isn't there.
QX_PROGRAM_STRING(globalerr_notice,
                  u"Обнаружена глобальная ошибка при обработке одного из задания!\r\n"
                  u"Посмотреть список ошибок вы можете в меню: Вид -> Просмотр глобальных ошибок программы\r\n\r\n"
                  u"Щелкните данное сообщение для быстрого просмотра списка ошибок!");
QX_PROGRAM_STRING(globalerr_viewcaption, u"Журнал ошибок");
// Takes two values, the e-mail and then the site's page. It ends with an empty line, which keeps
// the list of errors apart from the preface.
QX_PROGRAM_STRING(globalerr_preface,
                  u"===========================\r\n"
                  u"Вы можете помочь ускорить процесс устранения ошибок для более \r\n"
                  u"корректной и точной работы программы!\r\n"
                  u"Отправьте список ошибок (расположен ниже) автору на e-mail %s \r\n"
                  u"или через форму обратной связи на сайте программы (%s) \r\n"
                  u"и в ближайшее время отклонения в работе программы будут устранены!\r\n"
                  u"\r\n"
                  u"Благодарю за сотрудничество!\r\n"
                  u"===========================\r\n"
                  u"\r\n");
// Has no "%s" at all, so it needs no values. Wording shared with globalerr_preface has to be
// changed in both.
QX_PROGRAM_STRING(globalerr_preface_noaddress,
                  u"===========================\r\n"
                  u"Вы можете помочь ускорить процесс устранения ошибок для более \r\n"
                  u"корректной и точной работы программы!\r\n"
                  u"Отправьте список ошибок (расположен ниже) автору программы, \r\n"
                  u"и в ближайшее время отклонения в работе программы будут устранены!\r\n"
                  u"\r\n"
                  u"Благодарю за сотрудничество!\r\n"
                  u"===========================\r\n"
                  u"\r\n");

// The three answers described here are the ones RunSitemapCleanup acts on: Yes shows the sites and
// then deletes the old files, No deletes them without showing the list, and Cancel makes it return
// false. Keep the text and that function in step.
QX_PROGRAM_STRING(sitemapoldversionask,
                  u"Обнаружены файлы старой версии сервиса!\r\n\r\n"
                  u"Устаревшие файлы будут удалены! Вы хотите посмотреть перед удалением список добавленных ранее сайтов?\r\n\r\n"
                  u"Да - Посмотреть список сайтов\r\n"
                  u"Нет - Удалить устаревшие файлы и запустить сервис\r\n"
                  u"Отмена - Ничего не делать");
QX_PROGRAM_STRING(sitemapoldversionlist, u"Список добавленных ранее сайтов устаревшего сервиса");
QX_PROGRAM_STRING(synonimizernotstart,
                  u"Невозможно запустить сервис!\r\n\r\n"
                  u"Недостаточно минимально необходимых файлов модулей для корректной работы сервиса!\r\n"
                  u"Запустите повторно сервис для возможности загрузки и установки недостающих файлов!");
QX_PROGRAM_STRING(languagenotsaved, u"Не удалось сохранить выбор языка!");
// This text and languageswitch_to_ru mirror each other, with the two languages exchanged. A kind
// of list that becomes separate for each language has to be named in both.
QX_PROGRAM_STRING(languageswitch_to_en,
                  u"Списки хранятся отдельно для каждого языка интерфейса. После перезапуска на английском языке "
                  u"не будут видны списки, составленные на русском: сайты, разделы и показатели мониторинга "
                  u"показателей сайта и мониторинга позиций сайта, показатели массовой проверки и комплексного "
                  u"анализа.\r\n"
                  u"Они не удаляются: при возврате к русскому языку они снова будут видны.\r\n\r\n"
                  u"Сменить язык интерфейса на английский?");
QX_PROGRAM_STRING(languageswitch_to_ru,
                  u"Списки хранятся отдельно для каждого языка интерфейса. После перезапуска на русском языке "
                  u"не будут видны списки, составленные на английском: сайты, разделы и показатели мониторинга "
                  u"показателей сайта и мониторинга позиций сайта, показатели массовой проверки и комплексного "
                  u"анализа.\r\n"
                  u"Они не удаляются: при возврате к английскому языку они снова будут видны.\r\n\r\n"
                  u"Сменить язык интерфейса на русский?");

} // namespace qx::str

namespace qx {

// With a program version of "2.0" the result is "Quorvex v2.0".
QString AppCaption()
{
    return Format(str::appform_caption, {FormatArg::fromStr(ProgramVersion())});
}

QString DataFolderReadOnlyText(const QString &folder, int err)
{
    // The number is an index into appform_foldercause. A used-up quota (EDQUOT) is reported as a
    // full disk, and EPERM as missing rights just like EACCES. EROFS gives 1, the read-only file
    // system; EIO matches nothing and gives -1.
    const int cause = err == ENOSPC || err == EDQUOT ? 0 : err == EROFS ? 1 : err == EACCES || err == EPERM ? 2 : -1;
    // An error without an entry of its own gets the system's message. That text is in the encoding
    // of the system locale, hence fromLocal8Bit, and its language follows the locale, not the
    // program's language file.
    const QString why = cause >= 0 ? str::appform_foldercause[cause] : QString::fromLocal8Bit(std::strerror(err));
    return Format(str::appform_folderreadonly, {FormatArg::fromStr(folder), FormatArg::fromStr(why)});
}

} // namespace qx
