// The environment map of a language process.
#include "platform/core/VEnvironmentVariables.h"

#include <string_view>

namespace ovak {

// Keeps variables in a map ordered by raw UTF-16 code units, so "PATH" and "Path" are two entries
// and "Z" sorts before "a". A read tries the exact name first and scans the map only when case may
// be ignored. That scan depends on the map's order to give the same answer each time.
bool detail::EnvNameLess::operator()(const VString& inA, const VString& inB) const
{
    std::u16string_view a(reinterpret_cast<const char16_t*>(inA.GetCPointer()), size_t(inA.GetLength()));
    std::u16string_view b(reinterpret_cast<const char16_t*>(inB.GetCPointer()), size_t(inB.GetLength()));
    return a < b;
}

VEnvironmentVariables::VEnvironmentVariables() = default;
VEnvironmentVariables::~VEnvironmentVariables() = default;

bool VEnvironmentVariables::SetEnvironmentVariableValue(const VString& inName, const VString& inValue)
{
    if (inName.IsEmpty())
        return false;
    fVariables[inName] = inValue;
    return true;
}

namespace {
bool EqualIgnoringASCIICase(const VString& inA, const VString& inB)
{
    if (inA.GetLength() != inB.GetLength())
        return false;
    for (VIndex i = 0; i < inA.GetLength(); ++i) {
        UniChar a = inA[i], b = inB[i];
        // Only A to Z are folded, by adding 32; accented letters still have to match exactly.
        if (a >= 'A' && a <= 'Z')
            a = UniChar(a + 32);
        if (b >= 'A' && b <= 'Z')
            b = UniChar(b + 32);
        if (a != b)
            return false;
    }
    return true;
}
}  // namespace

bool VEnvironmentVariables::GetEnvironmentVariableValue(const VString& inName, VString& outValue,
                                                        bool inCaseSensitive) const
{
    auto found = fVariables.find(inName);
    // An exact match wins. With "PATH" and "Path" both set, "path" finds "PATH", the first in
    // order.
    if (found == fVariables.end() && !inCaseSensitive) {
        for (auto it = fVariables.begin(); it != fVariables.end(); ++it)
            if (EqualIgnoringASCIICase(it->first, inName)) {
                found = it;
                break;
            }
    }
    if (found == fVariables.end()) {
        outValue.Clear();
        return false;
    }
    outValue = found->second;
    return true;
}

void VEnvironmentVariables::Clear()
{
    // The extra text stays; only the variables go.
    fVariables.clear();
}

}  // namespace ovak
