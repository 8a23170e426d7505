// Print settings of older binary databases and BLOBs: the 120-byte legacy
// print record, the extended-information record that wraps it ("PS8Z"
// pseudo-resources, print-settings BLOBs after their 8-byte header), the
// page format of a legacy record, the byte-order conversion of records
// written on a machine of the other byte order, and the reader of a
// print-settings BLOB. Every offset and length read from a record is
// checked against the bytes given before anything is swapped or read.
// Thread rule: pure functions, any task.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/core/VError.h"
#include "platform/graphics/VPrintSettingsStream.h"
#include "platform/core/VRefPtr.h"

namespace ovak {

class VPrinter;

// The legacy print record; fields in the byte order of this machine.
struct TPrint8Z {
    static constexpr size_t kSize = 120;
    static constexpr size_t kVersion = 0, kPaperRect = 16, kStyle = 24, kPaperHeight = 26, kPaperWidth = 28,
                            kScale = 50, kFirstPage = 62, kLastPage = 64, kCopies = 66;
    static constexpr int16_t kLandscapeStyle = 869;
    static constexpr int16_t kToTheEnd = 0x7FFF;

    uint8_t fBytes[kSize] = {};

    int16_t GetWord(size_t inOffset) const
    {
        int16_t v = 0;
        std::memcpy(&v, fBytes + inOffset, sizeof v);
        return v;
    }
    void SetWord(size_t inOffset, int16_t inValue) { std::memcpy(fBytes + inOffset, &inValue, sizeof inValue); }
};

// The extended-information record ("PS8Z"): its header fields by offset.
namespace myres {
constexpr size_t kRecordOffset = 0;     // 32-bit: offset of the legacy record (66)
constexpr size_t kVersion = 4;          // 16-bit (1)
constexpr size_t kSettingsLength = 6;   // 32-bit: platform print-settings data
constexpr size_t kFormatLength = 10;    // 32-bit: platform page-format data
constexpr size_t kContentKind = 14;     // 16-bit: 0 legacy only, 1 legacy + platform data, 2 header values
constexpr size_t kCopies = 16;          // 32-bit
constexpr size_t kFirstPage = 20;       // 32-bit
constexpr size_t kLastPage = 24;        // 32-bit
constexpr size_t kOrientation = 28;     // 16-bit: 1 portrait, 2 landscape
constexpr size_t kScale = 30;           // 64-bit real
constexpr size_t kReserved = 38;        // 16-bit
constexpr size_t kHorizontalRes = 40;   // 64-bit real
constexpr size_t kVerticalRes = 48;     // 64-bit real
constexpr size_t kPageRect = 56;        // 4 x 16-bit
constexpr size_t kHeaderSize = 64;      // the swapped header
constexpr size_t kLegacyOffset = 66;    // where the legacy record usually starts
constexpr uint16_t kVersion1 = 1;
constexpr uint16_t kVersion1Swapped = 256;
}   // namespace myres

// The BLOB header: the magic "PS8Z" and the version 0x00010000.
constexpr uint32_t kPrintSettingsBlobMagic = FourCC("PS8Z");
constexpr uint32_t kPrintSettingsBlobVersion = 0x00010000;
constexpr size_t kPrintSettingsBlobHeader = 8;
// The version of BLOBs whose header is followed by the settings' own
// stored form (VPrintSettingsWriter).
constexpr uint32_t kPrintSettingsBlobStoredVersion = 0x00020000;

// Width and height in points, orientation (1 portrait, 2 landscape) and
// scale (percent) of a legacy record. The printer is not needed.
void PageFormatFromTPrint(const VPrinter* inPrinter, const TPrint8Z& inRecord, int32_t& outWidth, int32_t& outHeight,
                          int32_t& outOrientation, int32_t& outScale);

// Reverses the bytes of each field of the header (first 64 bytes) of an
// extended-information record. False (nothing done) when shorter.
bool SwapMyResPrintRecord(uint8_t* ioRecord, size_t inSize);
// Reverses the fields of a legacy record by its byte-order layout.
void SwapTPrintRecord(uint8_t* ioRecord);
// Converts an extended-information record written in the other byte order:
// offset and version, and, when the version was 1 of the other order, the
// rest of the header and the legacy record at the (converted) offset.
// False, nothing swapped, when the record is too short for what it claims.
bool ByteSwapPrintRecordWithExtendedInfo(uint8_t* ioRecord, size_t inSize);

// Whether an extended-information record (in this machine's byte order)
// holds what its header claims: a header, and for content kinds 0 and 1
// the legacy record at its offset, for kind 1 the platform data after it,
// with no sum overflowing.
bool IsValidMyResPrintRecord(const uint8_t* inRecord, size_t inSize);

// What applies an extended-information record to print settings (installed
// by the application at start-up): true when platform data was applied.
using VLegacyPrintSettingsUpdater = bool (*)(VPrintSettings* ioSettings, const uint8_t* inRecord, size_t inSize);
void SetLegacyPrintSettingsUpdater(VLegacyPrintSettingsUpdater inUpdater);
VLegacyPrintSettingsUpdater GetLegacyPrintSettingsUpdater();

// A reader of print settings from a print-settings BLOB (converted in place
// when written in the other byte order). VE_UNKNOWN_ERROR (the generic
// error) for a BLOB of 8 bytes or less, an unknown magic, or a record that
// points outside the BLOB.
[[nodiscard]] VError CreatePrintSettingsReader(uint8_t* ioBuffer, size_t inSize,
                                               std::unique_ptr<VPrintSettingsReader>& outReader);

// A print-settings BLOB of the settings: the header in this platform's byte
// order and the settings' stored form.
std::vector<uint8_t> WritePrintSettingsBlob(const VPrintSettings& inSettings);

// Writing: the legacy record of settings (empty without settings), and the
// extended-information block that carries the settings' own stored form
// (content kind 1, the record slot left zero): false, the buffer empty,
// without settings.
void TPrintFromVPrintSettings(const VPrintSettings* inSettings, std::vector<uint8_t>& outRecord);
bool FlattenPrintSettingsToLegacyExtendedInfo(const VPrintSettings* inSettings, std::vector<uint8_t>& outBlock);
// Both at once: the block as a "PS8Z" pseudo-resource of that number in
// the current store, written; or into the caller's handle (resized, or made
// when null; left empty when the block cannot be made or memory runs out).
// Then the record goes to the caller's record. Without settings nothing
// changes.
void SavePrintRecordWithLegacyExtendedInfo(const VPrintSettings* inSettings, TPrint8Z* outRecord, int16_t inResID);
void SavePrintRecordWithLegacyExtendedInfo(const VPrintSettings* inSettings, TPrint8Z* outRecord, char*** ioHandle);
constexpr uint32_t kPrintSettingsResType = FourCC("PS8Z");

// Repairs a record read from old storage: version 0 becomes an empty record
// of version 1; a record whose scale, copies and first page all read too
// large is taken as written in the other byte order and swapped.
void CheckRawTPrintData(TPrint8Z& ioRecord);
// One copy, every page.
void ResetPrintSettingsAfterLoading(VPrintSettings* ioSettings);

// The print settings a form stores as a legacy print record and the
// extended information kept with it (empty: none), made with the printer
// opened: the print manager's current settings, replaced by those of the
// record when it has a version, then updated from the extended
// information, and reset after loading (one copy, every page). outGiven
// (may be null) tells whether the record or the extended information gave
// anything; when neither did, the current settings come back as they are.
// None without the installed reader of extended information.
VRefPtr<VPrintSettings> LoadLegacyPrintSettings(const TPrint8Z& inRecord, const std::vector<uint8_t>& inExtension,
                                                bool* outGiven = nullptr);

}   // namespace ovak
