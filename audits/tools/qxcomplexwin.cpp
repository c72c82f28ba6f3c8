// qxcomplexwin: the complex-analysis window as a tab of the real main window, offscreen, played through
// its widgets in the order of the arguments:
//   --url TEXT        types TEXT into the URL box and leaves it; prints "url: " and the box's text
//   --param NAME:SECTION:KIND:OP[:SCRIPTFILE[:CACHETEXT:DAYS]]
//                     a new parameter through the dialog (KIND num|text; OP the operation's index); the
//                     script file's text is set, compiled and closed in the real script editor
//   --tick NAMES      exactly these parameters (comma separated) ticked
//   --start           starts and waits for the scan's end
//   --delete-site NAME, --delete-param NAME
//   --dump            a line a result node: level, TAB, "Параметр", TAB, "Значение", TAB, site status;
//                     then "log: " lines
//   --answer ok|cancel  the answer to the following questions (default ok)
//   --grab FILE       saves a picture of the main window (PNG)
// Messages print as "message: TEXT". The data root is $QUORVEX_HOME, as for qxmasscheck. The tab is
// closed at the end. Exit 0 when done, 1 when the window did not open, 2 on bad arguments.
#include "audits/complex/ComplexCheckItems.h"
#include "audits/complex/ComplexTreeModels.h"
#include "audits/ui/complex/AddNewParamInComplexAnalizForm.h"
#include "audits/ui/complex/FullSeoAnalizForm.h"
#include "foundation/core/ConsoleOutput.h"
#include "foundation/testsupport/WaitFor.h"
#include "foundation/threads/ThreadObject.h"
#include "script/ui/editor/ScriptRedactorForm.h"
#include "shell/ui/AppTray.h"
#include "shell/ui/QuorvexAppForm.h"
#include "web/console/ToolEnvironment.h"
#include "foundation/ui/components/DefaultMessageBox.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTextStream>
#include <QTimer>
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
    std::fprintf(stderr, "usage: qxcomplexwin [--url TEXT] [--param NAME:SECTION:KIND:OP[:SCRIPTFILE[:CACHETEXT:DAYS]]] "
                         "[--tick NAMES] [--start] [--delete-site NAME] [--delete-param NAME] [--dump] "
                         "[--answer ok|cancel] [--grab FILE]...\n");
    return 2;
}

bool waitFor(const std::function<bool()> &condition)
{
    return qx::test::WaitFor(condition, std::chrono::minutes(10));
}

QModelIndex find(QAbstractItemModel *m, const QString &name, const QModelIndex &parent = {})
{
    for (int r = 0; r < m->rowCount(parent); ++r) {
        const QModelIndex i = m->index(r, 0, parent);
        if (i.data().toString() == name)
            return i;
        if (const QModelIndex below = find(m, name, i); below.isValid())
            return below;
    }
    return {};
}

void dump(QAbstractItemModel *m, const QModelIndex &parent, const qx::ComplexResults &results)
{
    for (int r = 0; r < m->rowCount(parent); ++r) {
        const QModelIndex i = m->index(r, 0, parent);
        const qx::ComplexResultNode *n = qx::ComplexResultsModel::NodeAt(i);
        out() << n->level << '\t' << i.data().toString() << '\t' << m->index(r, 2, parent).data().toString() << '\t'
              << i.data(qx::ComplexResultsModel::StatusRole).toString() << '\n';
        dump(m, i, results);
    }
}

bool addParam(TFullSeoAnalizForm *window, const QString &spec)
{
    const QStringList f = spec.split(':');
    if (f.size() < 4 || (f[2] != "num" && f[2] != "text"))
        return false;
    bool ok = false;
    const int op = f[3].toInt(&ok);
    if (!ok)
        return false;
    TAddNewParamInComplexAnalizForm d(window, nullptr);
    d.Edit1->setText(f[0]);
    d.ComboBox1->setCurrentText(f[1]);
    (f[2] == "num" ? d.RadioButton1 : d.RadioButton2)->setChecked(true);
    d.ComboBox2->setCurrentIndex(op);
    if (f.size() > 4 && !f[4].isEmpty()) {
        QFile script(f[4]);
        if (!script.open(QIODevice::ReadOnly))
            return false;
        const QString text = QString::fromUtf8(script.readAll());
        bool acted = false;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            qx::TScriptRedactorForm *e = qx::TScriptRedactorForm::CurrentScriptRedactorForm();
            if (acted || !e || !e->isVisible())
                return;
            acted = true;
            e->Askers().Ask = [](QWidget *, const QString &, QMessageBox::StandardButtons, QMessageBox::Icon) {
                return QMessageBox::Ok;
            };
            e->SetScript(text);
            e->Action(QStringLiteral("CompileAction"))->trigger();
            e->close();
        });
        poll.start(5);
        d.Button1->click();
        out() << "script: " << (d.ScriptBuffer().isEmpty() ? "not set" : "set") << '\n';
    }
    if (f.size() > 5) {
        d.CheckBox1->setChecked(true);
        d.Edit2->setText(f[5]);
        d.Edit3->setText(f.value(6));
    }
    if (!d.OKButton->isEnabled()) {
        out() << "param: OK disabled\n";
        return true;
    }
    d.OKButton->click();
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    qx::CheckOutputAtExit();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    static const QStringList withValue{"--url", "--param", "--tick", "--delete-site", "--delete-param", "--answer",
                                          "--grab"};
    for (qsizetype k = 0; k < args.size(); ++k) {
        if (withValue.contains(args[k])) {
            if (k + 1 >= args.size())
                return usage();
            if (args[k] == "--answer" && args[k + 1] != "ok" && args[k + 1] != "cancel")
                return usage();
            ++k;
        } else if (args[k] != "--start" && args[k] != "--dump") {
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
    TFullSeoAnalizForm::SetMessageHook([&answer](const QString &text, bool) {
        out() << "message: " << text << '\n';
        out().flush();
        return answer;
    });
    // Every other box of the program the same way.
    TDefaultMessageBox::SetAnswerer([&answer](const TDefaultMessageBox &box) {
        out() << "message: " << box.Text() << '\n';
        out().flush();
        return box.AnswerCode(answer);
    });
    qx::RegisterFullSeoAnalizWindow();
    TQuorvexAppForm main;
    main.MenuCommand(QStringLiteral("N31"))->trigger();
    auto *window = main.findChild<TFullSeoAnalizForm *>();
    if (!window || !waitFor([&] { return window->LoadState() == TServiceWindow::Loaded; })) {
        std::fprintf(stderr, "the window did not open\n");
        return 1;
    }
    int rc = 0;
    for (qsizetype k = 0; k < args.size(); ++k) {
        const QString a = args[k];
        const QString v = withValue.contains(a) ? args[++k] : QString();
        if (a == "--answer") {
            answer = v == "ok";
        } else if (a == "--url") {
            window->URLBox->lineEdit()->setText(v);
            emit window->URLBox->lineEdit()->editingFinished();
            out() << "url: " << window->URLBox->currentText() << '\n';
        } else if (a == "--param") {
            if (!addParam(window, v))
                return usage();
        } else if (a == "--tick") {
            const QStringList names = v.split(',', Qt::SkipEmptyParts);
            QAbstractItemModel *m = window->uList->model();
            for (int s = 0; s < m->rowCount(); ++s)
                for (int r = 0; r < m->rowCount(m->index(s, 0)); ++r) {
                    const QModelIndex i = m->index(r, 0, m->index(s, 0));
                    m->setData(i, names.contains(i.data().toString()) ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
                }
        } else if (a == "--start") {
            window->SpeedButton1->click();
            if (!waitFor([&] { return !window->ScanRunning() && qx::LiveWorkers() == 0; }))
                rc = 1;
        } else if (a == "--delete-site" || a == "--delete-param") {
            QTreeView *tree = a == "--delete-site" ? window->VT : window->uList;
            const QModelIndex i = find(tree->model(), v);
            if (!i.isValid()) {
                out() << "not found: " << v << '\n';
                continue;
            }
            tree->setCurrentIndex(i);
            window->UpdateMenus();
            if (a == "--delete-site")
                window->DeleteSelectedSites();
            else
                window->OwnAction(QStringLiteral("N13"))->trigger();
        } else if (a == "--grab") {
            main.resize(1100, 700);
            main.show();
            waitFor([&] { return main.isVisible(); });
            for (int i = 0; i < 5; ++i)
                QCoreApplication::processEvents();
            if (!main.grab().save(v))
                rc = 1;
        } else if (a == "--dump") {
            dump(window->VT->model(), {}, window->Scan().results);
            for (const qx::ComplexLogNode &site : window->Scan().log.sites) {
                out() << "log: " << site.text << '\n';
                for (const qx::ComplexLogNode &e : site.entries)
                    out() << "log: \t" << e.text << '\n';
            }
        }
        out().flush();
    }
    main.CloseAllOpenedServices();
    SetLacaleAppObject(nullptr);
    waitFor([&] { return !main.findChild<TFullSeoAnalizForm *>(); });
    out().flush();
    return rc;
}
