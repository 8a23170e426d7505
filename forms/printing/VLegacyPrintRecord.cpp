// Legacy print records: page format, byte order and the BLOB reader.
#include "forms/model/VLegacyPrintRecord.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <vector>

#include "forms/printing/V8ZPrintManager_OVAK.h"
#include "platform/graphics/VPaper.h"
#include "platform/mac/MacHandles.h"
#include "resources/CPseudoResManager.h"

namespace ovak {

namespace {

// Shared by both loading routes and held in an atomic, so it can be installed from one thread
// while another loads. While it is null, CreatePrintSettingsReader refuses blobs that carry a
// legacy record and LoadLegacyPrintSettings returns its clone without applying anything.
std::atomic<VLegacyPrintSettingsUpdater> sUpdater{nullptr};

// Reverses the bytes in place, so a second call on the same field undoes the first. Callers must
// swap each field exactly once.
void lpr_Swap(uint8_t* ioBytes, size_t inWidth) { std::reverse(ioBytes, ioBytes + inWidth); }

// Copies the bytes out instead of casting the pointer, because a field inside a BLOB may sit at
// any alignment. With inSwapped the bytes 00 00 00 01, read on a little-endian host, give 1
// instead of 0x01000000.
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
    // The content kind decides how much must fit. Kind 2 passes on the header alone, kind 0 also
    // needs the whole TPrint8Z record, and kind 1 also needs the settings and format data.
    const uint16_t kind = lpr_Read16(inRecord + myres::kContentKind, inSwapped);
    if (kind == 2)
        return true;
    if (kind > 2)
        return false;
    // Held in 64 bits so that the sums below cannot wrap. An offset of 0xFFFFFFF0 plus the record
    // size stays a huge number and is refused, where 32-bit arithmetic could wrap to a small one
    // and pass.
    const uint64_t offset = lpr_Read32(inRecord + myres::kRecordOffset, inSwapped);
    if (offset < myres::kHeaderSize || offset + TPrint8Z::kSize > inSize)
        return false;
    if (kind == 0)
        return true;
    // Both lengths come from the record itself, so their sum is tested against the real size.
    // Bytes left over after the format data are accepted.
    const uint64_t total = offset + TPrint8Z::kSize +
                           uint64_t(lpr_Read32(inRecord + myres::kSettingsLength, inSwapped)) +
                           uint64_t(lpr_Read32(inRecord + myres::kFormatLength, inSwapped));
    return total <= inSize;
}

}   // namespace

// Returns width and height in points, already as oriented on the page, with orientation 2 for
// landscape and 1 for portrait. The version word selects which fields of the record are read.
void PageFormatFromTPrint(const VPrinter* inPrinter, const TPrint8Z& inRecord, int32_t& outWidth, int32_t& outHeight,
                          int32_t& outOrientation, int32_t& outScale)
{
    (void)inPrinter;
    bool landscape = false;
    // Below version 1024 the paper size is stored in 120ths of an inch: 1020 by 1320 becomes 612
    // by 792 points. The style word gives the orientation here, so the two sizes are not compared.
    // TPrintFromVPrintSettings writes version 3, so its records are read through this branch.
    if (inRecord.GetWord(TPrint8Z::kVersion) < 1024) {
        outWidth = int32_t(std::lround(inRecord.GetWord(TPrint8Z::kPaperWidth) * 72.0 / 120.0));
        outHeight = int32_t(std::lround(inRecord.GetWord(TPrint8Z::kPaperHeight) * 72.0 / 120.0));
        landscape = inRecord.GetWord(TPrint8Z::kStyle) == TPrint8Z::kLandscapeStyle;
    } else {
        // From version 1024 on the size comes from the paper rectangle, stored as top, left,
        // bottom, right. There is no style test, so the shape decides: 0, 0, 612, 792 gives width
        // 792 and height 612, hence landscape, while a square sheet counts as portrait.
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

// Swaps the header fields only, each by its own width; the record, settings and format data behind
// the header keep their bytes. It does not look at the current byte order, so calling it twice
// restores the input.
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

// Works from fixed offsets and needs 120 writable bytes. The gaps between the spans are
// deliberate: bytes such as 31, 57 to 59 and 69 are single-byte fields, which have no order to
// swap.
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

// Brings a block from the other byte order to the host's, in place. The version word, read
// unswapped, tells whether the entire header is reversed or only the record offset and the version
// are.
bool ByteSwapPrintRecordWithExtendedInfo(uint8_t* ioRecord, size_t inSize)
{
    if (ioRecord == nullptr || inSize < myres::kVersion + 2)
        return false;
    const bool fullSwap = lpr_Read16(ioRecord + myres::kVersion, false) == myres::kVersion1Swapped;
    // Checked in the swapped order before anything is changed, so a refused block keeps its bytes.
    // The check also proves that the record offset used further down stays inside the buffer.
    if (fullSwap && !lpr_IsValid(ioRecord, inSize, true))
        return false;
    if (!fullSwap) {
        if (inSize < myres::kVersion + 2)
            return false;
        // In this case the other fields are left as they are and the result is not validated here.
        // CreatePrintSettingsReader does that right after the call.
        lpr_Swap(ioRecord + myres::kRecordOffset, 4);
        lpr_Swap(ioRecord + myres::kVersion, 2);
        return true;
    }
    (void)SwapMyResPrintRecord(ioRecord, inSize);
    // The header is in host order from here on, so kind and offset are read without swapping.
    // Reading them before the swap would give a wrong offset.
    const uint16_t kind = lpr_Read16(ioRecord + myres::kContentKind, false);
    const uint32_t offset = lpr_Read32(ioRecord + myres::kRecordOffset, false);
    // For kind 2 the validity check returned before looking at the offset, so the offset must not
    // be followed.
    if (kind != 2)
        SwapTPrintRecord(ioRecord + offset);
    return true;
}

bool IsValidMyResPrintRecord(const uint8_t* inRecord, size_t inSize) { return lpr_IsValid(inRecord, inSize, false); }

void SetLegacyPrintSettingsUpdater(VLegacyPrintSettingsUpdater inUpdater) { sUpdater = inUpdater; }
VLegacyPrintSettingsUpdater GetLegacyPrintSettingsUpdater() { return sUpdater; }

// Turns a settings BLOB into a reader, either straight from the stored form or by converting a
// legacy record through the updater. The buffer may be modified, since a record in the other byte
// order is swapped in place. On every failure outReader is null.
VError CreatePrintSettingsReader(uint8_t* ioBuffer, size_t inSize, std::unique_ptr<VPrintSettingsReader>& outReader)
{
    outReader.reset();
    // A buffer holding just the header is refused too, as there would be nothing to read after it.
    if (ioBuffer == nullptr || inSize <= kPrintSettingsBlobHeader)
        return VE_UNKNOWN_ERROR;
    const uint32_t magic = lpr_Read32(ioBuffer, false);
    // A magic number that matches only once reversed means the blob was written in the other byte
    // order. One that matches neither way is not a settings blob.
    const bool swapped = magic != kPrintSettingsBlobMagic;
    if (swapped && magic != __builtin_bswap32(kPrintSettingsBlobMagic))
        return VE_UNKNOWN_ERROR;
    // Read without swapping even when the magic is reversed, which is why 256 is tested beside the
    // normal version: 0x00010000 read in the other byte order is 0x00000100, or 256.
    const uint32_t version = lpr_Read32(ioBuffer + 4, false);
    if (version != kPrintSettingsBlobVersion && version != 256) {
        // The settings' stored form after the header.
        auto reader = std::make_unique<VPrintSettingsReader>(ioBuffer + kPrintSettingsBlobHeader,
                                                             inSize - kPrintSettingsBlobHeader);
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
    // Taken after any swap, so the updater gets a host-order record and works on bytes separate
    // from the caller's buffer.
    const std::vector<uint8_t> copy(record, record + size);
    // The legacy record is applied over a clone of the print manager's settings, then written out
    // in the stored form, so callers get the same kind of reader whichever format the blob had.
    VRefPtr<VPrintSettings> settings = V8ZPrintManager_OVAK::Get().GetPrintSettings().Clone();
    const bool withPlatformData = update(settings.Get(), copy.data(), copy.size());
    const std::vector<uint8_t> bytes = VPrintSettingsWriter::Write(*settings, withPlatformData);
    auto reader = std::make_unique<VPrintSettingsReader>(bytes.data(), bytes.size());
    if (!reader->IsValid())
        return VE_UNKNOWN_ERROR;
    outReader = std::move(reader);
    return VE_OK;
}

// Puts the magic and the version, in host byte order, before the settings' stored form. The stored
// version must differ from kPrintSettingsBlobVersion and from 256, or CreatePrintSettingsReader
// would take the data for a legacy record.
std::vector<uint8_t> WritePrintSettingsBlob(const VPrintSettings& inSettings)
{
    const std::vector<uint8_t> stored = VPrintSettingsWriter::Write(inSettings);
    const uint32_t header[2] = {kPrintSettingsBlobMagic, kPrintSettingsBlobStoredVersion};
    static_assert(sizeof header == kPrintSettingsBlobHeader);
    std::vector<uint8_t> blob(kPrintSettingsBlobHeader + stored.size());
    std::memcpy(blob.data(), header, sizeof header);
    std::copy(stored.begin(), stored.end(), blob.begin() + kPrintSettingsBlobHeader);
    return blob;
}

namespace {

template <class T>
void lpr_Put(std::vector<uint8_t>& ioBytes, size_t inOffset, T inValue)
{
    // Writes in host order with no bounds check; the vector must already reach inOffset plus the
    // size of T. The type of the value sets how many bytes are written, hence the explicit
    // template arguments where a literal would otherwise write an int.
    std::memcpy(ioBytes.data() + inOffset, &inValue, sizeof inValue);
}

// Clamps first because converting an out-of-range double to int16_t is undefined: 40000 gives
// 32767. Fractions are then cut toward zero, so 791.9 gives 791.
int16_t lpr_Trunc16(double inValue) { return int16_t(std::clamp(inValue, -32768.0, 32767.0)); }

// A rectangle as four 16-bit words: top, left, bottom, right, truncated.
void lpr_PutRect(std::vector<uint8_t>& ioBytes, size_t inOffset, const VRect& inRect)
{
    lpr_Put(ioBytes, inOffset, lpr_Trunc16(inRect.GetTop()));
    lpr_Put(ioBytes, inOffset + 2, lpr_Trunc16(inRect.GetLeft()));
    lpr_Put(ioBytes, inOffset + 4, lpr_Trunc16(inRect.GetBottom()));
    lpr_Put(ioBytes, inOffset + 6, lpr_Trunc16(inRect.GetRight()));
}

}   // namespace

// Builds a record of exactly TPrint8Z::kSize bytes, zero wherever nothing is written. Null
// settings leave the vector empty, so callers that copy kSize bytes out must rule out null first.
void TPrintFromVPrintSettings(const VPrintSettings* inSettings, std::vector<uint8_t>& outRecord)
{
    outRecord.clear();
    if (inSettings == nullptr)
        return;
    outRecord.assign(TPrint8Z::kSize, 0);
    lpr_Put<int16_t>(outRecord, TPrint8Z::kVersion, 3);
    lpr_Put<int16_t>(outRecord, 4, 72);
    lpr_Put<int16_t>(outRecord, 6, 72);
    lpr_PutRect(outRecord, 8, inSettings->GetAdjustedPageRect(72));
    lpr_PutRect(outRecord, TPrint8Z::kPaperRect, inSettings->GetAdjustedPaperRect(72));
    const bool landscape = inSettings->GetPageOrientation() == EPrintOrientation::kLandscape;
    lpr_Put<int16_t>(outRecord, TPrint8Z::kStyle, landscape ? TPrint8Z::kLandscapeStyle : 871);
    double width = 0, height = 0;
    if (VPaper* paper = inSettings->GetPaper()) {
        width = paper->GetWidth();
        height = paper->GetHeight();
        // The paper's own sizes are exchanged so that the record holds them as oriented, which is
        // how PageFormatFromTPrint returns them.
        if (landscape)
            std::swap(width, height);
    }
    // Points to 120ths of an inch, the reverse of what PageFormatFromTPrint does: 792 points are
    // stored as 1320.
    lpr_Put(outRecord, TPrint8Z::kPaperHeight, lpr_Trunc16(height * 120 / 72));
    lpr_Put(outRecord, TPrint8Z::kPaperWidth, lpr_Trunc16(width * 120 / 72));
    outRecord[31] = 2;   // feed
    // The printer information copy and the band information.
    static const uint8_t kInfo[16] = {0, 0, 72, 0, 72, 0, 0, 0, 0, 0, 0xD8, 0x02, 0x28, 0x02, 1, 0};
    for (size_t i = 0; i < 16; i += 2) {
        // The table lists the low byte first. Building the word and storing it in host order keeps
        // its value on any host, and SwapTPrintRecord treats these offsets as words too.
        uint16_t word = uint16_t(kInfo[i] | (kInfo[i + 1] << 8));
        lpr_Put(outRecord, 32 + i, word);
    }
    lpr_Put(outRecord, TPrint8Z::kScale, lpr_Trunc16(inSettings->GetPageScale()));
    lpr_Put<int16_t>(outRecord, 54, 1);
    outRecord[57] = outRecord[58] = outRecord[59] = 3;
    int32_t first = 1, last = VPrintSettings::kLastPage;
    inSettings->GetPageRange(first, last);
    lpr_Put(outRecord, TPrint8Z::kFirstPage, int16_t(first));
    // The open-ended last page is translated to the record's own marker before narrowing, as a
    // plain cast to 16 bits need not keep its meaning.
    lpr_Put(outRecord, TPrint8Z::kLastPage, last == VPrintSettings::kLastPage ? TPrint8Z::kToTheEnd : int16_t(last));
    lpr_Put(outRecord, TPrint8Z::kCopies, int16_t(inSettings->GetCopies()));
    outRecord[69] = 1;   // from the user
}

// Lays out one block: header, room for the legacy record, settings data, format data. The two
// lengths written to the header add up with the offset and record size to exactly the block's
// size, which is the total lpr_IsValid tests for kind 1.
bool FlattenPrintSettingsToLegacyExtendedInfo(const VPrintSettings* inSettings, std::vector<uint8_t>& outBlock)
{
    outBlock.clear();
    if (inSettings == nullptr)
        return false;
    // The settings' own stored form stands for both platform parts.
    const std::vector<uint8_t> settingsData = VPrintSettingsWriter::Write(*inSettings, true);
    const std::vector<uint8_t> formatData = VPrintSettingsWriter::Write(*inSettings, true);
    const size_t header = myres::kLegacyOffset + TPrint8Z::kSize;
    // Zero-filled at full size first, since the lpr_Put calls and the copies below only overwrite
    // existing bytes.
    outBlock.assign(header + settingsData.size() + formatData.size(), 0);
    lpr_Put<uint32_t>(outBlock, myres::kRecordOffset, uint32_t(myres::kLegacyOffset));
    lpr_Put<uint16_t>(outBlock, myres::kVersion, myres::kVersion1);
    lpr_Put<uint32_t>(outBlock, myres::kSettingsLength, uint32_t(settingsData.size()));
    lpr_Put<uint32_t>(outBlock, myres::kFormatLength, uint32_t(formatData.size()));
    lpr_Put<uint16_t>(outBlock, myres::kContentKind, 1);
    int32_t first = 1, last = VPrintSettings::kLastPage;
    inSettings->GetPageRange(first, last);
    lpr_Put<int32_t>(outBlock, myres::kCopies, inSettings->GetCopies());
    lpr_Put<int32_t>(outBlock, myres::kFirstPage, first);
    lpr_Put<int32_t>(outBlock, myres::kLastPage, last);
    lpr_Put<int16_t>(outBlock, myres::kOrientation,
                     inSettings->GetPageOrientation() == EPrintOrientation::kLandscape ? 2 : 1);
    lpr_Put<double>(outBlock, myres::kScale, inSettings->GetPageScale());
    lpr_Put<double>(outBlock, myres::kHorizontalRes, 300.0);
    lpr_Put<double>(outBlock, myres::kVerticalRes, 300.0);
    lpr_PutRect(outBlock, myres::kPageRect, inSettings->GetAdjustedPageRect(72));
    std::memcpy(outBlock.data() + header, settingsData.data(), settingsData.size());
    std::memcpy(outBlock.data() + header + settingsData.size(), formatData.data(), formatData.size());
    return true;
}

// Stores the extended block as a resource and fills outRecord with the plain record. The two
// results are independent: if the resource cannot be made or added, the record is still written.
// Null settings leave both untouched.
void SavePrintRecordWithLegacyExtendedInfo(const VPrintSettings* inSettings, TPrint8Z* outRecord, int16_t inResID)
{
    if (inSettings == nullptr)
        return;
    std::vector<uint8_t> block;
    if (FlattenPrintSettingsToLegacyExtendedInfo(inSettings, block) && !block.empty() && g_resManager != nullptr) {
        if (char** handle = nouvhandle(int32_t(block.size()))) {
            std::memcpy(*handle, block.data(), block.size());
            // Once AddRes succeeds the handle is no longer released here; it is freed only when
            // adding failed.
            if (g_resManager->AddRes(handle, kPrintSettingsResType, inResID, true) == 0)
                (void)g_resManager->WriteResource(handle);
            else
                effhandle(handle);
        }
    }
    std::vector<uint8_t> record;
    TPrintFromVPrintSettings(inSettings, record);
    if (outRecord != nullptr)
        std::memcpy(outRecord->fBytes, record.data(), TPrint8Z::kSize);
}

// Same pair of results, with the block going to a handle. A null *ioHandle is replaced by a new
// handle, which the caller then has to release. If the block cannot be made or the handle resized,
// the handle is emptied so that it never keeps stale content.
void SavePrintRecordWithLegacyExtendedInfo(const VPrintSettings* inSettings, TPrint8Z* outRecord, char*** ioHandle)
{
    if (inSettings == nullptr)
        return;
    if (ioHandle != nullptr) {
        std::vector<uint8_t> block;
        const bool made = FlattenPrintSettingsToLegacyExtendedInfo(inSettings, block);
        if (*ioHandle == nullptr)
            *ioHandle = nouvhandle(0);
        if (*ioHandle != nullptr) {
            // The data pointer is fetched through the handle after the resize, because resizing
            // may move the block.
            if (made && sethsize(*ioHandle, int32_t(block.size())) == 0)
                std::memcpy(**ioHandle, block.data(), block.size());
            else
                (void)sethsize(*ioHandle, 0);
        }
    }
    std::vector<uint8_t> record;
    TPrintFromVPrintSettings(inSettings, record);
    if (outRecord != nullptr)
        std::memcpy(outRecord->fBytes, record.data(), TPrint8Z::kSize);
}

// Normalises a raw record in place. Version 0 counts as no record and becomes a zeroed one with
// version 1; otherwise the byte order is inferred from the values, as it is not recorded.
void CheckRawTPrintData(TPrint8Z& ioRecord)
{
    if (ioRecord.GetWord(TPrint8Z::kVersion) == 0) {
        std::memset(ioRecord.fBytes, 0, TPrint8Z::kSize);
        ioRecord.SetWord(TPrint8Z::kVersion, 1);
        return;
    }
    // Unsigned, so that a swapped value with its top bit set still compares as large: a scale of
    // 200 reversed is 0xC800, which would be negative as a signed word.
    auto word = [&ioRecord](size_t inOffset) { return uint16_t(ioRecord.GetWord(inOffset)); };
    // Scale 100, copies 1 and first page 1 read in the wrong order give 25600, 256 and 256, so all
    // three tests hold and the record is swapped. Requiring all three keeps one unusually large
    // value from triggering a swap.
    if (word(TPrint8Z::kScale) > 999 && word(TPrint8Z::kCopies) > 255 && word(TPrint8Z::kFirstPage) > 255)
        SwapTPrintRecord(ioRecord.fBytes);
}

// Copies and page range belong to a single print run, so loaded settings start again with one copy
// of all pages.
void ResetPrintSettingsAfterLoading(VPrintSettings* ioSettings)
{
    if (ioSettings == nullptr)
        return;
    ioSettings->SetCopies(1);
    ioSettings->SetPageRange(1, VPrintSettings::kLastPage);
}

// Applies the record and then the extension to a clone of the current settings and returns the
// clone. The order matters: what the extension sets replaces what the record set.
VRefPtr<VPrintSettings> LoadLegacyPrintSettings(const TPrint8Z& inRecord, const std::vector<uint8_t>& inExtension,
                                                bool* outGiven)
{
    if (outGiven != nullptr)
        *outGiven = false;
    StOpenPrinter printer;
    VRefPtr<VPrintSettings> settings = V8ZPrintManager_OVAK::Get().GetPrintSettings().Clone();
    const VLegacyPrintSettingsUpdater update = sUpdater.load();
    // Without an updater the clone is returned as it is, with outGiven false and without the reset
    // of copies and page range.
    if (!settings || update == nullptr)
        return settings;
    bool given = false;
    // Version 0 marks an empty record, which is passed over so that the current settings stand.
    if (inRecord.GetWord(TPrint8Z::kVersion) != 0) {
        // The record alone goes to the reader as an extended-information
        // block of content kind 0, whose settings replace the current ones.
        std::vector<uint8_t> block(myres::kLegacyOffset + TPrint8Z::kSize, 0);
        const uint32_t offset = uint32_t(myres::kLegacyOffset);
        const uint16_t version = myres::kVersion1, kind = 0;
        std::memcpy(block.data() + myres::kRecordOffset, &offset, sizeof offset);
        std::memcpy(block.data() + myres::kVersion, &version, sizeof version);
        std::memcpy(block.data() + myres::kContentKind, &kind, sizeof kind);
        std::memcpy(block.data() + myres::kLegacyOffset, inRecord.fBytes, TPrint8Z::kSize);
        (void)update(settings.Get(), block.data(), block.size());
        given = true;
    }
    if (!inExtension.empty()) {
        // The reader works on its own copy: an extension it refuses changes
        // nothing.
        std::vector<uint8_t> extension = inExtension;
        (void)update(settings.Get(), extension.data(), extension.size());
        // Says that an extension was supplied, not that the updater accepted it; its result is not
        // consulted.
        given = true;
    }
    ResetPrintSettingsAfterLoading(settings.Get());
    if (outGiven != nullptr)
        *outGiven = given;
    return settings;
}

}   // namespace ovak
