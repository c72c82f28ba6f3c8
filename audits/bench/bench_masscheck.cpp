// Mass-check speed: 100, 250 and 500 rows x 3 catalogue columns on 5 workers (no pause, no URL test)
// against one loopback service answering every endpoint. x_curl compares each run with
// `curl --parallel --parallel-max 5` fetching the same request URLs in the same process run.
#include "audits/masscheck/MassCheckColumns.h"
#include "audits/masscheck/MassCheckRows.h"
#include "audits/masscheck/MassCheckRun.h"
#include "foundation/testsupport/WaitFor.h"
#include "foundation/threads/ThreadsListAction.h"
#include "settings/SettingsStore.h"
#include "web/params/SiteParamRows.h"
#include "web/tests/fakes/FakeHttpService.h"
#include "web/whois/NameLookup.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <mutex>

namespace {

// Answers every lookup in both directions with an empty string, so resolver speed does not enter
// the timings.
struct NoNames : qx::NameLookup {
    QString IPv4Of(const QString &) override { return {}; }
    QString NameOf(const QString &) override { return {}; }
};

// Holds the surroundings shared by all runs: settings, the loopback service, the columns and the
// record of requested targets. The store and the name lookup are registered globally as plain
// pointers into this object, and the destructor takes them back.
struct World {
    QTemporaryDir dir;
    qx::TFakeHttpService service;
    std::unique_ptr<qx::TSettingsStore> store;
    NoNames names;
    std::vector<std::unique_ptr<TMassCheckParamsColumn>> columns;
    std::mutex lock;
    QStringList seen; // request targets of the last run

    World()
    {
        qputenv("QUORVEX_HOME", dir.path().toUtf8());
        for (const char *v : {"http_proxy", "https_proxy", "HTTP_PROXY", "HTTPS_PROXY"})
            qunsetenv(v);
        store = std::make_unique<qx::TSettingsStore>(dir.path() + "/dataparam.ini");
        qx::RegisterWebEndpoints(*store);
        // Endpoints must be registered before their names can be listed and redirected. Whois
        // entries keep their registered values; all others point at the loopback service.
        for (const QString &name : store->EndpointNames())
            if (!name.startsWith("whois."))
                store->SetEndpoint(name, service.address());
        qx::TSettingsStore::SetInstance(store.get());
        qx::SetNameLookup(&names);
        qx::RegisterSiteParameterFetches();
        // One body combines several answer formats, so a single route can serve every column.
        const QByteArray body = "<?xml version=\"1.0\"?><urlinfo><tcy rang=\"4\" value=\"120\"/></urlinfo>"
                                "<div id=\"resultStats\">About 1,230 results</div>(1 - 10 of 1,234)</small>"
                                "запросу найдено 55 </div>";
        qx::TFakeHttpService::Route route;
        route.target = "~.*";
        route.handler = [body](const qx::TFakeHttpService::Request &, const qx::TFakeHttpService::Send &send) {
            // The length is counted in bytes, as HTTP requires; each Cyrillic letter of the body
            // takes two in UTF-8.
            send("HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: " +
                 QByteArray::number(body.size()) + "\r\n\r\n" + body);
        };
        service.addRoute(route);
        service.setObserver([this](const qx::TFakeHttpService::Request &r) {
            // Requests may be observed on another thread while the benchmark clears or copies the
            // list, so each access takes the lock.
            std::lock_guard guard(lock);
            seen << QString::fromUtf8(r.path);
        });
        // Three columns of the same type that differ in ID and action number; the numbers must fit
        // the 8-bit action field.
        for (const auto &[name, id] : std::vector<std::pair<const char *, int>>{{"tic", 2}, {"dmoz", 11}, {"rambler", 14}}) {
            auto c = std::make_unique<TMassCheckParamsColumn>(nullptr);
            c->ID = name;
            c->FType = 0;
            c->FAction = uint8_t(id);
            columns.push_back(std::move(c));
        }
    }
    ~World()
    {
        qx::SetNameLookup(nullptr);
        qx::TSettingsStore::SetInstance(nullptr);
    }
    // Seconds curl takes for the given request targets, 5 at once.
    double curl(const QStringList &targets)
    {
        // The file is written anew on each call, so curl fetches only the targets passed in. If it
        // cannot be opened, the result is 0.
        QFile config(dir.path() + "/curl.cfg");
        if (!config.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        for (const QString &t : targets)
            config.write("url = \"" + service.url(t).toUtf8() + "\"\noutput = \"/dev/null\"\n");
        config.close();
        QElapsedTimer timer;
        timer.start();
        QProcess p;
        p.start("curl", {"--parallel", "--parallel-max", "5", "-s", "--noproxy", "*", "-K", config.fileName()});
        // Waits without a time limit; the measured time includes starting the process.
        p.waitForFinished(-1);
        return timer.nsecsElapsed() / 1e9;
    }
};

World &TheWorld()
{
    // Built on the first call, after main has created the application object, and then shared by
    // all three row counts.
    static World world;
    return world;
}

void BM_MassCheck(benchmark::State &state)
{
    World &w = TheWorld();
    const int count = int(state.range(0));
    QList<TMassCheckParamsColumn *> columns;
    for (auto &c : w.columns)
        columns << c.get();
    qx::MassCheckSettings settings;
    settings.sleep = "0";
    settings.checkExists = false;
    settings.threadsCount = "5";
    double ours = 0, theirs = 0;
    int64_t values = 0;
    QString firstError;
    for (auto _ : state) {
        state.PauseTiming();
        // New rows for each iteration, made while the timer is paused, so no values or errors
        // carry over from the previous run.
        std::vector<std::unique_ptr<TMassCheckParamsRow>> rows;
        QList<TMassCheckParamsRow *> list;
        for (int i = 0; i < count; ++i) {
            rows.push_back(std::make_unique<TMassCheckParamsRow>(QString("http://bench%1.ru").arg(i)));
            list << rows.back().get();
        }
        {
            std::lock_guard guard(w.lock);
            // Drops the targets of the previous run together with those that curl requested after
            // it.
            w.seen.clear();
        }
        state.ResumeTiming();
        QElapsedTimer timer;
        timer.start();
        auto run = qx::MassCheckRun::Prepare(list, columns, settings, nullptr, {});
        run->Runner().Start();
        // The run object has to stay alive until all workers are done; the wait gives up after 30
        // minutes.
        qx::test::WaitFor([&] { return run->Runner().AllDone(); }, std::chrono::minutes(30));
        ours += timer.nsecsElapsed() / 1e9;
        state.PauseTiming();
        for (auto &r : rows) {
            values += r->ValueCount();
            // Only the first error is kept, and it becomes the benchmark's label; errors do not
            // stop the measurement.
            if (!r->ErrorText().isEmpty() && firstError.isEmpty())
                firstError = r->Url() + ": " + r->ErrorText();
        }
        QStringList targets;
        {
            // The list is copied under the lock, which is released before curl starts. Curl's
            // requests reach the same observer, which needs the lock, so holding it during the
            // fetch would block them.
            std::lock_guard guard(w.lock);
            targets = w.seen;
        }
        theirs += w.curl(targets);
        state.ResumeTiming();
    }
    if (!firstError.isEmpty())
        state.SetLabel(firstError.toStdString());
    state.counters["values"] = double(values) / double(state.iterations());
    // Uses the separately summed run time: 500 rows over 3 iterations in 6 s give 250 rows a
    // second.
    state.counters["rows_per_s"] = double(count) * double(state.iterations()) / ours;
    state.counters["x_curl"] = theirs > 0 ? ours / theirs : 0;
}
// Wall-clock time is used because the checks run on worker threads, whose work the main thread's
// CPU time would not show.
BENCHMARK(BM_MassCheck)->Arg(100)->Arg(250)->Arg(500)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
