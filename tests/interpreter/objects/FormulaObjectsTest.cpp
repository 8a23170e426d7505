// Formula objects run from method text: made from code (local variables
// written in as constants or captured as hidden parameters) and from texts,
// called through call, apply and object properties with This, their
// read-only properties, text form and copies, and their errors.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "InterpreterHarness.h"
#include "database/V8ZDatabase.h"
#include "interpreter/run/VFormulaObject.h"
#include "platform/core/VJSONBinary.h"
#include "platform/core/VStream.h"
#include "values/VariableStream.h"

using interp_test::Harness;

namespace {

VFormulaObject* FormulaIn(Harness& h, const char* inName)
{
    const champvar_template<256>* cell = h.Cell(inName);
    if (cell == nullptr || cell->fKind != CV_Object)
        return nullptr;
    return VFormulaObject::From(cv_Get<ovak::VJSONObject*>(*cell, kCVOffPayload));
}

// The stream data of a formula's binary form (the bytes after its count).
std::string BinaryForm(const VFormulaObject& inFormula)
{
    std::string bytes;
    ovak::VError error = ovak::VE_OK;
    EXPECT_EQ(inFormula.IJSON_WriteToBuffer(bytes, error), 0);
    EXPECT_EQ(error, ovak::VE_OK);
    uint64_t count = 0;
    EXPECT_GE(bytes.size(), sizeof count);
    std::memcpy(&count, bytes.data(), sizeof count);
    EXPECT_EQ(count, bytes.size() - sizeof count);
    return bytes.substr(sizeof count);
}

struct Case {
    const char* fCode;
    double fN;   // vN afterwards
};

void RunNumberCases(const std::vector<Case>& inCases)
{
    for (const Case& c : inCases) {
        Harness h;
        ASSERT_TRUE(h.SetJSON("vC", "[3,4]"));
        ASSERT_TRUE(h.SetJSON("vO", R"({"n":40})"));
        EXPECT_EQ(h.Run(c.fCode), 0) << c.fCode;
        EXPECT_EQ(h.Real("vN"), c.fN) << c.fCode;
    }
}

TEST(FormulaObjects, CallApplyAndProperties)
{
    RunNumberCases({
        {"vF:=New formula($1+$2)\nvN:=vF.call(Null value;1;2)", 3},
        {"vF:=New formula($1+$2)\nvN:=vF.apply(Null value;vC)", 7},
        {"vF:=New formula(6*7)\nvN:=vF.call()", 42},
        // call and apply: parameter 1 is This.
        {"vF:=New formula(This object.n+$1)\nvN:=vF.call(vO;2)", 42},
        {"vF:=New formula(This object.n+$1+$2)\nvN:=vF.apply(vO;vC)", 47},
        // Called through a property, This is the object holding it.
        {"vO.f:=New formula(This object.n+$1)\nvN:=vO.f(2)", 42},
        {"vO.f:=New formula(This object.n+$1)\nvN:=vO[\"f\"](1)+1", 42},
        // From a text.
        {"vF:=New formula from string(\"$1*2\")\nvN:=vF.call(Null value;21)", 42},
        // An assignment formula sets its target and returns nothing.
        {"vF:=New formula(vN:=$1)\nvF.call(Null value;7)", 7},
    });
}

TEST(FormulaObjects, CalledDirectlyThroughAVariableOrParameter)
{
    RunNumberCases({
        {"vF:=New formula($1*2)\nvN:=vF(21)", 42},
        {"$f:=New formula($1+$2)\nvN:=$f(40;2)", 42},
        {"vF:=New formula(6*7)\nvN:=vF()", 42},
        // The result takes part in the rest of the expression, left to right.
        {"vF:=New formula($1)\nvN:=vF(20)+1*2", 42},
        // Called directly there is no This: a null object.
        {"vF:=New formula(Value type(This object))\nvN:=vF()", 38},
        // A captured local is still seen after the given parameters.
        {"$o:=Json copy(vO)\nvF:=New formula($1+$o.n)\nvN:=vF(2)", 42},
        // An assignment formula as a statement of its own.
        {"vF:=New formula(vN:=$1)\nvF(7)", 7},
    });
    // A parameter holding an object calls its formula property with This.
    Harness h;
    h.DeclareMethods({"callf", "callp"});
    h.AddMethod("callf", "$0:=$1.f(2)");
    // A parameter holding a formula is called directly.
    h.AddMethod("callp", "$0:=$1(21)");
    ASSERT_TRUE(h.SetJSON("vO", R"({"n":40})"));
    EXPECT_EQ(h.Run("vO.f:=New formula(This object.n+$1)\nvN:=callf(vO)\nvP:=callp(New formula($1*2))"), 0);
    EXPECT_EQ(h.Real("vN"), 42);
    EXPECT_EQ(h.Real("vP"), 42);
}

TEST(FormulaObjects, LocalVariablesAreCapturedWhenMade)
{
    RunNumberCases({
        // A number is written in as a constant: later changes are not seen.
        {"$x:=10\nvF:=New formula($1+$x)\n$x:=99\nvN:=vF.call(Null value;1)", 11},
        // An object is captured as $3 after the formula's own $1 and $2;
        // parameters beyond the formula's own are dropped.
        {"$o:=Json copy(vO)\nvF:=New formula($1+$2+$o.n)\nvN:=vF.call(Null value;1;2;3;4;5)", 43},
        // One parameter given: $2 is undefined.
        {"$o:=Json copy(vO)\nvF:=New formula(Value type($2)+$o.n)\nvN:=vF.call(Null value;1)", 45},
        // The captured object is the one of the moment it was made.
        {"$o:=Json copy(vO)\nvF:=New formula($o.n)\n$o:=Null value\nvN:=vF.call()", 40},
        // Used twice, captured twice.
        {"$o:=Json copy(vO)\nvF:=New formula($o.n+$o.n)\nvN:=vF.call()", 80},
    });
}

TEST(FormulaObjects, ShareableAndSource)
{
    Harness h;
    EXPECT_EQ(h.Run("$x:=1\n$o:=Object new(\"a\";1)\n"
                    "vA:=New formula($1+$x)._shareable\nvB:=New formula($o.a)._shareable\n"
                    "vS:=New formula($1+$2)._source"),
              0);
    EXPECT_TRUE(h.Bool("vA"));
    EXPECT_FALSE(h.Bool("vB"));
    EXPECT_EQ(h.Text("vS"), "$1+$2");
}

TEST(FormulaObjects, TextFormAndCopy)
{
    Harness h;
    EXPECT_EQ(h.Run("vF:=New formula($1*3)\nvT:=Json stringify(vF)\nvU:=Json stringify(Object new(\"f\";vF))\n"
                    "vG:=Json copy(vF)\nvN:=vG.call(Null value;5)"),
              0);
    EXPECT_EQ(h.Text("vT"), "\"[object Formula]\"");
    EXPECT_EQ(h.Text("vU"), "{\"f\":\"[object Formula]\"}");
    EXPECT_EQ(h.Real("vN"), 15);
    // The captured object is held by reference; a copy of the formula
    // holds a copy of it.
    ASSERT_TRUE(h.SetJSON("vO", R"({"n":40})"));
    EXPECT_EQ(h.Run("$o:=vO\nvF:=New formula($o.n)\nvG:=Json copy(vF)\nvO.n:=5\nvN:=vF.call()\nvM:=vG.call()"), 0);
    EXPECT_EQ(h.Real("vN"), 5);
    EXPECT_EQ(h.Real("vM"), 40);
}

TEST(FormulaObjects, ASingleMethodNameRunsTheMethodWithTheCallersParameters)
{
    Harness h;
    h.DeclareMethods({"twice"});
    h.AddMethod("twice", "$0:=$1*2+$2");
    EXPECT_EQ(h.Run("vF:=New formula(twice)\nvN:=vF.call(Null value;21;0)"), 0);
    EXPECT_EQ(h.Real("vN"), 42);
}

TEST(FormulaObjects, ThisOutsideAndAfterACall)
{
    Harness h;
    ASSERT_TRUE(h.SetJSON("vO", R"({"n":1})"));
    EXPECT_EQ(h.Run("vA:=This object\nvO.me:=New formula(This object)\nvR:=vO.me()\nvN:=vR.n\nvB:=This object"), 0);
    // Outside a call there is none: a null object.
    for (const char* name : {"vA", "vB"}) {
        ASSERT_EQ(h.Kind(name), CV_Object) << name;
        EXPECT_EQ(cv_Get<ovak::VJSONObject*>(*h.Cell(name), kCVOffPayload), nullptr) << name;
    }
    EXPECT_EQ(h.Real("vN"), 1);
    // Nested calls: each sees its own This, the outer one again afterwards.
    ASSERT_TRUE(h.SetJSON("vP", R"({"n":2})"));
    EXPECT_EQ(h.Run("vP.g:=New formula(This object.n)\nvO.f:=New formula(vP.g()*10+This object.n)\nvN:=vO.f()"), 0);
    EXPECT_EQ(h.Real("vN"), 21);
}

TEST(FormulaObjects, Errors)
{
    struct ErrorCase {
        const char* fCode;
        int fError;
    };
    for (const ErrorCase& c : std::vector<ErrorCase>{
             {"vF:=New formula from string(\"$x+1\")", -10737},
             {"vF:=New formula($1)\nvF.a:=1", -10702},
             {"vF:=New formula($1)\nvF.call:=1", -10702},
         }) {
        Harness h;
        EXPECT_EQ(h.Run(c.fCode), c.fError) << c.fCode;
    }
    // An error inside the formula is the caller's error, as if the
    // expression had been written in the calling line.
    Harness h;
    const int direct = h.Run("vN:=Upper case(1)");
    ASSERT_NE(direct, 0);
    EXPECT_EQ(h.Run("vF:=New formula(Upper case(1))\nvN:=vF.call()\nvAfter:=1"), direct);
    EXPECT_NE(h.Kind("vAfter"), CV_Real);
}

TEST(FormulaObjects, BinaryFormRoundTrip)
{
    Harness h;
    ASSERT_TRUE(h.SetJSON("vO", R"({"n":40})"));
    ASSERT_EQ(h.Run("$o:=Json copy(vO)\n$k:=2\nvF:=New formula($1+$k+$o.n)"), 0);
    VFormulaObject* formula = FormulaIn(h, "vF");
    ASSERT_NE(formula, nullptr);
    const std::string data = BinaryForm(*formula);

    ovak::VError error = ovak::VE_OK;
    ovak::VJSONObject* copy = VFormulaObject::CreateIJSONObject(VFormulaObject::sSignature, data.data(), data.size(),
                                                                error, interp_test::EnglishLanguage());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(error, ovak::VE_OK);
    ovak::VJSONValue value(copy);
    copy->Release();
    VFormulaObject* read = VFormulaObject::From(copy);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->CapturedCount(), 1);
    EXPECT_EQ(read->FirstCapturedIndex(), formula->FirstCapturedIndex());
    ovak::VString source, description;
    read->GetSource(source);
    read->GetDescription(description);
    EXPECT_EQ(description.ToStdString(), "<<Formula: " + source.ToStdString() + " >>");
    ovak::VString described;   // the same text through the object's description operation
    EXPECT_EQ(read->IJSON_GetDescription(copy, described), ovak::kJSONImpl_Handled);
    EXPECT_EQ(described.ToStdString(), description.ToStdString());
    // The copy runs like the original, with its captured object.
    ASSERT_TRUE(h.SetJSONValue("vG", value));
    EXPECT_EQ(h.Run("vN:=vG.call(Null value;0)"), 0);
    EXPECT_EQ(h.Real("vN"), 42);
}

// The stream form of a database identifier.
std::string StreamedID(const char* inID)
{
    ovak::VPtrStream stream;
    EXPECT_EQ(stream.OpenWriting(), ovak::VE_OK);
    EXPECT_EQ(ovak::VString(inID).WriteToStream(&stream), ovak::VE_OK);
    (void)stream.CloseWriting();
    return std::string(static_cast<const char*>(stream.GetDataPtr()), stream.GetDataSize());
}

TEST(FormulaObjects, BinaryFormRefusesBadData)
{
    Harness h;
    ASSERT_TRUE(h.SetJSON("vO", R"({"n":1})"));
    ASSERT_EQ(h.Run("$o:=Json copy(vO)\nvF:=New formula($o.n+$1)\nvP:=New formula(1+2)"), 0);
    VFormulaObject* formula = FormulaIn(h, "vF");
    ASSERT_NE(formula, nullptr);
    const std::string data = BinaryForm(*formula);
    ovak::VError error = ovak::VE_OK;
    // Every truncation is refused with an error, nothing half-made.
    for (size_t n = 0; n < data.size(); ++n) {
        EXPECT_EQ(VFormulaObject::CreateIJSONObject(VFormulaObject::sSignature, data.data(), n, error), nullptr) << n;
        EXPECT_NE(error, ovak::VE_OK) << n;
    }
    EXPECT_EQ(VFormulaObject::CreateIJSONObject(0x41424344, data.data(), data.size(), error), nullptr);
    EXPECT_NE(error, ovak::VE_OK);

    // A formula whose database is not open gives the toolbox's error 3; a
    // finder that knows the identifier lets it read.
    VFormulaObject* simple = FormulaIn(h, "vP");
    ASSERT_NE(simple, nullptr);
    const std::string named = StreamedID("/closed") + BinaryForm(*simple).substr(StreamedID("").size());
    EXPECT_EQ(VFormulaObject::CreateIJSONObject(VFormulaObject::sSignature, named.data(), named.size(), error), nullptr);
    EXPECT_EQ(error, ovak::VE_UNIMPLEMENTED);
    static ovak::V8ZDatabase sOpen;
    VFormulaObject::SetDatabaseFinder([](const ovak::VString& inID) -> ovak::V8ZDatabase* {
        return inID == ovak::VString("/closed") ? &sOpen : nullptr;
    });
    ovak::VJSONObject* found =
        VFormulaObject::CreateIJSONObject(VFormulaObject::sSignature, named.data(), named.size(), error);
    VFormulaObject::SetDatabaseFinder(nullptr);
    ASSERT_NE(found, nullptr);
    found->Release();
}

// Without a finder of its own the binary form looks in the open host
// database: its identifier (or the empty one) gives the host, any other
// identifier that is no component of it the toolbox's error 3.
TEST(FormulaObjects, BinaryFormFindsTheOpenHostDatabase)
{
    struct Host : ovak::V8ZDatabase {
        void GetID(ovak::VString& outID) const override { outID = ovak::VString("host-7"); }
    };
    Harness h;
    ASSERT_EQ(h.Run("vP:=New formula(1+2)"), 0);
    VFormulaObject* simple = FormulaIn(h, "vP");
    ASSERT_NE(simple, nullptr);
    const std::string rest = BinaryForm(*simple).substr(StreamedID("").size());
    static Host sHost;
    ovak::db_SetHostDatabase(&sHost);
    for (const char* id : {"", "host-7", "other"}) {
        const std::string data = StreamedID(id) + rest;
        ovak::VError error = ovak::VE_OK;
        ovak::VJSONObject* read =
            VFormulaObject::CreateIJSONObject(VFormulaObject::sSignature, data.data(), data.size(), error);
        if (std::string(id) == "other") {
            EXPECT_EQ(read, nullptr);
            EXPECT_EQ(error, ovak::VE_UNIMPLEMENTED);
        } else {
            ASSERT_NE(read, nullptr) << id;
            read->Release();
        }
    }
    ovak::db_SetHostDatabase(nullptr);
}

// Objects holding formulas keep them through the JSON binary form and
// through the value stream that carries variables elsewhere (its object form
// is that binary form); the copies run with their captured values.
TEST(FormulaObjects, CarriedInsideObjectsThroughTheBinaryForms)
{
    Harness h;
    ASSERT_TRUE(h.SetJSON("vO", R"({"n":40})"));
    ASSERT_TRUE(h.SetJSON("vH", R"({"k":1})"));
    ASSERT_EQ(h.Run("$o:=Json copy(vO)\nvH.f:=New formula($1+$o.n)\nvH.g:=New formula(6*7)"), 0);
    const champvar_template<256>* cell = h.Cell("vH");
    ASSERT_NE(cell, nullptr);
    ASSERT_EQ(cell->fKind, CV_Object);
    const ovak::VJSONValue holder(cv_Get<ovak::VJSONObject*>(*cell, kCVOffPayload));

    std::string bytes;
    ovak::VJSONBinaryWriter writer;
    ASSERT_EQ(writer.StreamValue(holder, bytes), ovak::VE_OK);
    ovak::VJSONValue read;
    ovak::VJSONBinaryImporter importer(bytes.data(), bytes.size());
    ASSERT_EQ(importer.GetValue(read), ovak::VE_OK);
    ASSERT_TRUE(read.IsObject());
    ASSERT_NE(VFormulaObject::From(read.GetObject()->GetProperty(ovak::VString("f")).GetObject()), nullptr);
    ASSERT_TRUE(h.SetJSONValue("vR", read));
    EXPECT_EQ(h.Run("vN:=vR.f(2)+vR.g()+vR.k"), 0);
    EXPECT_EQ(h.Real("vN"), 42 + 42 + 1);
    EXPECT_EQ(h.Run("vT:=vR.f._shareable\nvU:=vR.g._shareable"), 0);
    EXPECT_FALSE(h.Bool("vT"));
    EXPECT_TRUE(h.Bool("vU"));

    ovak::VPtrStream stream;
    ASSERT_EQ(stream.OpenWriting(), ovak::VE_OK);
    ASSERT_EQ(WriteChampVarToStream(&stream, *cell, nullptr), ovak::VE_OK);
    (void)stream.CloseWriting();
    ovak::VConstPtrStream in(stream.GetDataPtr(), stream.GetDataSize());
    ASSERT_EQ(in.OpenReading(), ovak::VE_OK);
    champvar_template<256> copy;
    copy.fKind = CV_Undefined;
    ASSERT_EQ(ReadChampVarFromStream(&in, &copy, nullptr), ovak::VE_OK);
    (void)in.CloseReading();
    ASSERT_EQ(copy.fKind, CV_Object);
    const ovak::VJSONValue streamed(cv_Get<ovak::VJSONObject*>(copy, kCVOffPayload));
    ASSERT_TRUE(h.SetJSONValue("vS", streamed));
    DisposeCV(&copy);
    EXPECT_EQ(h.Run("vN:=vS.f(1)"), 0);
    EXPECT_EQ(h.Real("vN"), 41);
}

// A formula whose bytes are damaged, or an object of a class nobody
// registered, makes the whole value unreadable rather than a plain object.
TEST(FormulaObjects, BinaryFormOfAnUnknownOrDamagedObjectIsRefused)
{
    Harness h;
    ASSERT_TRUE(h.SetJSON("vH", "{}"));
    ASSERT_EQ(h.Run("vH.g:=New formula(6*7)"), 0);
    const ovak::VJSONValue holder(cv_Get<ovak::VJSONObject*>(*h.Cell("vH"), kCVOffPayload));
    std::string bytes;
    ovak::VJSONBinaryWriter writer;
    ASSERT_EQ(writer.StreamValue(holder, bytes), ovak::VE_OK);
    // The formula's tag follows the header, the object's count and its one
    // property name "g": 5 + 1 + 4 + 4 + 2 bytes.
    const size_t tag = 16;
    ASSERT_GT(bytes.size(), tag + 13);
    ASSERT_EQ(uint8_t(bytes[tag]), ovak::kJSONBinaryTag_ImplObject);

    std::string unknown = bytes;
    unknown[tag + 1] ^= 0x55;   // another signature
    std::string cut = bytes;
    cut[tag + 5] = char(uint8_t(cut[tag + 5]) - 1);   // count one byte short
    std::string damaged = bytes;
    damaged[tag + 13] ^= 0x7F;   // the database identifier's length
    for (const std::string* b : {&unknown, &cut, &damaged}) {
        ovak::VJSONValue read;
        ovak::VJSONBinaryImporter importer(b->data(), b->size());
        EXPECT_NE(importer.GetValue(read), ovak::VE_OK);
        EXPECT_TRUE(read.IsUndefined());
    }
}

TEST(FormulaObjects, RunawayRecursionEndsWithTheStackError)
{
    Harness h;
    ASSERT_TRUE(h.SetJSON("vO", "{}"));
    EXPECT_EQ(h.Run("vO.f:=New formula(This object.f())\nvO.f()"), -9996);
}

}  // namespace
