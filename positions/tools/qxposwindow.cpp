// qxposwindow: the position monitor window offscreen over a data root ($QUORVEX_HOME, or --data), a test
// tool.
//
//   qxposwindow [--data DIR] [--lang ru|en] cells [--width CAPTION=PX]... [--tab N] [--select HOST[/QUERY]]...
//               [--answer ok|cancel]... [--run METHOD[:TAG]]...
//
// Opens the window, waits until it is loaded (else prints the message and exits 1), resizes the named
// columns as a drag does, selects tab N and the named rows (the first focused), runs the commands in
// order through the window's RunCommand (each ends when its modal windows closed, a progress window
// when its work ended; exit 1 for a method the window does not know), every question and every other
// dialog taking the next answer (cancel when none is left; ok presses a dialog's default button), each
// message box printed as "message<TAB>TEXT" and each answered dialog as "dialog<TAB>NAME"; then prints
// "tab<TAB>TEXT" per tab, "column<TAB>CAPTION<TAB>VISIBLE<TAB>WIDTH" per column in header order, per
// visible row "row<TAB>LEVEL<TAB>TEXT" followed by "cell<TAB>CAPTION<TAB>LINE<TAB>PART..." per drawn
// cell line, each part "FONT=TEXT" ("-" the tree's own font, "^" before a raised part); closes the
// window as the shell does. Exit 0, 1 on a failed load, 3 on bad arguments.
//
//   qxposwindow [--data DIR] [--lang ru|en] add-site URL [LINE]... [--answer ok|cancel]...
//   qxposwindow [--data DIR] [--lang ru|en] column --new|--edit CAPTION [--name N] [--type T] [--action A]
//               [--answer ok|cancel]...
//
// add-site opens "Добавить URL" as the window's command does, types URL and, with lines, ticks the query
// box and fills it, and presses OK; column opens the column dialog over a new column or the column of
// that header caption, sets the name, the type and operation indexes and presses OK. A dialog still open
// after OK is cancelled. Messages and questions print as above, then the rows.
//
//   qxposwindow [--data DIR] [--lang ru|en] history HOST [--query TEXT] [--delete-record N]...
//   qxposwindow [--data DIR] [--lang ru|en] chart HOST [--column CAPTION] [--interval N] [--grab FILE.ppm]
//
// history opens the site's (or with --query the query's) check history as the window's history commands
// do, waits for its worker, selects the check rows of those record numbers together and deletes them
// answering OK; then prints "check<TAB>RECNO<TAB>DATE<TAB>POSITION<TAB>QUERY" per check row left, in
// tree order, and "changed<TAB>0|1". chart opens the site's graph window as the window's graph command
// does, chooses the engine column of that caption, types the interval, presses "&Обновить график" and
// prints "chart<TAB>TITLE" and "point<TAB>SERIES<TAB>DATE<TAB>VALUE" per point, oldest first; --grab
// saves the chart's picture. Both close their window; messages print as above, then the rows.
#include "foundation/core/ConsoleOutput.h"
#include "foundation/core/DataFolder.h"
#include "foundation/core/AtomicFile.h"
#include "foundation/locale/LacaleAppObject.h"
#include "foundation/testsupport/WaitFor.h"
#include "foundation/threads/ThreadObject.h"
#include "foundation/ui/runner/ThreadsListActionForm.h"
#include "foundation/ui/treeheader/SubColumnTreeView.h"
#include "positions/model/PositionColumns.h"
#include "positions/ui/dialogs/PositionColumnDialog.h"
#include "positions/ui/dialogs/PositionSiteDialogs.h"
#include "positions/ui/history/PositionGraphWindowForm.h"
#include "positions/ui/history/PositionHistoryForm.h"
#include "positions/ui/monitor/PositionMonitorForm.h"
#include "positions/ui/monitor/PositionMonitorTree.h"
#include "settings/SettingsStore.h"
#include "shell/ui/GraphWaitWindowCreateForm.h"
#include "shell/ui/MonitorProgressForm.h"
#include "foundation/ui/components/DefaultMessageBox.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QDir>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <memory>

namespace {

int usage()
{
    std::fputs("usage: qxposwindow [--data DIR] [--lang ru|en] cells [--width CAPTION=PX]... [--tab N]\n"
               "                   [--select HOST[/QUERY]]... [--answer ok|cancel]... [--run METHOD[:TAG]]...\n"
               "       qxposwindow [--data DIR] [--lang ru|en] add-site URL [LINE]... [--answer ok|cancel]...\n"
               "       qxposwindow [--data DIR] [--lang ru|en] column --new|--edit CAPTION [--name N] [--type T]\n"
               "                   [--action A] [--answer ok|cancel]...\n"
               "       qxposwindow [--data DIR] [--lang ru|en] history HOST [--query TEXT] [--delete-record N]...\n"
               "       qxposwindow [--data DIR] [--lang ru|en] chart HOST [--column CAPTION] [--interval N]\n"
               "                   [--grab FILE.ppm]\n",
               stderr);
    return 3;
}

void out(const QString &line)
{
    std::fputs((line + u'\n').toUtf8().constData(), stdout);
}

void printCells(TPositionMonitorForm &w, const QModelIndex &row)
{
    const QAbstractItemModel *model = w.uList()->model();
    QHeaderView *header = w.uList()->header();
    const auto *delegate = qobject_cast<qx::PositionCellDelegate *>(w.uList()->itemDelegate());
    for (int visual = 0; visual < header->count(); ++visual) {
        const int column = header->logicalIndex(visual);
        if (header->isSectionHidden(column) || !delegate)
            continue;
        qx::cells::Layout layout;
        if (!delegate->CellLayout(model->index(row.row(), column, row.parent()), w.uList()->font(),
                                  header->sectionSize(column), layout))
            continue;
        const QString caption = model->headerData(column, Qt::Horizontal).toString();
        for (int line = 0; line < layout.lines.size(); ++line) {
            QStringList parts{QStringLiteral("cell"), caption, QString::number(line)};
            for (const qx::cells::Part &p : layout.lines[line])
                parts << (p.raised ? QStringLiteral("^") : QString()) +
                             (p.font == qx::cells::kCanvasFont ? QStringLiteral("-") : QString::number(p.font)) +
                             u'=' + p.text;
            out(parts.join(u'\t'));
        }
    }
}

// Selects the rows named HOST or HOST/QUERY (the first one focused); 1 with a message for a row not there.
int selectRows(TPositionMonitorForm &w, const QStringList &names)
{
    const QAbstractItemModel *model = w.uList()->model();
    QItemSelectionModel *selection = w.uList()->selectionModel();
    bool first = true;
    for (const QString &name : names) {
        const QString host = name.section(u'/', 0, 0);
        const QString query = name.contains(u'/') ? name.section(u'/', 1) : QString();
        QModelIndex found;
        for (int r = 0; r < model->rowCount() && !found.isValid(); ++r) {
            const QModelIndex site = model->index(r, 0);
            if (site.data().toString() != host)
                continue;
            if (query.isEmpty()) {
                found = site;
                break;
            }
            for (int q = 0; q < model->rowCount(site); ++q)
                if (model->index(q, 0, site).data().toString() == query)
                    found = model->index(q, 0, site);
        }
        if (!found.isValid()) {
            std::fprintf(stderr, "no row %s\n", qPrintable(name));
            return 1;
        }
        if (first)
            selection->setCurrentIndex(found, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        else
            selection->select(found, QItemSelectionModel::Select | QItemSelectionModel::Rows);
        first = false;
    }
    return 0;
}

// Waits for the history, deletes the checks of `records` together answering OK, prints the check rows.
void runHistory(TPositionHistoryForm &form, const QList<int64_t> &records, QStringList &answers)
{
    form.show();
    if (!qx::test::WaitFor([&] { return form.CanClose(); })) {
        std::fputs("the history did not load\n", stderr);
        return;
    }
    const QAbstractItemModel *view = form.uList->model();
    auto checks = [&](const std::function<void(const QModelIndex &, const qx::PositionHistoryRow &)> &visit) {
        for (int c = 0; c < view->rowCount(); ++c)
            for (int q = 0; q < view->rowCount(view->index(c, 0)); ++q) {
                const QModelIndex query = view->index(q, 0, view->index(c, 0));
                for (int k = 0; k < view->rowCount(query); ++k) {
                    const QModelIndex check = view->index(k, 0, query);
                    if (const qx::PositionHistoryRow *row = form.Model()->Row(form.Proxy()->mapToSource(check)))
                        visit(check, *row);
                }
            }
    };
    if (!records.isEmpty()) {
        QItemSelectionModel *selection = form.uList->selectionModel();
        selection->clear();
        QModelIndex first;
        checks([&](const QModelIndex &index, const qx::PositionHistoryRow &row) {
            if (!records.contains(row.recNo))
                return;
            selection->select(index, QItemSelectionModel::Select | QItemSelectionModel::Rows);
            if (!first.isValid())
                first = index;
        });
        if (first.isValid()) {
            selection->setCurrentIndex(first, QItemSelectionModel::NoUpdate);
            answers.prepend(QStringLiteral("ok"));
            form.N4Click();
        }
    }
    checks([](const QModelIndex &, const qx::PositionHistoryRow &row) {
        if (row.check)
            out(QStringLiteral("check\t%1\t%2\t%3\t%4").arg(row.recNo).arg(row.check->Date).arg(row.check->Position).arg(row.query));
    });
    out(QStringLiteral("changed\t%1").arg(form.RecordsDeleted() ? 1 : 0));
    form.close();
}

// Chooses the column, types the interval, builds the chart and prints it.
void runChart(THistoryPositionGraphWindowForm &form, const QString &column, const QString &interval,
              const QString &grabFile)
{
    if (!column.isEmpty())
        form.EngineList->setCurrentIndex(form.EngineList->findText(column));
    form.show();
    if (!qx::test::WaitFor([&] { return form.Shown(); })) {
        std::fputs("the chart was not drawn\n", stderr);
        return;
    }
    if (!interval.isEmpty())
        form.Edit1->setText(interval);
    form.Button2->click();
    out(QStringLiteral("chart\t") + form.Chart().title);
    for (const auto &group : form.Chart().DateGroups())
        for (const auto &point : group.points)
            out(QStringLiteral("point\t%1\t%2\t%3").arg(point.name, group.label).arg(point.value));
    if (!grabFile.isEmpty() && !form.Chart().Bitmap().save(grabFile, "PPM"))
        std::fprintf(stderr, "cannot save %s\n", qPrintable(grabFile));
    form.close();
}

// Runs a dialog that asks the user something: shown modally, then answered at once (ok presses its
// default button; a dialog still open after that, or answered cancel, is closed).
int answerDialog(QDialog *dialog, bool ok)
{
    QTimer::singleShot(0, dialog, [dialog, ok] {
        out(QStringLiteral("dialog\t") + dialog->objectName());
        if (ok)
            for (QPushButton *button : dialog->findChildren<QPushButton *>())
                if (button->isDefault() && button->isEnabled()) {
                    button->click();
                    break;
                }
        if (dialog->isVisible())
            dialog->reject();
    });
    return dialog->exec();
}

} // namespace

int main(int argc, char **argv)
{
    qx::CheckOutputAtExit();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    bool english = false;
    while (!args.isEmpty() && args.first().startsWith(QStringLiteral("--"))) {
        const QString a = args.takeFirst();
        if (a == QLatin1String("--data") && !args.isEmpty())
            qputenv("QUORVEX_HOME", (QDir(args.takeFirst()).absolutePath() + u'/').toUtf8());
        else if (a == QLatin1String("--lang") && !args.isEmpty())
            english = args.takeFirst() == QLatin1String("en");
        else
            return usage();
    }
    if (args.isEmpty())
        return usage();
    const QString command = args.takeFirst();
    QList<std::pair<QString, int>> widths;
    int tab = -1;
    QStringList selects, answers, runs;
    // add-site and column.
    QStringList positional;
    QString editCaption, newName;
    bool newColumn = false;
    int type = -1, action = -1;
    // history and chart.
    QString host, historyQuery, chartColumn, grabFile, interval;
    QList<int64_t> deleteRecords;
    if (command == QLatin1String("history") || command == QLatin1String("chart")) {
        if (args.isEmpty() || args.first().startsWith(QLatin1String("--")))
            return usage();
        host = args.takeFirst();
        const bool history = command == QLatin1String("history");
        while (!args.isEmpty()) {
            const QString a = args.takeFirst();
            if (args.isEmpty())
                return usage();
            const QString value = args.takeFirst();
            bool ok = true;
            if (history && a == QLatin1String("--query"))
                historyQuery = value;
            else if (history && a == QLatin1String("--delete-record"))
                deleteRecords << value.toLongLong(&ok);
            else if (!history && a == QLatin1String("--column"))
                chartColumn = value;
            else if (!history && a == QLatin1String("--interval"))
                interval = value;
            else if (!history && a == QLatin1String("--grab"))
                grabFile = value;
            else
                return usage();
            if (!ok)
                return usage();
        }
    } else if (command == QLatin1String("add-site") || command == QLatin1String("column")) {
        while (!args.isEmpty()) {
            const QString a = args.takeFirst();
            if (a == QLatin1String("--new") && command == QLatin1String("column")) {
                newColumn = true;
                continue;
            }
            if (!a.startsWith(QLatin1String("--"))) {
                positional << a;
                continue;
            }
            if (args.isEmpty())
                return usage();
            const QString value = args.takeFirst();
            bool ok = true;
            if (a == QLatin1String("--answer") && (value == QLatin1String("ok") || value == QLatin1String("cancel")))
                answers << value;
            else if (a == QLatin1String("--edit") && command == QLatin1String("column"))
                editCaption = value;
            else if (a == QLatin1String("--name") && command == QLatin1String("column"))
                newName = value;
            else if (a == QLatin1String("--type") && command == QLatin1String("column"))
                type = value.toInt(&ok);
            else if (a == QLatin1String("--action") && command == QLatin1String("column"))
                action = value.toInt(&ok);
            else
                return usage();
            if (!ok)
                return usage();
        }
        if (command == QLatin1String("add-site") ? positional.isEmpty()
                                                  : !positional.isEmpty() || newColumn == !editCaption.isEmpty())
            return usage();
    } else if (command != QLatin1String("cells")) {
        return usage();
    }
    while (!args.isEmpty()) {
        const QString a = args.takeFirst();
        if (args.isEmpty())
            return usage();
        const QString value = args.takeFirst();
        bool ok = false;
        if (a == QLatin1String("--width")) {
            const qsizetype eq = value.lastIndexOf(u'=');
            const int px = eq > 0 ? value.mid(eq + 1).toInt(&ok) : 0;
            if (!ok || px <= 0)
                return usage();
            widths << std::make_pair(value.left(eq), px);
        } else if (a == QLatin1String("--select")) {
            selects << value;
        } else if (a == QLatin1String("--answer")) {
            if (value != QLatin1String("ok") && value != QLatin1String("cancel"))
                return usage();
            answers << value;
        } else if (a == QLatin1String("--run")) {
            runs << value;
        } else if (a == QLatin1String("--tab")) {
            tab = value.toInt(&ok);
            if (!ok)
                return usage();
        } else {
            return usage();
        }
    }

    // The language in force: the data root's English file in a folder of its own.
    QTemporaryDir languageDir;
    std::unique_ptr<TLacaleAppObject> language;
    if (english) {
        const QString projects = languageDir.path() + QStringLiteral("/");
        QDir().mkpath(projects + QStringLiteral("list"));
        QByteArray text;
        if (!qx::ReadWholeFile(qx::DataPath(QStringLiteral("projects/list/language.en.bin")), text) ||
            !qx::SaveFileAtomic(projects + QStringLiteral("list/language.en.bin"), text) ||
            !TLacaleAppObject::SaveLanguageSelection(projects, TLacaleAppObject::English)) {
            std::fputs("no English language file in the data root\n", stderr);
            return 1;
        }
        language = std::make_unique<TLacaleAppObject>(projects);
        SetLacaleAppObject(language.get());
        language->SetConstantValues();
    }
    qx::TSettingsStore store(qx::DataPath(QStringLiteral("dataparam.ini")));
    store.LoadAll();
    qx::TSettingsStore::SetInstance(&store);
    QString failure;
    bool loaded = false;
    qx::SetPositionMonitorErrorHook([&failure, &loaded](QWidget *, const QString &text) {
        if (loaded)
            out(QStringLiteral("message\t") + text);
        else
            failure = text;
    });
    const auto ask = [&answers](const QString &text, TDefaultMessageBox::TButtonsM buttons) {
        out(QStringLiteral("message\t") + text);
        if (buttons == TDefaultMessageBox::mOK)
            return 1;
        return !answers.isEmpty() && answers.takeFirst() == QLatin1String("ok") ? 1 : 2;
    };
    qx::SetPositionMonitorAsker([&ask](QWidget *, const QString &text, TDefaultMessageBox::TButtonsM buttons) {
        return ask(text, buttons);
    });
    // Every other box of the program the same way.
    TDefaultMessageBox::SetAnswerer(
        [&ask](const TDefaultMessageBox &box) { return box.AnswerCode(ask(box.Text(), box.Buttons()) == 1); });
    qx::RegisterPositionDialogs();
    qx::RegisterPositionHistoryWindow();
    qx::RegisterPositionGraphWindow();
    // The dialogs are filled as asked and OK pressed; a dialog still open then is cancelled. Every
    // other dialog runs as in the program: a progress or wait window until its worker closes it, any
    // other one answered with the next answer (ok presses its default button; cancel, or no answer
    // left, closes it).
    TGraphWaitWindowCreateForm::SetNotice([](QWidget *, const QString &text) { out(QStringLiteral("message\t") + text); });
    qx::SetPositionMonitorDialogRunner([&](QDialog *dialog) {
        if (auto *site = qobject_cast<TAddNewURLInPositionFrorm *>(dialog)) {
            if (site->findChild<QLineEdit *>(QStringLiteral("Edit1"))->isEnabled())
                site->findChild<QLineEdit *>(QStringLiteral("Edit1"))->setText(positional.value(0));
            if (positional.size() > 1) {
                site->findChild<QCheckBox *>(QStringLiteral("CheckBox1"))->setChecked(true);
                site->findChild<QPlainTextEdit *>(QStringLiteral("Memo1"))->setPlainText(positional.mid(1).join(u'\n'));
            }
            site->Button2Click();
        } else if (auto *column = qobject_cast<TAddNewParamInPositionMonitorForm *>(dialog)) {
            if (!newName.isNull())
                column->findChild<QLineEdit *>(QStringLiteral("Edit1"))->setText(newName);
            if (auto *radio = column->findChild<QRadioButton *>(QStringLiteral("RadioGroup1_%1").arg(type)))
                radio->click();
            if (action >= 0)
                column->findChild<QComboBox *>(QStringLiteral("ComboBox1"))->setCurrentIndex(action);
            column->Button2Click();
        } else if (auto *history = qobject_cast<TPositionHistoryForm *>(dialog)) {
            runHistory(*history, deleteRecords, answers);
        } else if (auto *graph = qobject_cast<THistoryPositionGraphWindowForm *>(dialog)) {
            runChart(*graph, chartColumn, interval, grabFile);
        } else if (qobject_cast<TMonitorProgressForm *>(dialog) || qobject_cast<TThreadsListActionForm *>(dialog) ||
                   qobject_cast<TGraphWaitWindowCreateForm *>(dialog)) {
            return dialog->exec();
        } else {
            return answerDialog(dialog, !answers.isEmpty() && answers.takeFirst() == QLatin1String("ok"));
        }
        return dialog->result() == QDialog::Accepted ? int(QDialog::Accepted) : int(QDialog::Rejected);
    });
    int rc = 0;
    {
        auto w = std::make_unique<TPositionMonitorForm>();
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        w->resize(1200, 800);
        w->show();
        (void)qx::test::WaitFor([&] { return w->LoadState() == 2 || !failure.isEmpty(); });
        if (w->LoadState() != 2) {
            std::fprintf(stderr, "%s\n", qPrintable(failure.isEmpty() ? QStringLiteral("the load did not end") : failure));
            rc = 1;
        } else {
            QHeaderView *header = w->uList()->header();
            const QAbstractItemModel *model = w->uList()->model();
            for (const auto &[caption, px] : widths)
                for (int c = 0; c < model->columnCount(); ++c)
                    if (model->headerData(c, Qt::Horizontal).toString() == caption)
                        header->resizeSection(c, px);
            if (tab >= 0)
                w->TabSet1()->setCurrentIndex(tab);
            loaded = true;
            if (command == QLatin1String("history") || command == QLatin1String("chart"))
                selects = {historyQuery.isEmpty() ? host : host + u'/' + historyQuery};
            rc = selectRows(*w, selects);
            if (rc == 0 && command == QLatin1String("history")) {
                w->UpdateButtonState();
                if (historyQuery.isEmpty())
                    w->HistoryBClick();
                else
                    w->HistoryBQClick();
            } else if (rc == 0 && command == QLatin1String("chart")) {
                w->UpdateButtonState();
                w->GraphURLClick();
            } else if (command == QLatin1String("add-site")) {
                w->AddNewURL();
            } else if (command == QLatin1String("column")) {
                int index = -1;
                for (int c = 0; c < model->columnCount() && !newColumn; ++c)
                    if (model->headerData(c, Qt::Horizontal).toString() == editCaption)
                        index = c;
                if (!newColumn && index < 0) {
                    std::fprintf(stderr, "no column %s\n", qPrintable(editCaption));
                    rc = 1;
                } else {
                    w->ModifyColumnData(index);
                }
            } else if (rc == 0) {
                if (const QString unknown = qx::RunServiceCommands(*w, runs); !unknown.isEmpty()) {
                    std::fprintf(stderr, "unknown method: %s\n", qPrintable(unknown));
                    rc = 1;
                }
            }
            for (int i = 0; i < w->TabSet1()->count(); ++i)
                out(QStringLiteral("tab\t") + w->TabSet1()->tabText(i));
            for (int visual = 0; visual < header->count(); ++visual) {
                const int c = header->logicalIndex(visual);
                out(QStringLiteral("column\t%1\t%2\t%3")
                        .arg(model->headerData(c, Qt::Horizontal).toString())
                        .arg(header->isSectionHidden(c) ? 0 : 1)
                        .arg(header->sectionSize(c)));
            }
            for (int r = 0; r < model->rowCount(); ++r) {
                if (w->uList()->isRowHidden(r, {}))
                    continue;
                const QModelIndex site = model->index(r, 0);
                out(QStringLiteral("row\t0\t") + site.data().toString());
                printCells(*w, site);
                for (int q = 0; q < model->rowCount(site); ++q) {
                    const QModelIndex query = model->index(q, 0, site);
                    out(QStringLiteral("row\t1\t") + query.data().toString());
                    printCells(*w, query);
                }
            }
        }
        w->close();
    }
    qx::SetPositionMonitorErrorHook({});
    qx::SetPositionMonitorAsker({});
    qx::SetPositionMonitorDialogRunner({});
    TGraphWaitWindowCreateForm::SetNotice({});
    qx::TSettingsStore::SetInstance(nullptr);
    SetLacaleAppObject(nullptr);
    (void)qx::DrainWorkers();
    return rc;
}
