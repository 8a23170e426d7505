// The drop-down list through the property protocol: the formats its value
// kind offers, the kind's change that resets the old kind's format, the
// embedded and referenced lists with "saveAs", the remembered value and
// focus, and the outline drawn when the form does not show it.
#include <gtest/gtest.h>

#include <string>

#include "formeditor/widgets/detail/VJsonWidgeDropDown.h"
#include "platform/graphics/VRecordingGraphicContext.h"
#include "tests/formeditor/widgets/support/WidgetHarness.h"

using namespace ovak;
using namespace widgettests;

namespace {

using DD = VJsonWidgeDropDown;

// The extra keys are pasted in front of the closing brace as they are, so a non-empty argument
// must begin with a comma and hold complete members. A key given again, such as "width":20 after
// the 120 here, takes the place of the first.
VJsonWidgeDropDown* DropDown(WidgetDocument& ioDoc, const std::string& inKeys = "")
{
    return Load<VJsonWidgeDropDown>(
        ioDoc.fDocument,
        R"({"type":"dropdown","left":0,"top":0,"width":120,"height":22,"dataSource":"vChoice")" + inKeys + "}");
}

}   // namespace

// Without a hint the list behaves as text. A second document then starts from dates, so that the
// change of kind has a format to drop.
TEST(DropDownWidget, TheValueKindOffersItsFormatAndResetsTheOldOne)
{
    WidgetDocument doc;
    VJsonWidgeDropDown* list = DropDown(doc);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->CanHandleProperty(DD::kProp_TextFormat), 1);
    EXPECT_EQ(list->CanHandleProperty(DD::kProp_NumberFormat), 0);
    EXPECT_EQ(list->CanHandleProperty(DD::kProp_BlankIfNull), 0);

    WidgetDocument dated;
    // All three formats are loaded at once, though only the date format fits the hint. That lets
    // the checks after the change tell "the old kind's format goes" from "every format goes".
    VJsonWidgeDropDown* dates = DropDown(dated, R"(,"dataSourceTypeHint":"arrayDate","dateFormat":"shortCentury",)"
                                                R"("textFormat":"##","numberFormat":"###")");
    ASSERT_NE(dates, nullptr);
    EXPECT_EQ(dates->CanHandleProperty(DD::kProp_DateFormat), 1);
    EXPECT_EQ(dates->CanHandleProperty(DD::kProp_BlankIfNull), 1);
    const std::string before = ObjectText(*dates);
    const SetResult set = SetWithUndo(dated.fDocument, *dates, DD::kProp_DataSourceTypeHint, R"("arrayText")");
    EXPECT_TRUE(set.handled);
    EXPECT_TRUE(set.refreshList);
    EXPECT_EQ(KeyText(*dates, "dateFormat"), "undefined");   // the old kind's format only
    // The text format belongs to the new kind and the number format to neither, and both stay.
    EXPECT_EQ(KeyText(*dates, "textFormat"), R"("##")");
    EXPECT_EQ(KeyText(*dates, "numberFormat"), R"("###")");
    ASSERT_TRUE(dated.fDocument.Undo());
    EXPECT_EQ(ObjectText(*dates), before);
    // What is offered follows the hint in the object, so it must turn back with the undo and not
    // only the text.
    EXPECT_EQ(dates->CanHandleProperty(DD::kProp_DateFormat), 1);
}

TEST(DropDownWidget, ListsEmbeddedAndReferencedAndSaveAs)
{
    const struct {
        const char* keys;
        // What the choice list property shows: "undefined" without a list, -2 for an embedded
        // array, and the object itself for a "$ref".
        const char* shown;
        // Whether "saveAs" is offered. Only the "$ref" with a string counts as a reference here;
        // {"$ref":3} is still shown unchanged but gives 0.
        int saveAs;
    } rows[] = {
        {"", "undefined", 0},
        {R"(,"choiceList":["a","b"])", "-2", 0},
        {R"(,"choiceList":{"$ref":"/SOURCES/lists.json#/colours"})", R"({"$ref":"/SOURCES/lists.json#/colours"})", 1},
        {R"(,"choiceList":{"$ref":3})", R"({"$ref":3})", 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.keys);
        WidgetDocument doc;
        VJsonWidgeDropDown* list = DropDown(doc, row.keys);
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(Shown(*list, DD::kProp_ChoiceList), row.shown);
        EXPECT_EQ(list->CanHandleProperty(DD::kProp_SaveAs), row.saveAs);
    }
    // The set needs a list with a valid reference, because that is the case in which the loop saw
    // "saveAs" offered.
    WidgetDocument doc;
    VJsonWidgeDropDown* list = DropDown(doc, R"(,"choiceList":{"$ref":"/SOURCES/lists.json#/colours"})");
    ASSERT_NE(list, nullptr);
    const SetResult set = SetWithUndo(doc.fDocument, *list, DD::kProp_SaveAs, R"("reference")");
    EXPECT_TRUE(set.handled);
    EXPECT_FALSE(set.refreshList);
    EXPECT_FALSE(set.redraw);
    EXPECT_EQ(KeyText(*list, "saveAs"), R"("reference")");
    ASSERT_TRUE(doc.fDocument.Undo());
    EXPECT_EQ(KeyText(*list, "saveAs"), "undefined");
}

TEST(DropDownWidget, RememberedValueTouchesTheGeometryOnlyWhenSet)
{
    WidgetDocument doc;
    VJsonWidgeDropDown* list = DropDown(doc);
    ASSERT_NE(list, nullptr);
    // Read before the set, since the stamp is only compared for a change and its values mean
    // nothing on their own.
    const uint32_t stamp = doc.fDocument.GetGeometryStamp();
    (void)SetWithUndo(doc.fDocument, *list, DD::kProp_MemorizeValue, "true");
    EXPECT_EQ(KeyText(*list, "memorizeValue"), "true");
    // The second reading separates the two steps: the set must move the stamp, and the undo must
    // remove the key yet leave the stamp where the set put it.
    const uint32_t afterSet = doc.fDocument.GetGeometryStamp();
    EXPECT_NE(afterSet, stamp);
    ASSERT_TRUE(doc.fDocument.Undo());
    EXPECT_EQ(KeyText(*list, "memorizeValue"), "undefined");
    EXPECT_EQ(doc.fDocument.GetGeometryStamp(), afterSet);

    // Focus puts the list in the entry order, with a refresh.
    const SetResult focus = SetWithUndo(doc.fDocument, *list, DD::kProp_Focusable, "true");
    EXPECT_TRUE(focus.refreshList);
    // An index above 0 means the list has a place in the entry order.
    EXPECT_GT(doc.fDocument.GetEntryOrderIndex(list, false, false), 0);
}

TEST(DropDownWidget, AHiddenListDrawsItsOutlineOnly)
{
    WidgetDocument doc;
    VJsonWidgeDropDown* shown = DropDown(doc);
    ASSERT_NE(shown, nullptr);
    VRecordingGraphicContext drawn;
    shown->DrawObject(drawn, nullptr, 0, 0);
    // Drawing must end at state depth 0, so whatever state it pushes has to be popped again, on
    // the outline's path below as well.
    EXPECT_EQ(drawn.GetStateDepth(), 0);
    // The visible list writes its data source's name, which makes "vChoice" the mark of a full
    // drawing. The log is added to the message on failure.
    EXPECT_NE(drawn.GetLog().find("vChoice"), std::string::npos) << drawn.GetLog();
    short w = 0, h = 0;
    shown->BestSize(w, h);
    // The loaded width of 120 is wide enough to be kept; the hidden list's 20 is not.
    EXPECT_EQ(w, 120);
    EXPECT_GT(h, 0);

    WidgetDocument other;
    VJsonWidgeDropDown* hidden = DropDown(other, R"(,"display":false,"width":20)");
    ASSERT_NE(hidden, nullptr);
    VRecordingGraphicContext outline;
    hidden->DrawObject(outline, nullptr, 0, 0);
    EXPECT_EQ(outline.GetStateDepth(), 0);
    EXPECT_NE(outline.GetLog(), drawn.GetLog());
    // The absent name is what marks the outline, as the widths of 120 and 20 also make the two
    // logs differ.
    EXPECT_EQ(outline.GetLog().find("vChoice"), std::string::npos) << outline.GetLog();
    hidden->BestSize(w, h);
    EXPECT_EQ(w, 100);   // a width of 31 or less
}
