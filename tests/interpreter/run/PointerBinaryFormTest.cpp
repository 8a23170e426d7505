// Pointers held in objects through the JSON binary form: a field pointer
// comes back designating the same field, a variable pointer (which means
// nothing outside its process) is written as null, and damaged pointer bytes
// are refused.
#include <gtest/gtest.h>

#include <string>

#include "InterpreterHarness.h"
#include "values/context/V8ZPointer.h"
#include "platform/core/VJSONBinary.h"
#include "tests/Sources/CoreRuntime/support/DataFixture.h"

namespace {

class PointerBinaryForm : public datatest::DataFixture {};

TEST_F(PointerBinaryForm, FieldPointersKeepTheirFieldVariablePointersBecomeNull)
{
    AddClient("Ann", 41, 10);
    ASSERT_TRUE(fHarness->SetJSON("vH", "{}"));
    ASSERT_EQ(fHarness->Run("vX:=1\nvH.f:=->[Clients]Code\nvH.v:=->vX"), 0);
    const champvar_template<256>* cell = fHarness->Cell("vH");
    ASSERT_NE(cell, nullptr);
    ASSERT_EQ(cell->fKind, CV_Object);
    const ovak::VJSONValue holder(cv_Get<ovak::VJSONObject*>(*cell, kCVOffPayload));
    ASSERT_NE(V8ZPointer::CastJSONObject(holder.GetObject()->GetProperty(ovak::VString("f")).GetObject()), nullptr);

    std::string bytes;
    ovak::VJSONBinaryWriter writer;
    ASSERT_EQ(writer.StreamValue(holder, bytes), ovak::VE_OK);
    ovak::VJSONValue read;
    ovak::VJSONBinaryImporter importer(bytes.data(), bytes.size());
    ASSERT_EQ(importer.GetValue(read), ovak::VE_OK);
    ASSERT_TRUE(read.IsObject());
    EXPECT_TRUE(read.GetObject()->GetProperty(ovak::VString("v")).IsNull());
    const V8ZPointer* field = V8ZPointer::CastJSONObject(read.GetObject()->GetProperty(ovak::VString("f")).GetObject());
    ASSERT_NE(field, nullptr);
    ASSERT_TRUE(fHarness->SetJSONValue("vR", read));
    EXPECT_EQ(fHarness->Run("Select all records([Clients])\nGo to first record([Clients])\n"
                            "vP:=vR.f\nvN:=vP->\nvSame:=(vP=(->[Clients]Code))"),
              0);
    EXPECT_EQ(fHarness->Real("vN"), 41);
    EXPECT_TRUE(fHarness->Bool("vSame"));

    // The pointer's own bytes: a first word other than 0, or too few bytes,
    // is refused; a table that does not exist gives no pointer.
    struct Case {
        std::string fData;
        bool fError;
    } cases[] = {
        {std::string("\1\0\1\0\2\0", 6), true},
        {std::string("\0\0\1\0", 4), true},
        {std::string("\0\0\x63\0\1\0", 6), false},
    };
    for (const Case& c : cases) {
        ovak::VError error = ovak::VE_OK;
        ovak::VJSONObject* object =
            V8ZPointer::CreateIJSONObject(V8ZPointer::sSignature, c.fData.data(), c.fData.size(), error);
        EXPECT_EQ(object, nullptr);
        EXPECT_EQ(error != ovak::VE_OK, c.fError);
    }
}

}  // namespace
