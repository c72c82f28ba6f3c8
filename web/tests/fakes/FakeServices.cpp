/*
 * Keeps one loopback listener per endpoint name, HTTP or whois, and hands their addresses to the
 * code under test. Http() and Whois() create a listener on first use; LoadFixtures() does so for
 * each sub-folder before it reads any routes. Apply() and WriteEndpoints() publish the listeners
 * that exist when they are called, so they belong after the services have been created.
 */
#include "FakeServices.h"

#include "foundation/ini/IniFile.h"
#include "settings/SettingsStore.h"

#include <QDir>
#include <QRegularExpression>

using qx::TFakeServices;

namespace {

QByteArray hostFor(const QString &name)
{
    return name.endsWith(QStringLiteral(".captcha")) ? "127.0.0.2" : "127.0.0.1";
}

} // namespace

qx::TFakeHttpService &TFakeServices::Http(const QString &name)
{
    // Indexing creates an empty slot for a new name, filled just below. The returned reference
    // stays valid as more names are added, because the map holds pointers to the services.
    auto &slot = m_http[name];
    if (!slot)
        slot = std::make_unique<TFakeHttpService>(hostFor(name));
    return *slot;
}

qx::TFakeWhoisService &TFakeServices::Whois(const QString &name)
{
    auto &slot = m_whois[name];
    if (!slot)
        slot = std::make_unique<TFakeWhoisService>(hostFor(name));
    return *slot;
}

bool TFakeServices::LoadFixtures(const QString &dir, QString *error)
{
    const QStringList names = QDir(dir).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString &name : names) // every listener first, so answers can name any of them
        IsWhoisName(name) ? void(Whois(name)) : void(Http(name));
    // Latin-1 maps each byte to one character and back, so binary bodies survive the round trip.
    // Text between markers is copied as it stands: "a{endpoint:x}b" becomes "a", the address of x,
    // then "b". A name without a listener expands to nothing.
    const auto expand = [this](const QByteArray &raw) {
        static const QRegularExpression marker(QStringLiteral("\\{endpoint:([^}]+)\\}"));
        QString text = QString::fromLatin1(raw);
        QString out;
        qsizetype at = 0;
        for (auto it = marker.globalMatch(text); it.hasNext();) {
            const auto m = it.next();
            out += text.mid(at, m.capturedStart() - at) + Address(m.captured(1));
            at = m.capturedEnd();
        }
        out += text.mid(at);
        return out.toLatin1();
    };
    for (const QString &name : names) {
        const QString folder = dir + u'/' + name;
        // Only HTTP fixtures have markers expanded. The first bad folder ends the loading, while
        // listeners already started keep running.
        const bool ok = IsWhoisName(name) ? Whois(name).loadRoutes(folder, error)
                                          : Http(name).loadRoutes(folder, expand, error);
        if (!ok)
            return false;
    }
    return true;
}

QString TFakeServices::Address(const QString &name) const
{
    if (const auto it = m_http.find(name); it != m_http.end())
        return it->second->address();
    if (const auto it = m_whois.find(name); it != m_whois.end())
        return it->second->address();
    return {};
}

QStringList TFakeServices::Names() const
{
    QStringList out;
    for (const auto &entry : m_http)
        out << entry.first;
    for (const auto &entry : m_whois)
        out << entry.first;
    // Each map is sorted by itself, but the two lists were appended one after the other.
    out.sort();
    return out;
}

void TFakeServices::Apply(TSettingsStore &store) const
{
    for (const QString &name : Names())
        store.SetEndpoint(name, Address(name));
}

bool TFakeServices::WriteEndpoints(const QString &file) const
{
    TMemIniFile ini(file);
    for (const QString &name : Names())
        ini.WriteString(QStringLiteral("Endpoints"), name, Address(name));
    return ini.UpdateFile();
}

void TFakeServices::SetObserver(std::function<void(const QString &, const QByteArray &)> observer)
{
    // Reaches only the services that exist now; one created later has no observer until this is
    // called again.
    for (auto &entry : m_http) {
        const QString name = entry.first;
        // The name and the observer are copied into each callback, which outlives this call.
        // Callbacks run on connection threads, possibly several at once, so the observer must cope
        // with that.
        entry.second->setObserver([observer, name](const TFakeHttpService::Request &req) {
            observer(name, req.requestLine());
        });
    }
    for (auto &entry : m_whois) {
        const QString name = entry.first;
        entry.second->setObserver([observer, name](const QByteArray &question) { observer(name, question); });
    }
}
