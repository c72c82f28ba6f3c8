#pragma once
// A dBase table as python3-dbfread reads it (a reader that is not ours): the live rows in file order,
// each the given fields' texts (trimmed) joined by '|'. Runs a child program: a test that uses it steps
// aside under ThreadSanitizer with QX_SKIP_CHILD_PROCESSES_UNDER_TSAN().
#include <QString>
#include <QStringList>

namespace qx::test {

// Empty, with the reader's complaint in `error`, when the table cannot be read.
QStringList DbfReadRows(const QString &table, const QStringList &fields, QString *error = nullptr);

} // namespace qx::test
