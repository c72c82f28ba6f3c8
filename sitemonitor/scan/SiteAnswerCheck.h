#pragma once
// The site dialog's check of a new site: its home page asked once (no proxy) and its favicon taken,
// off the GUI thread so that the dialog stays responsive and a cancel ends the request at once.
#include "foundation/threads/ThreadObject.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <stop_token>

namespace qx {

class SiteAnswerCheck : public TThreadObject {
    Q_OBJECT
public:
    // `connectTo`: connect-to entries for the request (tests reach a loopback server under the host).
    // The thread's finished signal tells the check has ended (answered, failed or stopped).
    SiteAnswerCheck(const QString &host, const QStringList &connectTo);

    void Stop(bool normal) override;

    // Valid once the thread has finished.
    bool Answered() const { return m_answered; }
    const QString &ErrorText() const { return m_error; }
    const QByteArray &Icon() const { return m_icon; }

protected:
    void DoActionDataList() override;

private:
    const QString m_host;
    const QStringList m_connectTo;
    std::stop_source m_stop;
    bool m_answered = false;
    QString m_error;
    QByteArray m_icon;
};

} // namespace qx
