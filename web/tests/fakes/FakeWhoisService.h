#pragma once
// A stand-in whois server on a loopback address, for tests only: reads one question line, answers it
// with the bytes given for that question (or for "*"), and closes; a question may be left unanswered
// (the connection stays silent until the client hangs up). Every question is recorded.
#include "LoopbackListener.h"

#include <QByteArray>
#include <QString>
#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace qx {

class TFakeWhoisService {
public:
    explicit TFakeWhoisService(const QByteArray &host = "127.0.0.1");
    ~TFakeWhoisService();
    TFakeWhoisService(const TFakeWhoisService &) = delete;
    TFakeWhoisService &operator=(const TFakeWhoisService &) = delete;

    int port() const { return m_listener.port(); }
    const QByteArray &host() const { return m_host; }
    // "127.0.0.1:PORT"
    QString address() const;

    // The answer to `question` ("*": any question without its own answer).
    void answer(const QByteArray &question, const QByteArray &bytes);
    void silent(const QByteArray &question);
    // A folder's `routes` file: lines "QUESTION FILE [silent]".
    bool loadRoutes(const QString &folder, QString *error = nullptr);

    std::vector<QByteArray> questions() const;
    void setObserver(std::function<void(const QByteArray &)> observer);

private:
    struct Answer {
        QByteArray bytes;
        bool silent = false;
    };
    void serve(int fd);

    QByteArray m_host;
    mutable std::mutex m_lock;
    std::map<QByteArray, Answer> m_answers;
    std::vector<QByteArray> m_questions;
    std::function<void(const QByteArray &)> m_observer;
    LoopbackListener m_listener; // last: stopped first
};

} // namespace qx
