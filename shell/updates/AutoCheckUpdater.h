#pragma once
// The background check at start-up: one check a worker; when an update exists, `found` runs in the
// GUI thread with the date text and the description, but only while `window` still exists. Stop ends
// the request at once; the owner awaits the worker before the window goes.
#include "UpdateIndex.h"

#include "foundation/threads/ThreadObject.h"

#include <QPointer>

#include <functional>
#include <mutex>
#include <stop_token>

class TUpdateCheckerClass;

class TAutoCheckUpdater : public TThreadObject {
    Q_OBJECT
public:
    using TFound = std::function<void(const QString &date, const QString &description)>;
    TAutoCheckUpdater(QObject *window, TFound found, qx::TUpdateConfig config = qx::TUpdateConfig::Current());
    ~TAutoCheckUpdater() override;

    void ProcessCheck() { ProcessAction(); }
    void Stop(bool normal) override;
    // What the check found (after the run).
    QString DateText() const;
    QString Description() const;

protected:
    void DoActionDataList() override;

private:
    void ShowInfoAboutApdate();

    QPointer<QObject> m_window;
    TFound m_found;
    qx::TUpdateConfig m_config;
    mutable std::mutex m_lock;
    std::stop_source m_stop; // the check takes its token: a stop before or during it holds
    QString m_date, m_description;
};
