#pragma once
// The companion program and the main window's exit timer as a passive run meets them: every word sent,
// and the end of the run (its result text). With `services` set, the end runs the exit timer's work
// (qx::RunPassiveEnd, the companion listening) and `closed` tells that the main window closed.
#include "shell/services/PassiveRun.h"
#include "sitemonitor/passive/PassiveAppServises.h"

#include <QStringList>
#include <mutex>

namespace qx::test {

class RecordingLink : public qx::PassiveLink {
public:
    void Send(const QString &word) override
    {
        std::lock_guard guard(m_lock);
        m_words << word;
    }
    void RunFinished(const QString &resultText) override
    {
        result = resultText;
        ended = true;
        if (!services)
            return;
        qx::TPassiveEndActions actions;
        actions.listenerExists = [] { return true; };
        actions.send = [this](const QString &word) { Send(word); };
        actions.showMessage = [](const QString &) {};
        actions.closeMainWindow = [this] { closed = true; };
        qx::RunPassiveEnd(resultText, services->AutoExitOnContinue(), actions);
    }
    QStringList words() const
    {
        std::lock_guard guard(m_lock);
        return m_words;
    }
    int count(const QString &word) const { return int(words().count(word)); }

    TPassiveAppServises *services = nullptr;
    QString result;
    bool ended = false;
    bool closed = false;

private:
    mutable std::mutex m_lock;
    QStringList m_words;
};

} // namespace qx::test
