// Test support shared by the form model tests: JSON text read into the JSON
// model (a failure to read fails the test), and short readings of it.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <string>

#include "platform/core/VTypes.h"
#include "platform/core/VJSONImporter.h"
#include "platform/core/VJSONValue.h"
#include "platform/core/VString.h"
#include "platform/core/VRefPtr.h"

namespace formstest {

inline ovak::VJSONValue Value(const std::string& inText)
{
    ovak::VJSONValue v;
    EXPECT_EQ(ovak::VJSONImporter::ParseUTF8(inText.data(), inText.size(), v), ovak::VE_OK) << inText;
    return v;
}

// The object of the text (null when it is not one).
inline ovak::VRefPtr<ovak::VJSONObject> Parse(const std::string& inText)
{
    return ovak::VRefPtr<ovak::VJSONObject>(Value(inText).GetObject());
}

inline std::string Str(const ovak::VString& inText) { return inText.ToStdString(); }

// The number of properties of the object.
inline size_t Count(const ovak::VJSONObject* inJSON)
{
    size_t n = 0;
    for (ovak::VJSONPropertyConstIterator it(inJSON); it; ++it)
        ++n;
    return n;
}

}   // namespace formstest
