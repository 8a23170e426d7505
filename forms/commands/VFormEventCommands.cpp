// The event commands of form and object methods: which form event runs,
// the keystroke of the key an entry is handling, which the method may
// replace, and the data entry's state that methods drive: rejecting the
// entry or a field, the text selection, the current object, the list item
// to edit, the mouse capture; and a few questions about the screen and the
// platform.
#include <algorithm>
#include "forms/commands/detail/VFormCommandTarget.h"
#include <cctype>
#include <cstdio>
#include <initializer_list>

#include "Sources/CoreRuntime/params/VFormParams.h"
#include "forms/commands/VFormLanguageCommands.h"
#include "forms/listbox/VFormListBox.h"
#include "forms/objects/detail/VKeystroke.h"
#include "database/V8ZDatabase.h"
#include "forms/objects/VFormObject_TextEdit.h"
#include "forms/runtime/VDataEntry.h"
#include "forms/runtime/VFormDragDrop.h"
#include "platform/core/VPictureValue.h"
#include "platform/graphics/VPictureData.h"
#include "forms/objects/framed/VFormObject_Tree.h"
#include "forms/runtime/VFormContext_runtime.h"
#include "platform/gui/VDisplay.h"
#include "platform/gui/VSystemInfo.h"
#include "values/calling/VTableParams.h"
#include "values/context/V8ZPointer.h"
#include "values/context/VCalcBlock.h"
#include "values/context/VLanguageErrors.h"
#include "values/calling/VCommandParamLinks.h"
#include "values/datasources/VDataSource.h"
#include "language/definition/VCommandRegistration.h"
#include "language/definition/VCommandNumbers.h"
#include "platform/core/VJSONValue.h"
#include "values/calling/VCommandParams.h"

using namespace ovak;
using formcmd::CommandDataEntry;
using formcmd::CurrentEventCode;

namespace {

// The events each event test answers True for, by command number. The
// printing of a detail (23) counts for 29 only in a print-form command,
// which the print runs do not ask for: it is False.
bool IsCommandEvent(int32_t inCommand, int32_t inEvent)
{
    auto among = [inEvent](std::initializer_list<int32_t> inEvents) {
        return std::find(inEvents.begin(), inEvents.end(), inEvent) != inEvents.end();
    };
    switch (inCommand) {
        case kCmd_OnBeforeEvent:
            return among({1, 8});
        case kCmd_OnDuringEvent:
            return among({2, 4, 8, 13, 14, 15, 18, 19, 20, 22, 23, 25, 26});
        case kCmd_OnAfterEvent:
            return inEvent == 3;
        case kCmd_OnOutsideCallEvent:
            return inEvent == 5;
        case kCmd_OnActivateEvent:
            return inEvent == 6;
        case kCmd_OnDeactivateEvent:
            return inEvent == 7;
        case kCmd_OnUnloadEvent:
            return inEvent == 10;
        case kCmd_OnLoadEvent:
            return inEvent == 11;
        case kCmd_OnValidateEvent:
            return inEvent == 12;
        default:
            return false;
    }
}

void do_flags(runtime8zLink* inLink)
{
    const int32_t event = CurrentEventCode(inLink);
    returnBool(inLink, event != 0 && IsCommandEvent(inLink->fCommandNumber, event));
}

void do_GetLayoutEvent(runtime8zLink* inLink) { returnLong(inLink, CurrentEventCode(inLink)); }

// The keystroke text of the key being handled, "" outside one.
void do_GetKey(runtime8zLink* inLink)
{
    const VString* keystroke = VKeystrokeScope::GetCurrent();
    returnString(inLink, keystroke != nullptr ? *keystroke : VString());
}

// Replaces the keystroke: the entry receives that text instead (nothing
// for an empty text). Outside a key event nothing happens.
void do_FilterChar(runtime8zLink* inLink)
{
    VString text;
    if (!GetStringParam(inLink, 1, text))
        return;
    (void)VKeystrokeScope::FilterCurrent(text);
}

// ---------------------------------------------------------------------------
// The data entry's state

constexpr int16_t kErr_NoDataEntry = 1004;

// Reject entry {(field)}: without a field the entry is not validated; a
// field is kept as the rejected one (the entry itself is not rejected).
void do_refuse(runtime8zLink* inLink)
{
    saisierec_runtime* entry = CommandDataEntry(inLink);
    if (entry == nullptr) {
        SyntaxError(inLink->fBlock, kErr_NoDataEntry);
        return;
    }
    if (inLink->fParameterCount < 1) {
        entry->Reject();
        return;
    }
    int16_t table = 0, field = 0;
    if (tableparams::IsFieldParam(inLink, 1, &table, &field))
        entry->SetRejectedField(table, field);
}

// The selection of the object a reference designates: the focused object
// when it matches, else the first match of the form; a hidden object
// leaves the bounds as they are.
void ObjGetCurSelection(runtime8zLink* inLink, const VFormObjectRef* inReference, int32_t& ioStart, int32_t& ioEnd)
{
    if (inReference == nullptr)
        return;
    VFormContext_runtime* form = VFormContext_runtime::From(GetCommandFormContext(inLink));
    if (form == nullptr)
        return;
    VFormObject_runtime* object = nullptr;
    if (auto* entry = dynamic_cast<saisierec_runtime*>(form->GetZ()))
        if (VFormObject_runtime* focus = entry->GetFocus(); focus != nullptr && focus->MatchForReference(*inReference))
            object = focus;
    if (object == nullptr) {
        VFormObjectIterator objects(form);
        while (VFormObject* candidate = objects.Next()) {
            auto* runtime = dynamic_cast<VFormObject_runtime*>(candidate);
            if (runtime != nullptr && runtime->MatchForReference(*inReference)) {
                object = runtime;
                break;
            }
        }
    }
    if (object == nullptr || object->IsHidden())
        return;
    if (auto* text = dynamic_cast<VFormObject_TextEdit*>(object))
        text->GetHighlightedText(ioStart, ioEnd);
    else if (auto* tree = dynamic_cast<VFormObject_Tree*>(object))
        tree->GetHighlightedText(ioStart, ioEnd);   // the text of an item being edited
    else if (auto* grid = dynamic_cast<VFormListBox*>(object))
        grid->GetHighlightedText(ioStart, ioEnd);   // the text of a cell being edited
}

// Get text selection(target; start; end): -1 and -2 without a selection.
void do_quelcurtesel(runtime8zLink* inLink)
{
    int next = 1;
    VRefPtr<VFormObjectRef> reference = AdoptRef(ParseFirstFormObjectRefParam(inLink, next));
    int32_t start = -1, end = -2;
    ObjGetCurSelection(inLink, reference.Get(), start, end);
    SetLongParam(inLink, next, start);
    SetLongParam(inLink, next + 1, end);
}

// Set text selection(target; start; end): the object takes the focus at
// the end of the cycle with the selection (1-based positions, the end
// after the last character; at most 32,000 outside the Unicode mode).
void do_curtesel(runtime8zLink* inLink)
{
    int next = 1;
    VRefPtr<VFormObjectRef> reference = AdoptRef(ParseFirstFormObjectRefParam(inLink, next));
    int32_t start = GetLongParam(inLink, next) - 1;
    int32_t end = GetLongParam(inLink, next + 1) - 1;
    saisierec_runtime* entry = CommandDataEntry(inLink);
    if (entry == nullptr || !reference)
        return;
    start = std::max(start, 0);
    const V8ZDatabase* database = entry->GetDatabase();
    if (database == nullptr || !database->WithUnicodeLanguage())
        end = std::min(end, 32000);
    entry->SetObjectToGo(reference);
    entry->SetPendingSelection(reference, start, end);
}

// Last clicked object: a pointer to the variable or field of the object
// being edited, Nil without one.
void do_curlayoutobj(runtime8zLink* inLink)
{
    VRefPtr<V8ZPointer> pointer;
    if (saisierec_runtime* entry = CommandDataEntry(inLink))
        if (VFormObject_runtime* object = entry->GetFocus(); object != nullptr && object->GetDataSource() != nullptr)
            pointer = AdoptRef(object->GetDataSource()->RetainSourcePointer());
    returnPointer(inLink, pointer.Get());
}

// Is object waiting for mouse up: the object whose method runs holds the
// mouse of its data entry.
void do_IsObjectWaitingForMouseUp(runtime8zLink* inLink)
{
    VFormContext_runtime* form = VFormContext_runtime::From(GetCommandFormContext(inLink));
    VFormObject* self = form != nullptr ? form->GetEventObject() : nullptr;
    const saisierec* entry = self != nullptr ? dynamic_cast<VFormObject_runtime*>(self)->GetZ() : nullptr;
    returnBool(inLink, entry != nullptr && entry->GetCapture() == self);
}

// List edit item(target {; item}): the hierarchical list takes the focus
// and opens the item (-1: the selected one) for editing after the cycle;
// through a list box column, the list box opens the column's cell of that
// row (-1: the current element).
void do_ListEditItem(runtime8zLink* inLink)
{
    int next = 1;
    VRefPtr<VFormObjectRef> reference = AdoptRef(ParseFirstFormObjectRefParam(inLink, next));
    int32_t item = -1;
    if (inLink->fParameterCount >= next)
        item = GetLongParam(inLink, next);
    if (saisierec_runtime* entry = CommandDataEntry(inLink); entry != nullptr && reference)
        entry->EditListItem(reference, item);
}

// ---------------------------------------------------------------------------
// Screen and platform

// Screen width, Screen height: the main screen's size.
void do_screent(runtime8zLink* inLink)
{
    const VRect screen = VDisplay::GetMain().GetScreenRect();
    returnReal(inLink, inLink->fCommandNumber == kCmd_ScreenWidth ? screen.width : screen.height);
}

// The running system's version as major × 10000 + minor × 100 + patch,
// read from the kernel's release ("6.1.0-18-amd64" gives 60100).
int32_t DecimalSystemVersion()
{
    VString name;
    VSystemInfo::GetOSVersionName(name);
    const std::string text = name.ToStdString();
    // The kernel's release is the last version-like word.
    int major = 0, minor = 0, patch = 0;
    for (size_t at = 0; at < text.size(); ++at) {
        if (!std::isdigit(static_cast<unsigned char>(text[at])) ||
            (at > 0 && std::isdigit(static_cast<unsigned char>(text[at - 1]))))
            continue;
        int a = 0, b = 0, c = 0;
        if (std::sscanf(text.c_str() + at, "%d.%d.%d", &a, &b, &c) >= 2) {
            major = a;
            minor = b;
            patch = c;
        }
    }
    return major * 10000 + minor * 100 + patch;
}

// Get platform info(platform {; system {; processor {; international}}}).
void do_GetPlatformInfo(runtime8zLink* inLink)
{
    SetLongParam(inLink, 1, 2);
    if (inLink->fParameterCount >= 2) {
        const int32_t decimal = DecimalSystemVersion();
        const int32_t major = decimal / 10000, minor = std::min((decimal / 100) % 100, 15),
                      patch = std::min(decimal % 100, 15);
        SetLongParam(inLink, 2, (major + 6) * 256 + minor * 16 + patch);
    }
    if (inLink->fParameterCount >= 3)
        SetLongParam(inLink, 3, 586);
    if (inLink->fParameterCount >= 4)
        SetLongParam(inLink, 4, 9);   // no international settings byte of the task here
}

// Brings the application to the front: the headless window server has no
// other application to come before.
void do_FocusApplication(runtime8zLink*) {}

// The input senders read their parameters and send nothing.
void do_SendMouseInput(runtime8zLink* inLink)
{
    for (int n = 1; n <= std::min(inLink->fParameterCount, 3); ++n)
        (void)GetLongParam(inLink, n);
}

void do_SendKeyInput(runtime8zLink* inLink)
{
    (void)GetLongParam(inLink, 1);
    (void)GetLongParam(inLink, 2);
}

// ---------------------------------------------------------------------------
// Drag and drop

bool IsDragEvent(runtime8zLink* inLink)
{
    const int32_t event = CurrentEventCode(inLink);
    return (event == 16 || event == 21) && GetCurrentFormDragContext() != nullptr;
}

// Get drag information(pointer; element; process): during a drop or a
// drag over, the dragged object's variable, element and process, the
// source found again in the windows of the process that dragged it (this
// process or another); else Nil, -1 and 0.
void do_getdraginfo(runtime8zLink* inLink)
{
    VRefPtr<V8ZPointer> pointer;
    int16_t process = 0;
    int32_t element = -1;
    VFormObject_runtime* source =
        IsDragEvent(inLink) ? GetCurrentFormDragContext()->GetSourceInfos(&process, &element) : nullptr;
    // A form of this process that shows in no window: the source is looked
    // for in the form of the command.
    VDragSourceInfos infos;
    if (source == nullptr && IsDragEvent(inLink) &&
        HasOwnDragSourceReference(GetCurrentFormDragContext()->GetScrap()) &&
        ReadDragSourceObjectReference(GetCurrentFormDragContext()->GetScrap(), infos) && !infos.fObjectName.IsEmpty()) {
        VFormContext_runtime* form = VFormContext_runtime::From(GetCommandFormContext(inLink));
        source = form != nullptr ? form->FindObjectByName(infos.fObjectName) : nullptr;
        if (source == nullptr && form != nullptr)
            if (auto* entry = dynamic_cast<VFormContext_runtime*>(form->GetZ()))
                source = entry->FindObjectByName(infos.fObjectName);
        if (source != nullptr && form != nullptr && !form->HasWindow()) {
            process = int16_t(infos.fProcess);
            element = infos.fElement;
        } else {
            source = nullptr;
        }
    }
    // A list box that drags its columns gives the column the drag started in.
    if (auto* grid = dynamic_cast<VFormListBox*>(source))
        pointer = AdoptRef(grid->RetainSelfPointerForDragDrop(GetCurrentFormDragContext()->GetScrap()));
    const lienobj* record = source != nullptr ? source->GetActiveRecord() : nullptr;
    if (!pointer && record != nullptr && !record->dataSource.IsEmpty()) {
        int16_t error = 0;
        pointer = AdoptRef(V8ZPointer::CreateFromString(inLink->GetLanguageContext(), record->dataSource, error));
        if (error != 0)
            pointer = nullptr;
    }
    SetPointerParam(inLink, 1, pointer.Get());
    SetLongParam(inLink, 2, element);
    SetLongParam(inLink, 3, process);
}

// Drop position({column}): the row, element or position the target object
// gives the drop, its column into the parameter; -1 outside a drag.
void do_getdroppos(runtime8zLink* inLink)
{
    int32_t first = -1, second = -1;
    if (IsDragEvent(inLink))
        GetCurrentFormDragContext()->GetDropPosition(first, second);
    if (inLink->fParameterCount == 1)
        SetLongParam(inLink, 1, second);
    returnLong(inLink, first);
}

// Set drag icon(picture {; x {; y}}): while a drag starts (event 46), the
// picture the drag shows, the mouse at the offset (the picture's centre
// unless told).
void do_SetDragPicture(runtime8zLink* inLink)
{
    VFormDragContext* drag = GetCurrentFormDragContext();
    VPicture picture;
    if (drag == nullptr || CurrentEventCode(inLink) != 46 || !GetVPictureParam(inLink, 1, picture))
        return;
    VRefPtr<VPictureData> data;
    int32_t width = 0, height = 0;
    if (VPictureData::CreateFromPicture(picture, data) == VE_OK && data) {
        width = data->GetWidth();
        height = data->GetHeight();
    }
    int32_t x = width / 2, y = height / 2;
    if (inLink->fParameterCount >= 2)
        x = GetLongParam(inLink, 2);
    if (inLink->fParameterCount >= 3)
        y = GetLongParam(inLink, 3);
    drag->GetDragImage().SetDragImage(picture, VPoint{double(x), double(y)}, false);
}

}   // namespace

void InstallFormEventCommands()
{
    static const VCommandHandlerEntry kHandlers[] = {
        {kCmd_OnBeforeEvent, &do_flags},   {kCmd_OnDuringEvent, &do_flags},
        {kCmd_OnAfterEvent, &do_flags},    {kCmd_OnOutsideCallEvent, &do_flags},
        {kCmd_OnActivateEvent, &do_flags}, {kCmd_OnDeactivateEvent, &do_flags},
        {kCmd_OnUnloadEvent, &do_flags},   {kCmd_OnLoadEvent, &do_flags},
        {kCmd_OnValidateEvent, &do_flags}, {kCmd_GetLayoutEvent, &do_GetLayoutEvent},
        {kCmd_FilterChar, &do_FilterChar}, {kCmd_GetKey, &do_GetKey},
    };
    AddCommandHandlers(kHandlers);
    static const VCommandHandlerEntry kEntryHandlers[] = {
        {kCmd_RejectEntry, &do_refuse},
        {kCmd_GetTextSelection, &do_quelcurtesel},
        {kCmd_SetTextSelection, &do_curtesel},
        {kCmd_LastClickedObject, &do_curlayoutobj},
        {kCmd_IsObjectWaitingForMouseUp, &do_IsObjectWaitingForMouseUp},
        {kCmd_ListEditItem, &do_ListEditItem},
        {kCmd_ScreenWidth, &do_screent},
        {kCmd_ScreenHeight, &do_screent},
        {kCmd_GetPlatformInfo, &do_GetPlatformInfo},
        {kCmd_GetDragInformation, &do_getdraginfo},
        {kCmd_GetDropPosition, &do_getdroppos},
        {kCmd_SetDragPicture, &do_SetDragPicture},
    };
    AddCommandHandlers(kEntryHandlers);
    static const VCommandHandlerEntry kPrivateHandlers[] = {
        {kPrivateCmd_FocusApp, &do_FocusApplication},
        {kPrivateCmd_SendMouseInput, &do_SendMouseInput},
        {kPrivateCmd_SendKeyInput, &do_SendKeyInput},
    };
    AddPrivateCommandHandlers(kPrivateHandlers);
}
