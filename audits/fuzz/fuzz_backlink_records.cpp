// Reads arbitrary bytes as a page record, then as a template data file: never crashes, never reads
// outside the input, and what it reads can be written again.
#include "audits/backlink/BackLinkFiles.h"
#include "foundation/formats/Streams.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    TMemoryStream page;
    page.SetBytes(bytes);
    TBackLinkCheckListItem item;
    if (item.LoadFromStream(page)) {
        TMemoryStream again;
        item.SaveToStream(again);
        (void)item.GetRulesAsString();
        (void)item.GetRobotsFileLisk();
    }
    TMemoryStream file;
    file.SetBytes(bytes);
    qx::BackLinkWorkspace workspace;
    qx::ReadTemplateData(file, workspace);
    for (const auto &p : workspace.pages)
        for (int i = 0; i < p->RuleCount(); ++i)
            (void)qx::BackLinkRuleDisplayName(*p->Rule(i));
    return 0;
}
