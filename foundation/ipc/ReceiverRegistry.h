#pragma once
// The receivers of this process by socket path, so that a send to one of them calls its handler
// directly instead of going through the socket.
#include <QString>
#include <cstdint>

class TMessagesResiver;

namespace qx::ipc {
struct TCopyDataStruct;

void RegisterReceiver(const QString &path, TMessagesResiver *receiver);
void UnregisterReceiver(const QString &path, TMessagesResiver *receiver);
// When a receiver of this process listens at `path`: true, with its result (or kNoAnswer when it did
// not handle the record within `timeoutMs`) in `result`.
[[nodiscard]] bool DispatchToOwnReceiver(const QString &path, const TCopyDataStruct &record, int timeoutMs, int64_t &result);

} // namespace qx::ipc
