/*
 * Turns a word table into strings a test can compare. A table text goes through WriteFixture into
 * a folder, Open builds an engine over that folder, and the engine's answer lists end in Joined or
 * Readings. Both of these delete the list they get, so a list can be passed to one of them once.
 * The folder lives as long as its Fixture, which therefore has to stay in scope while its path is
 * in use.
 */
#pragma once
// Shared pieces of the morphology tests: fixture dictionaries written into temporary folders, engines
// over them, and results as "a|b|c" texts.
#include "texttools/morphy/TMorphy.h"
#include "texttools/morphy/fixture/MorphyFixtureWriter.h"

#include "foundation/core/ValList.h"

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <utility>

namespace morphytest {

inline QString ReadText(const QString &path)
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    return QString::fromUtf8(f.readAll());
}

inline QString HandTable()
{
    return ReadText(QStringLiteral(QX_TEST_DATA_DIR "/ru_hand.tsv"));
}

inline QString EnglishTable()
{
    return QStringLiteral("CAT\tCAT\tN\tsg\tan\nCAT\tCATS\tN\tpl\tan\n"
                          "DOG\tDOG\tN\tsg\nDOG\tDOGS\tN\tpl\n"
                          "CAFÉ\tCAFÉ\tN\tsg\nCAFÉ\tCAFÉS\tN\tpl\n"
                          "GO\tGO\tV\tinf\nGO\tWENT\tV\tpast\n");
}

// A fixture set written into a fresh temporary folder.
struct Fixture {
    // Held by pointer so that a Fixture can be moved out of WriteFixture; the folder and its files
    // are removed with the Fixture that ends up owning it.
    std::unique_ptr<QTemporaryDir> dir = std::make_unique<QTemporaryDir>();
    QString Path() const { return dir->path(); }
    QString File(const char *base, const char *lang = "ru_ru") const
    {
        return dir->path() + u'/' + QLatin1String(base) + u'.' + QLatin1String(lang) + QStringLiteral(".bin");
    }
};

inline Fixture WriteFixture(const QString &table, const qx::MorphyFixtureOptions &options = {})
{
    Fixture f;
    QString error;
    // EXPECT rather than ASSERT, which cannot be used in a function returning a value: a failed
    // write marks the test failed and the Fixture is still returned.
    EXPECT_TRUE(qx::WriteMorphyFixture(f.Path(), table, options, &error)) << error.toStdString();
    return f;
}

inline TValList *Options(std::initializer_list<std::pair<const char *, int>> values)
{
    auto *list = new TValList;
    for (const auto &[key, value] : values)
        list->AddVal(QLatin1String(key))->SetData(int32_t(value));
    return list;
}

inline std::unique_ptr<TMorphy> Open(const QString &dir, const QString &lang, bool memory,
                                     std::initializer_list<std::pair<const char *, int>> more = {})
{
    TValList *options = Options(more);
    // With `memory` false the key is left out altogether, not set to 0.
    if (memory)
        options->AddVal(QStringLiteral("STORAGE_DICTS"))->SetData(int32_t(1));
    return std::make_unique<TMorphy>(options, lang, dir);
}

// The list's values joined by "|"; the list is freed.
inline QString Joined(TValList *list)
{
    std::unique_ptr<TValList> owned(list);
    QStringList out;
    for (int32_t i = 0; i < list->GetCount(); ++i)
        out.append(list->GetVal(i)->AsString());
    return out.join(u'|');
}

// GetGramInfo's result as "pos:g,g,...|..." over every record; the list is freed.
inline QString Readings(TValList *list)
{
    // Record borders do not show in the result: one record of two readings and two records of one
    // reading both give "a:x|b:y".
    std::unique_ptr<TValList> owned(list);
    QStringList out;
    for (int32_t r = 0; r < list->GetCount(); ++r) {
        TValList *readings = list->GetVal(r)->AsList();
        for (int32_t i = 0; i < readings->GetCount(); ++i) {
            TValList *reading = readings->GetVal(i)->AsList();
            QStringList grammems;
            TValList *g = reading->GetList(QStringLiteral("grammems"));
            for (int32_t k = 0; k < g->GetCount(); ++k)
                grammems.append(g->GetVal(k)->AsString());
            out.append(reading->GetVal(QStringLiteral("pos"))->AsString() + u':' + grammems.join(u','));
        }
    }
    return out.join(u'|');
}

// The message of the std::runtime_error `fn` raises, or "" when it raises none.
template <typename Fn>
QString ErrorOf(Fn &&fn)
{
    try {
        fn();
    } catch (const std::runtime_error &e) {
        // Another exception type passes through to the test, and an error with an empty text looks
        // like no error.
        return QString::fromUtf8(e.what());
    }
    return {};
}

} // namespace morphytest
