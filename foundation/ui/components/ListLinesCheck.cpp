/*
 * Decides whether a list dialog may close with the lines typed into it. SortListLines splits them
 * into entries and rejected lines, two text functions turn that result into a refusal or a
 * question, and ConfirmListLines shows whichever applies. An empty text from either function means
 * there is nothing to say.
 */
#include "ListLinesCheck.h"

#include "DefaultMessageBox.h"
#include "foundation/core/DelphiFormat.h"
#include "foundation/locale/CommonStrings.h"
#include "foundation/threads/KeepAnswering.h"

#include <QDialog>

namespace qx {

namespace {

constexpr qsizetype kNamedLines = 10;

// The first rejected lines, each cut to a readable length, and how many more there are.
QString namedLines(const QStringList &lines)
{
    return NameSome(lines, kNamedLines, QStringLiteral("\n"));
}

} // namespace

ListLines SortListLines(const QStringList &lines, const ListLineTest &isEntry)
{
    ListLines sorted;
    KeepAnswering answering; // a pasted list of tens of thousands
    for (const QString &line : lines) {
        answering.Step();
        const QString trimmed = line.trimmed();
        if (trimmed.isEmpty())
            continue;
        // The test sees the line as typed, and an entry keeps its outer blanks; only rejected
        // lines are stored trimmed. From " a ", "" and " ? ", with a test that accepts just the
        // first, come the entry " a " and the rejected "?".
        if (isEntry(line))
            sorted.entries << line;
        else
            sorted.rejected << trimmed;
    }
    return sorted;
}

QString NothingToAddText(const ListLines &sorted, const QString &example)
{
    if (!sorted.entries.isEmpty())
        return {};
    // Both lists are empty when the input had no lines or just blank ones.
    if (sorted.rejected.isEmpty())
        return Format(str::list_lines_empty, {FormatArg::fromStr(example)});
    return Format(str::list_lines_none_fit, {FormatArg::fromStr(example), FormatArg::fromStr(namedLines(sorted.rejected))});
}

QString LinesLeftOutText(const ListLines &sorted)
{
    if (sorted.rejected.isEmpty())
        return {};
    return Format(str::list_lines_left_out,
                  {FormatArg::fromStr(namedLines(sorted.rejected)), FormatArg::fromInt(sorted.entries.size())});
}

bool ConfirmListLines(QWidget *dialog, const QStringList &lines, const ListLineTest &isEntry, const QString &example)
{
    const ListLines sorted = SortListLines(lines, isEntry);
    if (const QString why = NothingToAddText(sorted, example); !why.isEmpty()) {
        TDefaultMessageBox box(dialog);
        box.SetText(why);
        box.setsound(TDefaultMessageBox::mWarning);
        (void)box.Execute();
        return false;
    }
    // At least one entry exists from here on, so a Yes always has something to add.
    const QString question = LinesLeftOutText(sorted);
    if (question.isEmpty())
        return true;
    TDefaultMessageBox box(dialog);
    box.SetText(question);
    box.setsound(TDefaultMessageBox::mQuestion);
    box.setbutton(TDefaultMessageBox::mYesNo);
    // Any answer but Yes keeps the dialog open.
    return box.Execute() == TDefaultMessageBox::mrYes;
}

void AcceptWhenListFits(QDialog *dialog, QWidget *list, const QStringList &lines, const ListLineTest &isEntry,
                        const QString &example)
{
    if (ConfirmListLines(dialog, lines, isEntry, example))
        dialog->accept();
    else
        list->setFocus();
}

} // namespace qx
