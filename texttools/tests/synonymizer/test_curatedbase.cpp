// The curated bases: a source's lines read or refused, the rows of the built base (flags as classes, the
// synonyms that hold anywhere first, a head word of two parts of speech one row), and the check that finds
// the entries a run cannot use.
#include "TableMorphy.h"

#include "foundation/helpers/SqlText.h"
#include "foundation/sqlite/SqliteDatabase.h"
#include "texttools/synonymizer/CuratedBase.h"
#include "texttools/synonymizer/SynBase.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace cur = qx::curated;

namespace {

QString faultsOf(const QString &line)
{
    QVector<cur::Fault> faults;
    const QVector<cur::Entry> entries = cur::Parse("# header\n" + line + "\n", &faults);
    QStringList out;
    for (const cur::Fault &f : faults)
        out.append(f.Text());
    if (faults.isEmpty() && entries.size() != 1)
        out.append("no entry");
    return out.join('\n');
}

// The check's faults over a source that reads without faults.
QStringList checkFaults(int language, const QString &source, qx::SynMorphology &morphology)
{
    QVector<cur::Fault> parseFaults;
    const QVector<cur::Entry> entries = cur::Parse(source, &parseFaults);
    EXPECT_TRUE(parseFaults.isEmpty()) << parseFaults.value(0).Text().toStdString();
    QStringList out;
    for (const cur::Fault &f : cur::CheckEntries(language, entries, morphology))
        out.append(f.Text());
    return out;
}

} // namespace

TEST(CuratedSource, ReadsItsLinesOrSaysWhyNot)
{
    const struct {
        const char *line;
        const char *fault; // empty: read
    } cases[] = {
        {"врач\tn\tдоктор, медик/p\tлекарь:register, эскулап:register@2\t2", ""},
        {"вернуть\tv\tвозвратить/t\tотдать:sense\t1", ""},
        {"ребёнок\tn\tмалыш/p\t\t1", ""},
        {"время\tn\t\tпромежуток времени:phrase\t1", ""},
        {"быстро\tr\tв момент/p\t\t1", ""},
        {"государство\tn\tстрана/g\t\t2", ""},
        {"врач\tn\tдоктор\t1", "line 2: врач: 4 columns, not 5"},
        {"врач\tx\tдоктор\t\t1", "line 2: врач: unknown part of speech \"x\""},
        {"врач\tn\tдоктор/q\t\t1", "line 2: доктор/q: unknown flag /q"},
        {"врач\tn\tдоктор/t\t\t1", "line 2: доктор/t: /t or /i on a word that is no verb"},
        {"вернуть\tv\tвозвратить/ti\t\t1", "line 2: возвратить/ti: both /t and /i"},
        {"большой\ta\tкрупная/g\t\t1", "line 2: крупная/g: /g on a word that is no noun"},
        {"государство\tn\tстрана/pg\t\t1", "line 2: страна/pg: both /p and /g"},
        {"быстро\tr\tв момент\t\t1", "line 2: в момент: several words: only a phrase-bound synonym (/p) may have them"},
        {"врач\tn\tдоктор\tлекарь\t1", "line 2: лекарь: a drop is \"word:kind\" with a known kind"},
        {"врач\tn\tдоктор\tлекарь:nice\t1", "line 2: лекарь:nice: a drop is \"word:kind\" with a known kind"},
        {"врач\tn\tдоктор\t\t3", "line 2: врач: reads is 1 or 2"},
        {"два врача\tn\tдоктор\t\t1", "line 2: два врача: not a head word the base can hold"},
        {"врач\tn\tдок#тор\t\t1", "line 2: док#тор: not a word the base can hold"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(faultsOf(QString::fromUtf8(c.line)).toStdString(), std::string(c.fault)) << c.line;
}

TEST(CuratedSource, BuildsTheRowsTheRunReads)
{
    const QString source = "# header\n"
                           "знать\tv\tведать/p, понимать/t\t\t2\n"
                           "знать\tn\tаристократия, элита\t\t1\n"
                           "ребёнок\tn\tмалыш/p, дитя\t\t1\n"
                           "государство\tn\tстрана/g, держава/p\t\t2\n"
                           "сталь\tn\t\tжелезо:sense\t1\n";
    QTemporaryDir dir;
    const QString path = dir.filePath("src.txt"), base = dir.filePath("base.db");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(source.toUtf8());
    }
    QVector<cur::Fault> faults;
    QString error;
    ASSERT_TRUE(cur::BuildBase(path, base, &faults, &error)) << error.toStdString();
    EXPECT_TRUE(faults.isEmpty());
    qx::SqliteDatabase db;
    db.Open(base, qx::SqliteDatabase::OpenMode::ReadWrite);
    QStringList rows;
    for (const qx::synbase::Row &r : qx::synbase::ReadAll(db)) {
        const qx::synbase::SynonymChoices choices(r.fdata);
        QStringList items;
        for (int32_t i = 0; i < choices.Count(); ++i)
            items.append(choices.At(i) + "/" + choices.ClassesAt(i).join('.') +
                         (choices.PhraseBoundAt(i) ? "!" : ""));
        rows.append(qx::EncodeFromSQL(r.fword) + ": " + items.join(", "));
    }
    // A line with nothing kept makes no row; the key of a head with ё has е (the run tries both).
    EXPECT_EQ(rows, QStringList({"знать: понимать/verb.obj, аристократия/noun, элита/noun, ведать/verb.phrase!",
                                 "ребенок: дитя/noun, малыш/noun.phrase!",
                                 "государство: страна/noun.plural, держава/noun.phrase!"}));
}

// The check names each head word or synonym a run cannot use, and why.
TEST(CuratedSource, CheckListsTheEntriesARunCannotUse)
{
    synfix::TableMorphy morphy({
        "ВРАЧ ВРАЧ С мр,ед,им,од",       "ВРАЧА ВРАЧ С мр,ед,рд,од",        "ДОКТОР ДОКТОР С мр,ед,им,од",
        "ДОКТОРА ДОКТОР С мр,ед,рд,од",  "МЕДСЕСТРА МЕДСЕСТРА С жр,ед,им,од", "БЫСТРЫЙ БЫСТРЫЙ П мр,ед,им",
        "ВРАЧЕВАТЬ ВРАЧЕВАТЬ ИНФИНИТИВ нс,пе", "ЛЕЧИТЬ ЛЕЧИТЬ ИНФИНИТИВ нс,пе", "ВЫЛЕЧИТЬ ВЫЛЕЧИТЬ ИНФИНИТИВ св,пе",
        "ЛЕЧИТЬСЯ ЛЕЧИТЬСЯ ИНФИНИТИВ нс,нп", "ХВОРАТЬ ХВОРАТЬ ИНФИНИТИВ нс,нп", "ВРАЧУ ВРАЧ С мр,ед,дт,од",
    });
    const QStringList out = checkFaults(0,
                                        "врач\tn\tдоктор, медсестра, лекарь, быстрый\t\t2\n"
                                        "врачевать\tv\tлечить, вылечить, лечиться, хворать\t\t1\n"
                                        "незнамо\tr\tгде-то\t\t1\n"
                                        "доктор\tn\tмедсестра/p, лекарь/p, вылечить/p\t\t1\n"
                                        "лечить\tv\tврачевать/p, вылечить/p\t\t1\n"
                                        "лекарь\tn\t\tврач:unknown\t1\n",
                                        morphy);
    EXPECT_EQ(out, QStringList({
                       // доктор has every form of врач (this table lacks the dative of доктор)
                       "line 1: доктор: no form for 1 of 3 form(s) of the head, e.g. С мр,ед,дт,од",
                       "line 1: медсестра: no form for 3 of 3 form(s) of the head, e.g. С мр,ед,им,од",
                       "line 1: лекарь: not in the morphology as a normal form of class noun",
                       "line 1: быстрый: not in the morphology as a normal form of class noun",
                       "line 2: вылечить: another aspect",
                       "line 2: лечиться: another reflexivity",
                       "line 2: хворать: another transitivity (mark it /t or /i, or drop it)",
                       "line 3: незнамо: not in the morphology as a normal form of class adv",
                       // A phrase-bound synonym is offered as written: another gender is no fault, but it
                       // is a known word of the head's class, and a verb's of its aspect.
                       "line 4: лекарь: not in the morphology as a normal form of class noun",
                       "line 4: вылечить: not in the morphology as a normal form of class noun",
                       "line 5: вылечить: another aspect",
                       // line 6 keeps nothing (its synonym dropped as one the morphology cannot read): it
                       // is not in the base, its unknown head word no fault.
                   }));
}

// A plural-only synonym (/g) takes every plural form of its head, without the head's gender; singular forms
// need none. A head with no plural form, or a synonym lacking one of them, cannot use the mark.
TEST(CuratedSource, CheckAsksAPluralOnlySynonymForThePluralForms)
{
    synfix::TableMorphy morphy({
        "ГОСУДАРСТВО ГОСУДАРСТВО С ср,ед,им,но", "ГОСУДАРСТВ ГОСУДАРСТВО С ср,мн,рд,но",
        "ГОСУДАРСТВАМИ ГОСУДАРСТВО С ср,мн,тв,но", "СТРАНА СТРАНА С жр,ед,им,но", "СТРАН СТРАНА С жр,мн,рд,но",
        "СТРАНАМИ СТРАНА С жр,мн,тв,но", "ДЕРЖАВА ДЕРЖАВА С жр,ед,им,но", "ДЕРЖАВ ДЕРЖАВА С жр,мн,рд,но",
        "ЗЕМЛЯ ЗЕМЛЯ С жр,ед,им,но", "ЗЕМЛИ ЗЕМЛЯ С жр,мн,им,но",
        "БОГОСЛОВИЕ БОГОСЛОВИЕ С ср,ед,им,но", "ТЕОЛОГИЯ ТЕОЛОГИЯ С жр,ед,им,но",
        "ENGINE ENGINE NOUN sg", "ENGINES ENGINE NOUN pl", "MOTOR MOTOR NOUN sg", "MOTORS MOTOR NOUN pl",
    });
    const QString source = "государство\tn\tстрана/g, держава/g, земля/g\t\t2\n"
                           "богословие\tn\tтеология/g\t\t2\n";
    EXPECT_EQ(checkFaults(0, source, morphy),
              QStringList({"line 1: держава: no form for 1 of 2 plural form(s) of the head, e.g. С мн,тв,но",
                           "line 1: земля: no form for 2 of 2 plural form(s) of the head, e.g. С мн,рд,но",
                           "line 2: теология: /g, but the head has no plural form"}));
    EXPECT_EQ(checkFaults(1, "engine\tn\tmotor/g\t\t2\n", morphy),
              QStringList({"line 1: motor: /g in a language whose nouns show no gender"}));
}
