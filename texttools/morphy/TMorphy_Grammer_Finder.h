#pragma once
// Grammatical readings of a word, and the forms of a word that carry given grammemes.
#include "TMorphy_AnnotDecoder.h"

#include <QString>
#include <QStringList>
#include <QVector>

#include <optional>

class TMorphy;

struct TMorphy_Reading {
    QString pos;
    QStringList grammems; // sorted ascending, case-insensitive
    int form_no = 0;
};

struct TMorphy_CastForm {
    QByteArray form;
    int form_no = 0;
    QString pos;
    QStringList grammems;
};

class TMorphy_Grammer_Finder {
public:
    explicit TMorphy_Grammer_Finder(TMorphy *morphy) : m_morphy(morphy) {}

    // One list of readings per record that has a group for its form (records without one add nothing).
    QVector<QVector<TMorphy_Reading>> FindGrammer(const QByteArray &word);
    // The readings of one record's form; none when its model has no group for the form.
    std::optional<QVector<TMorphy_Reading>> ReadingsOf(const TMorphy_AnnotRecord &record);
    // The grammemes a transform carries from a reading: those of the grammeme list (gram_list), or every
    // one when the list is empty.
    QStringList CarriedOf(const TMorphy_Reading &reading);
    // The forms of `word` whose ancode has part of speech `pos` and carries every wanted grammeme. With
    // `unique` each form text once (first kept).
    QVector<TMorphy_CastForm> castFormByGramInfo(const QByteArray &word, const TMorphy_AnnotRecords &records,
                                                 bool unique, const QStringList &wanted, const QString &pos);
    QVector<TMorphy_CastForm> TransformWordByPatternWord(const QByteArray &word, const QByteArray &pattern,
                                                         bool unique);

private:
    TMorphy *m_morphy;
};
