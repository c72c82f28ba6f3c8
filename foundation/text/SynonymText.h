#pragma once
// Text functions of the synonymizer: transliteration, a duration in words, sentence extraction, numbers
// written as words and word shuffling.
#include <QString>
#include <cstdint>

// Every Russian letter replaced by its Latin group ("щ" -> "shch", "Ё" -> "Yo"); other characters stay.
QString Translit(const QString &text);
// "5.500 сек", "1 Мин, 30.000 сек", "1 Час, 2 Мин, 5.000 сек".
QString SecondToString(long double seconds);
// The first sentence of the first `length` characters: leading line breaks and blanks skipped, then up
// to and including a run of ".", "!" or "?". `consumed` counts the skipped and the taken characters.
bool GetPredlogenieFromText(const QString &text, int32_t length, QString &sentence, int32_t &sentenceLength,
                            int32_t &consumed);
// Every number token written in Russian words (4 decimals); everything else kept as it is.
QString ReplaceNumberToTextNumbers(const QString &text);
// The text's words and signs in random order.
QString MixerText(const QString &text);
