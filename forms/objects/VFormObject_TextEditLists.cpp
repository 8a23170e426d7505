// The choice list a text entry offers when it takes the focus (the
// structure's enumeration of its field, the list its attributes name, or
// its own): the items of the list are shown in the built-in dialog
// "GetEnumList" (run by the running form, forms/runtime/VChoiceListDialogs.cpp),
// and the item chosen there becomes the typed text, validated at once.

#include <cmath>
#include <cstdio>
#include <cstring>
#include <algorithm>
#include <vector>

#include "database/V8ZDatabase.h"
#include "database/V8ZUserLockManager.h"
#include "database/VDBTableContext.h"
#include "database/dbdefinition.h"
#include "designlists/VDesignLists.h"
#include "forms/actions/VTreeCommands.h"
#include "forms/model/VJSONForm.h"
#include "forms/objects/VFormObject_TextEdit.h"
#include "forms/records/VDisplayFormat.h"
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
