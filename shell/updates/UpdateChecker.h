#pragma once
// The update check and the list of files to download. Both ask the update server for its index and
// its signature, act only on an index whose signature verifies under the maker's key and whose
// entries all pass, and only then keep it as projects/update/spdate.ini. Stop may come from another
// thread and ends a running request at once.
#include "UpdateIndex.h"

#include <QString>

#include <memory>
#include <stop_token>
#include <vector>

class THttpClass;

namespace qx {

// The client as every update request uses it: no proxy, no title, favicon or text copy.
void PrepareUpdateClient(THttpClass &client);
// GET `server` + "/quorvex/update/" + `tail` into `bytes`, at most `limit` bytes; false with the reason.
[[nodiscard]] bool FetchUpdateBytes(THttpClass &client, const QString &url, int64_t limit, QByteArray &bytes,
                                    QString *error);
// The address of one file of the index (its name percent-encoded).
QString UpdateFileUrl(const QString &server, const QString &name);

// Fetches index.ini and index.ini.sig, verifies and reads them, and keeps the index as spdate.ini.
// False with a text for the log when anything fails (nothing is kept then); false without a text when
// `stop` was requested.
[[nodiscard]] bool FetchVerifiedIndex(THttpClass &client, const TUpdateConfig &config, TUpdateIndex &index,
                                      QString *error, std::stop_token stop = {});

// The stop of one part of an update run: its own Stop and, when given, the stop of the run that made
// it. Once stopped it stays stopped, so a stop between two requests, or before the first, holds for all
// that follow.
class UpdateStop {
public:
    explicit UpdateStop(std::stop_token owner = {}) : m_link(std::move(owner), Relay{&m_own}) {}
    void Stop() { m_own.request_stop(); }
    bool Stopped() const { return m_own.stop_requested(); }
    std::stop_token Token() const { return m_own.get_token(); }

private:
    struct Relay {
        std::stop_source *own;
        void operator()() const { own->request_stop(); }
    };
    std::stop_source m_own;
    std::stop_callback<Relay> m_link;
};

} // namespace qx

class TUpdateCheckerClass {
public:
    // `stop`: the stop of the run the check belongs to.
    explicit TUpdateCheckerClass(qx::TUpdateConfig config = qx::TUpdateConfig::Current(),
                                 std::stop_token stop = {});
    ~TUpdateCheckerClass();
    TUpdateCheckerClass(const TUpdateCheckerClass &) = delete;
    TUpdateCheckerClass &operator=(const TUpdateCheckerClass &) = delete;

    // True when an update exists: then DateText (the first differing file's `filedate`) and
    // Description are set. A failure (no key, no server, no signature, a refused index) answers false
    // and leaves its text in Error.
    bool CheckUpdates();
    // Any thread; a stopped checker answers false from then on.
    void Stop();

    static QString GetTextDescription(const QString &text, int length) { return qx::GetTextDescription(text, length); }

    QString DateText;
    QString Description;
    QString Error;

private:
    qx::TUpdateConfig m_config;
    qx::UpdateStop m_stop;
    std::unique_ptr<THttpClass> m_client;
};

class TUpdateFileItem {
public:
    QString Name;
    QString Path;    // the local file it replaces
    double Size = 0; // bytes, as the index says
    QDateTime FileDate;
    QString Sha256;
};

class TUpdateFilesList {
public:
    explicit TUpdateFilesList(qx::TUpdateConfig config = qx::TUpdateConfig::Current(), std::stop_token stop = {});
    ~TUpdateFilesList();
    TUpdateFilesList(const TUpdateFilesList &) = delete;
    TUpdateFilesList &operator=(const TUpdateFilesList &) = delete;

    void Cleanup() { m_items.clear(); }
    int GetCount() const { return int(m_items.size()); }
    TUpdateFileItem *GetItem(int index) const { return m_items.at(size_t(index)).get(); }
    void Stop();
    // Fills the list with the files that differ from the local copies, making their folders (inside
    // the data root); none when the index is the one installed last. Never raises; a failure leaves
    // the list empty and its text in Error.
    void GetDownLoadedFilesList();

    QString Error;
    int64_t Serial = 0; // the serial of the index the list came from

private:
    qx::TUpdateConfig m_config;
    qx::UpdateStop m_stop;
    std::vector<std::unique_ptr<TUpdateFileItem>> m_items;
    std::unique_ptr<THttpClass> m_client;
};
