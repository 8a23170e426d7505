// The object commands that switch one behaviour of an object on or off, or
// choose one of its modes: spell checking, the focus rectangle, drag and
// drop, the indicator type, three-state check boxes, the context menu,
// multi-line text, the form events an object's method is called for, the
// variable or field an object shows, where its contents are scrolled, the
// keyboard layout of a control, the help tip, how an object prints its frame
// and the size its contents ask for. Each mode lives in the object's record,
// where the drawing, the tracking, the printing and the text views read it.
#include "forms/commands/VFormLanguageCommands.h"

#include <cmath>
#include <cstring>
#include <memory>
#include "forms/commands/detail/VFormCommandTarget.h"

#include "forms/drawing/detail/VFormGraphicContexts.h"
#include "forms/objects/detail/VFormObject.h"
#include "forms/objects/detail/VFormObject_StaticText.h"
#include "forms/objects/VFormObject_Control.h"
#include "forms/objects/VFormObject_TextEdit.h"
#include "forms/objects/framed/detail/VFormFrame_Base.h"
#include "forms/objects/framed/detail/VFormObject_Picture.h"
#include "listbox/VGridView.h"
#include "forms/objects/framed/VFormObject_Tree.h"
#include "forms/listbox/VFormListBox.h"
#include "forms/runtime/detail/VFormListContext.h"
#include "forms/runtime/detail/VFormObject_Subform.h"
#include "forms/records/VFormRecords.h"
#include "forms/records/VDragDropSettings.h"
#include "forms/runtime/VFormContext_runtime.h"
#include "forms/printing/VPrintingFormContext.h"
#include "Sources/CoreRuntime/params/VFormParams.h"
#include "language/definition/VCommandRegistration.h"
#include "language/definition/VCommandNumbers.h"
#include "platform/core/VIntlMgr.h"
#include "platform/gui/VToolTip.h"
#include "values/ChampVar.h"
#include "values/calling/VCommandParamLinks.h"
#include "values/calling/VCommandParams.h"
#include "forms/records/VControlKinds.h"
#include "values/context/V8ZPointer.h"
#include "values/datasources/VDataSource.h"
#include "values/datasources/VDataSourceProxy.h"

using namespace ovak;
using namespace formcmd;

namespace {

// Setters that act only inside a data entry.
bool InDataEntry(const Target& inTarget)
{
    VFormContext_runtime* form = VFormContext_runtime::From(inTarget.fForm);
    return form != nullptr && form->GetZ() != nullptr;
}

template <class R>
R* RecordOf(VFormObject_runtime& inObject)
{
    obj** record = inObject.GetRecord();
    return record != nullptr && *record != nullptr ? dynamic_cast<R*>(*record) : nullptr;
}

// A text input: an active object that enters or shows a value.
lienobj* TextInputRecord(VFormObject_runtime& inObject)
{
    lienobj* record = inObject.GetActiveRecord();
    return record != nullptr && record->controlKind <= kControlKind_Display ? record : nullptr;
}

// ---------------------------------------------------------------------------
// Spell checking (controls)

void do_ObjectSetSpellCheck(runtime8zLink* inLink)
{
    Target target = ReadTarget(inLink);
    const bool on = GetBoolParam(inLink, target.fNext);
    if (!InDataEntry(target))
        return;
    ForEach(target, [&](VFormObject_runtime& o) {
        lienobj* record = dynamic_cast<VFormObject_Control*>(&o) != nullptr ? o.GetActiveRecord() : nullptr;
        // A text entry's view checks as it is told from now on.
        if (auto* text = dynamic_cast<VFormObject_TextEdit*>(&o))
            text->SetSpellCheck(on);
        if (record != nullptr && (record->spellCheck != 0) != on)
            record->spellCheck = on ? 1 : 0;
    });
}

void do_ObjectGetSpellCheck(runtime8zLink* inLink)
{
    VFormObject_runtime* object = First(ReadTarget(inLink));
    const lienobj* record = object != nullptr && dynamic_cast<VFormObject_Control*>(object) != nullptr
                                ? object->GetActiveRecord()
                                : nullptr;
    returnBool(inLink, record != nullptr && record->spellCheck != 0);
}

// ---------------------------------------------------------------------------
// The focus rectangle: active objects, list boxes and styled areas

uint8_t* HideFocusFlag(VFormObject_runtime& inObject)
{
    if (auto* active = RecordOf<lienobj>(inObject))
        return &active->hideFocusRing;
    if (auto* list = RecordOf<listboxobj>(inObject))
        return &list->hideFocusRing;
    if (auto* area = RecordOf<writeobj>(inObject))
        return &area->hideFocusRing;
    return nullptr;
}

void do_ObjectSetHideFocusRectangle(runtime8zLink* inLink)
{
    Target target = ReadTarget(inLink);
    const bool hide = GetBoolParam(inLink, target.fNext);
    if (!InDataEntry(target))
        return;
    ForEach(target, [&](VFormObject_runtime& o) {
        uint8_t* flag = HideFocusFlag(o);
        if (flag != nullptr && (*flag != 0) != hide) {
            *flag = hide ? 1 : 0;
            o.RequestInval();
        }
    });
}

void do_ObjectGetHideFocusRectangle(runtime8zLink* inLink)
{
    VFormObject_runtime* object = First(ReadTarget(inLink));
    const uint8_t* flag = object != nullptr ? HideFocusFlag(*object) : nullptr;
    returnBool(inLink, flag != nullptr && *flag != 0);
}

// ---------------------------------------------------------------------------
// Drag and drop

void do_ObjectSetDragDrop(runtime8zLink* inLink)
{
    Target target = ReadTarget(inLink);
    const bool draggable = GetBoolParam(inLink, target.fNext);
    const bool automaticDrag = GetBoolParam(inLink, target.fNext + 1);
    const bool droppable = GetBoolParam(inLink, target.fNext + 2);
    const bool automaticDrop = GetBoolParam(inLink, target.fNext + 3);
    if (!InDataEntry(target))
        return;
    ForEach(target, [&](VFormObject_runtime& o) {
        // The settings of a record that has none yet are made on demand.
        o.SetDroppable(droppable);
        o.SetAutomaticDrop(automaticDrop);
        o.SetDraggable(draggable);
        o.SetAutomaticDrag(automaticDrag);
    });
}

void do_ObjectGetDragDrop(runtime8zLink* inLink)
{
    Target target = ReadTarget(inLink);
    VFormObject_runtime* object = First(target);
    const bool values[] = {
        object != nullptr && object->GetIsDraggable(), object != nullptr && object->GetIsAutomaticDrag(),
        object != nullptr && object->GetIsDroppable(), object != nullptr && object->GetIsAutomaticDrop()};
    for (int i = 0; i < 4; ++i)
        SetBoolParam(inLink, target.fNext + i, values[i]);
}

// ---------------------------------------------------------------------------
// Indicator type (progress indicators, rulers, dials)

void do_ObjectSetIndicatorType(runtime8zLink* inLink)
{
    Target target = ReadTarget(inLink);
    const int32_t type = GetLongParam(inLink, target.fNext);
    ForEach(target, [&](VFormObject_runtime& o) {
        if (auto* indicator = dynamic_cast<VFormObject_ThermoRuler*>(&o))
            indicator->SetIndicatorType(type);
    });
}

void do_ObjectGetIndicatorType(runtime8zLink* inLink)
{
    auto* indicator = dynamic_cast<VFormObject_ThermoRuler*>(First(ReadTarget(inLink)));
    returnLong(inLink, indicator != nullptr ? indicator->GetIndicatorType() : 0);
}

// ---------------------------------------------------------------------------
// Three-state check boxes

lienobj* CheckBoxRecord(VFormObject_runtime& inObject)
{
    lienobj* record = inObject.GetActiveRecord();
    return record != nullptr && record->controlKind == kControlKind_CheckBox ? record : nullptr;
}

void do_ObjectSetThreeState(runtime8zLink* inLink)
{
    Target target = ReadTarget(inLink);
    const bool on = GetBoolParam(inLink, target.fNext);
    ForEach(target, [&](VFormObject_runtime& o) {
        if (lienobj* record = CheckBoxRecord(o)) {
            record->threeStates = on ? 1 : 0;
            o.RequestInval();
        }
    });
}

void do_ObjectGetThreeState(runtime8zLink* inLink)
{
    VFormObject_runtime* object = First(ReadTarget(inLink));
    const lienobj* record = object != nullptr ? CheckBoxRecord(*object) : nullptr;
    returnBool(inLink, record != nullptr && record->threeStates != 0);
}

// ---------------------------------------------------------------------------
// Context menu: web and plug-in areas, styled areas and text inputs

uint8_t* ContextMenuFlag(VFormObject_runtime& inObject)
{
    if (auto* area = RecordOf<pcplugin>(inObject))
        return &area->contextMenu;
    if (auto* area = RecordOf<writeobj>(inObject))
        return &area->contextMenu;
    lienobj* record = inObject.GetActiveRecord();
    if (record == nullptr || record->controlKind != kControlKind_Entry)
        return nullptr;
    switch (record->valueKind) {
        case CV_Alpha:
        case CV_Text:
        case CV_LegacyPicture:
        case CV_Undefined:
        case CV_Picture:
        case CV_StrVar:
        case CV_StrUnicode:
            return &record->contextMenu;
        default:
            return nullptr;
    }
}

void do_ObjectSetContextMenu(runtime8zLink* inLink)
{
    Target target = ReadTarget(inLink);
    const bool on = GetBoolParam(inLink, target.fNext);
    ForEach(target, [&](VFormObject_runtime& o) {
        if (uint8_t* flag = ContextMenuFlag(o))
            *flag = on ? 1 : 0;
    });
}

void do_ObjectGetContextMenu(runtime8zLink* inLink)
{
    VFormObject_runtime* object = First(ReadTarget(inLink));
    const uint8_t* flag = object != nullptr ? ContextMenuFlag(*object) : nullptr;
    returnBool(inLink, flag != nullptr && *flag != 0);
}

// ---------------------------------------------------------------------------
// Multi-line text and styled text

void do_ObjectSetMultiLine(runtime8zLink* inLink)
{
    Target target = ReadTarget(inLink);
    const int32_t mode = GetLongParam(inLink, target.fNext);
    ForEach(target, [&](VFormObject_runtime& o) {
        auto* text = dynamic_cast<VFormObject_TextEdit*>(&o);
        lienobj* record = text != nullptr ? TextInputRecord(o) : nullptr;
        if (record == nullptr || mode < 0 || mode > 255)
            return;
        record->multiLine = uint8_t(mode);
        text->MultiLineChanged();
        o.RequestInval();
    });
}

void do_ObjectGetMultiLine(runtime8zLink* inLink)
{
    VFormObject_runtime* object = First(ReadTarget(inLink));
    int32_t mode = 0;
    if (object != nullptr && object->GetType() == kObjType_StyledArea)
        mode = 1;
    else if (const lienobj* record = object != nullptr && dynamic_cast<VFormObject_TextEdit*>(object) != nullptr
                                         ? TextInputRecord(*object)
                                         : nullptr)
        mode = record->multiLine;
    returnLong(inLink, mode);
}

void do_ObjectIsStyledText(runtime8zLink* inLink)
{
    VFormObject_runtime* object = First(ReadTarget(inLink));
    bool styled = false;
    if (object != nullptr && object->GetType() == kObjType_StyledArea)
        styled = true;
    else if (const lienobj* record = object != nullptr ? TextInputRecord(*object) : nullptr)
        styled = record->styledText != 0;
    returnBool(inLink, styled);
}

// ---------------------------------------------------------------------------
// The events an object's method (or the form's) is called for

constexpr int32_t kLastSettableEvent = 60;
enum : int32_t { kEventsMode_Replace = 0, kEventsMode_Add = 1, kEventsMode_Remove = 2 };

// The set after a change by mode; false for a mode that changes nothing.
bool ChangedEvents(VBitField<64>& ioEvents, const VBitField<64>& inGiven, int32_t inMode)
{
    switch (inMode) {
        case kEventsMode_Replace:
            ioEvents = inGiven;
            return true;
        case kEventsMode_Add:
        case kEventsMode_Remove:
            for (int32_t event = 1; event <= kLastSettableEvent; ++event)
                if (inGiven.IsSet(size_t(event)))
                    ioEvents.Set(size_t(event), inMode == kEventsMode_Add);
            return true;
        default:
            return false;
    }
}

// The '*' form with an empty name stands for the form itself.
bool NamesTheForm(const Target& inTarget)
{
    return !inTarget.fByVariable && inTarget.fRef && inTarget.fRef->GetName().IsEmpty();
}

// Object set events(target; events; mode)
void do_ObjectSetEvents(runtime8zLink* inLink)
{
    Target target = ReadTarget(inLink);
    VBitField<64> given;
    {
        VDataSource_array_link array(inLink, target.fNext, true);
        if (array._LoadArray())
            for (int32_t i = 1; i <= array.GetCount(); ++i) {
                int32_t event = 0;
                if (array.GetLong(i, event) == kDS_OK && event >= 1 && event <= kLastSettableEvent)
                    given.Set(size_t(event));
            }
    }
    const int32_t mode = GetLongParam(inLink, target.fNext + 1);
    if (NamesTheForm(target)) {
        VFormContext_runtime* form = VFormContext_runtime::From(target.fForm);
        VScriptRef* method = form != nullptr ? form->GetFormMethod() : nullptr;
        if (method == nullptr || !method->HasScript())
            return;
        VBitField<64> events = method->GetScriptFlags();
        (void)ChangedEvents(events, given, mode);   // another mode writes the set back as it is
        (void)method->SetScriptFlags(events);
        if (debut* header = form->GetHeader())
            header->events = events;
        return;
    }
    ForEach(target, [&](VFormObject_runtime& o) {
        VBitField<64> events;
        if (auto* grid = dynamic_cast<VFormListBox*>(&o)) {
            // Each designated column (or the list box) with a method of its own.
            (void)grid->ChangeScriptFlags(
                target.fRef.Get(), [&](VBitField<64>& ioEvents) { return ChangedEvents(ioEvents, given, mode); });
            return;
        }
        if (o.GetScriptFlags(events) && ChangedEvents(events, given, mode))
            (void)o.SetScriptFlags(events);
    });
}

// Object get events(target; events)
void do_ObjectGetEvents(runtime8zLink* inLink)
{
    Target target = ReadTarget(inLink);
    VBitField<64> events;
    bool known = false;
    if (NamesTheForm(target)) {
        VFormContext_runtime* form = VFormContext_runtime::From(target.fForm);
        VScriptRef* method = form != nullptr ? form->GetFormMethod() : nullptr;
        if ((known = method != nullptr && method->HasScript()))
            events = method->GetScriptFlags();
    } else if (VFormObject_runtime* object = First(target)) {
        if (auto* grid = dynamic_cast<VFormListBox*>(object))
            known = grid->GetScriptFlags(events, target.fRef.Get());
        else
            known = object->GetScriptFlags(events);
    }
    VDataSource_array_link array(inLink, target.fNext, false);
    if (!array.ResizeForKindAndReport(0, CV_LongArray, 0, true))
        return;
    for (int32_t event = 1; known && event <= kLastSettableEvent; ++event)
        if (events.IsSet(size_t(event)) && array.AddLong(event) != 0)
            return;
    (void)array.Flush();
}

// ---------------------------------------------------------------------------
// The variable or field an object shows

constexpr uint8_t kTemporaryVariableKind = CV_Variant;

// Object set data source(target; pointer): Nil gives each object a
// temporary variable of its own.
void do_ObjectSetDataSource(runtime8zLink* inLink)
{
    Target target = ReadTarget(inLink);
    VRefPtr<VDataSource> source(CreateDataSourceFromPointerParam(inLink, target.fNext), false);
    ForEach(target, [&](VFormObject_runtime& o) {
        VRefPtr<VDataSource> own = source;
        if (!own)
            own = AdoptRef(VFormObject_runtime::CreateDataSourceForTemporaryVariable(o.GetFormContext(),
                                                                                     kTemporaryVariableKind, false));
        if (!own)
            return;
        if (auto* grid = dynamic_cast<VFormListBox*>(&o)) {
            grid->SetDataSource(own.Get(), target.fRef.Get());
            return;
        }
        o.SetDataSource(own.Get());
        o.RequestInval();
    });
}

// Object get data source(target) -> pointer, Nil when nothing matches or
// the object shows no variable or field.
void do_ObjectGetDataSource(runtime8zLink* inLink)
{
    const Target target = ReadTarget(inLink);
    VFormObject_runtime* object = First(target);
    VDataSource* source = object != nullptr ? object->GetDataSource() : nullptr;
    if (auto* grid = dynamic_cast<VFormListBox*>(object))
        source = grid->GetDataSource(target.fRef.Get());
    VRefPtr<V8ZPointer> pointer;
    if (source != nullptr)
        pointer = AdoptRef(source->RetainSourcePointer());
    returnPointer(inLink, pointer.Get());
}

// ---------------------------------------------------------------------------
// Scroll positions: list forms, list subforms, list boxes, pictures and
// hierarchical lists

// A target by a table designates the list of a list form.
VFormListContext* TargetList(const Target& inTarget)
{
    if (!inTarget.fByVariable || !inTarget.fRef || inTarget.fForm == nullptr)
        return nullptr;
    const V8ZPointer* pointer = inTarget.fRef->GetPointer();
    pointeurrec record;
    if (pointer == nullptr || pointer->IsVariablePointer())
        return nullptr;
    pointer->GetLegacyPointer(record);
    int16_t table = 0, field = 0;
    std::memcpy(&field, record.fName, sizeof field);
    std::memcpy(&table, record.fName + 2, sizeof table);
    if (field != 0 || table <= 0)
        return nullptr;
    return dynamic_cast<VFormListContext*>(inTarget.fForm->GetListContext());
}

// Object set scroll position(target {; vertical {; horizontal}} {; *})
void do_ObjectSetScrollPosition(runtime8zLink* inLink)
{
    Target target = ReadTarget(inLink);
    int32_t positions[2] = {-1, -1};
    bool star = false;
    for (int i = 0; i < 3 && target.fNext + i <= inLink->fParameterCount; ++i) {
        if (IsStarParam(inLink, target.fNext + i)) {
            star = true;
            break;
        }
        if (i < 2)
            positions[i] = GetLongParam(inLink, target.fNext + i);
    }
    if (target.fForm == nullptr)
        return;
    if (VFormListContext* list = TargetList(target)) {
        list->ScrollList(positions[0], star);
        return;
    }
    ForEach(target, [&](VFormObject_runtime& o) {
        if (auto* list = dynamic_cast<VFormObject_Subform_list*>(&o))
            list->SetScrollPosition(positions[0]);
        else if (auto* grid = dynamic_cast<VFormListBox*>(&o))
            grid->SetScrollPosition(positions[0], positions[1], star, target.fRef.Get());
        else if (auto* picture = dynamic_cast<VFormObject_Picture*>(&o))
            picture->SetScrollPosition(positions[0], positions[1], star);
        else if (auto* tree = dynamic_cast<VFormObject_Tree*>(&o))
            tree->SetScrollPosition(positions[0], positions[1], star);
    });
}

// Object get scroll position(target; vertical {; horizontal})
void do_ObjectGetScrollPosition(runtime8zLink* inLink)
{
    Target target = ReadTarget(inLink);
    int32_t vertical = 0, horizontal = 0;
    bool found = true;
    if (VFormListContext* list = TargetList(target)) {
        (void)list->GetScrollPosition(vertical, horizontal);
    } else if (VFormObject_runtime* object = First(target)) {
        if (auto* subform = dynamic_cast<VFormObject_Subform_list*>(object))
            subform->GetScrollPosition(vertical, horizontal);
        else if (auto* grid = dynamic_cast<VFormListBox*>(object))
            grid->GetScrollPosition(vertical, horizontal, target.fRef.Get());
        else if (auto* picture = dynamic_cast<VFormObject_Picture*>(object))
            picture->GetScrollPosition(vertical, horizontal);
        else if (auto* tree = dynamic_cast<VFormObject_Tree*>(object))
            tree->GetScrollPosition(vertical, horizontal);
    } else {
        found = false;   // nothing set when nothing matches
    }
    if (!found)
        return;
    SetLongParam(inLink, target.fNext, vertical);
    if (inLink->fParameterCount >= target.fNext + 1)
        SetLongParam(inLink, target.fNext + 1, horizontal);
}

// ---------------------------------------------------------------------------
// Scroll bars: 0 none, 1 shown, 2 shown when needed

constexpr int32_t kLastScrollBarMode = 2;

// Set scroll bars visible(target; horizontal; vertical): booleans (shown or
// none) or modes; a mode outside 0 to 2 leaves that bar as it is.
void do_SetScrollBarMode(runtime8zLink* inLink)
{
    Target target = ReadTarget(inLink);
    auto mode = [&](int inNumber) -> int32_t {
        if (GetParamKind(inLink, inNumber) == CV_Bool)
            return GetBoolParam(inLink, inNumber) ? 1 : 0;
        return GetLongParam(inLink, inNumber);
    };
    int32_t horizontal = mode(target.fNext), vertical = mode(target.fNext + 1);
    if (!InDataEntry(target))
        return;
    ForEach(target, [&](VFormObject_runtime& o) {
        if (auto* frame = dynamic_cast<VFormFrame_Base*>(&o)) {
            int32_t oldH = 0, oldV = 0;
            frame->GetScrollBarsMode(oldH, oldV);
            frame->SetScrollBarsMode(horizontal >= 0 && horizontal <= kLastScrollBarMode ? horizontal : oldH,
                                     vertical >= 0 && vertical <= kLastScrollBarMode ? vertical : oldV);
        } else if (auto* subform = dynamic_cast<VFormObject_Subform*>(&o)) {
            int32_t oldH = 0, oldV = 0;
            subform->GetScrollBarsMode(oldH, oldV);
            subform->SetScrollBarsMode(horizontal >= 0 && horizontal <= kLastScrollBarMode ? horizontal : oldH,
                                       vertical >= 0 && vertical <= kLastScrollBarMode ? vertical : oldV);
        } else if (auto* text = dynamic_cast<VFormObject_TextEdit*>(&o)) {
            text->SetScrollBarsMode(horizontal, vertical, target.fRef.Get());
        } else if (auto* grid = dynamic_cast<VFormListBox*>(&o); grid != nullptr && grid->GetGridView() != nullptr) {
            if (horizontal >= 0 && horizontal <= kLastScrollBarMode)
                grid->GetGridView()->SetHScrollBarsMode(horizontal, false, true);
            if (vertical >= 0 && vertical <= kLastScrollBarMode)
                grid->GetGridView()->SetVScrollBarsMode(vertical, false, true);
        }
    });
}

// Get scroll bars visible(target; horizontal {; vertical}): whether each bar
// shows when the first output is a boolean, else the modes.
void do_GetScrollbarVisible(runtime8zLink* inLink)
{
    Target target = ReadTarget(inLink);
    const bool visibility = GetParamKind(inLink, target.fNext) == CV_Bool;
    int32_t modes[2] = {0, 0};
    bool shown[2] = {false, false};
    VFormObject_runtime* object = First(target);
    if (auto* frame = dynamic_cast<VFormFrame_Base*>(object)) {
        frame->GetScrollBarsMode(modes[0], modes[1]);
        frame->GetScrollBarsVisibility(shown[0], shown[1]);
    } else if (auto* subform = dynamic_cast<VFormObject_Subform*>(object)) {
        subform->GetScrollBarsMode(modes[0], modes[1]);
        subform->GetScrollBarsVisibility(shown[0], shown[1]);
    } else if (auto* text = dynamic_cast<VFormObject_TextEdit*>(object)) {
        text->GetScrollBarsMode(modes[0], modes[1], target.fRef.Get());
        text->GetScrollBarsVisibility(shown[0], shown[1], target.fRef.Get());
    } else if (auto* grid = dynamic_cast<VFormListBox*>(object); grid != nullptr && grid->GetGridView() != nullptr) {
        modes[0] = grid->GetGridView()->GetHScrollBarMode();
        modes[1] = grid->GetGridView()->GetVScrollBarMode();
        // The rows need the vertical bar when they do not all fit.
        shown[0] = modes[0] == kGridScrollBar_Shown;
        shown[1] =
            modes[1] == kGridScrollBar_Shown || (modes[1] == kGridScrollBar_Auto && grid->HasMoreRowsThanShown());
    }
    for (int i = 0; i < 2 && target.fNext + i <= inLink->fParameterCount; ++i) {
        if (visibility)
            SetBoolParam(inLink, target.fNext + i, shown[i]);
        else
            SetLongParam(inLink, target.fNext + i, modes[i]);
    }
}

// ---------------------------------------------------------------------------
// Choosing a contextual menu command of a text entry by its identifier

// Parameters: the object's name (a pattern) and the command identifier. The
// focused object when it matches, else the first that does.
void do_SelectContextMenuItemByCommandID(runtime8zLink* inLink)
{
    VString name, command;
    if (!GetStringParam(inLink, 1, name) || !GetStringParam(inLink, 2, command) || command.IsEmpty())
        return;
    Target target;
    target.fForm = GetCommandFormContext(inLink);
    VFormContext_runtime* form = VFormContext_runtime::From(target.fForm);
    if (form == nullptr || form->GetZ() == nullptr)
        return;
    target.fRef = AdoptRef(new VFormObjectRef(name));
    auto* focused = dynamic_cast<VFormObject_runtime*>(form->GetZ()->GetFocusedObject());
    VFormObject_runtime* object =
        focused != nullptr && focused->MatchForReference(*target.fRef) ? focused : First(target);
    if (auto* text = dynamic_cast<VFormObject_TextEdit*>(object))
        text->SelectContextMenuItemByCommandID(command);
}

// ---------------------------------------------------------------------------
// Keyboard layout (controls): the dialect of an RFC 3066bis code, -2 for
// none of its own.

constexpr int32_t kNoDialect = -2;

void do_ObjectSetKeyboardLayout(runtime8zLink* inLink)
{
    Target target = ReadTarget(inLink);
    VString code;
    if (!GetStringParam(inLink, target.fNext, code))
        return;
    if (!InDataEntry(target))
        return;
    int32_t dialect = kNoDialect;
    if (!code.IsEmpty() && !VIntlMgr::GetDialectCodeWithRFC3066BisLanguageCode(code, dialect))
        return;   // a code that names no dialect changes nothing
    ForEach(target, [&](VFormObject_runtime& o) {
        if (dynamic_cast<VFormObject_Control*>(&o) != nullptr)
            if (lienobj* record = o.GetActiveRecord())
                record->keyboardDialect = dialect;
    });
}

void do_ObjectGetKeyboardLayout(runtime8zLink* inLink)
{
    VFormObject_runtime* object = First(ReadTarget(inLink));
    const lienobj* record = object != nullptr && dynamic_cast<VFormObject_Control*>(object) != nullptr
                                ? object->GetActiveRecord()
                                : nullptr;
    VString code;
    if (record != nullptr && record->keyboardDialect != kNoDialect &&
        !VIntlMgr::GetRFC3066BisLanguageCodeWithDialectCode(record->keyboardDialect, code, '-'))
        code.Clear();
    returnString(inLink, code);
}

// ---------------------------------------------------------------------------
// Help tips: a tip being shown for the object shows the new text at once,
// under the object, or closes when the text is empty.

void do_ObjectSetHelpTip(runtime8zLink* inLink)
{
    Target target = ReadTarget(inLink);
    VString text;
    if (!GetStringParam(inLink, target.fNext, text))
        return;
    if (!InDataEntry(target))
        return;
    VFormContext_runtime* form = VFormContext_runtime::From(target.fForm);
    ForEach(target, [&](VFormObject_runtime& o) {
        o.SetTipText(text, target.fRef.Get());
        VToolTipManager& tips = VToolTipManager::Get();
        if (tips.GetCustomData() != &o)
            return;
        const VRect view = o.GetViewRect(-1);
        const VPoint anchor = form->GetZ()->GetWindow().LocalToGlobal(VPoint{view.x, view.y + view.height});
        tips.RelaunchTip(&o, text, anchor);
    });
}

void do_ObjectGetHelpTip(runtime8zLink* inLink)
{
    Target target = ReadTarget(inLink);
    VString text;
    if (VFormObject_runtime* object = First(target))
        object->GetTipText(text, target.fRef.Get());
    returnString(inLink, text);
}

// ---------------------------------------------------------------------------
// Printing frames: a text input or a styled area prints in a fixed or a
// variable frame; a subform keeps the variable bit and the fixed bit of its
// print options.

constexpr uint16_t kSubformPrintVariable = 0x4000, kSubformPrintFixed = 0x8000;

void do_ObjectSetPrintVariableFrame(runtime8zLink* inLink)
{
    Target target = ReadTarget(inLink);
    const bool variable = GetBoolParam(inLink, target.fNext);
    int32_t mode = -1;
    if (inLink->fParameterCount > target.fNext)
        mode = GetLongParam(inLink, target.fNext + 1);
    ForEach(target, [&](VFormObject_runtime& o) {
        if (auto* area = RecordOf<writeobj>(o)) {
            area->fixedPrintFrame = variable ? 0 : 1;
        } else if (auto* subform = RecordOf<multi>(o)) {
            uint16_t flags = subform->subformFlags;
            flags = uint16_t(variable ? flags | kSubformPrintVariable : flags & ~kSubformPrintVariable);
            if (mode == 1)
                flags |= kSubformPrintFixed;
            else if (mode == 2)
                flags = uint16_t(flags & ~kSubformPrintFixed);
            subform->subformFlags = flags;
        } else if (lienobj* input = TextInputRecord(o)) {
            input->fixedPrintFrame = variable ? 0 : 1;
        }
    });
}

void do_ObjectGetPrintVariableFrame(runtime8zLink* inLink)
{
    Target target = ReadTarget(inLink);
    VFormObject_runtime* object = First(target);
    bool variable = false;
    int32_t mode = 0;
    if (object != nullptr) {
        if (const auto* area = RecordOf<writeobj>(*object)) {
            variable = area->fixedPrintFrame == 0;
        } else if (const auto* subform = RecordOf<multi>(*object)) {
            variable = (subform->subformFlags & kSubformPrintVariable) != 0;
            mode = variable ? 0 : (subform->subformFlags & kSubformPrintFixed) != 0 ? 1 : 2;
        } else if (const lienobj* input = TextInputRecord(*object)) {
            variable = input->fixedPrintFrame == 0;
        }
    }
    SetBoolParam(inLink, target.fNext, variable);
    if (inLink->fParameterCount > target.fNext)
        SetLongParam(inLink, target.fNext + 1, mode);
}

// ---------------------------------------------------------------------------
// Best size: what the contents of an object ask for, measured in a
// computing graphic context; a maximum width (0: none) caps the width.

bool MeasuresItsContents(uint8_t inType)
{
    return inType == 0 || (inType >= kObjType_Rect && inType <= kObjType_Picture) || inType == 19 ||
           inType == kObjType_Group || inType == kObjType_LibraryPicture;
}

void do_BestObjectSize(runtime8zLink* inLink)
{
    Target target = ReadTarget(inLink);
    int32_t maxWidth = 0;
    if (inLink->fParameterCount > target.fNext + 1)
        maxWidth = GetLongParam(inLink, target.fNext + 2);
    int32_t width = 0, height = 0;
    VFormObject_runtime* object = First(target);
    auto* grid = dynamic_cast<VFormListBox*>(object);
    if (grid != nullptr && dynamic_cast<VPrintingFormContext*>(target.fForm) == nullptr) {
        // A list box's columns and rows; nothing while printing.
        double bestWidth = 0, bestHeight = 0;
        grid->GetBestObjectSize(bestWidth, bestHeight);
        width = int32_t(std::ceil(bestWidth));
        height = int32_t(std::ceil(bestHeight));
    } else if (object != nullptr && MeasuresItsContents(object->GetType())) {
        object->UpdateDynamicDataSource();
        StUseComputingGraphicContext measuring(target.fForm, nullptr);
        if (auto* text = dynamic_cast<VFormObject_StaticText*>(object)) {
            text->GetBestSize(width, height, maxWidth);
        } else if (auto* entry = dynamic_cast<VFormObject_TextEdit*>(object)) {
            entry->GetBestSize(measuring.GetGraphicContext(), width, height, maxWidth);
        } else if (auto* bevel = dynamic_cast<VFormObject_BevelButton*>(object)) {
            bevel->GetBestSize(measuring.GetGraphicContext(), width, height, maxWidth);
        } else if (auto* control = dynamic_cast<VFormObject_Control*>(object)) {
            control->GetBestSize(measuring.GetGraphicContext(), width, height, maxWidth);
        } else {
            // Shapes, pictures and group boxes ask for the room they have.
            const VRect view = object->GetViewRect(-1);
            width = int32_t(std::ceil(view.width));
            height = int32_t(std::ceil(view.height));
        }
    }
    if (maxWidth > 0 && maxWidth < width)
        width = maxWidth;
    SetLongParam(inLink, target.fNext, width);
    SetLongParam(inLink, target.fNext + 1, height);
}

}   // namespace

void InstallFormFlagCommands()
{
    static const VCommandHandlerEntry kHandlers[] = {
        {kCmd_ObjectSetSpellCheck, &do_ObjectSetSpellCheck},
        {kCmd_ObjectGetSpellCheck, &do_ObjectGetSpellCheck},
        {kCmd_ObjectSetHideFocusRectangle, &do_ObjectSetHideFocusRectangle},
        {kCmd_ObjectGetHideFocusRectangle, &do_ObjectGetHideFocusRectangle},
        {kCmd_ObjectSetDragDrop, &do_ObjectSetDragDrop},
        {kCmd_ObjectGetDragDrop, &do_ObjectGetDragDrop},
        {kCmd_ObjectSetIndicatorType, &do_ObjectSetIndicatorType},
        {kCmd_ObjectGetIndicatorType, &do_ObjectGetIndicatorType},
        {kCmd_ObjectSetThreeState, &do_ObjectSetThreeState},
        {kCmd_ObjectGetThreeState, &do_ObjectGetThreeState},
        {kCmd_ObjectSetContextMenu, &do_ObjectSetContextMenu},
        {kCmd_ObjectGetContextMenu, &do_ObjectGetContextMenu},
        {kCmd_ObjectSetMultiLine, &do_ObjectSetMultiLine},
        {kCmd_ObjectGetMultiLine, &do_ObjectGetMultiLine},
        {kCmd_ObjectIsStyledText, &do_ObjectIsStyledText},
        {kCmd_ObjectGetEvents, &do_ObjectGetEvents},
        {kCmd_ObjectSetEvents, &do_ObjectSetEvents},
        {kCmd_SetScrollBarMode, &do_SetScrollBarMode},
        {kCmd_GetScrollbarVisible, &do_GetScrollbarVisible},
        {kCmd_ObjectSetScrollPosition, &do_ObjectSetScrollPosition},
        {kCmd_ObjectGetScrollPosition, &do_ObjectGetScrollPosition},
        {kCmd_ObjectSetDataSource, &do_ObjectSetDataSource},
        {kCmd_ObjectGetDataSource, &do_ObjectGetDataSource},
        {kCmd_ObjectSetKeyboardLayout, &do_ObjectSetKeyboardLayout},
        {kCmd_ObjectGetKeyboardLayout, &do_ObjectGetKeyboardLayout},
        {kCmd_ObjectSetHelpTip, &do_ObjectSetHelpTip},
        {kCmd_ObjectGetHelpTip, &do_ObjectGetHelpTip},
        {kCmd_ObjectSetPrintVariableFrame, &do_ObjectSetPrintVariableFrame},
        {kCmd_ObjectGetPrintVariableFrame, &do_ObjectGetPrintVariableFrame},
        {kCmd_BestObjectSize, &do_BestObjectSize},
    };
    AddCommandHandlers(kHandlers);
    static const VCommandHandlerEntry kPrivateHandlers[] = {
        {kPrivateCmd_SimulateCommand, &do_SelectContextMenuItemByCommandID},
    };
    AddPrivateCommandHandlers(kPrivateHandlers);
}
