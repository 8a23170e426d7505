// Static texts and inputs of JSON forms: the text record, the input record
// with its entry attributes, multi-line and word-wrap settings and the
// bounds of inputs.
#include <cstring>
#include <vector>

#include "forms/model/VJSONFormBuild.h"
#include "forms/records/VDragDropSettings.h"
#include "values/EntryAttributes8Z.h"
#include "values/NumberFormat8Z.h"
#include "values/VTree.h"

namespace ovak {

using namespace jsonform;
namespace K = VJSONFormKeys;

namespace {

// Parses a whole number of decimal digits (an optional sign first); false
// for anything else.
bool ParseInt(const VString& inText, int32_t& outValue)
{
    std::string text = inText.ToStdString();
    size_t i = (!text.empty() && (text[0] == '-' || text[0] == '+')) ? 1 : 0;
    // A lone sign or an empty text fails the first test. The limit of nine digits keeps std::stoi
    // from overflowing, since 999999999 fits in 32 bits. On failure outValue is left unchanged.
    if (i >= text.size() || text.size() - i > 9 || text.find_first_not_of("0123456789", i) != std::string::npos)
        return false;
    outValue = std::stoi(text);
    return true;
}

// Stores a double in the bound's raw bytes. The bytes are cleared first so that nothing of an
// earlier value of another kind remains beyond the eight that are copied.
void SetRealBound(borne& ioBound, uint8_t inKind, double inValue)
{
    ioBound.kind = inKind;
    std::memset(ioBound.value, 0, sizeof ioBound.value);
    std::memcpy(ioBound.value, &inValue, sizeof inValue);
}

}  // namespace

// Gives 1 for "yes", 2 for "no" and 0 when the definition does not decide. CreateObjInput reads
// the word wrap for 1 alone.
uint8_t VJSONForm::GetMultiLine(const VJSONObject* inDefinition)
{
    return uint8_t(Word(inDefinition, K::multiline, {{&K::yes, 1}, {&K::no, 2}}, 0));
}

// Uses the same scheme as GetMultiLine: 1 for "normal", 2 for "none", 0 when nothing is given.
uint8_t VJSONForm::GetWordWrap(const VJSONObject* inDefinition)
{
    return uint8_t(Word(inDefinition, K::wordwrap, {{&K::normal, 1}, {&K::none, 2}}, 0));
}

// Reads the settings that an input keeps partly in its record and partly in its entry attributes.
// Each output pointer may be null, and its setting is then skipped; the attributes are checked at
// both levels of the handle.
void VJSONForm::GetInputCommonAttributes(const VJSONObject* inDefinition, saisieatt** ioAttributes,
                                         unsigned char* outFocusable, unsigned char* outShowSelection,
                                         unsigned char* outHideFocusRing, unsigned char* outSpellcheck,
                                         unsigned char* outContextMenu) const
{
    bool enterable = Bool(inDefinition, K::enterable, true);
    if (ioAttributes != nullptr && *ioAttributes != nullptr)
        (*ioAttributes)->enterable = enterable ? 1 : 0;
    // An enterable input is focusable whatever the focusable key says; the key counts when
    // enterable is false. With both false the result is 0.
    if (outFocusable != nullptr)
        *outFocusable = (enterable || Bool(inDefinition, K::focusable, true)) ? 1 : 0;
    if (outShowSelection != nullptr)
        *outShowSelection = Bool(inDefinition, K::showSelection, false) ? 1 : 0;
    if (outHideFocusRing != nullptr)
        *outHideFocusRing = Bool(inDefinition, K::hideFocusRing, false) ? 1 : 0;
    if (outSpellcheck != nullptr)
        *outSpellcheck = Bool(inDefinition, K::spellcheck, false) ? 1 : 0;
    if (outContextMenu != nullptr)
        *outContextMenu = GetContextMenu(inDefinition, true) ? 1 : 0;
    // What follows writes into the entry attributes alone, so without them there is nothing left
    // to do.
    if (ioAttributes == nullptr || *ioAttributes == nullptr)
        return;
    auto words = {std::pair<const VString*, int>{&K::visible, 1}, {&K::hidden, 0}, {&K::automatic, 2}};
    // The fallback -1 matches none of the words and means that nothing was given; the attribute
    // then keeps its present value instead of being overwritten with 0, which stands for "hidden".
    int h = Word(inDefinition, K::scrollbarHorizontal, words, -1);
    if (h >= 0)
        (*ioAttributes)->horizontalScrollBar = uint8_t(h);
    int v = Word(inDefinition, K::scrollbarVertical, words, -1);
    if (v >= 0)
        (*ioAttributes)->verticalScrollBar = uint8_t(v);
}

// Converts a minimum or maximum according to the value kind. A missing key, or a kind without a
// case here, leaves the bound untouched.
void VJSONForm::GetMinMaxValue(const VJSONObject* inDefinition, unsigned char inValueKind, const VString& inKey,
                               borne& ioBound) const
{
    VJSONValue value;
    if (inDefinition == nullptr || !jsonform::Value(inDefinition, inKey, value))
        return;
    switch (inValueKind) {
        case 1:
        case 9: {
            double n = 0;
            // Text is read with a point as the decimal separator, whatever separator the user's
            // system has. A value that is neither text nor number gives 0.
            if (const VString* text = value.GetStringPtr())
                n = EvalReal(*text, UniChar('.'));
            else if (value.IsNumber())
                n = value.GetNumber();
            // Kinds 1 and 9 both end as a bound of kind 1, so the stored kind may differ from the
            // input's own.
            SetRealBound(ioBound, 1, n);
            break;
        }
        case 4: {
            const VString* text = value.GetStringPtr();
            if (text == nullptr)
                return;
            // From here on the bound is a date: a text that does not split into three whole
            // numbers leaves kind 4 with all bytes zero, while a value that is no text has already
            // returned without a change.
            ioBound.kind = 4;
            std::memset(ioBound.value, 0, sizeof ioBound.value);
            std::vector<VString> parts;
            text->GetSubStrings(UniChar('-'), parts, true);
            int32_t year = 0, month = 0, day = 0;
            if (parts.size() == 3 && ParseInt(parts[0], year) && ParseInt(parts[1], month) && ParseInt(parts[2], day)) {
                // The text runs year, month, day but the bound stores day, month, year: year 1999,
                // month 12, day 31 becomes 31, 12, 1999. ParseInt lets through up to nine digits,
                // hence the clamping to 16 bits.
                int16_t dmy[3] = {ClampToInt16(day), ClampToInt16(month), ClampToInt16(year)};
                std::memcpy(ioBound.value, dmy, sizeof dmy);
            }
            break;
        }
        case 11: {
            const VString* text = value.GetStringPtr();
            if (text == nullptr)
                return;
            std::vector<VString> parts;
            text->GetSubStrings(UniChar(':'), parts, true);
            int32_t h = 0, m = 0, s = 0;
            double seconds = 0;
            // A time becomes seconds: "01:30:15" gives 3600 + 1800 + 15 = 5415. Text of another
            // shape gives 0 seconds, and the bound is still set.
            if (parts.size() == 3 && ParseInt(parts[0], h) && ParseInt(parts[1], m) && ParseInt(parts[2], s))
                seconds = double(h) * 3600 + double(m) * 60 + double(s);
            SetRealBound(ioBound, 11, seconds);
            break;
        }
        default:
            break;
    }
}

// Builds a static text. The raw bounds taken by GetBounds are needed again by ReadFont and
// FitToFont, so the order bounds, font, fit has to stay.
obj** VJSONForm::CreateObjStaticText(const VString& inName, const VJSONObject* inDefinition) const
{
    obj** handle = newtexte();
    if (handle == nullptr)
        return nullptr;
    texte* record = ObjRecord<texte>(handle);
    GetCommonAttributes(handle, inDefinition, inName);
    RawBounds raw{};
    GetBounds(inDefinition, record->bounds, &raw);
    if (!String(inDefinition, K::text, record->text))
        record->text.Clear();
    record->drawing = CreateDrawingSpec(inDefinition, V8ZColor::sTransparentColor, V8ZColor::sAutomaticLineColor);
    (void)ReadFont(*this, handle, inDefinition, &raw, record->font);
    record->borderStyle = GetBorderStyle(inDefinition, 0);
    record->textAngle = Int(inDefinition, K::textAngle, 0);
    // Both closing flags are true: unlike an input, a static text may be fitted in width as well
    // as in height.
    FitToFont(*this, handle, inDefinition, record->font, raw, 0, true, true);
    return handle;
}

// Builds an input from an active object with entry attributes. Several steps depend on earlier
// ones: the control kind and the drop default need the enterable setting, the fit needs the font,
// and the bounds need the final value kind.
obj** VJSONForm::CreateObjInput(const VString& inName, const VJSONObject* inDefinition) const
{
    RawBounds raw{};
    obj** handle = AttachEntryAttributes(NewActive(inName, inDefinition, 0, &raw));
    if (handle == nullptr)
        return nullptr;
    lienobj* record = ObjRecord<lienobj>(handle);
    (void)GetDataSource(inDefinition, 5, record->dataSource, &record->valueKind);
    Events(inDefinition, record->events);
    record->methodID = GetMethodID(inDefinition);
    record->drawing = CreateDrawingSpec(inDefinition, V8ZColor::sAutomaticFillColor, V8ZColor::sAutomaticLineColor);
    (void)ReadFont(*this, handle, inDefinition, &raw, record->font);
    record->textAngle = Int(inDefinition, K::textAngle, 0);
    record->borderStyle = GetBorderStyle(inDefinition, 6);
    record->clickFocus = 1;
    GetInputCommonAttributes(inDefinition, record->entryAttributes, &record->focusable, &record->showSelection,
                             &record->hideFocusRing, &record->spellCheck, &record->contextMenu);
    saisieatt* attributes = *record->entryAttributes;
    // NewActive was given 0 before the enterable setting was known; the kind is settled here, once
    // GetInputCommonAttributes has written it.
    record->controlKind = attributes->enterable ? 0 : 1;
    record->strikeThrough = Is(inDefinition, K::textDecoration, K::lineThrough) ? 1 : 0;
    attributes->choiceTree = CreateTree(inDefinition, K::choiceList);
    attributes->requiredTree = CreateTree(inDefinition, K::requiredList);
    attributes->excludedTree = CreateTree(inDefinition, K::excludedList);
    record->styledText = Bool(inDefinition, K::styledText, false) ? 1 : 0;
    record->storeDefaultStyle = Bool(inDefinition, K::storeDefaultStyle, false) ? 1 : 0;
    record->multiLine = GetMultiLine(inDefinition);
    // The wordwrap key is read just for an explicit "yes"; otherwise the record keeps the word
    // wrap it was created with.
    if (record->multiLine == 1)
        record->wordWrap = GetWordWrap(inDefinition);
    record->allowFontColorPicker = Bool(inDefinition, K::allowFontColorPicker, false) ? 1 : 0;
    // The frame is fixed when the key is missing or says "fixed"; another word gives 0.
    record->fixedPrintFrame = (!Has(inDefinition, K::printFrame) || Is(inDefinition, K::printFrame, K::fixed)) ? 1 : 0;
    record->keyboardDialect = KeyboardDialect(inDefinition);
    Memorize(record, inDefinition);
    Tooltip(*this, inDefinition, record->tooltip);
    (void)String(inDefinition, K::placeholder, record->placeholder);
    (void)String(inDefinition, K::entryFilter, record->entryFilter);
    // A picture input keeps its height; no input is widened to its text.
    FitToFont(*this, handle, inDefinition, record->font, raw, 0, record->valueKind != 10, false);
    // The format follows the value kind as given: an input without a type
    // hint still reads the first format key present.
    SetFormat(record, inDefinition, record->valueKind);
    // An input without a type hint shows text.
    if (record->valueKind == 5 && !Has(inDefinition, K::dataSourceTypeHint))
        record->valueKind = 33;
    // These calls come after the change of the value kind above. An input that became kind 33
    // there has no case in GetMinMaxValue, so its min and max keys leave both bounds as they were.
    GetMinMaxValue(inDefinition, record->valueKind, K::min, attributes->minimum);
    GetMinMaxValue(inDefinition, record->valueKind, K::max, attributes->maximum);
    (void)String(inDefinition, K::defaultValue, record->defaultValue);
    // Only an enterable input takes drops by default.
    record->dragDrop.reset(CreateDragDropSettings(inDefinition, true, attributes->enterable != 0));
    record->inputMarker = 1;
    return handle;
}

}  // namespace ovak
