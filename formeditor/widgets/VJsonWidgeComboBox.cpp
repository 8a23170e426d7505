// The combo box widget: its own slots (placeholder, automatic insertion,
// entry filter, excluded values) over the value list's, and its drawing.
#include "formeditor/widgets/detail/VJsonWidgeComboBox.h"

#include "forms/model/VJSONFormKeys.h"
#include "formeditor/widgets/detail/VJsonWidgets.h"

namespace ovak {

namespace {
namespace K = VJSONFormKeys;
}   // namespace

// Keeps a combo box form object as a set of property slots on top of the value list base.
// _InitProperties ties each slot to its JSON key and default, DoReadFromJson then fills the slots,
// GetOwnSlot finds one by property ID, and DoSetProperty writes it and reports whether a new
// layout is needed. IDs that the switches do not name fall through to VJsonWidgetValueList.
// Drawing is also left to the base, between a setup and a restore of the graphics state.
VJsonWidgeComboBox::VJsonWidgeComboBox(VJSONLayoutDocument* inDocument, VJSONObject* inJSON)
    : VJsonWidgetValueList(inDocument, inJSON)
{
    // A virtual call made in a constructor stops at this class, so a class derived from it has to
    // bind its extra slots in its own constructor.
    _InitProperties();
}

VJsonWidgeComboBox::VJsonWidgeComboBox(VJSONLayoutDocument* inDocument)
    : VJsonWidgetValueList(inDocument, VString("combo"))
{
    _InitProperties();
}

VJsonWidgeComboBox::~VJsonWidgeComboBox() = default;

void VJsonWidgeComboBox::_InitProperties()
{
    // Goes straight to VJsonLayoutObject instead of the value list, so the slots shared with the
    // value list (font, data source, formats) must be bound here too.
    VJsonLayoutObject::_InitProperties();
    InitProp(fEvents, VJSONValue(), &K::events, true);
    fFont._InitProperties(*this);
    InitProp(fDataSource, VString(), &K::dataSource, true);
    InitProp(fPlaceholder, VString(), &K::placeholder, true);
    InitProp(fMethod, VString(), &K::method, true);
    InitProp(fTypeHint, kArrayText, &K::dataSourceTypeHint, true);
    InitProp(fTooltip, VJSONValue(VString()), &K::tooltip, true);
    InitProp(fTextFormat, VString(), &K::textFormat, true);
    InitProp(fTimeFormat, VString("systemShort"), &K::timeFormat, true);
    InitProp(fDateFormat, VString("systemShort"), &K::dateFormat, true);
    InitProp(fNumberFormat, VString(), &K::numberFormat, true);
    InitProp(fChoiceList, VJSONValue(), &K::choiceList, true);
    InitProp(fAutomaticInsertion, false, &K::automaticInsertion, true);
    InitProp(fEntryFilter, VString(), &K::entryFilter, true);
    InitProp(fExcludedList, VJSONValue(), &K::excludedList, true);
    InitProp(fStroke, VString("automatic"), &K::stroke, true);
}

void VJsonWidgeComboBox::DoReadFromJson()
{
    VJsonWidgetValueList::DoReadFromJson();
    VJSONFormPropsAccessor& a = GetAccessor();
    // The casts give the braced list one element type. A new slot of this class has to join the
    // list to be loaded here.
    for (VJSONLayoutProp* slot : {(VJSONLayoutProp*)&fPlaceholder, (VJSONLayoutProp*)&fAutomaticInsertion,
                                  (VJSONLayoutProp*)&fEntryFilter, (VJSONLayoutProp*)&fExcludedList})
        slot->Load(a);
}

VJSONLayoutProp* VJsonWidgeComboBox::GetOwnSlot(ObjectProperty inID)
{
    switch (inID) {
        case kProp_EntryFilter:
            return &fEntryFilter;
        case kProp_ExcludedList:
            return &fExcludedList;
        case kProp_AutomaticInsertion:
            return &fAutomaticInsertion;
        case kProp_Placeholder:
            return &fPlaceholder;
        default:
            return VJsonWidgetValueList::GetOwnSlot(inID);
    }
}

bool VJsonWidgeComboBox::DoSetProperty(ObjectProperty inID, VJSONLayoutCommand* ioCommand, bool& outRefreshList,
                                       bool& outRelayout)
{
    VJSONFormPropsAccessor& a = GetAccessor();
    switch (inID) {
        case kProp_TextFormat:
            // An empty format is no format: the default applies again.
            if (ioCommand->GetString().IsEmpty())
                fTextFormat.Default(a);
            else
                fTextFormat.Set(*ioCommand, a);
            // Set in both cases, since clearing the format changes the drawn text as much as
            // setting one.
            outRelayout = true;
            return true;
        case kProp_EntryFilter:
            fEntryFilter.Set(*ioCommand, a);
            outRelayout = true;
            return true;
        case kProp_ExcludedList:
            // Takes the command's JSON value rather than the command alone, because the slot holds
            // a whole JSON value.
            fExcludedList.Set(ioCommand->GetJSONValue(), a, ioCommand);
            return true;
        case kProp_AutomaticInsertion:
        // The cast to the common slot type lets one conditional pick between two different slot
        // classes.
        case kProp_Placeholder:
            (inID == kProp_Placeholder ? (VJSONLayoutProp&)fPlaceholder : fAutomaticInsertion).Set(*ioCommand, a);
            return true;
        default:
            return VJsonWidgetValueList::DoSetProperty(inID, ioCommand, outRefreshList, outRelayout);
    }
}

void VJsonWidgeComboBox::DrawObject(VGraphicContext& ioContext, const ILayoutEditor* inEditor, short inDX, short inDY)
{
    GCSetupDrawing(ioContext);
    DrawList(ioContext, GetScreenRect(inEditor, inDX, inDY));
    GCRestoreDrawing(ioContext);
}

void widgetkind_Combo()
{
    // "combo" is also the type that the second constructor gives a new object, so change both
    // together.
    VJsonWidgets::RegisterWidget<VJsonWidgeComboBox>("combo", 27, VJsonWidgets::kBestSize, VJsonWidgets::kBestSize);
}

}   // namespace ovak
