// Style sheets and their manager: the platform bags and their reading
// rules, the bag form, renamed copies that share the bags, the name order
// of the manager, and the fonts and line heights drawing gets from a style
// sheet ID (checked on the recording context, also a printing one).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "designlists/VDesignLists.h"
#include "designlists/stylesheets/VStyleSheet.h"
#include "platform/core/VValueBag.h"
#include "platform/graphics/VFont.h"
#include "platform/graphics/VFontMetrics.h"
#include "platform/graphics/VRecordingGraphicContext.h"

using namespace ovak;

namespace {

VValueBag* SheetPlatformBag(const char* inFont, int32_t inSize, int32_t inFace, int32_t inSpecial)
{
    auto* bag = new VValueBag;
    (void)bag->SetString(VValueBag::StKey("fontname"), VString(inFont));
    (void)bag->SetLong(VValueBag::StKey("size"), inSize);
    (void)bag->SetLong(VValueBag::StKey("face"), inFace);
    (void)bag->SetLong(VValueBag::StKey("specialfontid"), inSpecial);
    return bag;
}

std::string SheetFontOf(const VStyleSheet& inSheet, VStyleSheet::StyleSheetPlatform inPlatform)
{
    VString name;
    inSheet.GetFontNameForPlatform(inPlatform, &name);
    return name.ToStdString() + "|" + std::to_string(inSheet.GetSizeForPlatform(inPlatform)) + "|" +
           std::to_string(inSheet.GetFaceForPlatform(inPlatform));
}

// A context that prints at the given scale.
class PrintingRecorder : public VRecordingGraphicContext {
public:
    explicit PrintingRecorder(double inScale) { SetPrinting(true, inScale, inScale); }
};

}   // namespace

// The platform bag's values read with their widths; special fonts name the
// application or the system font, a positive one is ignored; a platform
// out of 2 to 5 has none.
TEST(StyleSheetTest, PlatformBagsReadWithTheirRules)
{
    const VString standard = VFontMgr::GetStdFontName();
    const struct {
        const char* fFont;
        int32_t fSize, fFace, fSpecial;
        std::string fRead;
    } kCases[] = {
        {"Serif", 300, 0x102, 0, "Serif|44|2"},
        {"Serif", 12, 0, 7, "Serif|12|0"},
        {"Serif", 12, 0, -1, VStyleSheet::GetSystemFontStr().ToStdString() + "|12|0"},
        {"Serif", 12, 0, -3, VStyleSheet::GetApplicationFontStr().ToStdString() + "|12|0"},
        {"Serif", 12, 0, 0x1FFFD, VStyleSheet::GetApplicationFontStr().ToStdString() + "|12|0"},
    };
    for (const auto& c : kCases) {
        VRefPtr<VValueBag> mac = AdoptRef(SheetPlatformBag(c.fFont, c.fSize, c.fFace, c.fSpecial));
        VRefPtr<VStyleSheet> sheet = AdoptRef(new VStyleSheet(3, VString("S"), mac.Get(), nullptr, nullptr, nullptr));
        EXPECT_EQ(SheetFontOf(*sheet, VStyleSheet::kPlatform_Mac), c.fRead) << c.fSpecial;
        EXPECT_EQ(SheetFontOf(*sheet, VStyleSheet::kPlatform_XP), "|0|0") << "a missing bag is an empty one";
        EXPECT_EQ(SheetFontOf(*sheet, VStyleSheet::StyleSheetPlatform(6)), "|0|0");
        EXPECT_EQ(sheet->GetPlatformBag(VStyleSheet::StyleSheetPlatform(1)), nullptr);
    }
    EXPECT_FALSE(standard.IsEmpty());
}

// An editable description: a name equal to the application font's becomes
// that special font (and reads back as its name); a literal name stays as
// it is; platforms out of range change nothing. The sheet made from it
// holds copies of its bags.
TEST(StyleSheetTest, DescriptionsMakeSheetsOfTheirOwn)
{
    VStyleSheet_mutable m;
    m.fName = VString("Body");
    m.SetPlatformInfo(VStyleSheet::kPlatform_Mac, VStyleSheet::GetApplicationFontStr(), 12, 0, false);
    m.SetPlatformInfo(VStyleSheet::kPlatform_XP, VStyleSheet::GetApplicationFontStr(), 10, 1, true);
    m.SetPlatformInfoSpecialFont(VStyleSheet::kPlatform_Vista, -2, 9, 4);
    m.SetPlatformInfo(VStyleSheet::StyleSheetPlatform(7), VString("Nowhere"), 1, 1, true);
    VRefPtr<VStyleSheet> sheet = AdoptRef(VStyleSheet::Create(8, m));
    m.SetPlatformInfo(VStyleSheet::kPlatform_Mac, VString("Later"), 30, 0, true);

    const VValueBag* mac = sheet->GetPlatformBag(VStyleSheet::kPlatform_Mac);
    VString stored;
    int32_t special = 0;
    ASSERT_NE(mac, nullptr);
    (void)mac->GetString(VValueBag::StKey("fontname"), stored);
    (void)mac->GetLong(VValueBag::StKey("specialfontid"), special);
    EXPECT_TRUE(stored.IsEmpty());
    EXPECT_EQ(special, -3);
    VString name;
    sheet->GetFontNameForThisPlatform(&name);
    EXPECT_EQ(name.ToStdString(), VStyleSheet::GetApplicationFontStr().ToStdString());
    EXPECT_EQ(sheet->GetSizeForThisPlatform(), 12) << "the later change stays in the description";
    EXPECT_EQ(sheet->GetSpecialFontIdForPlatform(VStyleSheet::kPlatform_XP), 0) << "a literal name";
    EXPECT_EQ(sheet->GetSpecialFontIdForPlatform(VStyleSheet::kPlatform_Vista), -2);
    EXPECT_EQ(sheet->GetID(), 8);
    EXPECT_EQ(sheet->GetName().ToStdString(), "Body");
}

// The bag form: every platform list written with one bag (an empty one for
// a platform read without), a list of two bags read as none, and a renamed
// copy that keeps the ID and the very same bags.
TEST(StyleSheetTest, TheBagFormAndRenamedCopies)
{
    VValueBag bag;
    (void)bag.SetString(VValueBag::StKey("name"), VString("Title"));
    (void)bag.SetLong(VValueBag::StKey("id"), 4);
    for (int i = 0; i < 2; ++i) {
        VRefPtr<VValueBag> info = AdoptRef(SheetPlatformBag("Twice", 14, 1, 0));
        (void)bag.AddElement(VValueBag::StKey("info_OSX"), info.Get());
    }
    VRefPtr<VValueBag> vista = AdoptRef(SheetPlatformBag("Sans", 11, 0, 0));
    (void)bag.AddElement(VValueBag::StKey("info_WinVista"), vista.Get());
    VRefPtr<VStyleSheet> sheet = AdoptRef(VStyleSheet::CreateFromBag_v11(bag));
    EXPECT_EQ(sheet->GetID(), 4);
    EXPECT_EQ(SheetFontOf(*sheet, VStyleSheet::kPlatform_Mac), "|0|0") << "two bags are none";
    EXPECT_EQ(SheetFontOf(*sheet, VStyleSheet::kPlatform_Vista), "Sans|11|0");

    VValueBag written;
    sheet->SaveToBag(written);
    for (const char* list : {"info_OSX", "info_XP", "info_Win2000", "info_WinVista"}) {
        const VBagArray* elements = written.GetElements(VValueBag::StKey(list));
        ASSERT_NE(elements, nullptr) << list;
        EXPECT_EQ(elements->GetCount(), 1) << list;
    }
    VRefPtr<VStyleSheet> back = AdoptRef(VStyleSheet::CreateFromBag_v11(written));
    EXPECT_EQ(back->GetName().ToStdString(), "Title");
    EXPECT_EQ(SheetFontOf(*back, VStyleSheet::kPlatform_Vista), "Sans|11|0");

    VRefPtr<VStyleSheet> renamed = AdoptRef(sheet->CloneWithNewName(VString("Heading")));
    EXPECT_EQ(renamed->GetID(), 4);
    EXPECT_EQ(renamed->GetName().ToStdString(), "Heading");
    for (auto p = VStyleSheet::kPlatform_Win2000; p <= VStyleSheet::kPlatform_Vista; ++p)
        EXPECT_EQ(renamed->GetPlatformBag(p), sheet->GetPlatformBag(p)) << int(p);
}

// The manager: sheets in name order (alike names kept, listed once, the
// last registered of a name found first), a replaced sheet moved to its new place, ID -1 and
// unknown IDs answering the standard font in 12, and a project's empty
// manager that repairs nothing.
TEST(StyleSheetTest, TheManagerOrdersByNameAndFallsBackToTheStandardFont)
{
    VStyleSheetManager_resource sheets(nullptr);
    const char* names[] = {"beta", "Alpha", "Beta", "gamma"};
    for (int i = 0; i < 4; ++i) {
        VStyleSheet_mutable m;
        m.fName = VString(names[i]);
        m.SetPlatformInfo(VStyleSheet::kPlatform_Mac, VString("Sans"), 10 + i, 0, true);
        VRefPtr<VStyleSheet> sheet = AdoptRef(VStyleSheet::Create(i + 1, m));
        ASSERT_TRUE(sheets._RegisterStyleSheet(sheet.Get()));
    }
    EXPECT_FALSE(sheets._RegisterStyleSheet(nullptr));
    std::vector<VString> ordered;
    sheets.GetOrderedStyleNames(ordered);
    ASSERT_EQ(ordered.size(), 3u) << "alike names listed once";
    EXPECT_EQ(ordered[0].ToStdString(), "Alpha");
    EXPECT_EQ(ordered[2].ToStdString(), "gamma");
    ASSERT_NE(sheets.GetStyleSheetByName(VString("BETA")), nullptr);
    // A sheet goes before the sheets of a like name: the later one is found.
    EXPECT_EQ(sheets.GetStyleSheetByName(VString("BETA"))->GetID(), 3);
    EXPECT_EQ(sheets.GetStyleSheetByName(VString("delta")), nullptr);

    VStyleSheet_mutable renamed;
    renamed.fName = VString("Zeta");
    ASSERT_TRUE(sheets.UpdateStyleSheet(2, renamed)) << "without a store it keeps the sheet in memory";
    EXPECT_EQ(sheets.GetStyleSheetByName(VString("Alpha")), nullptr);
    std::vector<VRefPtr<VStyleSheet>> list;
    sheets.GetOrderedStyleSheets(list);
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list.back()->GetName().ToStdString(), "Zeta");

    VString font;
    int16_t size = 0, face = 9;
    EXPECT_TRUE(sheets.GetStyleInfo(4, font, &size, &face));
    EXPECT_EQ(font.ToStdString(), "Sans");
    EXPECT_EQ(size, 13);
    VRefPtr<VStyleSheet> minusOne = AdoptRef(new VStyleSheet(VString("M"), VString("Mono"), 30));
    sheets.SetStyleSheet(-1, minusOne.Get());
    EXPECT_FALSE(sheets.GetStyleInfo(-1, font, &size, &face));
    EXPECT_TRUE(font.IsEmpty()) << "-1 is no style sheet, even when one has it";
    EXPECT_EQ(size, 12);
    EXPECT_EQ(face, 0);

    VStyleSheetManager_void project(nullptr);
    for (int32_t id : {0, 5}) {
        EXPECT_FALSE(project.GetStyleInfo(id, font, &size, &face));
        EXPECT_EQ(font.ToStdString(), VFontMgr::GetStdFontName().ToStdString());
        EXPECT_EQ(size, 12);
    }
    EXPECT_FALSE(project.RepairMissingStyleSheet(12));
    EXPECT_TRUE(project.GetStyleSheets().empty());
}

// Drawing with a style sheet ID: the context gets the sheet's font (its
// bold face from the legacy bits), at half its size on a context printing
// at 0.5; the line height is that of the font the manager gives.
TEST(StyleSheetTest, DrawingGetsTheFontAndLineHeightOfTheSheet)
{
    VStyleSheetManager_resource sheets(nullptr);
    VStyleSheet_mutable m;
    m.fName = VString("Bold");
    m.SetPlatformInfo(VStyleSheet::kPlatform_Mac, VString("DejaVu Serif"), 12, 1, true);
    VRefPtr<VStyleSheet> sheet = AdoptRef(VStyleSheet::Create(3, m));
    ASSERT_TRUE(sheets._RegisterStyleSheet(sheet.Get()));

    VRecordingGraphicContext screen;
    sheets.SetupStyle(screen, 3, 0);
    EXPECT_EQ(screen.GetFont()->GetName().ToStdString(), "DejaVu Serif");
    EXPECT_NE(screen.GetFont()->GetFace() & kFontFaceBold, 0);
    EXPECT_DOUBLE_EQ(screen.GetFont()->GetPixelSize(), 12);

    PrintingRecorder printer(0.5);
    sheets.SetupStyle(printer, 3, 0);
    EXPECT_DOUBLE_EQ(printer.GetFont()->GetPixelSize(), 6) << "a 6-point font on the printer";

    VRefPtr<VFont> font = AdoptRef(sheets.RetainVFont(3, 0, 0));
    ASSERT_TRUE(font);
    const int16_t height = sheets.GetStyleSheetHeight(3, nullptr);
    EXPECT_EQ(height, int16_t(std::lround(VFontMetrics(font.Get()).GetNormalizedTextHeight())));
    EXPECT_GT(height, 10);
    VRefPtr<VFont> big = AdoptRef(sheets.RetainVFont(3, 0, 2));
    ASSERT_TRUE(big);
    EXPECT_DOUBLE_EQ(big->GetPixelSize(), 24);
}
