/*
 * Turns script text into tokens and applies the preprocessor directives among them. A token stream
 * keeps a stack of frames, one lexer with its open conditional blocks per source text, and reads
 * from the top frame. The lexer hands a directive over as a "{$" symbol with its body apart; the
 * stream acts on it and reads on, so the parser does not see it. Text in an inactive block is
 * still tokenized, leniently, and then dropped. The first text must be pushed before a token is
 * asked for, because the stack starts empty.
 */
#include "Lexer_p.h"
#include "Nodes_p.h"
#include <QHash>
#include <cmath>

namespace pscript {

namespace {
// Keys are upper case, so callers must fold a word before the lookup. KW::Out has no entry here:
// OUT comes back as a plain identifier.
const QHash<QString, KW> &keywords()
{
    static const QHash<QString, KW> k = {
        {"AND", KW::And}, {"ARRAY", KW::Array}, {"AS", KW::As}, {"BEGIN", KW::Begin}, {"CASE", KW::Case},
        {"CLASS", KW::Class}, {"CONST", KW::Const}, {"CONSTRUCTOR", KW::Constructor},
        {"DESTRUCTOR", KW::Destructor}, {"DIV", KW::Div}, {"DO", KW::Do}, {"DOWNTO", KW::Downto},
        {"ELSE", KW::Else}, {"END", KW::End}, {"EXCEPT", KW::Except}, {"FINALIZATION", KW::Finalization},
        {"FINALLY", KW::Finally}, {"FOR", KW::For}, {"FUNCTION", KW::Function}, {"GOTO", KW::Goto},
        {"IF", KW::If}, {"IMPLEMENTATION", KW::Implementation}, {"IN", KW::In}, {"INHERITED", KW::Inherited},
        {"INITIALIZATION", KW::Initialization}, {"INTERFACE", KW::Interface}, {"IS", KW::Is},
        {"LABEL", KW::Label}, {"MOD", KW::Mod}, {"NIL", KW::Nil}, {"NOT", KW::Not}, {"OBJECT", KW::Object},
        {"OF", KW::Of}, {"OR", KW::Or}, {"PACKED", KW::Packed}, {"PROCEDURE", KW::Procedure},
        {"PROGRAM", KW::Program}, {"PROPERTY", KW::Property}, {"RAISE", KW::Raise}, {"RECORD", KW::Record},
        {"REPEAT", KW::Repeat}, {"SET", KW::Set}, {"SHL", KW::Shl}, {"SHR", KW::Shr}, {"STRING", KW::String},
        {"THEN", KW::Then}, {"TO", KW::To}, {"TRY", KW::Try}, {"TYPE", KW::Type}, {"UNIT", KW::Unit},
        {"UNTIL", KW::Until}, {"USES", KW::Uses}, {"VAR", KW::Var}, {"WHILE", KW::While}, {"WITH", KW::With},
        {"XOR", KW::Xor},
    };
    return k;
}
inline bool isIdStart(QChar c) { return c.isLetter() || c == u'_'; }
inline bool isIdChar(QChar c) { return c.isLetterOrNumber() || c == u'_'; }
inline bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }
// Answers -1 for anything but a hex digit, so callers use ">= 0" as the test for one.
inline int hexVal(QChar c)
{
    if (c >= u'0' && c <= u'9') return c.unicode() - '0';
    if (c >= u'a' && c <= u'f') return c.unicode() - 'a' + 10;
    if (c >= u'A' && c <= u'F') return c.unicode() - 'A' + 10;
    return -1;
}
} // namespace

KW keywordOf(const QString &upper) { return keywords().value(upper, KW::None); }

SrcPos Lexer::posAt(int off) const
{
    // Only used for positions at or after the current line start.
    SrcPos p;
    p.file = file_;
    p.row = row_;
    // Columns count from 1: with the line starting at offset 10, offset 14 is column 5.
    p.col = off - lineStart_ + 1;
    p.off = off;
    return p;
}

void Lexer::fail(const QString &text, int off) const { throw CompileError{text, posAt(off)}; }

// Moves ahead over text that may hold line breaks, keeping row and line start in step. Tokens that
// stay on one line move p_ directly instead.
void Lexer::advanceTo(int off)
{
    for (; p_ < off; ++p_) {
        if (s_[p_] == u'\n') { ++row_; lineStart_ = p_ + 1; }
    }
}

// Stops at the first character of a token, at the end of the text or at a directive. For a
// directive p_ stays on its opening, and next() moves past it.
void Lexer::skipSpaceAndComments(QString &dirText, bool &isDir, int &dirStart)
{
    const int n = s_.size();
    isDir = false;
    while (p_ < n) {
        QChar c = s_[p_];
        if (c == u'\n') { ++p_; ++row_; lineStart_ = p_; continue; }
        if (c.isSpace() || c == QChar(0xFEFF)) { ++p_; continue; }
        if (c == u'/' && p_ + 1 < n && s_[p_ + 1] == u'/') {
            while (p_ < n && s_[p_] != u'\n') ++p_;
            // The line break itself is left for the branch above, which counts the row.
            continue;
        }
        if (c == u'{' || (c == u'(' && p_ + 1 < n && s_[p_ + 1] == u'*')) {
            const bool brace = c == u'{';
            const int start = p_;
            // The search starts behind the whole opening, so the star in "(*)" cannot also close
            // the comment. Comments do not nest, and each form ends only with its own closer.
            const int bodyStart = p_ + (brace ? 1 : 2);
            int q = bodyStart;
            int close = -1;
            for (; q < n; ++q) {
                if (brace && s_[q] == u'}') { close = q; break; }
                if (!brace && s_[q] == u'*' && q + 1 < n && s_[q + 1] == u')') { close = q; break; }
            }
            if (close < 0) {
                // The rest of the text is swallowed; the stream then meets the end with the
                // skipped block still open and reports the missing {$ENDIF}.
                if (lenient) { advanceTo(n); return; }
                // p_ has not moved yet, so the row still belongs to the comment's opening, which
                // is where the error is reported.
                fail(QStringLiteral("Comment error"), start);
            }
            const bool directive = bodyStart < n && s_[bodyStart] == u'$';
            if (directive) {
                dirText = s_.mid(bodyStart + 1, close - bodyStart - 1);
                dirStart = start;
                isDir = true;
                // Position the token at the directive's start, then move past it.
                return;
            }
            advanceTo(close + (brace ? 1 : 2));
            continue;
        }
        break;
    }
}

Token Lexer::next(QString &dirText)
{
    Token t;
    bool isDir = false;
    int dirStart = 0;
    skipSpaceAndComments(dirText, isDir, dirStart);
    const int n = s_.size();
    if (isDir) {
        t.k = Tok::Sym;
        t.text = QStringLiteral("{$");
        // Must come before advanceTo(): a directive over several lines changes the row and line
        // start that posAt() uses.
        t.pos = posAt(dirStart);
        // move past the directive's closing brace
        int q = dirStart;
        const bool brace = s_[q] == u'{';
        q += brace ? 1 : 2;
        while (q < n && !(brace ? s_[q] == u'}' : (s_[q] == u'*' && q + 1 < n && s_[q + 1] == u')'))) ++q;
        advanceTo(qMin(n, q + (brace ? 1 : 2)));
        t.endOff = p_;
        return t;
    }
    t.pos = posAt(p_);
    if (p_ >= n) { t.k = Tok::Eof; t.endOff = p_; return t; }
    const int start = p_;
    QChar c = s_[p_];

    if (isIdStart(c)) {
        while (p_ < n && isIdChar(s_[p_])) ++p_;
        // Reserved words are Tok::Ident too and differ only in kw; the text keeps the spelling of
        // the source.
        t.k = Tok::Ident;
        t.text = s_.mid(start, p_ - start);
        t.kw = keywordOf(t.text.toUpper());
    } else if (isDigit(c) || (c == u'$' && p_ + 1 < n && hexVal(s_[p_ + 1]) >= 0)) {
        if (c == u'$') {
            ++p_;
            uint64_t v = 0;
            while (p_ < n && hexVal(s_[p_]) >= 0) {
                // If any of the top four bits is taken, the next shift pushes it out.
                // $FFFFFFFFFFFFFFFF still fits its 16 digits and becomes -1; one more digit sets
                // the flag.
                if (v >> 60) t.intOverflow = true;
                v = (v << 4) | uint64_t(hexVal(s_[p_]));
                ++p_;
            }
            t.k = Tok::Int;
            t.ival = int64_t(v);
        } else {
            while (p_ < n && isDigit(s_[p_])) ++p_;
            bool isFloat = false;
            // A point counts only with a digit behind it, so "1..5" reads as 1, ".." and 5.
            if (p_ + 1 < n && s_[p_] == u'.' && isDigit(s_[p_ + 1])) {
                isFloat = true;
                ++p_;
                while (p_ < n && isDigit(s_[p_])) ++p_;
            }
            if (p_ < n && (s_[p_] == u'e' || s_[p_] == u'E')) {
                // Looks ahead with q, so that without a digit p_ stays before the "e": "2e" gives
                // the integer 2 and then the identifier e.
                int q = p_ + 1;
                if (q < n && (s_[q] == u'+' || s_[q] == u'-')) ++q;
                if (q < n && isDigit(s_[q])) {
                    isFloat = true;
                    p_ = q;
                    while (p_ < n && isDigit(s_[p_])) ++p_;
                }
            }
            const QString txt = s_.mid(start, p_ - start);
            if (isFloat) {
                t.k = Tok::Float;
                t.fval = std::strtold(txt.toLatin1().constData(), nullptr);
            } else {
                t.k = Tok::Int;
                bool ok = false;
                t.ival = txt.toLongLong(&ok);
                if (!ok) {
                    // beyond Int64: keep it as a float constant
                    t.k = Tok::Float;
                    t.fval = std::strtold(txt.toLatin1().constData(), nullptr);
                }
            }
        }
        t.text = s_.mid(start, p_ - start);
    } else if (c == u'\'' || c == u'#') {
        QString val;
        // Quoted parts and # codes that touch form one string: 'a'#65'b' gives aAb.
        while (p_ < n && (s_[p_] == u'\'' || s_[p_] == u'#')) {
            if (s_[p_] == u'\'') {
                ++p_;
                for (;;) {
                    // A string must end on its line. In lenient mode the break is left unread, so
                    // a stray apostrophe in skipped text costs at most the rest of that line and
                    // the row count stays right.
                    if (p_ >= n || s_[p_] == u'\n' || s_[p_] == u'\r') {
                        if (lenient) break;
                        fail(QStringLiteral("String error"), start);
                    }
                    if (s_[p_] == u'\'') {
                        // A doubled quote stands for one: 'it''s' gives it's.
                        if (p_ + 1 < n && s_[p_ + 1] == u'\'') { val += u'\''; p_ += 2; continue; }
                        ++p_;
                        break;
                    }
                    val += s_[p_++];
                }
            } else {
                ++p_;
                int64_t code = 0;
                bool any = false;
                if (p_ < n && s_[p_] == u'$') {
                    ++p_;
                    // Once past 0xFFFF the code is pinned at 0x10000, so a long run of digits
                    // cannot overflow yet is still seen as too large.
                    while (p_ < n && hexVal(s_[p_]) >= 0) { code = code * 16 + hexVal(s_[p_]); any = true; ++p_; if (code > 0xFFFF) code = 0x10000; }
                } else {
                    while (p_ < n && isDigit(s_[p_])) { code = code * 10 + (s_[p_].unicode() - '0'); any = true; ++p_; if (code > 0xFFFF) code = 0x10000; }
                }
                // Refuses a # without digits and a code that does not fit one UTF-16 unit.
                if (!any || code > 0xFFFF) {
                    if (!lenient) fail(QStringLiteral("Char error"), start);
                    code = 0;
                }
                val += QChar(char16_t(code));
            }
        }
        t.k = Tok::Str;
        t.text = val;
    } else {
        static const char *two[] = {":=", "<=", ">=", "<>", "..", "(.", ".)"};
        t.k = Tok::Sym;
        // Pairs are tried before single characters; otherwise ":=" would come out as ":" and "=".
        for (const char *s : two) {
            if (p_ + 1 < n && s_[p_] == QLatin1Char(s[0]) && s_[p_ + 1] == QLatin1Char(s[1])) {
                t.text = QString::fromLatin1(s, 2);
                p_ += 2;
                break;
            }
        }
        // The spellings "(." and ".)" become brackets here, so the parser needs to know only one
        // form.
        if (t.text == QLatin1String("(.")) t.text = QStringLiteral("[");
        else if (t.text == QLatin1String(".)")) t.text = QStringLiteral("]");
        if (t.text.isEmpty()) {
            static const QString singles = QStringLiteral("+-*/=<>()[].,;:^@");
            if (!singles.contains(c)) {
                if (!lenient) fail(QStringLiteral("Syntax error"), start);
            }
            t.text = QString(c);
            // Moves on even for an odd character in lenient mode; otherwise the stream would read
            // the same place forever.
            ++p_;
        }
    }
    t.endOff = p_;
    return t;
}

// ---- preprocessor ------------------------------------------------------------------------------

void TokenStream::pushFile(const QString &text, int fileIndex)
{
    // The limit counts the outermost text as well, and it ends a file that includes itself.
    if (stack_.size() >= 16) throw CompileError{QStringLiteral("Include files nested too deeply"), SrcPos{fileIndex, 1, 1, 0}};
    Frame f;
    f.lex = std::make_unique<Lexer>(text, fileIndex);
    stack_.push_back(std::move(f));
}

bool TokenStream::skipping() const
{
    // One inactive level is enough: an active block nested in a skipped one stays skipped. The top
    // frame suffices, since includes are not followed while skipping.
    for (auto &c : stack_.back().conds)
        if (!c.first) return true;
    return false;
}

// Conditionals are handled before the skipping test, because nested ones in skipped text must
// still be paired with their ENDIF. Everything after that test works in active text only.
bool TokenStream::directive(const QString &body, const Token &at)
{
    QString b = body.trimmed();
    int sp = 0;
    while (sp < b.size() && (b[sp].isLetterOrNumber() || b[sp] == u'_')) ++sp;
    const QString word = b.left(sp).toUpper();
    const QString arg = b.mid(sp).trimmed();
    // Only the first word counts: "{$IFDEF debug note}" tests DEBUG.
    const QString argUp = arg.section(QLatin1Char(' '), 0, 0).toUpper();
    auto &conds = stack_.back().conds;
    if (word == QLatin1String("IFDEF") || word == QLatin1String("IFNDEF")) {
        bool active = defines_.contains(argUp);
        if (word == QLatin1String("IFNDEF")) active = !active;
        // The pair holds whether the branch is active and whether its ELSE has been seen.
        conds.push_back({active, false});
        return false;
    }
    if (word == QLatin1String("ELSE")) {
        if (conds.empty()) throw CompileError{QStringLiteral("Syntax error"), at.pos};
        if (conds.back().second) throw CompileError{QStringLiteral("Syntax error"), at.pos};
        conds.back().first = !conds.back().first;
        conds.back().second = true;
        return false;
    }
    if (word == QLatin1String("ENDIF")) {
        if (conds.empty()) throw CompileError{QStringLiteral("Syntax error"), at.pos};
        conds.pop_back();
        return false;
    }
    if (skipping()) return false;
    // The set belongs to the caller, so a define made in an include file holds after that file
    // ends.
    if (word == QLatin1String("DEFINE")) { if (!argUp.isEmpty()) defines_.insert(argUp); return false; }
    if (word == QLatin1String("UNDEF")) { defines_.remove(argUp); return false; }
    // {$I+} and {$I-} switch the I/O checks (accepted, no effect here); {$I name} includes a file
    if (word == QLatin1String("I") && (arg.startsWith(u'+') || arg.startsWith(u'-'))) return false;
    if (word == QLatin1String("I") || word == QLatin1String("INCLUDE")) {
        QString name = arg;
        if (name.size() >= 2 && name.startsWith(u'\'') && name.endsWith(u'\'')) name = name.mid(1, name.size() - 2);
        if (name.isEmpty()) throw CompileError{QStringLiteral("Syntax error"), at.pos};
        // The name as written stays the file name unless the handler sets another.
        QString fileName = name, text;
        if (!include_ || !include_(name, fileName, text))
            throw CompileError{QStringLiteral("File '%1' not found!").arg(name), at.pos};
        // The entry goes in first, since the new lexer's positions refer to its index.
        prog_.files.push_back({fileName, QString()});
        pushFile(text, int(prog_.files.size()) - 1);
        return true;
    }
    return false; // other directives ($MODE, $H+ ...) mean nothing here
}

Token TokenStream::next()
{
    for (;;) {
        // Fetched anew on each round: pushing or popping a frame can leave an older reference
        // dangling.
        Frame &f = stack_.back();
        f.lex->lenient = skipping();
        QString dir;
        Token t = f.lex->next(dir);
        if (t.k == Tok::Sym && t.text == QLatin1String("{$")) {
            directive(dir, t);
            continue;
        }
        if (t.k == Tok::Eof) {
            // A block must close in the text that opened it; an include file cannot leave one open
            // for its includer.
            if (!f.conds.empty()) throw CompileError{QStringLiteral("Missing {$ENDIF}"), t.pos};
            // The outermost frame is never popped, so asking again after the end gives Eof again.
            if (stack_.size() > 1) { stack_.pop_back(); continue; }
            return t;
        }
        if (skipping()) continue;
        return t;
    }
}

} // namespace pscript
