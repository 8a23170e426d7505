// Pictures of styled documents: the commands that put a picture inline in
// a target's text (1437) and add one anchored to the page (1536). The
// picture comes from a file path or a picture value; its bytes are checked
// by the picture codecs (a damaged or unknown picture is refused) and kept
// by the document itself, so that it never depends on the file again.
#include <cstdint>
#include <filesystem>
#include <string>

#include "Sources/CoreRuntime/params/VLanguagePaths.h"
#include "forms/styleddoc/detail/VWriteTables.h"
#include "forms/styleddoc/detail/cmd_write.h"
#include "language/definition/VCommandRegistration.h"
#include "language/definition/VCommandNumbers.h"
#include "platform/core/VError.h"
#include "platform/core/VFile.h"
#include "platform/core/VPictureValue.h"
#include "platform/graphics/VPictureData.h"
#include "values/ChampVar.h"
#include "values/calling/Runtime8zLink.h"
#include "values/calling/VCommandParams.h"
#include "values/context/VLanguageErrors.h"

namespace ovak {

namespace {

// Pictures above this are refused before they are read.
constexpr int64_t kWriteMaxPictureBytes = 256 * 1024 * 1024;

// The bytes of the picture of parameter n (a file path or a picture
// value), checked by the codecs, and the text that stands for it: the
// file's name, or the MIME type of a picture value's bytes. False after
// the error: the file error of the language for a missing file, 59 for an
// empty path, a folder, or a damaged or unknown picture.
bool wrpict_ReadPicture(runtime8zLink* inLink, int inNumber, std::string& outBytes, VString& outAltText)
{
    const uint8_t kind = GetParamKind(inLink, inNumber);
    if (kind == CV_Picture) {
        VPicture picture;
        if (!GetVPictureParam(inLink, inNumber, picture))
            return false;
        VRefPtr<VPictureData> data;
        if (picture.IsPictEmpty() || VPictureData::CreateFromPicture(picture, data) != VE_OK || !data) {
            RaiseLanguageError(59);
            return false;
        }
        outBytes.assign(reinterpret_cast<const char*>(picture.GetDataPtr()), size_t(picture.GetDataSize()));
        outAltText = WritePictureAltText(outBytes);
        return true;
    }
    if (kind != CV_Alpha && kind != CV_Text && kind != CV_StrUnicode && kind != CV_StrVar) {
        RaiseLanguageError(59);
        return false;
    }
    VString text;
    (void)GetStringParam(inLink, inNumber, text);
    std::error_code code;
    if (text.IsEmpty() || std::filesystem::is_directory(text.ToStdString(), code)) {
        RaiseLanguageError(59);
        return false;
    }
    VFile* found = nullptr;
    const bool exists = RetainVFileParam(inLink, inNumber, true, found);
    VRefPtr<VFile> file(found, false);
    if (!exists || !file)
        return false;   // the file error is raised
    if (file->GetPath().GetPath().IsEmpty()) {
        RaiseLanguageError(59);
        return false;
    }
    int64_t size = 0;
    VMemoryBuffer<> bytes;
    VRefPtr<VPictureData> data;
    if (file->GetSize(size) != VE_OK || size <= 0 || size > kWriteMaxPictureBytes || file->GetContent(bytes) != VE_OK ||
        VPictureData::Create(static_cast<const uint8_t*>(bytes.GetDataPtr()), size_t(bytes.GetDataSize()), VString(),
                             data) != VE_OK ||
        !data) {
        RaiseLanguageError(59);
        return false;
    }
    outBytes.assign(static_cast<const char*>(bytes.GetDataPtr()), size_t(bytes.GetDataSize()));
    outAltText = VString(std::filesystem::path(file->GetPath().GetPath().ToStdString()).filename().string().c_str());
    return true;
}

void do_WriteInsertPicture(runtime8zLink* inLink)
{
    uint32_t mode = 0;
    if (!wrcmd::ReadReplaceMode(inLink, 3, mode))
        return;
    VRefPtr<IWriteIntf> target(_WRRetainObjectInterface(inLink, 1), false);
    if (!target)
        return;
    const wrcmd::ChangeTarget change = wrcmd::NormalizeChangeTarget(target.Get());
    if (!change.fRange || !change.fRange->IsRange()) {
        RaiseLanguageError(59);
        return;
    }
    IDocText* text = nullptr;
    stWriteGetDocumentInterface scope(change.fRange.Get(), text, false, true);
    if (text == nullptr || text->IsReadOnly() || !text->IsBody()) {
        (void)vThrowError(VE_WRITE_NOT_A_DOCUMENT);
        return;
    }
    std::string bytes;
    VString alt;
    if (!wrpict_ReadPicture(inLink, 2, bytes, alt))
        return;
    int32_t start = 0;
    int32_t end = 0;
    change.fRange->GetBounds(start, end);
    int32_t from = 0;
    int32_t to = 0;
    wrcmd::InsertionRange(mode, start, end, from, to);
    text->RangeToInternal(from, to);
    const int32_t before = text->GetLength();
    StWriteViewUndoStep undo(change.fRange.Get());
    const VString source = text->GetDocument()->AddPictureData(std::move(bytes));
    VRefPtr<VDocImage> image(text->InsertInlinePicture(from, to, source), false);
    if (!image)
        return;
    image->SetAltText(alt);
    if (change.fKept) {
        const int32_t inserted = (to - from) + (text->GetLength() - before);
        wrcmd::RangeAfterChange(mode, inserted, start, end);
        target->SetRange(start, end);
    }
}

void do_WriteAddPicture(runtime8zLink* inLink)
{
    VRefPtr<IWriteIntf> doc(_WRRetainDocumentInterface(inLink, 1), false);
    if (!doc) {
        _WRReturnJSONObject(inLink, nullptr);
        return;
    }
    wrcmd::StWriteText scope(doc.Get(), false);
    IDocText* text = scope.Get();
    if (text == nullptr) {
        _WRReturnJSONObject(inLink, nullptr);
        return;
    }
    std::string bytes;
    VString alt;
    if (inLink->fParameterCount >= 2 && !wrpict_ReadPicture(inLink, 2, bytes, alt)) {
        _WRReturnJSONObject(inLink, nullptr);
        return;
    }
    StWriteViewUndoStep undo(doc.Get());
    // Without a picture the anchored picture has no source yet.
    const VString source = bytes.empty() ? VString() : text->GetDocument()->AddPictureData(std::move(bytes));
    VRefPtr<VDocImage> image(text->AddFloatingPicture(source, true), false);
    VRefPtr<IWriteIntf> element;
    if (image)
        image->SetAltText(alt);
    if (image)
        element.Adopt(doc->RetainNodeByID(image->GetID(), kWriteElement_Table, 0, 0, 1, 1));
    _WRReturnJSONObject(inLink, element.Get());
}

}   // namespace

VString WritePictureAltText(const std::string& inBytes)
{
    const char* type = VDocImagePictureDataManager::SniffMIMEType(inBytes.data(), inBytes.size());
    return std::string(type) == "application/octet-stream" ? VString() : VString(type);
}

void wrcmd_InstallPictureCommands()
{
    // Each number here has its line in gram.8zsyntax.
    static const VCommandHandlerEntry kHandlers[] = {
        {kCmd_DocumentAreaInsertPicture, &do_WriteInsertPicture},
        {kCmd_DocumentAreaAddPicture, &do_WriteAddPicture},
    };
    AddCommandHandlers(kHandlers);
}

}   // namespace ovak
