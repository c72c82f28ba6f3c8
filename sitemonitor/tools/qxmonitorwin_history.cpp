// qxmonitorwin's history commands: the graph window and the history list of one site, offscreen.
//   qxmonitorwin chart HOST OUT.(png|ppm) [--size WxH] [--interval N] [--updates N]
// Opens the monitor window over the data root, loads the site's history, opens the graph window with
// its stored ticks (and, when given, the interval and update count in its fields), builds the chart,
// draws it at the given size (else the window's picture size), saves the picture, prints the chart's
// title and then its date labels oldest first, one a line; then closes both windows as the program does.
//   qxmonitorwin history HOST OUT.tsv [--delete-record N]
// Opens the site's history list as the monitor does, waits until it is built, deletes the measurement
// with record number N (the question answered OK), and writes the rows in display order: a group as
// "G<TAB>title", a measurement as "R<TAB>title<TAB>date<TAB>value<TAB>record".
// Exit 0 on success, 1 when the monitor, the site or the record was not found or a file not written,
// 2 on bad arguments.
#include "foundation/core/AtomicFile.h"
#include "foundation/core/DelphiNumbers.h"
#include "foundation/testsupport/WaitFor.h"
#include "sitemonitor/history/FullParamsMonitorHistoryCreater.h"
#include "sitemonitor/model/URLListElements.h"
#include "sitemonitor/ui/history/HistoryGraphWindoForm.h"
#include "sitemonitor/ui/history/MonitorURLHistoryForm.h"
#include "shell/ui/MonitorAsker.h"
#include "sitemonitor/ui/window/MonitorFullAnalizURLForm.h"
#include "shell/ui/GraphWaitWindowCreateForm.h"
#include "web/console/ToolEnvironment.h"

#include <QFile>
#include <QLineEdit>
#include <QTextStream>
#include <QTreeView>
#include <cstdio>

namespace {

int historyUsage()
{
    std::fprintf(stderr, "usage: qxmonitorwin chart HOST OUT.(png|ppm) [--size WxH] [--interval N] [--updates N]\n"
                         "       qxmonitorwin history HOST OUT.tsv [--delete-record N]\n");
    return 2;
}

int fail(const QString &text)
{
    std::fprintf(stderr, "%s\n", qPrintable(text));
    return 1;
}

TURLListElement *siteByHost(TURLListElements *sites, const QString &host)
{
    for (int32_t i = 0; sites && i < sites->GetCount(); ++i)
        if (TURLListElement *s = sites->GetURL(i); s && s->ID == host)
            return s;
    return nullptr;
}

int chart(TMonitorFullAnalizURLForm &monitor, TURLListElement *site, const QString &out, const QMap<QString, QString> &opts)
{
    QSize size;
    if (opts.contains("--size")) {
        const QStringList wh = opts["--size"].split('x');
        int32_t w = 0, h = 0;
        if (wh.size() != 2 || !qx::TryStrToInt(wh[0], w) || !qx::TryStrToInt(wh[1], h) || w < 1 || h < 1 || w > 16384 || h > 16384)
            return historyUsage();
        size = QSize(w, h);
    }
    THistoryGraphWindoForm window(&monitor, monitor.Columns(), site);
    window.show();
    if (!qx::test::WaitFor([&] { return window.Shown(); }, std::chrono::minutes(10)))
        return fail(QStringLiteral("the graph was not built"));
    if (opts.contains("--interval") || opts.contains("--updates")) {
        if (opts.contains("--interval"))
            window.Edit1->setText(opts["--interval"]);
        if (opts.contains("--updates"))
            window.Edit2->setText(opts["--updates"]);
        window.Button2Click();
    }
    TGraphPlotClass &plot = window.Chart();
    if (size.isValid()) {
        plot.imageWidth = size.width();
        plot.imageHeight = size.height();
        plot.UpdateGraph();
    }
    const bool saved = plot.Bitmap().save(out);
    std::printf("%s\n", qPrintable(plot.title));
    for (const TExtrememElementGraph &g : plot.DateGroups())
        std::printf("%s\n", qPrintable(g.label));
    window.close();
    return saved ? 0 : fail(out + QStringLiteral(": the picture could not be written"));
}

int history(TMonitorFullAnalizURLForm &monitor, TURLListElement *site, const QString &out, const QMap<QString, QString> &opts)
{
    int64_t deleteRecord = 0;
    if (opts.contains("--delete-record") && (!qx::TryStrToInt64(opts["--delete-record"], deleteRecord) || deleteRecord < 1))
        return historyUsage();
    TMonitorURLHistoryForm form(&monitor, monitor.Columns(), site);
    auto worker = qx::MakeWorker<TFullParamsMonitorHistoryCreater>(form.Progress(), form.Model(), site, monitor.Columns());
    form.SetWorker(worker.get());
    form.show();
    if (!qx::test::WaitFor([&] { return form.CanClose(); }, std::chrono::minutes(10)))
        return fail(QStringLiteral("the history list was not built"));
    qx::HistoryTreeModel &model = *form.Model();
    int rc = 0;
    if (deleteRecord > 0) {
        QModelIndex target;
        for (int g = 0; g < model.rowCount() && !target.isValid(); ++g)
            for (int r = 0; r < model.rowCount(model.index(g, 0)); ++r)
                if (model.Row(model.index(r, 0, model.index(g, 0)))->recNo == deleteRecord)
                    target = model.index(r, 0, model.index(g, 0));
        if (!target.isValid()) {
            rc = fail(QStringLiteral("no record %1").arg(deleteRecord));
        } else {
            form.uList->setCurrentIndex(target);
            form.uList->selectionModel()->select(target, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
            form.N4Click();
            if (!form.RecordsDeleted())
                rc = 1;
        }
    }
    QString listed;
    QTextStream text(&listed);
    for (int g = 0; g < model.rowCount(); ++g) {
        if (form.uList->isRowHidden(g, {}))
            continue;
        const QModelIndex group = model.index(g, 0);
        text << "G\t" << model.Row(group)->title << '\n';
        for (int r = 0; r < model.rowCount(group); ++r) {
            const qx::HistoryTreeRow *row = model.Row(model.index(r, 0, group));
            text << "R\t" << row->title << '\t' << row->date << '\t' << row->value << '\t' << row->recNo << '\n';
        }
    }
    text.flush();
    form.close();
    QString error;
    if (!qx::SaveTextAtomic(out, listed, &error))
        return fail(out + QStringLiteral(": ") + error);
    return rc;
}

} // namespace

int RunHistoryWindowCommand(const QStringList &args)
{
    if (args.size() < 3)
        return historyUsage();
    const QString command = args[0], host = args[1], out = args[2];
    QMap<QString, QString> opts;
    const QStringList known = command == "chart" ? QStringList{"--size", "--interval", "--updates"} : QStringList{"--delete-record"};
    for (int i = 3; i < args.size(); i += 2) {
        if (i + 1 >= args.size() || !known.contains(args[i]))
            return historyUsage();
        opts[args[i]] = args[i + 1];
    }
    QStringList messages;
    qx::SetMonitorAsker([&messages](QWidget *, const QString &text, auto, auto) {
        messages << text;
        return 1;
    });
    TGraphWaitWindowCreateForm::SetNotice([&messages](QWidget *, const QString &text) { messages << text; });
    qx::ToolEnvironment env;
    QString error;
    if (!env.Open(&error) || !env.OpenCache(&error))
        return fail(error);
    TMonitorFullAnalizURLForm monitor;
    monitor.setAttribute(Qt::WA_DeleteOnClose, false);
    monitor.show();
    const bool loaded = qx::test::WaitFor(
        [&] { return monitor.LoadState() == 2 || !messages.isEmpty() || (monitor.Loader() && monitor.Loader()->Finished()); },
        std::chrono::minutes(10));
    if (!loaded || monitor.LoadState() != 2) {
        monitor.close();
        return fail(messages.isEmpty() ? QStringLiteral("the monitor did not load") : messages.join('\n'));
    }
    TURLListElement *site = siteByHost(monitor.Sites(), host);
    int rc = 0;
    if (!site) {
        rc = fail(QStringLiteral("no site %1").arg(host));
    } else {
        if (!site->HistoryLoaded())
            site->LoadHistory();
        rc = command == "chart" ? chart(monitor, site, out, opts) : history(monitor, site, out, opts);
    }
    for (const QString &m : std::as_const(messages))
        if (m != QStringLiteral("Вы действительно хотите удалить запись истории?"))
            std::fprintf(stderr, "%s\n", qPrintable(m));
    monitor.close();
    return rc;
}
