#pragma once
// TRegExtClass: the four PHP-named operations every part of the program (and users' scripts) uses
// for regular expressions, over one engine object (TRegExpr, with the Windows engine's defaults).
// One object serves one thread at a time; each worker creates its own.
#include "RegExpr.h"
#include "foundation/core/TObject.h"

#include <QString>
#include <QStringList>

class TObjStringList;

// A dynamic array of texts.
using TMatchList = QStringList;

class TRegExtClass : public TObject {
    QX_OBJECT(TRegExtClass, TObject)
public:
    TRegExtClass() = default;
    ~TRegExtClass() override = default;
    TRegExtClass(const TRegExtClass &) = delete;
    TRegExtClass &operator=(const TRegExtClass &) = delete;

    // `input` with every match of `exp` replaced by `replaced`, taken literally ("$1" stays "$1").
    // Note the order: subject, replacement, pattern.
    QString Replace(const QString &input, const QString &replaced, const QString &exp);
    // The first match of `ext` in `sourcestr`: true and `match` = the whole match, else false and
    // `match` empty.
    bool preg_match(const QString &ext, const QString &sourcestr, QString &match);
    // The FIRST match only, with its groups: match = whole match, group 1, ... group n, then one empty
    // entry. count > 0 takes at most count entries (before the empty one). No match: one empty entry
    // and false.
    bool preg_match_all(const QString &ext, const QString &sourcestr, TMatchList &match, int32_t count);
    // Clears List, then fills it with the pieces of `source` between the matches of `ext`.
    void Split(const QString &ext, const QString &source, QStringList &List);
    void Split(const QString &ext, const QString &source, TObjStringList &List);

    // Why the last operation found nothing although it may have (match or depth limit), else empty.
    QString LastError() const { return m_engine.LastError(); }

    // The engine itself, for callers that step through matches (Exec, ExecNext, Match, Substitute).
    TRegExpr &RegExpr() { return m_engine; }

private:
    TRegExpr m_engine;
};
