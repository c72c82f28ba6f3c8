#pragma once
// A small morphology that reads lemmas, for the synonymizer's tests: a table of forms.
#include "texttools/synonymizer/SynMorphology.h"
#include "foundation/core/ValList.h"

#include <QStringList>
#include <QVector>

#include <algorithm>

namespace synfix {

// Forms "FORM LEMMA POS g,g,..." (upper case). Lexemes groups a form's lines by lemma; FormsFor gives the
// forms of a lemma of the reading's part of speech that hold every grammeme of the reading (the build of
// English carries all of them; the tests give the Russian rows only the grammemes gram_list carries).
class TableMorphy : public qx::SynMorphology {
public:
    explicit TableMorphy(const QStringList &lines)
    {
        for (const QString &line : lines) {
            const QStringList cols = line.split(' ');
            m_rows.append({cols[0], cols[1], cols[2], cols.value(3).split(',', Qt::SkipEmptyParts)});
        }
    }
    TValList *GetBaseForm(const QString &) override { return new TValList; }
    TValList *TransformWordByPatternWord(const QString &, const QString &, bool) override { return new TValList; }
    TValList *Options() override { return &m_options; }
    // The forms of every lemma the word is a form of.
    TValList *GetAllForms(const QString &word) override
    {
        QStringList lemmas, forms;
        for (const Row &r : m_rows)
            if (r.form == word)
                lemmas.append(r.lemma);
        auto *out = new TValList;
        for (const Row &r : m_rows)
            if (lemmas.contains(r.lemma) && !forms.contains(r.form)) {
                forms.append(r.form);
                out->GetZVal(QString())->SetData(r.form);
            }
        return out;
    }
    std::optional<QVector<qx::SynLexeme>> Lexemes(const QString &word) override
    {
        QVector<qx::SynLexeme> out;
        for (const Row &r : m_rows) {
            if (r.form != word)
                continue;
            auto l = std::find_if(out.begin(), out.end(), [&](const qx::SynLexeme &x) { return x.normalForm == r.lemma; });
            if (l == out.end()) {
                out.append({r.lemma, {}});
                l = out.end() - 1;
            }
            l->readings.append({r.pos, r.grammems});
        }
        return out;
    }
    QStringList FormsFor(const QString &word, const qx::SynReading &reading) override
    {
        QStringList out;
        for (const Row &r : m_rows)
            if (r.lemma == word && r.pos == reading.pos && !out.contains(r.form) &&
                std::all_of(reading.grammems.begin(), reading.grammems.end(),
                            [&](const QString &g) { return r.grammems.contains(g); }))
                out.append(r.form);
        return out;
    }

private:
    struct Row {
        QString form, lemma, pos;
        QStringList grammems;
    };
    QVector<Row> m_rows;
    TValList m_options;
};

} // namespace synfix
