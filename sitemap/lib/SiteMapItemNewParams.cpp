/*
 * Moves a project's scan parameters between their fields and an ini section, through one key table
 * shared by loading and saving. forEachKey hands each key name and field to a Reader or Writer,
 * whose overloads choose the ini call by the field's type. The ini object is the caller's: its
 * locking and the writing to disk happen outside this code.
 */
#include "SiteMapItemNewParams.h"

#include "sitemap_lib.h"

#include "foundation/ini/IniFile.h"

#include <QDate>

// The date is taken as the object is made; LoadParams later replaces it when the section has the
// key.
TSiteMapItemNewParams::TSiteMapItemNewParams()
    : DateLostUpdate(QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")))
{
}

namespace {

// `p` is deduced, so the same table binds to const fields for saving and to writable ones for
// loading. A new parameter needs one line here; a renamed key no longer finds the values already
// stored.
template <class Fn>
void forEachKey(Fn &&fn, auto &p)
{
    fn("DateLostUpdate", p.DateLostUpdate);
    fn("ChangeFreq", p.ChangeFreq);
    fn("Priority", p.Priority);
    fn("AutoDownPriorityOnSubPathOn", p.AutoDownPriorityOnSubPathOn);
    fn("UseDateLostUpdate", p.UseDateLostUpdate);
    fn("UseOnlyWorkLinks", p.UseOnlyWorkLinks);
    fn("UseReshotka", p.UseReshotka);
    fn("UseMetaRobots", p.UseMetaRobots);
    fn("UseFileRobots", p.UseFileRobots);
    fn("ScanSubDomains", p.ScanSubDomains);
    fn("CheckOutSiteLinks", p.CheckOutSiteLinks);
    fn("AutoDownPriorityOnSubPath", p.AutoDownPriorityOnSubPath);
    fn("UseRelParamOnLink", p.UseRelParamOnLink);
    fn("CheckForTagNoIndex", p.CheckForTagNoIndex);
    fn("CheckPicsAccess", p.CheckPicsAccess);
    fn("SubLinksAsOutSideLinks", p.SubLinksAsOutSideLinks);
    fn("IntChangeFreq", p.IntChangeFreq);
    fn("IntPriority", p.IntPriority);
    fn("WriteToDataBaseEvery", p.WriteToDataBaseEvery);
    fn("ThreadsPriority", p.ThreadsPriority);
}

// The field's present value goes in as the default, so a missing key leaves it as it was.
struct Reader {
    const TMemIniFile &ini;
    const QString &section;
    void operator()(const char *key, QString &v) const { v = ini.ReadString(section, key, v); }
    void operator()(const char *key, bool &v) const { v = ini.ReadBool(section, key, v); }
    void operator()(const char *key, int &v) const { v = ini.ReadInteger(section, key, v); }
};

struct Writer {
    TMemIniFile &ini;
    const QString &section;
    void operator()(const char *key, const QString &v) const { ini.WriteString(section, key, v); }
    void operator()(const char *key, bool v) const { ini.WriteBool(section, key, v); }
    void operator()(const char *key, int v) const { ini.WriteInteger(section, key, v); }
};

} // namespace

void TSiteMapItemNewParams::LoadParams(const TMemIniFile &ini, const QString &section)
{
    forEachKey(Reader{ini, section}, *this);
}

void TSiteMapItemNewParams::SaveParams(TMemIniFile &ini, const QString &section) const
{
    forEachKey(Writer{ini, section}, *this);
}

// Reads the thread priority alone, under the same key as in the table; the two spellings must stay
// equal.
void TSiteMapItemNewParams::LoadPriority(const TMemIniFile &ini, const QString &section)
{
    ThreadsPriority = ini.ReadInteger(section, "ThreadsPriority", ThreadsPriority);
}

void TSiteMapItemNewParams::SavePriority(TMemIniFile &ini, const QString &section) const
{
    ini.WriteInteger(section, "ThreadsPriority", ThreadsPriority);
}

// Text and index are stored under separate keys, so both change here, as in the defaults "weekly"
// with 4 and "0.6" with 6. Another kind changes nothing.
void TSiteMapItemNewParams::SetFChangeFreq(int kind, const QString &text)
{
    if (kind == 0) {
        ChangeFreq = text;
        IntChangeFreq = GetIndexChangeFreq(text);
    } else if (kind == 1) {
        Priority = text;
        IntPriority = GetIndexPriority(text);
    }
}

void TSiteMapItemNewParams::SetFIntChangeFreq(int kind, int index)
{
    if (kind == 0) {
        IntChangeFreq = index;
        ChangeFreq = GetChangeFreqByIndex(index);
    } else if (kind == 1) {
        IntPriority = index;
        Priority = GetPriorityByIndex(index);
    }
}
