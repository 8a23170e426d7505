// VFormInfo: the descriptor of one form that form lists, commands and
// windows hold: a copy of its 282-byte form record and, for a JSON form,
// the retained form definition from which every runtime load builds the
// form's object records.
// Thread rule: a descriptor does not change after construction; any task
// holding it may read it and load the form for its own run.
#pragma once

#include <cstdint>
#include <vector>

#include "forms/records/VFormRecords.h"
#include "forms/records/rform.h"
#include "platform/core/VObject.h"
#include "platform/core/VString.h"
#include "platform/core/VRefPtr.h"

namespace ovak {

class IFolder;
class V8ZDatabase;
class VSecurityToken;
class VDB8ZTableProxy;
class VFormList;
class VJSONForm;

class VFormInfo : public VObject, public IRefCountable {
public:
    // Copies the record, with its two access groups brought from legacy
    // group numbers to group identifiers (VFormList_resource::AccessGroupID),
    // and retains the JSON definition (null for a binary form).
    VFormInfo(const VFormList* inList, VDB8ZTableProxy* inTable, const rform& inRecord, const VJSONForm* inForm);
    ~VFormInfo() override;

    const rform& GetRecord() const { return fRecord; }
    const VFormList* GetFormList() const { return fList; }
    VDB8ZTableProxy* GetTable() const { return fTable; }
    const VJSONForm* GetJSONForm() const { return fJSONForm.Get(); }
    // The database of the form (a JSON form's own, else its list's).
    V8ZDatabase* GetDatabase() const;
    // The folder the form's inherited form files are found from (retained):
    // a project form's own folder (null when it has none); for a binary form
    // the folder its database's language paths start from (folder kind 43).
    IFolder* RetainBaseFolder() const;
    // The form's full name (a JSON form's own name, else the record's).
    void GetName(VString& outName) const;
    VString GetName() const;
    // The name lists, locks and activity tokens show: a table form's name
    // after its decorated table name and a ".", a project form's name
    // alone; a form of a component (neither the host's nor the built-in
    // dialogs') gets " (<component name>)" after it.
    void GetDecoratedName(VString& outName) const;
    static void GetDecoratedName(V8ZDatabase* inDatabase, VDB8ZTableProxy* inTable, const VString& inName,
                                 VString& outName);
    // The title of a design window of the form: item 1 (inForMethod, the
    // form method's editor) or 3 (the form's editor) of localized string
    // list 36, then the decorated table name of a table form, then the
    // name, all run together.
    void GetWindowTitle(VString& outTitle, bool inForMethod) const;
    static void GetWindowTitle(VDB8ZTableProxy* inTable, const VString& inName, VString& outTitle, bool inForMethod);

    int32_t GetFormID() const { return fRecord.formID; }
    int32_t GetFormMethodID() const { return fRecord.methodID; }
    int16_t GetType() const { return fRecord.formKind; }
    bool IsVisible() const { return fRecord.trashed == 0; }
    uint8_t GetListHiliteMode() const { return fRecord.hiliteMode; }
    bool IsShared() const { return fRecord.exported != 0; }
    int32_t GetHelpIndex() const { return fRecord.helpID; }
    // Whether the user of inToken (null: of the current process) may use
    // the form, or change it; group 0 lets everybody in.
    bool IsAllowed(VSecurityToken* inToken) const;
    bool IsEditionAllowed(VSecurityToken* inToken) const;
    int32_t GetBreakCount() const { return fRecord.breakCount; }
    int32_t GetExtraHeaderCount() const { return fRecord.headerCount; }
    int16_t GetMarker(int inIndex) const { return inIndex >= 0 && inIndex < 23 ? fRecord.lineArray[inIndex] : 0; }

    // Whether both describe one form: the same object; two project forms of
    // equal names (diacritics ignored) in the same folder; two binary forms
    // of one list with one form ID. False for null and across the kinds.
    bool IsSameForm(const VFormInfo* inOther) const;
    // Whether the form is stored in a binary form list.
    bool IsBinaryForm() const;

    // A new header record with the form's pages of object records (freed
    // with ClearForm), or null. A binary form is read from its resource, or
    // from the user form inUserFormID when it is not 0. With
    // inWithInheritedForm the form it inherits is merged in (ChainBaseForm).
    obj** LoadFormForRuntime(int inUserFormID, bool inWithInheritedForm) const;

private:
    const VFormList* fList;
    VDB8ZTableProxy* fTable;
    rform fRecord;
    VRefPtr<const VJSONForm> fJSONForm;
};

// Installs how the form lists make, keep and let go of descriptors
// (SetFormInfoProcs, database/VFormList.h); idempotent.
void InstallFormInfoProcs();

// Merges the form that the header record inherits into its page 0: the
// base form's pages 0 and 1, with the base's own base merged in first, go
// behind the form's own page-0 records, each carrying the base's descriptor.
// The base is found by the header's inherited table and name (through
// inFolder for a form file path); nothing happens when it cannot be found or
// loaded, or when it is already in ioSeen, which stops inheritance cycles.
// ioSeen holds the descriptors met so far, the loading form's first.
void ChainBaseForm(V8ZDatabase* inDatabase, obj** ioHeader, IFolder* inFolder, std::vector<const VFormInfo*>& ioSeen);

}  // namespace ovak
