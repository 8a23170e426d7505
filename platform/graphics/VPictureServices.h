// Small services around pictures: the data provider that reads a
// picture's bytes from its data source, the proxy cache's base, and the
// drag image of a drag (the picture or a thumbnail of it, with its offset).
// Thread rule: each object is used by one task at a time (its owner's).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/VObject.h"
#include "platform/core/VPictureValue.h"
#include "platform/core/VString.h"
#include "platform/graphics/VGeometry.h"
#include "toolbox/VRefPtr.h"

namespace ovak {

// The error a provider without a data source gives: number 1 of the
// component "ovak".
constexpr VError VE_PICTURE_NO_DATA_SOURCE = MakeError(kCOMPONENT_TOOLBOX, 1);

class VPictureDataProvider : public VObject, public IRefCountable {
public:
    // A provider over shared bytes (null: no data source).
    explicit VPictureDataProvider(std::shared_ptr<const std::vector<uint8_t>> inSource = nullptr);

    // Copies up to inSize bytes from inOffset into ioBuffer (outRead: how
    // many; fewer at the end of the data). Without a data source the error
    // VE_PICTURE_NO_DATA_SOURCE. Either way the temporary object of a
    // direct access is released and the result kept as the last error.
    [[nodiscard]] VError GetData(void* ioBuffer, size_t inOffset, size_t inSize, size_t* outRead = nullptr);
    // The bytes themselves until EndDirectAccess (null without a source);
    // the provider holds them meanwhile.
    const uint8_t* BeginDirectAccess();
    [[nodiscard]] VError EndDirectAccess();
    [[nodiscard]] VError GetLastError() const { return fLastError; }
    size_t GetDataSize() const { return fSource ? fSource->size() : 0; }

private:
    std::shared_ptr<const std::vector<uint8_t>> fSource;
    std::shared_ptr<const std::vector<uint8_t>> fDirectAccess;   // the temporary object
    VError fLastError = VE_OK;
};

// The cache of pictures loaded by reference; the base keeps nothing.
class VPictureProxyCache : public VObject {
public:
    ~VPictureProxyCache() override = default;
    // Forgets the picture of that name; the base version does nothing.
    virtual void _Clear(const VString& inName);
};

class VDragImageInfo {
public:
    static constexpr int32_t kThumbnailSide = 256;

    // The drag image: with inThumbnail and a picture wider or higher than
    // 256, a thumbnail of at most 256 x 256 (proportional and centred, on
    // opaque white) with the offset (128, 128); otherwise the picture and
    // the given offset. Every call counts as a change.
    void SetDragImage(const VPicture& inPicture, const VPoint& inOffset, bool inThumbnail);
    const VPicture& GetPicture() const { return fPicture; }
    const VPoint& GetOffset() const { return fOffset; }
    uint32_t GetChangeCount() const { return fChangeCount; }

private:
    VPicture fPicture;
    VPoint fOffset;
    uint32_t fChangeCount = 0;
};

}  // namespace ovak
