#pragma once
// Where the Writeln lines and the Readln answers of every script run of the process go. The program's
// run-output window installs itself at start (script/ui/output); qxhost and tests install their own.
// Without a sink a line is dropped; without an input source Readln answers the empty default.
#include <QString>
#include <functional>

namespace qx {

using ScriptLineSink = std::function<void(const QString &line)>;
// Asks for one line; answers false when cancelled. `stopped` tells whether the run asking was stopped
// meanwhile (the question then ends as a Cancel).
using ScriptLineSource = std::function<bool(QString &text, const std::function<bool()> &stopped)>;

// Both may be set from any thread; a call in progress finishes with the one it started with.
void SetScriptOutputSink(ScriptLineSink sink);
void SetScriptInputSource(ScriptLineSource source);

// Called by the scripts' Writeln and Readln, on the run's thread.
void ScriptWriteln(const QString &line);
// `text` becomes the answer, or the empty default when cancelled.
void ScriptReadln(QString &text, const std::function<bool()> &stopped);

} // namespace qx
