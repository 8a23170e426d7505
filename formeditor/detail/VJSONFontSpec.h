// VJSONFontSpec: the font of an editor object of a JSON form, kept in its
// JSON keys "fontFamily", "fontSize", "fontTheme", "fontWeight",
// "fontStyle" and "textDecoration". A widget with a font owns one and
// binds it with its other slots, so that the slots take part in reading,
// resets and undo records of every property. A font with a family is a
// plain font; without one, the theme ("normal" when "fontTheme" is absent)
// gives the automatic font of the drawing layer.
// It moves the font properties (231 to 235) between the property list's
// commands and the keys, and makes their undo records.
// Thread rule: the task of the form editor, as its object.
#pragma once

#include <cstdint>

#include "formeditor/LayoutObject.h"
#include "formeditor/detail/VJSONLayoutProp.h"
#include "platform/graphics/VFont.h"

namespace ovak {

class VJsonLayoutObject;
class VJSONUndo_JSONProp;

class VJSONFontSpec {
public:
    enum e_fonttheme : int32_t { e_theme_none = 0, e_theme_normal = 1, e_theme_main = 2, e_theme_additional = 3 };
    enum e_fontweight : int32_t { e_weight_normal = 0, e_weight_bold = 1 };
    enum e_fontstyle : int32_t { e_style_normal = 0, e_style_italic = 1 };
    enum e_textdecoration : int32_t { e_decoration_none = 0, e_decoration_underline = 1 };

    // The word tables, compared exactly. An unknown word gives 0 (for the
    // theme: none, no automatic font) and error 1; a value without a word
    // gives the table's first word and error 1.
    static bool Prop2Enum(const VString& inWord, e_fonttheme& outValue, int& outError);
    static const char* Enum2Prop(const e_fonttheme& inValue, int& outError);
    static bool Prop2Enum(const VString& inWord, e_fontweight& outValue, int& outError);
    static const char* Enum2Prop(const e_fontweight& inValue, int& outError);
    static bool Prop2Enum(const VString& inWord, e_fontstyle& outValue, int& outError);
    static const char* Enum2Prop(const e_fontstyle& inValue, int& outError);
    static bool Prop2Enum(const VString& inWord, e_textdecoration& outValue, int& outError);
    static const char* Enum2Prop(const e_textdecoration& inValue, int& outError);

    // Binds the six slots to the owner (called from its _InitProperties)
    // and loads them (called from its DoReadFromJson).
    void _InitProperties(VJsonLayoutObject& ioOwner);
    void Load(VJSONFormPropsAccessor& ioAccessor);
    void Reload(VJSONFormPropsAccessor& ioAccessor);

    // No family: the theme's automatic font.
    bool IsTheme() const;
    bool HasFamily() const;
    // The theme (0 for a font with a family).
    int GetAutoStyleSheetType() const;
    const VString& Get_FontFamilly() const { return fFamily.Get(); }
    int32_t Get_FontSize() const { return fSize.Get(); }
    bool IsFontSizeDefined() const { return !fSize.IsUndefined(); }
    // The toolbox face of the weight, style and decoration.
    VFontFace GetVFontFace() const;

    void SetFontSize(int32_t inSize, VJSONFormPropsAccessor& ioAccessor, VJSONLayoutCommand* ioCommand);
    // A family makes the font a plain font.
    void SetFontFamillyName(const VString& inName, VJSONFormPropsAccessor& ioAccessor, VJSONLayoutCommand* ioCommand);
    // A theme makes the font automatic again: the family goes.
    void SetFontTheme(e_fonttheme inTheme, VJSONFormPropsAccessor& ioAccessor, VJSONLayoutCommand* ioCommand);
    void Set_FontWeight(e_fontweight inWeight, VJSONFormPropsAccessor& ioAccessor, VJSONLayoutCommand* ioCommand);
    void Set_FontStyle(e_fontstyle inStyle, VJSONFormPropsAccessor& ioAccessor, VJSONLayoutCommand* ioCommand);
    void Set_TextDecoration(e_textdecoration inDecoration, VJSONFormPropsAccessor& ioAccessor,
                            VJSONLayoutCommand* ioCommand);
    // A word of the weight, style or decoration table; false (nothing
    // changed) for an unknown word.
    bool SetFacePartFromWord(::LayoutObject::ObjectProperty inID, const VString& inWord,
                             VJSONFormPropsAccessor& ioAccessor, VJSONLayoutCommand* ioCommand);
    void SetFacePart(::LayoutObject::ObjectProperty inID, bool inOn, VJSONFormPropsAccessor& ioAccessor,
                     VJSONLayoutCommand* ioCommand);

    void Reset_FontFamilly(VJSONFormPropsAccessor& ioAccessor);
    void Reset_FontSize(VJSONFormPropsAccessor& ioAccessor) { fSize.Default(ioAccessor); }
    void Reset_FontWeight(VJSONFormPropsAccessor& ioAccessor) { fWeight.Default(ioAccessor); }
    void Reset_FontStyle(VJSONFormPropsAccessor& ioAccessor) { fStyle.Default(ioAccessor); }
    void Reset_TextDecoration(VJSONFormPropsAccessor& ioAccessor) { fDecoration.Default(ioAccessor); }

    // The family, or the theme's word for a theme.
    void UpdateCommand_FontFamilly(VJSONLayoutCommand& ioCommand) const;
    void UpdateCommand_FontSize(VJSONLayoutCommand& ioCommand) const { ioCommand.SetValue(fSize); }
    void UpdateCommand_FontWeight(VJSONLayoutCommand& ioCommand) const { ioCommand.SetValue(fWeight); }
    void UpdateCommand_FontStyle(VJSONLayoutCommand& ioCommand) const { ioCommand.SetValue(fStyle); }
    void UpdateCommand_TextDecoration(VJSONLayoutCommand& ioCommand) const { ioCommand.SetValue(fDecoration); }

    // A record of the font keys (owned by the caller); applied, the slots
    // read the restored keys.
    VJSONUndo_JSONProp* CreateUndoCommand(VJsonLayoutObject& ioObject, ::LayoutObject::ObjectProperty inID) const;
    bool ApplyUndoCommand(VJsonLayoutObject& ioObject, VJSONUndo_JSONProp& ioRecord);

private:
    VJSONLayoutProp_VString fFamily;
    VJSONLayoutProp_sLONG fSize;
    VJSONLayoutProp_StringEnum<e_fonttheme, VJSONFontSpec> fTheme;
    VJSONLayoutProp_StringEnum<e_fontweight, VJSONFontSpec> fWeight;
    VJSONLayoutProp_StringEnum<e_fontstyle, VJSONFontSpec> fStyle;
    VJSONLayoutProp_StringEnum<e_textdecoration, VJSONFontSpec> fDecoration;
};

}   // namespace ovak
