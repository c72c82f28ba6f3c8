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
// Opens the file from the application's main thread (a worker's way): returns at once. When the
// handler refuses it, the failure notice (below) runs there.
void PostOpenDocument(const QString &path);
// What PostOpenDocument does with a file the handler refused (nothing unless set).
void SetDocumentOpenFailure(std::function<void(const QString &path)> notice);

} // namespace qx
