// qxbacklink: checks that a link stands on pages under rules, from the command line.
//
//   qxbacklink [--link TEXT] [--threads N] [--ignore-breaks] [--utf8] [--encode] [--use-proxy]
//              [--rule SPEC]... [--template NAME] [--save-template NAME] [URL...]
//
// SPEC: a rule type 0-12, "3:NOFOLOW,NOINDEX", "4:TAG", "5:TAG" or "6:FROM-TO"; the rules go to every
// URL given. --template loads a saved template first (its link text and pages); --save-template saves
// the pages before the run. Prints a line a page in list order: status digit, TAB, the link position
// with two decimals, TAB, URL, TAB, result text; then "peak threads: N" and each run message as
// "message: TEXT". Exit 2 on bad arguments, 1 when a file could not be read or written. SIGTERM, SIGHUP
// or Ctrl+C during the run stops it as the window's Stop does: the pages print as they stand.
#include "audits/backlink/BackLinkFiles.h"
#include "audits/backlink/BackLinkRun.h"
#include "foundation/core/ConsoleOutput.h"
#include "foundation/locale/LacaleAppObject.h"
#include "foundation/threads/TerminationSignals.h"
#include "foundation/threads/ThreadsListAction.h"
#include "settings/SettingsStore.h"
#include "web/cache/CashClass.h"
#include "web/console/ToolEnvironment.h"
#include "web/proxy/ProxySwitcher.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTextStream>
#include <optional>

namespace {

// The stream is built on the first call and shared by every later one, so lines written from
// different places stay in order in one buffer. Text may sit there until a flush, which is why
// usage() and the end of main flush it.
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

// Returns the exit code for bad arguments, so main can leave with "return usage()".
int usage()
{
    err() << "usage: qxbacklink [--link TEXT] [--threads N] [--ignore-breaks] [--utf8] [--encode] [--use-proxy]\n"
             "                  [--rule SPEC]... [--template NAME] [--save-template NAME] [URL...]\n"
             "SPEC: 0-12 | 3:NOFOLOW,NOINDEX,INDEX,FOLOW | 4:TAG | 5:TAG | 6:FROM-TO\n";
    out().flush();
    err().flush();
    return 2;
}

struct Options {
    QString link;
    // Tells "--link" with an empty text from no --link at all: only the former replaces the
    // template's link text.
    bool linkGiven = false;
    int threads = 1;
    bool ignoreBreaks = false, utf8 = false, encode = false, useProxy = false;
    std::vector<TBackLinkCheckListRule> rules;
    QString templateName, saveTemplate;
    QStringList urls;
};

// Consumes its own copy of the arguments from the front and stops at the first bad one, leaving o
// half filled, so o is usable only after true. A repeated option keeps its last value, while rules
// and URLs add up.
bool parse(QStringList args, Options &o)
{
    while (!args.isEmpty()) {
        const QString a = args.takeFirst();
        // Takes the next argument whatever it looks like: "--link --utf8" makes "--utf8" the link
        // text. Fails only when nothing is left.
        auto value = [&](QString &v) {
            if (args.isEmpty())
                return false;
            v = args.takeFirst();
            return true;
        };
        QString v;
        if (a == "--link") {
            if (!value(o.link))
                return false;
            o.linkGiven = true;
        } else if (a == "--threads") {
            bool ok = false;
            // The comma expression stores the number first, then tests ok. "abc" fails on ok, and
            // 0 and 101 fail on the range.
            if (!value(v) || (o.threads = v.toInt(&ok), !ok) || o.threads < 1 || o.threads > 100)
                return false;
        } else if (a == "--ignore-breaks") {
            o.ignoreBreaks = true;
        } else if (a == "--utf8") {
            o.utf8 = true;
        } else if (a == "--encode") {
            o.encode = true;
        } else if (a == "--use-proxy") {
            o.useProxy = true;
        } else if (a == "--rule") {
            if (!value(v))
                return false;
            const auto rule = qx::ParseBackLinkRuleSpec(v);
            if (!rule)
                return false;
            o.rules.push_back(*rule);
        } else if (a == "--template") {
            // A malformed name ends here with exit 2, before any data is opened; a well-formed
            // name that is not found gives exit 1 later, in main.
            if (!value(o.templateName) || !qx::IsValidTemplateName(o.templateName))
                return false;
        } else if (a == "--save-template") {
            if (!value(o.saveTemplate) || !qx::IsValidTemplateName(o.saveTemplate))
                return false;
        } else if (a.startsWith("--")) {
            // Must follow the known options. Only a double dash is refused, so "-x" is taken as a
            // URL.
            return false;
        } else {
            o.urls << a;
        }
    }
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    qx::CheckOutputAtExit();
    QCoreApplication app(argc, argv);
    Options o;
    if (!parse(app.arguments().mid(1), o))
        return usage();

    QString error;
    qx::ToolEnvironment env;
    if (!env.Open(&error)) {
        err() << error << '\n';
        return 1;
    }
    SetLacaleAppObject(&env.Language());
    if (!env.OpenCache(&error)) {
        err() << error << '\n';
        return 1;
    }

    int rc = 0;
    {
        // This block destroys the pages and proxies before the global language, cache and settings
        // pointers are cleared below.
        qx::BackLinkWorkspace workspace;
        if (!o.templateName.isEmpty()) {
            const auto templates = qx::LoadTemplates();
            TBackLinkCheckTemplate *t = qx::FindTemplate(templates, o.templateName);
            // A failure doesn't leave at once: rc = 1 makes both the save and the run below be
            // skipped.
            if (!t || !t->LoadTemplate(workspace)) {
                err() << "no template: " << o.templateName << '\n';
                rc = 1;
            }
        }
        // Comes after the template is loaded, so the command line wins over its link text.
        if (o.linkGiven)
            workspace.linkText = o.link;
        for (const QString &url : o.urls) {
            auto page = std::make_unique<TBackLinkCheckListItem>(url.trimmed().toLower());
            for (const auto &rule : o.rules)
                page->AddRuleCopy(rule);
            workspace.pages.push_back(std::move(page));
        }
        if (rc == 0 && !o.saveTemplate.isEmpty()) {
            auto templates = qx::LoadTemplates();
            // Declared outside the if below because t may point to it until SaveTemplate returns.
            TBackLinkCheckTemplate fresh;
            TBackLinkCheckTemplate *t = qx::FindTemplate(templates, o.saveTemplate);
            if (!t) {
                fresh.Name = o.saveTemplate;
                t = &fresh;
            }
            if (!t->SaveTemplate(workspace, &error)) {
                err() << "template not saved: " << error << '\n';
                rc = 1;
            }
        }
        // Outlives the run, which gets only a raw pointer; stays null without --use-proxy.
        std::unique_ptr<TProxySwitcherList> proxies;
        if (o.useProxy)
            proxies = std::make_unique<TProxySwitcherList>(qx::BackLinkProxyListFile(), true);
        if (rc == 0 && !workspace.pages.empty()) {
            // Stored settings come first, then the command line's values. The flags are assigned
            // even when not given, so a missing --utf8 means false whatever was loaded.
            qx::BackLinkRunParams params = qx::BackLinkRunParams::FromStore(env.Store());
            params.linkText = workspace.linkText;
            params.ignoreBreaks = o.ignoreBreaks;
            params.sendAsUtf8 = o.utf8;
            params.doEncoded = o.encode;
            params.useProxy = o.useProxy;
            params.interactiveCaptcha = false;
            params.proxyList = proxies.get();
            // Borrowed pointers in list order; workspace keeps ownership, so its pages must stay
            // in place until the run is over.
            std::vector<TBackLinkCheckListItem *> pages;
            for (const auto &p : workspace.pages)
                pages.push_back(p.get());
            try {
                TCheckLinkSetOnUrlAction run(pages, o.threads, params);
                QEventLoop loop;
                // Connected before Start so that the end of the run can't be missed.
                QObject::connect(&run, &TCheckLinkSetOnUrlAction::RunFinished, &loop, &QEventLoop::quit);
                // Declared after run, so it is destroyed first and its lambda never refers to a
                // dead run.
                const qx::RunStopOnSignals stop([&run] { run.Runner().Abort(); });
                run.Start();
                // A run already finished has sent its quit before the loop began, where it has no
                // effect; exec would then wait forever.
                if (!run.Finished())
                    loop.exec();
                for (const auto &p : workspace.pages) {
                    const BackLinkPageState s = p->State();
                    out() << int(s.status) << '\t' << QString::number(s.linkPosition, 'f', 2) << '\t' << p->Url() << '\t'
                          << s.resultText << '\n';
                }
                out() << "peak threads: " << run.Runner().PeakRows() << '\n';
                for (const QString &m : run.Runner().Messages())
                    out() << "message: " << m << '\n';
            } catch (const std::exception &e) {
                // The exception becomes a message line and rc stays 0.
                out() << "message: " << e.what() << '\n';
            }
        }
    }
    out().flush();
    // Cleared while env, which supplies the language object, is still alive; env is destroyed only
    // when main returns.
    SetLacaleAppObject(nullptr);
    TCashClass::SetInstance(nullptr);
    qx::TSettingsStore::SetInstance(nullptr);
    return rc;
}
