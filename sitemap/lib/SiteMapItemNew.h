#pragma once
// A site project of the sitemap service: its host, sections, scan parameters, statistics and resume
// point, note and icon, FTP account and generation settings, and its link database. Its entries live
// in the list's mUlList.ini (section = Id), the rest in mUl/<Id>.bin (typed values) and mDb/<Id>.db.
// A project is destroyed in the GUI thread: it waits for its scan, generation and upload to end,
// serving their GUI-thread steps meanwhile.
#include "LinkDatabase.h"
#include "SiteMapBlocks.h"
#include "SiteMapItemNewParams.h"
#include "SiteMapNewStaticInfo.h"

#include "foundation/core/ElementLists.h"

#include <QByteArray>
#include <QStringList>
#include <atomic>
#include <memory>
#include <mutex>

class TSiteMapItemsNew;
class TSiteMapNewScaner;

class TSiteMapItemNew : public TElementItemList {
    QX_OBJECT(TSiteMapItemNew, TElementItemList)
public:
    // No id: a new identifier (the MD5 of a new date identifier).
    TSiteMapItemNew(TSiteMapItemsNew *list, const QString &id = QString());
    ~TSiteMapItemNew() override;

    static QStringList DefaultMimeTypes();

    TSiteMapItemsNew *List() const { return m_list; }
    const QString &Id() const { return ID; }

    QString URL;
    QString Note;
    QByteArray Favicon; // icon-file bytes, empty when none
    std::atomic<bool> Modified{true};
    QStringList Sections;
    QStringList MimeTypes;
    QStringList IgnoredPrefixes;
    bool SectionsModified = false;
    bool Collapsed = false;

    TSiteMapItemNewParams Params;
    TSiteMapNewStaticInfo Stats;
    TSiteMapFTPInfo FTPInfo{this};
    TSiteMapGenerateFileObj Generator{this};
    TSiteMapNewScaner *Scanner() const { return m_scanner.get(); }
    qx::LinkDatabase &Database() { return m_database; }

    QString StatusText() const;
    void SetStatusText(const QString &text);
    QStringList CriticalErrors() const;
    void AddCriticalError(const QString &text);
    // A job's critical error: recorded, the planned completion action dropped when the options say so,
    // and written to the session log when it is kept.
    void ReportCriticalError(const QString &text);
    void ClearCriticalErrors();

    // Files --------------------------------------------------------------------------------------------
    QString BinFileName() const;
    // mDb/<Id>.db; makes mDb/ when missing.
    QString GetDbFileName() const;
    // Reads the ini entries and the binary file. False (with the file and the reason in `error`) when
    // the binary file is there but cannot be read; the project then keeps its defaults and must not
    // be saved over the file.
    [[nodiscard]] bool LoadData(QString *error = nullptr);
    // Writes URL and sections to the ini and the binary file atomically, when Modified. False (with
    // the reason) when a write failed: Modified then stays on and the old files stay.
    [[nodiscard]] bool SaveData(QString *error = nullptr);
    // Only the binary file (the counters and the crawl's place, what a running crawl changes), whatever
    // Modified says; false with the reason when the write failed.
    [[nodiscard]] bool SaveBinary(QString *error = nullptr);
    void LoadParams();
    // Writes the parameters to the list file; false with the system's reason when it could not.
    [[nodiscard]] bool SaveParams(QString *error = nullptr);
    void LoadSections();
    void SaveSections();
    void SetNewSectionList(const QStringList &names);
    // One more site in each listed section's count.
    void IncSections();
    bool CheckForSection(const QString &name) const { return Sections.contains(name); }
    void DeleteSectionItem(const QString &name);
    void RenameSectionItem(const QString &oldName, const QString &newName);
    void SetFCollapseInfo(bool value);

    // The binary file's contents (written whole; read up to the first bad marker or the end).
    // `ok` false: a secret of the FTP block could not be protected (the bytes then lack it).
    QByteArray WriteBinary(bool *ok = nullptr, QString *why = nullptr) const;
    // False when the bytes end inside a record or block (the file was cut short).
    bool ReadBinary(const QByteArray &bytes);

    // Link database ------------------------------------------------------------------------------------
    void InitDB();
    void CloseDb() { m_database.Close(); }
    void AssignDBChanged() { m_database.Commit(); }

    // Jobs ---------------------------------------------------------------------------------------------
    bool FInProcess() const;
    // Stops the scan; with `wait`, serves the GUI-thread queue until nothing of the project runs.
    void AbortAll(bool wait);
    // Forgets the project's files: database (with its -wal/-shm), binary file, ini section.
    void DeleteData();

    QString GetHTMLData(bool active) const;
    QString GetStatusActionText() const;

private:
    TSiteMapItemsNew *m_list;
    qx::LinkDatabase m_database;
    std::unique_ptr<TSiteMapNewScaner> m_scanner;
    mutable std::mutex m_textLock;
    QString m_statusText;
    QStringList m_criticalErrors;
};
