#pragma once

#include <QString>

namespace qx {

// A copy of `text` that shares no buffer with it, for a string handed to another thread. Two threads would
// release a shared buffer in a sound order, through Qt's atomic reference count, but a release that happens
// inside QtCore (an assignment there) is out of ThreadSanitizer's sight and reads as a race with the other
// thread's free; with an unshared copy each thread frees only its own buffers.
inline QString UnsharedCopy(const QString &text)
{
    return QString(text.constData(), text.size());
}

} // namespace qx
