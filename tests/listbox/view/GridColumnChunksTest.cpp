// The binary records of a column and its parts: each record read in both
// byte orders up to every place where it may end, cut inside an item, or
// with a length that runs past its chunk.
#include <gtest/gtest.h>

#include "../support/ChunkWriter.h"
#include "listbox/VGridCellDisplayer.h"
#include "listbox/VGridColumn.h"
#include "listbox/VGridData.h"
#include "listbox/VGridFormat.h"
#include "listbox/VGridHeader.h"
#include "listbox/VGridView.h"

using namespace gridtest;
using ovak::VString;

namespace {

// Stopping points of the record written below, in field order except for the last. The first five
// are ends the reader must accept, with defaults for the fields that are absent. kCutInWidth stops
// halfway through a two-byte field and must be refused.
enum ColumnEnd { kAfterEnterable, kAfterExcluded, kAfterScript16, kAfterFormatKind, kFull, kCutInWidth };

// Builds the record field by field and returns at the chosen end, so apart from the cut one, a
// longer record starts with the same bytes as a shorter one. Inserting a field in the middle would
// shift what follows it in the longer records and make the expected values wrong.
Writer ColumnRecord(bool inBig, ColumnEnd inEnd)
{
    Writer w{inBig, {}};
    w.Str("Price");
    w.N(1, 1);   // layout visible
    if (inEnd == kCutInWidth) {
        // One byte stands where the reader wants the two of the width.
        w.N(0, 1);
        return w;
    }
    w.N(140, 2);
    w.N(30, 2);
    w.N(300, 2);
    w.N(0, 1);   // resizable
    w.N(0, 1);   // enterable
    if (inEnd == kAfterEnterable)
        return w;
    w.Str("&9");
    w.N(4, 2);   // choice list
    w.N(6, 2);   // required list
    w.N(8, 2);   // excluded list
    if (inEnd == kAfterExcluded)
        return w;
    // The length counts bytes, and the flags are written one byte at a time, so their order is the
    // same in both byte orders. Bits count from the lowest of each byte: 0x02 in byte 0 is bit 1,
    // and 0x02 in byte 4 is bit 4 * 8 + 1 = 33.
    w.N(8, 4);   // eight bytes of flags: bits 1 and 33
    w.N(0x02, 1);
    w.N(0, 1);
    w.N(0, 1);
    w.N(0, 1);
    w.N(0x02, 1);
    w.N(0, 1);
    w.N(0, 1);
    w.N(0, 1);
    w.N(12, 2);   // 16-bit script
    if (inEnd == kAfterScript16)
        return w;
    w.N(2, 1);   // format kind
    if (inEnd == kAfterFormatKind)
        return w;
    // 70000 does not fit in 16 bits, so reading it back proves that this four-byte script number
    // replaced the 12 stored earlier.
    w.N(70000, 4);
    return w;
}

TEST(GridColumnChunk, RecordEndsWhereItMay)
{
    struct Expect {
        ColumnEnd end;
        int32_t result;
        int16_t excluded;
        bool flag33;
        int32_t script;
        uint8_t formatKind;
    };
    // An absent field shows its default: excluded list -1, script 0, format kind 1. The script
    // goes from 0 to 12 once the 16-bit number is there, and to 70000 in the full record.
    const Expect cases[] = {
        {kAfterEnterable, kIFFOkay, -1, false, 0, 1}, {kAfterExcluded, kIFFOkay, 8, false, 0, 1},
        {kAfterScript16, kIFFOkay, 8, true, 12, 1},   {kAfterFormatKind, kIFFOkay, 8, true, 12, 2},
        {kFull, kIFFOkay, 8, true, 70000, 2},         {kCutInWidth, kIFFShortChunk, -1, false, 0, 1},
    };
    for (bool big : {true, false}) {
        for (const Expect& c : cases) {
            SCOPED_TRACE(testing::Message() << (big ? "big" : "little") << " end " << c.end);
            VGridView view(nullptr, nullptr);
            VGridColumn column(nullptr, &view);
            OpenChunk chunk(big, "GCLM", ColumnRecord(big, c.end));
            ASSERT_EQ(chunk.FirstId(), IFF_MakeID("GCLM"));
            EXPECT_EQ(column.ReadFromIFF(nullptr, chunk.Context()), c.result);
            // Checked for the refused record too: the name comes before the cut and stays read.
            EXPECT_EQ(column.GetName().ToStdString(), "Price");
            EXPECT_EQ(column.GetExcludedListID(), c.excluded);
            EXPECT_EQ(column.GetScriptFlags().IsSet(33), c.flag33);
            // Bits 1 and 33 are stored together, so one expectation serves both. Bit 33 also shows
            // that the flags are not limited to 32 bits.
            EXPECT_EQ(column.GetScriptFlags().IsSet(1), c.flag33);
            EXPECT_EQ(column.GetScript(), c.script);
            EXPECT_EQ(column.GetFormatKind(), c.formatKind);
            if (c.result == kIFFOkay) {
                EXPECT_EQ(column.GetWidth(), 140);
                EXPECT_FALSE(column.IsEnterable());
            }
            // These two ends come before the entry filter and the lists, so there is nothing to
            // compare.
            if (c.end != kAfterEnterable && c.end != kCutInWidth) {
                EXPECT_EQ(column.GetMainCellDisplayer()->GetChoiceListID(), 4);
                EXPECT_EQ(column.GetMainCellDisplayer()->GetRequiredListID(), 6);
                VString filter;
                column.GetEntryFilter(filter);
                EXPECT_EQ(filter.ToStdString(), "&9");
            }
        }
    }
}

// A stored length has to be checked against what is left in the chunk before it is used. The
// fields read ahead of it keep their values.
TEST(GridColumnChunk, FlagLengthPastTheChunkIsRefused)
{
    Writer w = ColumnRecord(true, kAfterExcluded);
    // The flag length claims nearly 2 GB while two bytes follow. It stays positive as a signed
    // 32-bit number, so a test for negative lengths alone would let it through.
    w.N(0x7FFFFFF0, 4);
    w.N(0, 2);
    VGridView view(nullptr, nullptr);
    VGridColumn column(nullptr, &view);
    OpenChunk chunk(true, "GCLM", w);
    EXPECT_EQ(column.ReadFromIFF(nullptr, chunk.Context()), kIFFShortChunk);
    EXPECT_EQ(column.GetExcludedListID(), 8);
}

TEST(GridHeaderChunk, RecordEndsWhereItMay)
{
    enum End { kAfterLocation, kAfterIconName, kFull };
    // The tip number is a parameter because 0 in a full record must give the same result as no
    // number at all: no help tip.
    auto record = [](bool inBig, End inEnd, int16_t inTip) {
        Writer w{inBig, {}};
        w.Str("Header1");
        w.Str("vSort");
        w.N(7, 1);   // range out of bounds: process
        w.Str("Price");
        w.N(0, 1);
        w.N(2, 1);   // icon at the right
        if (inEnd == kAfterLocation)
            return w;
        w.N(1, 1);
        w.Str("arrow");
        w.N(0, 1);
        if (inEnd == kAfterIconName)
            return w;
        w.N(uint16_t(inTip), 2);
        w.N(0, 2);
        w.N(0, 2);
        return w;
    };
    struct Case {
        End end;
        int16_t tip;
        // The expected count follows from where the record ends: 1 after the location, 2 after the
        // icon name, 3 when full.
        int32_t changes;
        int32_t tipNumber;   // 0: no tip
    };
    for (bool big : {true, false}) {
        for (Case c : {Case{kAfterLocation, 0, 1, 0}, Case{kAfterIconName, 0, 2, 0}, Case{kFull, 5, 3, 5},
                       Case{kFull, 0, 3, 0}}) {
            SCOPED_TRACE(testing::Message() << (big ? "big" : "little") << " end " << c.end << " tip " << c.tip);
            VGridHeader header(nullptr);
            OpenChunk chunk(big, "GHDR", record(big, c.end, c.tip));
            ASSERT_EQ(header.ReadFromIFF(nullptr, chunk.Context()), kIFFOkay);
            EXPECT_EQ(header.GetName().ToStdString(), "Header1");
            EXPECT_EQ(header.GetTitle().ToStdString(), "Price");
            EXPECT_EQ(header.GetIconLocation(), 2);
            EXPECT_EQ(header.GetIconChanges(), c.changes);
            ASSERT_NE(header.GetVariable(), nullptr);
            // The stored 7 is not a known range and comes back as 1.
            EXPECT_EQ(header.GetVariable()->GetRange(), 1);
            if (c.end != kAfterLocation) {
                EXPECT_EQ(header.GetIconNameId().ToStdString(), "arrow");
            }
            if (c.tipNumber == 0)
                EXPECT_EQ(header.GetHelpTip(), nullptr);
            else
                EXPECT_EQ(header.GetHelpTip()->GetNumber(), c.tipNumber);
        }
    }
}

TEST(GridDataChunk, RangeAndDesignKind)
{
    struct Case {
        uint8_t range;
        int kind;   // -1: the record ends after the range
        uint8_t expectedRange;
        uint8_t expectedKind;
    };
    for (bool big : {true, false}) {
        // Ranges 0 and 9 fall back to 1, while 2 is kept. A missing kind gives 1, but a kind that
        // is present and out of bounds gives 0: 12 becomes 0, whereas 8 is still accepted.
        for (Case c : {Case{0, -1, 1, 1}, Case{2, 3, 2, 3}, Case{1, 12, 1, 0}, Case{9, 8, 1, 8}}) {
            SCOPED_TRACE(testing::Message() << int(c.range) << " " << c.kind);
            Writer w{big, {}};
            w.Str("aPrices");
            w.N(c.range, 1);
            if (c.kind >= 0)
                w.N(uint8_t(c.kind), 1);
            VGridDataArray data(VString(), 1);
            // Emptied first, so that the single variable counted below can come from the record
            // alone.
            data.Clear();
            OpenChunk chunk(big, "GDAT", w);
            ASSERT_EQ(data.ReadFromIFF(nullptr, chunk.Context()), kIFFOkay);
            ASSERT_EQ(data.GetVariableCount(), 1);
            EXPECT_EQ(data.GetVariable(1)->GetName().ToStdString(), "aPrices");
            EXPECT_EQ(data.GetVariable(1)->GetRange(), c.expectedRange);
            EXPECT_EQ(data.GetDesignKind(), c.expectedKind);
        }
    }
    // A name cut short stops the record with the reader's code.
    Writer cut{true, {}};
    // The length announces five two-byte characters, and one follows.
    cut.N(5, 4);
    cut.N('a', 2);
    VGridDataArray data(VString(), 1);
    data.Clear();
    OpenChunk chunk(true, "GDAT", cut);
    EXPECT_EQ(data.ReadFromIFF(nullptr, chunk.Context()), kIFFShortChunk);
    EXPECT_EQ(data.GetVariableCount(), 0);
}

TEST(GridFormatChunk, OptionalTail)
{
    for (bool big : {true, false}) {
        // Tail 0 ends after the two boolean strings, 1 adds the check box title, 2 adds the
        // blank-if-null byte as well. The title must be present for that byte to be found.
        for (int tail = 0; tail <= 2; ++tail) {
            SCOPED_TRACE(testing::Message() << (big ? "big" : "little") << " tail " << tail);
            Writer w{big, {}};
            w.Str("###");
            w.Str("#,##0.00");
            // The numbers differ from one another, so a reader that mixed up the date and picture
            // formats would be caught.
            w.N(3, 1);
            w.N(4, 1);
            w.N(5, 1);
            w.N(1, 1);
            w.Str("Yes");
            w.Str("No");
            if (tail >= 1)
                w.Str("Done");
            // A byte of 7 must read back as 1: a nonzero value counts as set.
            if (tail >= 2)
                w.N(7, 1);
            VGridFormat format;
            OpenChunk chunk(big, "GFMT", w);
            ASSERT_EQ(format.ReadFromIFF(nullptr, chunk.Context()), kIFFOkay);
            EXPECT_EQ(format.GetAlphaFormat().ToStdString(), "###");
            EXPECT_EQ(format.GetNumericFormat().ToStdString(), "#,##0.00");
            EXPECT_EQ(format.GetDateFormat(), 3);
            EXPECT_EQ(format.GetPictureFormat(), 5);
            EXPECT_EQ(format.GetFalseBooleanString().ToStdString(), "No");
            EXPECT_EQ(format.GetCheckBoxTitle().ToStdString(), tail >= 1 ? "Done" : "");
            EXPECT_EQ(format.GetBlankIfNull(), tail >= 2 ? 1 : 0);
        }
    }
}

}   // namespace
