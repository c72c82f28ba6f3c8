#pragma once
// Compiles and runs a script for a test, collecting its output and messages.
#include "script/engine/ScriptEngine.h"
#include <QDir>
#include <QFile>
#include <QMap>

struct ScriptRun {
    bool compiled = false;
    bool ran = false;
    QString output;   // lines joined with "\n", each line ended by "\n"
    QList<pscript::CompileMessage> messages;
    pscript::RunError error;
};

// Units and includes come from `files` (name -> text; unit names are looked up as "<name>.pas").
inline ScriptRun RunScript(const QString &source, const QMap<QString, QString> &files = {},
                           const std::function<void(pscript::ScriptEngine &)> &setup = {})
{
    ScriptRun r;
    pscript::ScriptEngine e;
    e.setUnitSourceHandler([&](const QString &name, QString &fileName, QString &text, QString &error) {
        const QString key = name.toLower() + QStringLiteral(".pas");
        for (auto it = files.begin(); it != files.end(); ++it) {
            if (it.key().toLower() == key) { fileName = it.key(); text = it.value(); return true; }
        }
        error = QStringLiteral("File '%1' not found!").arg(key);
        return false;
    });
    e.setIncludeHandler([&](const QString &name, QString &fileName, QString &text) {
        if (!files.contains(name)) return false;
        fileName = name;
        text = files.value(name);
        return true;
    });
    e.setOutputHandler([&](const QString &line) { r.output += line + QLatin1Char('\n'); });
    if (setup) setup(e);
    r.compiled = e.compile(source, QStringLiteral("Main"));
    r.messages = e.messages();
    if (r.compiled) {
        r.ran = e.execute();
        r.error = e.runError();
    }
    return r;
}

inline QString ReadFileText(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return QString();
    return QString::fromUtf8(f.readAll());
}
