// Value controllers: the sampling rule (across a wrap of the data-model
// clock too), histories with their automatic rows, the window variable
// names, the main-brother link and the stream record with its history and
// points blocks, including streams cut short or lying about their counts.
#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>

#include "design/monitor/V8ZMonitor.h"
#include "design/monitor/detail/VValueController.h"
#include "platform/core/VStream.h"
#include "tests/design/monitor/MonitorTestSupport.h"

namespace ovak {
namespace {

using monitortest::BytesOf;
using monitortest::CountingValue;
using monitortest::TestRow;

// Exercises value controllers without a server or a real clock: nearly all times are passed in as
// plain numbers, so a wrap of the 32-bit clock is as easy to test as a delay of a second. Make()
// takes over the reference that new created, so a value is released at the end of its scope.
// CountingValue notes in fSampledAt when it was sampled, which tells a real sampling from a call
// that only reports a change. The stream tests write to memory and read the bytes back, or build
// or cut the bytes by hand to see what the reader refuses.
template <class T>
VRefPtr<T> Make(T* inNew)
{
    return AdoptRef(inNew);
}

TEST(ValueSampling, DueTimesAndForcedUpdates)
{
    // calls holds the times passed to UpdateIfNeeded, sampled those among them at which a sampling
    // must happen.
    struct Case {
        const char* name;
        int32_t interval;
        std::vector<uint32_t> calls;
        std::vector<uint32_t> sampled;
    };
    // The wait counts from the last sampling, not the last call: with 499 ms, 1000 is only 400
    // after 600, but 1100 is 500 after it. Across the wrap the unsigned difference still holds:
    // 0x100 - 0xFFFFFC00 is 0x500, or 1280 ms, which is past the 1000 ms.
    const Case cases[] = {
        {"sampled once without an interval", -1, {0, 400, 600, 100000}, {0}},
        {"sampled once with interval 0", 0, {5, 6000}, {5}},
        {"every 499 ms from the last sampling", 499, {0, 400, 600, 1000, 1100}, {0, 600, 1100}},
        // The clock wraps after 49.7 days: sampling goes on across the wrap.
        {"across the wrap of the clock",
         1000,
         {0xFFFFFC00u, 0xFFFFFFE0u, 0x00000100u, 0x00000400u, 0x00000600u},
         {0xFFFFFC00u, 0x00000100u, 0x00000600u}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs a new value, because the first call samples whatever the interval is.
        auto value = Make(new CountingValue("Moni_C_Test", c.interval));
        for (uint32_t t : c.calls)
            (void)value->UpdateIfNeeded(t, 1);
        EXPECT_EQ(value->fSampledAt, c.sampled);
    }

    // The first sampling is a change even when the source says none; later
    // ones are not, until a forced update.
    auto value = Make(new CountingValue("Moni_C_Test"));
    EXPECT_TRUE(value->UpdateIfNeeded(10, 3));
    EXPECT_EQ(value->GetLastChangeVersion(), 3);
    // Without a change the version passed in is not stored: the value stays at 3 although it was
    // called with 4.
    EXPECT_FALSE(value->UpdateIfNeeded(20, 4));
    EXPECT_EQ(value->GetLastChangeVersion(), 3);
    value->ForceNextUpdate(false);
    // The forced call samples again and counts as a change, so version 5 is stored.
    EXPECT_TRUE(value->UpdateIfNeeded(30, 5));
    EXPECT_EQ(value->fSampledAt.size(), 2u);
    EXPECT_EQ(value->GetLastChangeVersion(), 5);
    value->ForceNextUpdate(true);
    // Cancelling takes back the force before any call has used it.
    value->CancelForceNextUpdate();
    EXPECT_FALSE(value->UpdateIfNeeded(40, 6));
    // A change from outside the sampling is reported once.
    value->SetPendingChange();
    EXPECT_TRUE(value->UpdateIfNeeded(50, 7));
    EXPECT_FALSE(value->UpdateIfNeeded(60, 8));
    // Still the samplings at 10 and 30 only: the pending change was reported without taking a new
    // one.
    EXPECT_EQ(value->fSampledAt.size(), 2u);
}

TEST(ValueHistory, DurationFloorAndDroppedPoints)
{
    auto value = Make(new CountingValue("Moni_C_Test"));
    // A duration below 60000 ms is raised to that floor, both here and in the setter.
    value->ActivateValuesHistory(1000);
    EXPECT_EQ(value->GetHistoryDuration(), 60000u);
    value->SetHistoryDuration(5);
    EXPECT_EQ(value->GetHistoryDuration(), 60000u);
    for (uint32_t t : {9999u, 10000u, 10001u, 30000u})
        value->InsertNewValueInHistoryNow(t, t / 1000.0, false, false);
    value->InsertNewValueInHistoryNow(70001, 70.0, false, false);
    // At 70001 the limit lies at 10001: that point is exactly 60000 ms old and stays, while 9999
    // and 10000 go. Left are 10001, 30000 and the new one.
    ASSERT_EQ(value->GetHistory().size(), 3u);
    EXPECT_EQ(value->GetHistory().front().first, 10001u);
    EXPECT_FLOAT_EQ(value->GetHistory().back().second, 70.0f);
    // The same rule across the clock's wrap: a point 58 s before the wrap
    // stays when one comes 1 s after it, and goes at 3 s after it.
    auto wrapped = Make(new CountingValue("Moni_C_Test"));
    wrapped->ActivateValuesHistory(60000);
    // The point is 59001 ms old at time 1000 and 61001 ms old at 3000. The size is 2 both times,
    // but the second time the oldest point has been replaced.
    wrapped->InsertNewValueInHistoryNow(0xFFFFFFFFu - 58000, 1, false, false);
    wrapped->InsertNewValueInHistoryNow(1000, 2, false, false);
    EXPECT_EQ(wrapped->GetHistory().size(), 2u);
    wrapped->InsertNewValueInHistoryNow(3000, 3, false, false);
    EXPECT_EQ(wrapped->GetHistory().size(), 2u);
    // The merged history is apart from the own one.
    value->InsertNewValueInHistoryNow(70002, 1, true, false);
    EXPECT_EQ(value->GetMergedHistory().size(), 1u);
    // A merged point does not age the own history: at 70002 the point of 10001 is over the limit,
    // yet it stays.
    EXPECT_EQ(value->GetHistory().size(), 3u);
    value->ClearHistory();
    EXPECT_TRUE(value->GetHistory().empty());
    EXPECT_TRUE(value->GetMergedHistory().empty());
}

TEST(ValueHistory, AutomaticRowsFollowTheSpan)
{
    struct Case {
        const char* name;
        uint32_t span;
        int32_t row;
        int32_t interval;
        uint32_t duration;
    };
    // Each row has a longest span, an interval and a duration. 20 minutes pass the smaller rows
    // and land in the one for 30 minutes; 5 hours exceed even the 4 hours of the last row, which
    // then takes them anyway.
    const Case cases[] = {
        {"under a minute", 30000, 0, 1000, 60000},
        {"20 minutes", 20 * 60000, 2, 30000, 1800000},
        {"5 hours", 5 * 3600000, 6, 60000, 14400000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto value = Make(new CountingValue("Moni_C_Test"));
        // Long enough to keep both points of the 5-hour case, whose span is 18000000 ms; otherwise
        // the first would be dropped before the row is chosen.
        value->ActivateValuesHistory(20000000);
        value->InsertNewValueInHistoryNow(1000, 0, false, false);
        value->InsertNewValueInHistoryNow(1000 + c.span, 0, false, false);
        // Switching on picks the row from the points already there and replaces the duration set
        // above with the row's own.
        value->SetHistoryAutoUpdateInfos(true);
        EXPECT_EQ(value->GetAutoUpdateRowCount(), 7);
        EXPECT_EQ(value->GetCurrentAutoUpdateRow(), c.row);
        EXPECT_EQ(value->GetMinimumIntervalUpdate(), c.interval);
        EXPECT_EQ(value->GetHistoryDuration(), c.duration);
    }

    // Advancing: the span counts from the first point ever added, and the
    // row moves to the first whose maximum holds it.
    auto value = Make(new CountingValue("Moni_C_Test"));
    value->ActivateValuesHistory(60000);
    value->SetHistoryAutoUpdateInfos(true);
    EXPECT_EQ(value->GetCurrentAutoUpdateRow(), 0);
    // The last argument lets an insertion move the row on. From 1 to 60001 is exactly 60000 ms,
    // which row 0 still holds; one millisecond more needs row 1.
    value->InsertNewValueInHistoryNow(1, 0, false, true);
    value->InsertNewValueInHistoryNow(60001, 0, false, true);
    EXPECT_EQ(value->GetCurrentAutoUpdateRow(), 0);
    value->InsertNewValueInHistoryNow(60002, 0, false, true);
    EXPECT_EQ(value->GetCurrentAutoUpdateRow(), 1);
    EXPECT_EQ(value->GetMinimumIntervalUpdate(), 10000);
    value->InsertNewValueInHistoryNow(2000000, 0, false, true);   // past 30 minutes: row 3
    // The span of 1999999 ms lies between 1800000 and 3600000, so the row goes from 1 straight to
    // 3.
    EXPECT_EQ(value->GetCurrentAutoUpdateRow(), 3);
    EXPECT_EQ(value->GetHistoryDuration(), 3600000u);
    // Switching off also empties the table of rows.
    value->SetHistoryAutoUpdateInfos(false);
    EXPECT_EQ(value->GetAutoUpdateRowCount(), 0);
}

TEST(ValueNames, DirtyVariableNames)
{
    // A leading underscore is dropped, a single letter between the first two underscores becomes
    // X, and _U is appended. Without such a letter an X part is put in, as in Plain_X_Name_U; a
    // name with no underscore only gets the ending. The case of the prefix is kept.
    const std::pair<const char*, const char*> cases[] = {
        {"Moni_C_Machine", "Moni_X_Machine_U"},
        {"_Moni_C_HardDriveTable", "Moni_X_HardDriveTable_U"},
        {"_Moni_C_MemoryTable", "Moni_X_MemoryTable_U"},
        {"MONI_W_VolumeShadowCopy", "MONI_X_VolumeShadowCopy_U"},
        {"Moni_R_Thing", "Moni_X_Thing_U"},
        {"Moni_X_Already", "Moni_X_Already_U"},
        {"Plain_Name", "Plain_X_Name_U"},
        {"NoUnderscore", "NoUnderscore_U"},
    };
    for (const auto& [name, dirty] : cases)
        EXPECT_EQ(VValueController::ComputeDirtyVariableName(VString(name)).ToStdString(), dirty) << name;

    auto value = Make(new CountingValue("Moni_C_Machine"));
    // The dirty name stays empty until it is asked for; from then on a rename computes it anew.
    EXPECT_TRUE(value->GetDirtyVariableName().IsEmpty());
    value->SetNeedsIsDirty8ZVariable(true);
    EXPECT_EQ(value->GetDirtyVariableName().ToStdString(), "Moni_X_Machine_U");
    value->_SetName(VString());   // ignored
    EXPECT_EQ(value->GetName().ToStdString(), "Moni_C_Machine");
    value->_SetName(VString("Moni_C_System"));
    EXPECT_EQ(value->GetDirtyVariableName().ToStdString(), "Moni_X_System_U");
    EXPECT_EQ(value->GetVariableName().ToStdString(), "Moni_C_System");
    EXPECT_EQ(value->GetTimeVariableName().ToStdString(), "Moni_C_System_H");
    EXPECT_EQ(value->GetDateVariableName().ToStdString(), "Moni_C_System_D");
}

TEST(ValueBrother, LinkByIDWithinTheRow)
{
    auto row = Make(new TestRow("User"));
    auto a = Make(new CountingValue("A"));
    auto b = Make(new CountingValue("B"));
    // Both values must be in the same row, since the ID is looked up among the row's values.
    row->_AddValue(a.Get());
    row->_AddValue(b.Get());
    // Counted after the row has its values, so that later differences come from the link alone.
    const int32_t before = b->GetRefCount();
    a->SetMainBrotherForID(b->GetID());
    EXPECT_EQ(a->GetMainBrother(), b.Get());
    EXPECT_EQ(b->GetRefCount(), before + 1);
    // A reference to itself would keep the value's count from ever reaching zero.
    b->SetMainBrother(b.Get());   // its own main brother: no reference
    EXPECT_EQ(b->GetRefCount(), before + 1);
    // Releasing gives the reference back, clears pointer and ID together and leaves a mark that
    // the link changed.
    a->ReleaseRefToMainBrother();
    EXPECT_TRUE(a->GetMainBrotherChanged());
    EXPECT_EQ(a->GetMainBrother(), nullptr);
    EXPECT_EQ(a->GetMainBrotherID(), 0);
    EXPECT_EQ(b->GetRefCount(), before);

    // An ID that no value of the row has waits for a later resolution.
    a->SetMainBrotherForID(987654);
    EXPECT_EQ(a->GetMainBrother(), nullptr);
    EXPECT_EQ(a->GetMainBrotherID(), 987654);
    // Trying again without a match must keep the ID, or a value that joins the row later could not
    // be linked.
    a->CheckAndUpdateMainBrotherWithID();
    EXPECT_EQ(a->GetMainBrotherID(), 987654);
    b->SetMainBrother(nullptr);
}

// A controller with a history, written and read back.
VRefPtr<CountingValue> WithHistory(size_t inPoints, uint32_t inStep, uint32_t inStart = 1000)
{
    auto value = Make(new CountingValue("_Moni_C_MemoryTable", 1000));
    // With the longest possible duration no point is dropped for its age, so the tests get exactly
    // the points they ask for: 300 points with step 100 run from 1000 to 30900.
    value->ActivateValuesHistory(std::numeric_limits<uint32_t>::max());
    for (size_t i = 0; i < inPoints; ++i)
        value->InsertNewValueInHistoryNow(inStart + uint32_t(i) * inStep, double(i), false, false);
    return value;
}

TEST(ValueStream, RecordRoundTripsInBothByteOrders)
{
    for (bool bigEndian : {false, true}) {
        SCOPED_TRACE(bigEndian ? "big-endian" : "little-endian");
        auto value = WithHistory(5, 1000);
        value->InsertNewValueInHistoryNow(9000, 42, true, false);
        value->SetNeedsIsDirty8ZVariable(true);
        value->fValue = 1234;
        VPtrStream out;
        ASSERT_EQ(out.OpenWriting(), VE_OK);
        // The order is set before the first byte is written, and the reader below is set to the
        // same one.
        bigEndian ? out.SetBigEndian() : out.SetLittleEndian();
        ASSERT_EQ(value->WriteToStream(&out), VE_OK);

        // Starts with another name and no history, so what matches afterwards was read from the
        // record.
        auto back = Make(new CountingValue("other"));
        VConstPtrStream in(out.GetDataPtr(), out.GetDataSize());
        ASSERT_EQ(in.OpenReading(), VE_OK);
        bigEndian ? in.SetBigEndian() : in.SetLittleEndian();
        ASSERT_EQ(back->ReadFromStream(&in), VE_OK);
        // The reader must stop exactly at the end of the record, or anything stored after it would
        // be read from the wrong place.
        EXPECT_EQ(in.GetRemaining(), 0);
        EXPECT_EQ(back->GetName().ToStdString(), "_Moni_C_MemoryTable");
        EXPECT_EQ(back->GetID(), value->GetID());
        EXPECT_EQ(back->GetMinimumIntervalUpdate(), 1000);
        EXPECT_TRUE(back->NeedsIsDirty8ZVariable());
        EXPECT_EQ(back->GetDirtyVariableName().ToStdString(), "Moni_X_MemoryTable_U");
        EXPECT_TRUE(back->IsHistoryActive());
        EXPECT_EQ(back->GetHistoryDuration(), value->GetHistoryDuration());
        EXPECT_EQ(back->GetHistory(), value->GetHistory());
        EXPECT_EQ(back->GetMergedHistory(), value->GetMergedHistory());
        EXPECT_EQ(back->fValue, 1234);
    }
}

// The points block of a history written since inSince, after the one
// byte of the active flag and the int32 duration.
std::vector<uint8_t> PointsBlock(const VValueController& inValue, uint32_t inSince)
{
    VPtrStream out;
    EXPECT_EQ(out.OpenWriting(), VE_OK);
    // WordAt takes the low byte first, so the order is fixed here.
    out.SetLittleEndian();
    EXPECT_EQ(inValue.WriteHistoryToStream(&out, inSince), VE_OK);
    std::vector<uint8_t> bytes = BytesOf(out);
    return std::vector<uint8_t>(bytes.begin() + 5, bytes.end());
}

int16_t WordAt(const std::vector<uint8_t>& inBytes, size_t inAt)
{
    // The bytes 0x2C 0x01 give 0x012C, which is 300; the cast brings back the sign of a negative
    // count.
    return int16_t(inBytes[inAt] | (inBytes[inAt + 1] << 8));
}

TEST(ValueStream, PointsBlockCountsAndTimeForms)
{
    // Since a time after every point: count 0, total 300, nothing else.
    auto many = WithHistory(300, 100);
    std::vector<uint8_t> block = PointsBlock(*many, 1000000);
    // With no points to send, the base time and the compact flag are left out too.
    ASSERT_EQ(block.size(), 5u);   // count, total, merged flag
    EXPECT_EQ(WordAt(block, 0), 0);
    EXPECT_EQ(WordAt(block, 2), 300);
    // Since the time of the third-newest point: the two newer ones.
    block = PointsBlock(*many, 1000 + 297 * 100);
    // The time asked for is 30700 and only later points count: 30800 and 30900.
    EXPECT_EQ(WordAt(block, 0), 2);

    struct Case {
        const char* name;
        uint32_t step;
        uint8_t compact;
        size_t bytesPerPoint;
    };
    // An offset of 65535 is the largest that fits 16 bits. A point then takes 2 bytes of time and
    // 4 of value; with full times it takes 4 and 4.
    const Case cases[] = {
        {"65535 ms from the first point sent: 16-bit offsets", 65535, 1, 6},
        {"70000 ms: absolute 32-bit times", 70000, 0, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto value = WithHistory(2, c.step);
        block = PointsBlock(*value, 0);
        EXPECT_EQ(WordAt(block, 0), 2);
        // Count and total fill bytes 0 to 3 and the base time 4 to 7, so the compact flag is byte
        // 8.
        EXPECT_EQ(block[8], c.compact);
        // Nine bytes of header, the points and the merged flag: 9 + 12 + 1 = 22 for the compact
        // form, 9 + 16 + 1 = 26 for the other.
        EXPECT_EQ(block.size(), 9 + 2 * c.bytesPerPoint + 1);
    }
}

TEST(ValueStream, AReaderKeepsItsOlderPointsAndTakesTheNewOnes)
{
    // The reader has 10 points; the writer 12, of which 3 are sent.
    auto writer = WithHistory(12, 1000, 100000);
    auto reader = WithHistory(10, 1000, 100000);
    VPtrStream out;
    ASSERT_EQ(out.OpenWriting(), VE_OK);
    // Only points later than 108000 are sent, those at 109000, 110000 and 111000, along with the
    // total of 12.
    ASSERT_EQ(writer->WriteHistoryToStream(&out, 100000 + 8 * 1000), VE_OK);
    VConstPtrStream in(out.GetDataPtr(), out.GetDataSize());
    ASSERT_EQ(in.OpenReading(), VE_OK);
    // A copy, because the read changes the reader's own queue.
    const VHistoryQueue old = reader->GetHistory();
    ASSERT_EQ(reader->ReadHistoryFromStream(&in), VE_OK);
    ASSERT_EQ(reader->GetHistory().size(), 12u);
    // The reader keeps total minus count, 12 - 3 = 9, of its newest points. It had ten, so the
    // oldest goes and the rest move down by one.
    for (size_t i = 0; i < 9; ++i)
        EXPECT_EQ(reader->GetHistory()[i], old[i + 1]) << i;
    for (size_t i = 9; i < 12; ++i)
        EXPECT_EQ(reader->GetHistory()[i], writer->GetHistory()[i]) << i;
}

// A points block of the given count and total after an active history
// header, with enough point bytes for inPointBytes.
std::vector<uint8_t> HandMadeHistory(int16_t inCount, int16_t inTotal, size_t inPointBytes)
{
    std::vector<uint8_t> bytes = {1, 0x60, 0xEA, 0, 0};   // active, 60000 ms
    bytes.push_back(uint8_t(inCount));
    // The cast to unsigned comes before the shift: -4 is 0xFFFC and is stored as 0xFC 0xFF.
    bytes.push_back(uint8_t(uint16_t(inCount) >> 8));
    bytes.push_back(uint8_t(inTotal));
    bytes.push_back(uint8_t(uint16_t(inTotal) >> 8));
    for (uint8_t b : {0x10, 0, 0, 0, 1})   // base time 16, compact
        bytes.push_back(b);
    bytes.resize(bytes.size() + inPointBytes, 0);
    bytes.push_back(0);   // no merged history
    return bytes;
}

TEST(ValueStream, LyingOrShortBlocksAreRefused)
{
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        bool accepted;
    };
    // Each refused block is wrong in one way only. Five points have their full 30 bytes but exceed
    // the total of 3; 3000 points fit their total but would need 18000 bytes where 12 follow.
    const Case cases[] = {
        {"a well-formed block", HandMadeHistory(2, 3, 12), true},
        {"a count above the total", HandMadeHistory(5, 3, 30), false},
        {"a count beyond the bytes left", HandMadeHistory(3000, 30000, 12), false},
        {"a negative count reads nothing more", HandMadeHistory(-4, 3, 0), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto value = WithHistory(4, 1000);
        const VHistoryQueue before = value->GetHistory();
        VConstPtrStream in(c.bytes.data(), c.bytes.size());
        ASSERT_EQ(in.OpenReading(), VE_OK);
        // The blocks made by hand store the low byte first.
        in.SetLittleEndian();
        const VError err = value->ReadHistoryFromStream(&in);
        EXPECT_EQ(err == VE_OK, c.accepted);
        // A refused block must leave the old history whole, not half replaced.
        if (!c.accepted)
            EXPECT_EQ(value->GetHistory(), before);
    }
}

TEST(ValueStream, EveryTruncationStopsWithAnError)
{
    auto value = WithHistory(7, 800);
    // The merged point gives the record a merged block as well, so cuts fall inside that part too.
    value->InsertNewValueInHistoryNow(7000, 1, true, false);
    VPtrStream out;
    ASSERT_EQ(out.OpenWriting(), VE_OK);
    ASSERT_EQ(value->WriteToStream(&out), VE_OK);
    const std::vector<uint8_t> bytes = BytesOf(out);
    // Each proper prefix is tried, from no bytes at all to one byte short; the full length is left
    // out because it is valid.
    for (size_t cut = 0; cut < bytes.size(); ++cut) {
        // A new value for each cut, so nothing read in an earlier round can help a later one.
        auto back = Make(new CountingValue("x"));
        VConstPtrStream in(bytes.data(), cut);
        ASSERT_EQ(in.OpenReading(), VE_OK);
        EXPECT_NE(back->ReadFromStream(&in), VE_OK) << "cut at " << cut;
    }
    // A null stream is answered with an error in both directions.
    EXPECT_NE(value->ReadFromStream(nullptr), VE_OK);
    EXPECT_NE(value->WriteToStream(nullptr), VE_OK);
}

TEST(ValueStream, LocalTimeAndTheFactory)
{
    VRefPtr<VValueController> local = AdoptRef(VValueController::Factory(0));
    ASSERT_NE(local.Get(), nullptr);
    EXPECT_EQ(local->GetControllerType(), 0);
    EXPECT_EQ(local->GetValueType(), kValueType_String);
    EXPECT_EQ(local->GetMinimumIntervalUpdate(), 499);
    EXPECT_TRUE(local->UpdateIfNeeded(1, 1));
    VTime sampled;
    local->GetTime(sampled);
    VPtrStream out;
    ASSERT_EQ(out.OpenWriting(), VE_OK);
    ASSERT_EQ(local->WriteToStream(&out), VE_OK);
    // This one is never updated itself, so its time can only come from the record.
    VRefPtr<VValueController> back = AdoptRef(VValueController::Factory(0));
    VConstPtrStream in(out.GetDataPtr(), out.GetDataSize());
    ASSERT_EQ(in.OpenReading(), VE_OK);
    ASSERT_EQ(back->ReadFromStream(&in), VE_OK);
    VTime read;
    back->GetTime(read);
    EXPECT_EQ(read, sampled);
    VString text;
    back->GetFormattedString(text);
    EXPECT_EQ(text.GetLength(), 8);   // HH:MM:SS

    // An unknown type gives null and no default controller, so callers have to check the result.
    for (int32_t unknown : {-1, 99, 1000})
        EXPECT_EQ(VValueController::Factory(unknown), nullptr) << unknown;
}

}   // namespace
}   // namespace ovak
