// The language's hierarchical list commands and the action command: each
// reads its parameters and calls one operation of the back end. A list is
// given by its reference, or, in the star form, by "*" and the name of the
// form object that shows it.
#include <cstring>

#include "forms/actions/V8ZActionManager.h"
#include "forms/actions/VTreeCommands.h"
#include "forms/commands/VFormCommandTarget.h"
#include "forms/runtime/VFormContext_runtime.h"
#include "Sources/CoreRuntime/VCoreRuntime.h"
#include "language/definition/VCommandRegistration.h"
#include "values/ArrayElements.h"
#include "values/calling/VCommandParams.h"
#include "values/datasources/VDataSource.h"
#include "values/tokens/TokenFormat.h"

namespace ovak {

namespace {

using Cell = champvar_template<256>;

// The list operand at the front of a command: "*; name" or a reference.
// The number of the parameter after it.
struct ListOperand {
    // fRef and fName are alternatives: in the star form fRef stays 0 and the name counts,
    // otherwise fName stays empty. The handlers pass both to the back end together.
    int32_t fRef = 0;
    VString fName;
    // The default fits the reference form, where the list takes one parameter. The star form takes
    // two, so ReadListOperand raises this to 3. Handlers must count their later parameters from
    // here, not from fixed numbers.
    int fNext = 2;
};

// With (12; 5) this gives fRef 12 and fNext 2. With (*; "tree"; 5) it gives fRef 0, fName "tree"
// and fNext 3. Either way the 5 is found at fNext.
ListOperand ReadListOperand(runtime8zLink* inLink)
{
    ListOperand operand;
    if (IsStarParam(inLink, 1)) {
        (void)GetStringParam(inLink, 2, operand.fName);
        operand.fNext = 3;
    } else {
        operand.fRef = GetLongParam(inLink, 1);
    }
    return operand;
}

// The result can be null, which do_InvokeAction tests for; the list handlers pass it on to the
// back end as it is.
VFormContext* RunningForm() { return VFormContext_runtime::GetRunningForm(); }

// A parameter inside the count still reads as absent when its kind is 5. Handlers therefore ask
// this before reading an optional parameter, and a later one can be present while an earlier one
// is not.
bool Given(runtime8zLink* inLink, int inNumber)
{
    return inNumber <= inLink->fParameterCount && GetParamKind(inLink, inNumber) != 5;
}

// Copies the array parameter into a vector. Element i of the array lands at index i - 1, and an
// array of size 0 gives an empty vector.
std::vector<int32_t> ReadLongArray(runtime8zLink* inLink, int inNumber)
{
    std::vector<int32_t> values;
    Cell cell;
    // The cell starts as raw stack memory, so it is zeroed before GetParamCV fills it and
    // DisposeCV later reads it.
    std::memset(&cell, 0, sizeof cell);
    GetParamCV(inLink, inNumber, cell);
    const int32_t count = GetArraySize(&cell);
    // Elements are counted from 1, so the loop includes count itself and never reads element 0.
    for (int32_t i = 1; i <= count; ++i)
        values.push_back(GetLongFromArray(cell, i));
    DisposeCV(&cell);
    return values;
}

// The text counterpart of ReadLongArray, with the same counting from 1. The vector gets exactly
// one entry per element, whether or not the element could be read as text.
std::vector<VString> ReadTextArray(runtime8zLink* inLink, int inNumber)
{
    std::vector<VString> values;
    Cell cell;
    std::memset(&cell, 0, sizeof cell);
    GetParamCV(inLink, inNumber, cell);
    const int32_t count = GetArraySize(&cell);
    for (int32_t i = 1; i <= count; ++i) {
        VString text;
        // An element that cannot be turned into text becomes an empty string rather than being
        // skipped. If element 2 of 3 fails, the third text still sits at index 2, in step with a
        // reference array read by ReadLongArray.
        if (GetStringFromArrayWithFormat(cell, i, text, 0, VString(), nullptr) == kCV_OK)
            values.push_back(text);
        else
            values.push_back(VString());
    }
    DisposeCV(&cell);
    return values;
}

// Replaces the variable behind a parameter with a newly built array. The array is completed before
// SetValue is called, so a failure while building it leaves the variable as it was.
void WriteLongArray(runtime8zLink* inLink, int inNumber, const std::vector<int32_t>& inValues)
{
    Cell array;
    std::memset(&array, 0, sizeof array);
    array.fKind = CV_Undefined;
    if (NewArray(&array, CV_LongArray, 0, 0) != kCV_OK)
        return;
    // Once one element fails, the && stops further additions while the loop runs out. A partly
    // filled array is then disposed of below instead of being stored.
    bool ok = true;
    for (int32_t value : inValues)
        ok = ok && AddLongToArray(&array, value) == kCV_OK;
    // AdoptRef takes over the reference that CreateDataSource returns, so the data source is
    // released when target goes out of scope, on the early return too.
    VRefPtr<VDataSource> target = AdoptRef(CreateDataSource(inLink, inNumber, false));
    // This path still owns the array and must dispose of it. After SetValue with kDSOpt_HandOver
    // there is no DisposeCV here, because the array has been handed over; adding one would dispose
    // of it twice.
    if (!ok || !target) {
        DisposeCV(&array);
        return;
    }
    (void)ReportDataSourceError(inLink->fBlock, target->SetValue(array, kDSOpt_HandOver), CV_LongArray);
}

// Works like WriteLongArray, with the same handling of failure and ownership, but builds a
// CV_StrUnicodeArray. The kind given to NewArray and the one given to ReportDataSourceError must
// stay the same.
void WriteTextArray(runtime8zLink* inLink, int inNumber, const std::vector<VString>& inValues)
{
    Cell array;
    std::memset(&array, 0, sizeof array);
    array.fKind = CV_Undefined;
    if (NewArray(&array, CV_StrUnicodeArray, 0, 0) != kCV_OK)
        return;
    bool ok = true;
    for (const VString& value : inValues)
        ok = ok && AddStringToArray(&array, value) == kCV_OK;
    VRefPtr<VDataSource> target = AdoptRef(CreateDataSource(inLink, inNumber, false));
    // Either a failed element or a missing target ends here, with the array disposed of and the
    // variable untouched.
    if (!ok || !target) {
        DisposeCV(&array);
        return;
    }
    (void)ReportDataSourceError(inLink->fBlock, target->SetValue(array, kDSOpt_HandOver), CV_StrUnicodeArray);
}

// 375: New list → reference.
void cmd_NewList(runtime8zLink* inLink) { returnLong(inLink, VTreeCommands::NewVTree(inLink->GetHostDatabase())); }

// 376: Append to list(list; text; item ref {; sublist {; expanded}}).
void cmd_AppendToList(runtime8zLink* inLink)
{
    VString text;
    (void)GetStringParam(inLink, 2, text);
    // Left out, the sublist is passed as 0 and the expanded state as false, so (list; "A"; 7)
    // appends with 0 and false. cmd_SetListItem uses other defaults, since it changes an existing
    // item.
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
    // All later numbers hang on n. With a reference n is 2 and the results go to parameters 3 to
    // 6; in the star form n is 3 and they go to 4 to 7.
    const int n = list.fNext;
    const bool current = IsStarParam(inLink, n);
    int32_t ref = 0, sublist = 0;
    bool expanded = false;
    VString text;
    // Decided once and used twice: a null pointer tells the back end that the value is not wanted,
    // and the same flag keeps the write below from touching a parameter that was not given.
    const bool wantSublist = Given(inLink, n + 3), wantExpanded = Given(inLink, n + 4);
    // On false the handler returns before any write, so the caller's variables keep their old
    // values. A star in the position's place is passed as the current flag with position 0 and is
    // not read as a number.
    if (!VTreeCommands::Command8Z_GetListItem(list.fRef, list.fName, current ? 0 : GetLongParam(inLink, n), current,
                                              ref, text, wantSublist ? &sublist : nullptr,
                                              wantExpanded ? &expanded : nullptr, RunningForm()))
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
    const int n = list.fNext;
    // The star may follow the list directly or come after the array, so the parameter at n has to
    // be classified first. With a reference, (list; *) finds the star at 2, and (list; array; *)
    // takes 2 as the array and looks for the star at 3.
    const bool array = Given(inLink, n) && !IsStarParam(inLink, n);
    const bool byRef = IsStarParam(inLink, array ? n + 1 : n);
    std::vector<int32_t> items;
    VTreeCommands::Command8Z_SelectedListItems(list.fRef, list.fName, items, byRef, RunningForm());
    // The array is written even when nothing is selected, which empties the caller's array instead
    // of leaving old entries in it.
    if (array)
        WriteLongArray(inLink, n, items);
    // The result is the first entry of the same vector, so it is a position or a reference just as
    // the array's entries are. The empty test is needed because front() on an empty vector is
    // undefined.
    returnLong(inLink, items.empty() ? 0 : items.front());
}

// 380: Count list items(list {; *}): with the star every item.
void cmd_CountListItems(runtime8zLink* inLink)
{
    const ListOperand list = ReadListOperand(inLink);
    // Starts at 0, so that is the result if the back end does not set a count.
    int32_t count = 0;
    VTreeCommands::Command8Z_CountListItems(list.fRef, list.fName, IsStarParam(inLink, list.fNext), count,
                                            RunningForm());
    returnLong(inLink, count);
}

// 381: Select list item by position(list; position {; positions}).
void cmd_SelectListItemByPosition(runtime8zLink* inLink)
{
    const ListOperand list = ReadListOperand(inLink);
    // The single position always comes first and the array's entries follow in order: position 4
    // with an array of 2 and 4 gives 4, 2, 4. Duplicates are not removed here.
    std::vector<int32_t> positions{GetLongParam(inLink, list.fNext)};
    if (Given(inLink, list.fNext + 1))
        for (int32_t position : ReadLongArray(inLink, list.fNext + 1))
            positions.push_back(position);
    VTreeCommands::Command8Z_SelectListItemByPosition(list.fRef, list.fName, positions, RunningForm());
}

// 382: Redraw list(list): lists redraw by themselves.
void cmd_RedrawList(runtime8zLink* inLink) { VTreeCommands::Command8Z_RedrawList(GetLongParam(inLink, 1)); }

// 385: Set list item(list; ref | *; text; new ref {; sublist {; expanded}}).
void cmd_SetListItem(runtime8zLink* inLink)
{
    const ListOperand list = ReadListOperand(inLink);
    const int n = list.fNext;
    const bool current = IsStarParam(inLink, n);
    VString text;
    (void)GetStringParam(inLink, n + 1, text);
    // An omitted sublist is passed as -1, which keeps it distinct from an explicit 0. Using 0 for
    // both would lose that difference before the back end sees it.
    const int32_t sublist = Given(inLink, n + 3) ? GetLongParam(inLink, n + 3) : -1;
    // Omitted and false must also stay apart: without the parameter the back end gets a null
    // pointer, with it a pointer to the value read.
    bool expanded = false;
    const bool hasExpanded = Given(inLink, n + 4);
    if (hasExpanded)
        expanded = GetBoolParam(inLink, n + 4);
    (void)VTreeCommands::Command8Z_SetListItem(list.fRef, list.fName, current ? 0 : GetLongParam(inLink, n), current,
                                               text, GetLongParam(inLink, n + 2), sublist,
                                               hasExpanded ? &expanded : nullptr, RunningForm());
}

// 387: Set list properties(list; appearance {; icon {; line height {;
// double click {; multiple {; editable}}}}}).
void cmd_SetListProperties(runtime8zLink* inLink)
{
    int32_t icon = 0, height = 0;
    bool doubleClick = false, multiple = false, editable = false;
    // Each optional property has its own flag, and the call below turns a cleared flag into a null
    // pointer. The zeros and falses above are thus never passed as if the caller had asked for
    // them. A property can be left out while a later one is set.
    const bool hasIcon = Given(inLink, 3), hasHeight = Given(inLink, 4), hasDouble = Given(inLink, 5);
    const bool hasMultiple = Given(inLink, 6), hasEditable = Given(inLink, 7);
    if (hasIcon)
        icon = GetLongParam(inLink, 3);
    if (hasHeight)
        height = GetLongParam(inLink, 4);
    if (hasDouble)
        doubleClick = GetBoolParam(inLink, 5);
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
    // The parameter numbers 2 to 7 match those of cmd_SetListProperties, so a change to the order
    // in one has to be made in the other.
    VTree::Properties p;
    // For a false result nothing is written, and the caller's variables keep their values.
    // Otherwise the appearance is written without a check, while the rest go only to parameters
    // that were given.
    if (!VTreeCommands::Command8Z_GetListProperties(GetLongParam(inLink, 1), p))
        return;
    SetLongParam(inLink, 2, p.fAppearance);
    if (Given(inLink, 3))
        SetLongParam(inLink, 3, p.fIcon);
    if (Given(inLink, 4))
        SetLongParam(inLink, 4, p.fLineHeight);
    if (Given(inLink, 5))
        SetBoolParam(inLink, 5, p.fDoubleClickExpands);
    if (Given(inLink, 6))
        SetBoolParam(inLink, 6, p.fMultipleSelection);
    if (Given(inLink, 7))
        SetBoolParam(inLink, 7, p.fEditable);
}

// 391: Sort list(list {; > or <}).
void cmd_SortList(runtime8zLink* inLink)
{
    // OrderOperand's result is reduced to a flag: zero becomes false and any other value true.
    VTreeCommands::Command8Z_SortList(GetLongParam(inLink, 1), formcmd::OrderOperand(inLink, 2) != 0);
}

// 621: Is a list(list) → boolean.
void cmd_IsAList(runtime8zLink* inLink)
{
    // Preset to false, which is the answer unless the back end sets it.
    bool valid = false;
    VTreeCommands::Command8Z_IsAList(GetLongParam(inLink, 1), valid, inLink->GetHostDatabase());
    returnBool(inLink, valid);
}

// 624: Delete list item(list; ref | * {; *}).
void cmd_DeleteListItem(runtime8zLink* inLink)
{
    const ListOperand list = ReadListOperand(inLink);
    const int n = list.fNext;
    // Up to three stars can occur, told apart by place alone. In (*; "tree"; *; *) the first
    // selects the star form, the one at 3 means the current item, and the one at 4 is the final
    // option.
    const bool current = IsStarParam(inLink, n);
    VTreeCommands::Command8Z_DeleteListItem(list.fRef, list.fName, current, current ? 0 : GetLongParam(inLink, n),
                                            IsStarParam(inLink, n + 1), RunningForm());
}

// 625: Insert list item(list; before ref | *; text; new ref {; sublist {; expanded}}).
void cmd_InsertListItem(runtime8zLink* inLink)
{
    const ListOperand list = ReadListOperand(inLink);
    const int n = list.fNext;
    const bool current = IsStarParam(inLink, n);
    VString text;
    (void)GetStringParam(inLink, n + 1, text);
    // As in cmd_AppendToList, a new item gets 0 and false for what is left out; there is no
    // earlier state that would need to be kept.
    const int32_t sublist = Given(inLink, n + 3) ? GetLongParam(inLink, n + 3) : 0;
    const bool expanded = Given(inLink, n + 4) && GetBoolParam(inLink, n + 4);
    (void)VTreeCommands::Command8Z_InsertListItem(list.fRef, list.fName, current, current ? 0 : GetLongParam(inLink, n),
                                                  text, GetLongParam(inLink, n + 2), RunningForm(), sublist, expanded);
}

// 626: Copy list(list) → the copy's reference (0 for an unknown list).
void cmd_CopyList(runtime8zLink* inLink)
{
    // The 0 promised for an unknown list comes from this initial value or from the back end; the
    // handler makes no check of its own.
    int32_t ref = 0;
    VTreeCommands::Command8Z_CopyList(GetLongParam(inLink, 1), ref);
    returnLong(inLink, ref);
}

// 629: List item position(list; ref) → position (0 when none).
void cmd_ListItemPosition(runtime8zLink* inLink)
{
    const ListOperand list = ReadListOperand(inLink);
    int32_t position = 0;
    VTreeCommands::Command8Z_ListItemPosition(list.fRef, list.fName, GetLongParam(inLink, list.fNext), position,
                                              RunningForm());
    returnLong(inLink, position);
}

// 630: Select list item by reference(list; ref {; refs}).
void cmd_SelectListItemByReference(runtime8zLink* inLink)
{
    // Reads parameters 1 to 3 at fixed numbers, without ReadListOperand, so the star form does not
    // apply. The single reference goes first, then those of the array.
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
    // The star is tested before the number is read, so a current item travels as reference 0 with
    // the flag set.
    const bool current = IsStarParam(inLink, list.fNext);
    int32_t parent = 0;
    VTreeCommands::Command8Z_ListItemParent(list.fRef, list.fName, current ? 0 : GetLongParam(inLink, list.fNext),
                                            current, parent, RunningForm());
    returnLong(inLink, parent);
}

// 952: Find in list(list; value; scope {; array {; *}} | {; *}) → the first
// position (or reference with the star), 0 when none.
void cmd_FindInList(runtime8zLink* inLink)
{
    const ListOperand list = ReadListOperand(inLink);
    const int n = list.fNext;
    VString value;
    (void)GetStringParam(inLink, n, value);
    const int32_t scope = GetLongParam(inLink, n + 1);
    // The same test as in cmd_SelectedListItems, moved past the value and the scope. With a
    // reference, n is 2: the array or star is looked for at 4, and after an array the star at 5.
    const bool array = Given(inLink, n + 2) && !IsStarParam(inLink, n + 2);
    const bool byRef = IsStarParam(inLink, array ? n + 3 : n + 2);
    std::vector<int32_t> results;
    // Unlike in cmd_SelectedListItems, the result comes from the back end separately and not from
    // the vector, because without an array no results are collected.
    int32_t found = 0;
    VTreeCommands::Command8Z_FindInList(list.fRef, list.fName, value, scope, array ? &results : nullptr, byRef, found,
                                        RunningForm());
    if (array)
        WriteLongArray(inLink, n + 2, results);
    returnLong(inLink, found);
}

// 287: Array to list(texts; list {; refs}).
void cmd_ArrayToList(runtime8zLink* inLink)
{
    const std::vector<VString> texts = ReadTextArray(inLink, 1);
    std::vector<int32_t> refs;
    // Without the third parameter the back end gets a null pointer, which differs from an array
    // that was given but is empty.
    const bool withRefs = Given(inLink, 3);
    if (withRefs)
        refs = ReadLongArray(inLink, 3);
    (void)VTreeCommands::Command8Z_ArrayToList(texts, GetLongParam(inLink, 2), withRefs ? &refs : nullptr);
}

// 288: List to array(list; texts {; refs}).
void cmd_ListToArray(runtime8zLink* inLink)
{
    std::vector<VString> texts;
    std::vector<int32_t> refs;
    const bool withRefs = Given(inLink, 3);
    // Both arrays are written only after the back end has succeeded, so a failure leaves the
    // caller's texts and references as they were.
    if (!VTreeCommands::Command8Z_ListToArray(GetLongParam(inLink, 1), texts, withRefs ? &refs : nullptr))
        return;
    WriteTextArray(inLink, 2, texts);
    if (withRefs)
        WriteLongArray(inLink, 3, refs);
}

// 556: List to blob(list; blob {; *}): with the star the list is appended
// to the BLOB, else it replaces it. OK is 0, the BLOB unchanged, for an
// unknown list.
void cmd_ListToBlob(runtime8zLink* inLink)
{
    const bool append = IsStarParam(inLink, 3);
    std::vector<uint8_t> bytes;
    // For appending, the present content is loaded first and the back end is handed that vector.
    // If the BLOB cannot be read, the vector stays empty and the list is written as if to an empty
    // BLOB.
    if (append) {
        VMemoryBuffer<> old;
        if (GetBlobParam(inLink, 2, old)) {
            const auto* data = static_cast<const uint8_t*>(old.GetDataPtr());
            bytes.assign(data, data + old.GetDataSize());
        }
    }
    // The variable is written only on success. The work is done on a copy, so a failure cannot
    // leave it half changed.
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
    // Without an offset variable reading starts at 0. The back end can move this local value,
    // which is copied back below.
    int64_t offset = withOffset ? GetLongParam(inLink, 2) : 0;
    if (GetBlobParam(inLink, 1, blob))
        VTreeCommands::Command8Z_BlobToList(static_cast<const uint8_t*>(blob.GetDataPtr()), blob.GetDataSize(), ref,
                                            offset, inLink->GetHostDatabase());
    // Written back on failure too. If the BLOB could not be read, the offset has not moved and the
    // variable gets the value it had.
    if (withOffset)
        SetLongParam(inLink, 2, int32_t(offset));
    // OK follows the reference alone: 0, the preset value, means that no list was made.
    SetCallOK(inLink, ref != 0);
    returnLong(inLink, ref);
}

// 1439: Invoke action(action {; 1}): with 1, for the running form; else
// for the front of the application.
void do_InvokeAction(runtime8zLink* inLink)
{
    VString action;
    (void)GetStringParam(inLink, 1, action);
    // Stays null unless the second parameter is 1 and a form is running. Any other number, or 1
    // without a running form, therefore invokes the action with no entry.
    saisierec* entry = nullptr;
    if (Given(inLink, 2) && GetLongParam(inLink, 2) == 1)
        if (VFormContext_runtime* form = VFormContext_runtime::GetRunningForm())
            entry = form->GetZ();
    (void)V8ZActionManager::Get().InvokeAction(action, entry);
}

}   // namespace

void VTreeCommands::InstallLanguageCommands()
{
    // Each number must match the one in the comment over its handler, and may appear only once. A
    // handler missing here is never reached, since the functions are local to this file. Static
    // storage keeps the table alive after this method returns.
    static const VCommandHandlerEntry kHandlers[] = {
        {375, &cmd_NewList},
        {376, &cmd_AppendToList},
        {377, &cmd_ClearList},
        {378, &cmd_GetListItem},
        {379, &cmd_SelectedListItems},
        {380, &cmd_CountListItems},
        {381, &cmd_SelectListItemByPosition},
        {382, &cmd_RedrawList},
        {385, &cmd_SetListItem},
        {387, &cmd_SetListProperties},
        {391, &cmd_SortList},
        {621, &cmd_IsAList},
        {624, &cmd_DeleteListItem},
        {625, &cmd_InsertListItem},
        {626, &cmd_CopyList},
        {629, &cmd_ListItemPosition},
        {630, &cmd_SelectListItemByReference},
        {632, &cmd_GetListProperties},
        {633, &cmd_ListItemParent},
        {952, &cmd_FindInList},
        {287, &cmd_ArrayToList},
        {288, &cmd_ListToArray},
        {556, &cmd_ListToBlob},
        {557, &cmd_BlobToList},
        {1439, &do_InvokeAction},
    };
    AddCommandHandlers(kHandlers);
}

}   // namespace ovak
