// The progress indicator, ruler, stepper and spinner through the property
// protocol: their properties with flags and undo, "indeterminate", the
// labels turned with the orientation and offered under one number, the
// parameter blocks and the best sizes.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "formeditor/widgets/detail/VJsonWidgetIndicators.h"
#include "forms/drawing/GCVI_Handler_Screen.h"
#include "forms/drawing/VI_Manager.h"
#include "platform/graphics/VImageGraphicContext.h"
#include "tests/formeditor/widgets/support/WidgetHarness.h"

using namespace ovak;
using namespace widgettests;

// The same round of set, undo, redo and reset for four widget types, which are loaded at 200 by 20
// so that the ruler lies horizontally and takes "labelsPlacement" as 295.
TEST(IndicatorWidgets, EachPropertySetsResetsAndUndoes)
{
    struct Row {
        const char* type;
        ::LayoutObject::ObjectProperty id;
        const char* key;
        const char* value;
        const char* stored;
        bool refresh;
        // The limits 290 and 291 ask for no redraw, whereas the two steps, 292 and 293, do.
        bool redraw;
    } rows[] = {
        {"ruler", 171, "numberFormat", R"("###")", R"("###")", false, true},
        {"ruler", 204, "dataSourceTypeHint", R"("number")", R"("number")", false, false},
        {"ruler", 236, "stroke", R"("red")", R"("red")", false, true},
        {"ruler", 270, "enterable", "true", "true", true, true},
        {"ruler", 290, "min", "1.5", "1.5", false, false},
        {"ruler", 291, "max", "10", "10", false, false},
        {"ruler", 292, "graduationStep", "2", "2", false, true},
        {"ruler", 293, "step", "1", "1", false, true},
        {"ruler", 295, "labelsPlacement", R"("top")", R"("top")", false, true},
        {"ruler", 297, "showGraduations", "true", "true", false, true},
        {"ruler", 298, "continuousExecution", "true", "true", false, true},
        {"ruler", 517, "borderStyle", R"("sunken")", R"("sunken")", false, true},
        {"ruler", 247, "focusable", "true", "true", true, true},
        {"progress", 291, "max", "100", "100", false, false},
        {"stepper", 293, "step", "5", "5", false, true},
        {"stepper", 291, "max", "9", "9", false, false},
        {"stepper", 270, "enterable", "true", "true", true, true},
        {"spinner", 517, "borderStyle", R"("solid")", R"("solid")", false, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.type) + " " + std::to_string(row.id));
        WidgetDocument doc;
        VJsonLayoutObject* widget = Load(doc.fDocument, std::string(R"({"type":")") + row.type +
                                                            R"(","left":0,"top":0,"width":200,"height":20})");
        ASSERT_NE(widget, nullptr);
        const std::string before = ObjectText(*widget);
        const SetResult set = SetWithUndo(doc.fDocument, *widget, row.id, row.value);
        EXPECT_TRUE(set.handled);
        EXPECT_EQ(set.refreshList, row.refresh);
        EXPECT_EQ(set.redraw, row.redraw);
        EXPECT_EQ(KeyText(*widget, row.key), row.stored);
        ASSERT_TRUE(doc.fDocument.Undo());
        EXPECT_EQ(ObjectText(*widget), before);
        // Puts the value back after the undo, so that the reset has a key to remove.
        ASSERT_TRUE(doc.fDocument.Redo());
        EXPECT_TRUE(widget->ResetProperty(row.id));
        EXPECT_EQ(KeyText(*widget, row.key), "undefined");
    }
}

// "indeterminate" (299) is not read from a key of its own here: it follows from whether "max" is
// present. Setting it therefore writes or removes the keys of the range.
TEST(IndicatorWidgets, AProgressIndicatorWithoutMaxIsIndeterminate)
{
    WidgetDocument doc;
    auto* progress = Load<VJsonWidgetProgress>(doc.fDocument, R"({"type":"progress","width":200,"height":20})");
    ASSERT_NE(progress, nullptr);
    EXPECT_EQ(progress->GetObjectKind(), 33);
    EXPECT_EQ(Shown(*progress, 299), "true");
    // The fifth field gathers the options as a number, and 128 in it goes with the indeterminate
    // state; the spinner's block below carries it too.
    EXPECT_EQ(progress->GetParameterBlock().ToStdString(), "0;0;0;0;128;");
    // Without a range the properties that describe one are not offered, among them "min" and "max"
    // themselves.
    for (::LayoutObject::ObjectProperty id : {171, 290, 291, 292, 293, 295, 297})
        EXPECT_EQ(progress->CanHandleProperty(id), 0) << id;

    // A range: "max" and "min" written, both gone again, one undo each.
    const std::string before = ObjectText(*progress);
    SetResult r = SetWithUndo(doc.fDocument, *progress, 299, "false");
    EXPECT_TRUE(r.handled);
    EXPECT_TRUE(r.refreshList);
    // A "max" of 0 is enough to end the indeterminate state. Its presence counts and not its
    // value, so 0 must not be treated as missing.
    EXPECT_EQ(KeyText(*progress, "max"), "0");
    EXPECT_EQ(KeyText(*progress, "min"), "0");
    EXPECT_EQ(progress->CanHandleProperty(291), 1);
    EXPECT_EQ(Shown(*progress, 299), "false");
    // Taken between the two sets, so that each of the two undos can be compared with its own
    // state, the last set being undone first.
    const std::string ranged = ObjectText(*progress);
    r = SetWithUndo(doc.fDocument, *progress, 299, "true");
    EXPECT_EQ(KeyText(*progress, "max"), "undefined");
    EXPECT_EQ(KeyText(*progress, "min"), "undefined");
    ASSERT_TRUE(doc.fDocument.Undo());
    EXPECT_EQ(ObjectText(*progress), ranged);
    ASSERT_TRUE(doc.fDocument.Undo());
    EXPECT_EQ(ObjectText(*progress), before);
}

// The block is a text of fields ended or parted by semicolons: "min" first, "max" second, "step"
// fourth, the options fifth and the number format sixth. Stepper and spinner add a seventh field,
// 1, after an empty format.
TEST(IndicatorWidgets, ParameterBlocks)
{
    WidgetDocument doc;
    struct Case {
        const char* json;
        // The options add up. The stepper shows that "continuousExecution" is worth 32, so the 50
        // of the second ruler leaves 18 for the bottom labels and the graduations together. Labels
        // on the left give 3.
        const char* block;
    } cases[] = {
        // A ruler always draws its range, even without "max".
        {R"({"type":"ruler"})", "0;0;0;0;0;"},
        {R"({"type":"ruler","min":1.5,"max":10,"labelsPlacement":"bottom","showGraduations":true,)"
         R"("continuousExecution":true,"numberFormat":"##0"})",
         "1.5;10;0;0;50;##0"},
        {R"({"type":"ruler","labelsPlacement":"left"})", "0;0;0;0;3;"},
        {R"({"type":"progress","max":100,"step":5})", "0;100;0;5;0;"},
        {R"({"type":"stepper","continuousExecution":true})", "0;0;0;0;32;;1"},
        {R"({"type":"stepper"})", "0;0;0;0;0;;1"},
        {R"({"type":"spinner"})", "0;0;0;0;128;;1"},
    };
    for (const Case& c : cases) {
        // Loading by the common base type lets one loop ask all four kinds for their block.
        auto* widget = Load<VJsonWidgetIndicator>(doc.fDocument, c.json);
        ASSERT_NE(widget, nullptr) << c.json;
        EXPECT_EQ(widget->GetParameterBlock().ToStdString(), c.block) << c.json;
    }
}

// One key, "labelsPlacement", is offered as 295 while the ruler is horizontal and as 294 while it
// is vertical. Resizing across that border must turn the stored side as well.
TEST(IndicatorWidgets, LabelsTurnWithTheOrientationAndShowUnderOneNumber)
{
    WidgetDocument doc;
    auto* ruler = Load<VJsonWidgetRuler>(
        doc.fDocument, R"({"type":"ruler","left":0,"top":0,"width":200,"height":20,"labelsPlacement":"top"})");
    ASSERT_NE(ruler, nullptr);
    EXPECT_EQ(ruler->CanHandleProperty(295), 1);
    EXPECT_EQ(ruler->CanHandleProperty(294), 0);
    // Includes the geometry and the placement, so the comparison at the end covers both.
    const std::string before = ObjectText(*ruler);
    SetResult r = SetWithUndo(doc.fDocument, *ruler, 215, "300");   // taller than wide
    EXPECT_TRUE(r.handled);
    // At 200 by 300 the ruler has become vertical, and "top" turns to "left". Going back to a
    // height of 20 turns "left" to "top".
    EXPECT_EQ(ruler->GetLabelsPlacement().ToStdString(), "left");
    EXPECT_EQ(ruler->CanHandleProperty(294), 1);
    EXPECT_EQ(ruler->CanHandleProperty(295), 0);
    r = SetWithUndo(doc.fDocument, *ruler, 215, "20");
    EXPECT_EQ(ruler->GetLabelsPlacement().ToStdString(), "top");
    // Undoing both resizes restores the placement with the geometry.
    ASSERT_TRUE(doc.fDocument.Undo());
    // This undo returns to the height of 300, hence "left"; the next one returns to the loaded 20
    // and "top". Each resize and its turn must undo as one step.
    EXPECT_EQ(ruler->GetLabelsPlacement().ToStdString(), "left");
    ASSERT_TRUE(doc.fDocument.Undo());
    EXPECT_EQ(ObjectText(*ruler), before);

    // A square counts as vertical; "none" never turns.
    auto* square = Load<VJsonWidgetRuler>(
        doc.fDocument, R"({"type":"ruler","left":0,"top":0,"width":40,"height":40,"labelsPlacement":"none"})", "S");
    // At 40 by 40 neither side is longer, and the vertical property is the one offered.
    EXPECT_EQ(square->CanHandleProperty(294), 1);
    (void)SetWithUndo(doc.fDocument, *square, 214, "400");
    EXPECT_EQ(square->GetLabelsPlacement().ToStdString(), "none");

    // The ruler's "focusable" applies while it is enterable.
    EXPECT_EQ(ruler->CanHandleProperty(247), -1);
    (void)SetWithUndo(doc.fDocument, *ruler, 270, "true");
    EXPECT_EQ(ruler->CanHandleProperty(247), 1);
}

// The ruler keeps its longer side and gets 16 across: 100 by 10 gives 100 by 16, and 10 by 100
// gives 16 by 100. The stepper comes down to 16 by 32 even from 80 by 80, and an empty progress
// indicator gets 150 by 65.
TEST(IndicatorWidgets, BestSizes)
{
    struct Case {
        const char* type;
        int width, height;
        // For the spinner both sides matter: 40 by 20 gives 16 by 16, since the height does not
        // reach 32, while 40 by 40 gives 32 by 32.
        int bestWidth, bestHeight;
    } cases[] = {
        {"progress", 0, 0, 150, 65}, {"ruler", 100, 10, 100, 16}, {"ruler", 10, 100, 16, 100},
        {"spinner", 40, 20, 16, 16}, {"spinner", 40, 40, 32, 32}, {"stepper", 80, 80, 16, 32},
    };
    for (const Case& c : cases) {
        WidgetDocument doc;
        VJsonLayoutObject* widget =
            Load(doc.fDocument, std::string(R"({"type":")") + c.type + R"(","left":0,"top":0,"width":)" +
                                    std::to_string(c.width) + R"(,"height":)" + std::to_string(c.height) + "}");
        ASSERT_NE(widget, nullptr);
        short w = 0, h = 0;
        widget->BestSize(w, h);
        EXPECT_EQ(w, c.bestWidth) << c.type;
        EXPECT_EQ(h, c.bestHeight) << c.type;
    }
}

// The spinner is always indeterminate: it shows a frame of the chasing
// arrows the build draws into the resources, at 32 or 16 points by its
// size.
TEST(IndicatorWidgets, SpinnerShowsItsArrows)
{
    WidgetDocument doc;
    // The folder is shared by the whole process and must be set before the pictures are
    // initialised on the next line; the spinners are drawn after both.
    GCVI_Handler_Screen::SetPicturesFolder(std::filesystem::path(OVAK_GENERATED_RESOURCES));
    VI_Manager::sManager->_InitPictures();
    // Covers both picture sizes exactly, and with 40 a widget larger than either of them.
    for (short side : {32, 16, 40}) {
        SCOPED_TRACE(side);
        const std::string json = R"({"type":"spinner","left":0,"top":0,"width":)" + std::to_string(side) +
                                 R"(,"height":)" + std::to_string(side) + "}";
        // The side is part of the name, because the three spinners live in one document.
        VJsonLayoutObject* spinner = Load(doc.fDocument, json, ("Spinner" + std::to_string(side)).c_str());
        ASSERT_NE(spinner, nullptr);
        // The image is exactly as large as the widget, so the pixel count below can be set against
        // the widget's whole area.
        VImageGraphicContext image(side, side);
        spinner->DrawObject(image, nullptr, 0, 0);
        // Counts the pixels with an alpha above 64, so faint edges do not pass for a drawing.
        int inked = 0;
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x)
                inked += image.GetPixel(x, y).GetAlpha() > 64 ? 1 : 0;
        // The bounds grow with the area, in whole numbers: at 32 points more than 85 and fewer
        // than 512 of 1024 pixels, at 16 points more than 21 and fewer than 128 of 256. An empty
        // image fails the first, a filled square the second.
        EXPECT_GT(inked, side * side / 12) << "the spinner drew nothing visible";
        EXPECT_LT(inked, side * side / 2);
    }
    // Clears the shared folder and initialises the pictures again, in the same order as above, so
    // that tests running later in this process do not inherit the generated ones.
    GCVI_Handler_Screen::SetPicturesFolder({});
    VI_Manager::sManager->_InitPictures();
}
