#pragma once
// A history report before it becomes a workbook: the parameters (one column each, the first the date
// column), the dated values of one or more objects (sites, or queries of a site), and the rows already
// made while a sheet is written. Values outside the date range, of unknown parameters and duplicates
// (same parameter, object and date) are dropped; every value knows the value of its parameter and
// object at the latest earlier date (its previous value), from which the report shows the deviation.
//
// Dates are TDateTime values (shell/reports/ReportDates.h); -1.0 is "none" / "open".
// One report object serves one report in one thread: fill it, generate once, free it.
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <vector>

class TReportCreater;

namespace qx {

// A report failure with the message the caller shows.
class ReportError : public std::runtime_error {
public:
    explicit ReportError(const QString &message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString &message() const { return m_message; }

private:
    QString m_message;
};

// Raised when the status callback asks to stop; the generator ends quietly on it.
struct ReportAborted {};

} // namespace qx

class TRParamItemObj {
public:
    TReportCreater *FOwner = nullptr;
    QString FName;       // the column header
    QString FIdentifier; // what values refer to
    int FColumn = 0;     // 2 for the first parameter ("B")
    int32_t FValueColor = 0;
    int32_t FUpColor = 0x8000;
    int32_t FDownColor = 255;
};

class TRValueItemObj {
public:
    int64_t FValue = -1;
    double FDate = -1.0;
    int64_t FPrevValue = -1;  // -1: none
    double FPrevDate = -1.0;  // -1.0: none
    QString FIdentifier;
    int FColumn = -1;
    int32_t FValueColor = 0;
    int32_t FUpColor = 0;
    int32_t FDownColor = 0;
    QString FObjectName;
    int FSequence = 0; // the value list's count right after the value was added

    bool HasPrevious() const { return FPrevValue >= 0 && FPrevDate != -1.0; }
};

class TRDateItemTempObj {
public:
    double FDate = -1.0;
    int64_t FRow = -1;
    QString FObjectName;
};

class TReportCreater {
public:
    // Text and percent; false asks the generator to stop.
    using TStatusCallback = std::function<bool(const QString &text, int percent)>;

    TReportCreater();
    virtual ~TReportCreater();
    TReportCreater(const TReportCreater &) = delete;
    TReportCreater &operator=(const TReportCreater &) = delete;

    // The date column: "Date", identifier "--2". Callers add it first.
    void AddDateParam();
    void AddReportParam(const QString &name, const QString &identifier, int32_t valueColor, int32_t upColor,
                        int32_t downColor);
    // Adds a value, or drops it (outside the range, unknown parameter, duplicate). True when added.
    bool AddReportValue(const QString &identifier, const QString &objectName, int64_t value, double date);

    // The first parameter after the date column with that identifier, or null.
    TRParamItemObj *GetReportParam(const QString &identifier) const;
    // The value with that identifier, object name (as stored: trimmed, "-1" for blank) and exact date.
    TRValueItemObj *GetReportValue(const QString &identifier, const QString &objectName, double date) const;

    TRDateItemTempObj *AddRow(const QString &objectName, int64_t row, double date);
    TRDateItemTempObj *GetAddedRow(const QString &objectName, double date) const;
    int64_t GenerateNewRowIndex() { return ++FRowCounter; }

    // Earliest and latest date of the object's values; both -1.0 when it has none.
    void GetMinMaxDated(const QString &objectName, double &minDate, double &maxDate) const;
    // position * 100 / total rounded to the nearest whole number; a total of 0 counts as 1.
    static int GetPosX(int64_t total, int64_t position);
    // The callback's answer, or true without one.
    bool DoStatus(const QString &text, int percent);
    // The sort test of a neighbouring pair (true: `later` goes before `earlier`), reporting
    // "Сортировка проверок.." at 100 percent; raises qx::ReportAborted when asked to stop.
    bool DoOnShort(const TRValueItemObj *later, const TRValueItemObj *earlier);
    // The same test without the report: true when `a` belongs before `b` in the report's order.
    bool SortsBefore(const TRValueItemObj *a, const TRValueItemObj *b) const;

    virtual void ClearAllData();
    virtual void GenerateReport() { ClearAllData(); }
    static QString nToStr(int64_t value) { return QString::number(value); }

    // The object name a value is stored under: trimmed, "-1" when that leaves nothing.
    static QString StoredObjectName(const QString &objectName);

    // Lists (read only).
    const std::vector<std::unique_ptr<TRParamItemObj>> &Params() const { return FParams; }
    const std::vector<std::unique_ptr<TRValueItemObj>> &Values() const { return FValues; }
    const std::vector<std::unique_ptr<TRDateItemTempObj>> &Rows() const { return FRows; }
    const QStringList &ObjectNames() const { return FObjectNames; }

    // Options.
    bool FShowDeviations = true;
    bool FOpenAfterSave = true;
    bool FInvertDeviationSign = false;
    double FDateFrom = -1.0;
    double FDateTo = -1.0;
    TStatusCallback FStatus;
    int FSortOrder = 0; // 0 newest date first, any other value oldest first

protected:
    // Sorts the value list stably in the report's order.
    void SortValues();
    // Forgets the rows made (a new run makes its sheets anew).
    void ClearRows();

    std::vector<std::unique_ptr<TRParamItemObj>> FParams;
    std::vector<std::unique_ptr<TRValueItemObj>> FValues;
    std::vector<std::unique_ptr<TRDateItemTempObj>> FRows;
    QStringList FObjectNames;
    int64_t FRowCounter = 5;

private:
    static QString seriesKey(const QString &identifier, const QString &objectName);

    QSet<QString> m_objectNameSet;
    // identifier + object -> date -> value: duplicates and previous values in O(log n).
    QHash<QString, std::map<double, TRValueItemObj *>> m_series;
    // object -> date -> row.
    QHash<QString, QHash<double, TRDateItemTempObj *>> m_rowIndex;
    // object -> earliest / latest date.
    QHash<QString, std::pair<double, double>> m_ranges;
};
