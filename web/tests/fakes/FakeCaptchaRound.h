#pragma once
// A stand-in search engine's captcha round for tests: until the right answer comes back, a request to
// the search path is sent on to /showcaptcha, whose form shows a small picture; /checkcaptcha takes the
// answer ("rep") and sends the client back to the search, which then gets the answered page.
#include "web/tests/fakes/FakeHttpService.h"

#include <QBuffer>
#include <QImage>
#include <atomic>
#include <memory>

namespace qx::test {

class FakeCaptchaRound {
public:
    FakeCaptchaRound(TFakeHttpService &engine, const QByteArray &searchPath, const QByteArray &answeredPage,
                     const QByteArray &answer = "42")
        : m_passed(std::make_shared<std::atomic<bool>>(false))
    {
        auto passed = m_passed;
        engine.on(searchPath, [passed, answeredPage](const TFakeHttpService::Request &, const TFakeHttpService::Send &send) {
            send(passed->load() ? TFakeHttpService::response(200, "Content-Type: text/html; charset=utf-8\r\n", answeredPage)
                                : TFakeHttpService::response(302, "Location: /showcaptcha?retpath=x\r\n", ""));
        });
        engine.reply("/showcaptcha", 200, "Content-Type: text/html\r\n",
                     "<form action=\"/checkcaptcha\" method=\"get\"><img src=\"/captcha/pic.png\"><input name=rep></form>");
        engine.reply("/captcha/pic.png", 200, "Content-Type: image/png\r\n", Picture());
        engine.on("/checkcaptcha", [passed, answer, searchPath](const TFakeHttpService::Request &r,
                                                                 const TFakeHttpService::Send &send) {
            *passed = r.path.contains("rep=" + answer);
            send(TFakeHttpService::response(302, "Location: " + searchPath + "?text=again\r\n", ""));
        });
    }

    // Whether the right answer came back.
    bool Passed() const { return m_passed->load(); }

    // The captcha picture: 20 x 10 blue, as PNG.
    static QByteArray Picture()
    {
        QImage picture(20, 10, QImage::Format_RGB32);
        picture.fill(Qt::blue);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        picture.save(&buffer, "PNG");
        return png;
    }

private:
    std::shared_ptr<std::atomic<bool>> m_passed;
};

} // namespace qx::test
