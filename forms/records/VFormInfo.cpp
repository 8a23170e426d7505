// The form descriptor: record accessors, the names and window titles it
// shows, the sameness of two descriptors, and loading a form for run time
// with the forms it inherits merged in.
#include "forms/records/VFormInfo.h"

#include "database/V8ZDatabase.h"
#include "database/V8ZDatabaseAccess.h"
#include "database/VFormList.h"
#include "database/dbdefinition.h"
#include "forms/binary/VIFFFormReader.h"
#include "forms/model/VJSONForm.h"
#include "forms/model/VJSONFormLoader.h"
#include "forms/records/detail/VLegacyFormQueries.h"
#include "interpreter/processes/VProcessSecurity.h"
#include "opening/folders/V8ZFolders.h"
#include "platform/core/VFile.h"
#include "platform/core/VFolder.h"
#include "platform/mac/MacRoman.h"
#include "values/VLocalizedStrings.h"
#include "values/context/VApplicationDatabases.h"

namespace ovak {

// The list and the table are kept as plain pointers without a count, so both must stay alive as
// long as the descriptor uses them. The JSON definition is held by a count.
VFormInfo::VFormInfo(const VFormList* inList, VDB8ZTableProxy* inTable, const rform& inRecord, const VJSONForm* inForm)
    : fList(inList), fTable(inTable), fRecord(inRecord), fJSONForm(inForm)
{
    // The conversion is made on the descriptor's own copy, so GetRecord answers the converted
    // groups, while inRecord keeps its numbers.
    fRecord.modifpass = VFormList_resource::AccessGroupID(fRecord.modifpass);
    fRecord.codepass = VFormList_resource::AccessGroupID(fRecord.codepass);
}

VFormInfo::~VFormInfo() = default;

V8ZDatabase* VFormInfo::GetDatabase() const
{
    // The form's own database first: a descriptor of a JSON form does not
    // reach back into its list.
    if (fJSONForm && fJSONForm->GetDatabase() != nullptr)
        return fJSONForm->GetDatabase();
    return fList != nullptr ? fList->GetDatabase() : nullptr;
}

bool VFormInfo::IsAllowed(VSecurityToken* inToken) const { return IsUserInGroup(fRecord.codepass, inToken); }

bool VFormInfo::IsEditionAllowed(VSecurityToken* inToken) const { return IsUserInGroup(fRecord.modifpass, inToken); }

namespace {

// The folder a binary form's database starts its language paths from. The
// folder lookups decide it from their description of a database: the
// host's own description for the host, else one made here from the
// database's structure file and package folder, with the built-in dialogs
// database marked as such (its forms start from the host's folder, or the
// executable's without a host).
VFolder* finfo_RetainLanguageBaseFolder(V8ZDatabase* inDatabase)
{
    if (inDatabase == nullptr)
        return nullptr;
    const St8ZFolderDatabase* host = Get8ZApplicationFolderDatabase();
    if (host != nullptr && inDatabase == db_GetHostDatabase())
        return Retain8ZFolder(eFolder_LanguageBase, false, host);
    St8ZFolderDatabase described;
    described.fStructureFile = VRefPtr<VFile>(inDatabase->GetStructureFile());
    described.fPackageFolder = AdoptRef(inDatabase->RetainPackageFolder());
    described.fHost = host;
    described.fIsDialog = inDatabase == GetDialogsDatabase();
    return Retain8ZFolder(eFolder_LanguageBase, false, &described);
}

}   // namespace

IFolder* VFormInfo::RetainBaseFolder() const
{
    if (IsBinaryForm())
        return finfo_RetainLanguageBaseFolder(GetDatabase());
    IFolder* folder = fJSONForm->GetFolder();
    // The caller releases what it gets from either branch, so the definition's folder needs a
    // further count here.
    if (folder != nullptr)
        folder->Retain();
    return folder;
}

void VFormInfo::GetName(VString& outName) const
{
    if (fJSONForm) {
        outName = fJSONForm->GetName();
        return;
    }
    // The record's name is a Pascal string: byte 0 is the length and the text starts at byte 1. A
    // length above 31 is taken as 31, so a length byte of 40 reads 31 bytes. A name that cannot be
    // converted comes out empty.
    if (!MacStringToVString(fRecord.name + 1, fRecord.name[0] > 31 ? 31 : fRecord.name[0], outName))
        outName.Clear();
}

VString VFormInfo::GetName() const
{
    VString name;
    GetName(name);
    return name;
}

void VFormInfo::GetDecoratedName(VString& outName) const
{
    GetDecoratedName(GetDatabase(), fTable, GetName(), outName);
}

// For a project form named Entry in a component named Tools the result is "Entry (Tools)". A null
// database adds no suffix, since there is no component name to ask for.
void VFormInfo::GetDecoratedName(V8ZDatabase* inDatabase, VDB8ZTableProxy* inTable, const VString& inName,
                                 VString& outName)
{
    outName.Clear();
    if (inTable != nullptr) {
        GetDecoratedTableName(inTable, outName);
        outName.AppendChar('.');
    }
    outName.AppendString(inName);
    if (inDatabase == nullptr || inDatabase == GetDialogsDatabase() || inDatabase == db_GetHostDatabase())
        return;
    VString database;
    inDatabase->GetName(database, true);
    outName.AppendString(VString(" ("));
    outName.AppendString(database);
    outName.AppendChar(')');
}

void VFormInfo::GetWindowTitle(VString& outTitle, bool inForMethod) const
{
    GetWindowTitle(fTable, GetName(), outTitle, inForMethod);
}

void VFormInfo::GetWindowTitle(VDB8ZTableProxy* inTable, const VString& inName, VString& outTitle, bool inForMethod)
{
    // The lookup keeps a text it is given when the item is missing.
    outTitle.Clear();
    Localize8ZString(36, inForMethod ? 1 : 3, outTitle);
    if (inTable != nullptr) {
        VString table;
        GetDecoratedTableName(inTable, table);
        outTitle.AppendString(table);
    }
    outTitle.AppendString(inName);
}

// A descriptor with a definition is binary too when that definition is a VIFFForm. Its name then
// still comes from the definition, while its records are loaded through the database by form ID.
bool VFormInfo::IsBinaryForm() const { return !fJSONForm || dynamic_cast<const VIFFForm*>(fJSONForm.Get()) != nullptr; }

bool VFormInfo::IsSameForm(const VFormInfo* inOther) const
{
    if (inOther == nullptr)
        return false;
    if (inOther == this)
        return true;
    const bool binary = IsBinaryForm();
    if (binary != inOther->IsBinaryForm())
        return false;
    // Form IDs count within one list only: ID 5 in two lists means two forms. Binary descriptors
    // without a list match only as the same object, which was settled above.
    if (binary)
        return fList != nullptr && fList == inOther->fList && fRecord.formID == inOther->fRecord.formID;
    VString name, otherName;
    GetName(name);
    inOther->GetName(otherName);
    if (!name.EqualToString(otherName, false))
        return false;
    const IFolder* folder = fJSONForm->GetFolder();
    const IFolder* otherFolder = inOther->fJSONForm->GetFolder();
    // Unless both have a folder there is no pair of paths to compare: two forms that both lack one
    // match, one with and one without do not.
    if (folder == nullptr || otherFolder == nullptr)
        return folder == otherFolder;
    return folder == otherFolder || folder->GetPath() == otherFolder->GetPath();
}

obj** VFormInfo::LoadFormForRuntime(int inUserFormID, bool inWithInheritedForm) const
{
    obj** records = nullptr;
    V8ZDatabase* database = GetDatabase();
    if (IsBinaryForm()) {
        if (database == nullptr || database->LoadFormForRuntime(fTable, fRecord.formID, inUserFormID, &records) != 0)
            return nullptr;
    } else {
        records = fJSONForm->CreateObjectList();
    }
    if (records == nullptr || !inWithInheritedForm)
        return records;
    // The loading form heads the list, so it is never merged into itself. With A inheriting B and
    // B inheriting A, loading A merges B and stops when A comes up again.
    std::vector<const VFormInfo*> seen{this};
    VRefPtr<IFolder> folder = AdoptRef(RetainBaseFolder());
    ChainBaseForm(database, records, folder.Get(), seen);
    return records;
}

namespace {

VFormInfo* finfo_FromRecord(const VFormList* inList, VDB8ZTableProxy* inTable, const rform& inRecord)
{
    return new VFormInfo(inList, inTable, inRecord, nullptr);
}

// The count taken over from CreateForm is dropped on return, so the descriptor has to hold the
// definition itself, as the VFormInfo constructor does. When no form is made from the file the
// answer is null.
VFormInfo* finfo_FromFile(const VFormList* inList, V8ZDatabase* inDatabase, VDB8ZTableProxy* inTable, IFile* inFile,
                          const VString& inName, int32_t inID, bool inTrashed, std::vector<VRefPtr<IFile>>& outFiles)
{
    VRefPtr<VJSONForm> form = AdoptRef(VJSONFormLoader::CreateForm(inDatabase, inTable, inFile, inName, &outFiles));
    return form ? form->CreateFormInfo(inID, inTrashed, inList) : nullptr;
}

void finfo_Retain(const VFormInfo* inInfo) { inInfo->Retain(); }
void finfo_Release(const VFormInfo* inInfo) { inInfo->Release(); }
int32_t finfo_GetFormID(const VFormInfo* inInfo) { return inInfo->GetFormID(); }
VDB8ZTableProxy* finfo_GetTable(const VFormInfo* inInfo) { return inInfo->GetTable(); }
void finfo_GetName(const VFormInfo* inInfo, VString& outName) { inInfo->GetName(outName); }

// The entries are matched to the members of VFormInfoProcs by position, so both must keep the same
// order.
const VFormInfoProcs kFormInfoProcs = {&finfo_FromRecord,
                                       &finfo_FromFile,
                                       &finfo_Retain,
                                       &finfo_Release,
                                       &finfo_GetFormID,
                                       &finfo_GetTable,
                                       &finfo_GetName,
                                       &VJSONForm::GetFormDestination,
                                       &VJSONForm::ConvertFormDestinationToJSON};

// The chain of inBase's pages 0 and 1, taken out of the base (both pages
// left empty); its last record in outLast. Null when both are empty.
obj** TakeFirstTwoPages(obj** inBase, obj**& outLast)
{
    outLast = nullptr;
    debut* base = ObjRecord<debut>(inBase);
    // GotoPage links page 0 to the page it is given, so for page 1 the chain runs through page 0
    // and on into page 1. It therefore ends at page 1's last record, or at page 0's when page 1 is
    // missing or empty.
    obj** first = GotoPage(inBase, base->pages.size() > 1 ? 1 : 0);
    if (first == nullptr)
        return nullptr;
    for (int16_t p = base->pages.size() > 1 ? 1 : 0; p >= 0 && outLast == nullptr; --p)
        outLast = base->pages[size_t(p)].last;
    (*outLast)->next = nullptr;
    // The records now belong to the caller. With these pages emptied, a later ClearForm of the
    // base does not free them.
    base->pages[0] = VObjPage();
    if (base->pages.size() > 1)
        base->pages[1] = VObjPage();
    return first;
}

}   // namespace

void InstallFormInfoProcs()
{
    if (GetFormInfoProcs() != &kFormInfoProcs)
        SetFormInfoProcs(&kFormInfoProcs);
}

void ChainBaseForm(V8ZDatabase* inDatabase, obj** ioHeader, IFolder* inFolder, std::vector<const VFormInfo*>& ioSeen)
{
    if (ioHeader == nullptr || (*ioHeader)->type != kObjType_Header)
        return;
    debut* header = ObjRecord<debut>(ioHeader);
    if (!header->inheritedFormName || header->inheritedFormName->IsEmpty() || header->pages.empty())
        return;
    VDB8ZTableProxy* table = nullptr;
    const bool dialogs = inDatabase != nullptr && inDatabase == GetDialogsDatabase();
    if (!dialogs && header->inheritedFormTable != 0) {
        table = inDatabase != nullptr ? inDatabase->GetCritHandle(header->inheritedFormTable) : nullptr;
        if (table == nullptr)
            return;   // the table is gone: the form keeps its own records
    }
    VRefPtr<VFormInfo> base =
        AdoptRef(VJSONFormLoader::CreateFormInfo(inDatabase, table, inFolder, *header->inheritedFormName));
    if (!base)
        return;
    for (const VFormInfo* seen : ioSeen)
        if (base->IsSameForm(seen))
            return;   // an inheritance cycle: the form is merged once
    // Loaded without its own base, because the nested call below merges that with the shared
    // ioSeen. Asking for it here would start a new list at each level, and two forms inheriting
    // each other would load one another without end.
    obj** baseRecords = base->LoadFormForRuntime(0, false);
    if (baseRecords == nullptr)
        return;
    if ((*baseRecords)->type != kObjType_Header) {
        ClearForm(&baseRecords, false);
        return;
    }
    // ioSeen holds plain pointers; the local reference keeps this descriptor alive while the
    // nested call compares against it.
    ioSeen.push_back(base.Get());
    VRefPtr<IFolder> baseFolder = AdoptRef(base->RetainBaseFolder());
    // This comes before the base's pages are taken, so that the chain taken from them already
    // holds the records of the base's own bases.
    ChainBaseForm(inDatabase, baseRecords, baseFolder.Get(), ioSeen);

    obj** last = nullptr;
    obj** first = TakeFirstTwoPages(baseRecords, last);
    // Records from a deeper base already carry that base's descriptor and keep it. If A inherits B
    // and B inherits C, A ends up with C's records marked C and B's marked B.
    for (obj** r = first; r != nullptr; r = (*r)->next)
        if ((*r)->inheritedFrom == nullptr)
            (*r)->SetInheritedFrom(base.Get());
    if (first != nullptr) {
        // Behind the form's own page-0 records; after a header record that
        // leads the page, which must stay first.
        VObjPage& page0 = header->pages[0];
        // With own records X and Y and base records P and Q the page becomes P, Q, X, Y, or H, P,
        // Q, X, Y when a header record H leads it. The page's last record changes only when
        // nothing follows the inserted chain.
        if (page0.first != nullptr && (*page0.first)->type == kObjType_Header) {
            (*last)->next = (*page0.first)->next;
            (*page0.first)->next = first;
            if (page0.last == page0.first)
                page0.last = last;
        } else {
            (*last)->next = page0.first;
            if (page0.first == nullptr)
                page0.last = last;
            page0.first = first;
        }
    }
    // The moved records are no longer in the base's pages, so this frees its header and what is
    // left in its other pages.
    ClearForm(&baseRecords, true);
}

}  // namespace ovak
