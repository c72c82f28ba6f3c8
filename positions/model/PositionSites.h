#pragma once
// The sites of the position monitor with their queries, per-column region settings, latest values and
// engine checks. Sites are listed in `mUlList<lang>.ini`; each has its data file `mUl/<id>.bin`, its
// history table `mDb/<id>.db` (dBase III) and, per query, a chart-look file `mUl/<MD5(host+query)>.qur`.
//
// Every change of a site (values, regions, result-page URL, modified flag) and its save run under the
// site's lock, so scan workers and the window can share one site object.
#include "PositionColumns.h"

#include "foundation/core/ElementLists.h"
#include "foundation/formats/Dbf.h"

#include <QByteArray>
#include <QStringList>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class TMemIniFile;
class TPositionMonitorSections;
class TPositionURLListElement;
class TPositionURLListElements;

// One engine check.
class TPositionURLListHistoryElement : public TElementItemList {
    QX_OBJECT(TPositionURLListHistoryElement, TElementItemList)
public:
    QString Text; // host
    TPositionURLListElement *Site = nullptr;
    QString ColumnId;
    int64_t Position = 0;
    int64_t Page = 0;
    int64_t RecNo = 0;
    int64_t CountAll = -1;
    QString Date;
    QString RegionName;
    QString Query;
    QString RegionCode;
};

// The latest value of one column for a site (engine columns: for one query).
class TPositionURLListDataElement : public TElementItemList {
    QX_OBJECT(TPositionURLListDataElement, TElementItemList)
public:
    enum Kind : uint8_t { kNumber = 0, kText = 1, kEngine = 2 };
    QString Text;
    TPositionURLListElement *Site = nullptr;
    TPositionURLListHistoryElement *Previous = nullptr;
    TPositionURLListHistoryElement *Current = nullptr;
    QString ColumnId;
    uint8_t DataKind = kEngine;
    int64_t IntValue = 0;
    QString StringValue;
    QString Date;
    QString Query;
    void ChangeNowElement(TPositionURLListHistoryElement *check);
};

class TPositionQueryRegionElement : public TElementItemList {
    QX_OBJECT(TPositionQueryRegionElement, TElementItemList)
public:
    QString Text; // region name
    QString ColumnId;
    QString RegionCode;
    QString LastUrl;
    int32_t Depth = 30;
};

namespace qx {
// A chart line's look for one query in one engine column.
struct PositionGraphLine {
    TColor lineColor = 255;
    TColor textColor = 0;
    int32_t width = 1;
    bool checked = true;
    bool visible = true;
    bool showPointTexts = true;
};
} // namespace qx

class TPositionQueryElement : public TElementItemList {
    QX_OBJECT(TPositionQueryElement, TElementItemList)
public:
    explicit TPositionQueryElement(TPositionURLListElement *site) : Site(site) {}
    QString Text;
    TElementsListx Regions; // of TPositionQueryRegionElement
    TPositionURLListElement *Site;

    TPositionQueryRegionElement *AddRegion(const QString &columnId, const QString &regionName, int32_t depth,
                                           const QString &regionCode);
    void SetNewRegionData(const QString &columnId, const QString &regionName, int32_t depth, const QString &regionCode);
    TPositionQueryRegionElement *GetQueryData(const QString &columnId) const;
    TPositionQueryRegionElement *RegionAt(int32_t i) const
    {
        return static_cast<TPositionQueryRegionElement *>(Regions.GetItem(i));
    }
    QString GetEncodeQueryName() const;
    QString GetEncodeQueryNameXML() const;
    QString GetFileNamed() const;
    void DeleteGraphFile() const;
    void ReadGraphData(const QString &columnId, qx::PositionGraphLine &line) const;
    // False with the reason when the file could not be written.
    bool WriteGraphData(const QString &columnId, const qx::PositionGraphLine &line, QString *error = nullptr) const;
    void DeleteParamData(const QString &columnId);
    TPositionURLListElement *GetURL() const { return Site; }
};

class TPositionURLListElement : public TElementItemList {
    QX_OBJECT(TPositionURLListElement, TElementItemList)
public:
    // worker, percent 0..100, the check just loaded (none while packing); called when the percent moves,
    // not for every row.
    using Progress = std::function<void(QObject *worker, int percent, TPositionURLListHistoryElement *check)>;

    TPositionURLListElement(TPositionURLListElements *owner, const QString &host, const QString &id);
    ~TPositionURLListElement() override; // saves, closes the table

    QString Text; // host as entered
    TDBF Table;
    bool HistoryLoaded = false;
    QList<TPositionURLListHistoryElement *> History; // newest first after loading
    std::vector<std::unique_ptr<TPositionURLListDataElement>> Datas;
    std::vector<std::unique_ptr<TPositionQueryElement>> Queries;
    QByteArray Icon; // .ico bytes
    std::atomic<bool> StopRequest{false};
    bool Modified = false;
    QStringList Sections;
    bool SectionsModified = false;

    std::recursive_mutex &Lock() { return m_lock; }
    TPositionURLListElements *Sites() const;
    const QString &SiteId() const { return ID; }
    QString GetDbFileName() const;
    QString GetSiteFileName() const;
    // Makes the site's history table when it is missing; ED when it cannot be written.
    void InitializeBase();
    // The same without throwing: false with the file and the system's cause in `error`.
    [[nodiscard]] bool CreateBase(QString *error);
    void CloseDb();

    TPositionQueryElement *AddNewQuery(const QString &text);
    // Adds each text the site does not have yet (a repeat once), in order; the queries added.
    std::vector<TPositionQueryElement *> AddNewQueries(const QStringList &texts);
    TPositionQueryElement *GetQuery(const QString &text) const;
    void DeleteQuery(int32_t index);
    // The queries at these indexes (any order) with their data, history and table rows, in one pass.
    void DeleteQueries(const QList<int32_t> &indexes);
    void DeleteHistoryElement(const QString &columnId);
    void AddIntData(const QString &columnId, const QString &date, int64_t value);
    void AddStringData(const QString &columnId, const QString &value, const QString &date);
    TPositionURLListDataElement *AddNewEngineData(const QString &columnId, const QString &query,
                                                  TPositionQueryRegionElement *setting, int64_t position,
                                                  int64_t page, int64_t countAll, const QString &date);
    void AddParamData(TPositionURLListHistoryElement *check);
    TPositionURLListDataElement *GetData(const QString &columnId, std::initializer_list<uint8_t> kinds,
                                         const QString &query) const;
    bool CheckForDoubleAnaliz(const TPositionColumnListElement *column, const QString &date, const QString &query);
    // Marks the site modified under its lock.
    void SetModified();

    void LoadData();
    // Whole or not at all: false with the error when the site file or its list entry did not reach the
    // disk; the site stays modified then, so the next save tries again. `answering`: a user's command
    // over tens of thousands of queries in the GUI thread, whose windows go on answering while the file
    // is written (qx::AnswerWhile).
    [[nodiscard]] bool SaveData(QString *error = nullptr, bool answering = false);
    // Reads the site's section names and counts the site in each of them.
    void LoadSections();
    // False when the list file could not be written; the sections stay modified then.
    [[nodiscard]] bool SaveSections(QString *why = nullptr);
    // Replaces the section names, moving the counters, and saves them.
    void SetNewSectionList(const QStringList &sections);
    // Reads the rows not marked deleted, newest first. False when stopped: the site keeps its values and
    // history as they were.
    bool LoadHistory(const Progress &progress, QObject *worker);
    // Keeps one row per day and series, then loads the packed table. Stopped while packing: the table
    // and the site as they were; stopped while loading: the history is dropped (not loaded).
    void PackHistory(const Progress &progress, QObject *worker);
    void StopLoadHistory() { StopRequest = true; }
    void ClearElementMemory();
    void ClearEngineMemory();
    void ClearQueryDatas();
    // Deletes the table row that holds `check` (looked for at `recNo`, 1-based, first) and packs the
    // table. The record number it had, or 0 with the reason when no row holds it or the table refused
    // (read-only, locked by another opener).
    [[nodiscard]] int64_t DeleteHistoryItemElement(int64_t recNo, const TPositionURLListHistoryElement &check,
                                                   QString *error = nullptr);
    // DeleteURL's part: graph files, memory, table, site file, ini section.
    void DeleteData();

    // What `qValue` holds for a query: its first 249 characters as the field keeps them (250 bytes of
    // UTF-8, cut at a character boundary).
    static QString StoredQuery(const QString &query);

private:
    TPositionURLListDataElement *columnData(const QString &columnId, uint8_t kind);
    TPositionQueryElement *appendQuery(const QString &text);
    using Checks = std::vector<std::unique_ptr<TPositionURLListHistoryElement>>;
    using DataList = std::vector<std::unique_ptr<TPositionURLListDataElement>>;
    TPositionURLListHistoryElement *newCheck();
    TPositionURLListHistoryElement *newCheck(Checks &checks);
    // The engine values of `datas` take `check` (rows come newest first).
    void addEngineData(DataList &datas, TPositionURLListHistoryElement *check) const;
    void readSiteFile();
    // The site file's contents; under the lock.
    QByteArray siteFileBytes() const;
    // Writes the newest contents taken by SaveData unless a write of `generation` or later is done.
    bool writeSiteFile(uint64_t generation, QString *error);
    void markRowsDeleted(const std::function<bool()> &match);
    bool queryMatches(const QString &stored, const QString &query) const;
    void freeChecks();

    std::recursive_mutex m_lock;
    std::mutex m_fileLock;                // one writer of the site file at a time; taken before the next
    std::mutex m_unwrittenLock;           // guards the two below, never held while taking another lock
    QByteArray m_unwritten;               // the newest contents taken for the file
    uint64_t m_generation = 0;            // contents taken so far
    uint64_t m_writtenGeneration = 0;     // under m_fileLock: the newest contents on disk
    std::vector<std::unique_ptr<TPositionURLListHistoryElement>> m_checks; // every check the site holds
};

class TPositionURLListElements : public TElementsListx {
    QX_OBJECT(TPositionURLListElements, TElementsListx)
public:
    // `sections` (may be none) counts the sites of each section; it outlives the list.
    TPositionURLListElements(const QString &folder, const QString &langSuffix,
                             TPositionMonitorSections *sections = nullptr);
    ~TPositionURLListElements() override;
    TPositionMonitorSections *SectionList() const { return m_sections; }

    const QString &Folder() const { return m_folder; }
    TMemIniFile &Ini() { return *m_ini; }
    std::recursive_mutex &IniLock() { return m_iniLock; }
    [[nodiscard]] bool FlushIni(QString *why = nullptr);

    // A site of the list: a listed one by its id, or a new one (empty id) with its history table made
    // first. Nothing is added (nullptr) for an id that cannot name a file, or (with `error`: the file
    // and the cause) for a new site whose table cannot be written.
    TPositionURLListElement *AddURL(const QString &host, const QString &id, bool renumber, QString *error = nullptr);
    TPositionURLListElement *GetURL(int32_t index) const;
    TPositionURLListElement *GetURL(const QString &host, int32_t excludedIndex) const;
    void DeleteURL(int32_t index);
    void DeleteSection(const QString &name);
    void RenameSection(const QString &oldName, const QString &newName);
    bool CheckForSection(const QString &name) const;
    // Drops the column's values and checks at every site and saves each; a site whose save fails does
    // not stop the others. The errors of those that failed, one per site.
    QStringList DeleteHistory(const QString &columnId);
    // Every site of the ini file, each with its data and sections.
    void LoadList();

private:
    QString m_folder;
    std::unique_ptr<TMemIniFile> m_ini;
    std::recursive_mutex m_iniLock;
    TPositionMonitorSections *m_sections;
};
