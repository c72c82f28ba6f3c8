#pragma once
// Objects that own workers (a sitemap project with its scanner, generator and upload) wait for them
// when they go, serving the hand-over queue, which only the GUI thread may do. A thread that lets go
// of such an object hands it to the GUI thread here.
#include "MainThreadQueue.h"

#include <memory>

namespace qx {

// Destroys `object` at once in the GUI thread; from another thread queues its destruction as a GUI
// thread step (run in order with the steps queued before it).
template <class T>
void DeleteInGuiThread(std::unique_ptr<T> object)
{
    if (!object)
        return;
    TMainThreadQueue &queue = TMainThreadQueue::Instance();
    if (queue.IsMainThread()) {
        object.reset();
        return;
    }
    queue.Post([raw = object.release()] { delete raw; });
}

} // namespace qx
