/*
 * Gathers a report's parameters, dated values and written rows, and answers lookups on them.
 * Parameters and the date range have to be set before values arrive, because AddReportValue drops
 * what does not fit them and copies the parameter's column and colours into the value. The vectors
 * own the objects while m_series and m_rowIndex hold plain pointers to them, so lists and indexes
 * are filled and emptied together. Sorting moves only the owning pointers, which leaves those
 * indexes valid.
 */
#include "ReportCreater.h"
#include "ReportStrings.h"

#include "foundation/core/DelphiNumbers.h"

#include <algorithm>
#include <cmath>

TReportCreater::TReportCreater() = default;

TReportCreater::~TReportCreater()
{
    // Inside a destructor this virtual call runs this class's own ClearAllData, not an override,
    // as the derived part is already gone.
    ClearAllData();
}

void TReportCreater::AddDateParam()
{
    AddReportParam(QStringLiteral("Date"), QStringLiteral("--2"), 0, 0x8000, 255);
}

void TReportCreater::AddReportParam(const QString &name, const QString &identifier, int32_t valueColor,
                                    int32_t upColor, int32_t downColor)
{
    auto p = std::make_unique<TRParamItemObj>();
    p->FOwner = this;
    p->FName = name;
    p->FIdentifier = identifier;
    // Counted before the push: the first parameter gets 0 + 2 = 2, the next one 3.
    p->FColumn = static_cast<int>(FParams.size()) + 2;
    p->FValueColor = valueColor;
    p->FUpColor = upColor;
    p->FDownColor = downColor;
    FParams.push_back(std::move(p));
}

QString TReportCreater::StoredObjectName(const QString &objectName)
{
    const QString name = objectName.trimmed();
    return name.isEmpty() ? QStringLiteral("-1") : name;
}

// "a" with "bc" gives "1:abc", while "ab" with "c" gives "2:abc".
QString TReportCreater::seriesKey(const QString &identifier, const QString &objectName)
{
    // The identifier's length keeps "a"+"bc" apart from "ab"+"c".
    return QString::number(identifier.size()) + u':' + identifier + objectName;
}

bool TReportCreater::AddReportValue(const QString &identifier, const QString &objectName, int64_t value,
                                    double date)
{
    // A NaN would pass the range test below, since its comparisons are all false, and would break
    // the ordering of the date map.
    if (!std::isfinite(date))
        return false; // no day to show it on
    // Both bounds are inclusive and compare the time of day too: with FDateTo 45000.0 a value at
    // 45000.5 is dropped.
    if ((FDateFrom != -1.0 && date < FDateFrom) || (FDateTo != -1.0 && date > FDateTo))
        return false;
    TRParamItemObj *param = GetReportParam(identifier);
    if (!param)
        return false;
    const QString object = StoredObjectName(objectName);
    std::map<double, TRValueItemObj *> &series = m_series[seriesKey(param->FIdentifier, object)];
    // The first entry not earlier than the date serves three purposes: it shows a duplicate, is
    // the successor otherwise, and has the predecessor just before it.
    auto next = series.lower_bound(date);
    if (next != series.end() && next->first == date)
        return false; // one value per parameter, object and date

    auto v = std::make_unique<TRValueItemObj>();
    v->FValue = value;
    v->FDate = date;
    v->FIdentifier = param->FIdentifier;
    v->FColumn = param->FColumn;
    v->FValueColor = param->FValueColor;
    v->FUpColor = param->FUpColor;
    v->FDownColor = param->FDownColor;
    v->FObjectName = object;

    // The previous value is the value of the latest strictly earlier date: the new value takes its
    // predecessor's, and becomes the previous value of its successor (whose predecessor it now is).
    if (next != series.begin()) {
        // Values may come in any date order. With 5 on day 10 and 9 on day 30, adding 7 on day 20
        // gives it the previous value 5, and day 30 now has 7 instead of 5.
        const TRValueItemObj *before = std::prev(next)->second;
        v->FPrevValue = before->FValue;
        v->FPrevDate = before->FDate;
    }
    if (next != series.end()) {
        next->second->FPrevValue = v->FValue;
        next->second->FPrevDate = v->FDate;
    }
    // Done before the move into FValues, which empties v; the object itself stays where it is, so
    // the plain pointer remains good.
    series.emplace_hint(next, date, v.get());

    auto range = m_ranges.find(object);
    if (range == m_ranges.end())
        m_ranges.insert(object, {date, date});
    else
        range.value() = {std::min(range->first, date), std::max(range->second, date)};

    FValues.push_back(std::move(v));
    FValues.back()->FSequence = static_cast<int>(FValues.size());
    if (!m_objectNameSet.contains(object)) {
        m_objectNameSet.insert(object);
        FObjectNames.append(object);
    }
    return true;
}

TRParamItemObj *TReportCreater::GetReportParam(const QString &identifier) const
{
    // Index 0 is the date column and is skipped, so no value can land in it; this relies on
    // AddDateParam having been called first.
    for (size_t i = 1; i < FParams.size(); ++i) {
        if (FParams[i]->FIdentifier == identifier)
            return FParams[i].get();
    }
    return nullptr;
}

TRValueItemObj *TReportCreater::GetReportValue(const QString &identifier, const QString &objectName,
                                               double date) const
{
    const auto series = m_series.constFind(seriesKey(identifier, objectName));
    if (series == m_series.cend())
        return nullptr;
    // The date must match to the last bit, time of day included.
    const auto it = series->find(date);
    return it == series->end() ? nullptr : it->second;
}

TRDateItemTempObj *TReportCreater::AddRow(const QString &objectName, int64_t row, double date)
{
    auto r = std::make_unique<TRDateItemTempObj>();
    r->FDate = date;
    r->FRow = row;
    r->FObjectName = objectName;
    TRDateItemTempObj *raw = r.get();
    FRows.push_back(std::move(r));
    QHash<double, TRDateItemTempObj *> &rows = m_rowIndex[objectName];
    if (!rows.contains(date))
        rows.insert(date, raw); // the first row made for a date is the one found
    return raw;
}

TRDateItemTempObj *TReportCreater::GetAddedRow(const QString &objectName, double date) const
{
    const auto rows = m_rowIndex.constFind(objectName);
    if (rows == m_rowIndex.cend())
        return nullptr;
    return rows->value(date, nullptr);
}

void TReportCreater::GetMinMaxDated(const QString &objectName, double &minDate, double &maxDate) const
{
    const auto it = m_ranges.constFind(objectName);
    if (it == m_ranges.cend()) {
        minDate = maxDate = -1.0;
        return;
    }
    minDate = it->first;
    maxDate = it->second;
}

int TReportCreater::GetPosX(int64_t total, int64_t position)
{
    if (total == 0)
        total = 1;
    // The product is formed in long double, so large positions do not overflow int64_t; 1 of 3
    // gives 33, 2 of 3 gives 67.
    return static_cast<int>(qx::RoundHalfEven(static_cast<long double>(position) * 100.0L / total));
}

bool TReportCreater::DoStatus(const QString &text, int percent)
{
    return FStatus ? FStatus(text, percent) : true;
}

bool TReportCreater::SortsBefore(const TRValueItemObj *a, const TRValueItemObj *b) const
{
    // The comparisons must stay strict: equal dates answer false both ways, as std::stable_sort
    // requires.
    return FSortOrder == 0 ? a->FDate > b->FDate : a->FDate < b->FDate;
}

bool TReportCreater::DoOnShort(const TRValueItemObj *later, const TRValueItemObj *earlier)
{
    if (!DoStatus(qx::str::rep_sorting, 100))
        throw qx::ReportAborted{};
    return SortsBefore(later, earlier);
}

void TReportCreater::SortValues()
{
    // Stable, so values of one date keep the order they were added in.
    std::stable_sort(FValues.begin(), FValues.end(),
                     [this](const auto &a, const auto &b) { return SortsBefore(a.get(), b.get()); });
}

void TReportCreater::ClearRows()
{
    // The index points into FRows, so both go together; pointers handed out by AddRow end here.
    FRows.clear();
    m_rowIndex.clear();
}

void TReportCreater::ClearAllData()
{
    ClearRows();
    FParams.clear();
    FValues.clear();
    FObjectNames.clear();
    m_objectNameSet.clear();
    m_series.clear();
    m_ranges.clear();
}
