// The link-database editor's "add links" lines come from the user's typing or a text file: a link, or
// "link|=|original|=|target". The first byte picks the table (pages, outside links, pictures); every line
// goes through the one transaction of the command without a crash, no line adds a row twice, and what
// the list shows is what the table holds.
#include "sitemap/lib/SiteMapDBEditModel.h"
#include "sitemap/lib/SiteMapItemNew.h"
#include "sitemap/lib/SiteMapItemsNew.h"

#include <QByteArray>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static QTemporaryDir dir;
    static std::unique_ptr<TSiteMapItemsNew> list;
    static TSiteMapItemNew *site = nullptr;
    static std::unique_ptr<qx::SiteMapDBEditor> editor;
    if (!editor) {
        qputenv("XDG_CONFIG_HOME", (dir.path() + "/config").toUtf8());
        list = std::make_unique<TSiteMapItemsNew>(dir.path() + "/");
        site = list->AddURL(QStringLiteral("example.test"));
        if (!site)
            std::abort();
        editor = std::make_unique<qx::SiteMapDBEditor>(site);
        editor->EnsureOpen();
        // The tables as a crawl leaves them: the editor opens on a crawled site.
        std::lock_guard lock(site->Database().Lock());
        (void)site->Database().PrepareTables(true);
    }
    if (size < 1)
        return 0;
    editor->SetActiveTab(data[0] % 3);
    qx::EditLinkParams params;
    params.date = QDate(2024, 5, 6);
    params.broken = (data[0] & 0x10) != 0;
    params.errorText = QStringLiteral("404");
    params.freqIndex = (data[0] >> 5) % 8;
    params.priorityIndex = (data[0] >> 2) % 11;
    const QStringList lines =
        QString::fromUtf8(reinterpret_cast<const char *>(data) + 1, qsizetype(size) - 1).split(QLatin1Char('\n'));
    int added = 0;
    if (!editor->AddLines(lines, params, &added))
        std::abort();
    if (added > lines.size() || editor->Active().TotalCount() != added)
        std::abort();
    int again = 0;
    if (!editor->AddLines(lines, params, &again) || again != 0)
        std::abort();
    editor->DeleteAll();
    return 0;
}
