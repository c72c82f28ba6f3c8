#pragma once
// "quorvex --help" and "quorvex --version" as a Linux program answers them: the text on standard output
// and the end of the program, before any window or display is needed.
#include <QString>
#include <QStringList>

#include <optional>

namespace qx {

// The usage text: the program's options (Qt's own go on to Qt), and where the data folder is.
QString CommandLineHelp();
// "Quorvex 1.3.3".
QString CommandLineVersion();
// With --help / -h or --version among the arguments (the first of them wins): the text for standard
// output; none otherwise, and the program starts.
std::optional<QString> InfoOptionAnswer(const QStringList &arguments);
// The same over main()'s arguments: prints the answer and gives the exit code 0, or none.
std::optional<int> AnswerInfoOptions(int argc, char **argv);

} // namespace qx
