// Legacy print records: the page format they give, the byte-order
// conversion of records written on a machine of the other byte order, and
// the print-settings BLOB reader with its bounds checks.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "app/V8ZPrintSettingsLegacy.h"
#include "forms/printing/V8ZPrintManager_OVAK.h"
#include "forms/printing/VLegacyPrintRecord.h"
#include "platform/graphics/VPrintSettingsStream.h"

using namespace ovak;

namespace {

TPrint8Z Record(int16_t inVersion, std::initializer_list<std::pair<size_t, int16_t>> inWords)
{
    TPrint8Z r;
    r.SetWord(TPrint8Z::kVersion, inVersion);
    for (const auto& [at, value] : inWords)
        r.SetWord(at, value);
    return r;
}

template <class T>
void Put(std::vector<uint8_t>& ioBytes, size_t inAt, T inValue)
{
    std::memcpy(ioBytes.data() + inAt, &inValue, sizeof inValue);
}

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
    std::vector<uint8_t> r(myres::kLegacyOffset + TPrint8Z::kSize + inData.size());
    Put<uint32_t>(r, myres::kRecordOffset, myres::kLegacyOffset);
    Put<uint16_t>(r, myres::kVersion, 1);
    Put<uint32_t>(r, myres::kSettingsLength, uint32_t(inData.size()));
    Put<uint32_t>(r, myres::kFormatLength, 0);
    Put<uint16_t>(r, myres::kContentKind, inKind);
    Put<int32_t>(r, myres::kCopies, 3);
    Put<int32_t>(r, myres::kFirstPage, 2);
    Put<int32_t>(r, myres::kLastPage, 5);
    Put<int16_t>(r, myres::kOrientation, 2);
    Put<double>(r, myres::kScale, 75);
    Put<double>(r, myres::kHorizontalRes, 300);
    Put<double>(r, myres::kVerticalRes, 300);
    for (int i = 0; i < 4; ++i)
        Put<int16_t>(r, myres::kPageRect + 2 * size_t(i), int16_t(10 * (i + 1)));
    std::memcpy(r.data() + myres::kLegacyOffset, inLegacy.fBytes, TPrint8Z::kSize);
    std::memcpy(r.data() + myres::kLegacyOffset + TPrint8Z::kSize, inData.data(), inData.size());
    return r;
}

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
    auto rev = [&inRecord](size_t inAt, size_t inWidth) {
        std::reverse(inRecord.begin() + std::ptrdiff_t(inAt), inRecord.begin() + std::ptrdiff_t(inAt + inWidth));
    };
    for (size_t at : {0, 6, 10, 16, 20, 24})
        rev(at, 4);
    for (size_t at : {4, 14, 28, 38, 56, 58, 60, 62})
        rev(at, 2);
    for (size_t at : {30, 40, 48})
        rev(at, 8);
    const size_t l = myres::kLegacyOffset;
    for (size_t at = 0; at <= 28; at += 2)
        rev(l + at, 2);
    for (size_t at = 32; at <= 54; at += 2)
        rev(l + at, 2);
    for (size_t at : {62, 64, 66, 78})
        rev(l + at, 2);
    rev(l + 70, 4);
    rev(l + 74, 4);
    for (size_t at = 82; at <= 118; at += 2)
        rev(l + at, 2);
    return inRecord;
}

std::vector<uint8_t> Stored(const VPrintSettings& inSettings) { return VPrintSettingsWriter::Write(inSettings); }

class LegacyPrintRecord : public ::testing::Test {
protected:
    static void SetUpTestSuite() { InstallLegacyPrintSettings(); }
};

}   // namespace

TEST_F(LegacyPrintRecord, PageFormat)
{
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
        int32_t w = 0, h = 0, o = 0, s = 0;
        PageFormatFromTPrint(nullptr, c.fRecord, w, h, o, s);
        EXPECT_EQ(w, c.fWidth);
        EXPECT_EQ(h, c.fHeight);
        EXPECT_EQ(o, c.fOrientation);
    }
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
    ASSERT_TRUE(SwapMyResPrintRecord(twice.data(), twice.size()));
    EXPECT_NE(twice, native);
    ASSERT_TRUE(SwapMyResPrintRecord(twice.data(), twice.size()));
    EXPECT_EQ(twice, native);
    EXPECT_FALSE(SwapMyResPrintRecord(twice.data(), 63));
    // A record of the other byte order comes back field by field, the
    // legacy record included.
    std::vector<uint8_t> other = OtherOrder(native);
    ASSERT_NE(other, native);
    ASSERT_TRUE(ByteSwapPrintRecordWithExtendedInfo(other.data(), other.size()));
    EXPECT_EQ(other, native);
    EXPECT_EQ(Get<double>(other, myres::kScale), 75);
    EXPECT_EQ(Get<int16_t>(other, myres::kLegacyOffset + TPrint8Z::kPaperRect + 6), 595);
}

TEST_F(LegacyPrintRecord, BlobsInEitherByteOrderReadTheSame)
{
    V8ZPrintManager_OVAK::Get().SetPrintSettings(VPrintSettings());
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
    EXPECT_EQ(Stored(sa), Stored(sb));
    EXPECT_EQ(sa.GetPageOrientation(), EPrintOrientation::kLandscape);
    EXPECT_EQ(sa.GetPageScale(), 90);
    EXPECT_EQ(sa.GetCopies(), 4);
    ASSERT_NE(sa.GetPaper(), nullptr);
    EXPECT_EQ(sa.GetPaper()->GetName().ToStdString(), "A4");
    int32_t first = 0, last = 0;
    sa.GetPageRange(first, last);
    EXPECT_EQ(first, 2);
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
    EXPECT_EQ(sc.GetCopies(), 7);
}

TEST_F(LegacyPrintRecord, BadBlobsFailWithTheGenericErrorAndStayUntouched)
{
    const TPrint8Z legacy = Record(2000, {{TPrint8Z::kPaperRect + 4, 595}, {TPrint8Z::kPaperRect + 6, 842}});
    const std::vector<uint8_t> good = ExtendedRecord(1, legacy, {1, 2, 3, 4});
    auto with = [&good](auto inChange) {
        std::vector<uint8_t> r = good;
        inChange(r);
        return r;
    };
    std::vector<uint8_t> badMagic = Blob(good, false);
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
        std::vector<uint8_t> blob = c.fBlob;
        std::unique_ptr<VPrintSettingsReader> reader;
        EXPECT_EQ(CreatePrintSettingsReader(blob.data(), blob.size(), reader), VE_UNKNOWN_ERROR) << c.fName;
        EXPECT_EQ(reader, nullptr) << c.fName;
        EXPECT_EQ(blob, c.fBlob) << c.fName << ": nothing is swapped";
    }
}

TEST_F(LegacyPrintRecord, SettingsFromTheLegacyRecord)
{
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
    EXPECT_FALSE(VPrintSettingsFromTPrint(nullptr, &base));
}
