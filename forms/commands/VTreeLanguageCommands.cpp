// The language's hierarchical list commands and the action command: each
// reads its parameters and calls one operation of the back end. A list is
// given by its reference, or, in the star form, by "*" and the name of the
// form object that shows it.
#include <cstring>
#include <functional>

#include "forms/actions/detail/StdActionURL.h"
#include "forms/actions/V8ZActionManager.h"
#include "forms/actions/VTreeCommands.h"
#include "forms/commands/detail/VFormCommandTarget.h"
#include "forms/runtime/VFormContext_runtime.h"
#include "Sources/CoreRuntime/VCoreRuntime.h"
#include "Sources/CoreRuntime/detail/ValueCmdsSupport.h"
#include "Sources/CoreRuntime/params/VCommandGuards.h"
#include "designlists/VDesignLists.h"
#include "language/definition/VCommandRegistration.h"
#include "language/definition/VCommandNumbers.h"
#include "platform/core/VPictureValue.h"
#include "values/ArrayElements.h"
#include "values/calling/VCommandParams.h"
#include "values/context/VLanguageErrors.h"
#include "opening/menus/V8ZActionUIState.h"
#include "values/datasources/VDataSource.h"
#include "values/tokens/TokenFormat.h"

namespace ovak {

namespace {

using Cell = champvar_template<256>;

// The list operand at the front of a command: "*; name" or a reference.
// The number of the parameter after it.
struct ListOperand {
    int32_t fRef = 0;
    VString fName;
    int fNext = 2;
    bool fReadFailed = false;   // the name could not be read (the read raised its error)
};

ListOperand ReadListOperand(runtime8zLink* inLink)
{
    ListOperand operand;
    if (IsStarParam(inLink, 1)) {
        operand.fReadFailed = !GetStringParam(inLink, 2, operand.fName);
        operand.fNext = 3;
    } else {
        operand.fRef = GetLongParam(inLink, 1);
    }
    return operand;
}

VFormContext* RunningForm() { return VFormContext_runtime::GetRunningForm(); }

// Calls inCall once for each pass over the list objects the operand names
// (every match, or the first only), with that pass's object name.
void ForEachPass(const ListOperand& inList, bool inAll, const std::function<void(const VString&)>& inCall)
{
    VTreeCommandsIterator passes(RunningForm(), inList.fName, inAll);
    VString name;
    while (passes.Next(name))
        inCall(name);
}

bool Given(runtime8zLink* inLink, int inNumber)
{
    return inNumber <= inLink->fParameterCount && GetParamKind(inLink, inNumber) != 5;
}

// Whether an output parameter stands in the call (a variable not assigned
// yet has no kind, so Given does not tell).
bool Present(runtime8zLink* inLink, int inNumber) { return inNumber <= inLink->fParameterCount; }

std::vector<int32_t> ReadLongArray(runtime8zLink* inLink, int inNumber)
{
    std::vector<int32_t> values;
    Cell cell;
    std::memset(&cell, 0, sizeof cell);
    GetParamCV(inLink, inNumber, cell);
    const int32_t count = GetArraySize(&cell);
    for (int32_t i = 1; i <= count; ++i)
        values.push_back(GetLongFromArray(cell, i));
    DisposeCV(&cell);
    return values;
}

std::vector<VString> ReadTextArray(runtime8zLink* inLink, int inNumber)
{
    std::vector<VString> values;
    Cell cell;
    std::memset(&cell, 0, sizeof cell);
    GetParamCV(inLink, inNumber, cell);
    const int32_t count = GetArraySize(&cell);
    for (int32_t i = 1; i <= count; ++i) {
        VString text;
        if (GetStringFromArrayWithFormat(cell, i, text, 0, VString(), nullptr) == kCV_OK)
            values.push_back(text);
        else
            values.push_back(VString());
    }
    DisposeCV(&cell);
    return values;
}

// Writes an array into parameter inNumber; false, the error reported, when
// it could not be written.
bool WriteLongArray(runtime8zLink* inLink, int inNumber, const std::vector<int32_t>& inValues)
{
    Cell array;
    std::memset(&array, 0, sizeof array);
    array.fKind = CV_Undefined;
    if (NewArray(&array, CV_LongArray, 0, 0) != kCV_OK)
        return false;
    bool ok = true;
    for (int32_t value : inValues)
        ok = ok && AddLongToArray(&array, value) == kCV_OK;
    VRefPtr<VDataSource> target = AdoptRef(CreateDataSource(inLink, inNumber, false));
    if (!ok || !target) {
        DisposeCV(&array);
        return false;
    }
    return ReportDataSourceError(inLink->fBlock, target->SetValue(array, kDSOpt_HandOver), CV_LongArray);
}

bool WriteTextArray(runtime8zLink* inLink, int inNumber, const std::vector<VString>& inValues)
{
    Cell array;
    std::memset(&array, 0, sizeof array);
    array.fKind = CV_Undefined;
    if (NewArray(&array, CV_StrUnicodeArray, 0, 0) != kCV_OK)
        return false;
    bool ok = true;
    for (const VString& value : inValues)
        ok = ok && AddStringToArray(&array, value) == kCV_OK;
    VRefPtr<VDataSource> target = AdoptRef(CreateDataSource(inLink, inNumber, false));
    if (!ok || !target) {
        DisposeCV(&array);
        return false;
    }
    return ReportDataSourceError(inLink->fBlock, target->SetValue(array, kDSOpt_HandOver), CV_StrUnicodeArray);
}

// 375: New list → reference.
void cmd_NewList(runtime8zLink* inLink) { returnLong(inLink, VTreeCommands::NewVTree(inLink->GetHostDatabase())); }

// 376: Append to list(list; text; item ref {; sublist {; expanded}}).
void cmd_AppendToList(runtime8zLink* inLink)
{
    VString text;
    if (!GetStringParam(inLink, 2, text))
        return;
    const int32_t sublist = Given(inLink, 4) ? GetLongParam(inLink, 4) : 0;
    const bool expanded = Given(inLink, 5) && GetBoolParam(inLink, 5);
    (void)VTreeCommands::Command8Z_AppendToList(GetLongParam(inLink, 1), text, GetLongParam(inLink, 3), sublist,
                                                expanded);
}

// 377: Clear list(list {; *}): with the star its sublists too.
void cmd_ClearList(runtime8zLink* inLink)
{
    VTreeCommands::Command8Z_ClearList(GetLongParam(inLink, 1), IsStarParam(inLink, 2), inLink->GetHostDatabase());
}

// 378: Get list item(list; position | *; ref; text {; sublist {; expanded}}).
void cmd_GetListItem(runtime8zLink* inLink)
{
    const ListOperand list = ReadListOperand(inLink);
    if (list.fReadFailed)
        return;
    const int n = list.fNext;
    const bool current = IsStarParam(inLink, n);
    int32_t ref = 0, sublist = 0;
    bool expanded = false;
    VString text;
    const bool wantSublist = Present(inLink, n + 3), wantExpanded = Present(inLink, n + 4);
    bool found = false;
    ForEachPass(list, false, [&](const VString& inName) {
        found = VTreeCommands::Command8Z_GetListItem(list.fRef, inName, current ? 0 : GetLongParam(inLink, n), current,
                                                     ref, text, wantSublist ? &sublist : nullptr,
                                                     wantExpanded ? &expanded : nullptr, RunningForm());
    });
    if (!found)
        return;
    SetLongParam(inLink, n + 1, ref);
    SetStringParam(inLink, n + 2, text);
    if (wantSublist)
        SetLongParam(inLink, n + 3, sublist);
    if (wantExpanded)
        SetBoolParam(inLink, n + 4, expanded);
}

// 379: Selected list items(list {; array {; *}}) → the first position (or
// reference with the star).
void cmd_SelectedListItems(runtime8zLink* inLink)
{
    const ListOperand list = ReadListOperand(inLink);
    if (list.fReadFailed)
        return;
    const int n = list.fNext;
    const bool array = Given(inLink, n) && !IsStarParam(inLink, n);
    const bool byRef = IsStarParam(inLink, array ? n + 1 : n);
    std::vector<int32_t> items;
    ForEachPass(list, false, [&](const VString& inName) {
        VTreeCommands::Command8Z_SelectedListItems(list.fRef, inName, items, byRef, RunningForm());
    });
    if (array)
        WriteLongArray(inLink, n, items);
    returnLong(inLink, items.empty() ? 0 : items.front());
}

// 380: Count list items(list {; *}): with the star every item.
void cmd_CountListItems(runtime8zLink* inLink)
{
    const ListOperand list = ReadListOperand(inLink);
    if (list.fReadFailed)
        return;
    int32_t count = 0;
    ForEachPass(list, false, [&](const VString& inName) {
        VTreeCommands::Command8Z_CountListItems(list.fRef, inName, IsStarParam(inLink, list.fNext), count,
                                                RunningForm());
    });
    returnLong(inLink, count);
}

// 381: Select list item by position(list; position {; positions}).
void cmd_SelectListItemByPosition(runtime8zLink* inLink)
{
    const ListOperand list = ReadListOperand(inLink);
    if (list.fReadFailed)
        return;
    // The position when above 0, then the array's positions.
    std::vector<int32_t> positions;
    if (const int32_t position = GetLongParam(inLink, list.fNext); position > 0)
        positions.push_back(position);
    if (Given(inLink, list.fNext + 1))
        for (int32_t position : ReadLongArray(inLink, list.fNext + 1))
            positions.push_back(position);
    ForEachPass(list, true, [&](const VString& inName) {
        VTreeCommands::Command8Z_SelectListItemByPosition(list.fRef, inName, positions, RunningForm());
    });
}

// 382: Redraw list(list): lists redraw by themselves.
void cmd_RedrawList(runtime8zLink* inLink) { VTreeCommands::Command8Z_RedrawList(GetLongParam(inLink, 1)); }

// 385: Set list item(list; ref | *; text; new ref {; sublist {; expanded}}).
void cmd_SetListItem(runtime8zLink* inLink)
{
    const ListOperand list = ReadListOperand(inLink);
    if (list.fReadFailed)
        return;
    const int n = list.fNext;
    const bool current = IsStarParam(inLink, n);
    VString text;
    if (!GetStringParam(inLink, n + 1, text))
        return;
    const int32_t sublist = Given(inLink, n + 3) ? GetLongParam(inLink, n + 3) : -1;
    bool expanded = false;
    const bool hasExpanded = Given(inLink, n + 4);
    if (hasExpanded)
        expanded = GetBoolParam(inLink, n + 4);
    ForEachPass(list, true, [&](const VString& inName) {
        (void)VTreeCommands::Command8Z_SetListItem(list.fRef, inName, current ? 0 : GetLongParam(inLink, n), current,
                                                   text, GetLongParam(inLink, n + 2), sublist,
                                                   hasExpanded ? &expanded : nullptr, RunningForm());
    });
}

// 387: Set list properties(list; appearance {; icon {; line height {;
// double click {; multiple {; editable}}}}}).
void cmd_SetListProperties(runtime8zLink* inLink)
{
    int32_t icon = 0, height = 0;
    bool doubleClick = false, multiple = false, editable = false;
    const bool hasIcon = Given(inLink, 3), hasHeight = Given(inLink, 4), hasDouble = Given(inLink, 5);
    const bool hasMultiple = Given(inLink, 6), hasEditable = Given(inLink, 7);
    if (hasIcon)
        icon = GetLongParam(inLink, 3);
    if (hasHeight)
        height = GetLongParam(inLink, 4);
    // The parameter asks for no expansion on a double click; the list keeps
    // whether a double click expands.
    if (hasDouble)
        doubleClick = !GetBoolParam(inLink, 5);
    if (hasMultiple)
        multiple = GetBoolParam(inLink, 6);
    if (hasEditable)
        editable = GetBoolParam(inLink, 7);
    VTreeCommands::Command8Z_SetListProperties(
        GetLongParam(inLink, 1), GetLongParam(inLink, 2), hasIcon ? &icon : nullptr, hasHeight ? &height : nullptr,
        hasDouble ? &doubleClick : nullptr, hasMultiple ? &multiple : nullptr, hasEditable ? &editable : nullptr);
}

// 632: Get list properties(list; appearance {; icon {; height {; double
// click {; multiple {; editable}}}}}).
void cmd_GetListProperties(runtime8zLink* inLink)
{
    // An unknown list reads as appearance 2, expanding on no double click.
    VTree::Properties p;
    if (!VTreeCommands::Command8Z_GetListProperties(GetLongParam(inLink, 1), p)) {
        p = VTree::Properties();
        p.fAppearance = 2;
    }
    SetLongParam(inLink, 2, p.fAppearance);
    if (Present(inLink, 3))
        SetLongParam(inLink, 3, p.fIcon);
    if (Present(inLink, 4))
        SetLongParam(inLink, 4, p.fLineHeight);
    if (Present(inLink, 5))
        SetBoolParam(inLink, 5, !p.fDoubleClickExpands);
    if (Present(inLink, 6))
        SetBoolParam(inLink, 6, p.fMultipleSelection);
    if (Present(inLink, 7))
        SetBoolParam(inLink, 7, p.fEditable);
}

// 391: Sort list(list {; > or <}).
void cmd_SortList(runtime8zLink* inLink)
{
    VTreeCommands::Command8Z_SortList(GetLongParam(inLink, 1), formcmd::OrderOperand(inLink, 2) != 0);
}

// 621: Is a list(list) → boolean.
void cmd_IsAList(runtime8zLink* inLink)
{
    bool valid = false;
    VTreeCommands::Command8Z_IsAList(GetLongParam(inLink, 1), valid, inLink->GetHostDatabase());
    returnBool(inLink, valid);
}

// 624: Delete list item(list; ref | * {; *}).
void cmd_DeleteListItem(runtime8zLink* inLink)
{
    const ListOperand list = ReadListOperand(inLink);
    if (list.fReadFailed)
        return;
    const int n = list.fNext;
    const bool current = IsStarParam(inLink, n);
    ForEachPass(list, true, [&](const VString& inName) {
        VTreeCommands::Command8Z_DeleteListItem(list.fRef, inName, current, current ? 0 : GetLongParam(inLink, n),
                                                IsStarParam(inLink, n + 1), RunningForm());
    });
}

// 625: Insert list item(list; before ref | *; text; new ref {; sublist {; expanded}}).
void cmd_InsertListItem(runtime8zLink* inLink)
{
    const ListOperand list = ReadListOperand(inLink);
    if (list.fReadFailed)
        return;
    const int n = list.fNext;
    const bool current = IsStarParam(inLink, n);
    VString text;
    if (!GetStringParam(inLink, n + 1, text))
        return;
    const int32_t sublist = Given(inLink, n + 3) ? GetLongParam(inLink, n + 3) : 0;
    const bool expanded = Given(inLink, n + 4) && GetBoolParam(inLink, n + 4);
    // After the first refusal no further list is changed.
    bool ok = true;
    ForEachPass(list, true, [&](const VString& inName) {
        if (ok)
            ok = VTreeCommands::Command8Z_InsertListItem(list.fRef, inName, current,
                                                         current ? 0 : GetLongParam(inLink, n), text,
                                                         GetLongParam(inLink, n + 2), RunningForm(), sublist, expanded);
    });
}

// 626: Copy list(list) → the copy's reference (0 for an unknown list).
void cmd_CopyList(runtime8zLink* inLink)
{
    int32_t ref = 0;
    VTreeCommands::Command8Z_CopyList(GetLongParam(inLink, 1), ref);
    returnLong(inLink, ref);
}

// 629: List item position(list; ref) → position (0 when none).
void cmd_ListItemPosition(runtime8zLink* inLink)
{
    const ListOperand list = ReadListOperand(inLink);
    if (list.fReadFailed)
        return;
    int32_t position = 0;
    ForEachPass(list, false, [&](const VString& inName) {
        VTreeCommands::Command8Z_ListItemPosition(list.fRef, inName, GetLongParam(inLink, list.fNext), position,
                                                  RunningForm());
    });
    returnLong(inLink, position);
}

// 630: Select list item by reference(list; ref {; refs}).
void cmd_SelectListItemByReference(runtime8zLink* inLink)
{
    std::vector<int32_t> refs{GetLongParam(inLink, 2)};
    if (Given(inLink, 3))
        for (int32_t ref : ReadLongArray(inLink, 3))
            refs.push_back(ref);
    VTreeCommands::Command8Z_SelectListItemByReference(GetLongParam(inLink, 1), refs, RunningForm());
}

// 633: List item parent(list; ref | *) → the parent's reference, 0 for a
// top-level item.
void cmd_ListItemParent(runtime8zLink* inLink)
{
    const ListOperand list = ReadListOperand(inLink);
    if (list.fReadFailed)
        return;
    const bool current = IsStarParam(inLink, list.fNext);
    int32_t parent = 0;
    ForEachPass(list, false, [&](const VString& inName) {
        VTreeCommands::Command8Z_ListItemParent(list.fRef, inName, current ? 0 : GetLongParam(inLink, list.fNext),
                                                current, parent, RunningForm());
    });
    returnLong(inLink, parent);
}

// 952: Find in list(list; value; scope {; array {; *}} | {; *}) → the first
// position (or reference with the star), 0 when none.
void cmd_FindInList(runtime8zLink* inLink)
{
    const ListOperand list = ReadListOperand(inLink);
    if (list.fReadFailed)
        return;
    const int n = list.fNext;
    VString value;
    if (!GetStringParam(inLink, n, value))
        return;
    const int32_t scope = GetLongParam(inLink, n + 1);
    const bool array = Given(inLink, n + 2) && !IsStarParam(inLink, n + 2);
    const bool byRef = IsStarParam(inLink, array ? n + 3 : n + 2);
    std::vector<int32_t> results;
    int32_t found = 0;
    ForEachPass(list, false, [&](const VString& inName) {
        VTreeCommands::Command8Z_FindInList(list.fRef, inName, value, scope, array ? &results : nullptr, byRef, found,
                                            RunningForm());
    });
    if (array)
        WriteLongArray(inLink, n + 2, results);
    returnLong(inLink, found);
}

// The item operand at parameter n: "*" for the current item, else a
// reference.
struct ItemOperand {
    int32_t fRef = 0;
    bool fCurrent = false;
};

ItemOperand ReadItemOperand(runtime8zLink* inLink, int inNumber)
{
    ItemOperand item;
    item.fCurrent = IsStarParam(inLink, inNumber);
    if (!item.fCurrent)
        item.fRef = GetLongParam(inLink, inNumber);
    return item;
}

// 386: Set list item properties(list; ref | *; enterable; styles; icon {;
// colour}). The icon is a picture number; a text (a picture address) gives
// no icon.
void cmd_SetListItemProperties(runtime8zLink* inLink)
{
    const ListOperand list = ReadListOperand(inLink);
    if (list.fReadFailed)
        return;
    const int n = list.fNext;
    const ItemOperand item = ReadItemOperand(inLink, n);
    const bool enterable = GetBoolParam(inLink, n + 1);
    const int32_t styles = GetLongParam(inLink, n + 2);
    const int32_t icon = IsAlphaKind(GetParamKind(inLink, n + 3)) ? 0 : GetLongParam(inLink, n + 3);
    const bool hasColor = Given(inLink, n + 4);
    const int32_t color = hasColor ? GetLongParam(inLink, n + 4) : 0;
    ForEachPass(list, true, [&](const VString& inName) {
        (void)VTreeCommands::Command8Z_SetListItemProperties(list.fRef, inName, item.fRef, item.fCurrent, enterable,
                                                             styles, icon, hasColor ? &color : nullptr, RunningForm());
    });
}

// 631: Get list item properties(list; ref | *; enterable {; styles {; icon
// {; colour}}}). An icon is written as its number plus 0x20000, 0 for none.
void cmd_GetListItemProperties(runtime8zLink* inLink)
{
    const ListOperand list = ReadListOperand(inLink);
    if (list.fReadFailed)
        return;
    const int n = list.fNext;
    const ItemOperand item = ReadItemOperand(inLink, n);
    bool enterable = false;
    int32_t styles = 0, icon = 0, color = 0;
    ForEachPass(list, false, [&](const VString& inName) {
        (void)VTreeCommands::Command8Z_GetListItemProperties(list.fRef, inName, item.fRef, item.fCurrent, enterable,
                                                             styles, icon, color, RunningForm());
    });
    SetBoolParam(inLink, n + 1, enterable);
    if (Present(inLink, n + 2))
        SetLongParam(inLink, n + 2, styles);
    if (Present(inLink, n + 3)) {
        if (IsAlphaKind(GetParamKind(inLink, n + 3)))
            SetStringParam(inLink, n + 3, VString());
        else
            SetLongParam(inLink, n + 3, icon != 0 ? icon + 0x20000 : 0);
    }
    if (Present(inLink, n + 4))
        SetLongParam(inLink, n + 4, color);
}

// 953: Set list item font(list; ref | *; font name).
void cmd_SetListItemFont(runtime8zLink* inLink)
{
    const ListOperand list = ReadListOperand(inLink);
    if (list.fReadFailed)
        return;
    const ItemOperand item = ReadItemOperand(inLink, list.fNext);
    // A number is a legacy font number, anything else a font name.
    const int font = list.fNext + 1;
    const bool byNumber = font <= inLink->fParameterCount && IsNumericalKind(GetParamKind(inLink, font));
    const int16_t number = byNumber ? int16_t(GetLongParam(inLink, font)) : 0;
    VString name;
    if (!byNumber && !GetStringParam(inLink, font, name))
        return;
    ForEachPass(list, true, [&](const VString& inName) {
        (void)VTreeCommands::Command8Z_SetListItemFont(list.fRef, inName, item.fRef, item.fCurrent, number,
                                                       byNumber ? nullptr : &name, RunningForm());
    });
}

// 950: Set list item icon(list; ref | *; picture): a picture, or a pointer
// to a picture variable read through it.
void cmd_SetListItemIcon(runtime8zLink* inLink)
{
    const ListOperand list = ReadListOperand(inLink);
    if (list.fReadFailed)
        return;
    const ItemOperand item = ReadItemOperand(inLink, list.fNext);
    const int n = list.fNext + 1;
    VPicture picture;
    if (GetParamKind(inLink, n) == CV_Pointer) {
        VRefPtr<VDataSource> source = AdoptRef(CreateDataSourceFromPointerParam(inLink, n));
        if (!source)
            return;
        if (!ReportDataSourceError(inLink->fBlock, source->GetVPicture(picture), CV_Picture))
            return;
    } else if (!GetVPictureParam(inLink, n, picture)) {
        return;
    }
    ForEachPass(list, true, [&](const VString& inName) {
        (void)VTreeCommands::Command8Z_SetListItemIcon(list.fRef, inName, item.fRef, item.fCurrent, picture,
                                                       RunningForm());
    });
}

// 951: Get list item icon(list; ref | *; picture variable).
void cmd_GetListItemIcon(runtime8zLink* inLink)
{
    const ListOperand list = ReadListOperand(inLink);
    if (list.fReadFailed)
        return;
    const ItemOperand item = ReadItemOperand(inLink, list.fNext);
    VPicture picture;
    ForEachPass(list, false, [&](const VString& inName) {
        (void)VTreeCommands::Command8Z_GetListItemIcon(list.fRef, inName, item.fRef, item.fCurrent, picture,
                                                       RunningForm());
    });
    (void)SetVPictureParam(inLink, list.fNext + 1, picture);
}

// 954: Get list item font(list; ref | *) → the font name.
void cmd_GetListItemFont(runtime8zLink* inLink)
{
    const ListOperand list = ReadListOperand(inLink);
    if (list.fReadFailed)
        return;
    const ItemOperand item = ReadItemOperand(inLink, list.fNext);
    VString font;
    ForEachPass(list, false, [&](const VString& inName) {
        (void)VTreeCommands::Command8Z_GetListItemFont(list.fRef, inName, item.fRef, item.fCurrent, font,
                                                       RunningForm());
    });
    returnString(inLink, font);
}

// The language's name of an item's standard action and the name it is
// kept under.
constexpr const char* kActionSelector = "8Z_standard_action";
constexpr const char* kStoredActionSelector = "8Z_standard_action_name";
constexpr const char* kDistantChildrenSelector = "DistantChildrenID";
constexpr VIndex kMaxSelectorLength = 255;

// The selector at parameter n as the list keeps it; empty when the
// command must do nothing (also when it could not be read: the read raised
// its error).
VString ReadSelector(runtime8zLink* inLink, int inNumber)
{
    VString selector;
    if (!GetStringParam(inLink, inNumber, selector))
        return VString();
    if (selector.GetLength() > kMaxSelectorLength)
        selector.Truncate(kMaxSelectorLength);
    if (selector.EqualToString(VString(kActionSelector), true))
        return VString(kStoredActionSelector);
    // Reserved for the built-in dialogs, which do not run here.
    if (selector.EqualToString(VString(kDistantChildrenSelector), true))
        return VString();
    return selector;
}

// The form of an item parameter follows the kind of the parameter.
VTreeItemParameter::Kind ParameterKind(runtime8zLink* inLink, int inNumber)
{
    const uint8_t kind = GetParamKind(inLink, inNumber);
    if (kind == CV_Real)
        return VTreeItemParameter::kReal;
    if (kind == CV_Bool)
        return VTreeItemParameter::kBool;
    if (IsNumericalKind(kind))
        return VTreeItemParameter::kLong;
    return VTreeItemParameter::kText;
}

// The operands of the item parameter commands: the list, the item, the
// selector and the value's form, read from the value parameter.
struct ParameterOperands {
    ListOperand fList;
    ItemOperand fItem;
    VString fSelector;
    VTreeItemParameter fValue;
    int fValueParam = 0;
};

// False when the selector leaves nothing to do or a text could not be read.
bool ReadParameterOperands(runtime8zLink* inLink, ParameterOperands& outOperands)
{
    outOperands.fList = ReadListOperand(inLink);
    if (outOperands.fList.fReadFailed)
        return false;
    const int n = outOperands.fList.fNext;
    outOperands.fItem = ReadItemOperand(inLink, n);
    outOperands.fSelector = ReadSelector(inLink, n + 1);
    outOperands.fValueParam = n + 2;
    outOperands.fValue.fKind = ParameterKind(inLink, n + 2);
    return !outOperands.fSelector.IsEmpty();
}

// 986: Set list item parameter(list; ref | *; selector; value).
void cmd_SetListItemParameter(runtime8zLink* inLink)
{
    ParameterOperands op;
    if (!ReadParameterOperands(inLink, op))
        return;
    const ListOperand& list = op.fList;
    const ItemOperand& item = op.fItem;
    const VString& selector = op.fSelector;
    VTreeItemParameter& value = op.fValue;
    const int n = op.fValueParam - 2;
    switch (value.fKind) {
        case VTreeItemParameter::kReal:
            value.fReal = GetRealParam(inLink, n + 2);
            break;
        case VTreeItemParameter::kBool:
            value.fBool = GetBoolParam(inLink, n + 2);
            break;
        case VTreeItemParameter::kLong:
            value.fLong = GetLongParam(inLink, n + 2);
            break;
        case VTreeItemParameter::kText:
            if (!GetStringParam(inLink, n + 2, value.fText))
                return;
            break;
    }
    ForEachPass(list, true, [&](const VString& inName) {
        (void)VTreeCommands::Command8Z_SetListItemParameter(list.fRef, inName, item.fRef, item.fCurrent, selector,
                                                            value, RunningForm());
    });
}

// 985: Get list item parameter(list; ref | *; selector; variable): the
// variable keeps the form it has; a boolean keeps its value when the list
// or the item is not found.
void cmd_GetListItemParameter(runtime8zLink* inLink)
{
    ParameterOperands op;
    if (!ReadParameterOperands(inLink, op))
        return;
    const ListOperand& list = op.fList;
    const ItemOperand& item = op.fItem;
    const VString& selector = op.fSelector;
    VTreeItemParameter& value = op.fValue;
    const int n = op.fValueParam - 2;
    if (value.fKind == VTreeItemParameter::kBool)
        value.fBool = GetBoolParam(inLink, n + 2);
    ForEachPass(list, false, [&](const VString& inName) {
        (void)VTreeCommands::Command8Z_GetListItemParameter(list.fRef, inName, item.fRef, item.fCurrent, selector,
                                                            value, RunningForm());
    });
    switch (value.fKind) {
        case VTreeItemParameter::kReal:
            SetRealParam(inLink, n + 2, value.fReal);
            break;
        case VTreeItemParameter::kBool:
            SetBoolParam(inLink, n + 2, value.fBool);
            break;
        case VTreeItemParameter::kLong:
            SetLongParam(inLink, n + 2, value.fLong);
            break;
        case VTreeItemParameter::kText:
            SetStringParam(inLink, n + 2, value.fText);
            break;
    }
}

// 1195: Get list item parameters(list; ref | *; selectors {; values}): the
// standard action is listed under the language's name.
void cmd_GetListItemParameters(runtime8zLink* inLink)
{
    const ListOperand list = ReadListOperand(inLink);
    if (list.fReadFailed)
        return;
    const int n = list.fNext;
    const ItemOperand item = ReadItemOperand(inLink, n);
    std::vector<VString> selectors, values;
    ForEachPass(list, false, [&](const VString& inName) {
        (void)VTreeCommands::Command8Z_GetListItemParameters(list.fRef, inName, item.fRef, item.fCurrent, selectors,
                                                             values, RunningForm());
    });
    for (VString& selector : selectors)
        if (selector.EqualToString(VString(kStoredActionSelector), true))
            selector = VString(kActionSelector);
    WriteTextArray(inLink, n + 1, selectors);
    if (Present(inLink, n + 2))
        WriteTextArray(inLink, n + 2, values);
}

// A list given by its reference or by the name of a choice list: a
// numeric parameter is a reference, anything else a name read as text.
struct ListOrName {
    int32_t fRef = 0;
    VString fName;
    bool fReadFailed = false;   // the name could not be read (the read raised its error)
};

ListOrName ReadListOrName(runtime8zLink* inLink, int inNumber)
{
    ListOrName list;
    if (IsNumericalKind(GetParamKind(inLink, inNumber)))
        list.fRef = GetLongParam(inLink, inNumber);
    else
        list.fReadFailed = !GetStringParam(inLink, inNumber, list.fName);
    return list;
}

// 287: Array to list(texts; list | name {; refs}). A named choice list is
// changed in the database, which a component may not do to its host.
void cmd_ArrayToList(runtime8zLink* inLink)
{
    if (!CheckForbiddenCommandFromComponent(inLink))
        return;
    const std::vector<VString> texts = ReadTextArray(inLink, 1);
    std::vector<int32_t> refs;
    const bool withRefs = Given(inLink, 3);
    if (withRefs)
        refs = ReadLongArray(inLink, 3);
    const ListOrName list = ReadListOrName(inLink, 2);
    if (list.fReadFailed)
        return;
    if (!list.fName.IsEmpty()) {
        if (!CheckDesignWritable(inLink, inLink->GetHostDatabase()))
            return;
        (void)VTreeCommands::Command8Z_ArrayToList(texts, list.fName, withRefs ? &refs : nullptr,
                                                   inLink->GetHostDatabase());
    } else if (list.fRef != 0)
        (void)VTreeCommands::Command8Z_ArrayToList(texts, list.fRef, withRefs ? &refs : nullptr);
}

// 288: List to array(list | name; texts {; refs}).
void cmd_ListToArray(runtime8zLink* inLink)
{
    std::vector<VString> texts;
    std::vector<int32_t> refs;
    const bool withRefs = Given(inLink, 3);
    const ListOrName list = ReadListOrName(inLink, 1);
    if (list.fReadFailed)
        return;
    const bool read = !list.fName.IsEmpty()
                          ? VTreeCommands::Command8Z_ListToArray(list.fName, texts, withRefs ? &refs : nullptr,
                                                                 inLink->GetHostDatabase())
                          : VTreeCommands::Command8Z_ListToArray(list.fRef, texts, withRefs ? &refs : nullptr);
    if (!read)
        return;
    WriteTextArray(inLink, 2, texts);
    if (withRefs)
        WriteLongArray(inLink, 3, refs);
}

// 383: Load list by name(name) → the new list's reference, 0 when the
// database has no choice list of that name.
void cmd_LoadListByName(runtime8zLink* inLink)
{
    VString name;
    if (!GetStringParam(inLink, 1, name))
        return;
    int32_t ref = 0;
    VTreeCommands::Command8Z_LoadListByName(name, ref, inLink->GetHostDatabase());
    returnLong(inLink, ref);
}

// 384: Save list by name(list; name): the list becomes the database's
// choice list of that name (refused to a component on its host, and in a
// packed project, where it would be lost).
void cmd_SaveListByName(runtime8zLink* inLink)
{
    if (!CheckForbiddenCommandFromComponent(inLink) || !CheckDesignWritable(inLink, inLink->GetHostDatabase()))
        return;
    VString name;
    if (!GetStringParam(inLink, 2, name))
        return;
    (void)VTreeCommands::Command8Z_SaveListByName(GetLongParam(inLink, 1), name, inLink->GetHostDatabase());
}

// 957: Get list names(ids; names): the database's choice lists. OK is 0
// when an array could not be written.
void cmd_GetListNames(runtime8zLink* inLink)
{
    std::vector<int32_t> ids;
    std::vector<VString> names;
    VRefPtr<VEnumManager> lists = AdoptRef(VEnumManager::RetainManager(inLink->GetHostDatabase()));
    if (lists)
        for (const auto& [id, name] : lists->GetLists()) {
            ids.push_back(id);
            names.push_back(name);
        }
    const bool written = WriteLongArray(inLink, 1, ids) && WriteTextArray(inLink, 2, names);
    valuecmds::SetOK(inLink, written);
}

// 556: List to blob(list; blob {; *}): with the star the list is appended
// to the BLOB, else it replaces it. OK is 0, the BLOB unchanged, for an
// unknown list.
void cmd_ListToBlob(runtime8zLink* inLink)
{
    const bool append = IsStarParam(inLink, 3);
    std::vector<uint8_t> bytes;
    if (append) {
        VMemoryBuffer<> old;
        if (GetBlobParam(inLink, 2, old)) {
            const auto* data = static_cast<const uint8_t*>(old.GetDataPtr());
            bytes.assign(data, data + old.GetDataSize());
        }
    }
    const bool ok = VTreeCommands::Command8Z_ListToBlob(bytes, GetLongParam(inLink, 1));
    if (ok)
        (void)SetBlobParam(inLink, 2, bytes.data(), int64_t(bytes.size()));
    SetCallOK(inLink, ok);
}

// 557: Blob to list(blob {; offset}) → the list's reference, 0 for none;
// the offset variable moves past the list.
void cmd_BlobToList(runtime8zLink* inLink)
{
    VMemoryBuffer<> blob;
    int32_t ref = 0;
    const bool withOffset = Given(inLink, 2);
    int64_t offset = withOffset ? GetLongParam(inLink, 2) : 0;
    if (GetBlobParam(inLink, 1, blob))
        VTreeCommands::Command8Z_BlobToList(static_cast<const uint8_t*>(blob.GetDataPtr()), blob.GetDataSize(), ref,
                                            offset, inLink->GetHostDatabase());
    if (withOffset)
        SetLongParam(inLink, 2, int32_t(offset));
    SetCallOK(inLink, ref != 0);
    returnLong(inLink, ref);
}

// The empty name of an action.
constexpr int32_t kErr_EmptyActionName = 55685;

// The action of parameter 1 and its target (parameter 2, 1 by default: the
// running form's data entry; any other value the front of the
// application). False, with 55685 raised, for an empty name, and false
// when the name could not be read (the read raised its error).
bool ta_ActionAndTarget(runtime8zLink* inLink, VString& outAction, saisierec*& outEntry)
{
    outEntry = nullptr;
    if (!GetStringParam(inLink, 1, outAction))
        return false;
    if (outAction.IsEmpty()) {
        (void)ThrowError8Z(inLink->GetCalcBlock(), kErr_EmptyActionName);
        return false;
    }
    if (!Given(inLink, 2) || GetLongParam(inLink, 2) == 1)
        if (VFormContext_runtime* form = VFormContext_runtime::GetRunningForm())
            outEntry = form->GetZ();
    return true;
}

// 1439: Invoke action(action {; target}).
void do_InvokeAction(runtime8zLink* inLink)
{
    VString action;
    saisierec* entry = nullptr;
    if (ta_ActionAndTarget(inLink, action, entry))
        (void)V8ZActionManager::Get().InvokeAction(action, entry);
}

// 1442: Action info(action {; target}): the action's state as an object
// ("enabled", "visible", "status", "title" and, for a value, "value").
void do_GetActionInfo(runtime8zLink* inLink)
{
    VString action;
    saisierec* entry = nullptr;
    if (!ta_ActionAndTarget(inLink, action, entry))
        return;
    V8ZActionUIStateCollection states;
    (void)states.Insert(action);
    V8ZActionManager::Get().GetActionsStatus(states, entry);
    VRefPtr<VJSONObject> info = AdoptRef(new VJSONObject());
    auto found = states.Find(action);
    const bool known = found != states.End() && !found->second.State().IsUnknownState();
    VString name;
    (void)V8ZActionManager::GetLocalizedActionName(action, name);   // empty when the action has no title
    bool stored = true;
    if (!known) {
        stored = info->SetPropertyAsBool(VString("enabled"), false) &&
                 info->SetPropertyAsBool(VString("visible"), false) &&
                 info->SetPropertyAsString(VString("status"), VString("unchecked")) &&
                 info->SetPropertyAsString(VString("title"), name);
    } else {
        const V8ZUIState& state = found->second.State();
        const VString& shown = found->second.GetDisplayName();
        stored = info->SetPropertyAsBool(VString("enabled"), state.IsEnabled()) &&
                 info->SetPropertyAsBool(VString("visible"), state.IsVisible()) &&
                 info->SetPropertyAsString(VString("status"), VString(state.IsMixed()     ? "mixed"
                                                                      : state.IsChecked() ? "checked"
                                                                                          : "unchecked")) &&
                 info->SetPropertyAsString(VString("title"), shown.IsEmpty() ? name : shown);
        VString value;
        if (stored && !state.IsMixed() && !found->second.GetValueForUpdate().IsEmpty() &&
            StdActionURL::GetValueParameter(found->second.GetValueForUpdate(), value))
            stored = info->SetPropertyAsString(VString("value"), value);
    }
    if (stored)
        returnJSONObject(inLink, info.Get());
}

}   // namespace

void VTreeCommands::InstallLanguageCommands()
{
    static const VCommandHandlerEntry kHandlers[] = {
        {kCmd_NewHierarchy, &cmd_NewList},
        {kCmd_AppendToHierarchy, &cmd_AppendToList},
        {kCmd_ClearHierarchy, &cmd_ClearList},
        {kCmd_GetHierarchyItem, &cmd_GetListItem},
        {kCmd_SelectedHierarchyItems, &cmd_SelectedListItems},
        {kCmd_CountHierarchyItems, &cmd_CountListItems},
        {kCmd_SelectHierarchyItemByPosition, &cmd_SelectListItemByPosition},
        {kCmd_RedrawHierarchy, &cmd_RedrawList},
        {kCmd_LoadHierarchyByName, &cmd_LoadListByName},
        {kCmd_SaveHierarchyByName, &cmd_SaveListByName},
        {kCmd_SetHierarchyItem, &cmd_SetListItem},
        {kCmd_SetHierarchyProperties, &cmd_SetListProperties},
        {kCmd_SortHierarchy, &cmd_SortList},
        {kCmd_IsAHierarchy, &cmd_IsAList},
        {kCmd_DeleteHierarchyItem, &cmd_DeleteListItem},
        {kCmd_InsertHierarchyItem, &cmd_InsertListItem},
        {kCmd_CopyHierarchy, &cmd_CopyList},
        {kCmd_HierarchyItemPosition, &cmd_ListItemPosition},
        {kCmd_SelectHierarchyItemByReference, &cmd_SelectListItemByReference},
        {kCmd_GetHierarchyProperties, &cmd_GetListProperties},
        {kCmd_HierarchyItemParent, &cmd_ListItemParent},
        {kCmd_FindInHierarchy, &cmd_FindInList},
        {kCmd_SetHierarchyItemProperties, &cmd_SetListItemProperties},
        {kCmd_GetHierarchyItemProperties, &cmd_GetListItemProperties},
        {kCmd_SetHierarchyItemIcon, &cmd_SetListItemIcon},
        {kCmd_GetHierarchyItemIcon, &cmd_GetListItemIcon},
        {kCmd_SetHierarchyItemFont, &cmd_SetListItemFont},
        {kCmd_GetHierarchyItemFont, &cmd_GetListItemFont},
        {kCmd_GetHierarchyItemParameter, &cmd_GetListItemParameter},
        {kCmd_SetHierarchyItemParameter, &cmd_SetListItemParameter},
        {kCmd_GetHierarchyItemParameters, &cmd_GetListItemParameters},
        {kCmd_ArrayToHierarchy, &cmd_ArrayToList},
        {kCmd_HierarchyToArray, &cmd_ListToArray},
        {kCmd_GetHierarchyNames, &cmd_GetListNames},
        {kCmd_ListToBlob, &cmd_ListToBlob},
        {kCmd_BlobToList, &cmd_BlobToList},
        {kCmd_InvokeAction, &do_InvokeAction},
        {kCmd_GetActionInfo, &do_GetActionInfo},
    };
    AddCommandHandlers(kHandlers);
}

}   // namespace ovak
