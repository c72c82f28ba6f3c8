// qxsitemapwin: opens "Управление SiteMap" inside the main window as the program does (offscreen, data
// root from QUORVEX_HOME), waits for its loader, then plays its arguments in order through the real
// widgets and closes the window as the user does. A test tool, not installed.
//
//   --tab N                 clicks tab N
//   --select HOST,...|none  selects those rows (the first focused), or none
//   --quick TAG ITEM        clicks the value label of quick menu TAG and chooses ITEM
//   --collapse HOST         clicks the collapse button of the host's row
//   --command NAME          runs a command by objectName or caption ("disabled: NAME" when disabled)
//   --answer ok|cancel      the answer to the message boxes that follow (each printed "message: TEXT")
//   --shot FILE             saves a picture of the main window
//   --dialog-shot FILE      the dialogs that follow are shown, saved as a picture and answered as
//                           --answer says (ok presses their default button)
//   --dump                  prints "state: N", the tabs, the visible rows (each with a line "counts: HOST
//                           PROCESSED FOUND") and the control panel
//   --run TAG               the run command of that Tag from the main menu's "&Выполнить" (0 crawl,
//                           1 restart, 2 generate, 3 generate into a file)
//   --upload TAG            the upload command of that Tag (0 generated files, 1 files of --files)
//   --stop                  stops every job of the selected sites
//   --queue HOST,...        shows the scan queue and drops those rows on it
//   --action CODE           the completion action (codes 1, 2, 3 and 9 open their dialog)
//   --files F,...           the answer of the next file choice
//   --save-as FILE          the answer of the next save dialog (the generation into a file); an existing
//                           file is overwritten as --answer says
//   --add TEXT              "&Добавить сайт": types TEXT into the site dialog and presses OK (a dialog its
//                           message keeps open is then cancelled)
//   --wait-idle             waits until no site runs or starts a job
//   --close                 closes the window as the user does (jobs are stopped and awaited)
//   --hold                  prints "holding" and runs the program's event loop until the program quits
//                           (Ctrl+Q, a termination signal: SIGTERM and SIGHUP end it as the program ends)
// The previous session's question comes before the first argument. A text viewer prints
// "window: CAPTION" and its lines.
//
// Exit 2 on bad arguments, 1 when the window could not be opened.
#include "foundation/core/ConsoleOutput.h"
#include "foundation/core/DataFolder.h"
#include "foundation/core/DelphiNumbers.h"
#include "foundation/testsupport/WaitFor.h"
#include "shell/ui/AppTray.h"
#include "shell/ui/ClickLabel.h"
#include "foundation/threads/TerminationSignals.h"
#include "shell/ui/QuorvexAppForm.h"
#include "sitemap/lib/SiteMapItemNew.h"
#include "sitemap/lib/SiteMapItemsNew.h"
#include "sitemap/ui/AddSiteMapURLNewForm.h"
#include "sitemap/ui/SiteMapFormNew.h"
#include "sitemap/ui/SiteMapQueueModel.h"
#include "web/ui/htmlview/HtmlTextViewForm.h"
#include "sitemap/ui/SiteMapListDelegate.h"
#include "sitemap/ui/SiteMapRowModel.h"
#include "web/console/ToolEnvironment.h"
#include "foundation/ui/components/DefaultMessageBox.h"

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QAction>
#include <QApplication>
#include <QListView>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QTreeView>

#include <cstdio>

namespace {

void out(const QString &line)
{
    std::fputs(line.toUtf8().constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

QString oneLine(QString text)
{
    text.replace(QLatin1String("\r\n"), QLatin1String(" "));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text;
}

int rowOf(TSiteMapFormNew *w, const QString &host)
{
    for (int r = 0; r < w->Rows()->rowCount(); ++r)
        if (TSiteMapItemNew *site = w->Rows()->Site(r); site && site->URL.compare(host, Qt::CaseInsensitive) == 0)
            return r;
    return -1;
}

void dump(TSiteMapFormNew *w)
{
    out(QStringLiteral("state: %1").arg(w->LoadState()));
    TSiteMapTabSet *tabs = w->TabSetWidget();
    for (int i = 0; i < tabs->count(); ++i)
        out(QStringLiteral("tab: %1\t%2").arg(tabs->ShownText(i), i == tabs->Selected() ? "selected" : "-"));
    QItemSelectionModel *selection = w->uList->selectionModel();
    for (int r = 0; r < w->Rows()->rowCount(); ++r) {
        if (w->uList->isRowHidden(r))
            continue;
        TSiteMapItemNew *site = w->Rows()->Site(r);
        out(QStringLiteral("row: %1\t%2\t%3\t%4")
                .arg(site->URL)
                .arg(w->uList->visualRect(w->Rows()->index(r)).height())
                .arg(site->Stats.PersentPositionString())
                .arg(selection->isSelected(w->Rows()->index(r)) ? "selected" : "-"));
        out(QStringLiteral("counts: %1\t%2\t%3")
                .arg(site->URL)
                .arg(site->Stats.LinksProcessed.load())
                .arg(site->Stats.LinksFound.load()));
    }
    for (const auto &[caption, value] : w->PanelTexts())
        out(QStringLiteral("panel: %1\t%2").arg(caption, value));
}

void press(QWidget *widget, const QPoint &at, QEvent::Type type)
{
    QMouseEvent event(type, QPointF(at), widget->mapToGlobal(QPointF(at)), Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

// A left click as the user makes it: press and release at the point.
void click(QWidget *widget, const QPoint &at)
{
    press(widget, at, QEvent::MouseButtonPress);
    press(widget, at, QEvent::MouseButtonRelease);
    QApplication::processEvents();
}

QAction *findCommand(TSiteMapFormNew *w, const QString &name)
{
    if (QAction *action = w->OwnAction(name))
        return action;
    for (const QString &held : w->OwnCommands().Names()) {
        QAction *action = w->OwnAction(held);
        if (!action)
            continue;
        QString caption = action->text();
        caption.remove(QLatin1Char('&'));
        QString wanted = name;
        wanted.remove(QLatin1Char('&'));
        if (!caption.isEmpty() && caption == wanted)
            return action;
    }
    return nullptr;
}

} // namespace

int main(int argc, char *argv[])
{
    qx::CheckOutputAtExit();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    qx::FixNumericLocale();
    const QStringList args = app.arguments().mid(1);
    // Check the arguments before anything opens.
    for (int i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        int needs = 0;
        if (a == u"--tab" || a == u"--select" || a == u"--collapse" || a == u"--command" || a == u"--answer"
            || a == u"--shot" || a == u"--dialog-shot" || a == u"--run" || a == u"--upload" || a == u"--queue"
            || a == u"--action" || a == u"--files" || a == u"--add" || a == u"--save-as")
            needs = 1;
        else if (a == u"--quick")
            needs = 2;
        else if (a != u"--dump" && a != u"--wait-idle" && a != u"--close" && a != u"--stop" && a != u"--hold") {
            std::fprintf(stderr, "unknown argument: %s\n", qPrintable(a));
            return 2;
        }
        if (i + needs >= args.size()) {
            std::fprintf(stderr, "%s needs %d value(s)\n", qPrintable(a), needs);
            return 2;
        }
        if (a == u"--answer" && args[i + 1] != u"ok" && args[i + 1] != u"cancel") {
            std::fprintf(stderr, "--answer ok|cancel\n");
            return 2;
        }
        i += needs;
    }

    qx::ToolEnvironment env;
    QString error;
    if (!env.Open(&error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    SetLacaleAppObject(&env.Language());
    qx::RegisterSiteMapWindow();
    TQuorvexAppForm main(std::make_unique<qx::TNoAppTray>());
    main.Hooks().askCleanup = [](const QString &) { return qx::CleanupAnswer::No; };
    main.Hooks().notify = [](const QString &text) { out(QStringLiteral("message: ") + oneLine(text)); };
    main.resize(1200, 800);
    main.show();
    qx::QuitOnTerminationSignals(&main);
    // Opened from the main menu's "Сервисы" as the user opens it.
    QAction *opener = main.MenuCommand(QStringLiteral("sitemapnew1"));
    if (opener)
        opener->trigger();
    auto *window = qobject_cast<TSiteMapFormNew *>(main.ServiceWindow(qx::kServiceSiteMap));
    if (!window) {
        std::fprintf(stderr, "the sitemap window did not open\n");
        return 1;
    }
    bool answer = true;
    window->Hooks().message = [&answer](const QString &text, bool) {
        out(QStringLiteral("message: ") + oneLine(text));
        return answer;
    };
    // Every other box of the program the same way.
    TDefaultMessageBox::SetAnswerer([&answer](const TDefaultMessageBox &box) {
        out(QStringLiteral("message: ") + oneLine(box.Text()));
        return box.AnswerCode(answer);
    });
    QString dialogShot;
    QStringList files;
    window->Hooks().chooseFiles = [&files](const QString &title, const QString &) {
        out(QStringLiteral("files: ") + title);
        return std::exchange(files, QStringList());
    };
    QString saveAs;
    window->Hooks().generationDialogHooks.chooseFile = [&saveAs](const QString &title, const QString &filter, const QString &) {
        out(QStringLiteral("save: ") + title + QStringLiteral(" ") + filter);
        return std::exchange(saveAs, QString());
    };
    window->Hooks().generationDialogHooks.ask = [&answer](const QString &text) {
        out(QStringLiteral("message: ") + oneLine(text));
        return answer;
    };
    QString addText;
    window->Hooks().siteDialog.message = [](const QString &text) { out(QStringLiteral("message: ") + oneLine(text)); };
    window->Hooks().execDialog = [&dialogShot, &answer, &addText](QDialog *dialog) {
        if (auto *site = qobject_cast<TAddSiteMapURLNewForm *>(dialog); site && !addText.isEmpty()) {
            site->Edit1->setText(std::exchange(addText, QString()));
            site->UpdateButtonState();
            if (site->Button2->isEnabled())
                site->Button2->click();
            out(QStringLiteral("dialog: %1 %2").arg(site->objectName(), site->result() == QDialog::Accepted ? "ok" : "cancelled"));
            return site->result();
        }
        if (auto *viewer = qobject_cast<THtmlTextViewForm *>(dialog)) {
            out(QStringLiteral("window: ") + viewer->windowTitle());
            for (const QString &line : viewer->Lines())
                out(line);
            return 0;
        }
        // Answered as --answer says (ok presses the default button), pictured with --dialog-shot.
        dialog->show();
        QApplication::processEvents();
        if (!dialogShot.isEmpty() && !dialog->grab().save(dialogShot))
            std::fprintf(stderr, "picture not saved: %s\n", qPrintable(dialogShot));
        out(QStringLiteral("dialog: ") + dialog->objectName());
        if (answer)
            for (QPushButton *b : dialog->findChildren<QPushButton *>())
                if (b->isDefault() && b->isEnabled())
                    b->click();
        dialog->hide();
        return dialog->result();
    };
    window->Hooks().openAddress = [](const QString &a) { out(QStringLiteral("open: ") + a); };
    window->Hooks().openFolder = [](const QString &a) { out(QStringLiteral("folder: ") + a); };
    window->Hooks().showOptions = [] { out(QStringLiteral("options: 2")); };
    window->Hooks().showProxies = [](TProxySwitcherList *) { out(QStringLiteral("proxies")); };
    if (!qx::test::WaitFor([window] { return !window->LoaderRunning(); }, std::chrono::minutes(5))) {
        std::fprintf(stderr, "the loader did not end\n");
        return 1;
    }
    QApplication::processEvents();
    // The previous session's question, 800 ms after the loader.
    if (!qx::test::WaitFor([window] { return !window->LogScanerListener.isActive(); }, std::chrono::minutes(1))) {
        std::fprintf(stderr, "the previous session's timer did not fire\n");
        return 1;
    }
    const auto busy = [window] {
        if (window->Projects()->RunningCount.load() > 0)
            return true;
        for (int r = 0; r < window->Rows()->rowCount(); ++r)
            if (TSiteMapItemNew *site = window->Rows()->Site(r); site && site->FInProcess())
                return true;
        return false;
    };

    int code = 0;
    bool closed = false;
    for (int i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        if (a == u"--dump") {
            dump(window);
        } else if (a == u"--dialog-shot") {
            dialogShot = args[++i];
        } else if (a == u"--shot") {
            QApplication::processEvents();
            if (!main.grab().save(args[++i]))
                std::fprintf(stderr, "picture not saved: %s\n", qPrintable(args[i]));
        } else if (a == u"--answer") {
            answer = args[++i] == u"ok";
        } else if (a == u"--tab") {
            const int tab = args[++i].toInt();
            TSiteMapTabSet *tabs = window->TabSetWidget();
            if (tab < 0 || tab >= tabs->count()) {
                std::fprintf(stderr, "no tab %d\n", tab);
                code = 2;
                break;
            }
            click(tabs, tabs->tabRect(tab).center());
            QApplication::processEvents();
        } else if (a == u"--select") {
            const QString value = args[++i];
            QItemSelectionModel *selection = window->uList->selectionModel();
            selection->clear();
            if (value != u"none") {
                bool first = true;
                for (const QString &host : value.split(QLatin1Char(','))) {
                    const int row = rowOf(window, host);
                    if (row < 0) {
                        std::fprintf(stderr, "no row %s\n", qPrintable(host));
                        return 2;
                    }
                    const QModelIndex index = window->Rows()->index(row);
                    if (first)
                        selection->setCurrentIndex(index, QItemSelectionModel::Select);
                    else
                        selection->select(index, QItemSelectionModel::Select);
                    first = false;
                }
            }
            window->UpdateButtonState();
        } else if (a == u"--quick") {
            const int tag = args[++i].toInt();
            const int item = args[++i].toInt();
            qx::ClickLabel *label = window->ValueLabel(tag);
            if (!label) {
                std::fprintf(stderr, "no quick menu %d\n", tag);
                return 2;
            }
            if (!label->isEnabled()) {
                out(QStringLiteral("disabled: quick %1").arg(tag));
                continue;
            }
            window->Hooks().popup = [item](QMenu *menu, const QPoint &) -> QAction * {
                for (QAction *action : menu->actions())
                    if (!action->isSeparator() && action->data().toInt() == item)
                        return action;
                return nullptr;
            };
            click(label, label->rect().center());
            window->Hooks().popup = [](QMenu *, const QPoint &) -> QAction * { return nullptr; };
        } else if (a == u"--collapse") {
            const int row = rowOf(window, args[++i]);
            if (row < 0) {
                std::fprintf(stderr, "no row %s\n", qPrintable(args[i]));
                return 2;
            }
            const QModelIndex index = window->Rows()->index(row);
            window->uList->scrollTo(index);
            const auto g = TSiteMapListDelegate::Geometry(window->uList->visualRect(index),
                                                          window->uList->viewport()->width(), window->uList->font(),
                                                          window->Rows()->Site(row));
            if (g.button.isEmpty()) {
                out(QStringLiteral("disabled: collapse"));
                continue;
            }
            click(window->uList->viewport(), g.button.center());
        } else if (a == u"--run" || a == u"--upload") {
            const int tag = args[++i].toInt();
            window->UpdateButtonState();
            const QString method = a == u"--upload" ? QStringLiteral("Action_upload_filesExecute")
                                   : tag == 3      ? QStringLiteral("Action_run_createSM_fileExecute")
                                                   : QStringLiteral("Action_start_scanExecute");
            window->RunCommand(method, tag);
            QApplication::processEvents();
        } else if (a == u"--add") {
            addText = args[++i];
            window->RunCommand(QStringLiteral("AddBClick"), 0);
            addText.clear();
        } else if (a == u"--stop") {
            window->RunCommand(QStringLiteral("Action_stop_all_action_sel_urlsExecute"), 0);
        } else if (a == u"--save-as") {
            saveAs = args[++i];
        } else if (a == u"--files") {
            files = args[++i].split(QLatin1Char(','), Qt::SkipEmptyParts);
        } else if (a == u"--action") {
            window->SetCompleteOperation(args[++i].toInt());
            out(QStringLiteral("action: %1").arg(window->Projects()->CompliteAction.load()));
        } else if (a == u"--queue") {
            if (!window->QueueShown())
                window->Action(QStringLiteral("Action_wait_list_panel"))->trigger();
            QItemSelectionModel *selection = window->uList->selectionModel();
            selection->clear();
            for (const QString &host : args[++i].split(QLatin1Char(','))) {
                const int row = rowOf(window, host);
                if (row < 0) {
                    std::fprintf(stderr, "no row %s\n", qPrintable(host));
                    return 2;
                }
                selection->select(window->Rows()->index(row), QItemSelectionModel::Select);
            }
            // Dropped below the queue's entries, as a drag from the list ends.
            QMimeData data;
            data.setData(TSiteMapQueueModel::kSiteRowsMime, "1");
            QWidget *target = window->wList->viewport();
            const QPoint at(4, target->height() - 2);
            QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(target, &enter);
            QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(target, &drop);
            for (int r = 0; r < window->Queue()->rowCount(); ++r)
                out(QStringLiteral("queue: ") + window->Queue()->Site(r)->URL);
        } else if (a == u"--hold") {
            QObject::connect(&main, &TQuorvexAppForm::ShutdownDone, &app, &QCoreApplication::quit, Qt::QueuedConnection);
            out(QStringLiteral("holding"));
            app.exec();
            out(QStringLiteral("quit"));
            closed = true;
            break;
        } else if (a == u"--wait-idle") {
            // Idle on the sites themselves: a chain starts its next job in the finish step of the last.
            if (!qx::test::WaitFor([&] { return !busy(); }, std::chrono::minutes(10))) {
                std::fprintf(stderr, "the jobs did not end\n");
                code = 1;
                break;
            }
            QApplication::processEvents();
            if (busy() && !qx::test::WaitFor([&] { return !busy(); }, std::chrono::minutes(10))) {
                std::fprintf(stderr, "the jobs did not end\n");
                code = 1;
                break;
            }
        } else if (a == u"--close") {
            for (QMdiSubWindow *sub : main.MDInavigate->subWindowList())
                sub->close();
            QApplication::processEvents();
            out(QStringLiteral("closed"));
            closed = true;
            break;
        } else if (a == u"--command") {
            const QString name = args[++i];
            QAction *action = findCommand(window, name);
            if (!action) {
                std::fprintf(stderr, "no command %s\n", qPrintable(name));
                return 2;
            }
            window->UpdateButtonState();
            if (!action->isEnabled()) {
                out(QStringLiteral("disabled: ") + name);
                continue;
            }
            action->trigger();
            QApplication::processEvents();
        }
    }
    // Closed as the user closes it.
    if (!closed)
        for (QMdiSubWindow *sub : main.MDInavigate->subWindowList())
            sub->close();
    QApplication::processEvents();
    qx::DrainWorkers();
    SetLacaleAppObject(nullptr);
    return code;
}
