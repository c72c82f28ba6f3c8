// qxcompwindow: the competitor search window offscreen over a data root ($QUORVEX_HOME, or --data), a
// test tool.
//
//   qxcompwindow [--data DIR] [--lang ru|en] [STEP]... [--answer yes|no|cancel]...
//
// STEP, run in order once the window has loaded:
//   --import FILE                        imports FILE ("&Импортировать список поисковиков")
//   --move NAME up|down                  moves the engine row
//   --uncheck NAME                       unchecks the engine row
//   --add-engine NAME HOST LINK SCRIPT   "&Добавить новый поисковик": the three boxes typed, the script
//                                        file's text handed back as the script editor would, OK
// A question takes the next answer (cancel when none is left); every message box prints
// "message<TAB>TEXT"; an engine dialog left open prints "memo<TAB>TEXT" when its status box holds text
// and is cancelled. Then "engine<TAB>NAME<TAB>checked|unchecked" per engine row in tree order, and the
// window closes as the shell closes it. Exit 0, 1 when the window did not load, 3 on bad arguments.
#include "ToolEnglish.h"
#include "foundation/core/AtomicFile.h"
#include "foundation/core/ConsoleOutput.h"
#include "foundation/core/DataFolder.h"
#include "foundation/locale/LacaleAppObject.h"
#include "foundation/testsupport/WaitFor.h"
#include "foundation/threads/ThreadObject.h"
#include "positions/competitors/EngineElement.h"
#include "positions/competitors/EngineTreeModel.h"
#include "positions/ui/competitors/AddEnginePositionForm.h"
#include "positions/ui/competitors/FindConcurentForm.h"
#include "settings/SettingsStore.h"
#include "shell/ui/GraphWaitWindowCreateForm.h"
#include "positions/regions/YandexRegionImporter.h"
#include "web/params/SiteParamRows.h"
#include "foundation/ui/components/DefaultMessageBox.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTreeView>
#include <cstdio>
#include <memory>

namespace {

int usage()
{
    std::fputs("usage: qxcompwindow [--data DIR] [--lang ru|en] [--import FILE] [--move NAME up|down] [--uncheck NAME]\n"
               "                    [--add-engine NAME HOST LINK SCRIPTFILE] [--answer yes|no|cancel]...\n",
               stderr);
    return 3;
}

void out(const QString &line)
{
    std::fputs((line + u'\n').toUtf8().constData(), stdout);
}

QString oneLine(QString text)
{
    return text.replace(QStringLiteral("\r\n"), QStringLiteral("\\n")).replace(u'\n', QStringLiteral("\\n"));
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
    QList<QStringList> steps;
    QStringList answers;
    while (!args.isEmpty()) {
        const QString a = args.takeFirst();
        auto take = [&](int n, QStringList &into) {
            if (args.size() < n)
                return false;
            for (int i = 0; i < n; ++i)
                into << args.takeFirst();
            return true;
        };
        QStringList step{a};
        if (a == QLatin1String("--data") && !args.isEmpty())
            qputenv("QUORVEX_HOME", (QDir(args.takeFirst()).absolutePath() + u'/').toUtf8());
        else if (a == QLatin1String("--lang") && !args.isEmpty())
            english = args.takeFirst() == QLatin1String("en");
        else if (a == QLatin1String("--answer") && !args.isEmpty())
            answers << args.takeFirst();
        else if ((a == QLatin1String("--import") || a == QLatin1String("--uncheck")) && take(1, step))
            steps << step;
        else if (a == QLatin1String("--move") && take(2, step) && (step[2] == u"up" || step[2] == u"down"))
            steps << step;
        else if (a == QLatin1String("--add-engine") && take(4, step))
            steps << step;
        else
            return usage();
    }

    QTemporaryDir languageDir;
    std::unique_ptr<TLacaleAppObject> language;
    if (english) {
        language = qx::tools::UseShippedEnglish(languageDir);
        if (!language) {
            std::fputs("no English language file in the data root\n", stderr);
            return 1;
        }
        SetLacaleAppObject(language.get());
    }
    qx::TSettingsStore store(qx::DataPath(QStringLiteral("dataparam.ini")));
    qx::RegisterWebEndpoints(store);
    qx::RegisterRegionEndpoints(store);
    store.LoadAll();
    qx::TSettingsStore::SetInstance(&store);

    QString pendingFile, scriptText;
    QStringList engine; // the --add-engine step under way
    auto nextAnswer = [&](TDefaultMessageBox::TButtonsM buttons) {
        const QString a = answers.isEmpty() ? QStringLiteral("cancel") : answers.takeFirst();
        if (buttons == TDefaultMessageBox::mOKCancel)
            return a == u"yes" ? 1 : 2;
        return a == u"yes" ? 6 : a == u"no" ? 7 : 2;
    };
    // Every box of the program outside the window's own questions the same way.
    TDefaultMessageBox::SetAnswerer([&](const TDefaultMessageBox &box) {
        out(QStringLiteral("message\t") + oneLine(box.Text()));
        return box.Buttons() == TDefaultMessageBox::mOK ? int(TDefaultMessageBox::mrOk) : nextAnswer(box.Buttons());
    });
    qx::SetCompetitorWindowDialogs(
        {[&](QWidget *, const QString &text, TDefaultMessageBox::TButtonsM buttons) {
             out(QStringLiteral("message\t") + oneLine(text));
             return buttons == TDefaultMessageBox::mOK ? 1 : nextAnswer(buttons);
         },
         [&](QWidget *, bool, const QString &, const QString &) { return pendingFile; },
         [&](QDialog &dialog) {
             auto *editor = qobject_cast<TAddEnginePositionForm *>(&dialog);
             if (!editor || engine.size() < 5) {
                 dialog.reject();
                 return int(QDialog::Rejected);
             }
             editor->Edit(1)->setText(engine[1]);
             editor->Edit(2)->setText(engine[2]);
             editor->Edit(3)->setText(engine[3]);
             editor->Button3Click();
             editor->Button2Click();
             if (editor->result() != QDialog::Accepted) {
                 if (!editor->Memo1()->toPlainText().isEmpty())
                     out(QStringLiteral("memo\t") + oneLine(editor->Memo1()->toPlainText()));
                 editor->reject();
             }
             return editor->result();
         }});
    qx::SetEngineScriptEditor([&](QWidget *, const QString &, QString &result) {
        result = scriptText;
        return !scriptText.isEmpty();
    });
    TGraphWaitWindowCreateForm::SetNotice([](QWidget *, const QString &text) { out(QStringLiteral("message\t") + oneLine(text)); });

    int rc = 0;
    {
        auto *w = new TFindConcurentForm;
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        w->resize(1000, 700);
        w->show();
        if (!qx::test::WaitFor([&] { return w->LoadState() == TServiceWindow::Loaded; })) {
            std::fputs("the engines did not load\n", stderr);
            rc = 1;
        } else {
            for (const QStringList &step : steps) {
                const QString &kind = step[0];
                if (kind == u"--import") {
                    pendingFile = step[1];
                    w->N31Click();
                } else if (kind == u"--move" || kind == u"--uncheck") {
                    const int row = w->RowOfName(step[1]);
                    if (row < 0) {
                        out(QStringLiteral("no engine\t") + step[1]);
                        continue;
                    }
                    if (kind == u"--uncheck") {
                        w->Model()->SetChecked(row, false);
                    } else {
                        w->FocusEngine(row);
                        w->MoveEngine(step[2] == u"up");
                    }
                } else {
                    QByteArray text;
                    if (!qx::ReadWholeFile(step[4], text)) {
                        std::fprintf(stderr, "cannot read %s\n", qPrintable(step[4]));
                        rc = 3;
                        break;
                    }
                    scriptText = QString::fromUtf8(text);
                    engine = step;
                    w->N1Click();
                    engine.clear();
                }
            }
            for (int r = 0; r < w->Model()->EngineCount(); ++r)
                out(QStringLiteral("engine\t%1\t%2")
                        .arg(w->Model()->Engine(r)->fName, w->Model()->IsChecked(r) ? QStringLiteral("checked") : QStringLiteral("unchecked")));
        }
        w->close();
        delete w;
    }
    // Every box of the program outside the window's own questions the same way.
    TDefaultMessageBox::SetAnswerer([&](const TDefaultMessageBox &box) {
        out(QStringLiteral("message\t") + oneLine(box.Text()));
        return box.Buttons() == TDefaultMessageBox::mOK ? int(TDefaultMessageBox::mrOk) : nextAnswer(box.Buttons());
    });
    qx::SetCompetitorWindowDialogs({});
    qx::SetEngineScriptEditor({});
    TGraphWaitWindowCreateForm::SetNotice({});
    qx::TSettingsStore::SetInstance(nullptr);
    SetLacaleAppObject(nullptr);
    (void)qx::DrainWorkers();
    return rc;
}
