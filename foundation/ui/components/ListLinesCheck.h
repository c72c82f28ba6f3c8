#pragma once
// OK of a dialog that adds the lines of a list (pages, links, proxy servers): a list with nothing to add
// adds nothing and the user hears why; lines that are no entry are named, and the user chooses whether
// the others go in. The example a dialog shows over its empty list is only a hint, never a line.
#include <QString>
#include <QStringList>
#include <functional>

class QDialog;
class QWidget;

namespace qx {

// The example of the page lists (a site, a page) the dialogs show over an empty list, and the page line
// their messages give as an example.
inline const QString kPageListExample = QStringLiteral("http://www.example.com\nhttp://www.example.com/page.html");
inline const QString kPageLineExample = QStringLiteral("http://www.example.com/page.html");

// Whether one non-blank line is an entry the dialog can add.
using ListLineTest = std::function<bool(const QString &line)>;

struct ListLines {
    QStringList entries;  // the non-blank lines that pass the test, in order
    QStringList rejected; // the non-blank lines that do not, trimmed
};
ListLines SortListLines(const QStringList &lines, const ListLineTest &isEntry);

// Why nothing can be added (empty when something can): an empty list, or no line that is an entry, with
// the rejected lines named. `example` is a line that would be one.
QString NothingToAddText(const ListLines &sorted, const QString &example);
// The question before the entries are added without the rejected lines (empty when none is rejected).
QString LinesLeftOutText(const ListLines &sorted);

// Says what is wrong with `lines` through the program's message box over `dialog` and answers whether the
// dialog may close with them: false when nothing can be added; with rejected lines, the user's answer to
// adding the others; true, silently, when every line is an entry.
bool ConfirmListLines(QWidget *dialog, const QStringList &lines, const ListLineTest &isEntry,
                      const QString &example);
// OK of a list dialog: accepts `dialog` when ConfirmListLines lets it close, else gives `list` the focus
// for the user to mend it.
void AcceptWhenListFits(QDialog *dialog, QWidget *list, const QStringList &lines, const ListLineTest &isEntry,
                        const QString &example);

} // namespace qx
