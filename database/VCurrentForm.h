// The designation of a form as commands pass it around: the database it
// belongs to, its root table (none for a project form), its resource
// identifier, its name, an optional user form name and, when known, the
// form's descriptor (retained while held). The change stamp counts every
// change of designation so that holders can tell when to reload.
// Descriptors belong to the form model above this layer: they are kept and
// read through the installed procedures (GetFormInfoProcs).
// Thread rule: a designation belongs to the process that filled it.
#pragma once

#include <cstdint>

#include "platform/core/VObject.h"
#include "platform/core/VString.h"

namespace ovak {
class V8ZDatabase;
class VDB8ZTableProxy;
class VFormInfo;
}  // namespace ovak

class VCurrentForm : public ovak::VObject {
public:
    VCurrentForm() = default;
    // A project form of the database (no table).
    explicit VCurrentForm(ovak::V8ZDatabase* inDatabase) : fDatabase(inDatabase) {}
    // A form of the table, in the table's database.
    explicit VCurrentForm(ovak::VDB8ZTableProxy* inTable);
    // The copy starts a stamp of its own.
    VCurrentForm(const VCurrentForm& inOther);
    ~VCurrentForm() override;

    // Nothing for itself; otherwise takes the other's designation (the
    // stamp is not copied) and increments the own stamp.
    VCurrentForm& operator=(const VCurrentForm& inOther);
    // Takes the designation of another form of the same table and database;
    // nothing happens for another table or database.
    void FromOtherSameTable(const VCurrentForm& inOther);

    ovak::V8ZDatabase* GetDatabase() const { return fDatabase; }
    void SetDatabase(ovak::V8ZDatabase* inDatabase) { fDatabase = inDatabase; }

    ovak::VDB8ZTableProxy* GetCritRoot() const { return fRoot; }
    // Stores a new table (a table also gives its database); increments
    // the stamp.
    void SetCritRoot(ovak::VDB8ZTableProxy* inRoot);

    // The identifier; for a named form the database's identifier of the
    // name (0 without a database or a name).
    int32_t GetResourceID() const;
    void SetResourceID(int32_t inID) { fResourceID = inID; }
    // The name; for an unnamed form the name of its descriptor (empty when
    // there is none).
    ovak::VString GetFormName() const;
    void SetFormName(const ovak::VString& inName) { fFormName = inName; }
    const ovak::VString& GetUserFormName() const { return fUserFormName; }
    int32_t GetStamp() const { return fStamp; }

    // Uses a descriptor (null: no form): its identifier and table, no name.
    void UseForm(const ovak::VFormInfo* inInfo);
    // Uses the form of a resource identifier, with an optional user form
    // (0: no form and no user form).
    void UseFormByResourceID(int32_t inID, const ovak::VString* inUserFormName);
    // Uses the form of that name.
    void UseFormByName(const ovak::VString& inName);

    // The form's descriptor, retained for the caller: the held one, else
    // the database's descriptor of the identifier, else of the name; null
    // without a database or when there is no such form. Not cached.
    ovak::VFormInfo* RetainFormInfo() const;
    bool IsDefined() const { return fResourceID != 0 || fInfo != nullptr || !fFormName.IsEmpty(); }

private:
    void SetInfo(const ovak::VFormInfo* inInfo);

    ovak::V8ZDatabase* fDatabase = nullptr;
    ovak::VDB8ZTableProxy* fRoot = nullptr;
    int32_t fResourceID = 0;
    ovak::VString fFormName;
    ovak::VString fUserFormName;
    int32_t fStamp = 0;
    const ovak::VFormInfo* fInfo = nullptr;
};
