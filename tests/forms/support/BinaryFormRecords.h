// The run-time records of stored binary forms for the tests: a form read
// from its bytes, held until the test ends, and the chain of a page.
#pragma once

#include <cstdint>
#include <vector>

#include "forms/binary/VIFFFormReader.h"
#include "forms/records/VFormRecords.h"

namespace binaryformtest {

inline obj** Read(const std::vector<uint8_t>& inBytes, int32_t* outError = nullptr)
{
    return ovak::ReadBinaryFormForRuntime(inBytes.data(), inBytes.size(), false, outError);
}

inline std::vector<obj**> Chain(obj** inForm, int16_t inPage)
{
    std::vector<obj**> out;
    for (obj** r = ObjRecord<debut>(inForm)->pages[size_t(inPage)].first; r != nullptr; r = (*r)->next)
        out.push_back(r);
    return out;
}

struct FormHolder {
    obj** form = nullptr;
    ~FormHolder()
    {
        if (form != nullptr)
            ClearForm(&form, false);
    }
};

}   // namespace binaryformtest
