// The description of a control that the language reads back: the object's
// description (its definition with its rectangle, sizing, visibility,
// appearance, drag and drop and events as they are now) with what the
// control's record holds now, written with the keys of JSON forms.
#include <cstdlib>
#include <cstring>
#include <string>

#include "forms/model/VJSONForm.h"
#include "forms/objects/VFormObject_Control.h"
#include "forms/records/VFormRecords.h"
#include "platform/core/VJSONValue.h"
#include "values/EntryAttributes8Z.h"
#include "values/VTree.h"

using namespace ovak;

namespace {

// Writes over a description that already holds the definition's keys, so a setting the record no
// longer has must be removed, not just skipped. That is why some helpers drop their key when there
// is nothing to write. Results of SetProperty and RemoveProperty are ignored on purpose.
class Writer {
public:
    explicit Writer(VJSONObject& ioJSON) : fJSON(ioJSON) {}
    void Flag(const char* inKey, bool inOn) { (void)fJSON.SetProperty(VString(inKey), VJSONValue::Bool(inOn)); }
    void Word(const char* inKey, const char* inWord) { Text(inKey, VString(inWord)); }
    void Text(const char* inKey, const VString& inText) { (void)fJSON.SetProperty(VString(inKey), VJSONValue(inText)); }
    void Number(const char* inKey, double inValue) { (void)fJSON.SetProperty(VString(inKey), VJSONValue(inValue)); }
    // The text when it is not empty; no key otherwise.
    void TextWhenSet(const char* inKey, const VString& inText)
    {
        if (inText.IsEmpty())
            Drop(inKey);
        else
            Text(inKey, inText);
    }
    // A list as its items; no key without one.
    void List(const char* inKey, const VTree* inTree)
    {
        // Only a null list removes the key. A list that exists but has no items is still written,
        // in whatever form SaveToJSON gives it.
        if (inTree == nullptr) {
            Drop(inKey);
            return;
        }
        VJSONValue value;
        inTree->SaveToJSON(value);
        (void)fJSON.SetProperty(VString(inKey), value);
    }
    void Drop(const char* inKey) { (void)fJSON.RemoveProperty(VString(inKey)); }
    VJSONObject& JSON() { return fJSON; }

private:
    // Borrowed, not counted: the description must outlive the writer.
    VJSONObject& fJSON;
};

// The first two ";"-separated numbers of a format.
void FirstTwoNumbers(const VString& inFormat, double& outFirst, double& outSecond)
{
    const std::string text = inFormat.ToStdString();
    const size_t semicolon = text.find(';');
    // Without a semicolon, find gives npos and substr takes the whole text, so "4" gives 4 and 0,
    // while "4;3" gives 4 and 3. atof stops at the first character that is no part of a number, so
    // "4;3;9" also gives 4 and 3, and an empty text gives 0 and 0.
    outFirst = std::atof(text.substr(0, semicolon).c_str());
    outSecond = semicolon == std::string::npos ? 0 : std::atof(text.substr(semicolon + 1).c_str());
}

// The display format under the key of its kind; nothing for no format.
void WriteFormat(Writer& ioOut, const lienobj& inRecord)
{
    // The record's format is copied byte for byte into the union the converter takes; the
    // assertion stops the build if the two sizes ever differ, which keeps the copy within bounds.
    BinaryUnion format;
    static_assert(sizeof format.bytes == sizeof inRecord.format);
    std::memcpy(format.bytes, inRecord.format, sizeof format.bytes);
    // The converter picks the key as well as the value, from the record's value kind.
    VString key, value;
    if (VJSONForm::ConvertFormatToJSON(inRecord.valueKind, format, key, value))
        (void)ioOut.JSON().SetProperty(key, VJSONValue(value));
}

}   // namespace

VJSONObject* VFormObject_Control::RetainJSONDescription() const
{
    const lienobj* record = GetActiveRecord();
    if (record == nullptr || record->type != kObjType_Active)
        return nullptr;
    // Takes over the count that the base call returns, so the description is released on any exit
    // before Forget.
    VRefPtr<VJSONObject> description = AdoptRef(RetainBaseJSONDescription());
    Writer out(*description);
    // The attributes sit behind a double pointer, and either level may be null. Null here means
    // the record has none, and each use below tests for it and falls back to false, no list or the
    // default word.
    const saisieatt* attributes =
        record->entryAttributes != nullptr && *record->entryAttributes != nullptr ? *record->entryAttributes : nullptr;
    const uint8_t kind = record->controlKind;

    // What every control has.
    VJSONForm::ConvertDataSourceToJSON(GetDatabase(), record->dataSource.IsEmpty() ? nullptr : &record->dataSource,
                                       record->valueKind, description.Get());
    out.Flag("memorizeValue", (record->flags & kObjFlag_MemorizeValue) != 0);
    out.Flag("focusable", record->focusable != 0);
    // Cleared before the conversion, so that a key or modifier the converter does not write cannot
    // linger from the definition.
    for (const char* key : {"shortcutKey", "shortcutAccel", "shortcutControl", "shortcutShift", "shortcutAlt"})
        out.Drop(key);
    VJSONForm::ConvertShortcutToJSON(&record->shortcutText, uint32_t(record->shortcutKey), record->shortcutModifiers,
                                     description.Get());
    out.TextWhenSet("action", record->action);
    if (kind == 4 || kind == 19)
        out.Flag("threeState", record->threeStates != 0);
    if (kind == 3 || kind == 20)
        out.TextWhenSet("radioGroup", record->radioGroup);

    // What the kind adds.
    VString title;
    GetTitle(title);
    VString format;
    GetFormat(format);
    // Kinds with no case here keep just the common settings written above.
    switch (kind) {
        case 2:
        case 3:
        case 4:
        case 7:
        case 28:
            out.Word("style", "regular");
            out.Text("text", title);
            // Kinds 7 and 28 are described as regular buttons told apart by one extra key each:
            // kind 7 is not displayed, kind 28 is the default button.
            if (kind == 7)
                out.Flag("display", false);
            if (kind == 28)
                out.Flag("defaultButton", true);
            break;
        case 12:
        case 13:
            // The converter's answer 3 is the one case in which no enterable key is written here.
            if (VJSONForm::ConvertProgressControlFormatToJSON(kind, format, description.Get()) != 3)
                out.Flag("enterable", attributes != nullptr && attributes->enterable != 0);
            break;
        case 16:
            out.List("labels", attributes != nullptr ? attributes->choiceTree : nullptr);
            out.Word("labelsPlacement", record->font.GetJustification() == 9 ? "bottom" : "top");
            break;
        case 18:
        case 19:
        case 20:
            // The old text goes first, so the test after the conversion sees only what the
            // converter wrote. If it wrote none, an empty text is set, and the key is therefore
            // present either way.
            out.Drop("text");
            VJSONForm::Convert3DControlFormatToJSON(format, description.Get(), nullptr, nullptr);
            if (!description->HasProperty(VString("text")))
                out.Text("text", VString());
            break;
        case 21:
        case 24:
        case 26:
            out.List("choiceList", attributes != nullptr ? attributes->choiceTree : nullptr);
            // A format of just "!" marks a list that is not displayed and is never converted as a
            // display format. Otherwise the display key is removed rather than set to true, and
            // the real format is written.
            if (format.EqualToStringRaw(VString("!"))) {
                out.Flag("display", false);
            } else {
                out.Drop("display");
                WriteFormat(out, *record);
            }
            // Save mode 2 alone gives "reference"; any other mode, or a record without attributes,
            // gives "value".
            out.Word("saveAs", attributes != nullptr && attributes->choiceSaveMode == 2 ? "reference" : "value");
            break;
        case 22: {
            double columns = 0, rows = 0;
            // The format holds columns first, then rows: "4;3" is written as columnCount 4 and
            // rowCount 3.
            FirstTwoNumbers(format, columns, rows);
            out.Number("columnCount", columns);
            out.Number("rowCount", rows);
            break;
        }
        case 23:
            out.Flag("hideFocusRing", record->hideFocusRing != 0);
            out.Flag("enterable", attributes != nullptr && attributes->enterable != 0);
            out.List("list", attributes != nullptr ? attributes->choiceTree : nullptr);
            // Has no fallback, unlike its neighbours: without attributes the scroll bar keys stay
            // as the base description left them.
            if (attributes != nullptr)
                VJSONForm::ConvertScrollersToJSON(char(attributes->horizontalScrollBar),
                                                  char(attributes->verticalScrollBar), description.Get());
            out.TextWhenSet("entryFilter", record->entryFilter);
            out.Word("selectionMode",
                     attributes != nullptr && attributes->multipleSelection != 0 ? "multiple" : "single");
            break;
        case 25:
            out.List("choiceList", attributes != nullptr ? attributes->choiceTree : nullptr);
            out.List("excludedList", attributes != nullptr ? attributes->excludedTree : nullptr);
            WriteFormat(out, *record);
            out.Flag("automaticInsertion", attributes != nullptr && attributes->automaticInsertion != 0);
            out.TextWhenSet("placeholder", record->placeholder);
            out.TextWhenSet("entryFilter", record->entryFilter);
            break;
        case 29:
            out.Word("splitterMode", record->splitterMode == 1 ? "move" : "resize");
            break;
        default:
            break;
    }
    // Hands the one count held here to the caller, who must release it.
    return description.Forget();
}
