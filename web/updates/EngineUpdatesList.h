#pragma once
// The dates of the search engines' last updates (Google PageRank, Yandex citation index, Yandex search,
// Yandex catalogue): fetched at most once a day from the maker's update server, kept in
// projects/updlist.ini of the data folder, shown as one HTML status line. A window owns one; its
// worker calls GetDates before a run while the window may call Stop from its own thread.
#include <QDate>
#include <QString>
#include <atomic>
#include <functional>
#include <mutex>

class THttpClass;

class TEngineUpdatesList {
public:
    using TodayFunction = std::function<QDate()>;
    // `filePath` empty: projects/updlist.ini under the data root.
    explicit TEngineUpdatesList(const QString &filePath = QString(), TodayFunction today = {});
    ~TEngineUpdatesList();
    TEngineUpdatesList(const TEngineUpdatesList &) = delete;
    TEngineUpdatesList &operator=(const TEngineUpdatesList &) = delete;

    // Reads the four dates and the day they were stored; true when that day is today.
    bool CheckForGetUpdates();
    // Makes the dates current; true when nothing had to be fetched.
    bool GetDates();
    QString GetStringFullMonitorParams() const;
    void Initializedates();
    void Stop();
    void WriteUpdates();

    QString GP, CY, YS, YD;
    QString Error;
    const QString &FilePath() const { return m_filePath; }
    bool Loaded() const { return m_loaded; }

    // The day's text as stored under [CH] ns.
    QString TodayText() const;

private:
    QString m_filePath;
    TodayFunction m_today;
    std::mutex m_clientLock; // Stop reaches the client from another thread
    THttpClass *m_client = nullptr;
    std::atomic<bool> m_stop{true};
    bool m_loaded = false;
};
