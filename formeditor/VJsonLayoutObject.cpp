// The word tables of the editor objects' enumerations, one table each.
#include "formeditor/VJsonLayoutObject.h"

#include "forms/model/VJSONForm.h"

namespace ovak {

namespace {

struct Word {
    int32_t value;
    const char* word;
};

template <class E, size_t N>
bool ToEnum(const Word (&inTable)[N], E inDefault, const VString& inWord, E& outValue, int& outError)
{
    outError = 0;
    outValue = inDefault;
    for (const Word& w : inTable)
        if (inWord.EqualToStringRaw(VString(w.word))) {
            outValue = E(w.value);
            return true;
        }
    outError = 1;
    return false;
}

template <size_t N>
const char* ToWord(const Word (&inTable)[N], const char* inFallback, int32_t inValue, int& outError)
{
    outError = 0;
    for (const Word& w : inTable)
        if (w.value == inValue)
            return w.word;
    outError = 1;
    return inFallback;
}

const Word kVisibility[] = {{0, "hidden"}, {1, "visible"}, {2, "selectedRows"}, {3, "unselectedRows"}};
const Word kSizing[] = {{1, "fixed"}, {2, "grow"}, {3, "move"}};
const Word kAlignH[] = {{0, "automatic"}, {1, "left"}, {2, "right"}, {3, "center"}, {4, "justify"}};
const Word kAlignV[] = {{0, "automatic"}, {1, "top"}, {2, "bottom"}, {3, "middle"}, {4, "justify"}};
const Word kContextMenu[] = {{0, "none"}, {1, "automatic"}};
const Word kAutoYesNo[] = {{1, "automatic"}, {2, "yes"}, {3, "no"}};
const Word kWordWrap[] = {{1, "automatic"}, {2, "normal"}, {3, "none"}};
const Word kPrintFrame[] = {{0, "fixed"}, {1, "variable"}};
const Word kBorderStyle[] = {{0, "none"},   {1, "solid"},  {2, "dotted"}, {3, "raised"},
                             {4, "sunken"}, {5, "double"}, {6, "system"}};
const Word kDragDrop[] = {{1, "none"}, {2, "automatic"}, {3, "custom"}};
const Word kScrollbar[] = {{0, "hidden"}, {1, "visible"}, {2, "automatic"}};
const Word kDataSourceKinds[] = {
    {1, "number"},   {4, "date"},       {5, "undefined"},    {6, "boolean"},     {9, "integer"},
    {10, "picture"}, {11, "time"},      {14, "arrayNumber"}, {17, "arrayDate"},  {32, "arrayTime"},
    {33, "text"},    {34, "arrayText"}, {38, "object"},      {42, "collection"},
};

}   // namespace

#define OVAK_ENUM_WORDS(E, TABLE, DEFAULT, FALLBACK)                                                                   \
    bool VJsonLayoutObject::Prop2Enum(const VString& inWord, E& outValue, int& outError)                               \
    {                                                                                                                  \
        return ToEnum(TABLE, E(DEFAULT), inWord, outValue, outError);                                                  \
    }                                                                                                                  \
    const char* VJsonLayoutObject::Enum2Prop(const E& inValue, int& outError)                                          \
    {                                                                                                                  \
        return ToWord(TABLE, FALLBACK, int32_t(inValue), outError);                                                    \
    }

OVAK_ENUM_WORDS(e_visibility, kVisibility, 1, "visible")
OVAK_ENUM_WORDS(e_sizing, kSizing, 1, "fixed")
OVAK_ENUM_WORDS(e_textalign_h, kAlignH, 0, "left")
OVAK_ENUM_WORDS(e_textalign_v, kAlignV, 0, "top")
OVAK_ENUM_WORDS(e_contextmenu, kContextMenu, 0, "none")
OVAK_ENUM_WORDS(e_autoyesno, kAutoYesNo, 3, "no")
OVAK_ENUM_WORDS(e_wordwrap, kWordWrap, 3, "none")
OVAK_ENUM_WORDS(e_printframe, kPrintFrame, 0, "fixed")
OVAK_ENUM_WORDS(e_borderstyle, kBorderStyle, 0, "none")
OVAK_ENUM_WORDS(e_dragdropmode, kDragDrop, 1, "none")
OVAK_ENUM_WORDS(e_scrollbarmode, kScrollbar, 2, "automatic")

#undef OVAK_ENUM_WORDS

bool VJsonLayoutObject::Prop2Enum(const VString& inWord, unsigned char& outValue, int& outError)
{
    outError = 0;
    if (inWord.IsEmpty()) {
        outValue = 5;
        return true;
    }
    if (VJSONForm::ConvertDataSourceToTypKind(inWord, &outValue))
        return true;
    outError = 1;
    return false;
}

const char* VJsonLayoutObject::Enum2Prop(const unsigned char& inValue, int& outError)
{
    return ToWord(kDataSourceKinds, "undefined", int32_t(inValue), outError);
}

int VJsonLayoutObject::e_textalign2ObjTextJust(int inAlign)
{
    switch (inAlign) {
        case e_left:
            return 8;
        case e_right:
            return 9;
        case e_center:
            return 11;
        case e_h_justify:
            return 100;
        default:
            return 0;
    }
}

int VJsonLayoutObject::e_textalign2AlignStyle(int inAlign)
{
    switch (inAlign) {
        case e_left:
            return 0;
        case e_right:
            return 2;
        case e_center:
            return 1;
        case e_h_justify:
            return 3;
        default:
            return 7;
    }
}

}   // namespace ovak
