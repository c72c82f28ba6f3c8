/*
 * Turns the link rows of a site into sitemap files: one file, or numbered parts with an index,
 * plain, gzipped or packed into one archive. generate() drives the run, and the two derived
 * classes feed it through GetNextItem and follow it through the prepare, archive, copy and finish
 * hooks; one reads the site's database, the other a list held in memory. Files are first written
 * under temporary or staging names and put in place together at the end, so a stop or an error
 * before that leaves the earlier set as it was. Running() is asked between rows, between copied
 * files and once more before the placement.
 */
#include "SiteMapNewFileCreater.h"

#include "SiteMapArchive.h"
#include "SiteMapBlocks.h"
#include "SiteMapOutFile.h"
#include "SiteMapItemsNew.h"
#include "SiteMapPublishedSet.h"
#include "SiteMapNewScaner.h"
#include "SitemapStrings.h"

#include "foundation/core/AtomicFile.h"
#include "foundation/core/DataFolder.h"
#include "foundation/core/FileSetPlacement.h"
#include "foundation/formats/Md5.h"
#include "foundation/helpers/SqlText.h"
#include "foundation/helpers/TextFormats.h"
#include "foundation/idn/DomainConverter.h"
#include "foundation/sqlite/SqliteDatabase.h"
#include "foundation/core/TextCodec.h"
#include "foundation/sitelist/SiteListFiles.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>

#include <cstring>
#include <sys/stat.h>

namespace {

// The order must match the value list in writeEntry: a placeholder added here needs its value at
// the same position there.
const QString kPlaceholders[] = {QStringLiteral("[URL_DATA]"),       QStringLiteral("[MODIFY_DATE_DATA]"),
                                 QStringLiteral("[FREG_DATA]"),      QStringLiteral("[PRIORITY_DATA]"),
                                 QStringLiteral("[URL_TITLE_DATA]"), QStringLiteral("[URL_LINK_DATA]"),
                                 QStringLiteral("[ORIGINAL_URL]"),   QStringLiteral("[TARGET_URL]")};

// A CSV field: quoted (quotes doubled) when it holds a separator, a quote or a line break.
QString csvField(const QString &v)
{
    // A semicolon also forces quoting, not just the comma. A field a"b comes out as "a""b", while
    // a plain word is returned unchanged.
    if (!v.contains(QLatin1Char(',')) && !v.contains(QLatin1Char('"')) && !v.contains(QLatin1Char(';')) &&
        !v.contains(QLatin1Char('\n')) && !v.contains(QLatin1Char('\r')))
        return v;
    return QLatin1Char('"') + QString(v).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

QString withSlash(QString folder)
{
    // An empty folder stays empty; with a slash added it would become the root of the file system.
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

} // namespace

// Run ----------------------------------------------------------------------------------------------------

TSiteMapNewFileCreater::TSiteMapNewFileCreater(TSiteMapWaitWindow *waitWindow, TSiteMapItemNew *site)
    : Site(site), m_waitWindow(waitWindow)
{
    RestoreAll();
    TSiteMapItemsNew *list = site ? site->List() : nullptr;
    TempFolder = list ? list->TempFolder() : qx::DataRoot() + QStringLiteral("projects/temp/");
}

TSiteMapNewFileCreater::~TSiteMapNewFileCreater() = default;

void TSiteMapNewFileCreater::RestoreAll()
{
    OutputFolder.clear();
    TargetFile.clear();
    Template.clear();
    CreateFolder = true;
    SkipBroken = true;
    StandardEntries = true;
    Gzip = false;
    Split = false;
    EncodeHost = false;
    EntriesPerPart = 10000;
    Format = 0;
}

QStringList TSiteMapNewFileCreater::WrittenFiles() const { return m_written; }
QString TSiteMapNewFileCreater::Warning() const { return m_warning; }
QString TSiteMapNewFileCreater::host() const { return Site ? Site->URL : QString(); }

QString TSiteMapNewFileCreater::GetExtType() const { return TSiteMapGenerateFileObj::ExtOfFormat(Format); }

void TSiteMapNewFileCreater::ShowStatus(const QString &text, int64_t position)
{
    // An empty list counts as a maximum of 1, so the percentage has a valid base. The posted step
    // gets copies of the percentage and the text, since it runs later than this call.
    const int64_t max = GetMax();
    const int percent = int(GetPosX(position, max <= 0 ? 1 : max));
    DoPost([this, percent, text] { DoURLStatus(percent, text); });
}

void TSiteMapNewFileCreater::DoURLStatus(int percent, const QString &text)
{
    if (m_waitWindow) {
        m_waitWindow->SetPercent(percent);
        m_waitWindow->SetStatusText(text);
    }
}

QString TSiteMapNewFileCreater::CorrectLinkToFile(const QString &fileName, bool local) const
{
    QString name = QFileInfo(fileName).fileName();
    const QString prefix = host() + QLatin1Char('_');
    if (name.startsWith(prefix))
        name = name.mid(prefix.size());
    if (local)
        return name;
    QString h = host();
    if (EncodeHost) {
        TDomain_converter_obj idn;
        const QString encoded = idn.Encode(h);
        if (!encoded.isEmpty())
            h = encoded;
    }
    return QStringLiteral("http://") + h + QLatin1Char('/') + name + (Gzip ? QStringLiteral(".gz") : QString());
}

QString TSiteMapNewFileCreater::GetTempFileNameOfURL(const QString &name)
{
    // The hash gives a plain folder name whatever characters the host holds. Runs for the same
    // host share this folder, which is why generate() takes the set's lock before the first part
    // is written.
    const QString folder = withSlash(TempFolder) + MD5(host()).toUpper() + QLatin1Char('/');
    QDir().mkpath(folder);
    return folder + name + GetExtType();
}

QString TSiteMapNewFileCreater::runTempFolder()
{
    // A run without output folder works in a folder of its own: two such runs never share part files.
    if (!m_ownTemp) {
        QDir().mkpath(TempFolder);
        // QTemporaryDir deletes its folder when it is destroyed, so it is held in a member: the
        // part files must last until they have been packed or placed. Later calls return the same
        // folder.
        m_ownTemp = std::make_unique<QTemporaryDir>(withSlash(TempFolder) + QStringLiteral("genXXXXXX"));
        if (!m_ownTemp->isValid())
            throw qx::SiteMapIoError(qx::SmFormat(qx::str::sm_io_no_temp_folder, {TempFolder}));
    }
    return withSlash(m_ownTemp->path());
}

void TSiteMapNewFileCreater::AddCriticalScanError(const QString &message)
{
    if (OutputFolder.isEmpty() || !Site)
        return;
    Site->ReportCriticalError(qx::SmFormat(qx::str::sm_gen_critical, {qx::SmNowText(), message}));
}

void TSiteMapNewFileCreater::DoActionDataList()
{
    // The failure is recorded and reported, then thrown on so that the caller of this step still
    // sees it. By then the guard in generate() has already run FinishedGenerateData.
    try {
        generate();
    } catch (const std::exception &e) {
        m_outcome = RunOutcome::Failed;
        AddCriticalScanError(QString::fromUtf8(e.what()));
        throw;
    }
    if (m_outcome == RunOutcome::Stopped) {
        // A stop that asked for its own text (the wait window's) keeps it.
        if (ResultText().isEmpty())
            SetResultText(qx::str::sm_gen_stopped);
    } else {
        // Placed whole: a stop that came while the files were put in place came too late to count.
        SetResultText(QString());
    }
}

void TSiteMapNewFileCreater::writeEntry(TSiteMapIndexFileItem *file, const TSiteMapDataBaseEditItem &e)
{
    QString url = e.URL, original = e.OriginalURL, target = e.TargetURL;
    if (EncodeHost) {
        TDomain_converter_obj idn;
        // An address the encoder returns nothing for keeps its original spelling instead of
        // becoming an empty field.
        for (QString *u : {&url, &original, &target}) {
            const QString encoded = idn.EncodeURL(*u);
            if (!encoded.isEmpty())
                *u = encoded;
        }
    }
    // Every value is escaped: a crawled text must not put markup into a published file, nor a field
    // break into a CSV row.
    const bool csv = Format == 2;
    const auto field = [csv](const QString &v) { return csv ? csvField(v) : qx::GetEcranedURL(v); };
    const QString loc = field(url);
    const QString lastmod = field(e.LastModification);
    const QString freq = field(e.ChangeFrequency);
    const QString priority = field(e.Priority);
    TSiteMapNewWriter *w = file->Writer();
    if (StandardEntries && !csv) {
        w->WriteXMLFileBlock(loc, lastmod, freq, priority, true);
    } else {
        // A CSV file holds rows whatever the template option: made from the scan data, the format's own.
        const QString &templ = StandardEntries ? TSiteMapGenerateFileObj::TemplateOfFormat(Format) : Template;
        const QString title = host();
        // In a CSV file the whole link is one field, so its raw parts are joined here and csvField
        // quotes the result, doubling the quotes of the attributes. In the other formats the parts
        // are escaped one by one and the tags stay markup.
        const QString anchor = QStringLiteral("<a href=\"") + (csv ? url : loc) + QStringLiteral("\" target=\"_blank\">") +
                               (csv ? title : field(title)) + QStringLiteral("</a>");
        static const QStringList names(std::begin(kPlaceholders), std::end(kPlaceholders));
        w->WriteBloclByTemplate(templ, names,
                                QStringList{loc, lastmod, freq, priority, field(title), csv ? field(anchor) : anchor,
                                            field(original), field(target)});
    }
    // The count decides when a split starts its next part and whether a single file gets the size
    // warning.
    ++file->Entries;
}

void TSiteMapNewFileCreater::generate()
{
    // Calls FinishedGenerateData on each way out, exceptions included. Declared first, it is
    // destroyed last, after the open files and the placement object. The hook therefore runs
    // inside a destructor and must not let an exception out.
    struct Finish {
        TSiteMapNewFileCreater *run;
        ~Finish() { run->FinishedGenerateData(); }
    } finish{this};

    const QString ext = GetExtType();
    const QString h = host();
    m_inPlace = false;
    // A placement a killed run left is put right first, whatever fails after this.
    if (!OutputFolder.isEmpty() && QDir(OutputFolder).exists()) {
        QString why;
        if (!qx::RecoverSiteMapSet(withSlash(OutputFolder), h, &why))
            throw qx::SiteMapIoError(qx::SmFormat(qx::str::sm_set_not_whole, {withSlash(OutputFolder), why}));
    }
    PrepereToGenerateData();
    if (!Running()) {
        m_outcome = RunOutcome::Stopped;
        return;
    }
    QString out = OutputFolder;
    if (!out.isEmpty()) {
        // The site's address names the files: one that could lead out of the folder names none.
        if (!qx::IsSiteAddressName(h))
            throw qx::SiteMapIoError(qx::SmFormat(qx::str::sm_site_address_unusable, {h}));
        out = withSlash(out);
        if (CreateFolder && !QDir(out).exists())
            QDir().mkpath(out);
        if (!QDir(out).exists())
            throw qx::SiteMapIoError(qx::SmFormat(qx::str::sm_gen_dir_not_found, {out}));
        if (!Split)
            TargetFile = out + h + QStringLiteral("_sitemap") + ext + (Gzip ? QStringLiteral(".gz") : QString());
    } else {
        // The target as links lead to it: a regular file is replaced (the links stay), and its set's lock
        // and staging files lie beside it; a device or a FIFO is written in place, with no file beside it.
        QString resolved;
        int err = 0;
        const qx::SaveTargetKind kind = qx::ResolveSaveTarget(TargetFile, &resolved, &err);
        if (kind == qx::SaveTargetKind::Refused)
            throw qx::SiteMapIoError(qx::SmFormat(
                qx::str::sm_io_error, {QStringLiteral("%1 [%2]").arg(QString::fromLocal8Bit(std::strerror(err)), TargetFile)}));
        m_inPlace = kind == qx::SaveTargetKind::InPlace;
        if (!m_inPlace)
            TargetFile = resolved;
    }
    // Zero and negative settings become 1 entry a part, and larger ones are cut to
    // kMaxEntriesPerFile.
    int64_t perPart = EntriesPerPart < 1 ? 1 : EntriesPerPart;
    perPart = std::min(perPart, kMaxEntriesPerFile);
    // A CSV file gets no XML header. Format 0 gets one even with the user's own template, any
    // other format only with the standard entries: format 1 with a template starts without it.
    const bool xmlHeader = (StandardEntries || Format == 0) && Format != 2;

    // The files reach their places only together, when the run has made them all: the site's set in
    // its output folder, or the one target file.
    const QFileInfo target(TargetFile);
    const QString setFolder = out.isEmpty() ? target.path() : out;
    // An empty name marks a target written in place: no lock is taken and no leftovers are looked
    // for below, as nothing may lie beside a device.
    const QString setName = m_inPlace ? QString() : out.isEmpty() ? target.fileName() : qx::SiteMapSetName(h);
    qx::FileSetPlacement publication(setFolder, setName);
    // One generation of a set at a time, from its first file on (the parts in the site's temporary
    // folder too): a second one, in this process or another, is refused before it writes anything.
    if (!setName.isEmpty()) {
        QString why;
        bool busy = false;
        if (!publication.Lock(&why, &busy))
            throw qx::SiteMapIoError(busy ? qx::SmFormat(qx::str::sm_gen_busy, {setFolder})
                                          : qx::SmFormat(qx::str::sm_io_error, {why}));
    }
    // What killed runs left of the set beside its files goes (the set is this run's now).
    if (!out.isEmpty())
        qx::FileSetPlacement::RemoveStale(out, setName, h + QLatin1Char('_'));
    else if (!setName.isEmpty())
        qx::FileSetPlacement::RemoveStale(setFolder, setName, setName, /*exact=*/true);
    TSiteMapIndexFileItems files;
    QStringList packList;
    QString indexFile;
    TSiteMapIndexFileItem *current = nullptr;
    TSiteMapIndexFileItem *index = nullptr;
    int part = 1;
    bool newFile = true;
    // Opens an output file with its header and notes in HasXmlHeader that it needs the matching
    // footer. The index is told apart by IsIndex and has a header and footer of its own.
    auto makeFile = [&](const QString &name, bool isIndex) {
        TSiteMapIndexFileItem *item = files.Add(name, isIndex);
        if (isIndex) {
            item->Writer()->WriteIndexXMLHeader();
        } else if (xmlHeader) {
            item->Writer()->WriteXMLHeader();
            item->HasXmlHeader = true;
        }
        return item;
    };

    TSiteMapDataBaseEditItem entry;
    while (GetNextItem(entry)) {
        if (!Running()) {
            // Stopped: nothing is closed, packed or put in place.
            m_outcome = RunOutcome::Stopped;
            return;
        }
        // Skipped before any file is opened, so a table with nothing but such rows ends with no
        // file and the no-pages error below. Redirected rows are left out whatever SkipBroken
        // says.
        if ((SkipBroken && entry.Broken == 1) || !entry.RedirectURL.isEmpty())
            continue;
        if (!Split) {
            if (!current) {
                QString name;
                if (!Gzip) {
                    // Written under its staging name, put in place when the run ends well.
                    name = stage(publication, TargetFile, true);
                } else {
                    name = out.isEmpty() ? runTempFolder() + QStringLiteral("sitemap") + ext
                                         : GetTempFileNameOfURL(QStringLiteral("sitemap"));
                    packList << name;
                }
                current = makeFile(name, false);
            }
        } else {
            // A part is full at its entry limit or 64 KB below the byte limit, which leaves room
            // for one more entry and the footer. With 10000 entries a part, 25000 small rows give
            // parts of 10000, 10000 and 5000.
            if (current && (current->Entries >= perPart ||
                            current->Writer()->Size() >= kMaxBytesPerFile - 64 * 1024))
                newFile = true;
            if (newFile) {
                if (current) {
                    if (current->HasXmlHeader)
                        current->Writer()->WriteXMLFooter();
                    current->CloseFile();
                }
                const QString stem = QStringLiteral("sitemap") + QString::number(part);
                const QString name =
                    out.isEmpty() ? runTempFolder() + stem + ext : GetTempFileNameOfURL(stem);
                current = makeFile(name, false);
                packList << name;
                // The index is opened together with the first part, so it is second in packList.
                // CopyFilesToGeneralPath therefore knows it by its path and not by its position.
                if (!index) {
                    indexFile = out.isEmpty() ? runTempFolder() + QStringLiteral("sitemap-index") + ext
                                              : GetTempFileNameOfURL(QStringLiteral("sitemap-index"));
                    index = makeFile(indexFile, true);
                    packList << indexFile;
                }
                // The date is that of the first row of the part, the one that caused it to be
                // opened; later rows do not change it.
                index->Writer()->WriteIndexXMLFileBlock(CorrectLinkToFile(name, false),
                                                        qx::GetEcranedURL(entry.LastModification), true);
                ++part;
                newFile = false;
            }
        }
        writeEntry(current, entry);
    }
    // A stop can also come after the last row was read, when the loop ends without asking again.
    if (!Running()) {
        m_outcome = RunOutcome::Stopped;
        return;
    }
    // Not one page to publish (an empty table, every row broken): the sitemap published before stays,
    // as no sitemap at all would take the site's pages out of the search engines' sight.
    if (files.GetCount() == 0)
        throw qx::SiteMapIoError(qx::SmFormat(qx::str::sm_gen_no_pages, {h}));
    // Closing lines.
    for (int i = 0; i < files.GetCount(); ++i) {
        TSiteMapIndexFileItem *f = files.GetFileItem(i);
        // Files without a writer are passed over: the full parts of a split got their footer and
        // were closed in the loop above, and a second footer would spoil them.
        if (!f->Writer())
            continue;
        if (f->IsIndex)
            f->Writer()->WriteIndexXMLFooter();
        else if (f->HasXmlHeader)
            f->Writer()->WriteXMLFooter();
        // Measured after the footer, so its bytes count, and before CloseFile, while the writer
        // can still be asked. The file is published all the same; the warning only tells of it.
        if (!Split && (f->Entries > kMaxEntriesPerFile || f->Writer()->Size() > kMaxBytesPerFile))
            m_warning = qx::SmFormat(qx::str::sm_gen_too_big, {QFileInfo(TargetFile).fileName()});
        f->CloseFile();
    }
    PrepereToArchive();
    // One plain file needs no step here, as it was written under its staging name from the start.
    // The other cases are one gzipped file, parts copied into the output folder, and parts packed
    // into one target.
    if (!Split && Gzip) {
        if (packList.isEmpty())
            throw qx::SiteMapIoError(qx::str::sm_gen_gz_error);
        qx::GzipFile(packList.first(), stage(publication, TargetFile, true));
    } else if (Split && !out.isEmpty()) {
        if (!CopyFilesToGeneralPath(packList, indexFile, publication)) {
            m_outcome = RunOutcome::Stopped;
            return;
        }
    } else if (Split && !packList.isEmpty()) {
        qx::ZipFiles(packList, stage(publication, TargetFile, true), Gzip);
    }
    // The last moment a stop leaves everything as it was.
    if (!Running()) {
        m_outcome = RunOutcome::Stopped;
        return;
    }
    QString why;
    // Here `publication` has nothing staged: stage() sent the file to the run's own folder, and it
    // goes to the target from there.
    if (m_inPlace) {
        if (!qx::PlaceFileAtomic(m_inPlaceFile, TargetFile, &why))
            throw qx::SiteMapIoError(qx::SmFormat(qx::str::sm_io_error, {QStringLiteral("%1 [%2]").arg(why, TargetFile)}));
        m_written = QStringList{TargetFile};
        m_outcome = RunOutcome::Done;
        return;
    }
    // Must come before Place, because the removals are handed to the same placement and carried
    // out with it.
    removeEarlierFiles(out, publication);
    if (!publication.Place(&why))
        throw qx::SiteMapIoError(qx::SmFormat(qx::str::sm_io_error, {why}));
    m_written = publication.Placed();
    m_outcome = RunOutcome::Done;
}

void TSiteMapNewFileCreater::removeEarlierFiles(const QString &out, qx::FileSetPlacement &publication)
{
    // What an earlier run left of the same kind and this run does not write again (the last parts of a
    // longer split) goes with the placement of the new set, once that is whole.
    if (out.isEmpty() || host().isEmpty())
        return;
    const QString prefix = host() + QLatin1Char('_');
    // A gzip run looks at .gz names and a plain run at its own ending, so files of the other kind
    // stay. After a split of five parts, a run making three hands over the fourth and fifth for
    // removal.
    const QString ext = Gzip ? QStringLiteral(".gz") : GetExtType();
    for (const QFileInfo &fi : QDir(out).entryInfoList(QDir::Files | QDir::Hidden | QDir::System)) {
        const QString name = fi.fileName();
        if (name.startsWith(prefix) && name.endsWith(ext) && !m_staged.contains(name))
            publication.Remove(fi.absoluteFilePath());
    }
}

QString TSiteMapNewFileCreater::stage(qx::FileSetPlacement &publication, const QString &finalPath, bool last)
{
    // A device or a FIFO gets the whole file once it is made, in the run's own folder.
    if (m_inPlace)
        return m_inPlaceFile = runTempFolder() + QStringLiteral("target");
    // Remembered by bare file name, as removeEarlierFiles compares with the names of a folder
    // listing. A name missing here would be removed as a leftover of an earlier run.
    m_staged.insert(QFileInfo(finalPath).fileName());
    return publication.Stage(finalPath, last);
}

bool TSiteMapNewFileCreater::CopyFilesToGeneralPath(const QStringList &files, const QString &indexFile,
                                                    qx::FileSetPlacement &publication)
{
    const QString out = withSlash(OutputFolder);
    const QString prefix = host() + QLatin1Char('_');
    for (int i = 0; i < files.size(); ++i) {
        if (!Running())
            return false;
        // Every part the run wrote goes: one that cannot be read fails the run with the cause (and the
        // set published before stays), never an index naming a part left out.
        const QString &file = files[i];
        const QString name = QFileInfo(file).fileName();
        QString dest, shown;
        // The temporary sitemap1.xml becomes example.com_sitemap1.xml, with .gz added for a gzip
        // run, while the status shows the short name. A file that already has the prefix does not
        // get it twice.
        if (!name.startsWith(prefix)) {
            dest = prefix + name;
            shown = name;
        } else {
            dest = name;
            shown = name.mid(prefix.size());
        }
        if (Gzip)
            dest += QStringLiteral(".gz");
        DoCopyFiles(i, int(files.size()), shown);
        // Copied under the staging name: the parts published before stay until the whole set is there.
        const QString staging = stage(publication, out + dest, file == indexFile);
        if (Gzip) {
            qx::GzipFile(file, staging);
        } else {
            qx::CopyWholeFile(file, staging);
            QFile::remove(file);
        }
    }
    return true;
}

// Site run -----------------------------------------------------------------------------------------------

TSiteMapNewFileCreaterSuspend::TSiteMapNewFileCreaterSuspend(TSiteMapItemNew *site)
    : TSiteMapNewFileCreater(nullptr, site)
{
    m_savedFound = site->Stats.LinksFound.load();
    m_savedProcessed = site->Stats.LinksProcessed.load();
}

TSiteMapNewFileCreaterSuspend::~TSiteMapNewFileCreaterSuspend() = default;

void TSiteMapNewFileCreaterSuspend::Stop(bool normal)
{
    (void)normal;
    // The base class is passed true whatever the caller asked for.
    TThreadObject::Stop(true);
}

void TSiteMapNewFileCreaterSuspend::PrepereToAction()
{
    Site->Generator.Busy = true;
    TSiteMapItemsNew *list = Site->List();
    const bool crawling = Site->Scanner() && Site->Scanner()->Scanning();
    // RunningCount counts busy sites and not jobs: a site already crawling or uploading is in it.
    // FinishedAction tests the same condition before it counts down, and the two must stay alike.
    // The step from 0 to 1 announces the start of activity.
    if (list && !crawling && !Site->FTPInfo.Busy) {
        if (++list->RunningCount == 1 && list->OnBeginAction)
            list->OnBeginAction();
    }
    m_savedFound = Site->Stats.LinksFound.load();
    m_savedProcessed = Site->Stats.LinksProcessed.load();
    Site->Stats.LinksFound = 1;
    Site->Stats.LinksProcessed = 0;
    Site->SetStatusText(qx::str::sm_gen_prepare);
    if (list)
        list->JobEvent(qx::TSiteMapJobKind::SiteRun, Site, true);
}

void TSiteMapNewFileCreaterSuspend::PrepereToGenerateData()
{
    Site->SetStatusText(qx::str::sm_gen_prepare);
    qx::LinkDatabase &db = Site->Database();
    std::lock_guard g(db.Lock());
    if (!db.IsOpen())
        Site->InitDB();
    // Links still waiting in the queue are written first, so that the count and the select below
    // both include them.
    db.WriteQueued();
    const qx::SqliteTable t =
        db.Sqlite().Query("SELECT count(*) FROM sqlite_master WHERE type='table' AND name='dumptable'");
    // Without the table m_rows stays empty, GetNextItem ends at once and the run fails with the
    // no-pages error.
    if (t.rows.isEmpty() || t.rows[0].value(0).toInt() == 0)
        return;
    m_rowCount = db.Sqlite().Query("SELECT count(*) FROM dumptable").rows[0].value(0).toLongLong();
    m_rowsRead = 0;
    m_rows = std::make_unique<qx::SqliteStatement>(db.Sqlite(), "select * from dumptable");
}

bool TSiteMapNewFileCreaterSuspend::GetNextItem(TSiteMapDataBaseEditItem &e)
{
    if (!m_rows)
        return false;
    qx::LinkDatabase &db = Site->Database();
    // Taken anew for each row, so other users of the database get their turn between rows during a
    // long run.
    std::lock_guard g(db.Lock());
    if (!m_rows->Step()) {
        m_rows.reset();
        return false;
    }
    ++m_rowsRead;
    Site->Stats.LinksFound = m_rowCount;
    Site->Stats.LinksProcessed = m_rowsRead;
    if (m_rowsRead == 1)
        Site->SetStatusText(qx::str::sm_gen_run);
    // Columns are read by position from a select *, so these numbers depend on the column order of
    // dumptable. Column 2 is not used. A table without column 12 gives an empty RedirectURL, and
    // no row is then skipped as redirected.
    auto text = [this](int c) { return qx::DecodeText(m_rows->ColumnBytes(c)); };
    e.RowId = m_rows->ColumnInt64(0);
    e.URL = qx::StringFromSQL(text(1), true);
    e.OriginalURL = qx::StringFromSQL(text(3), true);
    e.Size = m_rows->Column(4).toDouble();
    e.ScanDate = text(5);
    e.Broken = int32_t(m_rows->ColumnInt64(6));
    e.LastModification = text(7);
    e.ChangeFrequency = text(8);
    e.Priority = text(9);
    e.ErrorText = qx::StringFromSQL(text(10), true);
    e.TargetURL = qx::StringFromSQL(text(11), true);
    e.RedirectURL = m_rows->ColumnCount() > 12 ? qx::StringFromSQL(text(12), true) : QString();
    e.Kind = 0;
    return true;
}

void TSiteMapNewFileCreaterSuspend::PrepereToArchive()
{
    Site->Stats.LinksFound = m_rowCount;
    Site->Stats.LinksProcessed = m_rowsRead;
    Site->SetStatusText(qx::str::sm_gen_copy);
}

void TSiteMapNewFileCreaterSuspend::DoCopyFiles(int index, int count, const QString &name)
{
    Site->Stats.LinksFound = count;
    Site->Stats.LinksProcessed = index;
    Site->SetStatusText(qx::SmFormat(qx::str::sm_gen_copy_file, {name}));
}

void TSiteMapNewFileCreaterSuspend::FinishedGenerateData()
{
    // The run borrowed the two link counters for its progress; the crawl's own numbers come back
    // here. The statement is dropped under the database lock, because after a stop or an error it
    // is still open in the middle of the table.
    Site->Stats.LinksFound = m_savedFound;
    Site->Stats.LinksProcessed = m_savedProcessed;
    Site->SetStatusText(qx::str::sm_gen_finish);
    std::lock_guard g(Site->Database().Lock());
    m_rows.reset();
}

void TSiteMapNewFileCreaterSuspend::FinishedAction()
{
    const QString error = ResultText();
    if (Outcome() == RunOutcome::Stopped)
        Site->SetStatusText(qx::str::sm_gen_stopped_status);
    else if (!error.isEmpty())
        Site->SetStatusText(qx::SmFormat(qx::str::sm_gen_error, {error}));
    Site->Generator.Busy = false;
    TSiteMapItemsNew *list = Site->List();
    const bool crawling = Site->Scanner() && Site->Scanner()->Scanning();
    // When another job of the site is still active the count is left to it, and so is the status
    // line. Otherwise a run without error shows its warning, and an empty warning clears the line.
    if (!crawling && !Site->FTPInfo.Busy) {
        if (list && list->RunningCount.load() > 0)
            --list->RunningCount;
        if (error.isEmpty())
            Site->SetStatusText(m_warning);
    }
    if (list) {
        list->JobEvent(qx::TSiteMapJobKind::SiteRun, Site, false, error);
        list->DoRunCompliteAction(this);
        // The count is read again after the completion action, which may have started another job;
        // the end of activity is announced only if nothing is running by then.
        if (list->RunningCount.load() <= 0 && list->OnEndAction)
            list->OnEndAction();
    }
}

// Editor run ---------------------------------------------------------------------------------------------

TSiteMapNewFileCreaterByDB::TSiteMapNewFileCreaterByDB(TSiteMapWaitWindow *waitWindow,
                                                       QVector<TSiteMapDataBaseEditItem> items, TSiteMapItemNew *site)
    : TSiteMapNewFileCreater(waitWindow, site), m_items(std::move(items)), m_highIndex(m_items.size() - 1)
{
}

void TSiteMapNewFileCreaterByDB::PrepereToAction()
{
    if (m_waitWindow) {
        m_waitWindow->WorkerPrepared(this);
        m_waitWindow->SetStatusText(qx::str::sm_gen_wait_prepare);
    }
}

bool TSiteMapNewFileCreaterByDB::GetNextItem(TSiteMapDataBaseEditItem &entry)
{
    // An empty list has a high index of -1, so the first call already ends the run.
    if (m_nextIndex > m_highIndex)
        return false;
    ShowStatus(qx::str::sm_gen_wait_run, m_nextIndex);
    entry = m_items[int(m_nextIndex++)];
    entry.Kind = 0;
    return true;
}

void TSiteMapNewFileCreaterByDB::PrepereToArchive() { ShowStatus(qx::str::sm_gen_wait_archive, m_nextIndex); }

void TSiteMapNewFileCreaterByDB::FinishedAction()
{
    // The result text is empty after a successful run; otherwise it tells the window of the stop
    // or the error.
    if (m_waitWindow)
        m_waitWindow->WorkerFinished(ResultText());
}
