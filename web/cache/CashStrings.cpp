#include "CashStrings.h"

namespace qx::str {
QX_PROGRAM_STRING(yandex_cy_name, u"Яндекс ТиЦ");
QX_PROGRAM_STRING(yandex_rang_name, u"Яндекс Ранг");
QX_PROGRAM_STRING(yandex_dir_name, u"Яндекс каталог");
QX_PROGRAM_STRING(yandex_back_name, u"Обратные ссылки с Яндекс");
QX_PROGRAM_STRING(yandex_index_name, u"Проиндексировано в Яндекс");
QX_PROGRAM_STRING(yandex_blogs_name, u"Ссылок с Яндекс Блогов");
QX_PROGRAM_STRING(google_pr_name, u"Google PageRank");
QX_PROGRAM_STRING(google_back_name, u"Обратные ссылки с Google");
QX_PROGRAM_STRING(google_index_name, u"Проиндексировано в Google");
QX_PROGRAM_STRING(dmoz_dir_name, u"DMOZ каталог");
QX_PROGRAM_STRING(yahoo_back_name, u"Обратные ссылки с Yahoo");
QX_PROGRAM_STRING(yahoo_index_name, u"Проиндексировано в Yahoo");
QX_PROGRAM_STRING(ramber_index_name, u"Проиндексировано в Rambler");
QX_PROGRAM_STRING(ramber_back_name, u"Обратных ссылок с Rambler (сайтов\\документов)");
QX_PROGRAM_STRING(ramber_top100_name, u"Рамблер топ 100 (сайтов\\ресурсов)");
QX_PROGRAM_STRING(mail_dir_name, u"Каталог Mail");
QX_PROGRAM_STRING(aport_dir_name, u"Каталог Aport (сайтов\\документов)");
QX_PROGRAM_STRING(msn_index_name, u"Проиндексировано в MSN");
QX_PROGRAM_STRING(msn_back_name, u"Обратные ссылки с MSN");
QX_PROGRAM_STRING(altavista_index_name, u"Проиндексировано в AltaVista");
QX_PROGRAM_STRING(altavista_back_name, u"Обратных ссылок с AltaVista");
QX_PROGRAM_STRING(sites_count_ip_name, u"Количество сайтов на IP");
QX_PROGRAM_STRING(alexa_rang_name, u"Alexa Rank");
QX_PROGRAM_STRING(whois_domain_name, u"Whois владельца домена");
QX_PROGRAM_STRING(whois_site_ip_name, u"Whois IP сайта");
QX_PROGRAM_STRING(geo_pos_server_name, u"Географическое положение IP");
QX_PROGRAM_STRING(cash_fatal_path, u"Критическая ошибка! Путь к папке проекта неверен!");
} // namespace qx::str
