#pragma once
// What a long job shows in the wait window: a percent and a status line. The job writes them from its
// own thread whenever it likes; the window's copy timer reads them in the GUI thread.
#include <QString>

#include <atomic>
#include <cstdint>
#include <mutex>

namespace qx {

class WaitProgress {
public:
    // Any thread.
    void SetPercent(int32_t percent) { m_percent.store(percent); }
    int32_t Percent() const { return m_percent.load(); }
    void SetStatusText(const QString &text);
    QString StatusText() const;

private:
    std::atomic<int32_t> m_percent{0};
    mutable std::mutex m_lock;
    QString m_status;
};

} // namespace qx
