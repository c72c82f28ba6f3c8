#pragma once
// The mass check's URL rows and their fetched values. Rows live in memory only. Workers write a row
// while the grid reads it: every access goes through the row's lock and readers get copies.
#include "foundation/core/ElementLists.h"

#include <QList>
#include <QString>
#include <cstdint>
#include <mutex>
#include <optional>

// One fetched value of one column.
class TMassCheckParamsData : public TElementItemList {
    QX_OBJECT(TMassCheckParamsData, TElementItemList)
public:
    using TElementItemList::TElementItemList;
    QString FColumnId;
    QString FText;
    int64_t FValue = 0;
    QString FLink; // where the user can read the value himself; empty when none
};

// A copy of a value, as readers get it.
struct TMassCheckValue {
    QString columnId;
    QString text;
    int64_t value = 0;
    QString link;
};

class TMassCheckParamsRow : public TElementItemList {
    QX_OBJECT(TMassCheckParamsRow, TElementItemList)
public:
    explicit TMassCheckParamsRow(const QString &url);
    ~TMassCheckParamsRow() override;

    QString Url() const;

    // Type 0 stores the text as a 64-bit integer only when it parses; type 1 stores the text; type 2
    // stores nothing (an existing value comes back unchanged). The stored value, or none.
    std::optional<TMassCheckValue> AddData(const QString &columnId, uint8_t type, const QString &text);
    // The manual-look link of the column's last value.
    void SetDataLink(const QString &columnId, const QString &link);
    // Type 2: the row's URL and no value; type 0: the number in digit groups ("0" for zero); type 1: the
    // text. The column's last value counts; none gives an empty text.
    std::optional<TMassCheckValue> GetData(const QString &columnId, uint8_t type, QString &text) const;
    void ClearData();
    // Drops every value of one column.
    void DeleteData(const QString &columnId);
    QList<TMassCheckValue> Values() const;
    int ValueCount() const;

    bool InProgress() const;
    void SetInProgress(bool value);
    QString ErrorText() const;
    void SetErrorText(const QString &text);
    int32_t IconIndex() const;
    void SetIconIndex(int32_t index);

private:
    TMassCheckParamsData *lastOf(const QString &columnId) const;

    mutable std::mutex m_lock;
    TElementsListx m_values;
    bool m_inProgress = false;
    QString m_error;
    int32_t m_icon = -1;
};
