/*
 * Defines the Russian texts that the content analysis shows and fills in their placeholders. The
 * texts are global objects in qx::str, and ContentFormat takes a pattern with its values and gives
 * the finished line. Values must follow the order and kinds of the placeholders: %s for text, %d
 * for whole numbers, %f for fractions. A mismatch raises no error in the caller, so check the
 * callers when a pattern changes.
 */
#include "ContentStrings.h"

namespace qx::str {
QX_PROGRAM_STRING(ca_good, u"хорошо");
QX_PROGRAM_STRING(ca_bad, u"плохо");
QX_PROGRAM_STRING(ca_toolittle, u"слишком мало");
QX_PROGRAM_STRING(ca_excellent, u"отлично");
QX_PROGRAM_STRING(ca_unknown, u"неизвестно");
QX_PROGRAM_STRING(ca_yes, u"Да");
QX_PROGRAM_STRING(ca_no, u"Нет");
QX_PROGRAM_STRING(ca_nourl, u"Укажите URL сайта (с http://)");
QX_PROGRAM_STRING(ca_prepare, u"Подготовка к анализу");
QX_PROGRAM_STRING(ca_query, u"Обращение к URL %s");
QX_PROGRAM_STRING(ca_analyse, u"Анализ контента URL %s");
QX_PROGRAM_STRING(ca_done, u"Анализ контента завершен!");
QX_PROGRAM_STRING(ca_queryerror, u"Ошибка обращения к сайту %s\r\n%s");
QX_PROGRAM_STRING(ca_analyseerror, u"Ошибка выполнения анализа!");
QX_PROGRAM_STRING(ca_stopped, u"Анализ сайта прерван по принуждению");
QX_PROGRAM_STRING(ca_size, u"Размер страницы: %s");
QX_PROGRAM_STRING(ca_ip, u"IP сайта: %s");
QX_PROGRAM_STRING(ca_speed, u"Время загрузки url : %f сек, скорость : %f КБ/с");
QX_PROGRAM_STRING(ca_time, u"Время выполнения анализа <B>%f</B> секунд");
QX_PROGRAM_STRING(ca_titlesummary,
                  u"Повторов слов в заголовке : <B>%d</B> - %s<BR>Стоп-слов в заголовке : <B>%d</B> - %s<BR>"
                  u"Плотность всех слов относительно текста страницы: <B>%s</B>");
QX_PROGRAM_STRING(ca_keysummary,
                  u"Повторов ключевых фраз : <B>%d</B> - %s<BR>Стоп-слов в ключевых словах : <B>%d</B> - %s");
// Takes six values in this order: word count, density as ready text, relevance as ready text,
// matches found, words compared, and the closing verdict.
QX_PROGRAM_STRING(ca_keyrelevance,
                  u"Всего ключевых слов : <B>%d</B><BR>Плотность всех ключевых слов относительно текста страницы: "
                  u"<B>%s</B><BR>Релевантность ключевых слов к тексту страницы <B>%s</B> (совпадений <B>%d</B> из "
                  u"<B>%d</B>) - %s");
// The repeat count has no verdict after it, unlike in ca_titlesummary, so this takes four values:
// %d, %d, %s, %s.
QX_PROGRAM_STRING(ca_h1summary,
                  u"Повторов слов в тэге : <B>%d</B><BR>Стоп-слов в тэге : <B>%d</B> - %s<BR>Плотность всех слов "
                  u"относительно текста страницы: <B>%s</B>");
QX_PROGRAM_STRING(ca_bodycount, u"Текст исходный, до обработки : (слов до обработки : <B>%d</B>)");
QX_PROGRAM_STRING(ca_cleancount, u"Текст обработанный (без стоп-слов) : (слов после обработки : <B>%d</B>)");
QX_PROGRAM_STRING(ca_stopcount, u"Найдено стоп-слов : <B>%d</B>");
QX_PROGRAM_STRING_TABLE(ca_columns, u"Слово", u"Вхождений", u"Плотность");
// The position of a heading is its column number, so the order here must match the order in which
// the cells are filled.
QX_PROGRAM_STRING_TABLE(ca_bodycolumns, u"Слово", u"В h1", u"В keywords", u"В title", u"Вхождений", u"Частота (TF)");
} // namespace qx::str

namespace qx {

QString ContentFormat(const QString &pattern, std::vector<FormatArg> args)
{
    try {
        return Format(pattern, args);
    } catch (const FormatError &) {
        // The reader then sees the raw placeholders, such as "<B>%d</B>", and the analysis goes
        // on.
        return pattern;
    }
}

} // namespace qx
