// The one-look-up reader of a parameter's kind and real value: the same
// kind as GetParamKind, the same value and errors as GetRealParam, over
// value cells, variables found by name or handed by the call, fields and
// missing parameters.
#include <gtest/gtest.h>

#include <functional>

#include "LinkBuilder.h"
#include "values/calling/VCommandParams.h"
#include "values/calling/VParamReader.h"
#include "values/context/VVariableEntry.h"
#include "values/datasources/IFieldTable.h"

using namespace dstest;
using namespace ovak;
using Errors = std::vector<int>;

namespace {

// Table 1 of one record whose field 2 is a real.
class OneRealField : public IFieldTable, public IFieldRecord {
public:
    int GetFieldValue(int16_t inField, bool, Cell* outValue) override
    {
        if (inField != 2)
            return -1;
        *outValue = Real(8.25);
        return 0;
    }
    int SetFieldValue(int16_t, Cell*, uint32_t) override { return -1; }
    int GetFieldString(int16_t, bool, VString&) override { return -1; }
    int SetFieldString(int16_t, const VString&) override { return -1; }
    int GetFieldBlobSize(int16_t, int32_t*) override { return -1; }
    int SetFieldBlobData(int16_t, const void*, int32_t) override { return -1; }
    int SetFieldBlobSize(int16_t, int32_t, bool, uint8_t) override { return -1; }
    void TouchField(int16_t) override {}

    int16_t GetTableNumber() const override { return 1; }
    IFieldRecord* GetCurrentRecord() override { return this; }
    uint32_t GetCurrentRecordFieldStamp(int16_t) override { return 1; }
    uint8_t GetFieldKind(int16_t inField, int16_t* outLength) override
    {
        if (outLength != nullptr)
            *outLength = 0;
        return inField == 2 ? 1 : 0;   // a real field
    }
    VDBLanguageContext* GetLanguageContext() override { return nullptr; }
    VDBTableContext* AsTableContext() override { return nullptr; }
};

}   // namespace

TEST(ParamReader, KindAndRealAsTheGeneralReaders)
{
    // Each case: the call's parameters, the one read, what it must give.
    struct Case {
        const char* what;
        std::function<void(LinkBuilder&)> build;
        int number;
        uint8_t kind;
        double real;
        Errors errors;
        bool handed = false;
    };
    OneRealField table;
    VVariableEntry handedLong;
    handedLong.fValue = Long(4);
    VVariableEntry handedReal;
    handedReal.fValue = Real(-6.5);
    VVariableEntry handedText;
    handedText.fValue = Text("12");
    uint32_t removals = 0;
    // The handed entries differ from the variables of the same names, so
    // a read that looks the variable up again shows.
    VBoundVariable bound[3] = {{&handedLong, &removals, 0}, {&handedReal, &removals, 0}, {&handedText, &removals, 0}};
    const auto handAll = [&](LinkBuilder& b) {
        b.fServices.Define(1, "vA", Long(1));
        b.fServices.Define(1, "vB", Long(1));
        b.fServices.Define(1, "vC", Long(1));
        b.Variable("vA").Variable("vB").Variable("vC");
    };
    Case cases[] = {
        {"a real value", [](LinkBuilder& b) { b.Value(Real(2.75)); }, 1, CV_Real, 2.75, {}},
        {"a longint value", [](LinkBuilder& b) { b.Value(Long(-7)); }, 1, CV_Long, -7, {}},
        {"a text value", [](LinkBuilder& b) { b.Value(Text("12")); }, 1, CV_StrUnicode, 0, {7}},
        {"a real variable by name",
         [](LinkBuilder& b) {
             b.fServices.Define(1, "vR", Real(1.5));
             b.Variable("vR");
         },
         1,
         CV_Real,
         1.5,
         {}},
        {"a text variable by name",
         [](LinkBuilder& b) {
             b.fServices.Define(1, "vT", Text("x"));
             b.Variable("vT");
         },
         1,
         CV_StrUnicode,
         0,
         {7}},
        {"a variable that does not exist", [](LinkBuilder& b) { b.Variable("vNone"); }, 1, CV_Undefined, 0, {48}},
        {"a handed longint variable", handAll, 1, CV_Long, 4, {}, true},
        {"a handed real variable", handAll, 2, CV_Real, -6.5, {}, true},
        {"a handed text variable", handAll, 3, CV_StrUnicode, 0, {7}, true},
        {"a real field",
         [&](LinkBuilder& b) {
             b.fServices.fTables[1] = &table;
             b.Field(1, 2);
         },
         1,
         CV_Real,
         8.25,
         {}},
        {"a field of no table", [](LinkBuilder& b) { b.Field(5, 2); }, 1, CV_Undefined, 0, {}},
        {"a missing parameter", [](LinkBuilder& b) { b.Value(Real(1)); }, 3, CV_Undefined, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LinkBuilder b;
        c.build(b);
        runtime8zLink* link = b.Link();
        if (c.handed) {
            link->fBound = bound;
            link->fBoundMask = 0x7;
        }
        ErrorWatch w;
        {
            VParamReader reader(link, c.number);
            EXPECT_EQ(reader.Kind(), c.kind);
            EXPECT_EQ(reader.Real(), c.real);
        }
        const Errors read = w.Numbers();
        EXPECT_EQ(read, c.errors);
        w.Reset();
        // The general readers agree.
        EXPECT_EQ(GetParamKind(link, c.number), c.kind);
        EXPECT_EQ(GetRealParam(link, c.number), c.real);
        EXPECT_EQ(w.Numbers(), c.errors);
    }
    // A handed entry no longer valid (an entry was removed since the call
    // was bound): the variable is found by its name.
    LinkBuilder b;
    handAll(b);
    runtime8zLink* link = b.Link();
    link->fBound = bound;
    link->fBoundMask = 0x7;
    removals = 1;
    VParamReader reader(link, 2);
    EXPECT_EQ(reader.Kind(), CV_Long);
    EXPECT_EQ(reader.Real(), 1.0);
    effcv(&handedText.fValue);
}
