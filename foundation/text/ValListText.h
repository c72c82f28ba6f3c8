#pragma once
// The text form of a value list, nested lists included:
//   list = "(" name "=" items ")",  item = "a:" list  |  "d:(" key "=" value ")"
// Keys and values are written as they are, without escaping, so a text that holds "=" in a key, an
// unbalanced bracket, a comment opener ("{", "(*", "//") or blanks at its ends cannot be stored this way.
// The writer therefore reads its own output back and says which value does not survive.
#include "foundation/core/ValList.h"

#include <QString>
#include <functional>

using TValMethod = std::function<void(TVal *)>;

// Nested lists deeper than this are refused by the reader (and reported by the writer).
constexpr int kValListTextMaxDepth = 128;

// Writes `list` under `name` into `text`. Returns true when the text reads back equal to the list; else
// false, with `problem` (when given) naming the first value, as a key path "name/key/...", that does not.
[[nodiscard]] bool SaveListToString(TValList *list, const QString &name, QString &text, QString *problem = nullptr);

// Reads the text form. With `list` null, a new list is created into it and the outer name is dropped;
// otherwise the new list is stored in `list` under that name. `method` is called with every value the
// reader creates, in text order. False on malformed text; what was read before stays.
[[nodiscard]] bool LoadListFromString(const QString &text, TValList *&list, bool stripOuter, const TValMethod &method = {});

// The fast path of LoadListFromString for a flat list of texts in its plain form, "(name=d:(0=a)d:(1=b)...)":
// keys 0, 1, 2... in order, nothing between the items, and no value holding a character the reader treats
// specially (brackets, braces, "*", "/", "=", NUL). For such a text, `value` gets each value as the reader
// would store it, in order, and the result is true; for any other text the result is false, and the
// values given so far are to be dropped (the general reader then reads the text).
bool ReadPlainTextList(QStringView text, bool stripOuter, const std::function<void(QStringView)> &value);

// Reads a whole file (UTF-8, or Windows-1251 where not valid UTF-8) into a new list, also when the parse
// stopped early. Throws std::runtime_error when the file cannot be read.
TValList *LoadListFromFile(const QString &fileName);

// The reader's step for the contents of one "d:(" key "=" value ")" item.
void GetSympleValueItem(const QString &block, TValList *list, const TValMethod &method);

// Saves the text form atomically, but only when it reads back equal; else nothing is written and
// `error` says which value cannot be stored.
[[nodiscard]] bool SaveListToFile(TValList *list, const QString &name, const QString &fileName, QString *error = nullptr);
