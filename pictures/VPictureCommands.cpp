// The picture commands (see the header). Each reads its parameters through
// the calling convention and uses the platform's codecs and picture
// operations; a failure of a codec, a file or an encoding only sets OK (and
// empties Document where the command sets it), so their errors are dropped
// from the stack here.
#include "pictures/VPictureCommands.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <vector>

#include "Sources/CoreRuntime/detail/SystemCmdsSupport.h"
#include "Sources/CoreRuntime/detail/ValueCmdsSupport.h"
#include "Sources/CoreRuntime/params/VLanguagePaths.h"
#include "language/definition/VCommandRegistration.h"
#include "language/definition/VCommandNumbers.h"
#include "pictures/detail/VGraphSVG_8ztags.h"
#include "pictures/detail/VPictureMetaCommands.h"
#include "platform/core/VError.h"
#include "platform/core/VFile.h"
#include "platform/core/VPictureValue.h"
#include "platform/core/VValueBag.h"
#include "platform/graphics/VColor.h"
#include "platform/graphics/VPictureCodec.h"
#include "platform/graphics/VPictureData.h"
#include "platform/graphics/VPictureDrawSettings.h"
#include "platform/graphics/VPictureKinds.h"
#include "platform/graphics/VPictureMetadata.h"
#include "platform/graphics/VPictureOperations.h"
#include "platform/graphics/VPictureSVG.h"
#include "platform/gui/VSound.h"
#include "platform/core/VMemoryBuffer.h"
#include "values/calling/VCommandParams.h"
#include "values/datasources/VDataSources.h"
#include "pictures/detail/VPictureLibraryCommands.h"

namespace ovak {

namespace {

// A picture file larger than this is not read (1 GiB): no picture format
// we decode needs more, and reading it would hold it all in memory.
constexpr int64_t kMaxPictureFileSize = int64_t(1) << 30;
// How much of a file the picture file test reads: enough for the headers
// of every format we know.
constexpr size_t kPictureHeaderBytes = 64 * 1024;
// The thumbnail's default side and mode.
constexpr int32_t kThumbnailSide = 48;
constexpr int32_t kThumbnailMode = 6;

// Operators of TRANSFORM PICTURE.
enum : int32_t {
    kTransform_Reset = 0,
    kTransform_Scale = 1,
    kTransform_Translate = 2,
    kTransform_FlipHorizontally = 3,
    kTransform_FlipVertically = 4,
    kTransform_Rotate = 5,
    kTransform_Shear = 9,
    kTransform_Crop = 100,
    kTransform_Grey = 101,
    kTransform_Transparency = 102,
    kTransform_Matrix = 1969,
    kTransform_Blend = 1972,
};

// Operators of COMBINE PICTURES.
enum : int32_t {
    kCombine_Horizontal = 1,
    kCombine_Vertical = 2,
    kCombine_Superimposed = 3,
};

// The codec an identifier names: a MIME type ("image/png") or an extension
// with or without its dot (".png"); null when none does.
const VPictureCodec* FindCodecByIdentifier(const VString& inIdentifier)
{
    if (inIdentifier.IsEmpty())
        return nullptr;
    const VPictureCodecFactory& factory = VPictureCodecFactory::Get();
    const VPictureCodec* codec = factory.FindByMimeType(inIdentifier);
    return codec != nullptr ? codec : factory.FindByExtension(inIdentifier);
}

// True for the codec of the native container of data forms.
bool IsNativeCodec(const VPictureCodec* inCodec)
{
    return inCodec != nullptr && inCodec->MatchMimeType(VString(kNativePictureKind));
}

// The identifier the commands give for a codec: its own extension with its
// dot (".png"), which is also what the methods pass back.
VString DefaultIdentifier(const VPictureCodec& inCodec)
{
    VString extension;
    inCodec.GetNthExtension(0, extension);
    VString identifier(".");
    identifier += extension;
    return identifier;
}

// The picture data of a picture that a codec knows, or null.
VRefPtr<VPictureData> DataOf(const VPicture& inPicture)
{
    VRefPtr<VPictureData> data;
    if (inPicture.IsPictEmpty() || VPictureData::CreateFromPicture(inPicture, data) != VE_OK)
        return {};
    return data;
}

// True when the data decodes to the end: a header that reads does not say
// that the pixels behind it are all there.
bool DecodesWhole(const VPictureData& inData)
{
    cairo_surface_t* surface = inData.RetainSurface();
    if (surface == nullptr)
        return false;
    cairo_surface_destroy(surface);
    return true;
}

// A picture of encoded bytes. Without an identifier a codec must know the
// bytes by their signature (or, for SVG, their text). With one that names
// a codec, that codec must read them. With one that names no codec the
// bytes are kept as they are under that identifier, so that they go back
// out unchanged. inCheckAll: the data must decode to the end, not only
// their header.
bool MakePicture(const uint8_t* inBytes, size_t inSize, const VString& inIdentifier, bool inCheckAll,
                 VPicture& outPicture)
{
    outPicture.Clear();
    if (inSize == 0)
        return false;
    const VPictureCodec* named = FindCodecByIdentifier(inIdentifier);
    if (!inIdentifier.IsEmpty() && named == nullptr)
        return outPicture.FromPtr(inBytes, inSize, inIdentifier) == VE_OK;
    VRefPtr<VPictureData> data;
    const VString kind = named != nullptr ? named->GetIdentifier() : VString();
    if (VPictureData::Create(inBytes, inSize, kind, data) != VE_OK)
        return false;
    if ((named != nullptr && data->GetCodec() != named) || (inCheckAll && !DecodesWhole(*data)))
        return false;
    return data->ToPicture(outPicture) == VE_OK;
}

// The bytes of a picture in the format of an identifier; empty: its own
// format (bytes that no codec knows included). Settings: the encoding
// options (null: the defaults, and no new encoding when the picture is
// already in that format).
bool EncodePicture(const VPicture& inPicture, const VString& inIdentifier, const VValueBag* inSettings,
                   std::vector<uint8_t>& outBytes)
{
    outBytes.clear();
    if (inPicture.IsPictEmpty())
        return false;
    if (inIdentifier.IsEmpty()) {
        outBytes.assign(inPicture.GetDataPtr(), inPicture.GetDataPtr() + inPicture.GetDataSize());
        return true;
    }
    const VPictureCodec* codec = FindCodecByIdentifier(inIdentifier);
    if (IsNativeCodec(codec)) {
        // The native container takes the picture as the bytes it has, under
        // their own kind; a container stays as it is.
        const uint8_t* bytes = inPicture.GetDataPtr();
        const size_t size = inPicture.GetDataSize();
        if (codec->ValidateData(bytes, size)) {
            outBytes.assign(bytes, bytes + size);
            return true;
        }
        VString kind = GetPictureKindOfData(bytes, size);
        if (kind.IsEmpty())
            kind = inPicture.GetKindText();
        StErrorDrop drop;
        return WriteNativePictureContainer({VNativePictureForm{kind, bytes, size}}, outBytes) == VE_OK;
    }
    VRefPtr<VPictureData> data = DataOf(inPicture);
    VRefPtr<VPictureData> encoded;
    if (codec == nullptr || !data || data->Encode(codec->GetIdentifier(), inSettings, encoded) != VE_OK)
        return false;
    outBytes.assign(encoded->GetDataPtr(), encoded->GetDataPtr() + encoded->GetDataSize());
    return true;
}

void SetDocument(runtime8zLink* inLink, const VString& inPath)
{
    VDBLanguageContext* context = runtime8zLink::LanguageContextOf(inLink);
    if (context == nullptr)
        return;
    VRefPtr<VDataSource> document = AdoptRef<VDataSource>(new VDataSource_variable(context, 1, VString("Document"), 0));
    (void)document->SetString(inPath);
}

// The file kind of the open dialog: every picture extension we know.
VString PictureFileKind()
{
    size_t count = 0;
    const VPictureKindExtension* kinds = GetPictureKindTable(count);
    std::string list;
    for (size_t i = 0; i < count; ++i) {
        if (!list.empty())
            list += ';';
        list += kinds[i].fExtension[0] == '.' ? kinds[i].fExtension + 1 : kinds[i].fExtension;
    }
    return VString(list.c_str());
}

// The kind a file's picture gets: the bytes' own, else its extension's.
VString KindOfFile(const VFile& inFile, const uint8_t* inBytes, size_t inSize)
{
    VString kind = GetPictureKindOfData(inBytes, inSize);
    VString extension;
    if (kind.IsEmpty() && inFile.GetExtension(extension))
        kind = GetPictureKindOfExtension(extension);
    return kind;
}

void do_beep(runtime8zLink* inLink)
{
    int32_t count = 1;
    const VOptParam given = GetLongOptParam(inLink, 1, count);
    if (given.Failed() || (given && count < 1))
        return;
    VSound::Beep();
}

void do_play(runtime8zLink* inLink)
{
    VString name;
    if (!GetStringParam(inLink, 1, name))
        return;
    if (name.IsEmpty()) {
        VSound::Stop();
        valuecmds::SetOK(inLink, false);
        return;
    }
    VRefPtr<VFile> file = AdoptRef(CreateVFileFromLanguagePath(nullptr, name));
    const bool ok = file && file->Exists() ? VSound::PlaySoundFile(file->GetPath()) : VSound::PlayNamedSound(name);
    valuecmds::SetOK(inLink, ok);
}

void do_pictsize(runtime8zLink* inLink)
{
    VPicture picture;
    if (!GetVPictureParam(inLink, 1, picture))
        return;
    returnLong(inLink, int32_t(std::min<VSize>(picture.GetDataSize(), INT32_MAX)));
}

void do_PictureAttributes(runtime8zLink* inLink)
{
    VPicture picture;
    if (!GetVPictureParam(inLink, 1, picture))
        return;
    StErrorDrop drop;
    VRefPtr<VPictureData> data = DataOf(picture);
    SetRealParam(inLink, 2, data ? data->GetWidth() : 0);
    SetRealParam(inLink, 3, data ? data->GetHeight() : 0);
    // The offset a form draws the picture from, then its drawing mode
    // (values keep none: 0).
    const int32_t settings[] = {picture.GetOffsetX(), picture.GetOffsetY(), 0};
    for (int n = 4; n <= std::min(6, int(inLink->fParameterCount)); ++n)
        SetLongParam(inLink, n, settings[n - 4]);
}

void do_picttoblob(runtime8zLink* inLink)
{
    VPicture picture;
    if (!GetVPictureParam(inLink, 1, picture))
        return;
    // The older form writes GIF; the other names its format.
    VString identifier(".gif");
    if (inLink->GetCommandNumber() == kCmd_PictureToBlobWithCodec && !GetStringParam(inLink, 3, identifier))
        return;
    std::vector<uint8_t> bytes;
    bool encoded = false;
    {
        StErrorDrop drop;
        encoded = EncodePicture(picture, identifier, nullptr, bytes);
    }
    valuecmds::SetOK(inLink, encoded && SetBlobParam(inLink, 2, bytes.data(), int64_t(bytes.size())));
}

void do_blobtopict(runtime8zLink* inLink)
{
    VMemoryBuffer<> blob;
    if (!GetBlobParam(inLink, 1, blob))
        return;
    VString identifier;
    if (GetStringOptParam(inLink, 3, identifier).Failed())
        return;
    if (blob.GetDataSize() == 0) {
        valuecmds::SetOK(inLink, false);
        return;
    }
    VPicture picture;
    bool made = false;
    {
        StErrorDrop drop;
        made =
            MakePicture(static_cast<const uint8_t*>(blob.GetDataPtr()), blob.GetDataSize(), identifier, true, picture);
    }
    // Bytes that do not make a picture give an empty one.
    valuecmds::SetOK(inLink, SetVPictureParam(inLink, 2, picture) && made);
}

void do_readpicturefile(runtime8zLink* inLink)
{
    VString path;
    if (!GetStringParam(inLink, 1, path))
        return;
    // With the star the header alone has to read: the pixels are decoded
    // when the picture is first drawn.
    const bool headerOnly = IsStarParam(inLink, 3);
    VRefPtr<VFile> file;
    if (path.IsEmpty()) {
        VFile* chosen = nullptr;
        (void)RetainVFileParam_WithGetDialog(inLink, path, PictureFileKind(), true, chosen, false);
        file = AdoptRef(chosen);
    } else {
        file = AdoptRef(CreateVFileFromLanguagePath(nullptr, path));
    }
    VPicture picture;
    if (!file || !file->Exists()) {
        (void)SetVPictureParam(inLink, 2, picture);
        SetDocument(inLink, VString());
        valuecmds::SetOK(inLink, false);
        return;
    }
    {
        StErrorDrop drop;
        int64_t size = 0;
        VMemoryBuffer<> content;
        if (file->GetSize(size) == VE_OK && size <= kMaxPictureFileSize && file->GetContent(content) == VE_OK) {
            const auto* bytes = static_cast<const uint8_t*>(content.GetDataPtr());
            (void)MakePicture(bytes, content.GetDataSize(), KindOfFile(*file, bytes, content.GetDataSize()),
                              !headerOnly, picture);
        }
    }
    if (!picture.IsPictEmpty()) {
        VString name;
        file->GetName(name);
        picture.SetSourceFileName(name);
    }
    (void)SetVPictureParam(inLink, 2, picture);
    SetDocument(inLink, file->GetPath().GetPath());
    valuecmds::SetOK(inLink, !picture.IsPictEmpty());
}

void do_GetPictureFileName(runtime8zLink* inLink)
{
    VPicture picture;
    if (!GetVPictureParam(inLink, 1, picture))
        return;
    returnString(inLink, picture.GetSourceFileName());
}

void do_SetPictureFileName(runtime8zLink* inLink)
{
    VPicture picture;
    VString name;
    if (!GetVPictureParam(inLink, 1, picture) || !GetStringParam(inLink, 2, name))
        return;
    picture.SetSourceFileName(name);
    (void)SetVPictureParam(inLink, 1, picture);
}

void do_exportpicture(runtime8zLink* inLink)
{
    VString path;
    VPicture picture;
    VString identifier;
    if (!GetStringParam(inLink, 1, path) || !GetVPictureParam(inLink, 2, picture) ||
        GetStringOptParam(inLink, 3, identifier).Failed())
        return;
    VRefPtr<VFile> file;
    if (path.IsEmpty()) {
        VFile* chosen = nullptr;
        (void)RetainVFileParam_WithPutDialog(inLink, 1, PictureFileKind(), false, chosen);
        file = AdoptRef(chosen);
    } else {
        file = AdoptRef(CreateVFileFromLanguagePath(nullptr, path));
    }
    bool written = false;
    if (file && file->IsValid()) {
        StErrorDrop drop;
        // No identifier: the file's extension names the format; without
        // one the picture is written in its own format.
        VString extension;
        if (identifier.IsEmpty() && file->GetExtension(extension))
            identifier = extension;
        std::vector<uint8_t> bytes;
        // The content goes into a temporary file beside the target, renamed
        // over it once complete: a failed export keeps the existing file.
        written =
            EncodePicture(picture, identifier, nullptr, bytes) && file->SetContent(bytes.data(), bytes.size()) == VE_OK;
    }
    SetDocument(inLink, written ? file->GetPath().GetPath() : VString());
    valuecmds::SetOK(inLink, written);
}

void do_create_thumbnail(runtime8zLink* inLink)
{
    if (inLink->fParameterCount < 2)
        return;
    VPicture picture;
    if (!GetVPictureParam(inLink, 1, picture))
        return;
    int32_t width = kThumbnailSide, height = kThumbnailSide, mode = kThumbnailMode;
    if (GetLongOptParam(inLink, 3, width).Failed() || GetLongOptParam(inLink, 4, height).Failed() ||
        GetLongOptParam(inLink, 5, mode).Failed())
        return;
    width = width > 0 ? width : kThumbnailSide;
    height = height > 0 ? height : kThumbnailSide;
    const int32_t mosaic = mode == 5 ? kPictureShrunkTopLeft : mode == 6 ? kPictureShrunkCentered : kPictureScaledToFit;
    VPicture thumbnail;
    {
        StErrorDrop drop;
        VRefPtr<VPictureData> data = DataOf(picture);
        VRefPtr<VPictureData> built;
        if (data && BuildThumbnail(*data, width, height, mosaic, VColor(255, 255, 255), built) == VE_OK)
            (void)built->ToPicture(thumbnail);
    }
    (void)SetVPictureParam(inLink, 2, thumbnail);
}

void do_convert_picture(runtime8zLink* inLink)
{
    VPicture picture;
    VString identifier;
    if (!GetVPictureParam(inLink, 1, picture) || !GetStringParam(inLink, 2, identifier))
        return;
    double quality = 0, compression = 0;
    const VOptParam qualityGiven = GetRealOptParam(inLink, 3, quality);
    const VOptParam compressionGiven = qualityGiven ? GetRealOptParam(inLink, 4, compression) : qualityGiven;
    if (qualityGiven.Failed() || compressionGiven.Failed())
        return;
    VRefPtr<VValueBag> settings;
    if (qualityGiven) {
        settings = AdoptRef(new VValueBag());
        ImageEncoding::stWriter writer(settings.Get());
        writer.SetImageQuality(quality);
        if (compressionGiven)
            writer.SetImageCompression(compression);
    }
    std::vector<uint8_t> bytes;
    VPicture converted;
    bool ok = false;
    const VPictureCodec* codec = FindCodecByIdentifier(identifier);
    if (IsNativeCodec(codec)) {
        // The native format holds the picture as it is: nothing to convert.
        valuecmds::SetOK(inLink, true);
        return;
    }
    {
        StErrorDrop drop;
        ok = codec != nullptr && EncodePicture(picture, identifier, settings.Get(), bytes) &&
             converted.FromPtr(bytes.data(), bytes.size(), codec->GetIdentifier()) == VE_OK;
    }
    if (ok)
        ok = SetVPictureParam(inLink, 1, converted);
    valuecmds::SetOK(inLink, ok);
}

// A result of TRANSFORM PICTURE made by a picture operation: the operation's
// picture, or an empty one when it failed.
VPicture Transformed(VError inError, const VPicture& inResult) { return inError == VE_OK ? inResult : VPicture(); }

void do_transforme_image(runtime8zLink* inLink)
{
    VPicture picture;
    if (!GetVPictureParam(inLink, 1, picture))
        return;
    const int count = int(inLink->fParameterCount);
    const int32_t op = count >= 2 ? GetLongParam(inLink, 2) : -1;
    // Reals of the operands, 1 where one is missing.
    auto real = [&](int inNumber, double inDefault) {
        return count >= inNumber ? GetRealParam(inLink, inNumber) : inDefault;
    };
    VPicture result;
    StErrorDrop drop;
    switch (op) {
        case kTransform_Reset:
            // A picture value keeps no transform of its own: its pixels
            // already are the transformed ones.
            result = picture;
            break;
        case kTransform_Scale: {
            const double sx = real(3, 1), sy = real(4, 1);
            if (sx < 0 || sy < 0) {
                result = picture;
                break;
            }
            VPicture scaled;
            // An SVG picture stays a vector picture, its elements and ids kept.
            if (VRefPtr<VPictureData> svg = VSVGComponent::RetainSVGData(picture); svg && sx > 0 && sy > 0) {
                VRefPtr<VPictureData> data;
                result = Transformed(VSVGComponent::ScaleSVG(*svg, sx, sy, data) == VE_OK ? data->ToPicture(scaled)
                                                                                          : VE_PICTURE_BAD_DATA,
                                     scaled);
                break;
            }
            result = Transformed(ScalePicture(picture, sx, sy, scaled), scaled);
            break;
        }
        case kTransform_Translate: {
            VPicture moved;
            result = Transformed(MovePicture(picture, real(3, 1), real(4, 1), moved), moved);
            break;
        }
        case kTransform_FlipHorizontally:
        case kTransform_FlipVertically: {
            VPicture flipped;
            const bool horizontal = op == kTransform_FlipHorizontally;
            result = Transformed(ScalePicture(picture, horizontal ? -1 : 1, horizontal ? 1 : -1, flipped), flipped);
            break;
        }
        case kTransform_Crop: {
            if (count != 6)
                break;
            VPicture part;
            result = Transformed(CreateSubPicture(picture, GetLongParam(inLink, 3), GetLongParam(inLink, 4),
                                                  GetLongParam(inLink, 5), GetLongParam(inLink, 6), part),
                                 part);
            break;
        }
        case kTransform_Grey: {
            VPicture grey;
            result = Transformed(ConvertToGray(picture, grey), grey);
            break;
        }
        case kTransform_Transparency: {
            const uint32_t colour = count >= 3 ? uint32_t(GetLongParam(inLink, 3)) : 0xFFFFFFu;
            VPicture clear;
            result = Transformed(MakeTransparent(picture, colour, clear), clear);
            break;
        }
        case kTransform_Rotate: {
            // A picture value keeps no transform: the pixels turn, on a
            // canvas that holds the turned picture. Degrees, clockwise.
            // A picture without displayable data stays as it is.
            VPicture turned;
            result = TransformPictureWithMatrix(picture, VAffineTransform::MakeRotation(real(3, 1)), turned) == VE_OK
                         ? turned
                         : picture;
            break;
        }
        case kTransform_Shear: {
            VAffineTransform shear;
            shear.shearX = real(3, 0);
            shear.shearY = real(4, 0);
            VPicture sheared;
            result = TransformPictureWithMatrix(picture, shear, sheared) == VE_OK ? sheared : picture;
            break;
        }
        case kTransform_Matrix: {
            // a, b, c, d, tx, ty as single-precision numbers: x' = a x + c y
            // + tx, y' = b x + d y + ty; a value left out is the identity's.
            const double identity[6] = {1, 0, 0, 1, 0, 0};
            float m[6];
            for (int n = 0; n < 6; ++n)
                m[n] = float(real(3 + n, identity[n]));
            const VAffineTransform matrix{m[0], m[3], m[4], m[5], m[2], m[1]};
            VPicture applied;
            result = Transformed(TransformPictureWithMatrix(picture, matrix, applied), applied);
            break;
        }
        case kTransform_Blend: {
            // The low byte of the whole part, as a percentage of at most 100.
            const double value = real(3, 100);
            const int32_t percent =
                std::min<int32_t>(100, int32_t(int64_t(std::isfinite(value) ? std::trunc(value) : 0) & 0xFF));
            VPicture blended;
            result = Transformed(BlendPicture(picture, percent, blended), blended);
            break;
        }
        default:
            // Another operator, or none: an empty picture.
            break;
    }
    drop.Drop();
    (void)SetVPictureParam(inLink, 1, result);
}

void do_operation_sur_image(runtime8zLink* inLink)
{
    VPicture result;
    if (inLink->fParameterCount <= 3) {
        (void)SetVPictureParam(inLink, 1, result);
        return;
    }
    VPicture first, second;
    if (!GetVPictureParam(inLink, 2, first) || !GetVPictureParam(inLink, 4, second))
        return;
    const int32_t op = GetLongParam(inLink, 3);
    {
        StErrorDrop drop;
        VError err = VE_OK;
        if (op == kCombine_Horizontal)
            err = CombinePictures(first, second, PictureCombination::kHorizontal, result);
        else if (op == kCombine_Vertical)
            err = CombinePictures(first, second, PictureCombination::kVertical, result);
        else if (op == kCombine_Superimposed) {
            int32_t dx = 0, dy = 0;
            (void)GetLongOptParam(inLink, 5, dx);
            (void)GetLongOptParam(inLink, 6, dy);
            // The second picture moved by the offsets, on a canvas that
            // starts at the origin, over the first.
            VPicture moved = second;
            if (dx != 0 || dy != 0)
                err = MovePicture(second, dx, dy, moved);
            if (err == VE_OK)
                err = CombinePictures(first, moved, PictureCombination::kSuperimposed, result);
        } else {
            result.Clear();
        }
        if (err != VE_OK)
            result.Clear();
    }
    (void)SetVPictureParam(inLink, 1, result);
}

void do_GetExporterIDList(runtime8zLink* inLink)
{
    const int count = int(inLink->fParameterCount);
    const bool all = count >= 1 && IsStarParam(inLink, count);
    const int arrays = all ? count - 1 : count;
    std::vector<VString> ids, names;
    const VPictureCodecFactory& factory = VPictureCodecFactory::Get();
    for (VIndex i = 0; i < factory.CountCodecs(); ++i) {
        const VPictureCodec* codec = factory.GetNthCodec(i);
        // The default list is of the formats a picture can be written in.
        if (codec == nullptr || (!all && !codec->CanEncode()))
            continue;
        ids.push_back(DefaultIdentifier(*codec));
        VString extension;
        codec->GetNthExtension(0, extension);
        extension.ToUpperCase();
        names.push_back(extension);
    }
    if (!systemcmds::SetTextArrayParam(inLink, 1, ids))
        return;
    if (arrays >= 2)
        (void)systemcmds::SetTextArrayParam(inLink, 2, names);
}

void do_IsPictureFile(runtime8zLink* inLink)
{
    VString path;
    if (!GetStringParam(inLink, 1, path))
        return;
    // With the star the extension decides; without it, the bytes.
    const bool byExtension = IsStarParam(inLink, 2);
    bool known = false;
    VRefPtr<VFile> file = path.IsEmpty() ? VRefPtr<VFile>() : AdoptRef(CreateVFileFromLanguagePath(nullptr, path));
    if (file && file->Exists()) {
        StErrorDrop drop;
        VString extension;
        (void)file->GetExtension(extension);
        const VPictureCodecFactory& factory = VPictureCodecFactory::Get();
        if (byExtension) {
            known = factory.FindByExtension(extension) != nullptr;
        } else {
            std::ifstream in(file->GetPath().GetPath().ToStdString(), std::ios::binary);
            std::vector<uint8_t> header(kPictureHeaderBytes);
            in.read(reinterpret_cast<char*>(header.data()), std::streamsize(header.size()));
            header.resize(size_t(in.gcount()));
            const VPictureCodec* codec =
                factory.FindCodec(header.data(), header.size(), GetPictureKindOfExtension(extension));
            int32_t width = 0, height = 0;
            known = codec != nullptr && codec->ReadSize(header.data(), header.size(), width, height) == VE_OK;
        }
    }
    returnBool(inLink, known);
}

void do_EqualPictures(runtime8zLink* inLink)
{
    VPicture first, second;
    if (!GetVPictureParam(inLink, 1, first) || !GetVPictureParam(inLink, 2, second))
        return;
    bool equal = false;
    bool compared = false;
    VPicture mask;
    {
        StErrorDrop drop;
        VRefPtr<VPictureData> a = DataOf(first), b = DataOf(second), maskData;
        compared = a && b && a->Compare(*b, equal, &maskData) == VE_OK;
        if (compared && maskData)
            (void)maskData->ToPicture(mask);
    }
    returnBool(inLink, compared && equal);
    valuecmds::SetOK(inLink, compared && SetVPictureParam(inLink, 3, mask));
}

void do_GetPictureFormats(runtime8zLink* inLink)
{
    VPicture picture;
    if (!GetVPictureParam(inLink, 1, picture))
        return;
    // A picture value holds one form: the format of its bytes.
    std::vector<VString> formats;
    if (!picture.IsPictEmpty()) {
        StErrorDrop drop;
        VRefPtr<VPictureData> data = DataOf(picture);
        formats.push_back(data ? DefaultIdentifier(*data->GetCodec()) : VString());
    }
    (void)systemcmds::SetTextArrayParam(inLink, 2, formats);
}

void do_PDFTOPNG(runtime8zLink* inLink)
{
    VPicture picture;
    if (!GetVPictureParam(inLink, 1, picture))
        return;
    std::vector<VPicture> pages;
    {
        StErrorDrop drop;
        // A picture that is no PDF leaves the array as it is.
        if (SplitPDFPages(picture, pages) != VE_OK)
            return;
    }
    (void)systemcmds::SetPictureArrayParam(inLink, 2, pages);
}

}   // namespace

void InstallPictureCommands()
{
    // Each number also has its line in gram.8zsyntax.
    static const VCommandHandlerEntry kHandlers[] = {
        {kCmd_SoundBeep, &do_beep},
        {kCmd_PlaySound, &do_play},
        {kCmd_PictureSize, &do_pictsize},
        {kCmd_PictureAttributes, &do_PictureAttributes},
        {kCmd_PictureToBlob, &do_picttoblob},
        {kCmd_ReadPictureDocument, &do_readpicturefile},
        {kCmd_CreateThumbnail, &do_create_thumbnail},
        {kCmd_WritePictureDocument, &do_exportpicture},
        {kCmd_BlobToPicture, &do_blobtopict},
        {kCmd_PictureToBlobWithCodec, &do_picttoblob},
        {kCmd_CombinePictures, &do_operation_sur_image},
        {kCmd_TransformPicture, &do_transforme_image},
        {kCmd_GetExporterIdList, &do_GetExporterIDList},
        {kCmd_ConvertPicture, &do_convert_picture},
        {kCmd_IsPictureFile, &do_IsPictureFile},
        {kCmd_SetPictureMeta, &pictcmds::do_SetPictureMeta},
        {kCmd_GetPictureFileName, &do_GetPictureFileName},
        {kCmd_SetPictureFileName, &do_SetPictureFileName},
        {kCmd_GetPictureMeta, &pictcmds::do_GetPictureMeta},
        {kCmd_EqualPictures, &do_EqualPictures},
        {kCmd_GetPictureFormats, &do_GetPictureFormats},
    };
    AddCommandHandlers(kHandlers);
    static const VCommandHandlerEntry kPrivate[] = {{kPrivateCmd_Pdftopng, &do_PDFTOPNG}};
    AddPrivateCommandHandlers(kPrivate);
    InstallSVGCommands();
    InstallGraphCommands();
}

void pictures_Install()
{
    InstallPictureLibraryCommands();
    InstallPictureCommands();
}

}   // namespace ovak
