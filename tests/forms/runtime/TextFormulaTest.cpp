// Value references in texts, expanded against the variables of a real
// language context: formats, nesting, references that come back, texts
// that hold no reference; the text formula of a static text following its
// variable; default values with their tokens.
#include <gtest/gtest.h>

#include <string>

#include "InterpreterHarness.h"
#include "forms/model/VJSONForm.h"
#include "forms/runtime/VFormContext_runtime.h"
#include "forms/runtime/VTextFormulas.h"
#include "platform/core/VJSONImporter.h"
#include "values/ChampVar.h"
#include "values/datasources/VDataSources.h"

using namespace ovak;

namespace {

std::string Expanded(interp_test::Harness& h, const char* inText)
{
    VString text(inText);
    InsertVal(&h.Context(), text, nullptr);
    return text.ToStdString();
}

// A date field as the default sees it: its kind, and the date written.
class DateTarget : public VDataSource {
public:
    DateTarget() : VDataSource(0) {}
    VDataSource* Clone() const override { return new DateTarget(*this); }
    uint8_t GetValueKind(int16_t& outLength) override
    {
        outLength = 0;
        return CV_Date;
    }
    EDataSourceError SetDate(const datum& inValue) override
    {
        fDate = inValue;
        fWritten = true;
        return EDataSourceError{};
    }
    datum fDate{};
    bool fWritten = false;
};

}   // namespace

TEST(TextFormulas, ReferencesExpandToTheirValues)
{
    interp_test::Harness h;
    ASSERT_EQ(h.Run("vTotal:=1234.5\nvName:=\"Ann\"\nvInner:=\"<vName>\"\nvLoop:=\"<vLoop>\"\n"
                    "<>vShared:=\"all\""),
              0);
    // The number format language applies.
    EXPECT_EQ(Expanded(h, "Total: <vTotal;###,##0.00>!"), "Total: 1,234.50!");
    struct Case {
        const char* text;
        const char* expanded;
    } cases[] = {
        {"Hello <vName>", "Hello Ann"},
        {"<vInner> again", "Ann again"},          // the value's own reference, a later pass
        {"[<vLoop>]", "[]"},                      // comes back at every pass: removed
        {"Shared: <<>vShared>", "Shared: all"},   // interprocess
        {"<> is empty", " is empty"},             // a reference to no name
        {"a < b", "a < b"},                       // never closed
        {"last <", "last <"},
        {"<open <vName>", "<open <vName>"},   // nested in an unclosed one
        {"<vMissing>", ""},                   // no such variable
        {"plain", "plain"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Expanded(h, c.text), c.expanded);
    }
}

TEST(TextFormulas, NeedsInsertValWantsACompleteReference)
{
    struct Case {
        const char* text;
        bool needs;
    } cases[] = {{"<a>", true}, {"x <a> y", true}, {"a<", false}, {"<a", false}, {"a > b", false}, {"", false}};
    for (const Case& c : cases)
        EXPECT_EQ(NeedsInsertVal(VString(c.text)), c.needs) << c.text;
}

TEST(TextFormulas, StaticTextFollowsItsVariable)
{
    interp_test::Harness h;
    ASSERT_EQ(h.Run("vTotal:=12"), 0);
    const std::string twelve = Expanded(h, "<vTotal;##0.00>");
    VJSONValue definition;
    ASSERT_EQ(VJSONImporter::ParseString(VString(R"({"pages":[{"objects":{}},{"objects":{
      "sum":{"type":"text","text":"Sum: <vTotal;##0.00>","left":0,"top":0,"width":100,"height":20},
      "fixed":{"type":"text","text":"No reference","left":0,"top":30,"width":100,"height":20}
    }}]})"),
                                         definition),
              VE_OK);
    VRefPtr<VJSONForm> form = AdoptRef(new VJSONForm(nullptr, nullptr, VString("T"), nullptr, definition.GetObject()));
    VFormContext_runtime context(nullptr, nullptr, &h.Context());
    ASSERT_TRUE(context.LoadForm(form.Get()));
    VFormObject_runtime* sum = context.FindObjectByName(VString("sum"));
    EXPECT_EQ(context.GetShownText(*sum).ToStdString(), "Sum: " + twelve);
    EXPECT_EQ(context.GetShownText(*context.FindObjectByName(VString("fixed"))).ToStdString(), "No reference");
    // Unchanged values report no change; a new value shows.
    EXPECT_FALSE(context.ComputeTextFormulas());
    ASSERT_EQ(h.Run("vTotal:=7"), 0);
    EXPECT_TRUE(context.ComputeTextFormulas());
    EXPECT_EQ(context.GetShownText(*sum).ToStdString(), "Sum: " + Expanded(h, "<vTotal;##0.00>"));
    EXPECT_NE(context.GetShownText(*sum).ToStdString(), "Sum: " + twelve);
}

TEST(TextFormulas, DefaultValuesWriteByTheTargetsKind)
{
    interp_test::Harness h;
    ASSERT_EQ(h.Run("vToday:=Current date\nvDay:=vToday-1\nvText:=\"x\"\nvReal:=0.5"), 0);
    auto write = [&](const char* inDefault, const char* inVariable) {
        VDataSource_variable target(&h.Context(), 1, VString(inVariable), 0);
        calcdefault(VString(inDefault), &target, nullptr, &h.Context());
    };
    write("#D", "vDay");
    write("#d", "vUntyped");
    write("#X", "vText");
    write("12", "vReal");
    write("12", "vLoose");
    ASSERT_EQ(h.Run("vSameDay:=(vDay=vToday)\nvSameUntyped:=(vUntyped=vToday)"), 0);
    EXPECT_TRUE(h.Bool("vSameDay"));
    EXPECT_EQ(h.Kind("vUntyped"), CV_Date);
    EXPECT_TRUE(h.Bool("vSameUntyped"));
    EXPECT_EQ(h.Text("vText"), "");
    EXPECT_EQ(h.Real("vReal"), 12);
    EXPECT_TRUE(IsAlphaKind(h.Kind("vLoose")));
    EXPECT_EQ(h.Text("vLoose"), "12");

    // A date field takes today's date.
    DateTarget field;
    calcdefault(VString("#D"), &field, nullptr, &h.Context());
    ASSERT_TRUE(field.fWritten);
    const champvar_template<256>* today = h.Cell("vToday");
    datum expected{};
    std::memcpy(&expected, today->fPayload, sizeof expected);
    EXPECT_EQ(field.fDate.year, expected.year);
    EXPECT_EQ(field.fDate.month, expected.month);
    EXPECT_EQ(field.fDate.day, expected.day);
}
