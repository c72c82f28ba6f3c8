#pragma once
// Tests: the program in one language, as the shipped language file makes it (QtCore only, so that
// suites without windows can use it too).
#include "foundation/locale/LacaleAppObject.h"
#include "foundation/locale/ProgramString.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace qx::test {

// The localization object of one language over a copy of the shipped language file; installed while
// it lives (program strings back to Russian afterwards).
class Language {
public:
    explicit Language(int32_t language)
    {
        const QString projects = m_dir.path() + QStringLiteral("/projects/");
        QDir().mkpath(projects + QStringLiteral("list"));
        QFile::copy(QStringLiteral(QX_SOURCE_DIR "/projects/list/language.en.bin"),
                    projects + QStringLiteral("list/language.en.bin"));
        EXPECT_TRUE(TLacaleAppObject::SaveLanguageSelection(projects, language));
        m_locale = std::make_unique<TLacaleAppObject>(projects);
        SetLacaleAppObject(m_locale.get());
        m_locale->SetConstantValues();
    }
    ~Language()
    {
        SetLacaleAppObject(nullptr);
        qx::ProgramStrings::ResetAll();
    }

private:
    QTemporaryDir m_dir;
    std::unique_ptr<TLacaleAppObject> m_locale;
};

} // namespace qx::test
