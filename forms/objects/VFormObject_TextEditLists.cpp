// The choice list a text entry offers when it takes the focus (the
// structure's enumeration of its field, the list its attributes name, or
// its own): the items of the list are shown in the built-in dialog
// "GetEnumList", and the item chosen there becomes the typed text,
// validated at once.

#include <cmath>
#include <cstdio>
#include <cstring>
#include <algorithm>
#include <vector>

#include "database/V8ZDatabase.h"
#include "database/V8ZUserLockManager.h"
#include "database/VDBTableContext.h"
#include "database/dbdefinition.h"
#include "design/toolbox/VDesignLists.h"
#include "forms/actions/VTreeCommands.h"
#include "forms/model/VJSONForm.h"
#include "forms/objects/VFormObject_TextEdit.h"
#include "forms/records/VDisplayFormat.h"
#include "forms/runtime/VDial8Z.h"
#include "opening/dialogs/V8ZDialog.h"
#include "platform/core/VJSONCloner.h"
#include "platform/core/VIntlMgr.h"
#include "platform/core/VJSONValue.h"
#include "platform/gui/VStyledTextEditView.h"
#include "platform/gui/XMacEvent.h"
#include "values/EntryAttributes8Z.h"
#include "values/VTree.h"
#include "values/context/VFormContext.h"
#include "values/datasources/VDataSources.h"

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

// The database's list of that number (the caller's count), or null.
VTree* RetainListOfID(V8ZDatabase* inDatabase, int32_t inID)
{
    VRefPtr<VEnumManager> lists = AdoptRef(VEnumManager::RetainManager(inDatabase));
    return lists ? lists->CreateVTreeFromEnum(inID) : nullptr;
}

// The number of the structure's enumeration of the field an entry shows,
// or -1 when it shows no enumerated field.
int EnumeratedFieldListNumber(VFormObject_TextEdit& inEdit)
{
    auto* field = dynamic_cast<VDataSource_field*>(inEdit.GetDataSource());
    VDBTableContext* table = field != nullptr ? field->GetTableContext() : nullptr;
    int id = -1;
    if (table == nullptr || table->GetTableProxy() == nullptr ||
        !IsFieldEnumerated(table->GetTableProxy(), field->GetField(), &id))
        return -1;
    return id;
}

}   // namespace

namespace {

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

void diremplisTree(Dial8ZRec* inRecord, VTree** ioList, int inNumber, V8ZDatabase* inDatabase)
{
    if (ioList == nullptr)
        return;
    *ioList = RetainListOfID(inDatabase, inNumber);
    if (*ioList != nullptr)
        RedrawEnumTree(inRecord, *ioList);
}

void getMyenumname(V8ZDatabase* inDatabase, VString& outName, int inNumber)
{
    outName.Clear();
    VRefPtr<VEnumManager> lists = AdoptRef(VEnumManager::RetainManager(inDatabase));
    if (lists)
        (void)lists->FindByID(inNumber, outName);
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

bool VFormObject_TextEdit::DisplayListChoice()
{
    saisierec* entry = GetZ();
    if (XMacEvent::IsCurrentAlternateKeyDown() || !GetEnterable() || entry == nullptr ||
        entry->GetFocusedObject() != this || fView == nullptr)
        return false;
    const lienobj* record = GetActiveRecord();
    const saisieatt* attributes =
        record != nullptr && record->entryAttributes != nullptr ? *record->entryAttributes : nullptr;
    // The field's enumeration in the structure first, then the list the
    // attributes name, then the object's own choice list. A numbered list
    // is the database's: it may be edited there when it says so.
    int number = EnumeratedFieldListNumber(*this);
    VRefPtr<VTree> numbered = AdoptRef(number != -1 ? RetainListOfID(GetDatabase(), number) : nullptr);
    if (!numbered && attributes != nullptr && attributes->hasChoiceList != 0 && attributes->choiceList != -1) {
        number = attributes->choiceList;
        numbered = AdoptRef(RetainListOfID(GetDatabase(), number));
    }
    VTree* list = numbered ? numbered.Get() : attributes != nullptr ? attributes->choiceTree : nullptr;
    if (list == nullptr || list->GetChildCount() == 0)
        return false;
    VString text;
    int32_t itemRef = 0;
    bool chosen = false;
    entry->DrawUpdateRegion();
    ++fListNesting;
    VRefPtr<VEnumManager> lists = AdoptRef(numbered ? VEnumManager::RetainManager(GetDatabase()) : nullptr);
    if (lists)
        chosen = lists->DisplayEnumContent(entry->GetWindow(), number, text, itemRef);
    else
        chosen = DisplayList(entry->GetWindow(), list, text, itemRef);
    --fListNesting;
    if (!chosen)
        return false;
    if (attributes != nullptr && attributes->choiceSaveMode == 2)
        text.FromLong(itemRef);
    SetEditedText(text);
    // A positional entry filter places the caret itself; a single-line
    // text is all selected, so what is typed next replaces the choice.
    ITextFilterDelegate* filter = fView->GetTextFilterDelegate();
    if (filter != nullptr && filter->IsMaskByCharacter()) {
        int32_t start = 0, end = 0;
        filter->AdjustSelection(start, end, kTextFilterAdjust_Forward);
        fView->Select(start, end, false);
    } else if (!fView->IsMultiLine()) {
        (void)fView->SelectAll(false);
    } else {
        fView->Select(int32_t(fView->GetTextLength()), -1, false);
    }
    SetEditedTextDirty(true);
    Inval(false, true);
    // The choice is validated at once; it stays typed only when refused.
    const bool accepted = entry->ValidateObjectInput(this);
    SetEditedTextDirty(!accepted);
    return true;
}

namespace {

constexpr int32_t kNoKeyboardDialect = -2;

// A minimum or maximum as a form writes it: a number, a date as
// "YYYY-MM-DD", a time as "HH:MM:SS"; false for no bound.
bool BoundToJSON(const borne& inBound, VJSONValue& outValue)
{
    char text[32];
    switch (inBound.kind) {
        case 1: {
            double number = 0;
            std::memcpy(&number, inBound.value, sizeof number);
            outValue = VJSONValue(number);
            return true;
        }
        case 4: {
            int16_t dmy[3] = {0, 0, 0};
            std::memcpy(dmy, inBound.value, sizeof dmy);
            std::snprintf(text, sizeof text, "%04d-%02d-%02d", int(dmy[2]), int(dmy[1]), int(dmy[0]));
            outValue = VJSONValue(VString(text));
            return true;
        }
        case 11: {
            double seconds = 0;
            std::memcpy(&seconds, inBound.value, sizeof seconds);
            const long total = std::lround(seconds);
            std::snprintf(text, sizeof text, "%02ld:%02ld:%02ld", total / 3600, (total / 60) % 60, total % 60);
            outValue = VJSONValue(VString(text));
            return true;
        }
        default:
            return false;
    }
}

}   // namespace

VJSONObject* VFormObject_TextEdit::RetainJSONDescription() const
{
    VRefPtr<VJSONObject> description = AdoptRef(RetainBaseJSONDescription());
    const lienobj* record = GetActiveRecord();
    if (record == nullptr)
        return description.Forget();
    const auto text = [&](const char* inKey, const VString& inValue) {
        if (inValue.IsEmpty())
            (void)description->RemoveProperty(VString(inKey));
        else
            (void)description->SetProperty(VString(inKey), VJSONValue(inValue));
    };
    (void)description->SetProperty(VString("enterable"), VJSONValue::Bool(GetEnterable()));
    (void)description->SetProperty(VString("spellcheck"), VJSONValue::Bool(IsSpellCheck()));
    (void)description->SetProperty(VString("styledText"), VJSONValue::Bool(IsMultistyle()));
    (void)description->SetProperty(VString("contextMenu"),
                                   VJSONValue(VString(record->contextMenu != 0 ? "automatic" : "none")));
    text("placeholder", record->placeholder);
    text("entryFilter", GetEntryFilter());
    const saisieatt* attributes =
        record->entryAttributes != nullptr && *record->entryAttributes != nullptr ? *record->entryAttributes : nullptr;
    // The settings the language may have changed since the form loaded.
    if (record->textAngle != 0)
        (void)description->SetProperty(VString("textAngle"), VJSONValue(double(record->textAngle)));
    else
        (void)description->RemoveProperty(VString("textAngle"));
    // The keyboard layout as a language code, unless none is set.
    VString dialect;
    if (record->keyboardDialect != kNoKeyboardDialect &&
        VIntlMgr::GetRFC3066BisLanguageCodeWithDialectCode(record->keyboardDialect, dialect, '-'))
        text("keyboardDialect", dialect);
    else
        (void)description->RemoveProperty(VString("keyboardDialect"));
    (void)description->RemoveProperty(VString("wordwrap"));
    VJSONForm::ConvertMultiLineToJSON(record->multiLine, record->wordWrap, description.Get());
    // The display format under the key of its kind.
    BinaryUnion format;
    static_assert(sizeof format.bytes == sizeof record->format);
    std::memcpy(format.bytes, record->format, sizeof format.bytes);
    VString formatKey, formatValue;
    if (VJSONForm::ConvertFormatToJSON(record->valueKind, format, formatKey, formatValue))
        (void)description->SetProperty(formatKey, VJSONValue(formatValue));
    if (attributes != nullptr) {
        VJSONForm::ConvertScrollersToJSON(char(attributes->horizontalScrollBar), char(attributes->verticalScrollBar),
                                          description.Get());
        for (const auto& [key, bound] : {std::pair<const char*, const borne*>{"min", &attributes->minimum},
                                         std::pair<const char*, const borne*>{"max", &attributes->maximum}}) {
            VJSONValue value;
            if (BoundToJSON(*bound, value))
                (void)description->SetProperty(VString(key), value);
            else
                (void)description->RemoveProperty(VString(key));
        }
    }
    const std::pair<const char*, VTree*> lists[] = {
        {"requiredList", attributes != nullptr ? attributes->requiredTree : nullptr},
        {"excludedList", attributes != nullptr ? attributes->excludedTree : nullptr},
        {"choiceList", attributes != nullptr ? attributes->choiceTree : nullptr},
    };
    for (const auto& [key, tree] : lists) {
        if (tree == nullptr) {
            (void)description->RemoveProperty(VString(key));
            continue;
        }
        VJSONValue value;
        tree->SaveToJSON(value);
        (void)description->SetProperty(VString(key), value);
    }
    return description.Forget();
}
