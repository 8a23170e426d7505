// The page setup of a binary form: print settings made from the legacy
// print record and extended information that "Rfor" keeps, and stored back
// into them. Settings are made anew at each request, so a read, a revert or
// an undo that brings other bytes back brings their settings with them.
#include <algorithm>
#include <cstring>
#include <vector>

#include "formeditor/objects/document/VIFFLayoutContent.h"
#include "forms/model/VLegacyPrintRecord.h"
#include "forms/printing/V8ZPrintManager_OVAK.h"
#include "platform/graphics/VPrintSettings.h"

using ovak::TPrint8Z;

namespace {

// An extended-information block of content kind 0 around a bare print
// record, which the installed reader turns into settings.
std::vector<uint8_t> lyps_RecordBlock(const uint8_t* inRecord)
{
    namespace myres = ovak::myres;
    std::vector<uint8_t> block(myres::kLegacyOffset + TPrint8Z::kSize, 0);
    const uint32_t offset = uint32_t(myres::kLegacyOffset);
    const uint16_t version = myres::kVersion1, kind = 0;
    std::memcpy(block.data() + myres::kRecordOffset, &offset, sizeof offset);
    std::memcpy(block.data() + myres::kVersion, &version, sizeof version);
    std::memcpy(block.data() + myres::kContentKind, &kind, sizeof kind);
    std::memcpy(block.data() + myres::kLegacyOffset, inRecord, TPrint8Z::kSize);
    return block;
}

bool lyps_IsEmpty(const Rect& inRect) { return inRect.bottom <= inRect.top || inRect.right <= inRect.left; }

}   // namespace

ovak::VRefPtr<ovak::VPrintSettings> VIFFLayoutContent::RetainPrintSettings() const
{
    ovak::StOpenPrinter printer;
    ovak::VRefPtr<ovak::VPrintSettings> settings = ovak::V8ZPrintManager_OVAK::Get().GetPrintSettings().Clone();
    const VIFFFormProperties& p = fHeader.properties;
    ovak::VLegacyPrintSettingsUpdater update = ovak::GetLegacyPrintSettingsUpdater();
    if (!settings || update == nullptr)
        return settings;
    TPrint8Z record;
    std::memcpy(record.fBytes, p.printRecord.data(), TPrint8Z::kSize);
    if (record.GetWord(TPrint8Z::kVersion) != 0) {
        const std::vector<uint8_t> block = lyps_RecordBlock(record.fBytes);
        (void)update(settings.Get(), block.data(), block.size());
    }
    if (!p.printExtension.empty()) {
        // The reader takes its own copy: an extension it refuses changes
        // nothing.
        const std::vector<uint8_t> extension = p.printExtension;
        (void)update(settings.Get(), extension.data(), extension.size());
    }
    ovak::ResetPrintSettingsAfterLoading(settings.Get());
    return settings;
}

void VIFFLayoutContent::UpdatePrintSettings(const ovak::VPrintSettings* inSettings)
{
    if (inSettings == nullptr)
        return;
    ovak::StOpenPrinter printer;
    VIFFFormProperties& p = fHeader.properties;
    std::vector<uint8_t> record;
    ovak::TPrintFromVPrintSettings(inSettings, record);
    p.printRecord.fill(0);
    std::memcpy(p.printRecord.data(), record.data(), std::min(record.size(), p.printRecord.size()));
    std::vector<uint8_t> extension;
    if (ovak::FlattenPrintSettingsToLegacyExtendedInfo(inSettings, extension))
        p.printExtension = std::move(extension);
    else
        p.printExtension.clear();
    // Without form properties no "Rfor" is written, and the page setup
    // would be lost at the save.
    if (p.infoVersion == 0)
        p.infoVersion = 2;
    fHeader.printablePage = Rect{0, -1, 0, -1};
    Touch(false);
}

Rect VIFFLayoutContent::GetPrintRecordPageRect()
{
    Rect& page = fHeader.printablePage;
    if (lyps_IsEmpty(page)) {
        if (ovak::VRefPtr<ovak::VPrintSettings> settings = RetainPrintSettings()) {
            const ovak::VRect r = settings->GetAdjustedPageRect(72);
            page = Rect{int16_t(r.GetTop()), int16_t(r.GetLeft()), int16_t(r.GetBottom()), int16_t(r.GetRight())};
        }
    }
    return page;
}

int16_t VIFFLayoutContent::GetPrintRecordHRes()
{
    if (fHeader.printResolutionH == 0)
        fHeader.printResolutionH = 72;
    return fHeader.printResolutionH;
}

int16_t VIFFLayoutContent::GetPrintRecordVRes()
{
    if (fHeader.printResolutionV == 0)
        fHeader.printResolutionV = 72;
    return fHeader.printResolutionV;
}
