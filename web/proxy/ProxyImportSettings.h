#pragma once
// The remembered parameters of the proxy group dialog: projects/list/chproxyserv_p.ini, section
// [addproxylistparams] (SaveDefault, Position, delim, type). Blanks of the separator are stored as
// "[\s]", since an ini value loses its surrounding blanks.
#include "ProxyImportLine.h"

#include <QString>

namespace qx {

struct ProxyImportSettings {
    bool saveDefault = false;
    QString position = QString::fromUtf16(kDefaultProxyFieldOrder);
    QString delim = QString::fromUtf16(kDefaultProxyDelimiter);
    int type = 0;

    // projects/list/chproxyserv_p.ini under the data root.
    static QString DefaultPath();
    // Missing keys keep the defaults above.
    static ProxyImportSettings Load(const QString &path);
    // "SaveDefault" always; "Position", "delim" and "type" only when saveDefault is set, so values
    // written earlier stay for the next time. False (with the reason) when the file could not be written.
    bool Save(const QString &path, QString *error = nullptr) const;
};

QString EncodeDelimiterBlanks(const QString &delim);
QString DecodeDelimiterBlanks(const QString &stored);

} // namespace qx
