// Form parameters (see VFormParams.h): the table reader of the calling
// convention, then the form lists of the database that owns the table (the
// project forms for no table). Form definition objects need the form model
// to become forms: until it describes them, such a parameter designates no
// form (error 81). Form object targets are matched against the objects of
// the running form.
#include "Sources/CoreRuntime/params/VFormParams.h"

#include "database/V8ZDatabaseAccess.h"
#include "database/VCurrentForm.h"
#include "database/VDB8ZTableProxy.h"
#include "database/VFormList.h"
#include "values/context/VFormObject.h"
#include "values/context/VFormContext.h"
#include "values/context/VFormEventSource.h"
#include "values/tokens/TokenFormat.h"
#include "values/TextCollation.h"
#include "values/calling/VCommandParams.h"
#include "values/calling/VTableParams.h"
#include "values/context/V8ZPointer.h"
#include "values/context/VCalcBlock.h"
#include "values/datasources/VDataSource.h"

// A reference made from a name leaves fPointer null, which is what sends MatchForReference to the
// name comparison.
VFormObjectRef::VFormObjectRef(const ovak::VString& inName) : fName(inName) {}

// Takes its own count on the pointer, given back by the destructor, so the caller still has to
// release the count it holds. With a null pointer the name is empty too, and the reference matches
// no object.
VFormObjectRef::VFormObjectRef(V8ZPointer* inPointer) : fPointer(inPointer)
{
    if (fPointer != nullptr)
        fPointer->Retain();
}

VFormObjectRef::~VFormObjectRef()
{
    if (fPointer != nullptr)
        fPointer->Release();
}

// The pointer takes precedence: when there is one, the result depends on the source alone and the
// object's name is not looked at. With a name, fName is passed last, as the pattern, and the
// object's name is the text tested against it.
bool VFormObjectRef::MatchForReference(VDBLanguageContext* inContext, const ovak::VIntlMgr* inCollator,
                                       const ovak::VString& inObjectName, const V8ZPointer* inObjectSource) const
{
    if (fPointer != nullptr)
        return inObjectSource != nullptr && V8ZPointer::Equal(inContext, fPointer, inObjectSource);
    // An empty name designates nothing. This covers both a name that could not be read and a
    // reference built on a null pointer.
    if (fName.IsEmpty())
        return false;
    return cvtext_EqualLike(inCollator, inObjectName.GetCPointer(), inObjectName.GetLength(), fName.GetCPointer(),
                            fName.GetLength());
}

namespace ovak {

namespace {

constexpr int16_t kErrNoSuchForm = 81;

// Positions count from 0 here, while the parameter readers count from 1. With fParameterCount at
// 2, positions 0 and 1 give cells and position 2 gives null, so callers must test the result.
champvar_template<256>* fp_Cell(runtime8zLink* inLink, int inPosition)
{
    if (inLink == nullptr || inPosition < 0 || inPosition >= inLink->fParameterCount)
        return nullptr;
    return inLink->fParameters[inPosition];
}


// Returns 0 for a missing database, an empty name, a missing list or an unknown name alike. A null
// table asks for the list of project forms.
int32_t fp_FindForm(V8ZDatabase* inDatabase, VDB8ZTableProxy* inTable, const VString& inName)
{
    if (inDatabase == nullptr || inName.IsEmpty())
        return 0;
    VFormList* list = db_GetFormList(inDatabase, inTable);
    return list != nullptr ? list->GetFormIDFromName(inName) : 0;
}

}  // namespace

// Works from left to right with next as the cursor: the table, then the form name, then the user
// form name. ioForm is written to twice, cleared at the start and filled once a form has been
// found and the user form name read without failure, so the early returns leave it undefined.
int ParseFormParam(runtime8zLink* inLink, int inNumber, bool inTableRequired, bool inAcceptUserForm,
                   VCurrentForm& ioForm, bool inNameRequired)
{
    calcblock* block = inLink != nullptr ? inLink->fBlock : nullptr;
    int16_t table = 0;
    int next = ParseTableParam(inLink, inNumber, table, inTableRequired);
    // Cleared before the first return, so that a designation reused by the caller does not keep
    // the form of an earlier call.
    ioForm.SetResourceID(0);
    ioForm.SetFormName(VString());
    // Without its required table the name is not read, and next is handed back as the table reader
    // left it.
    if (table < 1 && inTableRequired)
        return next;
    VDB8ZTableProxy* proxy = table >= 1 ? tableparams::TableProxy(inLink, table) : nullptr;

    if (GetParamKind(inLink, next) == CV_Object) {
        // A form definition object: no form model describes it yet.
        SyntaxError(block, kErrNoSuchForm);
        return next + 1;
    }
    VString name;
    if (inNameRequired) {
        // The read raised its error: the form stays undefined.
        if (!GetStringParam(inLink, next, name))
            return next + 1;
        ++next;
    } else {
        // Three outcomes: a failed read ends the parse, a name that was read moves the cursor, and
        // an absent one leaves the cursor in place with an empty name, which then finds no form.
        const VOptParam nameRead = GetStringOptParam(inLink, next, name);
        if (nameRead.Failed())
            return next + 1;   // the read raised its error: the form stays undefined
        if (nameRead)
            ++next;
    }

    // The database is chosen in this order: that of the table when there is one, else the one
    // ioForm already carries, and the database of the calling link when the choice so far is null.
    V8ZDatabase* database = ioForm.GetDatabase();
    if (proxy != nullptr)
        database = GetTableDatabase(proxy);
    if (database == nullptr)
        database = tableparams::Database(inLink);
    int32_t id = fp_FindForm(database, proxy, name);
    // Only a name after the default table: a project form of that name.
    if (id == 0 && next == 2 && proxy != nullptr && !inTableRequired) {
        // The cursor tells the cases apart. A name alone in parameter 1 has moved it to 2, while a
        // table and a name bring it to 3, so a table given explicitly does not fall back to the
        // project forms.
        V8ZDatabase* own = ioForm.GetDatabase() != nullptr ? ioForm.GetDatabase() : tableparams::Database(inLink);
        id = fp_FindForm(own, nullptr, name);
        if (id != 0)
            proxy = nullptr;
    }
    if (id != 0) {
        VString userForm;
        // Read only once the form is known. For an unknown name the cursor therefore stays on the
        // parameter after the name, whatever it holds.
        const VOptParam userFormRead =
            inAcceptUserForm ? GetStringOptParam(inLink, next, userForm) : VOptParam(VOptParam::kAbsent);
        // The id found above has not been stored yet, so the form remains undefined after this
        // failure.
        if (userFormRead.Failed())
            return next + 1;
        const bool withUserForm = bool(userFormRead);
        if (withUserForm)
            ++next;
        ioForm.SetCritRoot(proxy);
        // A null pointer means that no user form was given, which stays distinct from one given
        // with an empty name.
        ioForm.UseFormByResourceID(id, withUserForm ? &userForm : nullptr);
        ioForm.SetFormName(name);   // the form keeps the name it was given by
    }
    // A name no list knows designates no form.
    if (!ioForm.IsDefined() && inNameRequired)
        SyntaxError(block, kErrNoSuchForm);
    return next;
}

int ParseFirstFormParam(runtime8zLink* inLink, bool inTableRequired, bool inAcceptUserForm, VCurrentForm& ioForm,
                        bool inNameRequired)
{
    return ParseFormParam(inLink, 1, inTableRequired, inAcceptUserForm, ioForm, inNameRequired);
}

VDBLanguageContext* GetLanguageContextForFormContext(runtime8zLink* inLink, const VCurrentForm& inForm)
{
    calcblock* block = inLink != nullptr ? inLink->fBlock : nullptr;
    if (block == nullptr)
        return nullptr;
    V8ZDatabase* database = inForm.GetDatabase();
    // A form without a database counts as belonging to the block's own database.
    if (database == nullptr || database == tableparams::Database(inLink))
        return block->GetLanguageContext();
    return nullptr;
}

VFormContext* GetCommandFormContext(runtime8zLink* inLink)
{
    calcblock* block = inLink != nullptr ? inLink->fBlock : nullptr;
    if (block == nullptr)
        return nullptr;
    if (VFormContext* form = block->GetFormContext())
        return form;
    // The block runs in no form itself, so the form whose event is running is asked for, using the
    // block's language context. The event source may be absent.
    IFormEventSource* source = GetFormEventSource();
    return source != nullptr ? source->GetRunningFormContext(block->GetLanguageContext()) : nullptr;
}

void GetActionTarget(runtime8zLink* inLink, int& ioPosition, champvar_template<256>*& outToken, VString& outName)
{
    outToken = nullptr;
    outName.Clear();
    champvar_template<256>* cell = fp_Cell(inLink, ioPosition);
    if (cell != nullptr && cell->fKind != operation) {
        outToken = cell;
        ioPosition += 1;
        return;
    }
    // Position and parameter number differ by one, and the name follows the operator. For
    // ioPosition 0 the '*' is parameter 1 and the name parameter 2. A missing cell takes this path
    // as well and normally ends with an empty name.
    if (!GetStringParam(inLink, ioPosition + 2, outName))
        outName.Clear();
    // Moves by two even when the name could not be read, so that the caller goes on after the
    // place of the name.
    ioPosition += 2;
}

VFormObjectRef* CreateFormObjectRefFromToken(runtime8zLink* inLink, int inNumber)
{
    VRefPtr<VDataSource> source = AdoptRef(CreateDataSource(inLink, inNumber, true));
    if (!source)
        return nullptr;
    // RetainSourcePointer gives a count to this function and the reference takes another, so ours
    // is released below. A source without a pointer still yields a reference, one that matches
    // nothing.
    V8ZPointer* pointer = source->RetainSourcePointer();
    auto* ref = new VFormObjectRef(pointer);
    if (pointer != nullptr)
        pointer->Release();
    return ref;
}

VFormObjectRef* ParseFirstFormObjectRefParam(runtime8zLink* inLink, int& outNext)
{
    // Stays 1 without parameters, becomes 2 after a variable or field, and 3 after the operator
    // and its name, even if that name could not be read.
    outNext = 1;
    champvar_template<256>* first = fp_Cell(inLink, 0);
    if (first == nullptr)
        return nullptr;
    if (first->fKind != operation) {
        outNext = 2;
        return CreateFormObjectRefFromToken(inLink, 1);
    }
    VString name;
    if (!GetStringParam(inLink, 2, name))
        name.Clear();
    outNext = 3;
    return new VFormObjectRef(name);
}

VFormObjectRef* RetainFindFirstFormObjectRef(runtime8zLink* inLink, VFormObject*& outObject, int& ioPosition)
{
    outObject = nullptr;
    champvar_template<256>* token = nullptr;
    VString name;
    // The target is read before the form is looked for, so the position also advances when there
    // is no form.
    GetActionTarget(inLink, ioPosition, token, name);
    VFormContext* form = GetCommandFormContext(inLink);
    if (form == nullptr)
        return nullptr;
    // A token target was the cell just before the new position.
    VFormObjectRef* ref = token != nullptr ? CreateFormObjectRefFromToken(inLink, ioPosition) : new VFormObjectRef(name);
    if (ref == nullptr)
        return nullptr;
    VFormObjectIterator objects(form);
    // Stops at the first match, which matters for a name with a wildcard that fits several
    // objects. Without a match the reference is still returned and outObject stays null.
    while (VFormObject* object = objects.Next()) {
        if (object->MatchForReference(*ref)) {
            outObject = object;
            break;
        }
    }
    return ref;
}

VFormObject* FindFirstFormObject(runtime8zLink* inLink, int& ioPosition)
{
    VFormObject* object = nullptr;
    // The reference served only for the search, and its count ends here. If none was returned,
    // object is still null from the callee.
    if (VFormObjectRef* ref = RetainFindFirstFormObjectRef(inLink, object, ioPosition))
        ref->Release();
    return object;
}

}  // namespace ovak
