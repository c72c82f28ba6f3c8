/*
 * Tells whether a run set to use proxies would find none active, and supplies the question to put
 * to the user.
 */
#include "ProxyRunCheck.h"

#include "ProxySwitcher.h"

namespace qx::str {
QX_PROGRAM_STRING(proxy_run_no_proxies,
                  u"Запуск настроен на работу через список прокси серверов, но в списке прокси серверов этого "
                  u"сервиса нет ни одного включённого сервера: все запросы пойдут напрямую, без прокси.\r\n"
                  u"Запустить без прокси?");
} // namespace qx::str

namespace qx {

bool ProxiesMissing(bool useProxies, const TProxySwitcherList *list)
{
    // A null list counts as having no proxy and is never dereferenced.
    return useProxies && (!list || !list->HasActiveProxy());
}

QString NoProxiesQuestion()
{
    return str::proxy_run_no_proxies;
}

} // namespace qx
