// qxsynbase BASE.db export OUT.wblist [WORD...]
// qxsynbase BASE.db import-wblist FILE
// qxsynbase BASE.db import-txt FILE [WSEP [SSEP]]
// Moves words between synonym bases as the base editor's export and import commands do, without
// widgets: the editor's exporter worker runs over the editor's word list. An export writes the named
// words' rows (all rows when none are named) in list order; an import prints its end message to stdout.
// The base must exist. Exit 1 with the message on stderr when the base cannot be opened or the worker
// failed, 2 on bad arguments.
#include "foundation/core/ConsoleOutput.h"
#include "texttools/synonymizer/SynBaseWorkers.h"

#include <QCoreApplication>
#include <QFile>
#include <cstdio>

namespace {

void put(FILE *to, const QString &text)
{
    const QByteArray b = text.toUtf8();
    fwrite(b.constData(), 1, size_t(b.size()), to);
}

} // namespace

int main(int argc, char **argv)
{
    qx::CheckOutputAtExit();
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    const QString command = args.value(1);
    const bool known = (command == u"export" && args.size() >= 3) || (command == u"import-wblist" && args.size() == 3) ||
                       (command == u"import-txt" && args.size() >= 3 && args.size() <= 5);
    if (!known) {
        put(stderr, "usage: qxsynbase BASE.db export OUT.wblist [WORD...]\n"
                    "       qxsynbase BASE.db import-wblist FILE\n"
                    "       qxsynbase BASE.db import-txt FILE [WSEP [SSEP]]\n");
        return 2;
    }
    qx::SqliteDatabase db;
    try {
        if (!QFile::exists(args[0]))
            throw std::runtime_error("no such base");
        db.Open(args[0], qx::SqliteDatabase::OpenMode::ReadWrite);
        if (!qx::synbase::IsSynonymBase(db))
            throw std::runtime_error("not a synonym base");
    } catch (const std::exception &e) {
        put(stderr, args[0] + ": " + QString::fromUtf8(e.what()) + "\n");
        return 1;
    }
    // The word list as the editor shows it.
    qx::SynBaseEditorModel list;
    list.SetConnection(&db);
    (void)list.LoadAll();
    auto worker = qx::MakeWorker<TSynonimizerDataBaseExporter>(nullptr, &list, args[0]);
    worker->FileName = args[2];
    if (command == u"export") {
        const QStringList words = args.mid(3);
        worker->Mode = TSynonimizerDataBaseExporter::ModeExportWbList;
        for (int i = 0; i < list.RowCount(); ++i)
            if (words.isEmpty() || words.contains(list.Row(i).word))
                worker->Selection << i;
    } else if (command == u"import-wblist") {
        worker->Mode = TSynonimizerDataBaseExporter::ModeImportWbList;
    } else {
        worker->Mode = TSynonimizerDataBaseExporter::ModeImportText;
        worker->WordSeparator = args.value(3, QStringLiteral("|"));
        worker->SynonymSeparator = args.value(4, QStringLiteral("|"));
    }
    db.Close();
    worker->ProcessAction();
    worker->WaitFor();
    if (!worker->ResultText().isEmpty()) {
        put(stderr, worker->ResultText() + "\n");
        return 1;
    }
    if (worker->IsImport())
        put(stdout, worker->EndMessage() + "\n");
    return 0;
}
