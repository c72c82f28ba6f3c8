#pragma once
// The call stack of the calling thread as text lines (glibc backtrace), one frame a line, innermost
// first: the function name demangled with its offset, or the raw address when there is no name.
#include <QStringList>

namespace qx {

// `skip` drops that many innermost frames (the callers' own helpers).
QStringList StackTraceLines(int skip = 0);

} // namespace qx
