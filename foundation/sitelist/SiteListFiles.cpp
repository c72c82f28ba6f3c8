/*
 * Converts icons and section lists to and from their stored forms, makes ids, and tests ids and
 * addresses meant for file names. The icon and section functions work in pairs, so a change to one
 * side needs the matching change to the other.
 */
#include "SiteListFiles.h"

#include "foundation/core/AtomicFile.h"
#include "foundation/formats/Md5.h"
#include "foundation/formats/Streams.h"
#include "foundation/formats/TypedValues.h"
#include "foundation/helpers/TextFormats.h"

#include <QRegularExpression>

namespace qx {

void WriteSiteIcon(TStream &s, const QByteArray &icon)
{
    TMemoryStream block;
    if (!icon.isEmpty()) {
        block.Write(icon.constData(), icon.size());
        // Writing left the position at the end of the bytes.
        block.SetPosition(0);
    }
    typed::WriteBlock(s, block);
}

QByteArray ReadSiteIcon(TStream &s)
{
    TMemoryStream block;
    typed::ReadBlock(s, block);
    return block.Size() > 0 ? block.Bytes() : QByteArray();
}

QString SectionsKeyText(const QStringList &sections)
{
    QString text;
    for (const QString &name : sections)
        text += name + QStringLiteral("\r\n");
    // As hex the CR LF separators cannot break the ini file's line.
    return QString::fromLatin1(typed::BytesToHex(text.toUtf8()));
}

QStringList SectionsFromKeyText(const QString &hex)
{
    // The CR LF after the last name would otherwise yield an empty extra section.
    return QString::fromUtf8(typed::HexToBytes(hex.toLatin1())).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
}

QString NewMonitorId()
{
    return MD5(GetNewDateIdentifier());
}

bool IsListItemId(const QString &id)
{
    if (id.size() != 32)
        return false;
    for (const QChar c : id) {
        const char16_t u = c.unicode();
        if (!((u >= '0' && u <= '9') || (u >= 'a' && u <= 'f') || (u >= 'A' && u <= 'F')))
            return false;
    }
    return true;
}

bool IsSiteAddressName(const QString &address)
{
    static const QRegularExpression host(QStringLiteral("^[^\\s/\\\\:?#@'\"<>]+(:[0-9]{1,5})?$"));
    // The pattern below lets dots through, so "a..b" and ".host" have to be refused here.
    if (address.isEmpty() || address.contains(QLatin1String("..")) || address.startsWith(QLatin1Char('.')))
        return false;
    const auto m = host.match(address);
    if (!m.hasMatch())
        return false;
    // The captured group includes the colon, which mid(1) drops: ":65535" passes, ":65536" has
    // five digits too but fails.
    return m.captured(1).isEmpty() || m.captured(1).mid(1).toInt() <= 65535;
}

bool SaveScriptFile(const QString &path, const QByteArray &bytes, QString *error)
{
    QString why;
    if (SaveFileAtomic(path, bytes, &why))
        return true;
    // Set on failure only; after a success the caller's text is untouched.
    if (error)
        *error = QStringLiteral("Cannot write %1: %2").arg(path, why);
    return false;
}

} // namespace qx
