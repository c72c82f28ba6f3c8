/*
 * Parses the whole table once, in the constructor, and copies its "ancodes" list into a hash by
 * integer id, so lookups never walk the parsed tree. A table without that list still loads; the
 * lookups call requireAncodes first, so the error is raised only when one of them is used.
 */
#include "TMorphy_GramTab.h"

#include "MorphyError.h"
#include "TMorphy_File.h"

#include "foundation/core/TextCodec.h"
#include "foundation/core/ValList.h"
#include "foundation/text/ValListText.h"

TMorphy_GramTab::TMorphy_GramTab(TMorphy_File *file)
{
    // Starts null so that a parse that yields no list leaves m_table empty, which the test below
    // allows for.
    TValList *table = nullptr;
    // A damaged text keeps what was read before the damage.
    (void)LoadListFromString(qx::DecodeText(file->Read(file->GetFileSize(), false, 0)), table, true);
    m_table.reset(table);
    TValList *ancodes = m_table ? m_table->GetList(QStringLiteral("ancodes")) : nullptr;
    if (!ancodes)
        return;
    m_hasAncodes = true;
    for (int32_t i = 0; i < ancodes->GetCount(); ++i) {
        TVal *entry = ancodes->GetVal(i);
        bool ok = false;
        const int id = entry->Key.toInt(&ok);
        TValList *fields = entry->AsList();
        // The first entry of an id wins; later duplicates, non-numeric keys and entries that are
        // not lists are skipped.
        if (!ok || !fields || m_ancodes.contains(id))
            continue;
        Ancode a;
        if (TVal *pos = fields->GetVal(QStringLiteral("pos_id")))
            a.pos = pos->AsString();
        if (TValList *grammems = fields->GetList(QStringLiteral("grammem_ids"))) {
            // Set even when the list is empty, so that GetGrammems can return an empty list rather
            // than null.
            a.hasGrammems = true;
            for (int32_t g = 0; g < grammems->GetCount(); ++g)
                a.grammems.append(grammems->GetVal(g)->AsString());
        }
        m_ancodes.insert(id, a);
    }
}

TMorphy_GramTab::~TMorphy_GramTab() = default;

void TMorphy_GramTab::requireAncodes() const
{
    if (!m_hasAncodes)
        qx::MorphyFail(QStringLiteral("No init gram tab ancodes!"));
}

const QStringList *TMorphy_GramTab::GetGrammems(int ancode) const
{
    requireAncodes();
    auto it = m_ancodes.constFind(ancode);
    if (it == m_ancodes.constEnd() || !it->hasGrammems)
        return nullptr;
    // Points into m_ancodes, which is filled only by the constructor, so it holds for the life of
    // this object.
    return &it->grammems;
}

QString TMorphy_GramTab::GetPartOfSpeech(int ancode) const
{
    requireAncodes();
    auto it = m_ancodes.constFind(ancode);
    return it == m_ancodes.constEnd() ? QString() : it->pos;
}
