// The commands of running forms: the modal dialog of a project form, the
// form timer of the running form and outside calls to the forms of a
// process.
#include "forms/runtime/VFormContext_runtime.h"

#include "Sources/CoreRuntime/VCoreRuntime.h"
#include "forms/styleddoc/detail/cmd_write.h"
#include "forms/commands/VFormLanguageCommands.h"
#include "forms/listbox/VFormListBox.h"
#include "forms/model/VJSONFormLoader.h"
#include "forms/records/VFormInfo.h"
#include "forms/runtime/VDataEntry.h"
#include "forms/runtime/VFormWindows.h"
#include "forms/runtime/VListDataEntry.h"
#include "platform/core/VJSONCloner.h"
#include "values/context/VLanguageErrors.h"

#include "language/definition/VCommandRegistration.h"
#include "language/definition/VCommandNumbers.h"
#include "opening/windows/V8ZWindows.h"
#include "platform/gui/VTickClock.h"
#include "values/calling/VCommandParams.h"
#include "values/calling/VTableParams.h"
#include "interpreter/processes/V8ZTask.h"
#include "forms/actions/VTreeCommands.h"
#include "forms/model/detail/VJSONFormGridColumn.h"
#include "forms/printing/VFormPrinting.h"
#include "forms/runtime/detail/VCompilerFormInfo.h"

using namespace ovak;

namespace {

// Set entry timer(ticks): the running form's timer; 0 stops it, -1 makes
// it due at every check. Outside a form it does nothing.
void do_SetEntryTimer(runtime8zLink* inLink)
{
    const int32_t ticks = GetLongParam(inLink, 1);
    if (VFormContext_runtime* form = VFormContext_runtime::GetRunningForm())
        form->SetTimer(ticks < -1 ? -1 : ticks, VTickClock::GetTicks());
}

// Call process(process): an outside call for every form that the process
// shows in its windows; each runs onOutsideCall at its next idle pass.
// With -1, every form of every process shows its values again instead.
void do_callcycle(runtime8zLink* inLink)
{
    const int32_t process = GetLongParam(inLink, 1);
    if (process == -1)
        saisierec_runtime::ForceSynchronizeAll();
    else if (process > 0)
        CallAllFormsInProcess(process);
}

// Open dialog({table;} form {; data} {; *}): the form of that name (of the
// table when one is given, else a project form) in the top window of the
// process's window stack; modally, or modeless with "*" (the command then
// returns at once). The form data object lives as long as the dialog
// call. OK is 1 when it was accepted (modal) or opened (modeless), 0 when
// cancelled or when it could not run.
void do_dialog(runtime8zLink* inLink)
{
    SetCallOK(inLink, false);
    V8ZTaskConcrete* process = GetCurrent8ZTask();
    if (process != nullptr && process->GetTask() != nullptr && process->GetTask()->IsDying())
        return;
    int16_t table = 0;
    int next = tableparams::IsTableParam(inLink, 1, &table) ? 2 : 1;
    // The form: by name, or a form definition given as an object (a copy is
    // resolved, the caller's object stays as it was).
    VRefPtr<VFormInfo> info;
    if (next <= inLink->fParameterCount && GetParamKind(inLink, next) == CV_Object) {
        VRefPtr<VJSONObject> definition = AdoptRef(RetainJSONObjectParam(inLink, next, true));
        VJSONValue copy;
        if (definition && VJSONCloner().CloneObject(definition.Get(), copy) == VE_OK && copy.GetObject() != nullptr) {
            VDB8ZTableProxy* proxy = table > 0 ? tableparams::TableProxy(inLink, table) : nullptr;
            info =
                AdoptRef(VJSONFormLoader::CreateFormInfo(inLink->GetHostDatabase(), proxy, nullptr, copy.GetObject()));
        }
        if (!info || info->GetJSONForm() == nullptr) {
            SyntaxError(inLink->GetCalcBlock(), 81);   // no form can be made of it
            return;
        }
    } else {
        VString name;
        if (!GetStringParam(inLink, next, name))
            return;
        info = AdoptRef(RetainCommandFormInfo(inLink, table, name));
    }
    ++next;
    VRefPtr<VJSONObject> data;
    if (next <= inLink->fParameterCount && !IsStarParam(inLink, next)) {
        if (GetParamKind(inLink, next) == CV_Object)
            data = AdoptRef(RetainJSONObjectParam(inLink, next, true));
        ++next;
    }
    const bool modeless = next <= inLink->fParameterCount && IsStarParam(inLink, next);
    V8ZDatabase* database = inLink->GetHostDatabase();
    auto* form = info ? const_cast<VJSONForm*>(info->GetJSONForm()) : nullptr;
    if (form == nullptr)
        return;
    int32_t error = 0;
    VDBLanguageContext* context = runtime8zLink::LanguageContextOf(inLink);
    const bool result = modeless ? RunModelessDialog(context, database, form, &error, data.Get())
                                 : dialogue(context, database, form, &error, data.Get());
    SetCallOK(inLink, result);
}

// Get edited text: the text being typed into the focused entry of the
// running form (as it stands during the keystroke events), empty when no
// entry has the focus.
void do_GetEditedText(runtime8zLink* inLink)
{
    VString text;
    VFormContext_runtime* form = VFormContext_runtime::GetRunningForm();
    saisierec* entry = form != nullptr ? form->GetZ() : nullptr;
    VFormObject* focus = entry != nullptr ? entry->GetFocusedObject() : nullptr;
    if (auto* control = dynamic_cast<VFormObject_Control*>(focus); control != nullptr && control->IsEntry())
        text = control->GetEditedText();
    else if (auto* grid = dynamic_cast<VFormListBox*>(focus))
        (void)grid->GetEditedText(text);   // the cell being edited
    returnString(inLink, text);
}

}   // namespace

void InstallFormRuntimeCommands()
{
    static const VCommandHandlerEntry kHandlers[] = {
        {kCmd_SetEntryTimer, &do_SetEntryTimer},
        {kCmd_CallProcess, &do_callcycle},
        {kCmd_OpenDialog, &do_dialog},
        {kCmd_GetEditedText, &do_GetEditedText},
    };
    AddCommandHandlers(kHandlers);
    InstallFormWindowCommands();
    // Show selection and Modify selection open list forms.
    InstallListFormCommands();
    // Object properties, pages, accepting and cancelling.
    InstallFormObjectCommands();
    InstallFormFlagCommands();
    InstallFormSpellCommands();
    InstallFormPageCommands();
    InstallFormStyleCommands();
    InstallFormEventCommands();
    InstallFormInputCommands();
    InstallWindowCommands();
    InstallFormPropertyCommands();
    InstallListBoxCommands();
    InstallStyledTextCommands();
    InstallMenuCommands();
    // The commands on styled-document objects.
    InstallWriteCommands();
    // The message window, record display and user form commands.
    InstallMessageWindowCommands();
}

void forms_Install()
{
    forms_InstallCompilerServices();
    InstallFormRuntimeCommands();
    InstallFormRuntime();
    VTreeCommands::InstallLanguageCommands();
    InstallGridJSONWriters();
    InstallPrintingCommands();
}
