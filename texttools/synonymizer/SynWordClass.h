#pragma once
// The word class of a part of speech of the morphology dictionaries: what a synonym base built from a
// thesaurus records for each synonym (the class of the thesaurus sense it came from), and what the
// synonymizer compares with the class of the word it replaces. A lemma has one class whatever the form:
// a Russian verb's infinitive, finite forms, participles and gerunds are all "verb".
#include <QString>

namespace qx::synonymizer {

inline QString WordClassOf(const QString &pos)
{
    struct Class {
        const char16_t *pos;
        const char *wordClass;
    };
    static const Class classes[] = {
        {u"С", "noun"},          {u"П", "adj"},          {u"КР_ПРИЛ", "adj"},       {u"Г", "verb"},
        {u"ИНФИНИТИВ", "verb"},  {u"ПРИЧАСТИЕ", "verb"}, {u"КР_ПРИЧАСТИЕ", "verb"}, {u"ДЕЕПРИЧАСТИЕ", "verb"},
        {u"Н", "adv"},           {u"МС", "pron"},        {u"ЧИСЛ", "num"},          {u"ПРЕДЛ", "prep"},
        {u"СОЮЗ", "conj"},       {u"МЕЖД", "interj"},    {u"ЧАСТ", "part"},         {u"ПРЕДК", "pred"},
        {u"NOUN", "noun"},       {u"VERB", "verb"},      {u"ADJECTIVE", "adj"},     {u"ADVERB", "adv"},
        {u"PN", "pron"},         {u"PN_ADJ", "det"},     {u"NUMERAL", "num"},       {u"PREP", "prep"},
        {u"CONJ", "conj"},       {u"INT", "interj"},
    };
    for (const Class &c : classes)
        if (pos == QStringView(c.pos))
            return QLatin1String(c.wordClass);
    return pos.toLower();
}

} // namespace qx::synonymizer
