#pragma once
// Tokens of Pascal Script and the preprocessor that feeds them to the parser: conditional blocks,
// defines and includes, with every token keeping its own file, row, column and character offset.
#include "Runtime_p.h"
#include <QSet>
#include <functional>

namespace pscript {

enum class Tok : uint8_t { Eof, Ident, Int, Float, Str, Sym };

// Reserved words.
enum class KW : uint8_t {
    None, And, Array, As, Begin, Case, Class, Const, Constructor, Destructor, Div, Do, Downto, Else, End,
    Except, Finalization, Finally, For, Function, Goto, If, Implementation, In, Inherited, Initialization,
    Interface, Is, Label, Mod, Nil, Not, Object, Of, Or, Packed, Procedure, Program, Property, Raise, Record,
    Repeat, Set, Shl, Shr, String, Then, To, Try, Type, Unit, Until, Uses, Var, While, With, Xor, Out
};

struct Token {
    Tok k = Tok::Eof;
    KW kw = KW::None;
    QString text;       // identifier as written, string value, or the symbol
    int64_t ival = 0;
    long double fval = 0;
    bool intOverflow = false;
    SrcPos pos;
    int endOff = 0;
    bool is(const char *sym) const { return k == Tok::Sym && text == QLatin1String(sym); }
};

struct CompileError {
    QString text;
    SrcPos pos;
};

// Loads the text of an include file: name as written in the directive -> file name and text.
using IncludeHandler = std::function<bool(const QString &name, QString &fileName, QString &text)>;

class Lexer {
public:
    Lexer(const QString &text, int fileIndex) : s_(text), file_(fileIndex) {}
    // Next raw token; directives come back as Tok::Sym with text "{$" and the directive body in ival-less
    // form: text "{$", and the directive in `dirText`.
    Token next(QString &dirText);
    int fileIndex() const { return file_; }
    bool lenient = false;   // inside a skipped block: no errors, odd text is passed over
private:
    [[noreturn]] void fail(const QString &text, int off) const;
    SrcPos posAt(int off) const;
    void advanceTo(int off);
    void skipSpaceAndComments(QString &dirText, bool &isDir, int &dirStart);
    const QString s_;
    int file_;
    int p_ = 0;
    int row_ = 1;
    int lineStart_ = 0;
};

class TokenStream {
public:
    TokenStream(ProgramData &prog, QSet<QString> &defines, IncludeHandler inc)
        : prog_(prog), defines_(defines), include_(std::move(inc)) {}
    void pushFile(const QString &text, int fileIndex);
    Token next();
private:
    struct Frame { std::unique_ptr<Lexer> lex; std::vector<std::pair<bool, bool>> conds; };
    bool directive(const QString &body, const Token &at);   // true: the stream switched files
    bool skipping() const;
    ProgramData &prog_;
    QSet<QString> &defines_;
    IncludeHandler include_;
    std::vector<Frame> stack_;
};

KW keywordOf(const QString &upper);

} // namespace pscript
