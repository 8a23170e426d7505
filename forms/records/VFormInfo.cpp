// The form descriptor: record accessors and the runtime load of a JSON form.
#include "forms/records/VFormInfo.h"

#include "forms/model/VJSONForm.h"
#include "platform/mac/MacRoman.h"

namespace ovak {

VFormInfo::VFormInfo(const VFormList* inList, VDB8ZTableProxy* inTable, const rform& inRecord, const VJSONForm* inForm)
    : fList(inList), fTable(inTable), fRecord(inRecord), fJSONForm(inForm)
{
}

VFormInfo::~VFormInfo() = default;

V8ZDatabase* VFormInfo::GetDatabase() const { return fJSONForm ? fJSONForm->GetDatabase() : nullptr; }

IFolder* VFormInfo::RetainBaseFolder() const
{
    IFolder* folder = fJSONForm ? fJSONForm->GetFolder() : nullptr;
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
    if (!MacStringToVString(fRecord.name + 1, fRecord.name[0] > 31 ? 31 : fRecord.name[0], outName))
        outName.Clear();
}

obj** VFormInfo::LoadFormForRuntime(int inUserFormID, bool inWithInheritedForm) const
{
    (void)inUserFormID;
    (void)inWithInheritedForm;
    return fJSONForm ? fJSONForm->CreateObjectList() : nullptr;
}

}  // namespace ovak
