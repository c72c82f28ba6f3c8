#pragma once
// What a host or built-in routine sees when the script calls it: its arguments (by-reference arguments
// are writable), the result cell, and a way to raise a script exception.
#include "Value.h"
#include <QString>
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

namespace pscript {

struct Ctx;
struct ClassInfo;
struct RunLink;
class NativeCall;
// A host or built-in routine.
using NativeFn = std::function<void(NativeCall &)>;

// A C++ exception a host routine (or an object's release function, at the script's Free) throws to
// raise a script exception of a given class; other std::exceptions arrive as class Exception.
class ScriptError : public std::runtime_error {
public:
    ScriptError(const QString &exceptionClass, const QString &message)
        : std::runtime_error(message.toStdString()), exceptionClass_(exceptionClass), message_(message) {}
    const QString &exceptionClass() const { return exceptionClass_; }
    const QString &message() const { return message_; }
private:
    QString exceptionClass_;
    QString message_;
};

// A script routine a host keeps to call later (an event property's value). It may be called only
// while the run that handed it over is going on and only on that run's thread; otherwise call()
// does nothing and answers false. Script exceptions raised inside pass through to the caller's
// native routine and on into the script.
class ScriptCallback {
public:
    ScriptCallback() = default;
    bool isSet() const { return bool(run_) && proc_.t == VT::Proc && proc_.p; }
    const Value &procedure() const { return proc_; }
    [[nodiscard]] bool call(std::vector<Value> &args, Value *result = nullptr) const;
private:
    friend class NativeCall;
    std::shared_ptr<RunLink> run_;
    Value proc_;
};

class NativeCall {
public:
    NativeCall(Ctx &c, Value *args, int count, Value *result, ClassInfo *cls = nullptr)
        : ctx_(c), args_(args), count_(count), result_(result), cls_(cls) {}

    int count() const { return count_; }
    // The argument cell (for var/out parameters: the caller's variable).
    Value &arg(int n) { return *args_[n].deref(); }
    int64_t toInt(int n) { return arg(n).i; }
    bool toBool(int n) { return arg(n).i != 0; }
    long double toFloat(int n) { Value &v = arg(n); return v.t == VT::Float ? v.f : (long double)v.i; }
    const QString &toStr(int n) { static const QString empty; Value &v = arg(n); return v.t == VT::Str ? v.str() : empty; }

    Value &result() { return *result_; }
    void setInt(int64_t v) { result_->setInt(v); }
    void setBool(bool v) { result_->setBool(v); }
    void setFloat(long double v) { result_->setFloat(v); }
    void setStr(const QString &v) { result_->setStr(v); }
    void setStr(QString &&v) { result_->setStr(std::move(v)); }

    // The class a constructor was called on (constructors only).
    ClassInfo *constructedClass() const { return cls_; }

    // Calls a procedural value the script handed over (a script routine or a host routine), with the
    // arguments in declaration order (by-reference arguments as Ref values); script exceptions pass
    // through to the caller.
    void callProcedure(const Value &procedure, std::vector<Value> &args, Value *result = nullptr);

    // Delphi's Format of `fmt` with the `array of const` argument n; a bad format raises EConvertError.
    QString format(const QString &fmt, int n);
    // Raises "Out of memory" when a string or array of n elements is longer than the run allows.
    void checkLength(int64_t n);

    // Hands a line to the run's output (the host's output handler), as Writeln does.
    void writeLine(const QString &line);
    // The host object the engine was given with ScriptEngine::setHostData (nullptr when none).
    void *host() const;

    // Keeps a procedural value for calling back later in this run (an event property's setter).
    ScriptCallback callback(const Value &procedure) const;

    // Raises a script exception of class Exception (or the named exception class).
    [[noreturn]] void raise(const QString &message, const QString &exceptionClass = QStringLiteral("Exception"));

private:
    friend Ctx &runContext(NativeCall &c);   // the engine's own routines (Runtime_p.h)
    Ctx &ctx_;
    Value *args_;
    int count_;
    Value *result_;
    ClassInfo *cls_;
};

} // namespace pscript
