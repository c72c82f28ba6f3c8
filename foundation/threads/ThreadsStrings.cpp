#include "ThreadsStrings.h"

namespace qx::str {

QX_PROGRAM_STRING(threadsnoworkerstarted, u"Не удалось запустить ни одного потока обработки.");
QX_PROGRAM_STRING(threadsfaileditemscount, u"Выполнение завершено. Не обработано из-за ошибок: %d");
QX_PROGRAM_STRING(threadsfaileditemline, u"%s: %s");

} // namespace qx::str

namespace qx::threads {

QString FillPlaceholders(const QString &text, const QStringList &args)
{
    QString out;
    int next = 0;
    for (int i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 1 < text.size()) {
            const QChar c = text[i + 1];
            if (c == '%') {
                out += '%';
                ++i;
                continue;
            }
            if (c == 's' || c == 'd') {
                out += next < args.size() ? args[next] : QString();
                ++next;
                ++i;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

} // namespace qx::threads
