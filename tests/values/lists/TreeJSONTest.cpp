// The JSON form of lists: every stored attribute written in its order and
// read back, the older shapes read, keys of another JSON type read as
// absent, values that are no list read nothing, and sublists nested
// deeper than the reader's bound keep their upper levels.
#include <gtest/gtest.h>

#include <string>

#include "platform/core/VError.h"
#include "platform/core/VJSONImporter.h"
#include "platform/core/VJSONWriter.h"
#include "values/VTree.h"

using namespace ovak;

namespace {

VJSONValue Parse(const std::string& inText)
{
    VJSONValue value;
    EXPECT_EQ(VJSONImporter::ParseUTF8(reinterpret_cast<const uint8_t*>(inText.data()), inText.size(), value), VE_OK)
        << inText;
    return value;
}

std::string Written(const VTree& inList)
{
    VJSONValue value;
    inList.SaveToJSON(value);
    VString text;
    EXPECT_EQ(VJSONWriter().StringifyValue(value, text), VE_OK);
    return text.ToStdString();
}

// text[ref,e(ditable),c(ollapsed),style,color]{children}
std::string Shape(const VTree& inList)
{
    std::string out;
    for (const VTreeItem& item : inList.GetItems()) {
        if (!out.empty())
            out += " ";
        out += item.GetText().ToStdString() + "[" + std::to_string(item.GetTreeItemRef()) +
               (item.fEditable ? ",e" : "") + (item.IsCollapsedByDefault() ? ",c" : "") + "," +
               std::to_string(item.GetFontStyle()) + "," + std::to_string(item.fColor) + "]";
        if (item.GetChildren() != nullptr)
            out += "{" + Shape(*item.GetChildren()) + "}";
    }
    return out;
}

}   // namespace

TEST(TreeJSON, EveryStoredAttributeRoundTrips)
{
    VRefPtr<VTree> list = AdoptRef(new VTree());
    list->GetProperties().fLineHeight = 22;
    list->GetProperties().fLineHeightSet = true;
    list->GetProperties().fEditable = false;
    list->GetProperties().fEditableSet = true;
    list->SetCustomData(7);
    VTreeItem* fruit = list->NewChild(VString("Fruit"), 0, nullptr);
    fruit->SetTreeItemRef(10);
    fruit->fEditable = true;
    fruit->SetCollapsedByDefault(true);
    fruit->SetFontStyle(1 | 2 | 4);
    fruit->fColor = 0x123456;
    (void)fruit->GetOrCreateCustomData()->SetString(VValueBag::StKey("8Z_standard_action_name"), VString("copy"));
    VRefPtr<VTree> inner = AdoptRef(new VTree());
    VTreeItem* apple = inner->NewChild(VString("Apple"), 0, nullptr);
    apple->SetTreeItemRef(11);
    apple->SetCollapsedByDefault(false);
    apple->fColor = -1;
    ASSERT_TRUE(list->GetChildAt(0)->SetChildren(inner.Get()));
    // An empty sublist is not written.
    VTreeItem* bread = list->NewChild(VString("Bread"), 0, nullptr);
    bread->SetTreeItemRef(20);
    bread->SetCollapsedByDefault(false);
    VRefPtr<VTree> empty = AdoptRef(new VTree());
    ASSERT_TRUE(bread->SetChildren(empty.Get()));

    const std::string text = Written(*list);
    EXPECT_EQ(text, R"({"lineHeight":22,"editable":false,"customDataInteger":7,"items":[)"
                    R"({"text":"Fruit","ref":10,"editable":true,"collapsed":true,"action":"copy",)"
                    R"("fontWeight":"bold","fontStyle":"italic","textDecoration":"underline","stroke":"#123456",)"
                    R"("subTree":{"items":[{"text":"Apple","ref":11,"editable":false,"stroke":"automatic"}]}},)"
                    R"({"text":"Bread","ref":20,"editable":false}]})");

    VRefPtr<VTree> read = AdoptRef(new VTree());
    ASSERT_TRUE(read->LoadFromJSON(Parse(text)));
    EXPECT_EQ(Shape(*read), "Fruit[10,e,c,7,1193046]{Apple[11,0,-1]} Bread[20,0,0]");
    EXPECT_TRUE(read->GetProperties().fLineHeightSet);
    EXPECT_EQ(read->GetProperties().fLineHeight, 22);
    EXPECT_TRUE(read->GetProperties().fEditableSet);
    int32_t number = 0;
    ASSERT_TRUE(read->GetCustomData(number));
    EXPECT_EQ(number, 7);
    VString action;
    ASSERT_NE(read->GetChildAt(0)->GetCustomData(), nullptr);
    EXPECT_TRUE(read->GetChildAt(0)->GetCustomData()->GetString(VValueBag::StKey("8Z_standard_action_name"), action));
    EXPECT_EQ(action.ToStdString(), "copy");
    EXPECT_EQ(Written(*read), text);

    // A list without anything set writes an empty object.
    VRefPtr<VTree> none = AdoptRef(new VTree());
    EXPECT_EQ(Written(*none), "{}");
}

TEST(TreeJSON, OlderShapesAndWrongTypes)
{
    struct Case {
        const char* fJSON;
        const char* fShape;
    };
    const Case cases[] = {
        // A bare array; plain values are editable items of their text.
        {R"(["a","b",3,true])", "a[0,e,0,0] b[0,e,0,0] 3[0,e,0,0] true[0,e,0,0]"},
        // The lists written before this form.
        {R"({"values":["S",{"value":"M","children":["M1","M2"]}]})", "S[0,e,0,0] M[0,0,0]{M1[0,e,0,0] M2[0,e,0,0]}"},
        // Keys of another JSON type read as absent; comparisons are exact.
        {R"({"items":[{"text":5,"ref":"9","editable":"yes","collapsed":1,"textDecoration":"Underline",)"
         R"("fontWeight":"Bold","stroke":"#00000"}]})",
         "[0,0,0]"},
        // "#000000" is colour 0, no colour of its own; numbers are truncated.
        {R"({"items":[{"text":"x","ref":4.9,"stroke":"#000000","collapsed":false}]})", "x[4,0,0]"},
        // "stroke" takes the colours the forms take: names, rgb(), short
        // hexadecimal; "transparent" and what no form reads leave none.
        {R"j({"items":[{"text":"a","stroke":"red"},{"text":"b","stroke":"rgb(0,128,255)"},)j"
         R"({"text":"c","stroke":"#fa0"},{"text":"d","stroke":"transparent"},{"text":"e","stroke":"reddish"}]})",
         "a[0,0,16711680] b[0,0,33023] c[0,0,16755200] d[0,0,0] e[0,0,0]"},
        // "subTree" of any value gives the item a sublist.
        {R"({"items":[{"text":"p","subTree":null},{"text":"q","subTree":["r"]}]})", "p[0,0,0]{} q[0,0,0]{r[0,e,0,0]}"},
        // "items" that is no array gives no item.
        {R"({"items":{"text":"x"},"lineHeight":"20"})", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fJSON);
        VRefPtr<VTree> list = AdoptRef(new VTree());
        EXPECT_TRUE(list->LoadFromJSON(Parse(c.fJSON)));
        EXPECT_EQ(Shape(*list), c.fShape);
        EXPECT_FALSE(list->GetProperties().fLineHeightSet);
    }
    // Values that are no list read nothing; a list read adds to the items.
    VRefPtr<VTree> list = AdoptRef(new VTree());
    (void)list->NewChild(VString("kept"), 0, nullptr);
    for (const char* json : {"5", R"("text")", "null"}) {
        SCOPED_TRACE(json);
        EXPECT_FALSE(list->LoadFromJSON(Parse(json)));
    }
    EXPECT_TRUE(list->LoadFromJSON(Parse(R"(["added"])")));
    // The item made here is collapsed as every new item; the one read is
    // expanded, as its text does not say "collapsed".
    EXPECT_EQ(Shape(*list), "kept[0,c,0,0] added[0,e,0,0]");
}

TEST(TreeJSON, SublistsNestedTooDeepKeepTheirUpperLevels)
{
    // 300 levels, built as a value: the text reader stops deeper JSON itself.
    VJSONValue value(JSON_null);
    for (int level = 0; level < 300; ++level) {
        VRefPtr<VJSONObject> item = AdoptRef(new VJSONObject);
        (void)item->SetPropertyAsString(VString("text"), VString("level"));
        if (!value.IsNull())
            (void)item->SetProperty(VString("subTree"), value);
        VRefPtr<VJSONArray> items = AdoptRef(new VJSONArray);
        (void)items->Push(VJSONValue(item.Get()));
        VRefPtr<VJSONObject> list = AdoptRef(new VJSONObject);
        (void)list->SetProperty(VString("items"), VJSONValue(items.Get()));
        value = VJSONValue(list.Get());
    }
    VRefPtr<VTree> list = AdoptRef(new VTree());
    EXPECT_FALSE(list->LoadFromJSON(value));
    int depth = 0;
    for (const VTree* level = list.Get(); level->GetChildCount() == 1 && level->GetChildAt(0)->GetChildren();
         level = level->GetChildAt(0)->GetChildren())
        ++depth;
    EXPECT_EQ(depth, 256);
}
