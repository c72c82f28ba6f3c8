#pragma once
// The files of the competitor search's engines, all in projects/engines/ of the data root: the engines
// file, the incoming engines file (read only), the order-and-check file with each engine's place, check
// and trust, the engine icons, and the .engq export files.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

class QImage;
class TbinObjFile;
class TMemIniFile;
class TEngineElementItem;

namespace qx {

QString EnginesFolder();      // projects/engines/
QString EnginesFilePath();    // fposengines.bin
QString IncomingEnginesPath(); // i_fposengines.bin
// fposindex.ini beside an engines file.
QString EngineIndexPath(const QString &enginesFile = QString());
// The order-and-check section of an engine: the upper-case MD5 of its name.
QString EngineSection(const QString &name);
// The engine's icon file in `folder` (EnginesFolder() when empty): MD5("http://" + host).ico.
QString EngineIconPath(const QString &host, const QString &folder = QString());
// The fingerprint of a script a user agreed to run: the upper-case MD5 of its UTF-8 text.
QString ScriptDigest(const QString &script);

// A section file opened for writing, created empty when it does not exist (EStreamError otherwise).
std::unique_ptr<TbinObjFile> OpenEnginesFile(const QString &path);

// Erases the engines `names` from the engines file `enginesFile` and their sections of fposindex.ini
// beside it (order, check and trust), each file in one save however many there are; icons stay. False
// with the reason when a file cannot be written.
[[nodiscard]] bool DeleteEngines(const QStringList &names, const QString &enginesFile, QString *error = nullptr);

// Order, check and trust of one engine in the order-and-check file.
int32_t EngineOrder(const TMemIniFile &index, const QString &name);   // -1 when none
bool EngineChecked(const TMemIniFile &index, const QString &name);    // true when none
// True only when the user agreed to exactly this script of the engine.
bool EngineTrusted(const TMemIniFile &index, const QString &name, const QString &script);
void SetEngineTrusted(TMemIniFile &index, const QString &name, const QString &script);
void ClearEngineTrusted(TMemIniFile &index, const QString &name);
// Writes the agreement into the order-and-check file beside `enginesFile` (EnginesFilePath() when empty).
[[nodiscard]] bool TrustEngineScript(const QString &name, const QString &script, QString *error = nullptr,
                                     const QString &enginesFile = QString());

// The signature of an export file (its first section's name).
QString EngqSignature();
QString EngqIconSection(const QString &engineName);

// Writes an export file of `engines` whole, replacing `path` only when everything was written; an
// engine with an icon file in `iconFolder` (EnginesFolder() when empty) carries its icon. Proxy
// passwords are written empty.
[[nodiscard]] bool WriteEngqFile(const QString &path, const std::vector<const TEngineElementItem *> &engines,
                                 QString *error = nullptr, const QString &iconFolder = QString());

struct EngqImport {
    QStringList added, replaced;         // engines, in file order
    QStringList imported;                // every engine that came in, in file order
    QStringList iconsAdded, iconsReplaced; // engines whose icon file was written
    int count = 0;
    QString error; // fc_engq_not_valid, fc_engq_bad_data or a file's own error; empty when all went in
};

// Imports an export file into the engines file `enginesFile` (EnginesFilePath() when empty), icons
// beside it. An engine of a name already there is replaced with `overwrite`, else kept. Every engine
// that comes in is unreviewed: its trust is dropped. The engines file and its order-and-check file are
// each written once, atomically, at the end; engines imported before an error are written too. False
// when the import ended with an error (in `report.error`; when the files could not be written nothing
// came in and the report lists no engine).
bool ReadEngqFile(const QString &path, bool overwrite, EngqImport &report, const QString &enginesFile = QString());

// Icon bytes decoded with size and allocation limits; a null image for anything else.
QImage DecodeIcon(const QByteArray &bytes);
constexpr qsizetype kMaxIconBytes = 1 << 20;

} // namespace qx
