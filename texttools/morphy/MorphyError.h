#pragma once
// Errors of the morphology readers: std::runtime_error whose what() is the UTF-8 message.
#include <QString>

#include <cstdint>
#include <stdexcept>

namespace qx {

[[noreturn]] void MorphyFail(const QString &message);

// Little-endian numbers out of a byte buffer the caller has bounds-checked.
inline uint16_t MorphyU16(const char *p)
{
    return uint16_t(uint8_t(p[0]) | (uint8_t(p[1]) << 8));
}
inline uint32_t MorphyU32(const char *p)
{
    return uint32_t(uint8_t(p[0])) | (uint32_t(uint8_t(p[1])) << 8) | (uint32_t(uint8_t(p[2])) << 16) |
           (uint32_t(uint8_t(p[3])) << 24);
}

} // namespace qx
