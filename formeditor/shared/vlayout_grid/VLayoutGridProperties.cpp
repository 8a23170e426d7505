// The property list's answers of a binary form's list box: which of its
// own properties apply in its present state (data kind, headers, footers,
// hierarchy), their values as the property commands carry them, and their
// changes, a value out of range being refused with the current value
// given back. Properties of the framed object go to it.
#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "database/V8ZDatabase.h"
#include "designlists/VDesignLists.h"
#include "formeditor/detail/VJSONLayoutCommand.h"
#include "formeditor/shared/vlayout_grid/VLayoutGrid.h"
#include "formeditor/shared/vlayout_grid/detail/VLayoutGridValues.h"
#include "listbox/VGridColumn.h"
#include "listbox/VGridData.h"
#include "listbox/VGridDataExpression.h"
#include "listbox/VGridFooter.h"
#include "listbox/VGridHeader.h"
#include "listbox/VGridModel.h"
#include "listbox/VGridPropertiesList.h"
#include "listbox/VGridRowsHeights.h"
#include "forms/model/VLayoutObjectFontSpec.h"
#include "listbox/VGridView.h"
#include "platform/core/VValues.h"
#include "platform/gui/VSound.h"

using ovak::VString;

namespace {

// The ids the list box answers itself.
bool lgrp_IsOwn(LayoutObject::ObjectProperty inID)
{
    // First and last id of each run, in increasing order.
    static constexpr std::pair<int32_t, int32_t> kOwn[] = {
        {230, 237}, {241, 241}, {244, 244}, {247, 247}, {431, 431}, {433, 434}, {437, 450}, {457, 459}, {498, 498},
        {537, 539}, {545, 555}, {566, 570}, {577, 583}, {594, 595}, {597, 598}, {600, 601}, {613, 613}, {615, 625}};
    // Both ends of a run belong to it. For instance 434 is inside the run 433 to 434, while 435
    // falls in the gap before 437 and is left to the framed object.
    for (const auto& [first, last] : kOwn)
        if (inID >= first && inID <= last)
            return true;
    return false;
}

// The row style properties: 445 to 447 its arrays, 457 to 459 its
// expressions, 625 the meta information's expression.
bool lgrp_IsRowStyle(LayoutObject::ObjectProperty inID)
{
    // 625 stands apart from the two runs, so each test on row styles has to name it separately.
    return (inID >= 445 && inID <= 447) || (inID >= 457 && inID <= 459) || inID == 625;
}

// The view's row data of the row style, font colour, background colour
// and meta information slots: arrays 445 to 447, expressions 457 to 459
// and 625.
int32_t lgrp_RowStyleSlot(LayoutObject::ObjectProperty inID)
{
    // 625 must be tested first, because it is also at least 457 and would otherwise give slot 168.
    // After that 458 gives slot 1, the same slot as 446: an array and an expression for the same
    // style share one place.
    return inID == 625 ? kGridStyle_MetaInfo : inID >= 457 ? inID - 457 : inID - 445;
}

// The text that names a piece of grid data: the full name of an array, or the text of an
// expression. With inArrayOnly, data of another kind reads as empty, so a property that stands for
// an array never shows an expression's text.
VString lgrp_DataText(const VGridData* inData, bool inArrayOnly)
{
    VString text;
    if (inData == nullptr || (inArrayOnly && inData->GetDataKind() != kGridData_Array))
        return text;
    // The data kind decides the static_cast, so this test has to come before it. Index 0 asks for
    // the array's first variable; the further ones are the levels of a hierarchy.
    if (inData->GetDataKind() == kGridData_Array)
        static_cast<const VGridDataArray*>(inData)->GetFullName(text, 0);
    else
        inData->GetExpression(text);
    return text;
}

// An array of that name, or an expression of that text, for a text not
// empty (one count for the caller); null for an empty text.
VGridData* lgrp_NewData(const VString& inText, bool inArray)
{
    // Callers pass the null on to the view to clear the slot, and must therefore test the pointer
    // before releasing it.
    if (inText.IsEmpty())
        return nullptr;
    if (inArray)
        return VGridData::CreateGridDataArray(inText, 10);
    return new VGridDataExpression(inText);
}

// The selection mode of a choice (1 none, 2 single, 3 multiple) and back.
int32_t lgrp_SelectionOfChoice(int32_t inChoice) { return inChoice == 1 ? 0 : inChoice == 3 ? 3 : 1; }
// The two mappings agree on the choices 1, 2 and 3. Any other choice is stored as mode 1 and reads
// back as 2, so an unknown number ends as single selection.
int32_t lgrp_ChoiceOfSelection(int32_t inMode) { return inMode == 0 ? 1 : inMode == 3 ? 3 : 2; }

// The vertical alignment, 580, lies outside the run of the other font properties. An id accepted
// here goes to SetFontProperty and GetFontProperty and does not reach the later branches.
bool lgrp_IsFont(LayoutObject::ObjectProperty inID) { return (inID >= 230 && inID <= 237) || inID == 580; }

// A colour number of the property list: above 0xFFFFFF with the low bits 1
// it is the automatic colour; else the packed colour 0x00BBGGRR.
constexpr uint32_t kLgrp_Automatic = 0xFF000001u;
// The high byte is what tells the automatic colour from a real one: 0xFF000001 is automatic, while
// 0x00000001 is an almost black red.
bool lgrp_IsAutomaticColor(uint32_t inValue) { return inValue > 0xFFFFFFu && (inValue & 0xFFFFFFu) == 1; }

// Writes a colour number into a dynamic colour. inAutomaticKind is the negative value stored for
// the automatic colour: fonts pass -1, backgrounds and grid lines -2. For a real colour the high
// byte is dropped, so 0xFF0000FF is stored as 0x0000FF, pure red.
void lgrp_SetColor(VGridDynamicColor& ioColor, uint32_t inValue, int32_t inAutomaticKind)
{
    if (lgrp_IsAutomaticColor(inValue))
        ioColor.SetAutomaticValue(inAutomaticKind);
    else
        ioColor.FromAutoOrBGRValue(int32_t(inValue & 0xFFFFFFu));
}

// The way back from lgrp_SetColor. Every negative value reads as the one automatic number, so the
// caller can't tell -1 from -2, and need not: each setter supplies its own kind again.
int32_t lgrp_ValueOfColor(const VGridDynamicColor& inColor)
{
    const int32_t value = inColor.GetAutoOrBGRValue();
    return value < 0 ? int32_t(kLgrp_Automatic) : value;
}

// The font parts that read as they are kept: its name, size, styles and
// colour.
const VGridPartValue<VGridFont> kLgrp_FontValues[] = {
    {231, [](const VGridFont& inFont) { return inFont.GetFontName(); }, nullptr},
    {232, nullptr, [](const VGridFont& inFont) { return int32_t(inFont.GetSize()); }},
    {233, nullptr, [](const VGridFont& inFont) { return int32_t(inFont.IsBold()); }},
    {234, nullptr, [](const VGridFont& inFont) { return int32_t(inFont.IsItalic()); }},
    {235, nullptr, [](const VGridFont& inFont) { return int32_t(inFont.IsUnderline()); }},
    {236, nullptr, [](const VGridFont& inFont) { return lgrp_ValueOfColor(inFont.GetDynamicColor()); }},
};

// Row, header and footer heights: 1 pixels, 2 lines.
bool lgrp_IsUnit(int32_t inValue) { return inValue == kGridHeight_Pixels || inValue == kGridHeight_Lines; }

// A row height as typed: a number, then "p" for pixels or "l" for lines
// (the present unit without a letter). False when no number comes first.
bool lgrp_ParseHeight(const std::string& inText, EGridHeightUnit inPresent, int32_t& outValue, EGridHeightUnit& outUnit)
{
    // The unit is written before the number is checked, so it may have changed even when the
    // result is false. Callers must use it only on success.
    outUnit = inPresent;
    // The first of these letters settles the unit and ends the number; what follows it is not
    // looked at. So "12 pixels" gives 12 pixels and "3 lines" gives 3 lines.
    size_t letter = inText.find_first_of("pPlL");
    if (letter != std::string::npos)
        outUnit = inText[letter] == 'p' || inText[letter] == 'P' ? kGridHeight_Pixels : kGridHeight_Lines;
    // Without a letter the position is npos and substr takes the whole text.
    const std::string number = inText.substr(0, letter);
    size_t used = 0;
    long value = 0;
    // stol throws both when there is no number, as for "p" alone, and when the number is too large
    // for a long. Both count as a refused text and must not leave this function as exceptions.
    try {
        value = std::stol(number, &used);
    } catch (...) {
        return false;
    }
    // Only spaces may stand between the number and the letter. "20 p" passes with used at 2 and
    // one space left, whereas "12x" stops at the x and is refused.
    for (size_t i = used; i < number.size(); ++i)
        if (number[i] != ' ')
            return false;
    // A row is at least 1 high and at most 32767, in either unit. outValue stays untouched for a
    // number outside that range.
    if (value < 1 || value > 32767)
        return false;
    outValue = int32_t(value);
    return true;
}

// The arrays of a hierarchical list box's levels: those of column 1.
VGridDataArray* lgrp_Levels(const VGridView& inView)
{
    // Columns are numbered from 1, and the count is checked first so that column 1 is asked for
    // only when there is one.
    const VGridColumn* first = inView.GetColumnCount() > 0 ? inView.GetColumn(1) : nullptr;
    // Null also when the column's source is not an array, such as an expression; the cast tells
    // the difference. The pointer is borrowed from the column and must not be released by the
    // caller.
    return first != nullptr ? dynamic_cast<VGridDataArray*>(first->GetDataSource()) : nullptr;
}

// The number of levels in use, 0 when there is no column or no array behind the first one. As
// levels are indexed from 0, this count is also the index of the next free level.
int32_t lgrp_LevelCount(const VGridView& inView)
{
    const VGridDataArray* levels = lgrp_Levels(inView);
    return levels != nullptr ? levels->GetVariableCount() : 0;
}

// Whether rows size themselves. A missing model or properties list counts as no, so the settings
// for fixed heights stay the ones that apply.
bool lgrp_AutomaticRowHeight(const VGridModel* inModel)
{
    return inModel != nullptr && inModel->GetPropertiesList() != nullptr &&
           inModel->GetPropertiesList()->GetBoolProperty(kGridProp_AutomaticRowHeight);
}

// The settings that are one switch, of the view or of the list box itself.
// A switch reads 1 when on (an inverted one when off) and takes any
// non-zero value as 1; a change redraws the rows or lays the box out again
// as each needs.
struct GridSwitch {
    // The property's id, by which lgrp_Find picks the entry.
    LayoutObject::ObjectProperty fID;
    // Getter and setter go together: an entry has either both of them or fOwn, and the helpers
    // below choose by looking at fOwn alone.
    bool (VGridView::*fGet)() const;   // null: the list box's own fOwn
    void (VGridView::*fSet)(bool);
    bool VLayoutGrid::*fOwn;
    // For properties worded as the opposite of the stored state, such as "hidden" over a "shown"
    // flag.
    bool fInverted;
    // These two are added to what the caller already asks for and never take a request back.
    bool fRefreshList;
    bool fRelayout;
};

// An id listed here is answered by the table in GetProperty and SetProperty before their switch
// statements are reached, so a case for it there would have no effect. Whether it applies at all
// is still decided in CanHandleProperty.
constexpr GridSwitch kGridSwitches[] = {
    {431, &VGridView::CanSortColumns, &VGridView::SetColumnsSortable, nullptr, false, false, false},
    {437, &VGridView::IsVGridVisible, &VGridView::SetVGridVisible, nullptr, false, true, true},
    {439, &VGridView::IsHGridVisible, &VGridView::SetHGridVisible, nullptr, false, true, true},
    {498, &VGridView::GetRowsMovable, &VGridView::SetRowsMovable, nullptr, false, false, false},
    {567, &VGridView::IsColHeadersShown, &VGridView::ShowColHeaders, nullptr, true, false, true},   // hidden
    {568, &VGridView::IsColFootersShown, &VGridView::ShowColFooters, nullptr, true, false, true},   // hidden
    {582, &VGridView::HasColHeaders, &VGridView::SetHasColHeaders, nullptr, false, true, true},
    {583, &VGridView::HasColFooters, &VGridView::SetHasColFooters, nullptr, false, true, true},
    {597, nullptr, nullptr, &VLayoutGrid::fSingleClickEdit, false, false, false},
    {598, nullptr, nullptr, &VLayoutGrid::fHideEmptyRows, false, false, false},
    {613, nullptr, nullptr, &VLayoutGrid::fHighlightMode, true, false, true},   // highlight off
};

// The settings that are one name or expression of the list box.
struct GridName {
    // The id, the member that holds the text, and whether a change of it needs a new layout. The
    // text is stored as it comes, the empty one included.
    LayoutObject::ObjectProperty fID;
    VString VLayoutGrid::*fMember;
    bool fRelayout;
};

// Only the detail form, 595, asks for a new layout. The four collection entries, 616 to 619, are
// also emptied by SetDataProperty when the list box becomes something other than a collection.
constexpr GridName kGridNames[] = {
    {449, &VLayoutGrid::fSelectionName, false},     {450, &VLayoutGrid::fSetName, false},
    {595, &VLayoutGrid::fDetailForm, true},         {616, &VLayoutGrid::fCollectionExpr, false},
    {617, &VLayoutGrid::fCurrentItemExpr, false},   {618, &VLayoutGrid::fCurrentItemPosExpr, false},
    {619, &VLayoutGrid::fSelectedItemsExpr, false},
};

// Finds the entry of an id in either table, the array's length being deduced from the argument.
// Null means that the id is not in the table, and the callers then go on to their next branch.
template <typename Entry, size_t N>
const Entry* lgrp_Find(const Entry (&inTable)[N], LayoutObject::ObjectProperty inID)
{
    for (const Entry& entry : inTable)
        if (entry.fID == inID)
            return &entry;
    return nullptr;
}

// The value as the property shows it, which for an inverted entry is the opposite of the stored
// one.
bool lgrp_SwitchValue(const GridSwitch& inSwitch, const VLayoutGrid& inGrid, const VGridView& inView)
{
    const bool on = inSwitch.fOwn != nullptr ? inGrid.*inSwitch.fOwn : (inView.*inSwitch.fGet)();
    // Comparing with fInverted flips the value only when that is set. For 567, headers shown give
    // true != true, so "hidden" reads as 0.
    return on != inSwitch.fInverted;
}

// Mirrors lgrp_SwitchValue: the same comparison undoes the inversion. Setting 567 to 1 gives true
// != true, and ShowColHeaders gets false.
void lgrp_SetSwitch(const GridSwitch& inSwitch, VLayoutGrid& ioGrid, VGridView& ioView, bool inValue)
{
    const bool on = inValue != inSwitch.fInverted;
    if (inSwitch.fOwn != nullptr)
        ioGrid.*inSwitch.fOwn = on;
    else
        (ioView.*inSwitch.fSet)(on);
}

}   // namespace

// Applies one font property to ioFont and returns the mask of the attributes it touched, for the
// caller to copy just those into the real font. 0 means that the value was refused or the id is no
// font property. Attributes tied to a style sheet are put in the mask together, so that a font
// does not keep a sheet it no longer follows.
int32_t VLayoutGrid::SetFontProperty(ObjectProperty inID, const ovak::VJSONLayoutCommand& inCommand, VGridFont& ioFont,
                                     ovak::V8ZDatabase* inDatabase)
{
    const int32_t value = inCommand.GetLong();
    switch (inID) {
        case 230: {
            const VString name = inCommand.GetString();
            ovak::VRefPtr<ovak::VStyleSheetManager> manager;
            // RetainManager hands over a counted reference; AdoptRef takes that count without
            // adding another, and the smart pointer gives it back at the end of the block.
            if (inDatabase != nullptr)
                manager = ovak::AdoptRef(ovak::VStyleSheetManager::RetainManager(inDatabase));
            const ovak::VStyleSheet* sheet = manager && !name.IsEmpty() ? manager->GetStyleSheetByName(name) : nullptr;
            const EAutoStyleSheetType automatic = ovak::VLayoutObjectFontSpec::GetAutomaticStyleSheetByName(name);
            // The number the manager keeps the sheet under.
            int32_t sheetID = -1;
            // The font keeps a number and not a pointer, so the sheet found by name is looked up
            // again among the manager's entries to learn its id.
            if (sheet != nullptr)
                for (const auto& [id, each] : manager->GetStyleSheets())
                    if (each.Get() == sheet)
                        sheetID = id;
            // A sheet without a usable number can't be stored in the font, so it is treated as not
            // found and the automatic sheets get their turn.
            if (sheetID < 0)
                sheet = nullptr;
            if (sheet != nullptr || automatic != kAutoStyleSheet_None) {
                // When only an automatic sheet matches, sheetID is still -1 and clears any former
                // sheet.
                ioFont.SetStyleSheetId(int16_t(sheetID));
                // A sheet of the database wins over an automatic one of the same name: the
                // automatic number is then set to 0.
                ioFont.SetAutomaticStyleSheet(sheet != nullptr ? 0 : automatic);
                return kGridFont_AutoStyleSheet | kGridFont_Size | kGridFont_Name | kGridFont_StyleSheet;
            }
            // Neither: the default font, without a style sheet.
            const VGridFont standard;
            ioFont.SetFontName(standard.GetFontName());
            ioFont.SetSize(standard.GetSize());
            ioFont.SetFontFace(standard.GetFontFace());
            ioFont.SetStyleSheetId(-1);
            ioFont.SetAutomaticStyleSheet(0);
            // Colour and both alignments are missing from this mask, so they survive the return to
            // the default font.
            return kGridFont_AutoStyleSheet | kGridFont_Underline | kGridFont_Italic | kGridFont_Bold | kGridFont_Size |
                   kGridFont_Name | kGridFont_StyleSheet;
        }
        case 231:
            ioFont.SetFontName(inCommand.GetString());
            // A name or size typed by hand breaks the link to any style sheet. Both the sheet's
            // number and the automatic one are reset, as either alone would still mark the font as
            // styled.
            ioFont.SetStyleSheetId(-1);
            ioFont.SetAutomaticStyleSheet(0);
            return kGridFont_AutoStyleSheet | kGridFont_Name | kGridFont_StyleSheet;
        case 232:
            // The upper bound keeps the value within the 16 bits it is cast to below. The 0 makes
            // SetProperty refuse the change.
            if (value < 1 || value > 32767)
                return 0;
            ioFont.SetSize(int16_t(value));
            ioFont.SetStyleSheetId(-1);
            ioFont.SetAutomaticStyleSheet(0);
            return kGridFont_AutoStyleSheet | kGridFont_Size | kGridFont_StyleSheet;
        case 233:
            // For the three styles only 1 turns the style on; any other number turns it off, and
            // none is refused.
            ioFont.SetBold(value == 1);
            return kGridFont_Bold;
        case 234:
            ioFont.SetItalic(value == 1);
            return kGridFont_Italic;
        case 235:
            ioFont.SetUnderline(value == 1);
            return kGridFont_Underline;
        case 236:
            lgrp_SetColor(ioFont.GetDynamicColor(), uint32_t(value), -1);
            return kGridFont_Color;
        case 237:
        case 580: {
            // Choices 2, 3 and 4 are stored as alignments 0, 1 and 2. Anything else is stored as
            // 7, which GetFontProperty reads back as choice 1.
            const int32_t alignment = value >= 2 && value <= 4 ? value - 2 : 7;
            if (inID == 237) {
                ioFont.SetHAlignment(alignment);
                return kGridFont_HAlignment;
            }
            ioFont.SetVAlignment(alignment);
            return kGridFont_VAlignment;
        }
        default:
            return 0;
    }
}

// The reading side of SetFontProperty. The style sheet and the alignments need a translation and
// are handled here; the remaining parts come from kLgrp_FontValues. False for an id that is
// neither.
bool VLayoutGrid::GetFontProperty(ObjectProperty inID, const VGridFont& inFont, ovak::VJSONLayoutCommand* ioCommand,
                                  ovak::V8ZDatabase* inDatabase)
{
    if (ioCommand == nullptr)
        return false;
    switch (inID) {
        case 230: {
            // The automatic style sheet's name, the style sheet's, or none.
            VString name;
            // The automatic sheet is looked at first, as the setter stores at most one of the two
            // kinds. An id whose sheet is no longer found, or a form without a database, reads as
            // an empty name.
            if (inFont.IsAutomaticStyleSheet()) {
                name = ovak::VLayoutObjectFontSpec::GetAutomaticStyleSheetName(
                    EAutoStyleSheetType(inFont.GetAutomaticStyleSheet()));
            } else if (inFont.GetStyleSheetId() >= 0 && inDatabase != nullptr) {
                ovak::VRefPtr<ovak::VStyleSheetManager> manager =
                    ovak::AdoptRef(ovak::VStyleSheetManager::RetainManager(inDatabase));
                if (const ovak::VStyleSheet* sheet =
                        manager ? manager->GetStyleSheetById(inFont.GetStyleSheetId()) : nullptr)
                    name = sheet->GetName();
            }
            ioCommand->SetString(name, false);
            return true;
        }
        case 237:
        case 580: {
            const int32_t alignment = inID == 237 ? inFont.GetHAlignment() : inFont.GetVAlignment();
            // The reverse of the setter's shift: 0 to 2 become 2 to 4, and any other stored number
            // reads as choice 1.
            ioCommand->SetLong(alignment >= 0 && alignment <= 2 ? alignment + 2 : 1, false);
            return true;
        }
        default:
            return lgv_GetValue(kLgrp_FontValues, inID, inFont, *ioCommand);
    }
}

// Sets the background of the even rows (442) or the odd rows (443) and returns the mask bit of the
// one changed, so that the other keeps its colour. 0 for any other id.
int32_t VLayoutGrid::SetColorProperty(ObjectProperty inID, const ovak::VJSONLayoutCommand& inCommand,
                                      VGridColor& ioColor)
{
    if (inID != 442 && inID != 443)
        return 0;
    lgrp_SetColor(inID == 442 ? ioColor.Even() : ioColor.Odd(), uint32_t(inCommand.GetLong()), -2);
    return inID == 442 ? kGridColor_Even : kGridColor_Odd;
}

// Reads one of the two row backgrounds, an automatic one as the automatic colour number. False
// leaves the command untouched.
bool VLayoutGrid::GetColorProperty(ObjectProperty inID, const VGridColor& inColor, ovak::VJSONLayoutCommand* ioCommand)
{
    if (ioCommand == nullptr || (inID != 442 && inID != 443))
        return false;
    ioCommand->SetLong(lgrp_ValueOfColor(inID == 442 ? inColor.Even() : inColor.Odd()), false);
    return true;
}

// The parts selected while the columns are being edited, grouped by kind from 1 to 3 and within a
// kind in the order of SubObjects. The order matters: CanHandleProperty and GetProperty let the
// first part answer for all, while SetProperty goes through every one. The pointers are borrowed.
std::vector<VGridSubObject*> VLayoutGrid::SelectedSubObjects() const
{
    std::vector<VGridSubObject*> out;
    for (int kind = 1; kind <= 3; ++kind)
        for (VGridSubObject* sub : SubObjects())
            if (sub->GetSubObjectKind() == kind && _IsSubObjectSelected(sub->GetPos(), kind))
                out.push_back(sub);
    return out;
}

// Tells whether a property applies in the present state, as 1, 0 or -1. The state is read afresh
// at each call, so the answers change as soon as another property changes the data kind, the
// hierarchy, the headers or the automatic row height. Ids without a rule of their own get 1.
int VLayoutGrid::CanHandleProperty(ObjectProperty inID) const
{
    // While its columns are edited, the parts selected answer instead.
    if (IsBeingBuilt()) {
        // With nothing selected there is no part to ask, and the answer is 0.
        const std::vector<VGridSubObject*> selected = SelectedSubObjects();
        return selected.empty() ? 0 : selected.front()->CanHandleProperty(inID);
    }
    // The source table, named through the form's database: a current
    // selection shows records of one of its tables.
    if (inID == 526)
        return fDataKind == kGrid_CurrentSelection && (fDatabase == nullptr || fDatabase->GetNextTableNo(0) > 0) ? 1
                                                                                                                 : -1;
    // The source table, 526, is not among the own ids, which is why it had to be answered above
    // this test.
    if (!lgrp_IsOwn(inID))
        return EditableObject::CanHandleProperty(inID);
    const bool array = fDataKind == kGrid_Array;
    const bool selection = fDataKind == kGrid_CurrentSelection || fDataKind == kGrid_NamedSelection;
    // A level's array: up to the one after the last level of a hierarchy.
    if (const int32_t level = LevelOfProperty(inID); level >= 0)
        return fView->IsHierarchical() && level <= lgrp_LevelCount(*fView) ? 1 : -1;
    switch (inID) {
        case 241:
            // A collection list box has no variable, as SetDataProperty empties its name on the
            // change of kind.
            return fDataKind == kGrid_Collection ? 0 : 1;
        case 244:
            return 0;
        case 433:
        case 579:
            // Fixed and automatic heights exclude each other: the row height and its unit apply
            // only without automatic height, the limits 621 to 624 only with it.
            return lgrp_AutomaticRowHeight(fModel.get()) ? -1 : 1;
        case 442:
        case 443:
            return fView->IsTransparentBack() ? -1 : 1;
        case 569:
            return fView->HasColHeaders() ? 1 : -1;
        case 570:
            return fView->HasColFooters() ? 1 : -1;
        case 438:
            return fView->IsVGridVisible() ? 1 : -1;
        case 440:
            return fView->IsHGridVisible() ? 1 : -1;
        case 545:
        case 615:
        case 445:
        case 446:
        case 447:
        case 539:
            return array ? 1 : -1;
        case 457:
        case 458:
        case 459:
            // The expressions answer 0 for an array list box, where the arrays 445 to 447 apply
            // instead; in the other kinds those arrays answer -1.
            return array ? 0 : 1;
        case 625:
            return fDataKind == kGrid_Collection ? 1 : -1;
        case 620:
            return array && !fView->IsHierarchical() ? 1 : -1;
        case 601:
            return array && !lgrp_AutomaticRowHeight(fModel.get()) ? 1 : -1;
        case 621:
        case 622:
        case 623:
        case 624:
            return array && lgrp_AutomaticRowHeight(fModel.get()) ? 1 : -1;
        case 449:
            return fDataKind == kGrid_NamedSelection ? 1 : -1;
        case 450:
        case 594:
        case 595:
            return selection ? 1 : -1;
        case 498:
            return array && !fView->IsHierarchical() ? 1 : -1;
        case 567:
            return fView->HasColHeaders() ? 1 : -1;
        case 568:
            return fView->HasColFooters() ? 1 : -1;
        case 581:
            // Makes sense only for a list box made from a scroll area; SetViewProperty turns the
            // change down by the same flag.
            return fFromScrollArea && array ? 1 : 0;
        case 616:
        case 617:
        case 618:
        case 619:
            return fDataKind == kGrid_Collection ? 1 : -1;
        default:
            return 1;
    }
}

// Writes the current value of a property into the command. The shared tables and helpers are tried
// first, the switch takes what is left. It also serves RefuseProperty, so what it writes must be
// in the form the property list expects as the present value. False means that no value was
// written.
bool VLayoutGrid::GetProperty(ObjectProperty inID, ovak::VJSONLayoutCommand* ioCommand) const
{
    if (ioCommand == nullptr)
        return false;
    if (IsBeingBuilt()) {
        const std::vector<VGridSubObject*> selected = SelectedSubObjects();
        return !selected.empty() && selected.front()->GetProperty(inID, ioCommand);
    }
    // 241 and 244 are in the own runs because CanHandleProperty rules on them, but their values
    // belong to the frame.
    if (!lgrp_IsOwn(inID) || inID == 241 || inID == 244)
        return VLayoutFrame::GetProperty(inID, ioCommand);
    const VGridView& view = *fView;
    if (lgrp_IsFont(inID))
        return GetFontProperty(inID, view.GetGridFont(), ioCommand, fDatabase);
    if (inID == 442 || inID == 443)
        return GetColorProperty(inID, view.GetBackgroundColor(), ioCommand);
    if (const GridSwitch* entry = lgrp_Find(kGridSwitches, inID)) {
        ioCommand->SetLong(lgrp_SwitchValue(*entry, *this, view) ? 1 : 0, false);
        return true;
    }
    if (const GridName* entry = lgrp_Find(kGridNames, inID)) {
        ioCommand->SetString(this->*entry->fMember, false);
        return true;
    }
    if (const int32_t level = LevelOfProperty(inID); level >= 0) {
        // The level's array, empty beyond the levels.
        VString name;
        // CanHandleProperty also admits the level after the last, whose array doesn't exist yet.
        // The check keeps that index away from GetFullName and lets it read as empty.
        if (const VGridDataArray* levels = lgrp_Levels(view); levels != nullptr && level < levels->GetVariableCount())
            levels->GetFullName(name, level);
        ioCommand->SetString(name, false);
        return true;
    }
    const VGridRowsHeights* heights = fModel->GetRowsHeights();
    switch (inID) {
        case 433:
            // The height is asked for in the unit it is set in, so the number matches the unit
            // that 579 reports.
            ioCommand->SetLong(view.GetRowsDynamicHeight(view.GetRowsDynamicHeightUnit()), false);
            return true;
        case 445:
        case 446:
        case 447:
            // An expression in the same slot reads as empty here; it shows up under its own id,
            // 457 to 459.
            ioCommand->SetString(lgrp_DataText(view.GetDataStyle(lgrp_RowStyleSlot(inID)), true), false);
            return true;
        case 457:
        case 458:
        case 459:
        case 625: {
            VString formula;
            // Formula kinds count from 1 and slots from 0, hence the added 1: property 457 is slot
            // 0 and formula kind 1.
            GetFormula(lgrp_RowStyleSlot(inID) + 1, formula);
            ioCommand->SetString(formula, false);
            return true;
        }
        case 539:
            ioCommand->SetString(lgrp_DataText(view.GetExtraProperties(), true), false);
            return true;
        case 601:
            ioCommand->SetString(GetRowsHeightsArrayName(), false);
            return true;
        case 620:
            ioCommand->SetLong(lgrp_AutomaticRowHeight(fModel.get()) ? 1 : 0, false);
            return true;
        case 621:
            ioCommand->SetLong(heights->GetMinAutoRowHeight(heights->GetMinAutoRowHeightUnit()), false);
            return true;
        case 622:
            ioCommand->SetLong(heights->GetMaxAutoRowHeight(heights->GetMaxAutoRowHeightUnit()), false);
            return true;
        case 623:
            ioCommand->SetLong(heights->GetMinAutoRowHeightUnit(), false);
            return true;
        case 624:
            ioCommand->SetLong(heights->GetMaxAutoRowHeightUnit(), false);
            return true;
        case 569: {
            // The accessor isn't available on a const view, so the const is cast away; the height
            // is only read here.
            const VGridDynamicHeight& height = const_cast<VGridView&>(view).GetHeadersDynamicHeightObject();
            ioCommand->SetLong(height.GetValue(height.GetUnit()), false);
            return true;
        }
        case 570: {
            const VGridDynamicHeight& height = const_cast<VGridView&>(view).GetFootersDynamicHeightObject();
            ioCommand->SetLong(height.GetValue(height.GetUnit()), false);
            return true;
        }
        case 577:
            ioCommand->SetLong(const_cast<VGridView&>(view).GetHeadersDynamicHeightObject().GetUnit(), false);
            return true;
        case 247:
            ioCommand->SetLong(view.IsFocusable() ? 1 : 0, false);
            return true;
        case 537:
        case 538: {
            const EGridScrollBarMode mode = inID == 537 ? view.GetHScrollBarMode() : view.GetVScrollBarMode();
            // The same three choices that SetViewProperty takes, where any mode other than
            // automatic or shown counts as hidden.
            ioCommand->SetLong(mode == kGridScrollBar_Auto ? 1 : mode == kGridScrollBar_Shown ? 2 : 3, false);
            return true;
        }
        case 600:
            ioCommand->SetLong(view.GetColumnResizing() == kColumnResizing_Proportional ? 1 : 0, false);
            return true;
        case 615:
            // A choice of two and not a switch: it reads 1 or 2, and the setter accordingly
            // compares with 2.
            ioCommand->SetLong(view.GetGotoPage() ? 2 : 1, false);
            return true;
        case 578:
            ioCommand->SetLong(const_cast<VGridView&>(view).GetFootersDynamicHeightObject().GetUnit(), false);
            return true;
        case 579:
            ioCommand->SetLong(view.GetRowsDynamicHeightUnit(), false);
            return true;
        case 434:
            ioCommand->SetLong(view.GetColumnCount(), false);
            return true;
        case 438:
            ioCommand->SetLong(lgrp_ValueOfColor(view.GetVGridColor()), false);
            return true;
        case 440:
            ioCommand->SetLong(lgrp_ValueOfColor(view.GetHGridColor()), false);
            return true;
        case 441:
            // The choices count from 1 and the kinds from 0: SetDataProperty stores choice 3 as
            // kind 2, which reads here as 3 again.
            ioCommand->SetLong(int32_t(fDataKind) + 1, false);
            return true;
        case 444:
            ioCommand->SetLong(lgrp_ChoiceOfSelection(view.GetCellSelectionMode()), false);
            return true;
        case 448:
            ioCommand->SetLong(view.GetFixedColumnCount(), false);
            return true;
        case 545:
            ioCommand->SetLong(view.IsHierarchical() ? 1 : 0, false);
            return true;
        case 566:
            ioCommand->SetLong(view.GetLockedColumnCount(), false);
            return true;
        case 581:
            ioCommand->SetLong(GetScrollAreaCompatibilityMode() ? 1 : 0, false);
            return true;
        case 594:
            // Only the numbers 12 and 30 have a choice of their own; any other stored action reads
            // as 1, none.
            ioCommand->SetLong(fDoubleClickAction == 12 ? 2 : fDoubleClickAction == 30 ? 3 : 1, false);
            return true;
        default:
            return false;
    }
}

// A value refused: a beep, and the command gets the current value back.
bool VLayoutGrid::RefuseProperty(ObjectProperty inID, ovak::VJSONLayoutCommand* ioCommand) const
{
    // The outputs for redrawing and layout stay as they were, since nothing changed. Returning
    // true tells the caller that the property was dealt with, so a refusal is not taken for an
    // unknown property.
    ovak::VSound::Beep();
    (void)GetProperty(inID, ioCommand);
    return true;
}

// Changes a property and reports what has to be redone. outRefreshList and outRelayout carry
// requests from the caller and are only ever raised here, not reset. The ids are sorted out in
// steps: parts under edit, the frame's own properties, fonts and colours, the two tables, and then
// the helpers for levels, data, heights and view.
bool VLayoutGrid::SetProperty(ObjectProperty inID, ovak::VJSONLayoutCommand* ioCommand, bool& outRefreshList,
                              bool& outRelayout)
{
    if (ioCommand != nullptr && IsBeingBuilt()) {
        // Each part selected takes the change.
        bool taken = false;
        for (VGridSubObject* sub : SelectedSubObjects()) {
            // Fresh flags for each part, so that what one part writes can't wipe out the request
            // of another.
            bool refresh = false, relayout = false;
            // The call stands before "|| taken" on purpose: the other way round, the first success
            // would stop the remaining parts from getting the change.
            taken = sub->SetProperty(inID, ioCommand, refresh, relayout) || taken;
            outRefreshList = outRefreshList || refresh;
            outRelayout = outRelayout || relayout;
        }
        return taken;
    }
    if (ioCommand == nullptr || !lgrp_IsOwn(inID) || inID == 241 || inID == 244)
        return VLayoutFrame::SetProperty(inID, ioCommand, outRefreshList, outRelayout);
    VGridView& view = *fView;
    // Fonts and backgrounds are the list box's and those of every column,
    // header and footer.
    auto toEveryPart = [&] {
        // Each part receives the same command and takes from it what applies to it. A part that
        // does not take the property is no failure, so its result is dropped, and so is its layout
        // request, as a layout follows anyway.
        for (VGridSubObject* sub : SubObjects()) {
            bool refresh = false, relayout = false;
            (void)sub->SetProperty(inID, ioCommand, refresh, relayout);
            outRefreshList = outRefreshList || refresh;
        }
        outRelayout = true;
        return true;
    };
    if (lgrp_IsFont(inID)) {
        // The change is tried on a copy. A refused value, such as size 0, leaves the list box's
        // own font untouched and does not reach the columns.
        VGridFont font(view.GetGridFont());
        const int32_t mask = SetFontProperty(inID, *ioCommand, font, fDatabase);
        if (mask == 0)
            return RefuseProperty(inID, ioCommand);
        // Only the attributes in the mask are copied, so setting bold doesn't disturb the name or
        // the colour.
        view.GetGridFont().FromFont(font, mask);
        return toEveryPart();
    }
    if (inID == 442 || inID == 443) {
        VGridColor color(view.GetBackgroundColor());
        // SetColorProperty changes the copy and returns the bit for even or odd, which limits what
        // is taken over. A colour number has no refused values, so there is no check here.
        view.GetBackgroundColor().FromColor(color, SetColorProperty(inID, *ioCommand, color));
        return toEveryPart();
    }
    if (const GridSwitch* entry = lgrp_Find(kGridSwitches, inID)) {
        lgrp_SetSwitch(*entry, *this, view, ioCommand->GetLong() != 0);
        outRefreshList = outRefreshList || entry->fRefreshList;
        outRelayout = outRelayout || entry->fRelayout;
        return true;
    }
    if (const GridName* entry = lgrp_Find(kGridNames, inID)) {
        this->*entry->fMember = ioCommand->GetString();
        outRelayout = outRelayout || entry->fRelayout;
        return true;
    }
    // The level arrays, 546 to 555, have to be taken out before the switch; its default would pass
    // them to SetViewProperty, which has no case for them.
    if (LevelOfProperty(inID) >= 0)
        return SetLevelProperty(inID, ioCommand, outRefreshList, outRelayout);
    // Row styles and the cases 441 and 539 below share one helper, as all of them change what data
    // the list box draws from.
    if (lgrp_IsRowStyle(inID))
        return SetDataProperty(inID, ioCommand, outRefreshList, outRelayout);
    switch (inID) {
        case 433:
        case 569:
        case 570:
        case 577:
        case 578:
        case 579:
        case 620:
        case 621:
        case 622:
        case 623:
        case 624:
            return SetHeightProperty(inID, ioCommand, outRefreshList, outRelayout);
        case 441:
        case 539:
            return SetDataProperty(inID, ioCommand, outRefreshList, outRelayout);
        // An id that SetViewProperty doesn't know either comes back as false.
        default:
            return SetViewProperty(inID, ioCommand, outRefreshList, outRelayout);
    }
}

// The heights of rows, headers and footers, and their units.
bool VLayoutGrid::SetHeightProperty(ObjectProperty inID, ovak::VJSONLayoutCommand* ioCommand, bool& outRefreshList,
                                    bool& outRelayout)
{
    VGridView& view = *fView;
    const int32_t value = ioCommand->GetLong();
    switch (inID) {
        case 433: {
            int32_t height = 0;
            EGridHeightUnit unit = view.GetRowsDynamicHeightUnit();
            // The height is read as text and not as a number, because it may carry its unit: "3l"
            // sets three lines whatever the unit was before. The present unit goes in by value and
            // the new one comes out in the same variable.
            if (!lgrp_ParseHeight(ioCommand->GetString().ToStdString(), unit, height, unit))
                return RefuseProperty(inID, ioCommand);
            view.SetRowsDynamicHeight(height, unit);
            outRefreshList = outRelayout = true;
            break;
        }
        case 569:
        case 570: {
            // Unlike a row, a header or footer may have height 0.
            if (value < 0 || value > 32767)
                return RefuseProperty(inID, ioCommand);
            VGridDynamicHeight& height =
                inID == 569 ? view.GetHeadersDynamicHeightObject() : view.GetFootersDynamicHeightObject();
            // The number is taken in the unit already set; units change only through 577 and 578.
            if (inID == 569)
                view.SetHeadersDynamicHeight(value, height.GetUnit());
            else
                view.SetFootersDynamicHeight(value, height.GetUnit());
            outRelayout = true;
            break;
        }
        case 577:
        case 578:
        case 579: {
            if (!lgrp_IsUnit(value))
                return RefuseProperty(inID, ioCommand);
            const auto unit = EGridHeightUnit(value);
            // The height object of the part in question, needed to ask for its present height in
            // the new unit before that unit is set.
            VGridDynamicHeight& height = inID == 577   ? view.GetHeadersDynamicHeightObject()
                                         : inID == 578 ? view.GetFootersDynamicHeightObject()
                                                       : view.GetRowsDynamicHeightObject();
            // Passing the height as expressed in the new unit keeps the size on screen in step
            // with it, where keeping the bare number would turn 20 pixels into 20 lines.
            if (inID == 577)
                view.SetHeadersDynamicHeight(height.GetValue(unit), unit);
            else if (inID == 578)
                view.SetFootersDynamicHeight(height.GetValue(unit), unit);
            else
                view.SetRowsDynamicHeight(height.GetValue(unit), unit);
            outRefreshList = outRelayout = true;
            break;
        }
        case 620: {
            // Only 0 and 1 are settings.
            if (value != 0 && value != 1)
                return RefuseProperty(inID, ioCommand);
            const ovak::VLong setting(value);
            // This decides which height properties apply, as CanHandleProperty reads the same
            // entry.
            fModel->GetPropertiesList()->SetProperty(kGridProp_AutomaticRowHeight, &setting);
            outRefreshList = outRelayout = true;
            break;
        }
        case 621:
        case 622: {
            // The other limit in the same unit follows, so that the minimum
            // never exceeds the maximum.
            VGridRowsHeights& heights = *fModel->GetRowsHeights();
            // A limit of 0 or below is raised to 1 here instead of being refused.
            const int32_t height = std::max(value, 1);
            const EGridHeightUnit minUnit = heights.GetMinAutoRowHeightUnit();
            const EGridHeightUnit maxUnit = heights.GetMaxAutoRowHeightUnit();
            if (inID == 621) {
                heights.SetMinAutoRowHeight(height, minUnit);
                // With limits of 2 and 5 lines, a minimum of 8 also lifts the maximum to 8; a
                // maximum of 3 set afterwards pulls the minimum down to 3. In different units the
                // numbers can't be compared, and the other limit stays.
                if (maxUnit == minUnit && heights.GetMaxAutoRowHeight(maxUnit) < height)
                    heights.SetMaxAutoRowHeight(height, maxUnit);
            } else {
                heights.SetMaxAutoRowHeight(height, maxUnit);
                if (maxUnit == minUnit && heights.GetMinAutoRowHeight(minUnit) > height)
                    heights.SetMinAutoRowHeight(height, minUnit);
            }
            outRefreshList = outRelayout = true;
            break;
        }
        case 623:
        case 624:
            if (value != kGridHeight_Pixels && value != kGridHeight_Lines)
                return RefuseProperty(inID, ioCommand);
            if (inID == 623)
                fModel->GetRowsHeights()->SetMinAutoRowHeightUnit(EGridHeightUnit(value));
            else
                fModel->GetRowsHeights()->SetMaxAutoRowHeightUnit(EGridHeightUnit(value));
            outRefreshList = outRelayout = true;
            break;
        default:
            return false;
    }
    return true;
}

// The arrays of the levels of a hierarchical list box.
bool VLayoutGrid::SetLevelProperty(ObjectProperty inID, ovak::VJSONLayoutCommand* ioCommand, bool& outRefreshList,
                                   bool& outRelayout)
{
    // The array of a level (546 the first, 555 the tenth); an empty name
    // takes the level away. A level past the next one is refused.
    const int32_t level = LevelOfProperty(inID);
    // Callers sort the ids out beforehand; this guards against an id that is no level.
    if (level < 0)
        return false;
    VGridView& view = *fView;
    // Levels are filled without gaps: with two levels in use the indexes 0 and 1 can be renamed
    // and 2 added, while 3 is refused. Without a first column there is nothing to hold the arrays.
    if (!view.IsHierarchical() || view.GetColumnCount() == 0 || level > lgrp_LevelCount(view))
        return RefuseProperty(inID, ioCommand);
    const VString name = ioCommand->GetString();
    VGridDataArray* levels = lgrp_Levels(view);
    // No array behind column 1 yet. The count was then 0, so the check above has let only level 0
    // through, and the new array becomes the first level.
    if (levels == nullptr) {
        // There is nothing to take away, so the command succeeds without a redraw.
        if (name.IsEmpty())
            return true;
        levels = VGridData::CreateGridDataArray(name, 10);
        view.GetColumn(1)->SetDataSource(levels);
        // Gives back the count that came with the creation. It has to follow SetDataSource,
        // because the column must have the array before this count goes.
        levels->Release();
    } else if (!name.IsEmpty() || level < levels->GetVariableCount()) {
        // The array is marked as hierarchical before the name goes in at its level, since a
        // further level only has meaning in a hierarchical array.
        levels->SetHierarchical(true);
        levels->SetName(name, 10, level);
    }
    outRefreshList = outRelayout = true;
    return true;
}

// The text behind a formula kind from 1 to 4. The output is cleared first, so any other kind gives
// an empty text and not the caller's old one. An array in the slot gives its name.
void VLayoutGrid::GetFormula(int32_t inKind, VString& outText) const
{
    outText.Clear();
    if (inKind >= 1 && inKind <= 4)
        outText = lgrp_DataText(fView->GetDataStyle(inKind - 1), false);
}

// Stores a text as the expression of a formula kind; an empty text empties the slot. Kinds outside
// 1 to 4 are ignored without a sign. The slot is shared with the array of the same style, so this
// also replaces such an array.
void VLayoutGrid::SetFormula(int32_t inKind, const VString& inText)
{
    if (inKind < 1 || inKind > 4)
        return;
    VGridData* data = lgrp_NewData(inText, false);
    fView->SetDataStyle(inKind - 1, data);
    // The count from lgrp_NewData belongs to this method and is given back once the view has the
    // data; for an empty text there is none.
    if (data != nullptr)
        data->Release();
}

LayoutObject::ObjectProperty VLayoutGrid::GetPropertyForFormulaKind(int32_t inKind)
{
    // Kinds 1 to 3 are the run 457 to 459, so kind 2 gives 458. The meta information, kind 4, lies
    // outside it, and -1 stands for no property.
    return inKind >= 1 && inKind <= 3 ? ObjectProperty(456 + inKind) : inKind == 4 ? 625 : -1;
}

// What the list box shows: its kind, row styles, extra properties and collection expressions.
bool VLayoutGrid::SetDataProperty(ObjectProperty inID, ovak::VJSONLayoutCommand* ioCommand, bool& outRefreshList,
                                  bool& outRelayout)
{
    VGridView& view = *fView;
    const int32_t value = ioCommand->GetLong();
    // The expressions, 625 included, are taken first; only the arrays 445 to 447 are left for the
    // next branch.
    if (lgrp_IsRowStyle(inID) && inID >= 457) {
        // An expression by its formula kind; empty: none.
        SetFormula(lgrp_RowStyleSlot(inID) + 1, ioCommand->GetString());
        outRelayout = true;
        return true;
    }
    if (lgrp_IsRowStyle(inID)) {
        // A name (an array); empty: none.
        VGridData* data = lgrp_NewData(ioCommand->GetString(), inID <= 447);
        view.SetDataStyle(lgrp_RowStyleSlot(inID), data);
        // Same ownership as in SetFormula: the view gets the data first, then the local count is
        // released.
        if (data != nullptr)
            data->Release();
        outRelayout = true;
        return true;
    }
    switch (inID) {
        case 441: {
            // Choices 2 to 4 become kinds 1 to 3. Choice 1 and any number out of range give an
            // array list box, so nothing is refused here.
            const EGridKind kind = value >= 2 && value <= 4 ? EGridKind(value - 1) : kGrid_Array;
            SetDataKind(kind);
            // A collection list box shows no variable; the others keep no
            // collection expressions.
            if (kind == kGrid_Collection) {
                SetVariableName(ovak::VString(), 10);
            } else {
                // The expressions are lost for good: going back to a collection afterwards starts
                // with empty ones.
                fCollectionExpr.Clear();
                fCurrentItemExpr.Clear();
                fCurrentItemPosExpr.Clear();
                fSelectedItemsExpr.Clear();
            }
            outRefreshList = outRelayout = true;
            break;
        }
        case 539: {
            // Always an array, never an expression, which matches GetProperty reading only arrays
            // for 539. This change asks for neither a redraw nor a layout.
            VGridData* data = lgrp_NewData(ioCommand->GetString(), true);
            view.SetExtraProperties(data);
            if (data != nullptr)
                data->Release();
            break;
        }
        default:
            return false;
    }
    return true;
}

// The list box's other settings: scroll bars, grid lines, columns, selection, headers and footers, actions.
bool VLayoutGrid::SetViewProperty(ObjectProperty inID, ovak::VJSONLayoutCommand* ioCommand, bool& outRefreshList,
                                  bool& outRelayout)
{
    VGridView& view = *fView;
    const int32_t value = ioCommand->GetLong();
    switch (inID) {
        case 247:
            // The flag is kept twice, in the view and in the form object, and both must be set
            // together. GetProperty reads the view's.
            view.SetFocusable(value != 0);
            fFocusable = value != 0;
            outRefreshList = true;
            break;
        case 537:
        case 538: {
            // Choices 1 automatic, 2 shown, 3 hidden.
            const int32_t mode = value == 1   ? kGridScrollBar_Auto
                                 : value == 2 ? kGridScrollBar_Shown
                                              : kGridScrollBar_Hidden;
            if (inID == 537)
                view.SetHScrollBarsMode(mode, false, false);
            else
                view.SetVScrollBarsMode(mode, false, false);
            outRelayout = true;
            break;
        }
        case 600:
            view.SetColumnResizing(value == 1 ? kColumnResizing_Proportional : kColumnResizing_Legacy);
            outRelayout = true;
            break;
        case 615:
            view.SetGotoPage(value == 2);
            break;
        case 438:
            // Grid lines take -2 as their automatic colour, like the backgrounds and unlike the
            // fonts.
            lgrp_SetColor(view.GetVGridColor(), uint32_t(value), -2);
            outRelayout = true;
            break;
        case 440:
            lgrp_SetColor(view.GetHGridColor(), uint32_t(value), -2);
            outRelayout = true;
            break;
        case 434: {
            // A negative count is refused before any column is touched.
            if (value < 0)
                return RefuseProperty(inID, ioCommand);
            const int32_t count = view.GetColumnCount();
            // Columns are added and removed at the end, numbered from 1. From 3 columns, a value
            // of 5 inserts 2 at position 4, and a value of 1 removes 2 starting with column 2. An
            // equal value changes no column.
            if (value > count)
                InsertColumns(count + 1, value - count);
            else if (value < count)
                RemoveColumns(value + 1, count - value);
            outRefreshList = outRelayout = true;
            break;
        }
        case 444:
            view.SetCellSelectionMode(lgrp_SelectionOfChoice(value));
            break;
        case 448:
            // Neither the fixed nor the locked columns can outnumber the columns there are; 0
            // stands for none.
            if (value < 0 || value > view.GetColumnCount())
                return RefuseProperty(inID, ioCommand);
            view.SetFixedColumnCount(value);
            break;
        case 545:
            view.SetHierarchical(value != 0);
            // The first column carries the arrays of the levels, so it is made visible when the
            // hierarchy is turned on. Turning it off leaves the column as it is.
            if (value != 0 && view.GetColumnCount() > 0)
                view.GetColumn(1)->SetLayoutVisible(true);
            outRefreshList = outRelayout = true;
            break;
        case 566:
            if (value < 0 || value > view.GetColumnCount())
                return RefuseProperty(inID, ioCommand);
            view.SetLockedColumnCount(value);
            outRefreshList = outRelayout = true;
            break;
        case 581:
            // Not a refusal with a beep: the property doesn't exist for other list boxes, so the
            // command counts as not handled.
            if (!fFromScrollArea)
                return false;
            // One property drives three behaviours, which are switched on or off together.
            fSelectWithElem0 = fExtendsSingleColumn = fDragColumn = value != 0;
            outRefreshList = outRelayout = true;
            break;
        case 594:
            // The action is kept as a number and as a name, and the two must agree: 30 with
            // "displaySubrecord", 12 with "editSubrecord", 0 with "none". GetProperty goes by the
            // number alone, so a new action has to be added in both places and there.
            fDoubleClickAction = uint8_t(value == 3 ? 30 : value == 2 ? 12 : 0);
            fDoubleClickActionName = ovak::VString(value == 3   ? "displaySubrecord"
                                                   : value == 2 ? "editSubrecord"
                                                                : "none");
            break;
        case 601:
            SetRowsHeightsArray(ioCommand->GetString());
            outRelayout = true;
            break;
        default:
            return false;
    }
    return true;
}
