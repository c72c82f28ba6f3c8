#include "SiteMapFTPActioner.h"

#include "SiteMapItemNew.h"
#include "SiteMapItemsNew.h"
#include "SiteMapNewScaner.h"
#include "SiteMapPublishedSet.h"
#include "SitemapStrings.h"

#include "web/ftp/FtpClient.h"

#include "foundation/core/FileSetPlacement.h"
#include "foundation/locale/CommonStrings.h"
#include "foundation/sitelist/SiteListFiles.h"

#include <QDir>
#include <QFileInfo>
#include <stdexcept>

TSiteMapFTPActioner::TSiteMapFTPActioner(TSiteMapFTPInfo *account, const QStringList *files) : Account(account)
{
    if (files)
        m_files = *files;
}

TSiteMapFTPActioner::~TSiteMapFTPActioner() = default;

bool TSiteMapFTPActioner::StartedByChain() const { return Account->StartedByChain; }

void TSiteMapFTPActioner::Stop(bool normal)
{
    (void)normal;
    // The run's result first: the aborted transfer's error, which the job may record at once, must not
    // be cleared by the stop afterwards.
    TThreadObject::Stop(true);
    try {
        Account->Abort();
    } catch (...) {
    }
}

namespace {

// Whether an upload list ("local<<||>>remote" lines) names a file in `folder`.
bool listsFileIn(const QStringList &lines, const QString &folder)
{
    const QString dir = QDir::cleanPath(folder);
    for (const QString &line : lines) {
        const QString local = line.section(QStringLiteral("<<||>>"), 0, 0).trimmed();
        if (QDir::cleanPath(QFileInfo(local).absolutePath()) == dir)
            return true;
    }
    return false;
}

} // namespace

int64_t TSiteMapFTPActioner::GetFilesForUpload()
{
    TSiteMapItemNew *site = Account->Site;
    int64_t total = 0;
    site->SetStatusText(qx::str::sm_ftp_list);
    Account->Files.Clear();
    // The site's set is held from its listing to the last byte sent: a generation that starts meanwhile
    // is refused before it writes anything, so what goes up is one set, never parts of two. Then a set a
    // killed generation left half placed is put right first; one that stays marked (being placed now, or
    // it could not be put back) is not uploaded.
    const QString folder = site->Generator.GetRealPath();
    const bool ofTheSet = !m_files || listsFileIn(*m_files, folder);
    QString why;
    if (ofTheSet && qx::IsSiteAddressName(site->URL) && QDir(folder).exists()) {
        m_hold = std::make_unique<qx::FileSetPlacement>(folder, qx::SiteMapSetName(site->URL));
        bool busy = false;
        // A folder where the lock cannot be made at all is one no generation can place a set in either.
        if (!m_hold->Lock(&why, &busy) && busy)
            throw std::runtime_error(
                qx::SmFormat(qx::str::sm_ftp_set_not_whole, {folder, qx::ProgramText(qx::str::set_being_placed, {folder})})
                    .toStdString());
    }
    if (!qx::RecoverSiteMapSet(folder, site->URL, &why) && ofTheSet)
        throw std::runtime_error(qx::SmFormat(qx::str::sm_ftp_set_not_whole, {folder, why}).toStdString());
    if (m_files) {
        total = Account->Files.AddFiles(*m_files);
    } else {
        const TSiteMapGenerateFileObj &g = site->Generator;
        const QDir dir(folder);
        const QString pattern = g.Gzip ? QStringLiteral("*.gz") : QLatin1Char('*') + g.GetCurrentExt();
        const QString prefix = site->URL + QLatin1Char('_');
        // The parts go up first and the index last: an upload that fails on the way leaves the index
        // the server had, never a new one naming parts that did not arrive.
        QList<QFileInfo> indexes;
        const auto add = [&](const QFileInfo &fi, bool isIndex) {
            const QString remote = Account->GetReplacedFileName(fi.fileName(), isIndex);
            site->SetStatusText(qx::SmFormat(qx::str::sm_ftp_list_file, {remote}));
            Account->Files.Add(fi.absoluteFilePath(), remote, fi.size());
            total += fi.size();
        };
        for (const QFileInfo &fi : dir.entryInfoList({pattern}, QDir::Files | QDir::Hidden | QDir::System, QDir::Name)) {
            if (!Running())
                break;
            if (!fi.fileName().startsWith(prefix))
                continue;
            if (fi.fileName().contains(QLatin1String("_sitemap-index")))
                indexes << fi;
            else
                add(fi, false);
        }
        for (const QFileInfo &fi : std::as_const(indexes))
            add(fi, true);
    }
    Account->TotalSize = total;
    Account->FileCount = Account->Files.Count();
    if (Running() && Account->Files.Count() == 0)
        throw std::runtime_error(qx::str::sm_ftp_no_files.Text().toStdString());
    return total;
}

void TSiteMapFTPActioner::DoActionDataList()
{
    TSiteMapItemNew *site = Account->Site;
    struct Restore {
        TSiteMapFTPActioner *self;
        ~Restore()
        {
            self->Account->RestoreURLParams();
            self->Account->Files.Clear();
            self->m_files.reset();
            self->m_hold.reset();
        }
    };
    try {
        Restore restore{this};
        if (!Running())
            return;
        if (const QString problem = Account->LoginProblem(); !problem.isEmpty())
            throw std::runtime_error(qx::SmFormat(qx::str::sm_ftp_login_unreadable, {site->URL, problem}).toStdString());
        (void)GetFilesForUpload();
        if (!Running())
            return;
        site->SetStatusText(qx::str::sm_ftp_connect);
        Account->Connect();
        struct Disconnect {
            TSiteMapFTPInfo *a;
            ~Disconnect()
            {
                a->Site->SetStatusText(qx::str::sm_ftp_disconnect);
                a->Disconnect();
                a->Site->SetStatusText(qx::str::sm_ftp_all_done);
            }
        } disconnect{Account};
        if (!Running())
            return;
        site->SetStatusText(qx::str::sm_ftp_upload_prepare);
        Account->DoneSize = 0;
        for (int i = 0; i < Account->Files.Count() && Running(); ++i) {
            const TFTPObjectItemFile &f = Account->Files.Item(i);
            Account->CurrentLocalFile = f.LocalPath;
            Account->CurrentRemoteName = f.RemoteName;
            Account->CurrentFileSize = f.Size;
            Account->CurrentFileSent = 0;
            Account->CurrentFileNumber = i + 1;
            Account->UploadFile(f.LocalPath, f.RemoteName);
            Account->DoneSize += f.Size;
        }
    } catch (const std::exception &e) {
        Account->AddCriticalScanError(QString::fromUtf8(e.what()));
        throw;
    }
}

void TSiteMapFTPActioner::PrepereToAction()
{
    TSiteMapItemNew *site = Account->Site;
    Account->Busy = true;
    TSiteMapItemsNew *list = site->List();
    const bool crawling = site->Scanner() && site->Scanner()->Scanning();
    if (list && !crawling && !site->Generator.Busy) {
        if (++list->RunningCount == 1 && list->OnBeginAction)
            list->OnBeginAction();
    }
    Account->RememberURLParams();
    site->Stats.LinksFound = 1;
    site->Stats.LinksProcessed = 0;
    site->SetStatusText(qx::str::sm_ftp_prepare);
    if (list)
        list->JobEvent(qx::TSiteMapJobKind::Upload, site, true);
}

void TSiteMapFTPActioner::FinishedAction()
{
    TSiteMapItemNew *site = Account->Site;
    const QString error = ResultText();
    if (!error.isEmpty())
        site->SetStatusText(qx::SmFormat(qx::str::sm_ftp_error, {error}));
    Account->Busy = false;
    TSiteMapItemsNew *list = site->List();
    const bool crawling = site->Scanner() && site->Scanner()->Scanning();
    if (!crawling && !site->Generator.Busy) {
        if (list && list->RunningCount.load() > 0)
            --list->RunningCount;
        if (error.isEmpty())
            site->SetStatusText(QString());
    }
    if (list) {
        list->JobEvent(qx::TSiteMapJobKind::Upload, site, false, error);
        list->DoRunCompliteAction(this);
        if (list->RunningCount.load() <= 0 && list->OnEndAction)
            list->OnEndAction();
    }
}
