// The magnetic search of a dragged rectangle over the objects of a page
// and the guide lines it shows: which anchors snap and by how much, which
// lines show, which objects never attract, and what an erased line
// redraws.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "formeditor/objects/document/VIFFLayoutContent.h"
#include "formeditor/shared/detail/CMagneticAnchors.h"
#include "formeditor/shared/detail/CMagneticLines.h"
#include "platform/graphics/VRecordingGraphicContext.h"

namespace {

// An editor that hides the layers it is told to and maps form points to
// the screen at its zoom.
class GuidesEditor : public ILayoutEditor {
public:
    void InvalObject(LayoutObject*, int) override {}
    double ZoomFactor() const override { return fZoom; }
    void FormToScreen(Rect& ioRect) const override
    {
        ioRect = Rect{int16_t(ioRect.top * fZoom), int16_t(ioRect.left * fZoom), int16_t(ioRect.bottom * fZoom),
                      int16_t(ioRect.right * fZoom)};
    }
    bool LayerVisible(int inLayer) const override { return inLayer != fHiddenLayer; }

    double fZoom = 1.0;
    int fHiddenLayer = -1;
};

// A page of fixed objects.
struct GuidesPage {
    VIFFLayoutContent fDoc;

    LayoutObject* Add(const Rect& inBounds, int inLayer = 0)
    {
        LayoutObject* o = fDoc.CreateNewObject(1, Point{inBounds.top, inBounds.left}, false, true);
        o->SetBounds(inBounds);
        o->SetLayer(inLayer);
        o->DeselectObject();
        return o;
    }
    LayoutObject* First() { return fDoc.GetFirstObject(1); }
};

// An object whose text baseline stands a number of points below its top.
class GuidesTextObject : public LayoutObject {
public:
    explicit GuidesTextObject(int16_t inOffset) : fOffset(inOffset) {}
    int16_t GetBaseLine() const override { return int16_t(GetBounds().top + fOffset); }

private:
    int16_t fOffset;
};

}   // namespace

TEST(MagneticGuides, TheSearchSnapsTheClosestLineOfEachAxisWithinFourPoints)
{
    // One fixed object at {100, 100, 140, 200} (top, left, bottom, right);
    // a 40 by 80 rectangle dragged from {0, 0} by the offsets of each row.
    struct Row {
        const char* what;
        int16_t dh, dv;
        int16_t snapH, snapV;   // the shift asked for
        int16_t bestH, bestV;   // the best horizontal and vertical anchors
    };
    const Row rows[] = {
        {"a top 3 below the other's top snaps up by 3", 400, 103, 0, -3, 0, -1},
        {"at 5 points it does not snap", 400, 105, 0, 0, -1, -1},
        {"a left edge 2 right of the other's left snaps", 102, 300, -2, 0, -1, 4},
        {"a right edge 4 short of the other's right snaps", 116, 300, 4, 0, -1, 6},
        {"horizontal centres never align", 110, 300, 0, 0, -1, -1},
        {"an object already aligned needs no shift", 100, 100, 0, 0, -1, -1},
        {"20 points right of a neighbour whose extent overlaps", 222, 110, -2, 0, -1, 4},
        {"20 points right of a neighbour it does not overlap", 222, 300, 0, 0, -1, -1},
        {"20 points below a neighbour", 130, 158, 0, 2, 0, -1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        GuidesPage page;
        page.Add(Rect{100, 100, 140, 200});
        CMagneticAnchors anchors(nullptr, nullptr);
        const bool shift = anchors.CheckBestAnchors(Rect{0, 0, 40, 80}, row.dh, row.dv, nullptr, page.First());
        EXPECT_EQ(anchors.GetSnapH(), row.snapH);
        EXPECT_EQ(anchors.GetSnapV(), row.snapV);
        EXPECT_EQ(anchors.GetBestHorizontalAnchor(), row.bestH);
        EXPECT_EQ(anchors.GetBestVerticalAnchor(), row.bestV);
        EXPECT_EQ(shift, row.snapH != 0 || row.snapV != 0);
        Point p{50, 60};
        anchors.AnchorPosition(&p);
        EXPECT_EQ(p.h, 60 + row.snapH);
        EXPECT_EQ(p.v, 50 + row.snapV);
    }
}

TEST(MagneticGuides, TiesGoToTheFirstAnchorAndEveryLineAtTheSameDeltaShows)
{
    GuidesPage page;
    // The dragged {0,0,20,100} moved down by 97: its top (97) is 3 above
    // A's top (100), its bottom (117) 3 below B's bottom (114): the top
    // comes first, and the bottom's +3 is not the top's -3.
    page.Add(Rect{100, 100, 140, 200});
    page.Add(Rect{60, 300, 114, 400});
    CMagneticAnchors anchors(nullptr, nullptr);
    ASSERT_TRUE(anchors.CheckBestAnchors(Rect{0, 0, 20, 100}, 500, 97, nullptr, page.First()));
    EXPECT_EQ(anchors.GetBestHorizontalAnchor(), CMagneticAnchors::kTop);
    EXPECT_EQ(anchors.GetSnapV(), 3);
    EXPECT_TRUE(anchors.GetLine(CMagneticAnchors::kTop).active);
    EXPECT_FALSE(anchors.GetLine(CMagneticAnchors::kBottom).active);

    // C's top is A's: the top line reaches it; D's vertical centre (110)
    // is 3 below the dragged one (107): that line shows with the top's.
    page.Add(Rect{100, 600, 140, 700});
    page.Add(Rect{80, 800, 140, 900});
    CMagneticAnchors again(nullptr, nullptr);
    ASSERT_TRUE(again.CheckBestAnchors(Rect{0, 0, 20, 100}, 500, 97, nullptr, page.First()));
    const CAnchorLine& top = again.GetLine(CMagneticAnchors::kTop);
    EXPECT_TRUE(top.active);
    EXPECT_EQ(top.position, 100);
    EXPECT_EQ(top.start, 100) << "from the first object on the line";
    EXPECT_EQ(top.end, 700) << "to the last";
    EXPECT_EQ(top.count, 2);
    const CAnchorLine& centre = again.GetLine(CMagneticAnchors::kCentreV);
    EXPECT_TRUE(centre.active);
    EXPECT_EQ(centre.position, 110);
    EXPECT_FALSE(again.GetLine(CMagneticAnchors::kBottom).active);
}

TEST(MagneticGuides, SelectedObjectsHiddenLayersAndTheDraggedObjectNeverAttract)
{
    GuidesEditor editor;
    editor.fHiddenLayer = 3;
    for (const char* what : {"selected", "hidden layer", "itself"}) {
        SCOPED_TRACE(what);
        GuidesPage page;
        LayoutObject* near = page.Add(Rect{102, 500, 142, 600}, std::string(what) == "hidden layer" ? 3 : 0);
        if (std::string(what) == "selected")
            near->SelectObject();
        CMagneticAnchors anchors(&editor, std::string(what) == "itself" ? near : nullptr);
        EXPECT_FALSE(anchors.CheckBestAnchors(Rect{0, 0, 40, 100}, 800, 100, nullptr, page.First()));
        // The same object on a shown layer, not selected, attracts.
        near->DeselectObject();
        near->SetLayer(0);
        CMagneticAnchors other(&editor, nullptr);
        EXPECT_TRUE(other.CheckBestAnchors(Rect{0, 0, 40, 100}, 800, 100, nullptr, page.First()));
        EXPECT_EQ(other.GetSnapV(), 2);
    }
}

TEST(MagneticGuides, BaselinesAlignOnlyBetweenObjectsWithText)
{
    GuidesTextObject text(25);
    text.SetBounds(Rect{100, 100, 130, 200});   // baseline 125
    GuidesTextObject dragged(12);
    dragged.SetBounds(Rect{0, 0, 40, 60});
    // Moved down by 114: its baseline at 126, 1 below the other's, and no
    // other anchor within 4 points.
    CMagneticAnchors anchors(nullptr, &dragged);
    ASSERT_TRUE(anchors.CheckBestAnchors(dragged.GetBounds(), 400, 114, nullptr, &text));
    EXPECT_EQ(anchors.GetBestHorizontalAnchor(), CMagneticAnchors::kBaseline);
    EXPECT_EQ(anchors.GetSnapV(), -1);
    // Without a dragged object there is no baseline to align.
    CMagneticAnchors none(nullptr, nullptr);
    EXPECT_FALSE(none.CheckBestAnchors(dragged.GetBounds(), 400, 114, nullptr, &text));
}

TEST(MagneticGuides, AResizeSearchesOnlyTheEdgesAtTheMovingCorner)
{
    GuidesPage page;
    page.Add(Rect{100, 100, 140, 200});
    struct Row {
        const char* what;
        Point fixed, moving;
        int16_t snapH, snapV;
    };
    const Row rows[] = {
        {"bottom right moving: its right edge meets the right", {0, 0}, {300, 198}, 2, 0},
        {"its left edge is fixed and does not snap", {0, 101}, {300, 400}, 0, 0},
        {"top right moving up: its top meets the top", {300, 400}, {98, 600}, 0, 2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        CMagneticAnchors anchors(nullptr, nullptr);
        (void)anchors.CheckBestAnchors(row.fixed, row.moving, nullptr, page.First());
        EXPECT_EQ(anchors.GetSnapH(), row.snapH);
        EXPECT_EQ(anchors.GetSnapV(), row.snapV);
    }
}

TEST(MagneticGuides, TheLinesDrawWhatTheSearchFoundAndEraseTheirAreaAtTheZoom)
{
    GuidesPage page;
    page.Add(Rect{100, 100, 140, 200});
    for (double zoom : {1.0, 0.5}) {
        SCOPED_TRACE(zoom);
        GuidesEditor editor;
        editor.fZoom = zoom;
        std::vector<std::pair<Rect, int>> erased;
        CMagneticLines lines(&editor, [&](const Rect& inArea, CMagneticLines::RedrawMode inMode) {
            erased.emplace_back(inArea, int(inMode));
        });
        CMagneticAnchors anchors(&editor, nullptr);
        // Top snapped (3 below), no other line.
        ASSERT_TRUE(anchors.CheckBestAnchors(Rect{0, 0, 20, 100}, 400, 103, nullptr, page.First()));
        lines.Apply(true, anchors, CMagneticLines::kRedraw_Screen);
        ovak::VRecordingGraphicContext gc;
        lines.DrawLines(gc, ovak::VRect{0, 0, 2000, 2000});
        const std::string log = gc.GetLog();
        // One horizontal line at the top, from the other's left (100) to
        // the dragged right edge (500), at the zoom.
        const int y = int(100 * zoom), from = int(100 * zoom), to = int(500 * zoom);
        EXPECT_NE(log.find(std::to_string(from) + "," + std::to_string(y) + ".5 " + std::to_string(to) + "," +
                           std::to_string(y) + ".5"),
                  std::string::npos)
            << log;
        EXPECT_TRUE(erased.empty()) << "nothing was on screen yet";
        // Hidden: its area, grown by 2 points and a pixel's width in the
        // form (1 at zoom 1, 2 at zoom 0.5), is redrawn on screen.
        lines.Apply(false, anchors, CMagneticLines::kRedraw_Screen);
        ASSERT_EQ(erased.size(), 1u);
        const int by = zoom == 1.0 ? 3 : 4;
        Rect expected{int16_t(100 - by), int16_t(100 - by), int16_t(101 + by), int16_t(500 + by)};
        editor.FormToScreen(expected);
        EXPECT_EQ(erased[0].first.top, expected.top);
        EXPECT_EQ(erased[0].first.left, expected.left);
        EXPECT_EQ(erased[0].first.bottom, expected.bottom);
        EXPECT_EQ(erased[0].first.right, expected.right);
        EXPECT_EQ(erased[0].second, int(CMagneticLines::kRedraw_Screen));
        ovak::VRecordingGraphicContext after;
        lines.DrawLines(after, ovak::VRect{0, 0, 2000, 2000});
        EXPECT_EQ(after.GetLog().find("line"), std::string::npos) << "nothing left to draw";
    }
}
