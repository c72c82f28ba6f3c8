/*
 * Runs one update check on the worker thread, keeps the found date text and description under a
 * lock, and posts a call that passes them to the callback while the window still exists.
 */
#include "AutoCheckUpdater.h"

#include "UpdateChecker.h"

TAutoCheckUpdater::TAutoCheckUpdater(QObject *window, TFound found, qx::TUpdateConfig config)
    : TThreadObject(window), m_window(window), m_found(std::move(found)), m_config(std::move(config))
{
}

TAutoCheckUpdater::~TAutoCheckUpdater()
{
    // The stop request precedes the wait, and waiting here rather than in the base destructor
    // keeps this class's members alive for the worker.
    Stop(true);
    WaitFor();
}

void TAutoCheckUpdater::Stop(bool normal)
{
    m_stop.request_stop();
    TThreadObject::Stop(normal);
}

QString TAutoCheckUpdater::DateText() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_date;
}

QString TAutoCheckUpdater::Description() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_description;
}

void TAutoCheckUpdater::DoActionDataList()
{
    TUpdateCheckerClass checker(m_config, m_stop.get_token());
    // A stop during the check drops its result.
    const bool found = checker.CheckUpdates() && Running();
    {
        std::lock_guard<std::mutex> lock(m_lock);
        if (found) {
            m_date = checker.DateText;
            m_description = checker.Description;
        }
    }
    if (found)
        DoPost([this] { ShowInfoAboutApdate(); });
}

void TAutoCheckUpdater::ShowInfoAboutApdate()
{
    if (!m_window || !m_found)
        return;
    m_found(DateText(), Description());
}
