#include "SiteMapBlocks.h"

#include "foundation/secrets/SecretBox.h"
#include "foundation/text/TextScramble.h"

using namespace qx::typed;

namespace {

QString protect(const QString &plain)
{
    return qx::SecretBox::Protect(plain); // "" when it cannot be protected: never in the clear
}

QString unprotect(const QString &stored, const QString &fieldWord)
{
    if (stored.isEmpty())
        return QString();
    if (qx::SecretBox::IsProtected(stored))
        return qx::SecretBox::Unprotect(stored);
    try {
        return DeCraptSourceText(ScrambleFieldName(fieldWord), stored);
    } catch (...) {
        return QString();
    }
}

} // namespace

void TSiteMapFTPInfo::SaveParams(TStreamEx &s) const
{
    WriteBool(s, UseFTP);
    if (!UseFTP)
        return;
    WriteMarker(s);
    WriteString(s, Host);
    WriteString(s, Port);
    WriteMarker(s);
    WriteString(s, UserName == m_readUser && qx::SecretBox::IsProtected(m_storedUser) ? m_storedUser : protect(UserName));
    WriteMarker(s);
    WriteString(s, Password == m_readPassword && qx::SecretBox::IsProtected(m_storedPassword) ? m_storedPassword : protect(Password));
    WriteMarker(s);
    WriteString(s, RemoteFolder);
    WriteString(s, RemoteFileName);
    WriteMarker(s);
    WriteString(s, IndexFileName);
    WriteMarker(s);
}

void TSiteMapFTPInfo::LoadParams(TStream &s)
{
    UseFTP = ReadBool(s);
    if (!UseFTP)
        return;
    const TScrambleSettings words;
    [&] {
        if (!ReadMarker(s))
            return;
        Host = ReadString(s);
        Port = ReadString(s);
        if (!ReadMarker(s))
            return;
        m_storedUser = ReadString(s);
        UserName = m_readUser = unprotect(m_storedUser, words.UserFieldWord);
        if (!ReadMarker(s))
            return;
        m_storedPassword = ReadString(s);
        Password = m_readPassword = unprotect(m_storedPassword, words.PasswordFieldWord);
        if (!ReadMarker(s))
            return;
        RemoteFolder = ReadString(s);
        RemoteFileName = ReadString(s);
        (void)ReadMarker(s);
    }();
    IndexFileName = ReadString(s);
    (void)ReadMarker(s);
}

void TSiteMapGenerateFileObj::SaveParams(TStreamEx &s) const
{
    WriteMarker(s);
    WriteString(s, OutputFolder);
    WriteString(s, Template);
    WriteBool(s, CreateFolder);
    WriteBool(s, SiteSubfolder);
    WriteBool(s, SkipBroken);
    WriteBool(s, StandardEntries);
    WriteBool(s, Gzip);
    WriteBool(s, Split);
    WriteInt64(s, EntriesPerPart);
    WriteInt(s, Format);
    WriteBool(s, EncodeHost);
    WriteMarker(s);
}

void TSiteMapGenerateFileObj::LoadParams(TStream &s)
{
    if (!ReadMarker(s))
        return;
    OutputFolder = ReadString(s);
    if (OutputFolder.isEmpty())
        OutputFolder = DefaultFolder();
    Template = ReadString(s);
    CreateFolder = ReadBool(s);
    SiteSubfolder = ReadBool(s);
    SkipBroken = ReadBool(s);
    StandardEntries = ReadBool(s);
    Gzip = ReadBool(s);
    Split = ReadBool(s);
    EntriesPerPart = ReadInt64(s);
    Format = ReadInt(s);
    EncodeHost = ReadBool(s);
    (void)ReadMarker(s);
}
