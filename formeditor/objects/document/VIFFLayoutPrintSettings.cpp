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

bool lyps_IsEmpty(const Rect& inRect) { return inRect.bottom <= inRect.top || inRect.right <= inRect.left; }

}   // namespace

ovak::VRefPtr<ovak::VPrintSettings> VIFFLayoutContent::RetainPrintSettings() const
{
    const VIFFFormProperties& p = fHeader.properties;
    TPrint8Z record;
    std::memcpy(record.fBytes, p.printRecord.data(), TPrint8Z::kSize);
    return ovak::LoadLegacyPrintSettings(record, p.printExtension);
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
    fPrintSettingsChanged = true;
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
