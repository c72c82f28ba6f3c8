/*
 * Answers the help and version options before the program proper starts. AnswerInfoOptions decodes
 * main()'s arguments and hands them to InfoOptionAnswer, which picks the text; the answer then
 * goes to standard output with exit code 0. No answer means the caller carries on with a normal
 * start.
 */
#include "CommandLineInfo.h"

#include "foundation/core/DataFolder.h"
#include "foundation/core/ProgramVersion.h"

#include <QDir>

#include <cstdio>

namespace qx {

QString CommandLineHelp()
{
    // arg() fills %1 with the data folder's path, so another percent sign followed by a digit in
    // this text could be taken as a place marker too.
    return QStringLiteral(
               "Usage: quorvex [run:passivemode] [Qt options]\n"
               "Measure, crawl and audit web sites: site monitor, positions in search engines, sitemaps,\n"
               "back links, text tools and your own Pascal Script scripts.\n"
               "\n"
               "Options:\n"
               "  run:passivemode  start hidden, run the scheduled service work and end by itself\n"
               "                   (the companion monitor program starts Quorvex this way)\n"
               "  -h, --help       show this help and exit\n"
               "      --version    show the version and exit\n"
               "Qt's own options (-platform, -style, -display ...) are taken as well.\n"
               "\n"
               "Data folder: $QUORVEX_HOME when set; else $XDG_DATA_HOME/quorvex/ (XDG_DATA_HOME an absolute\n"
               "path), else ~/.local/share/quorvex/. A ~/.local/share/quorvex/ made by an earlier start stays\n"
               "the data folder as long as there is no $XDG_DATA_HOME/quorvex/. One copy of the program works\n"
               "on a data folder; starting it again brings that copy's window forward.\n"
               "This start's data folder: %1\n"
               "\n"
               "See quorvex(1) for more.\n")
        .arg(QDir::toNativeSeparators(DataRoot()));
}

QString CommandLineVersion()
{
    return QStringLiteral("Quorvex ") + ProgramVersion() + u'\n';
}

std::optional<QString> InfoOptionAnswer(const QStringList &arguments)
{
    // Index 0 is the program's name and is skipped. The first match returns, so "--version -h"
    // gives the version; with "-- --help" the loop ends at "--" and there is no answer.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &a = arguments.at(i);
        if (a == u"--") // what follows is no option
            break;
        if (a == u"--help" || a == u"-h")
            return CommandLineHelp();
        if (a == u"--version")
            return CommandLineVersion();
    }
    return std::nullopt;
}

std::optional<int> AnswerInfoOptions(int argc, char **argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const std::optional<QString> answer = InfoOptionAnswer(arguments);
    if (!answer)
        return std::nullopt;
    const QByteArray text = answer->toLocal8Bit();
    // The length is that of the encoded bytes, which can exceed the number of characters in the
    // QString.
    std::fwrite(text.constData(), 1, size_t(text.size()), stdout);
    std::fflush(stdout);
    return 0;
}

} // namespace qx
