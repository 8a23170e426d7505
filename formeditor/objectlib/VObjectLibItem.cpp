// A library item: its names (category and name from the form name, each
// translated through the library's ":xliff:" strings), its tip, its
// thumbnail (the library's preview picture of the item, else a preview of
// its form's page 1) and the copy of its objects to a pasteboard.
#include <filesystem>
#include <fstream>
#include <iterator>

#include "project/V8ZFileExtensions.h"
#include "database/V8ZDatabase.h"
#include "database/VFormList.h"
#include "formeditor/objectlib/VObjectLibDoc.h"
#include "formeditor/objectlib/detail/VObjectLibForms.h"
#include "opening/localization/V8ZLocalizationManager.h"
#include "platform/core/VFile.h"
#include "platform/core/VFolder.h"
#include "platform/graphics/VColor.h"
#include "platform/graphics/VPictureOperations.h"
#include "platform/gui/VScrap.h"

namespace ovak {

namespace {

// The chooser's thumbnails are drawn in the mosaic mode 8 (scaled to fit,
// centred).
constexpr int32_t kObjItemThumbnailMode = 8;

// The folders where the previews of a library's items may lie: its
// resources folder, then for a packed project the "Resources" folder beside
// the archive.
std::vector<std::filesystem::path> objitem_ResourceFolders(V8ZDatabase* inDatabase)
{
    std::vector<std::filesystem::path> folders;
    if (inDatabase == nullptr)
        return folders;
    if (VRefPtr<VFolder> resources = AdoptRef(inDatabase->RetainResourcesFolder())) {
        VString folder;
        resources->GetPath().GetPosixPath(folder);
        folders.emplace_back(folder.ToStdString());
    }
    if (VFile* archive = inDatabase->GetStructureFile();
        archive != nullptr && archive->MatchExtension(k8ZPackedProjectExtension)) {
        VString path;
        archive->GetPath().GetPosixPath(path);
        folders.push_back(std::filesystem::path(path.ToStdString()).parent_path() / "Resources");
    }
    return folders;
}

}   // namespace

VObjectLibItem::VObjectLibItem(V8ZDatabase* inDatabase, VDB8ZTableProxy* inTable, int32_t inFormID,
                               const VString& inFormName, bool inHasScript)
    : fDatabase(inDatabase), fFormID(inFormID), fTable(inTable), fHasScript(inHasScript)
{
    if (inDatabase != nullptr && inDatabase->IsProject())
        if (VFormList* list = inDatabase->GetFormListOf(inTable))
            if (const int32_t id = list->GetFormIDFromName(inFormName); id != 0)
                fFormID = id;
    const VIndex semicolon = inFormName.FindUniChar(';');
    if (semicolon <= 0) {
        fRawName = inFormName;
        (void)_LocalizeString(inFormName, fDisplayName, true);
    } else {
        VString category;
        inFormName.GetSubString(1, semicolon - 1, category);
        (void)_LocalizeString(category, fCategory, true);
        fFullName = inFormName;
        inFormName.GetSubString(semicolon + 1, inFormName.GetLength() - semicolon, fRawName);
        (void)_LocalizeString(fRawName, fDisplayName, true);
    }
    VString tipKey = fRawName;
    tipKey.AppendCString("_Tip");
    (void)_LocalizeString(tipKey, fTip, false);
}

bool VObjectLibItem::_LocalizeString(const VString& inKey, VString& outText, bool inKeepKey) const
{
    outText.Clear();
    V8ZLocalizationManager* strings = fDatabase != nullptr ? fDatabase->GetLocalizationManager() : nullptr;
    VString key(":xliff:");
    key.AppendString(inKey);
    if (strings == nullptr || !strings->LocalizeString(key, nullptr, nullptr, outText) || outText == key)
        outText.Clear();
    if (outText.IsEmpty() && inKeepKey)
        outText = inKey;
    return !outText.IsEmpty();
}

std::unique_ptr<objlib_detail::FormDocument> VObjectLibItem::OpenForm() const
{
    return objlib_detail::FormDocument::Open(fDatabase, fTable, fFormID);
}

VRefPtr<VPictureData> VObjectLibItem::GetThumbnail(int32_t inWidth, int32_t inHeight, bool& outValid)
{
    outValid = true;
    if (!fThumbnailDirty)
        return fThumbnail;
    VRefPtr<VPictureData> source;
    // A preview picture is fitted on opaque white, a preview of the form
    // on the window background of the flat look.
    VColor background(0xFF, 0xFF, 0xFF);
    // The library's own preview of the item: "Images/Previews/<name>.png"
    // of its resources, and for a packed library of the "Resources" folder
    // beside its archive too (where the application ships the previews of
    // its standard library, drawn at build time). A name that would leave
    // that folder has none.
    const VString& name = fRawName.IsEmpty() ? fDisplayName : fRawName;
    const std::string leaf = name.ToStdString() + ".png";
    if (leaf.find('/') == std::string::npos && name != VString("..") && name != VString(".")) {
        for (const std::filesystem::path& folder : objitem_ResourceFolders(fDatabase)) {
            std::ifstream in(folder / "Images" / "Previews" / leaf, std::ios::binary);
            if (!in)
                continue;
            std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            if (VPictureData::Create(bytes.data(), bytes.size(), VString("image/png"), source) == VE_OK && source)
                break;
            source = nullptr;
        }
    }
    if (!source) {
        std::unique_ptr<objlib_detail::FormDocument> doc = OpenForm();
        std::vector<uint8_t> png;
        background = VColor(0xEC, 0xEC, 0xEC);
        if (doc && doc->BuildPreview(background, png) &&
            VPictureData::Create(png.data(), png.size(), VString("image/png"), source) != VE_OK)
            source = nullptr;
    }
    VRefPtr<VPictureData> thumbnail;
    if (source && BuildThumbnail(*source, inWidth, inHeight, kObjItemThumbnailMode, background, thumbnail) == VE_OK &&
        thumbnail) {
        fThumbnail = thumbnail;
        fThumbnailDirty = false;
    }
    return fThumbnail;
}

bool VObjectLibItem::CopyToScrap(VScrap& ioScrap) const
{
    std::unique_ptr<objlib_detail::FormDocument> doc = OpenForm();
    return doc && doc->CopyToScrap(ioScrap);
}

}   // namespace ovak
