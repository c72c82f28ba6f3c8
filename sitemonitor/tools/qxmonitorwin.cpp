// qxmonitorwin: the site-parameter monitor's window, offscreen, from the command line.
//   qxmonitorwin grid OUT.tsv [--hide TITLE] [--sort TITLE]
//   qxmonitorwin chart ... / history ...: see qxmonitorwin_history.cpp
// Opens the window at 1280x800 over the monitor folder, waits until it has loaded, hides the column
// TITLE through the column menu, clicks the header of the column TITLE once, and writes the visible
// columns' captions in display order, then a line per visible row (the host in address columns, else
// the value text, and a blank and the deviation when there is one), tab-separated; then closes the
// window as the program does. The data root is $QUORVEX_HOME, settings and language as qxmonitor.
// Exit 0 when the grid was written, 1 when the window did not load (its message on stderr), 2 on bad
// arguments.
#include "foundation/testsupport/WaitFor.h"
#include "foundation/ui/treeheader/SubColumnTreeView.h"
#include "sitemonitor/model/ColumnListElements.h"
#include "sitemonitor/model/URLListElements.h"
#include "shell/ui/MonitorAsker.h"
#include "sitemonitor/ui/window/MonitorFullAnalizURLForm.h"
#include "sitemonitor/ui/window/MonitorGrid.h"
#include "sitemonitor/view/MonitorCells.h"
#include "settings/SettingsStore.h"
#include "web/console/ToolEnvironment.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QHeaderView>
#include <QMenu>
#include <QTextStream>
#include <cstdio>

// The site history commands (qxmonitorwin_history.cpp).
int RunHistoryWindowCommand(const QStringList &args);

namespace {

int usage()
{
    std::fprintf(stderr, "usage: qxmonitorwin grid OUT.tsv [--hide TITLE] [--sort TITLE]\n");
    return 2;
}

int columnByTitle(const qx::MonitorSitesModel &model, const QString &title)
{
    for (int i = 0; i < model.columnCount(); ++i)
        if (model.Column(i)->Title() == title)
            return i;
    return -1;
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    if (!args.isEmpty() && (args[0] == "chart" || args[0] == "history"))
        return RunHistoryWindowCommand(args);
    if (args.size() < 2 || args[0] != "grid")
        return usage();
    const QString out = args[1];
    QString hide, sort;
    for (int i = 2; i < args.size(); i += 2) {
        if (i + 1 >= args.size())
            return usage();
        if (args[i] == "--hide")
            hide = args[i + 1];
        else if (args[i] == "--sort")
            sort = args[i + 1];
        else
            return usage();
    }
    QStringList messages;
    qx::SetMonitorAsker([&messages](QWidget *, const QString &text, auto, auto) {
        messages << text;
        return 1;
    });
    qx::ToolEnvironment env;
    QString error;
    if (!env.Open(&error) || !env.OpenCache(&error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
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
        QFile file(out);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            std::fprintf(stderr, "%s: %s\n", qPrintable(out), qPrintable(file.errorString()));
            window.close();
            return 1;
        }
        QTextStream text(&file);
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
            const auto *site = static_cast<TURLListElement *>(rows->index(r, 0).data(qx::MonitorSitesModel::SiteRole).value<void *>());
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
    }
    return rc;
}
