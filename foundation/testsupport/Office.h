#pragma once
// LibreOffice headless, for tests that check a file we write opens in a real office suite.
//
// Every conversion of a test process uses one user profile, made by the first: a fresh profile costs an
// office start a third more work. The profile's folder is the process's own, so test programs running at
// once never share one (two offices on one profile hand their work to each other).
#include <QString>
#include <QStringList>

namespace qx::test {

// The soffice program, or empty when LibreOffice is not installed.
QString Soffice();

// "soffice --headless --convert-to <filter> --outdir <outDir> <files...>": one office start for all the
// files. False when it failed or has not ended within five minutes (it is then killed with its children);
// `log` gets what it printed either way.
bool SofficeConvert(const QString &filter, const QString &outDir, const QStringList &files, QString *log);

} // namespace qx::test
