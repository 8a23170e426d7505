// The object property commands of running forms. Every command names its
// objects first: the operator '*' and a name (the at sign a wildcard, so
// one name may designate many objects), or the variable or field the
// objects show. A setter changes every object of the form that matches, a
// getter reads the first in the form's order (pages, then objects). Outside
// a form, or when nothing matches, setters do nothing and getters give
// their neutral value; no error is raised.
#include "forms/commands/VFormLanguageCommands.h"
#include "forms/commands/detail/VFormCommandTarget.h"
#include "forms/listbox/VFormListBox.h"

#include <algorithm>
#include <cstring>
#include <functional>

#include "Sources/CoreRuntime/params/VFormParams.h"
#include "designlists/VDesignLists.h"
#include "forms/actions/V8ZActionManager.h"
#include "forms/objects/detail/VFormObject.h"
#include "forms/objects/detail/VFormObject_BooleanField.h"
#include "forms/objects/detail/VFormObject_ListControls.h"
#include "forms/objects/VFormObject_Shape.h"
#include "forms/objects/detail/VFormObject_StaticText.h"
#include "forms/objects/VFormObject_TextEdit.h"
#include "forms/objects/framed/VFormObject_Tree.h"
#include "forms/records/VDisplayFormat.h"
#include "forms/records/VFormRecords.h"
#include "forms/runtime/VFormContext_runtime.h"
#include "forms/model/VKeyNames.h"
#include "language/definition/VCommandRegistration.h"
#include "language/definition/VCommandNumbers.h"
#include "values/Conversions.h"
#include "values/EntryAttributes8Z.h"
#include "values/NumberFormat8Z.h"
#include "values/VTree.h"
#include "values/calling/VCommandParams.h"
#include "values/context/VCalcBlock.h"
#include "values/context/VFormContext.h"
#include "values/datasources/VDataSource.h"

using namespace ovak;
using namespace formcmd;

namespace {

constexpr int16_t kErr_BadParameterKind = 18;

// ---------------------------------------------------------------------------
// Titles

void StoreFormatText(lienobj& ioRecord, const VString& inText)
{
    BinaryUnion format;
    VStringToDisplayFormat(inText, format);
    static_assert(sizeof format.bytes == sizeof ioRecord.format);
    std::memcpy(ioRecord.format, format.bytes, sizeof ioRecord.format);
}

void SetObjectTitle(VFormObject_runtime& ioObject, const VString& inTitle)
{
    if (auto* bevel = dynamic_cast<VFormObject_BevelButton*>(&ioObject)) {
        bevel->SetTitle(inTitle);
        return;
    }
    obj* record = ioObject.GetRecord() != nullptr ? *ioObject.GetRecord() : nullptr;
    if (auto* active = dynamic_cast<lienobj*>(record)) {
        StoreFormatText(*active, inTitle);
    } else if (auto* text = dynamic_cast<texte*>(record)) {
        text->text = inTitle;
    } else if (auto* group = dynamic_cast<groupobj*>(record)) {
        group->title = inTitle;
    } else {
        return;
    }
    // Labels show their title through the form's value references.
    if (VFormContext_runtime* form = VFormContext_runtime::From(ioObject.GetFormContext()))
        form->TitleChanged(ioObject);
    ioObject.RequestInval();
}

// Button text(target; title)
void do_ButtonText(runtime8zLink* inLink)
{
    Target target = ReadTarget(inLink);
    VString title;
    if (!GetStringParam(inLink, target.fNext, title))
        return;
    ForEach(target, [&](VFormObject_runtime& o) {
        // In a list box the headers designated take the title.
        if (auto* grid = dynamic_cast<VFormListBox*>(&o))
            grid->SetHeaderTitle(title, target.fRef.Get());
        else
            SetObjectTitle(o, title);
    });
}

// Get button text(target) -> text
void do_GetButtonText(runtime8zLink* inLink)
{
    VString title;
    const Target target = ReadTarget(inLink);
    if (auto* grid = dynamic_cast<VFormListBox*>(First(target)))
        grid->GetHeaderTitle(title, target.fRef.Get());
    else if (VFormObject_runtime* object = First(target))
        object->GetTitle(title);
    returnString(inLink, title);
}

// ---------------------------------------------------------------------------
// Visible, enabled, enterable, dimmed

// Set object visible(target; visible)
void do_SetVisible(runtime8zLink* inLink)
{
    Target target = ReadTarget(inLink);
    const bool visible = GetBoolParam(inLink, target.fNext);
    ForEach(target, [&](VFormObject_runtime& o) { o.SetVisible(visible); });
}

void do_GetVisible(runtime8zLink* inLink)
{
    VFormObject_runtime* object = First(ReadTarget(inLink));
    returnBool(inLink, object != nullptr && !object->IsHidden());
}

void do_SetEnabled(runtime8zLink* inLink)
{
    Target target = ReadTarget(inLink);
    const bool enabled = GetBoolParam(inLink, target.fNext);
    ForEach(target, [&](VFormObject_runtime& o) { o.SetEnabled(enabled); });
}

void do_IsEnable(runtime8zLink* inLink)
{
    VFormObject_runtime* object = First(ReadTarget(inLink));
    returnBool(inLink, object != nullptr && object->IsEnabled());
}

// Set object enterable(target; enterable): an input that is not
// enterable shows its value only (control kind 1 instead of 0); the flag
// of its entry attributes follows.
void do_SetEnterable(runtime8zLink* inLink)
{
    Target target = ReadTarget(inLink);
    const bool enterable = GetBoolParam(inLink, target.fNext);
    ForEach(target, [&](VFormObject_runtime& o) {
        if (auto* grid = dynamic_cast<VFormListBox*>(&o)) {
            grid->SetEnterable(enterable, target.fRef.Get());
            return;
        }
        lienobj* record = o.GetActiveRecord();
        if (record == nullptr || record->controlKind > 1 || o.IsEntry() == enterable)
            return;
        record->controlKind = enterable ? 0 : 1;
        if (record->entryAttributes != nullptr)
            (*record->entryAttributes)->enterable = enterable ? 1 : 0;
        o.RequestInval();
    });
}

void do_GetEnterable(runtime8zLink* inLink)
{
    const Target target = ReadTarget(inLink);
    VFormObject_runtime* object = First(target);
    if (auto* grid = dynamic_cast<VFormListBox*>(object)) {
        returnBool(inLink, grid->GetEnterable(target.fRef.Get()));
        return;
    }
    returnBool(inLink, object != nullptr && object->IsEntry());
}

// Disable button (193) and Enable button (192). By variable, its data
// source is dimmed and every object showing it follows; by name, the
// buttons whose standard action is none, accept or cancel.
void SetButtonDimmed(runtime8zLink* inLink, bool inDimmed)
{
    Target target = ReadTarget(inLink);
    if (target.fByVariable) {
        VRefPtr<VDataSource> source = AdoptRef(CreateDataSource(inLink, 1, true));
        if (source)
            source->SetDimmed(inDimmed);
        return;
    }
    ForEach(target, [&](VFormObject_runtime& o) {
        if (dynamic_cast<VFormObject_Control*>(&o) == nullptr)
            return;
        const lienobj* record = o.GetActiveRecord();
        const VString action = record != nullptr ? record->action : VString();
        if (action.IsEmpty() || action.EqualToString(VString("none"), false) ||
            action.EqualToString(VString("accept"), false) || action.EqualToString(VString("cancel"), false)) {
            o.SetDataSourceDimmed(inDimmed);
            o.RequestInval();
        }
    });
}

void do_DisableButton(runtime8zLink* inLink) { SetButtonDimmed(inLink, true); }
void do_EnableButton(runtime8zLink* inLink) { SetButtonDimmed(inLink, false); }

// ---------------------------------------------------------------------------
// Entry filter, place holder, border, rotation, corner radius, action, type

void do_SetEntryFilter(runtime8zLink* inLink)
{
    Target target = ReadTarget(inLink);
    VString filter;
    if (!GetStringParam(inLink, target.fNext, filter))
        return;
    ForEach(target, [&](VFormObject_runtime& o) {
        if (auto* control = dynamic_cast<VFormObject_Control*>(&o))
            control->SetEntryFilter(filter);
        else if (auto* grid = dynamic_cast<VFormListBox*>(&o))
            grid->SetEntryFilter(filter, target.fRef.Get());
    });
}

void do_GetFilter(runtime8zLink* inLink)
{
    const Target target = ReadTarget(inLink);
    VFormObject_runtime* object = First(target);
    if (auto* grid = dynamic_cast<VFormListBox*>(object)) {
        returnString(inLink, grid->GetEntryFilter(target.fRef.Get()));
        return;
    }
    auto* control = dynamic_cast<VFormObject_Control*>(object);
    returnString(inLink, control != nullptr ? control->GetEntryFilter() : VString());
}

void do_ObjectSetPlaceHolder(runtime8zLink* inLink)
{
    Target target = ReadTarget(inLink);
    VString text;
    if (!GetStringParam(inLink, target.fNext, text))
        return;
    ForEach(target, [&](VFormObject_runtime& o) {
        if (lienobj* record = o.GetActiveRecord()) {
            record->placeholder = text;
            o.RequestInval();
        }
    });
}

void do_ObjectGetPlaceHolder(runtime8zLink* inLink)
{
    VFormObject_runtime* object = First(ReadTarget(inLink));
    const lienobj* record = object != nullptr ? object->GetActiveRecord() : nullptr;
    returnString(inLink, record != nullptr ? record->placeholder : VString());
}

void do_ObjectSetBorderStyle(runtime8zLink* inLink)
{
    Target target = ReadTarget(inLink);
    const int32_t style = GetLongParam(inLink, target.fNext);
    ForEach(target, [&](VFormObject_runtime& o) { o.SetAppearance(style); });
}

void do_ObjectGetBorderStyle(runtime8zLink* inLink)
{
    VFormObject_runtime* object = First(ReadTarget(inLink));
    returnLong(inLink, object != nullptr ? object->GetAppearance() : 0);
}

// Only quarter turns of labels and of texts that never take the focus:
// any other angle changes nothing.
void do_ObjectSetRotation(runtime8zLink* inLink)
{
    Target target = ReadTarget(inLink);
    const int32_t angle = GetLongParam(inLink, target.fNext);
    if (angle != 0 && angle != 90 && angle != 180 && angle != 270)
        return;
    ForEach(target, [&](VFormObject_runtime& o) {
        if (auto* label = dynamic_cast<VFormObject_StaticText*>(&o))
            label->SetTextAngle(angle);
        else if (auto* text = dynamic_cast<VFormObject_TextEdit*>(&o))
            text->SetTextAngle(angle);
    });
}

void do_ObjectGetRotation(runtime8zLink* inLink)
{
    VFormObject_runtime* object = First(ReadTarget(inLink));
    int32_t angle = 0;
    if (auto* label = dynamic_cast<VFormObject_StaticText*>(object))
        angle = label->GetTextAngle();
    else if (auto* text = dynamic_cast<VFormObject_TextEdit*>(object))
        angle = text->GetTextAngle();
    returnLong(inLink, angle);
}

void do_ObjectGetType(runtime8zLink* inLink)
{
    const Target target = ReadTarget(inLink);
    VFormObject_runtime* object = First(target);
    int32_t type = 0;
    if (auto* list = dynamic_cast<VFormListBox*>(object))
        type = list->GetUserType(target.fRef.Get());   // the list box, or the column, header or footer named
    else if (object != nullptr)
        type = object->GetUserType();
    returnLong(inLink, type);
}

constexpr int32_t kUserType_Rectangle = 33;

void do_SetCornerRadius(runtime8zLink* inLink)
{
    Target target = ReadTarget(inLink);
    const int32_t radius = GetLongParam(inLink, target.fNext);
    ForEach(target, [&](VFormObject_runtime& o) {
        auto* shape = dynamic_cast<VFormObject_Shape*>(&o);
        if (shape != nullptr && shape->GetUserType() == kUserType_Rectangle)
            shape->SetCornerRadius(int16_t(std::clamp<int32_t>(radius, INT16_MIN, INT16_MAX)));
    });
}

void do_GetCornerRadius(runtime8zLink* inLink)
{
    auto* shape = dynamic_cast<VFormObject_Shape*>(First(ReadTarget(inLink)));
    returnLong(inLink, shape != nullptr && shape->GetUserType() == kUserType_Rectangle ? shape->GetCornerRadius() : 0);
}

// A text of decimal digits (or empty) is a legacy action code; any other
// text is the action's name.
void do_ObjectSetAction(runtime8zLink* inLink)
{
    Target target = ReadTarget(inLink);
    VString text;
    if (!GetStringParam(inLink, target.fNext, text))
        return;
    bool digits = true;
    int32_t code = 0;
    for (VIndex i = 0; i < text.GetLength() && digits; ++i) {
        const UniChar c = text.GetUniChar(i + 1);
        digits = c >= '0' && c <= '9';
        if (digits && code < 1000)
            code = code * 10 + (c - '0');
    }
    VString action = text;
    if (digits && (code > 255 || !V8ZActionManager::MapCommandToAction(uint8_t(code), action)))
        action.Clear();
    ForEach(target, [&](VFormObject_runtime& o) {
        if (auto* tab = dynamic_cast<VFormObject_TabControl*>(&o))
            tab->SetAutomaticActionEx(action);
        else if (auto* grid = dynamic_cast<VFormListBox*>(&o))
            grid->SetAutomaticActionEx(action);
        else if (lienobj* record = o.GetActiveRecord())
            record->action = action;
    });
}

VString ActionOf(VFormObject_runtime* inObject)
{
    if (const auto* grid = dynamic_cast<const VFormListBox*>(inObject))
        return grid->GetAutomaticActionEx();
    const lienobj* record = inObject != nullptr ? inObject->GetActiveRecord() : nullptr;
    return record != nullptr ? record->action : VString();
}

void do_ObjectGetAction(runtime8zLink* inLink)
{
    uint8_t code = 0;
    const VString action = ActionOf(First(ReadTarget(inLink)));
    if (action.IsEmpty() || !V8ZActionManager::MapActionToCommand(action, code))
        code = 0;
    returnString(inLink, VString(std::to_string(code).c_str()));
}

void do_ObjectGetActionEx(runtime8zLink* inLink) { returnString(inLink, ActionOf(First(ReadTarget(inLink)))); }

// ---------------------------------------------------------------------------
// Keyboard shortcuts

// The record keeps its modifiers as its own bits; the language gives them
// in the legacy event-record bits. Caps lock and the other toggles drop.
constexpr std::pair<int32_t, uint8_t> kShortcutBits[] = {{256, 1}, {512, 2}, {2048, 8}, {4096, 16}};

void do_ObjectSetShortCut(runtime8zLink* inLink)
{
    Target target = ReadTarget(inLink);
    VString key;
    if (!GetStringParam(inLink, target.fNext, key))
        return;
    int32_t legacy = 0;
    (void)GetLongOptParam(inLink, target.fNext + 1, legacy);
    uint32_t code = 0;
    if (IsNavigationKey(key)) {
        code = VStringToKeyCode(key);
        key.Clear();
    } else {
        for (VIndex i = 1; i <= key.GetLength(); ++i)
            if (key.GetUniChar(i) < 32)
                return;
    }
    uint8_t modifiers = 0;
    for (const auto& [bit, own] : kShortcutBits)
        if ((legacy & bit) != 0)
            modifiers |= own;
    ForEach(target, [&](VFormObject_runtime& o) {
        if (lienobj* record = o.GetActiveRecord()) {
            record->shortcutText = key;
            record->shortcutKey = int32_t(code);
            record->shortcutModifiers = modifiers;
        }
    });
}

void do_ObjectGetShortCut(runtime8zLink* inLink)
{
    Target target = ReadTarget(inLink);
    VFormObject_runtime* object = First(target);
    const lienobj* record = object != nullptr ? object->GetActiveRecord() : nullptr;
    VString key;
    int32_t legacy = 0;
    if (record != nullptr) {
        if (record->shortcutKey != 0)
            KeyCodeToVString(uint32_t(record->shortcutKey), key);
        else
            key = record->shortcutText;
        for (const auto& [bit, own] : kShortcutBits)
            if ((record->shortcutModifiers & own) != 0)
                legacy |= bit;
    }
    SetStringParam(inLink, target.fNext, key);
    SetLongParam(inLink, target.fNext + 1, legacy);
}

// ---------------------------------------------------------------------------
// Rectangles

// Object set coordinates(target; left; top {; right {; bottom}})
void do_ObjectSetCoordinates(runtime8zLink* inLink)
{
    Target target = ReadTarget(inLink);
    const int32_t left = GetLongParam(inLink, target.fNext);
    const int32_t top = GetLongParam(inLink, target.fNext + 1);
    int32_t right = 0, bottom = 0;
    const bool withRight = bool(GetLongOptParam(inLink, target.fNext + 2, right));
    const bool withBottom = withRight && GetLongOptParam(inLink, target.fNext + 3, bottom);
    ForEach(target, [&](VFormObject_runtime& o) {
        VRect rect = o.GetDesignRect();
        rect.x = left;
        rect.y = top;
        if (withRight)
            rect.width = double(right) - left;
        if (withBottom)
            rect.height = double(bottom) - top;
        (void)o.SetDesignRect(rect, true, kDesignRectReason_Language);
    });
}

// Set object rectangle(target; p1; p2; p3; p4 {; *}): with '*' the new
// rectangle (left, top, right, bottom), else offsets (moving by p1 and p2,
// growing by p3 and p4). A rectangle turned inside out is normalised. A
// line keeps which way it is drawn: offsets move its end points, so its
// start and end stay where they were relative to each other, and its
// direction bits follow a rectangle that turned inside out.
void do_SetObjRect(runtime8zLink* inLink)
{
    Target target = ReadTarget(inLink);
    int32_t p[4];
    for (int i = 0; i < 4; ++i)
        p[i] = GetLongParam(inLink, target.fNext + i);
    const bool absolute = target.fNext + 4 <= inLink->fParameterCount && IsStarParam(inLink, target.fNext + 4);
    ForEach(target, [&](VFormObject_runtime& o) {
        rectobj* line = o.GetType() == kObjType_Line ? ObjRecord<rectobj>(o.GetRecord()) : nullptr;
        VRect from = o.GetDesignRect();
        if (line != nullptr && !absolute) {
            // The end points as drawn: a line from the bottom left corner
            // is drawn from bottom to top.
            uint8_t direction = line->lineDirection;
            if ((direction & kLine_FromBottomLeft) != 0)
                direction = uint8_t((direction & ~kLine_FromBottomLeft) ^ kLine_BottomToTop);
            if ((direction & kLine_RightToLeft) != 0) {
                from.x += from.width;
                from.width = -from.width;
            }
            if ((direction & kLine_BottomToTop) != 0) {
                from.y += from.height;
                from.height = -from.height;
            }
        }
        const Edges e = MovedEdges(from, p, absolute);
        double left = e.fLeft, top = e.fTop, right = e.fRight, bottom = e.fBottom;
        if (line != nullptr)
            line->lineDirection =
                uint8_t((right < left ? kLine_RightToLeft : 0) | (bottom < top ? kLine_BottomToTop : 0));
        if (right < left)
            std::swap(left, right);
        if (bottom < top)
            std::swap(top, bottom);
        (void)o.SetDesignRect(VRect{left, top, right - left, bottom - top}, true, kDesignRectReason_Language);
    });
}

// Get object rectangle(target; left; top; right; bottom): the union of the
// rectangles of every designated object, all 0 when none.
void do_GetObjRect(runtime8zLink* inLink)
{
    Target target = ReadTarget(inLink);
    VRect all;
    bool any = false;
    ForEach(target, [&](VFormObject_runtime& o) {
        // In a list box, the part of it the reference designates.
        auto* grid = dynamic_cast<VFormListBox*>(&o);
        const VRect rect = grid != nullptr ? grid->GetDesignRect(target.fRef.Get()) : o.GetDesignRect();
        all = any ? FormUnionRect(all, rect) : rect;
        any = true;
    });
    SetLongParam(inLink, target.fNext, int32_t(all.x));
    SetLongParam(inLink, target.fNext + 1, int32_t(all.y));
    SetLongParam(inLink, target.fNext + 2, int32_t(all.x + all.width));
    SetLongParam(inLink, target.fNext + 3, int32_t(all.y + all.height));
}

// Redraw object(variable or field): every object showing it is drawn again.
void do_Redraw(runtime8zLink* inLink)
{
    ForEach(ReadTarget(inLink), [](VFormObject_runtime& o) { o.RequestInval(); });
}

// ---------------------------------------------------------------------------
// Minimum and maximum values

// The kind of an input's value: the one its record declares, else the
// kind of what it shows.
uint8_t ValueKindOf(VFormObject_runtime& inObject)
{
    const uint8_t declared = inObject.GetDeclaredValueKind();
    return declared != 0 ? declared : inObject.GetValueKind();
}

// Thermometers, rulers and dials take any number; inputs keep the limit in
// their entry attributes by the kind of their value. A value that is no
// number (or no date for a date input) raises error 18.
void SetLimit(runtime8zLink* inLink, bool inMaximum)
{
    Target target = ReadTarget(inLink);
    champvar_template<256> value;
    GetParamCV(inLink, target.fNext, value);
    double number = 0;
    const bool isNumber = CVToReal(value, &number, true);
    ForEach(target, [&](VFormObject_runtime& o) {
        if (auto* indicator = dynamic_cast<VFormObject_ThermoRuler*>(&o)) {
            if (!isNumber) {
                SyntaxError(inLink->fBlock, kErr_BadParameterKind);
                return;
            }
            if (inMaximum)
                indicator->SetMax(number);
            else
                indicator->SetMin(number);
            return;
        }
        lienobj* record = o.GetActiveRecord();
        if (record == nullptr || record->controlKind > 1)
            return;
        const uint8_t kind = ValueKindOf(o);
        const bool isDate = value.fKind == 4;
        uint8_t stored = 0;
        if (kind == 1 || kind == 8 || kind == 9 || kind == 25)
            stored = 1;
        else if (kind == 11)
            stored = 11;
        else if (kind == 4)
            stored = 4;
        else
            return;
        if (stored == 4 ? !isDate : !isNumber) {
            SyntaxError(inLink->fBlock, kErr_BadParameterKind);
            return;
        }
        if (record->entryAttributes == nullptr && (record->entryAttributes = newsatt()) == nullptr)
            return;
        borne& slot = inMaximum ? (*record->entryAttributes)->maximum : (*record->entryAttributes)->minimum;
        std::memset(&slot, 0, sizeof slot);
        slot.kind = stored;
        if (stored == 4)
            std::memcpy(slot.value, value.fPayload, sizeof(datum));
        else
            std::memcpy(slot.value, &number, sizeof number);
    });
    DisposeCV(&value);   // the parameter's copy is ours
}

void do_ObjectSetMinimumValue(runtime8zLink* inLink) { SetLimit(inLink, false); }
void do_ObjectSetMaximumValue(runtime8zLink* inLink) { SetLimit(inLink, true); }

void GetLimit(runtime8zLink* inLink, bool inMaximum)
{
    Target target = ReadTarget(inLink);
    VFormObject_runtime* object = First(target);
    if (auto* indicator = dynamic_cast<VFormObject_ThermoRuler*>(object)) {
        SetRealParam(inLink, target.fNext, inMaximum ? indicator->GetMax() : indicator->GetMin());
        return;
    }
    const lienobj* record = object != nullptr ? object->GetActiveRecord() : nullptr;
    if (record == nullptr || record->controlKind > 1) {
        SetLongParam(inLink, target.fNext, 0);
        return;
    }
    if (record->entryAttributes == nullptr)
        return;
    const borne& slot = inMaximum ? (*record->entryAttributes)->maximum : (*record->entryAttributes)->minimum;
    double number = 0;
    std::memcpy(&number, slot.value, sizeof number);
    const uint8_t kind = ValueKindOf(*object);
    if (kind == 1 && slot.kind == 1)
        SetRealParam(inLink, target.fNext, number);
    else if ((kind == 8 || kind == 9 || kind == 25) && slot.kind == 1)
        SetLongParam(inLink, target.fNext, int32_t(number));
    else if (kind == 11 && slot.kind == 11)
        SetTimeParam(inLink, target.fNext, int32_t(number));
    else if (kind == 4 && slot.kind == 4) {
        datum date;
        std::memcpy(&date, slot.value, std::min(sizeof date, sizeof slot.value));
        SetDateParam(inLink, target.fNext, date);
    }
}

void do_ObjectGetMinimumValue(runtime8zLink* inLink) { GetLimit(inLink, false); }
void do_ObjectGetMaximumValue(runtime8zLink* inLink) { GetLimit(inLink, true); }

// ---------------------------------------------------------------------------
// Display formats

// Set display format(target; format): a one-character text of code 100 to
// 131 stands for built-in format code - 100, adapted to the kind of each
// object's value; any other text is the format itself.
void do_SetDisplayFormat(runtime8zLink* inLink)
{
    Target target = ReadTarget(inLink);
    VString text;
    if (!GetStringParam(inLink, target.fNext, text))
        return;
    const UniChar first = text.GetLength() == 1 ? text.GetUniChar(1) : 0;
    const bool builtIn = first >= 100 && first <= 131;
    ForEach(target, [&](VFormObject_runtime& o) {
        if (auto* grid = dynamic_cast<VFormListBox*>(&o)) {
            grid->SetFormat(text, target.fRef.Get());
            return;
        }
        lienobj* record = o.GetActiveRecord();
        if (record == nullptr)
            return;
        if (builtIn) {
            DisplayFormatRecord8Z coded{1, uint8_t(first - 100), 0, 0, 0};
            if (!updateFormat(&coded, ValueKindOf(o)))
                return;
            std::memset(record->format, 0, sizeof record->format);
            std::memcpy(record->format, &coded, sizeof coded);
        } else {
            StoreFormatText(*record, text);
        }
        o.RequestInval();
    });
}

// Get object format(target): the format of the last match; a built-in
// format as one character of its code, a format text as it is.
void do_GetObjFormat(runtime8zLink* inLink)
{
    BinaryUnion format;
    const Target target = ReadTarget(inLink);
    if (auto* grid = dynamic_cast<VFormListBox*>(First(target))) {
        VString text;
        grid->GetFormat(text, target.fRef.Get());
        returnString(inLink, text);
        return;
    }
    ForEach(target, [&](VFormObject_runtime& o) {
        if (const lienobj* record = o.GetActiveRecord())
            std::memcpy(format.bytes, record->format, sizeof format.bytes);
    });
    DisplayFormatRecord8Z coded;
    std::memcpy(&coded, format.bytes, sizeof coded);
    VString text;
    if (format.bytes[0] != 0 && updateFormat(&coded, CV_Undefined))
        text.AppendUniChar(coded.fFormat);
    else
        DisplayFormatToVString(format, text);
    returnString(inLink, text);
}

// ---------------------------------------------------------------------------
// Resizing modes

// The language numbers a direction's mode 0 fixed, 1 grow, 2 move; the
// record keeps a move bit and a grow bit per direction (move wins when
// both are set). Another mode leaves that direction as it is.
uint8_t WithSizing(uint8_t inFlags, int32_t inMode, uint8_t inMove, uint8_t inGrow)
{
    if (inMode < 0 || inMode > 2)
        return inFlags;
    inFlags &= uint8_t(~(inMove | inGrow));
    return uint8_t(inFlags | (inMode == 1 ? inGrow : inMode == 2 ? inMove : 0));
}

int32_t SizingOf(uint8_t inFlags, uint8_t inMove, uint8_t inGrow)
{
    return (inFlags & inMove) != 0 ? 2 : (inFlags & inGrow) != 0 ? 1 : 0;
}

// Object set resize(target; horizontal; vertical), in a data entry: the
// window's next resize moves or grows the object by its new modes.
void do_ObjectSetResize(runtime8zLink* inLink)
{
    Target target = ReadTarget(inLink);
    const int32_t horizontal = GetLongParam(inLink, target.fNext);
    const int32_t vertical = GetLongParam(inLink, target.fNext + 1);
    VFormContext_runtime* form = VFormContext_runtime::From(target.fForm);
    if (form == nullptr || form->GetZ() == nullptr)
        return;
    ForEach(target, [&](VFormObject_runtime& o) {
        obj** record = o.GetRecord();
        if (record == nullptr || *record == nullptr)
            return;
        uint8_t flags = (*record)->resizeFlags;
        flags = WithSizing(flags, horizontal, kObjResize_MoveX, kObjResize_GrowX);
        flags = WithSizing(flags, vertical, kObjResize_MoveY, kObjResize_GrowY);
        (*record)->resizeFlags = flags;
    });
}

// Object get resize(target; horizontal; vertical): 0 and 0 without a match.
void do_ObjectGetResize(runtime8zLink* inLink)
{
    Target target = ReadTarget(inLink);
    VFormObject_runtime* object = First(target);
    obj** record = object != nullptr ? object->GetRecord() : nullptr;
    const uint8_t flags = record != nullptr && *record != nullptr ? (*record)->resizeFlags : 0;
    SetLongParam(inLink, target.fNext, SizingOf(flags, kObjResize_MoveX, kObjResize_GrowX));
    SetLongParam(inLink, target.fNext + 1, SizingOf(flags, kObjResize_MoveY, kObjResize_GrowY));
}

// ---------------------------------------------------------------------------
// Choice, required and excluded lists

// The lists live in an object's entry attributes, by list number and as
// the list itself (which the attributes hold a retain on): kind 0 the
// choice list, 1 the required list, 2 the excluded list. Drop-down lists
// show the choice list and validation reads the required and excluded
// lists from there.
struct ListSlot {
    int16_t* fID = nullptr;
    VTree** fList = nullptr;
};

ListSlot ListSlotOf(saisieatt& ioAttributes, int32_t inKind)
{
    switch (inKind) {
        case 0:
            return {&ioAttributes.choiceList, &ioAttributes.choiceTree};
        case 1:
            return {&ioAttributes.requiredList, &ioAttributes.requiredTree};
        case 2:
            return {&ioAttributes.excludedList, &ioAttributes.excludedTree};
        default:
            return {};
    }
}

// The attributes of an input or other active object (created when missing
// and inCreate), or null.
saisieatt* AttributesOf(VFormObject_runtime& inObject, bool inCreate)
{
    lienobj* record = inObject.GetActiveRecord();
    if (record == nullptr)
        return nullptr;
    if (record->entryAttributes == nullptr && inCreate)
        record->entryAttributes = newsatt();
    return record->entryAttributes != nullptr ? *record->entryAttributes : nullptr;
}

// Replaces the list of a slot (inList retained by the caller, or null).
void AttachList(VFormObject_runtime& ioObject, saisieatt& ioAttributes, int32_t inKind, int16_t inID, VTree* inList)
{
    ListSlot slot = ListSlotOf(ioAttributes, inKind);
    if (slot.fID == nullptr) {
        if (inList != nullptr)
            inList->Release();
        return;
    }
    if (*slot.fList != nullptr)
        (*slot.fList)->Release();
    *slot.fList = inList;
    *slot.fID = inID;
    if (inKind == 0) {
        ioAttributes.hasChoiceList = inID != -1 ? 1 : 0;
        if (auto* dropDown = dynamic_cast<VFormObject_DropDown*>(&ioObject))
            dropDown->ChoiceListChanged();
        else if (auto* popUp = dynamic_cast<VFormObject_PopUpMenu*>(&ioObject))
            popUp->ChoiceListChanged();
    }
    ioObject.RequestInval();
}

bool IsNumericKind(uint8_t inKind) { return inKind == 1 || inKind == 8 || inKind == 9 || inKind == 25; }

// The list number of a name among the database's choice lists: -1 for an
// empty name, 0 for a name no list has.
int16_t ListIDOfName(V8ZDatabase* inDatabase, const VString& inName)
{
    if (inName.IsEmpty())
        return -1;
    VRefPtr<VEnumManager> lists;
    lists.Adopt(VEnumManager::RetainManager(inDatabase));
    int id = 0;
    if (!lists || !lists->FindByName(inName, &id))
        return 0;
    return int16_t(std::clamp(id, int(INT16_MIN), int(INT16_MAX)));
}

// Object set list name(target {; kind}; name): the kind is there when the
// first parameter after the target is a number.
void do_ObjectSetListName(runtime8zLink* inLink)
{
    Target target = ReadTarget(inLink);
    int32_t kind = 0;
    VString name;
    if (IsNumericKind(GetDefinedParamKind(inLink, target.fNext))) {
        kind = GetLongParam(inLink, target.fNext);
        if (GetStringOptParam(inLink, target.fNext + 1, name).Failed())
            return;
    } else {
        if (!GetStringParam(inLink, target.fNext, name))
            return;
    }
    if (kind < 0 || kind > 2)
        return;
    ForEach(target, [&](VFormObject_runtime& o) {
        // List box columns take the list by its number.
        if (auto* grid = dynamic_cast<VFormListBox*>(&o)) {
            grid->SetListID(kind, ListIDOfName(o.GetDatabase(), name), target.fRef.Get());
            return;
        }
        // A hierarchical list shows a new list loaded by the number.
        if (auto* tree = dynamic_cast<VFormObject_Tree*>(&o); tree != nullptr && kind == 0) {
            tree->SetChoiceListID(ListIDOfName(o.GetDatabase(), name));
            return;
        }
        saisieatt* attributes = AttributesOf(o, true);
        if (attributes == nullptr)
            return;
        const int16_t id = ListIDOfName(o.GetDatabase(), name);
        VTree* list = nullptr;
        if (id != -1) {
            VRefPtr<VEnumManager> lists;
            lists.Adopt(VEnumManager::RetainManager(o.GetDatabase()));
            if (lists)
                list = lists->CreateVTreeFromEnum(id);
        }
        AttachList(o, *attributes, kind, id, list);
    });
}

// Object get list name(target {; kind}): "" for no list or another kind.
void do_ObjectGetListName(runtime8zLink* inLink)
{
    Target target = ReadTarget(inLink);
    int32_t kind = 0;
    (void)GetLongOptParam(inLink, target.fNext, kind);
    VString name;
    VFormObject_runtime* object = First(target);
    saisieatt* attributes = object != nullptr ? AttributesOf(*object, false) : nullptr;
    ListSlot slot = attributes != nullptr ? ListSlotOf(*attributes, kind) : ListSlot{};
    int16_t gridID = -1;
    if (auto* grid = dynamic_cast<VFormListBox*>(object)) {
        gridID = grid->GetListID(kind, target.fRef.Get());
        slot = ListSlot{&gridID, nullptr};
    }
    if (auto* tree = dynamic_cast<VFormObject_Tree*>(object); tree != nullptr && kind == 0) {
        const int16_t id = tree->GetChoiceListID();
        VRefPtr<VEnumManager> lists = AdoptRef(VEnumManager::RetainManager(object->GetDatabase()));
        if (id != -1 && lists)
            (void)lists->FindByID(id, name);
    } else if (slot.fID != nullptr && *slot.fID != -1) {
        VRefPtr<VEnumManager> lists;
        lists.Adopt(VEnumManager::RetainManager(object->GetDatabase()));
        if (lists)
            (void)lists->FindByID(*slot.fID, name);
    }
    returnString(inLink, name);
}

// Object set list ref(target {; kind}; reference): the kind is there when
// two parameters follow the target. Reference 0 detaches the list; one
// that names no list detaches it too.
void do_ObjectSetListRef(runtime8zLink* inLink)
{
    Target target = ReadTarget(inLink);
    int32_t kind = 0;
    int32_t reference = 0;
    if (target.fNext + 1 <= inLink->fParameterCount) {
        kind = GetLongParam(inLink, target.fNext);
        reference = GetLongParam(inLink, target.fNext + 1);
    } else {
        reference = GetLongParam(inLink, target.fNext);
    }
    if (kind < 0 || kind > 2)
        return;
    ForEach(target, [&](VFormObject_runtime& o) {
        // List box columns: the choice list goes to the first matching
        // column, the required list to every one.
        if (auto* grid = dynamic_cast<VFormListBox*>(&o)) {
            if (kind == 0)
                grid->SetChoiceListRef(reference, target.fRef.Get());
            else if (kind == 1)
                grid->SetRequiredListRef(reference, target.fRef.Get());
            else
                grid->SetExcludedListRef(reference, target.fRef.Get());
            return;
        }
        if (auto* tree = dynamic_cast<VFormObject_Tree*>(&o); tree != nullptr && kind == 0) {
            tree->SetChoiceListRef(reference);
            return;
        }
        saisieatt* attributes = AttributesOf(o, true);
        if (attributes == nullptr)
            return;
        VTree* list = nullptr;
        if (reference != 0) {
            list = VTree::GetVTree(reference, o.GetDatabase());
            if (list == nullptr)
                list = VTree::GetVTree(reference, nullptr);
        }
        AttachList(o, *attributes, kind, -1, list);
    });
}

// Object get list ref(target {; kind}): 0 without a list.
void do_ObjectGetListRef(runtime8zLink* inLink)
{
    Target target = ReadTarget(inLink);
    int32_t kind = 0;
    (void)GetLongOptParam(inLink, target.fNext, kind);
    VFormObject_runtime* object = First(target);
    if (auto* grid = dynamic_cast<VFormListBox*>(object)) {
        returnLong(inLink, grid->GetListRef(kind, target.fRef.Get()));
        return;
    }
    if (auto* tree = dynamic_cast<VFormObject_Tree*>(object); tree != nullptr && kind == 0) {
        returnLong(inLink, tree->GetChoiceListRef());
        return;
    }
    saisieatt* attributes = object != nullptr ? AttributesOf(*object, false) : nullptr;
    const ListSlot slot = attributes != nullptr ? ListSlotOf(*attributes, kind) : ListSlot{};
    returnLong(inLink, slot.fList != nullptr && *slot.fList != nullptr ? (*slot.fList)->GetTreeRef() : 0);
}

}   // namespace

void InstallFormObjectCommands()
{
    static const VCommandHandlerEntry kHandlers[] = {
        {kCmd_RedrawObject, &do_Redraw},
        {kCmd_EnableButton, &do_EnableButton},
        {kCmd_DisableButton, &do_DisableButton},
        {kCmd_ButtonText, &do_ButtonText},
        {kCmd_SetEntryFilter, &do_SetEntryFilter},
        {kCmd_SetDisplayFormat, &do_SetDisplayFormat},
        {kCmd_ObjectSetListName, &do_ObjectSetListName},
        {kCmd_SetObjectEnterable, &do_SetEnterable},
        {kCmd_GetObjectFormat, &do_GetObjFormat},
        {kCmd_SetObjectVisible, &do_SetVisible},
        {kCmd_GetObjectRectangle, &do_GetObjRect},
        {kCmd_SetObjectRectangle, &do_SetObjRect},
        {kCmd_GetEnterable, &do_GetEnterable},
        {kCmd_GetButtonText, &do_GetButtonText},
        {kCmd_ObjectGetListName, &do_ObjectGetListName},
        {kCmd_GetFilter, &do_GetFilter},
        {kCmd_GetVisible, &do_GetVisible},
        {kCmd_IsEnable, &do_IsEnable},
        {kCmd_SetEnabled, &do_SetEnabled},
        {kCmd_ObjectSetResize, &do_ObjectSetResize},
        {kCmd_ObjectGetResize, &do_ObjectGetResize},
        {kCmd_ObjectSetShortCut, &do_ObjectSetShortCut},
        {kCmd_ObjectGetShortCut, &do_ObjectGetShortCut},
        {kCmd_ObjectSetMinimumValue, &do_ObjectSetMinimumValue},
        {kCmd_ObjectGetMinimumValue, &do_ObjectGetMinimumValue},
        {kCmd_ObjectSetMaximumValue, &do_ObjectSetMaximumValue},
        {kCmd_ObjectGetMaximumValue, &do_ObjectGetMaximumValue},
        {kCmd_ObjectSetCoordinates, &do_ObjectSetCoordinates},
        {kCmd_ObjectSetAction, &do_ObjectSetAction},
        {kCmd_ObjectGetAction, &do_ObjectGetAction},
        {kCmd_ObjectSetBorderStyle, &do_ObjectSetBorderStyle},
        {kCmd_ObjectGetBorderStyle, &do_ObjectGetBorderStyle},
        {kCmd_ObjectSetListRef, &do_ObjectSetListRef},
        {kCmd_ObjectGetListRef, &do_ObjectGetListRef},
        {kCmd_ObjectGetRotation, &do_ObjectGetRotation},
        {kCmd_ObjectSetRotation, &do_ObjectSetRotation},
        {kCmd_ObjectSetPlaceHolder, &do_ObjectSetPlaceHolder},
        {kCmd_ObjectGetPlaceHolder, &do_ObjectGetPlaceHolder},
        {kCmd_ObjectGetType, &do_ObjectGetType},
        {kCmd_SetCornerRadius, &do_SetCornerRadius},
        {kCmd_GetCornerRadius, &do_GetCornerRadius},
        {kCmd_ObjectGetActionEx, &do_ObjectGetActionEx},
    };
    AddCommandHandlers(kHandlers);
}
