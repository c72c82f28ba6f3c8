// qxsynbase BASE.db export OUT.wblist [WORD...]
// qxsynbase BASE.db import-wblist FILE
// qxsynbase BASE.db import-txt FILE [WSEP [SSEP]]
// Moves words between synonym bases as the base editor's export and import commands do, without
// widgets: an export writes the named words' rows (all rows when none are named) in the base's order;
// an import prints its end message to stdout. The base must exist. Exit 1 with the message on stderr
// when the base cannot be opened or the export fails, 2 on bad arguments.
#include "foundation/helpers/SqlText.h"
#include "texttools/synonymizer/SynBaseTransfer.h"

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
    if (command == u"export") {
        const QStringList words = args.mid(3);
        QVector<qx::synbase::Row> rows;
        for (const qx::synbase::Row &row : qx::synbase::ReadAll(db))
            if (words.isEmpty() || words.contains(qx::EncodeFromSQL(row.fword)))
                rows << row;
        QString error;
        if (!qx::synbase::SaveToWbList(args[2], rows, QDateTime::currentDateTime(), {}, &error)) {
            put(stderr, error + "\n");
            return 1;
        }
        return 0;
    }
    const qx::synbase::ImportResult result =
        command == u"import-wblist"
            ? qx::synbase::LoadFromWbList(db, args[2], {})
            : qx::synbase::LoadFromText(db, args[2], args.value(3, QStringLiteral("|")), args.value(4, QStringLiteral("|")), {});
    put(stdout, qx::synbase::ImportEndMessage(result) + "\n");
    return 0;
}
