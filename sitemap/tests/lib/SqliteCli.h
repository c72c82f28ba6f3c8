// The sqlite3 command-line shell run over a link database: what another program sees in the file.
#pragma once

#include "web/tests/http/ProxyPeers.h"

#include <QString>

inline QString cli(const QString &db, const QString &sql)
{
    QByteArray out;
    if (RunProgram(QStringLiteral("sqlite3"), {db, sql}, &out, 60000) < 0)
        return "<timeout>";
    return QString::fromUtf8(out).trimmed();
}
