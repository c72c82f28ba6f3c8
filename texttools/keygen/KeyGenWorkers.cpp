/*
 * Runs two background jobs for the keyword generator window: loading a page's text over HTTP and
 * running the keyword script on a script host. Both follow one path: PrepereToAction takes the
 * inputs from the view, DoActionDataList does the work, and FinishedAction hands the errors to the
 * view. Values that other threads may read are guarded by m_lock. A stop makes the work step drop
 * its outcome, so the view's text and result calls are preceded by a fresh check of the running
 * state.
 */
#include "KeyGenWorkers.h"

#include "KeyGenStrings.h"
#include "foundation/errlog/AppGlobalExceptionLog.h"
#include "script/host/HostStrings.h"
#include "script/host/ScriptExecClass.h"
#include "web/http/HttpClass.h"

#include <QVariant>
#include <cmath>

namespace qx {

// Rounds to the nearest whole per cent, halves upwards: 1 of 200 bytes is 0.5 and shows 1. An
// answer longer than announced, such as 300 of 200, is held at 100.
int LoadPercent(int64_t bytes, int64_t expected)
{
    if (expected <= 0)
        return -1;
    // The long double product cannot overflow as an int64_t one could for huge byte counts.
    const long double percent = std::round((long double)bytes * 100.0L / (long double)expected);
    return int(std::min<long double>(100, std::max<long double>(0, percent)));
}

} // namespace qx

// ------------------------------------------------------------------------------------------- loader

TContSourceLoader::TContSourceLoader(qx::KeyGenLoaderView *view, const QStringList &mimeTypes)
    : TThreadObject(nullptr), m_view(view), m_http(std::make_unique<THttpClass>())
{
    m_http->SetfGetFavIcon(false);
    m_http->SetMaxBodySize(qx::kPageAnswerLimit); // the page whose text is loaded
    // The page's text is all the loader wants: no title look-up over it.
    m_http->fGetTitle = false;
    m_http->AddMimeTypes(mimeTypes);
    m_http->OnStatus = [this](THttpClass *, const QString &, int64_t loaded) { onBytes(loaded); };
}

TContSourceLoader::~TContSourceLoader() = default;

QString TContSourceLoader::Address() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_address;
}

void TContSourceLoader::Stop(bool normal)
{
    // The base is stopped first, so that the work step meets its stop checks when the broken
    // request returns. Exceptions from the request's own stop are swallowed and do not reach the
    // caller.
    TThreadObject::Stop(normal);
    try {
        m_http->Stop();
    } catch (...) {
    }
}

void TContSourceLoader::DoStop(QObject *sender)
{
    if (sender)
        sender->setProperty("enabled", QVariant(false));
    Stop(true);
}

void TContSourceLoader::onBytes(int64_t loaded)
{
    // Reached from the request's status callback, so a stopped load breaks off its transfer at the
    // next report.
    if (!Running() || Terminated()) {
        m_http->Stop();
        return;
    }
    // The page's length comes from the same answer's Content-Length.
    const int percent = qx::LoadPercent(loaded, m_http->HttpSend.Fetcher().progress().expected.load());
    // At most one progress step waits in the GUI queue. Reports arriving meanwhile are dropped, so
    // a fast download cannot flood the window, and the shown count may lag behind.
    if (m_progressPending.exchange(true))
        return;
    DoPost([this, loaded, percent] {
        m_progressPending = false;
        if (Running())
            m_view->LoaderProgress(loaded, percent);
    });
}

void TContSourceLoader::PrepereToAction()
{
    // The view is called before the lock is taken: m_lock is not recursive, and a view that asks
    // for Address() here would deadlock.
    const QString address = m_view->LoaderStarts(this).toLower();
    std::lock_guard<std::mutex> guard(m_lock);
    m_address = address;
}

void TContSourceLoader::DoActionDataList()
{
    const bool ok = m_http->HttpQuery(Address(), QStringLiteral("GET"), false);
    if (!Running() || Terminated())
        return;
    // A failure travels as the result text, which FinishedAction passes on. A successful but empty
    // page gives neither text nor error.
    if (!ok) {
        SetResultText(m_http->Error);
        return;
    }
    const QString text = m_http->Data;
    // The text is captured by reference, which is valid only while this call waits for the lambda
    // to finish.
    if (!text.isEmpty())
        DoSynchronize([this, &text] {
            if (Running())
                m_view->LoaderText(text);
        });
}

void TContSourceLoader::FinishedAction()
{
    m_view->LoaderFinished(ResultText());
}

// ---------------------------------------------------------------------------------------- generator

TKeyWordsGenerator::TKeyWordsGenerator(qx::KeyGenGeneratorView *view, const QStringList &usesPaths,
                                       const QString &programFolder)
    : TThreadObject(nullptr), m_view(view),
      m_host(std::make_unique<qx::TScriptExecClass>(nullptr, usesPaths, programFolder))
{
}

TKeyWordsGenerator::~TKeyWordsGenerator() = default;

void TKeyWordsGenerator::Stop(bool normal)
{
    TThreadObject::Stop(normal);
    try {
        m_host->Stop();
    } catch (...) {
    }
}

void TKeyWordsGenerator::DoStop(QObject *sender)
{
    if (sender)
        sender->setProperty("enabled", QVariant(false));
    Stop(true);
}

qx::KeyGenSettings TKeyWordsGenerator::GeneratorSettings() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_settings;
}

QString TKeyWordsGenerator::Result() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_result;
}

void TKeyWordsGenerator::PrepereToAction()
{
    qx::KeyGenSettings settings = m_view->GeneratorStarts(this);
    std::lock_guard<std::mutex> guard(m_lock);
    m_settings = std::move(settings);
}

void TKeyWordsGenerator::DoActionDataList()
{
    if (!Running() || Terminated())
        return;
    QString result;
    try {
        // The worker passes itself as the caller, and its GeneratorSettings() returns the inputs
        // copied in PrepereToAction. The status is captured by value because the posted step runs
        // later.
        m_host->ExcecScriptForGenerateKeyWords(
            this,
            [this](const QString &status) {
                DoPost([this, status] {
                    if (Running())
                        m_view->GeneratorStatus(status);
                });
            },
            result);
    } catch (const qx::ScriptHostError &e) {
        // A stop can surface as an exception from the host, so errors of a stopped run are not
        // recorded.
        if (!Running() || Terminated())
            return;
        // A compile error names the compiler's first message, then the run's failure.
        m_errors << e.text();
        if (!m_host->Engine().isCompiled())
            m_errors << qx::str::error_excex_script.Text();
        return;
    } catch (...) {
        if (Running() && !Terminated())
            m_errors << qx::CurrentExceptionText();
        return;
    }
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_result = result;
    }
    if (!result.isEmpty() && Running())
        DoSynchronize([this, &result] {
            if (Running())
                m_view->GeneratorResult(result);
        });
}

void TKeyWordsGenerator::FinishedAction()
{
    // m_errors is read without the lock, which relies on the work step having ended.
    m_view->GeneratorFinished(m_errors);
}
