/*
 * Resets what the last answer left; ResultCode, TransferError, cookies and settings stay.
 */
#include "HttpTransfer.h"

void THttpTransfer::Clear()
{
    Document.clear();
    Headers.clear();
    MimeType = QStringLiteral("text/html");
    RangeEnd = 0;
}
