// What the widgets do with values outside their rules, read from a form
// file or typed into the property list: enumeration words they do not
// know, numbers outside a table, counts below one, negative radii and dash
// patterns of the wrong kind.
#include <gtest/gtest.h>

#include <string>

#include "formeditor/widgets/detail/VJsonWidgetButton.h"
#include "formeditor/widgets/detail/VJsonWidgetShape.h"
#include "formeditor/widgets/detail/VJsonWidgetText.h"
#include "tests/formeditor/widgets/support/WidgetHarness.h"

using namespace ovak;
using namespace widgettests;

// A word outside its table loads in error: the property list shows the
// word as read, in error, and the widget works with the table's first
// value.
TEST(WidgetBadInput, UnknownWordsLoadInErrorAndKeepTheFirstValue)
{
    struct Row {
        const char* fixture;
        ::LayoutObject::ObjectProperty id;
        const char* parameterBlockStart;   // what the drawing takes, when it shows
    } rows[] = {
        {R"({"type":"button","style":"fancy","text":"A"})", 500, "A;;;4;1;0;2;"},
        {R"({"type":"button","style":"bevel","textPlacement":"middle","text":"A"})", 499, "A;;;1;1;0;8;"},
        {R"({"type":"button","popupPlacement":"above"})", 513, nullptr},
        {R"({"type":"button","borderStyle":"wavy"})", 221, nullptr},
        {R"({"type":"button","style":8})", 500, nullptr},   // a number where a word belongs
        {R"({"type":"text","textAlign":"diagonal"})", 237, nullptr},
        {R"({"type":"checkbox","dataSourceTypeHint":"decimal"})", 204, nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fixture);
        WidgetDocument doc;
        VJsonLayoutObject* widget = Load(doc.fDocument, row.fixture);
        ASSERT_NE(widget, nullptr);
        int error = 0;
        (void)Shown(*widget, row.id, &error);
        EXPECT_EQ(error, 1);
        if (row.parameterBlockStart != nullptr) {
            auto* button = dynamic_cast<VJsonWidgetButton_Base*>(widget);
            ASSERT_NE(button, nullptr);
            const std::string block = button->GetFormatString().ToStdString();
            EXPECT_EQ(block.substr(0, std::string(row.parameterBlockStart).size()), row.parameterBlockStart);
        }
    }
    WidgetDocument doc;
    auto* push = Load<VJsonWidgetPushButton>(doc.fDocument, R"({"type":"button","popupPlacement":"above"})");
    EXPECT_EQ(push->GetPopupPlacement(), VJsonWidgetPushButton::e_pp_none);
    auto* text = Load<VJsonWidgetStaticText>(doc.fDocument, R"({"type":"text","textAlign":"diagonal"})", "T");
    EXPECT_EQ(text->GetTextAlign(), VJsonLayoutObject::e_h_automatic);
}

// Typed into the list: a number outside the table and an unknown word are
// refused and leave the key as it was; counts below one become one; a
// negative radius its size.
TEST(WidgetBadInput, ValuesTypedIntoTheListOutsideTheirRules)
{
    struct Row {
        const char* fixture;
        ::LayoutObject::ObjectProperty id;
        const char* key;
        const char* value;
        const char* stored;
        int error;
    } rows[] = {
        {R"({"type":"button","style":"bevel"})", 500, "style", "99", R"("bevel")", 1},
        {R"({"type":"button","style":"bevel"})", 500, "style", "1", R"("bevel")", 1},
        {R"({"type":"button","style":"bevel"})", 500, "style", R"("fancy")", R"("bevel")", 1},
        {R"({"type":"button","style":"bevel"})", 499, "textPlacement", "6", "undefined", 1},
        {R"({"type":"button","style":"bevel"})", 513, "popupPlacement", "-1", "undefined", 1},
        {R"({"type":"text"})", 237, "textAlign", "5", "undefined", 1},
        {R"({"type":"button","style":"bevel"})", 500, "style", "[8]", R"("bevel")", 1},
        {R"({"type":"button","style":"bevel"})", 556, "iconFrames", "0", "1", 0},
        {R"({"type":"button","style":"bevel"})", 556, "iconFrames", "-4", "1", 0},
        {R"({"type":"rectangle"})", 218, "borderRadius", "-7", "7", 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.fixture) + " " + std::to_string(row.id) + " " + row.value);
        WidgetDocument doc;
        VJsonLayoutObject* widget = Load(doc.fDocument, row.fixture);
        ASSERT_NE(widget, nullptr);
        const SetResult set = SetWithUndo(doc.fDocument, *widget, row.id, row.value);
        EXPECT_EQ(set.error, row.error);
        EXPECT_EQ(KeyText(*widget, row.key), row.stored);
    }
}

// A dash pattern of any other JSON kind draws a plain line and shows as
// empty text.
TEST(WidgetBadInput, DashPatternsOfAnotherKindDrawPlain)
{
    for (const char* value : {"true", "12", R"({"a":1})", "null"}) {
        SCOPED_TRACE(value);
        WidgetDocument doc;
        auto* rect = Load<VJsonWidgetRect>(doc.fDocument,
                                           std::string(R"({"type":"rectangle","strokeDashArray":)") + value + "}");
        ASSERT_NE(rect, nullptr);
        EXPECT_EQ(rect->GetDrawingSpec().GetLineMode(), 1);
        EXPECT_EQ(Shown(*rect, 225), R"("")");
    }
    // A negative radius read from a file draws as its size.
    WidgetDocument doc;
    auto* rect = Load<VJsonWidgetRect>(doc.fDocument, R"({"type":"rectangle","borderRadius":-4})");
    EXPECT_EQ(rect->GetDrawingSpec().GetCornerRadius(), 4);
}
