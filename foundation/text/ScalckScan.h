#pragma once
// The tokenizer's scanning steps over a piece of text in place, for readers that walk nested blocks
// without copying them. A piece is (characters, count); indexes are 0-based within it, and scanning never
// looks outside the piece, so a block scanned in place gives the same tokens as a copy of it would.
#include "ScalckParser.h"

// Kind and length of the token at index i (kEnd with length 0 at or past the end, or at a NUL). Number
// texts come back as tkInteger whatever their value; TScalckParser sorts them into integer, float, word.
void ScalckScanToken(const QChar *s, int32_t n, int32_t i, TScalckTokenKind &kind, int32_t &length);
// Length of the balanced open...close block that starts at index i, or 0 when there is none.
int32_t ScalckBlockLength(const QChar *s, int32_t n, int32_t i, QChar open, QChar close);
