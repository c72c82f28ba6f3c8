#pragma once
// The console drivers' English: the data root's shipped English file in a folder of its own, so that the
// data root's language choice is left alone.
#include "foundation/core/AtomicFile.h"
#include "foundation/core/DataFolder.h"
#include "foundation/locale/LacaleAppObject.h"

#include <QDir>
#include <QTemporaryDir>
#include <memory>

namespace qx::tools {

// The English texts in force (program strings and, while the object lives, window texts), or none when
// the data root has no English file.
inline std::unique_ptr<TLacaleAppObject> UseShippedEnglish(const QTemporaryDir &dir)
{
    const QString projects = dir.path() + QStringLiteral("/");
    QDir().mkpath(projects + QStringLiteral("list"));
    QByteArray text;
    if (!qx::ReadWholeFile(qx::DataPath(QStringLiteral("projects/list/language.en.bin")), text) ||
        !qx::SaveFileAtomic(projects + QStringLiteral("list/language.en.bin"), text) ||
        !TLacaleAppObject::SaveLanguageSelection(projects, TLacaleAppObject::English))
        return nullptr;
    auto language = std::make_unique<TLacaleAppObject>(projects);
    language->SetConstantValues();
    return language;
}

} // namespace qx::tools
