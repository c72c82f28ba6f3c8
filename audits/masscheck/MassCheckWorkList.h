#pragma once
// The mass check window's rows kept from one opening to the next: each URL with its error text and
// fetched values (text, number and manual-look link by column id), "worklist.txt" in the window's folder.
#include <QList>
#include <QString>

class TMassCheckParamsRow;

namespace qx {

class MassCheckGridModel;

QString MassCheckWorkListFile(const QString &folder);
// Writes the rows whole; false with the cause.
[[nodiscard]] bool SaveMassCheckRows(const QList<TMassCheckParamsRow *> &rows, const QString &file,
                                     QString *error = nullptr);
// Appends the kept rows the model does not have yet, with their values; how many. A file that is not
// there, or not such a list, adds nothing.
int LoadMassCheckRows(MassCheckGridModel &model, const QString &file);

} // namespace qx
