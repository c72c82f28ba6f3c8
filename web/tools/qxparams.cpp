// qxparams: the parameter cache from the command line, over the data root as found ($QUORVEX_HOME).
//
//   qxparams [--today yyyy-MM-dd] cache-write OPTION KEY VALUE [--long]
//   qxparams [--today yyyy-MM-dd] cache-read  OPTION KEY [--long]
//   qxparams [--today yyyy-MM-dd] [--resolve HOST=IP]... fetch URL ID...
//   qxparams [--today yyyy-MM-dd] updates
//
// fetch asks for each id (0-27, text ids t0-t5) in turn with the services of dataparam.ini's
// [Endpoints] and prints "ID<TAB>VALUE<TAB>ok" or "ID<TAB>VALUE<TAB>failed: TEXT"; --resolve answers a
// host name without the resolver. updates prints the engine update line.
//
// The cache is built, its options read and its load run as the program does at start, and freed at the
// end (which packs away what the load dropped). A read prints the value and exits 1 when it is missing;
// a missing projects/cash/ exits 2 with the constructor's message.
#include "foundation/core/ConsoleOutput.h"
#include "foundation/core/DataFolder.h"
#include "settings/SettingsStore.h"
#include "web/cache/CashClass.h"
#include "web/http/HttpClass.h"
#include "web/params/SiteParamRows.h"
#include "web/params/ValParameterClass.h"
#include "web/updates/EngineUpdatesList.h"
#include "web/whois/NameLookup.h"
#include <QHash>

#include <QCoreApplication>
#include <QDate>
#include <QTextStream>
#include <cstdio>
#include <memory>
#include <stdexcept>

namespace {

int usage()
{
    std::fputs("usage: qxparams [--today yyyy-MM-dd] cache-write|cache-read OPTION KEY [VALUE] [--long]\n"
               "       qxparams [--today yyyy-MM-dd] [--resolve HOST=IP]... fetch URL ID...\n"
               "       qxparams [--today yyyy-MM-dd] updates\n",
               stderr);
    return 3;
}

// The cache as the program opens it at start; none (and the reason on stderr) without projects/cash/.
std::unique_ptr<TCashClass> openCache(const QDate &today)
{
    std::unique_ptr<TCashClass> cache;
    try {
        cache = std::make_unique<TCashClass>(TCashClass::DefaultFolder(), [today] { return today; });
    } catch (const std::runtime_error &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return nullptr;
    }
    cache->LoadOptList();
    cache->LoadCash();
    cache->WaitLoaded();
    return cache;
}

class ResolveTable : public qx::NameLookup {
public:
    QHash<QString, QString> ips;
    QString IPv4Of(const QString &host) override { return ips.value(host); }
    QString NameOf(const QString &ip) override { return ips.key(ip); }
};

// The ids asked for: "0".."27" numeric, "t0".."t5" text; false on any other.
bool parseIds(const QStringList &args, QList<std::pair<bool, int>> &ids)
{
    for (const QString &a : args) {
        const bool text = a.startsWith(u't');
        bool ok = false;
        const int id = (text ? a.mid(1) : a).toInt(&ok);
        if (!ok || id < 0 || id > (text ? 5 : 27))
            return false;
        ids.append({text, id});
    }
    return !ids.isEmpty();
}

int fetch(const QString &url, const QList<std::pair<bool, int>> &ids)
{
    TValParameterClass p(url);
    QTextStream out(stdout);
    for (const auto &[text, id] : ids) {
        QString value;
        bool ok = false;
        try {
            if (text) {
                value = p.GetDataByAction_2(TColumnDataStringAction(id));
            } else {
                value = QString::number(p.GetDataByAction(TColumnDataAction(id)));
            }
            ok = p.LastActionOk();
        } catch (const std::exception &e) {
            p.HttpData()->Error = QString::fromUtf8(e.what());
        }
        const QString why = p.HttpData()->Error.isEmpty() ? QStringLiteral("no value") : p.HttpData()->Error;
        out << (text ? "t" : "") << id << '\t' << value << '\t' << (ok ? QStringLiteral("ok") : "failed: " + why) << '\n';
        out.flush();
        p.HttpData()->Error.clear();
    }
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    qx::CheckOutputAtExit();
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
    ResolveTable table;
    for (qsizetype r = args.indexOf(QStringLiteral("--resolve")); r >= 0; r = args.indexOf(QStringLiteral("--resolve"))) {
        const QStringList pair = args.value(r + 1).split(u'=');
        if (pair.size() != 2)
            return usage();
        table.ips.insert(pair[0], pair[1]);
        args.remove(r, 2);
    }
    if (!table.ips.isEmpty())
        qx::SetNameLookup(&table);
    const bool asLong = args.removeAll(QStringLiteral("--long")) > 0;
    if (!args.isEmpty() && (args[0] == QLatin1String("fetch") || args[0] == QLatin1String("updates"))) {
        QList<std::pair<bool, int>> ids;
        const bool isFetch = args[0] == QLatin1String("fetch");
        if ((isFetch && (args.size() < 3 || !parseIds(args.mid(2), ids))) || (!isFetch && args.size() != 1))
            return usage();
        qx::TSettingsStore store(qx::DataPath(QStringLiteral("dataparam.ini")));
        qx::RegisterWebEndpoints(store);
        store.LoadAll();
        qx::TSettingsStore::SetInstance(&store);
        if (!isFetch) {
            TEngineUpdatesList updates(QString(), [today] { return today; });
            updates.GetDates();
            QTextStream(stdout) << updates.GetStringFullMonitorParams() << '\n';
            return 0;
        }
        std::unique_ptr<TCashClass> cache = openCache(today);
        if (!cache)
            return 2;
        TCashClass::SetInstance(cache.get());
        qx::RegisterSiteParameterFetches();
        const int rc = fetch(args[1], ids);
        TCashClass::SetInstance(nullptr);
        qx::TSettingsStore::SetInstance(nullptr);
        return rc;
    }
    if (args.size() < 3)
        return usage();
    const QString command = args[0];
    const bool write = command == QLatin1String("cache-write");
    if ((!write && command != QLatin1String("cache-read")) || (write && args.size() != 4) || (!write && args.size() != 3))
        return usage();

    std::unique_ptr<TCashClass> cache = openCache(today);
    if (!cache)
        return 2;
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
