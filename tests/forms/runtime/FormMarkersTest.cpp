// The markers of a form context after loading: the normalisation every
// loading applies.
#include <gtest/gtest.h>

#include <array>

#include "forms/records/rform.h"
#include "forms/runtime/VFormContext_runtime.h"

namespace {

struct MarkerCase {
    short fHeader, fDetail, fBreak, fFooter;       // as read
    short fHeader2, fDetail2, fBreak2, fFooter2;   // after loading
};

}   // namespace

TEST(FormMarkers, LoadingKeepsTheMarkersInTheirOrder)
{
    const MarkerCase kCases[] = {
        {40, 20, 10, 0, 40, 41, 41, 41},   // each one below the one before it
        {-5, 10, 20, 30, 0, 10, 20, 30},   // a negative header
        {10, 10, 5, 50, 10, 10, 10, 50},   // a detail at the header stays there
        {0, 100, 200, 300, 0, 100, 200, 300},
    };
    VFormContext_runtime context(nullptr, nullptr, nullptr);
    for (const MarkerCase& c : kCases) {
        SCOPED_TRACE(c.fHeader);
        short markers[23] = {};
        markers[kMarker_Header] = c.fHeader;
        markers[kMarker_Body] = c.fDetail;
        markers[kMarker_FirstBreak] = c.fBreak;
        markers[kMarker_Footer] = c.fFooter;
        context.DoFormLoaded(markers);
        EXPECT_EQ(markers[kMarker_Header], c.fHeader2);
        EXPECT_EQ(markers[kMarker_Body], c.fDetail2);
        EXPECT_EQ(markers[kMarker_FirstBreak], c.fBreak2);
        EXPECT_EQ(markers[kMarker_Footer], c.fFooter2);
    }
}
