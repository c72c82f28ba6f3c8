#pragma once
// The parameter cache: values the program fetched from the web (engine counts, catalogue presence,
// whois and geo texts, script results), kept so that the same value of the same site is not fetched
// again while it is fresh. One instance for the whole process, shared by every thread.
//
// Two levels, chosen per call: short values are rows in memory and records of iData.db (dBase);
// long texts are one file <HASH>.inc each, listed in sIndex.ini. Options (one per kind of value, with
// keep-days and a use flag) live in index.ini, user options' captions in index2.ini. The load at
// start-up, on its own thread, drops what is older than its option's keep-days; records it marks
// deleted are packed away when the cache ends.
//
// Dates are written "dd.MM.yyyy" and read in that form or as ISO "yyyy-MM-dd"; a date in neither form
// leaves its record untouched. "Today" can be injected (tests run over several days).
#include "CashOptItem.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class TDBF;
class TMemIniFile;
class TCashLoader;
class TVariableListClass;
class TGlobalErrorsLogList;

// One table-level row.
struct TCashDataItem {
    QString Identifier; // lower case
    QString Md5Data;
    QString Value;
    QString DateData;
};

class TCashClass {
public:
    using TodayFunction = std::function<QDate()>;

    // `folder` is the cache folder (projects/cash/ of the data root); it must exist, else
    // std::runtime_error(FatalPathMessage()). `today` defaults to the clock.
    explicit TCashClass(const QString &folder, TodayFunction today = {});
    // Stops and waits for the loader, packs the table when the load marked records, closes it.
    ~TCashClass();
    TCashClass(const TCashClass &) = delete;
    TCashClass &operator=(const TCashClass &) = delete;

    // The program-wide cache (none until the start-up code sets it).
    static TCashClass *Instance();
    static void SetInstance(TCashClass *cache);
    static QString DefaultFolder(); // projects/cash/ of the data root
    // "Fatal error! Project path not corrected!" in the program's language.
    static QString FatalPathMessage();

    // Starts the one load on its own thread. Later calls do nothing.
    void LoadCash();
    // True once a started load has ended; WaitLoaded blocks until then (false when none started).
    bool LoadFinished() const;
    bool WaitLoaded();

    bool GetFromCash(const QString &md5Data, const QString &identifier, QString &value, bool asLongString);
    void WriteToCash(const QString &md5Data, const QString &identifier, const QString &value, bool asLongString);
    void WriteNewFileCashSecond(const QString &identifier, const QString &md5Data, const QString &value);
    bool ReadFileCashSecond(const QString &identifier, const QString &md5Data, QString &value);
    static QString BuildHash(const QString &identifier, const QString &md5Data);
    static int32_t DiffDays(const QDate &stored, const QDate &today);
    static QString FormatDate(const QDate &date);
    static QDate ParseDate(const QString &text); // invalid when neither form

    TCashOptItem *GetOptItemByIdentify(const QString &identifier);
    int32_t GetOptionsCount();
    TCashOptItem *GetItemOptions(int32_t index);
    void LoadOptList();
    void SaveOptList();
    void SetfUseCash(bool use) { m_useCash.store(use); }
    bool UseCash() const { return m_useCash.load(); }
    void SetCashParamOpt(const QString &identifier, int32_t days, bool use);
    TCashOptItem *AddNewOptionUser(const QString &name, const QString &identifier, int32_t days);
    bool DeleteOptionUser(const QString &identifier);
    void DeleteOptionFromFile(const QString &identifier, bool userDefined);

    // The number in digit groups joined by the variable "longnumbersdelim".
    void format_numberQ(int32_t groupSize, QString &out, int64_t number) const;

    TVariableListClass &Variables() { return *m_variables; }
    TGlobalErrorsLogList &Errors() { return *m_errors; }
    const QString &Folder() const { return m_folder; }
    QDate Today() const;
    bool TableOpen() const;
    int32_t RowCount();

    // The loader's work: drops stale table records and long-text entries, loads the rest.
    void DoLoadCashSource();

private:
    friend class TCashOptItem;
    TCashOptItem *addNewOption(const QString &caption, const QString &identifier, int32_t days);
    TCashOptItem *findOptionLocked(const QString &identifier, Qt::CaseSensitivity cs) const;
    void createNewDBaseData();
    void appendRowLocked(TCashDataItem row);
    void loadTableLocked();
    void loadLongTextLocked();

    QString m_folder;
    TodayFunction m_today;
    mutable std::recursive_mutex m_lock;
    std::vector<std::unique_ptr<TCashOptItem>> m_options;
    std::vector<TCashDataItem> m_rows;
    QHash<QString, int32_t> m_firstRow; // identifier + '\x1f' + key -> first row in list order
    std::unique_ptr<TMemIniFile> m_index;
    std::unique_ptr<TMemIniFile> m_index2;
    std::unique_ptr<TMemIniFile> m_sIndex;
    std::atomic<bool> m_useCash{true};
    std::unique_ptr<TDBF> m_table;
    int32_t m_loadLimit = 0; // records present when the table was opened: the load walks only these
    bool m_packFlag = false;
    std::unique_ptr<TCashLoader> m_loader;
    std::unique_ptr<TVariableListClass> m_variables;
    std::unique_ptr<TGlobalErrorsLogList> m_errors;
};
