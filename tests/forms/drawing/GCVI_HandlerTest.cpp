// The drawing handler base: the dispatch of every drawing kind through
// Draw into the recording context, the bracket around it, the colours of a
// description and their resolution, background bounds, best sizes of
// booleans, automatic fonts and the form editor helpers.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "DrawingTestHandler.h"
#include "forms/model/V8ZColor.h"
#include "forms/objects/detail/VFormObject.h"
#include "forms/records/VFormRecords.h"
#include "platform/graphics/VFont.h"
#include "platform/graphics/VRecordingGraphicContext.h"

using ovak::V8ZColor;
using ovak::VColor;
using ovak::VRect;
using ovak::VString;

namespace {

bool StartsWith(const std::string& inLine, const char* inPrefix)
{
    // Searching backwards from position 0 can match just at the start of the line.
    return inLine.rfind(inPrefix, 0) == 0;
}

TEST(GCVI_Handler, DispatchReachesTheOperationOfEveryKind)
{
    // The index in this table is the kind number, so the order of the entries matters. A null
    // entry marks a kind for which none of the handler's recorded operations is called.
    const char* expected[] = {
        "xDraw_Background", "xDraw_Line",     "xDraw_Rect",        "xDraw_GroupBox",       "xDraw_PushButton",
        "xDraw_CheckBoxOrRadio", "xDraw_CheckBoxOrRadio", "xDraw_CheckBoxOrRadio" /* boolean: one check box */,
        "xDraw_Area",       "xDraw_Oval",     "xDraw_RoundRect",   "xDraw_ProgressBar",    "xDraw_Ruler",
        nullptr /* dial: drawn by the base */, "xDraw_Popup", "xDraw_3DFrameButton" /* bevel without parameters */,
        "xDraw_ButtonGrid", "xDraw_Slider",   "xDraw_TabControl",  "xDraw_Combo",          nullptr /* scroll bar */,
        nullptr /* invertible */, nullptr /* radio picture */, nullptr /* picture button */, "xDraw_Stepper",
        "xDraw_Popup",
    };
    // The loop below indexes the table with kinds 0 to 25, and this stops the build if the two no
    // longer agree.
    static_assert(std::size(expected) == 26);
    drawtest::RecordingHandler handler;
    for (uint16_t kind = 0; kind <= 25; ++kind) {
        ovak::VRecordingGraphicContext gc;
        VIObj obj;
        obj.fKind = kind;
        obj.SetVRect(VRect{10, 10, 80, 20});
        // The title has no semicolon, so kind 7 counts as a boolean with one label and arrives at
        // the check box operation.
        obj.fTitle = "One";   // a boolean with one label
        handler.fCalls.clear();
        handler.Draw(&gc, obj, 1);
        if (expected[kind] == nullptr) {
            EXPECT_TRUE(handler.fCalls.empty()) << kind;
        } else {
            ASSERT_EQ(handler.fCalls.size(), 1u) << kind;
            EXPECT_EQ(handler.fCalls[0], expected[kind]) << kind;
        }
        // A boolean borrows another kind while it is drawn. Draw has to put the old one back, or a
        // second drawing of the same description would take another path.
        EXPECT_EQ(obj.fKind, kind);   // the boolean gives its kind back
        // Both counters have to return to zero for kinds that draw nothing as well, since the
        // bracket is opened around them too.
        EXPECT_EQ(gc.GetStateDepth(), 0) << kind;
        EXPECT_EQ(gc.GetContextUseCount(), 0) << kind;
    }
    // Kind 23 appears again because here the whole log is checked, not just the calls. The others
    // lie beyond the table above and must be ignored without harm.
    for (uint16_t kind : {23, 26, 99, 0xFFFF}) {
        ovak::VRecordingGraphicContext gc;
        VIObj obj;
        obj.fKind = kind;
        obj.SetVRect(VRect{0, 0, 10, 10});
        handler.fCalls.clear();
        handler.Draw(&gc, obj, 1);
        EXPECT_TRUE(handler.fCalls.empty()) << kind;
        for (const std::string& line : gc.GetLines())   // only the bracket and the colours
            EXPECT_TRUE(StartsWith(line, "save") || StartsWith(line, "restore") || StartsWith(line, "text-") ||
                        StartsWith(line, "line-color") || StartsWith(line, "fill-color"))
                << kind << ": " << line;
    }
}

TEST(GCVI_Handler, BracketOrderAroundADrawing)
{
    drawtest::RecordingHandler handler;
    ovak::VRecordingGraphicContext gc;
    VIObj obj;
    obj.fKind = kVI_Rect;
    obj.fFlags = kVI_FlagEnabled;
    // A second argument of 0 marks an explicit colour, while the negative codes used in other
    // tests are resolved by the handler. In the log 200 appears as C8.
    obj.fForeColor = V8ZColor(VColor(200, 0, 0), 0);
    obj.fBackColor = V8ZColor(VColor(0, 0, 200), 0);
    obj.SetVRect(VRect{5, 5, 30, 20});
    handler.Draw(&gc, obj, 1);
    const std::vector<std::string>& lines = gc.GetLines();
    // The colours have to be set after the save and before the shape, so that the shape uses them
    // and the restore takes them back. The rendering mode is switched back while the saved state
    // is still open.
    const char* order[] = {"save",       "text-rendering-mode 24", "text-color #C80000FF", "line-color #C80000FF",
                           "fill-color #0000C8FF", "frame-rect 5,5,30,20", "text-rendering-mode 8", "restore"};
    // The count has to match exactly: an extra operation anywhere in the bracket fails the test,
    // and the loop can then index both lists.
    ASSERT_EQ(lines.size(), std::size(order)) << gc.GetLog();
    for (size_t i = 0; i < lines.size(); ++i)
        EXPECT_TRUE(StartsWith(lines[i], order[i])) << lines[i];
    // The resolved colours stay in the description after the drawing, although the context has
    // been restored.
    EXPECT_EQ(obj.fDrawForeColor, VColor(200, 0, 0));
    EXPECT_EQ(obj.fDrawBackColor, VColor(0, 0, 200));

    // SetCol: the same bracket around the colours only.
    gc.ClearLog();
    handler.SetCol(&gc, obj, 1);
    // These are the eight lines from above less the frame-rect.
    ASSERT_EQ(gc.GetLines().size(), 7u) << gc.GetLog();
    EXPECT_TRUE(StartsWith(gc.GetLines()[0], "save"));
    EXPECT_TRUE(StartsWith(gc.GetLines()[6], "restore"));
}

TEST(GCVI_Handler, ColoursOfADescription)
{
    drawtest::RecordingHandler handler;
    // Disabling greys the foreground of a check box to 88 but leaves a rectangle's black. The
    // background is DD except for combos of type 25 and areas of type 0, 39 or -1, which are
    // white; a combo of type 24 and an area of type 2 show the other side of that choice.
    struct Case {
        uint16_t kind;
        int8_t objectType;
        bool enabled;
        VColor fore, back;
    } cases[] = {
        {kVI_CheckBox, -1, false, VColor(0x88, 0x88, 0x88), VColor(0xDD, 0xDD, 0xDD)},
        {kVI_CheckBox, -1, true, VColor(0, 0, 0), VColor(0xDD, 0xDD, 0xDD)},
        {kVI_Rect, -1, false, VColor(0, 0, 0), VColor(0xDD, 0xDD, 0xDD)},
        {kVI_Combo, 25, true, VColor(0, 0, 0), VColor(255, 255, 255)},
        {kVI_Combo, 24, true, VColor(0, 0, 0), VColor(0xDD, 0xDD, 0xDD)},
        {kVI_Area, 0, true, VColor(0, 0, 0), VColor(255, 255, 255)},
        {kVI_Area, 39, true, VColor(0, 0, 0), VColor(255, 255, 255)},
        {kVI_Area, -1, true, VColor(0, 0, 0), VColor(255, 255, 255)},
        {kVI_Area, 2, true, VColor(0, 0, 0), VColor(0xDD, 0xDD, 0xDD)},
    };
    for (const Case& c : cases) {
        VIObj obj;
        obj.fKind = c.kind;
        obj.fObjectType = c.objectType;
        obj.fFlags = c.enabled ? kVI_FlagEnabled : 0;
        VColor fore, back;
        handler.GetCol(obj, fore, back, 1);
        EXPECT_EQ(fore, c.fore) << c.kind << "/" << int(c.objectType);
        EXPECT_EQ(back, c.back) << c.kind << "/" << int(c.objectType);
    }

    VColor out;
    // The handler has no colours of its own yet, so these calls show the fallbacks. The third
    // argument decides between black and white for the automatic fill colour.
    handler.GetTheCol(V8ZColor::sAutomaticFillColor, out, false, kAutoStyleSheet_None);
    EXPECT_EQ(out, VColor(0, 0, 0));   // not white unless the handler resolves it
    handler.GetTheCol(V8ZColor::sAutomaticFillColor, out, true, kAutoStyleSheet_None);
    EXPECT_EQ(out, VColor(255, 255, 255));
    handler.GetTheCol(V8ZColor::sTransparentColor, out, false, kAutoStyleSheet_None);
    // Transparent is white with an alpha of 0, not black.
    EXPECT_EQ(out, VColor(255, 255, 255, 0));
    // A code that nobody resolves, such as -77, ends as black.
    handler.GetTheCol(V8ZColor(VColor(), -77), out, false, kAutoStyleSheet_None);
    EXPECT_EQ(out, VColor(0, 0, 0));
    VColor office;
    GCVI_Handler::GetOfficeHiliteColor(office, 45);
    // Code -52 is answered by the base with the office highlight at 45.
    handler.GetTheCol(V8ZColor(VColor(), -52), out, false, kAutoStyleSheet_None);
    EXPECT_EQ(out, office);
    // This entry has to come last: from here on the handler's answer wins over the fallback, and
    // the checks above would no longer see black or white.
    handler.fResolved[-2] = VColor(1, 2, 3);
    handler.GetTheCol(V8ZColor::sAutomaticFillColor, out, false, kAutoStyleSheet_None);
    EXPECT_EQ(out, VColor(1, 2, 3));
}

TEST(GCVI_Handler, BackgroundBoundsOfLines)
{
    drawtest::RecordingHandler handler;
    struct Case {
        uint16_t kind, style;
        int16_t lineWidth;
        double grow;
    } cases[] = {{kVI_Line, 2, 3, 3}, {kVI_Line, 1, 4, 4}, {kVI_Line, 3, 9, 2}, {kVI_Line, 4, 9, 2},
                 {kVI_Line, 5, 9, 3}, {kVI_Line, 0, 9, 0}, {kVI_Line, 6, 9, 0}, {kVI_Rect, 2, 3, 0}};
    for (const Case& c : cases) {
        VIObj obj;
        obj.fKind = c.kind;
        obj.fStyle = c.style;
        obj.fLineWidth = c.lineWidth;
        obj.SetVRect(VRect{10, 10, 50, 0});
        VRect bounds;
        handler.GetBackgroundBounds(nullptr, obj, bounds);
        // The growth applies to all four sides. For style 2 with width 3 the box 10,10,50,0
        // becomes 7,7,56,6, so a line of no height still gets an area to repaint.
        EXPECT_EQ(bounds, (VRect{10 - c.grow, 10 - c.grow, 50 + 2 * c.grow, 2 * c.grow})) << c.style;
    }
}

// Best sizes measured from the title's length.
class SizingHandler : public drawtest::RecordingHandler {
public:
    // Ten units per character make the sums below exact and independent of fonts.
    int32_t DoGetBestSize(VIObj& ioObj, ovak::VPointOf<double>& outSize, short) override
    {
        outSize.x = ioObj.fTitle.GetLength() * 10;
        outSize.y = 18;
        return 0;
    }
};

TEST(GCVI_Handler, BestSizeOfBooleans)
{
    SizingHandler handler;
    VIObj obj;
    obj.fKind = kVI_Bool;
    obj.fTitle = "abcd;abcde";   // widths 40 and 50
    ovak::VPointOf<double> size;
    (void)handler._GetBestSizeForBoolObject(obj, size, 0);
    // The widths of both labels are added with 25 on top: 40 + 50 + 25 = 115.
    EXPECT_EQ(size.x, 115);
    EXPECT_EQ(size.y, 18);
    // Unlike Draw, this function leaves the changed kind in the description, which is why the test
    // sets it back to kVI_Bool before asking again.
    EXPECT_EQ(obj.fKind, kVI_Radio);
    obj.fKind = kVI_Bool;
    (void)handler._GetBestSizeForBoolObject(obj, size, 100);
    // A last argument of 100 limits the width of 115; the 0 passed before meant no limit.
    EXPECT_EQ(size.x, 100);
    obj.fTitle = "abc";
    (void)handler._GetBestSizeForBoolObject(obj, size, 0);
    // One label is measured as a check box, and its width of 3 * 10 = 30 gets nothing added.
    EXPECT_EQ(obj.fKind, kVI_CheckBox);
    EXPECT_EQ(size.x, 30);

    // The base's best size is the description's own.
    drawtest::RecordingHandler plain;
    VIObj box;
    box.SetVRect(VRect{0, 0, 33, 44});
    EXPECT_EQ(plain.GetBestSize(nullptr, box, size, 0), 0);
    EXPECT_EQ(size.x, 33);
    EXPECT_EQ(size.y, 44);
    VRect combo;
    plain.GetComboTERect(box, combo);
    // The text field is inset by 2 at the left, top and bottom, which leaves 44 - 4 = 40 in
    // height. On the right 19 are kept free: 33 - 2 - 19 = 12.
    EXPECT_EQ(combo, (VRect{2, 2, 12, 40}));
    // The base line is at half the height, 44 / 2.
    EXPECT_EQ(plain.DoGetBaseLine(box), 22);
}

TEST(GCVI_Handler, SystemFonts)
{
    drawtest::RecordingHandler handler;
    // The caller owns a reference to a retained font and has to give it back with Release, so the
    // smart pointer gets a deleter that does this instead of deleting the object.
    std::unique_ptr<ovak::VFont, void (*)(ovak::VFont*)> standard(handler.RetainSystemFont(nullptr, 0),
                                                                  [](ovak::VFont* f) { f->Release(); });
    ASSERT_NE(standard, nullptr);
    EXPECT_EQ(standard->GetPixelSize(), 13);   // the standard font 2, unchanged
    ovak::VFont* scaled = handler.RetainSystemFont(kVI_PushButton, 2, 2.0, kAutoStyleSheet_None, nullptr);
    ASSERT_NE(scaled, nullptr);
    // The factor of 2 applies to the standard size: 13 * 2 = 26.
    EXPECT_EQ(scaled->GetPixelSize(), 26);
    scaled->Release();

    // The cast selects the overload that takes a record handle. A null handle gives no font and
    // needs no manager.
    EXPECT_EQ(GCVI_Handler::RetainSystemFont(static_cast<obj**>(nullptr), kAutoStyleSheet_None, 1), nullptr);
    // For a record of type 9 the active type decides the kind, for instance 28 gives 4 and 5 gives
    // 25. The last row returns false, yet both outputs are still filled in, with 8 and 0.
    struct Case {
        int record, active;
        short kind;
        int objectType;
        bool own;
    } cases[] = {{2, 0, 2, 0, true},   {5, 0, 8, 0, true},    {20, 0, 3, 0, true},  {9, 28, 4, 28, true},
                 {9, 5, 25, 5, true},  {9, 18, 15, 18, true}, {9, 32, 20, 32, true}, {9, 40, 8, 40, true},
                 {22, 7, 8, 7, true},  {1, 0, 8, 0, false}};
    for (const Case& c : cases) {
        // Starting at -1 makes an output that was never written show up in the comparison.
        short kind = -1;
        int objectType = -1;
        EXPECT_EQ(GCVI_Handler::GetSystemFontKind(c.record, c.active, kind, objectType), c.own) << c.record;
        EXPECT_EQ(kind, c.kind) << c.record << "/" << c.active;
        EXPECT_EQ(objectType, c.objectType) << c.record << "/" << c.active;
    }
    // The static function is not given a handler, so a manager is set up first to supply one.
    VI_Manager manager(&handler, nullptr);
    lienobj record;
    record.type = 9;
    record.controlKind = 2;
    // The function expects a pointer to a pointer, so the record's address needs a variable of its
    // own that lives through the call.
    obj* recordPointer = &record;
    ovak::VFont* font = GCVI_Handler::RetainSystemFont(&recordPointer, kAutoStyleSheet_None, 0);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->GetPixelSize(), 13);
    font->Release();
}

TEST(GCVI_Handler, FormEditorHelpers)
{
    drawtest::RecordingHandler handler;
    ovak::VRecordingGraphicContext gc;
    GCVI_Handler::SetColRGBWithProc(&gc, V8ZColor(VColor(1, 2, 3), 0), V8ZColor(VColor(4, 5, 6), 0), &handler,
                                    false);
    // With explicit colours and a last argument of false the values remain set in the context
    // after the call, and the line colour follows the text colour.
    EXPECT_EQ(gc.GetTextColor(), VColor(1, 2, 3));
    EXPECT_EQ(gc.GetLineColor(), VColor(1, 2, 3));
    EXPECT_EQ(gc.GetFillColor(), VColor(4, 5, 6));
    EXPECT_EQ(gc.GetStateDepth(), 0);

    // An automatic colour goes through the handler, inside the bracket
    // (whose restore then gives the context's colours back).
    gc.ClearLog();
    GCVI_Handler::SetColRGBWithProc(&gc, V8ZColor::sAutomaticLineColor, V8ZColor(VColor(4, 5, 6), 0), &handler, true);
    // The log is examined here instead of the getters, because the colours in question are gone
    // from the context by the time the call returns.
    const std::string log = gc.GetLog();
    EXPECT_NE(log.find("line-color #000000FF"), std::string::npos) << log;
    EXPECT_EQ(gc.GetStateDepth(), 0);

    VFormObject object;
    object.SetViewRect(VRect{1, 2, 3, 4});
    VRect inval;
    handler.GetInvalRect(object, inval, false, &gc);
    EXPECT_EQ(inval, (VRect{1, 2, 3, 4}));

    // The fake scroll bar of the editors: kind 20, which the base draws as
    // nothing.
    VRect bar{0, 0, 15, 100};
    handler.fCalls.clear();
    handler.DrawFakeScrollBar(&gc, bar);
    EXPECT_TRUE(handler.fCalls.empty());
}

TEST(GCVI_Handler, ManagerLooks)
{
    drawtest::RecordingHandler screen;
    class Printer : public drawtest::RecordingHandler {
    public:
        // Counts the calls so that the test can tell one initialisation from none or several.
        int fInits = 0;
        void DoInit() override { ++fInits; }
    } printer;
    {
        VI_Manager manager(&screen, &printer);
        // Building the manager is enough to initialise the printing handler, and it happens
        // exactly once.
        EXPECT_EQ(printer.fInits, 1);
        // Look 7 leads to the second handler given to the manager. Look 5 leads to the first, and
        // so does 0.
        EXPECT_EQ(VI_Manager::GetHandler(7), &printer);
        EXPECT_EQ(VI_Manager::GetHandler(5), &screen);
        EXPECT_EQ(VI_Manager::GetHandler(0), &screen);
        EXPECT_EQ(VI_Manager::GetLookFromHandler(&screen), 5);
    }
    // The manager has gone out of scope, and a null handler still maps to look 5, so the lookup
    // has to work without either.
    EXPECT_EQ(VI_Manager::GetLookFromHandler(nullptr), 5);
}

}  // namespace
