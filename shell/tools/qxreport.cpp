// qxreport: writes a history report workbook from a small text file, or a text as the RTF document
// that "send to Word" writes. A test tool; nothing is opened afterwards.
//
//   qxreport [--invert] [--no-notes] [--no-deviations] [--oldest-first] INPUT OUTPUT.xlsx
//   qxreport --rtf TEXT.txt OUTPUT.rtf
//
// INPUT: UTF-8, tab-separated lines "P<TAB>name<TAB>id" (the parameters in order, after the date
// column) and "V<TAB>id<TAB>object<TAB>dd.MM.yyyy<TAB>value"; empty lines are skipped.
// Exit 0 when the file was saved, else the message on stderr and 1.
#include "foundation/core/AtomicFile.h"
#include "foundation/core/ConsoleOutput.h"
#include "shell/reports/ExcelReportCreater.h"
#include "shell/reports/OfficeFunctions.h"
#include "shell/reports/ReportDates.h"

#include <QCoreApplication>
#include <QFile>
#include <QStringList>

#include <cstdio>

namespace {

int fail(const QString &message)
{
    std::fprintf(stderr, "%s\n", message.toUtf8().constData());
    return 1;
}

int usage()
{
    return fail(QStringLiteral("usage: qxreport [--invert] [--no-notes] [--no-deviations] [--oldest-first] INPUT OUTPUT.xlsx\n"
                               "       qxreport --rtf TEXT.txt OUTPUT.rtf"));
}

int writeRtf(const QString &input, const QString &output)
{
    QString text;
    QString error;
    if (!qx::ReadTextFile(input, text, &error))
        return fail(error);
    if (!qx::SaveFileAtomic(output, qx::PlainTextToRtf(text), &error))
        return fail(error);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    qx::CheckOutputAtExit();
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    if (args.size() == 3 && args.first() == QStringLiteral("--rtf"))
        return writeRtf(args.at(1), args.at(2));

    TExcelReportCreater report;
    report.FOpenAfterSave = false;
    while (!args.isEmpty() && args.first().startsWith(QStringLiteral("--"))) {
        const QString opt = args.takeFirst();
        if (opt == QStringLiteral("--invert"))
            report.FInvertDeviationSign = true;
        else if (opt == QStringLiteral("--no-notes"))
            report.FNotes = false;
        else if (opt == QStringLiteral("--no-deviations"))
            report.FShowDeviations = false;
        else if (opt == QStringLiteral("--oldest-first"))
            report.FSortOrder = 1;
        else
            return usage();
    }
    if (args.size() != 2)
        return usage();

    QString input;
    QString error;
    if (!qx::ReadTextFile(args.at(0), input, &error))
        return fail(error);
    report.AddDateParam();
    const QStringList lines = input.split(u'\n');
    for (int i = 0; i < lines.size(); ++i) {
        QString line = lines.at(i);
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (line.trimmed().isEmpty())
            continue;
        const QStringList f = line.split(u'\t');
        if (f.first() == QStringLiteral("P") && f.size() == 3) {
            report.AddReportParam(f.at(1), f.at(2), 0, 0x8000, 255);
            continue;
        }
        if (f.first() == QStringLiteral("V") && f.size() == 5) {
            const QDate date = QDate::fromString(f.at(3), QStringLiteral("dd.MM.yyyy"));
            bool ok = false;
            const qlonglong value = f.at(4).toLongLong(&ok);
            if (date.isValid() && ok) {
                report.AddReportValue(f.at(1), f.at(2), value, qx::QDateToReportDate(date));
                continue;
            }
        }
        return fail(QStringLiteral("line %1: not a parameter or value line").arg(i + 1));
    }
    try {
        report.GenerateReport(args.at(1));
    } catch (const qx::ReportError &e) {
        return fail(e.message());
    }
    return 0;
}
