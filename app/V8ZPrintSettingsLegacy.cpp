// Legacy print records to print settings.
#include "app/detail/V8ZPrintSettingsLegacy.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "forms/model/VLegacyPrintRecord.h"
#include "platform/core/VUUID.h"
#include "platform/graphics/VPaper.h"
#include "platform/graphics/VPrintSettingsStream.h"
#include "platform/graphics/VPrinter.h"

namespace ovak {

namespace {

template <class T>
T lps_Read(const uint8_t* inBytes)
{
    T v{};
    std::memcpy(&v, inBytes, sizeof v);
    return v;
}

}   // namespace

VRefPtr<VPrintSettings> VPrintSettingsFromTPrint(const TPrint8Z* inRecord, const VPrintSettings* inBase)
{
    if (inRecord == nullptr)
        return VRefPtr<VPrintSettings>();
    VRefPtr<VPrintSettings> settings =
        inBase != nullptr ? inBase->Clone() : VRefPtr<VPrintSettings>(new VPrintSettings(), false);
    VPrinter* printer = settings->GetVPrinter();
    if (printer == nullptr)
        return VRefPtr<VPrintSettings>();
    int32_t width = 0, height = 0, orientation = 1, scale = 100;
    PageFormatFromTPrint(printer, *inRecord, width, height, orientation, scale);
    // The paper as it stands, whatever the orientation.
    const double paperWidth = orientation == 2 ? std::min(width, height) : width;
    const double paperHeight = orientation == 2 ? std::max(width, height) : height;
    if (paperWidth > 0 && paperHeight > 0) {
        VRefPtr<VPaper> paper = printer->RetainPaperBySize(paperWidth, paperHeight, true, 1);
        if (!paper) {
            VString id;
            VUUID(true).GetString(id);
            paper = VPaper::CreateCustomPaper(id, VString("Other"), paperWidth, paperHeight,
                                              printer->GetDefaultPrintMargins());
        }
        if (paper)
            settings->SetPaper(paper.Get());
    }
    settings->SetPageOrientation(orientation == 2 ? EPrintOrientation::kLandscape : EPrintOrientation::kPortrait);
    if (scale > 0)
        settings->SetPageScale(scale);
    const int16_t first = inRecord->GetWord(TPrint8Z::kFirstPage), last = inRecord->GetWord(TPrint8Z::kLastPage);
    settings->SetPageRange(first > 0 ? first : 1, last == TPrint8Z::kToTheEnd ? VPrintSettings::kLastPage : last);
    const int16_t copies = inRecord->GetWord(TPrint8Z::kCopies);
    if (copies > 0)
        settings->SetCopies(copies);
    return settings;
}

bool UpdatePrintSettingsWithLegacyExtendedInfo(VPrintSettings* ioSettings, const uint8_t* inRecord, size_t inSize)
{
    if (ioSettings == nullptr || inRecord == nullptr || inSize == 0 || !IsValidMyResPrintRecord(inRecord, inSize))
        return false;
    const uint16_t kind = lps_Read<uint16_t>(inRecord + myres::kContentKind);
    const uint32_t offset = lps_Read<uint32_t>(inRecord + myres::kRecordOffset);
    if (kind == 2) {
        ioSettings->SetCopies(lps_Read<int32_t>(inRecord + myres::kCopies));
        ioSettings->SetPageScale(lps_Read<double>(inRecord + myres::kScale));
        ioSettings->SetPageOrientation(lps_Read<int16_t>(inRecord + myres::kOrientation) == 1
                                           ? EPrintOrientation::kPortrait
                                           : EPrintOrientation::kLandscape);
        ioSettings->SetPageRange(lps_Read<int32_t>(inRecord + myres::kFirstPage),
                                 lps_Read<int32_t>(inRecord + myres::kLastPage));
        return false;
    }
    if (kind == 0) {
        TPrint8Z record;
        std::memcpy(record.fBytes, inRecord + offset, TPrint8Z::kSize);
        if (VRefPtr<VPrintSettings> made = VPrintSettingsFromTPrint(&record, ioSettings))
            *ioSettings = *made;
        return false;
    }
    // Kind 1: the platform data after the legacy record, applied when it
    // is exactly what the header announces (the stored form of settings).
    const uint32_t settingsLength = lps_Read<uint32_t>(inRecord + myres::kSettingsLength);
    const uint32_t formatLength = lps_Read<uint32_t>(inRecord + myres::kFormatLength);
    if (uint64_t(offset) + TPrint8Z::kSize + settingsLength + formatLength != inSize)
        return false;
    bool applied = false;
    const uint8_t* data = inRecord + offset + TPrint8Z::kSize;
    for (uint32_t length : {settingsLength, formatLength}) {
        if (length > 0) {
            VPrintSettingsReader reader(data, length);
            applied = reader.Apply(*ioSettings) || applied;
        }
        data += length;
    }
    return applied;
}

VRefPtr<VPrintSettings> LoadPrintRecordWithLegacyExtendedInfo(const TPrint8Z& inRecord, const uint8_t* inBlock,
                                                              size_t inBlockSize)
{
    VRefPtr<VPrintSettings> settings = VPrintSettingsFromTPrint(&inRecord, nullptr);
    if (settings && inBlock != nullptr && inBlockSize > 0)
        (void)UpdatePrintSettingsWithLegacyExtendedInfo(settings.Get(), inBlock, inBlockSize);
    return settings;
}

void InstallLegacyPrintSettings() { SetLegacyPrintSettingsUpdater(&UpdatePrintSettingsWithLegacyExtendedInfo); }

}   // namespace ovak
