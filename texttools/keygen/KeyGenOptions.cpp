/*
 * Loads, saves and checks the keyword generator's options and script, and turns them into the
 * settings of a run. The options live in one INI section plus a separate template text, the script
 * in a binary file framed by markers. Numbers stay as text while they are edited: CheckKeyGenStart
 * tests them against their ranges, and MakeKeyGenSettings converts them afterwards. That check
 * should come first, because the conversion turns unreadable text into 0 without complaint.
 */
#include "KeyGenOptions.h"

#include "foundation/core/AtomicFile.h"
#include "foundation/core/DataFolder.h"
#include "foundation/core/DelphiNumbers.h"
#include "foundation/formats/Streams.h"
#include "foundation/formats/TypedValues.h"
#include "foundation/idn/DomainConverter.h"
#include "foundation/ini/IniFile.h"
#include "web/links/ParseUrl.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace qx {

namespace {

const QString kSection = QStringLiteral("PKeyGenservSection");

// A number its field takes, written as a plain number; any other text leaves the key as it was.
void writeNumber(TMemIniFile &ini, const QString &key, const QString &text, WholeRange range)
{
    int32_t value = 0;
    if (FitWhole(text, range, &value) == WholeFit::Fits)
        ini.WriteString(kSection, key, QString::number(value));
}

} // namespace

QString KeyGenTemplateFile() { return DataPath(QStringLiteral("projects/list/comperewordslist_data.inc")); }
QString KeyGenHistoryFile() { return DataPath(QStringLiteral("projects/list/gtkeygenlist.inc")); }
QString KeyGenScriptFile() { return DataPath(QStringLiteral("projects/_keygen_script.bin")); }
QString KeyGenScriptTemplateFile() { return DataPath(QStringLiteral("projects/_keygen_script.tmp")); }

KeyGenOptions LoadKeyGenOptions(const QString &iniFile, const QString &templateFile)
{
    KeyGenOptions o;
    const TMemIniFile ini(iniFile);
    o.remember = ini.ReadBool(kSection, QStringLiteral("dorememberopt"), true);
    // With remembering off, the other options keep the defaults of KeyGenOptions and the rest of
    // the section is not read.
    if (!o.remember)
        return o;
    o.ignoreStopWords = ini.ReadBool(kSection, QStringLiteral("ignorestopwords"), true);
    o.deleteLineBreaks = ini.ReadBool(kSection, QStringLiteral("deletebreaklines"), true);
    o.checkForBody = ini.ReadBool(kSection, QStringLiteral("checkforbodyexists"), true);
    o.deleteHtmlTags = ini.ReadBool(kSection, QStringLiteral("removehtmltags"), true);
    o.maxWords = ini.ReadString(kSection, QStringLiteral("maxgenofwords"), QStringLiteral("18"));
    // Blanks are stored as "[s]", so the default ",[s]" becomes a comma and a blank.
    // SaveKeyGenOptions does the reverse.
    o.phraseBreak = ini.ReadString(kSection, QStringLiteral("phrazebreakestr"), QStringLiteral(",[s]"))
                        .replace(QStringLiteral("[s]"), QStringLiteral(" "));
    o.minChars = ini.ReadString(kSection, QStringLiteral("mincharactersinword"), QStringLiteral("4"));
    o.useTemplate = ini.ReadBool(kSection, QStringLiteral("usecomperewordsin"), false);
    o.ignoreTags = ini.ReadBool(kSection, QStringLiteral("ignorewordsfromseltags"), true);
    o.ignoredTags = ini.ReadString(kSection, QStringLiteral("ignoretagslistidents"), QStringLiteral("noindex"));
    // The template is read just when its use is switched on; if the file is absent or unreadable,
    // templateWords keeps its default.
    if (o.useTemplate && QFile::exists(templateFile)) {
        QString text;
        if (ReadTextFile(templateFile, text))
            o.templateWords = text;
    }
    return o;
}

bool SaveKeyGenOptions(const KeyGenOptions &o, const QString &iniFile, const QString &templateFile, QString *error)
{
    TMemIniFile ini(iniFile);
    // Stops before anything is written, so that an INI file that could not be read is not replaced
    // by one holding these keys alone.
    if (!ini.LoadError().isEmpty()) {
        if (error)
            *error = ini.LoadError();
        return false;
    }
    ini.WriteBool(kSection, QStringLiteral("dorememberopt"), o.remember);
    // With remembering off, just the flag is written; the keys saved earlier stay in the file.
    if (o.remember) {
        static const QRegularExpression space(QStringLiteral("\\s"));
        ini.WriteBool(kSection, QStringLiteral("ignorestopwords"), o.ignoreStopWords);
        ini.WriteBool(kSection, QStringLiteral("deletebreaklines"), o.deleteLineBreaks);
        ini.WriteBool(kSection, QStringLiteral("checkforbodyexists"), o.checkForBody);
        ini.WriteBool(kSection, QStringLiteral("removehtmltags"), o.deleteHtmlTags);
        writeNumber(ini, QStringLiteral("maxgenofwords"), o.maxWords, kKeyGenMaxWords);
        QString breaks = o.phraseBreak;
        // Any white space becomes "[s]", so a tab or line break comes back as a plain blank after
        // the next load.
        ini.WriteString(kSection, QStringLiteral("phrazebreakestr"), breaks.replace(space, QStringLiteral("[s]")));
        writeNumber(ini, QStringLiteral("mincharactersinword"), o.minChars, kKeyGenMinChars);
        ini.WriteBool(kSection, QStringLiteral("usecomperewordsin"), o.useTemplate);
        ini.WriteBool(kSection, QStringLiteral("ignorewordsfromseltags"), o.ignoreTags);
        QString tags = o.ignoredTags;
        // White space inside the list goes too: "noindex, b" is stored as "noindex,b". The copy is
        // needed because remove changes the string it is called on.
        ini.WriteString(kSection, QStringLiteral("ignoretagslistidents"), tags.remove(space));
    }
    // The INI file is written before the template, so a false result from the template step leaves
    // the new options already saved.
    if (!ini.UpdateFile(error))
        return false;
    if (!o.remember)
        return true;
    (void)QDir().mkpath(QFileInfo(templateFile).absolutePath());
    return SaveTextAtomic(templateFile, o.templateWords, error);
}

KeyGenScript LoadKeyGenScript(const QString &file, const QString &templateFile)
{
    KeyGenScript script;
    // The template seeds the script on first use; a script file that exists is never overwritten
    // here.
    if (!QFile::exists(file) && QFile::exists(templateFile))
        (void)CopyFileAtomic(templateFile, file); // a failed copy leaves no script
    TMemoryStream data;
    if (!QFile::exists(file) || !data.LoadFromFile(file))
        return script;
    data.SetPosition(0);
    if (!typed::ReadMarker(data))
        return script;
    // Each value must be there whole: a file cut inside the source holds no script.
    if (data.Remaining() < 4)
        return script;
    const int64_t before = data.Remaining();
    const QString source = typed::ReadString(data);
    // The string must have used at least four bytes and left at least four for the flag. With 20
    // bytes before and 2 after, the script comes back empty rather than half read.
    if (data.Remaining() < 4 || before - data.Remaining() < 4)
        return script;
    script.source = source;
    script.installed = typed::ReadBool(data);
    return script;
}

// The order of marker, source and flag must match what LoadKeyGenScript reads. The closing marker
// is written but not read there.
bool SaveKeyGenScript(const KeyGenScript &script, const QString &file, QString *error)
{
    TMemoryStream data;
    typed::WriteMarker(data);
    typed::WriteString(data, script.source);
    typed::WriteBool(data, script.installed);
    typed::WriteMarker(data);
    (void)QDir().mkpath(QFileInfo(file).absolutePath());
    return data.SaveToFile(file, error);
}

// Lower-cases the whole address, path and query included, then decodes it and puts the parsed
// protocol in front if the text does not begin with it. Empty and localhost addresses come back
// without a protocol added.
QString NormaliseKeyGenAddress(const QString &text)
{
    QString address = DomainConverter().DecodeURL(text.toLower()).trimmed();
    if (address.isEmpty())
        return address;
    const TUrlParts parts = ParseURL(address);
    if (parts.Host == QLatin1String("localhost"))
        return address;
    if (!address.startsWith(parts.Protocol))
        address = parts.Protocol + QStringLiteral("://") + address;
    return address;
}

bool KeyGenAddressUsable(const QString &address)
{
    const QString text = address.trimmed().toLower();
    if (text.isEmpty())
        return false;
    QString rest = text;
    const qsizetype scheme = rest.indexOf(QStringLiteral("://"));
    if (scheme >= 0)
        rest = rest.mid(scheme + 3);
    if (rest.isEmpty() || rest.startsWith(u'/') || rest.startsWith(u'?') || rest.startsWith(u':'))
        return false;
    return ParseURL(text).Host != QLatin1String("localhost");
}

// Reports the first obstacle found, in the order text, numbers, script, loading, so the user is
// told of one problem at a time.
KeyGenCheck CheckKeyGenStart(const QString &sourceText, const KeyGenOptions &o, bool scriptInstalled, bool loading)
{
    if (sourceText.trimmed().isEmpty())
        return {KeyGenRefusal::NoText, 0};
    // The numbers 1, 3 and 5 tell the caller which field is wrong, and the range goes back with
    // them. The texts are references into o, which outlives the table.
    const struct {
        int field;
        const QString &text;
        WholeRange range;
    } numbers[] = {{1, o.maxWords, kKeyGenMaxWords}, {3, o.minChars, kKeyGenMinChars}, {5, o.percent, kKeyGenPercent}};
    for (const auto &n : numbers)
        if (FitWhole(n.text, n.range) != WholeFit::Fits)
            return {KeyGenRefusal::BadNumber, n.field, n.range};
    if (!scriptInstalled)
        return {KeyGenRefusal::NoScript, 0};
    if (loading)
        return {KeyGenRefusal::Loading, 0};
    return {};
}

// The source, template words and tag names are lower-cased so that they compare alike; the script
// and the phrase breaks keep their case.
KeyGenSettings MakeKeyGenSettings(const QString &sourceText, const KeyGenOptions &o, const QString &script)
{
    KeyGenSettings k;
    k.Script = script;
    k.ContentSourceString = sourceText.toLower();
    k.kIgnoreStopWords = o.ignoreStopWords;
    k.kDeleteLinesBreak = o.deleteLineBreaks;
    k.kCheckForBodyExists = o.checkForBody;
    k.kDeleteHtmlTags = o.deleteHtmlTags;
    k.kUseShablonData = o.useTemplate;
    k.kIgnoreTagNames = o.ignoreTags;
    k.kMaxKeyWordsGen = StrToIntDef(o.maxWords, 0);
    k.kPrazeBreaks = o.phraseBreak;
    // Filled from minChars, the lower limit, in spite of the field's name.
    k.kMaxCharactersInWord = StrToIntDef(o.minChars, 0);
    k.kShablonsText = o.templateWords.toLower();
    k.kIgnoreTagsText = o.ignoredTags.toLower();
    // percent is not among the keys that LoadKeyGenOptions reads, so it holds its default unless
    // the caller sets it.
    k.kPersentCompereGet = StrToIntDef(o.percent, 0);
    return k;
}

} // namespace qx
