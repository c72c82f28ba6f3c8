// A GoogleTest case name from free text (the parameter name printer wants letters, digits and '_' only).
#pragma once

#include <string>

namespace qx::test {

inline std::string CaseName(const char *a, const char *b = "")
{
    std::string s = std::string(a) + " " + b;
    for (char &c : s)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')))
            c = '_';
    return s.substr(0, 60);
}

} // namespace qx::test
