/*
 * Reads the grammeme list file once, in the constructor, and appends the values of its groups to
 * one flat list, in order and with duplicates kept.
 */
#include "TMorphy_GrammemsProvider.h"

#include "MorphyError.h"
#include "TMorphy_FilesBundle.h"

#include "foundation/core/ValList.h"
#include "foundation/text/ValListText.h"

#include <QFileInfo>

#include <memory>

TMorphy_GrammemsProvider::TMorphy_GrammemsProvider(const TMorphy_FilesBundle &bundle)
{
    const QString path = bundle.GetGrammListFileName();
    if (!QFileInfo(path).isFile()) {
        if (bundle.getLang() == u"ru_ru")
            qx::MorphyFail(QStringLiteral("File not found! [%1]").arg(path));
        return;
    }
    std::unique_ptr<TValList> list(LoadListFromFile(path));
    // A list that failed to load, or an entry that is not itself a list, adds nothing.
    for (int32_t i = 0; list && i < list->GetCount(); ++i) {
        TValList *group = list->GetVal(i)->AsList();
        for (int32_t g = 0; group && g < group->GetCount(); ++g)
            m_grammems.append(group->GetVal(g)->AsString());
    }
}
