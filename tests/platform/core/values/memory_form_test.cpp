// Memory forms, byte swapping, stream forms and the kind registry of the
// value classes: every kind round-trips, refuses input cut short by inMax,
// and swaps to the other byte order and back.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "platform/core/VBlob.h"
#include "platform/core/VError.h"
#include "platform/core/VPictureValue.h"
#include "platform/core/VStream.h"
#include "platform/core/VString.h"
#include "platform/core/VTime.h"
#include "platform/core/VUUID.h"
#include "platform/core/VValues.h"

using namespace ovak;

namespace {

struct Sample {
    const char* name;
    std::function<VValueSingle*()> make;
    VSize dataBytes;   // what the memory form takes
};

VValueSingle* MakeTime()
{
    auto* t = new VTime();
    t->FromUTCTime(2026, 12, 16, 9, 15, 0, 123);
    return t;
}

VValueSingle* MakePicture()
{
    auto* p = new VPicture();
    EXPECT_EQ(p->FromPtr("\x89PNG....", 8, VString("image/png")), VE_OK);
    return p;
}

const Sample kSamples[] = {
    {"bool", [] { return new VBoolean(true); }, 1},
    {"byte", [] { return new VByte(0xA5); }, 1},
    {"word", [] { return new VWord(-12345); }, 2},
    {"long", [] { return new VLong(0x01020304); }, 4},
    {"long8", [] { return new VLong8(-0x0102030405060708LL); }, 8},
    {"real", [] { return new VReal(-1234.5678); }, 8},
    {"float", [] { return new VFloat(3.25f); }, 4},
    {"time", MakeTime, 8},
    {"duration", [] { return new VDuration(86400001); }, 8},
    {"uuid", [] { return new VUUID(true); }, 16},
    {"blob", [] { return new VBlobWithPtr("hello", 5); }, 4 + 5},
    {"empty blob", [] { return new VBlobWithPtr(); }, 4},
    {"picture", MakePicture, 4 + 9 + 4 + 8},
};

// Keeps error pushes of refusals from leaking between tests.
struct ErrorScope {
    ErrorScope() { VErrorContext::Current().Clear(); }
    ~ErrorScope() { VErrorContext::Current().Clear(); }
};

}  // namespace

TEST(ValueMemoryForm, EveryKindRoundTripsWithItsSize)
{
    for (const auto& s : kSamples) {
        SCOPED_TRACE(s.name);
        std::unique_ptr<VValueSingle> v(s.make());
        const VValueInfo* info = v->GetValueInfo();
        ASSERT_EQ(VValueInfo::Get(v->GetValueKind()), info);
        ASSERT_EQ(v->GetSpace(), s.dataBytes);

        std::vector<uint8_t> buf(s.dataBytes + 3, 0xEE);
        void* end = v->WriteToPtr(buf.data(), false, s.dataBytes);
        ASSERT_EQ(end, buf.data() + s.dataBytes);
        EXPECT_EQ(buf[s.dataBytes], 0xEE) << "wrote past its size";
        EXPECT_EQ(info->GetSizeOfValueDataPtr(buf.data(), s.dataBytes), s.dataBytes);

        std::unique_ptr<VValueSingle> back(info->Generate());
        ASSERT_EQ(back->LoadFromPtr(buf.data(), false, s.dataBytes), buf.data() + s.dataBytes);
        EXPECT_TRUE(back->EqualToSameKind(*v));
    }
}

TEST(ValueMemoryForm, TruncatedInputIsRefusedAndLeavesTheValue)
{
    ErrorScope errors;
    for (const auto& s : kSamples) {
        SCOPED_TRACE(s.name);
        std::unique_ptr<VValueSingle> v(s.make());
        std::vector<uint8_t> buf(s.dataBytes);
        ASSERT_NE(v->WriteToPtr(buf.data(), false, s.dataBytes), nullptr);

        // Cut at every length short of the whole form.
        for (VSize cut = 1; cut < s.dataBytes; ++cut) {
            std::unique_ptr<VValueSingle> target(s.make());
            target->Clear();
            std::unique_ptr<VValueSingle> before(target->Clone());
            EXPECT_EQ(target->LoadFromPtr(buf.data(), false, cut), nullptr) << "cut " << cut;
            EXPECT_TRUE(target->EqualToSameKind(*before)) << "cut " << cut;
            EXPECT_GT(v->GetValueInfo()->GetSizeOfValueDataPtr(buf.data(), cut), cut) << "cut " << cut;
        }
        // Writing into too small a room is refused too.
        if (s.dataBytes > 1) {
            EXPECT_EQ(v->WriteToPtr(buf.data(), false, s.dataBytes - 1), nullptr);
        }
    }
    EXPECT_FALSE(VErrorContext::Current().IsEmpty());
}

TEST(ValueMemoryForm, HostileSizesAreRefused)
{
    ErrorScope errors;
    // A BLOB whose size field claims far more than the 10 bytes available.
    uint8_t blobForm[10] = {};
    uint32_t claimed = 0xFFFFFFF0u;
    std::memcpy(blobForm, &claimed, 4);
    VBlobWithPtr blob("keep", 4);
    EXPECT_EQ(blob.LoadFromPtr(blobForm, false, sizeof blobForm), nullptr);
    EXPECT_EQ(blob.GetSize(), 4u);
    EXPECT_EQ(VValueInfo::Get(VK_BLOB)->GetSizeOfValueDataPtr(blobForm, sizeof blobForm), 4 + VSize(claimed));

    // A picture whose kind-text length runs past the end.
    uint8_t pictForm[12] = {};
    std::memcpy(pictForm, &claimed, 4);
    VPicture pict;
    EXPECT_EQ(pict.LoadFromPtr(pictForm, false, sizeof pictForm), nullptr);
    EXPECT_TRUE(pict.IsPictEmpty());
    EXPECT_GT(VValueInfo::Get(VK_IMAGE)->GetSizeOfValueDataPtr(pictForm, sizeof pictForm), sizeof pictForm);
    // Swapping such a form touches nothing beyond inMax (checked by the sanitizers).
    VValueInfo::Get(VK_IMAGE)->ByteSwapPtr(pictForm, sizeof pictForm, true);
}

TEST(ValueMemoryForm, ByteSwapReversesNumbersAndKeepsUUIDBytes)
{
    VLong l(0x01020304);
    uint8_t buf[16];
    ASSERT_NE(l.WriteToPtr(buf), nullptr);
    VLong::sInfo.ByteSwapPtr(buf, 4, true);
    VLong swapped;
    ASSERT_NE(swapped.LoadFromPtr(buf, false, 4), nullptr);
    EXPECT_EQ(swapped.Get(), 0x04030201);
    VLong::sInfo.ByteSwapPtr(buf, 4, false);
    ASSERT_NE(swapped.LoadFromPtr(buf, false, 4), nullptr);
    EXPECT_EQ(swapped.Get(), 0x01020304);
    // A swap with too little room does nothing.
    VLong::sInfo.ByteSwapPtr(buf, 3, true);
    ASSERT_NE(swapped.LoadFromPtr(buf, false, 4), nullptr);
    EXPECT_EQ(swapped.Get(), 0x01020304);

    VReal r(1.0);
    ASSERT_NE(r.WriteToPtr(buf), nullptr);
    VValueInfo::Get(VK_REAL)->ByteSwapPtr(buf, 8, true);
    EXPECT_EQ(buf[0], 0x3F);   // the sign and exponent byte comes first
    EXPECT_EQ(buf[1], 0xF0);

    VUUID u(true);
    ASSERT_NE(u.WriteToPtr(buf), nullptr);
    VValueInfo::Get(VK_UUID)->ByteSwapPtr(buf, 16, true);
    EXPECT_EQ(std::memcmp(buf, u.GetBuffer(), 16), 0);
}

TEST(ValueMemoryForm, ByteSwapOfVariableFormsFindsTheirFields)
{
    // BLOB: only the size field turns; the bytes stay.
    VBlobWithPtr blob("\x01\x02\x03", 3);
    uint8_t buf[64];
    ASSERT_NE(blob.WriteToPtr(buf), nullptr);
    const VValueInfo* blobInfo = VValueInfo::Get(VK_BLOB);
    blobInfo->ByteSwapPtr(buf, 7, true);
    EXPECT_EQ(buf[3], 3);
    EXPECT_EQ(buf[4], 1);
    blobInfo->ByteSwapPtr(buf, 7, false);
    EXPECT_EQ(blobInfo->GetSizeOfValueDataPtr(buf, 7), 7u);

    // Picture: the second size field is found from the first in either direction.
    std::unique_ptr<VValueSingle> pict(MakePicture());
    VSize size = pict->GetSpace();
    ASSERT_NE(pict->WriteToPtr(buf, false, sizeof buf), nullptr);
    std::vector<uint8_t> original(buf, buf + size);
    const VValueInfo* pictInfo = VValueInfo::Get(VK_IMAGE);
    pictInfo->ByteSwapPtr(buf, size, true);
    EXPECT_NE(std::memcmp(buf, original.data(), size), 0);
    EXPECT_EQ(buf[size - 8 - 1], 8);   // the data size, now most significant byte last
    pictInfo->ByteSwapPtr(buf, size, false);
    EXPECT_EQ(std::memcmp(buf, original.data(), size), 0);
}

TEST(ValueStreamForm, RoundTripInBothByteOrders)
{
    for (bool swap : {false, true}) {
        for (const auto& s : kSamples) {
            SCOPED_TRACE(std::string(s.name) + (swap ? " swapped" : " native"));
            std::unique_ptr<VValueSingle> v(s.make());
            VPtrStream out;
            ASSERT_EQ(out.OpenWriting(), VE_OK);
            out.SetNeedSwap(swap);
            ASSERT_EQ(v->WriteToStream(&out), VE_OK);
            ASSERT_EQ(out.CloseWriting(), VE_OK);

            VConstPtrStream in(out.GetDataPtr(), out.GetDataSize());
            ASSERT_EQ(in.OpenReading(), VE_OK);
            in.SetNeedSwap(swap);
            std::unique_ptr<VValueSingle> back(v->GetValueInfo()->Generate());
            ASSERT_EQ(back->ReadFromStream(&in), VE_OK);
            EXPECT_TRUE(back->EqualToSameKind(*v));
            EXPECT_EQ(in.GetRemaining(), 0);
        }
    }
    // A number written big-endian starts with its most significant byte.
    VPtrStream out;
    ASSERT_EQ(out.OpenWriting(), VE_OK);
    out.SetBigEndian();
    ASSERT_EQ(VLong(0x01020304).WriteToStream(&out), VE_OK);
    ASSERT_EQ(out.GetDataSize(), 4u);
    EXPECT_EQ(static_cast<const uint8_t*>(out.GetDataPtr())[0], 0x01);
}

TEST(ValueStreamForm, ShortOrLyingStreamsAreRefused)
{
    ErrorScope errors;
    const uint8_t three[3] = {1, 2, 3};
    VConstPtrStream shortStream(three, sizeof three);
    ASSERT_EQ(shortStream.OpenReading(), VE_OK);
    VLong l(7);
    EXPECT_NE(l.ReadFromStream(&shortStream), VE_OK);
    EXPECT_EQ(l.Get(), 7);

    // A BLOB claiming 4 GiB in a stream of 8 bytes: refused before allocating.
    uint8_t lying[8] = {0xFF, 0xFF, 0xFF, 0xFF, 'a', 'b', 'c', 'd'};
    VConstPtrStream in(lying, sizeof lying);
    ASSERT_EQ(in.OpenReading(), VE_OK);
    VBlobWithPtr blob;
    EXPECT_EQ(blob.ReadFromStream(&in), VE_STREAM_BAD_DATA);
    EXPECT_EQ(blob.GetSize(), 0u);
}

TEST(ValueRegistry, KnowsEveryCoreKindAndTakesRegistrations)
{
    const ValueKind kinds[] = {VK_EMPTY, VK_BOOLEAN, VK_BYTE,   VK_WORD, VK_LONG,  VK_LONG8, VK_REAL,
                               VK_FLOAT, VK_TIME,    VK_DURATION, VK_STRING, VK_BLOB, VK_IMAGE, VK_UUID};
    for (ValueKind k : kinds) {
        SCOPED_TRACE(int(k));
        const VValueInfo* info = VValueInfo::Get(k);
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->GetKind(), k);
        std::unique_ptr<VValueSingle> v(info->Generate());
        EXPECT_EQ(v->GetValueKind(), k);
    }
    EXPECT_EQ(VValueInfo::Get(ValueKind(14)), nullptr);
    EXPECT_EQ(VValueInfo::Get(ValueKind(999)), nullptr);

    // A kind another library brings, registered at start-up.
    class FakeInfo final : public VValueInfo {
    public:
        FakeInfo() : VValueInfo(ValueKind(60)) {}
        VValueSingle* Generate() const override { return new VLong(); }
        VSize GetSizeOfValueDataPtr(const void*, VSize) const override { return 4; }
        void ByteSwapPtr(void*, VSize, bool) const override {}
    };
    static const FakeInfo sFake;
    VValueInfo_Register(&sFake);
    EXPECT_EQ(VValueInfo::Get(ValueKind(60)), &sFake);
}

// PutValue writes the fixed form both ends of a monitor stream share: no
// kind in front, a text as its 32-bit unit count and UTF-16 units, a time
// or a duration as a signed 64-bit count of milliseconds, all in the
// stream's byte order; the value's own reader takes it back.
TEST(ValueStreamForm, PutValueWritesTheFixedFormWithoutTheKind)
{
    VTime time;
    time.FromStamp(0x0102030405060708LL);
    const VString text("ab");
    const VDuration duration(-2);
    struct Case {
        const char* name;
        const VValueSingle* value;
        bool bigEndian;
        std::vector<uint8_t> bytes;
    };
    const Case cases[] = {
        {"text, little-endian", &text, false, {2, 0, 0, 0, 'a', 0, 'b', 0}},
        {"text, big-endian", &text, true, {0, 0, 0, 2, 0, 'a', 0, 'b'}},
        {"time, little-endian", &time, false, {8, 7, 6, 5, 4, 3, 2, 1}},
        {"time, big-endian", &time, true, {1, 2, 3, 4, 5, 6, 7, 8}},
        {"duration, little-endian", &duration, false, {0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
        {"duration, big-endian", &duration, true, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VPtrStream out;
        ASSERT_EQ(out.OpenWriting(), VE_OK);
        c.bigEndian ? out.SetBigEndian() : out.SetLittleEndian();
        ASSERT_EQ(out.PutValue(*c.value), VE_OK);
        const auto* data = static_cast<const uint8_t*>(out.GetDataPtr());
        EXPECT_EQ(std::vector<uint8_t>(data, data + out.GetDataSize()), c.bytes);

        VConstPtrStream in(out.GetDataPtr(), out.GetDataSize());
        ASSERT_EQ(in.OpenReading(), VE_OK);
        c.bigEndian ? in.SetBigEndian() : in.SetLittleEndian();
        std::unique_ptr<VValueSingle> back(c.value->GetValueInfo()->Generate());
        ASSERT_EQ(back->ReadFromStream(&in), VE_OK);
        EXPECT_TRUE(back->EqualToSameKind(*c.value));
        EXPECT_EQ(in.GetRemaining(), 0);
    }

    // A stream already in error writes nothing more.
    VPtrStream failed;
    ASSERT_EQ(failed.OpenWriting(), VE_OK);
    failed.SetError(VE_STREAM_CANNOT_WRITE);
    EXPECT_EQ(failed.PutValue(text), VE_STREAM_CANNOT_WRITE);
    EXPECT_EQ(failed.GetDataSize(), 0u);
}
