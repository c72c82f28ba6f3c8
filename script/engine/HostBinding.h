#pragma once
// A host class as a table: each script declaration bound to a C++ member, the arguments and the
// result converted by the member's own types (integers, Boolean, floats, strings, Value).
//
//   ClassBinding<NameList>(eng, eng.registerClass("TNameList", "TObject"))
//       .constructor("constructor Create;")
//       .method("procedure Add(const S: string);", &NameList::add)
//       .method("function Count: Integer;", &NameList::count)
//       .property("Sorted: Boolean", &NameList::sorted, &NameList::setSorted)
//       .field("Tag: Integer", &NameList::tag);
//
// Self is checked as self<T>() checks it (freed, owner gone, another class: "Access violation").
#include "HostObjects.h"
#include "ScriptEngine.h"
#include <type_traits>
#include <utility>

namespace pscript {

namespace binding {

template <class A> using Plain = std::remove_cv_t<std::remove_reference_t<A>>;

// Argument n of the call as the C++ type A.
template <class A> Plain<A> arg(NativeCall &c, int n)
{
    using P = Plain<A>;
    if constexpr (std::is_same_v<P, bool>) return c.toBool(n);
    else if constexpr (std::is_integral_v<P> || std::is_enum_v<P>) return P(c.toInt(n));
    else if constexpr (std::is_floating_point_v<P>) return P(c.toFloat(n));
    else if constexpr (std::is_same_v<P, QString>) return c.toStr(n);
    else if constexpr (std::is_same_v<P, Value>) return c.arg(n);
    else static_assert(std::is_same_v<P, void>, "no conversion from a script argument to this type");
}

// The call's result from the C++ value r.
template <class R> void result(NativeCall &c, R &&r)
{
    using P = Plain<R>;
    if constexpr (std::is_same_v<P, bool>) c.setBool(r);
    else if constexpr (std::is_integral_v<P> || std::is_enum_v<P>) c.setInt(int64_t(r));
    else if constexpr (std::is_floating_point_v<P>) c.setFloat((long double)r);
    else if constexpr (std::is_same_v<P, QString>) c.setStr(std::forward<R>(r));
    else if constexpr (std::is_same_v<P, Value>) c.result() = std::forward<R>(r);
    else static_assert(std::is_same_v<P, void>, "no conversion from this type to a script result");
}

// Calls fn on Self with arguments 1..n of the call (argument 0 is Self).
template <class T, class F, class R, class... A, size_t... I>
void invoke(NativeCall &c, F fn, std::index_sequence<I...>)
{
    T *obj = self<T>(c);
    if constexpr (std::is_void_v<R>) (obj->*fn)(arg<A>(c, int(I) + 1)...);
    else result(c, (obj->*fn)(arg<A>(c, int(I) + 1)...));
}

} // namespace binding

template <class T> class ClassBinding {
public:
    ClassBinding(ScriptEngine &engine, ClassInfo *cls) : m_engine(engine), m_cls(cls) {}
    ClassInfo *classInfo() const { return m_cls; }

    // A constructor without parameters making a T the script owns.
    ClassBinding &constructor(const QString &declaration)
    {
        static_cast<void>(m_engine.registerConstructor(m_cls, declaration, [](NativeCall &c) {
            c.result() = wrapOwned(c.constructedClass(), new T);
        }));
        return *this;
    }
    template <class R, class... A> ClassBinding &method(const QString &declaration, R (T::*fn)(A...))
    {
        return add(declaration, [fn](NativeCall &c) { binding::invoke<T, decltype(fn), R, A...>(c, fn, std::index_sequence_for<A...>{}); });
    }
    template <class R, class... A> ClassBinding &method(const QString &declaration, R (T::*fn)(A...) const)
    {
        return add(declaration, [fn](NativeCall &c) { binding::invoke<T, decltype(fn), R, A...>(c, fn, std::index_sequence_for<A...>{}); });
    }
    // "Name: Type" read through a getter and, when given, written through a setter.
    template <class V, class S = void (T::*)(V)> ClassBinding &property(const QString &declaration, V (T::*get)() const, S set = nullptr)
    {
        NativeFn setter;
        if (set) setter = [set](NativeCall &c) { (self<T>(c)->*set)(binding::arg<V>(c, 1)); };
        static_cast<void>(m_engine.registerProperty(m_cls, declaration,
            [get](NativeCall &c) { binding::result(c, (self<T>(c)->*get)()); }, std::move(setter)));
        return *this;
    }
    // "Name: Type" over a data member, read and written.
    template <class V> ClassBinding &field(const QString &declaration, V T::*member)
    {
        static_cast<void>(m_engine.registerProperty(m_cls, declaration,
            [member](NativeCall &c) { binding::result(c, V(self<T>(c)->*member)); },
            [member](NativeCall &c) { self<T>(c)->*member = binding::arg<V>(c, 1); }));
        return *this;
    }

private:
    ClassBinding &add(const QString &declaration, NativeFn fn)
    {
        static_cast<void>(m_engine.registerMethod(m_cls, declaration, std::move(fn)));
        return *this;
    }
    ScriptEngine &m_engine;
    ClassInfo *m_cls;
};

} // namespace pscript
