// The badges the binary form editor paints over its objects, read from the
// pictures the build draws into the resources: an object's row of badges
// from 12 pixels off its corner with the pixels of each badge's picture,
// nothing of them when the display option is off; a list box's badge of a
// column with a method, at half size at the column's top; the link badge
// on the other members of the selected object's link group.
#include <gtest/gtest.h>

#include <cairo.h>

#include <filesystem>
#include <memory>
#include <string>

#include "formeditor/layout/LayoutEditor.h"
#include "formeditor/objects/VIFFLayoutObjects.h"
#include "formeditor/objects/detail/VIFFLayoutShields.h"
#include "formeditor/objects/document/VIFFLayoutContent.h"
#include "formeditor/shared/vlayout_grid/VLayoutGrid.h"
#include "forms/drawing/GCVI_Handler_Screen.h"
#include "listbox/VGridColumn.h"
#include "listbox/VGridView.h"
#include "platform/graphics/VImageGraphicContext.h"
#include "platform/graphics/VRecordingGraphicContext.h"

using namespace ovak;

namespace {

const std::filesystem::path kResources(OVAK_GENERATED_RESOURCES);

// A picture of the resources, read by cairo itself.
struct Png {
    explicit Png(const std::filesystem::path& inFile) : surface(cairo_image_surface_create_from_png(inFile.c_str()))
    {
        cairo_surface_flush(surface);
    }
    ~Png() { cairo_surface_destroy(surface); }
    Png(const Png&) = delete;
    Png& operator=(const Png&) = delete;
    bool Ok() const { return cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS; }
    int Width() const { return cairo_image_surface_get_width(surface); }
    int Height() const { return cairo_image_surface_get_height(surface); }
    // Premultiplied ARGB of a pixel.
    uint32_t At(int inX, int inY) const
    {
        const unsigned char* row =
            cairo_image_surface_get_data(surface) + inY * cairo_image_surface_get_stride(surface);
        return reinterpret_cast<const uint32_t*>(row)[inX];
    }
    cairo_surface_t* surface;
};

// How many opaque coloured (not white) pixels of the picture the paint
// shows at (inX, inY), of how many the picture has.
std::pair<int, int> OpaqueMatches(VImageGraphicContext& ioImage, const Png& inPicture, int inX, int inY)
{
    int matched = 0, opaque = 0;
    for (int y = 0; y < inPicture.Height(); ++y)
        for (int x = 0; x < inPicture.Width(); ++x) {
            const uint32_t p = inPicture.At(x, y);
            if ((p >> 24) != 0xFF || (p & 0xFFFFFF) == 0xFFFFFF)
                continue;
            ++opaque;
            const VColor c = ioImage.GetPixel(inX + x, inY + y);
            const auto near = [](int inA, int inB) { return std::abs(inA - inB) <= 2; };
            if (near(c.GetRed(), int((p >> 16) & 0xFF)) && near(c.GetGreen(), int((p >> 8) & 0xFF)) &&
                near(c.GetBlue(), int(p & 0xFF)))
                ++matched;
        }
    return {matched, opaque};
}

class BinaryEditorBadges : public ::testing::Test {
protected:
    void SetUp() override
    {
        GCVI_Handler_Screen::SetPicturesFolder(kResources);
        fDoc.SetCurrentPage(1);
        fEditor = std::make_unique<LayoutEditor>(&fDoc, nullptr, 1, 1, fPrefs.Get());
        fEditor->DoFormLoaded(LayoutEditor::kDestination_DetailScreen, false);
        fEditor->SetViewRect(VRect{0, 0, 500, 400});
    }
    void TearDown() override { GCVI_Handler_Screen::SetPicturesFolder({}); }

    Point View(Point inForm) const
    {
        fEditor->FormToScreen(&inForm);
        return inForm;
    }
    std::unique_ptr<VImageGraphicContext> Paint()
    {
        auto image = std::make_unique<VImageGraphicContext>(500, 400);
        fEditor->DoPaint(image.get(), fEditor->GetViewRect());
        return image;
    }

    VIFFLayoutContent fDoc;
    VRefPtr<VFormEditorPref> fPrefs = AdoptRef(new VFormEditorPref());
    std::unique_ptr<LayoutEditor> fEditor;
};

TEST_F(BinaryEditorBadges, TheBuildShipsEveryBadgeLinkAndKnobPicture)
{
    for (int16_t code = 428; code <= 447; ++code) {
        const Png png(kResources / "images/formEditor/badges" / VIFFShieldPicture(code));
        ASSERT_TRUE(png.Ok()) << code;
        EXPECT_EQ(png.Height(), 12) << code;
        // The entry order backgrounds widen by 6 pixels a digit.
        EXPECT_EQ(png.Width(), code > 443 ? 6 + 6 * (code - 443) : 12) << code;
    }
    for (const char* file :
         {"Link.png", "Handles/Bullet.png", "Handles/TopLeft.png", "Handles/TopRight.png", "Handles/BtmLeft.png",
          "Handles/BtmRight.png", "Handles/Top.png", "Handles/Btm.png", "Handles/Left.png", "Handles/Right.png"})
        EXPECT_TRUE(Png(kResources / "Images/FormEditor" / file).Ok()) << file;
}

TEST_F(BinaryEditorBadges, AnObjectsRowShowsItsPicturesWhileTheOptionAsksForThem)
{
    auto* entry = dynamic_cast<EditableObject*>(fDoc.CreateNewObject(14, Point{60, 60}, true, true));
    ASSERT_NE(entry, nullptr);
    entry->SetBounds(Rect{60, 60, 90, 200});
    entry->SetResizing(0x2);   // grow horizontally
    entry->fNumProc = 4;
    fDoc.DeselectAll();
    const Point corner = View(Point{60, 60});
    const Png grow(kResources / "images/formEditor/badges/badgegrowh.png");
    const Png method(kResources / "images/formEditor/badges/menuMethod.png");
    ASSERT_TRUE(grow.Ok() && method.Ok());

    // Resizing then method: the row starts 12 pixels left of and above
    // the corner, each badge after the one before.
    (void)fEditor->SetExtraDescription(ILayoutEditor::kExtra_Resizing | ILayoutEditor::kExtra_Method);
    auto image = Paint();
    ASSERT_TRUE(image->SaveAsPNG(::testing::TempDir() + "/binary_editor_badges.png"));
    auto [matched, opaque] = OpaqueMatches(*image, grow, corner.h - 12, corner.v - 12);
    EXPECT_GT(opaque, 60);
    EXPECT_EQ(matched, opaque);
    std::tie(matched, opaque) = OpaqueMatches(*image, method, corner.h, corner.v - 12);
    EXPECT_EQ(matched, opaque);

    // Only the method asked: it moves to the start of the row.
    (void)fEditor->SetExtraDescription(ILayoutEditor::kExtra_Method);
    image = Paint();
    std::tie(matched, opaque) = OpaqueMatches(*image, method, corner.h - 12, corner.v - 12);
    EXPECT_EQ(matched, opaque);

    // Off: the place of the row shows the page.
    (void)fEditor->SetExtraDescription(0);
    image = Paint();
    std::tie(matched, opaque) = OpaqueMatches(*image, method, corner.h - 12, corner.v - 12);
    EXPECT_EQ(matched, 0);
    const VColor page = image->GetPixel(corner.h - 6, corner.v - 6);
    EXPECT_EQ(page.GetRed() + page.GetGreen() + page.GetBlue(), 3 * 255);
}

TEST_F(BinaryEditorBadges, AListBoxColumnWithAMethodShowsItsBadgeAtHalfSize)
{
    auto* grid = dynamic_cast<VLayoutGrid*>(fDoc.CreateNewObject(37, Point{150, 20}, true, true));
    ASSERT_NE(grid, nullptr);
    grid->InsertColumns(2, 2);
    grid->SetBounds(Rect{150, 20, 250, 420});
    grid->fNumProc = 0;
    auto* second = grid->_GetSubObject(2, 1);
    ASSERT_NE(second, nullptr);
    second->fNumProc = 9;
    fDoc.DeselectAll();
    const VGridView& view = *grid->GetGridView();
    const int width = int(view.GetColumn(1)->GetWidth());
    const int headers =
        view.HasColHeaders() && view.IsColHeadersShown() ? int(std::max(view.GetColHeadersHeight(), 17.0)) : 0;
    const Point column2 = View(Point{int16_t(150 + headers), int16_t(20 + width)});
    const Point column1 = View(Point{int16_t(150 + headers), 20});
    // The pixels of a 6-pixel square in the method badge's blue (the list
    // box itself is drawn in greys).
    const auto blue = [](VImageGraphicContext& ioImage, Point inAt) {
        int count = 0;
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 6; ++x) {
                const VColor c = ioImage.GetPixel(inAt.h + x, inAt.v + y);
                count += c.GetBlue() > c.GetRed() + 40 ? 1 : 0;
            }
        return count;
    };
    const auto right = [](Point inAt, int inBy) { return Point{inAt.v, int16_t(inAt.h + inBy)}; };
    const auto below = [](Point inAt, int inBy) { return Point{int16_t(inAt.v + inBy), inAt.h}; };

    (void)fEditor->SetExtraDescription(ILayoutEditor::kExtra_Method);
    auto image = Paint();
    ASSERT_TRUE(image->SaveAsPNG(::testing::TempDir() + "/binary_editor_listbox_badges.png"));
    // A 6-pixel badge at the column's top left; none on column 1 and none
    // past the badge.
    EXPECT_GE(blue(*image, column2), 12);
    EXPECT_EQ(blue(*image, right(column2, 6)), 0);
    EXPECT_EQ(blue(*image, below(column2, 6)), 0);
    EXPECT_EQ(blue(*image, column1), 0);

    // Off, or while the columns are edited: no badge.
    (void)fEditor->SetExtraDescription(ILayoutEditor::kExtra_Resizing);
    image = Paint();
    EXPECT_EQ(blue(*image, column2), 0);
    (void)fEditor->SetExtraDescription(ILayoutEditor::kExtra_Method);
    grid->BeginLayoutBuilding(fEditor.get(), nullptr);
    image = Paint();
    EXPECT_EQ(blue(*image, column2), 0);
    grid->FinishLayoutBuilding(fEditor.get());
}

TEST_F(BinaryEditorBadges, TheOtherMembersOfTheSelectedObjectsLinkGroupShowTheLinkBadge)
{
    ::LayoutObject* a = fDoc.CreateNewObject(1, Point{40, 40}, true, true);
    ::LayoutObject* b = fDoc.CreateNewObject(1, Point{140, 40}, true, true);
    ASSERT_TRUE(a != nullptr && b != nullptr);
    a->SetBounds(Rect{40, 40, 80, 200});
    b->SetBounds(Rect{140, 40, 180, 200});
    a->SetLinkGroup(1);
    b->SetLinkGroup(1);
    (void)fEditor->SetExtraDescription(0);
    fDoc.DeselectAll();
    a->SelectObject();
    const Png link(kResources / "Images/FormEditor/Link.png");
    ASSERT_TRUE(link.Ok());
    auto image = Paint();
    // Right edge on the object's, 2 pixels below its top; not on a.
    const Point bCorner = View(Point{140, 200}), aCorner = View(Point{40, 200});
    auto [matched, opaque] = OpaqueMatches(*image, link, bCorner.h - link.Width(), bCorner.v + 2);
    EXPECT_GT(opaque, 20);
    EXPECT_EQ(matched, opaque);
    std::tie(matched, opaque) = OpaqueMatches(*image, link, aCorner.h - link.Width(), aCorner.v + 2);
    EXPECT_LT(matched, opaque / 2);
}

}   // namespace

// Objects are drawn when they meet the area grown by 5, with 16 more pixels
// of tolerance at their right edge: one whose right edge is 20 pixels left
// of the area is drawn, one 22 pixels left of it is not.
TEST_F(BinaryEditorBadges, ObjectsJustLeftOfTheAreaAreStillDrawn)
{
    auto* entry = dynamic_cast<EditableObject*>(fDoc.CreateNewObject(14, Point{60, 60}, true, true));
    ASSERT_NE(entry, nullptr);
    fDoc.DeselectAll();
    const Rect area{100, 200, 300, 400};   // top, left, bottom, right
    const auto linesWith = [&](const Rect& inBounds) {
        entry->SetBounds(inBounds);
        VRecordingGraphicContext recording;
        fEditor->DrawObjects(recording, area, fDoc.GetFirstObject(1));
        return recording.GetLines().size();
    };
    const size_t none = linesWith(Rect{150, 20, 170, 80});
    struct Case {
        const char* label;
        Rect bounds;
        bool drawn;
    } cases[] = {
        {"inside", {150, 250, 170, 300}, true},
        {"right edge 20 pixels left", {150, 120, 170, 180}, true},
        {"right edge 21 pixels left", {150, 119, 170, 179}, true},
        {"right edge 22 pixels left", {150, 118, 170, 178}, false},
        {"left edge 5 pixels right", {150, 405, 170, 450}, true},
        {"left edge 6 pixels right", {150, 406, 170, 450}, false},
        {"bottom 6 pixels above", {40, 250, 94, 300}, false},
        {"top 5 pixels below", {305, 250, 330, 300}, true},
        {"reversed bounds 20 pixels left", {170, 180, 150, 120}, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(linesWith(c.bounds) > none, c.drawn) << c.label;
}
