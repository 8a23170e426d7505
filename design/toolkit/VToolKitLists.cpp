// The list pages of the toolbox: help tips, choice lists, style sheets and
// entry filters. Each holds the design lock of its list, answers the
// private commands its form calls (each finding its page through the
// current toolbox, and doing nothing when another page is shown), and
// stores every change at once through the list's manager.
#include <algorithm>
#include <vector>

#include "database/V8ZDatabase.h"
#include "database/V8ZUserLockManager.h"
#include "database/VDesignNotices.h"
#include "designlists/VDesignFilters.h"
#include "designlists/VDesignLists.h"
#include "designlists/VTipsManager.h"
#include "designlists/filters/VFilterManager.h"
#include "designlists/stylesheets/VStyleSheet.h"
#include "design/toolkit/detail/VToolKitPages.h"
#include "design/toolkit/detail/ToolKitParams.h"
#include "forms/actions/VTreeCommands.h"
#include "formeditor/VFormEditorMgr.h"
#include "interpreter/processes/V8ZTask.h"
#include "opening/VXliffLocalizationManager.h"
#include "opening/dialogs/VStandardDialogs.h"
#include "opening/localization/V8ZLocalizationManager.h"
#include "platform/core/VIntlMgr.h"
#include "platform/graphics/VFont.h"
#include "platform/gui/VWindow.h"
#include "values/VTree.h"

namespace ovak {

using namespace toolkit_detail;

namespace {

// The reload command the design notices send to an open page.
constexpr OsType kReloadCommand = FourCC("ReLE");

V8ZUserLockManager* ListLocks()
{
    V8ZDatabase* host = ToolKit::GetHost();
    return host != nullptr ? host->GetUserLockManager() : nullptr;
}

// Ignores case and diacritics, so "Colour" and "colour" count as one name, and a change of case
// alone is not taken for a rename.
bool SameName(const VString& inA, const VString& inB)
{
    const VIntlMgr* intl = VIntlMgr::GetDefaultMgr();
    return intl != nullptr ? intl->EqualString(inA, inB, false) : inA.EqualToString(inB, false);
}

// Items of a localized string list from item 1 until one is missing.
std::vector<VString> ListItems(int32_t inList, int32_t inCount = 0)
{
    std::vector<VString> items;
    V8ZLocalizationManager* manager = GetApplicationLocalizationManager();
    if (manager == nullptr)
        return items;
    // Strings are numbered from 1. With inCount 0 only the first missing or empty item ends the
    // loop; with 2, at most items 1 and 2 are read.
    for (int32_t i = 1; inCount == 0 || i <= inCount; ++i) {
        VString item;
        if (!manager->LocalizeStrSharpCode(inList, i, item) || item.IsEmpty())
            break;
        items.push_back(item);
    }
    return items;
}

// The reload command: the page's reload variable and the form's
// outside-call cycle.
bool ReloadPage(V8ZDialog* inDialog, const V8ZCommand* inCommand, const char* inVariable)
{
    if (inCommand == nullptr || inCommand->fCode != kReloadCommand)
        return false;
    // The variable is set before the cycle, so the form's code finds it at 1 when the outside-call
    // event runs.
    inDialog->SetLong(VString(inVariable), 1);
    (void)inDialog->DoCycle(kFormEvent_OutsideCall);
    return true;
}

// The element of a text array of the form at a row (from 1).
VString TextAt(V8ZDialog* inDialog, const char* inArray, int32_t inRow)
{
    std::vector<VString> texts;
    // The row is tested to be at least 1 before the cast to size_t, which would turn a negative
    // row into a huge number.
    if (inDialog == nullptr || !inDialog->GetTextArray(VString(inArray), texts) || inRow < 1 ||
        size_t(inRow) > texts.size())
        return VString();
    return texts[size_t(inRow - 1)];
}

// The number of a number array of the form at a row (from 1), 0 when none.
int32_t NumberAt(V8ZDialog* inDialog, const char* inArray, int32_t inRow)
{
    std::vector<double> numbers;
    // 0 is returned for a missing array or row, but an array may hold 0 itself: a caller whose ids
    // can be 0 tests the row as well.
    if (inDialog == nullptr || !inDialog->GetNumberArray(VString(inArray), numbers) || inRow < 1 ||
        size_t(inRow) > numbers.size())
        return 0;
    return int32_t(numbers[size_t(inRow - 1)]);
}

size_t RowCount(V8ZDialog* inDialog, const char* inArray)
{
    std::vector<VString> texts;
    // Counts the form's array as it is now, not the store; called after a refill to size the
    // selection array that goes with it.
    return inDialog != nullptr && inDialog->GetTextArray(VString(inArray), texts) ? texts.size() : 0;
}

// "A filter is already named "x": choose another name."
VString NameTaken(const char* inWhat, const VString& inName)
{
    VString why(inWhat);
    why += VString(" is already named \"");
    why += inName;
    why += VString("\": choose another name.");
    return why;
}

// The points of a size entry: its digits (at most four), 0 for anything
// else.
int32_t PointsOf(VString inSize)
{
    inSize.TrimeSpaces();
    // " 12 " gives 12, while "12pt", "-3" and "12345" give 0. Four digits keep the conversion far
    // from overflow, and callers refuse the 0 with their own size test.
    const bool digits = !inSize.IsEmpty() && inSize.GetLength() <= 4 &&
                        std::all_of(inSize.GetCPointer(), inSize.GetCPointer() + inSize.GetLength(),
                                    [](UniChar c) { return c >= '0' && c <= '9'; });
    return digits ? inSize.GetLong() : 0;
}

// The platform rows of the style sheets page, in the order the font arrays
// and the style commands use them.
constexpr VStyleSheet::StyleSheetPlatform kStylePlatforms[] = {VStyleSheet::kPlatform_Mac,
                                                               VStyleSheet::kPlatform_Win2000,
                                                               VStyleSheet::kPlatform_XP, VStyleSheet::kPlatform_Vista};

// Names the form's font array for a platform; _FillFontArrays adds "_nonloc" to get its companion.
// The switch has no default: the empty string is reached only by a value outside these four.
const char* FontArrayOfPlatform(VStyleSheet::StyleSheetPlatform inPlatform)
{
    switch (inPlatform) {
        case VStyleSheet::kPlatform_Mac:
            return "_bat_styles_font_Mac";
        case VStyleSheet::kPlatform_Win2000:
            return "_bat_styles_font_W2K";
        case VStyleSheet::kPlatform_XP:
            return "_bat_styles_font_WXP";
        case VStyleSheet::kPlatform_Vista:
            return "_bat_styles_font_WVista";
    }
    return "";
}

}   // namespace

// ---- help tips

ToolKitTips::ToolKitTips() = default;

// fTips is a plain pointer whose reference this page has owned since DoDialogLoaded, so it is
// released by hand; it is still null when the dialog never loaded.
ToolKitTips::~ToolKitTips()
{
    if (fTips != nullptr)
        fTips->Release();
}

// The order matters. The base load stores the dialog and clears the menu marks, the manager must
// exist before the lock can count in IsLocked, and the read-only variable is worked out only after
// the lock was tried.
void ToolKitTips::DoDialogLoaded(V8ZDialog* inDialog)
{
    ToolKit::DoDialogLoaded(inDialog);
    MarkMenuCommand();
    inDialog->SetLong(VString("bat_tips_lock"), 0);
    inDialog->SetLong(VString("TB_C_TIPS_ReLoad"), 0);
    fTips = VTipsManager::RetainManager(GetHost());
    // If no lock comes back the page still opens and lists the tips, but read-only.
    if (V8ZUserLockManager* locks = ListLocks())
        SetPageLock(AdoptRef(locks->AcquireOneObject(V8ZUserLock::kTips, 0, nullptr, "LOCKED_CS_Tips",
                                                     "LOCKED_CS_ExplainCantEdit", nullptr,
                                                     V8ZUserLockManager::kLockOption_AskUser))
                        .Get());
    inDialog->SetLong(VString("TB_C_TIP_ReadOnly"), IsLocked() ? 0 : 1);
    RegisterPrivateCommands(
        {{"C_LIST_OF_TIPS", &C_LIST_OF_TIPS}, {"C_SAVE_TIP", &C_SAVE_TIP}, {"C_BAT_DELETE", &C_BAT_DELETE}});
    _FillTipList();
}

// Rebuilds four arrays of the same length, in which one row is one tip. Saving and deleting turn a
// row into a tip id through _bat_tips_id, so names and ids must be replaced together.
void ToolKitTips::_FillTipList()
{
    V8ZDialog* dialog = GetDialog();
    if (dialog == nullptr)
        return;
    std::vector<double> ids;
    std::vector<VString> names, texts;
    if (fTips != nullptr) {
        std::vector<VString> listed;
        std::vector<int32_t> numbers;
        fTips->DoGetOldTipsList(listed, numbers);
        for (size_t i = 0; i < listed.size() && i < numbers.size(); ++i) {
            // Stays empty when the text cannot be read; the row is still added, which keeps the
            // arrays aligned.
            VString text;
            (void)fTips->DoGetOldTipText(numbers[i], text, false);
            ids.push_back(numbers[i]);
            names.push_back(listed[i]);
            texts.push_back(text);
        }
    }
    dialog->SetNumberArray(VString("_bat_tips_id"), ids);
    dialog->SetTextArray(VString("_bat_tips_name"), names);
    dialog->SetTextArray(VString("_bat_tips_text"), texts);
    // All zeros: a refill drops the selection, so a caller that wants a row kept must choose it
    // again.
    dialog->SetNumberArray(VString("_bat_tips_sel"), std::vector<double>(names.size(), 0));
}

// Gives the new tip's id, or 0 with the reason in outWhy. The lock, an empty name and a duplicate
// are tested before anything is written.
int32_t ToolKitTips::AddTip(const VString& inName, const VString& inText, VString& outWhy)
{
    outWhy.Clear();
    VString name(inName);
    name.TrimeSpaces();
    if (fTips == nullptr || !IsLocked()) {
        outWhy = VString("The help tips are read-only here: another user or process is editing them.");
        return 0;
    }
    if (name.IsEmpty()) {
        outWhy = VString("Type the new tip's name first.");
        return 0;
    }
    _FillTipList();   // the names as stored now
    // IsNameAllowed reads the form's array and not the store, which is why the list was refilled
    // just before. Index 0 is no row, so a match anywhere refuses the name.
    if (!IsNameAllowed(VString("_bat_tips_name"), name, 0)) {
        outWhy = VString("A help tip is already named \"");
        outWhy += name;
        outWhy += VString("\": choose another name.");
        return 0;
    }
    const int32_t created = fTips->CreateOldTip(name, inText, GetPageLock());
    if (created <= 0) {
        outWhy = VString("The help tip could not be stored.");
        return 0;
    }
    _FillTipList();
    return created;
}

// The row chosen in the form becomes a stored id through the id array: with ids 4 and 9, row 2
// changes tip 9. A refusal leaves its reason in outWhy, and the entries stay as typed.
bool ToolKitTips::SaveTip(int32_t inRow, const VString& inName, const VString& inText, VString& outWhy)
{
    outWhy.Clear();
    VString name(inName);
    name.TrimeSpaces();
    if (fTips == nullptr || !IsLocked()) {
        outWhy = VString("The help tips are read-only here: another user or process is editing them.");
        return false;
    }
    const int32_t id = NumberAt(GetDialog(), "_bat_tips_id", inRow);
    if (id < 1) {
        outWhy = VString("Choose the tip to change in the list first.");
        return false;
    }
    if (name.IsEmpty()) {
        outWhy = VString("A help tip needs a name.");
        return false;
    }
    if (!IsNameAllowed(VString("_bat_tips_name"), name, inRow)) {
        outWhy = NameTaken("A help tip", name);
        return false;
    }
    // The text is written only after the name was accepted; both calls present the page's lock.
    if (!fTips->SetOldTipName(id, name, GetPageLock()) || !fTips->SetOldTipText(id, inText, GetPageLock())) {
        outWhy = VString("The help tip could not be stored.");
        return false;
    }
    _FillTipList();
    // The refill cleared the selection, so the edited row is chosen again, in an array as long as
    // the new list.
    ChooseRow("_bat_tips_sel", inRow, RowCount(GetDialog(), "_bat_tips_name"));
    return true;
}

bool ToolKitTips::DeleteTip(int32_t inRow, VString& outWhy)
{
    outWhy.Clear();
    if (fTips == nullptr || !IsLocked()) {
        outWhy = VString("The help tips are read-only here: another user or process is editing them.");
        return false;
    }
    const int32_t id = NumberAt(GetDialog(), "_bat_tips_id", inRow);
    if (id < 1) {
        outWhy = VString("Choose the tip to delete in the list first.");
        return false;
    }
    // Declining gives false with an empty outWhy: DoEntryPageAction then clears the message and
    // leaves the entries filled.
    if (!ConfirmDeletion("the help tip", TextAt(GetDialog(), "_bat_tips_name", inRow)))
        return false;
    if (!fTips->RemoveOldTip(id, GetPageLock())) {
        outWhy = VString("The help tip could not be deleted.");
        return false;
    }
    _FillTipList();
    return true;
}

// The page must have its lock and a manager, and in a project the manager must not report itself
// locked. The same word has opposite senses: true here means editable, true from the manager means
// not.
bool ToolKitTips::IsLocked() const
{
    if (!ToolKit::IsLocked() || fTips == nullptr)
        return false;
    return !HostIsProject() || !fTips->IsLocked();
}

// In a project the manager's state counts in IsLocked, and it can change while another window is
// in front, so the variable is worked out again at each activation.
void ToolKitTips::DoDialogActivated(V8ZDialog* inDialog)
{
    ToolKit::DoDialogActivated(inDialog);
    if (HostIsProject())
        inDialog->SetLong(VString("TB_C_TIP_ReadOnly"), IsLocked() ? 0 : 1);
}

void ToolKitTips::DoUserAction(V8ZDialog* inDialog, VFormObject* inObject, const VString& inActionName)
{
    // Built anew for each action: its functions capture this and inDialog and are used only during
    // this call, so none of them outlives the page.
    const EntryPage page{"bat_bTIP_Add",
                         "bat_lbTips",
                         "bat_bTIP_Save",
                         "bat_bTIP_Delete",
                         "bat_vTIP_Name",
                         "bat_vTIP_Text",
                         "bat_vTIP_Message",
                         "_bat_tips_sel",
                         [this](const VString& inName, const VString& inText, VString& outWhy) {
                             return AddTip(inName, inText, outWhy) != 0;
                         },
                         [inDialog](int32_t inRow) { return TextAt(inDialog, "_bat_tips_name", inRow); },
                         [inDialog](int32_t inRow) { return TextAt(inDialog, "_bat_tips_text", inRow); },
                         [this](int32_t inRow, const VString& inName, const VString& inText, VString& outWhy) {
                             return SaveTip(inRow, inName, inText, outWhy);
                         },
                         [this](int32_t inRow, VString& outWhy) { return DeleteTip(inRow, outWhy); }};
    if (!DoEntryPageAction(inDialog, inActionName, page) && inActionName.EqualToString(VString("bCancel"), true)) {
        // Closing changes nothing: the page is not marked modified.
        inDialog->Cancel();
        return;
    }
    // A click on the icon asks the manager to unlock, then shows what came of it: the outcome is
    // read back through IsLocked, not from Unlock.
    if (inActionName.EqualToString(VString("readOnlyIcon"), true) && HostIsProject() && fTips != nullptr) {
        (void)fTips->Unlock(VWindow(), true);
        inDialog->SetLong(VString("TB_C_TIP_ReadOnly"), IsLocked() ? 0 : 1);
    }
    // Reached after Add, Save and Delete too: the base marks the page modified and handles the
    // page switch buttons.
    ToolKit::DoUserAction(inDialog, inObject, inActionName);
}

bool ToolKitTips::DoDialogProcess8ZCommand(V8ZDialog* inDialog, const V8ZCommand* inCommand)
{
    return ReloadPage(inDialog, inCommand, "TB_C_TIPS_ReLoad");
}

// Fills the arrays behind parameters 1 to 3 with ids, names and texts, read from the store and not
// from the form's arrays. On another page nothing is written to them; without a manager they are
// given empty lists.
void ToolKitTips::C_LIST_OF_TIPS(runtime8zLink* ioLink)
{
    ToolKitTips* page = CurrentPage<ToolKitTips>(kToolKitPage_Tips);
    if (page == nullptr)
        return;
    std::vector<int32_t> ids;
    std::vector<VString> names, texts;
    if (VTipsManager* tips = page->fTips) {
        std::vector<VString> listed;
        std::vector<int32_t> numbers;
        tips->DoGetOldTipsList(listed, numbers);
        for (size_t i = 0; i < listed.size() && i < numbers.size(); ++i) {
            VString text;
            (void)tips->DoGetOldTipText(numbers[i], text, false);
            ids.push_back(numbers[i]);
            names.push_back(listed[i]);
            texts.push_back(text);
        }
    }
    (void)SetPointedLongs(ioLink, 1, ids);
    (void)SetPointedTexts(ioLink, 2, names);
    (void)SetPointedTexts(ioLink, 3, texts);
}

// An id from 1 up changes that tip, anything lower creates a new one. The result is the tip's id
// in both cases, or -1 on failure, so the form can keep it for the next save.
void ToolKitTips::C_SAVE_TIP(runtime8zLink* ioLink)
{
    ToolKitTips* page = CurrentPage<ToolKitTips>(kToolKitPage_Tips);
    if (page == nullptr || !page->IsLocked()) {
        ReturnLong(ioLink, -1);
        return;
    }
    const int32_t id = LongParam(ioLink, 1);
    const VString name = TextParam(ioLink, 2), text = TextParam(ioLink, 3);
    VTipsManager* tips = page->fTips;
    if (id >= 1) {
        const bool saved =
            tips->SetOldTipName(id, name, page->GetPageLock()) && tips->SetOldTipText(id, text, page->GetPageLock());
        ReturnLong(ioLink, saved ? id : -1);
        return;
    }
    const int32_t created = tips->CreateOldTip(name, text, page->GetPageLock());
    ReturnLong(ioLink, created > 0 ? created : -1);
}

// The tests run left to right: without a page or the right to edit, RemoveOldTip is not called. 0
// means removed, -1 not. No question is asked here, unlike in DeleteTip.
void ToolKitTips::C_BAT_DELETE(runtime8zLink* ioLink)
{
    ToolKitTips* page = CurrentPage<ToolKitTips>(kToolKitPage_Tips);
    const bool removed =
        page != nullptr && page->IsLocked() && page->fTips->RemoveOldTip(LongParam(ioLink, 1), page->GetPageLock());
    ReturnLong(ioLink, removed ? 0 : -1);
}

// ---- choice lists

ToolKitEnums::~ToolKitEnums()
{
    if (fEnums != nullptr)
        fEnums->Release();
}

void ToolKitEnums::DoDialogLoaded(V8ZDialog* inDialog)
{
    ToolKit::DoDialogLoaded(inDialog);
    MarkMenuCommand();
    RegisterPrivateCommands({{"C_LOAD_LIST", &C_LOAD_LIST},
                             {"C_LIST_APPEND", &C_LIST_APPEND},
                             {"C_SAVE_LIST", &C_SAVE_LIST},
                             {"C_BAT_DELETE", &C_BAT_DELETE},
                             {"C_LIST_OF_CHOICE_LISTS", &C_LIST_OF_CHOICE_LISTS},
                             {"C_GET_STANDARD_ACTIONS_NAMES", &toolkit_C_GET_STANDARD_ACTIONS_NAMES}});
    fEnums = VEnumManager::RetainManager(GetHost());
    // Here the lists' manager hands out the lock. The read-only variable below depends on it, so
    // it is set afterwards.
    if (fEnums != nullptr)
        SetPageLock(AdoptRef(fEnums->Lock(VWindow(), nullptr)).Get());
    inDialog->SetLong(VString("TB_C_ENUM_ReLoad"), 0);
    inDialog->SetLong(VString("TB_C_ENUM_ReadOnly"), IsLocked() ? 0 : 1);
    _FillListNames();
}

// Fills names, ids and selection as parallel arrays. The items are not copied to the form: they
// are read from the store when a row is chosen.
void ToolKitEnums::_FillListNames()
{
    V8ZDialog* dialog = GetDialog();
    if (dialog == nullptr)
        return;
    std::vector<int> numbers;
    if (fEnums != nullptr)
        fEnums->GetIDs(numbers);
    std::vector<VString> names;
    std::vector<double> ids;
    for (int number : numbers) {
        VString name;
        (void)fEnums->FindByID(number, name);
        names.push_back(name);
        ids.push_back(number);
    }
    dialog->SetTextArray(VString("_bat_lists_name"), names);
    dialog->SetNumberArray(VString("_bat_lists_id"), ids);
    dialog->SetNumberArray(VString("_bat_lists_sel"), std::vector<double>(names.size(), 0));
}

// Stores a new list from a name and its items separated by commas, and gives its number or 0.
// Unlike AddTip it does not refill the form's names: its caller in DoUserAction does that after a
// success.
int32_t ToolKitEnums::AddList(const VString& inName, const VString& inItems, VString& outWhy)
{
    outWhy.Clear();
    VString name(inName);
    name.TrimeSpaces();
    if (fEnums == nullptr || !IsLocked()) {
        outWhy = VString("The choice lists are read-only here: another user or process is editing them.");
        return 0;
    }
    if (name.IsEmpty()) {
        outWhy = VString("Type the new list's name first.");
        return 0;
    }
    int other = 0;
    // The name is looked up in the store, so the form's list need not be fresh. A list found
    // counts only with a non-zero number.
    if (fEnums->FindByName(name, &other) && other != 0) {
        outWhy = VString("A choice list is already named \"");
        outWhy += name;
        outWhy += VString("\": choose another name.");
        return 0;
    }
    // The items, one between each comma, blanks around them dropped.
    VRefPtr<VTree> list = AdoptRef(new VTree(GetHost()));
    const std::u16string items = inItems.ToU16String();
    size_t start = 0;
    // "red, ,blue" gives red and blue: the blank middle piece is dropped. The bound is <= so that
    // the piece after the last comma is read too; with no further comma, end is the length and
    // start becomes length + 1, which ends the loop.
    while (start <= items.size()) {
        size_t end = items.find(u',', start);
        if (end == std::u16string::npos)
            end = items.size();
        VString item(reinterpret_cast<const UniChar*>(items.data() + start), VIndex(end - start));
        item.TrimeSpaces();
        if (!item.IsEmpty())
            (void)list->NewChild(item, 0, nullptr);
        start = end + 1;
    }
    int number = 0;
    // SaveByName gives 0 on success, and the number it fills in must also be positive before the
    // list counts as stored.
    if (fEnums->SaveByName(list.Get(), name, GetPageLock(), &number) != 0 || number <= 0) {
        outWhy = VString("The choice list could not be stored.");
        return 0;
    }
    // Counted, not announced: DoUserAction sends one notice for the changes of the action.
    ++fChanges;
    return number;
}

// Gives the list's first level as text, "red, blue", which SaveList compares with the entry.
// Sub-lists do not appear in it, only in outHasSubLists, so a caller about to rewrite the items
// must ask for that flag.
VString ToolKitEnums::ItemsText(int32_t inNumber, bool* outHasSubLists) const
{
    VString text;
    if (outHasSubLists != nullptr)
        *outHasSubLists = false;
    VRefPtr<VTree> list = fEnums != nullptr ? AdoptRef(fEnums->CreateVTreeFromEnum(inNumber)) : VRefPtr<VTree>();
    for (size_t i = 0; list && i < list->GetChildCount(); ++i) {
        const VTree::Item* item = list->GetChildAt(i);
        if (item == nullptr)
            continue;
        if (!text.IsEmpty())
            text += VString(", ");
        text += item->GetText();
        // A child list that exists but is empty does not count, since rewriting the items would
        // lose nothing of it.
        if (outHasSubLists != nullptr && item->GetChildren() != nullptr && item->GetChildren()->HasChildren())
            *outHasSubLists = true;
    }
    return text;
}

// Changes the name, the items or both. The lock, the row, the name, a duplicate and sub-lists are
// all tested before the first write.
bool ToolKitEnums::SaveList(int32_t inRow, const VString& inName, const VString& inItems, VString& outWhy)
{
    outWhy.Clear();
    VString name(inName), items(inItems);
    name.TrimeSpaces();
    items.TrimeSpaces();
    if (fEnums == nullptr || !IsLocked()) {
        outWhy = VString("The choice lists are read-only here: another user or process is editing them.");
        return false;
    }
    const int32_t id = NumberAt(GetDialog(), "_bat_lists_id", inRow);
    VString stored;
    // The id comes from the form's array, so it is checked against the store: a list that has gone
    // since the last fill ends here. On success stored holds the name as the store has it.
    if (id == 0 || !fEnums->FindByID(id, stored)) {
        outWhy = VString("Choose the list to change in the list first.");
        return false;
    }
    if (name.IsEmpty()) {
        outWhy = VString("A choice list needs a name.");
        return false;
    }
    int other = 0;
    if (fEnums->FindByName(name, &other) && other != 0 && other != id) {
        outWhy = NameTaken("A choice list", name);
        return false;
    }
    bool subLists = false;
    // Compared as text, in the form that ItemsText writes. Stored "a, b" and typed "a,b" differ,
    // so a flat list is simply written again with the same items, while a list with sub-lists is
    // refused below.
    const bool sameItems = ItemsText(id, &subLists) == items;
    if (!sameItems && subLists) {
        // The entry shows only the first level: saving it would drop the
        // sub-lists.
        outWhy = VString("The items of \"");
        outWhy += stored;
        outWhy += VString("\" hold sub-lists, which this page does not edit: only its name may change here.");
        return false;
    }
    if (!SameName(name, stored) && !fEnums->Rename(id, name, GetPageLock())) {
        outWhy = VString("The choice list could not be renamed.");
        return false;
    }
    // Skipped for unchanged items, which is what lets a list with sub-lists be renamed without
    // losing them.
    if (!sameItems) {
        VRefPtr<VTree> list = AdoptRef(new VTree(GetHost()));
        const std::u16string text = items.ToU16String();
        size_t start = 0;
        // The same splitting as in AddList: with "a,b" start goes 0, 2, 4, and the loop ends
        // because 4 is past the length 3.
        while (start <= text.size()) {
            size_t end = text.find(u',', start);
            if (end == std::u16string::npos)
                end = text.size();
            VString item(reinterpret_cast<const UniChar*>(text.data() + start), VIndex(end - start));
            item.TrimeSpaces();
            if (!item.IsEmpty())
                (void)list->NewChild(item, 0, nullptr);
            start = end + 1;
        }
        if (fEnums->SaveByID(list.Get(), id, GetPageLock()) != 0) {
            outWhy = VString("The choice list's items could not be stored.");
            return false;
        }
    }
    ++fChanges;
    _FillListNames();
    ChooseRow("_bat_lists_sel", inRow, RowCount(GetDialog(), "_bat_lists_name"));
    return true;
}

bool ToolKitEnums::DeleteList(int32_t inRow, VString& outWhy)
{
    outWhy.Clear();
    if (fEnums == nullptr || !IsLocked()) {
        outWhy = VString("The choice lists are read-only here: another user or process is editing them.");
        return false;
    }
    const int32_t id = NumberAt(GetDialog(), "_bat_lists_id", inRow);
    VString stored;
    if (id == 0 || !fEnums->FindByID(id, stored)) {
        outWhy = VString("Choose the list to delete in the list first.");
        return false;
    }
    // The question shows the name now in the store, not the text typed in the entry.
    if (!ConfirmDeletion("the choice list", stored))
        return false;
    if (!fEnums->Delete(id, GetPageLock())) {
        outWhy = VString("The choice list could not be deleted.");
        return false;
    }
    ++fChanges;
    _FillListNames();
    return true;
}

// As on the help tips page, a project adds the manager's own state to the test. In a binary
// database the page's lock alone decides, once the manager exists.
bool ToolKitEnums::IsLocked() const
{
    if (!ToolKit::IsLocked() || fEnums == nullptr)
        return false;
    return !HostIsProject() || !fEnums->IsLocked();
}

void ToolKitEnums::DoDialogActivated(V8ZDialog* inDialog)
{
    ToolKit::DoDialogActivated(inDialog);
    // Only a project is worked out again: in a binary database IsLocked depends on the lock and
    // the manager, which were both settled when the page loaded.
    if (HostIsProject())
        inDialog->SetLong(VString("TB_C_ENUM_ReadOnly"), IsLocked() ? 0 : 1);
}

// On this page the base runs first; the page's own work follows, and the notice goes out last,
// once the changes of this action are counted.
void ToolKitEnums::DoUserAction(V8ZDialog* inDialog, VFormObject* inObject, const VString& inActionName)
{
    ToolKit::DoUserAction(inDialog, inObject, inActionName);
    const EntryPage page{
        "bat_bLST_Add",
        "bat_lbLists",
        "bat_bLST_Save",
        "bat_bLST_Delete",
        "bat_vLST_Name",
        "bat_vLST_Items",
        "bat_vLST_Message",
        "_bat_lists_sel",
        [this](const VString& inName, const VString& inItems, VString& outWhy) {
            // AddList leaves the form's arrays alone, so the new row appears only through the
            // refill that follows.
            if (AddList(inName, inItems, outWhy) == 0)
                return false;
            _FillListNames();
            return true;
        },
        [inDialog](int32_t inRow) { return TextAt(inDialog, "_bat_lists_name", inRow); },
        [this, inDialog](int32_t inRow) { return ItemsText(NumberAt(inDialog, "_bat_lists_id", inRow)); },
        [this](int32_t inRow, const VString& inName, const VString& inItems, VString& outWhy) {
            return SaveList(inRow, inName, inItems, outWhy);
        },
        [this](int32_t inRow, VString& outWhy) { return DeleteList(inRow, outWhy); }};
    if (!DoEntryPageAction(inDialog, inActionName, page) && inActionName.EqualToString(VString("bCancel"), true)) {
        inDialog->Cancel();
    }
    if (inActionName.EqualToString(VString("readOnlyIcon"), true) && HostIsProject() && fEnums != nullptr) {
        (void)fEnums->Unlock(VWindow(), true);
        inDialog->SetLong(VString("TB_C_ENUM_ReadOnly"), IsLocked() ? 0 : 1);
    }
    // One notice covers any number of changes. The private commands raise fChanges too, and their
    // changes are announced by the next user action that gets this far. The count is reset first,
    // so a call that led back here would find nothing to send.
    if (fChanges > 0) {
        fChanges = 0;
        UpdateListsInList(-1, true);
    }
}

bool ToolKitEnums::DoDialogProcess8ZCommand(V8ZDialog* inDialog, const V8ZCommand* inCommand)
{
    return ReloadPage(inDialog, inCommand, "TB_C_ENUM_ReLoad");
}

// Returns the language's reference to the loaded list, 0 when another page is shown. C_LIST_APPEND
// and C_SAVE_LIST take a list reference in turn to store a list.
void ToolKitEnums::C_LOAD_LIST(runtime8zLink* ioLink)
{
    if (CurrentPage<ToolKitEnums>(kToolKitPage_Lists) == nullptr) {
        ReturnLong(ioLink, 0);
        return;
    }
    int32_t reference = 0;
    VTreeCommands::Command8Z_LoadListByName(TextParam(ioLink, 1), reference, GetHost());
    ReturnLong(ioLink, reference);
}

// Stores a list already built in the language, given by reference, under the name in parameter 2;
// returns its number or -1.
void ToolKitEnums::C_LIST_APPEND(runtime8zLink* ioLink)
{
    ToolKitEnums* page = CurrentPage<ToolKitEnums>(kToolKitPage_Lists);
    if (page == nullptr || !page->IsLocked()) {
        ReturnLong(ioLink, -1);
        return;
    }
    // A null list is turned into -1 by the test below, before SaveByName. The adopted reference
    // ends with this call.
    VRefPtr<VTree> list = AdoptRef(VTreeCommands::RetainVTree(LongParam(ioLink, 1)));
    int number = -1;
    if (!list || page->fEnums->SaveByName(list.Get(), TextParam(ioLink, 2), page->GetPageLock(), &number) != 0 ||
        number <= 0) {
        ReturnLong(ioLink, -1);
        return;
    }
    ++page->fChanges;
    ReturnLong(ioLink, number);
}

// Takes an id, the name through a pointer and the items by list reference; returns the id or -1. A
// read-only page or an unknown id leaves the caller's name alone, while a later failure also
// writes the stored name back into it, so that the form can show what the store holds.
void ToolKitEnums::C_SAVE_LIST(runtime8zLink* ioLink)
{
    ToolKitEnums* page = CurrentPage<ToolKitEnums>(kToolKitPage_Lists);
    if (page == nullptr || !page->IsLocked()) {
        ReturnLong(ioLink, -1);
        return;
    }
    VEnumManager* lists = page->fEnums;
    const int32_t id = LongParam(ioLink, 1);
    VString name;
    (void)GetPointedText(ioLink, 2, name);
    VRefPtr<VTree> list = AdoptRef(VTreeCommands::RetainVTree(LongParam(ioLink, 3)));
    VString stored;
    if (!lists->FindByID(id, stored)) {
        ReturnLong(ioLink, -1);   // no such list: nothing changes
        return;
    }
    int32_t result = id;
    if (!SameName(name, stored)) {
        int other = 0;
        if (lists->FindByName(name, &other) && other != 0 && other != id)
            result = -1;   // another list has that name
        else if (!lists->Rename(id, name, page->GetPageLock()))
            result = -1;
    }
    if (result != -1) {
        if (!list || lists->SaveByID(list.Get(), id, page->GetPageLock()) != 0)
            result = -1;
        else
            ++page->fChanges;
    }
    if (result != id) {
        // Read again from the store instead of using stored: when the rename worked but the items
        // failed, the list already has its new name.
        VString now;
        (void)lists->FindByID(id, now);
        (void)SetPointedText(ioLink, 2, now);
    }
    ReturnLong(ioLink, result);
}

void ToolKitEnums::C_BAT_DELETE(runtime8zLink* ioLink)
{
    ToolKitEnums* page = CurrentPage<ToolKitEnums>(kToolKitPage_Lists);
    const int32_t id = LongParam(ioLink, 1);
    // Tested from left to right: page is checked before it is used, and an id of 0, which NumberAt
    // gives for no row, does not reach Delete.
    if (page == nullptr || id == 0 || !page->IsLocked() || !page->fEnums->Delete(id, page->GetPageLock())) {
        ReturnLong(ioLink, -1);
        return;
    }
    ++page->fChanges;
    ReturnLong(ioLink, 0);
}

// Needs no lock, so a read-only page can still show its lists.
void ToolKitEnums::C_LIST_OF_CHOICE_LISTS(runtime8zLink* ioLink)
{
    ToolKitEnums* page = CurrentPage<ToolKitEnums>(kToolKitPage_Lists);
    if (page == nullptr)
        return;
    std::vector<int> numbers;
    std::vector<int32_t> ids;
    std::vector<VString> names;
    if (page->fEnums != nullptr)
        page->fEnums->GetIDs(numbers);
    for (int number : numbers) {
        VString name;
        (void)page->fEnums->FindByID(number, name);
        ids.push_back(number);
        names.push_back(name);
    }
    (void)SetPointedLongs(ioLink, 1, ids);
    (void)SetPointedTexts(ioLink, 2, names);
}

// ---- style sheets

ToolKitStyles::~ToolKitStyles()
{
    if (fSheets != nullptr)
        fSheets->Release();
}

// Style sheets are edited here only in a binary database. In a project fSheets stays null, so the
// page is read-only and its editing methods refuse with the message about style sheet files.
void ToolKitStyles::DoDialogLoaded(V8ZDialog* inDialog)
{
    ToolKit::DoDialogLoaded(inDialog);
    MarkMenuCommand();
    if (!HostIsProject()) {
        VRefPtr<VStyleSheetManager> manager = AdoptRef(VStyleSheetManager::RetainManager(GetHost()));
        // Another kind of manager leaves fSheets null. manager drops its reference at the end of
        // this block, so fSheets retains one of its own, which the destructor releases.
        if (auto* sheets = dynamic_cast<VStyleSheetManager_resource*>(manager.Get())) {
            fSheets = RetainRefCountable(sheets);
            SetPageLock(AdoptRef(fSheets->Lock(nullptr)).Get());
        }
    }
    inDialog->SetLong(VString("TB_C_STYLE_ReadOnly"), IsLocked() ? 0 : 1);
    inDialog->NewArray(VString("bat_styles_lock"));
    inDialog->SetNumberArray(VString("bat_styles_lock"), {});
    _FillFontArrays();
    RegisterPrivateCommands({{"C_LIST_OF_STYLES", &C_LIST_OF_STYLES},
                             {"C_LOAD_STYLE", &C_LOAD_STYLE},
                             {"C_STYLE_APPEND", &C_STYLE_APPEND},
                             {"C_STYLE_RENAME", &C_STYLE_RENAME},
                             {"C_STYLE_SAVE", &C_STYLE_SAVE},
                             {"C_BAT_DELETE", &C_BAT_DELETE}});
    inDialog->SetLong(VString("bat_C_Styles_Message"), 0);
    _FillStyleList();
}

// GetOrderedStyleSheets decides the order of the rows, and the id array is what turns a row back
// into a sheet. The refill also clears the selection.
void ToolKitStyles::_FillStyleList()
{
    V8ZDialog* dialog = GetDialog();
    if (dialog == nullptr)
        return;
    std::vector<double> ids;
    std::vector<VString> names;
    if (fSheets != nullptr) {
        std::vector<VRefPtr<VStyleSheet>> sheets;
        fSheets->GetOrderedStyleSheets(sheets);
        for (const VRefPtr<VStyleSheet>& sheet : sheets) {
            ids.push_back(sheet->GetID());
            names.push_back(sheet->GetName());
        }
    }
    dialog->SetNumberArray(VString("_bat_styles_id"), ids);
    dialog->SetTextArray(VString("_bat_styles_name"), names);
    dialog->SetNumberArray(VString("_bat_styles_sel"), std::vector<double>(names.size(), 0));
}

// Gives the new sheet's id, or -1 when refused: 0 is accepted as an id here, so the caller tests
// for >= 0 and not for non-zero.
int32_t ToolKitStyles::AddStyleSheet(const VString& inName, const VString& inFont, int32_t inSize, VString& outWhy)
{
    outWhy.Clear();
    VString name(inName), font(inFont);
    name.TrimeSpaces();
    font.TrimeSpaces();
    if (fSheets == nullptr || !IsLocked()) {
        outWhy = HostIsProject()
                     ? VString("A project's style sheets are kept in its style sheet files, not here.")
                     : VString("The style sheets are read-only here: another user or process is editing them.");
        return -1;
    }
    if (name.IsEmpty() || font.IsEmpty()) {
        outWhy = VString("Type the new style sheet's name and its font first.");
        return -1;
    }
    // PointsOf gives 0 for text that is not a number, so "big" is refused here as well as 1001.
    if (inSize < 1 || inSize > 1000) {
        outWhy = VString("The size must be a number of points from 1 to 1000.");
        return -1;
    }
    // The name is looked for in the manager and in the form's list, and one hit is enough to
    // refuse it. Index 0 means that no row may already have it.
    if (VStyleSheet* other = fSheets->GetStyleSheetByName(name);
        other != nullptr || !IsNameAllowed(VString("_bat_styles_name"), name, 0)) {
        outWhy = VString("A style sheet is already named \"");
        outWhy += name;
        outWhy += VString("\": choose another name.");
        return -1;
    }
    VStyleSheet_mutable description;
    description.fName = name;
    for (VStyleSheet::StyleSheetPlatform platform : kStylePlatforms)
        description.SetPlatformInfo(platform, font, inSize, 0, false);
    int32_t id = -1;
    if (!fSheets->AddStyleSheet(description, &id) || id < 0) {
        outWhy = VString("The style sheet could not be stored.");
        return -1;
    }
    _FillStyleList();
    return id;
}

// The form has one font and one size, those of the platform running now, while a sheet keeps them
// for four. So they are written only when they differ from this platform's values, and the name
// goes through a separate rename.
bool ToolKitStyles::SaveStyleSheet(int32_t inRow, const VString& inName, const VString& inFont, int32_t inSize,
                                   VString& outWhy)
{
    outWhy.Clear();
    VString name(inName), font(inFont);
    name.TrimeSpaces();
    font.TrimeSpaces();
    if (fSheets == nullptr || !IsLocked()) {
        outWhy = HostIsProject()
                     ? VString("A project's style sheets are kept in its style sheet files, not here.")
                     : VString("The style sheets are read-only here: another user or process is editing them.");
        return false;
    }
    const int32_t id = NumberAt(GetDialog(), "_bat_styles_id", inRow);
    // NumberAt gives 0 for no row, and 0 is accepted as an id on this page, so the row itself is
    // tested first.
    VStyleSheet* sheet = inRow > 0 ? fSheets->GetStyleSheetById(id) : nullptr;
    if (sheet == nullptr) {
        outWhy = VString("Choose the style sheet to change in the list first.");
        return false;
    }
    if (name.IsEmpty() || font.IsEmpty()) {
        outWhy = VString("A style sheet needs a name and a font.");
        return false;
    }
    if (inSize < 1 || inSize > 1000) {
        outWhy = VString("The size must be a number of points from 1 to 1000.");
        return false;
    }
    // The sheet's own id and its own row are no clash, so it can keep its name while its font
    // changes.
    if (VStyleSheet* other = fSheets->GetStyleSheetByName(name);
        (other != nullptr && other->GetID() != id) || !IsNameAllowed(VString("_bat_styles_name"), name, inRow)) {
        outWhy = NameTaken("A style sheet", name);
        return false;
    }
    const VStyleSheet::StyleSheetPlatform here = VStyleSheet::GetCurrentPlatform();
    VString storedFont;
    sheet->GetFontNameForPlatform(here, &storedFont);
    // With the same font and size 12 both stored and typed, nothing is rewritten, and the fonts of
    // the other three platforms survive a mere rename.
    const bool sameFont = storedFont == font && int32_t(sheet->GetSizeForPlatform(here)) == inSize;
    if (!sameFont) {
        // The font and size typed on every platform, each keeping its face.
        VStyleSheet_mutable description;
        // The old name goes in, since the new one is left to RenameStyleSheet below.
        description.fName = sheet->GetName();
        for (VStyleSheet::StyleSheetPlatform platform : kStylePlatforms)
            description.SetPlatformInfo(platform, font, inSize, sheet->GetFaceForPlatform(platform), false);
        if (!fSheets->UpdateStyleSheet(id, description)) {
            outWhy = VString("The style sheet could not be stored.");
            return false;
        }
    }
    // The sheet is looked up again by id, not through the pointer that was fetched before the
    // update.
    if (!SameName(name, fSheets->GetStyleSheetById(id)->GetName()) && !fSheets->RenameStyleSheet(id, name)) {
        outWhy = VString("The style sheet could not be renamed.");
        return false;
    }
    _FillStyleList();
    ChooseRow("_bat_styles_sel", inRow, RowCount(GetDialog(), "_bat_styles_name"));
    return true;
}

bool ToolKitStyles::DeleteStyleSheet(int32_t inRow, VString& outWhy)
{
    outWhy.Clear();
    if (fSheets == nullptr || !IsLocked()) {
        outWhy = HostIsProject()
                     ? VString("A project's style sheets are kept in its style sheet files, not here.")
                     : VString("The style sheets are read-only here: another user or process is editing them.");
        return false;
    }
    const int32_t id = NumberAt(GetDialog(), "_bat_styles_id", inRow);
    VStyleSheet* sheet = inRow > 0 ? fSheets->GetStyleSheetById(id) : nullptr;
    if (sheet == nullptr) {
        outWhy = VString("Choose the style sheet to delete in the list first.");
        return false;
    }
    if (!ConfirmDeletion("the style sheet", sheet->GetName()))
        return false;
    // Two steps: the sheet leaves the manager, then the manager is saved. The list is refilled
    // even when the save fails, so that its rows follow the manager.
    fSheets->DeleteOneStyleSheet(id);
    if (!fSheets->SaveToPseudoResource()) {
        outWhy = VString("The style sheets could not be saved.");
        _FillStyleList();
        return false;
    }
    _FillStyleList();
    return true;
}

// Fills two arrays for each platform, such as _bat_styles_font_Mac and
// _bat_styles_font_Mac_nonloc, of equal length, so that one row stands for the same font in both.
// Only the platform running now can list the fonts of this system; the others get the names of a
// localized list.
void ToolKitStyles::_FillFontArrays()
{
    V8ZDialog* dialog = GetDialog();
    const VStyleSheet::StyleSheetPlatform current = VStyleSheet::GetCurrentPlatform();
    std::vector<VString> fonts;
    VFontMgr::GetFontNameList(fonts);
    for (VStyleSheet::StyleSheetPlatform platform : kStylePlatforms) {
        const VString shown(FontArrayOfPlatform(platform));
        VString plain = shown;
        plain += VString("_nonloc");
        std::vector<VString> display, names;
        if (platform == current) {
            // The two special fonts first, then the fonts of the system.
            display = ListItems(808, 2);
            names = display;
            for (const VString& font : fonts) {
                names.push_back(font);
                display.push_back(font);
            }
        } else {
            display = ListItems(805);
            names = display;
        }
        dialog->SetTextArray(shown, display);
        dialog->SetTextArray(plain, names);
    }
}

// Style sheets have three entries, name, font and size, so DoEntryPageAction, made for two, does
// not serve here and the four actions are handled one by one.
void ToolKitStyles::DoUserAction(V8ZDialog* inDialog, VFormObject* inObject, const VString& inActionName)
{
    if (inActionName.EqualToString(VString("bCancel"), true)) {
        inDialog->Cancel();
        return;
    }
    if (inActionName.EqualToString(VString("bat_bSTY_Add"), true)) {
        VString name, font, size, why;
        (void)inDialog->GetString(VString("bat_vSTY_Name"), name);
        (void)inDialog->GetString(VString("bat_vSTY_Font"), font);
        (void)inDialog->GetString(VString("bat_vSTY_Size"), size);
        // Only -1 is a refusal, and 0 counts as an id. The entries are emptied on success only, so
        // refused text can be corrected.
        if (AddStyleSheet(name, font, PointsOf(size), why) >= 0) {
            inDialog->SetString(VString("bat_vSTY_Name"), VString(), true);
            inDialog->SetString(VString("bat_vSTY_Font"), VString(), true);
            inDialog->SetString(VString("bat_vSTY_Size"), VString(), true);
        }
        inDialog->SetString(VString("bat_vSTY_Message"), why, true);
    } else if (inActionName.EqualToString(VString("bat_lbStyles"), true)) {
        // The row chosen: its name, and the font and size of this platform.
        const int32_t row = ChosenRow("_bat_styles_sel");
        // No row, no manager and an id without a sheet all end as null, and the entries then keep
        // their text.
        VStyleSheet* sheet = row > 0 && fSheets != nullptr
                                 ? fSheets->GetStyleSheetById(NumberAt(inDialog, "_bat_styles_id", row))
                                 : nullptr;
        if (sheet != nullptr) {
            VString font;
            sheet->GetFontNameForPlatform(VStyleSheet::GetCurrentPlatform(), &font);
            VString size;
            size.FromLong(sheet->GetSizeForPlatform(VStyleSheet::GetCurrentPlatform()));
            inDialog->SetString(VString("bat_vSTY_Name"), sheet->GetName(), true);
            inDialog->SetString(VString("bat_vSTY_Font"), font, true);
            inDialog->SetString(VString("bat_vSTY_Size"), size, true);
        }
        inDialog->SetString(VString("bat_vSTY_Message"), VString(), true);
    } else if (inActionName.EqualToString(VString("bat_bSTY_Save"), true)) {
        VString name, font, size, why;
        (void)inDialog->GetString(VString("bat_vSTY_Name"), name);
        (void)inDialog->GetString(VString("bat_vSTY_Font"), font);
        (void)inDialog->GetString(VString("bat_vSTY_Size"), size);
        (void)SaveStyleSheet(ChosenRow("_bat_styles_sel"), name, font, PointsOf(size), why);
        inDialog->SetString(VString("bat_vSTY_Message"), why, true);
    } else if (inActionName.EqualToString(VString("bat_bSTY_Delete"), true)) {
        VString why;
        if (DeleteStyleSheet(ChosenRow("_bat_styles_sel"), why)) {
            inDialog->SetString(VString("bat_vSTY_Name"), VString(), true);
            inDialog->SetString(VString("bat_vSTY_Font"), VString(), true);
            inDialog->SetString(VString("bat_vSTY_Size"), VString(), true);
        }
        inDialog->SetString(VString("bat_vSTY_Message"), why, true);
    }
    ToolKit::DoUserAction(inDialog, inObject, inActionName);
}

// Gives ids and names in the order of the page's own list. In a project both lists are empty; on
// another page nothing is written to the parameters.
void ToolKitStyles::C_LIST_OF_STYLES(runtime8zLink* ioLink)
{
    ToolKitStyles* page = CurrentPage<ToolKitStyles>(kToolKitPage_StyleSheets);
    if (page == nullptr)
        return;
    std::vector<int32_t> ids;
    std::vector<VString> names;
    if (page->fSheets != nullptr) {
        std::vector<VRefPtr<VStyleSheet>> sheets;
        page->fSheets->GetOrderedStyleSheets(sheets);
        for (const VRefPtr<VStyleSheet>& sheet : sheets) {
            ids.push_back(sheet->GetID());
            names.push_back(sheet->GetName());
        }
    }
    (void)SetPointedLongs(ioLink, 1, ids);
    (void)SetPointedTexts(ioLink, 2, names);
}

// The three arrays follow kStylePlatforms, the Mac first, with four elements each; C_STYLE_SAVE
// reads them back in that order. Without a sheet the parameters keep their values.
void ToolKitStyles::C_LOAD_STYLE(runtime8zLink* ioLink)
{
    ToolKitStyles* page = CurrentPage<ToolKitStyles>(kToolKitPage_StyleSheets);
    VStyleSheet* sheet =
        page != nullptr && page->fSheets != nullptr ? page->fSheets->GetStyleSheetById(LongParam(ioLink, 1)) : nullptr;
    if (sheet == nullptr)
        return;
    std::vector<VString> fonts;
    std::vector<int32_t> sizes, faces;
    for (VStyleSheet::StyleSheetPlatform platform : kStylePlatforms) {
        VString font;
        sheet->GetFontNameForPlatform(platform, &font);
        fonts.push_back(font);
        sizes.push_back(sheet->GetSizeForPlatform(platform));
        faces.push_back(sheet->GetFaceForPlatform(platform));
    }
    (void)SetPointedTexts(ioLink, 2, fonts);
    (void)SetPointedLongs(ioLink, 3, sizes);
    (void)SetPointedLongs(ioLink, 4, faces);
}

// Takes only a name, and returns the new id or -1. An empty name, or one that a sheet already has,
// is refused before anything is created.
void ToolKitStyles::C_STYLE_APPEND(runtime8zLink* ioLink)
{
    ToolKitStyles* page = CurrentPage<ToolKitStyles>(kToolKitPage_StyleSheets);
    const VString name = TextParam(ioLink, 1);
    if (page == nullptr || page->fSheets == nullptr || !page->IsLocked() || name.IsEmpty() ||
        page->fSheets->GetStyleSheetByName(name) != nullptr) {
        ReturnLong(ioLink, -1);
        return;
    }
    VRefPtr<VStyleSheet> sheet = AdoptRef(page->fSheets->CreateAndRetainNewStyleSheet(name));
    ReturnLong(ioLink, sheet && page->fSheets->SaveToPseudoResource() ? sheet->GetID() : -1);
}

// Returns 0 when the sheet was renamed or already has that name, else -1. When the sheet exists
// but the new name is refused, the stored name is put back into the caller's variable.
void ToolKitStyles::C_STYLE_RENAME(runtime8zLink* ioLink)
{
    ToolKitStyles* page = CurrentPage<ToolKitStyles>(kToolKitPage_StyleSheets);
    const int32_t id = LongParam(ioLink, 1);
    VStyleSheet* sheet = page != nullptr && page->fSheets != nullptr && page->IsLocked()
                             ? page->fSheets->GetStyleSheetById(id)
                             : nullptr;
    if (sheet == nullptr) {
        ReturnLong(ioLink, -1);
        return;
    }
    const VString stored = sheet->GetName();
    VString name;
    (void)GetPointedText(ioLink, 2, name);
    if (SameName(name, stored)) {
        ReturnLong(ioLink, 0);
        return;
    }
    VStyleSheet* other = page->fSheets->GetStyleSheetByName(name);
    if (!name.IsEmpty() && (other == nullptr || other->GetID() == id) && page->fSheets->RenameStyleSheet(id, name)) {
        ReturnLong(ioLink, 0);
        return;
    }
    (void)SetPointedText(ioLink, 2, stored);
    ReturnLong(ioLink, -1);
}

void ToolKitStyles::C_STYLE_SAVE(runtime8zLink* ioLink)
{
    ToolKitStyles* page = CurrentPage<ToolKitStyles>(kToolKitPage_StyleSheets);
    const int32_t id = LongParam(ioLink, 1);
    VStyleSheet* sheet = page != nullptr && page->fSheets != nullptr && page->IsLocked()
                             ? page->fSheets->GetStyleSheetById(id)
                             : nullptr;
    if (sheet == nullptr) {
        ReturnLong(ioLink, -1);
        return;
    }
    std::vector<VString> fonts;
    std::vector<int32_t> sizes, faces;
    (void)GetPointedTexts(ioLink, 2, fonts);
    (void)GetPointedLongs(ioLink, 3, sizes);
    (void)GetPointedLongs(ioLink, 4, faces);
    VStyleSheet_mutable description;
    // The fonts decide how many platforms are described, four at most. Short size and face arrays
    // are filled up: four fonts with sizes 10 and 11 give 10, 11, 12 and 12.
    for (size_t i = 0; i < fonts.size() && i < std::size(kStylePlatforms); ++i) {
        const int32_t size = i < sizes.size() ? sizes[i] : 12;
        const int32_t face = i < faces.size() ? faces[i] : 0;
        description.SetPlatformInfo(kStylePlatforms[i], fonts[i], size, face, false);
    }
    // The stored name is kept: a new name goes through C_STYLE_RENAME.
    description.fName = sheet->GetName();
    ReturnLong(ioLink, page->fSheets->UpdateStyleSheet(id, description) ? 0 : -1);
}

void ToolKitStyles::C_BAT_DELETE(runtime8zLink* ioLink)
{
    ToolKitStyles* page = CurrentPage<ToolKitStyles>(kToolKitPage_StyleSheets);
    const int32_t id = LongParam(ioLink, 1);
    // The sheet is looked up beforehand, since nothing is read back from DeleteOneStyleSheet
    // below.
    if (page == nullptr || page->fSheets == nullptr || !page->IsLocked() ||
        page->fSheets->GetStyleSheetById(id) == nullptr) {
        ReturnLong(ioLink, -1);
        return;
    }
    page->fSheets->DeleteOneStyleSheet(id);
    ReturnLong(ioLink, page->fSheets->SaveToPseudoResource() ? 0 : -1);
}

// ---- entry filters

ToolKitFilters::ToolKitFilters()
{
    // Asks the live manager, as the page's own is created only when the dialog loads. fCurrent is
    // a row from 1, or -1 when there is no filter.
    VRefPtr<VFilterManager> live = VFilterManager::GetFilterManager(GetHost());
    fCurrent = live && live->CountFilters() > 0 ? 1 : -1;
}

ToolKitFilters::~ToolKitFilters()
{
    if (fFilters != nullptr)
        fFilters->Release();
}

void ToolKitFilters::DoDialogLoaded(V8ZDialog* inDialog)
{
    ToolKit::DoDialogLoaded(inDialog);
    MarkMenuCommand();
    RegisterPrivateCommands({{"C_BAT_APPEND", &C_BAT_APPEND},
                             {"C_BAT_DELETE", &C_BAT_DELETE},
                             {"C_BAT_DUPLICATE", &C_BAT_DUPLICATE},
                             {"C_FILTERS_UPDATE", &C_FILTERS_UPDATE}});
    if (V8ZDatabase* host = GetHost()) {
        // The page works on a manager of its own, of the kind that fits the host's storage. The
        // live manager is a separate one, which _Store reloads in a project.
        if (HostIsProject())
            fFilters = VFilterManager_json::Create(host);
        else
            fFilters = VFilterManager_resource::Create(host);
    }
    inDialog->SetLong(VString("TB_C_FILTER_ReLoad"), 0);
    VRefPtr<VFilterManager> live = VFilterManager::GetFilterManager(GetHost());
    // The lock is asked of the live manager when there is one, otherwise of the page's own.
    VFilterManager* locker = live ? live.Get() : fFilters;
    if (locker != nullptr)
        SetPageLock(AdoptRef(locker->Lock(nullptr)).Get());
    inDialog->SetLong(VString("TB_C_FILTER_ReadOnly"), IsLocked() ? 0 : 1);
    _FillArrays(true);
}

// Needs the page's lock, its own manager, and that manager not reporting itself locked. After
// true, fFilters can be used without a null test, as the private commands do.
bool ToolKitFilters::IsLocked() const { return ToolKit::IsLocked() && fFilters != nullptr && !fFilters->IsLocked(); }

// Fills the arrays in the iterator's order: row n of the form is the nth filter of the iterator,
// which _FilterAt relies on to turn a row into a filter.
void ToolKitFilters::_FillArrays(bool inFirst)
{
    V8ZDialog* dialog = GetDialog();
    if (dialog == nullptr)
        return;
    std::vector<VString> names, contents;
    std::vector<double> ids;
    if (fFilters != nullptr)
        for (VFilterIterator it(fFilters); it; it.Next()) {
            ids.push_back(it.CurrentID());
            names.push_back(it.Current()->GetName());
            contents.push_back(it.Current()->GetValue());
        }
    if (names.empty())
        fCurrent = -1;
    dialog->SetTextArray(VString("_bat_filters_name"), names);
    dialog->SetNumberArray(VString("_bat_filters_id"), ids);
    dialog->SetTextArray(VString("_bat_filters_contents"), contents);
    dialog->SetNumberArray(VString("_bat_filters_sel"), std::vector<double>(names.size(), 0));
    // Only on loading: later refills leave the form's bat_filters_name as it is.
    if (inFirst && !names.empty())
        dialog->SetString(VString("bat_filters_name"), names.front(), false);
}

// Called after a change, with the form's arrays already refilled, and once more when the dialog is
// about to close. The two form editor flags are raised whether or not anything was saved.
void ToolKitFilters::_Store(bool inSave)
{
    // Without the right to edit nothing is written; the reload and the flags below still happen.
    if (IsLocked() && inSave && fFilters != nullptr)
        (void)fFilters->Save();
    // The live manager follows the store.
    if (HostIsProject())
        (void)ReloadFilters(GetHost());
    VFormEditorMgr::Set_FiltersHaveChanged(true);
    VFormEditorMgr::Set_FormatsHaveChanged(true);
}

// Walks the filters and counts from 1: with ids 5, 8 and 11, index 2 gives id 8. The index is a
// position, not an id. On false both outputs are left cleared.
bool ToolKitFilters::_FilterAt(int32_t inIndex, int32_t& outID, VString& outName) const
{
    outID = 0;
    outName.Clear();
    if (fFilters == nullptr || inIndex < 1)
        return false;
    int32_t position = 0;
    for (VFilterIterator it(fFilters); it; it.Next())
        if (++position == inIndex) {
            outID = it.CurrentID();
            outName = it.Current()->GetName();
            return true;
        }
    return false;
}

void ToolKitFilters::DoDialogWillClose(V8ZDialog*) { _Store(true); }

int32_t ToolKitFilters::AddFilter(const VString& inName, const VString& inFormat, VString& outWhy)
{
    outWhy.Clear();
    VString name(inName), format(inFormat);
    name.TrimeSpaces();
    format.TrimeSpaces();
    if (fFilters == nullptr || !IsLocked()) {
        outWhy = VString("The entry filters are read-only here: another user or process is editing them.");
        return 0;
    }
    if (name.IsEmpty() || format.IsEmpty()) {
        outWhy = VString("Type the new filter's name and its format first.");
        return 0;
    }
    // Tests the form's list and then the manager; a FindIndex of 0 counts as a free name.
    if (!IsNameAllowed(VString("_bat_filters_name"), name, 0) || fFilters->FindIndex(name) != 0) {
        outWhy = VString("A filter is already named \"");
        outWhy += name;
        outWhy += VString("\": choose another name.");
        return 0;
    }
    const int32_t id = fFilters->AddFilter(name, format);
    if (id <= 0) {
        outWhy = VString("The filter could not be added.");
        return 0;
    }
    _FillArrays(false);
    _Store(true);
    return id;
}

bool ToolKitFilters::SaveFilter(int32_t inRow, const VString& inName, const VString& inFormat, VString& outWhy)
{
    outWhy.Clear();
    VString name(inName), format(inFormat);
    name.TrimeSpaces();
    format.TrimeSpaces();
    if (fFilters == nullptr || !IsLocked()) {
        outWhy = VString("The entry filters are read-only here: another user or process is editing them.");
        return false;
    }
    int32_t id = 0;
    VString stored;
    if (!_FilterAt(inRow, id, stored)) {
        outWhy = VString("Choose the filter to change in the list first.");
        return false;
    }
    if (name.IsEmpty() || format.IsEmpty()) {
        outWhy = VString("A filter needs a name and a format.");
        return false;
    }
    if (!IsNameAllowed(VString("_bat_filters_name"), name, inRow)) {
        outWhy = NameTaken("A filter", name);
        return false;
    }
    // The row gave the stored name, and ReplaceFilter is told which filter to change by that name,
    // so the new one may differ.
    if (!fFilters->ReplaceFilter(stored, name, format)) {
        outWhy = VString("The filter could not be changed.");
        return false;
    }
    fCurrent = inRow;
    _FillArrays(false);
    _Store(true);
    ChooseRow("_bat_filters_sel", inRow, RowCount(GetDialog(), "_bat_filters_name"));
    return true;
}

bool ToolKitFilters::DeleteFilter(int32_t inRow, VString& outWhy)
{
    outWhy.Clear();
    if (fFilters == nullptr || !IsLocked()) {
        outWhy = VString("The entry filters are read-only here: another user or process is editing them.");
        return false;
    }
    int32_t id = 0;
    VString stored;
    if (!_FilterAt(inRow, id, stored)) {
        outWhy = VString("Choose the filter to delete in the list first.");
        return false;
    }
    // The name confirmed is the one that DeleteFilter gets: it comes from the manager, not from
    // the form's entry.
    if (!ConfirmDeletion("the filter", stored))
        return false;
    fFilters->DeleteFilter(stored);
    _FillArrays(false);
    _Store(true);
    return true;
}

void ToolKitFilters::DoUserAction(V8ZDialog* inDialog, VFormObject* inObject, const VString& inActionName)
{
    const EntryPage page{"bat_bFLT_Add",
                         "bat_lbFilters",
                         "bat_bFLT_Save",
                         "bat_bFLT_Delete",
                         "bat_vFLT_Name",
                         "bat_vFLT_Format",
                         "bat_vFLT_Message",
                         "_bat_filters_sel",
                         [this](const VString& inName, const VString& inFormat, VString& outWhy) {
                             return AddFilter(inName, inFormat, outWhy) != 0;
                         },
                         [inDialog](int32_t inRow) { return TextAt(inDialog, "_bat_filters_name", inRow); },
                         [inDialog](int32_t inRow) { return TextAt(inDialog, "_bat_filters_contents", inRow); },
                         [this](int32_t inRow, const VString& inName, const VString& inFormat, VString& outWhy) {
                             return SaveFilter(inRow, inName, inFormat, outWhy);
                         },
                         [this](int32_t inRow, VString& outWhy) { return DeleteFilter(inRow, outWhy); }};
    if (!DoEntryPageAction(inDialog, inActionName, page) && inActionName.EqualToString(VString("bCancel"), true)) {
        // Closing changes nothing: the page is not marked modified.
        inDialog->Cancel();
        return;
    }
    if (inActionName.EqualToString(VString("readOnlyIcon"), true) && HostIsProject() && fFilters != nullptr) {
        auto* json = dynamic_cast<VFilterManager_json*>(fFilters);
        const bool unlocked = json != nullptr && !json->IsLocked();
        inDialog->SetLong(VString("TB_C_FILTER_ReadOnly"), unlocked ? 0 : 1);
    }
    ToolKit::DoUserAction(inDialog, inObject, inActionName);
}

bool ToolKitFilters::DoDialogProcess8ZCommand(V8ZDialog* inDialog, const V8ZCommand* inCommand)
{
    // The command is tested here too, since ReloadPage would test it only after the filters were
    // reloaded.
    if (inCommand == nullptr || inCommand->fCode != kReloadCommand)
        return false;
    if (fFilters != nullptr)
        fFilters->Reload();
    _FillArrays(false);
    return ReloadPage(inDialog, inCommand, "TB_C_FILTER_ReLoad");
}

// Returns the row of the new filter in the form, not its id, or -1 when none was made.
void ToolKitFilters::C_BAT_APPEND(runtime8zLink* ioLink)
{
    ToolKitFilters* page = CurrentPage<ToolKitFilters>(kToolKitPage_Filters);
    if (page == nullptr || !page->IsLocked()) {
        ReturnLong(ioLink, -1);
        return;
    }
    VRefPtr<VFilter> filter = page->fFilters->CreateDefaultFilter();
    if (!filter) {
        ReturnLong(ioLink, -1);
        return;
    }
    page->_FillArrays(false);
    page->_Store(true);
    // The row is found by comparing names in the array just refilled, so _FillArrays has to come
    // first.
    std::vector<VString> names;
    (void)page->GetDialog()->GetTextArray(VString("_bat_filters_name"), names);
    int32_t index = -1;
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i] == filter->GetName())
            index = int32_t(i + 1);
    ReturnLong(ioLink, index);
}

void ToolKitFilters::C_BAT_DELETE(runtime8zLink* ioLink)
{
    ToolKitFilters* page = CurrentPage<ToolKitFilters>(kToolKitPage_Filters);
    int32_t id = 0;
    VString name;
    // The parameter is a row; _FilterAt turns it into the name that DeleteFilter needs, and a row
    // out of range ends here with -1.
    if (page == nullptr || !page->IsLocked() || !page->_FilterAt(LongParam(ioLink, 1), id, name)) {
        ReturnLong(ioLink, -1);
        return;
    }
    page->fFilters->DeleteFilter(name);
    page->_FillArrays(false);
    page->_Store(true);
    ReturnLong(ioLink, 0);
}

void ToolKitFilters::C_BAT_DUPLICATE(runtime8zLink* ioLink)
{
    ToolKitFilters* page = CurrentPage<ToolKitFilters>(kToolKitPage_Filters);
    int32_t id = 0;
    VString name;
    if (page == nullptr || !page->IsLocked() || !page->_FilterAt(LongParam(ioLink, 1), id, name)) {
        ReturnLong(ioLink, -1);
        return;
    }
    // A result of 0 or less means no copy. The arrays are refilled and the store called in either
    // case, and the last line then returns -1.
    const int32_t copy = page->fFilters->DuplicateFilter(name);
    page->_FillArrays(false);
    page->_Store(true);
    // Finds the copy's row by counting filters until its id comes up: as the third filter of the
    // iterator it gives 3.
    int32_t index = -1, position = 0;
    for (VFilterIterator it(page->fFilters); it; it.Next()) {
        ++position;
        if (it.CurrentID() == copy)
            index = position;
    }
    ReturnLong(ioLink, copy > 0 ? index : -1);
}

// 0 is returned not only after a change but also when nothing could be edited: another page, no
// right to edit, or no such row. -1 is kept for a refused name or a replacement that failed.
void ToolKitFilters::C_FILTERS_UPDATE(runtime8zLink* ioLink)
{
    ToolKitFilters* page = CurrentPage<ToolKitFilters>(kToolKitPage_Filters);
    const int32_t index = LongParam(ioLink, 1);
    int32_t id = 0;
    VString stored;
    if (page == nullptr || !page->IsLocked() || !page->_FilterAt(index, id, stored)) {
        ReturnLong(ioLink, 0);
        return;
    }
    page->fCurrent = index;
    const VString name = TextParam(ioLink, 2), contents = TextParam(ioLink, 3);
    VFilter* filter = page->fFilters->FindByIndex(id);
    // Nothing changed: nothing is saved, and the next refusal shows its alert again.
    if (filter != nullptr && SameName(name, filter->GetName()) && SameName(contents, filter->GetValue())) {
        page->fNameRefused = false;
        ReturnLong(ioLink, 0);
        return;
    }
    if (page->IsNameAllowed(VString("_bat_filters_name"), name, index) &&
        page->fFilters->ReplaceFilter(stored, name, contents)) {
        page->_FillArrays(false);
        page->_Store(true);
        ReturnLong(ioLink, 0);
        return;
    }
    // Two refusals in a row show the alert once.
    if (page->fNameRefused) {
        // Refusals alternate: the first shows the alert and sets the flag, the second is silent
        // and clears it, and a third shows the alert again.
        page->fNameRefused = false;
    } else {
        VString text("This name is already used by another filter.");
        if (V8ZLocalizationManager* manager = GetApplicationLocalizationManager()) {
            VString found;
            if (manager->LocalizeStrSharpCode(1043, 34, found) && !found.IsEmpty())
                text = found;
        }
        attention(text, nullptr);
        page->fNameRefused = true;
    }
    ReturnLong(ioLink, -1);
}

}   // namespace ovak
