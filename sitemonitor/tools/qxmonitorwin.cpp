// qxmonitorwin: the site-parameter monitor's window, offscreen, from the command line.
//   qxmonitorwin grid OUT.tsv [--hide TITLE] [--sort TITLE] [--service-base URL] [--select HOST]...
//                    [--answer ok|cancel]... [--run METHOD[:TAG]]...
//   qxmonitorwin chart ... / history ...: see qxmonitorwin_history.cpp
// Opens the window at 1280x800 over the monitor folder, waits until it has loaded, hides the column
// TITLE through the column menu, clicks the header of the column TITLE once, selects the named sites
// (the first one focused), runs the commands in order through the window's RunCommand (each ends when
// its modal windows closed), every question taking the next answer (cancel when none is left) and every
// question and notice printed as "message<TAB>TEXT", and writes the visible
// columns' captions in display order, then a line per visible row (the host in address columns, else
// the value text, and a blank and the deviation when there is one), tab-separated; then closes the
// window as the program does. The data root is $QUORVEX_HOME, settings and language as qxmonitor;
// --service-base points every service but whois at URL for this run, as qxmonitor's does.
// Exit 0 when the grid was written, 1 when the window did not load (its message on stderr), a site or
// column is not there or a method is unknown, 2 on bad arguments.
#include "foundation/core/AtomicFile.h"
#include "foundation/core/ConsoleOutput.h"
#include "foundation/testsupport/WaitFor.h"
#include "foundation/ui/treeheader/SubColumnTreeView.h"
#include "sitemonitor/model/ColumnListElements.h"
#include "sitemonitor/model/URLListElements.h"
#include "shell/ui/MonitorAsker.h"
#include "shell/ui/ServiceWindow.h"
#include "sitemonitor/ui/window/MonitorFullAnalizURLForm.h"
#include "sitemonitor/ui/window/MonitorGrid.h"
#include "sitemonitor/view/MonitorCells.h"
#include "settings/SettingsStore.h"
#include "web/console/ToolEnvironment.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMenu>
#include <QTextStream>
#include <cstdio>

// The site history commands (qxmonitorwin_history.cpp).
int RunHistoryWindowCommand(const QStringList &args);

namespace {

int usage()
{
    std::fprintf(stderr, "usage: qxmonitorwin grid OUT.tsv [--hide TITLE] [--sort TITLE] [--service-base URL]\n"
                         "                        [--select HOST]... [--answer ok|cancel]... [--run METHOD[:TAG]]...\n");
    return 2;
}

int columnByTitle(const qx::MonitorSitesModel &model, const QString &title)
{
    for (int i = 0; i < model.columnCount(); ++i)
        if (model.Column(i)->Title() == title)
            return i;
    return -1;
}

void printLine(const QString &line)
{
    std::fputs((line + u'\n').toUtf8().constData(), stdout);
    std::fflush(stdout);
}

const TURLListElement *siteOfRow(const QAbstractItemModel &rows, int r)
{
    return static_cast<const TURLListElement *>(rows.index(r, 0).data(qx::MonitorSitesModel::SiteRole).value<void *>());
}

// Selects the rows of the named sites (the first one focused); 1 with a message for a site not shown.
int selectSites(TMonitorFullAnalizURLForm &window, const QStringList &hosts)
{
    const QAbstractItemModel &rows = *window.uList()->model();
    QItemSelectionModel *selection = window.uList()->selectionModel();
    bool first = true;
    for (const QString &host : hosts) {
        int found = -1;
        for (int r = 0; r < rows.rowCount() && found < 0; ++r)
            if (const TURLListElement *site = siteOfRow(rows, r); site && site->ID == host)
                found = r;
        if (found < 0) {
            std::fprintf(stderr, "no site %s\n", qPrintable(host));
            return 1;
        }
        const QModelIndex index = rows.index(found, 0);
        if (first)
            selection->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        else
            selection->select(index, QItemSelectionModel::Select | QItemSelectionModel::Rows);
        first = false;
    }
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    qx::CheckOutputAtExit();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    if (!args.isEmpty() && (args[0] == "chart" || args[0] == "history"))
        return RunHistoryWindowCommand(args);
    if (args.size() < 2 || args[0] != "grid")
        return usage();
    const QString out = args[1];
    QString hide, sort, serviceBase;
    QStringList selects, answers, runs;
    for (int i = 2; i < args.size(); i += 2) {
        if (i + 1 >= args.size())
            return usage();
        const QString &value = args[i + 1];
        if (args[i] == "--hide")
            hide = value;
        else if (args[i] == "--sort")
            sort = value;
        else if (args[i] == "--service-base")
            serviceBase = value;
        else if (args[i] == "--select")
            selects << value;
        else if (args[i] == "--answer" && (value == "ok" || value == "cancel"))
            answers << value;
        else if (args[i] == "--run")
            runs << value;
        else
            return usage();
    }
    // Until the window loaded, a message is its load failure; after that every question and notice is
    // printed, a question taking the next answer.
    QStringList messages;
    bool loadedOnce = false;
    const auto answer = [&](const QString &text, TDefaultMessageBox::TButtonsM buttons) {
        if (!loadedOnce) {
            messages << text;
            return 1;
        }
        printLine(QStringLiteral("message\t") + text);
        if (buttons == TDefaultMessageBox::mOK)
            return 1;
        return !answers.isEmpty() && answers.takeFirst() == QLatin1String("ok") ? 1 : 2;
    };
    qx::SetMonitorAsker([&](QWidget *, const QString &text, auto, TDefaultMessageBox::TButtonsM buttons) {
        return answer(text, buttons);
    });
    // Every other box (the runner window's notice at the end of a run in threads) the same way.
    TDefaultMessageBox::SetAnswerer(
        [&](const TDefaultMessageBox &box) { return box.AnswerCode(answer(box.Text(), box.Buttons()) == 1); });
    qx::ToolEnvironment env;
    QString error;
    if (!env.Open(&error) || !env.OpenCache(&error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    if (!serviceBase.isEmpty()) {
        qx::TSettingsStore &store = env.Store();
        for (const QString &name : store.EndpointNames())
            if (!name.startsWith("whois."))
                store.SetEndpoint(name, serviceBase);
    }
    int rc = 0;
    {
        TMonitorFullAnalizURLForm window;
        window.setAttribute(Qt::WA_DeleteOnClose, false);
        window.resize(1280, 800);
        window.show();
        const bool loaded = qx::test::WaitFor(
            [&] { return window.LoadState() == 2 || !messages.isEmpty() || (window.Loader() && window.Loader()->Finished()); },
            std::chrono::minutes(10));
        if (!loaded || window.LoadState() != 2) {
            std::fprintf(stderr, "%s\n", qPrintable(messages.isEmpty() ? QStringLiteral("the monitor did not load") : messages.join('\n')));
            window.close();
            return 1;
        }
        qx::MonitorSitesModel &model = *window.SitesModel();
        if (!hide.isEmpty()) {
            const int column = columnByTitle(model, hide);
            QMenu menu;
            window.CreateHeaderMenu(&menu);
            if (column < 0) {
                std::fprintf(stderr, "no column %s\n", qPrintable(hide));
                rc = 1;
            } else {
                QAction *item = menu.actions().at(column);
                item->setChecked(false);
                window.DoShowHideColumn(item);
            }
        }
        if (!sort.isEmpty()) {
            const int column = columnByTitle(model, sort);
            if (column < 0) {
                std::fprintf(stderr, "no column %s\n", qPrintable(sort));
                rc = 1;
            } else {
                window.uListHeaderClick(column);
            }
        }
        loadedOnce = true;
        if (rc == 0)
            rc = selectSites(window, selects);
        if (rc == 0) {
            if (const QString unknown = qx::RunServiceCommands(window, runs); !unknown.isEmpty()) {
                std::fprintf(stderr, "unknown method: %s\n", qPrintable(unknown));
                rc = 1;
            }
        }
        QString table;
        QTextStream text(&table);
        const QHeaderView *header = window.uList()->header();
        QList<int> visible;
        for (int v = 0; v < header->count(); ++v)
            if (const int logical = header->logicalIndex(v); !header->isSectionHidden(logical))
                visible << logical;
        QStringList captions;
        for (int logical : visible)
            captions << model.Column(logical)->Title();
        text << captions.join('\t') << '\n';
        const QAbstractItemModel *rows = window.uList()->model();
        qx::CellOptions options;
        const qx::TSettingsStore &store = env.Store();
        options.showDirCount = store.BoolOf("CheckBox32");
        options.showDirDeviation = store.BoolOf("CheckBox33");
        options.dirDeviationFont = store.BoolOf("CheckBox34");
        for (int r = 0; r < rows->rowCount(); ++r) {
            const TURLListElement *site = siteOfRow(*rows, r);
            QStringList cells;
            for (int logical : visible) {
                const TColumnListElement *column = model.Column(logical);
                if (column->FType == 2) {
                    cells << site->ID;
                    continue;
                }
                const qx::CellTexts t = qx::SiteCellTexts(*site, *column, options);
                cells << (t.hasDeviation ? t.value + ' ' + t.deviation : t.value);
            }
            text << cells.join('\t') << '\n';
        }
        text.flush();
        window.close();
        QString error;
        if (!qx::SaveTextAtomic(out, table, &error)) {
            std::fprintf(stderr, "%s: %s\n", qPrintable(out), qPrintable(error));
            return 1;
        }
    }
    return rc;
}
