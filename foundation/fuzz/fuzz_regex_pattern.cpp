// Users' patterns run on downloaded pages: any pattern on any text must either raise ERegExpr
// (does not compile) or finish, and Split's pieces with the matches between them must give the
// text back.
#include "foundation/regex/RegExtClass.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString all = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const qsizetype cut = all.indexOf(QChar(u'\n'));
    const QString pattern = cut >= 0 ? all.left(cut) : all;
    const QString subject = cut >= 0 ? all.mid(cut + 1) : QString();
    TRegExtClass rx;
    try {
        QString match;
        rx.preg_match(pattern, subject, match);
        TMatchList groups;
        rx.preg_match_all(pattern, subject, groups, 0);
        if (groups.isEmpty() || !groups.last().isEmpty())
            std::abort();
        QStringList pieces;
        rx.Split(pattern, subject, pieces);
        if (pieces.isEmpty())
            std::abort();
        if (rx.LastError().isEmpty() && rx.Replace(subject, QString(), pattern) != pieces.join(QString()))
            std::abort();
    } catch (const ERegExpr &) {
    }
    return 0;
}
