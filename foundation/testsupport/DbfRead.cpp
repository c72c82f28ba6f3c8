/*
 * Has python3 print a line per row and splits that output into the list; the table is argv[1] and
 * the fields follow from argv[2].
 */
#include "DbfRead.h"

#include "ChildProgram.h"

namespace qx::test {

QStringList DbfReadRows(const QString &table, const QStringList &fields, QString *error)
{
    const ChildResult r = RunChild(
        QStringLiteral("/usr/bin/python3"),
        QStringList{QStringLiteral("-c"),
                    QStringLiteral("import sys, dbfread\n"
                                   "for r in dbfread.DBF(sys.argv[1], encoding='utf-8', char_decode_errors='strict'):\n"
                                   "    print('|'.join(str(r[f]).strip() for f in sys.argv[2:]))\n"),
                    table} +
            fields);
    if (!r.Ok()) {
        if (error)
            *error = QString::fromUtf8(r.err);
        return {};
    }
    // Skipping empty parts drops the piece after the last newline: "a|b\nc|d\n" gives two rows.
    return QString::fromUtf8(r.out).split(u'\n', Qt::SkipEmptyParts);
}

} // namespace qx::test
