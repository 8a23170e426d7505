// Picture helpers over the toolbox picture value, which keeps one encoded
// data and its format. Formats are recognised by their signature; a
// picture is converted to another format through the graphics layer's
// codecs.
#include "values/PictureFiles8Z.h"

#include <cstring>
#include <new>

#include "platform/core/VBlob.h"
#include "platform/core/VFile.h"
#include "platform/core/VFileKind.h"
#include "platform/core/VFolder.h"
#include "platform/core/VPictureValue.h"
#include "platform/graphics/VPictureData.h"
#include "platform/mac/MacHandles.h"
#include "platform/core/VMemoryBuffer.h"
#include "values/calling/VLanguageFileDialog.h"

// Legacy modes 3 and 4 both give 1, so the mapping loses a distinction: 3 becomes 1 here, and
// MakePictureDrawingMode8Z turns that 1 into 4, not back into 3. The bounds test comes first
// because the table is indexed by the mode minus one.
int32_t MakePictureMosaic(int32_t inLegacyMode)
{
    static const int32_t kMosaic[9] = {2, 5, 1, 1, 7, 8, 3, 4, 6};
    return inLegacyMode >= 1 && inLegacyMode <= 9 ? kMosaic[inLegacyMode - 1] : 1;
}

// Each of the eight display modes has its own legacy mode, and MakePictureMosaic maps that result
// back to the same display mode: 5 gives 2, and 2 gives 5 again. A change to one table needs the
// matching change in the other.
int32_t MakePictureDrawingMode8Z(int32_t inMosaic)
{
    static const int32_t kLegacy[8] = {4, 1, 7, 8, 2, 9, 5, 6};
    return inMosaic >= 1 && inMosaic <= 8 ? kLegacy[inMosaic - 1] : 4;
}

bool IsDeprecatedPicture(const ovak::VPicture& inPicture)
{
    return inPicture.GetKindText().EqualToString(ovak::VString("image/x-pict"), false);
}

ovak::VPicture* CreateVPictureFromVBlob(const ovak::VBlob* inBlob)
{
    if (inBlob == nullptr || inBlob->GetSize() == 0)
        return nullptr;
    std::vector<uint8_t> bytes;
    try {
        bytes.resize(inBlob->GetSize());
    } catch (...) {
        return nullptr;
    }
    if (inBlob->GetData(bytes.data(), bytes.size(), 0) != ovak::VE_OK)
        return nullptr;
    // The format is taken from the bytes themselves; unrecognised data stops here, before a
    // picture object is made.
    ovak::VString kind = GetPictureKindOfData(bytes.data(), bytes.size());
    if (kind.IsEmpty())
        return nullptr;
    auto* picture = new (std::nothrow) ovak::VPicture();
    if (picture == nullptr)
        return nullptr;
    // The new object is still owned here, so a failed load must delete it before null is returned.
    if (picture->FromPtr(bytes.data(), bytes.size(), kind) != ovak::VE_OK) {
        delete picture;
        return nullptr;
    }
    return picture;
}

char** SaveVPictureInMacHandle(const ovak::VPicture& inPicture)
{
    // nouvhandle is given a signed 32-bit size, so a larger storage form is refused before the
    // cast could change its length.
    ovak::VSize size = inPicture.GetSpace();
    if (size > 0x7FFFFFFF)
        return nullptr;
    char** h = nouvhandle(int32_t(size));
    if (h == nullptr)
        return nullptr;
    inPicture.WriteToPtr(*h, false, size);
    return h;
}

// A match anywhere in the list leaves the picture untouched, while only the first entry can become
// the encoding target. A PNG picture with the list .jpg, .png therefore stays PNG instead of being
// encoded as JPEG.
ovak::VError ConvertImageToPreferredFormat(ovak::VValueSingle& ioValue, const std::vector<ovak::VString*>& inExtensions)
{
    if (ioValue.GetValueKind() != ovak::VK_IMAGE || inExtensions.empty())
        return ovak::VE_UNIMPLEMENTED;
    auto& picture = static_cast<ovak::VPicture&>(ioValue);
    if (picture.IsPictEmpty())
        return ovak::VE_OK;
    // Empty when the kind has no known extension. The loop tests for this so that an unknown kind
    // cannot match a listed extension whose own kind is also unknown.
    ovak::VString held = GetPictureExtensionOfKind(picture.GetKindText());
    // The picture keeps a single data: it is either already of a preferred
    // format or it would need an encoder.
    for (const ovak::VString* extension : inExtensions) {
        if (extension == nullptr)
            continue;
        if (!held.IsEmpty() && GetPictureKindOfExtension(*extension).EqualToString(picture.GetKindText(), false))
            return ovak::VE_OK;
    }
    if (inExtensions.front() == nullptr)
        return ovak::VE_UNIMPLEMENTED;
    // The native form needs no encoding, but this test looks at the first entry only.
    if (inExtensions.front()->EqualToString(ovak::VString(".pic"), false))
        return ovak::VE_OK;
    // Encoded into the first preferred format, in place; the picture stays
    // as it was when its bytes do not decode or the format has no encoder.
    ovak::VRefPtr<ovak::VPictureData> data, converted;
    ovak::VError err = ovak::VPictureData::CreateFromPicture(picture, data);
    if (err == ovak::VE_OK)
        err = data->Encode(*inExtensions.front(), nullptr, converted);
    ovak::VPicture result;
    if (err == ovak::VE_OK)
        err = converted->ToPicture(result);
    if (err == ovak::VE_OK)
        picture = result;
    return err;
}

namespace {

// The file kinds of the dialogs: extensions without their dot, ';' between.
ovak::VString pf_KindList(const ovak::VString& inOnlyKind)
{
    ovak::VString list;
    size_t count = 0;
    const ovak::VPictureKindExtension* kinds = ovak::GetPictureKindTable(count);
    for (size_t i = 0; i < count; ++i) {
        // An empty inOnlyKind lets every entry through; a kind that is not in the table gives an
        // empty list.
        if (!inOnlyKind.IsEmpty() && !inOnlyKind.EqualToString(ovak::VString(kinds[i].fKind), false))
            continue;
        if (!list.IsEmpty())
            list += ";";
        // Steps over the leading dot, so .png and .gif become png;gif.
        list += ovak::VString(kinds[i].fExtension + 1);
    }
    return list;
}

}   // namespace

ovak::VFile* GetVPictureFile(const ovak::VFolder* inStart, ovak::VFilePath* outRefused)
{
    // Cleared before anything can fail, so that after a null result a filled path means the file
    // was refused for its content or could not be read.
    if (outRefused != nullptr)
        outRefused->Clear();
    ovak::VLanguageFileDialogRequest request;
    request.fFileKind = pf_KindList(ovak::VString());
    if (inStart != nullptr)
        request.fStartFolder = inStart->GetPath();
    ovak::VFilePath path;
    if (!ovak::RunLanguageFileDialog(request, path))
        return nullptr;
    auto* file = new (std::nothrow) ovak::VFile(path);
    if (file == nullptr)
        return nullptr;
    // Only a file whose bytes are a picture of a known format is taken.
    ovak::VMemoryBuffer<> content;
    if (file->GetContent(content) != ovak::VE_OK ||
        GetPictureKindOfData(content.GetDataPtr(), size_t(content.GetDataSize())).IsEmpty()) {
        file->Release();
        if (outRefused != nullptr)
            *outRefused = path;
        return nullptr;
    }
    return file;
}

ovak::VFile* PutVPictureFile(const ovak::VFolder* inStart, const ovak::VFileKind** outKind,
                             const ovak::VPicture* inPicture)
{
    if (outKind != nullptr)
        *outKind = nullptr;
    ovak::VLanguageFileDialogRequest request;
    request.fSave = true;
    request.fOptions = 0x01 | 0x40;   // a new file may be named
    const bool hasData = inPicture != nullptr && !inPicture->IsPictEmpty();
    request.fFileKind = pf_KindList(hasData ? inPicture->GetKindText() : ovak::VString());
    // A picture kind missing from the table would leave the dialog without file kinds, so the full
    // list is offered instead.
    if (request.fFileKind.IsEmpty())
        request.fFileKind = pf_KindList(ovak::VString());
    if (inStart != nullptr)
        request.fStartFolder = inStart->GetPath();
    ovak::VFilePath path;
    if (!ovak::RunLanguageFileDialog(request, path))
        return nullptr;
    auto* file = new (std::nothrow) ovak::VFile(path);
    if (file == nullptr || outKind == nullptr)
        return file;
    ovak::VString extension;
    // The path gives the extension without its dot, while the table lookup takes it with one:
    // photo.png gives png, which is looked up as .png.
    if (path.GetExtension(extension) && !extension.IsEmpty()) {
        ovak::VString dotted(".");
        dotted += extension;
        const ovak::VString kind = GetPictureKindOfExtension(dotted);
        if (!kind.IsEmpty()) {
            // An extension without a registered kind gets a new kind object built from the table's
            // kind text. If that allocation fails, outKind stays null and the file is still
            // returned.
            ovak::VFileKind* registered = ovak::VFileKind::RetainKindForExtension(extension);
            if (registered == nullptr)
                registered = new (std::nothrow) ovak::VFileKind(kind, kind, {extension});
            *outKind = registered;
        }
    }
    return file;
}
