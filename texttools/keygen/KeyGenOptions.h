#pragma once
// The keyword generator's options and files: the generation options of the window's parameters tab
// (dataparam.ini section [PKeyGenservSection], the template words file), the installed keyword script
// (projects/_keygen_script.bin), the address normalisation and the checks before a run.
#include "foundation/core/WholeRange.h"
#include "script/host/ScriptRunRecords.h"

#include <QString>
#include <QStringList>

namespace qx {

// The controls of the parameters tab, with their design defaults.
struct KeyGenOptions {
    bool ignoreStopWords = true;  // CheckBox1
    bool deleteLineBreaks = true; // CheckBox3
    bool checkForBody = true;     // CheckBox4
    bool deleteHtmlTags = true;   // CheckBox2
    QString maxWords = QStringLiteral("18");  // Edit1
    QString phraseBreak = QStringLiteral(", "); // Edit2
    QString minChars = QStringLiteral("3");   // Edit3
    bool useTemplate = false;     // CheckBox5
    QString templateWords;        // Memo1
    QString percent = QStringLiteral("60");   // Edit5 (never stored)
    bool ignoreTags = true;       // CheckBox6
    QString ignoredTags = QStringLiteral("noindex,title"); // Edit4
    bool remember = true;         // CheckBox7
};

// projects/list/comperewordslist_data.inc and gtkeygenlist.inc, projects/_keygen_script.bin and .tmp.
QString KeyGenTemplateFile();
QString KeyGenHistoryFile();
QString KeyGenScriptFile();
QString KeyGenScriptTemplateFile();

// The options as a new window shows them: the design defaults, overridden by the remembered ones of
// `iniFile` when remembering is on there.
KeyGenOptions LoadKeyGenOptions(const QString &iniFile, const QString &templateFile = KeyGenTemplateFile());
// Writes the options (only the flag when remembering is off) and, when remembered, the template words.
// A number that its field does not take leaves its key as it was.
[[nodiscard]] bool SaveKeyGenOptions(const KeyGenOptions &options, const QString &iniFile,
                                     const QString &templateFile = KeyGenTemplateFile(), QString *error = nullptr);

struct KeyGenScript {
    QString source;
    bool installed = false;
};
// The installed script; when `file` is missing and `templateFile` exists, the template is copied first.
// A damaged file gives what could be read (no script when the source is cut short).
KeyGenScript LoadKeyGenScript(const QString &file = KeyGenScriptFile(),
                              const QString &templateFile = KeyGenScriptTemplateFile());
[[nodiscard]] bool SaveKeyGenScript(const KeyGenScript &script, const QString &file = KeyGenScriptFile(),
                                    QString *error = nullptr);

// The address box's text after leaving it: lower case, the host readable, trimmed, the scheme put in
// front when missing (not for an empty text or the host "localhost").
QString NormaliseKeyGenAddress(const QString &text);
// Whether the loader may fetch `address` (a host that is not "localhost").
bool KeyGenAddressUsable(const QString &address);

// The values the number fields take: at least one word and at most 999 (three digits); a minimum word
// length and a per cent of up to two digits.
inline constexpr WholeRange kKeyGenMaxWords{1, 999};  // Edit1
inline constexpr WholeRange kKeyGenMinChars{0, 99};   // Edit3
inline constexpr WholeRange kKeyGenPercent{0, 99};    // Edit5

// What stops a run, in the order the checks are made.
enum class KeyGenRefusal { None, NoText, BadNumber, NoScript, Loading };
struct KeyGenCheck {
    KeyGenRefusal refusal = KeyGenRefusal::None;
    int field = 0;     // BadNumber: 1, 3 or 5 (Edit1, Edit3, Edit5)
    WholeRange range;  // BadNumber: the values that field takes
};
KeyGenCheck CheckKeyGenStart(const QString &sourceText, const KeyGenOptions &options, bool scriptInstalled,
                             bool loading);

// The script's inputs for a run (the integers by plain conversion).
KeyGenSettings MakeKeyGenSettings(const QString &sourceText, const KeyGenOptions &options, const QString &script);

} // namespace qx
