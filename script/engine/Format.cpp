/*
 * Turns script values into text for Write and Format. Floats are first limited to the digits their
 * kind carries and then laid out by the qx functions. For Format, the cells of the script's array
 * become qx arguments, and a qx error is raised again as a script exception.
 */
#include <algorithm>
#include "Format_p.h"
#include "ExprNodes_p.h"
#include "NativeCall.h"
#include "foundation/core/DelphiFormat.h"
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace pscript {

// A negative decimals selects the exponent form. width only limits the digits of that form; no
// padding to the width happens here.
QString formatWriteFloat(long double v, FK kind, int width, int decimals)
{
    if (decimals >= 0) {
        // a Double or Single shows only the digits its precision carries, the rest are zeros
        if ((kind == FK::Double || kind == FK::Single) && std::isfinite(v)) {
            // Rounds to 17 significant digits for a Double and 9 for a Single by printing and
            // reading back. The exponent form keeps the text short for huge values too, so the
            // buffer suffices.
            char buf[64];
            std::snprintf(buf, sizeof buf, "%.*Le", kind == FK::Double ? 16 : 8, v);
            v = std::strtold(buf, nullptr);
        }
        return qx::FloatFixedText(v, decimals);
    }
    int dec = 16, expDigits = 3;
    switch (kind) {
    case FK::Single: dec = 9; expDigits = 2; break;
    case FK::Extended: dec = 20; expDigits = 4; break;
    case FK::Currency: dec = 18; expDigits = 2; break;
    default: break;
    }
    if (width > 0) {
        // as many digits as the width leaves room for
        const int room = width - (expDigits + 5);
        // A Double at width 12 has room 12 - (3 + 5) = 4, so dec drops from 16 to 4. At width 6
        // room is -2 and dec stays at 1.
        if (room < dec) dec = qMax(1, room);
    }
    QString s = qx::FloatSciText(v, dec, expDigits);
    // The blank takes the place of a minus sign, so finite numbers of either sign line up.
    if (!s.startsWith(QLatin1Char('-')) && std::isfinite(v)) s.prepend(QLatin1Char(' '));
    return s;
}

QString NativeCall::format(const QString &fmt, int n)
{
    static const std::vector<Value> none;
    const Value &v = arg(n);
    // An argument that is not an array object counts as an empty list.
    auto *a = v.t == VT::Heap && v.h ? dynamic_cast<ArrayObj *>(v.h) : nullptr;
    return delphiFormat(ctx_, fmt, a ? a->cells() : none);
}

void NativeCall::checkLength(int64_t n) { ctx_.checkLength(n); }

QString delphiFormat(Ctx &c, const QString &fmt, const std::vector<Value> &args)
{
    std::vector<qx::FormatArg> in;
    in.reserve(args.size());
    for (const Value &v : args) {
        qx::FormatArg a;
        switch (v.t) {
        case VT::Int: a = qx::FormatArg::fromInt(v.i); break;
        case VT::Float: a = qx::FormatArg::fromFloat(v.f); break;
        case VT::Str: a = qx::FormatArg::fromStr(v.str()); break;
        // Keeps the default-made FormatArg, so the argument still holds its position in the list.
        case VT::Empty: break;
        case VT::Bool: a.kind = qx::FormatArg::Bool; a.i = v.i; break;
        default: a.kind = qx::FormatArg::Other; a.i = v.i; break;
        }
        in.push_back(std::move(a));
    }
    try {
        // The run's own limit applies, but never more than 1073741823.
        return qx::Format(fmt, in, qsizetype(std::min<int64_t>(c.limits.maxLength, INT32_MAX / 2)));
    } catch (const qx::FormatError &e) {
        // Relies on raise not returning: otherwise a too long result would go on to the second
        // raise as well.
        if (e.tooLong()) c.raise(QStringLiteral("EOutOfMemory"), QStringLiteral("Out of memory"));
        c.raise(QStringLiteral("EConvertError"), e.message());
    }
}

} // namespace pscript
