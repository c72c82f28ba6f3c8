// The page lists users load from text files: the mass check's URL list and the back-link checker's pages
// (one address a line, the file read as the list boxes read it: NULs as blanks, UTF-8). Either list
// takes any file without a crash, keeps no blank entry and no entry twice.
#include "audits/backlink/BackLinkPageModel.h"
#include "audits/masscheck/MassCheckGrid.h"

#include <QByteArray>
#include <QSet>
#include <QStringList>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    bytes.replace('\0', ' ');
    const QStringList lines = QString::fromUtf8(bytes).split(QLatin1Char('\n'));

    qx::MassCheckGridModel urls;
    const int added = urls.AddNewUrlToList(lines);
    if (added != urls.rowCount() || urls.AddNewUrlToList(lines) != 0)
        std::abort();
    QSet<QString> seen;
    for (const TMassCheckParamsRow *row : urls.Rows()) {
        if (row->Url().isEmpty() || seen.contains(row->Url()))
            std::abort();
        seen.insert(row->Url());
    }

    qx::BackLinkPageModel pages;
    TBackLinkCheckListRule rule;
    const int first = pages.AddPages(lines, {&rule});
    if ((first < 0) != (pages.rowCount() == 0) || pages.AddPages(lines, {&rule}) != -1)
        std::abort();
    seen.clear();
    for (const auto &page : pages.Workspace().pages) {
        if (page->Url().isEmpty() || seen.contains(page->Url()) || page->RuleCount() != 1)
            std::abort();
        seen.insert(page->Url());
    }
    return 0;
}
