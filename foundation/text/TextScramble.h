#pragma once
// Protection of short stored secrets (the sitemap's FTP user name and password) in two layers:
// triple DES in CBC mode with a key derived from the field's name argument, written as Base64, and then
// a scrambler that hides every character among random filler characters and XORs it with one byte.
//
// The field words, the filler count and the XOR byte decide which stored values can be read back; they
// are settings with the defaults below, and the same settings must be used to store and to read.
#include <QString>
#include <cstdint>

struct TScrambleSettings {
    QString UserFieldWord = QStringLiteral("ftplogin");
    QString PasswordFieldWord = QStringLiteral("ftpword");
    int FillerCount = 3;     // filler characters before each character, at least 1
    uint8_t XorByte = 0x1F;  // neither 0 nor the code of a Base64 character

    // Whether the filler count and the XOR byte can be used (see above).
    bool IsValid() const;
};

// The name argument for a field word: the upper-case hexadecimal MD5 digest of the word.
QString ScrambleFieldName(const QString &fieldWord);

// Both layers; an empty text gives an empty result. Throws std::invalid_argument for unusable settings.
QString CraptSourceText(const QString &name, const QString &text, const TScrambleSettings &settings = {});
// Both layers reversed; an empty input gives an empty result. Throws std::runtime_error when the input
// is not a protected text of this name (bad Base64, not whole cipher blocks, wrong padding).
QString DeCraptSourceText(const QString &name, const QString &stored, const TScrambleSettings &settings = {});

// The scrambler: `fillerCount` random filler characters, then the character XOR `xorByte`, for each one.
QString CrapTextU(const QString &text, int fillerCount, uint8_t xorByte);
QString DeCrapTextU(const QString &text, int fillerCount, uint8_t xorByte);
// Every character XOR `xorByte`; its own inverse.
QString Decode(const QString &text, uint8_t xorByte);
// `count` characters drawn at random from the filler alphabet.
QString RandomWord(int count);
// The filler alphabet: the printable ASCII characters without the blank, built once.
const QString &Generat();
