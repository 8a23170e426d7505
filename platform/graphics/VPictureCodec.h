// Picture codecs and their factory: one codec per format (PNG, JPEG, GIF,
// BMP, TIFF, SVG, PDF, and the native container of data forms), found by file extension, MIME type or the bytes'
// signature. A codec reads the size from the header, decodes into a cairo
// surface (an image for bitmaps, a recording of vectors for SVG and PDF)
// and, for bitmaps, encodes an image surface back into bytes.
// Thread rule: the factory and its codecs are built once and never change;
// any task may use them at the same time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/core/VString.h"
#include "platform/core/VTypes.h"

struct _cairo_surface;

namespace ovak {

class VValueBag;

// Decoding refuses any picture of more pixels than this (checked on the
// header, before a pixel is allocated): 100 megapixels, about 400 MB of
// decoded image.
constexpr int64_t kMaxPicturePixels = 100'000'000;
// Neither side of a picture may exceed this (cairo's own limit).
constexpr int32_t kMaxPictureSide = 32767;

constexpr OsType kCOMPONENT_PICTURE = FourCC("PICT");
constexpr VError VE_PICTURE_BAD_DATA = MakeError(kCOMPONENT_PICTURE, 1);    // damaged or unreadable bytes
constexpr VError VE_PICTURE_TOO_LARGE = MakeError(kCOMPONENT_PICTURE, 2);   // beyond the pixel limit
constexpr VError VE_PICTURE_NO_CODEC = MakeError(kCOMPONENT_PICTURE, 3);    // no codec knows the format
constexpr VError VE_PICTURE_CANNOT_ENCODE = MakeError(kCOMPONENT_PICTURE, 4);

// True when a picture of that size may be decoded (both sides at least 1).
bool IsPictureSizeAllowed(int64_t inWidth, int64_t inHeight);
// A picture of several frames keeps at most this many.
constexpr size_t kMaxPictureFrames = 1024;

// One frame of a picture: a surface the holder destroys, and how long it
// shows (milliseconds; 0 when the picture does not say).
struct VPictureFrame {
    _cairo_surface* fSurface = nullptr;
    int32_t fDelay = 0;
};

class VPictureCodec {
public:
    virtual ~VPictureCodec() = default;

    // The codec's own MIME type ("image/png"), which names it.
    const VString& GetIdentifier() const { return fMimeTypes.front(); }
    VIndex CountExtensions() const { return VIndex(fExtensions.size()); }
    VIndex CountMimeTypes() const { return VIndex(fMimeTypes.size()); }
    // Extension (without its dot) or MIME type number inIndex from 0; an
    // empty text outside 0 to count - 1.
    void GetNthExtension(VIndex inIndex, VString& outExtension) const;
    void GetNthMimeType(VIndex inIndex, VString& outMimeType) const;
    bool MatchExtension(const VString& inExtension) const;   // with or without the dot, any case
    bool MatchMimeType(const VString& inMimeType) const;

    // Vector formats keep their bytes: they are drawn from a recording and
    // never encoded from pixels.
    virtual bool IsVector() const { return false; }
    virtual bool CanEncode() const { return false; }
    // True when the bytes carry this codec's signature.
    virtual bool ValidateData(const uint8_t* inBytes, size_t inSize) const;

    // The size in pixels (points for vectors) from the header alone; an
    // error for damaged bytes or a size beyond the limits.
    [[nodiscard]] virtual VError ReadSize(const uint8_t* inBytes, size_t inSize, int32_t& outWidth,
                                          int32_t& outHeight) const = 0;
    // A new surface that the caller destroys: an ARGB32 image surface
    // (premultiplied) for bitmaps, a recording surface of extents (0, 0,
    // width, height) for vectors.
    [[nodiscard]] virtual VError Decode(const uint8_t* inBytes, size_t inSize, _cairo_surface** outSurface) const = 0;
    // Every frame of a picture that has several (formats of one frame give
    // the decoded picture alone), their decoded pixels together within the
    // pixel limit. On an error no frame is left.
    [[nodiscard]] virtual VError DecodeFrames(const uint8_t* inBytes, size_t inSize,
                                              std::vector<VPictureFrame>& outFrames) const;
    // Encodes an ARGB32 image surface. The settings bag may hold the
    // ImageEncoding keys (quality, compression); null gives the defaults.
    [[nodiscard]] virtual VError Encode(_cairo_surface* inImage, const VValueBag* inSettings,
                                        std::vector<uint8_t>& outBytes) const;

protected:
    VPictureCodec(std::vector<VString> inMimeTypes, std::vector<VString> inExtensions);

private:
    std::vector<VString> fMimeTypes;
    std::vector<VString> fExtensions;
};

// The native picture container (kind kNativePictureKind, extension
// "8pct"): several data forms of one picture, each the bytes of a format
// with the kind text naming it. Its codec draws the first form that
// another codec reads and encodes no pixels: a picture goes into it as the
// bytes it has.
inline constexpr char kNativePictureKind[] = "image/x-8pct";
struct VNativePictureForm {
    VString fKind;
    const uint8_t* fBytes = nullptr;   // inside the bytes read, or the writer's
    size_t fSize = 0;
};
// The forms of a container (pointing into inBytes); false for bytes that
// are none, or are cut.
bool ReadNativePictureContainer(const uint8_t* inBytes, size_t inSize, std::vector<VNativePictureForm>& outForms);
// A container of the forms (at least one).
[[nodiscard]] VError WriteNativePictureContainer(const std::vector<VNativePictureForm>& inForms,
                                                 std::vector<uint8_t>& outBytes);

class VPictureCodecFactory {
public:
    // The one factory of the process, with every codec of the platform.
    static const VPictureCodecFactory& Get();

    VIndex CountCodecs() const { return VIndex(fCodecs.size()); }
    const VPictureCodec* GetNthCodec(VIndex inIndex) const;   // from 0; null outside
    // Null when no codec matches.
    const VPictureCodec* FindByExtension(const VString& inExtension) const;
    const VPictureCodec* FindByMimeType(const VString& inMimeType) const;
    const VPictureCodec* FindByData(const uint8_t* inBytes, size_t inSize) const;
    // The codec of bytes given with a kind text (a MIME type or an
    // extension): the signature decides, the kind only when it has none
    // (SVG text may start with anything).
    const VPictureCodec* FindCodec(const uint8_t* inBytes, size_t inSize, const VString& inKind) const;
    // True when a codec knows the bytes and can read their size.
    bool CheckData(const uint8_t* inBytes, size_t inSize) const;

    VPictureCodecFactory(const VPictureCodecFactory&) = delete;
    VPictureCodecFactory& operator=(const VPictureCodecFactory&) = delete;
    ~VPictureCodecFactory();

private:
    VPictureCodecFactory();
    std::vector<const VPictureCodec*> fCodecs;
};

}  // namespace ovak
