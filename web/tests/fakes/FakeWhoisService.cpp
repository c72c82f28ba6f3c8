/*
 * Serves one whois question per connection from a table of prepared answers. The listener calls
 * serve() with each accepted descriptor; serve() reads a line, records it, looks up the answer,
 * and then either sends the bytes or stays silent until the client leaves or the listener stops.
 * The answers, recorded questions and observer are guarded by m_lock, which is released before the
 * observer runs or anything is sent.
 */
#include "FakeWhoisService.h"

#include <QFile>
#include <QList>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

using qx::TFakeWhoisService;

TFakeWhoisService::TFakeWhoisService(const QByteArray &host)
    : m_host(host)
{
    m_listener.start(m_host, [this](int fd) { serve(fd); });
}

TFakeWhoisService::~TFakeWhoisService()
{
    // Stopped while the lock and the tables that serve() uses still exist.
    m_listener.stop();
}

QString TFakeWhoisService::address() const
{
    return QStringLiteral("%1:%2").arg(QString::fromLatin1(m_host)).arg(m_listener.port());
}

void TFakeWhoisService::answer(const QByteArray &question, const QByteArray &bytes)
{
    std::lock_guard<std::mutex> guard(m_lock);
    // A later entry for the same question replaces the earlier one, including one marked silent.
    m_answers[question] = {bytes, false};
}

void TFakeWhoisService::silent(const QByteArray &question)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_answers[question] = {{}, true};
}

bool TFakeWhoisService::loadRoutes(const QString &folder, QString *error)
{
    QFile file(folder + QStringLiteral("/routes"));
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("cannot read %1").arg(file.fileName());
        return false;
    }
    int lineNo = 0;
    for (const QByteArray &raw : file.readAll().split('\n')) {
        ++lineNo;
        const QByteArray line = raw.trimmed();
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        const QList<QByteArray> parts = line.simplified().split(' ');
        // The silent word counts only in third place, so a file word must stand before it, but
        // that file is not opened: "example.com none silent" works without a file called none.
        if (parts.size() >= 3 && parts[2] == "silent") {
            silent(parts[0]);
            continue;
        }
        // value() tolerates a missing second word, since the count is checked only on the next
        // line. The file is opened last there, once the other tests have passed.
        QFile body(folder + u'/' + QString::fromUtf8(parts.value(1)));
        if (parts.size() < 2 || parts[1].contains("..") || !body.open(QIODevice::ReadOnly)) {
            if (error)
                *error = QStringLiteral("%1/routes:%2: QUESTION FILE expected").arg(folder).arg(lineNo);
            return false;
        }
        // Stored at once, so answers from earlier lines remain when a later line fails.
        answer(parts[0], body.readAll());
    }
    return true;
}

std::vector<QByteArray> TFakeWhoisService::questions() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_questions;
}

void TFakeWhoisService::setObserver(std::function<void(const QByteArray &)> observer)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_observer = std::move(observer);
}

void TFakeWhoisService::serve(int fd)
{
    QByteArray data;
    char buf[4096];
    // Reading ends at a newline, once 4096 bytes have arrived, after five seconds without data, or
    // when the client hangs up.
    while (!data.contains('\n') && data.size() < 4096) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 5000) <= 0)
            break;
        const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n <= 0)
            break;
        data.append(buf, n);
    }
    // Trimming drops the CR, so "example.com\r\n" is looked up as "example.com". The match is
    // exact, including letter case.
    const QByteArray question = data.left(data.indexOf('\n')).trimmed();
    Answer reply;
    std::function<void(const QByteArray &)> observer;
    bool found = false;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_questions.push_back(question);
        observer = m_observer;
        // An exact entry takes precedence over "*". With neither, reply keeps its defaults, so it
        // is not silent and the "no match" text is sent.
        auto it = m_answers.find(question);
        if (it == m_answers.end())
            it = m_answers.find("*");
        if (it != m_answers.end()) {
            reply = it->second;
            found = true;
        }
    }
    if (observer)
        observer(question);
    if (reply.silent) {
        // Polling in steps of 100 ms lets the thread see the listener stopping; input that arrives
        // meanwhile is discarded.
        while (!m_listener.stopping()) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 100) > 0 && ::recv(fd, buf, sizeof buf, 0) <= 0)
                break;
        }
    } else {
        const QByteArray bytes = found ? reply.bytes : QByteArray("no match for \"" + question + "\"\r\n");
        qsizetype off = 0;
        // send() may accept only part of a long answer, so the offset moves on by what was taken.
        // An error ends the sending, and the socket is still closed below.
        while (off < bytes.size()) {
            const ssize_t n = ::send(fd, bytes.constData() + off, size_t(bytes.size() - off), MSG_NOSIGNAL);
            if (n <= 0)
                break;
            off += n;
        }
    }
    ::shutdown(fd, SHUT_WR);
    ::close(fd);
}
