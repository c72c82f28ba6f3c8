/*
 * Encodes UTF-8 bytes; "&", "=", "+", "#" and "%" are escaped too.
 */
#include "QueryEncoding.h"

#include <QByteArray>

QString qx::PercentEncodeQueryText(const QString &text)
{
    return QString::fromLatin1(text.toUtf8().toPercentEncoding(":/@!$'()*,;"));
}
