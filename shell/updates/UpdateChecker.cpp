/*
 * Downloads the update index and its signature, verifies and parses them, and compares the entries
 * with the local files. FetchVerifiedIndex is the gate both classes pass through: the checker ends
 * at the first entry that needs an update, while the list collects every such entry. Each class
 * owns its HTTP client and gives it the stop token at construction, so one stop reaches both the
 * request in progress and the loops over the entries.
 */
#include "UpdateChecker.h"

#include "UpdateStrings.h"
#include "UpdateTrust.h"

#include "foundation/core/AtomicFile.h"
#include "foundation/core/DelphiFormat.h"
#include "web/http/HttpClass.h"
#include "web/updates/UpdatesStrings.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace qx {

namespace {

// 4 << 20 is 4,194,304 bytes, or 4 MiB.
constexpr int64_t kIndexLimit = 4 << 20;
constexpr int64_t kSignatureLimit = 1024;

QString IndexUrl(const QString &server) { return server + QStringLiteral("/quorvex/update/index.ini"); }

} // namespace

void PrepareUpdateClient(THttpClass &client)
{
    client.SetProxyData(QString(), QString(), QString(), QString());
    client.GetFavIcon = false;
    client.fGetTitle = false;
    client.fNoDataText = true;
}

QString UpdateFileUrl(const QString &server, const QString &name)
{
    // The encoding covers slashes too: "a/b c.dll" becomes "a%2Fb%20c.dll", so a name stays one
    // path segment.
    return server + QStringLiteral("/quorvex/update/files/") + QString::fromLatin1(QUrl::toPercentEncoding(name));
}

bool FetchUpdateBytes(THttpClass &client, const QString &url, int64_t limit, QByteArray &bytes, QString *error)
{
    bytes.clear();
    // The client gets at least 1, but the size test below uses the real limit: with a limit of 0,
    // a one-byte body is still refused.
    client.SetMaxBodySize(std::max<int64_t>(limit, 1));
    // Only code 200 counts as success. The bytes were cleared first, so a failure never leaves an
    // earlier answer in them.
    if (!client.HttpQuery(url, QStringLiteral("GET"), false) || client.GetHttpCode() != 200) {
        if (error)
            *error = client.Error.isEmpty() ? THttpClass::GetErrorCodeStr(client.GetHttpCode()) : client.Error;
        return false;
    }
    bytes = client.HttpSend.Document;
    if (bytes.size() > limit) {
        if (error)
            *error = THttpClass::GetErrorCodeStr(500);
        bytes.clear();
        return false;
    }
    return true;
}

bool FetchVerifiedIndex(THttpClass &client, const TUpdateConfig &config, TUpdateIndex &index, QString *error,
                        std::stop_token stop)
{
    // Asked again between the steps, because a stop can come from another thread at any moment.
    auto stopped = [&stop] { return stop.stop_requested(); };
    auto fail = [error](const QString &text) {
        if (error)
            *error = text;
        return false;
    };
    // Key and server are tested before any request goes out.
    if (!IsUsableUpdateKey(config.key))
        return fail(str::upd_unavailable);
    if (config.server.isEmpty())
        return fail(str::updates_no_server);
    if (stopped())
        return fail(QString());
    PrepareUpdateClient(client);
    QByteArray bytes, signature;
    QString why;
    // A stop can also make the request fail, so the stop is asked first: it yields an empty text
    // instead of an error for the log.
    if (!FetchUpdateBytes(client, IndexUrl(config.server), kIndexLimit, bytes, &why))
        return fail(stopped() ? QString() : Format(str::upd_no_index, {FormatArg::fromStr(why)}));
    if (stopped())
        return fail(QString());
    if (!FetchUpdateBytes(client, IndexUrl(config.server) + QStringLiteral(".sig"), kSignatureLimit, signature, &why))
        return fail(stopped() ? QString() : Format(str::upd_no_signature, {FormatArg::fromStr(why)}));
    // The signature is checked over the exact bytes received and before parsing, so the parser
    // gets only signed content.
    if (!VerifyEd25519(bytes, signature, config.key))
        return fail(str::upd_bad_signature);
    if (!ParseUpdateIndex(bytes, config, index, &why))
        return fail(why);
    // A replayed older index would bring back files an installed release replaced.
    const int64_t installed = InstalledSerial(config.root);
    if (index.serial < installed)
        return fail(Format(str::upd_older_index, {FormatArg::fromStr(QString::number(index.serial)),
                                                  FormatArg::fromStr(QString::number(installed))}));
    // With serial 12 installed, 11 was refused above, 12 sets this flag and 13 leaves it false.
    index.installed = index.serial == installed;
    QDir().mkpath(UpdateFolder(config.root));
    // Saved only after every check has passed, and byte for byte as signed.
    if (!SaveFileAtomic(UpdateIndexCopyPath(config.root), bytes, &why))
        return fail(why);
    // A stop this late still answers false without a text, although the copy is already saved.
    return !stopped() || fail(QString());
}

} // namespace qx

// ------------------------------------------------------------------------------------------ checker

TUpdateCheckerClass::TUpdateCheckerClass(qx::TUpdateConfig config, std::stop_token stop)
    : m_config(std::move(config)), m_stop(std::move(stop)), m_client(std::make_unique<THttpClass>())
{
    // This token comes from the object's own stop, which the owner's stop also triggers, so the
    // client needs just the one.
    m_client->SetStopToken(m_stop.Token());
}

TUpdateCheckerClass::~TUpdateCheckerClass() { Stop(); }

void TUpdateCheckerClass::Stop() { m_stop.Stop(); }

bool TUpdateCheckerClass::CheckUpdates()
{
    DateText.clear();
    Description.clear();
    Error.clear();
    bool found = false;
    qx::TUpdateIndex index;
    if (qx::FetchVerifiedIndex(*m_client, m_config, index, &Error, m_stop.Token())) {
        // Set even when no entry differs, so the return value alone tells whether an update
        // exists.
        Description = index.description;
        // An index whose release is in place already offers nothing, whatever differs locally.
        for (const qx::TUpdateIndexEntry &entry : index.entries) {
            if (index.installed || m_stop.Stopped())
                break;
            if (qx::NeedsUpdate(entry)) {
                DateText = entry.fileDateText;
                found = true;
                break;
            }
        }
    }
    return found && !m_stop.Stopped();
}

// ------------------------------------------------------------------------------------------ list

TUpdateFilesList::TUpdateFilesList(qx::TUpdateConfig config, std::stop_token stop)
    : m_config(std::move(config)), m_stop(std::move(stop)), m_client(std::make_unique<THttpClass>())
{
    m_client->SetStopToken(m_stop.Token());
}

TUpdateFilesList::~TUpdateFilesList() { Stop(); }

void TUpdateFilesList::Stop() { m_stop.Stop(); }

void TUpdateFilesList::GetDownLoadedFilesList()
{
    Cleanup();
    Error.clear();
    try {
        qx::TUpdateIndex index;
        // An index already installed leaves the list empty with no error text.
        if (qx::FetchVerifiedIndex(*m_client, m_config, index, &Error, m_stop.Token()) && !index.installed) {
            Serial = index.serial;
            for (const qx::TUpdateIndexEntry &entry : index.entries) {
                if (m_stop.Stopped())
                    break;
                if (!qx::NeedsUpdate(entry))
                    continue;
                // The folder lies inside the data root: the index passed that check.
                QDir().mkpath(QFileInfo(entry.target).absolutePath());
                auto item = std::make_unique<TUpdateFileItem>();
                item->Name = entry.name;
                item->Path = entry.target;
                item->Size = double(entry.size);
                item->FileDate = entry.fileDate;
                item->Sha256 = entry.sha256;
                m_items.push_back(std::move(item));
            }
        }
    } catch (...) {
        Cleanup();
    }
    // A stop after three of ten files would leave a partial list, so it is emptied and the caller
    // gets none.
    if (m_stop.Stopped())
        Cleanup();
}
