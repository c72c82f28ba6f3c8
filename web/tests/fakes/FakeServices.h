#pragma once
// Every outside service a test talks to, as loopback listeners: one per endpoint name, an HTTP service
// (TFakeHttpService) or, for names starting "whois.", a whois server (TFakeWhoisService). Names ending
// ".captcha" listen on 127.0.0.2 so their host differs from the engine's. Apply() points a settings
// store's endpoints at them: "http://127.0.0.1:PORT" for HTTP, "127.0.0.1:PORT" for whois.
//
// Fixtures: one folder per endpoint name, each with a `routes` file (see the two services); in a raw
// ".http" answer "{endpoint:NAME}" becomes that service's address.
#include "FakeHttpService.h"
#include "FakeWhoisService.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <memory>

namespace qx {

class TSettingsStore;

class TFakeServices {
public:
    TFakeServices() = default;
    TFakeServices(const TFakeServices &) = delete;
    TFakeServices &operator=(const TFakeServices &) = delete;

    static bool IsWhoisName(const QString &name) { return name.startsWith(QStringLiteral("whois.")); }

    // Starts the listener of `name` (once; a second call returns the same one).
    TFakeHttpService &Http(const QString &name);
    TFakeWhoisService &Whois(const QString &name);
    // Starts a listener per sub-folder of `dir` and loads its routes. False with `error` on a bad file.
    bool LoadFixtures(const QString &dir, QString *error = nullptr);

    QString Address(const QString &name) const;
    QStringList Names() const;
    void Apply(TSettingsStore &store) const;
    // Writes an "[Endpoints]" ini of every listener (usable as dataparam.ini).
    bool WriteEndpoints(const QString &file) const;
    // Called for every request as it arrives: endpoint name and its request line (whois: the question).
    void SetObserver(std::function<void(const QString &name, const QByteArray &line)> observer);

private:
    std::map<QString, std::unique_ptr<TFakeHttpService>> m_http;
    std::map<QString, std::unique_ptr<TFakeWhoisService>> m_whois;
};

} // namespace qx
