// The extended services of the picture slot: picture objects made from
// bytes and handles, copied, measured, drawn into a plug-in's cairo
// context, rendered into a cairo image, saved into handles and files, with
// the extra bytes a plug-in keeps with them; and the slot's deletion.
// A plug-in's picture pointer is used only when it is a picture lent to
// plug-ins (values/PluginPictures.h) or the picture of a variable it read
// that the variable still holds: any other answers -1 and is left alone.
#include <cairo.h>

#include <climits>
#include <cstring>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "platform/core/VError.h"
#include "platform/core/VFile.h"
#include "platform/core/VPictureValue.h"
#include "platform/graphics/VImageGraphicContext.h"
#include "platform/graphics/VPictureCodec.h"
#include "platform/graphics/VPictureData.h"
#include "platform/graphics/VPictureDrawSettings.h"
#include "platform/graphics/VPictureKinds.h"
#include "platform/mac/MacHandles.h"
#include "plugins/callbacks/detail/LanguageCallbacks.h"
#include "plugins/callbacks/detail/VariableCallbacks.h"
#include "plugins/detail/SystemCallbacks.h"
#include "plugins/sdk/8ZPluginAPI.h"
#include "values/PluginPictures.h"
#include "values/context/VLanguageErrors.h"

namespace ovak::plugins_detail {

namespace {

constexpr int16_t kErrNoPicture = -1;
constexpr int16_t kErrMemory = -108;
constexpr size_t kCodecIdUnits = 256;
// The answers of 668 in value1.
constexpr int64_t kEncodeNoEncoder = 1;
constexpr int64_t kEncodeBadArguments = 3;
constexpr int64_t kEncodeNoPicture = -50;

// The picture in the slot: null for none; false (with -1 in error) when
// the slot holds a pointer that is no lent picture.
bool SlotPicture(parmex& ioBlock, VPicture*& outPicture)
{
    outPicture = FindPluginPicture(ioBlock.picture);
    if (outPicture == nullptr)
        outPicture = var_FindVariablePicture(ioBlock.picture);
    if (outPicture == nullptr && ioBlock.picture != nullptr) {
        ioBlock.shortBlock.error = kErrNoPicture;
        return false;
    }
    return true;
}
// The picture in the slot, or null with -1 in error (none, or not lent).
VPicture* NeededPicture(parmex& ioBlock)
{
    VPicture* picture = nullptr;
    if (SlotPicture(ioBlock, picture) && picture == nullptr)
        ioBlock.shortBlock.error = kErrNoPicture;
    return picture;
}

// A new picture lent to the plug-in, a copy of inFrom (with its extra
// data) or empty; null when memory is short.
VPicture* NewPluginPicture(const VPicture* inFrom)
{
    VPicture* made = inFrom != nullptr ? new (std::nothrow) VPicture(*inFrom) : new (std::nothrow) VPicture();
    if (made == nullptr)
        return nullptr;
    LendPictureToPlugin(made);
    std::vector<uint8_t> extra;
    if (inFrom != nullptr && GetPluginPictureExtraData(inFrom, extra) && !extra.empty())
        (void)SetPluginPictureExtraData(made, std::move(extra));
    return made;
}
void DeletePluginPicture(VPicture* inPicture)
{
    if (ForgetPluginPicture(inPicture))
        delete inPicture;
}

// A new handle holding the bytes; null when memory is short or they do
// not fit a handle.
char** NewHandleOf(const uint8_t* inBytes, size_t inSize)
{
    if (inSize > size_t(INT32_MAX))
        return nullptr;
    char** handle = nouvhandle(int32_t(inSize));
    if (handle != nullptr && inSize != 0)
        std::memcpy(*handle, inBytes, inSize);
    return handle;
}
char** NewHandleOf(const std::vector<uint8_t>& inBytes) { return NewHandleOf(inBytes.data(), inBytes.size()); }

// The bytes given at object for value1 bytes: false for a negative size,
// or a positive one without an address.
bool GivenBytes(const parmex& inBlock, const uint8_t*& outBytes, size_t& outSize)
{
    const int64_t size = inBlock.shortBlock.value1;
    outBytes = static_cast<const uint8_t*>(inBlock.object);
    outSize = size > 0 ? size_t(size) : 0;
    return size >= 0 && (size == 0 || outBytes != nullptr);
}

// The picture's bytes into it, their kind named by the codec that knows
// them (empty when none does).
bool ReadBytesInto(VPicture& ioPicture, const uint8_t* inBytes, size_t inSize)
{
    const VPictureCodec* codec = inSize != 0 ? VPictureCodecFactory::Get().FindByData(inBytes, inSize) : nullptr;
    const StErrorDrop quiet;
    return ioPicture.FromPtr(inBytes, VSize(inSize), codec != nullptr ? codec->GetIdentifier() : VString()) == VE_OK;
}

// The decoded picture; null for an empty picture or bytes that do not
// decode (the toolbox's errors dropped).
VRefPtr<VPictureData> DecodedData(const VPicture& inPicture)
{
    VRefPtr<VPictureData> data;
    if (inPicture.IsPictEmpty())
        return data;
    const StErrorDrop quiet;
    if (VPictureData::CreateFromPicture(inPicture, data) != VE_OK)
        data = nullptr;
    return data;
}

// One data form of a picture: the forms of a picture in the native
// container, else the picture's own bytes; with the codec that reads it.
struct pic_Representation {
    VString fKind;
    const uint8_t* fBytes = nullptr;
    size_t fSize = 0;
    const VPictureCodec* fCodec = nullptr;
};
std::vector<pic_Representation> RepresentationsOf(const VPicture& inPicture)
{
    std::vector<pic_Representation> found;
    if (inPicture.IsPictEmpty())
        return found;
    const VPictureCodecFactory& codecs = VPictureCodecFactory::Get();
    std::vector<VNativePictureForm> forms;
    if (ReadNativePictureContainer(inPicture.GetDataPtr(), inPicture.GetDataSize(), forms)) {
        for (const VNativePictureForm& form : forms)
            found.push_back(
                {form.fKind, form.fBytes, form.fSize, codecs.FindCodec(form.fBytes, form.fSize, form.fKind)});
        return found;
    }
    found.push_back({inPicture.GetKindText(), inPicture.GetDataPtr(), inPicture.GetDataSize(),
                     codecs.FindCodec(inPicture.GetDataPtr(), inPicture.GetDataSize(), inPicture.GetKindText())});
    return found;
}
bool IsCodec(const pic_Representation& inForm, const char* inMime)
{
    return inForm.fCodec != nullptr && inForm.fCodec->GetIdentifier().EqualToString(VString(inMime), false);
}
const VPictureCodec& PngCodec() { return *VPictureCodecFactory::Get().FindByMimeType(VString("image/png")); }

// The picture drawn at its own size into a new image with its own drawing
// settings (for printing with inForPrinting); false when it does not
// decode.
bool RenderAtOwnSize(const VPicture& inPicture, bool inForPrinting, std::unique_ptr<VImageGraphicContext>& outImage)
{
    VRefPtr<VPictureData> data = DecodedData(inPicture);
    if (!data || !IsPictureSizeAllowed(data->GetWidth(), data->GetHeight()))
        return false;
    auto image = std::make_unique<VImageGraphicContext>(data->GetWidth(), data->GetHeight());
    if (!image->IsValid())
        return false;
    VPictureDrawSettings settings(&inPicture);
    settings.fForPrinting = inForPrinting ? 1 : 0;
    data->Draw(*image, data->GetBounds(), &settings);
    cairo_surface_flush(image->GetSurface());
    outImage = std::move(image);
    return true;
}

// The encoded bytes of a representation in its own format, or as PNG for
// the system's own container; false when it cannot be read or encoded.
bool BytesOfRepresentation(const pic_Representation& inForm, std::vector<uint8_t>& outBytes)
{
    outBytes.clear();
    if (inForm.fCodec == nullptr)
        return false;
    if (!inForm.fCodec->GetIdentifier().EqualToString(VString(kNativePictureKind), false)) {
        outBytes.assign(inForm.fBytes, inForm.fBytes + inForm.fSize);
        return true;
    }
    const StErrorDrop quiet;
    VRefPtr<VPictureData> data, png;
    if (VPictureData::Create(inForm.fBytes, inForm.fSize, inForm.fKind, data) != VE_OK ||
        data->Encode(VString("image/png"), nullptr, png) != VE_OK)
        return false;
    outBytes.assign(png->GetDataPtr(), png->GetDataPtr() + png->GetDataSize());
    return true;
}

// 668: the picture encoded into a file; value1 the answer.
int64_t EncodeToFile(const VPicture& inPicture, const parmex& inBlock)
{
    size_t idLength = 0;
    while (idLength < kCodecIdUnits && inBlock.uniName2[idLength] != 0)
        ++idLength;
    const VString path = inBlock.uniText.fString != nullptr && inBlock.uniText.fLength > 0
                             ? sys_UniField(inBlock.uniText.fString, size_t(inBlock.uniText.fLength))
                             : VString();
    if (idLength == kCodecIdUnits || path.IsEmpty())
        return kEncodeBadArguments;
    const VString codecId = sys_UniField(inBlock.uniName2, kCodecIdUnits);
    const VPictureCodec* codec = VPictureCodecFactory::Get().FindByMimeType(codecId);
    VRefPtr<VPictureData> data = DecodedData(inPicture);
    const bool sameFormat = codec != nullptr && data && data->GetCodec() == codec;
    if (codec == nullptr || (!codec->CanEncode() && !sameFormat))
        return kEncodeNoEncoder;
    const StErrorDrop quiet;
    VRefPtr<VPictureData> encoded;
    VError err = data ? data->Encode(codec->GetIdentifier(), nullptr, encoded) : vThrowError(VE_PICTURE_BAD_DATA);
    if (err != VE_OK)
        return int64_t(err);
    VFile file{VFilePath(path)};
    if (!file.IsValid())
        return GenericVFileErrorToMacErr(vThrowError(VE_FILE_NOT_FOUND));
    // Written whole beside the target and renamed over it: a failed write
    // leaves the file as it was.
    err = file.SetContent(encoded->GetDataPtr(), VSize(encoded->GetDataSize()), true, FCR_Overwrite);
    if (err == VE_OK)
        return 0;
    const int legacy = GenericVFileErrorToMacErr(err);
    return legacy != 0 ? legacy : int64_t(err);
}

// 671: the kinds of a representation, and its data into the plug-in's
// handle.
void ServePictureData(const VPicture* inPicture, parmex& ioBlock)
{
    parm& block = ioBlock.shortBlock;
    const std::vector<pic_Representation> forms =
        inPicture != nullptr ? RepresentationsOf(*inPicture) : std::vector<pic_Representation>();
    if (block.value1 < 0 || size_t(block.value1) >= forms.size()) {
        block.error = kErrNoPicture;
        return;
    }
    const pic_Representation& form = forms[size_t(block.value1)];
    const VPictureCodec* codec = form.fCodec;
    if (codec != nullptr && codec->GetIdentifier().EqualToString(VString(kNativePictureKind), false))
        codec = &PngCodec();   // the system's own container is given as PNG
    VString kinds;
    for (VIndex i = 0; codec != nullptr && i < codec->CountExtensions(); ++i) {
        VString extension;
        codec->GetNthExtension(i, extension);
        if (!kinds.IsEmpty())
            kinds += VString(";");
        kinds += VString(".");
        kinds += extension;
    }
    for (VIndex i = 0; codec != nullptr && i < codec->CountMimeTypes(); ++i) {
        VString mime;
        codec->GetNthMimeType(i, mime);
        if (!kinds.IsEmpty())
            kinds += VString(";");
        kinds += mime;
    }
    sys_SetUniText(kinds, ioBlock.uniText);
    auto** handle = static_cast<char**>(block.handle);
    if (handle == nullptr) {
        block.error = codec != nullptr ? 0 : kErrNoPicture;
        return;
    }
    std::vector<uint8_t> bytes;
    if (!BytesOfRepresentation(form, bytes)) {
        block.error = kErrNoPicture;
        return;
    }
    if (bytes.size() > size_t(INT32_MAX) || sethsize(handle, int32_t(bytes.size())) != 0) {
        block.error = kErrMemory;
        return;
    }
    if (!bytes.empty())
        std::memcpy(*handle, bytes.data(), bytes.size());
    block.error = 0;
}

// 642: the picture drawn into the plug-in's cairo context in the
// rectangle, through an image of the rectangle's size drawn with the
// block's settings.
void DrawIntoNativeContext(const VPicture& inPicture, parmex& ioBlock)
{
    parm& block = ioBlock.shortBlock;
    auto* cr = static_cast<cairo_t*>(ioBlock.object);
    const int64_t width = block.value3, height = block.value4;
    VRefPtr<VPictureData> data = DecodedData(inPicture);
    if (cr == nullptr || cairo_status(cr) != CAIRO_STATUS_SUCCESS || !data || !IsPictureSizeAllowed(width, height) ||
        width > kMaxPictureSide || height > kMaxPictureSide) {
        block.error = kErrNoPicture;
        return;
    }
    VImageGraphicContext image{int32_t(width), int32_t(height)};
    if (!image.IsValid()) {
        block.error = kErrMemory;
        return;
    }
    VPictureDrawSettings settings(&inPicture);
    if (block.longValue >= kPictureTruncatedTopLeft && block.longValue <= kPictureShrunkCentered)
        settings.fDisplayMode = block.longValue;
    if (block.flagA != 0)
        settings.fTransform.Scale(1, -1);   // a context whose y axis goes up: drawn upside down in place
    if (block.flagB != 0)
        settings.fForPrinting = 1;
    data->Draw(image, VRect{0, 0, double(width), double(height)}, &settings);
    cairo_surface_flush(image.GetSurface());
    const double left = double(block.value1), top = double(block.value2);
    cairo_save(cr);
    cairo_set_source_surface(cr, image.GetSurface(), left, top);
    cairo_rectangle(cr, left, top, double(width), double(height));
    cairo_fill(cr);
    cairo_restore(cr);
    block.error = 0;
}

}   // namespace

void pic_ServePictureToGif(int, parm& ioBlock)
{
    constexpr int64_t kNoEncodingMark = 0x5154494D;   // 'QTIM'
    ioBlock.value1 = 0;
    auto** handle = static_cast<char**>(ioBlock.handle);
    if (ioBlock.value2 == kNoEncodingMark || handle == nullptr)
        return;
    VPicture picture;
    if (!ReadBytesInto(picture, reinterpret_cast<const uint8_t*>(*handle), size_t(GetHandleSize(handle))))
        return;
    VRefPtr<VPictureData> data = DecodedData(picture);
    VRefPtr<VPictureData> gif;
    const StErrorDrop quiet;
    if (!data || data->Encode(VString("image/gif"), nullptr, gif) != VE_OK || !gif)
        return;
    ioBlock.value1 = int64_t(reinterpret_cast<intptr_t>(NewHandleOf(gif->GetDataPtr(), gif->GetDataSize())));
}

void pic_ServePictureSlot(int inSelector, parmex& ioBlock, bool)
{
    parm& block = ioBlock.shortBlock;
    VPicture* picture = nullptr;
    switch (inSelector) {
        case cbClearPicture:
            ioBlock.picture = nullptr;
            return;
        case cbDeletePicture:
            if (!SlotPicture(ioBlock, picture))
                return;
            if (picture != nullptr && FindPluginPicture(picture) == nullptr) {
                // A variable's own picture: the variable deletes it.
                block.error = kErrNoPicture;
                return;
            }
            DeletePluginPicture(picture);
            ioBlock.picture = nullptr;
            return;
        case cbPictureFromData: {
            const uint8_t* bytes = nullptr;
            size_t size = 0;
            if (!GivenBytes(ioBlock, bytes, size)) {
                block.error = kErrNoPicture;
                return;
            }
            VPicture* made = NewPluginPicture(nullptr);
            if (made == nullptr || !ReadBytesInto(*made, bytes, size)) {
                DeletePluginPicture(made);
                block.error = kErrMemory;
                return;
            }
            ioBlock.picture = made;
            return;
        }
        case cbPictureReadData: {
            const uint8_t* bytes = nullptr;
            size_t size = 0;
            if ((picture = NeededPicture(ioBlock)) == nullptr)
                return;
            if (!GivenBytes(ioBlock, bytes, size))
                block.error = kErrNoPicture;
            else if (!ReadBytesInto(*picture, bytes, size))
                block.error = kErrMemory;
            return;
        }
        case cbPictureFromHandle: {
            auto** handle = static_cast<char**>(block.handle);
            if (handle == nullptr) {
                block.error = kErrNoPicture;
                return;
            }
            VPicture* made = NewPluginPicture(nullptr);
            if (made == nullptr ||
                !ReadBytesInto(*made, reinterpret_cast<const uint8_t*>(*handle), size_t(GetHandleSize(handle)))) {
                DeletePluginPicture(made);
                block.error = kErrMemory;
                return;
            }
            ioBlock.picture = made;
            return;
        }
        case cbPictureValueOrCopy:
        case cbRetainPictureValue: {
            // A new object the plug-in owns: a copy (654 with value1), or
            // one sharing the picture's bytes (645, 654 without), an empty
            // one for no picture. The picture passed stays the plug-in's.
            if (!SlotPicture(ioBlock, picture))
                return;
            if (inSelector == cbPictureValueOrCopy && block.value1 != 0 && picture == nullptr) {
                block.error = kErrNoPicture;
                return;
            }
            VPicture* made = NewPluginPicture(picture);
            if (made == nullptr) {
                block.error = kErrMemory;
                return;
            }
            ioBlock.picture = made;
            return;
        }
        case cbPictureSize: {
            if ((picture = NeededPicture(ioBlock)) == nullptr)
                return;
            VRefPtr<VPictureData> data = DecodedData(*picture);
            block.value1 = data ? data->GetWidth() : 0;
            block.value2 = data ? data->GetHeight() : 0;
            return;
        }
        case cbPictureToHandle:
            block.handle = nullptr;
            if (!SlotPicture(ioBlock, picture) || picture == nullptr || picture->IsPictEmpty())
                return;
            block.handle = NewHandleOf(picture->GetDataPtr(), picture->GetDataSize());
            if (block.handle == nullptr)
                block.error = kErrMemory;
            return;
        case cbPictureToPict:
            block.handle = nullptr;
            if (!SlotPicture(ioBlock, picture) || picture == nullptr)
                return;
            for (const pic_Representation& form : RepresentationsOf(*picture)) {
                if (GetPictureKindOfData(form.fBytes, form.fSize).EqualToString(VString("image/x-pict"), false)) {
                    block.handle = NewHandleOf(form.fBytes, form.fSize);
                    if (block.handle == nullptr)
                        block.error = kErrMemory;
                    return;
                }
            }
            return;
        case cbSetPictureExtraData: {
            const uint8_t* bytes = nullptr;
            size_t size = 0;
            if ((picture = NeededPicture(ioBlock)) == nullptr)
                return;
            if (!GivenBytes(ioBlock, bytes, size)) {
                block.error = kErrNoPicture;
                return;
            }
            try {
                // Extra data is kept with the plug-in's own pictures only.
                if (!SetPluginPictureExtraData(picture, std::vector<uint8_t>(bytes, bytes + size)))
                    block.error = kErrNoPicture;
            } catch (const std::bad_alloc&) {
                block.error = kErrMemory;
            }
            return;
        }
        case cbGetPictureExtraData: {
            block.handle = nullptr;
            if (!SlotPicture(ioBlock, picture))
                return;
            std::vector<uint8_t> extra;
            if (picture != nullptr)
                (void)GetPluginPictureExtraData(picture, extra);
            block.handle = NewHandleOf(extra);
            if (block.handle == nullptr)
                block.error = kErrMemory;
            return;
        }
        case cbPictureForRtf: {
            block.handle = nullptr;
            ioBlock.uniName[0] = 0;
            if ((picture = NeededPicture(ioBlock)) == nullptr)
                return;
            // The bytes an RTF document embeds: a PNG or JPEG form as it
            // is, else the picture encoded as PNG.
            std::vector<uint8_t> bytes;
            VString kind;
            for (const pic_Representation& form : RepresentationsOf(*picture)) {
                if (IsCodec(form, "image/png") || IsCodec(form, "image/jpeg")) {
                    bytes.assign(form.fBytes, form.fBytes + form.fSize);
                    kind = form.fCodec->GetIdentifier();
                    break;
                }
            }
            std::unique_ptr<VImageGraphicContext> image;
            if (kind.IsEmpty() && RenderAtOwnSize(*picture, false, image) && image->GetPNGBytes(bytes))
                kind = VString("image/png");
            if (kind.IsEmpty()) {
                block.error = kErrNoPicture;
                return;
            }
            block.handle = NewHandleOf(bytes);
            if (block.handle == nullptr) {
                block.error = kErrMemory;
                return;
            }
            sys_SetUniField(kind, ioBlock.uniName, 256);
            return;
        }
        case cbNativePictureForScreen: {
            // A cairo image surface (ARGB32) of the picture at its own size,
            // which the plug-in destroys with cairo_surface_destroy.
            block.handle = nullptr;
            if (!SlotPicture(ioBlock, picture) || picture == nullptr)
                return;
            std::unique_ptr<VImageGraphicContext> image;
            if (RenderAtOwnSize(*picture, false, image))
                block.handle = cairo_surface_reference(image->GetSurface());
            return;
        }
        case cbPictureForPrinting: {
            // The picture drawn for printing, as PNG bytes in a new handle.
            block.handle = nullptr;
            if ((picture = NeededPicture(ioBlock)) == nullptr)
                return;
            std::unique_ptr<VImageGraphicContext> image;
            std::vector<uint8_t> bytes;
            if (RenderAtOwnSize(*picture, true, image) && image->GetPNGBytes(bytes))
                block.handle = NewHandleOf(bytes);
            return;
        }
        case cbDrawPicture:
            if ((picture = NeededPicture(ioBlock)) != nullptr)
                DrawIntoNativeContext(*picture, ioBlock);
            return;
        case cbEncodePictureToFile:
            if (!SlotPicture(ioBlock, picture) || picture == nullptr) {
                block.value1 = kEncodeNoPicture;
                return;
            }
            block.value1 = EncodeToFile(*picture, ioBlock);
            return;
        case cbPictureData:
            if (SlotPicture(ioBlock, picture))
                ServePictureData(picture, ioBlock);
            return;
        default:
            return;
    }
}

}   // namespace ovak::plugins_detail
