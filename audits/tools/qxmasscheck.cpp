// qxmasscheck: a mass check of URLs from the command line.
//   qxmasscheck [--threads N] [--sleep MS] [--no-test-url] [--column NAME=TYPE:ID]... URL...
// Loads the data folder's mass-check column list (creating the default set at first start). Given
// columns (TYPE 0 number, 1 string, 2 page URL; ID the parameter id) replace the list's for this run
// and are not saved. --threads and --sleep stand for the settings ThreadsCount and Sleep.
// Prints, per URL in the given order: the URL, a TAB and each run column's value ("-" when the row holds
// none), then a TAB and the row's error text; then "rows: N, errors: E". Run messages print as
// "message: TEXT". The data root is $QUORVEX_HOME; settings and endpoints come from its dataparam.ini.
// SIGTERM, SIGHUP or Ctrl+C during the run stops it as the window's Stop does: the rows checked by then
// are printed with their values, the others as they stand.
// Exit 0 when the run reached its end, 1 on a failure to start, 2 on bad arguments.
#include "audits/masscheck/MassCheckColumns.h"
#include "audits/masscheck/MassCheckParamsLoader.h"
#include "audits/masscheck/MassCheckRows.h"
#include "audits/masscheck/MassCheckRun.h"
#include "foundation/core/ConsoleOutput.h"
#include "foundation/locale/LacaleAppObject.h"
#include "foundation/threads/MainThreadQueue.h"
#include "foundation/threads/TerminationSignals.h"
#include "foundation/threads/ThreadsListAction.h"
#include "settings/SettingsStore.h"
#include "web/cache/CashClass.h"
#include "web/console/ToolEnvironment.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QRegularExpression>
#include <QTextStream>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

int usage()
{
    std::fprintf(stderr, "usage: qxmasscheck [--threads N] [--sleep MS] [--no-test-url] "
                         "[--column NAME=TYPE:ID]... URL...\n");
    return 2;
}

QTextStream &out()
{
    static QTextStream s(stdout);
    return s;
}

QTextStream &err()
{
    static QTextStream s(stderr);
    return s;
}

struct GivenColumn {
    QString name;
    uint8_t type;
    uint8_t id;
};

} // namespace

int main(int argc, char *argv[])
{
    qx::CheckOutputAtExit();
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    QString threads, sleep;
    bool testUrl = true;
    std::vector<GivenColumn> given;
    QStringList urls;
    static const QRegularExpression columnRe(QStringLiteral("^(.+)=([012]):([0-9]{1,3})$"));
    while (!args.isEmpty()) {
        const QString a = args.takeFirst();
        if (a == "--no-test-url") {
            testUrl = false;
        } else if (a == "--threads" || a == "--sleep" || a == "--column") {
            if (args.isEmpty())
                return usage();
            const QString v = args.takeFirst();
            if (a == "--threads") {
                threads = v;
            } else if (a == "--sleep") {
                sleep = v;
            } else {
                const auto m = columnRe.match(v);
                if (!m.hasMatch() || m.captured(3).toInt() > 255)
                    return usage();
                given.push_back({m.captured(1).trimmed(), uint8_t(m.captured(2).toInt()),
                                 uint8_t(m.captured(3).toInt())});
            }
        } else if (a.startsWith("--")) {
            return usage();
        } else {
            urls << a.trimmed().toLower();
        }
    }
    if (urls.isEmpty())
        return usage();

    QString error;
    qx::ToolEnvironment env;
    if (!env.Open(&error)) {
        err() << error << '\n';
        return 1;
    }
    TLacaleAppObject &language = env.Language();
    const bool russian = env.Russian();

    if (!env.OpenCache(&error)) {
        err() << error << '\n';
        return 1;
    }

    int rc = 0;
    try {
        TMassCheckParamsColumns list(qx::MassCheckFolder(), language.GetLanguagePriffex());
        if (!TMassCheckParamsLoader::DoLoadColumnsList(list, russian, {}, &error)) {
            err() << error << '\n';
            rc = 1;
        }
        // Columns of the command line: no owner, so they are never written.
        std::vector<std::unique_ptr<TMassCheckParamsColumn>> own;
        QList<TMassCheckParamsColumn *> columns;
        if (given.empty()) {
            for (int32_t i = 0; i < list.GetCount(); ++i)
                columns << list.GetColumn(i);
        } else {
            for (const GivenColumn &g : given) {
                auto c = std::make_unique<TMassCheckParamsColumn>(nullptr);
                c->ID = g.name;
                c->FType = g.type;
                (g.type == 1 ? c->FStringAction : c->FAction) = g.id;
                columns << c.get();
                own.push_back(std::move(c));
            }
        }
        std::vector<std::unique_ptr<TMassCheckParamsRow>> rows;
        QList<TMassCheckParamsRow *> queue;
        for (const QString &u : urls) {
            rows.push_back(std::make_unique<TMassCheckParamsRow>(u));
            queue << rows.back().get();
        }
        qx::MassCheckSettings settings = qx::MassCheckSettings::FromStore();
        if (!threads.isEmpty())
            settings.threadsCount = threads;
        if (!sleep.isEmpty())
            settings.sleep = sleep;
        settings.checkExists = settings.checkExists && testUrl;
        qx::MassCheckRunHooks hooks;
        hooks.message = [](const QString &text) { out() << "message: " << text << '\n'; };
        auto run = qx::MassCheckRun::Prepare(queue, columns, settings, nullptr, hooks);
        if (run) {
            TMainThreadQueue::Instance().EnsureNotifier();
            QEventLoop loop;
            QObject::connect(&run->Runner(), &TThreadsListAction::RunFinished, &loop, &QEventLoop::quit);
            const qx::RunStopOnSignals stop([&run] { run->Runner().Abort(); });
            run->Runner().Start();
            if (!run->Runner().AllDone())
                loop.exec();
        }
        int errors = 0;
        for (const auto &row : rows) {
            out() << row->Url();
            for (TMassCheckParamsColumn *c : columns) {
                QString text;
                const bool held = row->GetData(c->Identifier(), c->FType, text).has_value();
                out() << '\t' << (held || c->FType == TMassCheckParamsColumn::TypePageUrl ? text : QStringLiteral("-"));
            }
            const QString e = row->ErrorText();
            out() << '\t' << e << '\n';
            errors += e.isEmpty() ? 0 : 1;
        }
        out() << "rows: " << rows.size() << ", errors: " << errors << '\n';
    } catch (const std::exception &e) {
        err() << e.what() << '\n';
        rc = 1;
    }
    out().flush();
    TCashClass::SetInstance(nullptr);
    qx::TSettingsStore::SetInstance(nullptr);
    return rc;
}
