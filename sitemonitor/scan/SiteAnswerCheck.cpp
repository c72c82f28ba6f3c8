/*
 * Sends one GET to the host and keeps either the icon or the error text; the request shares a stop
 * token with Stop, which may come from another thread.
 */
#include "SiteAnswerCheck.h"

#include "web/http/HttpClass.h"

namespace qx {

SiteAnswerCheck::SiteAnswerCheck(const QString &host, const QStringList &connectTo)
    : m_host(host), m_connectTo(connectTo)
{
}

void SiteAnswerCheck::Stop(bool normal)
{
    m_stop.request_stop();
    TThreadObject::Stop(normal);
}

void SiteAnswerCheck::DoActionDataList()
{
    THttpClass http;
    http.SetfGetFavIcon(true);
    http.SetMaxBodySize(qx::kPageAnswerLimit); // the site's start page
    http.HttpSend.ConnectTo = m_connectTo;
    http.SetStopToken(m_stop.get_token());
    if (m_stop.stop_requested())
        return;
    // A stop during the request counts as no answer, even if the query itself succeeded.
    m_answered = http.HttpQuery(m_host, QStringLiteral("GET"), true) && !m_stop.stop_requested();
    if (m_answered)
        m_icon = http.GetFavoritIconData();
    else
        m_error = http.Error;
}

} // namespace qx
