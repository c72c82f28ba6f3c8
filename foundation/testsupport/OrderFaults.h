#pragma once
// Tests: the faults of order between workers and the GUI thread (qx::WorkerOrderFault: a finishing step
// that opens a modal window, a wait for a worker inside its own step) recorded while a RecordOrderFaults
// lives, instead of stopping the program; a test then expects none, or the one it provokes.
#include "foundation/testsupport/QStringPrinter.h"
#include "foundation/threads/ThreadObject.h"

#include <QString>
#include <QStringList>

namespace qx::test {

class RecordOrderFaults {
public:
    RecordOrderFaults()
    {
        qx::SetWorkerOrderFaultReport([this](const QString &what) { faults << what; });
    }
    ~RecordOrderFaults() { qx::SetWorkerOrderFaultReport({}); }
    RecordOrderFaults(const RecordOrderFaults &) = delete;
    RecordOrderFaults &operator=(const RecordOrderFaults &) = delete;

    QStringList faults; // GUI thread
};

} // namespace qx::test
