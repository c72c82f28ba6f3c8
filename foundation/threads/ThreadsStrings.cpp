/*
 * Holds the texts of thread runs and picks the question to ask before a run is stopped or the
 * program quits. Both questions are looked up by run kind in one table that pairs a quit text with
 * a stop text, and a kind the table lacks falls back to a general text. Texts with placeholders
 * are filled separately, from a list of arguments taken in order.
 */
#include "ThreadsStrings.h"

#include "ThreadObject.h"

namespace qx::str {

QX_PROGRAM_STRING(threadsnoworkerstarted, u"Не удалось запустить ни одного потока обработки.");
QX_PROGRAM_STRING(threadsfaileditemscount, u"Выполнение завершено. Не обработано из-за ошибок: %d");
// The arguments are matched by position, so a changed wording must keep the item before the error.
QX_PROGRAM_STRING(threadsfaileditemline, u"%s: %s");
QX_PROGRAM_STRING(threadsquitscan, u"Идёт сканирование. Остановить его и выйти?");
QX_PROGRAM_STRING(threadsquitcrawl, u"Идёт обход сайта. Остановить его и выйти?");
QX_PROGRAM_STRING(threadsquitproxycheck, u"Идёт проверка прокси. Остановить её и выйти?");
QX_PROGRAM_STRING(threadsquitpositioncheck, u"Идёт проверка позиций. Остановить её и выйти?");
QX_PROGRAM_STRING(threadsquitmasscheck, u"Идёт массовая проверка. Остановить её и выйти?");
QX_PROGRAM_STRING(threadsquitbacklinkcheck, u"Идёт проверка обратных ссылок. Остановить её и выйти?");
QX_PROGRAM_STRING(threadsquitseveralruns, u"Выполняется несколько задач. Остановить их и выйти?");
QX_PROGRAM_STRING(threadsstopscan, u"Идёт сканирование. Остановить его?");
QX_PROGRAM_STRING(threadsstopcrawl, u"Идёт обход сайта. Остановить его?");
QX_PROGRAM_STRING(threadsstopproxycheck, u"Идёт проверка прокси. Остановить её?");
QX_PROGRAM_STRING(threadsstoppositioncheck, u"Идёт проверка позиций. Остановить её?");
QX_PROGRAM_STRING(threadsstopmasscheck, u"Идёт массовая проверка. Остановить её?");
QX_PROGRAM_STRING(threadsstopbacklinkcheck, u"Идёт проверка обратных ссылок. Остановить её?");
QX_PROGRAM_STRING(threadsstoprun, u"Выполнение не завершено. Остановить его?");

} // namespace qx::str

namespace qx::threads {

namespace {

// Points at the strings instead of holding copies: the QString is made only when a question is
// returned.
struct KindTexts {
    RunKind kind;
    const TProgramString *quit, *stop;
};

const KindTexts kKindTexts[] = {
    {RunKind::Scan, &str::threadsquitscan, &str::threadsstopscan},
    {RunKind::Crawl, &str::threadsquitcrawl, &str::threadsstopcrawl},
    {RunKind::ProxyCheck, &str::threadsquitproxycheck, &str::threadsstopproxycheck},
    {RunKind::PositionCheck, &str::threadsquitpositioncheck, &str::threadsstoppositioncheck},
    {RunKind::MassCheck, &str::threadsquitmasscheck, &str::threadsstopmasscheck},
    {RunKind::BackLinkCheck, &str::threadsquitbacklinkcheck, &str::threadsstopbacklinkcheck},
};

} // namespace

QString QuitQuestion(const std::vector<RunKind> &kinds)
{
    if (kinds.empty())
        return QString();
    // The count decides, not the difference in kind: two scans also get the text for several runs.
    if (kinds.size() > 1)
        return str::threadsquitseveralruns;
    for (const KindTexts &t : kKindTexts)
        if (t.kind == kinds.front())
            return *t.quit;
    return str::threadsquitseveralruns;
}

QString StopRunQuestion(RunKind kind)
{
    for (const KindTexts &t : kKindTexts)
        if (t.kind == kind)
            return *t.stop;
    return str::threadsstoprun;
}

// One pass over `text`: an inserted argument is not scanned again, so "%s: %s" with "50%d" and "x"
// gives "50%d: x". A missing argument becomes empty, a surplus one is dropped, and any other use
// of "%", such as "%5d" or one at the very end, is copied as it stands.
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
