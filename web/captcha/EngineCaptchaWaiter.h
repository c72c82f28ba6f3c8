#pragma once
// Gets a search-engine captcha past with the user's help. After a request to Yandex or Google, the
// owner hands its HTTP client to ProcessHttp_Yandex / ProcessHttp_Google: when the answer is a captcha
// page, the waiter fetches the picture, asks the user (a dialog in the main thread, through the owner
// worker's DoSynchronize and the hook the window library registers), fills the captcha form with the
// answer and resubmits it with the captcha page's cookies put back. The owner then repeats its request.
// Problems go to the cache's global error list, never to the caller.
//
// Used by its owner's thread only; Stop may come from any thread.
#include <QImage>
#include <QString>
#include <atomic>
#include <functional>

class THttpClass;
class TPictureDownLoader;
class TThreadObject;

namespace qx {

// What the captcha dialog shows; the hook answers true with the user's text when confirmed.
struct CaptchaDialogRequest {
    QString caption;
    QImage picture;
    QString notice; // empty: the dialog's own notice
};
using CaptchaDialogHook = std::function<bool(const CaptchaDialogRequest &request, QString &answer)>;
// The window library registers the dialog; without a hook every captcha counts as cancelled.
void SetCaptchaDialogHook(CaptchaDialogHook hook);
CaptchaDialogHook GetCaptchaDialogHook();

// Endpoint names of the captcha services (their hosts, with and without "www.", mark captcha pages).
inline constexpr const char *kYandexCaptchaEndpoint = "yandex.captcha";
inline constexpr const char *kGoogleCaptchaEndpoint = "google.captcha";

} // namespace qx

class TEngineCaptchaWaiter {
public:
    TEngineCaptchaWaiter();
    virtual ~TEngineCaptchaWaiter();
    TEngineCaptchaWaiter(const TEngineCaptchaWaiter &) = delete;
    TEngineCaptchaWaiter &operator=(const TEngineCaptchaWaiter &) = delete;

    // True: the caller may go on with the client's current answer (read Cancelled and Resubmitted
    // afterwards). False: a resubmission failed or there is no picture loader.
    bool ProcessHttp_Google(THttpClass *http);
    bool ProcessHttp_Yandex(THttpClass *http);

    virtual bool CheckForCaptchaSendItem_Yandex(THttpClass *http, QString &formText, QString &actionUrl,
                                                QString &method, QString &pictureUrl);
    virtual bool ReplaceBumericValue_Yandex(QString &text, const QString &answer);
    virtual bool CheckForCaptchaSendItem_Google(THttpClass *http, QString &formText, QString &actionUrl,
                                                QString &pictureUrl);
    virtual bool ReplaceBumericValue_Google(QString &text, const QString &answer);
    virtual bool DoGetCaptchaItemText(const QString &engine, const QImage &picture, QString &answer);
    virtual void DoShowCaptchaForm();
    virtual void Stop();

    TPictureDownLoader *PictureLoader = nullptr; // set by the owner, not owned
    TThreadObject *OwnerThread = nullptr;        // the worker that runs the fetch; none in the main thread
    bool Interactive = false;

    bool Cancelled() const { return m_cancelled; }
    bool Resubmitted() const { return m_resubmitted; }
    bool WrongAnswer() const { return m_wrongAnswer; }
    bool Running() const { return m_running.load(); }

    static bool IsCaptchaPage(THttpClass *http, bool yandex);

private:
    bool processHttp(THttpClass *http, bool yandex);
    bool replaceValues(QString &text, const QString &answer, const QString &answerName, const QString &answerId,
                       const QString &engine);
    void logError(const QString &format, const QString &engine);

    QString m_answer;
    QString m_caption;
    QImage m_picture;
    bool m_answered = false;
    bool m_cancelled = false;
    bool m_resubmitted = false;
    bool m_wrongAnswer = false;
    std::atomic<bool> m_running{true};
};
