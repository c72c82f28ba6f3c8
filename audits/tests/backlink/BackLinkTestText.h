// What the back-link tests share: Russian literals, the link their pages carry and a rule of one type.
#pragma once

#include "audits/backlink/BackLinkScaner.h"

#include <QString>

inline QString ru(const char *utf8) { return QString::fromUtf8(utf8); }

inline constexpr const char *kLink = "<a href=\"http://my.ru/\">my</a>";

inline TBackLinkCheckListRule Rule(uint8_t type, uint8_t flags = 0, const char *tag = nullptr)
{
    TBackLinkCheckListRule r;
    r.FRuleType = type;
    r.FRobotsFlags = flags;
    if (tag && type == blrHolderTag)
        r.FHolderTag = tag;
    if (tag && type == blrForbiddenTag)
        r.FForbiddenTag = tag;
    r.FName = qx::BackLinkRuleDisplayName(r);
    return r;
}
