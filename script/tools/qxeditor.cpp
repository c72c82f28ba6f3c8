// qxeditor: the script editor on a file.
//   qxeditor FILE              opens the editor on the file's text as a feature dialog does and writes
//                              the script back when the window closes with a compiled script
//   qxeditor --compile FILE    compiles in the window, prints the message list and "compiled: yes|no"
//   qxeditor --run FILE        runs likewise (Writeln lines are printed as "output: ...")
//   qxeditor --tree FILE       prints the code tree of the file, one node a line
#include "foundation/core/AtomicFile.h"
#include "foundation/core/ConsoleOutput.h"
#include "script/codeinfo/CodeTree.h"
#include "script/host/ScriptOutput.h"
#include "script/ui/editor/ScriptRedactorForm.h"
#include "script/ui/output/ScriptResultForm.h"
#include <QAction>
#include <QApplication>
#include <QTreeWidget>
#include <cstdio>

int main(int argc, char **argv)
{
    qx::CheckOutputAtExit();
    QApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    QString command;
    if (!args.isEmpty() && args.first().startsWith(QLatin1String("--"))) command = args.takeFirst();
    if (args.size() != 1
        || (!command.isEmpty() && command != QLatin1String("--compile") && command != QLatin1String("--run")
            && command != QLatin1String("--tree"))) {
        std::fprintf(stderr, "usage: qxeditor [--compile | --run | --tree] FILE\n");
        return 2;
    }
    const QString path = args.first();
    QString text;
    if (!qx::ReadTextFile(path, text)) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(path));
        return 1;
    }
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    if (command == QLatin1String("--tree")) {
        for (const QString &line : qx::CodeTreeDump(text)) std::printf("%s\n", qPrintable(line));
        return 0;
    }
    if (command.isEmpty()) {
        qx::RegisterScriptResultWindow();   // Writeln lines show in the run-output window
        QString result;
        if (!qx::EditScriptInRedactor(nullptr, text, QString(), result)) return 0;
        if (!qx::SaveTextAtomic(path, result)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 1;
        }
        return 0;
    }
    QStringList output;
    qx::SetScriptOutputSink([&output](const QString &line) { output << line; });
    qx::TScriptRedactorForm form;
    form.SetScript(text);
    form.show();
    form.Action(command == QLatin1String("--run") ? QStringLiteral("RunAction") : QStringLiteral("CompileAction"))->trigger();
    for (const QString &line : output) std::printf("output: %s\n", qPrintable(line));
    QTreeWidget *log = form.Messages();
    for (int i = 0; i < log->topLevelItemCount(); ++i) std::printf("%s\n", qPrintable(log->topLevelItem(i)->text(0)));
    std::printf("compiled: %s\n", form.Host().CompiledOutput().isEmpty() ? "no" : "yes");
    std::fflush(stdout);
    return 0;
}
