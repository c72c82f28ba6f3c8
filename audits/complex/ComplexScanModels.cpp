#include "ComplexScanModels.h"

#include "foundation/core/AtomicFile.h"
#include "foundation/core/DataFolder.h"

#include <QFile>

namespace qx {

ComplexResultNode *ComplexResultNode::Add(std::unique_ptr<ComplexResultNode> child)
{
    child->parent = this;
    children.push_back(std::move(child));
    return children.back().get();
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

ComplexLogNode *ComplexLog::FindSite(const QString &name)
{
    for (ComplexLogNode &n : sites)
        if (n.entry == 0 && n.text == name)
            return &n;
    return nullptr;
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
    urls.clear();
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return;
    for (const QByteArray &line : f.readAll().split('\n')) {
        const QString url = QString::fromUtf8(line).trimmed();
        if (!url.isEmpty())
            urls << url;
    }
}

bool ComplexUrlHistory::Save(const QString &file) const
{
    return SaveFileAtomic(file, (urls.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8());
}

} // namespace qx
