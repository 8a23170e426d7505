// Form parameters of commands: a form designated by an optional table and
// a name (or by a form definition object), with an optional user form name,
// read into a form designation; the language context a designated form
// runs in; and form object targets (an object name after the operator '*',
// or the variable or field an object shows) with the objects they designate
// in the running form.
// Thread rule: runs in the language process that called the command.
#pragma once

#include "platform/core/VObject.h"
#include "platform/core/VString.h"
#include "platform/core/VRefPtr.h"
#include "values/ChampVar.h"
#include "values/calling/Runtime8zLink.h"

class V8ZPointer;
class VCurrentForm;
class VDBLanguageContext;
class VFormContext;
class VFormObject;

namespace ovak {
class VIntlMgr;
}  // namespace ovak

// What a command designates form objects by: a name (the at sign a
// wildcard) or the variable or field they show.
class VFormObjectRef : public ovak::VObject, public ovak::IRefCountable {
public:
    explicit VFormObjectRef(const ovak::VString& inName);
    // Retains the pointer (null designates nothing).
    explicit VFormObjectRef(V8ZPointer* inPointer);
    ~VFormObjectRef() override;

    const ovak::VString& GetName() const { return fName; }
    V8ZPointer* GetPointer() const { return fPointer; }

    // Whether an object of that name, showing that source (null: none),
    // is designated.
    bool MatchForReference(VDBLanguageContext* inContext, const ovak::VIntlMgr* inCollator,
                           const ovak::VString& inObjectName, const V8ZPointer* inObjectSource) const;

private:
    ovak::VString fName;
    V8ZPointer* fPointer = nullptr;
};

namespace ovak {

// Reads the designation that starts at parameter n into ioForm and returns
// the number of the next parameter. A table is taken first (required or
// optional); then a form definition object, or the form's name (required
// or optional), looked up among the table's forms, or, when only the name
// was given with the default table, among the project forms; then, when
// accepted, a user form name. A name that designates no form raises 81
// when the name is required.
int ParseFormParam(runtime8zLink* inLink, int inNumber, bool inTableRequired, bool inAcceptUserForm,
                   VCurrentForm& ioForm, bool inNameRequired);
int ParseFirstFormParam(runtime8zLink* inLink, bool inTableRequired, bool inAcceptUserForm, VCurrentForm& ioForm,
                        bool inNameRequired);

// The block's language context when the form belongs to the block's
// database; otherwise the calling process's context of the form's database
// (null while databases other than the block's give none).
VDBLanguageContext* GetLanguageContextForFormContext(runtime8zLink* inLink, const VCurrentForm& inForm);

// The form a command acts on: the block's form when it runs in one, else
// the form whose event the calling process runs; null outside forms.
VFormContext* GetCommandFormContext(runtime8zLink* inLink);

// Positions count from 0 (position k is parameter k + 1). A cell that is not
// an operator is the target (outToken, position + 1); the operator '*' is
// followed by the object name (outName, position + 2).
void GetActionTarget(runtime8zLink* inLink, int& ioPosition, champvar_template<256>*& outToken, VString& outName);
// A new reference (one count for the caller) for the target in first
// position, or null without parameters; outNext is the next parameter number.
VFormObjectRef* ParseFirstFormObjectRefParam(runtime8zLink* inLink, int& outNext);
// A new reference for a target cell (a variable or field), or null.
VFormObjectRef* CreateFormObjectRefFromToken(runtime8zLink* inLink, int inNumber);
// Reads the target at the position and, when the calling code runs in a
// form, finds the first object of the form (in the form's order) that the
// target designates: outObject, null when none. Returns the reference (one
// count for the caller), or null outside a form; the position has advanced
// in every case.
VFormObjectRef* RetainFindFirstFormObjectRef(runtime8zLink* inLink, VFormObject*& outObject, int& ioPosition);
// The same, giving only the object (not retained), or null.
VFormObject* FindFirstFormObject(runtime8zLink* inLink, int& ioPosition);

}  // namespace ovak
