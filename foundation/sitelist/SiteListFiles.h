#pragma once
// What the site lists (site monitor, positions, sitemap) share about their files. Each list keeps its
// own ini index, .bin files and history tables; these are the rules they must all keep the same way:
// - an id read from an index becomes a file name only when it is an id the program itself makes;
// - a site address, stored or typed, becomes part of a file name only when it is a bare host (with an
//   optional port), which cannot lead out of the folder the name is made for;
// - a user's script is saved whole or not at all, and only a save that reached the disk clears the
//   modified flag;
// - a history pass (load or pack) rebuilds the site's values aside and puts them in place only when the
//   pass ran to its end: a stop keeps the values the site had, so the next save cannot write a part.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <mutex>

class TStream;

namespace qx {

// A site's icon as the site files keep it: one block of its bytes (empty: no icon).
void WriteSiteIcon(TStream &s, const QByteArray &icon);
QByteArray ReadSiteIcon(TStream &s);

// A site's sections as a list's index keeps them under "Sections": each name followed by CR LF, the
// whole as the hex of its UTF-8 bytes. Reading drops empty names.
QString SectionsKeyText(const QStringList &sections);
QStringList SectionsFromKeyText(const QString &hex);

// An id that may name an item's files: exactly 32 hexadecimal digits (an MD5 in hex).
bool IsListItemId(const QString &id);
// A fresh id of that kind: the MD5 of a new date identifier.
QString NewMonitorId();

// A site address that may be part of a file name: a host with an optional ":port" (at most 65535), no
// blank, separator, "..", leading dot or character of a URL's other parts.
bool IsSiteAddressName(const QString &address);

// Writes `bytes` to `path` through a temporary file beside it (the folder is made when missing); on any
// failure the old file stays as it was and `error` says why.
[[nodiscard]] bool SaveScriptFile(const QString &path, const QByteArray &bytes, QString *error = nullptr);

// One history pass over a site's state:
//
//     HistoryRebuild<Values> pass;
//     for (rows, newest first) { if (stop requested) break; add the row to pass.Fresh(); }
//     pass.Finish(stopped, m_lock, [&](Values &fresh) { swap(m_values, fresh); });
//
// The state given back by the swap is freed with the pass, after the lock is released.
template <class State>
class HistoryRebuild {
public:
    State &Fresh() { return m_fresh; }
    // Unless the pass was stopped, runs `swapIn(fresh)` under `lock`; true when it did.
    template <class Mutex, class SwapIn>
    bool Finish(bool stopped, Mutex &lock, SwapIn &&swapIn)
    {
        if (stopped)
            return false;
        std::lock_guard guard(lock);
        swapIn(m_fresh);
        return true;
    }

private:
    State m_fresh{};
};

} // namespace qx
