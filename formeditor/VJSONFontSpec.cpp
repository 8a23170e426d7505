// The font keys of an editor object: their word tables, the font they
// describe, and the font properties of the property list with their undo
// records.
#include "formeditor/detail/VJSONFontSpec.h"

#include "formeditor/VJSONUndo.h"
#include "formeditor/VJsonLayoutObject.h"
#include "forms/model/VJSONFormKeys.h"

namespace ovak {

namespace {

namespace K = VJSONFormKeys;

// Holds an object's font as six slots for family, size, theme, weight, style and decoration, and
// turns their words into enum values and back. _InitProperties ties the slots to their JSON keys;
// Load and Reload then fill them through the accessor. A family, when the object has one, takes
// precedence over the theme, so the setters and UpdateCommand_FontFamilly treat the two together.
// Undo records cover the whole set of slots, and undoing rereads them from the object's JSON.
struct Word {
    int32_t value;
    const char* word;
};

// The words of the font keys, as the runtime reads them.
const Word kThemes[] = {{1, "normal"}, {2, "main"}, {3, "additional"}};
// The order counts: ToWord gives the first word of a table for a value it doesn't find, so the
// plain word stands first.
const Word kWeights[] = {{0, "normal"}, {1, "bold"}};
const Word kStyles[] = {{0, "normal"}, {1, "italic"}};
const Word kDecorations[] = {{0, "none"}, {1, "underline"}};

// An unknown word gives inDefault and error 1.
template <class E, size_t N>
bool ToEnum(const Word (&inTable)[N], int32_t inDefault, const VString& inWord, E& outValue, int& outError)
{
    outError = 0;
    // The result is set before the search, so outValue is defined on failure too.
    outValue = E(inDefault);
    for (const Word& w : inTable)
        if (inWord.EqualToStringRaw(VString(w.word))) {
            outValue = E(w.value);
            return true;
        }
    outError = 1;
    return false;
}

// A value without a word gives the first word and error 1.
template <size_t N>
const char* ToWord(const Word (&inTable)[N], int32_t inValue, int& outError)
{
    outError = 0;
    for (const Word& w : inTable)
        if (w.value == inValue)
            return w.word;
    outError = 1;
    return inTable[0].word;
}

// Property IDs by which SetFacePart and SetFacePartFromWord choose a slot; for another ID the
// first does nothing and the second returns false.
constexpr ::LayoutObject::ObjectProperty kPropWeight = 233, kPropStyle = 234, kPropDecoration = 235;

}   // namespace

// Each use defines one pair of overloads for an enum type, and the type of outValue or inValue
// then picks the word table at compile time. The third argument is the value an unknown word
// gives.
#define OVAK_FONT_WORDS(E, TABLE, DEFAULT)                                                                             \
    bool VJSONFontSpec::Prop2Enum(const VString& inWord, E& outValue, int& outError)                                   \
    {                                                                                                                  \
        return ToEnum(TABLE, DEFAULT, inWord, outValue, outError);                                                     \
    }                                                                                                                  \
    const char* VJSONFontSpec::Enum2Prop(const E& inValue, int& outError)                                              \
    {                                                                                                                  \
        return ToWord(TABLE, int32_t(inValue), outError);                                                              \
    }

// An unknown theme is no theme: the object has no automatic font.
OVAK_FONT_WORDS(e_fonttheme, kThemes, 0)
OVAK_FONT_WORDS(e_fontweight, kWeights, 0)
OVAK_FONT_WORDS(e_fontstyle, kStyles, 0)
OVAK_FONT_WORDS(e_textdecoration, kDecorations, 0)

#undef OVAK_FONT_WORDS

void VJSONFontSpec::_InitProperties(VJsonLayoutObject& ioOwner)
{
    ioOwner.InitProp(fFamily, VString(), &K::fontFamily, false);
    ioOwner.InitProp(fSize, 12, &K::fontSize, true);
    // Without "fontTheme" (and without a family) the font is the normal
    // theme's.
    ioOwner.InitProp(fTheme, e_theme_normal, &K::fontTheme, true);
    ioOwner.InitProp(fWeight, e_weight_normal, &K::fontWeight, true);
    ioOwner.InitProp(fStyle, e_style_normal, &K::fontStyle, true);
    ioOwner.InitProp(fDecoration, e_decoration_none, &K::textDecoration, true);
}

void VJSONFontSpec::Load(VJSONFormPropsAccessor& ioAccessor)
{
    // The slots have different types, so they are cast to their common base to stand in one list.
    // A slot added to the class must be added here, in Reload and in CreateUndoCommand.
    for (VJSONLayoutProp* slot :
         {(VJSONLayoutProp*)&fFamily, (VJSONLayoutProp*)&fSize, (VJSONLayoutProp*)&fTheme, (VJSONLayoutProp*)&fWeight,
          (VJSONLayoutProp*)&fStyle, (VJSONLayoutProp*)&fDecoration})
        slot->Load(ioAccessor);
}

void VJSONFontSpec::Reload(VJSONFormPropsAccessor& ioAccessor)
{
    for (VJSONLayoutProp* slot :
         {(VJSONLayoutProp*)&fFamily, (VJSONLayoutProp*)&fSize, (VJSONLayoutProp*)&fTheme, (VJSONLayoutProp*)&fWeight,
          (VJSONLayoutProp*)&fStyle, (VJSONLayoutProp*)&fDecoration})
        slot->Reload(ioAccessor);
}

bool VJSONFontSpec::HasFamily() const
{
    // The raw key value is read rather than the slot's converted one, so a value that is not a
    // string, or an empty string, counts as no family.
    VJSONValue raw;
    fFamily.GetKeyValue(raw);
    const VString* family = raw.GetStringPtr();
    return family != nullptr && !family->IsEmpty();
}

bool VJSONFontSpec::IsTheme() const { return !HasFamily() && fTheme.Get() > e_theme_none; }

// A family switches the automatic style off and gives 0; otherwise the theme's number is returned,
// so "main" gives 2.
int VJSONFontSpec::GetAutoStyleSheetType() const { return HasFamily() ? 0 : int(fTheme.Get()); }

VFontFace VJSONFontSpec::GetVFontFace() const
{
    // The three parts are independent bits: bold with underline sets both flags and leaves italic
    // out.
    VFontFace face = kFontFaceNormal;
    if (fWeight.Get() == e_weight_bold)
        face |= kFontFaceBold;
    if (fStyle.Get() == e_style_italic)
        face |= kFontFaceItalic;
    if (fDecoration.Get() == e_decoration_underline)
        face |= kFontFaceUnderline;
    return face;
}

void VJSONFontSpec::SetFontSize(int32_t inSize, VJSONFormPropsAccessor& ioAccessor, VJSONLayoutCommand* ioCommand)
{
    fSize.Set(inSize, ioAccessor, ioCommand);
}

void VJSONFontSpec::SetFontFamillyName(const VString& inName, VJSONFormPropsAccessor& ioAccessor,
                                       VJSONLayoutCommand* ioCommand)
{
    // An empty name means back to the default font: family and theme are both reset, and ioCommand
    // is not used. A real name leaves the theme slot as it is, which has no effect because IsTheme
    // looks at the family first.
    if (inName.IsEmpty()) {
        Reset_FontFamilly(ioAccessor);
        return;
    }
    fFamily.Set(inName, ioAccessor, ioCommand);
}

void VJSONFontSpec::SetFontTheme(e_fonttheme inTheme, VJSONFormPropsAccessor& ioAccessor, VJSONLayoutCommand* ioCommand)
{
    fTheme.Set(inTheme, ioAccessor, ioCommand);
    // The family goes only once the theme has been accepted; left in place it would hide the new
    // theme, and removed after an error it would be lost for nothing.
    if (fTheme.GetError() == 0)
        fFamily.Default(ioAccessor);
}

void VJSONFontSpec::Set_FontWeight(e_fontweight inWeight, VJSONFormPropsAccessor& ioAccessor,
                                   VJSONLayoutCommand* ioCommand)
{
    fWeight.Set(inWeight, ioAccessor, ioCommand);
}

void VJSONFontSpec::Set_FontStyle(e_fontstyle inStyle, VJSONFormPropsAccessor& ioAccessor,
                                  VJSONLayoutCommand* ioCommand)
{
    fStyle.Set(inStyle, ioAccessor, ioCommand);
}

void VJSONFontSpec::Set_TextDecoration(e_textdecoration inDecoration, VJSONFormPropsAccessor& ioAccessor,
                                       VJSONLayoutCommand* ioCommand)
{
    fDecoration.Set(inDecoration, ioAccessor, ioCommand);
}

void VJSONFontSpec::SetFacePart(::LayoutObject::ObjectProperty inID, bool inOn, VJSONFormPropsAccessor& ioAccessor,
                                VJSONLayoutCommand* ioCommand)
{
    switch (inID) {
        case kPropWeight:
            Set_FontWeight(inOn ? e_weight_bold : e_weight_normal, ioAccessor, ioCommand);
            return;
        case kPropStyle:
            Set_FontStyle(inOn ? e_style_italic : e_style_normal, ioAccessor, ioCommand);
            return;
        case kPropDecoration:
            Set_TextDecoration(inOn ? e_decoration_underline : e_decoration_none, ioAccessor, ioCommand);
            return;
        default:
            return;
    }
}

bool VJSONFontSpec::SetFacePartFromWord(::LayoutObject::ObjectProperty inID, const VString& inWord,
                                        VJSONFormPropsAccessor& ioAccessor, VJSONLayoutCommand* ioCommand)
{
    int error = 0;
    switch (inID) {
        case kPropWeight: {
            e_fontweight value;
            // An unknown word leaves the slot untouched and returns false; the fallback that
            // ToEnum put into value is not used.
            if (!Prop2Enum(inWord, value, error))
                return false;
            Set_FontWeight(value, ioAccessor, ioCommand);
            return true;
        }
        case kPropStyle: {
            e_fontstyle value;
            if (!Prop2Enum(inWord, value, error))
                return false;
            Set_FontStyle(value, ioAccessor, ioCommand);
            return true;
        }
        case kPropDecoration: {
            e_textdecoration value;
            if (!Prop2Enum(inWord, value, error))
                return false;
            Set_TextDecoration(value, ioAccessor, ioCommand);
            return true;
        }
        default:
            return false;
    }
}

void VJSONFontSpec::Reset_FontFamilly(VJSONFormPropsAccessor& ioAccessor)
{
    // The family and the theme go back to the type's font together.
    fFamily.Default(ioAccessor);
    fTheme.Default(ioAccessor);
}

void VJSONFontSpec::UpdateCommand_FontFamilly(VJSONLayoutCommand& ioCommand) const
{
    // The row shows one text for two slots: the family's value, or the theme's word when there is
    // a theme and no family.
    if (HasFamily() || !IsTheme()) {
        ioCommand.SetValue(fFamily);
        return;
    }
    int error = 0;
    ioCommand.SetString(VString(Enum2Prop(fTheme.Get(), error)), true);
    // The row counts as default only when neither slot has a value of its own.
    ioCommand.SetDefault(fFamily.IsDefault() && fTheme.IsDefault());
}

VJSONUndo_JSONProp* VJSONFontSpec::CreateUndoCommand(VJsonLayoutObject& ioObject,
                                                     ::LayoutObject::ObjectProperty inID) const
{
    // A theme or a family change rewrites both keys: every font record
    // covers the six.
    auto* record = new VJSONUndo_JSONProp(&ioObject, inID, true);
    for (const VJSONLayoutProp* slot :
         {(const VJSONLayoutProp*)&fFamily, (const VJSONLayoutProp*)&fSize, (const VJSONLayoutProp*)&fTheme,
          (const VJSONLayoutProp*)&fWeight, (const VJSONLayoutProp*)&fStyle, (const VJSONLayoutProp*)&fDecoration})
        record->AddProperty(*slot);
    // The record is newly allocated and passes to the caller.
    return record;
}

bool VJSONFontSpec::ApplyUndoCommand(VJsonLayoutObject& ioObject, VJSONUndo_JSONProp&)
{
    // The record is not consulted here: Reload takes the values from the accessor, so the object's
    // JSON must hold the restored keys before this call.
    Reload(ioObject.GetAccessor());
    return true;
}

}   // namespace ovak
