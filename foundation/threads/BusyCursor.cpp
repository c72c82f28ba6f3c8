/*
 * Calls the installed handler with true on construction and false on destruction, loading the
 * atomic pointer afresh each time.
 */
#include "BusyCursor.h"

#include <atomic>

namespace qx {

namespace {
std::atomic<BusyCursorHandler> gHandler{nullptr};
}

void SetBusyCursorHandler(BusyCursorHandler handler)
{
    gHandler.store(handler);
}

BusyCursor::BusyCursor()
{
    if (BusyCursorHandler h = gHandler.load())
        h(true);
}

BusyCursor::~BusyCursor()
{
    if (BusyCursorHandler h = gHandler.load())
        h(false);
}

} // namespace qx
