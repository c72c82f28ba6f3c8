#pragma once
// Reading one attribute of the first tag of a name whose selecting attribute has one of a set of values:
// the CONTENT of the META tag whose NAME is ROBOTS, the HREF of the LINK tag whose REL is ICON. The text
// is read as it stands: comments, scripts and styles are not removed.
#include <QString>
#include <QStringList>
#include <atomic>
#include <cstdint>

// The robots flags of a page; a set of them is one byte, bit n for the flag of value n.
enum TMetaRobot : uint8_t { ikNOFOLOW = 0, ikNOINDEX = 1, ikINDEX = 2, ikFOLOW = 3 };
using TMetaRobots = uint8_t;

inline bool RobotsHas(TMetaRobots set, TMetaRobot flag) { return set & (1u << flag); }
inline void RobotsInclude(TMetaRobots &set, TMetaRobot flag) { set = TMetaRobots(set | (1u << flag)); }

// True and `value` set when a tag named `tagName` (upper case; empty means "META") has one of
// `selectorAttrs` equal to one of `selectorValues` and one of `valueAttrs`. Attribute names and selector
// values are compared upper-cased, so callers pass them in upper case. A negative `length` means the
// whole text; the scan never reads past the text. Attributes the call does not list are passed over.
// A cleared `running` ends the scan with false.
bool GetMetaTagValue(const QString &source, QString &value, const std::atomic<bool> &running,
                     const QStringList &selectorAttrs, const QStringList &selectorValues,
                     const QStringList &valueAttrs, int32_t length, const QString &tagName);

// The page's robots META tag as flags: NOFOLLOW and NOINDEX, both cleared again by ALL.
void GetRobotsDataFromText(const QString &text, TMetaRobots &robots, const std::atomic<bool> &running,
                           int32_t length);
