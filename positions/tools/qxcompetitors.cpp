// qxcompetitors: the competitor search without its window, over the data root ($QUORVEX_HOME, or --data).
//
//   qxcompetitors [--data DIR] [--lang ru|en] list
//   qxcompetitors [--data DIR] [--lang ru|en] import FILE [--overwrite]
//   qxcompetitors [--data DIR] [--lang ru|en] export FILE NAME...
//   qxcompetitors [--data DIR] [--lang ru|en] delete NAME
//   qxcompetitors [--data DIR] [--lang ru|en] trust NAME
//   qxcompetitors [--data DIR] [--lang ru|en] run --site URL --query TEXT [--trust] [--only-position]
//                                               [--service-base URL]
//
// list prints "engine<TAB>NAME<TAB>checked|unchecked<TAB>trusted|untrusted<TAB>HOST<TAB>REGION" in tree
// order. import prints "added", "replaced" and "icon" lines per engine and the closing message; export
// writes the named engines (with their icons) into an .engq file; trust records the user's agreement to
// the engine's script as it stands. run answers the question about unreviewed scripts Yes with --trust,
// else No, and prints "skipped<TAB>NAME", "row<TAB>ENGINE<TAB>POSITION<TAB>URL<TAB>TITLE<TAB>CY<TAB>PR<TAB>my|-",
// "message<TAB>ENGINE<TAB>TEXT" and "status<TAB>TEXT"; --service-base points every service endpoint
// (citation index, PageRank) at URL. Exit 0 when the command reached its end, 1 on an error, 3 on bad
// arguments.
#include "ToolEnglish.h"
#include "foundation/core/AtomicFile.h"
#include "foundation/core/ConsoleOutput.h"
#include "foundation/core/DataFolder.h"
#include "foundation/core/DelphiFormat.h"
#include "foundation/formats/BinObjFile.h"
#include "foundation/ini/IniFile.h"
#include "foundation/threads/MainThreadQueue.h"
#include "positions/competitors/CompetitorStrings.h"
#include "positions/competitors/EngineElement.h"
#include "positions/competitors/EngineFiles.h"
#include "positions/competitors/EnginePosterClass.h"
#include "positions/competitors/EngineTreeModel.h"
#include "positions/competitors/EnginesListLoader.h"
#include "web/console/ToolEnvironment.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <cstdio>
#include <memory>

namespace {

// Runs one command per call and turns its result into an exit code. main() takes the leading
// options, checks the command's arguments in full and only then opens the environment, so a bad
// call ends before any data is touched. Single engines are read from the engines file by name,
// while list and run load the whole tree. There is no event loop: the functions serve the main
// thread queue themselves until the loader or the poster is done. During a run, RunView takes the
// place of the window, giving the inputs and printing the results.
int usage()
{
    std::fputs("usage: qxcompetitors [--data DIR] [--lang ru|en] list\n"
               "       qxcompetitors [--data DIR] [--lang ru|en] import FILE [--overwrite]\n"
               "       qxcompetitors [--data DIR] [--lang ru|en] export FILE NAME...\n"
               "       qxcompetitors [--data DIR] [--lang ru|en] delete NAME | trust NAME\n"
               "       qxcompetitors [--data DIR] [--lang ru|en] run --site URL --query TEXT [--trust] "
               "[--only-position] [--service-base URL]\n",
               stderr);
    return 3;
}

void out(const QString &line)
{
    // Flushed after each line, so a program reading through a pipe sees results as they come and
    // not when the buffer fills.
    std::fputs((line + u'\n').toUtf8().constData(), stdout);
    std::fflush(stdout);
}

void err(const QString &line)
{
    std::fputs((line + u'\n').toUtf8().constData(), stderr);
}

// Reads the engines file into the tree as the window does when it opens.
void loadList(qx::EngineTreeModel &model)
{
    TEnginesListLoader loader(&model, nullptr, nullptr);
    loader.ProcessLoad();
    // Runs the work queued for the main thread until the loader is done. Returning earlier would
    // destroy the local loader in the middle of its load and leave the tree incomplete.
    TMainThreadQueue::Instance().ServeUntil([&] { return loader.Finished(); });
}

// The engine of that name in the user's engines file, or none.
std::unique_ptr<TEngineElementItem> readEngine(const QString &name)
{
    try {
        TbinObjFile file(qx::EnginesFilePath(), fmOpenRead);
        TStreamEx data;
        // An unknown name gives null, and so does a stream error such as a file that cannot be
        // opened. Callers can't tell the two apart and print "no engine" for both.
        if (!file.ReadSection(name.trimmed(), data))
            return nullptr;
        // Goes back to the start, since the element is built by reading the same stream from its
        // beginning.
        data.SetPosition(0);
        QStringList names;
        file.GetSections(&names);
        // Takes the spelling of the file over the one typed: if the section is stored as "Google",
        // a found "google" becomes "Google". Without a match in the list the typed name stays. The
        // callers delete and trust under this name.
        QString stored = name.trimmed();
        for (const QString &n : names)
            if (n.trimmed().compare(stored, Qt::CaseInsensitive) == 0)
                stored = n.trimmed();
        return TEngineElementItem::CreateNewEngineMashine(stored, data);
    } catch (const EStreamError &) {
        return nullptr;
    }
}

int list()
{
    qx::EngineTreeModel model;
    loadList(model);
    // Read once for the whole list. An engine's trust is looked up by its name together with its
    // present script.
    const TMemIniFile index(qx::EngineIndexPath());
    for (int i = 0; i < model.EngineCount(); ++i) {
        const TEngineElementItem *e = model.Engine(i);
        // An engine without a selected region gets an empty last field, so every line has the same
        // six fields.
        out(QStringList{QStringLiteral("engine"), e->fName,
                        model.IsChecked(i) ? QStringLiteral("checked") : QStringLiteral("unchecked"),
                        qx::EngineTrusted(index, e->fName, e->fSourceData.fScript) ? QStringLiteral("trusted")
                                                                                     : QStringLiteral("untrusted"),
                        e->fHost, e->fSelectedRegion ? e->fSelectedRegion->FText : QString()}
                .join(u'\t'));
    }
    return 0;
}

int import(const QString &file, bool overwrite)
{
    qx::EngqImport report;
    const bool ok = qx::ReadEngqFile(file, overwrite, report);
    // The lists are printed before the result is looked at, so what the report holds is shown even
    // when the import failed. In that case the error follows on stderr and the closing count is
    // left out.
    for (const QString &n : report.added)
        out(QStringLiteral("added\t") + n);
    for (const QString &n : report.replaced)
        out(QStringLiteral("replaced\t") + n);
    for (const QString &n : report.iconsAdded + report.iconsReplaced)
        out(QStringLiteral("icon\t") + n);
    if (!ok) {
        err(report.error);
        return 1;
    }
    out(qx::Format(qx::str::fc_engq_count, {qx::FormatArg::fromInt(report.count)}));
    return 0;
}

int exportEngines(const QString &file, const QStringList &names)
{
    // Owns the elements, while the second vector only points to them. Moving a unique_ptr or
    // growing the vector does not move the element itself, so those pointers stay good until the
    // function returns.
    std::vector<std::unique_ptr<TEngineElementItem>> engines;
    std::vector<const TEngineElementItem *> list;
    // All names are resolved before anything is written: one unknown name ends the command with 1
    // and no export file is begun.
    for (const QString &n : names) {
        auto e = readEngine(n);
        if (!e) {
            err(QStringLiteral("no engine ") + n);
            return 1;
        }
        // The plain pointer is taken before the move, because e is empty after it.
        list.push_back(e.get());
        engines.push_back(std::move(e));
    }
    QString error;
    if (!qx::WriteEngqFile(file, list, &error)) {
        err(error);
        return 1;
    }
    return 0;
}

int deleteEngine(const QString &name)
{
    auto e = readEngine(name);
    if (!e) {
        err(QStringLiteral("no engine ") + name);
        return 1;
    }
    QString error;
    // Deletion is a method of the loaded element, which is why the engine is read first.
    if (!e->DeleteEngine(&error)) {
        err(error);
        return 1;
    }
    return 0;
}

int trust(const QString &name)
{
    auto e = readEngine(name);
    if (!e) {
        err(QStringLiteral("no engine ") + name);
        return 1;
    }
    QString error;
    // Uses the stored name and the script just read, the same pair that list passes when it asks
    // whether an engine is trusted.
    if (!qx::TrustEngineScript(e->fName, e->fSourceData.fScript, &error)) {
        err(error);
        return 1;
    }
    return 0;
}

// Stands where the window would: the poster calls it for inputs, for the answer about scripts and
// with each result. It keeps a reference to the model, which must outlive it. m_done ends the wait
// in run() and m_ok decides the exit code.
class RunView : public qx::EnginePosterView {
public:
    RunView(qx::EngineTreeModel &model, qx::CompetitorRunInputs in, bool trust)
        : m_model(model), m_in(std::move(in)), m_trust(trust)
    {
    }
    qx::CompetitorRunInputs PrepereToPostEngines() override { return m_in; }
    // Ignores which scripts are asked about and gives one answer for the whole run, No unless
    // --trust was given.
    qx::TrustAnswer AskTrust(const QString &, const QStringList &) override
    {
        return m_trust ? qx::TrustAnswer::Yes : qx::TrustAnswer::No;
    }
    void SkippedEngine(const QString &name) override { out(QStringLiteral("skipped\t") + name); }
    void DoShowStatus(const QString &text) override { out(QStringLiteral("status\t") + text); }
    void PDoOnGetURL(int engineRow, int resultRow) override
    {
        // The poster passes only row numbers, so the result is looked up in the shared model.
        const TEngineListItem *r = m_model.Result(engineRow, resultRow);
        const QString engine = m_model.Engine(engineRow)->fName;
        // A result without a URL is not a found page but a text about the engine, and is printed
        // as a message line.
        if (r->URL.isEmpty()) {
            out(QStringList{QStringLiteral("message"), engine, r->Message}.join(u'\t'));
            return;
        }
        out(QStringList{QStringLiteral("row"), engine, QString::number(r->Position), r->URL, r->Title,
                        QString::number(r->CY), QString::number(r->PR),
                        r->IsMyItem ? QStringLiteral("my") : QStringLiteral("-")}
                .join(u'\t'));
    }
    void FinishedPostEngines(const QString &status) override
    {
        out(QStringLiteral("status\t") + status);
        // Success is told by the text alone. It is compared with the program string in force, so
        // the test also holds when English was chosen; any other closing status makes the exit
        // code 1.
        m_ok = status == qx::str::fc_run_done.Text();
        m_done = true;
    }
    bool m_ok = false;
    bool m_done = false;

private:
    qx::EngineTreeModel &m_model;
    qx::CompetitorRunInputs m_in;
    bool m_trust;
};

int run(const qx::CompetitorRunInputs &in, bool trustAll)
{
    qx::EngineTreeModel model;
    loadList(model);
    RunView view(model, in, trustAll);
    {
        // The poster points to both the model and the view, so it lives in an inner block and is
        // destroyed before either of them.
        TEnginePosterClass poster(&model, nullptr, &view);
        poster.ProcessPost();
        TMainThreadQueue::Instance().ServeUntil([&] { return view.m_done; });
    }
    // Serves the queue once more after the poster has gone, while the model and the view are still
    // alive for whatever was left in it.
    TMainThreadQueue::Instance().Serve();
    return view.m_ok ? 0 : 1;
}


} // namespace

int main(int argc, char **argv)
{
    qx::CheckOutputAtExit();
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    bool english = false;
    // Takes options only up to the first argument without "--", so they must come before the
    // command: "list --data DIR" leaves two arguments after list and ends in usage(). An option
    // without its value ends there too, and a --lang value other than "en" leaves English off.
    while (!args.isEmpty() && args.first().startsWith(QStringLiteral("--"))) {
        const QString a = args.takeFirst();
        if (a == QLatin1String("--data") && !args.isEmpty())
            qputenv("QUORVEX_HOME", QDir(args.takeFirst()).absolutePath().toUtf8());
        else if (a == QLatin1String("--lang") && !args.isEmpty())
            english = args.takeFirst() == QLatin1String("en");
        else
            return usage();
    }
    if (args.isEmpty())
        return usage();
    const QString command = args.takeFirst();

    qx::CompetitorRunInputs in;
    bool overwrite = false, trustAll = false;
    QString serviceBase;
    if (command == QLatin1String("import")) {
        if (args.isEmpty())
            return usage();
        // The flag may stand before or after the file name: it is taken out wherever it is, and
        // exactly one argument must then be left.
        overwrite = args.removeAll(QStringLiteral("--overwrite")) > 0;
        if (args.size() != 1)
            return usage();
    } else if (command == QLatin1String("run")) {
        // run takes no bare arguments, so the whole list is used up here.
        QStringList rest = args;
        args.clear();
        while (!rest.isEmpty()) {
            // The two flags without a value are tried first. After them an empty rest means that a
            // value is missing, so "--site" as the last argument ends in usage() and takeFirst()
            // is not called on an empty list.
            const QString a = rest.takeFirst();
            if (a == QLatin1String("--trust"))
                trustAll = true;
            else if (a == QLatin1String("--only-position"))
                in.onlyPosition = true;
            else if (rest.isEmpty())
                return usage();
            else if (a == QLatin1String("--site"))
                in.site = rest.takeFirst();
            else if (a == QLatin1String("--query"))
                in.query = rest.takeFirst();
            else if (a == QLatin1String("--service-base"))
                serviceBase = rest.takeFirst();
            else
                return usage();
        }
        if (in.site.isEmpty() || in.query.isEmpty())
            return usage();
    } else if ((command == QLatin1String("list") && !args.isEmpty()) ||
               (command == QLatin1String("export") && args.size() < 2) ||
               ((command == QLatin1String("delete") || command == QLatin1String("trust")) && args.size() != 1) ||
               (command != QLatin1String("list") && command != QLatin1String("export") &&
                command != QLatin1String("delete") && command != QLatin1String("trust"))) {
        // Reached by an unknown command, by list with any argument, by export without both a file
        // and a name, and by delete or trust with other than one name.
        return usage();
    }

    QString error;
    qx::ToolEnvironment env;
    // The data root chosen by --data is already in the process environment at this point; setting
    // it later would be too late for the paths used here.
    if (!env.Open(&error)) {
        err(error);
        return 1;
    }
    // Declared outside the condition, so the folder lasts until main() ends. The language object
    // itself is dropped at once, which ends the window texts but leaves the program strings that a
    // console tool prints. When English can't be loaded, the command goes on in the language it
    // has.
    QTemporaryDir languageDir;
    if (english)
        (void)qx::tools::UseShippedEnglish(languageDir);
    // A new data root may lack these folders. mkpath also succeeds when they exist, so repeated
    // calls do no harm.
    QDir().mkpath(qx::EnginesFolder());
    QDir().mkpath(qx::TempFolder());
    if (command == QLatin1String("list"))
        return list();
    if (command == QLatin1String("import"))
        return import(args.first(), overwrite);
    if (command == QLatin1String("export"))
        return exportEngines(args.first(), args.mid(1));
    if (command == QLatin1String("delete"))
        return deleteEngine(args.first());
    if (command == QLatin1String("trust"))
        return trust(args.first());

    qx::TSettingsStore &store = env.Store();
    // Done before the run starts, so its requests go to the given base. Endpoints whose names
    // start with "whois." keep their addresses.
    if (!serviceBase.isEmpty())
        for (const QString &name : store.EndpointNames())
            if (!name.startsWith(QStringLiteral("whois.")))
                store.SetEndpoint(name, serviceBase);
    // Only run gets this far, so the other commands work without opening the cache.
    if (!env.OpenCache(&error)) {
        err(error);
        return 1;
    }
    return run(in, trustAll);
}
