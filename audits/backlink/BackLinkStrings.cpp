/*
 * Holds the texts the back-link checker shows: rule captions, progress lines, verdicts, column
 * headings, totals and questions. Several are patterns for qx::Format, where %s takes a string and
 * %d a number. The scanner passes its arguments by position, so a changed placeholder needs the
 * same change at its call.
 */
#include "BackLinkStrings.h"

namespace qx::str {
// The order follows TBackLinkRuleType from 0 to 12, one caption per type; an entry moved or
// inserted would give later types the wrong caption.
QX_PROGRAM_STRING_TABLE(blRuleCaption, u"Нет правила", u"Без запрета индексации в META Robots",
                        u"Без запрета индексации в Robots.txt", u"Условие параметров META тэга Robots",
                        u"Должно находиться в указанном тэге", u"Не должно находиться в указанном тэге",
                        u"Условие позиции ссылки в тексте страницы", u"Страница должна быть в индексе Яндекс",
                        u"Страница должна быть в индексе Google", u"Страница должна быть в индексе Yahoo",
                        u"Страница должна быть в индексе Bing", u"Страница должна быть в Я.Каталоге",
                        u"Страница должна быть в DMOZ");
QX_PROGRAM_STRING(blStatusRobotsProbe, u"Проверка существования файла Robots.txt");
QX_PROGRAM_STRING(blStatusRequestUrl, u"Обращение к URL %s");
QX_PROGRAM_STRING(blStatusRobotsFetch, u"Получение содержимого файла robots.txt");
QX_PROGRAM_STRING(blStatusRule, u"Правило [%s]");
// The scanner puts the finished blStatusRule text in here, so a rule named X reads "Ошибка:
// Правило [X]". It serves both a page missing from an index and a failed lookup that left no error
// text.
QX_PROGRAM_STRING(blRuleFailed, u"Ошибка: %s");
QX_PROGRAM_STRING(blLinkNotFound, u"Ссылка не найдена на странице!");
QX_PROGRAM_STRING(blLinkFound, u"Ссылка найдена!");
// Takes the lower bound, then the upper. The scanner adds the percent signs itself ("5%", "70%"),
// so one written here would show twice.
QX_PROGRAM_STRING(blOutOfPositionBand, u"Не входит в рамки процентной позиции: от: %s , до: %s");
QX_PROGRAM_STRING(blMetaNoIndex, u"Запрет индексации страницы в мета тэге Robots");
QX_PROGRAM_STRING(blRobotsTxtLocked, u"Запрет индексации страницы в файле Robots.txt");
QX_PROGRAM_STRING(blMetaFlagsMismatch, u"Параметры мета тэга Robots не соответствуют правилу!");
QX_PROGRAM_STRING(blNotInHolderTag, u"Текст ссылки НЕ размещен в тэге [%s]");
QX_PROGRAM_STRING(blInForbiddenTag, u"Текст ссылки размещен в запрещенном тэге [%s]");
QX_PROGRAM_STRING(blColumnThread, u"Поток");
QX_PROGRAM_STRING(blColumnPage, u"Страница");
QX_PROGRAM_STRING(blColumnAction, u"Действие");
// The doubled backslash is an escape; the heading shows a single one.
QX_PROGRAM_STRING_TABLE(blPageColumn, u"URL\\Страница", u"Наличие ссылки", u"Время ответа сайта",
                        u"Позиция ссылки от верха страницы", u"Правило проверки", u"Описание проверки");
QX_PROGRAM_STRING(blStatusChecking, u"Checking..");
QX_PROGRAM_STRING(blStatusNo, u"Нет");
QX_PROGRAM_STRING(blStatusYes, u"Да");
QX_PROGRAM_STRING(blPanelTotal, u"Всего страниц: %d");
QX_PROGRAM_STRING(blPanelFound, u"Найдено: %d");
QX_PROGRAM_STRING(blPanelMissing, u"Отсутствует: %d");
QX_PROGRAM_STRING(blPanelErrors, u"Ошибки доступа: %d");
QX_PROGRAM_STRING(blPanelDone, u"Готово");
QX_PROGRAM_STRING(blQueueEmpty, u"Список страниц пуст! Нет страниц для анализа.");
QX_PROGRAM_STRING(blAskDeleteSelected, u"Вы действительно хотите удалить [%d] страниц?");
QX_PROGRAM_STRING(blAskDeleteAll, u"Вы действительно хотите удалить все страницы?");
QX_PROGRAM_STRING(blAskOverwrite, u"Файл %s существует! Файл будет перезаписан. Продолжить?");
QX_PROGRAM_STRING(blNoPagesForChangeRules, u"No pages for change rules..");
QX_PROGRAM_STRING(blNoRuleObject, u"No Object data in rule.");
QX_PROGRAM_STRING(blTemplateNamePrompt, u"Укажите название шаблона");
QX_PROGRAM_STRING(blNoTemplates, u"(нет шаблонов)");
QX_PROGRAM_STRING(blViewFile, u"Просмотр файла [%s]");
// The bold tags are part of the text and need a control that renders markup.
QX_PROGRAM_STRING(blSelectedPages, u"Выбрано страниц: <B>%d</B>");
QX_PROGRAM_STRING(blRunCaption, u"Выполнение...");
} // namespace qx::str
