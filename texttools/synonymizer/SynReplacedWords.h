#pragma once
// The replaced-words list of the synonymizer: one entry a replacement, in the order of the text. A run
// of a long text makes one entry for most of its words, so an entry is a plain record of strings, and the
// list grows in blocks (a growing array would copy it again and again and touch twice its memory).
#include <QString>
#include <cstdint>
#include <deque>

namespace qx::synonymizer {

struct ReplacedWord {
    QString key;       // the synonym in upper case, as highlighted (the alternatives menu changes it)
    QString data;      // the word's stored synonym data (shared by every replacement of the word)
    QString word;      // the source word as written
    QString upper;     // the source word in upper case
    QString corrected; // the synonym as put into the result (empty when the run stopped before that)
    int32_t length = 0; // the source word's length
};

using ReplacedWordList = std::deque<ReplacedWord>;

} // namespace qx::synonymizer
