#pragma once
// Helpers of the editor aids' window tests: a Pascal editor, typed keys and the text per line.
#include "foundation/testsupport/QStringPrinter.h"
#include <Qsci/qscilexerpascal.h>
#include <Qsci/qsciscintilla.h>
#include <QApplication>
#include <QKeyEvent>
#include <memory>


namespace qx::test {

inline std::unique_ptr<QsciScintilla> PascalEditor(const QString &text = QString())
{
    auto e = std::make_unique<QsciScintilla>();
    e->setLexer(new QsciLexerPascal(e.get()));
    e->setEolMode(QsciScintilla::EolUnix);
    e->setAutoIndent(true);
    e->resize(600, 400);
    e->setText(text);
    e->show();
    return e;
}

// A key typed as the user types it: press (the editor inserts the text) and release.
inline void Type(QWidget *w, int key, const QString &text = QString(), Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QKeyEvent press(QEvent::KeyPress, key, mods, text);
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, key, mods, text);
    QApplication::sendEvent(w, &release);
}

inline void TypeText(QWidget *w, const QString &text)
{
    for (QChar c : text) {
        const int key = c == QLatin1Char(' ') ? int(Qt::Key_Space) : c.isLetter() ? int(Qt::Key_A) + (c.toUpper().unicode() - 'A') : int(c.unicode());
        Type(w, key, QString(c));
    }
}

} // namespace qx::test
