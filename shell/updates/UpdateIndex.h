#pragma once
// The update index the maker's server publishes (one ini section a file: `topath`, `filedate`,
// `size`, `sha256`, and a "description" element anywhere in the text), read only after its signature
// was verified. Its section "index" is the index's own, never a file: `serial`, the release number the
// signing tool writes, rising with every index. The serial of the last index the updater put fully in
// place is kept, and an older index is refused, so a replayed old index cannot bring old files back.
// Every entry is checked before anything acts on the index: a plain file name, a relative `topath`
// without "..", a target inside the data root and outside the executable's folder, a readable date, a
// sane size and a SHA-256. One bad entry refuses the whole index.
#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <cstdint>
#include <vector>

namespace qx {

// Where updates come from and where they go. Current() reads the endpoint "UpdateServer", the key in
// force (UpdatePublicKey: never a setting), the data root and the executable's folder.
struct TUpdateConfig {
    QString server; // base address without a trailing '/'; empty: no updates
    QString key;    // the maker's Ed25519 public key; empty: no updates
    QString root;   // the data root, with a trailing '/'
    QString exeDir; // the executable's folder: never written
    int64_t maxFileSize = int64_t(1) << 30;
    static TUpdateConfig Current();
};

struct TUpdateIndexEntry {
    QString name;         // the trimmed section name
    QString target;       // the local file it replaces (absolute)
    QString fileDateText; // as written in the index, empty when absent
    QDateTime fileDate;   // invalid when absent
    int64_t size = 0;
    QString sha256;
};

struct TUpdateIndex {
    QByteArray bytes;
    QString description;
    int64_t serial = 0;     // 0 when the index names none
    bool installed = false; // its serial is the one installed last: nothing in it is new
    std::vector<TUpdateIndexEntry> entries; // the sections not skipped, in file order
};

// The paths of the update's files under the data root.
QString UpdateFolder(const QString &root);         // projects/update/
QString UpdateIndexCopyPath(const QString &root);  // projects/update/spdate.ini
QString DownloadFolder(const QString &root);       // projects/update/donwload/
QString DownloadIndexPath(const QString &root);    // projects/update/donwload/index.ini
QString InstalledSerialPath(const QString &root);  // projects/update/installed.ini

// The section of an index (the signed one and the download index) that holds its serial.
QString IndexSerialSection(); // "index"
bool IsIndexSerialSection(const QString &section);
// The serial of the last index put fully in place, -1 when none was.
int64_t InstalledSerial(const QString &root);
[[nodiscard]] bool SaveInstalledSerial(const QString &root, int64_t serial, QString *error);

// Reads the (already verified) index. False with a text naming the entry when one breaks the rules.
[[nodiscard]] bool ParseUpdateIndex(const QByteArray &bytes, const TUpdateConfig &config, TUpdateIndex &out,
                                    QString *error);
// The local file for `topath` ("\" taken as "/") and `name` under `root`, or empty when it would lie
// outside `root`, inside `exeDir`, or the path is absolute or climbs with "..".
QString ResolveUpdateTarget(const QString &root, const QString &exeDir, const QString &topath, const QString &name);
// Whether `path` (absolute) lies inside `folder`, also after following the links of what exists.
bool LiesInside(const QString &path, const QString &folder);

// `filedate` is always "dd.MM.yyyy hh:mm:ss" in local time, whatever the user's locale.
QDateTime ReadUpdateFileDate(const QString &text);
QString WriteUpdateFileDate(const QDateTime &time);

// Whether the local copy differs: missing, older than the index's date, or of another size.
bool NeedsUpdate(const TUpdateIndexEntry &entry);

// The content of the first "description" element of the first `length` characters of `text`.
QString GetTextDescription(const QString &text, int length);

// The current file's bar: bytes * 100 / expected, rounded, within 0..100 (0 when nothing is expected).
int UpdatePercent(int64_t bytes, int64_t expected);
// KB/s from the bytes and the seconds they took (0 before any time passed).
double UpdateSpeedKb(int64_t bytes, double seconds);
// "Скорость: 12.50 КБ/с".
QString UpdateSpeedText(double speedKb);

} // namespace qx
