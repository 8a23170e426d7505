// The footer of a list box column: its slots, the properties offered by the
// type of its value, a type change that resets the display formats in one
// undo step, its colour falling back on the list box's, and the calculation
// a kind change may reset.
#include <vector>

#include "formeditor/detail/VJSONLayoutCommand.h"
#include "formeditor/widgets/detail/VJsonGridSubObject.h"
#include "formeditor/widgets/listbox/detail/VJsonWidgetListBox.h"
#include "forms/model/VJSONFormKeys.h"
#include "listbox/VGridView.h"

namespace ovak {

namespace {
namespace KF = VJSONFormKeys;
namespace KFL = VJSONFormKeys::Listbox;
using Footer = VJsonGridSubObjectFooter;
}   // namespace

// Hands the list box's grid to the base, or null when there is no list box, so a footer can be
// built without one. Only the initial values are set here. The list box calls ReadFromJson
// separately, after it has added the footer to its chain.
VJsonGridSubObjectFooter::VJsonGridSubObjectFooter(VJSONLayoutDocument* inDocument, VJSONObject* inJSON,
                                                   VJsonWidgetListBox* inListBox, int inPosition)
    : VJsonGridSubObject(inDocument, inJSON, inListBox, inListBox != nullptr ? inListBox->GetGridView() : nullptr,
                         inPosition)
{
    _InitProperties();
}

// Sets up the base's slots first, then the footer's own. A slot added here also needs an entry in
// DoReadFromJson to be loaded, and a case in GetOwnSlot to be reached by its property.
void VJsonGridSubObjectFooter::_InitProperties()
{
    VJsonGridSubObject::_InitProperties();
    InitProp(fTooltip, VJSONValue(VString()), &KF::tooltip, false);
    InitProp(fFill, VString("automatic"), &KF::fill, false);
    InitProp(fTruncateMode, e_truncate_none, &KFL::truncateMode, false);
    InitProp(fWordWrap, e_lbwrap_none, &KF::wordwrap, false);
    // The word must stay the one HasVariableCalculation compares with, or a footer left alone
    // would report a calculation.
    InitProp(fCalculation, VString("none"), &KFL::variableCalculation, false);
    // With this initial type, DoCanHandleProperty offers the text format and answers -1 for the
    // number, date, time and picture formats.
    InitProp(fTypeHint, (unsigned char)33, &KF::dataSourceTypeHint, false);
    InitProp(fDataSource, VString(), &KF::dataSource, false);
    InitProp(fTextFormat, VString(), &KF::textFormat, false);
    InitProp(fTimeFormat, VString("systemShort"), &KF::timeFormat, false);
    InitProp(fDateFormat, VString("systemShort"), &KF::dateFormat, false);
    InitProp(fPictureFormat, VString("truncatedTopLeft"), &KF::pictureFormat, false);
    InitProp(fNumberFormat, VString(), &KF::numberFormat, false);
}

// Loads the base's values, then the twelve slots that _InitProperties sets up for the footer
// itself.
void VJsonGridSubObjectFooter::DoReadFromJson()
{
    VJsonGridSubObject::DoReadFromJson();
    VJSONFormPropsAccessor& a = GetAccessor();
    // The casts give the braced list one element type. The slots are of different classes, so the
    // loop would not compile without them.
    for (VJSONLayoutProp* slot :
         {(VJSONLayoutProp*)&fTooltip, (VJSONLayoutProp*)&fFill, (VJSONLayoutProp*)&fTruncateMode,
          (VJSONLayoutProp*)&fWordWrap, (VJSONLayoutProp*)&fCalculation, (VJSONLayoutProp*)&fTypeHint,
          (VJSONLayoutProp*)&fDataSource, (VJSONLayoutProp*)&fTextFormat, (VJSONLayoutProp*)&fTimeFormat,
          (VJSONLayoutProp*)&fDateFormat, (VJSONLayoutProp*)&fPictureFormat, (VJSONLayoutProp*)&fNumberFormat})
        slot->Load(a);
}

// An empty word counts as no calculation, just as "none" does. Other words answer true, whether or
// not the editor's choice list knows them.
bool VJsonGridSubObjectFooter::HasVariableCalculation() const
{
    return !fCalculation.Get().IsEmpty() && !fCalculation.Get().EqualToStringRaw(VString("none"));
}

// Lets the base decide first and refines only its answer of 1. The answers are 1 for applicable,
// -1 for a property that another setting would make applicable, and 0 for not applicable. With
// type 4, for example, the date format and property 183 give 1 while the text format gives -1.
int VJsonGridSubObjectFooter::DoCanHandleProperty(ObjectProperty inID)
{
    const int base = VJsonGridSubObject::DoCanHandleProperty(inID);
    if (base != 1)
        return base;
    const int type = fTypeHint.Get();
    const auto yesOrCould = [](bool inCondition) { return inCondition ? 1 : -1; };
    switch (inID) {
        case kProp_TextFormat:
            return yesOrCould(type == 33);
        case kProp_NumberFormat:
            return yesOrCould(type == 1 || type == 9);
        case kProp_DateFormat:
            return yesOrCould(type == 4);
        case kProp_TimeFormat:
            return yesOrCould(type == 11);
        case kProp_PictureFormat:
            return yesOrCould(type == 10);
        // Other types get 0 here, not the -1 that the format properties give.
        case 183:
            return type == 4 || type == 11 ? 1 : 0;
        case 231:
        case 232:
        case 233:
        case 234:
        case 235:
        case kProp_Stroke:
        case kProp_TextAlign:
        case kProp_VerticalAlign:
            // A picture shows no text.
            return type != 10 ? 1 : 0;
        // Over a transparent grid the colour is only a possible property. A footer without a grid
        // keeps it applicable.
        case kProp_Fill:
            return fGridView != nullptr && fGridView->IsTransparentBack() ? -1 : 1;
        // Truncation applies only while text does not wrap, which is why setting the word wrap
        // refreshes the property list in DoSetProperty.
        case kProp_Truncate:
            return yesOrCould(fWordWrap.Get() == e_lbwrap_none);
        default:
            return 1;
    }
}

// Maps a property to the slot that stores it and leaves unknown ones to the base. DoSetProperty
// uses the result for the data source, picture format and word wrap without a null test, so those
// three cases must stay here.
VJSONLayoutProp* VJsonGridSubObjectFooter::GetOwnSlot(ObjectProperty inID)
{
    switch (inID) {
        case kProp_TextFormat:
            return &fTextFormat;
        case kProp_NumberFormat:
            return &fNumberFormat;
        case kProp_DateFormat:
            return &fDateFormat;
        case kProp_TimeFormat:
            return &fTimeFormat;
        case kProp_PictureFormat:
            return &fPictureFormat;
        case kProp_TypeHint:
            return &fTypeHint;
        case kProp_DataSource:
            return &fDataSource;
        case kProp_Tooltip:
            return &fTooltip;
        case kProp_Fill:
            return &fFill;
        case kProp_Calculation:
            return &fCalculation;
        case kProp_WordWrap:
            return &fWordWrap;
        case kProp_Truncate:
            return &fTruncateMode;
        default:
            return VJsonGridSubObject::GetOwnSlot(inID);
    }
}

// The five formats must match those DoSetProperty puts back to default on a type change. One
// missing here would be reset without being named as a companion for the undo step.
void VJsonGridSubObjectFooter::GetUndoCompanions(ObjectProperty inID, std::vector<ObjectProperty>& ioIDs)
{
    // A new type resets the display formats.
    if (inID == kProp_TypeHint)
        ioIDs.insert(ioIDs.end(),
                     {kProp_TextFormat, kProp_TimeFormat, kProp_DateFormat, kProp_NumberFormat, kProp_PictureFormat});
}

// A new data source also concerns the compiler, so the footer is marked before the base does its
// part.
void VJsonGridSubObjectFooter::OwnSlotChanged(ObjectProperty inID)
{
    if (inID == kProp_DataSource)
        SetDirtyForCompiler();
    VJsonGridSubObject::OwnSlotChanged(inID);
}

void VJsonGridSubObjectFooter::DoGetProperty(ObjectProperty inID, VJSONLayoutCommand* ioCommand)
{
    // A footer without its own colour shows the list box's, as the default.
    if (inID == kProp_Fill && fFill.IsDefault() && fListBox != nullptr) {
        fListBox->GetProperty(VJsonWidgetListBox::kProp_Fill, ioCommand);
        // Set after the list box has answered, so this mark replaces whatever default state the
        // list box gave for its own colour.
        ioCommand->SetDefault(true);
        return;
    }
    VJsonGridSubObject::DoGetProperty(inID, ioCommand);
}

// Sets one property and tells the caller whether the property list and the layout need renewing.
// Properties without a case here go to the base.
bool VJsonGridSubObjectFooter::DoSetProperty(ObjectProperty inID, VJSONLayoutCommand* ioCommand, bool& outRefreshList,
                                             bool& outRelayout)
{
    // Without a column the set counts as handled and changes nothing.
    if (!HasColumn())
        return true;
    VJSONFormPropsAccessor& a = GetAccessor();
    switch (inID) {
        case kProp_TypeHint:
            fTypeHint.Set(*ioCommand, a);
            // The formats go back to default whatever the new type is. Going from type 4 to type
            // 11 clears the date format and also a time format that was set earlier.
            for (VJSONLayoutProp* format :
                 {(VJSONLayoutProp*)&fTextFormat, (VJSONLayoutProp*)&fTimeFormat, (VJSONLayoutProp*)&fDateFormat,
                  (VJSONLayoutProp*)&fNumberFormat, (VJSONLayoutProp*)&fPictureFormat})
                format->Default(a);
            outRefreshList = outRelayout = true;
            return true;
        case kProp_DateFormat:
        case kProp_TimeFormat:
            outRelayout = true;
            return _SetDateHourFormat(inID, ioCommand, inID == kProp_DateFormat ? fDateFormat : fTimeFormat);
        case kProp_Tooltip:
            return HelpTips_SetProp(ioCommand, fTooltip, outRefreshList, outRelayout);
        case kProp_Fill:
            Set_FillColor(*this, fFill, ioCommand->GetString(), ioCommand);
            UpdateGUI(inID);
            outRelayout = true;
            return true;
        case kProp_DataSource:
        case kProp_PictureFormat:
        case kProp_WordWrap:
            GetOwnSlot(inID)->Set(*ioCommand, a);
            OwnSlotChanged(inID);
            outRefreshList = true;
            // The data source and the picture format ask for a new layout; the word wrap only
            // refreshes the list.
            outRelayout = inID != kProp_WordWrap;
            return true;
        default:
            return VJsonGridSubObject::DoSetProperty(inID, ioCommand, outRefreshList, outRelayout);
    }
}

// Picks the editor's named choice list for a property. ListBoxKindChanged calls it too, so the
// calculation list chosen here also decides which calculations survive a change of kind.
void VJsonGridSubObjectFooter::DoUpdateChoiceList(ObjectProperty inID, VJSONLayoutCommand* ioCommand)
{
    switch (inID) {
        case kProp_PictureFormat:
            _UpdateChoiceList(ioCommand, VString("Listbox::pictureFormat"), 1);
            return;
        case kProp_Calculation: {
            // A footer without a list box gets the list for the kinds other than array.
            const bool array = fListBox != nullptr && fListBox->GetDataKind() == kGrid_Array;
            _UpdateChoiceList(
                ioCommand,
                VString(array ? "Listbox::footer::variableCalculation::array" : "Listbox::footer::variableCalculation"),
                1);
            return;
        }
        case kProp_TypeHint:
            _UpdateChoiceList(ioCommand, VString("Listbox::footer::dataSourceTypeHint"), 2);
            return;
        default:
            VJsonGridSubObject::DoUpdateChoiceList(inID, ioCommand);
    }
}

// Called by the list box once its new kind is set. It fills a local command with the new kind's
// calculation list and looks the current word up in it: a word missing from that list goes back to
// the default, one that is present stays. The list box records the calculation for undo
// beforehand.
void VJsonGridSubObjectFooter::ListBoxKindChanged()
{
    // A default calculation has nothing to reset, and without a list box there is no kind to judge
    // by.
    if (fCalculation.IsDefault() || fListBox == nullptr)
        return;
    // The list of the new kind, when the editor has it, decides.
    VJSONLayoutCommand command(kProp_Calculation);
    DoUpdateChoiceList(kProp_Calculation, &command);
    bool dependent = false;
    // With no list to compare with, the calculation is kept rather than reset.
    if (command.GetChoiceListEx(&dependent) == nullptr)
        return;
    if (!command.FindValueInChoiceListEx(VJSONValue(fCalculation.Get()), nullptr))
        fCalculation.Default(GetAccessor());
}

}   // namespace ovak
