// The marker numbering of printing contexts, the printable area from the
// print margins, and the sums and subtotals of the accumulation context.
#include <gtest/gtest.h>

#include "forms/printing/V8ZPrintManager_OVAK.h"
#include "forms/printing/VPrintingAccumulateContext.h"
#include "forms/printing/VPrintingFormContext.h"

using namespace ovak;

TEST(PrintMarkers, Numbering)
{
    using C = VPrintingFormContext;
    // N = 3 break markers, H = 2 header levels.
    const struct {
        int fMarker, fIndex;
    } kIndex[] = {{0, 2},   {200, 1}, {100, 0}, {201, 13}, {202, 14}, {203, -1},
                  {300, 5}, {301, 4}, {302, 3}, {303, -1}, {250, -1}, {-1, -1}};
    for (const auto& c : kIndex)
        EXPECT_EQ(C::GetIndLigarr(c.fMarker, 3, 2), c.fIndex) << c.fMarker;
    EXPECT_EQ(C::GetIndLigarr(201, 3, 0), -1);   // no header level
    // The chain header -> 13 -> 14 -> detail -> 3 -> 4 -> 5 -> footer, both ways.
    const int chain[] = {1, 13, 14, 2, 3, 4, 5, 0};
    for (size_t i = 0; i + 1 < std::size(chain); ++i) {
        EXPECT_EQ(C::GetNextIndLigarr(chain[i], 3, 2), chain[i + 1]) << chain[i];
        EXPECT_EQ(C::GetPrevIndLigarr(chain[i + 1], 3, 2), chain[i]) << chain[i + 1];
    }
    EXPECT_EQ(C::GetPrevIndLigarr(1, 3, 2), -1);
    EXPECT_EQ(C::GetNextIndLigarr(0, 3, 2), -1);
    EXPECT_EQ(C::GetNextIndLigarr(1, 0, 0), 2);
    EXPECT_EQ(C::GetNextIndLigarr(2, 0, 0), 0);
    EXPECT_EQ(C::GetPrevIndLigarr(2, 0, 0), 1);
    EXPECT_EQ(C::GetPrevIndLigarr(9, 3, 2), -1);
}

TEST(PrintMargins, PrintableArea)
{
    V8ZPrintManager_OVAK::Get().SetPrintSettings(VPrintSettings());   // A4, margins of 18
    ReinitPrintMargin();
    VPrintRect16 r;
    RectFromSetPrintMargin(r, nullptr);
    EXPECT_EQ(r, (VPrintRect16{18, 18, 824, 577}));
    // Only the top margin: the printer's other limits stay.
    GetCurrentTaskPrinting().fMargins[2] = 50;
    RectFromSetPrintMargin(r, nullptr);
    EXPECT_EQ(r, (VPrintRect16{50, 18, 824, 577}));
    // All four: from the paper's edges.
    double* m = GetCurrentTaskPrinting().fMargins;
    m[0] = 10, m[1] = 20, m[2] = 30, m[3] = 40;
    RectFromSetPrintMargin(r, nullptr);
    EXPECT_EQ(r, (VPrintRect16{30, 10, 802, 575}));
    GetPrintAreaMargin(nullptr, r);
    EXPECT_EQ(r, (VPrintRect16{0, 0, 772, 565}));
    ReinitPrintMargin();
    for (double margin : GetCurrentTaskPrinting().fMargins)
        EXPECT_EQ(margin, -1);
}

TEST(PrintAccumulation, LevelsAndStatistics)
{
    VPrintingAccumulateContext acc;
    acc.SetBreakLevels(25, 1);
    EXPECT_EQ(acc.GetLevelCount(), VPrintingAccumulateContext::kMaxLevels);   // clamped
    EXPECT_TRUE(acc.HasExplicitLevels());
    EXPECT_FALSE(acc.IsSet());   // no item yet
    acc.cumulate_field(1, 3);
    EXPECT_TRUE(acc.IsSet());
    EXPECT_EQ(acc.findsoust(1, 3), 1);
    EXPECT_EQ(acc.findsoust(1, 2), 0);
    EXPECT_EQ(acc.findsom(VPrintingAccumulateContext::kMaximum, 1, 3), 4);
    // Nothing read yet: the maximum starts at 0 and stays there for
    // negative values; the minimum starts high.
    double v = -1;
    ASSERT_TRUE(acc.GetStatistic(kPrintStat_Maximum, 1, 3, v));
    EXPECT_EQ(v, 0);
    ASSERT_TRUE(acc.GetStatistic(kPrintStat_Minimum, 1, 3, v));
    EXPECT_EQ(v, 1e50);
    EXPECT_FALSE(acc.GetStatistic(kPrintStat_Sum, 2, 1, v));
    EXPECT_EQ(acc.getsoust(1, 3, 21), 0);   // above the last level
    acc.SetRecordCount(0);
    ASSERT_TRUE(acc.GetStatistic(kPrintStat_Average, 1, 3, v));
    EXPECT_EQ(v, 0);   // no record: no division
}
