/*
 * Collects the return addresses of the calling thread, has glibc turn them into text and shortens
 * each to a readable function name. At most 64 frames are taken, and the list is empty when the
 * symbol texts cannot be had.
 */
#include "StackTrace.h"

#include <cstdlib>
#include <cxxabi.h>
#include <execinfo.h>
#include <string>

namespace qx {

namespace {

// backtrace_symbols writes "module(symbol+0xoff) [0xaddr]"; keep "symbol+0xoff" demangled.
QString FrameText(const char *raw)
{
    // "app(_Z3foov+0x1a) [0x401136]" becomes "foo()+0x1a"; "app(+0x1a) [0x401136]" has no name and
    // becomes "[0x401136]".
    std::string s(raw);
    const auto open = s.find('(');
    const auto close = s.find(')', open == std::string::npos ? 0 : open);
    const auto addrOpen = s.rfind('[');
    const std::string addr = addrOpen == std::string::npos ? s : s.substr(addrOpen);
    if (open == std::string::npos || close == std::string::npos)
        return QString::fromStdString(addr);
    std::string inside = s.substr(open + 1, close - open - 1);
    const auto plus = inside.find('+');
    std::string name = inside.substr(0, plus);
    const std::string offset = plus == std::string::npos ? std::string() : inside.substr(plus);
    if (name.empty())
        return QString::fromStdString(addr);
    int status = 0;
    char *demangled = abi::__cxa_demangle(name.c_str(), nullptr, nullptr, &status);
    // A plain C name such as main does not demangle and is kept as it stands.
    if (status == 0 && demangled)
        name = demangled;
    std::free(demangled);
    return QString::fromStdString(name + offset);
}

} // namespace

QStringList StackTraceLines(int skip)
{
    void *frames[64];
    const int n = backtrace(frames, 64);
    QStringList lines;
    char **symbols = backtrace_symbols(frames, n);
    if (!symbols)
        return lines;
    for (int i = skip + 1; i < n; ++i) // frame 0 is this function
        lines << FrameText(symbols[i]);
    // One block holds the pointers and the texts, so a single free releases both.
    std::free(symbols);
    return lines;
}

} // namespace qx
