// qxmasscheckwin: the mass-check window as a tab of the real main window, offscreen, played through its
// widgets and the main menu in the order of the arguments:
//   --column NAME=TYPE:ID[:hidden]   "&Создать новый показатель" (TYPE num|text|url, ID the operation)
//   --delete-column NAME             "&Удалить показатель" > NAME
//   --add TEXT                       "&Добавить URL" with TEXT in the list ("\n" between lines)
//   --select N,...                   selects these rows (numbered from 1 in grid order)
//   --run all|selected|chosen:NAMES  a run from the "&Список URL" menu; chosen: exactly these columns,
//                                    "Только выделенные сайты" off; waits for the run window to close
//   --sort NAME                      a click on the column's header
//   --save-selected FILE             "&Сохранить выделенные URL в файл как" into FILE
//   --dump                           "columns:" and the visible titles in header order, TAB between;
//                                    then a line a row in grid order, each visible cell as shown, the
//                                    days left after a blank
//   --answer ok|cancel               the answer to the following questions (default ok)
//   --grab FILE                      saves a picture of the main window (PNG)
// The window opens loaded (prints "balloon: " and the balloon's text when it shows one). Messages print
// as "message: TEXT". The data root is $QUORVEX_HOME, as for qxmasscheck. The tab is closed at the end.
// Exit 0 when done, 1 when the window did not open, 2 on bad arguments.
#include "audits/masscheck/MassCheckCells.h"
#include "audits/masscheck/MassCheckColumns.h"
#include "audits/masscheck/MassCheckGrid.h"
#include "audits/masscheck/MassCheckRows.h"
#include "audits/ui/masscheck/MassCheckDialogs.h"
#include "audits/ui/masscheck/MassCheckParamsForm.h"
#include "foundation/core/ConsoleOutput.h"
#include "foundation/helpers/TextFormats.h"
#include "foundation/testsupport/WaitFor.h"
#include "foundation/threads/ThreadObject.h"
#include "foundation/ui/components/BalloonHint.h"
#include "settings/SettingsStore.h"
#include "shell/ui/AppTray.h"
#include "shell/ui/QuorvexAppForm.h"
#include "shell/ui/ServiceMenuGroups.h"
#include "shell/ui/UpdateMonitorParamsOptionsForm.h"
#include "web/console/ToolEnvironment.h"
#include "foundation/ui/components/DefaultMessageBox.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextStream>
#include <QTreeView>
#include <cstdio>

namespace {

QTextStream &out()
{
    static QTextStream s(stdout);
    return s;
}

int usage()
{
    std::fprintf(stderr, "usage: qxmasscheckwin [--column NAME=TYPE:ID[:hidden]] [--delete-column NAME] [--add TEXT] "
                         "[--select N,...] [--run all|selected|chosen:NAMES] [--sort NAME] [--save-selected FILE] "
                         "[--dump] [--answer ok|cancel] [--grab FILE]...\n");
    return 2;
}

bool waitFor(const std::function<bool()> &condition)
{
    return qx::test::WaitFor(condition, std::chrono::minutes(10));
}

struct ColumnSpec {
    QString name;
    int type = 0, id = 0;
    bool hidden = false;
};

bool parseColumn(const QString &text, ColumnSpec *spec)
{
    const qsizetype eq = text.lastIndexOf('=');
    if (eq <= 0)
        return false;
    const QStringList f = text.mid(eq + 1).split(':');
    static const QStringList types{"num", "text", "url"};
    if (f.size() < 2 || f.size() > 3 || !types.contains(f[0]) || (f.size() == 3 && f[2] != "hidden"))
        return false;
    bool ok = false;
    spec->name = text.left(eq);
    spec->type = int(types.indexOf(f[0]));
    spec->id = f[1].toInt(&ok);
    spec->hidden = f.size() == 3;
    return ok && spec->id >= 0;
}

bool validArgument(const QString &option, const QString &value)
{
    ColumnSpec spec;
    if (option == "--column")
        return parseColumn(value, &spec);
    if (option == "--answer")
        return value == "ok" || value == "cancel";
    if (option == "--run")
        return value == "all" || value == "selected" || value.startsWith("chosen:");
    if (option == "--select") {
        for (const QString &n : value.split(',')) {
            bool ok = false;
            if (n.toInt(&ok) < 1 || !ok)
                return false;
        }
    }
    return true;
}

QAction *findItem(QMenu *menu, const QString &text)
{
    for (QAction *a : menu->actions())
        if (!a->isSeparator() && a->text() == text)
            return a;
    return nullptr;
}

void dump(TMassCheckParamsForm *window)
{
    qx::MassCheckGridModel *model = window->Model();
    QHeaderView *header = window->uList->header();
    QList<int> shown;
    for (int v = 0; v < header->count(); ++v)
        if (const int i = header->logicalIndex(v); !header->isSectionHidden(i))
            shown << i;
    out() << "columns:";
    for (int i : shown)
        out() << '\t' << model->Column(i)->Name();
    out() << '\n';
    const bool showYesNo = qx::TSettingsStore::Instance()
                               ? qx::TSettingsStore::Instance()->Bool("MassCheckParamsService", "showyesno")
                               : true;
    for (int r = 0; r < model->rowCount(); ++r) {
        QStringList cells;
        for (int i : shown) {
            const TMassCheckParamsColumn *c = model->Column(i);
            if (c->FType == TMassCheckParamsColumn::TypePageUrl) {
                cells << model->index(r, i).data().toString();
                continue;
            }
            QString text;
            const auto value = model->Row(r)->GetData(c->Identifier(), c->FType, text);
            const qx::MassCheckCell cell =
                qx::MassCheckCellContent({c->FType, c->FAction, c->FStringAction}, value, text, showYesNo, qx::Today());
            cells << cell.MainText() + (cell.mark.isEmpty() ? QString() : QLatin1Char(' ') + cell.mark);
        }
        out() << cells.join('\t') << '\n';
    }
}

} // namespace

int main(int argc, char *argv[])
{
    qx::CheckOutputAtExit();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    static const QStringList withValue{"--column", "--delete-column", "--add", "--select", "--run",
                                          "--sort", "--save-selected", "--answer", "--grab"};
    for (qsizetype k = 0; k < args.size(); ++k) {
        if (withValue.contains(args[k])) {
            if (k + 1 >= args.size() || !validArgument(args[k], args[k + 1]))
                return usage();
            ++k;
        } else if (args[k] != "--dump") {
            return usage();
        }
    }

    QString error;
    qx::ToolEnvironment env;
    if (!env.Open(&error) || !env.OpenCache(&error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    SetLacaleAppObject(&env.Language()); // the windows' texts, as the program has them
    bool answer = true;
    // What the next dialog gets: a column, a URL list or a choice of columns.
    ColumnSpec pendingColumn;
    QString pendingText;
    QStringList pendingChosen;
    auto &hooks = TMassCheckParamsForm::Hooks();
    hooks.message = [&answer](const QString &text, bool) {
        out() << "message: " << text << '\n';
        out().flush();
        return answer;
    };
    // Every other box of the program the same way.
    TDefaultMessageBox::SetAnswerer([&answer](const TDefaultMessageBox &box) {
        out() << "message: " << QString(box.Text()).remove(u'\r').replace(u'\n', QStringLiteral(" | ")) << '\n';
        out().flush();
        return box.AnswerCode(answer);
    });
    hooks.openAddress = [](const QString &) { return true; };
    hooks.dialog = [&](QDialog *d) {
        if (auto *column = qobject_cast<TAddNewMassCheckParamForm *>(d)) {
            column->Edit1->setText(pendingColumn.name);
            column->ComboBox1->setCurrentIndex(pendingColumn.type);
            column->ComboBox2->setCurrentIndex(pendingColumn.id);
            column->CheckBox1->setChecked(pendingColumn.hidden);
            column->Button1->click();
        } else if (auto *pages = qobject_cast<TAddPagesListForm *>(d)) {
            pages->Memo1->setPlainText(pendingText);
            // OK's own boxes (nothing to add, lines left out) print and take the answer like every other.
            pages->Button1->click();
        } else if (auto *choose = qobject_cast<TUpdateMonitorParamsOptionsForm *>(d)) {
            for (int i = 0; i < choose->ListBox1->count(); ++i)
                choose->ListBox1->item(i)->setSelected(pendingChosen.contains(choose->ListBox1->item(i)->text()));
            choose->CheckBox2->setChecked(false);
            choose->Button2->click();
        }
        // A dialog left open after OK is cancelled.
        return d->result();
    };

    qx::RegisterMassCheckWindow();
    TQuorvexAppForm main;
    // Shown (offscreen) so that the grid's header has its real geometry for the clicks.
    main.resize(1100, 700);
    main.show();
    main.MenuCommand(QStringLiteral("N152"))->trigger();
    auto *window = main.findChild<TMassCheckParamsForm *>();
    if (!window || !waitFor([&] { return window->LoadState() == TServiceWindow::Loaded; })) {
        std::fprintf(stderr, "the window did not open\n");
        return 1;
    }
    if (window->AHint()->IsShowing())
        out() << "balloon: " << window->AHint()->Html() << '\n';
    TServiceMenuGroups &menus = *main.ServiceMenus;
    auto trigger = [&](const char *group, const char *item) {
        menus.OpenGroup(QLatin1String(group));
        QAction *a = menus.Item(QLatin1String(item));
        if (a && a->isEnabled())
            a->trigger();
        else
            out() << "disabled: " << a->text() << '\n';
    };
    int rc = 0;
    for (qsizetype k = 0; k < args.size(); ++k) {
        const QString a = args[k];
        const QString v = withValue.contains(a) ? args[++k] : QString();
        if (a == "--answer") {
            answer = v == "ok";
        } else if (a == "--column") {
            (void)parseColumn(v, &pendingColumn);
            trigger("N163", "N164");
        } else if (a == "--delete-column") {
            menus.OpenGroup(QStringLiteral("N163"));
            QMenu *list = menus.SubMenu(QStringLiteral("N166"));
            if (QAction *item = list ? findItem(list, v) : nullptr)
                item->trigger();
            else
                out() << "not found: " << v << '\n';
        } else if (a == "--add") {
            pendingText = QString(v).replace(QLatin1String("\\n"), QLatin1String("\n"));
            trigger("URL6", "URL7");
        } else if (a == "--select") {
            window->uList->clearSelection();
            for (const QString &n : v.split(',')) {
                const QModelIndex i = window->Model()->index(n.toInt() - 1, 0);
                if (!i.isValid()) {
                    out() << "no row: " << n << '\n';
                    continue;
                }
                window->uList->selectionModel()->select(i, QItemSelectionModel::Select | QItemSelectionModel::Rows);
                window->uList->selectionModel()->setCurrentIndex(i, QItemSelectionModel::NoUpdate);
            }
        } else if (a == "--run") {
            if (v.startsWith("chosen:")) {
                pendingChosen = v.mid(7).split(',', Qt::SkipEmptyParts);
                trigger("URL6", "N161");
            } else {
                trigger("URL6", v == "all" ? "N160" : "URL10");
            }
            if (!waitFor([] { return qx::LiveWorkers() == 0; }))
                rc = 1;
        } else if (a == "--sort") {
            int column = -1;
            for (int i = 0; i < window->Model()->columnCount(); ++i)
                if (window->Model()->Column(i)->Name() == v)
                    column = i;
            QHeaderView *header = window->uList->header();
            if (column < 0 || header->isSectionHidden(column)) {
                out() << "not found: " << v << '\n';
                continue;
            }
            const QPointF at(header->sectionViewportPosition(column) + 5, header->height() / 2);
            const QPointF global = header->viewport()->mapToGlobal(at);
            QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, {});
            QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, {});
            QApplication::sendEvent(header->viewport(), &press);
            QApplication::sendEvent(header->viewport(), &release);
        } else if (a == "--save-selected") {
            hooks.saveFile = [v](const QString &) { return v; };
            trigger("URL6", "URL9");
        } else if (a == "--grab") {
            for (int i = 0; i < 5; ++i)
                QCoreApplication::processEvents();
            if (!main.grab().save(v))
                rc = 1;
        } else if (a == "--dump") {
            dump(window);
        }
        out().flush();
    }
    main.CloseAllOpenedServices();
    waitFor([&] { return !main.findChild<TMassCheckParamsForm *>(); });
    SetLacaleAppObject(nullptr);
    hooks = {};
    out().flush();
    return rc;
}
