/*
 * Gives Qt's own texts in Russian by installing translators on the application object, and takes
 * them off again for other languages. Qt's catalogue covers the standard texts and a small
 * built-in table the editor menu. One process-wide list owns the translators, and each
 * installation starts by emptying it, so repeated calls do not stack.
 */
#include "QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>
#include <QtDebug>
#include <memory>

namespace qx {

namespace {

// The QScintilla editors' context menu: the library ships no Russian catalogue of its own.
class EditorMenuTranslator : public QTranslator {
public:
    using QTranslator::QTranslator;
    // The base class would answer true, as no catalogue is loaded here, and installTranslator
    // returns false for an empty translator.
    bool isEmpty() const override { return false; }
    // A null string tells Qt to ask the next translator, so "&Copy" from another context can still
    // come from the catalogue.
    QString translate(const char *context, const char *sourceText, const char *, int) const override
    {
        if (qstrcmp(context, "QsciScintilla") != 0)
            return QString();
        static const struct {
            const char *en;
            const char16_t *ru;
        } kTexts[] = {{"&Undo", u"&Отменить"},       {"&Redo", u"&Повторить"},   {"Cu&t", u"&Вырезать"},
                      {"&Copy", u"&Копировать"},     {"&Paste", u"Вст&авить"},   {"Delete", u"Удалить"},
                      {"Select All", u"Выделить всё"}};
        for (const auto &t : kTexts)
            if (qstrcmp(sourceText, t.en) == 0)
                return QString::fromUtf16(t.ru);
        return QString();
    }
};

struct Installed {
    std::vector<std::unique_ptr<QTranslator>> translators;
};

Installed &installed()
{
    // Kept to the end of the process: the application may outlive any owner of ours.
    static Installed *all = new Installed;
    return *all;
}

} // namespace

QString QtTranslationsFolder()
{
    return QLibraryInfo::path(QLibraryInfo::TranslationsPath);
}

void RemoveQtTranslations()
{
    // Qt holds only raw pointers, so they are withdrawn before clear() destroys the translators.
    for (const auto &t : installed().translators)
        QCoreApplication::removeTranslator(t.get());
    installed().translators.clear();
}

bool InstallQtTranslations(int32_t language)
{
    RemoveQtTranslations();
    if (!QCoreApplication::instance() || language != 0)
        return true;
    bool complete = true;
    for (const char *catalogue : {"qtbase"}) {
        auto translator = std::make_unique<QTranslator>();
        if (!translator->load(QString::fromLatin1(catalogue) + QStringLiteral("_ru"), QtTranslationsFolder())) {
            qWarning() << "Qt's Russian texts not found:" << catalogue << "in" << QtTranslationsFolder();
            // The loop goes on, so the editor menu is still translated although the result is
            // false.
            complete = false;
            continue;
        }
        QCoreApplication::installTranslator(translator.get());
        installed().translators.push_back(std::move(translator));
    }
    auto editor = std::make_unique<EditorMenuTranslator>();
    QCoreApplication::installTranslator(editor.get());
    installed().translators.push_back(std::move(editor));
    return complete;
}

} // namespace qx
