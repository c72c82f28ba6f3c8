/*
 * Keeps the links and row numbers of the results tree right as nodes come and go, looks up log
 * sites by name and orders the URL history. Result nodes are held by owning pointers, so their
 * addresses survive growth of the lists; log nodes are held by value, so theirs do not. Searches
 * return the first match.
 */
#include "ComplexScanModels.h"

#include "foundation/core/DataFolder.h"
#include "foundation/helpers/UrlHistoryFile.h"

#include <QFile>

namespace qx {

ComplexResultNode *ComplexResultNode::Add(std::unique_ptr<ComplexResultNode> child)
{
    // The row is read before the push, when the size equals the index the child will get.
    child->parent = this;
    child->row = qsizetype(children.size());
    children.push_back(std::move(child));
    return children.back().get();
}

ComplexResultNode *ComplexResults::AddSite(std::unique_ptr<ComplexResultNode> site)
{
    site->parent = nullptr;
    site->row = qsizetype(sites.size());
    sites.push_back(std::move(site));
    return sites.back().get();
}

void ComplexResults::RemoveSite(const ComplexResultNode *site)
{
    for (auto it = sites.begin(); it != sites.end(); ++it)
        if (it->get() == site) {
            // Erasing frees the node with its whole subtree, so the caller's pointer dangles
            // afterwards. Of rows 0, 1, 2, removing 1 turns the old 2 into 1.
            it = sites.erase(it);
            for (; it != sites.end(); ++it)
                (*it)->row -= 1;
            return;
        }
}

ComplexResultNode *ComplexResults::FindSite(const QString &name) const
{
    for (const auto &s : sites)
        if (s->name == name)
            return s.get();
    return nullptr;
}

ComplexResultNode *ComplexResults::FindSection(ComplexResultNode *site, const QString &name)
{
    const QString wanted = name.trimmed().isEmpty() ? name : name.trimmed();
    for (const auto &c : site->children)
        if (c->level == 1 && c->name.trimmed() == wanted.trimmed())
            return c.get();
    return nullptr;
}

// The pointer goes into the vector itself and must not be kept across adding or deleting a site.
ComplexLogNode *ComplexLog::FindSite(const QString &name)
{
    for (ComplexLogNode &n : sites)
        if (n.entry == 0 && n.text == name)
            return &n;
    return nullptr;
}

qsizetype ComplexLog::SiteRow(const QString &name) const
{
    for (size_t k = 0; k < sites.size(); ++k)
        if (sites[k].entry == 0 && sites[k].text == name)
            return qsizetype(k);
    return -1;
}

void ComplexLog::DeleteSite(const QString &name)
{
    for (auto it = sites.begin(); it != sites.end(); ++it)
        if (it->entry == 0 && it->text == name) {
            sites.erase(it);
            return;
        }
}

void ComplexUrlHistory::Remember(const QString &url)
{
    const qsizetype at = urls.indexOf(url);
    if (at >= 0) {
        urls.move(at, 0);
        return;
    }
    // Cutting to 13 leaves room for the new entry: 20 loaded URLs lose seven and end as 14. A
    // known URL returns earlier, so moving it never shortens the list.
    while (urls.size() > 13)
        urls.removeLast();
    urls.prepend(url);
}

QString ComplexUrlHistory::FileName()
{
    return DataPath(QStringLiteral("projects/list/full_sites_complex_check.inc"));
}

void ComplexUrlHistory::Load(const QString &file)
{
    urls = LoadUrlHistory(file);
}

bool ComplexUrlHistory::Save(const QString &file) const
{
    return SaveUrlHistory(file, urls);
}

} // namespace qx
