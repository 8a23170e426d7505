// The properties of data-entry objects of binary forms: what the property
// list shows by kind and data type (scroll bars, 3D button styles, the
// text colour of drop-down lists), justification choices, the text angle
// turning the frame, scroll bars resetting it, sizes refused with the size
// given back, boolean formats and the transparency kept in the formats of
// picture buttons; the settings variables keep in their format fields
// (rulers, thermometers, scroll bars, 3D buttons).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

#include "formeditor/detail/VJSONLayoutCommand.h"
#include "formeditor/objects/VIFFLayoutObjects.h"
#include "formeditor/objects/document/VIFFLayoutContent.h"
#include "forms/drawing/VI_Manager.h"
#include "forms/records/VDisplayFormat.h"
#include "platform/core/VPictureValue.h"
#include "platform/graphics/VImageGraphicContext.h"
#include "tests/support/ApplicationStrings.h"
#include "values/VLocalizedStrings.h"

namespace {

std::string EditableRect(const Rect& inRect)
{
    return std::to_string(inRect.top) + ',' + std::to_string(inRect.left) + ',' + std::to_string(inRect.bottom) + ',' +
           std::to_string(inRect.right);
}

// A variable object of that subtype and data type.
void Init(VarObject& ioVar, int32_t inSubtype, uint8_t inType = 0)
{
    ioVar.fSubType = inSubtype;
    ioVar.fDataType = inType;
}

bool Set(LayoutObject& ioObject, int32_t inID, int32_t inValue, ovak::VJSONLayoutCommand* outCommand = nullptr)
{
    ovak::VJSONLayoutCommand local;
    ovak::VJSONLayoutCommand& command = outCommand != nullptr ? *outCommand : local;
    command.SetLong(inValue, false);
    bool refresh = false, redraw = false;
    return ioObject.SetProperty(inID, &command, refresh, redraw);
}

bool SetText(LayoutObject& ioObject, int32_t inID, const char* inText)
{
    ovak::VJSONLayoutCommand command;
    command.SetString(ovak::VString(inText), false);
    bool refresh = false, redraw = false;
    return ioObject.SetProperty(inID, &command, refresh, redraw);
}

int32_t Get(const EditableObject& inObject, int32_t inID)
{
    ovak::VJSONLayoutCommand command;
    EXPECT_TRUE(inObject.GetProperty(inID, &command)) << inID;
    return command.GetLong();
}

std::string FormatText(const EditableObject& inObject)
{
    ovak::VString text;
    DisplayFormatToVString(inObject.fFormat, text);
    return text.ToStdString();
}

TEST(LayoutEditableProperties, ThePropertyListFollowsKindAndDataType)
{
    struct Case {
        int32_t subtype;
        uint8_t type;
        int32_t id;
        int answer;
    };
    const Case cases[] = {
        // An input of type text has scroll bar modes, not scroll bars.
        {0, 2, 537, 1},
        {0, 2, 538, 1},
        {0, 2, 238, 0},
        {0, 2, 436, 0},
        {0, 0, 537, -1},   // alphanumeric: shown disabled
        // A hierarchical list has all four.
        {23, 0, 537, 1},
        {23, 0, 538, 1},
        {23, 0, 238, 1},
        {23, 0, 436, 1},
        // Formats by type.
        {0, 0, 170, 1},
        {0, 1, 170, -1},
        {0, 4, 172, 1},
        {0, 0, 172, -1},
        {0, 11, 173, 1},
        {0, 3, 176, 1},
        {0, 9, 171, 1},
        {0, 0, 171, 0},
        // The text angle: inputs of text types only.
        {0, 0, 592, 1},
        {0, 3, 592, 0},
        {2, 0, 592, 0},
        {0, 0, 515, 0},
        {0, 0, 221, 0},
    };
    for (const Case& c : cases) {
        VarObject var;
        Init(var, c.subtype, c.type);
        EXPECT_EQ(var.CanHandleProperty(c.id), c.answer)
            << "subtype " << c.subtype << " type " << int(c.type) << " id " << c.id;
    }

    // 3D buttons (kind 15) by style, format field 7.
    for (const auto& [style, answer] : {std::pair{"1", -1}, std::pair{"4", 1}, std::pair{"6", 0}}) {
        VarObject button;
        Init(button, 18, 9);
        button.SetFormatNthString(ovak::VString(style), 7, 13, ovak::VString());
        for (int id : {499, 501, 502, 503, 504, 505, 506, 507, 508, 509})
            EXPECT_EQ(button.CanHandleProperty(id), answer) << "style " << style << " id " << id;
    }
    // The text colour of a drop-down list of look 4 is shown disabled.
    VarObject dropDown;
    Init(dropDown, 5, 9);
    ASSERT_EQ(dropDown.GetObjectKind(), 28);
    dropDown.SetLook(4);
    EXPECT_EQ(dropDown.CanHandleProperty(236), -1);
    dropDown.SetLook(6);
    EXPECT_EQ(dropDown.CanHandleProperty(236), 1);
}

TEST(LayoutEditableProperties, JustificationFontSizeAndFaces)
{
    VarObject entry;
    Init(entry, 0);
    EXPECT_TRUE(Set(entry, 237, 3));
    EXPECT_EQ(Get(entry, 237), 3);
    EXPECT_TRUE(Set(entry, 237, 1));
    EXPECT_EQ(Get(entry, 237), 1);
    EXPECT_TRUE(Set(entry, 232, 14));
    ovak::VJSONLayoutCommand size;
    EXPECT_TRUE(Set(entry, 232, 0, &size));
    EXPECT_EQ(size.GetLong(), 14) << "a size of 0 gives the current size back";
    EXPECT_EQ(Get(entry, 232), 14);
    EXPECT_TRUE(Set(entry, 234, 1));
    EXPECT_TRUE(Set(entry, 235, 1));
    EXPECT_TRUE(Set(entry, 234, 0));
    EXPECT_EQ(Get(entry, 234), 0);
    EXPECT_EQ(Get(entry, 235), 1);
}

TEST(LayoutEditableProperties, TheTextAngleTurnsTheFrameAndScrollBarsResetIt)
{
    struct Case {
        Rect bounds;
        const char* after;
    };
    // 40 wide and 10 high to 90 degrees: same left and bottom.
    const Case cases[] = {{{50, 10, 60, 50}, "20,10,60,20"}, {{5, 10, 15, 50}, "0,10,40,20"}};
    for (const Case& c : cases) {
        VarObject entry;
        Init(entry, 0);
        entry.SetBounds(c.bounds);
        entry.fVerticalScrollBar = 1;
        EXPECT_TRUE(Set(entry, 592, 2));
        EXPECT_EQ(EditableRect(entry.GetBounds()), c.after);
        EXPECT_EQ(entry.fTextAngle, 90);
        EXPECT_EQ(entry.fVerticalScrollBar, 0) << "a turned text has no scroll bars";
        EXPECT_FALSE(entry.fFocusable);
        EXPECT_EQ(Get(entry, 592), 2);
    }
    // 90 to 270 keeps the frame and answers no redraw.
    VarObject entry;
    Init(entry, 0);
    entry.SetBounds(Rect{0, 10, 40, 20});
    EXPECT_TRUE(entry.SetTextAngle(90) == false);   // taller than wide already
    EXPECT_FALSE(entry.SetTextAngle(270));
    EXPECT_EQ(entry.fTextAngle, 270);
    EXPECT_EQ(EditableRect(entry.GetBounds()), "0,10,40,20");
    // A scroll bar mode other than "none" puts the text straight.
    EXPECT_TRUE(Set(entry, 537, 1));
    EXPECT_EQ(entry.fTextAngle, 0);
    EXPECT_EQ(entry.fHorizontalScrollBar, 2);
    EXPECT_EQ(Get(entry, 537), 1);
}

TEST(LayoutEditableProperties, BooleanFormatsAndTransparencyInFormats)
{
    VarObject check;
    Init(check, 4, 6);   // a check box
    EXPECT_TRUE(SetText(check, 174, "Yes"));
    EXPECT_EQ(FormatText(check), "Yes;0");
    EXPECT_TRUE(SetText(check, 175, "No"));
    EXPECT_EQ(FormatText(check), "Yes;No");
    ovak::VJSONLayoutCommand got;
    ASSERT_TRUE(check.GetProperty(175, &got));
    EXPECT_EQ(got.GetString(), ovak::VString("No"));

    // A picture button keeps its transparency in bit 6 of format field 4,
    // clearing bits 2 and 3.
    VarObject pictureButton;
    Init(pictureButton, 27, 9);
    ASSERT_EQ(pictureButton.GetObjectKind(), 18);
    VStringToDisplayFormat(ovak::VString("1;2;3;12;5"), pictureButton.fFormat);
    EXPECT_TRUE(Set(pictureButton, 227, 1));
    EXPECT_EQ(FormatText(pictureButton), "1;2;3;64;5");
    EXPECT_EQ(Get(pictureButton, 227), 1);
    EXPECT_TRUE(Set(pictureButton, 227, 0));
    EXPECT_EQ(FormatText(pictureButton), "1;2;3;0;5");
    EXPECT_EQ(pictureButton.fTransparent, 0) << "the object's own flag is not the button's";
    // Other kinds keep it in the object.
    VarObject entry;
    Init(entry, 0);
    EXPECT_TRUE(Set(entry, 227, 1));
    EXPECT_EQ(entry.fTransparent, 1);
}

TEST(LayoutEditableProperties, StandardFormatsShowTheirNamesAndTitlesTheirText)
{
    ApplicationStrings strings;
    auto item = [](int inList, int inItem) {
        ovak::VString text;
        gs(text, inList, inItem);
        EXPECT_FALSE(text.IsEmpty()) << inList << " " << inItem;
        return text.ToStdString();
    };
    auto coded = [](uint8_t inKind, uint8_t inCode) {
        BinaryUnion format;
        MakeCodedDisplayFormat(inKind, inCode, false, format);
        return format;
    };
    auto text = [](const char* inText) {
        BinaryUnion format;
        VStringToDisplayFormat(ovak::VString(inText), format);
        return format;
    };
    BinaryUnion legacyDate;   // a one-byte code of a date format
    legacyDate.bytes[0] = 1;
    legacyDate.bytes[1] = 3;
    struct Case {
        const char* what;
        uint8_t type;
        BinaryUnion format;
        std::string shown;
    };
    const Case cases[] = {
        {"date", 4, coded(4, 5), item(73, 5)},
        {"time", 11, coded(11, 2), item(148, 2)},
        {"picture", 3, coded(3, 7), item(75, 7)},
        {"picture of type 10", 10, coded(3, 2), item(75, 2)},
        {"legacy date code", 4, legacyDate, item(73, 3)},
        {"a format text", 0, text("###"), "###"},
        {"a date format on a text", 0, coded(4, 5), ""},
        {"no format", 4, BinaryUnion{}, ""},
    };
    for (const Case& c : cases) {
        VarObject entry;
        Init(entry, 0, c.type);
        entry.fFormat = c.format;
        ovak::VString shown;
        EXPECT_EQ(entry.GetDisplayFormat(shown), c.format.bytes[0] != 0) << c.what;
        EXPECT_EQ(shown.ToStdString(), c.shown) << c.what;
        ovak::VJSONLayoutCommand row;
        ASSERT_TRUE(entry.GetProperty(170, &row)) << c.what;
        EXPECT_EQ(row.GetString().ToStdString(), c.shown) << c.what;
    }

    // A button's title is its format, a 3D button's the first of its
    // settings, which a new title keeps.
    VarObject button;
    Init(button, 2);
    VStringToDisplayFormat(ovak::VString("OK"), button.fFormat);
    ovak::VJSONLayoutCommand title;
    ASSERT_TRUE(button.GetProperty(242, &title));
    EXPECT_EQ(title.GetString(), ovak::VString("OK"));
    EXPECT_TRUE(SetText(button, 242, "Cancel"));
    EXPECT_EQ(FormatText(button), "Cancel");
    VarObject threeD;
    Init(threeD, 18);
    ASSERT_EQ(threeD.GetObjectKind(), 15);
    VStringToDisplayFormat(ovak::VString("Go;0;0;0;1;1;8"), threeD.fFormat);
    ASSERT_TRUE(threeD.GetProperty(242, &title));
    EXPECT_EQ(title.GetString(), ovak::VString("Go"));
    EXPECT_TRUE(SetText(threeD, 242, "Stop"));
    EXPECT_EQ(FormatText(threeD), "Stop;0;0;0;1;1;8;;;;;;");
}

}   // namespace

namespace {

TEST(LayoutVariableProperties, SettingsKeptInFormatFields)
{
    // A ruler: minimum, maximum, options and its kind.
    VarObject ruler;
    Init(ruler, 13, 9);
    for (const auto& [id, value] :
         {std::pair{290, 10}, std::pair{291, 200}, std::pair{296, 1}, std::pair{297, 1}, std::pair{557, 2}})
        EXPECT_TRUE(Set(ruler, id, value)) << id;
    EXPECT_EQ(FormatText(ruler), "10;200;0;0;18;0;1");
    EXPECT_EQ(Get(ruler, 557), 2);
    EXPECT_EQ(Get(ruler, 291), 200);
    EXPECT_TRUE(Set(ruler, 296, 0));
    EXPECT_EQ(Get(ruler, 296), 0);
    EXPECT_EQ(Get(ruler, 297), 1) << "the other option bits stay";

    // A thermometer in barber-shop mode and back.
    VarObject thermometer;
    Init(thermometer, 12, 9);
    EXPECT_TRUE(Set(thermometer, 299, 3));
    EXPECT_EQ(Get(thermometer, 299), 3);
    EXPECT_EQ(thermometer.GetFormatNthLong(5), 128);
    EXPECT_TRUE(Set(thermometer, 299, 1));
    EXPECT_EQ(Get(thermometer, 299), 1);
    EXPECT_EQ(thermometer.GetFormatNthLong(7), 0);

    // A scroll bar's step is its field 3.
    VarObject scroll;
    Init(scroll, 32, 9);
    EXPECT_TRUE(Set(scroll, 293, 5));
    EXPECT_EQ(scroll.GetFormatNthLong(3), 5);

    // A 3D button style of 6 clears the fields it does not use.
    VarObject bevel;
    Init(bevel, 18, 9);
    VStringToDisplayFormat(ovak::VString("OK;;;4;7;8;2;0;0;0;3;0;1"), bevel.fFormat);
    EXPECT_TRUE(Set(bevel, 500, 7));
    EXPECT_EQ(Get(bevel, 500), 7);
    EXPECT_EQ(bevel.GetFormatNthLong(5), 0);
    EXPECT_EQ(bevel.GetFormatNthLong(6), 0);
    EXPECT_EQ(bevel.GetFormatNthLong(11), 0);
    EXPECT_EQ(bevel.GetFormatNthString(1), ovak::VString("OK"));
    EXPECT_TRUE(Set(bevel, 500, 99));
    EXPECT_EQ(bevel.GetFormatNthLong(7), 1) << "an unknown choice gives style 1";

    // Not displayed, default button, page action.
    VarObject popUp;
    Init(popUp, 5, 9);
    EXPECT_TRUE(Set(popUp, 177, 1));
    EXPECT_EQ(Get(popUp, 177), 1);
    EXPECT_TRUE(Set(popUp, 177, 0));
    EXPECT_EQ(FormatText(popUp), "");
    VarObject button;
    Init(button, 2, 9);
    EXPECT_TRUE(Set(button, 205, 1));
    EXPECT_EQ(button.fSubType, 28);
    EXPECT_TRUE(Set(button, 615, 2));
    EXPECT_EQ(button.fAction, ovak::VString("gotoPage"));
    EXPECT_EQ(button.fCommand, 15);
    EXPECT_EQ(Get(button, 615), 2);
}

TEST(LayoutVariableProperties, ScrollableAreasAcceptWholeLinesOfTheirFont)
{
    VarObject area;
    Init(area, 6, 2);
    const short line = area.GetFontHeight();
    ASSERT_GT(line, 1);
    struct Case {
        short height;
        bool adjust;
        short expected;
    };
    const Case cases[] = {
        {short(2 * line + 5), true, short(2 * line)},   // down to whole lines
        {5, true, line},                                // at least one line
        {short(2 * line + 5), false, short(2 * line + 5)},
        {0, false, 1},
        {-3, true, line},
    };
    for (const Case& c : cases) {
        short w = 0, h = c.height;
        area.DoAcceptSize(nullptr, &w, &h, c.adjust);
        EXPECT_EQ(w, 1);
        EXPECT_EQ(h, c.expected) << c.height << (c.adjust ? " adjusted" : "");
    }
}

TEST(LayoutVariableProperties, VariableTextsAcceptWholeLinesOfTheirFont)
{
    for (int32_t subtype : {0, 1}) {
        SCOPED_TRACE(subtype);
        VarObject text;
        Init(text, subtype);
        const short line = text.GetFontHeight();
        ASSERT_GT(line, 1);
        struct Case {
            short height;
            bool adjust;
            short expected;
        };
        const Case cases[] = {
            {short(3 * line + 2), true, short(3 * line)},
            {short(line - 1), true, line},
            {short(3 * line + 2), false, short(3 * line + 2)},
        };
        for (const Case& c : cases) {
            short w = 40, h = c.height;
            text.DoAcceptSize(nullptr, &w, &h, c.adjust);
            EXPECT_EQ(w, 40);
            EXPECT_EQ(h, c.expected) << c.height << (c.adjust ? " adjusted" : "");
        }
    }
}

TEST(LayoutVariableProperties, BestSizesFollowTheKindAndTheFont)
{
    VarObject probe;
    const int16_t line = probe.GetFontHeight();
    ASSERT_GT(line, 1);
    struct Case {
        int32_t subtype;
        int16_t width, height;
        int16_t bestWidth, bestHeight;
    };
    const auto up = [line](int inHeight) { return int16_t((inHeight + line - 1) / line * line); };
    const Case cases[] = {
        {14, 0, 0, 150, 65},                   // a new dial
        {12, 100, 10, 100, 16},                // a horizontal ruler
        {13, 8, 100, 16, 100},                 // a vertical thermometer
        {6, 0, 0, 100, up(65)},                // a scrollable area: whole lines
        {23, 80, 100, 80, up(100)},            // a hierarchical list
        {16, 0, 0, 150, int16_t(line + 50)},   // a tab control
        {0, 40, 0, 100, line},                 // a variable: one line
        {1, 120, int16_t(2 * line + 3), 120, int16_t(2 * line)},
        {29, 0, 0, 5, 100},
        {30, 0, 0, 5, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.subtype);
        VarObject object;
        Init(object, c.subtype);
        object.SetBounds(Rect{0, 0, c.height, c.width});
        int16_t width = 0, height = 0;
        (void)VIFFLayoutContent::BestSizeOf(object, width, height);
        EXPECT_EQ(width, c.bestWidth);
        EXPECT_EQ(height, c.bestHeight);
    }
}

// Buttons, check boxes, radio buttons, pop-ups and combo boxes take the
// size the control drawing layer measures for their text and font: a
// longer title widens them, a larger font makes them taller, and the
// pop-ups are 100 wide whatever their size was.
TEST(LayoutVariableProperties, ControlsTakeTheSizeTheDrawingLayerMeasures)
{
    (void)VI_Manager::Init();
    auto best = [](int32_t inSubtype, const char* inTitle, int16_t inFontSize, int16_t inWidth = 300) {
        VarObject object;
        Init(object, inSubtype);
        object.SetBounds(Rect{0, 0, 40, inWidth});
        VStringToDisplayFormat(VString(inTitle), object.fFormat);
        object.fVariable = VString(inTitle);
        if (inFontSize > 0)
            (void)Set(object, 232, inFontSize);
        int16_t width = 0, height = 0;
        (void)VIFFLayoutContent::BestSizeOf(object, width, height);
        return std::make_pair(width, height);
    };
    for (int32_t subtype : {2, 28, 3, 4}) {
        SCOPED_TRACE(subtype);
        const auto shortTitle = best(subtype, "OK", 0);
        const auto longTitle = best(subtype, "Accept every change of the record", 0);
        const auto large = best(subtype, "OK", 24);
        EXPECT_GT(shortTitle.first, 0);
        EXPECT_GT(shortTitle.second, 0);
        EXPECT_GT(longTitle.first, shortTitle.first + 50);
        EXPECT_EQ(longTitle.second, shortTitle.second) << "one line either way";
        EXPECT_GT(large.second, shortTitle.second);
        EXPECT_NE(shortTitle, std::make_pair(int16_t(300), int16_t(40))) << "not the size it had";
    }
    for (int32_t subtype : {5, 24, 26, 21, 25}) {
        SCOPED_TRACE(subtype);
        const auto normal = best(subtype, "vChoice", 0, 250);
        const auto large = best(subtype, "vChoice", 24, 40);
        EXPECT_EQ(normal.first, 100);
        EXPECT_EQ(large.first, 100);
        EXPECT_GT(normal.second, 0);
        EXPECT_GT(large.second, normal.second);
    }
}

// 3D buttons, check boxes and radio buttons take the size of their bevel as
// the drawing layer lays it out: the frame around the title (and icon) it
// shows, so a longer title widens them and a larger font makes them
// taller; the background-offset style, a custom background that does not
// load and an empty format keep the size the object had.
TEST(LayoutVariableProperties, ThreeDButtonsTakeTheSizeOfTheirBevelLayout)
{
    (void)VI_Manager::Init();
    struct Case {
        const char* label;
        const char* format;   // title;icon;background;position;title shown;icon shown;style;...
        int16_t fontSize;
    };
    enum { kShort, kLong, kLarge, kOffsetStyle, kCustom, kEmpty, kHidden };
    const Case cases[] = {
        {"short", "OK;;;5;1;0;2;0;0;0;0;0;1", 0},
        {"long", "Accept every change of the record;;;5;1;0;2;0;0;0;0;0;1", 0},
        {"large font", "OK;;;5;1;0;2;0;0;0;0;0;1", 24},
        {"background offset", "OK;;;5;1;0;1;0;0;0;0;0;1", 0},
        {"custom background missing", "OK;;missing.png;5;1;0;4;3;3;0;0;0;1", 0},
        {"empty format", "", 0},
        {"title hidden", "OK;;;5;0;0;2;0;0;0;0;0;1", 0},
    };
    for (int32_t subtype : {18, 19, 20}) {
        std::vector<std::pair<int16_t, int16_t>> sizes;
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(subtype) + " " + c.label);
            VarObject object;
            Init(object, subtype);
            object.SetBounds(Rect{0, 0, 40, 300});
            VStringToDisplayFormat(VString(c.format), object.fFormat);
            if (c.fontSize > 0)
                (void)Set(object, 232, c.fontSize);
            int16_t width = 0, height = 0;
            (void)VIFFLayoutContent::BestSizeOf(object, width, height);
            sizes.emplace_back(width, height);
        }
        SCOPED_TRACE(subtype);
        const auto kept = std::make_pair(int16_t(300), int16_t(40));
        EXPECT_NE(sizes[kShort], kept);
        EXPECT_GT(sizes[kShort].first, 0);
        EXPECT_GT(sizes[kShort].second, 0);
        EXPECT_LT(sizes[kShort].first, 100) << "the title's width, not the room's";
        EXPECT_GT(sizes[kLong].first, sizes[kShort].first + 50);
        EXPECT_EQ(sizes[kLong].second, sizes[kShort].second) << "one line either way";
        EXPECT_GT(sizes[kLarge].second, sizes[kShort].second);
        EXPECT_EQ(sizes[kOffsetStyle], kept);
        EXPECT_EQ(sizes[kCustom], kept);
        EXPECT_EQ(sizes[kEmpty], kept);
        EXPECT_NE(sizes[kHidden], kept);
        EXPECT_LT(sizes[kHidden].first, sizes[kShort].first) << "a hidden title takes no room";
    }
}

// Picture buttons and pop-ups size to whole cells of their picture: the
// columns and rows of their format, else the picture's own split; one
// pixel more when the picture leaves one over; 1 by 1 for no size, and
// without a picture as other objects.
TEST(LayoutVariableProperties, PictureButtonsTakeWholeCellsOfTheirPicture)
{
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("cells-" + std::to_string(::getpid()) + ".png");
    ovak::VImageGraphicContext image(91, 40);
    image.SetFillColor(ovak::VColor(0, 0, 200));
    image.FillRect(ovak::VRect{0, 0, 91, 40});
    ASSERT_TRUE(image.SaveAsPNG(file));
    std::ifstream in(file, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::filesystem::remove(file);
    ovak::VPicture picture;
    ASSERT_EQ(picture.FromPtr(bytes.data(), bytes.size(), VString("image/png")), ovak::VE_OK);
    ovak::VPicture split(picture);
    split.SetSplitInfo(true, 2, 1);

    struct Case {
        int32_t subtype;
        const char* format;
        const ovak::VPicture* picture;
        int16_t width, height, bestWidth, bestHeight;
    };
    const Case cases[] = {
        {17, "3;2;?5;1", &picture, 100, 50, 91, 60},    // cells of 30 x 20, one pixel over in width
        {27, "3;2;?5;1", &picture, 0, 0, 31, 20},       // no size: one cell
        {17, "0;0;?5;1", &split, 100, 50, 91, 60},      // the picture's split: 1 column, 2 rows
        {27, "0;0;?5;1", &picture, 100, 50, 100, 50},   // no cells: the size stays
        {17, "3;2;?5;1", nullptr, 0, 0, 20, 20},        // no picture
        {27, "3;2;?5;1", nullptr, 100, 50, 100, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.subtype) + " " + c.format + " " + std::to_string(c.width));
        VarObject object;
        Init(object, c.subtype);
        object.SetBounds(Rect{0, 0, c.height, c.width});
        VStringToDisplayFormat(VString(c.format), object.fFormat);
        int16_t width = 0, height = 0;
        ASSERT_TRUE(VIFFLayoutContent::BestSizeOf(object, width, height, c.picture));
        EXPECT_EQ(width, c.bestWidth);
        EXPECT_EQ(height, c.bestHeight);
    }
}

}   // namespace
