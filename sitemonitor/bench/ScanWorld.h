/*
 * Sets up process-wide state for a scan without outside servers: settings, name lookup and
 * parameter fetches are registered globally, and the endpoints outside "whois." lead to the local
 * service. The constructor does all the wiring, so a benchmark just creates one and reads its
 * columns. The destructor resets the globals to null instead of their earlier values, so two of
 * these must not overlap.
 */
#pragma once
// The site monitor benchmarks' world: a data folder, one loopback service answering every endpoint after
// 1 ms (a page that satisfies the citation index, Google count, DMOZ and Rambler readers), and four
// columns over them (two pass the engine gates, two do not).
#include "settings/SettingsStore.h"
#include "sitemonitor/model/ColumnListElements.h"
#include "web/params/SiteParamRows.h"
#include "web/tests/fakes/FakeHttpService.h"
#include "web/whois/NameLookup.h"

#include <QTemporaryDir>
#include <memory>

namespace {

// Answers lookups with an empty string at once, which keeps DNS delays out of the timings.
struct NoNames : qx::NameLookup {
    QString IPv4Of(const QString &) override { return {}; }
    QString NameOf(const QString &) override { return {}; }
};

// Members are destroyed in reverse order, so columns go before the store and the folder they were
// built over goes last.
struct ScanWorld {
    QTemporaryDir dir;
    qx::TFakeHttpService service;
    std::unique_ptr<qx::TSettingsStore> store;
    NoNames names;
    std::unique_ptr<TColumnListElements> columns;

    explicit ScanWorld(const QString &columnsFolder = "m/")
    {
        qputenv("QUORVEX_HOME", dir.path().toUtf8());
        store = std::make_unique<qx::TSettingsStore>(dir.path() + "/dataparam.ini");
        qx::RegisterWebEndpoints(*store);
        // Runs after registration, which supplies the names. Those starting with "whois." keep
        // their registered value, as the service here speaks HTTP.
        for (const QString &name : store->EndpointNames())
            if (!name.startsWith("whois."))
                store->SetEndpoint(name, service.address());
        qx::TSettingsStore::SetInstance(store.get());
        qx::SetNameLookup(&names);
        qx::RegisterSiteParameterFetches();
        const QByteArray body = "<?xml version=\"1.0\"?><urlinfo><tcy rang=\"4\" value=\"120\"/></urlinfo>"
                                "<div id=\"resultStats\">About 1,230 results</div>(1 - 10 of 1,234)</small>"
                                "запросу найдено 55 </div>";
        qx::TFakeHttpService::Route route;
        route.target = "~.*";
        route.delayMs = 1;
        // Captures the body by value because the handler runs after the constructor's local is
        // gone.
        route.handler = [body](const qx::TFakeHttpService::Request &, const qx::TFakeHttpService::Send &send) {
            send("HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: " +
                 QByteArray::number(body.size()) + "\r\n\r\n" + body);
        };
        service.addRoute(route);
        columns = std::make_unique<TColumnListElements>(dir.path() + "/" + columnsFolder, "");
        const std::pair<const char *, int> ids[] = {{"tic", 2}, {"gindex", 9}, {"dmoz", 11}, {"rambler", 14}};
        for (const auto &[title, id] : ids)
            columns->AddColumn(title, 0, true)->FAction = uint8_t(id);
    }
    ~ScanWorld()
    {
        // The globals point at members of this object, so they are cleared before those members
        // are destroyed.
        qx::SetNameLookup(nullptr);
        qx::TSettingsStore::SetInstance(nullptr);
    }
};

} // namespace
