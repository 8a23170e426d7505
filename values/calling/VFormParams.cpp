// Form parameters (see VFormParams.h): the table reader of the calling
// convention, then the form lists of the database that owns the table (the
// project forms for no table). Form definition objects need the form model
// to become forms: until it describes them, such a parameter designates no
// form (error 81).
#include "values/calling/VFormParams.h"

#include "database/V8ZDatabase.h"
#include "database/VDB8ZTableProxy.h"
#include "database/VCurrentForm.h"
#include "database/VFormList.h"
#include "values/context/VCalcBlock.h"
#include "values/calling/VCommandParams.h"
#include "values/calling/VTableParams.h"

namespace ovak {

namespace {

constexpr int16_t kErrNoSuchForm = 81;

int32_t fp_FindForm(V8ZDatabase* inDatabase, VDB8ZTableProxy* inTable, const VString& inName)
{
    if (inDatabase == nullptr || inName.IsEmpty())
        return 0;
    VFormList* list = inTable != nullptr ? inDatabase->GetTableFormList(inTable) : inDatabase->GetProjectFormList();
    return list != nullptr ? list->GetFormIDFromName(inName) : 0;
}

}  // namespace

int ParseFormParam(runtime8zLink* inLink, int inNumber, bool inTableRequired, bool inAcceptUserForm,
                   VCurrentForm& ioForm, bool inNameRequired)
{
    calcblock* block = inLink != nullptr ? inLink->fBlock : nullptr;
    int16_t table = 0;
    int next = ParseTableParam(inLink, inNumber, table, inTableRequired);
    ioForm.SetResourceID(0);
    ioForm.SetFormName(VString());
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
        (void)GetStringParam(inLink, next, name);
        ++next;
    } else if (GetStringOptParam(inLink, next, name)) {
        ++next;
    }
    ioForm.SetFormName(name);

    V8ZDatabase* database = ioForm.GetDatabase();
    if (proxy != nullptr)
        database = GetTableDatabase(proxy);
    if (database == nullptr)
        database = tableparams::Database(inLink);
    int32_t id = fp_FindForm(database, proxy, name);
    // Only a name after the default table: a project form of that name.
    if (id == 0 && next == 2 && proxy != nullptr && !inTableRequired) {
        V8ZDatabase* own = ioForm.GetDatabase() != nullptr ? ioForm.GetDatabase() : tableparams::Database(inLink);
        id = fp_FindForm(own, nullptr, name);
        if (id != 0)
            proxy = nullptr;
    }
    if (id != 0) {
        VString userForm;
        const bool withUserForm = inAcceptUserForm && GetStringOptParam(inLink, next, userForm);
        if (withUserForm)
            ++next;
        ioForm.SetCritRoot(proxy);
        ioForm.UseFormByResourceID(id, withUserForm ? &userForm : nullptr);
    }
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
    if (database == nullptr || database == tableparams::Database(inLink))
        return block->GetLanguageContext();
    return nullptr;
}

}  // namespace ovak
