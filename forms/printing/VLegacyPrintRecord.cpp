// Legacy print records: page format, byte order and the BLOB reader.
#include "forms/printing/VLegacyPrintRecord.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <vector>

#include "forms/printing/V8ZPrintManager_OVAK.h"

namespace ovak {

namespace {

std::atomic<VLegacyPrintSettingsUpdater> sUpdater{nullptr};

void lpr_Swap(uint8_t* ioBytes, size_t inWidth) { std::reverse(ioBytes, ioBytes + inWidth); }

uint32_t lpr_Read32(const uint8_t* inBytes, bool inSwapped)
{
    uint32_t v = 0;
    std::memcpy(&v, inBytes, sizeof v);
    return inSwapped ? __builtin_bswap32(v) : v;
}

uint16_t lpr_Read16(const uint8_t* inBytes, bool inSwapped)
{
    uint16_t v = 0;
    std::memcpy(&v, inBytes, sizeof v);
    return inSwapped ? __builtin_bswap16(v) : v;
}

// The record's claims checked, reading its fields in either byte order.
bool lpr_IsValid(const uint8_t* inRecord, size_t inSize, bool inSwapped)
{
    if (inRecord == nullptr || inSize < myres::kHeaderSize)
        return false;
    const uint16_t kind = lpr_Read16(inRecord + myres::kContentKind, inSwapped);
    if (kind == 2)
        return true;
    if (kind > 2)
        return false;
    const uint64_t offset = lpr_Read32(inRecord + myres::kRecordOffset, inSwapped);
    if (offset < myres::kHeaderSize || offset + TPrint8Z::kSize > inSize)
        return false;
    if (kind == 0)
        return true;
    const uint64_t total = offset + TPrint8Z::kSize +
                           uint64_t(lpr_Read32(inRecord + myres::kSettingsLength, inSwapped)) +
                           uint64_t(lpr_Read32(inRecord + myres::kFormatLength, inSwapped));
    return total <= inSize;
}

}   // namespace

void PageFormatFromTPrint(const VPrinter* inPrinter, const TPrint8Z& inRecord, int32_t& outWidth, int32_t& outHeight,
                          int32_t& outOrientation, int32_t& outScale)
{
    (void)inPrinter;
    bool landscape = false;
    if (inRecord.GetWord(TPrint8Z::kVersion) < 1024) {
        outWidth = int32_t(std::lround(inRecord.GetWord(TPrint8Z::kPaperWidth) * 72.0 / 120.0));
        outHeight = int32_t(std::lround(inRecord.GetWord(TPrint8Z::kPaperHeight) * 72.0 / 120.0));
        landscape = inRecord.GetWord(TPrint8Z::kStyle) == TPrint8Z::kLandscapeStyle;
    } else {
        const int32_t top = inRecord.GetWord(TPrint8Z::kPaperRect), left = inRecord.GetWord(TPrint8Z::kPaperRect + 2),
                      bottom = inRecord.GetWord(TPrint8Z::kPaperRect + 4),
                      right = inRecord.GetWord(TPrint8Z::kPaperRect + 6);
        outWidth = right - left;
        outHeight = bottom - top;
        landscape = outHeight < outWidth;
    }
    outOrientation = landscape ? 2 : 1;
    outScale = inRecord.GetWord(TPrint8Z::kScale);
}

bool SwapMyResPrintRecord(uint8_t* ioRecord, size_t inSize)
{
    if (ioRecord == nullptr || inSize < myres::kHeaderSize)
        return false;
    for (size_t at : {myres::kRecordOffset, myres::kSettingsLength, myres::kFormatLength, myres::kCopies,
                      myres::kFirstPage, myres::kLastPage})
        lpr_Swap(ioRecord + at, 4);
    for (size_t at : {myres::kVersion, myres::kContentKind, myres::kOrientation, myres::kReserved})
        lpr_Swap(ioRecord + at, 2);
    for (size_t i = 0; i < 4; ++i)
        lpr_Swap(ioRecord + myres::kPageRect + 2 * i, 2);
    for (size_t at : {myres::kScale, myres::kHorizontalRes, myres::kVerticalRes})
        lpr_Swap(ioRecord + at, 8);
    return true;
}

void SwapTPrintRecord(uint8_t* ioRecord)
{
    auto words = [ioRecord](size_t inFrom, size_t inCount) {
        for (size_t i = 0; i < inCount; ++i)
            lpr_Swap(ioRecord + inFrom + 2 * i, 2);
    };
    words(0, 15);    // 0..28, the paper rectangle included
    words(32, 12);   // 32..54
    words(62, 3);    // 62, 64, 66
    lpr_Swap(ioRecord + 70, 4);
    lpr_Swap(ioRecord + 74, 4);
    words(78, 1);
    words(82, 19);   // 82..118
}

bool ByteSwapPrintRecordWithExtendedInfo(uint8_t* ioRecord, size_t inSize)
{
    if (ioRecord == nullptr || inSize < myres::kVersion + 2)
        return false;
    const bool fullSwap = lpr_Read16(ioRecord + myres::kVersion, false) == myres::kVersion1Swapped;
    if (fullSwap && !lpr_IsValid(ioRecord, inSize, true))
        return false;
    if (!fullSwap) {
        if (inSize < myres::kVersion + 2)
            return false;
        lpr_Swap(ioRecord + myres::kRecordOffset, 4);
        lpr_Swap(ioRecord + myres::kVersion, 2);
        return true;
    }
    (void)SwapMyResPrintRecord(ioRecord, inSize);
    const uint16_t kind = lpr_Read16(ioRecord + myres::kContentKind, false);
    const uint32_t offset = lpr_Read32(ioRecord + myres::kRecordOffset, false);
    if (kind != 2)
        SwapTPrintRecord(ioRecord + offset);
    return true;
}

bool IsValidMyResPrintRecord(const uint8_t* inRecord, size_t inSize) { return lpr_IsValid(inRecord, inSize, false); }

void SetLegacyPrintSettingsUpdater(VLegacyPrintSettingsUpdater inUpdater) { sUpdater = inUpdater; }
VLegacyPrintSettingsUpdater GetLegacyPrintSettingsUpdater() { return sUpdater; }

VError CreatePrintSettingsReader(uint8_t* ioBuffer, size_t inSize, std::unique_ptr<VPrintSettingsReader>& outReader)
{
    outReader.reset();
    if (ioBuffer == nullptr || inSize <= kPrintSettingsBlobHeader)
        return VE_UNKNOWN_ERROR;
    const uint32_t magic = lpr_Read32(ioBuffer, false);
    const bool swapped = magic != kPrintSettingsBlobMagic;
    if (swapped && magic != __builtin_bswap32(kPrintSettingsBlobMagic))
        return VE_UNKNOWN_ERROR;
    const uint32_t version = lpr_Read32(ioBuffer + 4, false);
    if (version != kPrintSettingsBlobVersion && version != 256) {
        auto reader = std::make_unique<VPrintSettingsReader>(ioBuffer, inSize);
        if (!reader->IsValid())
            return VE_UNKNOWN_ERROR;
        outReader = std::move(reader);
        return VE_OK;
    }
    uint8_t* record = ioBuffer + kPrintSettingsBlobHeader;
    const size_t size = inSize - kPrintSettingsBlobHeader;
    if (version == 256 && swapped) {
        if (!ByteSwapPrintRecordWithExtendedInfo(record, size))
            return VE_UNKNOWN_ERROR;
    }
    if (!IsValidMyResPrintRecord(record, size))
        return VE_UNKNOWN_ERROR;
    VLegacyPrintSettingsUpdater update = GetLegacyPrintSettingsUpdater();
    if (update == nullptr)
        return VE_UNKNOWN_ERROR;
    const std::vector<uint8_t> copy(record, record + size);
    VRefPtr<VPrintSettings> settings = V8ZPrintManager_OVAK::Get().GetPrintSettings().Clone();
    const bool withPlatformData = update(settings.Get(), copy.data(), copy.size());
    const std::vector<uint8_t> bytes = VPrintSettingsWriter::Write(*settings, withPlatformData);
    auto reader = std::make_unique<VPrintSettingsReader>(bytes.data(), bytes.size());
    if (!reader->IsValid())
        return VE_UNKNOWN_ERROR;
    outReader = std::move(reader);
    return VE_OK;
}

}   // namespace ovak
