// Formula and field-reference records in toolbox streams: golden bytes in
// both byte orders, round trips, and refusal of truncated or oversized
// input without leaving a handle behind; the token walker's failure cases.
#include <gtest/gtest.h>
#include <malloc.h>

#include <cstring>
#include <map>
#include <vector>

#include "language/streams/TokenStreams.h"
#include "values/tokens/TokenFormat.h"
#include "language/tokens/TokenSwap.h"
#include "platform/core/VError.h"
#include "platform/core/VStream.h"
#include "platform/mac/MacHandles.h"

using namespace ovak;
using Bytes = std::vector<uint8_t>;

namespace {

// A formula in native (little-endian) order: header, then a field token
// with a one-entry path, an assignment, a long constant, a function, a text
// constant, an external name whose payload carries two numbers, the end.
const Bytes kNativeFormula = {
    0x00, 0x00, 0x2A, 0x00, 0x01, 0x02, 0x03, 0x04, 0x45, 0x56, 0x53, 0x52, 0x4F, 0x49, 0x0D, 0x00,
    0x03, 0x00, 0x02, 0x00, 0x05, 0x00, 0x01, 0x00, 0x07, 0x00,
    0x07, 0x00,
    0x02, 0x00, 0x09, 0x00, 0x04, 0x03, 0x02, 0x01,
    0x01, 0x00, 0x02, 0x01,
    0x02, 0x00, 0x00, 0x00, 0x03, 0x61, 0x62, 0x63,
    0x16, 0x00, 0x05, 0x02, 0x11, 0x22, 0x33, 0x44,
    0x08, 0x00,
};

// The same formula as a big-endian stream record, size first.
const Bytes kBigEndianRecord = {
    0x00, 0x00, 0x00, 0x3A,
    0x00, 0x00, 0x00, 0x2A, 0x04, 0x03, 0x02, 0x01, 0x56, 0x45, 0x52, 0x53, 0x49, 0x4F, 0x00, 0x0D,
    0x03, 0x00, 0x00, 0x02, 0x00, 0x05, 0x00, 0x01, 0x00, 0x07,
    0x07, 0x00,
    0x02, 0x00, 0x09, 0x00, 0x01, 0x02, 0x03, 0x04,
    0x01, 0x00, 0x01, 0x02,
    0x02, 0x00, 0x00, 0x00, 0x03, 0x61, 0x62, 0x63,
    0x16, 0x00, 0x05, 0x02, 0x22, 0x11, 0x44, 0x33,
    0x08, 0x00,
};

// The size in front counts the 16-byte header and the 42 bytes of tokens, so 58, or 0x3A with its
// low byte first. The formula itself follows unchanged, because a little-endian record holds the
// handle's bytes as they are.
Bytes LittleEndianRecord()
{
    Bytes record = {0x3A, 0x00, 0x00, 0x00};
    record.insert(record.end(), kNativeFormula.begin(), kNativeFormula.end());
    return record;
}

// Copies the bytes into a new handle of exactly their size. The caller owns that handle and has to
// give it to DisposeFormula, or the live-handle counts compared later no longer balance.
calcrec** MakeFormula(const Bytes& inBytes)
{
    char** h = nouvhandle(int32_t(inBytes.size()));
    std::memcpy(*h, inBytes.data(), inBytes.size());
    return reinterpret_cast<calcrec**>(h);
}

// Takes the length from the handle and not from the formula's header, so surplus or missing bytes
// show up in a comparison. The result is a copy and outlives the handle.
Bytes HandleBytes(calcrec** inFormula)
{
    const uint8_t* p = reinterpret_cast<const uint8_t*>(*inFormula);
    return Bytes(p, p + GetHandleSize(reinterpret_cast<char**>(inFormula)));
}

// Copies what the stream holds so far, so the stream may be written to or destroyed afterwards.
Bytes StreamBytes(const VPtrStream& inStream)
{
    const uint8_t* p = static_cast<const uint8_t*>(inStream.GetDataPtr());
    return Bytes(p, p + inStream.GetDataSize());
}

// Sets the order in both cases, so that no test rests on the order a stream starts with.
void SetOrder(VStream& ioStream, bool inBigEndian)
{
    if (inBigEndian)
        ioStream.SetBigEndian();
    else
        ioStream.SetLittleEndian();
}

// Outcome of one read, with the handle already disposed of. The null state has a member of its own
// because an empty byte list alone would not tell a null handle from one of size zero.
struct ReadResult {
    VError err;
    Bytes formula;   // empty when no formula came back
    bool isNull;
};

// Runs a single read over a fresh stream and hands back copies only. As the handle is disposed of
// here, callers can compare the number of live handles before and after the call.
ReadResult ReadFormula(const Bytes& inRecord, bool inBigEndian)
{
    VConstPtrStream in(inRecord.data(), inRecord.size());
    (void)in.OpenReading();
    SetOrder(in, inBigEndian);
    // The output starts as a non-null value that is no real handle, so a null afterwards proves
    // that the read stored it, even when it failed.
    calcrec** formula = reinterpret_cast<calcrec**>(1);
    // Braced members are evaluated left to right, so the null test comes after the call and sees
    // what it stored. With the members in another order it would look at the preset value.
    ReadResult result{wReadCalcFromStream(&in, 0, &formula), {}, formula == nullptr};
    if (formula != nullptr) {
        result.formula = HandleBytes(formula);
        DisposeFormula(formula);
    }
    return result;
}

}  // namespace

TEST(CalcStream, WritesGoldenBytesInBothOrdersAndReadsThemBack)
{
    struct Case {
        bool bigEndian;
        Bytes record;
    };
    // One formula in native order has to give two different records, and both records have to give
    // back the same native bytes.
    for (const Case& c : {Case{false, LittleEndianRecord()}, Case{true, kBigEndianRecord}}) {
        SCOPED_TRACE(c.bigEndian ? "big-endian" : "little-endian");
        calcrec** formula = MakeFormula(kNativeFormula);
        VPtrStream out;
        (void)out.OpenWriting();
        SetOrder(out, c.bigEndian);
        EXPECT_EQ(wWriteCalcToStream(&out, formula), VE_OK);
        EXPECT_EQ(StreamBytes(out), c.record);
        // Writing in swapped order must not leave the swapped bytes in the formula, which the
        // caller goes on using.
        EXPECT_EQ(HandleBytes(formula), kNativeFormula) << "the caller's handle stays as it was";
        DisposeFormula(formula);

        // Counted after the written formula is gone, so the balance below concerns the read alone.
        const int64_t before = MacHandle_GetLiveCount();
        ReadResult read = ReadFormula(c.record, c.bigEndian);
        EXPECT_EQ(read.err, VE_OK);
        EXPECT_EQ(read.formula, kNativeFormula);
        EXPECT_EQ(MacHandle_GetLiveCount(), before);
    }
}

TEST(CalcStream, NullFormulaIsFourZeroBytes)
{
    for (bool big : {false, true}) {
        VPtrStream out;
        (void)out.OpenWriting();
        SetOrder(out, big);
        EXPECT_EQ(wWriteCalcToStream(&out, nullptr), VE_OK);
        // Zero looks the same in both orders, so one expectation serves both passes of the loop.
        EXPECT_EQ(StreamBytes(out), (Bytes{0, 0, 0, 0}));
        ReadResult read = ReadFormula(StreamBytes(out), big);
        EXPECT_EQ(read.err, VE_OK);
        EXPECT_TRUE(read.isNull);
    }
    // A negative size reads as no formula as well.
    ReadResult negative = ReadFormula({0xFF, 0xFF, 0xFF, 0xFF}, true);
    // The four 0xFF bytes are -1 as a signed 32-bit size. It counts as no formula and not as
    // damaged data, hence no error.
    EXPECT_EQ(negative.err, VE_OK);
    EXPECT_TRUE(negative.isNull);
}

// Cuts the 62-byte record at each length from 1 to 61. Cuts 1 to 3 break the size itself. From cut
// 4 on the size reads as 58, but fewer bytes follow: at cut 20, for example, 16 are left. Both
// situations have to give the same end-of-stream error and no live handle.
TEST(CalcStream, TruncatedRecordsAreRefusedWithoutAHandle)
{
    const int64_t before = MacHandle_GetLiveCount();
    for (size_t cut = 1; cut < kBigEndianRecord.size(); ++cut) {
        SCOPED_TRACE(cut);
        Bytes record(kBigEndianRecord.begin(), kBigEndianRecord.begin() + cut);
        ReadResult read = ReadFormula(record, true);
        EXPECT_EQ(read.err, VE_STREAM_EOF);
        EXPECT_TRUE(read.isNull);
        EXPECT_EQ(MacHandle_GetLiveCount(), before);
    }
}

TEST(CalcStream, SizeBeyondWhatRemainsIsRefusedBeforeAllocating)
{
    const int64_t before = MacHandle_GetLiveCount();
    // An allocation would fail here and report a memory error instead.
    MacHandle_FailNextAllocations(1);
    // The size reads as 0x7FFFFFFF, the largest positive 32-bit value, while 4 bytes remain. The
    // check has to compare the two before it asks for memory.
    ReadResult read = ReadFormula({0x7F, 0xFF, 0xFF, 0xFF, 1, 2, 3, 4}, true);
    // The refused read should not have used up the planned failure, so it is withdrawn here.
    // Otherwise the next allocation of a later test would fail.
    MacHandle_FailNextAllocations(0);
    EXPECT_EQ(read.err, VE_STREAM_EOF);
    EXPECT_TRUE(read.isNull);
    EXPECT_EQ(MacHandle_GetLiveCount(), before);
}

// Counterpart of the previous test: the record is complete and valid, so the size check passes and
// the allocation is the step that fails. The error has to tell the two situations apart.
TEST(CalcStream, MemoryShortageGivesTheMemoryErrorAndNoHandle)
{
    const int64_t before = MacHandle_GetLiveCount();
    MacHandle_FailNextAllocations(1);
    ReadResult read = ReadFormula(kBigEndianRecord, true);
    MacHandle_FailNextAllocations(0);
    EXPECT_EQ(read.err, VE_MEMORY_FULL);
    EXPECT_TRUE(read.isNull);
    EXPECT_EQ(MacHandle_GetLiveCount(), before);
}

TEST(CalcStream, SwappedFormulasThatCannotBeConvertedAreRefused)
{
    // Puts a size in front that matches the bytes given, so a refusal comes from the content and
    // not from the end of the stream.
    auto bigRecord = [](const Bytes& inHandle) {
        const uint32_t n = uint32_t(inHandle.size());
        Bytes r = {uint8_t(n >> 24), uint8_t(n >> 16), uint8_t(n >> 8), uint8_t(n)};
        r.insert(r.end(), inHandle.begin(), inHandle.end());
        return r;
    };
    // Leaves out the 4 size bytes, which bigRecord adds again. Offsets below therefore count from
    // the start of the formula: the header fills 0 to 15 and the first token begins at 16.
    Bytes unknownKind(kBigEndianRecord.begin() + 4, kBigEndianRecord.end());
    unknownKind[16] = 40;   // the first token's kind is not a stored kind
    Bytes lengthPastEnd(kBigEndianRecord.begin() + 4, kBigEndianRecord.end());
    lengthPastEnd[3] = 0x2C;   // token length 44 in a 42-byte token area
    // Six bytes cannot hold the 16-byte header, so the token length must not be taken as valid
    // even though its two bytes at offset 2 are present.
    const Bytes shorterThanHeader = {0, 0, 0, 0, 0, 0};
    const int64_t before = MacHandle_GetLiveCount();
    for (const Bytes& handle : {unknownKind, lengthPastEnd, shorterThanHeader}) {
        ReadResult read = ReadFormula(bigRecord(handle), true);
        EXPECT_EQ(read.err, VE_STREAM_BAD_DATA);
        EXPECT_TRUE(read.isNull);
        EXPECT_EQ(MacHandle_GetLiveCount(), before);
    }
    // Without swapping the bytes are taken as they are, but a formula
    // shorter than its header or whose token length runs past its end is
    // refused in that order too: its users read both unchecked.
    auto nativeRecord = [](const Bytes& inHandle) {
        // Same as bigRecord with the size's low byte first: 58 becomes 3A 00 00 00.
        const uint32_t n = uint32_t(inHandle.size());
        Bytes r = {uint8_t(n), uint8_t(n >> 8), uint8_t(n >> 16), uint8_t(n >> 24)};
        r.insert(r.end(), inHandle.begin(), inHandle.end());
        return r;
    };
    Bytes nativePastEnd = kNativeFormula;
    // The token length is a 16-bit number at offset 2. In native order its low byte is at 2, where
    // the big-endian formula above has it at 3. The value is 44 again, over 42 bytes of tokens.
    nativePastEnd[2] = 0x2C;
    for (const Bytes& handle : {shorterThanHeader, nativePastEnd}) {
        ReadResult read = ReadFormula(nativeRecord(handle), false);
        EXPECT_EQ(read.err, VE_STREAM_BAD_DATA);
        EXPECT_TRUE(read.isNull);
        EXPECT_EQ(MacHandle_GetLiveCount(), before);
    }
    // The intact formula passes through the same helper, which shows that the refusals above come
    // from the changed bytes and not from the way the record is built.
    EXPECT_EQ(ReadFormula(nativeRecord(kNativeFormula), false).formula, kNativeFormula);

    // A formula that cannot be converted is not written at all.
    Bytes bad = kNativeFormula;
    // Replaces the kind of the first token, right after the header, with one the conversion does
    // not know.
    bad[16] = 48;
    calcrec** formula = MakeFormula(bad);
    VPtrStream out;
    (void)out.OpenWriting();
    // The bad kind matters in this order because the tokens have to be converted on the way out.
    out.SetBigEndian();
    EXPECT_EQ(wWriteCalcToStream(&out, formula), VE_STREAM_BAD_DATA);
    // Not even the size may have been written: a size without its formula would make a later
    // reader misread whatever follows it in the stream.
    EXPECT_EQ(out.GetDataSize(), 0u);
    // The refused conversion has to leave the caller's formula as it was, bad kind included.
    EXPECT_EQ(HandleBytes(formula), bad);
    DisposeFormula(formula);
}

// Calls the token walker directly on bare tokens, without header or stream. The result is 0 when
// the tokens fill the given length exactly and 1 when the line is refused.
TEST(TokenLineSwap, RefusesTokensThatDoNotFitOrAreUnknown)
{
    struct Case {
        const char* what;
        Bytes tokens;
        // Given separately from the bytes, so that it can disagree with them. With length 3 over
        // two 2-byte tokens, the second token starts inside the line but ends beyond it.
        int32_t length;
        int result;
        Bytes after;   // expected bytes after a conversion to swapped order
    };
    // In the row with the field count, the number at offset 6 is 3. That path needs 8 + 3 * 2 = 14
    // bytes where the line has 10, so nothing is converted. In the repeat row the first token
    // takes 4 bytes, so the kind 10 token after it also counts as 4 and the line ends at 8. Both
    // external names fill 10 bytes, but the two numbers behind the name's first character are
    // swapped for length 7 and left alone for length 6.
    const Case cases[] = {
        {"empty line", {}, 0, 0, {}},
        {"two-byte tokens only", {4, 0, 5, 0, 8, 0}, 6, 0, {4, 0, 5, 0, 8, 0}},
        {"repeat token takes the size of the one before", {1, 0, 2, 1, 10, 0, 0, 0}, 8, 0, {1, 0, 1, 2, 10, 0, 0, 0}},
        {"repeat token first", {10, 0, 4, 0}, 4, 1, {10, 0, 4, 0}},
        {"field count past the end", {3, 0, 1, 0, 2, 0, 3, 0, 9, 0}, 10, 1, {3, 0, 1, 0, 2, 0, 3, 0, 9, 0}},
        {"tokens end before the length", {4, 0, 4, 0}, 3, 1, {4, 0, 4, 0}},
        {"unknown constant sub-kind", {2, 0, 7, 0}, 4, 1, {2, 0, 7, 0}},
        {"kind 40", {40, 0}, 2, 1, {40, 0}},
        {"kind 51", {51, 0}, 2, 1, {51, 0}},
        {"external name of 6 characters", {22, 0, 6, 2, 1, 2, 3, 4, 5, 0}, 10, 0, {22, 0, 6, 2, 1, 2, 3, 4, 5, 0}},
        {"external name of 7 characters", {22, 0, 7, 2, 1, 2, 3, 4, 5, 6}, 10, 0, {22, 0, 7, 2, 2, 1, 4, 3, 5, 6}},
        {"negative length", {4, 0}, -2, 1, {4, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // SwapLine works in place, so each case gets a copy and the table stays as it is.
        Bytes tokens = c.tokens;
        EXPECT_EQ(SwapLine(false, c.length, tokens.data()), c.result);
        // Refused lines are compared too: in these cases they have to come back with their bytes
        // unchanged.
        EXPECT_EQ(tokens, c.after);
    }
    // A field token's count is read in the platform's order in both directions.
    Bytes field = {3, 0, 0, 2, 0, 5, 0, 2, 0, 7, 0, 9};
    // The count at offset 6 is stored here as 00 02 and means 2, so the token takes 8 + 2 * 2 = 12
    // bytes. Read in the wrong order it would be 512 and run past the end. Going back, the count
    // has to be read before it is swapped.
    EXPECT_EQ(SwapLine(true, 12, field.data()), 0);
    EXPECT_EQ(field, (Bytes{3, 0, 2, 0, 5, 0, 2, 0, 7, 0, 9, 0}));
    EXPECT_EQ(SwapLine(false, 12, field.data()), 0);
    EXPECT_EQ(field, (Bytes{3, 0, 0, 2, 0, 5, 0, 2, 0, 7, 0, 9}));
}

// ---------------------------------------------------------------------------
// Field references

namespace {

// Tables 1 to 3 (3 deleted); field 4 of table 2 is a subtable whose field 2
// is a subtable again. Proxies are opaque identities here.
class FakeStructure : public VFieldReferenceStructure {
public:
    // Uses the addresses of the slots as proxies. They are distinct and stay valid as long as the
    // structure lives, and nothing in this class looks behind them.
    FakeStructure()
    {
        for (int i = 0; i < kCount; ++i)
            fProxies[i] = reinterpret_cast<VDB8ZTableProxy*>(&fSlots[i]);
        // These two entries make table 5 reachable as table 2, field 4, field 2.
        fSub[{Table(2), 4}] = Table(4);
        fSub[{Table(4), 2}] = Table(5);
        // A chain deeper than a reference can name: 6 -> 7 -> ... -> 13.
        for (int i = 6; i < kCount - 1; ++i)
            fSub[{Table(i), 1}] = Table(i + 1);
    }
    VDB8ZTableProxy* Table(int inIndex) const { return fProxies[inIndex]; }

    // Table 3 counts towards the last number although GetTable returns null for it. This lets a
    // test tell a deleted table from a number beyond the end, such as 9.
    short GetLastTableNo() const override { return 3; }
    VDB8ZTableProxy* GetTable(short inTable) const override
    {
        return (inTable == 1 || inTable == 2) ? Table(inTable) : nullptr;
    }
    // Gives the index of the proxy, so 0 stands for an unknown table.
    short GetTableNo(VDB8ZTableProxy* inTable) const override
    {
        for (int i = 0; i < kCount; ++i)
            if (fProxies[i] == inTable)
                return short(i);
        return 0;
    }
    VDB8ZTableProxy* GetSubTable(VDB8ZTableProxy* inTable, short inField) const override
    {
        auto it = fSub.find({inTable, inField});
        return it != fSub.end() ? it->second : nullptr;
    }
    // Searches the map backwards, from the subtable to its owner. From table 5 it gives table 4
    // with field 2, then table 2 with field 4, then null, which ends the climb. Each subtable has
    // one owner here, so the first match is the right one.
    VDB8ZTableProxy* GetMaster(VDB8ZTableProxy* inTable, short* outField) const override
    {
        for (const auto& [key, sub] : fSub)
            if (sub == inTable) {
                *outField = key.second;
                return key.first;
            }
        *outField = 0;
        return nullptr;
    }

private:
    // Index 0 is kept free of meaning because 0 says that there is no table. The indexes 1 to 13
    // are the ones used.
    static constexpr int kCount = 14;
    // Exists for its address; the content is not read.
    struct Slot {
        int unused;
    };
    Slot fSlots[kCount];
    VDB8ZTableProxy* fProxies[kCount];
    // The key is the owning table and the field in it, the value is the subtable behind that
    // field.
    std::map<std::pair<VDB8ZTableProxy*, short>, VDB8ZTableProxy*> fSub;
};

// Result of one reference read. The position is kept because the tests check how much of the
// stream a read takes, including a refused one.
struct CritRead {
    VError err;
    VDB8ZTableProxy* table;
    short field;
    int64_t pos;
};

CritRead ReadCrit(const Bytes& inRecord, bool inBigEndian, const FakeStructure& inStructure)
{
    VConstPtrStream in(inRecord.data(), inRecord.size());
    (void)in.OpenReading();
    SetOrder(in, inBigEndian);
    // Neither preset is a value a read should give, so a table of null and a field of 0 prove that
    // both outputs were written.
    CritRead r{VE_OK, reinterpret_cast<VDB8ZTableProxy*>(1), -1, 0};
    r.err = wReadCritFromStream(&in, 0, &r.table, &r.field, &inStructure);
    r.pos = in.GetPos();
    return r;
}

}  // namespace

// A reference is a row of 16-bit numbers: top table, field in it, number of further steps, then
// one field for each step. Field 7 of table 5 is thus 2, 4, 2, 2, 7, and a plain field of a table
// ends with a step count of 0. No table at all is the single number 0.
TEST(CritStream, WritesGoldenBytesInBothOrdersAndResolvesThemBack)
{
    FakeStructure s;
    struct Case {
        const char* what;
        VDB8ZTableProxy* table;
        short field;
        Bytes big;
        Bytes little;
    };
    const Case cases[] = {
        {"field of a table", s.Table(1), 5, {0, 1, 0, 5, 0, 0}, {1, 0, 5, 0, 0, 0}},
        {"field of a subtable", s.Table(4), 3, {0, 2, 0, 4, 0, 1, 0, 3}, {2, 0, 4, 0, 1, 0, 3, 0}},
        {"field of a nested subtable", s.Table(5), 7, {0, 2, 0, 4, 0, 2, 0, 2, 0, 7}, {2, 0, 4, 0, 2, 0, 2, 0, 7, 0}},
        {"no table", nullptr, 9, {0, 0}, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (bool big : {false, true}) {
            VPtrStream out;
            (void)out.OpenWriting();
            SetOrder(out, big);
            EXPECT_EQ(wWriteCritToStream(&out, c.table, c.field, &s), VE_OK);
            const Bytes& expected = big ? c.big : c.little;
            EXPECT_EQ(StreamBytes(out), expected);

            // A trailing byte shows that the reader takes exactly the record.
            Bytes record = expected;
            record.push_back(0xEE);
            CritRead read = ReadCrit(record, big, s);
            EXPECT_EQ(read.err, VE_OK);
            EXPECT_EQ(read.table, c.table);
            // The field number 9 given together with a null table is not stored, so it comes back
            // as 0.
            EXPECT_EQ(read.field, c.table != nullptr ? c.field : 0);
            EXPECT_EQ(read.pos, int64_t(expected.size()));
        }
    }
}

TEST(CritStream, UnresolvableReferencesGiveNoTableAndNoError)
{
    FakeStructure s;
    // All five records are well formed. The last one gets from table 2, field 4 to table 4, but
    // field 3 there leads to no subtable. A stale reference is thus an ordinary result and not an
    // error in the stream.
    const Bytes records[] = {
        {0, 3, 0, 1, 0, 0},         // deleted table
        {0, 9, 0, 1, 0, 0},         // beyond the last table
        {0xFF, 0xFF, 0, 1, 0, 0},   // negative table number
        {0, 1, 0, 4, 0, 1, 0, 2},   // path through a field that is no subtable
        {0, 2, 0, 4, 0, 2, 0, 3, 0, 1},   // second step through no subtable
    };
    for (const Bytes& record : records) {
        CritRead read = ReadCrit(record, true, s);
        EXPECT_EQ(read.err, VE_OK);
        EXPECT_EQ(read.table, nullptr);
        EXPECT_EQ(read.field, 0);
    }
}

TEST(CritStream, WithoutAHostDatabaseNothingResolves)
{
    const Bytes record = {0, 1, 0, 5, 0, 0};
    VConstPtrStream in(record.data(), record.size());
    (void)in.OpenReading();
    in.SetBigEndian();
    VDB8ZTableProxy* table = reinterpret_cast<VDB8ZTableProxy*>(1);
    short field = -1;
    // The structure argument is left out, so this is the call as made without a fake to resolve
    // against.
    EXPECT_EQ(wReadCritFromStream(&in, 0, &table, &field), VE_OK);
    EXPECT_EQ(table, nullptr);
    EXPECT_EQ(field, 0);
    // The record is read to its end although nothing resolves, so data that follows it stays in
    // step.
    EXPECT_EQ(in.GetPos(), 6);
}

TEST(CritStream, RefusesLongPathsAndTruncatedRecords)
{
    FakeStructure s;
    // A path length of 6 is refused; the position stays after the length.
    CritRead tooLong = ReadCrit({0, 2, 0, 4, 0, 6, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1}, true, s);
    EXPECT_EQ(tooLong.err, VE_UNKNOWN_ERROR);
    EXPECT_EQ(tooLong.table, nullptr);
    EXPECT_EQ(tooLong.field, 0);
    // Table, field and path length are three 16-bit numbers, 6 bytes. The path itself is not
    // touched.
    EXPECT_EQ(tooLong.pos, 6);
    // The length 0xFFFF is -1 as a signed number and has to be refused like one that is too large.
    EXPECT_EQ(ReadCrit({0, 2, 0, 4, 0xFF, 0xFF}, true, s).err, VE_UNKNOWN_ERROR);

    // A nested reference of 10 bytes. Odd cuts split a number in half, even ones end between two
    // numbers, and both have to clear table and field.
    const Bytes full = {0, 2, 0, 4, 0, 2, 0, 2, 0, 7};
    for (size_t cut = 1; cut < full.size(); ++cut) {
        SCOPED_TRACE(cut);
        CritRead read = ReadCrit(Bytes(full.begin(), full.begin() + cut), true, s);
        EXPECT_EQ(read.err, VE_STREAM_EOF);
        EXPECT_EQ(read.table, nullptr);
        EXPECT_EQ(read.field, 0);
    }

    // A field nested deeper than a record can name is not written.
    VPtrStream out;
    (void)out.OpenWriting();
    // Table 13 lies seven steps below table 6, the top of its chain, where a record has room for
    // five.
    EXPECT_EQ(wWriteCritToStream(&out, s.Table(13), 1, &s), VE_UNKNOWN_ERROR);
    // The check has to come before the first number is written. The same stream is used for the
    // next write, so leftovers would also spoil the size expected there.
    EXPECT_EQ(out.GetDataSize(), 0u);
    // Five levels still fit.
    EXPECT_EQ(wWriteCritToStream(&out, s.Table(11), 1, &s), VE_OK);
    // Three leading numbers and five path steps, each of 2 bytes, make 16 bytes.
    EXPECT_EQ(out.GetDataSize(), 2u * (3 + 5));
}

TEST(CalcStream, RefusedReadsKeepOnlyTheirErrorsAndNothingOnceTheyAreDropped)
{
    // Each refusal reports on the task's error stack; that stack is all a
    // refused read leaves behind (a caller that loops drops it).
    const Bytes hostile[] = {{0, 0, 0, 0x7F, 1, 2, 3, 4}, {0x10, 0, 0, 0, 1, 2, 3, 4}, {1, 0, 2, 0, 0x40, 0, 0, 0}};
    // Feeds the same bytes to both readers. Read as a formula, each record states a size far above
    // the 4 bytes that remain, in whichever byte order the stream uses.
    auto readAll = [&] {
        for (const Bytes& in : hostile) {
            VConstPtrStream s(in.data(), in.size());
            (void)s.OpenReading();
            calcrec** formula = nullptr;
            (void)wReadCalcFromStream(&s, 0, &formula);
            EXPECT_EQ(formula, nullptr);
            VConstPtrStream c(in.data(), in.size());
            (void)c.OpenReading();
            VDB8ZTableProxy* table = nullptr;
            short field = 0;
            (void)wReadCritFromStream(&c, 0, &table, &field);
        }
    };
    const size_t depth = VErrorContext::Current().GetDepth();
    // This first round shows that errors are reported at all. It also takes one-time allocations
    // out of the measured loop.
    readAll();
    EXPECT_GT(VErrorContext::Current().GetDepth(), depth);
    VErrorContext::Current().TruncateTo(depth);
    const int64_t handles = MacHandle_GetLiveCount();
    const struct mallinfo2 before = mallinfo2();
    for (int i = 0; i < 2000; ++i) {
        readAll();
        // Without this the error stack would grow with each round and count as lost memory.
        VErrorContext::Current().TruncateTo(depth);
    }
    const struct mallinfo2 after = mallinfo2();
    // The counters are unsigned, so they are converted before the subtraction, which may be
    // negative. The limit allows for some noise, yet one lost block of 16 bytes in each of the
    // 2000 rounds would already make 32000.
    EXPECT_LT(int64_t(after.uordblks) - int64_t(before.uordblks), 4096);
    EXPECT_EQ(MacHandle_GetLiveCount(), handles);
}
