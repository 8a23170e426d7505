// Picture draw settings: copies that share the SVG settings by retain, and
// the origin transform recomputed whenever the base changes.
#include "platform/graphics/VPictureDrawSettings.h"

namespace ovak {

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

void VPictureDrawSettings::ComputeOriginTransform()
{
    fOriginTransform = VAffineTransform{};
    fOriginTransform.translateX = -double(fOriginX);
    fOriginTransform.translateY = -double(fOriginY);
}

}  // namespace ovak
