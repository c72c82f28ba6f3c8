/*
 * Keeps the settings of what follows a finished sitemap job, plays or opens what they name, and
 * decides which steps come next. The settings live in one section of the project list's file and
 * are read and written under that list's lock. The decision takes plain facts and returns a plan
 * without side effects, so the caller carries it out. The last functions name and maintain the
 * lists of recent entries.
 */
#include "SiteMapNewCompleteAction.h"

#include "SiteMapItemsNew.h"
#include "SitemapStrings.h"

#include <QFileInfo>

TSiteMapNewCompleteAction::TSiteMapNewCompleteAction(TSiteMapItemsNew *list) : List(list) { LoadParams(); }

void TSiteMapNewCompleteAction::LoadParams()
{
    if (!List)
        return;
    auto lock = List->LockIni();
    const TMemIniFile &ini = List->ListFile();
    const QString &s = SectionName;
    // Each read passes the present value as its default, so a key absent from the file leaves the
    // field as it was; in the constructor that is the default of the declaration.
    BeepKind = ini.ReadInteger(s, "MassageBeepIdent", BeepKind);
    MediaFileWav = ini.ReadString(s, "MediaFileWav", MediaFileWav);
    FileName = ini.ReadString(s, "FileName", FileName);
    OpenFileType = ini.ReadInteger(s, "OpenFileType", OpenFileType);
    DirName = ini.ReadString(s, "DirName", DirName);
    OpenDirType = ini.ReadInteger(s, "OpenDirType", OpenDirType);
    CreateSiteMapFiles = ini.ReadBool(s, "CreateSiteMapFiles", CreateSiteMapFiles);
    UploadFilesToServer = ini.ReadBool(s, "UploadFilesToServer", UploadFilesToServer);
    PlaySound = ini.ReadBool(s, "PlaySound", PlaySound);
    PowerOffSystem = ini.ReadBool(s, "PowerOffSystem", PowerOffSystem);
    SoundFile = ini.ReadString(s, "SoundFile", SoundFile);
}

bool TSiteMapNewCompleteAction::SaveParams(QString *error)
{
    if (!List)
        return false;
    {
        // The lock covers the writes and is released with this block, before FlushIni is called.
        auto lock = List->LockIni();
        TMemIniFile &ini = List->ListFile();
        const QString &s = SectionName;
        ini.WriteInteger(s, "MassageBeepIdent", BeepKind);
        ini.WriteString(s, "MediaFileWav", MediaFileWav);
        ini.WriteString(s, "FileName", FileName);
        ini.WriteInteger(s, "OpenFileType", OpenFileType);
        ini.WriteString(s, "DirName", DirName);
        ini.WriteInteger(s, "OpenDirType", OpenDirType);
        ini.WriteBool(s, "CreateSiteMapFiles", CreateSiteMapFiles);
        ini.WriteBool(s, "UploadFilesToServer", UploadFilesToServer);
        ini.WriteBool(s, "PlaySound", PlaySound);
        ini.WriteBool(s, "PowerOffSystem", PowerOffSystem);
        ini.WriteString(s, "SoundFile", SoundFile);
    }
    return List->FlushIni(error);
}

void TSiteMapNewCompleteAction::DoPlaySound(std::function<void()> finished)
{
    if (BeepKind < 0) {
        DoPlaySound(MediaFileWav, std::move(finished));
        return;
    }
    // The beep is not waited for: `finished` is called right after it, and also when there is no
    // desktop to beep, so a caller that continues from it is not left hanging.
    if (TSiteMapDesktop *d = List ? List->Desktop() : nullptr)
        d->Beep(BeepKind);
    if (finished)
        finished();
}

void TSiteMapNewCompleteAction::DoPlaySound(const QString &file, std::function<void()> finished)
{
    TSiteMapDesktop *d = List ? List->Desktop() : nullptr;
    // On this path the desktop takes over `finished`; on the other it is called below. It must not
    // be called in both, or the step after the sound would run twice.
    if (d && !file.isEmpty() && QFileInfo(file).isFile()) {
        d->PlaySoundFile(file, std::move(finished));
        return;
    }
    if (finished)
        finished();
}

void TSiteMapNewCompleteAction::DoOpenFileDirectory(const QString &path, int32_t showMode)
{
    TSiteMapDesktop *d = List ? List->Desktop() : nullptr;
    if (d && !path.isEmpty() && QFileInfo::exists(path))
        d->OpenPath(path, showMode);
}

namespace qx {

// Builds the plan as if the job had succeeded and looks at Failed last, because the halted notice
// depends on what would have followed. A combination not named in the switch gives an empty plan.
TCompletionPlan DecideCompletion(const TCompletionFacts &f)
{
    using K = TSiteMapJobKind;
    TCompletionPlan p;
    switch (f.Code) {
    case 0:
        p.EndSessionFirst = f.AllIdle;
        p.QueueNext = true;
        break;
    case 1:
    case 2:
    case 3:
        if (f.Kind == K::Crawl && f.AllIdle) {
            p.QueueNext = true;
            p.Then = f.Code == 1 ? TCompletionPlan::Sound
                                 : (f.Code == 2 ? TCompletionPlan::OpenFile : TCompletionPlan::OpenFolder);
            p.EndSessionAfter = true;
        }
        break;
    case 4:
        // The code is met twice for one site: the end of the crawl starts the generation, and the
        // end of that generation, now a SiteRun, moves on to the queue.
        if (f.Kind == K::Crawl) {
            p.StartJob = TCompletionPlan::Generate;
        } else if (f.Kind == K::SiteRun || f.Kind == K::Upload) {
            p.QueueNext = true;
            p.EndSessionIfIdle = true;
        }
        break;
    case 5:
    case 6:
    case 7:
    case 8:
        if (f.Kind == K::Crawl && f.AllIdle) {
            p.QueueNext = true;
            p.PowerCode = f.Code; // the session log stays for the next start
        }
        break;
    case 9:
        // The order of the branches is the rule. A manual run stops here even with upload switched
        // on. In the chain a crawl leads to Generate, the end of that to Upload when the FTP
        // account is in use, and the end of the upload falls through to the AllIdle branch, as
        // Upload is not among the kinds that start one.
        if ((f.Kind == K::SiteRun || f.Kind == K::Upload) && f.Manual) {
            p.EndSessionIfIdle = true;
        } else if (f.Kind == K::Crawl && f.GenerateAfterCrawl) {
            p.StartJob = TCompletionPlan::Generate;
        } else if (f.UploadAfterGeneration && (f.Kind == K::Crawl || f.Kind == K::SiteRun) && f.FtpInUse) {
            p.StartJob = TCompletionPlan::Upload;
        } else if (f.AllIdle) {
            p.QueueNext = true;
            p.Then = f.PlaySoundAtEnd ? TCompletionPlan::ChainEnd : TCompletionPlan::Nothing;
            if (f.PowerOffAtEnd)
                p.PowerCode = 9;
            else
                p.EndSessionAfter = true;
        }
        break;
    default:
        break;
    }
    if (f.Failed) {
        // Nothing runs on a sitemap that was not made (the session log stays for the next start).
        TCompletionPlan halted;
        // Halted is set only if something was really dropped. A failed crawl with code 1 and all
        // sites idle loses its sound, so it is true; a failed job with code 0 and no queue shown
        // loses nothing, so it is false.
        halted.Halted = p.StartJob != TCompletionPlan::None || (p.QueueNext && f.QueueShown) ||
                        p.Then != TCompletionPlan::Nothing || p.PowerCode != 0;
        return halted;
    }
    return p;
}

} // namespace qx

namespace qx {

QString CompletionHistoryFile(const QString &listFolder, int code)
{
    switch (code) {
    case 1: return listFolder + QStringLiteral("vexlorscan_compl_act_m.inc");
    case 2:
    case 3: return listFolder + QStringLiteral("vexlorscan_compl_act_rfd%1.inc").arg(code);
    case 9: return listFolder + QStringLiteral("vexlorscan_compl_act_am.inc");
    default: return QString();
    }
}

void PushCompletionHistory(QStringList &items, const QString &text, int max)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return;
    // Removing before prepending keeps entries unique: b pushed on a, b, c gives b, a, c. Pushing
    // d on that with a maximum of 3 then drops c. The comparison is case-sensitive.
    items.removeAll(t);
    items.prepend(t);
    while (items.size() > max)
        items.removeLast();
}

} // namespace qx
