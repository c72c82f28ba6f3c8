#include "ParamsCatalogue.h"

#include "foundation/locale/CommonStrings.h"

namespace qx::str {
QX_PROGRAM_STRING_TABLE(sColumnDataAction, u"Нет операции", u"По скрипту", u"Яндекс ТиЦ", u"Яндекс Ранг",
                        u"Наличие в каталоге Яндекс", u"Ссылок с Яндекс", u"Проиндексировано Яндекс",
                        u"Ссылок с Яндекс блогов", u"Google PageRank", u"Проиндексировано Google",
                        u"Ссылок с Google", u"Наличие в каталоге DMOZ", u"Проиндексировано Yahoo", u"Ссылок с Yahoo",
                        u"Проиндексировано Rambler", u"Сайтов с Rambler", u"Документов с Rambler",
                        u"Сайтов в Rambler Top 100", u"Ресурсов в Rambler Top 100", u"Наличие в каталоге Mail",
                        u"Сайтов в каталоге Aport", u"Документов в каталоге Aport", u"Проиндексировано MSN (Bing)",
                        u"Ссылок с MSN (Bing)", u"Проиндексировано AltaVista", u"Ссылок с AltaVista",
                        u"Количество сайтов на IP", u"Alexa Rank");
QX_PROGRAM_STRING_TABLE(sColumnDataStringAction, u"Нет операции", u"По скрипту", u"IP сайта",
                        u"Дата окончания регистрации домена", u"Дата регистрации домена", u"Сервер сайта");
QX_PROGRAM_STRING(skUnknowActionData, u"Не определено");
} // namespace qx::str

namespace {

QString caption(const TProgramStringTable &table, int code, int count)
{
    if (code < 0 || code >= count)
        return qx::str::skUnknowActionData;
    return table[code];
}

void fill(QStringList &list, const TProgramStringTable &table, int count)
{
    list.clear();
    for (int i = 0; i < count; ++i)
        list.append(table[i]);
}

} // namespace

QString GetColumnDataActionString(TColumnDataStringAction code)
{
    return caption(qx::str::sColumnDataStringAction, code, qx::kColumnDataStringActionCount);
}

QString GetColumnDataActionString(TColumnDataAction code)
{
    return caption(qx::str::sColumnDataAction, code, qx::kColumnDataActionCount);
}

QString GetColumnDataActionString(TColumnEnginesAction code)
{
    return caption(qx::str::sColumnEnginesAction, code, qx::kColumnEnginesActionCount);
}

void CreateActionList(QStringList &list, TColumnDataStringAction)
{
    fill(list, qx::str::sColumnDataStringAction, qx::kColumnDataStringActionCount);
}

void CreateActionList(QStringList &list, TColumnDataAction)
{
    fill(list, qx::str::sColumnDataAction, qx::kColumnDataActionCount);
}

void CreateActionList(QStringList &list, TColumnEnginesAction)
{
    fill(list, qx::str::sColumnEnginesAction, qx::kColumnEnginesActionCount);
}
