/*
 * Holds the built-in wording of the sitemap texts and fills in their placeholders. The definitions
 * only store templates; SmFormat puts the values in from left to right, so the number and order of
 * arguments at a call must follow the template. Templates with tags are HTML fragments, the others
 * plain text. SmFormat takes every value as a string, works out which ones are numbers and tries
 * again with texts alone when the template disagrees. Neither function keeps state between calls.
 */
#include "SitemapStrings.h"

#include "foundation/core/DelphiFormat.h"

#include <QDateTime>

namespace qx::str {
// GetChangeFreqByIndex2 shows this for code 0, GetPriorityByIndex2 for each code outside 1..10.
QX_PROGRAM_STRING(no_string, u"Нет");
// The seven texts stand in the order of kFreq in sitemap_lib.cpp: ch_freg1 pairs with "always",
// ch_freg3 with "daily", ch_freg7 with "never". They are for display only; the protocol words come
// from kFreq, so a translation here cannot change them.
QX_PROGRAM_STRING(ch_freg1, u"Постоянно");
QX_PROGRAM_STRING(ch_freg2, u"Каждый час");
QX_PROGRAM_STRING(ch_freg3, u"Каждый день");
QX_PROGRAM_STRING(ch_freg4, u"Каждую неделю");
QX_PROGRAM_STRING(ch_freg5, u"Каждый месяц");
QX_PROGRAM_STRING(ch_freg6, u"Каждый год");
QX_PROGRAM_STRING(ch_freg7, u"Никогда");

// The line break at the end lets the next piece be appended as it is. sm_html_broken ends with two
// breaks, which leaves an empty line before whatever follows it.
QX_PROGRAM_STRING(sm_html_scanned, u"Просканировано: <b>%s</b> из <b>%s</b>, <b>%s</b>, Трафик: <b>%s</b><br>");
QX_PROGRAM_STRING(sm_html_broken, u"Битых - ссылок: <u>%s</u>, внешних ссылок: <u>%s</u>, изображений: <u>%s</u>, "
                                  u"критических ошибок: <u>%s</u><br> <br>");
QX_PROGRAM_STRING(sm_html_page, u"Текущая страница: <font color=\"#A3A3A3\">%s</font><br>");
QX_PROGRAM_STRING(sm_html_page_active, u"Текущая страница: <font color=\"#333399\">%s</font><br>");
QX_PROGRAM_STRING(sm_html_last_start, u"Последний запуск: <b>%s</b><br>");
// Unlike sm_html_last_start this has no line break at its end, so text appended to it would
// continue on the same line.
QX_PROGRAM_STRING(sm_html_never_started, u"Сканирование не начиналось!");
QX_PROGRAM_STRING(sm_status_idle, u"Статус: <b>Не выполняется</b>");
QX_PROGRAM_STRING(sm_scan_init, u"Статус: <font color=\"#333399\"><b>Сканирование: Инициализация..</b></font>");
QX_PROGRAM_STRING(sm_scan_stopping, u"Статус: <font color=\"#0000FF\"><b>Сканирование: Остановка..</b></font>");
QX_PROGRAM_STRING(sm_scan_run, u"Статус: <font color=\"#008000\"><b>Сканирование сайта, Потоков: %d</b></font>");
QX_PROGRAM_STRING(sm_scan_error, u"Статус: <font color=\"#333399\"><b>Сканирование, Error:</b> <font "
                                 u"color=\"#FF0000\">%s</font>..</font>");
QX_PROGRAM_STRING(sm_scan_db,
                  u"Статус: <font color=\"#0000FF\"><b>Сканирование: Инициализация баз данных..</b></font>");
QX_PROGRAM_STRING(sm_scan_pending,
                  u"Статус: <font color=\"#333399\"><b>Сканирование: Инициализация отложенных ссылок</b></font>");
QX_PROGRAM_STRING(sm_scan_pending_row, u"Статус: <font color=\"#333399\"><b>Сканирование: Инициализация "
                                       u"отложенных ссылок (%d из %d)</b></font>");
QX_PROGRAM_STRING(sm_scan_robots_wait,
                  u"Статус: <font color=\"#666699\"><b>Поток %d: Ожидание загрузки robots.txt..</b></font>");
// Takes the thread number, the links written, their total and a closing text, in that order: "2",
// "15", "40" and an address show thread 2 at [15 из 40]. The closing text stands after the inner
// font tag is closed and so has the outer colour.
QX_PROGRAM_STRING(sm_scan_write_pending,
                  u"Статус: <font color=\"#0000FF\"><b>Сканирование: Остановка</b>, <font color=\"#0000A0\">Поток "
                  u"%d, Запись отложенных ссылок [%d из %d], </font>%s ..</font>");
// Plain text without tags, unlike the status lines above. sm_gen_critical and sm_ftp_critical have
// the same form without the thread number, so they take two arguments instead of three.
QX_PROGRAM_STRING(sm_scan_critical, u"[Сканирование] Поток: %d, Время: %s, Ошибка: %s");
QX_PROGRAM_STRING(sm_scan_start_failed, u"Стартовая страница [%s] не загружена: %s");
QX_PROGRAM_STRING(sm_scan_site_busy, u"Сайт [%s] уже сканируется другим запуском: дождитесь его окончания");

QX_PROGRAM_STRING(sm_gen_prepare,
                  u"Статус: <font color=\"#333399\"><b>Генерация SiteMap:</b> Подготовка к генерации..</font>");
QX_PROGRAM_STRING(sm_gen_run, u"Статус: <font color=\"#008000\"><b>Генерация SiteMap:</b> Генерация файлов..</font>");
QX_PROGRAM_STRING(sm_gen_copy,
                  u"Статус: <font color=\"#0000FF\"><b>Генерация SiteMap:</b> Копирование файлов..</font>");
QX_PROGRAM_STRING(sm_gen_copy_file, u"Статус: <font color=\"#0000FF\"><b>Генерация SiteMap:</b> Копирование файла "
                                    u"[<b>%s</b>]..</font>");
QX_PROGRAM_STRING(sm_gen_finish, u"Статус: <font color=\"#0000FF\"><b>Генерация SiteMap:</b> Завершение..</font>");
QX_PROGRAM_STRING(sm_gen_error, u"Статус: <font color=\"#0000FF\"><b>Генерация SiteMap, Error:</b> <font "
                                u"color=\"#FF0000\">%s</font>..</font>");
// 50000 links and 50 MB are the sitemap protocol's limits for one file. They are fixed words here,
// so a different limit in the generator needs this text changed too.
QX_PROGRAM_STRING(sm_gen_too_big, u"Статус: <font color=\"#FF0000\"><b>Генерация SiteMap:</b> файл [%s] больше "
                                  u"50000 ссылок или 50 МБ, разбейте карту на части</font>");
QX_PROGRAM_STRING(sm_gen_critical, u"[Генерация SiteMap] Время: %s, Ошибка: %s");
QX_PROGRAM_STRING(sm_gen_dir_not_found, u"Directory not found [%s]!");
QX_PROGRAM_STRING(sm_gen_gz_error, u"Ошибка создания .GZ архива!");
QX_PROGRAM_STRING(sm_gen_zip_error, u"Ошибка создания .ZIP архива!");
QX_PROGRAM_STRING(sm_gen_wait_prepare, u"Подготовка к генерации SiteMap..");
QX_PROGRAM_STRING(sm_gen_wait_run, u"Генерация SiteMap..");
QX_PROGRAM_STRING(sm_gen_wait_archive, u"Архивация файлов..");
// Tells the user that the files published earlier are unchanged, so it fits only a stop that comes
// before any of them is replaced. The same holds for sm_gen_stopped_status and sm_gen_no_pages.
QX_PROGRAM_STRING(sm_gen_stopped, u"Генерация SiteMap остановлена, опубликованные ранее файлы не изменены");
QX_PROGRAM_STRING(sm_gen_stopped_status, u"Статус: <font color=\"#0000FF\"><b>Генерация SiteMap:</b> остановлена, "
                                         u"опубликованные ранее файлы не изменены</font>");
QX_PROGRAM_STRING(sm_gen_no_pages, u"Нет страниц для карты сайта [%s]: опубликованные ранее файлы не изменены");
QX_PROGRAM_STRING(sm_set_not_whole, u"Файлы карты сайта в [%s] размещены не до конца: %s");
QX_PROGRAM_STRING(sm_site_address_unusable, u"Адрес сайта [%s] не может быть именем файла");
QX_PROGRAM_STRING(sm_site_address_unusable_at, u"%s [%s]: адрес сайта \"%s\" не может быть именем файла");
QX_PROGRAM_STRING(sm_site_address_missing, u"%s [%s]: у сайта нет адреса (его запись была прервана); запись оставлена в файле списка");
QX_PROGRAM_STRING(sm_site_file_missing, u"Файл сайта %s отсутствует или пуст: сайт показан без сохранённых данных (%s).");
QX_PROGRAM_STRING(sm_io_error, u"Ошибка ввода-вывода: %s");
QX_PROGRAM_STRING(sm_io_file_error, u"Ошибка ввода-вывода: %s, %s [%s]");
QX_PROGRAM_STRING(sm_io_no_temp_folder, u"Ошибка ввода-вывода: не удаётся создать папку в [%s]");
QX_PROGRAM_STRING(sm_ftp_login_unprotected, u"Логин FTP не удаётся защитить: %s");
QX_PROGRAM_STRING(sm_gen_busy, u"Карту сайта в [%s] сейчас создаёт или выгружает на сервер другой запуск: этот запуск ничего не изменил");
// Takes only the cause, whereas sm_set_not_whole takes the folder first and then the cause; the
// two are not interchangeable with the same argument list.
QX_PROGRAM_STRING(sm_set_not_whole_status,
                  u"Статус: <font color=\"#FF0000\"><b>Файлы карты сайта размещены не до конца:</b> %s</font>");
QX_PROGRAM_STRING(sm_chain_halted, u"Статус: <font color=\"#FF0000\"><b>Действия по завершении не выполняются:</b> "
                                   u"%s</font>");

QX_PROGRAM_STRING(sm_dbe_load_init, u"Инициализация базы сайта..");
QX_PROGRAM_STRING(sm_dbe_load_pages, u"Загрузка списка внутренних ссылок..");
QX_PROGRAM_STRING(sm_dbe_load_outside, u"Загрузка списка внешних ссылок..");
QX_PROGRAM_STRING(sm_dbe_load_images, u"Загрузка списка изображений..");
QX_PROGRAM_STRING(sm_dbe_load_done, u"Инициализация завершена.");
QX_PROGRAM_STRING(sm_dbe_delete_ask, u"Вы действительно хотите удалить [%d] ссылок?");
QX_PROGRAM_STRING(sm_dbe_db_error, u"Error in get database link!");
QX_PROGRAM_STRING(sm_dbe_added, u"Добавлено ссылок [%d]");
QX_PROGRAM_STRING(sm_dbe_modify_caption, u"Изменение параметров ссылок (%d)");
QX_PROGRAM_STRING(sm_dbe_find_done, u"Поиск завершен!");
QX_PROGRAM_STRING(sm_dbe_find_count, u"Поиск завершен! Нашлось элементов [%d]");
QX_PROGRAM_STRING(sm_dbe_find_caption, u"Поиск [%s]");
QX_PROGRAM_STRING(sm_dbe_yes, u"Да");
QX_PROGRAM_STRING(sm_dbe_no, u"Нет");
QX_PROGRAM_STRING(sm_dbe_redirect, u"Перенаправляет на %s");
QX_PROGRAM_STRING(sm_dbe_balloon_title, u"Указание ссылок");
QX_PROGRAM_STRING(sm_dbe_reset_sort, u"Сбросить сортировку");
QX_PROGRAM_STRING(sm_dbe_links_example, u"ссылка|=|оригинальная ссылка|=|ссылка размещения");
// The fields are told apart by position, so a placement link can be given only together with the
// original link. The forms and their separator must stay the same as in sm_dbe_links_example.
QX_PROGRAM_STRING(sm_dbe_balloon_text,
                  u"Каждая строка списка задаёт одну ссылку в одной из трёх форм:<br>"
                  u"<b>ссылка</b> - только ссылка;<br>"
                  u"<b>ссылка|=|оригинальная ссылка</b> - ссылка и её оригинальный вид;<br>"
                  u"<b>ссылка|=|оригинальная ссылка|=|ссылка размещения</b> - ещё и страница, на которой она "
                  u"расположена.<br><br>Пример:<br><b>http://example.com/a.html|=|/a.html|=|http://example.com/</b><br>"
                  u"ссылка: http://example.com/a.html<br>оригинальная ссылка: /a.html<br>"
                  u"ссылка размещения: http://example.com/");

QX_PROGRAM_STRING(sm_ftp_list,
                  u"Статус: <font color=\"#0000FF\"><b>FTP:</b> Построение списка файлов для загрузки..</font>");
QX_PROGRAM_STRING(sm_ftp_list_file, u"Статус: <font color=\"#0000FF\"><b>FTP:</b> Построение списка файлов для "
                                    u"загрузки [<u>%s</u>]..</font>");
QX_PROGRAM_STRING(sm_ftp_no_files, u"Нет файлов для загрузки! Выберите файлы или сгенерируйте карту!");
QX_PROGRAM_STRING(sm_ftp_set_not_whole, u"Файлы карты сайта в [%s] ещё размещаются или размещены не до конца, "
                                        u"загрузка не выполнена: %s");
QX_PROGRAM_STRING(sm_ftp_connect, u"Статус: <font color=\"#0000FF\"><b>FTP:</b> Соединение с ftp сервером..</font>");
QX_PROGRAM_STRING(sm_ftp_disconnect,
                  u"Статус: <font color=\"#008000\"><b>FTP:</b> Разъединение связи с ftp сервером..</font>");
QX_PROGRAM_STRING(sm_ftp_all_done, u"Статус: <font color=\"#0000FF\"><b>FTP:</b> Все операции завершены!..</font>");
QX_PROGRAM_STRING(sm_ftp_upload_prepare,
                  u"Статус: <font color=\"#0000FF\"><b>FTP:</b> Подготовка к выгрузке файлов на сервер..</font>");
QX_PROGRAM_STRING(sm_ftp_upload_file, u"Статус: <font color=\"#008000\"><b>FTP:</b> Выгрузка файла [<font "
                                      u"color=\"#0000FF\">%s</font>], <b>%s</b> из <b>%s</b>, <font "
                                      u"color=\"#0000FF\">%s</font>..</font>");
QX_PROGRAM_STRING(sm_ftp_prepare, u"Статус: <font color=\"#333399\"><b>FTP:</b> Подготовка к загрузке файлов..</font>");
QX_PROGRAM_STRING(sm_ftp_error,
                  u"Статус: <font color=\"#0000FF\"><b>FTP, Error:</b> <font color=\"#FF0000\">%s</font>..</font>");
QX_PROGRAM_STRING(sm_ftp_login_unreadable, u"Логин и пароль FTP сайта [%s] не удаётся прочитать: %s");
QX_PROGRAM_STRING(sm_ftp_critical, u"[Загрузка, FTP] Время: %s, Ошибка: %s");
QX_PROGRAM_STRING(sm_html_ftp, u"<b>Выгрузка файлов по FTP...</b><br>");
// Mixes "%s" for the amounts with "%d" for the file counts. With "1.2 MB", "3 MB", "1", "4" the
// first pass of SmFormat fits; a bare "0" as the first amount becomes a number, does not fit "%s"
// and sends the call to the second pass.
QX_PROGRAM_STRING(sm_html_ftp_sent, u"Выгружено: <b>%s</b> из <b>%s</b>, файлов: <b>%d</b> из <b>%d</b><br>");
} // namespace qx::str

namespace qx {
// Works in up to three stages: numeric-looking arguments as integers, then all arguments as texts,
// then the bare template. Callers can therefore pass counts as strings to either kind of
// placeholder, and a FormatError from Format never reaches them.
QString SmFormat(const QString &text, std::initializer_list<QString> args)
{
    std::vector<FormatArg> a;
    for (const QString &s : args) {
        bool isNumber = false;
        // The whole string must be a number within 64 bits: "12" becomes an integer, while "12
        // KB", an empty string and a longer number stay texts.
        const qlonglong n = s.toLongLong(&isNumber);
        a.push_back(isNumber ? FormatArg::fromInt(n) : FormatArg::fromStr(s));
    }
    try {
        return Format(text, a);
    } catch (const FormatError &) {
        // "%d" given a text (or the reverse): fill the placeholders as texts.
        std::vector<FormatArg> texts;
        // Built again from the original strings, so digits come out as the caller wrote them:
        // "007" stays "007" here, but would be the integer 7 in the first pass.
        for (const QString &s : args)
            texts.push_back(FormatArg::fromStr(s));
        QString t = text;
        // Done on the template before the values go in, so a "%d" inside an argument is left
        // alone. Only the bare "%d" is changed; one with a width, such as "%5d", still wants a
        // number.
        t.replace(QLatin1String("%d"), QLatin1String("%s"));
        try {
            return Format(t, texts);
        } catch (const FormatError &) {
            // Reached when even texts do not fit, for example when the template has more
            // placeholders than there are arguments. It returns the untouched template, not the
            // copy with "%d" replaced.
            return text;
        }
    }
}
// Case matters in the pattern: "MM" is the month and "mm" the minutes, and "hh" without an AM/PM
// mark counts to 23. With the day first, these texts do not sort by time.
QString SmNowText() { return QDateTime::currentDateTime().toString(QStringLiteral("dd.MM.yyyy hh:mm:ss")); }

} // namespace qx
