// The picture data provider, the proxy cache's base and the drag image.
#include "platform/graphics/VPictureServices.h"

#include <algorithm>
#include <cstring>

#include "platform/core/VError.h"
#include "platform/graphics/VPictureData.h"
#include "platform/graphics/VPictureDrawSettings.h"
#include "platform/graphics/VPictureOperations.h"

namespace ovak {

VPictureDataProvider::VPictureDataProvider(std::shared_ptr<const std::vector<uint8_t>> inSource)
    : fSource(std::move(inSource))
{
}

VError VPictureDataProvider::GetData(void* ioBuffer, size_t inOffset, size_t inSize, size_t* outRead)
{
    if (outRead != nullptr)
        *outRead = 0;
    fDirectAccess.reset();
    VError err = VE_OK;
    if (!fSource) {
        err = vThrowError(VE_PICTURE_NO_DATA_SOURCE);
    } else if (ioBuffer == nullptr && inSize != 0) {
        err = vThrowError(VE_INVALID_PARAMETER);
    } else if (inOffset > fSource->size()) {
        err = vThrowError(VE_STREAM_EOF);
    } else {
        const size_t n = std::min(inSize, fSource->size() - inOffset);
        if (n != 0)
            std::memcpy(ioBuffer, fSource->data() + inOffset, n);
        if (outRead != nullptr)
            *outRead = n;
    }
    fLastError = err;
    return err;
}

const uint8_t* VPictureDataProvider::BeginDirectAccess()
{
    fDirectAccess = fSource;
    return fDirectAccess ? fDirectAccess->data() : nullptr;
}

VError VPictureDataProvider::EndDirectAccess()
{
    fDirectAccess.reset();
    fLastError = fSource ? VE_OK : vThrowError(VE_PICTURE_NO_DATA_SOURCE);
    return fLastError;
}

void VPictureProxyCache::_Clear(const VString&) {}

void VDragImageInfo::SetDragImage(const VPicture& inPicture, const VPoint& inOffset, bool inThumbnail)
{
    ++fChangeCount;
    fPicture = inPicture;
    fOffset = inOffset;
    if (!inThumbnail || inPicture.IsPictEmpty())
        return;
    StErrorDrop dropped;
    VRefPtr<VPictureData> data, thumbnail;
    if (VPictureData::CreateFromPicture(inPicture, data) == VE_OK &&
        (data->GetWidth() > kThumbnailSide || data->GetHeight() > kThumbnailSide) &&
        BuildThumbnail(*data, std::min(data->GetWidth(), kThumbnailSide), std::min(data->GetHeight(), kThumbnailSide),
                       kPictureShrunkCentered, VColor(255, 255, 255, 255), thumbnail) == VE_OK &&
        thumbnail->ToPicture(fPicture) == VE_OK) {
        fOffset = {128, 128};
    }
    // A picture that does not decode is dragged as it is.
}

}  // namespace ovak
