// qxproxycheck: checks proxies from files as the proxy checker's run does, over the data root as found
// ($QUORVEX_HOME: settings from dataparam.ini, the parameter cache as the program opens it).
//
//   qxproxycheck [--out DIR] TYPE=FILE...
//
// TYPE is http, socks4 or socks5; each line of FILE is read by the import line rule (fields
// host\port\username\password, separator ":"). With --out the result files go under DIR (default
// template, "::" rule). Prints a line per proxy in input order:
//   RESULT-LINE<TAB>HTTP|SOCKS4|SOCKS5<TAB>works|failed|not checked<TAB>LOCATION<TAB>ERROR
// A result file that cannot be written ends the run: the cause goes to stderr and the exit code is 1;
// the proxies the run did not come to read "not checked". As many proxies are checked at once as the
// settings say.
// The check target is the settings' (the CONNECT test's host, or the endpoint "proxycheck.target").
#include "foundation/core/AtomicFile.h"
#include "foundation/core/ConsoleOutput.h"
#include "foundation/core/DataFolder.h"
#include "foundation/threads/ThreadObject.h"
#include "settings/SettingsStore.h"
#include "web/cache/CashClass.h"
#include "web/proxy/ProxyImportLine.h"
#include "web/proxycheck/ProxyCheckSettings.h"
#include "web/proxycheck/ProxyCheckerList.h"
#include "web/proxycheck/ProxyCheckerThread.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QTextStream>
#include <cstdio>
#include <memory>
#include <stdexcept>

namespace {

int usage()
{
    std::fputs("usage: qxproxycheck [--out DIR] TYPE=FILE...   (TYPE http, socks4 or socks5)\n", stderr);
    return 3;
}

int typeOf(const QString &name)
{
    static const QStringList names = {"http", "socks4", "socks5"};
    return int(names.indexOf(name.toLower()));
}

} // namespace

int main(int argc, char **argv)
{
    qx::CheckOutputAtExit();
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    QString out;
    if (args.size() >= 2 && args[0] == QLatin1String("--out")) {
        out = args[1];
        args = args.mid(2);
    }
    if (args.isEmpty())
        return usage();

    qx::TSettingsStore store(qx::DataPath(QStringLiteral("dataparam.ini")));
    store.LoadAll();
    qx::TSettingsStore::SetInstance(&store);
    std::unique_ptr<TCashClass> cache;
    try {
        cache = std::make_unique<TCashClass>(TCashClass::DefaultFolder(), [] { return QDate::currentDate(); });
        cache->LoadOptList();
        cache->LoadCash();
        cache->WaitLoaded();
        TCashClass::SetInstance(cache.get());
    } catch (const std::runtime_error &e) {
        std::fprintf(stderr, "%s (no cache: location answers are not kept)\n", e.what());
    }

    {
        TProxyCheckerList list;
        QVector<TProxyCheckerItem *> items;
        for (const QString &arg : args) {
            const qsizetype eq = arg.indexOf(QLatin1Char('='));
            const int type = eq > 0 ? typeOf(arg.left(eq)) : -1;
            QFile file(eq > 0 ? arg.mid(eq + 1) : QString());
            if (type < 0 || !file.open(QIODevice::ReadOnly | QIODevice::Text)) {
                std::fprintf(stderr, "cannot read %s\n", qPrintable(arg));
                return usage();
            }
            for (const QString &line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
                qx::ProxyLineFields f;
                if (line.trimmed().isEmpty()
                    || !ParseStringData(line, qx::kDefaultProxyFieldOrder, qx::kDefaultProxyDelimiter, f))
                    continue;
                bool portOk = false;
                f.port.trimmed().toInt(&portOk);
                if (f.host.trimmed().isEmpty() || !portOk)
                    continue;
                if (TProxyCheckerItem *item = list.AddServer(f.host.trimmed(), f.port, f.user, f.password, uint8_t(type)))
                    items.append(item);
            }
        }
        qx::SetCheckOptions(list, store, nullptr);
        qx::ProxyCheckRunOptions options;
        options.writeFiles = !out.isEmpty();
        options.folder = out;
        options.threads = qx::CheckThreads(store);
        QString error;
        if (!out.isEmpty() && !qx::MakeFolders(out, &error)) {
            std::fprintf(stderr, "cannot make %s: %s\n", qPrintable(out), qPrintable(error));
            return 1;
        }
        {
            auto worker = qx::MakeWorker<TProxyCheckerThread>(nullptr, items, &list, options);
            worker->ProcessAction();
            worker->WaitFor();
            error = worker->ResultText();
        }
        static const char *const kTypes[] = {"HTTP", "SOCKS4", "SOCKS5"};
        QTextStream cout(stdout);
        for (const TProxyCheckerItem *item : items) {
            cout << qx::ProxyResultLine(*item, options.lineTemplate, options.removeEmptySeparators) << '\t'
                 << kTypes[item->FProxyType] << '\t'
                 << (!item->FTested ? "not checked" : item->FWorks ? "works" : "failed") << '\t' << item->FGeoPlace
                 << '\t' << item->FErrorText << '\n';
        }
        if (!error.isEmpty()) {
            cout.flush();
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return 1;
        }
    }
    TCashClass::SetInstance(nullptr);
    cache.reset();
    qx::TSettingsStore::SetInstance(nullptr);
    return 0;
}
