#include "EngineFiles.h"

#include "CompetitorStrings.h"
#include "EngineElement.h"
#include "foundation/core/AtomicFile.h"
#include "foundation/core/DataFolder.h"
#include "foundation/formats/BinObjFile.h"
#include "foundation/formats/Md5.h"
#include "foundation/ini/IniFile.h"
#include "foundation/locale/ProgramString.h"
#include "foundation/threads/KeepAnswering.h"

#include <QBuffer>
#include <QHash>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QSet>

namespace qx {

QString EnginesFolder()
{
    return DataPath(QStringLiteral("projects/engines/"));
}

QString EnginesFilePath()
{
    return EnginesFolder() + QStringLiteral("fposengines.bin");
}

QString IncomingEnginesPath()
{
    return EnginesFolder() + QStringLiteral("i_fposengines.bin");
}

QString EngineIndexPath(const QString &enginesFile)
{
    const QString file = enginesFile.isEmpty() ? EnginesFilePath() : enginesFile;
    return QFileInfo(file).absolutePath() + QStringLiteral("/fposindex.ini");
}

QString EngineSection(const QString &name)
{
    return MD5(name).toUpper();
}

QString EngineIconPath(const QString &host, const QString &folder)
{
    QString dir = folder.isEmpty() ? EnginesFolder() : folder;
    if (!dir.endsWith(u'/'))
        dir += u'/';
    return dir + MD5(QStringLiteral("http://") + host).toUpper() + QStringLiteral(".ico");
}

QString ScriptDigest(const QString &script)
{
    return MD5(script).toUpper();
}

std::unique_ptr<TbinObjFile> OpenEnginesFile(const QString &path)
{
    return std::make_unique<TbinObjFile>(path, QFileInfo::exists(path) ? fmOpenReadWrite : fmCreate);
}

int32_t EngineOrder(const TMemIniFile &index, const QString &name)
{
    return index.ReadInteger(EngineSection(name), QStringLiteral("position"), -1);
}

bool EngineChecked(const TMemIniFile &index, const QString &name)
{
    return index.ReadBool(EngineSection(name), QStringLiteral("checked"), true);
}

bool EngineTrusted(const TMemIniFile &index, const QString &name, const QString &script)
{
    const QString stored = index.ReadString(EngineSection(name), QStringLiteral("trusted"), QString());
    return !stored.isEmpty() && stored.compare(ScriptDigest(script), Qt::CaseInsensitive) == 0;
}

void SetEngineTrusted(TMemIniFile &index, const QString &name, const QString &script)
{
    index.WriteString(EngineSection(name), QStringLiteral("trusted"), ScriptDigest(script));
}

void ClearEngineTrusted(TMemIniFile &index, const QString &name)
{
    index.DeleteKey(EngineSection(name), QStringLiteral("trusted"));
}

bool DeleteEngines(const QStringList &names, const QString &enginesFile, QString *error)
{
    try {
        std::unique_ptr<TbinObjFile> file = OpenEnginesFile(enginesFile);
        if (!file->EraseSections(names)) {
            if (error)
                *error = file->LastError();
            return false;
        }
    } catch (const EStreamError &e) {
        if (error)
            *error = e.Message();
        return false;
    }
    TIniFile index(EngineIndexPath(enginesFile));
    for (const QString &name : names)
        index.EraseSection(EngineSection(name));
    return index.UpdateFile(error);
}

bool TrustEngineScript(const QString &name, const QString &script, QString *error, const QString &enginesFile)
{
    TMemIniFile index(EngineIndexPath(enginesFile));
    SetEngineTrusted(index, name, script);
    return index.UpdateFile(error);
}

QString EngqSignature()
{
    return MD5(QStringLiteral("this file is export of listengines")).toUpper();
}

QString EngqIconSection(const QString &engineName)
{
    return EngqSignature() + u'_' + MD5(engineName).toUpper() + QStringLiteral("_icon_stream");
}

namespace {

void appendSection(QByteArray &out, const QString &name, const QByteArray &data)
{
    TStreamEx s;
    TbinObjFile::WriteSectionName(s, name);
    TbinObjFile::WriteSectionSize(s, data.size());
    out += s.Bytes();
    out += data;
}

QByteArray recordOf(const TEngineElementItem &engine)
{
    TStreamEx s;
    (void)engine.WriteDataToStream(s, true); // the export form protects nothing
    return s.Bytes();
}

} // namespace

bool WriteEngqFile(const QString &path, const std::vector<const TEngineElementItem *> &engines, QString *error,
                   const QString &iconFolder)
{
    QByteArray out;
    TStreamEx marker;
    marker.WriteHeaderDataInfo();
    appendSection(out, EngqSignature(), marker.Bytes());
    for (const TEngineElementItem *e : engines) {
        const QString name = e ? TbinObjFile::TrimName(e->fName) : QString();
        if (name.isEmpty())
            continue;
        appendSection(out, name, recordOf(*e));
        QByteArray icon;
        const QString iconFile = EngineIconPath(e->fHost, iconFolder);
        if (QFileInfo(iconFile).isFile() && ReadWholeFile(iconFile, icon) && !icon.isEmpty())
            appendSection(out, EngqIconSection(name), icon);
    }
    return SaveFileAtomic(path, out, error);
}

bool ReadEngqFile(const QString &path, bool overwrite, EngqImport &report, const QString &enginesFile)
{
    report = EngqImport();
    const QString target = enginesFile.isEmpty() ? EnginesFilePath() : enginesFile;
    const QString folder = QFileInfo(target).absolutePath();
    const QString signature = EngqSignature();
    auto fail = [&](const QString &text) {
        report.error = text;
        return false;
    };
    try {
        std::unique_ptr<TbinObjFile> engines = OpenEnginesFile(target);
        TMemIniFile index(EngineIndexPath(target));
        // Each file is read once, and the engines file and its index are written once at the end: the
        // work grows with the number of engines, not with its square.
        QStringList names;
        QHash<QString, QByteArray> sections; // the first section of each name, as a look-up finds it
        // Names are taken as the section file takes them, so that two names the engines file would keep as
        // one engine are one engine here too.
        // Lists of tens of thousands of engines: the windows go on answering between sections.
        // The file is read a block at a time, never held whole.
        KeepAnswering answering;
        TbinObjFile::ReadSections(path, [&](const QString &name, const QByteArray &data) {
            answering.Step();
            names << name;
            const QString key = TbinObjFile::TrimName(name).toLower();
            if (!sections.contains(key))
                sections.insert(key, data);
            return true;
        });
        auto readSection = [&](const QString &name, TStreamEx &data) {
            const auto it = sections.constFind(name.toLower());
            if (it == sections.cend())
                return false;
            data.Write(it->constData(), it->size());
            data.SetPosition(0);
            return true;
        };
        QSet<QString> present; // engines in the engines file, those of this import included
        {
            QStringList stored;
            engines->GetSections(&stored);
            for (const QString &name : stored)
                present.insert(name.toLower());
        }
        std::vector<std::pair<QString, QByteArray>> records;
        QHash<QString, qsizetype> importedAt; // each engine that came in: its place in report.imported
        // Writes what came in, also after an error (the engines before it stay imported). The index goes
        // first: an engine is never in the file while the agreement to an older script still stands.
        // When either write fails, nothing came in.
        auto commit = [&](bool ok) {
            // The places that engines named again moved from (a name is never empty).
            report.imported.removeAll(QString());
            QString error;
            bool written = true;
            // Tens of megabytes written and synced: the windows go on answering meanwhile.
            if (!records.empty())
                AnswerWhile([&] { written = index.UpdateFile(&error) && engines->SetSections(records); });
            if (!written) {
                if (error.isEmpty())
                    error = engines->LastError();
                report.added.clear();
                report.replaced.clear();
                report.imported.clear();
                report.count = 0;
                return fail(error);
            }
            return ok;
        };
        bool first = true;
        for (const QString &rawName : names) {
            answering.Step();
            const QString name = TbinObjFile::TrimName(rawName);
            if (name.isEmpty())
                break;
            if (first) {
                first = false;
                TStreamEx data;
                if (name.compare(signature, Qt::CaseInsensitive) != 0 || !readSection(name, data))
                    return fail(str::fc_engq_not_valid);
                if (!data.ReadHeaderDataInfo())
                    return fail(str::fc_engq_not_valid);
                continue;
            }
            if (name.startsWith(signature, Qt::CaseInsensitive))
                continue;
            const QString key = name.toLower();
            if (const auto at = importedAt.find(key); at != importedAt.end()) {
                // A name the file gives again: the engine came in already, from the first section of that
                // name (the one a look-up finds). With overwrite it moves to where it is named last; it
                // is one engine and counts once.
                if (overwrite) {
                    report.imported[*at].clear();
                    *at = report.imported.size();
                    report.imported << name;
                }
                continue;
            }
            const bool exists = present.contains(key);
            if (exists && !overwrite)
                continue;
            TStreamEx data;
            if (!readSection(name, data))
                return commit(fail(str::fc_engq_bad_data));
            std::unique_ptr<TEngineElementItem> engine = TEngineElementItem::CreateNewEngineMashine(name, data);
            if (!engine)
                return commit(fail(str::fc_engq_bad_data));
            TStreamEx record;
            QString unprotected;
            if (!engine->WriteDataToStream(record, false, &unprotected))
                return commit(fail(QStringLiteral("[%1] %2").arg(name, unprotected)));
            // The icon goes in only when it is a picture within the limits.
            TStreamEx iconData;
            if (readSection(EngqIconSection(name), iconData) && !DecodeIcon(iconData.Bytes()).isNull()) {
                const QString iconFile = EngineIconPath(engine->fHost, folder);
                const bool had = QFileInfo::exists(iconFile);
                QString error;
                if (!SaveFileAtomic(iconFile, iconData.Bytes(), &error))
                    return commit(fail(error));
                (had ? report.iconsReplaced : report.iconsAdded) << name;
            }
            records.emplace_back(name, record.Bytes());
            present.insert(key);
            ClearEngineTrusted(index, name);
            (exists ? report.replaced : report.added) << name;
            importedAt.insert(key, report.imported.size());
            report.imported << name;
            ++report.count;
        }
        if (first)
            return fail(str::fc_engq_not_valid);
        return commit(true);
    } catch (const EStreamError &e) {
        return fail(e.Message());
    }
}

QImage DecodeIcon(const QByteArray &bytes)
{
    if (bytes.isEmpty() || bytes.size() > kMaxIconBytes)
        return QImage();
    QBuffer buffer;
    buffer.setData(bytes);
    if (!buffer.open(QIODevice::ReadOnly))
        return QImage();
    QImageReader reader(&buffer);
    reader.setAllocationLimit(8); // megabytes
    const QSize size = reader.size();
    if (!size.isValid() || size.width() > 256 || size.height() > 256)
        return QImage();
    QImage image;
    if (!reader.read(&image))
        return QImage();
    return image;
}

} // namespace qx
