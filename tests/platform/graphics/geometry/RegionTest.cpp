// Region algebra: union, intersection with a rectangle and with a region,
// subtraction and offset, checked by which probe points the result holds and by its
// bounds; and the rectangles a scaling transform gives.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/graphics/VGraphicContext.h"
#include "platform/graphics/VGeometry.h"

namespace ovak {
namespace {

// Each row builds a region from its start rectangles, applies one operation and then checks probe
// points, bounds and emptiness. Probing points instead of comparing rectangle lists leaves the
// region free to split its area in any way. Separate tests cover rectangles passed through a
// scaling transform and regions made from polygons. Rectangles include their left and top edges
// but not their right and bottom ones, which is why many probes sit exactly on an edge.
struct RegionCase {
    std::string name;
    std::vector<VRect> start;
    std::function<void(VRegion&)> op;
    // Leaving this list empty also says that the result must be an empty region, since the loop
    // compares IsEmpty with it.
    std::vector<VPoint> inside;
    std::vector<VPoint> outside;
    VRect bounds;
};

TEST(RegionAlgebra, TableOfCases)
{
    // The two rectangles leave a gap from x = 10 to 20. A union that merely grew its bounds would
    // wrongly hold the probes at x = 15.
    const VRect a{0, 0, 10, 10};
    const VRect b{20, 0, 10, 10};
    const std::vector<RegionCase> cases = {
        {"union of two apart", {a}, [&](VRegion& r) { r.Add(b); },
         {{0, 0}, {9.5, 9.5}, {20, 5}}, {{10, 5}, {15, 5}, {30, 5}}, {0, 0, 30, 10}},
        {"union with an empty rectangle adds nothing", {a}, [](VRegion& r) { r.Add(VRect{50, 50, 0, 10}); },
         {{5, 5}}, {{50, 55}}, {0, 0, 10, 10}},
        {"union with a region", {a}, [&](VRegion& r) { r.Add(VRegion(b)); },
         {{25, 5}}, {{15, 5}}, {0, 0, 30, 10}},
        {"intersection with a rectangle across both", {a, b}, [](VRegion& r) { r.Intersect(VRect{5, 5, 20, 20}); },
         {{5, 5}, {9, 9}, {20, 5}, {24, 9}}, {{4, 5}, {12, 6}, {25, 5}, {5, 10}}, {5, 5, 20, 5}},
        {"intersection with a rectangle apart is empty", {a}, [](VRegion& r) { r.Intersect(VRect{10, 0, 5, 5}); },
         {}, {{5, 5}, {10, 0}}, {}},
        {"intersection of two regions", {a, b},
         [](VRegion& r) {
             // Two bands, x 5 to 25 over y 0 to 5 and x 0 to 30 over y 8 to 10. Crossed with both
             // start rectangles they leave four pieces, and the probe at (5, 6) falls between the
             // bands.
             VRegion other(VRect{5, 0, 20, 5});
             other.Add(VRect{0, 8, 30, 2});
             r.Intersect(other);
         },
         {{5, 0}, {9, 4}, {20, 0}, {0, 8}, {29, 9}}, {{4, 0}, {25, 0}, {5, 6}, {15, 9}}, {0, 0, 30, 10}},
        {"intersection with an empty region is empty", {a, b}, [](VRegion& r) { r.Intersect(VRegion()); },
         {}, {{5, 5}, {25, 5}}, {}},
        {"offset moves every rectangle", {a, b}, [](VRegion& r) { r.Offset(-5, 100); },
         {{-5, 100}, {15, 105}}, {{0, 0}, {6, 105}}, {-5, 100, 30, 10}},
    };
    const std::vector<RegionCase> subtractions = {
        {"subtraction of a hole keeps the frame around it",
         {a},
         [](VRegion& r) {
             // The hole covers 3 up to but not including 7 on both axes, so (3, 3) is gone while
             // (7, 5) remains. The outer bounds do not change.
             r.Subtract(VRect{3, 3, 4, 4});
         },
         {{0, 0}, {2.5, 5}, {7, 5}, {5, 2.5}, {5, 7}},
         {{3, 3}, {6.5, 6.5}, {10, 5}},
         {0, 0, 10, 10}},
        {"subtraction of overlapping rectangles takes the point from both",
         {a, VRect{5, 0, 10, 10}},
         [](VRegion& r) {
             // The strip from x = 4 to 6 cuts into both rectangles, which overlap from 5 to 10.
             // The probe at (5.5, 9) would survive if only one of them were cut.
             r.Subtract(VRegion(VRect{4, 0, 2, 10}));
         },
         {{3.5, 5}, {6, 5}, {14, 5}},
         {{4, 5}, {5.5, 9}},
         {0, 0, 15, 10}},
        {"subtraction of all of it leaves nothing",
         {a, b},
         [](VRegion& r) {
             r.Subtract(VRect{-1, -1, 40, 20});
         },
         {},
         {{5, 5}, {25, 5}},
         {}},
    };
    std::vector<RegionCase> all = cases;
    all.insert(all.end(), subtractions.begin(), subtractions.end());
    for (const RegionCase& c : all) {
        SCOPED_TRACE(c.name);
        VRegion region;
        for (const VRect& r : c.start)
            region.Add(r);
        c.op(region);
        for (const VPoint& p : c.inside)
            EXPECT_TRUE(region.Contains(p)) << p.x << "," << p.y;
        for (const VPoint& p : c.outside)
            EXPECT_FALSE(region.Contains(p)) << p.x << "," << p.y;
        EXPECT_EQ(region.GetBounds(), c.bounds);
        EXPECT_EQ(region.IsEmpty(), c.inside.empty());
    }
}

TEST(RegionAlgebra, TransformKeepsRectanglesPositive)
{
    VAffineTransform t;
    t.scaleX = -2;
    t.scaleY = 0.5;
    t.translateX = 100;
    t.translateY = 10;
    // The negative scale swaps left and right: x = 10 maps to 80 and x = 15 to 70, so the result
    // starts at 70 with width 10. Vertically, 20 maps to 20 and the height 40 halves to 20.
    EXPECT_EQ(t.Apply(VRect{10, 20, 5, 40}), (VRect{70, 20, 10, 20}));
    EXPECT_EQ(t.Apply(VPoint{10, 20}), (VPoint{80, 20}));
}

}  // namespace
// A polygon's region holds the pixels whose centres lie inside it (even-odd),
// in few rectangles; degenerate polygons are empty.
TEST(RegionAlgebra, PolygonRegions)
{
    // A right triangle over a 10 x 10 square: row y spans [0, 10 - y - 0.5).
    const VRegion triangle = VRegion::FromPolygon({{0, 0}, {10, 0}, {0, 10}});
    EXPECT_TRUE(triangle.Contains({0.5, 0.5}));
    EXPECT_TRUE(triangle.Contains({8.5, 0.5}));
    EXPECT_FALSE(triangle.Contains({9.5, 9.5}));
    EXPECT_FALSE(triangle.Contains({5.5, 5.5}));
    EXPECT_EQ(triangle.GetBounds().y, 0);
    // A height of 10 means the last row still counts, although the triangle is only half a unit
    // wide at that row's centre.
    EXPECT_EQ(triangle.GetBounds().height, 10);

    // A rectangle as a polygon is one rectangle; a notched one two spans.
    const VRegion box = VRegion::FromPolygon({{2, 3}, {12, 3}, {12, 8}, {2, 8}});
    // The five pixel rows have the same span and must be joined into one rectangle.
    EXPECT_EQ(box.GetRects().size(), 1u);
    EXPECT_EQ(box.GetBounds(), (VRect{2, 3, 10, 5}));
    const VRegion notched =
        VRegion::FromPolygon({{0, 0}, {10, 0}, {10, 10}, {6, 10}, {6, 4}, {4, 4}, {4, 10}, {0, 10}});
    EXPECT_TRUE(notched.Contains({5, 2}));
    // The row centred on y = 6.5 crosses edges at x = 0, 4, 6 and 10. Even-odd pairing fills 0 to
    // 4 and 6 to 10, leaving the notch open.
    EXPECT_FALSE(notched.Contains({5, 6}));
    EXPECT_TRUE(notched.Contains({2, 6}));
    EXPECT_TRUE(notched.Contains({8, 6}));

    EXPECT_TRUE(VRegion::FromPolygon({{0, 0}, {5, 5}}).IsEmpty());
    EXPECT_TRUE(VRegion::FromPolygon({{0, 0}, {5, 0}, {9, 0}}).IsEmpty());
    // Unlike the two polygons above, this one has a real area; its extent alone makes the result
    // empty.
    EXPECT_TRUE(VRegion::FromPolygon({{0, 0}, {5, 0}, {0, 1e9}}).IsEmpty());   // beyond any page
}

}  // namespace ovak
