#pragma once
// The word items of the content analysis and the list pack that owns them.
#include "foundation/core/TObject.h"

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

class TWordItem : public TObject {
    QX_OBJECT(TWordItem, TObject)
public:
    QString Word;
    int32_t Index = -1;
};

// A word of the title, h1 or keyword list.
class TUpWordItem : public TWordItem {
    QX_OBJECT(TUpWordItem, TWordItem)
public:
    int32_t Inputs = 0;
    long double Density = 0; // per cent of the body's words
};

// One kept word occurrence of the body.
class TContentWordItem : public TWordItem {
    QX_OBJECT(TContentWordItem, TWordItem)
public:
    int32_t Inputs = 0;
    long double FReg = 0; // term frequency, a fraction
    bool InTitle = false;
    bool InKeywords = false;
    bool InH1 = false;
    bool IsRediclire = false; // the word occurred earlier in the body
};

class TWordListPack : public TObject {
    QX_OBJECT(TWordListPack, TObject)
public:
    // Takes ownership.
    void Add(TWordItem *item);
    // Frees the items; the counters stay.
    void Clear();
    int32_t GetCount() const { return int32_t(m_items.size()); }
    // Null out of range.
    TWordItem *GetItem(int32_t index) const;
    // Replaces (and frees) the item at `index`; takes ownership; ignored out of range.
    void SetItem(int32_t index, TWordItem *item);
    // Items whose trimmed word equals `word`; 0 for an empty word.
    int32_t GetInputsCount(const QString &word) const;
    // Whether an item's trimmed word equals `word`; an empty word counts as existing.
    bool WordExists(const QString &word) const;

    int32_t StopWordsCount = 0;
    int32_t RepeatCount = 0;
    int32_t FoundCount = 0;

private:
    std::vector<std::unique_ptr<TWordItem>> m_items;
};
