// Text arrays: exact comparison over the code units.
#include "toolbox/VArrayValue.h"

#include <algorithm>

namespace ovak {

bool detail::ArrayValueLess(const VString& inA, const VString& inB)
{
    return std::lexicographical_compare(inA.GetCPointer(), inA.GetCPointer() + inA.GetLength(), inB.GetCPointer(),
                                        inB.GetCPointer() + inB.GetLength());
}

namespace {

bool ArrayTextEqual(const VString& inA, const VString& inB)
{
    return inA.GetLength() == inB.GetLength() &&
           std::equal(inA.GetCPointer(), inA.GetCPointer() + inA.GetLength(), inB.GetCPointer());
}

}   // namespace

VIndex VArrayString::FindString(const VString& inText) const
{
    for (size_t i = 0; i < fValues.size(); ++i)
        if (ArrayTextEqual(fValues[i], inText))
            return VIndex(i) + 1;
    return 0;
}

}   // namespace ovak
