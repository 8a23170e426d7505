// VJsonLayoutObject: the base of the form editor's objects of JSON forms.
// This header holds the enumerations its property slots store as words
// ("visibility", "sizingX", "textAlign", ...), with the conversions that
// VJSONLayoutProp_StringEnum calls, and the mappings of the horizontal
// alignment to the runtime's codes.
// Thread rule: stateless conversions over constant tables.
#pragma once

#include <cstdint>

#include "platform/core/VString.h"

namespace ovak {

class VJsonLayoutObject {
public:
    enum e_visibility : int32_t { e_hidden = 0, e_visible = 1, e_selectedRows = 2, e_unselectedRows = 3 };
    enum e_sizing : int32_t { e_fixed = 1, e_grow = 2, e_move = 3 };
    enum e_textalign_h : int32_t { e_h_automatic = 0, e_left = 1, e_right = 2, e_center = 3, e_h_justify = 4 };
    enum e_textalign_v : int32_t { e_v_automatic = 0, e_top = 1, e_bottom = 2, e_middle = 3, e_v_justify = 4 };
    enum e_contextmenu : int32_t { e_menu_none = 0, e_menu_automatic = 1 };
    enum e_autoyesno : int32_t { e_auto = 1, e_yes = 2, e_no = 3 };
    enum e_wordwrap : int32_t { e_wrap_automatic = 1, e_wrap_normal = 2, e_wrap_none = 3 };
    enum e_printframe : int32_t { e_frame_fixed = 0, e_frame_variable = 1 };
    enum e_borderstyle : int32_t {
        e_border_none = 0,
        e_border_solid = 1,
        e_border_dotted = 2,
        e_border_raised = 3,
        e_border_sunken = 4,
        e_border_double = 5,
        e_border_system = 6
    };
    enum e_dragdropmode : int32_t { e_dd_none = 1, e_dd_automatic = 2, e_dd_custom = 3 };
    enum e_scrollbarmode : int32_t { e_sb_hidden = 0, e_sb_visible = 1, e_sb_automatic = 2 };

    // Prop2Enum: value = the enumeration's default, then the value of the
    // word (compared exactly); false with error 1 for an unknown word.
    // Enum2Prop: the word of the value with error 0, else the fallback word
    // with error 1.
    static bool Prop2Enum(const VString& inWord, e_visibility& outValue, int& outError);
    static const char* Enum2Prop(const e_visibility& inValue, int& outError);
    static bool Prop2Enum(const VString& inWord, e_sizing& outValue, int& outError);
    static const char* Enum2Prop(const e_sizing& inValue, int& outError);
    static bool Prop2Enum(const VString& inWord, e_textalign_h& outValue, int& outError);
    static const char* Enum2Prop(const e_textalign_h& inValue, int& outError);
    static bool Prop2Enum(const VString& inWord, e_textalign_v& outValue, int& outError);
    static const char* Enum2Prop(const e_textalign_v& inValue, int& outError);
    static bool Prop2Enum(const VString& inWord, e_contextmenu& outValue, int& outError);
    static const char* Enum2Prop(const e_contextmenu& inValue, int& outError);
    static bool Prop2Enum(const VString& inWord, e_autoyesno& outValue, int& outError);
    static const char* Enum2Prop(const e_autoyesno& inValue, int& outError);
    static bool Prop2Enum(const VString& inWord, e_wordwrap& outValue, int& outError);
    static const char* Enum2Prop(const e_wordwrap& inValue, int& outError);
    static bool Prop2Enum(const VString& inWord, e_printframe& outValue, int& outError);
    static const char* Enum2Prop(const e_printframe& inValue, int& outError);
    static bool Prop2Enum(const VString& inWord, e_borderstyle& outValue, int& outError);
    static const char* Enum2Prop(const e_borderstyle& inValue, int& outError);
    static bool Prop2Enum(const VString& inWord, e_dragdropmode& outValue, int& outError);
    static const char* Enum2Prop(const e_dragdropmode& inValue, int& outError);
    static bool Prop2Enum(const VString& inWord, e_scrollbarmode& outValue, int& outError);
    static const char* Enum2Prop(const e_scrollbarmode& inValue, int& outError);
    // The value kind of "dataSourceTypeHint": an empty word gives 5
    // (undefined) without error; an unknown word or code gives error 1.
    static bool Prop2Enum(const VString& inWord, unsigned char& outValue, int& outError);
    static const char* Enum2Prop(const unsigned char& inValue, int& outError);

    // The horizontal alignment as the font specification's justification
    // (8 left, 9 right, 11 center, 100 justify, else 0) and as the
    // toolbox's alignment style (0 left, 2 right, 1 center, 3 justify,
    // else 7).
    static int e_textalign2ObjTextJust(int inAlign);
    static int e_textalign2AlignStyle(int inAlign);
};

}   // namespace ovak
