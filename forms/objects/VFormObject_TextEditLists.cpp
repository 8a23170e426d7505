// The choice list a text entry offers when it takes the focus (the
// structure's enumeration of its field, the list its attributes name, or
// its own): the items of the list are shown in the built-in dialog
// "GetEnumList", and the item chosen there becomes the typed text,
// validated at once.

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "database/VDBTableContext.h"
#include "database/dbdefinition.h"
#include "design/toolbox/VDesignLists.h"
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

// The list of the structure's enumeration of the field an entry shows (the
// caller's count), or null when it shows no enumerated field.
VTree* RetainEnumeratedFieldList(VFormObject_TextEdit& inEdit)
{
    auto* field = dynamic_cast<VDataSource_field*>(inEdit.GetDataSource());
    VDBTableContext* table = field != nullptr ? field->GetTableContext() : nullptr;
    int id = -1;
    if (table == nullptr || table->GetTableProxy() == nullptr ||
        !IsFieldEnumerated(table->GetTableProxy(), field->GetField(), &id))
        return nullptr;
    return RetainListOfID(inEdit.GetDatabase(), id);
}

}   // namespace

int32_t VFormObject_TextEdit::GereListModalClick(Dial8ZRec* inRecord, Event8ZRecord* inEvent,
                                                 const VString& inObjectName, int32_t inFormEvent, bool)
{
    V8ZDialog* dialog = inRecord != nullptr ? inRecord->GetDialog() : nullptr;
    if (dialog == nullptr)
        return 0;
    // Tab leaves the list without a choice; the focus goes on.
    if (inEvent != nullptr && inEvent->what == kKeyDownEvent && (inEvent->message & 0xFF) == kTabCharacter) {
        dialog->Cancel();
        return 1;
    }
    // A double click on an item chooses it.
    if (inFormEvent == kFormEvent_DoubleClick && inObjectName == kListVariable) {
        dialog->Validate();
        return 1;
    }
    return 0;
}

bool VFormObject_TextEdit::DisplayList(const VWindow& inWindow, VTree* inList, VString& outText, int32_t& outItemRef)
{
    (void)inWindow;   // the dialog's window side is the presenter's
    outText.Clear();
    outItemRef = 0;
    if (inList == nullptr)
        return false;
    Dial8ZRec* dialog = NewEmptyDial8ZForComponent(kListDialog);
    if (dialog == nullptr)
        return false;
    std::vector<VString> texts;
    std::vector<int32_t> refs;
    Flatten(*inList, texts, refs);
    bool chosen = false;
    if (dialog->GetDialog() != nullptr) {
        V8ZDialog* form = dialog->GetDialog();
        form->SetTextArray(kListVariable, texts);
        form->SetArraySelection(kListVariable, 0);
        // The list is only chosen from here, never edited.
        form->SetEnabled(kListDialog, false, false);
        form->SetEnabled(kModifyButton, false, false);
    }
    if (NewDial8Zstr(VString(), VRect{}, 1, 5, 0, nullptr, dialog, false, 0) != nullptr) {
        VString hit;
        bool cancelled = true;
        bool done = false;
        while (!done) {
            done = ModalDial8ZWithProcPtr(dialog, hit, cancelled, &GereListModalClick);
            if (hit == kModifyButton)
                break;
        }
        if (done && !cancelled && dialog->GetDialog() != nullptr) {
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
    // attributes name, then the object's own choice list.
    VRefPtr<VTree> numbered = AdoptRef(RetainEnumeratedFieldList(*this));
    if (!numbered && attributes != nullptr && attributes->hasChoiceList != 0 && attributes->choiceList != -1)
        numbered = AdoptRef(RetainListOfID(GetDatabase(), attributes->choiceList));
    VTree* list = numbered ? numbered.Get() : attributes != nullptr ? attributes->choiceTree : nullptr;
    if (list == nullptr || list->GetChildCount() == 0)
        return false;
    VString text;
    int32_t itemRef = 0;
    bool chosen = false;
    entry->DrawUpdateRegion();
    ++fListNesting;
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
