// Shields and knobs of binary form objects in the editor: the shields of
// each kind in their order and codes, drawn in a row from 12 pixels off
// the corner; the eight knob positions and their hit results, the middle
// knobs only on sides longer than four knobs, drawn into a real bitmap.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "designlists/VTipRef.h"
#include "formeditor/objects/VIFFLayoutObjects.h"
#include "formeditor/objects/detail/VIFFLayoutShields.h"
#include "forms/drawing/GCVI_Handler_Screen.h"
#include "platform/core/VValueBag.h"
#include "platform/graphics/VImageGraphicContext.h"
#include "platform/graphics/VRecordingGraphicContext.h"

namespace {

class ShieldEditor : public ILayoutEditor {
public:
    explicit ShieldEditor(uint32_t inFlags) : fFlags(inFlags) {}
    void InvalObject(LayoutObject*, int) override {}
    uint32_t ExtraDescription() const override { return fFlags; }
    void FormToScreen(Rect& ioRect) const override
    {
        ioRect.left = int16_t(ioRect.left + 100);
        ioRect.right = int16_t(ioRect.right + 100);
    }
    uint32_t fFlags;
};

std::vector<int> Codes(const std::vector<VIFFShield>& inRow)
{
    std::vector<int> out;
    for (const VIFFShield& s : inRow)
        out.push_back(s.code);
    return out;
}

// An entry with every mark a shield shows.
VarObject* MarkedEntry()
{
    auto* entry = new VarObject();
    entry->SetBounds(Rect{40, 30, 60, 130});
    entry->SetResizing(0x1 | 0x8);   // move horizontally, grow vertically
    entry->SetLayer(2);
    entry->SetLocalized(true);
    entry->SetDynamicField(true);
    entry->fNumProc = 5;
    entry->fHelpTip = ovak::AdoptRef(ovak::VTipRef::CreateNamedTipRef(ovak::VString("hint")));
    entry->fEntryFilter = ovak::VString("&9");
    auto font = ovak::AdoptRef(new ovak::VValueBag());
    EXPECT_TRUE(font->SetLong(ovak::VValueBag::StKey("font_stylesheet"), 3));
    entry->fDescriptions.font = font;
    return entry;
}

TEST(LayoutShields, EachKindShownGivesItsShieldInOrder)
{
    std::unique_ptr<VarObject> entry(MarkedEntry());
    const uint32_t all = 0x3FF;
    EXPECT_EQ(Codes(VIFFShieldsOf(*entry, all, 12)), (std::vector<int>{437, 443, 429, 428, 440, 430, 445, 442, 439}));
    struct Case {
        uint32_t shown;
        int entryOrder;
        std::vector<int> codes;
    };
    const Case cases[] = {
        {ILayoutEditor::kExtra_Resizing, 0, {437}},
        {ILayoutEditor::kExtra_Layer | ILayoutEditor::kExtra_Method, 0, {443, 440}},
        {ILayoutEditor::kExtra_EntryOrder, 7, {444}},
        {ILayoutEditor::kExtra_EntryOrder, 123, {446}},
        {ILayoutEditor::kExtra_EntryOrder, 1234, {447}},
        {ILayoutEditor::kExtra_EntryOrder, 0, {}},   // not in the entry order
        {ILayoutEditor::kExtra_HelpTip | ILayoutEditor::kExtra_EntryFilter | ILayoutEditor::kExtra_StyleSheet,
         0,
         {430, 442, 439}},
        {0, 3, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Codes(VIFFShieldsOf(*entry, c.shown, c.entryOrder)), c.codes) << std::hex << c.shown;
    // The layer shield carries the layer's number from 1.
    EXPECT_EQ(VIFFShieldsOf(*entry, ILayoutEditor::kExtra_Layer, 0).at(0).number, 3);
    // A shape shows only the shields of every object.
    RectObject shape;
    shape.SetResizing(0x2);
    EXPECT_EQ(Codes(VIFFShieldsOf(shape, all, 4)), (std::vector<int>{433, 443}));
    EXPECT_EQ(std::string(VIFFShieldPicture(431)), "badgemoveh.png");
    EXPECT_EQ(std::string(VIFFShieldPicture(447)), "badgesinvisible.png");
    EXPECT_EQ(VIFFShieldPicture(427), nullptr);
    EXPECT_EQ(VIFFShieldPicture(448), nullptr);
}

TEST(LayoutShields, ResizingOptionsChooseTheirShield)
{
    const std::pair<uint8_t, int> table[] = {{0x0, 0},   {0x1, 431}, {0x4, 432}, {0x2, 433}, {0x8, 434},
                                             {0x5, 435}, {0xA, 436}, {0x9, 437}, {0x6, 438}};
    for (const auto& [bits, code] : table)
        EXPECT_EQ(VIFFResizingShield(bits), code) << int(bits);
}

TEST(LayoutShields, TheRowIsDrawnFromTwelvePixelsOffTheCorner)
{
    std::unique_ptr<VarObject> entry(MarkedEntry());
    ShieldEditor editor(ILayoutEditor::kExtra_Resizing | ILayoutEditor::kExtra_Layer |
                        ILayoutEditor::kExtra_EntryOrder | ILayoutEditor::kExtra_Method);
    ovak::VRecordingGraphicContext context;
    Point origin{0, 0};
    const uint32_t last = VIFFDrawShields(context, *entry, &editor, entry->GetBounds(), &origin, 12);
    // Resizing, layer, method, then entry order (two digits: 18 wide).
    const std::string log = context.GetLog();
    size_t at = 0;
    for (const char* shield : {"fill-round-rect 18,28,12,12", "fill-round-rect 30,28,12,12",
                               "fill-round-rect 42,28,12,12", "fill-round-rect 54,28,18,12"}) {
        const size_t found = log.find(shield, at);
        ASSERT_NE(found, std::string::npos) << shield << "\n" << log;
        at = found;
    }
    EXPECT_EQ(last, (18u << 16) | 12u);
    EXPECT_EQ(origin.h, 12 + 12 + 12 + 18);
    // Without an editor nothing is drawn.
    ovak::VRecordingGraphicContext none;
    EXPECT_EQ(VIFFDrawShields(none, *entry, nullptr, entry->GetBounds(), nullptr, 12), 0u);
    EXPECT_TRUE(none.GetLines().empty());
}

TEST(LayoutShields, KnobsSitOnTheRectanglesPointsAndAnswerTheirPositions)
{
    const VObjectResizeKnob_Base& knobs = LayoutObject::sResizeKnob;
    // 40 wide and high: eight knobs, each answering its position.
    const Rect big{10, 10, 50, 50};
    struct Hit {
        Point at;
        int position;
    };
    const Hit hits[] = {{{10, 10}, 1}, {{10, 50}, 2}, {{50, 10}, 3}, {{50, 50}, 4}, {{30, 10}, 5},
                        {{30, 50}, 6}, {{10, 30}, 7}, {{50, 30}, 8}, {{30, 30}, 0}, {{5, 5}, 0}};
    for (const Hit& h : hits)
        EXPECT_EQ(knobs.HitTest(big, h.at), h.position) << h.at.v << ',' << h.at.h;
    // 20 wide and high: no middle knobs (a side must be longer than four).
    const Rect small{10, 10, 30, 30};
    EXPECT_EQ(knobs.HitTest(small, Point{20, 10}), 0);
    EXPECT_EQ(knobs.HitTest(small, Point{10, 20}), 0);
    EXPECT_EQ(knobs.HitTest(small, Point{30, 30}), 4);
    // A horizontal line has no bottom knobs: its ends answer the top ones.
    EXPECT_EQ(knobs.HitTest(Rect{10, 10, 10, 50}, Point{10, 50}), 2);

    // Drawn into a bitmap: black squares on the points there are, nothing
    // in the middles of the small one; only the types asked.
    for (const auto& [rect, count] : {std::pair{small, 4}, std::pair{big, 8}}) {
        ovak::VRecordingGraphicContext recording;
        knobs.DrawResizeKnob(recording, rect, 0, 100);
        size_t squares = 0;
        for (const std::string& line : recording.GetLines())
            squares += line.rfind("fill-rect", 0) == 0 ? 1 : 0;
        EXPECT_EQ(squares, size_t(count));
    }
    ovak::VImageGraphicContext bitmap(60, 60);
    knobs.DrawResizeKnob(bitmap, big, 0, 100);
    knobs.DrawResizeKnob(bitmap, small, 0, 100);
    EXPECT_EQ(bitmap.GetPixel(50, 30).GetAlpha(), 255) << "the right middle knob of the big one";
    EXPECT_EQ(bitmap.GetPixel(30, 20).GetAlpha(), 0) << "a middle knob on the small one";
    ovak::VImageGraphicContext corners(60, 60);
    knobs.DrawResizeKnob(corners, big, 1 | 8, 100);
    EXPECT_EQ(corners.GetPixel(10, 10).GetAlpha(), 255);
    EXPECT_EQ(corners.GetPixel(50, 10).GetAlpha(), 0);
    EXPECT_EQ(corners.GetPixel(49, 49).GetAlpha(), 255);

    // Through the editor: the knob under a point of its view.
    RectObject shape;
    shape.SetBounds(big);
    ShieldEditor editor(0);
    EXPECT_EQ(VIFFPtInPoignee(shape, &editor, Point{30, 150}), 6);
    EXPECT_EQ(VIFFPtInPoignee(shape, nullptr, Point{30, 150}), 0);
}

// The knobs are the picture of the resources at its size: a 9-pixel
// picture makes 9-pixel knobs, hit where the picture lies, and middle
// knobs only on sides longer than 36 pixels; its own pixels are drawn.
TEST(LayoutShields, KnobsTakeTheSizeAndPixelsOfTheirPicture)
{
    namespace fs = std::filesystem;
    std::string tmpl = (fs::temp_directory_path() / "ovak-knobs-XXXXXX").string();
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    const fs::path root(tmpl);
    fs::create_directories(root / "Images/FormEditor/Handles");
    {
        // Red, with a transparent centre.
        ovak::VImageGraphicContext picture(9, 9);
        picture.SetFillColor(ovak::VColor(255, 0, 0));
        picture.FillRect(ovak::VRect{0, 0, 9, 3});
        picture.FillRect(ovak::VRect{0, 6, 9, 3});
        picture.FillRect(ovak::VRect{0, 0, 3, 9});
        picture.FillRect(ovak::VRect{6, 0, 3, 9});
        ASSERT_TRUE(picture.SaveAsPNG(root / "Images/FormEditor/Handles/Bullet.png"));
    }
    const VObjectResizeKnob_Base& knobs = LayoutObject::sResizeKnob;
    EXPECT_EQ(knobs.GetMaxWidth(), 6) << "without resources: the plain knob";
    GCVI_Handler_Screen::SetPicturesFolder(root);
    EXPECT_EQ(knobs.GetWidth(1), 9);
    EXPECT_EQ(knobs.GetMaxHeight(), 9);
    // 30 wide: a middle knob with 6-pixel knobs, none with 9-pixel ones.
    const Rect mid{10, 10, 40, 40};
    EXPECT_EQ(knobs.HitTest(mid, Point{10, 25}), 0);
    const Rect big{10, 10, 60, 60};
    EXPECT_EQ(knobs.HitTest(big, Point{10, 35}), 7);
    // The top-left knob covers its anchor -4 to +4.
    struct Hit {
        Point at;
        int position;
    } hits[] = {{{6, 6}, 1}, {{14, 14}, 1}, {{5, 10}, 0}, {{10, 15}, 0}};
    for (const Hit& h : hits)
        EXPECT_EQ(knobs.HitTest(big, h.at), h.position) << h.at.v << ',' << h.at.h;

    ovak::VImageGraphicContext bitmap(80, 80);
    knobs.DrawResizeKnob(bitmap, big, 1, 100);
    EXPECT_EQ(bitmap.GetPixel(6, 6).GetRed(), 255) << "the picture's frame";
    EXPECT_EQ(bitmap.GetPixel(6, 6).GetAlpha(), 255);
    EXPECT_EQ(bitmap.GetPixel(10, 10).GetAlpha(), 0) << "its transparent centre";
    EXPECT_EQ(bitmap.GetPixel(5, 5).GetAlpha(), 0) << "nothing outside it";
    // An odd knob on the right edge moves one pixel in.
    ovak::VImageGraphicContext right(80, 80);
    knobs.DrawResizeKnob(right, big, 2, 100);
    EXPECT_EQ(right.GetPixel(55, 6).GetAlpha(), 255);
    EXPECT_EQ(right.GetPixel(64, 6).GetAlpha(), 0);
    // Half opacity draws the picture translucent.
    ovak::VImageGraphicContext faint(80, 80);
    knobs.DrawResizeKnob(faint, big, 1, 50);
    EXPECT_NEAR(faint.GetPixel(6, 6).GetAlpha(), 128, 2);

    GCVI_Handler_Screen::SetPicturesFolder({});
    EXPECT_EQ(knobs.GetMaxWidth(), 6);
    std::error_code ec;
    fs::remove_all(root, ec);
}

}   // namespace
