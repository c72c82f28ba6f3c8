#pragma once
// The statistics and resume point of a site project's scans. Crawl threads update them while the
// window reads them: counters are atomics, texts are replaced whole under a lock, and every text going in
// or out is a copy of its own (see UnsharedCopy), so no two threads ever share a text's buffer.
#include "foundation/core/TObject.h"
#include "foundation/threads/UnsharedCopy.h"

#include <QString>
#include <atomic>
#include <cstdint>
#include <mutex>

class TSiteMapNewStaticInfo : public TObject {
    QX_OBJECT(TSiteMapNewStaticInfo, TObject)
public:
    std::atomic<int64_t> LinksFound{1};
    std::atomic<int64_t> LinksProcessed{0};
    std::atomic<int64_t> BrokenLinks{0};
    std::atomic<int64_t> BrokenOutsideLinks{0};
    std::atomic<int64_t> BrokenImages{0};
    std::atomic<int64_t> BytesLoaded{0};
    std::atomic<int32_t> ThreadCount{0};
    std::atomic<uint8_t> CurrentPageMeta{0};
    std::atomic<uint8_t> CurrentLinkRel{0};

    QString CurrentURL() const { std::lock_guard g(m_lock); return qx::UnsharedCopy(m_currentUrl); }
    QString CurrentReferrer() const { std::lock_guard g(m_lock); return qx::UnsharedCopy(m_currentReferrer); }
    QString LastStart() const { std::lock_guard g(m_lock); return qx::UnsharedCopy(m_lastStart); }
    void SetCurrentURL(const QString &v)
    {
        QString own = qx::UnsharedCopy(v);
        std::lock_guard g(m_lock);
        m_currentUrl.swap(own);
    }
    void SetCurrentReferrer(const QString &v)
    {
        QString own = qx::UnsharedCopy(v);
        std::lock_guard g(m_lock);
        m_currentReferrer.swap(own);
    }
    void SetLastStart(const QString &v)
    {
        QString own = qx::UnsharedCopy(v);
        std::lock_guard g(m_lock);
        m_lastStart.swap(own);
    }

    // LinksProcessed * 100 / LinksFound (LinksFound below 1 is first set to 1).
    double PersentPosition();
    int64_t PersentPositionRound();
    QString PersentPositionString();

private:
    mutable std::mutex m_lock;
    QString m_currentUrl, m_currentReferrer, m_lastStart;
};
