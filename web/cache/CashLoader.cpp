#include "CashLoader.h"

#include "CashClass.h"

TCashLoader::TCashLoader(TCashClass *cache) : m_cache(cache)
{
    m_thread = std::thread([this] { Execute(); });
}

TCashLoader::~TCashLoader()
{
    ShutDown();
    WaitFor();
}

void TCashLoader::ProcessLoad()
{
    m_event.Set();
}

void TCashLoader::ShutDown()
{
    m_terminated.store(true);
    m_event.Set();
}

void TCashLoader::Stop()
{
    m_running.store(false);
    ShutDown();
}

void TCashLoader::WaitFor()
{
    if (m_thread.joinable())
        m_thread.join();
}

void TCashLoader::Execute()
{
    if (!m_terminated.load()) {
        m_event.Wait();
        if (!m_terminated.load()) {
            m_running.store(true);
            try {
                m_cache->DoLoadCashSource();
            } catch (...) {
            }
        }
    }
    Stop();
    m_finished.store(true);
}
