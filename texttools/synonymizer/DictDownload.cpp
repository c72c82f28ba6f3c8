/*
 * Finds out which morphology dictionaries and synonym bases a language lacks, then downloads,
 * checks and places them. ChekForStartSynonimizerService fills the checker's file list and hands
 * over to the window hook, and DoStartDownLoaded starts the worker that goes through the list. The
 * worker first gets a signed index and takes the size and hash of each file from it; dictionaries
 * are staged and placed as one set, bases one by one. The file items are shared with the worker,
 * so their error text is kept behind a mutex. The list of bases is loaded before the run, extended
 * as bases arrive and saved after the run has ended.
 */
#include "DictDownload.h"

#include "DictDownloadStrings.h"
#include "FillPattern_p.h"
#include "OpenDictsStrings.h"
#include "SynBase.h"
#include "Synonimizer.h"

#include "foundation/core/AtomicFile.h"
#include "foundation/core/DataFolder.h"
#include "foundation/core/FileSetPlacement.h"
#include "foundation/core/TextCodec.h"
#include "foundation/core/ValList.h"
#include "foundation/ini/IniFile.h"
#include "foundation/locale/CommonStrings.h"
#include "foundation/locale/LacaleAppObject.h"
#include "foundation/sqlite/SqliteDatabase.h"
#include "foundation/text/ValListText.h"
#include "shell/updates/UpdateIndex.h"
#include "shell/updates/UpdateTrust.h"
#include "texttools/morphy/MorphologySet.h"
#include "texttools/morphy/TMorphy_FSA.h"
#include "texttools/morphy/TMorphy_File.h"
#include "web/captcha/Endpoints.h"
#include "web/fetch/Fetcher.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>


namespace {

constexpr auto fill = &qx::FillPattern;

// Reads four bytes, lowest first, whatever the byte order of the machine: 10 27 00 00 (hex) gives
// 10000. There is no range check, so four bytes must be present from `offset` on.
uint32_t u32At(const QByteArray &bytes, int offset)
{
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.constData() + offset);
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// The automaton's header reads and every part it names lies inside the file.
bool automatonComplete(const QString &path)
{
    try {
        TMorphy_File file(path, false);
        TMorphy_FSA fsa(&file);
        const QByteArray h = file.Read(128, true, 0);
        const int64_t size = file.GetFileSize();
        // The sums are made in 64 bits, so large header values cannot wrap round and slip under
        // the file size.
        const int64_t alphabetEnd = int64_t(u32At(h, 12)) + u32At(h, 24);
        // This length counts units of four bytes: a part that starts at 128 with 1000 units ends
        // at 4128.
        const int64_t fsaEnd = int64_t(u32At(h, 16)) + 4 * int64_t(u32At(h, 28));
        const int64_t annotEnd = int64_t(u32At(h, 20)) + int64_t(u32At(h, 40));
        // The last test keeps the part named at offset 16 from starting inside the 128 header
        // bytes.
        return alphabetEnd <= size && fsaEnd <= size && annotEnd <= size && u32At(h, 16) >= 128;
    } catch (const std::exception &) {
        return false;
    }
}

bool valueListFile(const QString &path)
{
    // The size is tested before reading, because the whole file is taken into memory; the bound is
    // 64 MiB.
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly) || f.size() > 64ll * 1024 * 1024)
        return false;
    TValList *list = nullptr;
    const bool ok = LoadListFromString(qx::DecodeText(f.readAll()), list, true);
    // Ownership is taken before the result is looked at, so a list left by a failed load is freed
    // as well. An empty list counts as invalid.
    std::unique_ptr<TValList> owned(list);
    return ok && owned && owned->GetCount() > 0;
}

// With `full` false the test ends once the database is recognised as a synonym base; with `full`
// true SQLite also goes through its contents, which takes longer on a large base.
bool synonymBase(const QString &path, bool full)
{
    QFile f(path);
    // The explicit length 16 takes in the closing zero byte of the signature; without it the
    // constant would end after 15 bytes and never equal the 16 bytes read.
    if (!f.open(QIODevice::ReadOnly) || f.read(16) != QByteArray("SQLite format 3\0", 16))
        return false;
    f.close();
    try {
        qx::SqliteDatabase db;
        db.Open(path, qx::SqliteDatabase::OpenMode::ReadOnly);
        if (!qx::synbase::IsSynonymBase(db))
            return false;
        if (!full)
            return true;
        const qx::SqliteTable check = db.Query("PRAGMA quick_check");
        // quick_check answers with the single row "ok" when it finds nothing wrong, and with
        // descriptions of the problems otherwise.
        return check.RowCount() == 1 && check.rows[0].value(0).toByteArray() == "ok";
    } catch (const std::exception &) {
        return false;
    }
}

} // namespace

// File items -------------------------------------------------------------------------------------------

QString TFileToLoaderDicts::Error() const
{
    // The text is copied under the lock, so the caller's string is not affected when the worker
    // sets another.
    std::lock_guard<std::mutex> lock(m_lock);
    return m_error;
}

void TFileToLoaderDicts::SetError(const QString &text)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_error = text;
}

namespace qx::dicts {

// The first state that applies wins: error, build, transfer, complete. Loading is tested before
// the byte count, because all the bytes can be in while the file is still being checked.
QString GetProgressString(const TFileToLoaderDicts &file)
{
    const QString error = file.Error();
    if (!error.isEmpty())
        return error;
    // An unknown size becomes 1 so that the division below is defined. With 250 of 1000 bytes the
    // figure is 25.00%.
    const int64_t expected = file.ExpectedSize > 0 ? file.ExpectedSize : 1;
    const int64_t received = file.Received.load();
    if (const int percent = file.BuildPercent.load(); percent >= 0)
        return fill(qx::str::opendictsbuildingpercent, QString::number(percent) + u'%');
    if (file.Loading.load())
        return fill(qx::str::dictsloadingpercent,
                    QString::number(double(received) * 100.0 / double(expected), 'f', 2) + u'%');
    if (received >= file.ExpectedSize || file.Done.load())
        return qx::str::dictsloadcomplete;
    return QString();
}

// The index has one section for each file, named after it. A missing section reads as empty text,
// which is no number, so it gives false. On false `size` and `sha256` may hold unusable values and
// must not be read.
bool ReadIndexEntry(const TMemIniFile &index, const QString &fileName, int64_t &size, QString &sha256)
{
    bool sizeOk = false;
    size = index.ReadString(fileName, QStringLiteral("size"), QString()).toLongLong(&sizeOk);
    // Lower case is needed because the callers compare this text directly with a computed hash.
    sha256 = index.ReadString(fileName, QStringLiteral("sha256"), QString()).trimmed().toLower();
    return sizeOk && size > 0 && qx::IsSha256Hex(sha256);
}

// Returns an empty string when the target holds a valid file, else the message to show. A `temp`
// that fails its check is deleted, so the caller cannot try it again.
QString PlaceFile(const QString &temp, const QString &target, const QString &fileName, const QString &sha)
{
    if (!CheckFileFormat(temp, fileName, true)) {
        QFile::remove(temp);
        return fill(qx::str::dictsfilenottrusted, fileName);
    }
    // A valid file already in place stays; anything else there is replaced in one step, the new file
    // on the disk before its name.
    QString why;
    // Both tests are needed: a file of the right format but with another hash, such as an older
    // edition, is still replaced.
    if (CheckFileFormat(target, fileName, true) && qx::FileSha256Hex(target) == sha)
        QFile::remove(temp);
    else if (!qx::PlaceFileAtomic(temp, target, &why))
        return fill(qx::str::dictscopyerror, target) + QStringLiteral(" ") + why;
    return QString();
}

// The test is chosen by `fileName`, not by the name in `path`, so a temporary file can be tested
// as the file it is going to become. `full` makes a difference only for synonym bases.
bool CheckFileFormat(const QString &path, const QString &fileName, bool full)
{
    if (!QFileInfo(path).isFile())
        return false;
    if (fileName.startsWith(u"common_aut.") || fileName.startsWith(u"predict_aut."))
        return automatonComplete(path);
    if (fileName.startsWith(u"gramtab_txt_.") || fileName.startsWith(u"gram_list."))
        return valueListFile(path);
    if (fileName.startsWith(u"morph_data."))
        return QFileInfo(path).size() > 0;
    // Any name without one of the prefixes above is taken for a synonym base.
    return synonymBase(path, full);
}

// One set of hooks serves the whole program. It is made at first use, and what is set in it is
// seen by the checkers constructed afterwards.
DictDownloadHooks &DefaultDictDownloadHooks()
{
    static DictDownloadHooks hooks;
    return hooks;
}

} // namespace qx::dicts

// Checker ------------------------------------------------------------------------------------------------

TFileToLoaderDictsDWChecker::TFileToLoaderDictsDWChecker(int language, const QString &root)
    : m_hooks(qx::dicts::DefaultDictDownloadHooks())
{
    // A negative language stands for the program's own; without a locale object that is 0. Below,
    // every value other than 1 becomes 0, so the rest of the class deals with two languages only.
    if (language < 0) {
        TLacaleAppObject *locale = LacaleAppObject();
        language = locale ? locale->Language() : 0;
    }
    m_language = language == 1 ? 1 : 0;
    QString base = root.isEmpty() ? qx::DataRoot() : root;
    if (!base.endsWith(u'/'))
        base += u'/';
    ProjectsFolder = base + QStringLiteral("projects/");
    MorphyFolder = ProjectsFolder + QStringLiteral("phpmorphy/dicts/");
    SynFolder = ProjectsFolder + QStringLiteral("synlib/");
    Server = qx::EndpointAddress(QStringLiteral("UpdateServer"), QString());
    // Paths are appended to the server address as they are, so trailing slashes are cut to give
    // one form of address.
    while (Server.endsWith(u'/'))
        Server.chop(1);
    Key = qx::UpdatePublicKey();
    // This has to come after m_language is settled, since both the hook and the default sources
    // are asked for that language.
    BuildSources = m_hooks.sources ? m_hooks.sources(m_language) : qx::opendicts::DefaultSources(m_language);
}

// The worker holds a pointer to this checker, so it is destroyed first, while the files and lists
// it uses still exist.
TFileToLoaderDictsDWChecker::~TFileToLoaderDictsDWChecker() { m_thread.reset(); }

QString TFileToLoaderDictsDWChecker::BaseFolder() const
{
    return SynFolder + (m_language == 1 ? QStringLiteral("base_en/") : QStringLiteral("base/"));
}

QString TFileToLoaderDictsDWChecker::BaseListPath() const
{
    return SynFolder + (m_language == 1 ? QStringLiteral("baselist_en.bin") : QStringLiteral("baselist.bin"));
}

// When the set is not whole, every dictionary is queued, even one that would pass its check, so
// that the set is fetched again together. `size` serves the progress display; downloadOne goes by
// the size in the index.
void TFileToLoaderDictsDWChecker::queueDict(const QString &name, int64_t size, const QString &langShort, bool setWhole)
{
    if (setWhole && qx::dicts::CheckFileFormat(MorphyFolder + name, name, false))
        return;
    auto file = std::make_unique<TFileToLoaderDicts>();
    file->FileName = name;
    file->Folder = MorphyFolder;
    file->BaseUrl = QString::fromLatin1(qx::dicts::kMorphyPath);
    file->Description = fill(qx::str::dictsphpmorphydescription, langShort);
    file->ExpectedSize = size;
    file->Required = true;
    file->Selected = true;
    m_files.push_back(std::move(file));
}

// An optional base starts unselected, and the worker skips it unless it has been selected by then.
void TFileToLoaderDictsDWChecker::queueBase(const QString &name, int64_t size, const QString &title,
                                            const QString &words, bool required, const QString &langShort)
{
    auto file = std::make_unique<TFileToLoaderDicts>();
    file->FileName = name;
    file->Folder = BaseFolder();
    file->BaseUrl = QString::fromLatin1(qx::dicts::kSynonimsPath);
    file->Title = title;
    const QString shown = required ? title + QStringLiteral(" (") + langShort + u')' : title;
    file->Description = fill(qx::str::dictsbasedescription, shown) + QStringLiteral("  [") + words + u']';
    file->ExpectedSize = size;
    file->Required = required;
    file->Selected = required;
    file->Base = true;
    // The worker calls this from downloadOne, which is why the list it changes is behind a lock.
    file->AfterDownload = [this](const TFileToLoaderDicts &f) { CollectSynonimizerBasesIndexList(f); };
    m_files.push_back(std::move(file));
}

// True means that something is missing. It is also the answer when the folder cannot be made, and
// then no dictionary is queued.
bool TFileToLoaderDictsDWChecker::CheckForDownLoadPHPMorphyDicts()
{
    if (!QDir().mkpath(MorphyFolder))
        return true;
    const bool ru = m_language == 0;
    const QString id = ru ? QStringLiteral("ru_ru") : QStringLiteral("en_en");
    const QString shortName = ru ? QStringLiteral("RU") : QStringLiteral("EN");
    // A placement of the set a killed build left is finished or undone before the set is looked at. One
    // that stays marked (under way, or it could not be undone) counts as missing: the build or download
    // that follows says why it cannot write there.
    const bool whole = qx::RecoverMorphologySet(MorphyFolder, id);
    // The list may already hold items, so the result is whether it grew, not whether it is empty.
    const size_t before = m_files.size();
    // Puts the language id into the pattern: "common_aut.%s.bin" becomes "common_aut.ru_ru.bin".
    auto name = [&](const char *pattern) { return fill(QString::fromLatin1(pattern), id); };
    queueDict(name("common_aut.%s.bin"), ru ? 7801685 : 1020987, shortName, whole);
    if (ru)
        queueDict(name("gram_list.%s.bin"), 480, shortName, whole);
    queueDict(name("gramtab_txt_.%s.bin"), ru ? 53694 : 6263, shortName, whole);
    queueDict(name("morph_data.%s.bin"), ru ? 1177284 : 37000, shortName, whole);
    queueDict(name("predict_aut.%s.bin"), ru ? 1978517 : 221346, shortName, whole);
    return m_files.size() > before;
}

// The main base alone decides the result. The optional Russian ones are offered only along with a
// missing main base, so their absence by itself does not open a download.
bool TFileToLoaderDictsDWChecker::CheckFormDownLoadSynonimizeDicts()
{
    if (!QDir().mkpath(BaseFolder()))
        return true;
    const bool ru = m_language == 0;
    const QString shortName = ru ? QStringLiteral("RU") : QStringLiteral("EN");
    const QString main = TSynonimizer::MainBaseFile();
    // A main base name that is not a plain file name is neither looked for nor queued, since it
    // would be joined to the folder path.
    if (!qx::IsPlainFileName(main) || qx::dicts::CheckFileFormat(BaseFolder() + main, main, false))
        return false;
    queueBase(main, ru ? 8655872 : 3027968, QStringLiteral("General"), ru ? QStringLiteral("65312") : QStringLiteral("17681"),
              true, shortName);
    if (ru) {
        if (!QFileInfo::exists(BaseFolder() + QStringLiteral("rusbase2.db")))
            queueBase(QStringLiteral("rusbase2.db"), 20102144, QStringLiteral("База русских синонимов №2"),
                      QStringLiteral("95183"), false, shortName);
        if (!QFileInfo::exists(BaseFolder() + QStringLiteral("newbase.db")))
            queueBase(QStringLiteral("newbase.db"), 1063936, qx::str::dictsnewbasetitle, QStringLiteral("15723"), false,
                      shortName);
    }
    return true;
}

// True when nothing is missing, otherwise what the window hook reports. The call returns only
// after any worker started from the hook has ended.
bool TFileToLoaderDictsDWChecker::ChekForStartSynonimizerService(bool ask)
{
    m_files.clear();
    // Missing dictionaries do not end the search: the bases are queued as well, so one run can
    // fetch both. The result of that second search is ignored, because something is known to be
    // missing already.
    bool missing = CheckForDownLoadPHPMorphyDicts();
    if (missing)
        (void)CheckFormDownLoadSynonimizeDicts();
    else
        missing = CheckFormDownLoadSynonimizeDicts();
    if (!missing)
        return true;
    using qx::dicts::DictSource;
    // Without `ask` this choice stands and no question is put.
    m_choice = DictSource::Download;
    if (ask) {
        // The build from the system's dictionaries works offline: it is offered whenever it can run.
        if (m_hooks.choose && qx::opendicts::MissingPackages(BuildSources).isEmpty())
            m_choice = m_hooks.choose(qx::str::dictsbuildorloadquestion);
        else if (!m_hooks.ask || !m_hooks.ask(qx::str::dictsmissingquestion))
            m_choice = DictSource::None;
        if (m_choice == DictSource::None)
            return false;
    }
    {
        std::lock_guard<std::mutex> lock(m_baseListLock);
        // A missing or unreadable list gives an empty one, to which the bases of this run are then
        // added.
        m_baseList.reset(QFileInfo::exists(BaseListPath()) ? LoadListFromFile(BaseListPath()) : nullptr);
        if (!m_baseList)
            m_baseList = std::make_unique<TValList>();
        m_baseListModified = false;
    }
    const bool result = ProcessDownLoaded();
    // The hook may return while the worker is still busy. The list is saved only after the wait,
    // so that every base the run placed is in it.
    WaitForRun();
    std::lock_guard<std::mutex> lock(m_baseListLock);
    if (m_baseListModified) {
        QString error;
        QDir().mkpath(SynFolder);
        // A failed save is only printed: the files are in place by now, and the result of the run
        // is not changed by it.
        if (!SaveListToFile(m_baseList.get(), QString(), BaseListPath(), &error))
            std::fprintf(stderr, "%s\n", qPrintable(error));
    }
    // From here on CollectSynonimizerBasesIndexList finds no list and does nothing.
    m_baseList.reset();
    return result;
}

// Without a window hook there is nothing to start a run, so the answer is false.
bool TFileToLoaderDictsDWChecker::ProcessDownLoaded()
{
    if (m_files.empty())
        return false;
    return m_hooks.window ? m_hooks.window(*this) : false;
}

// Returns false without calling either callback when a run is still active.
bool TFileToLoaderDictsDWChecker::DoStartDownLoaded(std::function<void()> started,
                                                    std::function<void(const QString &)> finished)
{
    // A run counts as over once its finishing step ran; its thread may still be on its way out.
    if (m_thread && m_runActive.load())
        return false;
    m_thread.reset();
    // The flag is set before the worker starts; set afterwards, it could mark as active a run that
    // had already ended.
    m_runActive = true;
    m_thread = qx::MakeWorker<TFileToLoaderDictsDownLoader>(this, std::move(started), std::move(finished));
    m_thread->ProcessAction();
    return true;
}

void TFileToLoaderDictsDWChecker::StopDownload()
{
    if (m_thread)
        m_thread->Stop(false);
}

bool TFileToLoaderDictsDWChecker::Running() const { return m_runActive.load(); }

void TFileToLoaderDictsDWChecker::WaitForRun()
{
    if (m_thread)
        (void)m_thread->WaitFor();
}

// Does nothing outside a service call, when no list is loaded. A base already listed keeps its
// entry, so its active setting survives a repeated download.
void TFileToLoaderDictsDWChecker::CollectSynonimizerBasesIndexList(const TFileToLoaderDicts &file)
{
    std::lock_guard<std::mutex> lock(m_baseListLock);
    if (!m_baseList || m_baseList->GetVal(file.FileName))
        return;
    // The main base is entered as read-only and active, any other as writable and inactive.
    const QString flag = file.FileName == TSynonimizer::MainBaseFile() ? QStringLiteral("1") : QStringLiteral("0");
    TValList *entry = m_baseList->AddValList(file.FileName);
    entry->GetZVal(QStringLiteral("name"))->SetData(file.Title);
    entry->GetZVal(QStringLiteral("readonly"))->SetData(flag);
    entry->GetZVal(QStringLiteral("active"))->SetData(flag);
    m_baseListModified = true;
}

// Download worker ----------------------------------------------------------------------------------------

TFileToLoaderDictsDownLoader::TFileToLoaderDictsDownLoader(TFileToLoaderDictsDWChecker *checker,
                                                           std::function<void()> started,
                                                           std::function<void(const QString &)> finished)
    : m_checker(checker), m_started(std::move(started)), m_finished(std::move(finished))
{
}

TFileToLoaderDictsDownLoader::~TFileToLoaderDictsDownLoader() = default;

// The token aborts a transfer under way, and only then is the thread itself told to stop. Code
// that runs between the two must look at both signs, as DoActionDataList does.
void TFileToLoaderDictsDownLoader::Stop(bool normal)
{
    m_stop.request_stop();
    TThreadObject::Stop(normal);
}

void TFileToLoaderDictsDownLoader::PrepereToAction()
{
    m_checker->SetSpeed(0);
    if (m_started)
        m_started();
}

// The run is marked as ended before the callback, so the callback already finds it over.
void TFileToLoaderDictsDownLoader::FinishedAction()
{
    m_checker->RunEnded();
    if (m_finished)
        m_finished(ResultText());
}

// Returns the bytes of the index only if its signature fits the key; otherwise the result is empty
// and `error` is set. The key and the server are tested first, so no request goes out without
// them.
QByteArray TFileToLoaderDictsDownLoader::loadIndex(QString &error)
{
    if (m_checker->Key.isEmpty() || !qx::IsUsableUpdateKey(m_checker->Key)) {
        error = qx::str::dictsnoupdatekey;
        return {};
    }
    if (m_checker->Server.isEmpty()) {
        error = qx::str::dictsnoupdateserver;
        return {};
    }
    qx::FetchRequest request;
    request.url = m_checker->Server + QString::fromLatin1(qx::dicts::kIndexPath);
    // The signature is made over the raw bytes, so the body must not be converted to text and
    // back.
    request.decodeText = false;
    request.bodyLimit = 1024 * 1024;
    const qx::FetchResult index = m_fetcher->fetch(request, m_stop.get_token());
    request.url += QStringLiteral(".sig");
    request.bodyLimit = 1024;
    // The signature is requested only once the index has arrived with status 200. If it has not,
    // the empty result here does not matter, since the test below refuses on the index alone.
    const qx::FetchResult signature =
        index.ok() && index.status == 200 ? m_fetcher->fetch(request, m_stop.get_token()) : qx::FetchResult();
    if (!index.ok() || index.status != 200 || !signature.ok() || signature.status != 200 ||
        !qx::VerifyEd25519(index.bytes, signature.bytes, m_checker->Key)) {
        error = qx::str::dictsindexnottrusted;
        return {};
    }
    return index.bytes;
}

// Fetches one file and checks it against the index. An empty result means success, but also a
// stopped run, which the caller has to tell apart. With `set` the file is at most staged and its
// target stays as it was; without it the file is placed at once.
QString TFileToLoaderDictsDownLoader::downloadOne(TFileToLoaderDicts &file, const TMemIniFile &index,
                                                  qx::FileSetPlacement *set)
{
    const QString refused = fill(qx::str::dictsfilenottrusted, file.FileName);
    int64_t size = 0;
    QString sha;
    // The name becomes part of an address and of a path, so one that is not a plain file name is
    // refused before either is built.
    if (!qx::IsPlainFileName(file.FileName) || !qx::dicts::ReadIndexEntry(index, file.FileName, size, sha))
        return refused;
    qx::FetchRequest request;
    request.url = m_checker->Server + file.BaseUrl + file.FileName;
    request.decodeText = false;
    request.bodyLimit = size;
    // Tells the status hook which item the bytes belong to. It is cleared right after the
    // transfer, so later reports change no item.
    m_current = &file;
    const qx::FetchResult got = m_fetcher->fetch(request, m_stop.get_token());
    m_current = nullptr;
    if (!Running() || got.error == qx::FetchError::Aborted)
        return QString();
    if (!got.ok())
        return got.message.isEmpty() ? QString::fromLatin1(qx::FetchErrorName(got.error)) : got.message;
    if (got.status != 200)
        return QStringLiteral("HTTP %1").arg(got.status);
    file.Received = got.bytes.size();
    // Size and hash are compared in memory, before anything is written to the disk.
    if (got.bytes.size() != size || qx::Sha256Hex(got.bytes) != sha)
        return refused;

    const QString target = file.Folder + file.FileName;
    if (set) {
        // A valid dictionary already in place stays; anything else is staged, checked there and placed
        // with the rest of the set.
        if (qx::dicts::CheckFileFormat(target, file.FileName, true) && qx::FileSha256Hex(target) == sha)
            return QString();
        const QString staged = set->Stage(target);
        QString why;
        if (!qx::SaveFileAtomic(staged, got.bytes, &why))
            return fill(qx::str::dictscopyerror, target) + QStringLiteral(" ") + why;
        // A staged file that fails here is not taken back by itself: the error makes the caller
        // give up placing the whole set.
        return qx::dicts::CheckFileFormat(staged, file.FileName, true) ? QString() : refused;
    }
    // Written beside the target and checked there; it replaces the target only when whole.
    qx::AtomicFileWriter out(target);
    const auto notSaved = [&] { return fill(qx::str::dictscopyerror, target) + QStringLiteral(" ") + out.ErrorString(); };
    if (!out.Open() || !out.Write(got.bytes))
        return notSaved();
    // Leaving without Commit keeps the target as it was.
    if (!qx::dicts::CheckFileFormat(out.TempPath(), file.FileName, true))
        return refused;
    // A valid file already in place stays; anything else there is replaced in one step.
    if (qx::dicts::CheckFileFormat(target, file.FileName, true) && qx::FileSha256Hex(target) == sha)
        out.Cancel();
    else if (!out.Commit())
        return notSaved();
    // Also reached when a valid file was already in place, so a base that was on the disk but not
    // in the list gets its entry.
    if (file.AfterDownload)
        file.AfterDownload(file);
    return QString();
}

// Runs on the worker thread and goes through the list in order. The dictionaries have to stand
// before the bases, as ChekForStartSynonimizerService queues them, because the first base closes
// the set. Errors are kept with each file and do not end the loop; only a stop does.
void TFileToLoaderDictsDownLoader::DoActionDataList()
{
    m_fetcher = std::make_unique<qx::Fetcher>();
    QElapsedTimer watch;
    m_fetcher->setStatusHook([this, &watch](const QString &, qint64) {
        if (TFileToLoaderDicts *file = m_current) {
            const int64_t bytes = m_fetcher->progress().bytes.load();
            file->Received = bytes;
            const double seconds = double(watch.elapsed()) / 1000.0;
            // This is the average since the current file began, in KiB a second: 2048000 bytes in
            // 4 seconds give 500.
            const double speed = seconds > 0 ? double(bytes) / seconds / 1024.0 : 0.0;
            m_checker->SetSpeed(speed >= 0 ? speed : 0.0);
        }
    });
    auto &files = m_checker->Files();
    // Every item is cleared before the index is fetched, so no state of an earlier run shows
    // meanwhile. An unselected item keeps its old error text, because this run will not touch it.
    for (auto &f : files) {
        f->Done = false;
        f->Received = 0;
        if (f->Selected.load())
            f->SetError(QString());
    }
    QString indexError;
    // A failure here does not return early: the loop below gives its text to each selected file,
    // and none of them is requested.
    const QByteArray indexBytes = loadIndex(indexError);
    TMemIniFile index;
    index.SetBytes(indexBytes);
    int failures = 0;
    // The morphology dictionaries of the run, staged and then placed as one set before the first synonym
    // base: a reader finds the set placed before or the new one, never some of each.
    std::unique_ptr<qx::FileSetPlacement> morphology;
    // The items whose files wait in the set. They count as successful until placing fails, and
    // then they all get the error.
    std::vector<TFileToLoaderDicts *> staged;
    bool morphologyFailed = false;
    QString morphologyRefused; // why none of the set can be placed (another run places it)
    // Called at each base and once more after the loop for a run without bases. Once the set is
    // placed or given up, the pointer is null and further calls do nothing.
    const auto placeMorphology = [&] {
        if (!morphology)
            return;
        const bool stoppedNow = !Running() || m_stop.stop_requested();
        QString error;
        if (stoppedNow)
            error = qx::str::excecstopedbyuseract;
        else if (morphologyFailed)
            error = qx::str::dictsnotplacedset;
        else if (QString why; !morphology->Place(&why))
            error = fill(qx::str::dictscopyerror, m_checker->MorphyFolder) + QStringLiteral(" ") + why;
        morphology.reset(); // what was not placed goes with it
        if (error.isEmpty())
            return;
        // Only items without an error got into `staged`, so no failure is counted twice.
        for (TFileToLoaderDicts *f : staged) {
            f->SetError(error);
            if (f->Required)
                ++failures;
        }
    };
    for (auto &f : files) {
        if (!Running())
            break;
        if (!f->Selected.load())
            continue;
        if (f->Base) {
            placeMorphology();
        } else if (!morphology) {
            // The set is the run's from its first dictionary on; what a killed download left staged goes.
            const QString folder = m_checker->MorphyFolder;
            const QString name =
                qx::MorphologySetName(m_checker->Language() == 1 ? QStringLiteral("en_en") : QStringLiteral("ru_ru"));
            morphology = std::make_unique<qx::FileSetPlacement>(folder, name);
            QString why;
            bool busy = false;
            // If the lock is not obtained, the reason is kept and becomes the error of every
            // dictionary, so none is downloaded. The bases are still fetched.
            if (!morphology->Lock(&why, &busy))
                morphologyRefused = fill(qx::str::dictscopyerror, folder) + QStringLiteral(" ") +
                                    (busy ? qx::ProgramText(qx::str::set_being_placed, {folder}) : why);
            else
                for (const auto &g : files)
                    if (!g->Base)
                        qx::FileSetPlacement::RemoveStale(folder, name, g->FileName);
        }
        watch.restart();
        f->Done = false;
        f->Received = 0;
        f->Loading = true;
        QString error = indexError;
        if (error.isEmpty() && !f->Base)
            error = morphologyRefused;
        // downloadOne also succeeds without staging when the valid file in place stays; comparing
        // the sizes before and after tells the two cases apart.
        const qsizetype stagedBefore = morphology ? morphology->Size() : 0;
        if (error.isEmpty()) {
            // An exception becomes the error of this one file, and the loop goes on with the next.
            try {
                error = downloadOne(*f, index, f->Base ? nullptr : morphology.get());
            } catch (const std::exception &e) {
                error = QString::fromUtf8(e.what());
            }
        }
        // The stop aborts the transfer just before it marks the thread stopped: either tells of it.
        if (error.isEmpty() && (!Running() || m_stop.stop_requested()))
            error = qx::str::excecstopedbyuseract;
        f->SetError(error);
        if (!error.isEmpty() && f->Required)
            ++failures;
        if (!f->Base) {
            // One failed dictionary, required or not, keeps the whole set from being placed,
            // because the files are only used together.
            if (!error.isEmpty())
                morphologyFailed = true;
            else if (morphology->Size() > stagedBefore) // not when the valid file in place stays
                staged.push_back(f.get());
        }
        f->Loading = false;
        f->Done = true;
    }
    placeMorphology();
    // Only required files are counted, so a failed optional base shows in its own item and not in
    // the result. A result text that is already set is kept.
    if (failures > 0 && ResultText().isEmpty())
        SetResultText(QString(qx::str::dictsnotloaded).replace(QStringLiteral("%d"), QString::number(failures)));
    // The status hook refers to the local `watch`, so the fetcher has to go before this method
    // returns.
    m_fetcher.reset();
}
