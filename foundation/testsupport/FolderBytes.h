#pragma once
// A folder's files compared byte for byte with a kept copy (a test's fixture): the stored files a run
// writes stay what an earlier build wrote for the same actions. A dBase table's header stamps the day of
// its last write (bytes 1 to 3), which the comparison passes over. Names a run draws afresh (a site's
// random id) are given in `names`: each is replaced by its stand-in in the file paths and the bytes of
// both sides, so the fixture keeps the stand-in.
//
// With QX_WRITE_FIXTURES set in the environment the kept copy is written from the folder instead (to
// make or renew a fixture on purpose), and the comparison reports no difference.
#include <QString>
#include <QList>
#include <QPair>
#include <QStringList>

namespace qx::test {

// The differences, one line each (a missing, extra or changed file, by its path below the folders);
// empty when the folders hold the same files with the same bytes.
QStringList FolderDifferences(const QString &folder, const QString &fixture,
                              const QList<QPair<QString, QString>> &names = {});

} // namespace qx::test
