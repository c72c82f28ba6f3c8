#pragma once
// Variant conversions and operators (the slow, dynamically typed path).
#include "Types_p.h"

namespace pscript {

struct Ctx;

int64_t variantToOrdinal(Ctx &c, const Value &v, Type *to);
long double variantToFloat(Ctx &c, const Value &v);
QString variantToString(Ctx &c, const Value &v);
void variantBinary(Ctx &c, int op, const Value &a, const Value &b, Value &out);
void variantUnary(Ctx &c, bool isNot, const Value &a, Value &out);
QString variantTypeName(const Value &v);

} // namespace pscript
