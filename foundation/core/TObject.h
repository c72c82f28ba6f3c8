#pragma once
// The root of every object that untyped lists and value lists hold.
//
// Lists that hold "any object" (TObjectsList, TVal object values) need two things C++ does not give
// by itself: a virtual destructor, and a class-membership test ("is this object an instance of that
// object's class, or of a class derived from it") that works on two objects whose static types are
// both just TObject. Each class that wants its own identity in such tests declares QX_OBJECT in its
// body; a class without it answers with its nearest declared ancestor's class.

struct TClassInfo {
    const char *name;
    const TClassInfo *parent;

    bool inheritsFrom(const TClassInfo *other) const
    {
        for (const TClassInfo *c = this; c; c = c->parent)
            if (c == other)
                return true;
        return false;
    }
};

class TObject {
public:
    virtual ~TObject() = default;

    static const TClassInfo *StaticClass()
    {
        static const TClassInfo info{"TObject", nullptr};
        return &info;
    }
    virtual const TClassInfo *ClassType() const { return StaticClass(); }
    const char *ClassName() const { return ClassType()->name; }
    bool InheritsFrom(const TClassInfo *cls) const { return ClassType()->inheritsFrom(cls); }
};

// Inside the body of `Cls`, derived from `Parent`.
#define QX_OBJECT(Cls, Parent)                                                                     \
public:                                                                                            \
    static const TClassInfo *StaticClass()                                                         \
    {                                                                                              \
        static const TClassInfo info{#Cls, Parent::StaticClass()};                                 \
        return &info;                                                                              \
    }                                                                                              \
    const TClassInfo *ClassType() const override { return StaticClass(); }                         \
                                                                                                   \
private:
