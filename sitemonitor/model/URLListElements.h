#pragma once
// The monitored sites: per site its last values (numeric and text), the history of numeric values and
// their files: the site index "mUlList<lang>.ini", the data file "mUl/<id>.bin" and the dBase history
// table "mDb/<id>.db" (pDate C15, pValue C65, pColumn C60, rows appended, never updated in place).
//
// The history table is opened for each operation and closed after it, so a large list never holds
// thousands of descriptors. Table failures raise ED with the table engine's text; a table that exists
// but cannot be opened is never created anew.
//
// A site's value, text value and history lists are changed and read under the site's lock (Lock()):
// a scan worker writes while the window paints.
#include "SectionCounters.h"
#include "foundation/core/ElementLists.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

class TIniFile;
class TURLListElement;
class TURLListElements;

class TURLListHistoryElement : public TElementItemList {
    QX_OBJECT(TURLListHistoryElement, TElementItemList)
public:
    explicit TURLListHistoryElement(TURLListElement *site = nullptr) : FURLElement(site) {}
    TURLListElement *FURLElement;
    QString FColumnID;
    int64_t FValue = 0;
    int64_t FRecNo = 0;
    QString FDate;
};

class TURLListDataElement : public TElementItemList {
    QX_OBJECT(TURLListDataElement, TElementItemList)
public:
    explicit TURLListDataElement(TURLListElement *site = nullptr) : FURLElement(site) {}
    ~TURLListDataElement() override;
    // The current value becomes the previous one and `element` (owned from now) the current one.
    void ChangeNowElement(TURLListHistoryElement *element);

    TURLListElement *FURLElement;
    // Own copies: the history list may be emptied while the values stay.
    TURLListHistoryElement *FPrevElement = nullptr;
    TURLListHistoryElement *FNowElement = nullptr;
    QString FColumnID;
};

class TURLListStringDataElement : public TElementItemList {
    QX_OBJECT(TURLListStringDataElement, TElementItemList)
public:
    QString FColumnID;
    QString FValue;
    QString FDate;
};

class TURLListHistoryTempElement : public TElementItemList {
    QX_OBJECT(TURLListHistoryTempElement, TElementItemList)
public:
    int64_t FValue = 0;
    QString FColumnID;
};

// percent 0..100 and the element just read (null while packing); called when the percent moves, not
// for every row.
using THistoryProgress = std::function<void(int percent, TURLListHistoryElement *element)>;

class TURLListElement : public TElementItemList {
    QX_OBJECT(TURLListElement, TElementItemList)
public:
    // An empty id gets a fresh one. The history table is created when it does not exist yet (ED when
    // that or opening an existing one fails).
    TURLListElement(TURLListElements *owner, const QString &siteId);
    // Saves a modified site (a failure is written to the error list).
    ~TURLListElement() override;

    const QString &SiteID() const { return FSiteID; }
    QString URL() const;
    void SetURL(const QString &url);

    QString GetDbFileName() const;
    QString GetBinFileName() const;
    void InitializeBase();

    // Reads the address and the data file; damage ends the reading, keeping what came before.
    void LoadData();
    // Rewrites the data file of a modified site. False (the site stays modified) with the reason when
    // the index or the data file could not be written.
    [[nodiscard]] bool SaveData(QString *error = nullptr);
    void LoadSections();
    [[nodiscard]] bool SaveSections(QString *error = nullptr);

    TURLListDataElement *AddNewParamValue(const QString &columnId, const QString &date, int64_t value);
    TURLListStringDataElement *AddNewStringParamValue(const QString &columnId, const QString &date,
                                                      const QString &value);
    TURLListDataElement *AddParamData(TURLListHistoryElement *element);
    TURLListDataElement *GetParamData(const QString &columnId) const;
    TURLListStringDataElement *GetStrParamData(const QString &columnId) const;
    bool CheckForDoubleDateAnaliz(const QString &columnId, const QString &date, int columnType) const;

    // Reads the rows not marked deleted, newest first. False when stopped: the site keeps its values and
    // history as they were.
    bool LoadHistory(const THistoryProgress &progress = {});
    // Keeps one row per date and column, then loads the packed table. Stopped while packing: the table
    // and the site as they were; stopped while loading: the history is dropped (not loaded).
    void PackHistory(const THistoryProgress &progress = {});
    void StopLoadHistory() { FStopLoad.store(true); }

    void DeleteHistoryElement(const QString &columnId);
    // Deletes the table row of that column, date and value (looked for at `recNo` first); the record
    // number it had, or 0 when no row holds it. Table errors raise ED.
    int64_t DeleteHistoryItemElement(int64_t recNo, const QString &columnId, const QString &date, int64_t value);
    void DeleteStringParamElement(const QString &columnId);
    // Removes every file and the index section of the site.
    void DeleteData();
    void ClearElementMemory();

    bool CheckForSection(const QString &name) const;
    void SetNewSectionList(const QStringList &list);
    void DeleteSectionItem(const QString &name);
    void RenameSectionItem(const QString &oldName, const QString &newName);
    void IncSections();
    void DecIncList(const QStringList &list, bool decrement);
    const QStringList &Sections() const { return FSections; }

    void SetFHint(const QString &note);
    const QString &Hint() const { return FHint; }
    void SetIcon(const QByteArray &icoBytes);
    const QByteArray &Icon() const { return FIcon; }

    bool Modified() const { return FModified; }
    void SetModified(bool modified) { FModified = modified; }
    bool HistoryLoaded() const { return FHistoryLoaded; }

    // Held for every change and read of the value, text value and history lists.
    std::mutex &Lock() const { return FLock; }
    TElementsListx &HistoryList() { return *FHistoryList; }
    TElementsListx &DataList() { return *FDataList; }
    TElementsListx &StringDataList() { return FStringDataList; }

private:
    TURLListElements *owner() const;
    // The history table's name, without making its folder.
    QString dbFileName() const;
    TURLListDataElement *paramDataLocked(const QString &columnId) const;
    TURLListDataElement *addParamDataLocked(TURLListHistoryElement *element);
    // The values of `list` take `element` (rows come newest first): a column's first row is its
    // current value, the second its previous one.
    TURLListDataElement *addParamDataTo(TElementsListx &list, TURLListHistoryElement *element);
    static TURLListDataElement *findParamData(const TElementsListx &list, const QString &columnId);
    void clearValuesLocked();
    // Opens the history table for one operation (creating it only when the file does not exist).
    void openTable(class TDBF &table) const;

    QString FSiteID;
    // Held by pointer: a history pass builds new lists aside and swaps them in whole.
    std::unique_ptr<TElementsListx> FHistoryList = std::make_unique<TElementsListx>();
    std::unique_ptr<TElementsListx> FDataList = std::make_unique<TElementsListx>();
    TElementsListx FStringDataList;
    bool FHistoryLoaded = false;
    std::atomic<bool> FStopLoad{false};
    QByteArray FIcon;
    bool FModified = false;
    QStringList FSections;
    bool FSectionsModified = false;
    QString FHint;
    mutable std::mutex FLock;
};

class TURLListElements : public TElementsListx {
    QX_OBJECT(TURLListElements, TElementsListx)
public:
    // `folder` with its trailing '/'; `langSuffix` "" (Russian) or "_en".
    TURLListElements(const QString &folder, const QString &langSuffix, qx::SiteSectionCounters *sections);
    ~TURLListElements() override;

    const QString &Folder() const { return FFolder; }
    // The index is shared by the window and the scan threads: a use from anywhere holds LockIndex().
    TIniFile &IndexFile() { return *FIndexFile; }
    std::unique_lock<std::recursive_mutex> LockIndex() const { return std::unique_lock(FIndexLock); }
    qx::SiteSectionCounters *SectionsCounters() const { return FSections; }

    TURLListElement *AddURL(const QString &url, const QString &siteId, bool reindex);
    // A new site, its history table made first: nullptr with the file and the cause in `error` when
    // the table cannot be written, the list then as it was.
    TURLListElement *AddNewURL(const QString &url, QString *error);
    // Adds many sites in one pass: each new site's files are written, the index once at the end. A
    // host already listed or given twice (letter case aside) is left out and named in `skipped`. The
    // new sites in `added`, in order; false with the reason when a file could not be written (the
    // sites added before it stay, and the index names them).
    bool AddURLs(const QStringList &hosts, QList<TURLListElement *> *added, QStringList *skipped,
                 QString *error = nullptr);
    TURLListElement *GetURL(int32_t index) const;
    TURLListElement *GetURL_2(const QString &url, int32_t exceptIndex) const;
    // The site's files go, then the index is written: false with the reason when it could not be
    // (the site is gone from the list all the same).
    bool DeleteURL(int32_t index, QString *error = nullptr);
    // DeleteURL of every site of `sites` (sites of this list), the index written once.
    bool DeleteURLs(const QList<TURLListElement *> &sites, QString *error = nullptr);
    // Removes a column's history from every site (flags: 1 numbers, 2 texts); the sites whose data
    // file could not be written again, one line each ("site: reason").
    QStringList DeleteHistory(const QString &columnId, int flags);
    void DeleteSection(const QString &name);
    void RenameSection(const QString &oldName, const QString &newName);
    // Writes the site index file; false with the reason when it could not be written.
    [[nodiscard]] bool SaveIndex(QString *error = nullptr);

    // While set, a site's SaveData leaves the index file to the one write at its end (AddURLs).
    bool IndexWriteDeferred() const { return FDeferIndexWrite; }

private:
    QString FFolder;
    std::unique_ptr<TIniFile> FIndexFile;
    bool FDeferIndexWrite = false;
    mutable std::recursive_mutex FIndexLock;
    qx::SiteSectionCounters *FSections;
};
