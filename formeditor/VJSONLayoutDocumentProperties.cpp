// The form itself in the property list of a form document: which form-level
// properties apply in the form's state, their values, their changes with
// undo and redo, and the size the form takes.
#include <algorithm>
#include <cstdlib>

#include "database/V8ZDatabase.h"
#include "formeditor/VFormEditorMgr_JSON.h"
#include "formeditor/detail/VJSONLayoutCommand.h"
#include "formeditor/VJSONLayoutDocument.h"
#include "formeditor/VJSONLayoutPageList.h"
#include "formeditor/VJSONUndo.h"
#include "formeditor/VJsonLayoutObject.h"
#include "formeditor/detail/VLayoutDocumentProps.h"
#include "platform/gui/XMacEvent.h"

namespace ovak {

namespace {

using Prop = ::LayoutObject::ObjectProperty;

// Event n is property 355 + n, so this range holds the flags 0 to 60. The event code subtracts
// this base to get from a property to its flag.
constexpr Prop kFormFirstEvent = 355;
constexpr Prop kFormLastEvent = 415;
constexpr Prop kFormName = 100;
constexpr Prop kFormSizing = 150;

bool FormPropIsEvent(Prop inID) { return inID >= kFormFirstEvent && inID <= kFormLastEvent; }

// Events of records: a project form has no records of its own.
bool FormPropIsRecordEvent(int inCode)
{
    // These are flag numbers and not property IDs: 5 stands for property 360.
    static const int kCodes[] = {5, 6, 7, 8, 23, 25, 26, 40};
    return std::find(std::begin(kCodes), std::end(kCodes), inCode) != std::end(kCodes);
}

// The destinations for which the marker properties apply. SetProperty also uses this to tell when
// a form stops being a list.
bool FormPropIsListDestination(short inDestination)
{
    return inDestination == 0 || inDestination == 2 || inDestination == 4;
}

// The slot of a property that is one key, or null.
VJSONLayoutProp* FormPropSlot(VLayoutDocumentProps& ioProps, Prop inID)
{
    // The result points into the form's own properties, so writing through it changes the form.
    // The name, the sizing choice, the events and the markers have no single slot and give null;
    // callers deal with them before or treat null as not handled.
    switch (inID) {
        case 101:
            return &ioProps.fWindowTitle;
        case 105:
            return &ioProps.fMethod;
        case 106:
            return &ioProps.fDestination;
        case 108:
            return &ioProps.fMenuBar;
        case 110:
            return &ioProps.fInheritedFormTable;
        case 111:
            return &ioProps.fInheritedForm;
        case 114:
            return &ioProps.fPageFormat;
        case 115:
            return &ioProps.fShared;
        case 151:
            return &ioProps.fWidth;
        case 152:
            return &ioProps.fHeight;
        case 153:
            return &ioProps.fRightMargin;
        case 154:
            return &ioProps.fBottomMargin;
        case 155:
            return &ioProps.fWindowSizingX;
        case 156:
            return &ioProps.fWindowSizingY;
        case 157:
            return &ioProps.fWindowMinWidth;
        case 158:
            return &ioProps.fWindowMaxWidth;
        case 159:
            return &ioProps.fWindowMinHeight;
        case 160:
            return &ioProps.fWindowMaxHeight;
        case 168:
            return &ioProps.fMemorizeGeometry;
        default:
            return nullptr;
    }
}

// The marker properties: body, headers, footer and breaks.
bool FormPropIsMarker(Prop inID) { return inID >= 60 && inID <= 83; }

// Lines of a header or break marker value: a number is one line.
int FormPropMarkerCount(const VJSONValue& inValue)
{
    // An array counts its elements, so an empty one gives 0, while a plain number or an absent
    // value gives 1.
    if (const VJSONArray* lines = inValue.GetArray())
        return int(lines->GetCount());
    return 1;
}

}   // namespace

// Returns 1 when the property can be edited now, -1 when the form's present state rules it out,
// and 0 when it does not apply to this form. SetProperty turns away only 0, so a caller that must
// respect -1 has to test for it.
int VJSONLayoutDocument::CanHandleProperty(::LayoutObject::ObjectProperty inID) const
{
    const VLayoutDocumentProps& props = *fProps;
    const short destination = props.Get_Destination();
    const bool list = FormPropIsListDestination(destination);
    if (FormPropIsEvent(inID)) {
        if (!IsTableForm() && FormPropIsRecordEvent(inID - kFormFirstEvent))
            return 0;
        return 1;
    }
    switch (inID) {
        case 60:
        case 61:
        case 72:
        case 73:
            return list ? 1 : -1;
        case 84:
        case 100:
            return 1;
        case 102:
        case 103:
        case 104:
        case 107:
        case 112:
        case 113:
            return 0;
        case 115:
            return IsTableForm() ? -1 : 1;
        case 151:
        case 152: {
            if (inID == 152 && (destination == 2 || destination == 4))
                return -1;
            // A form sized by an anchor object takes its size from that object, which leaves no
            // fixed width or height to edit.
            if (!props.Get_FormSizeAnchor().IsEmpty())
                return -1;
            const VJSONLayoutProp& slot = inID == 151 ? props.fWidth : props.fHeight;
            // Width and height open up once they hold a value, which choosing the fixed size in
            // the sizing property gives them.
            return slot.IsDefault() ? -1 : 1;
        }
        case 153:
            return props.fHeight.IsDefault() ? 1 : -1;
        case 154:
            if (destination == 2 || destination == 4)
                return -1;
            return props.fWidth.IsDefault() ? 1 : -1;
        case 157:
        case 158:
            // Minimum and maximum matter only on an axis where the window may be resized, so each
            // pair follows the sizing mode of its own axis.
            return props.Get_WindowSizingX() == VLayoutDocumentProps::e_variable ? 1 : -1;
        case 159:
        case 160:
            return props.Get_WindowSizingY() == VLayoutDocumentProps::e_variable ? 1 : -1;
        default:
            break;
    }
    if (inID >= 161 && inID <= 167)
        return 0;
    // Further header and break markers: the next one may be added.
    if ((inID >= 62 && inID <= 71) || (inID >= 74 && inID <= 83)) {
        const bool header = inID <= 71;
        const int k = header ? inID - 61 : inID - 73;
        // With two header lines, 62 (k = 1) and 63 (k = 2) are open, the latter being the line to
        // add, and 64 (k = 3) gives -1. This keeps the lines without gaps.
        const int count = FormPropMarkerCount(header ? props.fMarkerHeader.Get() : props.fMarkerBreak.Get());
        return list && k <= count ? 1 : -1;
    }
    return 1;
}

// The cases are tried from the special to the general: events, name, sizing, markers and page
// format, then the properties with one slot. An ID none of them knows leaves the command with a
// null value.
void VJSONLayoutDocument::GetProperty(::LayoutObject::ObjectProperty inID, VJSONLayoutCommand* ioCommand) const
{
    if (ioCommand == nullptr)
        return;
    if (GetFormEventFlags(inID, ioCommand))
        return;
    VLayoutDocumentProps& props = *fProps;
    if (inID == kFormName) {
        ioCommand->SetString(GetName(), false);
        return;
    }
    if (inID == kFormSizing) {
        if (props.Get_FormSizeAnchor().IsEmpty()) {
            // The sizing value has two types: the anchor's name as a string, or a number, 1 for a
            // size that follows the objects and 2 for a fixed one. A width or a height alone is
            // enough for 2.
            ioCommand->SetLong(props.fWidth.IsDefault() && props.fHeight.IsDefault() ? 1 : 2, false);
            // The margins count as well, because resetting this property clears them along with
            // the size.
            ioCommand->SetDefault(props.fWidth.IsDefault() && props.fHeight.IsDefault() &&
                                  props.fRightMargin.IsDefault() && props.fBottomMargin.IsDefault());
        } else {
            ioCommand->SetString(props.Get_FormSizeAnchor(), false);
            ioCommand->SetDefault(false);
        }
        return;
    }
    if (FormPropIsMarker(inID)) {
        const VFormMarkers& markers = props.fMarkers;
        if (inID == 60 || inID == 72) {
            ioCommand->SetValue(inID == 60 ? static_cast<const VJSONLayoutProp&>(props.fMarkerBody)
                                           : static_cast<const VJSONLayoutProp&>(props.fMarkerFooter));
            return;
        }
        const bool header = inID <= 71;
        // The first line of each kind has index 0: 61 is header 0 and 64 is header 3, 73 is break
        // 0. The lines come from fMarkers, which holds them one by one, whereas a slot holds all
        // the headers or all the breaks.
        const int line = header ? inID - 61 : inID - 73;
        const int count = header ? markers.GetHeaderCount() : markers.GetBreakCount();
        if (line < count)
            ioCommand->SetLong(header ? markers.GetHeader(line) : markers.GetBreak(line), false);
        else
            ioCommand->SetNull(false);
        // A line past the end is null and counts as default, so the free row for the next marker
        // does not look like a changed value.
        ioCommand->SetDefault(line >= count ||
                              (header ? props.fMarkerHeader.IsDefault() : props.fMarkerBreak.IsDefault()));
        return;
    }
    // The page format has a slot, but only whether it is default is reported; its value is not
    // handed to the command.
    if (inID == 114) {
        ioCommand->SetNull(false);
        ioCommand->SetDefault(props.fPageFormat.IsDefault());
        return;
    }
    if (const VJSONLayoutProp* slot = FormPropSlot(props, inID)) {
        ioCommand->SetValue(*slot);
        if (inID == 105 && !props.Get_Method().IsEmpty()) {
            VLayoutMethodInfo info;
            const int kind = GetObjectMethodInfo(&info, nullptr);
            // A method that is named but whose file is missing keeps its value and is marked with
            // an error, so the reference remains visible.
            if ((kind == 1 || kind == 2) && (info.fBits & VLayoutMethodInfo::kFileExists) == 0)
                ioCommand->SetError(1);
        }
        return;
    }
    ioCommand->SetNull(false);
}

// Returns false for anything that is not an event, which is how GetProperty knows to go on with
// its other cases.
bool VJSONLayoutDocument::GetFormEventFlags(::LayoutObject::ObjectProperty inID, VJSONLayoutCommand* ioCommand) const
{
    if (!FormPropIsEvent(inID) || ioCommand == nullptr)
        return false;
    const int flag = inID - kFormFirstEvent;
    ioCommand->SetBool(fProps->fEvents.TestFlag(flag), false);
    ioCommand->SetDefault(fProps->fEvents.IsDefaultFlag(flag));
    return true;
}

bool VJSONLayoutDocument::SetFormEventFlags(::LayoutObject::ObjectProperty inID, VJSONLayoutCommand* ioCommand,
                                            bool& outRefreshList)
{
    if (!FormPropIsEvent(inID) || ioCommand == nullptr)
        return false;
    VLayoutDocumentProps& props = *fProps;
    // Only the value 1 switches an event on; every other value clears it.
    const bool on = ioCommand->GetLong() == 1;
    auto apply = [&](int inFlag) {
        if (on)
            props.fEvents.SetFlag(props.GetAccessor(), inFlag);
        else
            props.fEvents.ClearFlag(props.GetAccessor(), inFlag);
    };
    // With the Command key down the change goes to all events at once. Those that
    // CanHandleProperty refuses, such as record events in a project form, keep their state, and
    // the list is refreshed because other rows have changed too.
    if (XMacEvent::IsCurrentCommandKeyDown()) {
        for (int flag = 0; flag <= kFormLastEvent - kFormFirstEvent; ++flag)
            if (CanHandleProperty(kFormFirstEvent + flag) == 1)
                apply(flag);
        outRefreshList = true;
    } else {
        apply(inID - kFormFirstEvent);
        // Only this row's command is at hand to update, which is enough when a single flag has
        // changed.
        ioCommand->SetDefault(props.fEvents.IsDefaultFlag(inID - kFormFirstEvent));
    }
    fDirty = true;
    return true;
}

// The two output flags are only ever raised here, so the caller has to initialise them. Apart from
// marker changes, no undo record is made in this method; BuildUndoSetProp builds those for the
// other form properties.
bool VJSONLayoutDocument::SetProperty(::LayoutObject::ObjectProperty inID, VJSONLayoutCommand* ioCommand,
                                      bool& outRefreshList, bool& outRedraw)
{
    if (ioCommand == nullptr || CanHandleProperty(inID) == 0)
        return false;
    if (FormPropIsEvent(inID))
        return SetFormEventFlags(inID, ioCommand, outRefreshList);
    VLayoutDocumentProps& props = *fProps;
    VJSONFormPropsAccessor& accessor = props.GetAccessor();
    if (inID == kFormName) {
        const VString* name = ioCommand->GetJSONValue().GetStringPtr();
        // Raised before the outcome is known: a refused name also has to be replaced in the list
        // by the one the form keeps.
        outRefreshList = true;
        if (name != nullptr && SetName(*name)) {
            fDirty = true;
            return true;
        }
        // Refused: the command shows the name the form keeps, and the
        // editor beeps.
        ioCommand->SetString(GetName(), false);
        if (fQuestions != nullptr)
            fQuestions->RefusedChange();
        return false;
    }
    if (inID == kFormSizing) {
        const VJSONValue& choice = ioCommand->GetJSONValue();
        const VString* anchor = choice.GetStringPtr();
        // The number 2 fixes the size, a non-empty string names the anchor object, and anything
        // else returns to a size that follows the objects.
        if (choice.IsNumber() && ioCommand->GetLong() == 2) {
            // The size the form takes now becomes its fixed size, margins
            // included.
            props.fFormSizeAnchor.Default(accessor);
            (void)MakeLimits();
            // Objects reaching 400 by 300 with margins of 20 and 10 give a fixed size of 420 by
            // 310. MakeLimits has to run before this, as fFormWidth and fFormHeight are its
            // results.
            props.fWidth.Set(int32_t(fFormWidth), accessor, nullptr);
            props.fHeight.Set(int32_t(fFormHeight), accessor, nullptr);
            props.fRightMargin.Default(accessor);
            props.fBottomMargin.Default(accessor);
        } else if (anchor != nullptr && !anchor->IsEmpty()) {
            // The margins stay as they are in this case, since MakeLimits adds them to the
            // anchor's edges. Width and height are cleared so that they do not remain as a second
            // source of the size.
            props.fFormSizeAnchor.Set(*anchor, accessor, nullptr);
            props.fWidth.Default(accessor);
            props.fHeight.Default(accessor);
        } else {
            props.fFormSizeAnchor.Default(accessor);
            props.fWidth.Default(accessor);
            props.fHeight.Default(accessor);
        }
        ioCommand->SetDefault(false);
        TouchGeometryStamp();
        (void)MakeLimits();
        outRefreshList = true;
        outRedraw = true;
        fDirty = true;
        return true;
    }
    if (FormPropIsMarker(inID)) {
        // Both flags go up before the call, so the row is shown afresh even when the marker change
        // is refused.
        outRefreshList = true;
        outRedraw = true;
        return SetMarkersProps(ioCommand, inID, true);
    }
    VJSONLayoutProp* slot = FormPropSlot(props, inID);
    if (slot == nullptr)
        return false;
    // Read before the slot is written, because afterwards the old destination is gone and a change
    // from list to detail form could not be recognised.
    const short before = props.Get_Destination();
    slot->Set(*ioCommand, accessor);
    switch (inID) {
        case 106:
            // A form that was a list loses its markers when it becomes a
            // detail form.
            if (FormPropIsListDestination(before) && !FormPropIsListDestination(props.Get_Destination()))
                for (VJSONLayoutProp* marker : std::initializer_list<VJSONLayoutProp*>{
                         &props.fMarkerBody, &props.fMarkerFooter, &props.fMarkerBreak, &props.fMarkerHeader})
                    marker->Default(accessor);
            // fDestination is a copy of the property, and each path that changes the property,
            // including reset and undo, has to bring it up to date.
            fDestination = props.Get_Destination();
            outRefreshList = true;
            break;
        case 110:
        case 111:
            // Another inherited form: loaded again when next needed.
            TouchGeometryStamp();
            fBaseForm.reset();
            outRefreshList = true;
            outRedraw = true;
            break;
        case 151:
        case 152:
        case 153:
        case 154:
            // These four feed the computed form size, so it is worked out again at once; the
            // window limits further down do not enter into it.
            TouchGeometryStamp();
            (void)MakeLimits();
            break;
        case 155:
        case 156:
            TouchGeometryStamp();
            // The sizing modes decide whether the minimum and maximum rows can be edited, so those
            // rows have to be asked again.
            outRefreshList = true;
            break;
        case 157:
        case 158:
        case 159:
        case 160:
        case 168:
            TouchGeometryStamp();
            break;
        case 114:
            fPrintSettingsStale = true;
            break;
        default:
            break;
    }
    fDirty = true;
    return true;
}

// Returns false, with nothing changed, for properties without a slot, such as the name and the
// markers. The caller is expected to have opened the undo step beforehand, since none is started
// here.
bool VJSONLayoutDocument::ResetProperty(::LayoutObject::ObjectProperty inID)
{
    VLayoutDocumentProps& props = *fProps;
    VJSONFormPropsAccessor& accessor = props.GetAccessor();
    if (FormPropIsEvent(inID)) {
        props.fEvents.ResetFlag(accessor, inID - kFormFirstEvent);
    } else if (inID == kFormSizing) {
        // All five inputs of the size go back together. The form then takes the extent of its
        // objects, or 640 by 480 when it has none.
        for (VJSONLayoutProp* slot : std::initializer_list<VJSONLayoutProp*>{
                 &props.fFormSizeAnchor, &props.fWidth, &props.fHeight, &props.fRightMargin, &props.fBottomMargin})
            slot->Default(accessor);
        TouchGeometryStamp();
        (void)MakeLimits();
    } else {
        VJSONLayoutProp* slot = FormPropSlot(props, inID);
        if (slot == nullptr)
            return false;
        if (inID == 105) {
            // The standard method file goes with the reference, its text
            // kept in the open undo step.
            VLayoutMethodInfo info;
            // Only kind 1 with an existing file leads to a deletion; for another kind of method
            // the reference alone is cleared.
            if (GetObjectMethodInfo(&info, nullptr) == 1 && (info.fBits & VLayoutMethodInfo::kFileExists) != 0) {
                // The record takes the text before the file is deleted. If the record is refused
                // the file stays on disk, although the reference is still cleared below.
                auto file = std::make_unique<VJSONUndo_File>(this, info.fText);
                if (!file->IsRefused()) {
                    // The record passes to the undo step here, so the local pointer has to let go
                    // of it.
                    AddUndoCommand(file.release());
                    // A failed deletion is reported but does not stop the reset.
                    if (const VError error = DeleteFormMethodFile(); error != VE_OK)
                        (void)vThrowError(error);
                }
            }
        }
        // Comes after the lookup of the method file, which has to happen while the reference is
        // still in place.
        slot->Default(accessor);
        switch (inID) {
            case 110:
            case 111:
                // Drawn again from the form that remains inherited, if any.
                fBaseForm.reset();
                // This method has no redraw flag to give back to its caller, so the request for
                // drawing is made through the counter.
                ++fRedrawCount;
                TouchGeometryStamp();
                break;
            case 106:
                fDestination = props.Get_Destination();
                break;
            case 114:
                fPrintSettingsStale = true;
                break;
            case 151:
            case 152:
            case 153:
            case 154:
                TouchGeometryStamp();
                (void)MakeLimits();
                break;
            case 155:
            case 156:
            case 157:
            case 158:
            case 159:
            case 160:
            case 168:
                TouchGeometryStamp();
                break;
            default:
                break;
        }
    }
    fDirty = true;
    return true;
}

// Records every slot that a change of this property can touch, not just its own: a new destination
// may clear the markers, and a sizing choice may rewrite anchor, size and margins. The caller owns
// the record returned.
VJSONUndo_JSONProp* VJSONLayoutDocument::CreateUndoCommand(::LayoutObject::ObjectProperty inID)
{
    VLayoutDocumentProps& props = *fProps;
    std::vector<const VJSONLayoutProp*> slots;
    if (FormPropIsEvent(inID))
        slots = {&props.fEvents};
    else if (FormPropIsMarker(inID) || inID == 84)
        slots = {&props.fMarkerHeader, &props.fMarkerBody, &props.fMarkerBreak, &props.fMarkerFooter};
    else if (inID == kFormSizing)
        slots = {&props.fFormSizeAnchor, &props.fWidth, &props.fHeight, &props.fRightMargin, &props.fBottomMargin};
    else if (inID == 106)
        slots = {&props.fDestination, &props.fMarkerBody, &props.fMarkerFooter, &props.fMarkerBreak,
                 &props.fMarkerHeader};
    else if (const VJSONLayoutProp* slot = FormPropSlot(props, inID))
        slots = {slot};
    // Null means that no slot belongs to the property. The form's name is such a case and has its
    // own kind of record in BuildUndoSetProp.
    if (slots.empty())
        return nullptr;
    auto* record = new VJSONUndo_JSONProp(this, inID, true);
    for (const VJSONLayoutProp* slot : slots)
        record->AddProperty(*slot);
    return record;
}

// Brings the form's working state into line after an undo or redo: slots first, then what is
// derived from them. Returns false for events and true for all other properties.
bool VJSONLayoutDocument::ApplyUndoCommand(VJSONUndo_JSONProp& ioRecord)
{
    VLayoutDocumentProps& props = *fProps;
    // Slots are found by key, and a key that matches none is passed over. No value is handed to
    // Reload; each slot reads its own again through the accessor.
    for (size_t i = 0; i < ioRecord.CountProperties(); ++i)
        if (VJSONLayoutProp* slot = props.FindSlot(ioRecord.GetNthKey(i)))
            slot->Reload(props.GetAccessor());
    const Prop id = ioRecord.GetID();
    // fMarkers keeps the lines apart from the slots, so it has to be checked against the reloaded
    // values. The destination is included because its record carries the marker slots.
    if (FormPropIsMarker(id) || id == 84 || id == 106)
        props.fMarkers._CheckValues(props.GetAccessor());
    fDestination = props.Get_Destination();
    fDirty = true;
    if (FormPropIsEvent(id))
        return false;
    if (id == kFormSizing || (id >= 151 && id <= 160) || id == 168 || id == 110 || id == 111)
        TouchGeometryStamp();
    // The loaded document may belong to the reference that has just been undone, so it is dropped
    // and loaded again on demand.
    if (id == 110 || id == 111)
        fBaseForm.reset();
    if (id == 114)
        fPrintSettingsStale = true;
    // fFormWidth and fFormHeight are computed and not recorded, so they are derived again from the
    // restored slots.
    if (id == kFormSizing || (id >= 151 && id <= 154)) {
        (void)MakeLimits();
        return true;
    }
    return true;
}

// Selected objects take precedence over the form. The last argument to AddObjectUndo is true until
// one of them has been recorded, so that a change to several objects shares one undo step.
void VJSONLayoutDocument::BuildUndoSetProp(::LayoutObject::ObjectProperty inID)
{
    if (inID == 280 || inID == 630 || inID == 631)
        return;
    bool opened = false;
    VJsonLayoutObjectIterator it(GetFirstObject(), true, true, true);
    for (::LayoutObject* object = it.GetCurrent(); object != nullptr; object = it.Advance())
        if (AddObjectUndo(*static_cast<VJsonLayoutObject*>(object), inID, !opened))
            opened = true;
    if (opened || it.GetCurrent() != nullptr)
        return;
    // Nothing selected: the form's own record.
    if (inID == kFormName) {
        // The name is not kept in a property slot, so its undo needs a record of its own.
        StartUndoCommand(inID);
        AddUndoCommand(new VJSONUndo_RenameForm(this));
        return;
    }
    // The step is started only once a record exists; a property without slots therefore leaves no
    // empty step behind.
    if (VJSONUndo_JSONProp* record = CreateUndoCommand(inID)) {
        StartUndoCommand(inID);
        AddUndoCommand(record);
    }
}

// Measures from the origin to the furthest edges, not the extent of the objects alone: one object
// from 50 to 200 gives a width of 200. Without objects or an inherited form both results are 0.
void VJSONLayoutDocument::GetPageDimensions(short& outWidth, short& outHeight, ::LayoutObject* inFirst) const
{
    outWidth = 0;
    outHeight = 0;
    for (::LayoutObject* object = inFirst; object != nullptr; object = object->GetNextObject()) {
        const Rect& r = object->GetBounds();
        // Both edges are compared, so a rectangle whose left lies beyond its right still counts in
        // full. Starting from 0 means that negative coordinates add nothing.
        outWidth = std::max({outWidth, r.left, r.right});
        outHeight = std::max({outHeight, r.top, r.bottom});
    }
    // The inherited form shows beneath: the page is at least as large. Its
    // document is a cache, loaded when first measured.
    Rect base{0, 0, 0, 0};
    if (!fProps->fInheritedForm.Get().IsEmpty() && const_cast<VJSONLayoutDocument*>(this)->GetBaseFormSize(&base)) {
        outWidth = std::max(outWidth, base.right);
        outHeight = std::max(outHeight, base.bottom);
    }
}

// Fills the lists that depend on the form or its database. The lists live in the manager's
// globals, so each is brought up to date before it is handed to the command; other properties
// leave the command untouched.
void VJSONLayoutDocument::UpdateChoiceList(::LayoutObject::ObjectProperty inID, VJSONLayoutCommand* ioCommand)
{
    VFormEditorMgr_JSON* manager = VFormEditorMgr_JSON::Get();
    if (manager == nullptr || ioCommand == nullptr)
        return;
    LayoutEditor_Globals_JSONForm& globals = manager->GetGlobals();
    VString listName;
    if (inID == kFormSizing) {
        // The objects of every page, into groups, not containers, may
        // anchor the form's size.
        std::vector<VString> names;
        // Page 0 is included, so an object shared by all pages can serve as anchor too. MakeLimits
        // searches the same pages with the same iterator settings.
        for (int page = 0; page <= GetPageCount(); ++page) {
            VJsonLayoutObjectIterator it(GetFirstOfPage(page), false, true, false);
            for (::LayoutObject* object = it.GetCurrent(); object != nullptr; object = it.Advance())
                if (!object->GetName().IsEmpty())
                    names.push_back(object->GetName());
        }
        globals.Synchronize_SizingNames(names);
        listName = VString("OP_FormSizing");
    } else if (inID == 106) {
        listName = VString(IsTableForm() ? "tableform::destination" : "projectform::destination");
    } else if (inID == 108) {
        (void)globals.Synchronize_MenuBars(fDatabase);
        listName = VString(LayoutEditor_Globals_JSONForm::kMenuBars);
    } else if (inID == 110) {
        (void)globals.Synchronize_TablesAndSubforms(fDatabase);
        listName = VString(LayoutEditor_Globals_JSONForm::kBaseFormTables);
    } else if (inID == 111) {
        // The forms of the inherited form's table (a name or a number; none:
        // the project forms).
        const VJSONValue& tableValue = fProps->fInheritedFormTable.Get();
        // 0 stands for the project forms and -1 for no forms at all. A table name that is not
        // found, or that cannot be looked up without a database, ends as -1; a number is taken as
        // it is.
        short table = 0;
        if (const VString* name = tableValue.GetStringPtr()) {
            table = name->IsEmpty() || fDatabase == nullptr ? 0 : fDatabase->FindTableNoByName(*name);
            if (!name->IsEmpty() && table <= 0)
                table = -1;   // a table that is not there: no form
        } else if (tableValue.IsNumber())
            table = short(tableValue.GetNumber());
        (void)globals.SetBaseFormTable(table, *this);
        listName = VString(LayoutEditor_Globals_JSONForm::kBaseForms);
    } else {
        return;
    }
    ioCommand->SetChoiceListEx(globals.GetChoiceListEx(listName), VJSONLayoutCommand::eChoiceList_Values, true, false);
}

// Derives fFormWidth and fFormHeight and returns whether either changed. The sources in order of
// precedence are the anchor object, the fixed size, a standard size for a form without objects,
// and the extent of all pages.
bool VJSONLayoutDocument::MakeLimits()
{
    const VLayoutDocumentProps& props = *fProps;
    const short oldWidth = fFormWidth, oldHeight = fFormHeight;
    const int pages = GetPageCount();
    int width = 0, height = 0;
    bool addMargins = true;
    const VString& anchor = props.Get_FormSizeAnchor();
    if (anchor.IsEmpty()) {
        bool any = false;
        for (int page = 0; page <= pages && !any; ++page)
            any = GetFirstOfPage(page) != nullptr;
        // One of the two is enough to make the size fixed; the other then contributes its default
        // value.
        if (!props.fWidth.IsDefault() || !props.fHeight.IsDefault()) {
            width = std::abs(props.fWidth.Get());
            height = std::abs(props.fHeight.Get());
            // A fixed size already includes the margins, so adding them would count them twice.
            addMargins = false;
        } else if (!any) {
            width = 640;
            height = 480;
            addMargins = false;
        } else {
            // Each axis takes its own maximum: pages of 400 by 300 and 350 by 500 give 400 by 500.
            // GetPageDimensions has already allowed for the inherited form.
            for (int page = 0; page <= pages; ++page) {
                short w = 0, h = 0;
                GetPageDimensions(w, h, GetFirstOfPage(page));
                width = std::max<int>(width, w);
                height = std::max<int>(height, h);
            }
        }
    } else {
        // The break below leaves only the inner loop; the test for a size still at 0 is what ends
        // the search through the pages. If no object bears the anchor's name, only the margins
        // remain.
        for (int page = 0; page <= pages && width == 0 && height == 0; ++page) {
            VJsonLayoutObjectIterator it(GetFirstOfPage(page), false, true, false);
            for (::LayoutObject* object = it.GetCurrent(); object != nullptr; object = it.Advance())
                if (object->GetName().EqualToString(anchor, false)) {
                    const Rect& r = object->GetBounds();
                    width = std::max(r.left, r.right);
                    height = std::max(r.top, r.bottom);
                    break;
                }
        }
    }
    if (addMargins) {
        width += std::abs(props.fRightMargin.Get());
        height += std::abs(props.fBottomMargin.Get());
    }
    // The sum is kept as int and limited before it is stored in a short: 40000 becomes 32767,
    // where a plain conversion would give a negative size.
    fFormWidth = short(std::clamp(width, 0, 32767));
    fFormHeight = short(std::clamp(height, 0, 32767));
    return fFormWidth != oldWidth || fFormHeight != oldHeight;
}

// Moves, adds or deletes one marker line, depending on the value and on whether the line exists.
// Returns true only when something changed; otherwise the command is left showing the form's
// actual state.
bool VJSONLayoutDocument::SetMarkersProps(VJSONLayoutCommand* ioCommand, ::LayoutObject::ObjectProperty inID,
                                          bool inWithUndo)
{
    if (ioCommand == nullptr || !FormPropIsMarker(inID))
        return false;
    VLayoutDocumentProps& props = *fProps;
    VJSONFormPropsAccessor& accessor = props.GetAccessor();
    VFormMarkers& markers = props.fMarkers;
    // Created before the markers are touched so that it holds their old values. If nothing
    // changes, the pointer simply discards it.
    std::unique_ptr<VJSONUndo_JSONProp> record(inWithUndo ? CreateUndoCommand(inID) : nullptr);
    const bool header = inID >= 61 && inID <= 71;
    const bool breakLine = inID >= 73 && inID <= 83;
    // 64 is header 3 and 75 is break 2. The body and the footer use 0, and with both flags false
    // they never reach the code for numbered lines.
    const int line = header ? inID - 61 : breakLine ? inID - 73 : 0;
    const VJSONValue& value = ioCommand->GetJSONValue();
    const VString* text = value.GetStringPtr();
    // Clearing the field can arrive as undefined, null or an empty string, and each of them asks
    // for the line to be deleted.
    const bool empty = value.IsUndefined() || value.IsNull() || (text != nullptr && text->IsEmpty());
    bool changed = false;
    if (empty) {
        if ((header || breakLine) && line >= 1) {
            changed = header ? markers.DeleteHeader(line, accessor) : markers.DeleteBreak(line, accessor);
        } else {
            // The body, the first header and break and the footer always
            // have a line: the command shows it again.
            GetProperty(inID, ioCommand);
            return false;
        }
    } else {
        const int v = ioCommand->GetLong();
        // A form whose markers were never moved: the others follow.
        const bool fresh = markers.GetBody() == 0 && markers.GetFooter() == 0 && markers.GetBreakCount() == 1 &&
                           markers.GetBreak(0) == 0;
        if (inID == 60) {
            // On a form with unmoved markers this flag lets the others follow the body; later
            // moves pass false.
            changed = markers.SetBody(v, fresh, true, accessor);
        } else if (inID == 72) {
            changed = markers.SetFooter(v, true, accessor);
        } else if (line == 0) {
            // The first header asks for more before the others follow it: it must also be the only
            // header and still at 0. The first break moves alone.
            changed = header
                          ? markers.SetHeader(0, v, fresh && markers.GetHeaderCount() == 1 && markers.GetHeader(0) == 0,
                                              true, accessor)
                          : markers.SetBreak(0, v, false, true, accessor);
        } else {
            const int count = header ? markers.GetHeaderCount() : markers.GetBreakCount();
            if (line < count) {
                changed = header ? markers.SetHeader(line, v, false, true, accessor)
                                 : markers.SetBreak(line, v, false, true, accessor);
            } else if (line == count) {
                changed = header ? markers.InsertHeader(count - 1, v, true, accessor)
                                 : markers.InsertBreak(count - 1, v, true, accessor);
                // A refused addition has no line to show. The null set here also stops the code
                // below from reading the property again.
                if (!changed)
                    ioCommand->SetNull(false);
            }
        }
    }
    if (!changed) {
        // The rejected number is replaced by the marker's present position, or by null if the line
        // does not exist.
        if (!ioCommand->GetJSONValue().IsNull())
            GetProperty(inID, ioCommand);
        return false;
    }
    // The undo step is opened only now that the change has succeeded, and it takes over the record
    // made at the start.
    if (record) {
        constexpr VUndoLayout::UndoSTRID kMarkersUndo = 10;
        StartUndoCommand(kMarkersUndo);
        AddUndoCommand(record.release());
    }
    TouchGeometryStamp();
    fDirty = true;
    return true;
}

}   // namespace ovak
