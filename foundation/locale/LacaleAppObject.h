#pragma once
// The program's one localization object. The interface is built in Russian; for English the texts of
// the language file are laid over it: each window's section (named after the window's objectName)
// when the window is created, and the program-wide strings ([Const_List]) once at start-up.
//
//   projects/list/language.index.bin   [Type] L = 0 Russian, 1 English (the language selection file)
//   projects/list/language.en.bin      the English language file (ini text)
//
// Values in the language file undo the escapes "[/n]" / "[/ n]" (a line break, CR LF) and
// "[/s]" / "[/ s]" (a blank). In a window's section the value "-1" keeps the built-in text.
//
// Start-up creates it (after the first-start language window when the selection file is missing)
// and installs it with SetLacaleAppObject; windows then call LoadFormLanguage (foundation/ui/locale
// gives the widget form: LoadFormLanguage(QWidget*)). The language in force never changes during a
// run; SetLanguage only records the choice for the next start.
#include "foundation/ini/IniFile.h"
#include "foundation/core/TObject.h"

#include <QList>
#include <QPair>
#include <QString>
#include <functional>
#include <memory>

class QObject;

class TLacaleAppObject : public TObject {
    QX_OBJECT(TLacaleAppObject, TObject)
public:
    enum : int32_t { Russian = 0, English = 1 };
    // Values longer than this (characters) in a language file are ignored as damaged.
    static constexpr qsizetype kMaxTextLength = 64 * 1024;

    // `projectsFolder` is the projects/ folder with its trailing '/'; empty means the data folder's.
    explicit TLacaleAppObject(const QString &projectsFolder = QString());
    ~TLacaleAppObject() override;

    int32_t Language() const { return m_language; }
    const QString &ProjectsFolder() const { return m_projectsFolder; }
    // The loaded language file; null for Russian or when it is missing or unreadable.
    const TMemIniFile *LanguageFile() const { return m_languageFile.get(); }

    // Loads the language file of the language in force (nothing for Russian).
    void InitLanguageFile();
    // For English the path of the language file; otherwise empty.
    QString GetLangFile() const;

    QString GetLangStr() const;            // "rus" / "en"
    QString GetLangShortStr() const;       // "RU" / "EN"
    QString GetLanguagePriffex() const;    // "" / "_en"
    QString GetPhpMorptyIdentify() const;  // "rus" / "eng"
    QString GetMorphyName() const;         // "ru_ru" / "en_en"
    // The pattern with its "%s" filled: "mUlList%s.ini" gives mUlList.ini or mUlList_en.ini.
    QString GetLangNameEx(const QString &pattern) const;
    // ... filled with "RU" / "EN".
    QString GetLangShortNameEx(const QString &pattern) const;
    // ... filled with "ru_ru" / "en_en".
    QString GetLangNameMorphyEx(const QString &pattern) const;

    // This run speaks `language` whatever the selection file says (a console driver's --lang): its
    // language file is loaded, nothing is recorded.
    void UseLanguage(int32_t language);
    // Records the language for the next start. False when the selection file could not be saved.
    [[nodiscard]] bool SetLanguage(int32_t language);

    // The texts of a window's section in file order: keys trimmed, unescaped values; empty keys,
    // "-1" values and oversized values left out. Empty for Russian, without a language file, or
    // without a section of that name.
    QList<QPair<QString, QString>> FormTexts(const QString &formName) const;

    // The section of a window: its objectName, or, for a window named after its class ("TOptForm"),
    // the component name without the "T" ("OptForm"). Empty when the file has neither.
    QString FormSectionName(const QString &objectName) const;

    // Applies the window's section: `setter` gets every (key, value) of
    // FormTexts(FormSectionName(window's objectName)) in order; an exception from it ends the pass, keys applied before stay applied.
    using TPropertySetter = std::function<void(QObject *window, const QString &key, const QString &value)>;
    void LoadFormLanguage(QObject *window, const TPropertySetter &setter) const;

    // Replaces the program-wide strings from [Const_List] (English only; once at start-up).
    void SetConstantValues() const;

    // Called by SetConstantValues before the strings are replaced, for English: subsystems whose
    // built-in data depend on the interface language (the position monitor's query templates)
    // switch it here; an exception ends the pass. Returns an id for RemoveConstantsHook.
    static int AddConstantsHook(std::function<void(int32_t language)> hook);
    static void RemoveConstantsHook(int id);

    static QString CorrectStringForRead(const QString &text);
    // projects/list/language.index.bin under `projectsFolder`.
    static QString SelectionFilePath(const QString &projectsFolder);
    // Writes [Type] L to the selection file (the first-start window's choice).
    [[nodiscard]] static bool SaveLanguageSelection(const QString &projectsFolder, int32_t language);

private:
    int32_t m_language = Russian;
    std::unique_ptr<TIniFile> m_selectionFile;
    std::unique_ptr<TMemIniFile> m_languageFile;
    QString m_projectsFolder;
};

// The program's one instance (null before start-up created it and after shutdown).
TLacaleAppObject *LacaleAppObject();
// Installs (or, with null, removes) the one instance; the caller keeps ownership. Qt's own texts
// follow its language (QtTranslations.h).
void SetLacaleAppObject(TLacaleAppObject *object);
