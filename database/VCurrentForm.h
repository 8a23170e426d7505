// The designation of a form as commands pass it around: the database it
// belongs to, its root table (none for a project form), its resource
// identifier, its name and an optional user form name. Only the parts the
// form parameters use so far: a form description object (UseForm) is kept
// as given until the form model describes forms.
// Thread rule: a designation belongs to the process that filled it.
#pragma once

#include <cstdint>

#include "platform/core/VJSONValue.h"
#include "platform/core/VObject.h"
#include "platform/core/VString.h"
#include "toolbox/VRefPtr.h"

namespace ovak {
class V8ZDatabase;
class VDB8ZTableProxy;
}  // namespace ovak

class VCurrentForm : public ovak::VObject {
public:
    VCurrentForm() = default;
    explicit VCurrentForm(ovak::V8ZDatabase* inDatabase) : fDatabase(inDatabase) {}

    ovak::V8ZDatabase* GetDatabase() const { return fDatabase; }
    void SetDatabase(ovak::V8ZDatabase* inDatabase) { fDatabase = inDatabase; }

    ovak::VDB8ZTableProxy* GetCritRoot() const { return fRoot; }
    void SetCritRoot(ovak::VDB8ZTableProxy* inRoot) { fRoot = inRoot; }

    int32_t GetResourceID() const { return fResourceID; }
    void SetResourceID(int32_t inID) { fResourceID = inID; }
    const ovak::VString& GetFormName() const { return fFormName; }
    void SetFormName(const ovak::VString& inName) { fFormName = inName; }
    const ovak::VString& GetUserFormName() const { return fUserFormName; }

    // Uses a form description (retained); the resource identifier is reset.
    void UseForm(ovak::VJSONObject* inDescription)
    {
        fDescription = ovak::VRefPtr<ovak::VJSONObject>(inDescription);
        fResourceID = 0;
    }
    // Uses the form of a resource identifier, with an optional user form.
    void UseFormByResourceID(int32_t inID, const ovak::VString* inUserFormName)
    {
        fDescription = nullptr;
        fResourceID = inID;
        fUserFormName = inUserFormName != nullptr ? *inUserFormName : ovak::VString();
    }
    // The form's description (retained for the caller), or null.
    ovak::VJSONObject* RetainFormInfo() const
    {
        if (!fDescription)
            return nullptr;
        fDescription->Retain();
        return fDescription.Get();
    }
    bool IsDefined() const { return fResourceID != 0 || bool(fDescription); }
    // Takes the designation of another form of the same table.
    void FromOtherSameTable(const VCurrentForm& inOther) { *this = inOther; }

private:
    ovak::V8ZDatabase* fDatabase = nullptr;
    ovak::VDB8ZTableProxy* fRoot = nullptr;
    int32_t fResourceID = 0;
    ovak::VString fFormName;
    ovak::VString fUserFormName;
    ovak::VRefPtr<ovak::VJSONObject> fDescription;
};
