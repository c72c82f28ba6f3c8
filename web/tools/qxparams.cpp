// qxparams: the parameter cache from the command line, over the data root as found ($QUORVEX_HOME).
//
//   qxparams [--today yyyy-MM-dd] cache-write OPTION KEY VALUE [--long]
//   qxparams [--today yyyy-MM-dd] cache-read  OPTION KEY [--long]
//
// The cache is built, its options read and its load run as the program does at start, and freed at the
// end (which packs away what the load dropped). A read prints the value and exits 1 when it is missing;
// a missing projects/cash/ exits 2 with the constructor's message.
#include "web/cache/CashClass.h"

#include <QCoreApplication>
#include <QDate>
#include <QTextStream>
#include <cstdio>
#include <memory>
#include <stdexcept>

namespace {

int usage()
{
    std::fputs("usage: qxparams [--today yyyy-MM-dd] cache-write|cache-read OPTION KEY [VALUE] [--long]\n", stderr);
    return 3;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    QDate today = QDate::currentDate();
    const qsizetype t = args.indexOf(QStringLiteral("--today"));
    if (t >= 0) {
        if (t + 1 >= args.size())
            return usage();
        today = QDate::fromString(args[t + 1], Qt::ISODate);
        if (!today.isValid())
            return usage();
        args.remove(t, 2);
    }
    const bool asLong = args.removeAll(QStringLiteral("--long")) > 0;
    if (args.size() < 3)
        return usage();
    const QString command = args[0];
    const bool write = command == QLatin1String("cache-write");
    if ((!write && command != QLatin1String("cache-read")) || (write && args.size() != 4) || (!write && args.size() != 3))
        return usage();

    std::unique_ptr<TCashClass> cache;
    try {
        cache = std::make_unique<TCashClass>(TCashClass::DefaultFolder(), [today] { return today; });
    } catch (const std::runtime_error &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 2;
    }
    cache->LoadOptList();
    cache->LoadCash();
    cache->WaitLoaded();
    if (write) {
        cache->WriteToCash(args[2], args[1], args[3], asLong);
        return 0;
    }
    QString value;
    if (!cache->GetFromCash(args[2], args[1], value, asLong))
        return 1;
    QTextStream(stdout) << value << '\n';
    return 0;
}
