#pragma once
// Opening a finished document (a report workbook, a text sent "to Word") with the desktop's handler.
// Tests replace the opener so that nothing is launched.
#include <QString>
#include <functional>

namespace qx {

// True when the handler accepted the file.
using DocumentOpener = std::function<bool(const QString &path)>;

// Replaces how documents are opened; an empty function restores the desktop's handler.
void SetDocumentOpener(DocumentOpener opener);
// Opens the file now, in the calling thread.
bool OpenDocument(const QString &path);
// Opens the file from the application's main thread (a worker's way): returns at once.
void PostOpenDocument(const QString &path);

} // namespace qx
