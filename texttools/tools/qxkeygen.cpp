// qxkeygen: one keyword generation without a window, under $QUORVEX_HOME (a test tool, not installed).
//
//   qxkeygen [--script FILE.pas] (--url URL | TEXTFILE)
//
// Runs the installed keyword script (or FILE.pas) over the text file, or over the page at URL after
// loading it, with the generation options the window reads from dataparam.ini. Prints "status<TAB>text"
// lines on stderr and the result exactly on stdout; exits 1 with the error on stderr.
#include "foundation/core/AtomicFile.h"
#include "foundation/core/ConsoleOutput.h"
#include "foundation/core/DataFolder.h"
#include "foundation/threads/ThreadObject.h"
#include "texttools/content/ContentStrings.h"
#include "texttools/keygen/KeyGenOptions.h"
#include "texttools/keygen/KeyGenStrings.h"
#include "texttools/keygen/KeyGenWorkers.h"
#include "web/console/ToolEnvironment.h"

#include <QCoreApplication>
#include <QTextStream>

namespace {

QTextStream &err()
{
    static QTextStream s(stderr);
    return s;
}

// Plays both views, because the two workers run one after the other and pass data through it: the
// loader fills `text`, main builds `settings` from that, and the generator reads `settings` and
// fills `result`. Both report into `errors`.
class Console : public qx::KeyGenLoaderView, public qx::KeyGenGeneratorView {
public:
    QString address, text, result;
    qx::KeyGenSettings settings;
    QStringList errors;

    // Read when the loader starts, so main must have set `address` before ProcessAction.
    QString LoaderStarts(TContSourceLoader *) override { return address; }
    void LoaderProgress(int64_t, int) override {}
    void LoaderText(const QString &t) override { text = t; }
    // An empty string means the load succeeded and must not become an entry, since main takes any
    // entry in `errors` as failure.
    void LoaderFinished(const QString &error) override
    {
        if (!error.isEmpty())
            errors << error;
    }
    qx::KeyGenSettings GeneratorStarts(TKeyWordsGenerator *) override { return settings; }
    // Flushed line by line so that the status shows while the generator is still working.
    void GeneratorStatus(const QString &status) override { err() << "status\t" << status << '\n' << Qt::flush; }
    void GeneratorResult(const QString &r) override { result = r; }
    void GeneratorFinished(const QStringList &e) override { errors << e; }
};

int usage()
{
    err() << "usage: qxkeygen [--script FILE.pas] (--url URL | TEXTFILE)\n";
    return 2;
}

} // namespace

int main(int argc, char *argv[])
{
    qx::CheckOutputAtExit();
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    QString scriptFile, url, textFile;
    while (!args.isEmpty()) {
        const QString a = args.takeFirst();
        // Both options take one value, and the conditional picks the variable to assign: "--url X"
        // sets url, "--script F" sets scriptFile. The value is taken as it stands, even if it
        // begins with "--", and a repeated option keeps the last one.
        if (a == QLatin1String("--script") || a == QLatin1String("--url")) {
            if (args.isEmpty())
                return usage();
            (a == QLatin1String("--script") ? scriptFile : url) = args.takeFirst();
        } else if (a.startsWith(QLatin1String("--")) || !textFile.isEmpty()) {
            return usage();
        } else {
            textFile = a;
        }
    }
    // Equal means both are missing or both are given; exactly one source is accepted.
    if (url.isEmpty() == textFile.isEmpty())
        return usage();

    QString error;
    qx::ToolEnvironment env;
    if (!env.Open(&error)) {
        err() << error << '\n';
        return 1;
    }
    Console console;
    QString script;
    if (!scriptFile.isEmpty()) {
        if (!qx::ReadTextFile(scriptFile, script, &error)) {
            err() << error << '\n';
            return 1;
        }
    } else {
        // An installed script has to be both marked as installed and non-empty; otherwise there is
        // nothing to run.
        const qx::KeyGenScript installed = qx::LoadKeyGenScript();
        if (!installed.installed || installed.source.isEmpty()) {
            err() << qx::str::kg_noscript.Text() << '\n';
            return 1;
        }
        script = installed.source;
    }
    if (!url.isEmpty()) {
        // Normalised first, so the address that is checked is the very one the loader will fetch.
        console.address = qx::NormaliseKeyGenAddress(url);
        if (!qx::KeyGenAddressUsable(console.address)) {
            err() << qx::str::ca_nourl.Text() << '\n';
            return 1;
        }
        {
            // `console` outlives the worker that points to it. The wait guarantees that `text` and
            // `errors` are complete before they are read.
            auto loader = qx::MakeWorker<TContSourceLoader>(&console, env.Store().GetMimeTypesList());
            loader->ProcessAction();
            (void)loader->WaitFor();
        }
        // Stopping here also means `errors` is empty when the generator starts, so the later check
        // sees its errors only.
        if (!console.errors.isEmpty()) {
            err() << console.errors.join('\n') << '\n';
            return 1;
        }
    } else if (!qx::ReadTextFile(textFile, console.text, &error)) {
        err() << error << '\n';
        return 1;
    }
    const qx::KeyGenOptions options = qx::LoadKeyGenOptions(qx::DataPath(QStringLiteral("dataparam.ini")));
    // Has to follow the load or the file read, as the settings are built from the finished text;
    // the generator collects them through GeneratorStarts.
    console.settings = qx::MakeKeyGenSettings(console.text, options, script);
    {
        auto generator = qx::MakeWorker<TKeyWordsGenerator>(&console, env.Store().GetUsesPaths(qx::DataRoot()),
                                                            qx::DataRoot());
        generator->ProcessAction();
        (void)generator->WaitFor();
    }
    if (!console.errors.isEmpty()) {
        err() << console.errors.join('\n') << '\n';
        return 1;
    }
    // No line end is added after the result, and the status lines and errors stay on stderr.
    QTextStream out(stdout);
    out << console.result;
    out.flush();
    return 0;
}
