#pragma once
// One rule of a back-link page check: its type (0 to 12) and the parameters of the types that have
// them, with its record in the checker's files.
#include "foundation/core/ElementLists.h"

#include <QString>
#include <cstdint>
#include <optional>

class TStream;

enum TBackLinkRuleType : uint8_t {
    blrNone = 0,
    blrMetaNoIndex = 1,
    blrRobotsTxt = 2,
    blrMetaFlags = 3,
    blrHolderTag = 4,
    blrForbiddenTag = 5,
    blrPosition = 6,
    blrYandexIndex = 7,
    blrGoogleIndex = 8,
    blrYahooIndex = 9,
    blrBingIndex = 10,
    blrYandexDir = 11,
    blrDmoz = 12,
};

// The robots flags a type-3 rule asks of the page.
enum : uint8_t { blfNoFolow = 1, blfNoIndex = 2, blfIndex = 4, blfFolow = 8 };

class TBackLinkCheckListRule : public TElementItemList {
    QX_OBJECT(TBackLinkCheckListRule, TElementItemList)
public:
    TBackLinkCheckListRule() { RestoreAll(); }

    // The defaults; the name is cleared too.
    void RestoreAll();
    void AssignedData(const TBackLinkCheckListRule &source);
    // "[NOFOLOW,NOINDEX]": the set flags in that order; "[]" with none.
    QString GetRobotsParamsAsString() const;

    void SaveToStream(TStream &stream) const;
    // False when the record's marker is missing or the record is cut short.
    [[nodiscard]] bool LoadFromStream(TStream &stream);

    QString FName;
    uint8_t FRobotsFlags = 0;
    uint8_t FRuleType = 0;
    QString FHolderTag;
    QString FForbiddenStyles;
    QString FForbiddenTag;
    int32_t FPosFrom = 5;
    int32_t FPosTo = 70;
};

namespace qx {
// The name a rule shows in lists: its type's caption and, by type, its parameters: the robots words
// (3), " [tag]" (4, 5), " [from: 5%, to: 70%]" (6).
QString BackLinkRuleDisplayName(const TBackLinkCheckListRule &rule);
// A rule from a console driver's rule argument: a type 0-12, "3:NOFOLOW,NOINDEX", "4:TAG", "5:TAG" or
// "6:FROM-TO" (bounds 0 to 100); none when the argument is not one of these.
std::optional<TBackLinkCheckListRule> ParseBackLinkRuleSpec(const QString &spec);
// A String value read whole: false (the stream left at its end) when its bytes are not all there.
[[nodiscard]] bool ReadWholeString(TStream &stream, QString &text);
} // namespace qx
