// List boxes of JSON forms: the value bag description that the list box
// grid loads, built from the list box object, its columns and their
// headers and footers.
#include <cmath>
#include <string>

#include "designlists/VDesignLists.h"
#include "database/V8ZDatabase.h"
#include "forms/model/V8ZActionNames.h"
#include "forms/model/VJSONFormBuild.h"
#include "listbox/GridBagKeys.h"
#include "listbox/VGridDynamicColor.h"
#include "listbox/VGridFont.h"
#include "platform/core/VValueBag.h"
#include "values/PictureFiles8Z.h"
#include "values/VTree.h"

namespace ovak {

using namespace jsonform;
namespace K = VJSONFormKeys;
namespace L = VJSONFormKeys::Listbox;
namespace G = GridBagKeys;

namespace {

using Bag = VRefPtr<VValueBag>;

// The new bag starts with one reference, and the false argument hands that reference to the smart
// pointer without adding another. Results of the Create functions below are wrapped the same way;
// wrapping them without it would leak a bag each time.
Bag NewBag() { return Bag(new VValueBag, false); }

// A null child adds nothing, so callers can pass optional bags that were never made.
// CreateObjGridBag relies on this for the row heights and the automatic limits.
void Add(VValueBag* ioBag, const StPackedDictionaryKey& inKey, VValueBag* inChild)
{
    if (inChild != nullptr)
        (void)ioBag->AddElement(inKey, inChild);
}

// A bag with one "variable" element naming the text.
Bag VariableBag(const VString& inName)
{
    Bag variable = NewBag();
    (void)variable->SetString(G::name, inName);
    // The bag holds just the name. It becomes a "variable" element when the caller adds it under
    // G::variable.
    return variable;
}

// The key of the object, else (when absent there) of the fallback; true
// only when the value found is a string.
bool GetPropertyAsString(const VJSONObject* inJSON, const VJSONObject* inFallback, const VString& inKey,
                         VString& outValue)
{
    VJSONValue value;
    // The fallback is asked only when the key is missing from the object itself. A key that is
    // present with a value that is not a string hides the fallback: a fontFamily of 12 on a column
    // returns false even when the list box names a family.
    if (inJSON == nullptr || !inJSON->GetProperty(inKey, value)) {
        if (inFallback == nullptr || !inFallback->GetProperty(inKey, value))
            return false;
    }
    const VString* text = value.GetStringPtr();
    // On every false return outValue keeps what the caller had in it.
    if (text == nullptr)
        return false;
    outValue = *text;
    return true;
}

// A null object gives the undefined value, so callers can test the result with IsString, IsNumber
// or IsUndefined without first checking that the object exists.
VJSONValue Property(const VJSONObject* inJSON, const VString& inKey)
{
    VJSONValue value;
    if (inJSON != nullptr)
        (void)inJSON->GetProperty(inKey, value);
    return value;
}

// Turns a JSON word into its grid code. The list is searched in order and the first equal word
// wins; an undefined value, a value of another type and an unknown word all give inDefault, so a
// caller that must tell "absent" from "unknown" has to test the value first.
int WordOf(const VJSONValue& inValue, std::initializer_list<std::pair<const char*, int>> inWords, int inDefault)
{
    const VString* text = inValue.GetStringPtr();
    if (text == nullptr)
        return inDefault;
    for (const auto& [word, code] : inWords)
        if (text->EqualToStringRaw(VString(word)))
            return code;
    return inDefault;
}

// The result says whether the key could be read, not what it holds; the value itself is in
// outValue. Callers mostly use the result to leave an attribute out when the form doesn't set it.
bool BoolOf(const VJSONObject* inJSON, const VString& inKey, bool& outValue)
{
    return inJSON != nullptr && inJSON->GetPropertyAsBool(inKey, outValue);
}

// The flags of a set as 64 characters "0" and "1", character i for flag i.
VString FlagsText(const VBitField<64>& inFlags)
{
    // Clear flags are written too, so the length is fixed: with flags 0 and 2 set the text is
    // "101" followed by 61 zeros.
    std::string text(64, '0');
    for (size_t i = 0; i < 64; ++i)
        if (inFlags.IsSet(i))
            text[i] = '1';
    return VString(text.c_str());
}

// A tree made for a column goes into the map that keeps it alive; its
// reference goes into the bag.
void KeepTree(VTree* inTree, VValueBag* ioBag, const StPackedDictionaryKey& inKey,
              std::map<intptr_t, VRefPtr<VTree>>& ioTrees)
{
    if (inTree == nullptr)
        return;
    // The bag stores the reference as a plain number and so keeps nothing alive. The caller has to
    // hold ioTrees for as long as the references in the bag are to be resolved.
    intptr_t reference = inTree->GetTreeRef();
    ioTrees[reference] = VRefPtr<VTree>(inTree, false);
    (void)ioBag->SetLong8(inKey, int64_t(reference));
}

// One source of the data style bag: kind 0 names an array variable, the
// other kinds an expression.
void DataStyleSource(VValueBag* ioBag, const StPackedDictionaryKey& inElement, const VString& inSource, int inKind)
{
    Bag element = NewBag();
    // An array source nests as element, array, variable, with the name on the innermost bag. Any
    // other grid kind gets kind 2 and an expression bag holding the source as its string; kind is
    // not written in the array case.
    if (inKind == kGrid_Array) {
        Bag array = NewBag();
        Add(array.Get(), G::variable, VariableBag(inSource).Get());
        Add(element.Get(), G::array, array.Get());
    } else {
        (void)element->SetLong(G::kind, 2);
        Bag expression = NewBag();
        (void)expression->SetString(G::string, inSource);
        Add(element.Get(), G::expression, expression.Get());
    }
    Add(ioBag, inElement, element.Get());
}

}  // namespace

// A list box without a listboxType, or with an unknown one, is treated as an array list box.
// CreateObjGridBag calls this first, because the kind decides which other elements are built.
int VJSONForm::GetObjGridDataSource(const VJSONObject* inListbox)
{
    return WordOf(Property(inListbox, L::listboxType),
                  {{"array", kGrid_Array},
                   {"currentSelection", kGrid_CurrentSelection},
                   {"namedSelection", kGrid_NamedSelection},
                   {"collection", kGrid_Collection}},
                  kGrid_Array);
}

// The codes skip 2: multiple is 3, which is also the result for a missing or unknown word.
int VJSONForm::GetObjGridSelectionMode(const VJSONValue& inValue)
{
    return WordOf(inValue, {{"none", 0}, {"single", 1}, {"multiple", 3}}, 3);
}

// "number" and "integer" share code 3, so the difference between them is lost in the bag. A
// missing or unknown hint counts as a string, code 1.
int VJSONForm::GetObjGridVariableType(const VJSONValue& inValue)
{
    return WordOf(inValue,
                  {{"string", 1}, {"text", 2}, {"number", 3}, {"integer", 3}, {"date", 4}, {"time", 5}, {"picture", 6},
                   {"boolean", 7}, {"object", 8}},
                  1);
}

// An unknown word gives 0, which none of the listed calculations uses.
int VJSONForm::GetObjGridVariableCalculation(const VJSONValue& inValue)
{
    return WordOf(inValue,
                  {{"sum", 1}, {"average", 2}, {"maximum", 3}, {"minimum", 4}, {"sumSquares", 5},
                   {"standardDeviation", 6}, {"variance", 7}, {"count", 8}},
                  0);
}

// The caller supplies the default because the two bars differ: CreateObjGridViewBag passes 2 for
// the horizontal bar and 1 for the vertical one.
int VJSONForm::GetObjGridScrollbarMode(const VJSONValue& inValue, int inDefault)
{
    return WordOf(inValue, {{"hidden", 0}, {"visible", 1}, {"automatic", 2}}, inDefault);
}

int VJSONForm::GetObjGridBorderLineStyle(const VJSONValue& inValue)
{
    return WordOf(inValue,
                  {{"none", 0}, {"solid", 1}, {"dotted", 2}, {"raised", 3}, {"sunken", 4}, {"double", 5}, {"system", 6}},
                  6);
}

// One table serves both directions, so left and top are both 0, center and middle both 1, right
// and bottom both 2. The code alone does not tell the direction; the attribute it is stored in
// does. Unknown words become 7, the same as "automatic".
int VJSONForm::GetObjGridAlignStyle(const VJSONValue& inValue)
{
    return WordOf(inValue,
                  {{"left", 0}, {"center", 1}, {"right", 2}, {"justify", 3}, {"top", 0}, {"middle", 1}, {"bottom", 2},
                   {"automatic", 7}},
                  7);
}

int VJSONForm::GetObjGridIconLocation(const VJSONValue& inValue)
{
    return WordOf(inValue, {{"left", 1}, {"right", 2}}, 0);
}

// Just the word "reference" selects 2; any other value, whatever its type, gives 1.
int VJSONForm::GetObjGridChoiceListSaveMode(const VJSONValue& inValue)
{
    return WordOf(inValue, {{"reference", 2}}, 1);
}

bool VJSONForm::IsObjGridGotoPage(const VJSONValue& inValue)
{
    const VString* text = inValue.GetStringPtr();
    return text != nullptr && text->EqualToStringRaw(VString(V8ZActionNames::gotoPage));
}

// Reads a height such as "20px" or "2em" into a new bag that the caller owns. Text that can't be
// read returns the bag empty instead of null, so the element still exists but carries no height.
VValueBag* VJSONForm::CreateObjGridHeightBag(const VJSONValue& inValue) const
{
    VValueBag* bag = new VValueBag;
    std::string text;
    if (const VString* s = inValue.GetStringPtr())
        text = s->ToStdString();
    // An absent value, an empty string and a value that is not a string, such as the bare number
    // 20, all mean one line. Unit 2 counts lines and unit 1 counts pixels.
    if (text.empty()) {
        G::SetForced(bag, G::dh_unit, 2);
        G::SetForced(bag, G::dh_line, 1);
        return bag;
    }
    // Digits, optional blanks, an optional unit; a number beyond 32 bits
    // gives no height.
    size_t i = 0;
    int64_t number = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
        number = number * 10 + (text[i] - '0');
        // The limit is tested after each digit, so the 64-bit number never exceeds ten times the
        // 32-bit maximum plus 9 and can't overflow, however many digits follow. "2147483647" is
        // still accepted, "2147483648" is not.
        if (number > INT32_MAX)
            return bag;
        ++i;
    }
    // Text that doesn't start with a digit ends here, which covers a sign, a leading blank and a
    // unit on its own.
    if (i == 0)
        return bag;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r' ||
                               text[i] == '\f' || text[i] == '\v'))
        ++i;
    // Everything left over counts as the unit, trailing blanks included: "20 px" gives "px" and is
    // accepted, while "20px " gives "px " and returns the empty bag.
    std::string unit = text.substr(i);
    if (!unit.empty() && unit != "px" && unit != "pt" && unit != "em")
        return bag;
    // "2em" is stored as unit 2 with 2 lines. "20px", "20pt" and "20" all take the other branch
    // and are stored as 20 pixels; points are not converted.
    if (unit == "em") {
        G::SetForced(bag, G::dh_unit, 2);
        G::SetForced(bag, G::dh_line, int(number));
    } else {
        G::SetForced(bag, G::dh_unit, 1);
        (void)bag->SetLong(G::dh_pixel, int32_t(number));
        (void)bag->SetLong(G::dh_height, int32_t(number));
    }
    return bag;
}

// Looks the colour up in the object, then in the optional fallback, then takes inDefault, and
// returns it as a new bag owned by the caller.
VValueBag* VJSONForm::CreateObjGridColorBag(const VJSONObject* inJSON, const VString& inKey, const V8ZColor& inDefault,
                                            const VJSONObject* inFallback) const
{
    // The default does double duty: its kind also tells GetColor whether a line colour or a fill
    // colour is being read. Passing the automatic fill colour for a stroke would therefore change
    // how the key is read, not just the default.
    bool line = inDefault.GetKind() == V8ZColor::kKind_AutomaticLine;
    V8ZColor colour = inDefault;
    // The default is assigned again when both lookups fail, so nothing a failed GetColor may have
    // left in colour can reach the bag.
    if (!GetColor(inJSON, inKey, line, colour) && (inFallback == nullptr || !GetColor(inFallback, inKey, line, colour)))
        colour = inDefault;
    VGridDynamicColor dynamic(-1);
    dynamic.FromV8ZColor(colour);
    VValueBag* bag = new VValueBag;
    VString kind;
    (void)dynamic.SaveToBag(*bag, kind);   // a colour that cannot be written leaves the element empty: the default
    return bag;
}

// Builds the font element for the list box, its columns, headers and footers. Each property falls
// back on its own, so a column can set just fontWeight and still take family and size from the
// list box. With a null fallback the object stands alone.
VValueBag* VJSONForm::CreateObjGridFontBag(const VJSONObject* inJSON, const VJSONObject* inFallback) const
{
    VValueBag* bag = new VValueBag;
    VString family;
    double size = 12;
    int face = 0;
    // A named family switches the automatic font off. Face and size are written in both cases,
    // with size 12 when none is given.
    if (GetPropertyAsString(inJSON, inFallback, K::fontFamily, family)) {
        (void)bag->SetString(G::name, family);
        G::SetForced(bag, G::font_automatic, 0);
    } else {
        // The list box's system font: the bundled family at its base size.
        G::SetForced(bag, G::font_automatic, 1);
    }
    // The face is a sum of bits: italic 1, bold 2, underline 4, so bold and underlined text gives
    // 6. Because a key on the object hides the fallback, a fontWeight of "normal" on a column
    // turns off the bold of the list box.
    VString word;
    if (GetPropertyAsString(inJSON, inFallback, K::fontStyle, word) && word.EqualToStringRaw(K::italic))
        face |= 1;
    if (GetPropertyAsString(inJSON, inFallback, K::fontWeight, word) && word.EqualToStringRaw(K::bold))
        face |= 2;
    if (GetPropertyAsString(inJSON, inFallback, K::textDecoration, word) && word.EqualToStringRaw(K::underline))
        face |= 4;
    (void)bag->SetLong(G::face, face);
    VJSONValue value = Property(inJSON, K::fontSize);
    // The list box is consulted only when the key is undefined. A fontSize that is present but not
    // a number, such as "14", keeps the size at 12 and does not take the list box's size.
    if (value.IsUndefined() && inFallback != nullptr)
        value = Property(inFallback, K::fontSize);
    if (value.IsNumber())
        size = value.GetNumber();
    (void)bag->SetLong(G::size, ClampToInt16(size));
    VJSONValue align = Property(inJSON, K::textAlign);
    if (align.IsUndefined() && inFallback != nullptr)
        align = Property(inFallback, K::textAlign);
    // Without an alignment word no attribute is written at all. An unknown word does write one,
    // with the automatic code 7. The vertical alignment below follows the same rule.
    if (align.IsString())
        G::SetForced(bag, G::horizontal_alignment, GetObjGridAlignStyle(align));
    align = Property(inJSON, K::verticalAlign);
    if (align.IsUndefined() && inFallback != nullptr)
        align = Property(inFallback, K::verticalAlign);
    if (align.IsString())
        G::SetForced(bag, G::vertical_alignment, GetObjGridAlignStyle(align));
    Bag colour(CreateObjGridColorBag(inJSON, K::stroke, V8ZColor::sAutomaticLineColor, inFallback), false);
    Add(bag, G::dynColor, colour.Get());
    return bag;
}

// Adds to an existing format bag the formats present in the object; missing ones, and ones whose
// conversion fails, leave no attribute. Columns and footers share it.
void VJSONForm::GetObjGridFormats(const VJSONObject* inJSON, VValueBag* ioFormat, bool* outHasBooleanFormat) const
{
    VString text;
    if (String(inJSON, K::textFormat, text))
        (void)ioFormat->SetString(G::alpha, text);
    if (String(inJSON, K::numberFormat, text))
        (void)ioFormat->SetString(G::numeric, text);
    int code = 0;
    bool blank = false;
    // The code and the blank flag are stored only after a successful conversion. Date and time
    // share blank_if_null, so when both formats are given the time's setting, written second, is
    // the one that stays.
    if (String(inJSON, K::dateFormat, text) && ConvertDateFormatFromJSON(text, &code, &blank)) {
        (void)ioFormat->SetAttribute(G::date, VByte(uint8_t(code)));
        (void)ioFormat->SetBool(G::blank_if_null, blank);
    }
    if (String(inJSON, K::timeFormat, text) && ConvertTimeFormatFromJSON(text, &code, &blank)) {
        (void)ioFormat->SetAttribute(G::time, VByte(uint8_t(code)));
        (void)ioFormat->SetBool(G::blank_if_null, blank);
    }
    PictureDrawingMode_8Z mode = kPictureMode_TruncatedTopLeft;
    if (String(inJSON, K::pictureFormat, text) && ConvertPictureFormatFromJSON(text, &mode))
        (void)ioFormat->SetAttribute(G::picture, VByte(uint8_t(MakePictureMosaic(mode))));
    // The text is split at the first semicolon: "Yes;No" gives "Yes" for true and "No" for false,
    // "Yes" alone gives an empty false text, and "a;b;c" gives "a" and "b;c".
    bool hasBoolean = String(inJSON, K::booleanFormat, text);
    if (hasBoolean) {
        std::vector<VString> parts;
        std::string all = text.ToStdString();
        size_t semicolon = all.find(';');
        (void)ioFormat->SetString(G::true_string,
                                  VString(semicolon == std::string::npos ? all.c_str() : all.substr(0, semicolon).c_str()));
        (void)ioFormat->SetString(G::false_string,
                                  VString(semicolon == std::string::npos ? "" : all.substr(semicolon + 1).c_str()));
    }
    // Footers pass null here, since only a column uses the answer to choose between a check box
    // and text.
    if (outHasBooleanFormat != nullptr)
        *outHasBooleanFormat = hasBoolean;
}

// Serves the list box as well as each column. The kind decides how a source is written and which
// sources count: the row control source is read for array grids only, the meta source for
// collection grids only.
VValueBag* VJSONForm::CreateObjGridDataStyleBag(const VJSONObject* inJSON, int inKind) const
{
    VValueBag* bag = new VValueBag;
    VString source;
    if (String(inJSON, L::rowFillSource, source))
        DataStyleSource(bag, G::back_color, source, inKind);
    if (String(inJSON, L::rowStyleSource, source))
        DataStyleSource(bag, G::font_face, source, inKind);
    if (String(inJSON, L::rowStrokeSource, source))
        DataStyleSource(bag, G::font_color, source, inKind);
    if (inKind == kGrid_Array && String(inJSON, L::rowControlSource, source))
        DataStyleSource(bag, G::extra_properties, source, inKind);
    if (inKind == kGrid_Collection && String(inJSON, L::metaSource, source))
        DataStyleSource(bag, G::meta_info_exp, source, inKind);
    return bag;
}

VValueBag* VJSONForm::CreateObjGridHeader(const VJSONObject* inHeader, const VJSONObject* inListbox) const
{
    VValueBag* bag = new VValueBag;
    // The title is written in every case, empty when the header has no text, whereas the name and
    // variable appear only when the form gives them.
    VString text;
    (void)bag->SetString(G::title, String(inHeader, K::text, text) ? text : VString());
    if (String(inHeader, K::name, text))
        (void)bag->SetString(G::object_name, text);
    if (String(inHeader, K::dataSource, text))
        Add(bag, G::variable, VariableBag(text).Get());
    if (VRefPtr<VTipRef> tip = AdoptRef(CreateTooltip(inHeader)))
        tip->AddToBag(*bag);
    // The icon element is added even when there is no picture. A header with just an iconPlacement
    // therefore yields an icon bag with a location and no source.
    Bag icon = NewBag();
    VString url;
    if (GetPictureProxyURL(inHeader, K::icon, url)) {
        (void)icon->SetAttribute(G::source, VByte(7));
        (void)icon->SetString(G::name_id, url);
    }
    VJSONValue placement = Property(inHeader, K::iconPlacement);
    if (placement.IsString())
        (void)icon->SetAttribute(G::location, VByte(uint8_t(GetObjGridIconLocation(placement))));
    Add(bag, G::icon, icon.Get());
    // Font and text colour missing from the header come from the list box, not from the column the
    // header belongs to.
    Bag font(CreateObjGridFontBag(inHeader, inListbox), false);
    Add(bag, G::font, font.Get());
    return bag;
}

VValueBag* VJSONForm::CreateObjGridFooter(const VJSONObject* inFooter, const VJSONObject* inListbox) const
{
    VValueBag* bag = new VValueBag;
    VString text;
    if (String(inFooter, K::name, text))
        (void)bag->SetString(G::object_name, text);
    if (String(inFooter, K::dataSource, text))
        Add(bag, G::variable, VariableBag(text).Get());
    if (VRefPtr<VTipRef> tip = AdoptRef(CreateTooltip(inFooter)))
        tip->AddToBag(*bag);
    // A hint that is not a string writes no value kind. The calculation below is looser: any value
    // that is present is written, and one that is not a known word becomes 0.
    VJSONValue hint = Property(inFooter, K::dataSourceTypeHint);
    if (hint.IsString())
        G::SetForced(bag, G::value_kind, uint8_t(GetObjGridVariableType(hint)));
    VJSONValue calculation = Property(inFooter, L::variableCalculation);
    if (!calculation.IsUndefined())
        G::SetForced(bag, G::footercontent, uint8_t(GetObjGridVariableCalculation(calculation)));
    Bag display = NewBag(), backColor = NewBag(), format = NewBag();
    // A footer gets an even colour only, taken from the list box's fill when it has none of its
    // own. The alternate fill plays no part here.
    Bag even(CreateObjGridColorBag(inFooter, K::fill, V8ZColor::sAutomaticFillColor, inListbox), false);
    Add(backColor.Get(), G::even_ovak, even.Get());
    Add(display.Get(), G::back_color, backColor.Get());
    // Unlike the header, the footer's font gets no fallback: a footer without font properties has
    // the automatic family, size 12 and no style, even if the list box sets others.
    Bag font(CreateObjGridFontBag(inFooter, nullptr), false);
    Add(display.Get(), G::font, font.Get());
    GetObjGridFormats(inFooter, format.Get(), nullptr);
    // Footers wrap unless wordwrap is "none". Columns work the other way round and wrap only when
    // it is "normal", so a missing key means wrapping here and no wrapping there.
    G::SetForced(format.Get(), G::wordwrap, !Is(inFooter, K::wordwrap, K::none));
    // The attribute is written only to turn the ellipsis off; a missing truncateMode and
    // "withEllipsis" both leave it out.
    if (String(inFooter, L::truncateMode, text) && !text.EqualToStringRaw(L::withEllipsis))
        G::SetForced(format.Get(), G::truncate_with_ellipsis, false);
    Add(display.Get(), G::format, format.Get());
    Add(bag, G::display, display.Get());
    return bag;
}

// Builds one column with its header and footer. The sub-bags are filled first and attached at the
// end. Trees made for the column's lists are stored in ioTrees, and the bag carries only their
// references.
VValueBag* VJSONForm::CreateObjGridColumn(const VJSONObject* inColumn, int inKind,
                                          std::map<intptr_t, VRefPtr<VTree>>& ioTrees,
                                          const VJSONObject* inListbox) const
{
    VValueBag* column = new VValueBag;
    VString text;
    bool flag = false;

    Bag language = NewBag();
    VBitField<64> events;
    (void)GetScriptFlags(inColumn, events);
    (void)language->SetString(G::script_flags, FlagsText(events));
    if (String(inColumn, K::method, text))
        (void)language->SetLong(G::script, GetMethodID(inColumn));

    Bag datasource = NewBag();
    VJSONValue source = Property(inColumn, K::dataSource);
    VJSONValue hint = Property(inColumn, K::dataSourceTypeHint);
    Bag defaultValues;
    // Array columns get kind 0 and an array bag; every other grid kind gets kind 2 and an
    // expression bag. CreateObjGridViewBag reads the array bag back, so its layout matters beyond
    // this function.
    if (inKind == kGrid_Array) {
        (void)datasource->SetLong(G::kind, 0);
        Bag array = NewBag();
        // A single name is stored on the array bag itself, while a list of names becomes one
        // variable element per entry. That difference is what later marks the grid as
        // hierarchical.
        if (const VString* name = source.GetStringPtr()) {
            (void)array->SetString(G::name, *name);
        } else if (const VJSONArray* names = source.GetArray()) {
            for (size_t i = 0; i < names->GetCount(); ++i) {
                VString entry;
                names->GetAtPtr(i)->GetString(entry);
                Add(array.Get(), G::variable, VariableBag(entry).Get());
            }
        }
        if (hint.IsString())
            G::SetForced(array.Get(), G::value_kind, uint8_t(GetObjGridVariableType(hint)));
        Add(datasource.Get(), G::array, array.Get());
        // Each value becomes its own default_values element, added in the order of the list and
        // directly on the column, not inside the datasource.
        if (const VJSONArray* values = Property(inColumn, K::values).GetArray()) {
            for (size_t i = 0; i < values->GetCount(); ++i) {
                VString entry;
                values->GetAtPtr(i)->GetString(entry);
                Bag value = NewBag();
                (void)value->SetString(G::default_value, entry);
                Add(column, G::default_values, value.Get());
            }
        }
    } else {
        (void)datasource->SetLong(G::kind, 2);
        Bag expression = NewBag();
        if (const VString* formula = source.GetStringPtr())
            (void)expression->SetString(G::string, *formula);
        // Written even without a hint, in which case the kind is 1, string. The array branch above
        // writes the kind only when the form gives a hint.
        G::SetForced(expression.Get(), G::value_kind, uint8_t(GetObjGridVariableType(hint)));
        Add(datasource.Get(), G::expression, expression.Get());
    }

    if (String(inColumn, K::name, text))
        (void)column->SetString(G::object_name, text);

    // The choice list and the required list share this provider bag, which ends up under display.
    // The excluded list goes into the enterability bag instead.
    Bag provider = NewBag();
    KeepTree(CreateTree(inColumn, K::choiceList), provider.Get(), G::choice_list_ref, ioTrees);
    VJSONValue saveAs = Property(inColumn, K::saveAs);
    if (!saveAs.IsUndefined())
        G::SetForced(provider.Get(), G::choice_list_savemode, int16_t(GetObjGridChoiceListSaveMode(saveAs)));
    if (BoolOf(inColumn, K::automaticInsertion, flag))
        (void)provider->SetBool(G::choice_list_autoinsert, flag);
    KeepTree(CreateTree(inColumn, L::requiredList), provider.Get(), G::required_list_ref, ioTrees);

    double n = 0;
    if (Number(inColumn, L::width, n))
        G::SetForced(column, G::width, ClampToInt16(n));
    if (Number(inColumn, L::minWidth, n))
        G::SetForced(column, G::min_width, ClampToInt16(n));
    if (Number(inColumn, L::maxWidth, n))
        G::SetForced(column, G::max_width, ClampToInt16(n));
    if (BoolOf(inColumn, L::rowHeightAuto, flag))
        (void)column->SetBool(G::automatic_row_height, flag);
    if (BoolOf(inColumn, L::resizable, flag))
        G::SetForced(column, G::resizable, flag);

    Bag enterability = NewBag();
    if (BoolOf(inColumn, K::enterable, flag))
        G::SetForced(enterability.Get(), G::enterable, flag);
    if (String(inColumn, L::entryFilter, text))
        (void)enterability->SetString(G::entry_filter, text);
    G::SetForced(enterability.Get(), G::contextualmenu, GetContextMenu(inColumn, true));
    KeepTree(CreateTree(inColumn, K::excludedList), enterability.Get(), G::excluded_list_ref, ioTrees);

    Bag display = NewBag(), format = NewBag();
    bool hasBoolean = false;
    // The formats must be read before the control kind is chosen below, because hasBoolean is set
    // here.
    GetObjGridFormats(inColumn, format.Get(), &hasBoolean);
    // Visibility has three outcomes: "hidden" writes false, "visible" writes true, and anything
    // else leaves the attribute out.
    if (Is(inColumn, K::visibility, K::hidden))
        G::SetForced(display.Get(), G::visible, false);
    else if (Is(inColumn, K::visibility, K::visible))
        G::SetForced(display.Get(), G::visible, true);
    VString title;
    bool hasTitle = String(inColumn, L::controlTitle, title);
    if (hasTitle)
        (void)format->SetString(G::checkbox_title, title);
    VString control;
    (void)String(inColumn, L::controlType, control);
    int formatKind, booleanKind;
    // An explicit control type settles both kinds: 2 for a check box, 1 for input and popup.
    // Without one they are derived: a title gives 2 and 2, a boolean format without a title gives
    // 1 and 1, and neither gives format kind 1 with boolean kind 2.
    if (control.EqualToStringRaw(K::checkbox)) {
        formatKind = booleanKind = 2;
    } else if (control.EqualToStringRaw(K::input) || control.EqualToStringRaw(K::popup)) {
        formatKind = booleanKind = 1;
    } else {
        formatKind = hasTitle ? 2 : 1;
        booleanKind = (hasBoolean && !hasTitle) ? 1 : 2;
    }
    G::SetForced(display.Get(), G::format_kind, formatKind);
    G::SetForced(format.Get(), G::boolean, booleanKind);
    G::SetForced(format.Get(), G::wordwrap, Is(inColumn, K::wordwrap, K::normal));
    if (String(inColumn, L::truncateMode, text) && !text.EqualToStringRaw(L::withEllipsis))
        G::SetForced(format.Get(), G::truncate_with_ellipsis, false);

    Bag backColor = NewBag();
    Bag even(CreateObjGridColorBag(inColumn, K::fill, V8ZColor::sAutomaticFillColor, inListbox), false);
    Bag odd;
    // The odd colour comes from the column's alternate fill, then the list box's, then the even
    // colour. The list box's alternate fill thus wins over the column's own plain fill: a red
    // column in a list box with a blue alternate is red for even and blue for odd.
    if (Has(inColumn, L::alternateFill))
        odd.Adopt(CreateObjGridColorBag(inColumn, L::alternateFill, V8ZColor::sAutomaticFillColor, inListbox));
    else if (Has(inListbox, L::alternateFill))
        odd.Adopt(CreateObjGridColorBag(inListbox, L::alternateFill, V8ZColor::sAutomaticFillColor, nullptr));
    else
        odd = even;
    Add(backColor.Get(), G::even_ovak, even.Get());
    Add(backColor.Get(), G::odd_ovak, odd.Get());
    if (BoolOf(inColumn, K::styledText, flag))
        G::SetForced(format.Get(), G::multistyle, flag);

    VJSONValue header = Property(inColumn, L::header);
    // The header element is present in every column, as an empty bag when the form describes none.
    // The footer is added only when the form has one.
    if (const VJSONObject* h = header.GetObject()) {
        Bag headerBag(CreateObjGridHeader(h, inListbox), false);
        Add(column, G::header, headerBag.Get());
    } else {
        Add(column, G::header, NewBag().Get());
    }
    if (const VJSONObject* f = Property(inColumn, L::footer).GetObject()) {
        Bag footerBag(CreateObjGridFooter(f, inListbox), false);
        Add(column, G::footer, footerBag.Get());
    }
    Bag font(CreateObjGridFontBag(inColumn, inListbox), false);
    Bag dataStyle(CreateObjGridDataStyleBag(inColumn, inKind), false);

    Add(display.Get(), G::font, font.Get());
    Add(display.Get(), G::back_color, backColor.Get());
    Add(display.Get(), G::format, format.Get());
    Add(display.Get(), G::list_data_provider, provider.Get());
    Add(column, G::data_style, dataStyle.Get());
    Add(column, G::datasource, datasource.Get());
    Add(column, G::enterability, enterability.Get());
    Add(column, G::display, display.Get());
    Add(column, G::sizing, NewBag().Get());
    Add(column, G::language, language.Get());
    return column;
}

// Appends a column element to the view for each entry and returns how many there are. Without a
// columns array it adds nothing and returns 0.
int VJSONForm::CreateObjGridColumns(const VJSONObject* inListbox, VValueBag* ioViewBag, int inKind,
                                    std::map<intptr_t, VRefPtr<VTree>>& ioTrees) const
{
    const VJSONArray* columns = Property(inListbox, L::columns).GetArray();
    if (columns == nullptr)
        return 0;
    // An entry that is not an object is a column of defaults, so that the
    // count and the columns agree.
    for (size_t i = 0; i < columns->GetCount(); ++i) {
        Bag column(CreateObjGridColumn(columns->GetAtPtr(i)->GetObject(), inKind, ioTrees, inListbox), false);
        Add(ioViewBag, G::column, column.Get());
    }
    return int(columns->GetCount());
}

VValueBag* VJSONForm::CreateObjGridViewBag(const VJSONObject* inListbox, int inKind,
                                           std::map<intptr_t, VRefPtr<VTree>>& ioTrees) const
{
    // The columns are built into the view right away, and their number is stored beside them. This
    // has to come before the hierarchical test below, which reads the first column back from the
    // view.
    VValueBag* view = new VValueBag;
    (void)view->SetLong(G::bag_version, 1);
    (void)view->SetLong(G::columns, CreateObjGridColumns(inListbox, view, inKind, ioTrees));
    double n = 0;
    if (Number(inListbox, L::staticColumnCount, n))
        G::SetForced(view, G::fixed_columns, ClampToInt32(n));
    if (Number(inListbox, L::lockedColumnCount, n))
        G::SetForced(view, G::locked_columns, ClampToInt32(n));
    VJSONValue selection = Property(inListbox, K::selectionMode);
    if (selection.IsString())
        G::SetForced(view, G::selection, GetObjGridSelectionMode(selection));
    bool flag = false;
    if (BoolOf(inListbox, L::sortable, flag))
        G::SetForced(view, G::sortable, flag);
    if (BoolOf(inListbox, L::movableRows, flag))
        G::SetForced(view, G::moveable_rows, flag);
    VJSONValue action = Property(inListbox, K::action);
    if (action.IsString())
        G::SetForced(view, G::gotopage, IsObjGridGotoPage(action));
    if (BoolOf(inListbox, K::focusable, flag))
        G::SetForced(view, G::focusable, flag);
    // Only the first column is looked at, and GetNth counts from 1. A dataSource of ["a", "b"]
    // there produced variable elements, so hierarchical is true; a dataSource of "a" produced only
    // a name, so it is false. With no columns the attribute is not written.
    if (inKind == kGrid_Array) {
        const VBagArray* columns = view->GetElements(G::column);
        const VValueBag* first = columns != nullptr ? columns->GetNth(1) : nullptr;
        const VBagArray* sources = first != nullptr ? first->GetElements(G::datasource) : nullptr;
        if (sources != nullptr && sources->GetCount() == 1) {
            const VBagArray* arrays = sources->GetNth(1)->GetElements(G::array);
            if (arrays != nullptr && arrays->GetCount() == 1) {
                const VBagArray* variables = arrays->GetNth(1)->GetElements(G::variable);
                G::SetForced(view, G::hierarchical, variables != nullptr && variables->GetCount() > 0);
            }
        }
    }
    // Mode 2 applies unless the form asks for "legacy", so a list box with no resizingMode gets it
    // too.
    if (!Is(inListbox, L::resizingMode, L::legacy))
        G::SetForced(view, G::column_resizing, 2);
    Bag rowHeight(CreateObjGridHeightBag(Property(inListbox, L::rowHeight)), false);
    Add(view, G::rows_dynamic_height, rowHeight.Get());

    Bag display = NewBag();
    VJSONValue scroll = Property(inListbox, K::scrollbarHorizontal);
    // Without a word the horizontal mode is left out of the bag, while the vertical mode below is
    // written in every case. An unknown word gives automatic here but visible for the vertical
    // bar.
    if (scroll.IsString())
        (void)display->SetLong(G::h_scrollbar_mode, GetObjGridScrollbarMode(scroll, 2));
    // Without a word the vertical bar is automatic (the objects' default
    // scroll bar mode): it shows when rows lie beyond the bottom edge, so
    // that every row can be reached.
    scroll = Property(inListbox, K::scrollbarVertical);
    (void)display->SetLong(G::v_scrollbar_mode, scroll.IsString() ? GetObjGridScrollbarMode(scroll, 1) : 2);
    // The has_ attributes are set regardless of the form; whether the areas are shown is a
    // separate choice. show_headers is written only when the form states it, show_footers always,
    // as false when the form says nothing.
    G::SetForced(display.Get(), G::has_headers, true);
    if (BoolOf(inListbox, K::showHeaders, flag))
        G::SetForced(display.Get(), G::show_headers, flag);
    G::SetForced(display.Get(), G::has_footers, true);
    G::SetForced(display.Get(), G::show_footers, BoolOf(inListbox, K::showFooters, flag) && flag);
    // A missing headerHeight or footerHeight gives a height of one line, through the default of
    // CreateObjGridHeightBag.
    Bag headers(CreateObjGridHeightBag(Property(inListbox, L::headerHeight)), false);
    Bag footers(CreateObjGridHeightBag(Property(inListbox, L::footerHeight)), false);
    Add(display.Get(), G::headers_dynamic_height, headers.Get());
    Add(display.Get(), G::footers_dynamic_height, footers.Get());

    Bag grid = NewBag();
    // The same steps run for the horizontal and the vertical lines; each pair holds the JSON key
    // and the grid element it fills.
    for (const auto& [key, element] : {std::pair<const VString*, const StPackedDictionaryKey*>{&L::horizontalLineStroke, &G::h_grid_ovak},
                                       {&L::verticalLineStroke, &G::v_grid_ovak}}) {
        Bag line(CreateObjGridColorBag(inListbox, *key, V8ZColor::sAutomaticLineColor, nullptr), false);
        // Transparency is expressed by hiding the line, in addition to whatever colour the bag
        // holds.
        if (Is(inListbox, *key, K::transparent))
            G::SetForced(line.Get(), G::visible, false);
        Add(grid.Get(), *element, line.Get());
    }

    Bag font(CreateObjGridFontBag(inListbox, nullptr), false);
    Add(view, G::font, font.Get());
    Bag backColor = NewBag();
    Bag even(CreateObjGridColorBag(inListbox, K::fill, V8ZColor::sAutomaticFillColor, nullptr), false);
    // Both pointers share one bag at first. Adopt then replaces what odd points to and leaves even
    // as it was, so without an alternate fill the two elements carry the same colour.
    Bag odd = even;
    if (Has(inListbox, L::alternateFill))
        odd.Adopt(CreateObjGridColorBag(inListbox, L::alternateFill, V8ZColor::sAutomaticFillColor, nullptr));
    Add(backColor.Get(), G::even_ovak, even.Get());
    Add(backColor.Get(), G::odd_ovak, odd.Get());
    Add(view, G::back_color, backColor.Get());
    if (Is(inListbox, K::fill, K::transparent))
        (void)view->SetBool(G::transparent, true);
    Bag dataStyle(CreateObjGridDataStyleBag(inListbox, inKind), false);
    Add(view, G::display, display.Get());
    Add(view, G::grid, grid.Get());
    Add(view, G::data_style, dataStyle.Get());
    return view;
}

// Builds the complete description of one list box; the caller owns the result. The data source
// kind found first steers the variant, the default limits and which of the database and collection
// elements are attached. ioTrees receives the trees of all columns.
VValueBag* VJSONForm::CreateObjGridBag(const VString& inName, const VJSONObject* inListbox, unsigned char& outVariant,
                                       std::map<intptr_t, VRefPtr<VTree>>& ioTrees) const
{
    int kind = GetObjGridDataSource(inListbox);
    VValueBag* bag = new VValueBag;
    Bag dragAndDrop = NewBag(), common = NewBag(), variable = NewBag(), database = NewBag(), collection = NewBag();
    // These three start out null and stay so unless the form or the grid kind calls for them; Add
    // then skips them and no element appears.
    Bag rowsHeights, automaticMin, automaticMax;

    (void)bag->SetString(G::object_name, inName);
    (void)bag->SetLong(G::version, 1);
    G::SetForced(bag, G::data_kind, kind);
    outVariant = kind == kGrid_Array ? 34 : 35;
    VString text;
    // The comparison depends on the order of the grid kinds, with the collection after the named
    // selection. For a collection the dataSource is an expression and is stored as collection_expr
    // further down.
    if (kind <= kGrid_NamedSelection && String(inListbox, K::dataSource, text))
        (void)variable->SetString(G::name, text);
    if (Is(inListbox, K::dragging, K::custom))
        G::SetForced(dragAndDrop.Get(), G::draggable, true);
    if (Is(inListbox, K::dropping, K::custom))
        G::SetForced(dragAndDrop.Get(), G::droppable, true);
    bool flag = false;
    // The sense is reversed: hideSystemHighlight true is stored as highlight_mode false. When the
    // key is absent nothing is written.
    if (BoolOf(inListbox, L::hideSystemHighlight, flag))
        G::SetForced(bag, G::highlight_mode, !flag);
    VJSONValue border = Property(inListbox, K::borderStyle);
    if (border.IsString())
        G::SetForced(common.Get(), G::border_style, int16_t(GetObjGridBorderLineStyle(border)));
    if (BoolOf(inListbox, L::hideExtraBlankRows, flag))
        G::SetForced(common.Get(), G::hide_empty_rows, flag);
    if (BoolOf(inListbox, K::memorizeValue, flag))
        G::SetForced(common.Get(), G::memorize_value, flag);
    if (String(inListbox, L::rowHeightSource, text)) {
        rowsHeights = NewBag();
        Bag array = NewBag();
        Add(array.Get(), G::variable, VariableBag(text).Get());
        Add(rowsHeights.Get(), G::array, array.Get());
    }
    // Points at the local bags themselves, so that filling a limit in the loop below sets
    // automaticMin or automaticMax.
    struct Limit {
        const VString* key;
        Bag* element;
        int lines;
    };
    for (const Limit& limit : {Limit{&L::rowHeightAutoMin, &automaticMin, 1}, Limit{&L::rowHeightAutoMax, &automaticMax, 1600}}) {
        VJSONValue value = Property(inListbox, *limit.key);
        // A text height is used for any grid kind. Otherwise only array grids get limits, from 1
        // line up to 1600 lines; for other kinds the bag stays null and the element is left out.
        if (value.IsString()) {
            limit.element->Adopt(CreateObjGridHeightBag(value));
        } else if (kind == kGrid_Array) {
            *limit.element = NewBag();
            G::SetForced(limit.element->Get(), G::dh_unit, 2);
            G::SetForced(limit.element->Get(), G::dh_line, limit.lines);
        }
    }
    if (String(inListbox, L::selectionName, text))
        (void)bag->SetString(G::selection_name, text);
    // Each of the four keys is copied only if it is present, so an incomplete collection list box
    // gives a collection bag with fewer attributes.
    if (kind == kGrid_Collection) {
        for (const auto& [key, attribute] :
             {std::pair<const VString*, const StPackedDictionaryKey*>{&K::dataSource, &G::collection_expr},
              {&L::currentItemSource, &G::selected_expr},
              {&L::currentItemPositionSource, &G::selected_pos_expr},
              {&L::selectedItemsSource, &G::multisel_expr}})
            if (String(inListbox, *key, text))
                (void)collection->SetString(*attribute, text);
    }
    if (BoolOf(inListbox, L::singleClickEdit, flag))
        G::SetForced(common.Get(), G::single_click_edit, flag);
    if (String(inListbox, L::highlightSet, text))
        (void)database->SetString(G::set_name, text);
    if (String(inListbox, K::doubleClickInRowAction, text))
        (void)database->SetString(G::doubleclic_action_name, text);
    if (String(inListbox, K::detailForm, text))
        (void)database->SetString(G::inputform_name, text);
    // The table may be given by number or by name. A name needs the database to be resolved, and
    // without one the table is stored as 0.
    VJSONValue table = Property(inListbox, K::table);
    if (table.IsNumber())
        (void)database->SetLong(G::table, ClampToInt32(table.GetNumber()));
    else if (const VString* name = table.GetStringPtr())
        (void)database->SetLong(G::table, fDatabase != nullptr ? fDatabase->FindTableNoByName(*name) : 0);
    Bag view(CreateObjGridViewBag(inListbox, kind, ioTrees), false);

    Add(bag, G::rows_heights_array, rowsHeights.Get());
    Add(bag, G::automaticMin, automaticMin.Get());
    Add(bag, G::automaticMax, automaticMax.Get());
    // The database bag was filled whatever the kind, but it is attached only for the two selection
    // kinds. Keys such as detailForm or highlightSet on an array or collection list box therefore
    // have no effect on the result.
    if (kind == kGrid_CurrentSelection || kind == kGrid_NamedSelection)
        Add(bag, G::database, database.Get());
    else if (kind == kGrid_Collection)
        Add(bag, G::collection, collection.Get());
    Add(bag, G::view, view.Get());
    Add(bag, G::common, common.Get());
    Add(bag, G::variable, variable.Get());
    Add(bag, G::drag_and_drop, dragAndDrop.Get());
    return bag;
}

// ---- Writers

VString VJSONForm::ConvertListboxHeightToJSON(EGridHeightUnit inUnit, int inValue)
{
    // Writes the form that CreateObjGridHeightBag reads: 20 pixels become "20px" and 2 lines
    // become "2em". Any other unit gives the bare number, which would be read back as pixels.
    VString text = Decimal(inValue);
    if (inUnit == kGridHeight_Pixels)
        text.AppendString(VString("px"));
    else if (inUnit == kGridHeight_Lines)
        text.AppendString(VString("em"));
    return text;
}

void VJSONForm::ConvertListboxColorToJSON(VJSONObject* ioJSON, const VString& inKey, const VGridDynamicColor& inColor,
                                          bool inTransparent)
{
    if (ioJSON == nullptr)
        return;
    VString text;
    // Transparent is tested first and wins over any colour; a negative automatic value comes next.
    // Only then is the static colour written, with the mask dropping the top byte, so 0xFF336699
    // becomes 0x336699.
    if (inTransparent)
        text = K::transparent;
    else if (inColor.GetAutomaticValue() < 0)
        text = K::automatic;
    else
        text = HexaRGB(VGridDynamicColor::ToRGBA(inColor.GetStaticValue()) & 0x00FFFFFFu);
    (void)ioJSON->SetPropertyAsString(inKey, text);
}

// Writes only what differs from the defaults used when a font is read, leaving the other keys out
// of the object.
void VJSONForm::ConvertListboxFontToJSON(VJSONObject* ioJSON, const VGridFont& inFont)
{
    if (ioJSON == nullptr)
        return;
    // The position in each table is the alignment code, the reverse of GetObjGridAlignStyle. Two
    // tables are needed because codes 0 to 2 stand for different words in each direction. A change
    // to the codes there must be made here too.
    static const char* const kHorizontal[] = {"left", "center", "right", "justify"};
    static const char* const kVertical[] = {"top", "middle", "bottom"};
    const int32_t h = inFont.GetHAlignment(), v = inFont.GetVAlignment();
    // The range test guards the table index. Codes 4 to 6, negative ones and those above 7 write
    // no key; for the vertical direction 3 is left out as well, since justify has no counterpart
    // there.
    if (h >= 0 && h <= 3)
        (void)ioJSON->SetPropertyAsString(K::textAlign, VString(kHorizontal[h]));
    else if (h == 7)
        (void)ioJSON->SetPropertyAsString(K::textAlign, K::automatic);
    if (v >= 0 && v <= 2)
        (void)ioJSON->SetPropertyAsString(K::verticalAlign, VString(kVertical[v]));
    else if (v == 7)
        (void)ioJSON->SetPropertyAsString(K::verticalAlign, K::automatic);
    // With an automatic style sheet neither family nor size is written. The missing fontFamily is
    // what makes CreateObjGridFontBag choose the automatic font again when the form is read.
    if (!inFont.IsAutomaticStyleSheet()) {
        (void)ioJSON->SetPropertyAsString(K::fontFamily, inFont.GetFontName());
        (void)ioJSON->SetProperty(K::fontSize, VJSONValue(double(inFont.GetSize())));
    }
    if (inFont.IsBold())
        (void)ioJSON->SetPropertyAsString(K::fontWeight, K::bold);
    if (inFont.IsItalic())
        (void)ioJSON->SetPropertyAsString(K::fontStyle, K::italic);
    if (inFont.IsUnderline())
        (void)ioJSON->SetPropertyAsString(K::textDecoration, K::underline);
}

}  // namespace ovak
