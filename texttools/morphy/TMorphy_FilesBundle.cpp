/*
 * Builds the dictionary paths from a folder and a language id, which the constructor maps from the
 * short code.
 */
#include "TMorphy_FilesBundle.h"

TMorphy_FilesBundle::TMorphy_FilesBundle(const QString &folder, const QString &langCode)
    : m_folder(folder), m_lang(LanguageIdOf(langCode))
{
    // An empty folder stays empty, as a slash would point at the root directory.
    if (!m_folder.isEmpty() && !m_folder.endsWith(u'/'))
        m_folder += u'/';
}

QString TMorphy_FilesBundle::LanguageIdOf(const QString &code)
{
    if (code == u"rus")
        return QStringLiteral("ru_ru");
    if (code == u"eng")
        return QStringLiteral("en_en");
    if (code == u"ger")
        return QStringLiteral("de_de");
    return code;
}

QString TMorphy_FilesBundle::fileName(const char *base) const
{
    return m_folder + QLatin1String(base) + u'.' + m_lang + QStringLiteral(".bin");
}
