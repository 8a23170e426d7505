// A temporary folder with a structure of several tables holding every field
// type, shared by the engine tests; files live under mkdtemp, never HOME.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include "platform/core/VBlob.h"
#include "platform/core/VError.h"
#include "platform/core/VJSONObjectValue.h"
#include "platform/core/VPictureValue.h"
#include "platform/core/VTime.h"
#include "platform/core/VValues.h"
#include "platform/engine/DB8Z.h"

namespace ovak::test {

// Field numbers of the "People" table.
enum : int16_t {
    // The numbers start at 1 and follow the order of the list in PeopleFields: kBool is "Flag" and
    // kSeq, the 15th, is "Seq". A field added or moved in one place must change in the other too.
    kBool = 1, kByte, kWord, kLong, kLong8, kReal, kFloat, kTime, kDuration, kString, kText, kPicture, kBlob,
    kObject, kSeq
};

inline std::vector<DB8ZFieldDef> PeopleFields()
{
    auto f = [](const char* name, int16_t type, int32_t len = 0) {
        DB8ZFieldDef d;
        d.fName = name;
        d.fType = type;
        d.fLimitingLength = len;
        return d;
    };
    std::vector<DB8ZFieldDef> v = {f("Flag", DB8Z_Bool),     f("Small", DB8Z_Byte),   f("Word", DB8Z_Word),
                                   f("Num", DB8Z_Long),      f("Big", DB8Z_Long8),    f("Amount", DB8Z_Real),
                                   f("Ratio", DB8Z_Float),   f("Born", DB8Z_Time),    f("Spent", DB8Z_Duration),
                                   f("Name", DB8Z_String, 80), f("Notes", DB8Z_Text), f("Photo", DB8Z_Image),
                                   f("Data", DB8Z_Blob),     f("Info", DB8Z_Object),  f("Seq", DB8Z_Long)};
    // This reaches "Seq" only while it stays last in the list.
    v.back().fAutoSequence = true;
    return v;
}

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp != nullptr ? tmp : "/tmp") + "/db8z_test_XXXXXX";
        // mkdtemp replaces the six X characters in place, so it needs a writable buffer. The
        // pointer it returns leads into pattern, which is why fDir takes a copy.
        char* made = ::mkdtemp(pattern.data());
        ASSERT_NE(made, nullptr);
        fDir = made;
    }
    void TearDown() override
    {
        // With an error code, remove_all reports a failure there instead of throwing out of
        // TearDown.
        std::error_code ec;
        std::filesystem::remove_all(fDir, ec);
        // Errors that one test provoked on purpose must not be seen by the next.
        VErrorContext::Current().Clear();
    }
    VString Path(const char* inName) const { return VString((fDir + "/" + inName).c_str()); }

    std::string fDir;
};

// Owns one reference, for terse tests.
template <class T>
VRefPtr<T> Adopt(T* inObject)
{
    return VRefPtr<T>(inObject, false);
}

}  // namespace ovak::test
