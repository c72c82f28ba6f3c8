/*
 * Holds a search engine in memory and moves it to and from its binary record. SaveEngine
 * serialises it with WriteDataToStream and stores the bytes as a section; CreateNewEngineMashine
 * reads the same fields back in the same order. The proxy lives in two places in turn: in m_proxy
 * until Http() makes the client, then in the client's own fields, with m_httpLock guarding the
 * switch. The stored password has its own path, since a value that cannot be opened must survive a
 * load and save unchanged.
 */
#include "EngineElement.h"

#include "CompetitorStrings.h"
#include "EngineFiles.h"
#include "foundation/core/DelphiFormat.h"
#include "foundation/formats/BinObjFile.h"
#include "foundation/formats/TypedValues.h"
#include "foundation/ini/IniFile.h"
#include "foundation/secrets/SecretBox.h"
#include "web/http/HttpClass.h"

void TRegionEngineList::Add(TRegionEngineItem *item)
{
    if (item)
        m_items.push_back(item);
}

// An engine's fSelectedRegion points into its list, so whoever empties the list must reset that
// pointer too.
void TRegionEngineList::Clear()
{
    while (!m_items.empty()) {
        delete m_items.back();
        m_items.pop_back();
    }
}

TRegionEngineItem *TRegionEngineList::GetItem(int index) const
{
    return index >= 0 && index < GetCount() ? m_items[size_t(index)] : nullptr;
}

TEngineSourceData::TEngineSourceData() = default;

// Defined here, where THttpClass is complete, because the unique_ptr member cannot delete a type
// that is only forward declared.
TEngineSourceData::~TEngineSourceData()
{
    if (m_http)
        m_http->Stop();
}

THttpClass *TEngineSourceData::Http()
{
    std::lock_guard g(m_httpLock);
    if (!m_http) {
        auto http = std::make_unique<THttpClass>();
        http->SetfGetFavIcon(false);
        http->SetMaxBodySize(qx::kPageAnswerLimit); // an engine's result page
        // m_proxy is copied once; after this, Proxy() and SetProxy() work on the client's fields
        // instead.
        http->HttpSend.ProxyHost = m_proxy.Host;
        http->HttpSend.ProxyPort = m_proxy.Port;
        http->HttpSend.ProxyUser = m_proxy.User;
        http->HttpSend.ProxyPass = m_proxy.Pass;
        m_http = std::move(http);
    }
    return m_http.get();
}

bool TEngineSourceData::HasHttp() const
{
    std::lock_guard g(m_httpLock);
    return m_http != nullptr;
}

TEngineProxy TEngineSourceData::Proxy() const
{
    std::lock_guard g(m_httpLock);
    if (!m_http)
        return m_proxy;
    const THttpTransfer &http = m_http->HttpSend;
    return {http.ProxyHost, http.ProxyPort, http.ProxyUser, http.ProxyPass};
}

void TEngineSourceData::SetProxy(const TEngineProxy &proxy)
{
    std::lock_guard g(m_httpLock);
    if (!m_http) {
        m_proxy = proxy;
        return;
    }
    THttpTransfer &http = m_http->HttpSend;
    http.ProxyHost = proxy.Host;
    http.ProxyPort = proxy.Port;
    http.ProxyUser = proxy.User;
    http.ProxyPass = proxy.Pass;
}

namespace {

// An older file's platform-protected password: binary bytes no plain password holds.
bool HasControlBytes(const QString &s)
{
    for (QChar c : s)
        if (c.unicode() < 0x20)
            return true;
    return false;
}

} // namespace

void TEngineSourceData::SetStoredProxyPass(const QString &stored)
{
    m_storedPass = stored;
    bool ok = true;
    QString problem;
    const bool foreign = HasControlBytes(stored);
    m_readPass = foreign ? QString() : qx::SecretBox::Unprotect(stored, &ok, &problem);
    if (foreign)
        problem = QStringLiteral("it was stored with another program's protection, which cannot be read here");
    if (!ok || foreign)
        m_readPass.clear();
    else
        problem.clear();
    // A non-empty value that gave an empty password is remembered, so that StoredProxyPass can
    // return it untouched; an empty value leaves nothing to keep.
    m_keepStored = !stored.isEmpty() && m_readPass.isEmpty();
    {
        std::lock_guard g(m_httpLock);
        m_passProblem = problem;
    }
    // The lock is released by now because Proxy() and SetProxy() take it themselves and std::mutex
    // is not recursive. Only the password is replaced; host, port and user stay as set.
    TEngineProxy proxy = Proxy();
    proxy.Pass = m_readPass;
    SetProxy(proxy);
}

QString TEngineSourceData::ProxyPasswordProblem() const
{
    const TEngineProxy proxy = Proxy();
    std::lock_guard g(m_httpLock);
    return proxy.Host.trimmed().isEmpty() || proxy.Pass != m_readPass ? QString() : m_passProblem;
}

QString TEngineSourceData::StoredProxyPass(bool *ok, QString *why) const
{
    if (ok)
        *ok = true;
    const QString now = Proxy().Pass;
    // An unreadable value loads as an empty password, and while that stays empty the stored text
    // goes back as it was. A protected value that opened as "abc" is also returned as stored; once
    // changed to "xyz" it fails the comparison and is protected anew.
    if (now == m_readPass && (m_keepStored || qx::SecretBox::IsProtected(m_storedPass)))
        return m_storedPass;
    // A plain password of an older file is protected when the engine is written again.
    return qx::SecretBox::Protect(now, ok, why);
}

TEngineElementItem::TEngineElementItem() : fFileName(qx::EnginesFilePath()) {}

TEngineElementItem::~TEngineElementItem() = default;

bool TEngineElementItem::WriteDataToStream(TStreamEx &s, bool forExport, QString *error) const
{
    using namespace qx::typed;
    const TEngineProxy proxy = fSourceData.Proxy();
    bool protectedPass = true;
    QString why;
    // An export never asks for the password, so protectedPass stays true and the export cannot
    // fail on it.
    const QString pass = forExport ? QString() : fSourceData.StoredProxyPass(&protectedPass, &why);
    if (!protectedPass && error)
        *error = qx::Format(qx::str::fc_proxy_pass_unprotected,
                            {qx::FormatArg::fromStr(proxy.Host.trimmed() + u':' + proxy.Port.trimmed()),
                             qx::FormatArg::fromStr(why)});
    // Fields carry no tags: their order and types are the format, so CreateNewEngineMashine must
    // change together with this method. The four markers let the reader notice that it has lost
    // its place.
    WriteMarker(s);
    WriteString(s, fHost);
    WriteInt(s, fLimitLookSites);
    WriteInt(s, fCountOfReturnConcurents);
    WriteRawByte(s, fGetConcurentsFrom);
    WriteBool(s, fUseOnlyHosts);
    // The selection is stored as a name and value pair, not as an index; two empty strings stand
    // for none.
    WriteString(s, fSelectedRegion ? fSelectedRegion->FText : QString());
    WriteString(s, fSelectedRegion ? fSelectedRegion->fValue : QString());
    WriteMarker(s);
    WriteString(s, fSourceData.fScript);
    WriteString(s, fSourceData.fQueryLink);
    WriteString(s, fSourceData.fStatus);
    WriteString(s, fSourceData.fQuery);
    WriteInt(s, fSourceData.fTimeOut);
    WriteBool(s, fSourceData.fUseProxy);
    WriteString(s, proxy.Host);
    WriteString(s, proxy.Port);
    WriteString(s, proxy.User);
    WriteString(s, pass);
    WriteMarker(s);
    WriteInt(s, fRegions.GetCount());
    for (int i = 0; i < fRegions.GetCount(); ++i) {
        WriteString(s, fRegions.GetItem(i)->FText);
        WriteString(s, fRegions.GetItem(i)->fValue);
    }
    WriteMarker(s);
    return protectedPass;
}

std::unique_ptr<TEngineElementItem> TEngineElementItem::CreateNewEngineMashine(const QString &sectionName, TStreamEx &s)
{
    using namespace qx::typed;
    try {
        if (!ReadMarker(s))
            return nullptr;
        auto e = std::make_unique<TEngineElementItem>();
        e->fHost = ReadString(s);
        e->fLimitLookSites = ReadInt(s);
        e->fCountOfReturnConcurents = ReadInt(s);
        e->fGetConcurentsFrom = ReadRawByte(s);
        e->fUseOnlyHosts = ReadBool(s);
        const QString selectedName = ReadString(s);
        const QString selectedValue = ReadString(s);
        if (!ReadMarker(s))
            return nullptr;
        TEngineSourceData &d = e->fSourceData;
        d.fScript = ReadString(s);
        d.fQueryLink = ReadString(s);
        d.fStatus = ReadString(s);
        d.fQuery = ReadString(s);
        d.fTimeOut = ReadInt(s);
        d.fUseProxy = ReadBool(s);
        TEngineProxy proxy;
        proxy.Host = ReadString(s);
        proxy.Port = ReadString(s);
        proxy.User = ReadString(s);
        // Has to come before SetStoredProxyPass, which takes the current proxy and replaces just
        // its password; in the other order this call would blank the password just read.
        d.SetProxy(proxy);
        d.SetStoredProxyPass(ReadString(s));
        if (!ReadMarker(s))
            return nullptr;
        // The check below multiplies in 64 bits so that a huge count cannot wrap. With 20 bytes
        // left, a count of 3 needs 24 and is refused, while 2 needs 16 and passes.
        const int32_t count = ReadInt(s);
        // Each region takes at least its two length fields: a count past the data fails here, before
        // anything is allocated for it.
        if (count < 0 || int64_t(count) * 8 > s.Remaining())
            return nullptr;
        for (int32_t i = 0; i < count; ++i) {
            auto region = std::make_unique<TRegionEngineItem>();
            region->FText = ReadString(s);
            region->fValue = ReadString(s);
            if (region->FText.trimmed().isEmpty())
                return nullptr;
            // Nameless regions are refused above, so an empty stored selection matches nothing. Of
            // two identical regions the later one becomes the selection.
            if (region->FText == selectedName && region->fValue == selectedValue)
                e->fSelectedRegion = region.get();
            e->fRegions.Add(region.release());
        }
        if (!ReadMarker(s))
            return nullptr;
        e->fName = sectionName;
        return e;
    } catch (...) {
        // Whatever is thrown while reading ends like a failed marker: the caller gets no engine,
        // and the half-filled one is freed by its unique_ptr.
        return nullptr;
    }
}

bool TEngineElementItem::SaveEngine(const QString &fileName, QString *error) const
{
    const QString name = fName.trimmed();
    if (name.isEmpty())
        return true;
    try {
        std::unique_ptr<TbinObjFile> file = qx::OpenEnginesFile(fileName.isEmpty() ? fFileName : fileName);
        TStreamEx data;
        // Written without its password, the engine's proxy would lose it for good.
        if (!WriteDataToStream(data, false, error))
            return false;
        if (!file->WriteSection(name, data)) {
            if (error)
                *error = file->LastError();
            return false;
        }
        return true;
    } catch (const EStreamError &e) {
        if (error)
            *error = e.Message();
        return false;
    }
}

bool TEngineElementItem::DeleteEngine(QString *error) const
{
    // SaveEngine stores nothing under a blank name, so here such a name succeeds without opening a
    // file.
    return fName.trimmed().isEmpty() || qx::DeleteEngines({fName}, fFileName, error);
}
