#pragma once
// The hourglass cursor for the length of a scope. The library knows no windows: the window layer
// installs the handler that really changes the cursor; without one this does nothing.
namespace qx {

using BusyCursorHandler = void (*)(bool busy);
void SetBusyCursorHandler(BusyCursorHandler handler);

class BusyCursor {
public:
    BusyCursor();
    ~BusyCursor();
    BusyCursor(const BusyCursor &) = delete;
    BusyCursor &operator=(const BusyCursor &) = delete;
};

} // namespace qx
