// The library document: reading the items of a library database, adding
// an item from a pasteboard of form objects (a new project form or a new
// "FO8Z" form of a binary library), removing and renaming items.
// Noted changes: a project library's removed item deletes its form folder
// only when that folder is the form's own folder under the library's forms
// folder (compared as canonical paths); a library asked for read-only is
// opened read-only, so nothing of it is ever written.
#include "formeditor/objectlib/VObjectLibDoc.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "project/V8ZProject.h"
#include "database/IDBResourceStore.h"
#include "database/VDB8ZTableProxy.h"
#include "database/VFormList.h"
#include "database/rform.h"
#include "formeditor/objectlib/detail/VObjectLibForms.h"
#include "formeditor/objectlib/VObjectLibManager.h"
#include "opening/dialogs/VStandardDialogs.h"
#include "opening/host/V8ZProjectFormLists.h"
#include "opening/library/V8ZDatabase_Library.h"
#include "platform/core/VFile.h"
#include "platform/core/VFolder.h"
#include "platform/gui/VScrap.h"
#include "values/VLocalizedStrings.h"

namespace ovak {

namespace {

namespace fs = std::filesystem;

// The strings of the object library (list 600) and its keys.
constexpr int kObjLibStrings = 600;
constexpr int kObjLibString_NewItemBase = 7;

VString CanonicalFolder(const VFilePath& inFolder)
{
    VString posix;
    inFolder.GetPosixPath(posix);
    std::error_code error;
    fs::path canonical = fs::canonical(fs::path(posix.ToStdString()), error);
    return error ? VString() : VString(canonical.string().c_str());
}

}   // namespace

VObjectLibDoc::VObjectLibDoc(const VFile* inFile, bool inReadOnly)
    : fModifiable(false), fReadOnly(inReadOnly), fStandard(false)
{
    if (inFile != nullptr) {
        VString path;
        inFile->GetPath().GetPosixPath(path);
        fPath = VObjectLibManager::CanonicalLibraryPath(path);
    }
    VFilePath standard;
    VObjectLibManager::GetStandardLibraryPath(standard);
    VString standardPath;
    standard.GetPosixPath(standardPath);
    fStandard =
        !standardPath.IsEmpty() && VObjectLibManager::CanonicalLibraryPath(standardPath).EqualToStringRaw(fPath);
    fModifiable = !inReadOnly && !fStandard;
}

VObjectLibDoc::~VObjectLibDoc()
{
    // Design objects are deleted only when no form of the library uses them,
    // whatever the counts say (a form that failed to read counts nothing).
    const bool unused =
        std::any_of(fEntries.begin(), fEntries.end(),
                    [](const VRefPtr<VObjectLibResourceEntry>& inEntry) { return inEntry->GetUseCount() == 0; });
    if (fDatabase && fModifiable && unused)
        _MarkStillUsedEntries();
    fItems.clear();
    for (auto& entry : fEntries)
        if (!fModifiable)
            entry->ForgetDatabase();
    fEntries.clear();
    fDatabase = nullptr;
    fWindow = nullptr;
}

bool VObjectLibDoc::_OpenLibrary()
{
    VFile file{VFilePath(fPath)};
    fDatabase = AdoptRef(V8ZDatabase_Library::Open(file, fStandard || fReadOnly));
    if (!fDatabase)
        return false;
    if (!fDatabase->IsStructureWritable())
        fModifiable = false;
    return true;
}

bool VObjectLibDoc::Read()
{
    if (fDatabase)
        return true;
    if (!_OpenLibrary())
        return false;
    _ParseLibrary();
    return true;
}

void VObjectLibDoc::_ParseLibrary()
{
    V8ZDatabase* database = fDatabase.Get();
    auto readList = [&](VDB8ZTableProxy* inTable) {
        for (VFormListIterator it(database, inTable, 0); it.IsValid(); ++it) {
            std::unique_ptr<objlib_detail::FormDocument> doc =
                objlib_detail::FormDocument::Open(database, inTable, it->fID);
            if (doc)
                _AddEntryToList(*doc, it->fName, inTable, it->fID, nullptr);
        }
    };
    for (short n = database->GetNextTableNo(0); n > 0; n = database->GetNextTableNo(n))
        if (VDB8ZTableProxy* table = database->GetCritHandle(n))
            readList(table);
    readList(nullptr);
}

void VObjectLibDoc::_AddCategory(const VString& inCategory)
{
    if (inCategory.IsEmpty())
        return;
    for (const VString& known : fCategories)
        if (known.EqualToString(inCategory, false))
            return;
    fCategories.push_back(inCategory);
    std::sort(fCategories.begin(), fCategories.end(),
              [](const VString& a, const VString& b) { return a.CompareToString(b, false) == CR_SMALLER; });
}

void VObjectLibDoc::_AddEntryToList(objlib_detail::FormDocument& inDocument, const VString& inName,
                                    VDB8ZTableProxy* inTable, int32_t inFormID, VRefPtr<VObjectLibItem>* outItem)
{
    ::LayoutObject* first = inDocument.GetFirstObject();
    const bool hasScript = _LibraryHasScript(first);
    // A library that may not change (every library the editors open, the
    // standard one, packed ones) offers no form whose objects carry object
    // methods: their code would travel into the database they are pasted in.
    if (!fModifiable && hasScript)
        return;
    _ScanDependencies(inDocument.GetDatabase(), first);
    VRefPtr<VObjectLibItem> item = AdoptRef(new VObjectLibItem(fDatabase.Get(), inTable, inFormID, inName, hasScript));
    fItems.push_back(item);
    _AddCategory(item->GetCategory());
    if (outItem != nullptr)
        *outItem = item;
}

void VObjectLibDoc::_RemoveResEntryFromList(int32_t inFormID)
{
    for (auto it = fItems.begin(); it != fItems.end(); ++it)
        if ((*it)->GetFormID() == inFormID) {
            fItems.erase(it);
            return;
        }
}

bool VObjectLibDoc::ShowWindow()
{
    if (!Read())
        return false;
    return sPresenter == nullptr || sPresenter(this);
}

// ---- Adding

bool VObjectLibDoc::AddEntry(VScrap* inScrap, VRefPtr<VObjectLibItem>* outItem)
{
    VScrap& scrap = inScrap != nullptr ? *inScrap : VScrap::GetPublicScrap();
    if (!fDatabase || !fModifiable || !objlib_detail::ScrapHasFormObjects(fDatabase.Get(), scrap))
        return false;
    return fDatabase->IsProject() ? _AddProjectEntry(scrap, outItem) : _AddBinaryEntry(scrap, outItem);
}

bool VObjectLibDoc::_AddProjectEntry(VScrap& inScrap, VRefPtr<VObjectLibItem>* outItem)
{
    auto* list = dynamic_cast<VFormList_json*>(fDatabase->GetProjectFormList());
    V8ZProject* project = fDatabase->GetProject();
    if (list == nullptr || project == nullptr)
        return false;
    VString base;
    gs(base, kObjLibStrings, kObjLibString_NewItemBase);
    base.AppendChar(' ');
    // A name no listed form has, and no form folder on disk either (one
    // the list does not know is never overwritten).
    VString name;
    for (int32_t n = list->GetCount() + 1;; ++n) {
        name = base;
        name.AppendLong(n);
        if (list->GetFormIDFromName(name) != 0)
            continue;
        VRefPtr<VFile> candidate = AdoptRef(project->RetainFormFile(0, name, eCheckNone, false));
        VFilePath folder;
        if (candidate && candidate->GetPath().GetFolder(folder)) {
            VString posix;
            folder.GetPosixPath(posix);
            std::error_code error;
            if (fs::exists(fs::path(posix.ToStdString()), error))
                continue;
        }
        break;
    }
    int32_t formID = 0;
    if (!list->AddForm(name, 0, &formID, nullptr) || formID == 0)
        return false;
    // The form file starts with pages 0 and 1 and no object.
    VRefPtr<VFile> file = AdoptRef(project->RetainFormFile(0, name, eCheckCreate, false));
    if (!file)
        return false;
    {
        VString posix;
        file->GetPath().GetPosixPath(posix);
        std::error_code error;
        fs::create_directories(fs::path(posix.ToStdString()).parent_path(), error);
        std::FILE* out = std::fopen(posix.ToStdString().c_str(), "wx");
        if (out == nullptr)
            return true;   // the form is listed; nothing could be pasted
        static const char kEmptyForm[] = "{\"destination\":\"detailScreen\",\"pages\":[null,{\"objects\":{}}]}\n";
        const bool written = std::fwrite(kEmptyForm, 1, sizeof kEmptyForm - 1, out) == sizeof kEmptyForm - 1;
        if (std::fclose(out) != 0 || !written)
            return true;
    }
    // OpenJSON drops what a form's reading pushes: the paste's own errors
    // (a method file that cannot be written) stay for the caller to say.
    std::unique_ptr<objlib_detail::FormDocument> doc =
        objlib_detail::FormDocument::OpenJSON(fDatabase.Get(), nullptr, formID);
    if (doc && doc->PasteFromScrap(inScrap) && doc->Save()) {
        _AddEntryToList(*doc, name, nullptr, formID, outItem);
        return true;
    }
    // Nothing pasted: the form folder made above goes with what the paste
    // wrote in it, as the removal of an item takes its folder.
    doc.reset();
    VString posix;
    file->GetPath().GetPosixPath(posix);
    std::error_code error;
    fs::remove_all(fs::path(posix.ToStdString()).parent_path(), error);
    return false;
}

bool VObjectLibDoc::_AddBinaryEntry(VScrap& inScrap, VRefPtr<VObjectLibItem>* outItem)
{
    IDBResourceStore* store = fDatabase->GetFirstResourceStore();
    auto* list = dynamic_cast<VFormList_resource*>(fDatabase->GetProjectFormList());
    if (store == nullptr || list == nullptr)
        return false;
    int16_t error = 0;
    const int32_t formID = store->UniqueID32(kFormResourceTypeFO8Z, &error);
    if (formID == 0 || error != 0)
        return false;
    VString name;
    gs(name, kObjLibStrings, kObjLibString_NewItemBase);
    name.AppendChar(' ');
    name.AppendLong(formID);
    rform record;
    std::memset(&record, 0, sizeof record);
    VFormList_resource::SetLegacyName(record, name);
    std::unique_ptr<objlib_detail::FormDocument> doc = objlib_detail::FormDocument::NewBinary(fDatabase.Get(), formID);
    // The objects are pasted before the form is listed: a paste that fails
    // leaves the library as it was.
    if (!doc->PasteFromScrap(inScrap) || !doc->Save())
        return false;
    if (!list->AddFormWithLegacyInfo(formID, record, nullptr)) {
        (void)store->RemoveResource(kFormResourceTypeFO8Z, formID);   // the form was not listed
        return false;
    }
    _AddEntryToList(*doc, VFormList_resource::GetLegacyName(record), nullptr, formID, outItem);
    return true;
}

// ---- Removing and renaming

bool VObjectLibDoc::RemoveEntry(const VObjectLibItem& inItem)
{
    if (!fDatabase || !fModifiable)
        return false;
    const int32_t formID = inItem.GetFormID();
    if (fDatabase->IsProject()) {
        _RemoveEntryDependencies(inItem);
        V8ZProject* project = fDatabase->GetProject();
        VFormList* list = fDatabase->GetFormListOf(inItem.GetTable());
        VString name;
        if (project != nullptr && list != nullptr && list->GetFormNameFromID(formID, name)) {
            const int16_t table = inItem.GetTable() != nullptr ? inItem.GetTable()->GetTableNumber() : int16_t(0);
            VRefPtr<VFile> file = AdoptRef(project->RetainFormFile(table, name, eCheckNone, false));
            VRefPtr<VFolder> forms = AdoptRef(project->RetainFormsFolder(table, eCheckNone));
            VFilePath folder;
            if (file && forms && file->GetPath().GetFolder(folder)) {
                // Only the form's own folder right under the forms folder.
                const VString own = CanonicalFolder(folder);
                const VString root = CanonicalFolder(forms->GetPath());
                fs::path ownPath(own.ToStdString());
                if (!own.IsEmpty() && !root.IsEmpty() && ownPath.parent_path() == fs::path(root.ToStdString()) &&
                    ownPath != fs::path(root.ToStdString())) {
                    std::error_code error;
                    fs::remove_all(ownPath, error);
                }
            }
        }
        _RemoveResEntryFromList(formID);
        return false;
    }
    auto* list = dynamic_cast<VFormList_resource*>(fDatabase->GetFormListOf(inItem.GetTable()));
    if (list == nullptr)
        return false;
    _RemoveEntryDependencies(inItem);
    if (!list->Remove(formID, nullptr))
        return false;
    IDBResourceStore* store = fDatabase->GetFirstResourceStore();
    const bool removed = store != nullptr && store->RemoveResource(kFormResourceTypeFO8Z, formID) == 0;
    _RemoveResEntryFromList(formID);
    return removed;
}

bool VObjectLibDoc::RenameEntry(const VObjectLibItem& inItem, const VString& inNewName)
{
    if (!fDatabase || !fModifiable || inNewName.IsEmpty())
        return false;
    if (inNewName.EqualToString(inItem.GetDisplayName(), false))
        return false;
    VFormList* list = fDatabase->GetFormListOf(inItem.GetTable());
    if (fDatabase->IsProject() ? dynamic_cast<VFormList_json*>(list) == nullptr
                               : dynamic_cast<VFormList_resource*>(list) == nullptr)
        return false;
    VString formName;
    if (!inItem.GetCategory().IsEmpty()) {
        // The category as the form name holds it, not its translation.
        formName = inItem.GetFullName();
        const VIndex semicolon = formName.FindUniChar(';');
        formName.Truncate(semicolon > 0 ? semicolon - 1 : 0);
        formName.AppendChar(';');
    }
    formName.AppendString(inNewName);
    if (list->GetFormIDFromName(formName) != 0) {
        VString message = gs("OL_ObjNameAlreadyUsed", "An object of this name exists already.");
        attention(message, nullptr);
        return false;
    }
    return list->SetFormName(inItem.GetFormID(), formName, nullptr);
}

}   // namespace ovak
