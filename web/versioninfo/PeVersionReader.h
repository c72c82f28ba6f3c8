#pragma once
// A reader of the version resource of Windows program files (PE images: .exe, .dll), working on the
// file's bytes alone. It finds the first RT_VERSION resource, reads the fixed file information and
// looks up "\StringFileInfo\<lang><codepage>\<key>" under the first entry of "\VarFileInfo\Translation",
// as the Windows version functions do. Every offset and length is checked against the data: a truncated
// or hostile file gives "no version information", never a read outside the bytes.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <cstdint>
#include <optional>

namespace qx {

struct PeFixedFileInfo {
    uint32_t fileFlagsMask = 0;
    uint32_t fileFlags = 0;
};

class PeVersionResource {
public:
    // The raw VS_VERSIONINFO block of a PE image; empty when the image has none or is damaged.
    static QByteArray FindVersionBlock(QByteArrayView image);

    explicit PeVersionResource(QByteArray block) : m_block(std::move(block)) {}
    bool IsEmpty() const { return m_block.isEmpty(); }

    // The fixed file information of the root block, when it is there and carries its signature.
    std::optional<PeFixedFileInfo> FixedInfo() const;
    // The first translation entry (language, code page), when the table is there.
    std::optional<std::pair<uint16_t, uint16_t>> FirstTranslation() const;
    // The text under "\StringFileInfo\<table>\<key>" (keys compared without regard to case, as the
    // Windows lookup does); nullopt when there is no such value.
    std::optional<QString> StringValue(const QString &table, const QString &key) const;

private:
    QByteArray m_block;
};

} // namespace qx
