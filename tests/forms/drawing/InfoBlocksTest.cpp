// The parameter blocks of range controls and scroll bars: their parameter
// texts, orientation, steps, graduations, thumb positions and the value
// under a point.
#include <gtest/gtest.h>

#include "forms/drawing/VIObj.h"
#include "forms/drawing/VI_InfoBlocks.h"
#include "platform/graphics/VRecordingGraphicContext.h"

using ovak::VRect;

namespace {

// Builds parameter blocks from control descriptions and checks what they derive from the
// semicolon-separated text, the rectangle and the value. Describe fills the caller's VIObj and
// returns the same reference, so a range block can be constructed in one expression. The tests
// then step the value, lay out graduations and thumb, and turn points into values. Results stay in
// the block's fields and carry over to the next call, so the order of the statements matters.
VIObj& Describe(VIObj& ioObj, uint16_t inKind, const char* inParameters, const VRect& inRect, double inValue = 0)
{
    ioObj.fKind = inKind;
    ioObj.fTitle = inParameters;
    ioObj.SetVRect(inRect);
    ioObj.fRealValue = inValue;
    return ioObj;
}

TEST(RangeBlock, ParameterTextAndOrientation)
{
    VIObj obj;
    // The items are minimum, maximum, graduation step, value step and flags. The flags 18 turn on
    // graduations and labels together.
    VI_ThermoRulerInfoBlock ruler(Describe(obj, kVI_Ruler, "0;100;10;5;18;;0", VRect{0, 0, 200, 20}));
    EXPECT_EQ(ruler.fMinimum, 0);
    EXPECT_EQ(ruler.fMaximum, 100);
    EXPECT_EQ(ruler.fGraduationStep, 10);
    EXPECT_EQ(ruler.fStep, 5);
    EXPECT_TRUE(ruler.fShowGraduations);
    EXPECT_TRUE(ruler.fShowLabels);
    EXPECT_FALSE(ruler.fLabelsBefore);
    EXPECT_EQ(ruler.fKind, kVI_Ruler);
    EXPECT_FALSE(ruler.fVertical);
    EXPECT_FALSE(ruler.CallOnDataChange());

    VIObj stepperObj;
    // The seventh item is 1 here, and the ruler becomes a stepper, vertical although its rectangle
    // is wider than high.
    VI_ThermoRulerInfoBlock stepper(Describe(stepperObj, kVI_Ruler, "0;10;1;1;0;;1", VRect{0, 0, 200, 20}));
    EXPECT_EQ(stepper.fKind, kVI_Stepper);
    EXPECT_TRUE(stepper.fVertical);

    VIObj tall;
    VI_ThermoRulerInfoBlock bar(Describe(tall, kVI_ProgressBar, "0;10;0;0;128", VRect{0, 0, 20, 200}));
    EXPECT_TRUE(bar.fVertical);
    EXPECT_TRUE(bar.fBarberPole);
    EXPECT_TRUE(bar.CallOnDataChange());
    VIObj invisible;
    EXPECT_TRUE(VI_ThermoRulerInfoBlock(Describe(invisible, kVI_Ruler, "0;1;0;0;63", VRect{})).IsInvisible());

    VIObj editor;
    editor.fInEditor = true;
    VI_ThermoRulerInfoBlock shown(Describe(editor, kVI_Dial, "10;20", VRect{0, 0, 40, 20}, 99));
    // The middle is (10 + 20) / 2 = 15; the stored value 99 plays no part, not even clamped to 20.
    EXPECT_EQ(shown.GetValue(true), 15);   // editors show the middle of the range
    EXPECT_EQ(shown.fVariant, 1);
}

TEST(RangeBlock, StepsAndGraduations)
{
    VIObj obj;
    VI_ThermoRulerInfoBlock block(Describe(obj, kVI_Ruler, "0;100;10;30;16", VRect{0, 0, 200, 20}, 80));
    // 80 + 30 = 110 is cut to 100. The result tells whether the value changed, so the next clamped
    // call returns false.
    EXPECT_TRUE(block.Increment(true));
    EXPECT_EQ(block.fValue, 100);
    EXPECT_FALSE(block.Increment(true));   // at the maximum
    EXPECT_EQ(block.fValue, 100);
    EXPECT_TRUE(block.Increment(false));   // unclamped: beyond it
    EXPECT_EQ(block.fValue, 130);
    EXPECT_EQ(block.GetValue(true), 100);   // read back clamped
    block.fValue = 10;
    // 10 - 30 = -20 is cut to the minimum 0.
    EXPECT_TRUE(block.Decrement(true));
    EXPECT_EQ(block.fValue, 0);
    EXPECT_FALSE(block.Decrement(true));

    block._CalcTicksMark();
    EXPECT_TRUE(block.fGraduationsDrawable);
    // The range 100 divided by the step 10 gives 10 graduations, and 200 pixels / 10 leaves 20
    // between them.
    EXPECT_EQ(block.fGraduationCount, 10);
    EXPECT_EQ(block.fGraduationPixelSpacing, 20);
    VIObj many;
    VI_ThermoRulerInfoBlock dense(Describe(many, kVI_Ruler, "0;100000;1;1;16", VRect{0, 0, 200, 20}));
    dense._CalcTicksMark();
    // 100000 graduations cannot fit on 200 pixels, so they are marked as not drawable.
    EXPECT_FALSE(dense.fGraduationsDrawable);
    VIObj none;
    VI_ThermoRulerInfoBlock hidden(Describe(none, kVI_Ruler, "0;100;10;1;0", VRect{0, 0, 200, 20}));
    hidden._CalcTicksMark();
    EXPECT_FALSE(hidden.fGraduationsDrawable);

    // The thumb: along the longer free length, its centre.
    block.fValue = 50;
    block.fThumbWidth = 10;
    block.fThumbHeight = 10;
    block._CalcThumbPos();
    // The free length is 200 - 10 = 190 and half of it is 95; adding half the thumb gives its
    // centre. The height leaves just 10 free, so the width is used.
    EXPECT_EQ(block.fThumbPosition, 95 + 5);

    // The bar keeps room for labels and graduations below it.
    ovak::VRecordingGraphicContext gc;
    VIObj labelled;
    VI_ThermoRulerInfoBlock room(Describe(labelled, kVI_Ruler, "0;100;10;1;18", VRect{0, 0, 200, 60}));
    room.RecalcRect(&gc, VRect{0, 0, 200, 60});
    // The text height depends on the font, so this checks a bound and not an exact height. The
    // unchanged y shows that the room is taken from the bottom.
    EXPECT_LT(room.fRect.height, 60 - 10);
    EXPECT_EQ(room.fRect.y, 0);
}

TEST(RangeBlock, ValueFromPoint)
{
    VIObj obj;
    // 200 pixels for 100: a raw value of half the whole pixels.
    VI_ThermoRulerInfoBlock ruler(Describe(obj, kVI_Ruler, "0;100;0;5;0", VRect{0, 0, 200, 20}));
    // The raw value is rounded to the nearest step: 12 / 5 = 2.4 goes down to 2 steps, while 12.5
    // / 5 = 2.5 goes up to 3.
    EXPECT_TRUE(ruler.UpdateValueFromPoint({24.8, 5}));   // raw 12: the step of 5 gives 10
    EXPECT_EQ(ruler.fValue, 10);
    EXPECT_TRUE(ruler.UpdateValueFromPoint({25, 5}));     // raw 12.5: 15
    EXPECT_EQ(ruler.fValue, 15);
    // 25.9 is cut to pixel 25, the value stays 15, and false reports that nothing changed.
    EXPECT_FALSE(ruler.UpdateValueFromPoint({25.9, 5}));  // whole pixels: still 12.5
    ruler.fStep = 0.5;
    // Points beyond either end are held at the range limits.
    EXPECT_TRUE(ruler.UpdateValueFromPoint({-40, 5}));
    EXPECT_EQ(ruler.fValue, 0);
    EXPECT_TRUE(ruler.UpdateValueFromPoint({400, 5}));
    EXPECT_EQ(ruler.fValue, 100);

    VIObj dialObj;
    VI_ThermoRulerInfoBlock dial(Describe(dialObj, kVI_Dial, "0;100", VRect{0, 0, 100, 50}));
    // Angles run clockwise from the top. The value rises from 0 at the left through 50 at the top
    // to 100 at the right, and straight down counts as the right end.
    struct Case {
        ovak::VPointOf<double> point;
        short angle;
        double value;
    } cases[] = {
        {{50, 100}, 180, 100},   // straight down: the maximum
        {{50, 0}, 0, 50},        // straight up: the middle
        {{100, 50}, 90, 100},    // right
        {{0, 50}, 270, 0},       // left
    };
    for (const Case& c : cases) {
        short angle = -1;
        VI_ThermoRulerInfoBlock::_PtToAngle(VRect{0, 0, 100, 100}, c.point, &angle);
        EXPECT_EQ(angle, c.angle) << c.point.x << "," << c.point.y;
        (void)dial.UpdateValueFromPoint(c.point);
        EXPECT_EQ(dial.fValue, c.value) << c.angle;
    }
    short angle = -1;
    // The point is 10 left of and 50 below the centre, about 11 degrees past 180.
    VI_ThermoRulerInfoBlock::_PtToAngle(VRect{0, 0, 100, 100}, {40, 100}, &angle);   // a little left of down
    EXPECT_GT(angle, 180);
    EXPECT_LT(angle, 200);

    ovak::VPointOf<double> p{50, 25};
    // The point is the centre of the source and maps to 0,0 in the target, which the rounding then
    // moves to 0.5. The result replaces p.
    VI_ThermoRulerInfoBlock::_MapPt(p, VRect{0, 0, 100, 50}, VRect{-500, -500, 1000, 1000});
    EXPECT_NEAR(p.x, 0.5, 1e-9);   // rounded half a unit away from the origin
    EXPECT_NEAR(p.y, 0.5, 1e-9);
    // A source without width or height gives nothing to divide by; the results must still be plain
    // numbers.
    VI_ThermoRulerInfoBlock::_MapPt(p, VRect{0, 0, 0, 0}, VRect{7, 7, 0, 10});
    EXPECT_EQ(p.x, 7);
    EXPECT_EQ(p.y, 0);
}

TEST(ScrollBarBlock, ParameterText)
{
    VIObj obj;
    obj.fTitle = "5;50;1";
    obj.fRealValue = 12.9;
    obj.SetVRect(VRect{0, 0, 15, 100});
    VI_ScrollBarInfoBlock bar(obj);
    EXPECT_EQ(bar.fMinimum, 5);
    EXPECT_EQ(bar.fMaximum, 50);
    EXPECT_EQ(bar.fLineStep, 1);
    EXPECT_EQ(bar.fPageStep, 0);   // missing items are 0
    EXPECT_EQ(bar.fPageSize, 0);
    EXPECT_FALSE(bar.CallOnDataChange());
    // The value 12.9 loses its fraction and is not rounded up.
    EXPECT_EQ(bar.GetValue(), 12);
    EXPECT_TRUE(bar.fVertical);
    // Reading a new text replaces the items of the old one; the sixth item, 1, turns on the call
    // on data change.
    bar.ReadParam("0;100;2;10;20;1");
    EXPECT_EQ(bar.fPageSize, 20);
    EXPECT_TRUE(bar.CallOnDataChange());
}

}  // namespace
