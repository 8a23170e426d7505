// The Explorer folders of a project (see GroupMgr.h).
#include "methods/GroupMgr.h"

#include "app/project/V8ZProject.h"
#include "methods/detail/MethodFileSupport.h"

namespace ovak {

namespace {

void grp_ReadNames(const VJSONObject* inFolder, const char* inKey, std::vector<VString>& outNames)
{
    VJSONValue value = inFolder->GetProperty(VString(inKey));
    if (VJSONArray* array = value.GetArray())
        for (size_t i = 0; i < array->GetCount(); ++i)
            if (const VJSONValue* element = array->GetAtPtr(i); element != nullptr && element->IsString())
                outNames.push_back(*element->GetStringPtr());
}

bool grp_WriteNames(VJSONObject* ioFolder, const char* inKey, const std::vector<VString>& inNames)
{
    if (inNames.empty())
        return true;
    VRefPtr<VJSONArray> array = AdoptRef(new VJSONArray);
    for (const VString& name : inNames)
        if (!array->Push(VJSONValue(name)))
            return false;
    return ioFolder->SetProperty(VString(inKey), VJSONValue(array.Get()));
}

}   // namespace

GroupMgr::GroupMgr(const V8ZProject* inProject)
{
    if (inProject == nullptr)
        return;
    fFile = AdoptRef(inProject->RetainFoldersDefinitionFile(eCheckNone));
    VJSONValue value;
    if (fFile != nullptr && mrepo::ReadJSONFile(*fFile, value))
        _Read(value.GetObject());
}

GroupMgr::~GroupMgr() = default;

void GroupMgr::_Read(const VJSONObject* inObject)
{
    fGroups.clear();
    if (inObject == nullptr)
        return;
    for (VIndex i = 0; i < inObject->GetCount(); ++i) {
        const VString* name = inObject->GetNthName(i);
        const VJSONValue* value = inObject->GetNthValue(i);
        VJSONObject* folder = value != nullptr ? value->GetObject() : nullptr;
        if (name == nullptr || name->IsEmpty() || folder == nullptr)
            continue;
        Object8ZGroup group;
        group.fName = *name;
        (void)folder->GetPropertyAsBool(VString("trash"), group.fTrashed);
        grp_ReadNames(folder, "methods", group.fMethods);
        grp_ReadNames(folder, "tables", group.fTables);
        grp_ReadNames(folder, "forms", group.fForms);
        grp_ReadNames(folder, "groups", group.fGroups);
        fGroups.push_back(std::move(group));
    }
}

const Object8ZGroup* GroupMgr::FindGroupByName(const VString& inName) const
{
    for (const Object8ZGroup& group : fGroups)
        if (group.fName.EqualToString(inName, false))
            return &group;
    return nullptr;
}

const Object8ZGroup* GroupMgr::FindGroupOfMethod(const VString& inMethod) const
{
    for (const Object8ZGroup& group : fGroups)
        for (const VString& method : group.fMethods)
            if (method.EqualToString(inMethod, false))
                return &group;
    return nullptr;
}

bool GroupMgr::MoveMethod(const VString& inMethod, const VString& inFolder)
{
    Object8ZGroup* target = nullptr;
    if (!inFolder.IsEmpty()) {
        target = const_cast<Object8ZGroup*>(FindGroupByName(inFolder));
        if (target == nullptr)
            return false;
    }
    if (fFile == nullptr)
        return false;
    for (Object8ZGroup& group : fGroups)
        std::erase_if(group.fMethods, [&](const VString& inName) { return inName.EqualToString(inMethod, false); });
    if (target != nullptr)
        target->fMethods.push_back(inMethod);
    return _Write();
}

VJSONObject* GroupMgr::ExportGroups() const
{
    VRefPtr<VJSONObject> out = AdoptRef(new VJSONObject);
    for (const Object8ZGroup& group : fGroups) {
        VRefPtr<VJSONObject> folder = AdoptRef(new VJSONObject);
        bool ok = grp_WriteNames(folder.Get(), "methods", group.fMethods) &&
                  grp_WriteNames(folder.Get(), "tables", group.fTables) &&
                  grp_WriteNames(folder.Get(), "forms", group.fForms) &&
                  grp_WriteNames(folder.Get(), "groups", group.fGroups);
        if (ok && group.fTrashed)
            ok = folder->SetPropertyAsBool(VString("trash"), true);
        if (!ok || !out->SetProperty(group.fName, VJSONValue(folder.Get())))
            return nullptr;
    }
    return out.Forget();
}

bool GroupMgr::ImportGroups(const VJSONObject* inGroups)
{
    if (inGroups == nullptr || fFile == nullptr)
        return false;
    _Read(inGroups);
    return _Write();
}

bool GroupMgr::_Write()
{
    VRefPtr<VJSONObject> groups = AdoptRef(ExportGroups());
    return groups != nullptr && fFile != nullptr && mrepo::WriteJSONFile(*fFile, VJSONValue(groups.Get())) == VE_OK;
}

}   // namespace ovak
