/*
 * Holds how one back-link check rule is reset, copied, stored and named. A rule carries the
 * parameters of every rule type at once, and the type decides which of them the display name
 * shows. Saving and loading walk the same fields in the same order, with the name last, so a
 * change to one needs the matching change to the other. A text spec can also be turned into a
 * rule, which gets its name once its parameters are known.
 */
#include "BackLinkRule.h"

#include "BackLinkStrings.h"
#include "foundation/formats/Streams.h"
#include "foundation/formats/TypedValues.h"

// The name is left empty, not rebuilt, so a caller that sets new values afterwards has to set the
// name too.
void TBackLinkCheckListRule::RestoreAll()
{
    FName.clear();
    FRobotsFlags = 0;
    FRuleType = 0;
    FHolderTag.clear();
    FForbiddenStyles = QStringLiteral("visibility:hidden,display:none");
    FForbiddenTag = QStringLiteral("noindex");
    FPosFrom = 5;
    FPosTo = 70;
}

// The name is copied as it stands and not derived again from the copied parameters.
void TBackLinkCheckListRule::AssignedData(const TBackLinkCheckListRule &source)
{
    FName = source.FName;
    FRobotsFlags = source.FRobotsFlags;
    FRuleType = source.FRuleType;
    FHolderTag = source.FHolderTag;
    FForbiddenStyles = source.FForbiddenStyles;
    FForbiddenTag = source.FForbiddenTag;
    FPosFrom = source.FPosFrom;
    FPosTo = source.FPosTo;
}

QString TBackLinkCheckListRule::GetRobotsParamsAsString() const
{
    // Table order, not the order in which flags were set, fixes the output: INDEX and NOFOLOW
    // together give "[NOFOLOW,INDEX]", and no flags give "[]".
    static const std::pair<uint8_t, const char *> words[] = {
        {blfNoFolow, "NOFOLOW"}, {blfNoIndex, "NOINDEX"}, {blfIndex, "INDEX"}, {blfFolow, "FOLOW"}};
    QStringList set;
    for (const auto &[bit, word] : words)
        if (FRobotsFlags & bit)
            set << QLatin1String(word);
    return QLatin1Char('[') + set.join(QLatin1Char(',')) + QLatin1Char(']');
}

void TBackLinkCheckListRule::SaveToStream(TStream &stream) const
{
    using namespace qx::typed;
    WriteMarker(stream);
    WriteRawByte(stream, FRobotsFlags);
    WriteRawByte(stream, FRuleType);
    WriteString(stream, FHolderTag);
    WriteString(stream, FForbiddenStyles);
    WriteString(stream, FForbiddenTag);
    WriteInt(stream, FPosFrom);
    WriteInt(stream, FPosTo);
    WriteString(stream, FName);
}

// Fields are filled as they are read, so after false the rule may hold part of the record and
// should not be used.
bool TBackLinkCheckListRule::LoadFromStream(TStream &stream)
{
    using namespace qx::typed;
    if (!ReadMarker(stream))
        return false;
    // Two bytes, three texts, two numbers and a text: a record cut anywhere is refused.
    if (stream.Remaining() < 2)
        return false;
    FRobotsFlags = ReadRawByte(stream);
    FRuleType = ReadRawByte(stream);
    // The chain stops at the first bad text; the last test makes sure both four-byte positions are
    // there before they are read.
    bool ok = qx::ReadWholeString(stream, FHolderTag) && qx::ReadWholeString(stream, FForbiddenStyles)
              && qx::ReadWholeString(stream, FForbiddenTag) && stream.Remaining() >= 8;
    if (!ok)
        return false;
    FPosFrom = ReadInt(stream);
    FPosTo = ReadInt(stream);
    return qx::ReadWholeString(stream, FName);
}

// Checks the length prefix against the bytes left before the real read; on false `text` is
// unchanged.
bool qx::ReadWholeString(TStream &stream, QString &text)
{
    if (stream.Remaining() < 4)
        return false;
    const int64_t start = stream.Position();
    const int32_t length = qx::typed::ReadInt(stream);
    if (length < 0 || stream.Remaining() < length) {
        // Moving to the end leaves nothing for later reads, so a caller cannot go on from the
        // middle of a broken record.
        stream.Seek(0, TSeekOrigin::End);
        return false;
    }
    // ReadString reads the length prefix itself, so the stream goes back to where it began.
    stream.SetPosition(start);
    text = qx::typed::ReadString(stream);
    return true;
}

QString qx::BackLinkRuleDisplayName(const TBackLinkCheckListRule &rule)
{
    QString name = qx::str::blRuleCaption[rule.FRuleType];
    switch (rule.FRuleType) {
    case blrMetaFlags:
        name += QLatin1Char(' ') + rule.GetRobotsParamsAsString();
        break;
    case blrHolderTag:
        name += QStringLiteral(" [") + rule.FHolderTag + QLatin1Char(']');
        break;
    case blrForbiddenTag:
        name += QStringLiteral(" [") + rule.FForbiddenTag + QLatin1Char(']');
        break;
    case blrPosition:
        // Bounds 5 and 70 add " [from: 5%, to: 70%]" to the caption.
        name += QStringLiteral(" [from: %1%, to: %2%]").arg(rule.FPosFrom).arg(rule.FPosTo);
        break;
    default:
        break;
    }
    return name;
}

std::optional<TBackLinkCheckListRule> qx::ParseBackLinkRuleSpec(const QString &spec)
{
    const QString typeText = spec.section(QLatin1Char(':'), 0, 0);
    // Kept apart from `params` because a bare trailing colon gives empty parameters yet still
    // counts as having them, which the types without parameters refuse.
    const bool hasParams = spec.contains(QLatin1Char(':'));
    const QString params = spec.section(QLatin1Char(':'), 1);
    bool ok = false;
    const int type = typeText.toInt(&ok);
    // This range also keeps the narrowing to uint8_t below lossless.
    if (!ok || type < 0 || type > 12)
        return std::nullopt;
    TBackLinkCheckListRule rule;
    rule.FRuleType = uint8_t(type);
    switch (type) {
    case blrMetaFlags: {
        const std::pair<const char *, uint8_t> words[] = {
            {"NOFOLOW", blfNoFolow}, {"NOINDEX", blfNoIndex}, {"INDEX", blfIndex}, {"FOLOW", blfFolow}};
        // Empty parts are skipped and a repeated word sets the same bit again, but one unknown
        // word refuses the whole spec.
        for (const QString &w : params.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            bool known = false;
            for (const auto &[word, bit] : words)
                if (w.trimmed().compare(QLatin1String(word), Qt::CaseInsensitive) == 0) {
                    rule.FRobotsFlags |= bit;
                    known = true;
                }
            if (!known)
                return std::nullopt;
        }
        break;
    }
    case blrHolderTag:
    case blrForbiddenTag:
        if (params.trimmed().isEmpty())
            return std::nullopt;
        (type == blrHolderTag ? rule.FHolderTag : rule.FForbiddenTag) = params.trimmed();
        break;
    case blrPosition: {
        bool a = false, b = false;
        // The first dash splits the bounds: "5-70" gives 5 and 70, while "-5-70" has an empty
        // first part and is refused.
        rule.FPosFrom = params.section(QLatin1Char('-'), 0, 0).toInt(&a);
        rule.FPosTo = params.section(QLatin1Char('-'), 1).toInt(&b);
        if (!a || !b || rule.FPosFrom < 0 || rule.FPosTo > 100 || rule.FPosTo < 0 || rule.FPosFrom > 100)
            return std::nullopt;
        break;
    }
    default:
        if (hasParams)
            return std::nullopt;
    }
    // Comes last because the name is built from the type and parameters set above.
    rule.FName = qx::BackLinkRuleDisplayName(rule);
    return rule;
}
