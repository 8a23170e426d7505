// The page commands of running forms, the object to focus and the end of
// their data entry. In a
// data entry a page change waits: the page asked for becomes the pending
// page, shown when the outermost event cycle ends, so the methods of the
// running event finish on the page they started on. A form without data
// entry changes page at once.
#include "forms/commands/VFormLanguageCommands.h"

#include <algorithm>

#include "Sources/CoreRuntime/params/VFormParams.h"
#include "forms/runtime/VDataEntry.h"
#include "forms/runtime/VFormContext_runtime.h"
#include "language/definition/VCommandRegistration.h"
#include "values/calling/VCommandParams.h"

using namespace ovak;

namespace {

VFormContext_runtime* CommandForm(runtime8zLink* inLink)
{
    return VFormContext_runtime::From(GetCommandFormContext(inLink));
}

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

}   // namespace

void InstallFormPageCommands()
{
    static const VCommandHandlerEntry kHandlers[] = {
        {247, &do_gotopage},    {248, &do_nextpage},    {249, &do_prevpage},
        {250, &do_firstpage},   {251, &do_lastpage},    {276, &do_curlayoutpage},
        {269, &do_acceptmodif}, {270, &do_cancelmodif}, {206, &do_curfield},
    };
    AddCommandHandlers(kHandlers);
}
