#pragma once
// The catalogue of site parameters: numeric ids (28), text ids (6) and the engine type codes (9),
// each with a caption from a program-wide table, and the caption lists the column dialogs fill.
#include "foundation/locale/ProgramString.h"

#include <QString>
#include <QStringList>
#include <cstdint>

enum TColumnDataAction : uint8_t {};       // numeric parameter id, 0..27
enum TColumnDataStringAction : uint8_t {}; // text parameter id, 0..5
enum TColumnEnginesAction : uint8_t {};    // engine type code, 0..8

namespace qx::str {
extern TProgramStringTable sColumnDataAction;
extern TProgramStringTable sColumnDataStringAction;
extern TProgramString skUnknowActionData;
} // namespace qx::str

namespace qx {
inline constexpr int kColumnDataActionCount = 28;
inline constexpr int kColumnDataStringActionCount = 6;
inline constexpr int kColumnEnginesActionCount = 9;
} // namespace qx

// The caption of a code; "Не определено" outside its table.
QString GetColumnDataActionString(TColumnDataStringAction code);
QString GetColumnDataActionString(TColumnDataAction code);
QString GetColumnDataActionString(TColumnEnginesAction code);
// Clears `list` and adds every caption of the code type in code order (the second argument only
// selects the type).
void CreateActionList(QStringList &list, TColumnDataStringAction);
void CreateActionList(QStringList &list, TColumnDataAction);
void CreateActionList(QStringList &list, TColumnEnginesAction);
