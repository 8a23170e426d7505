// The page commands of running forms, the object to focus and the end of
// their data entry. In a
// data entry a page change waits: the page asked for becomes the pending
// page, shown when the outermost event cycle ends, so the methods of the
// running event finish on the page they started on. A form without data
// entry changes page at once.
#include "forms/commands/VFormLanguageCommands.h"

#include <algorithm>

#include "Sources/CoreRuntime/params/VFormParams.h"
#include "database/VDB8ZTableProxy.h"
#include "forms/commands/detail/VFormCommandTarget.h"
#include "forms/records/VFormInfo.h"
#include "forms/runtime/VDataEntry.h"
#include "forms/runtime/VFormContext_runtime.h"
#include "forms/runtime/detail/VFormObject_Subform.h"
#include "language/definition/VCommandRegistration.h"
#include "language/definition/VCommandNumbers.h"
#include "values/calling/VCommandParams.h"
#include "values/calling/VTableParams.h"
#include "values/context/V8ZPointer.h"
#include "values/context/VLanguageErrors.h"
#include "platform/core/VJSONValue.h"

using namespace ovak;
using formcmd::CommandForm;

namespace {

// The data entry showing the command's form (a subform's is its form's).
saisierec_runtime* DataEntryOf(VFormContext_runtime* inForm)
{
    return inForm != nullptr ? dynamic_cast<saisierec_runtime*>(inForm->GetZ()) : nullptr;
}

// Go to page(page {; *}): with '*' the command's own form (a subform shows
// its own pages), else the data entry's form. The page is kept between 1
// and the page count.
void do_gotopage(runtime8zLink* inLink)
{
    int32_t page = GetLongParam(inLink, 1);
    const bool own = inLink->fParameterCount >= 2 && IsStarParam(inLink, 2);
    VFormContext_runtime* form = CommandForm(inLink);
    saisierec_runtime* entry = DataEntryOf(form);
    VFormContext_runtime* target = own || entry == nullptr ? form : entry;
    if (target == nullptr)
        return;
    page = std::clamp<int32_t>(page, 1, std::max(target->GetPageCount(), 1));
    const bool isEntry = entry != nullptr && target == static_cast<VFormContext_runtime*>(entry);
    if (page == target->GetCurrentPage()) {
        // Back to the page shown: a different page pending is replaced.
        if (isEntry && entry->GetPendingPage() > 0 && entry->GetPendingPage() != page)
            entry->SetPendingPage(page);
        return;
    }
    if (isEntry)
        entry->SetPendingPage(page);
    else if (entry == nullptr)
        (void)target->GotoPage(page);
    else if (VFormObject_Subform* container = GetContainerSubform(target))
        container->AskChangePage(page);   // a subform's own page waits for its data entry
}

enum class EPageStep { kNext, kPrevious, kFirst, kLast };

// From the pending page when one is set, else from the page shown.
void StepPage(runtime8zLink* inLink, EPageStep inStep)
{
    VFormContext_runtime* form = CommandForm(inLink);
    if (form == nullptr)
        return;
    saisierec_runtime* entry = DataEntryOf(form);
    VFormContext_runtime* target = entry != nullptr ? entry : form;
    const int32_t count = target->GetPageCount();
    const int32_t reference =
        entry != nullptr && entry->GetPendingPage() > 0 ? entry->GetPendingPage() : target->GetCurrentPage();
    int32_t page = 0;
    switch (inStep) {
        case EPageStep::kNext:
            page = reference < count ? reference + 1 : 0;
            break;
        case EPageStep::kPrevious:
            page = reference > 1 ? reference - 1 : 0;
            break;
        case EPageStep::kFirst:
            page = count > 0 ? 1 : 0;
            break;
        case EPageStep::kLast:
            page = count;
            break;
    }
    if (page < 1)
        return;
    if (entry != nullptr)
        entry->SetPendingPage(page);
    else
        (void)form->GotoPage(page);
}

void do_nextpage(runtime8zLink* inLink) { StepPage(inLink, EPageStep::kNext); }
void do_prevpage(runtime8zLink* inLink) { StepPage(inLink, EPageStep::kPrevious); }
void do_firstpage(runtime8zLink* inLink) { StepPage(inLink, EPageStep::kFirst); }
void do_lastpage(runtime8zLink* inLink) { StepPage(inLink, EPageStep::kLast); }

// Current form page({*}): the page the data entry shows (not the pending
// one), with '*' the page of the command's own form; 0 outside forms.
void do_curlayoutpage(runtime8zLink* inLink)
{
    VFormContext_runtime* form = CommandForm(inLink);
    const bool own = inLink->fParameterCount >= 1 && IsStarParam(inLink, 1);
    saisierec_runtime* entry = own ? nullptr : DataEntryOf(form);
    VFormContext_runtime* target = entry != nullptr ? entry : form;
    returnLong(inLink, target != nullptr ? target->GetCurrentPage() : 0);
}

// Accept entry and Cancel entry: the data entry ends as a button with that
// standard action would end it; outside a data entry they do nothing.
void do_acceptmodif(runtime8zLink* inLink)
{
    if (saisierec_runtime* entry = DataEntryOf(CommandForm(inLink)))
        (void)entry->IAH_InvokeAction(VString("accept"));
}

void do_cancelmodif(runtime8zLink* inLink)
{
    if (saisierec_runtime* entry = DataEntryOf(CommandForm(inLink)))
        (void)entry->IAH_InvokeAction(VString("cancel"));
}

// Current field(target): the designated object takes the focus when the
// event cycle ends; an empty name designates none.
void do_curfield(runtime8zLink* inLink)
{
    saisierec_runtime* entry = DataEntryOf(CommandForm(inLink));
    if (entry == nullptr)
        return;
    int next = 1;
    VRefPtr<VFormObjectRef> ref = AdoptRef(ParseFirstFormObjectRefParam(inLink, next));
    if (ref && ref->GetPointer() == nullptr && ref->GetName().IsEmpty())
        ref = nullptr;
    entry->SetObjectToGo(ref);
}

// A form operand of Set subform: a form object (an object value) or a name.
// False when the name could not be read (the read raised its error).
bool ReadFormOperand(runtime8zLink* inLink, int inNumber, VString& outName, VRefPtr<VJSONObject>& outForm)
{
    if (inNumber > inLink->fParameterCount)
        return true;
    if (GetParamKind(inLink, inNumber) == CV_Object) {
        outForm = AdoptRef(RetainJSONObjectParam(inLink, inNumber, true));
        return true;
    }
    return GetStringParam(inLink, inNumber, outName);
}

// Set subform(target {; table}; detail form {; list form}): the first
// designated subform shows these forms once the event cycle ends; a form
// it cannot show raises the subform's error (17, 81 or 48).
void do_SetSubform(runtime8zLink* inLink)
{
    formcmd::Target target = formcmd::ReadTarget(inLink);
    int next = target.fNext;
    int16_t table = 0;
    if (tableparams::IsTableParam(inLink, next, &table))
        ++next;
    VString detailName, listName;
    VRefPtr<VJSONObject> detail, list;
    if (!ReadFormOperand(inLink, next, detailName, detail) || !ReadFormOperand(inLink, next + 1, listName, list))
        return;
    VFormObject_Subform* subform = nullptr;
    formcmd::ForEach(target, [&](VFormObject_runtime& inObject) {
        if (subform == nullptr)
            subform = dynamic_cast<VFormObject_Subform*>(&inObject);
    });
    if (subform == nullptr)
        return;
    const int32_t error = subform->AskChangeForm(table, detailName, detail.Get(), listName, list.Get());
    if (error != 0)
        (void)ThrowError8Z(inLink->GetCalcBlock(), error);
}

// Get subform(target {; table pointer {; detail form {; list form}}}): the
// table and forms of the first designated subform; Nil and "" for others.
void do_GetSubform(runtime8zLink* inLink)
{
    formcmd::Target target = formcmd::ReadTarget(inLink);
    VFormObject_Subform* subform = nullptr;
    formcmd::ForEach(target, [&](VFormObject_runtime& inObject) {
        if (subform == nullptr)
            subform = dynamic_cast<VFormObject_Subform*>(&inObject);
    });
    const int next = target.fNext;
    VString detail, list;
    int16_t table = 0;
    if (subform != nullptr) {
        subform->GetInputFormName(detail);
        subform->GetOutputFormName(list);
        table = subform->GetCritHandle() != nullptr ? subform->GetTableNumber() : 0;
    }
    if (next <= inLink->fParameterCount) {
        VRefPtr<V8ZPointer> pointer;
        if (table > 0)
            pointer = AdoptRef(V8ZPointer::CreateFieldPointer(table, 0));
        SetPointerParam(inLink, next, pointer.Get());
    }
    if (next + 1 <= inLink->fParameterCount)
        SetStringParam(inLink, next + 1, detail);
    if (next + 2 <= inLink->fParameterCount)
        SetStringParam(inLink, next + 2, list);
}

// Call parent(event): the subform object that shows the running form runs
// its method with that event after the subform's current method.
void do_CallParent(runtime8zLink* inLink)
{
    const int32_t event = GetLongParam(inLink, 1);
    if (VFormObject_Subform* container = GetContainerSubform(CommandForm(inLink)))
        container->SetPendingContainerEvent(event);
}

// Get subform container size(width; height): the container object's size
// for a form shown in a subform, else the data entry window's; 0 without.
void do_GetSubformContainerSize(runtime8zLink* inLink)
{
    VFormContext_runtime* form = CommandForm(inLink);
    int32_t width = 0, height = 0;
    if (VFormObject_Subform* container = GetContainerSubform(form)) {
        const VRect rect = container->GetViewRect(-1);
        width = int32_t(rect.width);
        height = int32_t(rect.height);
    } else if (saisierec_runtime* entry = DataEntryOf(form); entry != nullptr && !entry->GetWindow().IsNull()) {
        const VRect rect = entry->GetWindow().GetLocalContentRect();
        width = int32_t(rect.width);
        height = int32_t(rect.height);
    }
    SetLongParam(inLink, 1, width);
    SetLongParam(inLink, 2, height);
}

}   // namespace

void InstallFormPageCommands()
{
    static const VCommandHandlerEntry kHandlers[] = {
        {kCmd_GoToPage, &do_gotopage},
        {kCmd_GoToNextPage, &do_nextpage},
        {kCmd_GoToPreviousPage, &do_prevpage},
        {kCmd_GoToFirstPage, &do_firstpage},
        {kCmd_GoToLastPage, &do_lastpage},
        {kCmd_CurrentFormPage, &do_curlayoutpage},
        {kCmd_AcceptEntry, &do_acceptmodif},
        {kCmd_CancelEntry, &do_cancelmodif},
        {kCmd_CurrentField, &do_curfield},
        {kCmd_SetSubform, &do_SetSubform},
        {kCmd_GetSubform, &do_GetSubform},
        {kCmd_CallParent, &do_CallParent},
        {kCmd_GetSubformContainerSize, &do_GetSubformContainerSize},
    };
    AddCommandHandlers(kHandlers);
}
