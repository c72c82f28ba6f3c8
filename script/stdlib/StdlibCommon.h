#pragma once
// Helpers the stock units share: file names from scripts, byte strings, TDateTime arithmetic and the
// class test behind the public accessors.
#include "script/engine/HostObjects.h"
#include "script/engine/ScriptEngine.h"
#include <QByteArray>
#include <QDateTime>
#include <QString>

namespace pscript::stdlib {

// A file name from a script: "\" is read as "/" (scripts written for Windows use it), so every file
// routine accepts both separators. Paths the routines answer use "/".
QString ScriptPath(const QString &name);
bool IsPathSeparator(QChar ch);

// Stream buffers are byte strings: one character per byte (Latin-1, 0..255), so binary data
// round-trips. A character above 255 cannot be a byte and is written as '?'.
QByteArray BytesOf(QStringView s, qsizetype count);
QString StringOfBytes(QByteArrayView bytes);

// Text files and streams read as UTF-8, or Windows-1251 where the bytes are not valid UTF-8 (a UTF-8
// byte-order mark is skipped); they are written as UTF-8.
QString DecodeTextBytes(QByteArrayView bytes);


// A Pascal identifier (ASCII letters, digits, "_"; not starting with a digit); with `allowDots`, names
// joined by single dots.
bool IsValidIdentifier(QStringView s, bool allowDots = false);

// The object of a script value when its class is `className` or derives from it (nullptr for nil, freed

} // namespace pscript::stdlib
