#pragma once
// The file names of one language's dictionary set: folder + base name + "." + language id + ".bin".
#include <QString>

class TMorphy_FilesBundle {
public:
    // `folder` ends with '/'; `langCode` is "rus", "eng", "ger" or a language id.
    TMorphy_FilesBundle(const QString &folder, const QString &langCode);

    QString getCommonAutomatFile() const { return fileName("common_aut"); }
    QString getPredictAutomatFile() const { return fileName("predict_aut"); }
    QString getGramInfoFile() const { return fileName("morph_data"); }
    QString getGramInfoHeaderCacheFile() const { return fileName("morph_data_header_cache"); }
    QString getGramTabFileWithTextIds() const { return fileName("gramtab_txt_"); }
    QString GetGrammListFileName() const { return fileName("gram_list"); }

    QString getLang() const { return m_lang; }
    void setLang(const QString &code) { m_lang = code.toLower(); }
    QString getFolder() const { return m_folder; }

    // "rus" -> "ru_ru", "eng" -> "en_en", "ger" -> "de_de"; any other code as given.
    static QString LanguageIdOf(const QString &code);

private:
    QString fileName(const char *base) const;

    QString m_folder;
    QString m_lang;
};
