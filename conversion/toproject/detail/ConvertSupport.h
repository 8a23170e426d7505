// Small helpers shared by the files of the project conversion.
#pragma once

#include "platform/core/VString.h"

namespace ovak::toproject {

inline VString operator+(const VString& inLeft, const VString& inRight)
{
    VString out(inLeft);
    out.AppendString(inRight);
    return out;
}

inline VString NumberText(int64_t inNumber)
{
    VString out;
    out.AppendLong8(inNumber);
    return out;
}

}   // namespace ovak::toproject
