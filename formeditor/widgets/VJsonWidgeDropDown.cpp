// The drop-down list widget: its own slots (focus, standard action,
// remembered value, display, "saveAs") over the value list's, and its
// drawing.
#include "formeditor/widgets/detail/VJsonWidgeDropDown.h"

#include "formeditor/VJSONLayoutDocument.h"
#include "formeditor/detail/VLayoutDocumentProps.h"
#include "formeditor/widgets/detail/VJsonWidgetDrawing.h"
#include "forms/model/VJSONFormKeys.h"
#include "platform/core/VJSONValidator.h"
#include "platform/graphics/VGraphicContext.h"
#include "formeditor/widgets/detail/VJsonWidgets.h"

namespace ovak {

namespace {
namespace K = VJSONFormKeys;
}   // namespace

// Keeps a drop-down list form object as property slots over the value list base, adding focus,
// action, remembered value, display and "saveAs". Slots are bound in the constructors, filled by
// DoReadFromJson and changed through DoSetProperty, which also updates state outside the slot,
// such as the entry order or the document's geometry stamp. Whether two of the properties apply is
// worked out on each request from the choice list and the document's settings. DrawObject picks
// between the list and a plain frame from the display slot.
VJsonWidgeDropDown::VJsonWidgeDropDown(VJSONLayoutDocument* inDocument, VJSONObject* inJSON)
    : VJsonWidgetValueList(inDocument, inJSON)
{
    _InitProperties();
}

VJsonWidgeDropDown::VJsonWidgeDropDown(VJSONLayoutDocument* inDocument)
    : VJsonWidgetValueList(inDocument, VString("dropdown"))
{
    _InitProperties();
}

VJsonWidgeDropDown::~VJsonWidgeDropDown() = default;

void VJsonWidgeDropDown::_InitProperties()
{
    // Skips the value list's own version, so its shared slots are bound below together with the
    // ones added here.
    VJsonLayoutObject::_InitProperties();
    InitProp(fEvents, VJSONValue(), &K::events, true);
    InitProp(fTypeHint, kArrayText, &K::dataSourceTypeHint, true);
    InitProp(fDataSource, VString(), &K::dataSource, true);
    InitProp(fMethod, VString(), &K::method, true);
    InitProp(fFocusable, false, &K::focusable, true);
    InitProp(fTooltip, VJSONValue(VString()), &K::tooltip, true);
    InitProp(fAction, VString(), &K::action, true);
    fFont._InitProperties(*this);
    InitProp(fMemorizeValue, false, &K::memorizeValue, true);
    InitProp(fTextFormat, VString(), &K::textFormat, true);
    InitProp(fTimeFormat, VString("systemShort"), &K::timeFormat, true);
    InitProp(fDateFormat, VString("systemShort"), &K::dateFormat, true);
    InitProp(fNumberFormat, VString(), &K::numberFormat, true);
    // True by default, so an object whose JSON does not mention the key is drawn as a list and not
    // as a hidden frame.
    InitProp(fDisplay, true, &K::display, true);
    InitProp(fChoiceList, VJSONValue(), &K::choiceList, true);
    InitProp(fSaveAs, VJSONValue(VString("value")), &K::saveAs, true);
    InitProp(fStroke, VString("automatic"), &K::stroke, true);
}

void VJsonWidgeDropDown::DoReadFromJson()
{
    VJsonWidgetValueList::DoReadFromJson();
    VJSONFormPropsAccessor& a = GetAccessor();
    for (VJSONLayoutProp* slot :
         {(VJSONLayoutProp*)&fFocusable, (VJSONLayoutProp*)&fAction, (VJSONLayoutProp*)&fMemorizeValue,
          (VJSONLayoutProp*)&fDisplay, (VJSONLayoutProp*)&fSaveAs})
        slot->Load(a);
}

// Tells a choice list given by reference from any other. The value must be an object whose
// reference property exists and is a string; an object with a number there gives false.
bool VJsonWidgeDropDown::HasReferencedList() const
{
    const VJSONObject* list = fChoiceList.Get().GetObject();
    if (list == nullptr)
        return false;
    VJSONValue reference;
    return list->GetProperty(VJSONPointerResolver::sRefPropertyName, reference) && reference.IsString();
}

// Only narrows the base's answer: anything but 1 is returned untouched, and a 1 may become 0. For
// example, "saveAs" gives 1 while the choice list is a reference and 0 once it is not, with
// nothing stored in between.
int VJsonWidgeDropDown::DoCanHandleProperty(ObjectProperty inID)
{
    const int base = VJsonWidgetValueList::DoCanHandleProperty(inID);
    if (base != 1)
        return base;
    switch (inID) {
        case kProp_SaveAs:
            return HasReferencedList() ? 1 : 0;
        case kProp_MemorizeValue:
            // The conditional covers the whole "and", so an object without a document gives 0 and
            // the settings are not read through a null pointer.
            return GetDocument() != nullptr && GetDocument()->GetProps().Get_MemorizeGeometry() ? 1 : 0;
        default:
            return 1;
    }
}

VJSONLayoutProp* VJsonWidgeDropDown::GetOwnSlot(ObjectProperty inID)
{
    switch (inID) {
        case kProp_Display:
            return &fDisplay;
        case kProp_Focusable:
            return &fFocusable;
        case kProp_SaveAs:
            return &fSaveAs;
        case kProp_MemorizeValue:
            return &fMemorizeValue;
        case kProp_Action:
            return &fAction;
        default:
            return VJsonWidgetValueList::GetOwnSlot(inID);
    }
}

// Covers changes that reach a slot without DoSetProperty, so the entry order follows the focus
// flag there too. The base is called for every ID, focus included.
void VJsonWidgeDropDown::OwnSlotChanged(ObjectProperty inID)
{
    // A reset or an undo of the remembered value reloads its slot only.
    if (inID == kProp_Focusable)
        AddOrRemoveFromEntryOrder();
    VJsonWidgetValueList::OwnSlotChanged(inID);
}

bool VJsonWidgeDropDown::DoSetProperty(ObjectProperty inID, VJSONLayoutCommand* ioCommand, bool& outRefreshList,
                                       bool& outRelayout)
{
    VJSONFormPropsAccessor& a = GetAccessor();
    switch (inID) {
        case kProp_Display:
            fDisplay.Set(*ioCommand, a);
            outRelayout = true;
            return true;
        case kProp_Focusable:
            fFocusable.Set(*ioCommand, a);
            // Must follow the Set: the call takes no argument, so it can only go by the object's
            // current state.
            AddOrRemoveFromEntryOrder();
            outRefreshList = outRelayout = true;
            return true;
        case kProp_SaveAs:
            fSaveAs.Set(ioCommand->GetJSONValue(), a, ioCommand);
            return true;
        case kProp_MemorizeValue:
            // A remembered value changes what the form keeps between uses.
            fMemorizeValue.Set(*ioCommand, a);
            // The stamp belongs to the document, so an object without one just keeps the new
            // value.
            if (GetDocument() != nullptr)
                GetDocument()->TouchGeometryStamp();
            return true;
        case kProp_Action:
            fAction.Set(*ioCommand, a);
            outRefreshList = outRelayout = true;
            return true;
        default:
            return VJsonWidgetValueList::DoSetProperty(inID, ioCommand, outRefreshList, outRelayout);
    }
}

void VJsonWidgeDropDown::DoUpdateChoiceList(ObjectProperty inID, VJSONLayoutCommand* ioCommand)
{
    // Only the action has a list of its own, offered as suggestions; the other lists come from the
    // base.
    if (inID == kProp_Action)
        _UpdateChoiceList(ioCommand, VString("dropdown::action"), VJSONLayoutCommand::eChoiceList_Suggest);
    else
        VJsonWidgetValueList::DoUpdateChoiceList(inID, ioCommand);
}

void VJsonWidgeDropDown::DrawObject(VGraphicContext& ioContext, const ILayoutEditor* inEditor, short inDX, short inDY)
{
    const Rect rect = GetScreenRect(inEditor, inDX, inDY);
    GCSetupDrawing(ioContext);
    if (fDisplay.Get()) {
        DrawList(ioContext, rect);
    } else {
        // DrawHiddenFrame takes a VRect, while DrawList above takes the integer Rect as it is.
        VRect frame;
        MacRectToVRect(rect, frame);
        widgetdrawing::DrawHiddenFrame(ioContext, frame);
    }
    // Both branches end here, so an early return added above would leave the drawing setup in
    // place.
    GCRestoreDrawing(ioContext);
}

void widgetkind_DropDown()
{
    VJsonWidgets::RegisterWidget<VJsonWidgeDropDown>("dropdown", 28, VJsonWidgets::kBestSize, VJsonWidgets::kBestSize);
}

}   // namespace ovak
