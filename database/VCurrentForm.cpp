/*
 * Holds one form designation that can be reached through a descriptor, an identifier or a name.
 * The three Use methods each replace the designation and clear what the new one does not supply,
 * because RetainFormInfo later tries descriptor, identifier and name in that order and a leftover
 * would win. Copies and assignments also pass their descriptor through SetInfo, so that each
 * object owns a reference of its own and gives it back when it is replaced or destroyed.
 */
#include "database/VCurrentForm.h"

#include "database/V8ZDatabase.h"
#include "database/VDB8ZTableProxy.h"
#include "database/VFormList.h"

using namespace ovak;

VCurrentForm::VCurrentForm(VDB8ZTableProxy* inTable)
    : fDatabase(inTable != nullptr ? inTable->GetDatabase() : nullptr), fRoot(inTable)
{}

VCurrentForm::VCurrentForm(const VCurrentForm& inOther)
    : VObject(inOther), fDatabase(inOther.fDatabase), fRoot(inOther.fRoot), fResourceID(inOther.fResourceID),
      fFormName(inOther.fFormName), fUserFormName(inOther.fUserFormName)
{
    // The member is still null here, so this only takes the copy's own reference and releases
    // nothing.
    SetInfo(inOther.fInfo);
}

VCurrentForm::~VCurrentForm() { ReleaseFormInfo(fInfo); }

// Retains the new descriptor before the old one goes, so that taking the
// descriptor already held keeps it alive.
void VCurrentForm::SetInfo(const VFormInfo* inInfo)
{
    const VFormInfoProcs* procs = GetFormInfoProcs();
    if (inInfo != nullptr && procs != nullptr && procs->fRetain != nullptr)
        procs->fRetain(inInfo);
    else if (procs == nullptr || procs->fRetain == nullptr)
        inInfo = nullptr;   // nothing can keep a descriptor without the form model
    const VFormInfo* old = fInfo;
    fInfo = inInfo;
    ReleaseFormInfo(old);
}

VCurrentForm& VCurrentForm::operator=(const VCurrentForm& inOther)
{
    if (this == &inOther)
        return *this;
    ++fStamp;
    fDatabase = inOther.fDatabase;
    fRoot = inOther.fRoot;
    fResourceID = inOther.fResourceID;
    fFormName = inOther.fFormName;
    fUserFormName = inOther.fUserFormName;
    SetInfo(inOther.fInfo);
    return *this;
}

void VCurrentForm::FromOtherSameTable(const VCurrentForm& inOther)
{
    if (inOther.fRoot != fRoot || inOther.fDatabase != fDatabase)
        return;
    ++fStamp;
    fResourceID = inOther.fResourceID;
    fFormName = inOther.fFormName;
    fUserFormName = inOther.fUserFormName;
    SetInfo(inOther.fInfo);
}

void VCurrentForm::SetCritRoot(VDB8ZTableProxy* inRoot)
{
    if (inRoot != fRoot) {
        fRoot = inRoot;
        // A null table leaves the database as it was, so the designation turns into a project form
        // of the same database.
        if (inRoot != nullptr)
            fDatabase = inRoot->GetDatabase();
    }
    // This stands outside the test: setting the table already held still counts as a change for
    // holders.
    ++fStamp;
}

void VCurrentForm::UseForm(const VFormInfo* inInfo)
{
    const VFormInfoProcs* procs = GetFormInfoProcs();
    const bool known = inInfo != nullptr && procs != nullptr;
    // Without the procedures the identifier becomes 0 and the table null, and SetInfo drops the
    // descriptor too, so nothing is designated.
    fResourceID = known && procs->fGetFormID != nullptr ? procs->fGetFormID(inInfo) : 0;
    fRoot = known && procs->fGetTable != nullptr ? procs->fGetTable(inInfo) : nullptr;
    fFormName.Clear();
    fUserFormName.Clear();
    SetInfo(inInfo);
    ++fStamp;
}

void VCurrentForm::UseFormByResourceID(int32_t inID, const VString* inUserFormName)
{
    // A descriptor still held would be answered by RetainFormInfo before the new identifier is
    // looked at.
    SetInfo(nullptr);
    fFormName.Clear();
    fResourceID = inID;
    if (inID != 0 && inUserFormName != nullptr)
        fUserFormName = *inUserFormName;
    else
        fUserFormName.Clear();
    ++fStamp;
}

void VCurrentForm::UseFormByName(const VString& inName)
{
    SetInfo(nullptr);
    fFormName = inName;
    // The identifier is tried before the name: a leftover 12 would still give form 12.
    fResourceID = 0;
    fUserFormName.Clear();
    ++fStamp;
}

VFormInfo* VCurrentForm::RetainFormInfo() const
{
    if (fDatabase == nullptr)
        return nullptr;
    if (fInfo != nullptr) {
        GetFormInfoProcs()->fRetain(fInfo);   // held only while the procedures are installed
        return const_cast<VFormInfo*>(fInfo);
    }
    const VFormList* list = fDatabase->GetFormListOf(fRoot);
    if (list == nullptr)
        return nullptr;
    if (fResourceID != 0)
        return list->RetainFormInfo(fResourceID);
    if (!fFormName.IsEmpty())
        return list->RetainFormInfo(fFormName);
    return nullptr;
}

VString VCurrentForm::GetFormName() const
{
    if (!fFormName.IsEmpty())
        return fFormName;
    VString name;
    const VFormInfoProcs* procs = GetFormInfoProcs();
    if (procs == nullptr || procs->fGetName == nullptr)
        return name;
    // RetainFormInfo hands over a reference, which must be given back once the name is read.
    if (const VFormInfo* info = RetainFormInfo()) {
        procs->fGetName(info, name);
        ReleaseFormInfo(info);
    }
    return name;
}

int32_t VCurrentForm::GetResourceID() const
{
    if (fResourceID != 0)
        return fResourceID;
    if (fFormName.IsEmpty() || fDatabase == nullptr)
        return 0;
    // The identifier found is not stored, so each call on a named form looks it up again.
    const VFormList* list = fDatabase->GetFormListOf(fRoot);
    return list != nullptr ? list->GetFormIDFromName(fFormName) : 0;
}
