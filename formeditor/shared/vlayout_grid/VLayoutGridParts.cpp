// The property list's answers of a list box's columns, headers and
// footers: each value lives in the grid element of the part's column (its
// format, font, background, widths, data), read and changed there, so that
// the list box's value bag carries every change.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "formeditor/detail/VJSONLayoutCommand.h"
#include "formeditor/shared/detail/layoutPropertyList_Utils.h"
#include "formeditor/shared/vlayout_grid/VLayoutGrid.h"
#include "formeditor/shared/vlayout_grid/detail/VLayoutGridValues.h"
#include "listbox/VGridCellDisplayer.h"
#include "listbox/VGridColumn.h"
#include "listbox/VGridData.h"
#include "listbox/VGridDataExpression.h"
#include "listbox/VGridFont.h"
#include "listbox/VGridFooter.h"
#include "listbox/VGridFormat.h"
#include "listbox/VGridHeader.h"
#include "listbox/VGridModel.h"
#include "listbox/VGridPropertiesList.h"
#include "listbox/VGridView.h"
#include "platform/core/VValues.h"

using ovak::VJSONLayoutCommand;
using ovak::VString;
using ObjectProperty = LayoutObject::ObjectProperty;

namespace {

// Both the readers and the writers of columns, headers and footers branch on this test, so an id
// added here is sent to the shared font code in all of them.
bool lgsp_IsFont(ObjectProperty inID) { return (inID >= 230 && inID <= 237) || inID == 580; }

// Value types of a column's data: 1 text, 2 boolean, 3 and 4 integers, 5
// 64-bit integer, 6 real, 7 date, 8 time, 9 picture, 10 BLOB, 13 object.
int32_t lgsp_ValueType(const VGridColumn* inColumn)
{
    // A column without a data source, or no column at all, counts as text, so the text properties
    // are the ones it offers.
    const VGridData* data = inColumn != nullptr ? inColumn->GetDataSource() : nullptr;
    return data != nullptr ? data->GetValueType() : 1;
}
bool lgsp_IsNumeric(int32_t inType) { return inType == 3 || inType == 4 || inType == 6; }

// The sub-object kinds' valid properties, when the property list's
// definitions are loaded; without them every property is let through.
bool lgsp_IsValid(int inKind, ObjectProperty inID)
{
    // The kinds asked for below are 1 for columns, 2 for headers and 3 for footers. The range test
    // comes before the array access, as the kind indexes fSubObjValidProps.
    const ovak::VPropListState& state = ovak::PropList_GetState();
    if (inKind < 0 || inKind >= ovak::VPropListState::kSubObjectKinds || state.fSubObjValidProps[inKind] == nullptr)
        return true;
    // Property 393 is let through even when the definitions don't list it.
    return inID == 393 || state.IsValidProperty(inKind, true, inID);
}

// Picture formats of the grid and the choices that show them.
int32_t lgsp_ChoiceOfPicture(int32_t inFormat)
{
    // Goes with lgsp_PictureOfChoice, its near inverse. A format outside 1 to 6 shows as choice 2,
    // the same as format 5.
    switch (inFormat) {
        case 1:
            return 4;
        case 2:
            return 1;
        case 3:
            return 7;
        case 4:
            return 5;
        case 5:
            return 2;
        case 6:
            return 6;
        default:
            return 2;
    }
}
int32_t lgsp_PictureOfChoice(int32_t inChoice)
{
    // Choices 3 and 4 both give format 1, and format 1 reads back as choice 4, so a choice of 3
    // shows as 4 afterwards. The other choices come back as they were: choice 7 gives format 3,
    // which reads as 7.
    static const int32_t kFormats[] = {2, 5, 1, 1, 4, 6, 3};
    // The bound test guards the array index; a choice outside 1 to 7 is stored as format 1 and
    // therefore shows as choice 4.
    return inChoice >= 1 && inChoice <= 7 ? kFormats[inChoice - 1] : 1;
}

// The format parts as the property list reads them.
const VGridPartValue<VGridFormat> kFormatValues[] = {
    {170, [](const VGridFormat& inFormat) { return inFormat.GetAlphaFormat(); }, nullptr},
    {171, [](const VGridFormat& inFormat) { return inFormat.GetNumericFormat(); }, nullptr},
    {172, nullptr, [](const VGridFormat& inFormat) { return inFormat.GetDateFormat(); }},
    {173, nullptr, [](const VGridFormat& inFormat) { return inFormat.GetTimeFormat(); }},
    {174, [](const VGridFormat& inFormat) { return inFormat.GetTrueBooleanString(); }, nullptr},
    {175, [](const VGridFormat& inFormat) { return inFormat.GetFalseBooleanString(); }, nullptr},
    {176, nullptr, [](const VGridFormat& inFormat) { return lgsp_ChoiceOfPicture(inFormat.GetPictureFormat()); }},
    {178, nullptr, [](const VGridFormat& inFormat) { return int32_t(inFormat.GetBooleanFormat()); }},
    {183, nullptr, [](const VGridFormat& inFormat) { return int32_t(inFormat.GetBlankIfNull() != 0); }},
    {514, [](const VGridFormat& inFormat) { return inFormat.GetCheckBoxTitle(); }, nullptr},
    {522, nullptr, [](const VGridFormat& inFormat) { return int32_t(inFormat.IsMultiStyle()); }},
    {559, nullptr, [](const VGridFormat& inFormat) { return int32_t(inFormat.GetStoreWithDefault()); }},
    {593, nullptr, [](const VGridFormat& inFormat) { return int32_t(inFormat.AllowWordWrap()); }},
    {599, nullptr, [](const VGridFormat& inFormat) { return int32_t(inFormat.TruncateWithEllipsis()); }},
};

// A format part into a command (false for an id that is no format part).
bool lgsp_GetFormat(ObjectProperty inID, const VGridFormat& inFormat, VJSONLayoutCommand* ioCommand)
{
    // The table is searched by id, and each row holds either a text getter or a number getter,
    // with null for the other.
    return lgv_GetValue(kFormatValues, inID, inFormat, *ioCommand);
}

// Changes a format part from the command; the mask of the part written
// back, 0 for an id that is no format part or a choice out of range.
uint32_t lgsp_SetFormat(ObjectProperty inID, const VJSONLayoutCommand& inCommand, VGridFormat& ioFormat)
{
    // Read once for all ids; the text parts ignore it and take the command's string instead. Each
    // case returns one bit of the mask the column's or footer's SetFormat receives, so that the
    // other parts of the format aren't written.
    const int32_t value = inCommand.GetLong();
    switch (inID) {
        case 170:
            ioFormat.SetAlphaFormat(inCommand.GetString());
            return 0x1;
        case 171:
            ioFormat.SetNumericFormat(inCommand.GetString());
            return 0x2;
        case 172:
            ioFormat.SetDateFormat(value);
            return 0x4;
        case 173:
            ioFormat.SetTimeFormat(value);
            return 0x8;
        case 174:
            ioFormat.SetTrueBooleanString(inCommand.GetString());
            return 0x40;
        case 175:
            ioFormat.SetFalseBooleanString(inCommand.GetString());
            return 0x80;
        case 176:
            // The choice is turned into the grid's own number here, the reverse of what the getter
            // in kFormatValues does.
            ioFormat.SetPictureFormat(lgsp_PictureOfChoice(value));
            return 0x10;
        case 178:
            // A number that is neither of the two Boolean formats leaves the format as it was, and
            // the mask of 0 keeps the caller from writing it back.
            if (value != VGridFormat::kBoolean_Texts && value != VGridFormat::kBoolean_CheckBox)
                return 0;
            ioFormat.SetBooleanFormat(VGridFormat::BooleanFormat(value));
            return 0x20;
        case 183:
            // The date and time parts carry the option: the formats stay.
            ioFormat.SetBlankIfNull(value != 0 ? 1 : 0);
            // 0x0C joins the date bit 0x4 and the time bit 0x8, as the option has no bit of its
            // own.
            return 0x0C;
        case 514:
            ioFormat.SetCheckBoxTitle(inCommand.GetString());
            return 0x100;
        case 522:
            ioFormat.SetMultiStyle(value != 0);
            return 0x200;
        case 559:
            ioFormat.SetStoreWithDefault(value != 0);
            return 0x400;
        case 593:
            ioFormat.SetAllowWordWrap(value != 0);
            return 0x800;
        case 599:
            ioFormat.SetTruncateWithEllipsis(value != 0);
            return 0x1000;
        default:
            return 0;
    }
}

bool lgsp_IsFormat(ObjectProperty inID)
{
    // The ids must stay in step with kFormatValues and the switch of lgsp_SetFormat. An id
    // accepted here but absent from that switch would give a mask of 0 and change nothing. Note
    // that 177 lies outside the range.
    return (inID >= 170 && inID <= 176) || inID == 178 || inID == 183 || inID == 514 || inID == 522 || inID == 559 ||
           inID == 593 || inID == 599;
}

// The format parts a footer has: the alphanumeric, number, date, time,
// picture and Boolean formats, blank if null, word wrap and ellipsis.
bool lgsp_IsFooterFormat(ObjectProperty inID)
{
    // A subset of lgsp_IsFormat. The Boolean texts 174 and 175, the check box title 514 and the
    // options 522 and 559 are left out, so a footer refuses to read them and ignores a write.
    return (inID >= 170 && inID <= 173) || inID == 176 || inID == 178 || inID == 183 || inID == 593 || inID == 599;
}

// Design kinds of a column's data: 2 to 8 as they are, any other 1.
uint8_t lgsp_DesignKind(int32_t inChoice) { return uint8_t(inChoice >= 2 && inChoice <= 8 ? inChoice : 1); }

// A choice list of the property list and the values its choices stand
// for: choice fFirst + i is fValues[i]; a choice outside the list is
// fNone, and a value no choice stands for reads as choice 1.
struct lgsp_Choices {
    // The number of the first choice in the list; a list starting at 2 leaves choice 1 to stand
    // for no value.
    int32_t fFirst;
    std::array<uint8_t, 8> fValues;
    // How many entries of fValues count. The array has room for 8, and the rest are zero filler
    // that neither method looks at.
    int32_t fCount;
    uint8_t fNone;

    uint8_t ValueOf(int32_t inChoice) const
    {
        // The lower bound is tested before the subtraction, so the index is never negative. With
        // kCollectionKinds, choice 5 gives the value 6, while choice 9 lies past the six entries
        // and gives fNone, here 1.
        return inChoice >= fFirst && inChoice - fFirst < fCount ? fValues[size_t(inChoice - fFirst)] : fNone;
    }
    int32_t ChoiceOf(int32_t inValue) const
    {
        // The first match wins. With kCollectionKinds the value 6 sits at index 4 and reads as
        // choice 5, and the value 5, which has no entry, reads as choice 1.
        for (int32_t i = 0; i < fCount; ++i)
            if (fValues[size_t(i)] == inValue)
                return fFirst + i;
        return 1;
    }
};

// The column types a collection list box offers: string, text, number,
// date, picture and boolean (no time), and the design kinds they stand
// for; another design kind reads as the first.
constexpr lgsp_Choices kCollectionKinds{1, {1, 2, 3, 4, 6, 7}, 6, 1};

// The header and footer variable's name with "<>" for an interprocess one.
VString lgsp_VariableName(const VGridHeaderFooter& inElement)
{
    // Works for headers and footers alike through their common base, so both show the name in the
    // same way.
    VString name;
    inElement.GetFullVariableName(name);
    return name;
}

// Footer variable types (1 alphanumeric, 2 text, 3 real, 4 date, 5 time,
// 6 picture, 7 boolean, 8 object) by their choices: choices 2 to 7 are
// types 1 to 6, 8 the object type; choice 1, which a Boolean footer
// shows, is the Boolean type again, so that a type written back as it
// was read stays what it was.
constexpr lgsp_Choices kFooterVarTypes{1, {7, 1, 2, 3, 4, 5, 6, 8}, 8, 0};
// Footer calculations by their choices (2 to 9; choice 1 none).
constexpr lgsp_Choices kFooterCalculations{2, {4, 3, 1, 8, 2, 6, 7, 5}, 8, 0};

// The form events: property 355 + n is event n.
bool lgsp_IsEvent(ObjectProperty inID) { return inID >= 355 && inID <= 415; }

// A column's array data style 0 to 2 (the row style, font colour and
// background colour of its cells: 445 to 447), and its expression data
// styles (457 to 459).
int32_t lgsp_StyleOf(ObjectProperty inID) { return inID >= 457 ? inID - 457 : inID - 445; }

// No data gives an empty text, which is also what lgsp_SetData takes as the order to remove the
// data, so an unset value read and written back stays unset.
VString lgsp_Expression(const VGridData* inData)
{
    VString text;
    if (inData != nullptr)
        inData->GetExpression(text);
    return text;
}

VString lgsp_ArrayName(const VGridData* inData)
{
    VString name;
    // The kind is tested first because the cast is unchecked. Data of another kind shows an empty
    // name instead of its expression.
    if (inData != nullptr && inData->GetDataKind() == kGridData_Array)
        static_cast<const VGridDataArray*>(inData)->GetFullName(name, 0);
    return name;
}

// Sets a data object made by inMake from the command's text (none for an
// empty text) through inSet.
template <class Make, class Set>
void lgsp_SetData(const VString& inText, Make inMake, Set inSet)
{
    // inMake hands over an object with one reference, which belongs to this function. It is
    // released after inSet has had it, so the receiver must hold a reference of its own. For an
    // empty text inSet is still called, with null, to clear the old data.
    VGridData* data = inText.IsEmpty() ? nullptr : inMake(inText);
    inSet(data);
    if (data != nullptr)
        data->Release();
}

// Whether the column's cells offer a choice list, or enter only the values
// of a required list.
bool lgsp_HasChoiceList(const VGridColumn& inColumn)
{
    // The list may be known by a number or by a reference; either one is enough. A column without
    // a cell displayer has no list.
    const VGridCellDisplayer* cells = inColumn.GetMainCellDisplayer();
    return cells != nullptr && (cells->GetChoiceListID() > 0 || cells->GetChoiceListRef() != 0);
}
bool lgsp_HasRequiredList(const VGridColumn& inColumn)
{
    const VGridCellDisplayer* cells = inColumn.GetMainCellDisplayer();
    // Tested in the same way as the choice list, on the displayer's separate required-list fields,
    // so a column can have one without the other.
    return cells != nullptr && (cells->GetRequiredListID() > 0 || cells->GetRequiredListRef() != 0);
}

// A font property given to a part: the part's font (inGet) with the
// property set, given back when any of it changed (inSet, with the mask of
// the parts changed). True when a style sheet changed: the list refreshes.
template <class Get, class Set>
bool lgsp_SetPartFont(ObjectProperty inID, const VJSONLayoutCommand& inCommand, ovak::V8ZDatabase* inDatabase,
                      Get&& inGet, Set&& inSet)
{
    // The present font is loaded first, so that SetFontProperty changes one property of a complete
    // font rather than of a blank one.
    VGridFont font;
    inGet(font);
    const int32_t mask = VLayoutGrid::SetFontProperty(inID, inCommand, font, inDatabase);
    // A mask of 0 means nothing changed, and the part is then left untouched.
    if (mask != 0)
        inSet(font, mask);
    return (mask & (kGridFont_StyleSheet | kGridFont_AutoStyleSheet)) != 0;
}

// What a header's or footer's own property did: refused (a value out of
// range), set, or set with the list box to lay out again.
enum class lgsp_PartChange { kRefused, kSet, kSetAndRelayout };

// A property given to a header or a footer. Without a command it is
// refused; without the part there is nothing to change. Their font, their
// column's width and their variable they share; inOwn sets the others
// from the command and its number.
template <class Part, class Own>
bool lgsp_SetHeaderFooter(const VGridSubObject& inSub, Part* ioPart, ObjectProperty inID, VJSONLayoutCommand* ioCommand,
                          bool& outRefreshList, bool& outRelayout, Own&& inOwn)
{
    // Cleared before the early returns, so a refused call reports neither a refresh nor a layout.
    // This also has to come before inOwn runs, since the footer's function sets outRefreshList
    // itself.
    outRefreshList = outRelayout = false;
    if (ioCommand == nullptr)
        return false;
    if (ioPart == nullptr)
        return true;
    const int32_t value = ioCommand->GetLong();
    // This start value serves the font, width and variable branches, which don't set it; inOwn
    // replaces it with its own answer.
    lgsp_PartChange change = lgsp_PartChange::kSetAndRelayout;
    if (lgsp_IsFont(inID)) {
        outRefreshList = lgsp_SetPartFont(
            inID, *ioCommand, inSub.GetGrid()->GetDatabase(),
            [ioPart](VGridFont& outFont) { ioPart->GetFont(outFont); },
            [ioPart](const VGridFont& inFont, int32_t inMask) { ioPart->SetFont(inFont, inMask); });
    } else if (inID == 214) {
        // Tested before the cast to 16 bits, where 32768 would no longer fit. The width belongs to
        // the column, so setting it from a header changes the footer and the cells too.
        if (value < 0 || value > 32767)
            return false;
        (void)inSub.GetGrid()->GetGridView()->SetColumnWidth(inSub.GetPos(), int16_t(value), false, true);
    } else if (inID == 241) {
        ioPart->SetVariableName(ioCommand->GetString(), 10);
    } else {
        // Reached only for ids the branches above don't take, so the functions given as inOwn
        // needn't handle fonts, 214 or 241.
        change = inOwn(*ioPart, *ioCommand, value);
    }
    // Leaves before outRelayout is set, so a refused value doesn't cause a new layout.
    if (change == lgsp_PartChange::kRefused)
        return false;
    outRelayout = change == lgsp_PartChange::kSetAndRelayout;
    return true;
}

}   // namespace

// ---- Columns

int VGridSubObjectColumn::CanHandleProperty(ObjectProperty inID) const
{
    // The property list's definitions are asked first; then the answer (1, 0 or -1) depends on the
    // list box's data kind, the column's value type and its format. Property 626 passes even where
    // the definitions reject it, and its own case below decides by the data kind.
    if (!lgsp_IsValid(1, inID) && inID != 626)
        return 0;
    const VGridColumn* column = GetGridColumn();
    if (column == nullptr)
        return 1;
    const EGridKind kind = GetGrid()->GetDataKind();
    const bool collection = kind == kGrid_Collection;
    const int32_t type = lgsp_ValueType(column);
    const bool text = type == 1, boolean = type == 2, picture = type == 9;
    // The format is read once at index 0 and shared by the cases below, which use its Boolean
    // format, multi-style and word wrap settings.
    VGridFormat format;
    column->GetFormat(format, 0);
    const bool hierarchical = GetGrid()->GetGridView()->IsHierarchical();
    // The arrays of the levels are the list box's own.
    if (VLayoutGrid::LevelOfProperty(inID) >= 0)
        return 0;
    switch (inID) {
        case 184:
            // The first column of a hierarchical list box is the exception here, and again for the
            // text format 170.
            return hierarchical && GetPos() == 1 ? -1 : 1;
        case 241:
            return kind == kGrid_Array ? 1 : -1;
        case 170:
            // A collection list box isn't held to the column's value type: it offers the text,
            // number, date and picture formats alike, unless the column is Boolean.
            if (collection)
                return boolean ? -1 : 1;
            if (!text)
                return -1;
            return hierarchical && GetPos() == 1 ? -1 : 1;
        case 171:
            if (collection)
                return boolean ? -1 : 1;
            // A numeric column offers either its number format or, with format kind 2, the check
            // box title of property 514. The two tests must stay opposite, or both or neither
            // would be offered.
            return lgsp_IsNumeric(type) && column->GetFormatKind() != 2 ? 1 : -1;
        case 172:
            if (collection)
                return boolean ? -1 : 1;
            return type == 7 ? 1 : -1;
        case 173:
            return type == 8 ? 1 : -1;
        case 174:
        case 175:
            // The two branches differ for a format that is neither texts nor check box: the
            // collection branch accepts it, the other doesn't.
            if (collection)
                return boolean && format.GetBooleanFormat() != VGridFormat::kBoolean_CheckBox ? 1 : 0;
            return boolean && format.GetBooleanFormat() == VGridFormat::kBoolean_Texts ? 1 : -1;
        case 176:
            if (collection)
                return boolean ? -1 : 1;
            return picture ? 1 : -1;
        case 178:
            return boolean ? 1 : collection ? 0 : -1;
        case 182:
            return lgsp_IsNumeric(type) ? 1 : collection ? 0 : -1;
        case 183:
            if (collection)
                return boolean ? -1 : 1;
            return type == 7 || type == 8 ? 1 : -1;
        case 230:
        case 231:
        case 232:
        case 233:
        case 234:
        case 235:
        case 236:
        case 237:
        case 580:
            return picture ? 0 : 1;
        case 442:
        case 443:
            return GetGrid()->GetGridView()->IsTransparentBack() ? -1 : 1;
        case 445:
        case 446:
        case 447:
        case 512:
            // The array properties here and the expression properties 455 and 457 to 459 exclude
            // each other: an array list box answers 1 for this group and -1 for that one, and the
            // other kinds do the reverse.
            return kind == kGrid_Array ? 1 : -1;
        case 455:
            return kind == kGrid_Array ? -1 : 1;
        case 457:
        case 458:
        case 459:
            return kind == kGrid_Array ? -1 : 1;
        case 523:
            // Asked before the value type, because a column without a data source would count as
            // text and then be judged by its multi-style option.
            if (column->GetDataSource() == nullptr)
                return 1;
            return text && format.IsMultiStyle() ? 1 : -1;
        case 277:
        case 278:
        case 279:
            return type != 13 ? 1 : 0;
        case 585:
            // The save mode depends on the required list, while properties 587 and 588 depend on
            // the choice list. Object columns, type 13, have none of them.
            return type != 13 && lgsp_HasRequiredList(*column) ? 1 : 0;
        case 587:
        case 588:
            return type != 13 && lgsp_HasChoiceList(*column) ? 1 : 0;
        case 514:
            if (boolean)
                return format.GetBooleanFormat() == VGridFormat::kBoolean_CheckBox ? 1 : collection ? 0 : -1;
            if (lgsp_IsNumeric(type))
                return column->GetFormatKind() == 2 ? 1 : collection ? 0 : -1;
            return collection ? 0 : -1;
        case 522:
            return text ? 1 : -1;
        case 529:
            if (kind != kGrid_CurrentSelection && kind != kGrid_NamedSelection)
                return 0;
            return column->GetDataSource() != nullptr && column->GetDataSource()->GetDataKind() == 1 ? -1 : 1;
        case 545:
            return 0;
        case 559:
            return text && format.IsMultiStyle() ? 1 : -1;
        case 593:
            return text || type == 13 ? 1 : -1;
        case 599:
            // Types 9 to 12 are turned away before the format is looked at. For the rest, the
            // ellipsis gives way when word wrap is on.
            if (type >= 9 && type <= 12)
                return -1;
            return format.AllowWordWrap() ? -1 : 1;
        case 626:
            return collection ? 1 : 0;
        default:
            return 1;
    }
}

// Whole families of ids (format, font, events) are handled first, and the switch takes the single
// ones. What it doesn't know goes to VarObject, so a new column property needs its case here to be
// seen before the base class answers.
bool VGridSubObjectColumn::GetProperty(ObjectProperty inID, VJSONLayoutCommand* ioCommand) const
{
    const VGridColumn* column = GetGridColumn();
    if (ioCommand == nullptr || column == nullptr)
        return false;
    if (lgsp_IsFormat(inID)) {
        VGridFormat format;
        column->GetFormat(format, 0);
        return lgsp_GetFormat(inID, format, ioCommand);
    }
    if (lgsp_IsFont(inID)) {
        VGridFont font;
        column->GetFont(font, 0);
        return VLayoutGrid::GetFontProperty(inID, font, ioCommand, GetGrid()->GetDatabase());
    }
    if (lgsp_IsEvent(inID)) {
        // The flag number is the id less 355: property 355 is flag 0 and the last one, 415, is
        // flag 60, which fits the 64 bits of the field used for writing.
        ioCommand->SetLong(column->GetScriptFlags().IsSet(size_t(inID - 355)) ? 1 : 0, false);
        return true;
    }
    const VGridData* data = column->GetDataSource();
    switch (inID) {
        case 182:
            ioCommand->SetLong(column->GetFormatKind(), false);
            return true;
        case 445:
        case 446:
        case 447:
            // lgsp_StyleOf turns 445, 446 and 447 into the styles 0, 1 and 2. A style held as an
            // expression shows an empty array name.
            ioCommand->SetString(lgsp_ArrayName(column->GetDataStyle(lgsp_StyleOf(inID))), false);
            return true;
        case 455:
            ioCommand->SetString(lgsp_Expression(data), false);
            return true;
        case 457:
        case 458:
        case 459:
            // These ids reach the same three styles as 445 to 447 (458 and 446 are both style 1)
            // and differ in how the data is shown.
            ioCommand->SetString(lgsp_Expression(column->GetDataStyle(lgsp_StyleOf(inID))), false);
            return true;
        case 523:
            ioCommand->SetLong(column->GetContextualMenuOption() ? 1 : 0, false);
            return true;
        case 585:
            ioCommand->SetLong(column->GetMainCellDisplayer()->GetChoiceListSaveMode(), false);
            return true;
        case 587:
            ioCommand->SetLong(column->GetMainCellDisplayer()->GetChoiceListAutoInsert() ? 1 : 0, false);
            return true;
        case 588:
            ioCommand->SetLong(column->GetMainCellDisplayer()->GetChoiceListAllowsDeletion() ? 1 : 0, false);
            return true;

        case 184:
            // The property has the reverse sense of the column's flag: a visible column reads 0, a
            // hidden one 1. SetProperty turns it round again.
            ioCommand->SetLong(column->IsLayoutVisible() ? 0 : 1, false);
            return true;
        case 201:
            ioCommand->SetString(GetName(), false);
            return true;
        case 241: {
            VString name;
            // Only an array has a name to show here, and the kind is tested because the cast is
            // unchecked. The text is empty otherwise.
            if (data != nullptr && data->GetDataKind() == kGridData_Array)
                static_cast<const VGridDataArray*>(data)->GetFullName(name, 0);
            ioCommand->SetString(name, false);
            return true;
        }
        case 270:
            ioCommand->SetLong(column->IsEnterable() ? 1 : 0, false);
            return true;
        case 273: {
            VString filter;
            column->GetEntryFilter(filter);
            ioCommand->SetString(filter, false);
            return true;
        }
        case 442:
        case 443: {
            VGridColor color;
            column->GetBackColor(color, 0);
            return VLayoutGrid::GetColorProperty(inID, color, ioCommand);
        }
        case 451:
            ioCommand->SetLong(column->GetWidth(), false);
            return true;
        case 452:
            ioCommand->SetLong(column->GetMinWidth(), false);
            return true;
        case 453:
            ioCommand->SetLong(column->GetMaxWidth(), false);
            return true;
        case 454:
            ioCommand->SetLong(column->IsResizable() ? 1 : 0, false);
            return true;
        case 512:
            // Applies to arrays alone and reads 1 for other data, while 529 and 626 below read the
            // design kind of whatever data source the column has.
            ioCommand->SetLong(
                data != nullptr && data->GetDataKind() == kGridData_Array ? lgsp_DesignKind(data->GetDesignKind()) : 1,
                false);
            return true;
        case 529:
            ioCommand->SetLong(data != nullptr ? lgsp_DesignKind(data->GetDesignKind()) : 1, false);
            return true;
        case 626:
            // Uses the collection list box's shorter list, so the number is a position in that
            // list and not a design kind: design kind 7 shows as 6.
            ioCommand->SetLong(data != nullptr ? kCollectionKinds.ChoiceOf(data->GetDesignKind()) : 1, false);
            return true;
        case 620: {
            const VGridModel* model = GetGrid()->GetGridModel();
            // The unique_ptr frees the value that GetColumnProperty returns. Without a model there
            // is nothing to ask, and an unset property reads as 0.
            std::unique_ptr<ovak::VValueSingle> automatic(
                model != nullptr ? model->GetPropertiesList()->GetColumnProperty(kGridProp_AutomaticRowHeight, column)
                                 : nullptr);
            ioCommand->SetLong(automatic ? automatic->GetLong() : 0, false);
            return true;
        }
        default:
            return VarObject::GetProperty(inID, ioCommand);
    }
}

// Returns false for a refused value or a null command, and true when the property was handled,
// even if nothing changed. The two outputs start as false, and each branch raises those its change
// calls for.
bool VGridSubObjectColumn::SetProperty(ObjectProperty inID, VJSONLayoutCommand* ioCommand, bool& outRefreshList,
                                       bool& outRelayout)
{
    outRefreshList = outRelayout = false;
    VGridColumn* column = GetGridColumn();
    if (ioCommand == nullptr)
        return false;
    if (column == nullptr)
        return true;
    VGridView* view = GetGrid()->GetGridView();
    const int32_t value = ioCommand->GetLong();
    if (lgsp_IsFormat(inID)) {
        VGridFormat format;
        column->GetFormat(format, 0);
        // The whole format is read, one part is changed in the copy, and the mask limits what is
        // written back. With a mask of 0 the column isn't touched.
        const uint32_t mask = lgsp_SetFormat(inID, *ioCommand, format);
        if (mask != 0)
            column->SetFormat(view, format, mask, 0);
        // These four change what other properties answer: the Boolean format decides on 174, 175
        // and 514, multi-style on 523 and 559, and word wrap on the ellipsis. The list therefore
        // has to be read again.
        outRefreshList = inID == 178 || inID == 522 || inID == 593 || inID == 599;
        return true;
    }
    if (lgsp_IsFont(inID)) {
        outRefreshList = lgsp_SetPartFont(
            inID, *ioCommand, GetGrid()->GetDatabase(), [column](VGridFont& outFont) { column->GetFont(outFont, 0); },
            [column](const VGridFont& inFont, int32_t inMask) { column->SetFont(inFont, uint32_t(inMask), 0); });
        outRelayout = true;
        return true;
    }
    if (lgsp_IsEvent(inID)) {
        // The flags are copied, one bit is changed and the whole set is stored, so the column's
        // other events keep their state.
        ovak::VBitField<64> events = column->GetScriptFlags();
        if (value != 0)
            events.Set(size_t(inID - 355));
        else
            events.Clear(size_t(inID - 355));
        column->SetScriptFlags(events);
        return true;
    }
    switch (inID) {
        case 182:
            column->SetFormatKind(uint8_t(value));
            // The format kind decides whether a numeric column offers 171 or 514, hence the
            // refresh.
            outRefreshList = outRelayout = true;
            return true;
        case 445:
        case 446:
        case 447:
            // An array name, or none.
            lgsp_SetData(
                ioCommand->GetString(),
                [](const VString& inName) { return VGridData::CreateGridDataArray(inName, 10); },
                [&](VGridData* inData) { column->SetDataStyle(lgsp_StyleOf(inID), inData); });
            return true;
        case 455: {
            // The data source made from the expression keeps the design kind
            // of the one it replaces.
            const VGridData* previous = column->GetDataSource();
            // Copied as a number before the replacement, because the old data may be gone once
            // SetDataSource has run. A column that had no data starts with design kind 1.
            const uint8_t design = previous != nullptr ? previous->GetDesignKind() : 1;
            lgsp_SetData(
                ioCommand->GetString(),
                [design](const VString& inText) { return new VGridDataExpression(inText, design); },
                [&](VGridData* inData) { column->SetDataSource(inData); });
            outRefreshList = outRelayout = true;
            return true;
        }
        case 457:
        case 458:
        case 459:
            lgsp_SetData(
                ioCommand->GetString(), [](const VString& inText) { return new VGridDataExpression(inText); },
                [&](VGridData* inData) { column->SetDataStyle(lgsp_StyleOf(inID), inData); });
            return true;
        case 523:
            column->SetContextualMenu(value != 0);
            return true;
        case 585:
            // Choice 2 saves the reference of the value chosen, any other
            // the value.
            column->GetMainCellDisplayer()->SetChoiceListSaveMode(
                value == kChoiceList_SaveReference ? kChoiceList_SaveReference : kChoiceList_SaveValue);
            return true;
        case 587:
            column->GetMainCellDisplayer()->SetChoiceListAutoInsert(value == 1);
            return true;
        case 588:
            column->GetMainCellDisplayer()->SetChoiceListAllowsDeletion(value == 1);
            return true;

        case 184:
            // Hidden is 1, so any value below 1 makes the column visible and any value above 0
            // hides it.
            column->SetLayoutVisible(value < 1);
            outRelayout = true;
            return true;
        case 201:
            // The name is accepted but not stored, and no refresh is asked for.
            return true;
        case 241: {
            // The column's array; no name, no array.
            const VString name = ioCommand->GetString();
            VGridData* array = name.IsEmpty() ? nullptr : VGridData::CreateGridDataArray(name, 10);
            // The design kind is carried over while the old data source is still in place; after
            // SetDataSource it couldn't be read from the column any more. Renaming an array thus
            // keeps its type.
            if (array != nullptr && column->GetDataSource() != nullptr)
                array->SetDesignKind(column->GetDataSource()->GetDesignKind());
            // A null array clears the column's data source. The release that follows gives up the
            // reference obtained from the creation call.
            column->SetDataSource(array);
            if (array != nullptr)
                array->Release();
            outRelayout = true;
            return true;
        }
        case 270:
            column->SetEnterable(value != 0);
            return true;
        case 273:
            column->SetEntryFilter(ioCommand->GetString());
            return true;
        case 442:
        case 443: {
            VGridColor color;
            // The present colour is loaded first, so that the one property is changed in a
            // complete colour, and the returned mask tells SetBackColor what to write.
            column->GetBackColor(color, 0);
            column->SetBackColor(color, VLayoutGrid::SetColorProperty(inID, *ioCommand, color), 0);
            outRelayout = true;
            return true;
        }
        case 451:
            // The bounds are those of the 16-bit width the view takes, with negative widths
            // refused. The view sets the width, not the column itself.
            if (value < 0 || value > 32767)
                return false;
            (void)view->SetColumnWidth(GetPos(), int16_t(value), false, true);
            outRefreshList = outRelayout = true;
            return true;
        case 452:
        case 453:
            // Unlike the width, the minimum and maximum also accept -1. The upper bound keeps the
            // value within the 16-bit cast.
            if (value < -1 || value > 32767)
                return false;
            if (inID == 452)
                column->SetMinWidth(int16_t(value));
            else
                column->SetMaxWidth(int16_t(value));
            outRefreshList = outRelayout = true;
            return true;
        case 454:
            column->SetResizable(value != 0);
            return true;
        case 512: {
            VGridData* data = column->GetDataSource();
            // Data that isn't an array has no array type to change; the call succeeds and leaves
            // it alone.
            if (data == nullptr || data->GetDataKind() != kGridData_Array)
                return true;
            data->SetDesignKind(lgsp_DesignKind(value));
            // The value type is asked after the design kind was changed, so it is the new one.
            // Multi-style belongs to text columns, so any other type drops the option; 0x200 is
            // its bit in lgsp_SetFormat.
            if (data->GetValueType() != 1) {
                VGridFormat format;
                column->GetFormat(format, 0);
                format.SetMultiStyle(false);
                column->SetFormat(view, format, 0x200, 0);
            }
            outRefreshList = outRelayout = true;
            return true;
        }
        case 529:
        case 626: {
            // A column without a data source gets an empty expression of
            // that type.
            const uint8_t design = inID == 529 ? lgsp_DesignKind(value) : kCollectionKinds.ValueOf(value);
            // Existing data is changed in place, which keeps its expression or name.
            if (VGridData* data = column->GetDataSource()) {
                data->SetDesignKind(design);
            } else {
                auto* expression = new VGridDataExpression(VString(), design);
                column->SetDataSource(expression);
                // Gives up the reference held since the creation, now that the column has been
                // given the object.
                expression->Release();
            }
            outRefreshList = outRelayout = true;
            return true;
        }
        case 620: {
            // Only 0 and 1 are settings.
            if (value != 0 && value != 1)
                return false;
            const ovak::VLong setting(value);
            GetGrid()->GetGridModel()->GetPropertiesList()->SetColumnProperty(kGridProp_AutomaticRowHeight, column,
                                                                              &setting);
            // The new row height affects the layout, while the properties offered stay the same,
            // so no refresh is asked for.
            outRelayout = true;
            return true;
        }
        default:
            return VarObject::SetProperty(inID, ioCommand, outRefreshList, outRelayout);
    }
}

// ---- Headers

int VGridSubObjectHeader::CanHandleProperty(ObjectProperty inID) const { return lgsp_IsValid(2, inID) ? 1 : 0; }

bool VGridSubObjectHeader::GetProperty(ObjectProperty inID, VJSONLayoutCommand* ioCommand) const
{
    // A header without its grid element refuses reads, whereas SetProperty accepts the write and
    // does nothing.
    const VGridHeader* header = GetGridHeader();
    if (ioCommand == nullptr || header == nullptr)
        return false;
    if (lgsp_IsFont(inID)) {
        VGridFont font;
        header->GetFont(font);
        return VLayoutGrid::GetFontProperty(inID, font, ioCommand, GetGrid()->GetDatabase());
    }
    switch (inID) {
        case 201:
            ioCommand->SetString(GetName(), false);
            return true;
        case 214:
            // The header has no width of its own and shows its column's, the same value as
            // property 451 of the column.
            ioCommand->SetLong(header->GetParentColumn()->GetWidth(), false);
            return true;
        case 241:
            ioCommand->SetString(lgsp_VariableName(*header), false);
            return true;
        case 242:
            ioCommand->SetString(header->GetTitle(), false);
            return true;
        case 352:
            ioCommand->SetString(header->GetIconNameId(), false);
            return true;
        // The icon's source and location show as positions in their
        // lists, from 1 for the value 0.
        case 460:
            // A source of 1 shows as position 2. SetProperty takes the 1 off again, so the two
            // must change together.
            ioCommand->SetLong(header->GetIconSource() + 1, false);
            return true;
        case 461:
            ioCommand->SetLong(header->GetIconLocation() + 1, false);
            return true;
        case 590:
            // The list box's memorize-value option.
            ioCommand->SetLong(GetGrid()->GetGridView()->GetMemorizeValue() ? 1 : 0, false);
            return true;
        default:
            // Headers don't fall back on VarObject as columns do, so an id without a case here is
            // refused.
            return false;
    }
}

bool VGridSubObjectHeader::SetProperty(ObjectProperty inID, VJSONLayoutCommand* ioCommand, bool& outRefreshList,
                                       bool& outRelayout)
{
    // The shared function deals with a null command or header, the font, the width and the
    // variable. The function given here sees only the header's own ids and gets a valid header.
    return lgsp_SetHeaderFooter(
        *this, GetGridHeader(), inID, ioCommand, outRefreshList, outRelayout,
        [this, inID](VGridHeader& ioHeader, const VJSONLayoutCommand& inCommand, int32_t inValue) {
            switch (inID) {
                case 242:
                    ioHeader.SetTitle(inCommand.GetString());
                    return lgsp_PartChange::kSetAndRelayout;
                case 352:
                    ioHeader.SetIconNameId(inCommand.GetString());
                    return lgsp_PartChange::kSetAndRelayout;
                case 460:
                    // Positions 1 to 8: the sources 0 to 7 of the header's icon.
                    if (inValue < 1 || inValue > 8)
                        return lgsp_PartChange::kRefused;
                    // The test above keeps the value between 0 and 7, so the cast to 8 bits loses
                    // nothing.
                    ioHeader.SetIconSource(uint8_t(inValue - 1));
                    return lgsp_PartChange::kSetAndRelayout;
                case 461:
                    // Positions 1 to 3: none, left, right.
                    if (inValue < 1 || inValue > 3)
                        return lgsp_PartChange::kRefused;
                    ioHeader.SetIconLocation(uint8_t(inValue - 1));
                    return lgsp_PartChange::kSetAndRelayout;
                case 590:
                    // Stored in the view and not in the header, so changing it through one header
                    // changes what every header of the list box shows. The layout isn't affected.
                    GetGrid()->GetGridView()->SetMemorizeValue(inValue != 0);
                    return lgsp_PartChange::kSet;
                default:
                    // An unknown id is accepted without any change, although GetProperty refuses
                    // to read it.
                    return lgsp_PartChange::kSet;
            }
        });
}

// ---- Footers

int VGridSubObjectFooter::CanHandleProperty(ObjectProperty inID) const
{
    if (!lgsp_IsValid(3, inID))
        return 0;
    const VGridFooter* footer = GetGridFooter();
    // Without the footer its type can't be known, so a property the definitions allow is offered.
    if (footer == nullptr)
        return 1;
    // The footer's type decides which one of the formats 170 to 173, 176 and 178 is offered. A
    // text footer, type 2, has none of them.
    const int32_t type = footer->GetValueKind();
    if (lgsp_IsFont(inID) || inID == 230)
        return type == 6 ? 0 : 1;
    switch (inID) {
        case 170:
            return type == 1 ? 1 : -1;
        case 171:
            return type == 3 ? 1 : -1;
        case 172:
            return type == 4 ? 1 : -1;
        case 173:
            return type == 5 ? 1 : -1;
        case 176:
            return type == 6 ? 1 : -1;
        case 178:
            return type == 7 ? 1 : -1;
        case 183:
            // Blank if null serves dates and times, the two formats whose bits carry the option in
            // lgsp_SetFormat.
            return type == 4 || type == 5 ? 1 : -1;
        case 182:
            return -1;
        case 442:
            return GetGrid()->GetGridView()->IsTransparentBack() ? -1 : 1;
        case 599: {
            VGridFormat format;
            footer->GetFormat(format);
            // Word wrap and ellipsis exclude each other here as in a column, but without the
            // column's test on the value type.
            return format.AllowWordWrap() ? -1 : 1;
        }
        default:
            return 1;
    }
}

bool VGridSubObjectFooter::GetProperty(ObjectProperty inID, VJSONLayoutCommand* ioCommand) const
{
    const VGridFooter* footer = GetGridFooter();
    if (ioCommand == nullptr || footer == nullptr)
        return false;
    // Taken before the switch, so the switch needs no case for a format id. The footer's format
    // takes no index, unlike the column's.
    if (lgsp_IsFooterFormat(inID)) {
        VGridFormat format;
        footer->GetFormat(format);
        return lgsp_GetFormat(inID, format, ioCommand);
    }
    switch (inID) {
        case 201:
            ioCommand->SetString(GetName(), false);
            return true;
        case 204:
            // Type 3 sits at index 3 of a list that starts at 1, so it shows as choice 4, and
            // choice 4 written back gives type 3 again.
            ioCommand->SetLong(kFooterVarTypes.ChoiceOf(footer->GetValueKind()), false);
            return true;
        case 214:
            ioCommand->SetLong(footer->GetParentColumn()->GetWidth(), false);
            return true;
        case 241:
            ioCommand->SetString(lgsp_VariableName(*footer), false);
            return true;
        case 442: {
            VGridColor color;
            footer->GetBackColor(color);
            return VLayoutGrid::GetColorProperty(inID, color, ioCommand);
        }
        case 565:
            // The list starts at choice 2: content type 8 sits at index 3 and shows as choice 5. A
            // content type of 0 isn't in the list and shows as choice 1, which writes back as 0.
            ioCommand->SetLong(kFooterCalculations.ChoiceOf(footer->GetContentType()), false);
            return true;
        default:
            // The font ids come last here, which works because none of the cases above uses one of
            // them.
            if (lgsp_IsFont(inID)) {
                VGridFont font;
                footer->GetFont(font);
                return VLayoutGrid::GetFontProperty(inID, font, ioCommand, GetGrid()->GetDatabase());
            }
            return false;
    }
}

bool VGridSubObjectFooter::SetProperty(ObjectProperty inID, VJSONLayoutCommand* ioCommand, bool& outRefreshList,
                                       bool& outRelayout)
{
    // The function captures outRefreshList by reference and sets it directly, since its return
    // value can ask for a new layout but not for a refresh.
    return lgsp_SetHeaderFooter(
        *this, GetGridFooter(), inID, ioCommand, outRefreshList, outRelayout,
        [inID, &outRefreshList](VGridFooter& ioFooter, const VJSONLayoutCommand& inCommand, int32_t inValue) {
            if (lgsp_IsFooterFormat(inID)) {
                VGridFormat format;
                ioFooter.GetFormat(format);
                // Same course as for a column: one part is changed in a copy and written by its
                // mask. A new layout is asked for even when the mask is 0.
                const uint32_t mask = lgsp_SetFormat(inID, inCommand, format);
                if (mask != 0)
                    ioFooter.SetFormat(format, mask);
                // These three change which of the footer's properties or choices apply; 522 isn't
                // listed as it is no footer format.
                outRefreshList = inID == 178 || inID == 593 || inID == 599;
                return lgsp_PartChange::kSetAndRelayout;
            }
            switch (inID) {
                case 204:
                    // Choices 1 to 8 each have a type, and a choice outside them sets type 0. The
                    // type decides which formats the footer offers, so the list is refreshed.
                    ioFooter.SetValueKind(kFooterVarTypes.ValueOf(inValue));
                    outRefreshList = true;
                    return lgsp_PartChange::kSetAndRelayout;
                case 442: {
                    VGridColor color;
                    // Loaded first so that the parts of the colour the command doesn't name keep
                    // their present values.
                    ioFooter.GetBackColor(color);
                    ioFooter.SetBackColor(color, VLayoutGrid::SetColorProperty(inID, inCommand, color));
                    return lgsp_PartChange::kSetAndRelayout;
                }
                case 565:
                    (void)ioFooter.SetContentType(kFooterCalculations.ValueOf(inValue), false);
                    // Set whatever SetContentType answers, as its result is dropped on purpose by
                    // the cast to void.
                    outRefreshList = true;
                    return lgsp_PartChange::kSetAndRelayout;
                default:
                    // Ids that are no concern of a footer are accepted and change nothing, so
                    // neither a refresh nor a new layout follows.
                    return lgsp_PartChange::kSet;
            }
        });
}
