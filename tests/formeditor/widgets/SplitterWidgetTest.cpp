// The splitter through the property protocol: its mode and remembered value
// handled by the editor object, the line colour that follows the border,
// a data source that must be a variable, best sizes and its drawing.
#include <gtest/gtest.h>

#include <string>

#include "formeditor/widgets/detail/VJsonWidgetSplitter.h"
#include "platform/graphics/VRecordingGraphicContext.h"
#include "tests/formeditor/widgets/support/WidgetHarness.h"

using namespace ovak;
using namespace widgettests;

namespace {

// Loads splitters from small JSON objects and drives them through property ids, checking both the
// stored JSON keys and the getters that read them. The helper builds the object text and pastes
// inKeys straight after the height, so extra keys must start with a comma, as in
// ,"splitterMode":1, and an empty string adds none. The splitter is loaded into the caller's
// document, and changes go through that same document so that its Undo and Redo can be tested.
// Steps within a test build on one another: the state left by an undo, redo or reset is the
// starting point of the next check.
VJsonWidgetSplitter* Splitter(WidgetDocument& ioDoc, const std::string& inKeys = "", int inWidth = 200,
                              int inHeight = 10)
{
    return Load<VJsonWidgetSplitter>(ioDoc.fDocument, R"({"type":"splitter","left":0,"top":0,"width":)" +
                                                          std::to_string(inWidth) + R"(,"height":)" +
                                                          std::to_string(inHeight) + inKeys + "}");
}

}   // namespace

TEST(SplitterWidget, BestSizeMakesTheSmallerSideThree)
{
    // The square row settles the tie: at 50 by 50 the width becomes 3 and the height stays 50, as
    // for an upright splitter.
    const struct {
        int w, h, bestW, bestH;
    } rows[] = {{200, 10, 200, 3}, {10, 200, 3, 200}, {50, 50, 3, 50}};
    for (const auto& row : rows) {
        WidgetDocument doc;
        VJsonWidgetSplitter* splitter = Splitter(doc, "", row.w, row.h);
        ASSERT_NE(splitter, nullptr);
        // Starting from zero shows that the longer side comes from the splitter's own bounds: 200
        // by 10 must give 200 and 3, whatever was passed in.
        short w = 0, h = 0;
        splitter->BestSize(w, h);
        EXPECT_EQ(w, row.bestW) << row.w << "x" << row.h;
        EXPECT_EQ(h, row.bestH) << row.w << "x" << row.h;
    }
}

TEST(SplitterWidget, ModeAndRememberedValueGoThroughTheEditorObject)
{
    WidgetDocument doc;
    VJsonWidgetSplitter* splitter = Splitter(doc);
    ASSERT_NE(splitter, nullptr);
    // The whole object is compared after Undo, so a leftover "splitterMode" key would fail even if
    // it held the default.
    const std::string before = ObjectText(*splitter);
    SetResult set = SetWithUndo(doc.fDocument, *splitter, VJsonWidgetSplitter::kProp_SplitterMode, R"("move")");
    EXPECT_TRUE(set.handled);
    EXPECT_FALSE(set.refreshList);
    EXPECT_FALSE(set.redraw);
    EXPECT_EQ(KeyText(*splitter, "splitterMode"), R"("move")");
    EXPECT_EQ(splitter->GetSplitterMode(), VJsonWidgetSplitter::e_splitter_move);
    ASSERT_TRUE(doc.fDocument.Undo());
    EXPECT_EQ(ObjectText(*splitter), before);
    // Redo puts the key back first; straight after Undo it is absent, and the reset check would
    // pass with nothing removed.
    ASSERT_TRUE(doc.fDocument.Redo());
    EXPECT_TRUE(splitter->ResetProperty(VJsonWidgetSplitter::kProp_SplitterMode));
    EXPECT_EQ(KeyText(*splitter, "splitterMode"), "undefined");

    // An unknown mode is refused; a number is the mode's value.
    set = SetWithUndo(doc.fDocument, *splitter, VJsonWidgetSplitter::kProp_SplitterMode, R"("float")");
    // The key was absent before this set, so a refusal must leave it absent and not write a
    // default.
    EXPECT_NE(set.error, 0);
    EXPECT_EQ(KeyText(*splitter, "splitterMode"), "undefined");
    WidgetDocument numbered;
    VJsonWidgetSplitter* byNumber = Splitter(numbered, R"(,"splitterMode":1)");
    ASSERT_NE(byNumber, nullptr);
    EXPECT_EQ(byNumber->GetSplitterMode(), VJsonWidgetSplitter::e_splitter_move);
    WidgetDocument unknown;
    // Read from JSON, the same unknown word raises no failure here: the widget loads and its mode
    // falls back to resize.
    VJsonWidgetSplitter* byWord = Splitter(unknown, R"(,"splitterMode":"float")");
    ASSERT_NE(byWord, nullptr);
    EXPECT_EQ(byWord->GetSplitterMode(), VJsonWidgetSplitter::e_splitter_resize);

    // The remembered value is offered when the form remembers its geometry,
    // and each change or reset of it touches the form's geometry stamp.
    EXPECT_EQ(splitter->CanHandleProperty(VJsonWidgetSplitter::kProp_MemorizeValue), 0);
    const uint32_t stamp = doc.fDocument.GetGeometryStamp();
    set = SetWithUndo(doc.fDocument, *splitter, VJsonWidgetSplitter::kProp_MemorizeValue, "true");
    EXPECT_TRUE(set.handled);
    EXPECT_EQ(KeyText(*splitter, "memorizeValue"), "true");
    EXPECT_NE(doc.fDocument.GetGeometryStamp(), stamp);
    // A second stamp is needed for the reset: compared with the first one, the check would pass on
    // the change made by the set alone.
    const uint32_t afterSet = doc.fDocument.GetGeometryStamp();
    EXPECT_TRUE(splitter->ResetProperty(VJsonWidgetSplitter::kProp_MemorizeValue));
    EXPECT_NE(doc.fDocument.GetGeometryStamp(), afterSet);
    EXPECT_EQ(KeyText(*splitter, "memorizeValue"), "undefined");
}

TEST(SplitterWidget, TheLineColourFollowsTheBorder)
{
    WidgetDocument doc;
    VJsonWidgetSplitter* splitter = Splitter(doc, R"(,"borderStyle":"solid","stroke":"#FF0000")");
    ASSERT_NE(splitter, nullptr);
    EXPECT_EQ(splitter->CanHandleProperty(VJsonWidgetSplitter::kProp_Stroke), 1);
    const std::string before = ObjectText(*splitter);
    const SetResult set = SetWithUndo(doc.fDocument, *splitter, VJsonWidgetSplitter::kProp_BorderStyle, R"("raised")");
    EXPECT_TRUE(set.handled);
    EXPECT_TRUE(set.refreshList);
    EXPECT_EQ(KeyText(*splitter, "borderStyle"), R"("raised")");
    EXPECT_EQ(KeyText(*splitter, "stroke"), "undefined");   // reset with the border
    EXPECT_EQ(splitter->CanHandleProperty(VJsonWidgetSplitter::kProp_Stroke), -1);
    // A single Undo brings back both the border and the red stroke, so the colour's reset must
    // belong to the same undo step as the border change.
    ASSERT_TRUE(doc.fDocument.Undo());
    EXPECT_EQ(ObjectText(*splitter), before);
    EXPECT_EQ(splitter->CanHandleProperty(VJsonWidgetSplitter::kProp_Stroke), 1);

    // From one line border to another the colour stays.
    (void)SetWithUndo(doc.fDocument, *splitter, VJsonWidgetSplitter::kProp_BorderStyle, R"("dotted")");
    EXPECT_EQ(KeyText(*splitter, "stroke"), R"("#FF0000")");

    VRecordingGraphicContext gc;
    splitter->DrawObject(gc, nullptr, 0, 0);
    // Depth 0 means that drawing restored as many graphic states as it saved.
    EXPECT_EQ(gc.GetStateDepth(), 0);
}

TEST(SplitterWidget, OnlyAVariableIsADataSource)
{
    WidgetDocument doc;
    VJsonWidgetSplitter* splitter = Splitter(doc, R"(,"dataSource":"vOffset")");
    ASSERT_NE(splitter, nullptr);
    EXPECT_TRUE(splitter->DataSourceMustBeVariableName());
    // The value is valid JSON text but an expression, not a variable name, so it is refused and
    // "vOffset" stays.
    SetResult set = SetWithUndo(doc.fDocument, *splitter, VJsonWidgetSplitter::kProp_DataSource, R"("1+2")");
    EXPECT_FALSE(set.handled);
    EXPECT_EQ(KeyText(*splitter, "dataSource"), R"("vOffset")");
    set = SetWithUndo(doc.fDocument, *splitter, VJsonWidgetSplitter::kProp_DataSource, R"("vOther")");
    EXPECT_TRUE(set.handled);
    EXPECT_EQ(KeyText(*splitter, "dataSource"), R"("vOther")");
    VString name;
    // The name follows the new value at once and comes without the quotes that KeyText shows.
    splitter->GetVarName(name);
    EXPECT_EQ(name.ToStdString(), "vOther");
    EXPECT_EQ(splitter->GetPropertyForFormulaKind(0), VJsonWidgetSplitter::kProp_DataSource);
}
