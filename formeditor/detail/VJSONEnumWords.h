// The words of a property's enumeration in the JSON form, as a table of
// value and word: the word read gives its value (an unknown word the
// default, with error 1), the value written gives its word (an unknown
// value the fallback word, with error 1).
// Thread rule: plain functions over constant tables; any task.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/core/VString.h"

namespace ovak::formeditor {

struct EnumWord {
    int32_t value;
    const char* word;
};

template <class E, size_t N>
bool WordToEnum(const EnumWord (&inTable)[N], E inDefault, const VString& inWord, E& outValue, int& outError)
{
    outError = 0;
    outValue = inDefault;
    for (const EnumWord& w : inTable)
        if (inWord.EqualToStringRaw(VString(w.word))) {
            outValue = E(w.value);
            return true;
        }
    outError = 1;
    return false;
}

template <size_t N>
const char* EnumToWord(const EnumWord (&inTable)[N], const char* inFallback, int32_t inValue, int& outError)
{
    outError = 0;
    for (const EnumWord& w : inTable)
        if (w.value == inValue)
            return w.word;
    outError = 1;
    return inFallback;
}

}   // namespace ovak::formeditor
