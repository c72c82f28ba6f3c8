/*
 * Runs the captcha path of a parameter fetch from end to end against a loopback server: the search
 * address redirects to a captcha page, its picture goes to the dialog hook, the answer is sent
 * with the page's form, and the repeated search gives the count. CaptchaTest registers a Yandex
 * fetch as action 5 and a Google one as action 9, and Answers plays the user. The server handlers
 * share m_passed: the one that receives the form sets it, and the search handler reads it to
 * choose between count and captcha. Routes and answers must therefore be in place before
 * GetDataByAction is called.
 */
#include "ParamsFixture.h"
#include "web/cache/GlobalErrorsLogList.h"
#include "web/captcha/EngineCaptchaWaiter.h"
#include "web/captcha/PictureDownLoader.h"
#include "web/http/HttpClass.h"
#include "web/params/ParamFetch.h"
#include "web/params/ValParameterClass.h"

#include <QBuffer>
#include <QImage>
#include <atomic>
#include <mutex>

namespace {

// The 40 by 20 size is what the tests look for to see that this picture, decoded, reached the
// dialog or the loader.
QByteArray pngBytes()
{
    QImage image(40, 20, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

const QByteArray kGif = QByteArray::fromBase64("R0lGODlhAQABAIAAAP///wAAACH5BAEAAAAALAAAAAABAAEAAAICRAEAOw==");

// The extra headers are pasted in as they stand, so each one must bring its own line ending.
QByteArray html(const QByteArray &body, const QByteArray &extraHeaders = "")
{
    return TestHttpServer::response(200, "Content-Type: text/html; charset=utf-8\r\n" + extraHeaders, body);
}

QByteArray redirect(const QByteArray &to, const QByteArray &extraHeaders = "")
{
    return TestHttpServer::response(302, "Location: " + to + "\r\n" + extraHeaders, "");
}

// The answers the dialog hook gives, in turn; every request it was shown is recorded.
struct Answers {
    // Guards both lists while the hook runs; the tests read them without the lock, after
    // GetDataByAction has returned.
    std::mutex lock;
    QStringList answers; // "" = cancel
    QList<qx::CaptchaDialogRequest> shown;
    void install()
    {
        // The hook keeps a pointer to this object, so the destructor has to take the hook out
        // again.
        qx::SetCaptchaDialogHook([this](const qx::CaptchaDialogRequest &request, QString &answer) {
            std::lock_guard<std::mutex> guard(lock);
            shown.append(request);
            // With no answers left the hook cancels, so a dialog that a test did not expect ends
            // the fetch instead of repeating it.
            answer = answers.isEmpty() ? QString() : answers.takeFirst();
            return !answer.isEmpty();
        });
    }
    ~Answers() { qx::SetCaptchaDialogHook({}); }
};

class CaptchaTest : public ParamsFixture {
protected:
    void SetUp() override
    {
        // The base goes first because point() writes to the settings store created there.
        ParamsFixture::SetUp();
        point("captcha.search");
        point(qx::kYandexCaptchaEndpoint, "127.0.0.1");
        // The same server under another host name, so the Google captcha sits on a different host
        // from its search page.
        point(qx::kGoogleCaptchaEndpoint, "localhost");
        auto yandex = std::make_shared<qx::ParamFetch>();
        yandex->cacheOption = "yandex_back";
        yandex->endpoint = "captcha.search";
        yandex->pathTemplate = "/yandsearch?text=[url_host]";
        yandex->gate = qx::GateKind::Yandex;
        yandex->captcha = qx::CaptchaKind::Yandex;
        yandex->figures = {{"нашлось (\\d+)"}};
        qx::RegisterParamFetch(TColumnDataAction(5), yandex);
        // A separate copy, so the changes below do not touch the Yandex fetch already registered.
        // The endpoint is left as it was, and both searches go to captcha.search.
        auto google = std::make_shared<qx::ParamFetch>(*yandex);
        google->cacheOption = "google_index";
        google->pathTemplate = "/search?q=site:[url_link]";
        google->gate = qx::GateKind::Google;
        google->captcha = qx::CaptchaKind::Google;
        // The group takes in commas as well: "About 1,234 results" has to come out as 1234.
        google->figures = {{"about ([0-9,]+) results"}};
        qx::RegisterParamFetch(TColumnDataAction(9), google);
        m_answers.install();
        m_server.reply("/captcha/pic.png", 200, "Content-Type: image/png\r\nSet-Cookie: picture=1; Path=/\r\n", pngBytes());
        m_server.reply("/sorry/image", 200, "Content-Type: image/gif\r\n", kGif);
        m_server.reply("/broken.png", 200, "Content-Type: image/png\r\n", "not a picture");
    }
    // Each call destroys the fetcher made before it, so an older pointer must not be used
    // afterwards. Interactive is switched on because the waiter otherwise does nothing with a
    // captcha.
    TValParameterClass *fetcher()
    {
        m_fetcher = std::make_unique<TValParameterClass>("http://site.example/");
        m_fetcher->CaptchaWaiter()->Interactive = true;
        return m_fetcher.get();
    }
    // The Yandex search page: a captcha until `passed`, then the count.
    void yandexSearch()
    {
        m_server.on("/yandsearch", [this](const auto &, const auto &send) {
            if (m_passed)
                send(html("<b>Нашлось 4321</b>"));
            else
                send(redirect("/showcaptcha?retpath=x", "Set-Cookie: spravka=abc; Path=/\r\n"));
        });
    }
    // Declared before m_fetcher and so destroyed after it, which keeps the dialog hook in place
    // for as long as the fetcher lives.
    Answers m_answers;
    std::atomic<bool> m_passed{false};
    std::unique_ptr<TValParameterClass> m_fetcher;
};

TEST_F(CaptchaTest, YandexPostFormWithCookiesPutBack)
{
    yandexSearch();
    // The relative action has to resolve against /showcaptcha to /pages/index/send/send.xml, and
    // the input without a name must not be sent.
    m_server.reply("/showcaptcha", 200, "Content-Type: text/html\r\n",
                   "<form action=\"pages/index/send/send.xml\" method=\"post\">"
                   "<img src=\"/captcha/pic.png\"><input type=hidden name=key value=\"a b&c\">"
                   "<input name=Rep><input value=nameless></form>");
    m_server.on("/pages/index/send/send.xml", [this](const auto &r, const auto &send) {
        // The captcha opens only for this exact body: fields in page order, the case of "Rep"
        // kept, "a b&c" sent as a%20b%26c with %20 rather than a plus, and the Cyrillic answer as
        // percent-encoded UTF-8. With any other body the search would go on redirecting to the
        // captcha.
        m_passed = r.body == "key=a%20b%26c&Rep=%D0%BE%D1%82%D0%B2%D0%B5%D1%82%201";
        send(redirect("/yandsearch?text=site.example"));
    });
    m_answers.answers = {QString::fromUtf8("ответ 1")};
    TValParameterClass *p = fetcher();
    EXPECT_EQ(p->GetDataByAction(TColumnDataAction(5)), 4321);
    EXPECT_TRUE(p->LastActionOk());
    ASSERT_EQ(m_answers.shown.size(), 1);
    EXPECT_EQ(m_answers.shown[0].caption, QString::fromUtf8("Каптча [Yandex]"));
    EXPECT_EQ(m_answers.shown[0].picture.size(), QSize(40, 20));
    EXPECT_TRUE(m_answers.shown[0].notice.isEmpty());
    // Takes the first POST the server saw; if there was none, the empty request fails the cookie
    // check below.
    const auto post = [&] {
        for (const auto &r : m_server.requests())
            if (r.method == "POST")
                return r;
        return TestHttpServer::Request{};
    }();
    // This cookie was set by the redirect that led to the captcha page, and it has to come back
    // with the form.
    EXPECT_TRUE(post.header("Cookie").contains("spravka=abc"));
    EXPECT_FALSE(post.header("Cookie").contains("picture")); // the picture's cookie is not kept
}

TEST_F(CaptchaTest, YandexGetFormWrongAnswerShowsTheRedNotice)
{
    yandexSearch();
    m_server.on("/showcaptcha", [](const auto &r, const auto &send) {
        const bool failed = r.target.contains("status=faild");
        // The key differs between the first page and the one after a wrong answer, so the test can
        // tell which page the second form was built from. The logo stands before the captcha
        // picture, so taking the first image would be wrong.
        send(html("<form action=\"/checkcaptcha?key=" + QByteArray(failed ? "2" : "1")
                  + "\" method=\"get\"><img src=\"logo.png\"><img src=\"/captcha/pic.png\">"
                    "<input name=rep></form>"));
    });
    m_server.on("/checkcaptcha", [this](const auto &r, const auto &send) {
        if (r.target.contains("rep=right")) {
            m_passed = true;
            send(redirect("/yandsearch?text=site.example"));
        } else {
            send(redirect("/showcaptcha?status=faild&retpath=x"));
        }
    });
    m_answers.answers = {"wrong", "right"};
    TValParameterClass *p = fetcher();
    EXPECT_EQ(p->GetDataByAction(TColumnDataAction(5)), 4321);
    ASSERT_EQ(m_answers.shown.size(), 2);
    EXPECT_TRUE(m_answers.shown[0].notice.isEmpty());
    EXPECT_TRUE(m_answers.shown[1].notice.contains("#FF0000"));
    EXPECT_EQ(requestsTo("/checkcaptcha"), 2);
    bool keyJoined = false;
    // The action already has a query, so the answer must be joined with "&" and not with a second
    // "?". Key 2 shows that the new page was used.
    for (const auto &r : m_server.requests())
        keyJoined = keyJoined || r.target == "/checkcaptcha?key=2&rep=right";
    EXPECT_TRUE(keyJoined);
}

TEST_F(CaptchaTest, GooglePictureOutsideTheFormOnTheCaptchaHost)
{
    m_server.on("/search", [this](const auto &, const auto &send) {
        if (m_passed)
            send(html("About 1,234 results"));
        else
            send(redirect(QString("http://localhost:%1/sorry/index?continue=x").arg(m_server.port()).toUtf8()));
    });
    // The page comes with status 503, so the fetch has to read the body of an error reply. The
    // picture stands before the form, "Captcha" resolves to /sorry/Captcha, and the typed answer
    // replaces the preset "old".
    m_server.reply("/sorry/index", 503, "Content-Type: text/html\r\n",
                   "<img src=\"/sorry/image?id=77\"><form action=\"Captcha\" method=\"GET\">"
                   "<input type=hidden name=continue value=\"x\"><input type=text name=captcha value=old></form>");
    m_server.on("/sorry/Captcha", [this](const auto &r, const auto &send) {
        m_passed = r.target == "/sorry/Captcha?continue=x&captcha=abc";
        send(redirect(QString("http://127.0.0.1:%1/search?q=site:http://site.example/").arg(m_server.port()).toUtf8()));
    });
    m_answers.answers = {"abc"};
    TValParameterClass *p = fetcher();
    EXPECT_EQ(p->GetDataByAction(TColumnDataAction(9)), 1234);
    ASSERT_EQ(m_answers.shown.size(), 1);
    EXPECT_EQ(m_answers.shown[0].caption, QString::fromUtf8("Каптча [Google]"));
    EXPECT_FALSE(p->HttpData()->fAcceptServerErrorBody); // put back after the fetch
}

TEST_F(CaptchaTest, CancelUnreadablePagesAndPictures)
{
    // No handler in this test sets m_passed, so all three fetches below meet the captcha.
    yandexSearch();
    m_server.reply("/showcaptcha", 200, "Content-Type: text/html\r\n",
                   "<form action=\"pages/index/send/send.xml\" method=\"post\"><img src=\"/captcha/pic.png\">"
                   "<input name=rep></form>");
    TValParameterClass *p = fetcher();
    m_answers.answers = {""}; // the user cancels
    EXPECT_EQ(p->GetDataByAction(TColumnDataAction(5)), 0);
    EXPECT_TRUE(p->CaptchaWaiter()->Cancelled());
    EXPECT_TRUE(p->LastActionError());
    // A cancelled captcha must not leave a row in the cache.
    EXPECT_EQ(m_cache->RowCount(), 0);

    // No captcha form: logged once, no dialog, no loop.
    m_server.reply("/showcaptcha", 200, "Content-Type: text/html\r\n", "<p>go away</p>");
    // Both counts are taken here because the cancelled fetch has already shown one dialog and the
    // log may not be empty; the checks below look at the growth.
    const int before = m_cache->Errors().Count();
    const int shown = m_answers.shown.size();
    EXPECT_EQ(p->GetDataByAction(TColumnDataAction(5)), 0);
    EXPECT_EQ(m_cache->Errors().Count(), before + 1);
    EXPECT_TRUE(m_cache->Errors().GetItem(before).endsWith(QString::fromUtf8("Ошибка обработки каптчи [Yandex]")));
    EXPECT_EQ(m_answers.shown.size(), shown);

    // A picture that does not load: logged, no dialog.
    m_server.reply("/showcaptcha", 200, "Content-Type: text/html\r\n",
                   "<form action=\"pages/index/send/send.xml\" method=\"post\"><img src=\"/broken.png?captcha\">"
                   "<input name=rep></form>");
    EXPECT_EQ(p->GetDataByAction(TColumnDataAction(5)), 0);
    // The picture is served with status 200 and an image type, so it is the decoding that fails.
    // Its message is the next entry after the one for the missing form.
    EXPECT_TRUE(m_cache->Errors().GetItem(before + 1).endsWith(QString::fromUtf8("Ошибка при загрузке изображения каптчи [Yandex]")));
    EXPECT_EQ(m_answers.shown.size(), shown);
}

TEST_F(CaptchaTest, InteractiveOffAndNoLoader)
{
    THttpClass http;
    // Any finished request will do here, since neither call below gets as far as a captcha form.
    ASSERT_TRUE(http.HttpQuery(m_server.url("/captcha/pic.png"), "GET", false));
    TEngineCaptchaWaiter waiter;
    EXPECT_TRUE(waiter.ProcessHttp_Yandex(&http)); // not interactive: nothing happens
    waiter.Interactive = true;
    EXPECT_FALSE(waiter.ProcessHttp_Google(&http)); // no picture loader
}

TEST_F(CaptchaTest, PictureLoaderFormats)
{
    TPictureDownLoader loader;
    QImage image;
    EXPECT_TRUE(loader.LoadPictureFromURL(m_server.url("/captcha/pic.png"), QString(), image));
    EXPECT_EQ(image.size(), QSize(40, 20));
    EXPECT_TRUE(loader.LoadPictureFromURL(m_server.url("/sorry/image"), QString(), image));
    EXPECT_EQ(image.size(), QSize(1, 1));
    // The file is saved before decoding fails, so it is one of the three counted at the end, next
    // to the PNG and the GIF; the blank address adds none.
    EXPECT_FALSE(loader.LoadPictureFromURL(m_server.url("/broken.png"), QString(), image));
    EXPECT_FALSE(loader.LoadPictureFromURL("  ", QString(), image));
    EXPECT_FALSE(loader.CanDisplayPic(m_tmp.path() + "/missing.png"));
    // Every saved picture got a file name of its own.
    EXPECT_EQ(QDir(m_tmp.path() + "/projects/freeTemp").entryList(QDir::Files).size(), 3);
}

} // namespace
