// Picture draw settings: copies that share the SVG settings by retain, and
// the origin transform recomputed whenever the base changes.
#include "platform/graphics/VPictureDrawSettings.h"

#include "platform/core/VErrorContextInstaller.h"
#include "platform/graphics/VPictureData.h"

namespace ovak {

VPictureSVGSettings::~VPictureSVGSettings()
{
    if (fRendered != nullptr)
        fRendered->Release();
}

// Swaps the document and forgets its decode under one lock, so RetainRenderedData can't pair the
// new document with the old picture.
void VPictureSVGSettings::SetDocument(std::shared_ptr<const std::vector<uint8_t>> inDocument)
{
    std::lock_guard<std::mutex> lock(fLock);
    fDocument = std::move(inDocument);
    if (fRendered != nullptr)
        fRendered->Release();
    fRendered = nullptr;
    fRenderTried = false;
}

VPictureData* VPictureSVGSettings::RetainRenderedData() const
{
    std::lock_guard<std::mutex> lock(fLock);
    // Compares the pointers, not the bytes: an equal document held in another vector is still
    // decoded.
    if (!fDocument || fDocument == fSource)
        return nullptr;
    if (!fRenderTried) {
        // Set before decoding so that a failure is remembered too; a document that does not decode
        // gives null on later calls without another try, until SetDocument clears the flag.
        fRenderTried = true;
        VRefPtr<VPictureData> data;
        StErrorContextInstaller quiet(false);
        if (VPictureData::Create(fDocument, VString("image/svg+xml"), data) == VE_OK) {
            fRendered = data.Get();
            // Keeps the picture alive once the local data gives up its own reference at the end of
            // the block.
            fRendered->Retain();
        }
    }
    // This second reference is the caller's, so a later SetDocument can't free the picture while
    // it is in use.
    if (fRendered != nullptr)
        fRendered->Retain();
    return fRendered;
}

VPictureDrawSettings::VPictureDrawSettings(const VPicture*) { ComputeOriginTransform(); }

VPictureDrawSettings::VPictureDrawSettings(const VPictureDrawSettings& inOther)
    : VPictureDrawSettings_Base(inOther)
{
    _FromVPictureDrawSettings(inOther);
}

VPictureDrawSettings& VPictureDrawSettings::operator=(const VPictureDrawSettings& inOther)
{
    if (this != &inOther)
        _FromVPictureDrawSettings(inOther);
    return *this;
}

VPictureDrawSettings::~VPictureDrawSettings() { SetAndRetainSVGSettings(nullptr); }

void VPictureDrawSettings::_FromVPictureDrawSettings(const VPictureDrawSettings& inOther)
{
    VPictureDrawSettings_Base::_FromVPictureDrawSettings(inOther);
    fThumbnailMode = inOther.fThumbnailMode;
    fDeviceFlags = inOther.fDeviceFlags;
    fInterpolation = inOther.fInterpolation;
    fReserved = inOther.fReserved;
    fPackedOptions = inOther.fPackedOptions;
    // Shared, not cloned: a SetDocument made through one copy shows in the others.
    SetAndRetainSVGSettings(inOther.fSVGSettings);
    ComputeOriginTransform();
}

void VPictureDrawSettings::SetAndRetainSVGSettings(VPictureSVGSettings* inSettings)
{
    if (inSettings == fSVGSettings)
        return;
    if (inSettings != nullptr)
        inSettings->Retain();
    if (fSVGSettings != nullptr)
        fSVGSettings->Release();
    fSVGSettings = inSettings;
}

// Must run again after fOriginX or fOriginY is written directly. An origin of (10, 4) gives a
// translation of (-10, -4).
void VPictureDrawSettings::ComputeOriginTransform()
{
    fOriginTransform = VAffineTransform{};
    fOriginTransform.translateX = -double(fOriginX);
    fOriginTransform.translateY = -double(fOriginY);
}

}  // namespace ovak
