// The properties of static texts and group boxes of binary forms: what
// each offers, values read and set through property commands (fonts,
// faces, justification, rotation, transparency, text), a size of 0 or out
// of range given back, fonts changed without changing the objects that
// shared them, and the sizes a new text, a group box and a subform
// propose.
#include <gtest/gtest.h>

#include <string>

#include "formeditor/detail/VJSONLayoutCommand.h"
#include "formeditor/objects/VIFFLayoutObjects.h"
#include "formeditor/objects/document/VIFFLayoutContent.h"
#include "platform/core/VValueBag.h"

namespace {

std::string TextRect(const Rect& inRect)
{
    return std::to_string(inRect.top) + ',' + std::to_string(inRect.left) + ',' + std::to_string(inRect.bottom) + ',' +
           std::to_string(inRect.right);
}

bool SetLong(LayoutObject& ioObject, int32_t inID, int32_t inValue, ovak::VJSONLayoutCommand* outCommand = nullptr)
{
    ovak::VJSONLayoutCommand local;
    ovak::VJSONLayoutCommand& command = outCommand != nullptr ? *outCommand : local;
    command.SetLong(inValue, false);
    bool refresh = false, redraw = false;
    return ioObject.SetProperty(inID, &command, refresh, redraw);
}

int32_t GetLong(const TextObject& inText, int32_t inID)
{
    ovak::VJSONLayoutCommand command;
    EXPECT_TRUE(inText.GetProperty(inID, &command)) << inID;
    return command.GetLong();
}

TEST(LayoutTextProperties, TextsAndGroupBoxesOfferTheirProperties)
{
    TextObject text;
    GroupBoxObj box;
    for (int id : {210, 215, 231, 232, 233, 234, 235, 237, 242, 592}) {
        EXPECT_EQ(text.CanHandleProperty(id), 1) << id;
        EXPECT_EQ(box.CanHandleProperty(id), 1) << id;
    }
    EXPECT_EQ(text.CanHandleProperty(227), 1);
    EXPECT_EQ(box.CanHandleProperty(227), 0) << "a group box has no transparency to choose";
    for (int id : {223, 517, 250, 999})
        EXPECT_EQ(text.CanHandleProperty(id), 0) << id;
    // The fill colour only while the text is filled.
    text.SetTransparent(false);
    EXPECT_EQ(text.CanHandleProperty(222), 1);
    text.SetTransparent(true);
    EXPECT_EQ(text.CanHandleProperty(222), 0);
    ovak::VJSONLayoutCommand none;
    EXPECT_FALSE(text.GetProperty(517, &none));
}

TEST(LayoutTextProperties, FacesJustificationAndSizeGoThroughCommands)
{
    TextObject text;
    text.SetBounds(Rect{10, 10, 30, 110});
    // Bold on a bold text stays bold; off removes bold only.
    EXPECT_TRUE(SetLong(text, 233, 1));
    EXPECT_TRUE(SetLong(text, 233, 1));
    EXPECT_TRUE(SetLong(text, 235, 1));
    EXPECT_EQ(text.GetFace(), 1 | 4);
    EXPECT_TRUE(SetLong(text, 233, 0));
    EXPECT_EQ(text.GetFace(), 4);
    EXPECT_EQ(GetLong(text, 235), 1);
    EXPECT_EQ(GetLong(text, 233), 0);

    // Justification entries and codes.
    const std::pair<int, int> justifications[] = {{1, 0}, {2, 8}, {3, 11}, {4, 9}, {7, 0}};
    for (const auto& [entry, code] : justifications) {
        EXPECT_TRUE(SetLong(text, 237, entry));
        EXPECT_EQ(text.GetJust(), code) << entry;
        EXPECT_EQ(GetLong(text, 237), entry == 7 ? 1 : entry) << entry;
    }

    // A size of 0 gives the current size back; out of range is refused
    // with the current size given back.
    EXPECT_TRUE(SetLong(text, 232, 18));
    EXPECT_EQ(text.GetSize(), 18);
    ovak::VJSONLayoutCommand command;
    EXPECT_TRUE(SetLong(text, 232, 0, &command));
    EXPECT_EQ(command.GetLong(), 18);
    EXPECT_FALSE(SetLong(text, 232, -4, &command));
    EXPECT_EQ(command.GetLong(), 18);
    EXPECT_EQ(text.GetSize(), 18);

    ovak::VJSONLayoutCommand name;
    name.SetString(ovak::VString("DejaVu Serif"), false);
    bool refresh = false, redraw = false;
    EXPECT_TRUE(text.SetProperty(231, &name, refresh, redraw));
    EXPECT_EQ(text.GetFont(), ovak::VString("DejaVu Serif"));
    EXPECT_EQ(text.GetStyleSheet(), -1);
}

TEST(LayoutTextProperties, AFontChangeLeavesTheObjectsThatSharedTheDescription)
{
    auto shared = ovak::AdoptRef(new ovak::VValueBag());
    ASSERT_TRUE(shared->SetLong(ovak::VValueBag::StKey("font_size"), 10));
    TextObject first, second;
    first.fDescriptions.font = shared;
    second.fDescriptions.font = shared;
    EXPECT_TRUE(SetLong(first, 232, 24));
    EXPECT_EQ(first.GetSize(), 24);
    EXPECT_EQ(second.GetSize(), 10);
}

TEST(LayoutTextProperties, RotationTurnsLongTextsAboutTheirBottomLeftCorner)
{
    struct Case {
        Rect bounds;
        int from, entry;
        const char* after;
    };
    const Case cases[] = {
        // 100 wide, 20 high to 90 degrees: the top would be -70, so 0.
        {{10, 10, 30, 110}, 0, 2, "0,10,100,30"},
        {{200, 10, 220, 110}, 0, 4, "120,10,220,30"},
        // Already taller than wide: nothing turns.
        {{10, 10, 110, 30}, 0, 2, "10,10,110,30"},
        // Horizontal to horizontal keeps the rectangle.
        {{10, 10, 30, 110}, 0, 3, "10,10,30,110"},
        // Back from vertical when taller than wide.
        {{0, 10, 100, 30}, 90, 1, "80,10,100,110"},
        // An unknown entry keeps the angle.
        {{10, 10, 30, 110}, 0, 9, "10,10,30,110"},
    };
    for (const Case& c : cases) {
        TextObject text;
        text.SetBounds(c.bounds);
        text.SetRotation(int16_t(c.from));
        EXPECT_TRUE(SetLong(text, 592, c.entry));
        EXPECT_EQ(TextRect(text.GetBounds()), c.after) << c.entry;
    }
    TextObject text;
    EXPECT_TRUE(SetLong(text, 592, 4));
    EXPECT_EQ(text.GetRotation(), 270);
    EXPECT_EQ(GetLong(text, 592), 4);
}

TEST(LayoutTextProperties, TheTextAndTransparencyAndTheGroupBoxTitle)
{
    GroupBoxObj box;
    box.DefaultObject();
    EXPECT_TRUE(box.HasDefaultTitle());
    ovak::VJSONLayoutCommand title;
    title.SetString(ovak::VString("Address"), false);
    bool refresh = false, redraw = false;
    EXPECT_TRUE(box.SetProperty(242, &title, refresh, redraw));
    EXPECT_EQ(box.GetText(), ovak::VString("Address"));
    EXPECT_TRUE(box.HasDefaultTitle()) << "the property stores the text as it is";
    EXPECT_FALSE(SetLong(box, 227, 1));

    TextObject text;
    text.DefaultObject();
    EXPECT_TRUE(text.IsTransparent());
    EXPECT_EQ(text.GetSize(), 12);
    EXPECT_TRUE(SetLong(text, 227, 0));
    EXPECT_FALSE(text.IsTransparent());
    EXPECT_EQ(GetLong(text, 227), 0);
}

TEST(LayoutTextProperties, BestSizesMeasureTheTextAndGroupBoxesNeverShrink)
{
    GroupBoxObj box;
    box.SetBounds(Rect{0, 0, 120, 200});
    int16_t w = 0, h = 0;
    box.BestSize(w, h);
    EXPECT_EQ(w, 200);
    EXPECT_EQ(h, 120) << "an empty title keeps the current size";
    box._SetText(ovak::VString("A rather long title for a small box"));
    box.SetBounds(Rect{0, 0, 5, 20});
    box.BestSize(w, h);
    EXPECT_GT(w, 20 + 15);
    EXPECT_EQ(h, box.GetFontHeight());

    TextObject text;
    text._SetText(ovak::VString("Name"));
    int16_t one = 0, lineHeight = 0;
    text.BestSize(one, lineHeight);
    text._SetText(ovak::VString("Name Name"));
    int16_t two = 0, sameHeight = 0;
    text.BestSize(two, sameHeight);
    EXPECT_GT(one, 0);
    EXPECT_GT(two, one);
    EXPECT_EQ(sameHeight, lineHeight);

    // A new text from the tool takes the height of its default text.
    VIFFLayoutContent doc;
    LayoutObject* made = doc.CreateNewObject(7, Point{10, 10}, true, false);
    EXPECT_EQ(made->GetWidth(), 100);
    delete made;
}

}   // namespace

namespace {

TEST(LayoutSubformSize, TheBestHeightShowsWholeRowsOfTheListForm)
{
    struct Case {
        int header, body, height, expected;
    };
    const Case cases[] = {
        {20, 40, 70, 60},   // largest of 70, 79 and 40, lowered to whole rows
        {20, 40, 215, 200},
        {10, 10, 30, 59},   // rows of no height: only the floor of 59
        {0, 100, 50, 100},
    };
    for (const Case& c : cases) {
        SubformObject subform;
        subform.SetBounds(Rect{0, 0, int16_t(c.height), 120});
        VIFFFormProperties list;
        list.lineArray[1] = int16_t(c.header);
        list.lineArray[2] = int16_t(c.body);
        int16_t w = 0, h = 0;
        subform.BestSize(w, h, &list, 300);
        EXPECT_EQ(h, c.expected) << c.header << ',' << c.body << ',' << c.height;
        EXPECT_EQ(w, 300) << "the width is the inner form's preview";
    }
    SubformObject alone;
    alone.SetBounds(Rect{0, 0, 80, 100});
    int16_t w = 0, h = 0;
    alone.BestSize(w, h, nullptr, 0);
    EXPECT_EQ(w, 100);
    EXPECT_EQ(h, 80) << "without a form the size stays";
}

}   // namespace
