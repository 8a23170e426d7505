// Legacy print records: the page format they give, the byte-order
// conversion of records written on a machine of the other byte order, and
// the print-settings BLOB reader with its bounds checks.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <vector>

#include "app/detail/V8ZPrintSettingsLegacy.h"
#include "forms/printing/V8ZPrintManager_OVAK.h"
#include "forms/model/VLegacyPrintRecord.h"
#include "platform/graphics/VPaper.h"
#include "platform/graphics/VPrintSettingsStream.h"
#include "platform/mac/MacHandles.h"
#include "resources/CPseudoResManager.h"

using namespace ovak;

namespace {

// The version goes in first and the words follow in list order, so a later entry for the same
// offset replaces an earlier one. Offsets are in bytes: kPaperRect + 4 is the third word of the
// rectangle.
TPrint8Z Record(int16_t inVersion, std::initializer_list<std::pair<size_t, int16_t>> inWords)
{
    TPrint8Z r;
    r.SetWord(TPrint8Z::kVersion, inVersion);
    for (const auto& [at, value] : inWords)
        r.SetWord(at, value);
    return r;
}

// T is named at the call, so it fixes the width written whatever the literal's type:
// Put<double>(r, at, 75) stores eight bytes. The vector must already reach inAt + sizeof(T),
// because nothing here grows it.
template <class T>
void Put(std::vector<uint8_t>& ioBytes, size_t inAt, T inValue)
{
    // A copy rather than a cast pointer, because fields need not be aligned; the header has an
    // eight-byte field at 30.
    std::memcpy(ioBytes.data() + inAt, &inValue, sizeof inValue);
}

// The counterpart of Put. It reads in this machine's byte order, so a record of the other order
// must be converted before its values mean anything here.
template <class T>
T Get(const std::vector<uint8_t>& inBytes, size_t inAt)
{
    T v{};
    std::memcpy(&v, inBytes.data() + inAt, sizeof v);
    return v;
}

// An extended-information record in this machine's byte order: header
// values, the legacy record at 66 and optional platform data.
std::vector<uint8_t> ExtendedRecord(uint16_t inKind, const TPrint8Z& inLegacy, const std::vector<uint8_t>& inData = {})
{
    // The vector starts zeroed, so header bytes not set below are 0.
    std::vector<uint8_t> r(myres::kLegacyOffset + TPrint8Z::kSize + inData.size());
    Put<uint32_t>(r, myres::kRecordOffset, myres::kLegacyOffset);
    Put<uint16_t>(r, myres::kVersion, 1);
    // With a format length of 0, the data end exactly where the record ends. A settings length one
    // larger already points outside it.
    Put<uint32_t>(r, myres::kSettingsLength, uint32_t(inData.size()));
    Put<uint32_t>(r, myres::kFormatLength, 0);
    Put<uint16_t>(r, myres::kContentKind, inKind);
    // Copies, last page and scale differ from those in the legacy records of the blob test, which
    // shows which of the two places a reader took its values from.
    Put<int32_t>(r, myres::kCopies, 3);
    Put<int32_t>(r, myres::kFirstPage, 2);
    Put<int32_t>(r, myres::kLastPage, 5);
    Put<int16_t>(r, myres::kOrientation, 2);
    Put<double>(r, myres::kScale, 75);
    Put<double>(r, myres::kHorizontalRes, 300);
    Put<double>(r, myres::kVerticalRes, 300);
    // The four words become 10, 20, 30 and 40, all different, so a swap that mixes them up changes
    // the record.
    for (int i = 0; i < 4; ++i)
        Put<int16_t>(r, myres::kPageRect + 2 * size_t(i), int16_t(10 * (i + 1)));
    std::memcpy(r.data() + myres::kLegacyOffset, inLegacy.fBytes, TPrint8Z::kSize);
    // data() of an empty vector may be null, and memcpy must not get a null pointer even for zero
    // bytes.
    if (!inData.empty())
        std::memcpy(r.data() + myres::kLegacyOffset + TPrint8Z::kSize, inData.data(), inData.size());
    return r;
}

// inOtherOrder concerns the magic and the version alone. The record is appended as given, so a
// complete blob of the other order needs OtherOrder(record) together with true.
std::vector<uint8_t> Blob(const std::vector<uint8_t>& inRecord, bool inOtherOrder)
{
    std::vector<uint8_t> b(kPrintSettingsBlobHeader);
    Put<uint32_t>(b, 0, inOtherOrder ? __builtin_bswap32(kPrintSettingsBlobMagic) : kPrintSettingsBlobMagic);
    Put<uint32_t>(b, 4, inOtherOrder ? __builtin_bswap32(kPrintSettingsBlobVersion) : kPrintSettingsBlobVersion);
    b.insert(b.end(), inRecord.begin(), inRecord.end());
    return b;
}

// The same record as a machine of the other byte order writes it, every
// field reversed by hand from the layout.
std::vector<uint8_t> OtherOrder(std::vector<uint8_t> inRecord)
{
    // The record was taken by value, so reversing it in place leaves the caller's copy alone.
    auto rev = [&inRecord](size_t inAt, size_t inWidth) {
        std::reverse(inRecord.begin() + std::ptrdiff_t(inAt), inRecord.begin() + std::ptrdiff_t(inAt + inWidth));
    };
    // These four-byte fields, with the two-byte and eight-byte ones below, cover bytes 0 to 63
    // without gap or overlap. Bytes 64 and 65 of the header keep their order.
    for (size_t at : {0, 6, 10, 16, 20, 24})
        rev(at, 4);
    for (size_t at : {4, 14, 28, 38, 56, 58, 60, 62})
        rev(at, 2);
    for (size_t at : {30, 40, 48})
        rev(at, 8);
    const size_t l = myres::kLegacyOffset;
    // Offsets from here on count from the start of the legacy record. Bytes 30, 31, 56 to 61, 68,
    // 69, 80 and 81 are in none of the lists and stay as they are.
    for (size_t at = 0; at <= 28; at += 2)
        rev(l + at, 2);
    for (size_t at = 32; at <= 54; at += 2)
        rev(l + at, 2);
    for (size_t at : {62, 64, 66, 78})
        rev(l + at, 2);
    // These two are four bytes wide. Reversing them as pairs of words would leave the halves in
    // the wrong order.
    rev(l + 70, 4);
    rev(l + 74, 4);
    for (size_t at = 82; at <= 118; at += 2)
        rev(l + at, 2);
    return inRecord;
}

// Serves both as platform data for a record and as a way to compare two settings at once by the
// bytes the writer gives.
std::vector<uint8_t> Stored(const VPrintSettings& inSettings) { return VPrintSettingsWriter::Write(inSettings); }

class LegacyPrintRecord : public ::testing::Test {
protected:
    // Runs once before the first test of the suite, not before each one, so a test that needs
    // fresh shared state has to set it itself.
    static void SetUpTestSuite() { InstallLegacyPrintSettings(); }
};

}   // namespace

TEST_F(LegacyPrintRecord, PageFormat)
{
    // Version 3 sizes are scaled by 0.6: 1320 gives 792 points and 1020 gives 612, and the style
    // decides the orientation (871 gives 1, 869 gives 2). Version 2000 sizes are taken as they
    // are, height at kPaperRect + 4 and width at + 6. Those records set no style, and the wide
    // page gives 2, the tall one 1.
    const struct {
        TPrint8Z fRecord;
        int32_t fWidth, fHeight, fOrientation;
    } kCases[] = {
        {Record(3, {{TPrint8Z::kPaperHeight, 1320}, {TPrint8Z::kPaperWidth, 1020}, {TPrint8Z::kStyle, 871}}), 612, 792,
         1},
        {Record(3, {{TPrint8Z::kPaperHeight, 1020}, {TPrint8Z::kPaperWidth, 1320}, {TPrint8Z::kStyle, 869}}), 792, 612,
         2},
        {Record(2000, {{TPrint8Z::kPaperRect + 4, 595}, {TPrint8Z::kPaperRect + 6, 842}}), 842, 595, 2},
        {Record(2000, {{TPrint8Z::kPaperRect + 4, 842}, {TPrint8Z::kPaperRect + 6, 595}, {TPrint8Z::kScale, 90}}), 595,
         842, 1},
    };
    for (const auto& c : kCases) {
        // The results start at 0 in each round, so a value the function fails to set can't be left
        // over from the case before.
        int32_t w = 0, h = 0, o = 0, s = 0;
        PageFormatFromTPrint(nullptr, c.fRecord, w, h, o, s);
        EXPECT_EQ(w, c.fWidth);
        EXPECT_EQ(h, c.fHeight);
        EXPECT_EQ(o, c.fOrientation);
    }
    // The last case is the one that sets a scale, so the scale is checked apart from the loop.
    int32_t w = 0, h = 0, o = 0, s = 0;
    PageFormatFromTPrint(nullptr, kCases[3].fRecord, w, h, o, s);
    EXPECT_EQ(s, 90);
}

TEST_F(LegacyPrintRecord, ByteOrder)
{
    const TPrint8Z legacy = Record(2000, {{TPrint8Z::kPaperRect + 4, 842},
                                          {TPrint8Z::kPaperRect + 6, 595},
                                          {TPrint8Z::kScale, 80},
                                          {TPrint8Z::kFirstPage, 1},
                                          {TPrint8Z::kCopies, 2}});
    std::vector<uint8_t> native = ExtendedRecord(0, legacy);
    // Twice gives the header back; once changes it.
    std::vector<uint8_t> twice = native;
    // The first swap must change the bytes and the second must restore them. Without the check in
    // between, a function that did nothing would pass.
    ASSERT_TRUE(SwapMyResPrintRecord(twice.data(), twice.size()));
    EXPECT_NE(twice, native);
    ASSERT_TRUE(SwapMyResPrintRecord(twice.data(), twice.size()));
    EXPECT_EQ(twice, native);
    // The last header word reversed in OtherOrder takes bytes 62 and 63, so a size of 63 cuts it
    // in half and the call must refuse.
    EXPECT_FALSE(SwapMyResPrintRecord(twice.data(), 63));
    // A record of the other byte order comes back field by field, the
    // legacy record included.
    std::vector<uint8_t> other = OtherOrder(native);
    // Makes sure the input really differs, since otherwise the comparison after the swap would
    // hold without any work done.
    ASSERT_NE(other, native);
    ASSERT_TRUE(ByteSwapPrintRecordWithExtendedInfo(other.data(), other.size()));
    // OtherOrder lists the fields by hand, so the conversion is checked against a second
    // description of the layout and not against itself.
    EXPECT_EQ(other, native);
    // One value from the header and one from the legacy record, to show that both parts were
    // converted.
    EXPECT_EQ(Get<double>(other, myres::kScale), 75);
    EXPECT_EQ(Get<int16_t>(other, myres::kLegacyOffset + TPrint8Z::kPaperRect + 6), 595);
}

TEST_F(LegacyPrintRecord, BlobsInEitherByteOrderReadTheSame)
{
    // The manager is shared by all tests in the process. Default settings replace whatever an
    // earlier test may have left in it.
    V8ZPrintManager_OVAK::Get().SetPrintSettings(VPrintSettings());
    // 595 high and 842 wide is A4 lying on its side, hence the landscape orientation and the paper
    // name expected below.
    const TPrint8Z legacy = Record(2000, {{TPrint8Z::kPaperRect + 4, 595},
                                          {TPrint8Z::kPaperRect + 6, 842},
                                          {TPrint8Z::kScale, 90},
                                          {TPrint8Z::kFirstPage, 2},
                                          {TPrint8Z::kLastPage, TPrint8Z::kToTheEnd},
                                          {TPrint8Z::kCopies, 4}});
    const std::vector<uint8_t> record = ExtendedRecord(0, legacy);
    std::vector<uint8_t> nativeBlob = Blob(record, false), otherBlob = Blob(OtherOrder(record), true);
    std::unique_ptr<VPrintSettingsReader> a, b;
    ASSERT_EQ(CreatePrintSettingsReader(nativeBlob.data(), nativeBlob.size(), a), VE_OK);
    ASSERT_EQ(CreatePrintSettingsReader(otherBlob.data(), otherBlob.size(), b), VE_OK);
    VPrintSettings sa, sb;
    ASSERT_TRUE(a->Apply(sa));
    ASSERT_TRUE(b->Apply(sb));
    // Comparing the stored bytes covers more than the single values checked next, which look at
    // the native reader's result alone.
    EXPECT_EQ(Stored(sa), Stored(sb));
    EXPECT_EQ(sa.GetPageOrientation(), EPrintOrientation::kLandscape);
    // For kind 0 the legacy record decides: 90 and 4 come from it, while the header says 75 and 3.
    EXPECT_EQ(sa.GetPageScale(), 90);
    EXPECT_EQ(sa.GetCopies(), 4);
    ASSERT_NE(sa.GetPaper(), nullptr);
    EXPECT_EQ(sa.GetPaper()->GetName().ToStdString(), "A4");
    int32_t first = 0, last = 0;
    sa.GetPageRange(first, last);
    EXPECT_EQ(first, 2);
    // kToTheEnd in the record becomes the open end of the settings. The header's last page, 5, is
    // not used.
    EXPECT_EQ(last, VPrintSettings::kLastPage);
    EXPECT_FALSE(a->HasPlatformData());

    // Kind 1: the platform data (stored settings) after the legacy record.
    VPrintSettings letter;
    letter.SetPaper(VPaper::RetainPaperByName(VString("US Letter")).Get());
    letter.SetCopies(7);
    std::vector<uint8_t> withData = Blob(ExtendedRecord(1, legacy, Stored(letter)), false);
    std::unique_ptr<VPrintSettingsReader> c;
    ASSERT_EQ(CreatePrintSettingsReader(withData.data(), withData.size(), c), VE_OK);
    VPrintSettings sc;
    ASSERT_TRUE(c->Apply(sc));
    EXPECT_TRUE(c->HasPlatformData());
    // For kind 1 the platform data decide: 7 copies, not the 4 of the legacy record or the 3 of
    // the header.
    EXPECT_EQ(sc.GetCopies(), 7);
}

TEST_F(LegacyPrintRecord, BadBlobsFailWithTheGenericErrorAndStayUntouched)
{
    const TPrint8Z legacy = Record(2000, {{TPrint8Z::kPaperRect + 4, 595}, {TPrint8Z::kPaperRect + 6, 842}});
    // Four bytes of data follow the legacy record, so the settings length of 5 used below is the
    // smallest one that is too long.
    const std::vector<uint8_t> good = ExtendedRecord(1, legacy, {1, 2, 3, 4});
    // Each call changes a fresh copy of the good record, so a case differs from it in what its
    // lambda changes and nothing else.
    auto with = [&good](auto inChange) {
        std::vector<uint8_t> r = good;
        inChange(r);
        return r;
    };
    std::vector<uint8_t> badMagic = Blob(good, false);
    // Flipping all bits of one byte is certain to give a different magic.
    badMagic[0] ^= 0xFF;
    const struct {
        const char* fName;
        std::vector<uint8_t> fBlob;
    } kCases[] = {
        {"empty", {}},
        {"header only", std::vector<uint8_t>(Blob({}, false))},
        {"unknown magic", badMagic},
        {"offset past the end", Blob(with([](auto& r) { Put<uint32_t>(r, myres::kRecordOffset, 4000); }), false)},
        {"offset inside the header", Blob(with([](auto& r) { Put<uint32_t>(r, myres::kRecordOffset, 8); }), false)},
        {"data past the end", Blob(with([](auto& r) { Put<uint32_t>(r, myres::kSettingsLength, 5); }), false)},
        {"lengths that overflow", Blob(with([](auto& r) {
                                           // Added in 32 bits, the two lengths wrap round to 16,
                                           // so an end computed that way would look far nearer
                                           // than it is.
                                           Put<uint32_t>(r, myres::kSettingsLength, 0xFFFFFFF0u);
                                           Put<uint32_t>(r, myres::kFormatLength, 0x20u);
                                       }),
                                       false)},
        {"unknown kind", Blob(with([](auto& r) { Put<uint16_t>(r, myres::kContentKind, 9); }), false)},
        {"short header", Blob(std::vector<uint8_t>(good.begin(), good.begin() + 40), false)},
        {"other order, offset past the end",
         Blob(OtherOrder(with([](auto& r) { Put<uint32_t>(r, myres::kRecordOffset, 4000); })), true)},
    };
    for (const auto& c : kCases) {
        // The call gets a copy, so the original in the table can show afterwards whether the
        // buffer was changed.
        std::vector<uint8_t> blob = c.fBlob;
        std::unique_ptr<VPrintSettingsReader> reader;
        EXPECT_EQ(CreatePrintSettingsReader(blob.data(), blob.size(), reader), VE_UNKNOWN_ERROR) << c.fName;
        EXPECT_EQ(reader, nullptr) << c.fName;
        // This matters most for the last case: its blob has the magic of the other order, yet the
        // bad offset must be noticed without leaving a half-converted buffer behind.
        EXPECT_EQ(blob, c.fBlob) << c.fName << ": nothing is swapped";
    }
}

TEST_F(LegacyPrintRecord, SettingsFromTheLegacyRecord)
{
    // 500 by 600 units are 300 by 360 points at 0.6 each. No known paper has that size, so the
    // result is a custom paper named "Other".
    const TPrint8Z custom = Record(3, {{TPrint8Z::kPaperHeight, 600},
                                       {TPrint8Z::kPaperWidth, 500},
                                       {TPrint8Z::kLastPage, 3},
                                       {TPrint8Z::kFirstPage, 2}});
    VPrintSettings base;
    VRefPtr<VPrintSettings> s = VPrintSettingsFromTPrint(&custom, &base);
    ASSERT_TRUE(s);
    ASSERT_NE(s->GetPaper(), nullptr);
    EXPECT_TRUE(s->GetPaper()->IsCustom());
    EXPECT_EQ(s->GetPaper()->GetLocalizedName().ToStdString(), "Other");
    EXPECT_EQ(s->GetPaper()->GetWidth(), 300);
    EXPECT_EQ(s->GetPaper()->GetHeight(), 360);
    int32_t first = 0, last = 0;
    s->GetPageRange(first, last);
    EXPECT_EQ(first, 2);
    EXPECT_EQ(last, 3);
    // Without a record there is no result, even though base settings are given.
    EXPECT_FALSE(VPrintSettingsFromTPrint(nullptr, &base));
}

namespace {

// A store that keeps the resources given to it and what was written.
class MemoryStore : public CPseudoResContainer {
public:
    explicit MemoryStore(CPseudoResManager* inManager) : CPseudoResContainer(nullptr, false, inManager) {}
    ~MemoryStore() override
    {
        // The store takes over the handles passed to AddResHandle and releases them here, so
        // whoever adds one must not release it too.
        for (auto& [key, handle] : fHandles)
            effhandle(handle);
    }
    int16_t AddResHandle(char** inHandle, uint32_t inType, int32_t inID, const VResourceInfo*, bool) override
    {
        fHandles[{inType, inID}] = inHandle;
        return 0;
    }
    bool FindRes(char** inHandle) override
    {
        // Handles are compared as pointers, so an equal block in another handle is not found.
        for (auto& [key, handle] : fHandles)
            if (handle == inHandle)
                return true;
        return false;
    }
    int16_t WriteResource(char** inHandle) override
    {
        // Copies the bytes as they are at the time of the call, so later changes to the handle
        // don't show in fWritten. An unknown handle writes nothing and still returns 0.
        for (auto& [key, handle] : fHandles)
            if (handle == inHandle)
                fWritten[key] = std::vector<uint8_t>(*inHandle, *inHandle + GetHandleSize(inHandle));
        return 0;
    }
    std::map<std::pair<uint32_t, int32_t>, char**> fHandles;
    // Kept apart from fHandles so that a test can tell a resource that was written from one that
    // was merely added.
    std::map<std::pair<uint32_t, int32_t>, std::vector<uint8_t>> fWritten;
};

VRefPtr<VPrintSettings> SettingsOf(const char* inPaper, EPrintOrientation inOrientation, double inScale,
                                   int32_t inFirst, int32_t inLast, int32_t inCopies)
{
    VRefPtr<VPrintSettings> s(new VPrintSettings(), false);
    VRefPtr<VPaper> paper = VPaper::RetainPaperByName(VString(inPaper));
    // EXPECT and not ASSERT, because a fatal assertion returns without a value and so can't stand
    // in a function that has a result.
    EXPECT_TRUE(paper) << inPaper;
    s->SetPaper(paper.Get());
    s->SetPageOrientation(inOrientation);
    s->SetPageScale(inScale);
    s->SetPageRange(inFirst, inLast);
    s->SetCopies(inCopies);
    return s;
}

}   // namespace

TEST_F(LegacyPrintRecord, SettingsWrittenAsRecordAndBlockReadBackTheSame)
{
    struct Case {
        const char* fPaper;
        EPrintOrientation fOrientation;
        double fScale;
        int32_t fFirst, fLast, fCopies;
    };
    // The cases cover an open page range, a closed one and a single page (4 to 4), with both
    // orientations and three scales.
    const Case cases[] = {
        {"US Letter", EPrintOrientation::kPortrait, 100, 1, VPrintSettings::kLastPage, 1},
        {"A4", EPrintOrientation::kLandscape, 90, 2, 5, 3},
        {"A5", EPrintOrientation::kPortrait, 50, 4, 4, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fPaper);
        VRefPtr<VPrintSettings> in = SettingsOf(c.fPaper, c.fOrientation, c.fScale, c.fFirst, c.fLast, c.fCopies);
        VPrintMargins margins{31, 32, 33, 34};
        in->SetMargins(margins);
        TPrint8Z record;
        char** block = nullptr;
        SavePrintRecordWithLegacyExtendedInfo(in.Get(), &record, &block);
        ASSERT_NE(block, nullptr);
        const size_t size = size_t(GetHandleSize(block));
        // A block larger than the header and legacy record together must carry platform data as
        // well.
        ASSERT_GT(size, myres::kLegacyOffset + TPrint8Z::kSize);
        // The bytes are copied before the handle is released. The caller owns the block that the
        // save call returns.
        const std::vector<uint8_t> bytes(*block, *block + size);
        effhandle(block);

        // Both the record alone and record + block give the same format.
        VRefPtr<VPrintSettings> fromRecord = VPrintSettingsFromTPrint(&record, nullptr);
        VRefPtr<VPrintSettings> loaded = LoadPrintRecordWithLegacyExtendedInfo(record, bytes.data(), bytes.size());
        for (VPrintSettings* out : {fromRecord.Get(), loaded.Get()}) {
            ASSERT_NE(out, nullptr);
            ASSERT_NE(out->GetPaper(), nullptr);
            // The record holds sizes as whole units of 0.6 points, so a small difference is
            // allowed: A4 is 595.28 points wide, about 992.1 units, and 992 units are 595.2
            // points.
            EXPECT_NEAR(out->GetPaper()->GetWidth(), in->GetPaper()->GetWidth(), 1);
            EXPECT_NEAR(out->GetPaper()->GetHeight(), in->GetPaper()->GetHeight(), 1);
            EXPECT_EQ(out->GetPageOrientation(), c.fOrientation);
            EXPECT_EQ(out->GetPageScale(), c.fScale);
            int32_t first = 0, last = 0;
            out->GetPageRange(first, last);
            EXPECT_EQ(first, c.fFirst);
            EXPECT_EQ(last, c.fLast);
            EXPECT_EQ(out->GetCopies(), c.fCopies);
        }
        // Only the block carries the margins; one byte short it is ignored.
        EXPECT_EQ(loaded->GetMargins().fLeft, 31);
        VRefPtr<VPrintSettings> shortBlock =
            LoadPrintRecordWithLegacyExtendedInfo(record, bytes.data(), bytes.size() - 1);
        ASSERT_TRUE(shortBlock);
        // A block that is cut short is no failure: the result falls back to what the record alone
        // gives.
        EXPECT_EQ(shortBlock->GetMargins().fLeft, fromRecord->GetMargins().fLeft);
        // Shows that 31 isn't the margin one gets anyway, without which the check on the loaded
        // settings would prove nothing.
        EXPECT_NE(shortBlock->GetMargins().fLeft, 31);
    }
}

TEST_F(LegacyPrintRecord, TheRecordFieldsAsOlderReadersExpectThem)
{
    VRefPtr<VPrintSettings> letter =
        SettingsOf("US Letter", EPrintOrientation::kPortrait, 100, 1, VPrintSettings::kLastPage, 1);
    std::vector<uint8_t> r;
    TPrintFromVPrintSettings(letter.Get(), r);
    ASSERT_EQ(r.size(), TPrint8Z::kSize);
    EXPECT_EQ(Get<int16_t>(r, 0), 3);
    // The reverse of the reading rule: 792 / 0.6 = 1320 and 612 / 0.6 = 1020.
    EXPECT_EQ(Get<int16_t>(r, TPrint8Z::kPaperHeight), 1320);
    EXPECT_EQ(Get<int16_t>(r, TPrint8Z::kPaperWidth), 1020);
    EXPECT_EQ(Get<int16_t>(r, TPrint8Z::kStyle), 871);
    EXPECT_EQ(Get<int16_t>(r, TPrint8Z::kFirstPage), 1);
    // An open end is stored as 32767, the largest value a signed 16-bit word can hold.
    EXPECT_EQ(Get<int16_t>(r, TPrint8Z::kLastPage), 32767);
    const uint8_t info[16] = {0, 0, 0x48, 0, 0x48, 0, 0, 0, 0, 0, 0xD8, 0x02, 0x28, 0x02, 1, 0};
    EXPECT_EQ(std::memcmp(r.data() + 32, info, 16), 0);
    const uint8_t band[8] = {0, 0, 1, 0, 0, 3, 3, 3};
    EXPECT_EQ(std::memcmp(r.data() + 52, band, 8), 0);
    // Without settings: nothing written, the caller's record unchanged.
    TPrintFromVPrintSettings(nullptr, r);
    // r still held the first record, so being empty now shows that the call clears its output.
    EXPECT_TRUE(r.empty());
    // Version 7 is used by no other record in these tests, so finding it again means the save call
    // didn't overwrite the word.
    TPrint8Z untouched = Record(7, {});
    char** handle = nullptr;
    SavePrintRecordWithLegacyExtendedInfo(nullptr, &untouched, &handle);
    EXPECT_EQ(untouched.GetWord(TPrint8Z::kVersion), 7);
    EXPECT_EQ(handle, nullptr);
}

TEST_F(LegacyPrintRecord, RawRecordsAreRepaired)
{
    // Version 0: an empty record of version 1.
    TPrint8Z zero = Record(0, {{TPrint8Z::kScale, 100}, {TPrint8Z::kCopies, 2}});
    CheckRawTPrintData(zero);
    // The scale and copies of the version 0 record are dropped, not carried over, since the whole
    // record must equal one with nothing but its version set.
    TPrint8Z empty = Record(1, {});
    EXPECT_EQ(std::memcmp(zero.fBytes, empty.fBytes, TPrint8Z::kSize), 0);
    // Written in the other byte order: scale 100, one copy, first page 1
    // read natively as 25600, 256 and 256, and are swapped back.
    TPrint8Z native = Record(3, {{TPrint8Z::kScale, 100},
                                 {TPrint8Z::kCopies, 1},
                                 {TPrint8Z::kFirstPage, 1},
                                 {TPrint8Z::kLastPage, 9},
                                 {TPrint8Z::kPaperWidth, 1020}});
    TPrint8Z other = native;
    SwapTPrintRecord(other.fBytes);
    // 100 is 0x0064, and with its bytes exchanged 0x6400, which is 25600.
    EXPECT_EQ(uint16_t(other.GetWord(TPrint8Z::kScale)), 25600);
    CheckRawTPrintData(other);
    EXPECT_EQ(std::memcmp(other.fBytes, native.fBytes, TPrint8Z::kSize), 0);
    // A native record with the same values stays as it is.
    TPrint8Z kept = native;
    // The values themselves have to tell the two orders apart, so plausible ones must not trigger
    // a swap.
    CheckRawTPrintData(kept);
    EXPECT_EQ(std::memcmp(kept.fBytes, native.fBytes, TPrint8Z::kSize), 0);
    // After loading: one copy, every page.
    VRefPtr<VPrintSettings> s = SettingsOf("A4", EPrintOrientation::kPortrait, 100, 3, 7, 5);
    // The range 3 to 7 and the 5 copies all differ from the reset values, so each check below sees
    // a real change.
    ResetPrintSettingsAfterLoading(s.Get());
    int32_t first = 0, last = 0;
    s->GetPageRange(first, last);
    EXPECT_EQ(s->GetCopies(), 1);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(last, VPrintSettings::kLastPage);
}

TEST_F(LegacyPrintRecord, TheBlockGoesToThePseudoResourceStore)
{
    CPseudoResManager manager;
    auto* store = new MemoryStore(&manager);
    manager.AddResFile(store);
    manager.SetCurFile(store);
    // The save call takes no manager, so the global one is replaced for its duration. It is
    // restored before the first ASSERT, which could leave the test early with the global pointing
    // at a local object.
    CPseudoResManager* saved = g_resManager;
    g_resManager = &manager;
    VRefPtr<VPrintSettings> in = SettingsOf("A4", EPrintOrientation::kLandscape, 80, 1, 2, 2);
    TPrint8Z record;
    SavePrintRecordWithLegacyExtendedInfo(in.Get(), &record, int16_t(21));
    g_resManager = saved;
    const auto key = std::make_pair(kPrintSettingsResType, int32_t(21));
    // Checked before fWritten[key] is used, because operator[] would add an empty entry for a
    // missing key.
    ASSERT_EQ(store->fWritten.count(key), 1u);
    const std::vector<uint8_t>& block = store->fWritten[key];
    EXPECT_TRUE(IsValidMyResPrintRecord(block.data(), block.size()));
    EXPECT_EQ(Get<uint16_t>(block, myres::kContentKind), 1);
    EXPECT_EQ(Get<int16_t>(block, myres::kOrientation), 2);
    VRefPtr<VPrintSettings> loaded = LoadPrintRecordWithLegacyExtendedInfo(record, block.data(), block.size());
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->GetPageScale(), 80);
    EXPECT_EQ(loaded->GetCopies(), 2);
    // The store is taken out of the manager before it is deleted, as the manager lives until the
    // end of the test and must not keep a pointer to it.
    manager.RemoveFile(store);
    delete store;
}
