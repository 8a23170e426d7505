// The built-in dialogs of choice lists that text entries open: "GetEnumList"
// shows the items of a list and gives the one chosen, "ModifyEnumList"
// edits a database's list of a number, which is saved when accepted. The
// text entry asks for them (VFormObject_TextEdit.h); they run here, on the
// running form's internal dialogs.

#include <algorithm>
#include <cstring>
#include <vector>

#include "database/V8ZDatabase.h"
#include "database/V8ZUserLockManager.h"
#include "database/VDBTableContext.h"
#include "database/dbdefinition.h"
#include "designlists/VDesignLists.h"
#include "forms/actions/VTreeCommands.h"
#include "forms/objects/VFormObject_TextEdit.h"
#include "forms/runtime/VDial8Z.h"
#include "opening/dialogs/V8ZDialog.h"
#include "platform/gui/XMacEvent.h"
#include "values/VTree.h"

using namespace ovak;

namespace {

const VString kListDialog("GetEnumList");
const VString kListVariable("MyEnumList");
const VString kModifyButton("bModify");

// Every item of the list in the order it shows (an item, then its
// sublist), with its reference.
void Flatten(const VTree& inList, std::vector<VString>& ioTexts, std::vector<int32_t>& ioRefs, int inDepth = 0)
{
    if (inDepth > 64)
        return;
    for (const VTree::Item& item : inList.GetItems()) {
        ioTexts.push_back(item.GetText());
        ioRefs.push_back(item.GetTreeItemRef());
        if (item.GetChildren() != nullptr)
            Flatten(*item.GetChildren(), ioTexts, ioRefs, inDepth + 1);
    }
}

constexpr uint16_t kKeyDownEvent = 3;
constexpr uint16_t kTabCharacter = 9;

const VString kEditDialog("ModifyEnumList");
const VString kNameVariable("mess0");
const VString kOkButton("bOk");
const VString kAppendButton("bAppend");
const VString kInsertButton("bInsert");
const VString kSortButton("bSort");
const VString kDeleteButton("bDelete");
const VString kEditedList("EnumList");

// Where a line the list shows lies: the list holding the entry and its
// index there.
struct EnumLine {
    VTree* fOwner;
    size_t fIndex;
};

void FlattenLines(VTree& inList, std::vector<EnumLine>& ioLines, int inDepth = 0)
{
    if (inDepth > 64)
        return;
    for (size_t i = 0; i < inList.GetChildCount(); ++i) {
        ioLines.push_back(EnumLine{&inList, i});
        const VTree::Item* item = inList.GetChildAt(i);
        if (item->GetChildren() != nullptr)
            FlattenLines(*item->GetChildren(), ioLines, inDepth + 1);
    }
}

VTree::Item* LineItem(const EnumLine& inLine) { return inLine.fOwner->GetChildAt(inLine.fIndex); }

// The line of the first selected entry (from 0), or -1.
int SelectedLine(Dial8ZRec* inRecord, VTree* inList)
{
    V8ZDialog* form = inRecord != nullptr ? inRecord->GetDialog() : nullptr;
    if (form == nullptr || inList == nullptr)
        return -1;
    std::vector<EnumLine> lines;
    FlattenLines(*inList, lines);
    const int32_t selected = form->GetArraySelection(kListVariable);
    return selected >= 1 && size_t(selected) <= lines.size() ? selected - 1 : -1;
}

// The texts the user typed into the lines go into their entries.
void TakeTypedTexts(Dial8ZRec* inRecord, VTree* inList)
{
    V8ZDialog* form = inRecord->GetDialog();
    std::vector<VString> texts;
    std::vector<EnumLine> lines;
    FlattenLines(*inList, lines);
    if (form == nullptr || !form->GetTextArray(kListVariable, texts) || texts.size() != lines.size())
        return;
    for (size_t i = 0; i < lines.size(); ++i)
        if (VTree::Item* item = LineItem(lines[i]); item->GetText() != texts[i])
            item->fText = texts[i];
}

// An entry the edit dialog makes: no database, reference -1, "X" -1.
VTree::Item MakeEditedEntry(bool inEditable)
{
    VTree::Item item;
    item.fReference = -1;
    item.fEditable = inEditable;
    VTreeCustomData::SetCustomDataX(&item, -1);
    return item;
}

void SelectLine(Dial8ZRec* inRecord, VTree* inList, const VTree* inOwner, size_t inIndex)
{
    std::vector<EnumLine> lines;
    FlattenLines(*inList, lines);
    for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i].fOwner == inOwner && lines[i].fIndex == inIndex) {
            RedrawEnumTree(inRecord, inList);
            inRecord->GetDialog()->SetArraySelection(kListVariable, int32_t(i + 1));
            return;
        }
}

// The pick dialog on a list: true unless cancelled, with the selected
// entry's text and reference (empty and 0 without a selection); outModify
// tells that the user asked for the edit dialog instead (only offered
// for an editable list).
bool PickFromList(VTree* inList, const VString& inName, bool inEditable, VString& outText, int32_t& outItemRef,
                  bool& outModify)
{
    outText.Clear();
    outModify = false;
    Dial8ZRec* dialog = NewEmptyDial8ZForComponent(kListDialog);
    if (dialog == nullptr)
        return false;
    std::vector<VString> texts;
    std::vector<int32_t> refs;
    Flatten(*inList, texts, refs);
    bool chosen = false;
    if (V8ZDialog* form = dialog->GetDialog()) {
        form->SetTextArray(kListVariable, texts);
        form->SetArraySelection(kListVariable, 0);
        if (form->HasVariable(kNameVariable))
            form->SetString(kNameVariable, inName, false);
        form->SetEnabled(kListDialog, false, false);
        form->SetEnabled(kModifyButton, false, inEditable);
    }
    if (NewDial8Zstr(VString(), VRect{}, 1, 5, 0, nullptr, dialog, false, 0) != nullptr) {
        VString hit;
        bool cancelled = true;
        bool done = false;
        while (!done) {
            done = ModalDial8ZWithProcPtr(dialog, hit, cancelled, &GereEnumModalClick);
            if (hit == kModifyButton && inEditable) {
                outModify = true;
                break;
            }
        }
        if ((outModify || (done && !cancelled)) && dialog->GetDialog() != nullptr) {
            const int32_t selected = dialog->GetDialog()->GetArraySelection(kListVariable);
            if (selected >= 1 && size_t(selected) <= texts.size()) {
                outText = texts[size_t(selected) - 1];
                outItemRef = refs[size_t(selected) - 1];
            }
            chosen = true;
        }
    }
    CloseDial8Z(dialog, false);
    return chosen;
}

}   // namespace

int32_t GereEnumModalClick(Dial8ZRec* inRecord, Event8ZRecord* inEvent, const VString& inObjectName,
                           int32_t inFormEvent, bool)
{
    V8ZDialog* dialog = inRecord != nullptr ? inRecord->GetDialog() : nullptr;
    if (dialog == nullptr)
        return 0;
    // Tab leaves the list without a choice; the focus goes on.
    if (inEvent != nullptr && inEvent->what == kKeyDownEvent && (inEvent->message & 0xFF) == kTabCharacter)
        dialog->Cancel();
    // A double click on an entry chooses it.
    else if (inFormEvent == kFormEvent_DoubleClick && inObjectName == kListVariable)
        dialog->Validate();
    return 0;
}

void RedrawEnumTree(Dial8ZRec* inRecord, VTree* inList)
{
    V8ZDialog* form = inRecord != nullptr ? inRecord->GetDialog() : nullptr;
    if (form == nullptr || inList == nullptr)
        return;
    std::vector<VString> texts;
    std::vector<int32_t> refs;
    Flatten(*inList, texts, refs);
    const int32_t selected = form->GetArraySelection(kListVariable);
    form->SetTextArray(kListVariable, texts);
    form->SetArraySelection(kListVariable, selected >= 1 && size_t(selected) <= texts.size() ? selected : 0);
}

bool VFormObject_TextEdit::DisplayList(const VWindow& inWindow, VTree* inList, VString& outText, int32_t& outItemRef)
{
    (void)inWindow;   // the dialog's window side is the presenter's
    outText.Clear();
    outItemRef = 0;
    bool modify = false;
    return inList != nullptr && PickFromList(inList, VString(), false, outText, outItemRef, modify);
}

bool VEnumManager::DisplayEnumContent(const VWindow& inWindow, int inNumber, VString& outText, int32_t& outItemRef)
{
    (void)inWindow;   // the dialogs' window side is the presenter's
    // Every store answers whether it holds the list (a project's lists
    // file as well as a binary database's resources).
    VString name;
    VRefPtr<VTree> list = AdoptRef(FindByID(inNumber, name) ? CreateVTreeFromEnum(inNumber) : nullptr);
    if (!list)
        return false;
    const bool editable = list->GetProperties().fEditable;
    bool modify = false;
    bool chosen = PickFromList(list.Get(), name, editable, outText, outItemRef, modify);
    list = nullptr;
    if (!modify)
        return chosen;

    // The edit dialog, under the design lock of the choice lists.
    outItemRef = -1;
    VRefPtr<V8ZUserLock> lock = AdoptRef(Lock(VWindow(), nullptr));
    if (!lock) {
        outText.Clear();
        return false;
    }
    Dial8ZRec* dialog = NewEmptyDial8ZForComponent(kEditDialog);
    if (dialog == nullptr || dialog->GetDialog() == nullptr) {
        CloseDial8Z(dialog, false);
        outText.Clear();
        return false;
    }
    V8ZDialog* form = dialog->GetDialog();
    VTree* loaded = nullptr;
    diremplisTree(dialog, &loaded, inNumber, GetDatabase());
    VRefPtr<VTree> edited = AdoptRef(loaded != nullptr ? loaded : new VTree(GetDatabase()));
    form->SetString(kNameVariable, name, false);
    outText.Clear();
    if (edited->GetChildCount() == 0) {
        edited->GetItems().push_back(MakeEditedEntry(false));
        RedrawEnumTree(dialog, edited.Get());
        form->SetArraySelection(kListVariable, 1);
    }
    const bool writable = GetDatabase() != nullptr && GetDatabase()->IsStructureWritable() && !IsLocked();
    form->SetEnabled(kOkButton, false, writable);
    bool accepted = false;
    if (NewDial8Zstr(VString(), VRect{}, 1, 5, 0, nullptr, dialog, false, 0) != nullptr) {
        VString hit;
        bool cancelled = true;
        bool done = false;
        bool reordered = false;
        while (!done) {
            done = ModalDial8ZWithProcPtr(dialog, hit, cancelled, &GereEnumModalClick);
            TakeTypedTexts(dialog, edited.Get());
            form->SetEnabled(kAppendButton, false, true);
            const int line = SelectedLine(dialog, edited.Get());
            std::vector<EnumLine> lines;
            FlattenLines(*edited, lines);
            if (hit == kInsertButton) {
                // At the place the selected entry has in its own list, in
                // the top level; at the end without a selection.
                const size_t at =
                    line >= 0 ? std::min(lines[size_t(line)].fIndex, edited->GetChildCount()) : edited->GetChildCount();
                auto& items = edited->GetItems();
                items.insert(items.begin() + std::ptrdiff_t(at), MakeEditedEntry(true));
                SelectLine(dialog, edited.Get(), edited.Get(), at);
            } else if (hit == kSortButton) {
                edited->SortChildren(true);
                reordered = true;
                RedrawEnumTree(dialog, edited.Get());
            } else if (hit == kDeleteButton) {
                if (line >= 0) {
                    const EnumLine where = lines[size_t(line)];
                    auto& items = where.fOwner->GetItems();
                    items.erase(items.begin() + std::ptrdiff_t(where.fIndex));
                }
                reordered = true;
                RedrawEnumTree(dialog, edited.Get());
            } else if (hit == kAppendButton) {
                edited->GetItems().push_back(MakeEditedEntry(true));
                SelectLine(dialog, edited.Get(), edited.Get(), edited->GetChildCount() - 1);
            }
            if (hit == kEditedList || hit == kListVariable || reordered) {
                const int now = SelectedLine(dialog, edited.Get());
                std::vector<EnumLine> after;
                FlattenLines(*edited, after);
                if (now >= 0)
                    outItemRef = LineItem(after[size_t(now)])->GetTreeItemRef();
            }
        }
        accepted = !cancelled;
        const int last = SelectedLine(dialog, edited.Get());
        std::vector<EnumLine> lines;
        FlattenLines(*edited, lines);
        if (last >= 0)
            outText = LineItem(lines[size_t(last)])->GetText();
    }
    CloseDial8Z(dialog, false);
    if (!accepted)
        return false;
    // Saved as the content of that number; the stamp tells the design
    // lists that show it.
    return VTreeCommands::Command8Z_SaveListByID(edited.Get(), inNumber, GetDatabase(), lock.Get());
}
