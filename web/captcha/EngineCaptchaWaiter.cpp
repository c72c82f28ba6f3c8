#include "EngineCaptchaWaiter.h"

#include "CaptchaStrings.h"
#include "Endpoints.h"
#include "PictureDownLoader.h"
#include "foundation/threads/ThreadObject.h"
#include "web/cache/CashClass.h"
#include "web/cache/GlobalErrorsLogList.h"
#include "web/html/HtmlTagParser.h"
#include "web/http/HttpClass.h"
#include "web/links/ParseUrl.h"
#include "web/links/QueryEncoding.h"

#include <mutex>

namespace {

std::mutex g_hookLock;
qx::CaptchaDialogHook g_hook;

const QString kYandex = QStringLiteral("Yandex");
const QString kGoogle = QStringLiteral("Google");

// The captcha service's host names: the endpoint's host with and without "www.".
QStringList captchaHosts(bool yandex)
{
    const QString address = yandex ? qx::EndpointAddress(QString::fromLatin1(qx::kYandexCaptchaEndpoint),
                                                         QStringLiteral("http://captcha.yandex.ru/"))
                                   : qx::EndpointAddress(QString::fromLatin1(qx::kGoogleCaptchaEndpoint),
                                                         QStringLiteral("http://sorry.google.com/"));
    QString host = ParseURL(address).Host.toLower();
    if (host.startsWith(QLatin1String("www.")))
        host = host.mid(4);
    return {host, QStringLiteral("www.") + host};
}

struct Form {
    QString action;
    QString method;
    QString inner;
};

QList<Form> formsOf(const QString &body)
{
    QList<Form> out;
    THTMLTagParser parser;
    parser.SetData(body, QStringLiteral("form"));
    while (parser.GetTag()) {
        Form f;
        f.action = parser.GetParamValue(QStringLiteral("action"));
        f.method = parser.GetParamValue(QStringLiteral("method"));
        QString inner = parser.ElementText.mid(parser.TagText.size());
        if (inner.endsWith(parser.CloseTag, Qt::CaseInsensitive))
            inner.chop(parser.CloseTag.size());
        f.inner = inner;
        out.append(f);
    }
    return out;
}

// The "src" of every "img" in `html`, in order.
QStringList pictureSources(const QString &html)
{
    QStringList out;
    THTMLTagParser parser;
    parser.SetData(html, QStringLiteral("img"));
    while (parser.GetSympleTag())
        out.append(parser.GetParamValue(QStringLiteral("src")));
    return out;
}

QString firstPicture(THttpClass *http, const QStringList &sources, const QString &needle)
{
    for (const QString &src : sources) {
        if (!src.contains(needle))
            continue;
        const QString absolute = http->GetCorrectURL(http->CurrentURL, src);
        if (!absolute.isEmpty())
            return absolute;
    }
    return {};
}

} // namespace

void qx::SetCaptchaDialogHook(CaptchaDialogHook hook)
{
    std::lock_guard<std::mutex> guard(g_hookLock);
    g_hook = std::move(hook);
}

qx::CaptchaDialogHook qx::GetCaptchaDialogHook()
{
    std::lock_guard<std::mutex> guard(g_hookLock);
    return g_hook;
}

TEngineCaptchaWaiter::TEngineCaptchaWaiter() = default;
TEngineCaptchaWaiter::~TEngineCaptchaWaiter() = default;

void TEngineCaptchaWaiter::logError(const QString &format, const QString &engine)
{
    if (TCashClass *cache = TCashClass::Instance())
        cache->Errors().Add(QString(format).replace(QStringLiteral("%s"), engine));
}

bool TEngineCaptchaWaiter::IsCaptchaPage(THttpClass *http, bool yandex)
{
    if (!http || http->HttpSend.Document.isEmpty())
        return false;
    const QString host = http->CurrentHost.toLower();
    if (captchaHosts(yandex).contains(host))
        return true;
    return yandex
           && (http->CurrentPath.contains(QLatin1String("captch")) || http->CurrentQuery.contains(QLatin1String("retpath")));
}

bool TEngineCaptchaWaiter::CheckForCaptchaSendItem_Google(THttpClass *http, QString &formText, QString &actionUrl,
                                                          QString &pictureUrl)
{
    formText.clear();
    actionUrl.clear();
    pictureUrl.clear();
    if (!IsCaptchaPage(http, false))
        return false;
    for (const Form &f : formsOf(http->Data)) {
        if (f.action.toLower() != QLatin1String("captcha") || f.method.toLower() != QLatin1String("get"))
            continue;
        formText = f.inner;
        actionUrl = http->GetCorrectURL(http->CurrentURL, f.action);
        QStringList sources = pictureSources(f.inner);
        if (sources.isEmpty())
            sources = pictureSources(http->Data); // the picture may lie outside the form
        pictureUrl = firstPicture(http, sources, QStringLiteral("id"));
        break;
    }
    const bool ok = !actionUrl.isEmpty(); // a missing picture shows when it cannot be loaded
    if (!ok)
        logError(qx::str::_global_errors_1, kGoogle);
    return ok;
}

bool TEngineCaptchaWaiter::CheckForCaptchaSendItem_Yandex(THttpClass *http, QString &formText, QString &actionUrl,
                                                          QString &method, QString &pictureUrl)
{
    method = QStringLiteral("POST");
    m_wrongAnswer = false;
    formText.clear();
    actionUrl.clear();
    pictureUrl.clear();
    if (!IsCaptchaPage(http, true))
        return false;
    m_wrongAnswer = http->CurrentQuery.toLower().contains(QLatin1String("status=faild"));
    for (const Form &f : formsOf(http->Data)) {
        const QString m = f.method.toUpper();
        const QString action = f.action.toLower();
        if (!((action == QLatin1String("pages/index/send/send.xml") && m == QLatin1String("POST"))
              || (action.contains(QLatin1String("checkcaptch")) && m == QLatin1String("GET"))))
            continue;
        method = m;
        formText = f.inner;
        actionUrl = http->GetCorrectURL(http->CurrentURL, f.action);
        pictureUrl = firstPicture(http, pictureSources(f.inner), QStringLiteral("captcha"));
        break;
    }
    const bool ok = !actionUrl.isEmpty(); // a missing picture shows when it cannot be loaded
    if (!ok)
        logError(qx::str::_global_errors_1, kYandex);
    return ok;
}

bool TEngineCaptchaWaiter::replaceValues(QString &text, const QString &answer, const QString &answerName,
                                         const QString &answerId, const QString &engine)
{
    const QString form = text;
    QStringList pairs;
    THTMLTagParser parser;
    parser.SetData(form, QStringLiteral("input"));
    while (parser.GetSympleTag()) {
        const QString name = parser.GetParamValue(QStringLiteral("name"));
        if (name.trimmed().isEmpty())
            continue;
        const QString type = parser.GetParamValue(QStringLiteral("type"));
        const bool textInput = type == QLatin1String("text") || type.isEmpty();
        const bool answerField = textInput
                                 && (name.toLower() == answerName
                                     || parser.GetParamValue(QStringLiteral("id")).toLower() == answerId);
        const QString value = answerField ? answer : parser.GetParamValue(QStringLiteral("value"));
        pairs.append(qx::PercentEncodeQueryText(name) + QLatin1Char('=') + qx::PercentEncodeQueryText(value));
    }
    text = pairs.join(QLatin1Char('&'));
    if (text.isEmpty()) {
        logError(qx::str::_global_errors_2, engine);
        return false;
    }
    return true;
}

bool TEngineCaptchaWaiter::ReplaceBumericValue_Google(QString &text, const QString &answer)
{
    return replaceValues(text, answer, QStringLiteral("captcha"), QStringLiteral("captcha"), kGoogle);
}

bool TEngineCaptchaWaiter::ReplaceBumericValue_Yandex(QString &text, const QString &answer)
{
    return replaceValues(text, answer, QStringLiteral("rep"), QStringLiteral("rep-id"), kYandex);
}

bool TEngineCaptchaWaiter::DoGetCaptchaItemText(const QString &engine, const QImage &picture, QString &answer)
{
    m_answer.clear();
    m_picture = picture;
    answer.clear();
    m_cancelled = false;
    m_answered = false;
    bool result = false;
    try {
        if (!picture.isNull()) {
            m_caption = QString(qx::str::_captcha_caption_id) + QStringLiteral(" [") + engine + QLatin1Char(']');
            if (OwnerThread)
                OwnerThread->DoSynchronize([this] { DoShowCaptchaForm(); });
            else
                DoShowCaptchaForm();
            result = m_answered && !m_answer.isEmpty();
            if (result)
                answer = m_answer;
        }
    } catch (...) {
        result = false;
    }
    m_answer.clear();
    m_picture = QImage();
    return result;
}

void TEngineCaptchaWaiter::DoShowCaptchaForm()
{
    const qx::CaptchaDialogHook hook = qx::GetCaptchaDialogHook();
    m_answered = false;
    m_cancelled = true;
    if (!hook)
        return;
    qx::CaptchaDialogRequest request;
    request.caption = m_caption;
    request.picture = m_picture;
    if (m_wrongAnswer && m_caption == QString(qx::str::_captcha_caption_id) + QStringLiteral(" [Yandex]"))
        request.notice = qx::str::_captcha_error_text_yandex;
    QString answer;
    m_answered = hook(request, answer);
    m_cancelled = !m_answered;
    m_answer = answer;
}

void TEngineCaptchaWaiter::Stop()
{
    m_running.store(false);
}

bool TEngineCaptchaWaiter::ProcessHttp_Google(THttpClass *http)
{
    return processHttp(http, false);
}

bool TEngineCaptchaWaiter::ProcessHttp_Yandex(THttpClass *http)
{
    return processHttp(http, true);
}

bool TEngineCaptchaWaiter::processHttp(THttpClass *http, bool yandex)
{
    m_resubmitted = false;
    m_cancelled = false;
    m_running.store(true);
    if (yandex)
        m_wrongAnswer = false;
    if (!Interactive)
        return true;
    if (!PictureLoader)
        return false;
    const QString &engine = yandex ? kYandex : kGoogle;
    struct BodyClear {
        THttpClass *http;
        ~BodyClear() { http->SetContendSend(QString()); }
    } clearOnExit{http};
    for (;;) {
        if (!m_running.load()) {
            m_cancelled = true;
            return true;
        }
        const QStringList cookies = http->HttpSend.CookieList();
        http->SetContendSend(QString());
        QString form, action, method = QStringLiteral("GET"), pictureUrl;
        const bool found = yandex ? CheckForCaptchaSendItem_Yandex(http, form, action, method, pictureUrl)
                                  : CheckForCaptchaSendItem_Google(http, form, action, pictureUrl);
        if (!found)
            return true;
        QImage picture;
        if (!PictureLoader->LoadPictureFromURL(pictureUrl, QString(), picture)) {
            logError(qx::str::_global_errors_3, engine);
            return true;
        }
        QString answer;
        if (!DoGetCaptchaItemText(engine, picture, answer))
            return true;
        QString query = form;
        if (!(yandex ? ReplaceBumericValue_Yandex(query, answer) : ReplaceBumericValue_Google(query, answer)))
            return true;
        http->HttpSend.SetCookieList(cookies);
        bool ok;
        if (yandex && method == QLatin1String("POST")) {
            http->SetContendSend(query);
            ok = http->HttpQuery(action, method, false);
            http->SetContendSend(QString());
        } else {
            const QChar joint = yandex && action.contains(QLatin1Char('?')) ? QLatin1Char('&') : QLatin1Char('?');
            ok = http->HttpQuery(action + joint + query, QStringLiteral("GET"), false);
        }
        if (!ok)
            return false;
        m_resubmitted = true;
    }
}
