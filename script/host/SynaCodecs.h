#pragma once
// Text, date, encoding and digest routines old scripts know from their socket library, in our own
// code. Byte strings are Latin-1 QStrings (one character a byte), as the scripts' AnsiString is.
#include <QString>
#include <cstdint>

namespace qx::syna {

// ---- text ----
QString SeparateLeft(const QString &value, const QString &delimiter);
QString SeparateRight(const QString &value, const QString &delimiter);
QString FetchBin(QString &value, const QString &delimiter);
QString Fetch(QString &value, const QString &delimiter);
QString IntToBin(int32_t value, int digits);
int32_t BinToInt(const QString &value);
QString ReplaceString(const QString &value, const QString &search, const QString &replace);
bool IsBinaryString(const QString &value);
int RPos(const QString &sub, const QString &value);
int RPosEx(const QString &sub, const QString &value, int from);
int PosFrom(const QString &sub, const QString &value, int from);
int32_t SwapBytes(int32_t value);

// ---- dates (TDateTime values) ----
QString TimeZone();
QString Rfc822DateTime(long double t);
QString CDateTime(long double t);
QString SimpleDateTime(long double t);
QString AnsiCDateTime(long double t);
long double GetTimeFromStr(const QString &value);
long double DecodeRfcDateTime(const QString &value);
long double GetUTTime();

// ---- encodings ----
QString DecodeURL(const QString &value);
QString EncodeURLElement(const QString &value);
QString EncodeURL(const QString &value);
QString EncodeBase64(const QString &value);
QString DecodeBase64(const QString &value);
// Base64 with "," in place of "/".
QString EncodeBase64mod(const QString &value);
QString DecodeBase64mod(const QString &value);
int32_t Crc32(const QString &value);
uint16_t Crc16(const QString &value);
QString MD4(const QString &value);
QString SHA1(const QString &value);
QString HMAC_MD5(const QString &text, const QString &key);
QString HMAC_SHA1(const QString &text, const QString &key);

// ---- headers, mail addresses, URLs ----
QString GetParameter(const QString &value, const QString &parameter);
QString GetEmailAddr(const QString &value);
QString GetEmailDesc(const QString &value);
struct UrlParts { QString prot, user, pass, host, port, path, para; };
// Answers the path with its parameters ("/a/b?x=1").
QString ParseURL(const QString &url, UrlParts &parts);

// ---- the program's ----
QString NumberToWebNumberX(int64_t val, QChar divchar, int divat);
inline QString NumberToWebNumber(int64_t num) { return NumberToWebNumberX(num, QLatin1Char(','), 3); }

} // namespace qx::syna
