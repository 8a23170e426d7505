// The look of an array list box and of its columns, headers and footers by
// object reference: font styles, colours, the enterable state, display
// formats of columns and footers, and choice and required lists. A getter reads the first match, a
// setter changes every match (the choice list only the first).
#include <algorithm>

#include "forms/model/V8ZColor.h"
#include "forms/listbox/VFormListBox.h"
#include "listbox/VGridData.h"
#include "values/NumberFormat8Z.h"
#include "listbox/VGridCellDisplayer.h"
#include "listbox/VGridCellValue.h"
#include "listbox/VGridColumn.h"
#include "listbox/VGridFont.h"
#include "listbox/VGridFooter.h"
#include "listbox/VGridFormat.h"
#include "listbox/VGridHeader.h"
#include "listbox/VGridView.h"
#include "values/datasources/VDataSource.h"

using namespace ovak;

namespace {

// All three style bits travel together, so a style sum of 0 written through SetFontStyle clears
// bold, italic and underline instead of leaving them as they were.
constexpr int32_t kStyleMask = kGridFont_Bold | kGridFont_Italic | kGridFont_Underline;

// The language's style sum: bold 1, italic 2, underline 4.
int32_t StyleOf(const VGridFont& inFont)
{
    // The terms are separate bits, so bold with underline reads as 5 and SetFontStyle can split
    // the sum again with bit tests.
    return (inFont.IsBold() ? 1 : 0) + (inFont.IsItalic() ? 2 : 0) + (inFont.IsUnderline() ? 4 : 0);
}

// A colour that is not given means "leave the present one". That differs from a transparent
// colour, which is given and gets written.
bool IsGiven(const V8ZColor& inColor) { return inColor.GetKind() != V8ZColor::kKind_NotGiven; }

// The code of a built-in display format, adapted to a value kind (4 date,
// 11 time, 3 picture): the language gives one as a single character of
// code 100 to 131 (the legacy code plus 100); -1 for a format text.
int32_t BuiltInCode(const VString& inText, uint8_t inValueKind)
{
    // Character positions start at 1. A text that is empty or longer than one character becomes 0,
    // which the range test below turns away as a format text.
    const UniChar first = inText.GetLength() == 1 ? inText.GetUniChar(1) : 0;
    if (first < 100 || first > 131)
        return -1;
    // The record is only a carrier: updateFormat adapts it in place for the value kind, and the
    // result is read back from fFormat. A character of code 104 goes in as format 4. A refusal by
    // updateFormat gives -1, so callers treat it like a format text.
    DisplayFormatRecord8Z coded{1, uint8_t(first - 100), 0, 0, 0};
    return updateFormat(&coded, inValueKind) ? coded.fFormat : -1;
}

// Picture display codes 1 to 7 and the grid's picture modes.
int32_t PictureModeOfCode(int32_t inCode)
{
    // Indexed by code minus 1. Codes 3 and 4 both give mode 1, which is also the answer for a code
    // out of range, so the table cannot be inverted exactly.
    static const int32_t kModes[] = {2, 5, 1, 1, 4, 6, 3};
    return inCode >= 1 && inCode <= 7 ? kModes[inCode - 1] : 1;
}

int32_t PictureCodeOfMode(int32_t inMode)
{
    // Indexed by mode minus 1, and it must stay in step with kModes: code 7 becomes mode 3 and
    // reads back as 7. Only code 3 changes on the round trip, since its mode 1 reads back as 4. A
    // mode outside 1 to 6 reads as code 2.
    static const int32_t kCodes[] = {4, 1, 7, 5, 2, 6};
    return inMode >= 1 && inMode <= 6 ? kCodes[inMode - 1] : 2;
}

// A display format for a value type, with the mask of what it carries;
// outToTime is set when a number column takes a time format.
uint32_t FormatForType(int32_t inType, const VString& inText, VGridFormat& outFormat, bool* outToTime = nullptr)
{
    // Each case fills just the fields of its own type and returns the matching bits. The caller
    // hands format and mask on together, so a field set here without its bit would not be
    // announced to the column or footer. A mask of 0 means the text does not suit the type.
    switch (inType) {
        case kLBValue_Text:
            outFormat.SetAlphaFormat(inText);
            return kGridFormat_Alpha;
        case kLBValue_Boolean: {
            // "true text;false text", else the title of a check box.
            const VIndex separator = inText.FindUniChar(';');
            // For "Yes;No" the separator is at 4: the true text is 3 characters from position 1,
            // the false text 6 - 4 = 2 characters from position 5. A separator at 1 is accepted
            // and gives an empty true text.
            if (separator >= 1) {
                VString yes, no;
                inText.GetSubString(1, separator - 1, yes);
                inText.GetSubString(separator + 1, inText.GetLength() - separator, no);
                outFormat.SetTrueBooleanString(yes);
                outFormat.SetFalseBooleanString(no);
                outFormat.SetBooleanFormat(VGridFormat::kBoolean_Texts);
                return kGridFormat_Boolean | kGridFormat_TrueString | kGridFormat_FalseString;
            }
            // Without a separator the whole text, even an empty one, is the title. The mask then
            // leaves out the true and false strings, because they were not filled.
            outFormat.SetCheckBoxTitle(inText);
            outFormat.SetBooleanFormat(VGridFormat::kBoolean_CheckBox);
            return kGridFormat_Boolean | kGridFormat_CheckBoxTitle;
        }
        case kLBValue_Date: {
            const int32_t code = BuiltInCode(inText, 4);
            // Dates, times and pictures have no free format text here, so anything but a
            // recognised single character leaves outFormat untouched.
            if (code < 0)
                return 0;
            outFormat.SetDateFormat(code);
            return kGridFormat_Date;
        }
        case kLBValue_Time: {
            const int32_t code = BuiltInCode(inText, 11);
            if (code < 0)
                return 0;
            outFormat.SetTimeFormat(code);
            return kGridFormat_Time;
        }
        case kLBValue_Picture: {
            const int32_t code = BuiltInCode(inText, 3);
            if (code < 0)
                return 0;
            // The adapted code is stored as a grid mode, not as the code itself; FormatText has to
            // translate it back with PictureCodeOfMode.
            outFormat.SetPictureFormat(PictureModeOfCode(code));
            return kGridFormat_Picture;
        }
        case kLBValue_Word:
        case kLBValue_Long:
        case kLBValue_Real: {
            // A built-in time format shows the number as a time.
            const int32_t code = BuiltInCode(inText, 11);
            // The code is tested after its adaptation to times. Everything outside 1 to 5,
            // including the -1 of an ordinary text such as "##0", falls through and is kept as the
            // numeric format.
            if (code >= 1 && code <= 5) {
                outFormat.SetTimeFormat(code);
                // SetFormat passes the pointer for columns only, because it may have to change the
                // kind of a column's array. For a footer the time format alone is applied.
                if (outToTime != nullptr)
                    *outToTime = true;
                return kGridFormat_Time;
            }
            outFormat.SetNumericFormat(inText);
            return kGridFormat_Numeric;
        }
        default:
            return 0;
    }
}

// Reads back the field that FormatForType fills for the same value type, so the two switches must
// change together. A type without a case leaves the text empty.
void FormatText(int32_t inType, const VGridFormat& inFormat, VString& outText)
{
    outText.Clear();
    switch (inType) {
        case kLBValue_Text:
            outText = inFormat.GetAlphaFormat();
            break;
        case kLBValue_Boolean:
            // The boolean mode decides which strings count: the two texts are joined again with
            // the semicolon that FormatForType splits on, while a check box gives its title alone.
            if (inFormat.GetBooleanFormat() == VGridFormat::kBoolean_Texts) {
                outText = inFormat.GetTrueBooleanString();
                outText.AppendUniChar(';');
                outText += inFormat.GetFalseBooleanString();
            } else {
                outText = inFormat.GetCheckBoxTitle();
            }
            break;
        case kLBValue_Date:
            outText.AppendUniChar(UniChar(inFormat.GetDateFormat()));
            break;
        case kLBValue_Time:
            outText.AppendUniChar(UniChar(inFormat.GetTimeFormat()));
            break;
        case kLBValue_Picture:
            outText.AppendUniChar(UniChar(PictureCodeOfMode(inFormat.GetPictureFormat())));
            break;
        case kLBValue_Word:
        case kLBValue_Long:
        case kLBValue_Real:
            outText = inFormat.GetNumericFormat();
            break;
        default:
            break;
    }
}

// The value type of a footer's variable.
int32_t FooterType(const VGridFooter& inFooter)
{
    // A footer without a variable, or whose variable has no data source, has no type.
    // FormatForType then returns a mask of 0 and FormatText an empty text.
    VDataSource* source = inFooter.GetVariable() != nullptr ? inFooter.GetVariable()->GetDataSource() : nullptr;
    // GetValueKind needs somewhere to put a length; the type alone matters here, so it is dropped.
    int16_t length = 0;
    return source != nullptr ? TypKindToValueType(source->GetValueKind(length)) : kLBValue_None;
}

}   // namespace

// ---------------------------------------------------------------------------
// Font styles

void VFormListBox::_SetGridFont(const VGridFont& inFont, int32_t inMask, const VFormObjectRef* inReference)
{
    if (!fView)
        return;
    // The four flags choose which kinds of item may match, in the order list box, columns,
    // headers, footers. The same order holds for _FindFirstItem, and each method opens only the
    // kinds that its property applies to.
    VGridItemIterator iterator(this, inReference, true, true, true, true);
    int8_t kind = 0;
    int32_t column = 0, variable = 0;
    while (iterator.FindNextItem(kind, column, variable)) {
        VGridColumn* target = GetColumn(column);
        if (kind == kGridItem_ListBox) {
            // A match on the list box itself writes the view's own font and then pushes the same
            // fields down to each column, header and footer. Values given earlier to a single
            // column are therefore replaced, but only for the fields in the mask.
            fView->GetGridFont().FromFont(inFont, inMask);
            for (int32_t c = 1; c <= GetColumnCount(); ++c) {
                VGridColumn* each = GetColumn(c);
                each->SetFont(inFont, uint32_t(inMask), -1);
                // A column may lack a header or a footer, so each is tested before it is used.
                if (each->GetHeader() != nullptr)
                    each->GetHeader()->SetFont(inFont, inMask);
                if (each->GetFooter() != nullptr)
                    each->GetFooter()->SetFont(inFont, uint32_t(inMask));
            }
        } else if (target != nullptr && kind == kGridItem_Column) {
            // The variable number from the iterator goes along, so that the column knows which of
            // its variables the reference matched. The list box branch passes -1 in that place.
            target->SetFont(inFont, uint32_t(inMask), variable);
        } else if (target != nullptr && kind == kGridItem_Header && target->GetHeader() != nullptr) {
            target->GetHeader()->SetFont(inFont, inMask);
        } else if (target != nullptr && kind == kGridItem_Footer && target->GetFooter() != nullptr) {
            target->GetFooter()->SetFont(inFont, uint32_t(inMask));
        }
        RequestInval(false);
    }
}

bool VFormListBox::_GetGridFont(const VFormObjectRef* inReference, VGridFont& outFont) const
{
    // The result is reset before the search, with size 0 standing for "no size known". If the
    // first match is a column, header or footer that cannot be reached, the method still returns
    // true with this reset font, and GetFontSize then answers 0.
    outFont = VGridFont();
    outFont.SetSize(0);
    const VGridFoundItem found = fView ? _FindFirstItem(inReference, true, true, true, true) : VGridFoundItem{};
    VGridColumn* target = found.found ? GetColumn(found.column) : nullptr;
    if (!found.found)
        return false;
    // The list box answers from the view's font, not from its columns. After a column has been
    // styled on its own, the two can differ.
    if (found.kind == kGridItem_ListBox)
        outFont = fView->GetGridFont();
    else if (target != nullptr && found.kind == kGridItem_Column)
        target->GetFont(outFont, found.variable);
    else if (target != nullptr && found.kind == kGridItem_Header && target->GetHeader() != nullptr)
        target->GetHeader()->GetFont(outFont);
    else if (target != nullptr && found.kind == kGridItem_Footer && target->GetFooter() != nullptr)
        target->GetFooter()->GetFont(outFont);
    return true;
}

void VFormListBox::SetHeaderTitle(const VString& inTitle, const VFormObjectRef* inReference)
{
    if (!fView)
        return;
    VGridItemIterator iterator(this, inReference, false, false, true, false);
    int8_t kind = 0;
    int32_t column = 0, variable = 0;
    // A single redraw is requested after the loop, and only if at least one title was really
    // written.
    bool changed = false;
    while (iterator.FindNextItem(kind, column, variable))
        if (VGridColumn* target = GetColumn(column); target != nullptr && target->GetHeader() != nullptr) {
            target->GetHeader()->SetTitle(inTitle);
            changed = true;
        }
    if (changed)
        RequestInval(false);
}

void VFormListBox::GetHeaderTitle(VString& outTitle, const VFormObjectRef* inReference) const
{
    // Clearing first makes the title empty when there is no view, no matching header, or a column
    // without one.
    outTitle.Clear();
    const VGridFoundItem found = fView ? _FindFirstItem(inReference, false, false, true, false) : VGridFoundItem{};
    const VGridColumn* target = found.found ? GetColumn(found.column) : nullptr;
    if (target != nullptr && target->GetHeader() != nullptr)
        outTitle = target->GetHeader()->GetTitle();
}

void VFormListBox::SetStyleSheet(int32_t inSheet, int32_t inAutomatic, const VFormObjectRef* inReference)
{
    VGridFont font;
    // An automatic style sheet overrides the number: (5, 0) stores sheet 5, while (5, 1) stores -1
    // with the automatic value 1. The number is narrowed to 16 bits.
    font.SetStyleSheetId(int16_t(inAutomatic != 0 ? -1 : inSheet));
    font.SetAutomaticStyleSheet(inAutomatic);
    // Both fields are written in one go, so choosing a sheet by number also resets an earlier
    // automatic setting to 0.
    _SetGridFont(font, kGridFont_StyleSheet | kGridFont_AutoStyleSheet, inReference);
}

bool VFormListBox::GetStyleSheet(int32_t& outSheet, int32_t& outAutomatic, const VFormObjectRef* inReference) const
{
    VGridFont font;
    // These are the answers when nothing matches, and they are set before the search so that the
    // early return leaves both outputs defined.
    outSheet = -1;
    outAutomatic = 0;
    if (!_GetGridFont(inReference, font))
        return false;
    outSheet = font.GetStyleSheetId();
    outAutomatic = font.GetAutomaticStyleSheet();
    return true;
}

void VFormListBox::SetFontStyle(int32_t inStyle, const VFormObjectRef* inReference)
{
    VGridFont font;
    // Each style is set or cleared outright: 5 turns bold and underline on and italic off. Bits
    // above the lowest three are ignored.
    font.SetBold((inStyle & 1) != 0);
    font.SetItalic((inStyle & 2) != 0);
    font.SetUnderline((inStyle & 4) != 0);
    _SetGridFont(font, kStyleMask, inReference);
}

int32_t VFormListBox::GetFontStyle(const VFormObjectRef* inReference) const
{
    VGridFont font;
    return _GetGridFont(inReference, font) ? StyleOf(font) : 0;
}

void VFormListBox::SetFontName(const VString& inName, const VFormObjectRef* inReference)
{
    // This font is just a carrier for one field. Its other fields hold defaults, and the mask
    // keeps them from reaching the items, so field and mask bit must belong together.
    VGridFont font;
    font.SetFontName(inName);
    _SetGridFont(font, kGridFont_Name, inReference);
}

void VFormListBox::SetFontSize(int16_t inSize, const VFormObjectRef* inReference)
{
    VGridFont font;
    font.SetSize(inSize);
    _SetGridFont(font, kGridFont_Size, inReference);
    // The rows' heights follow the new size.
    if (fView)
        fView->UpdateDynamicHeights();
    // Reached without a view as well, unlike the update of the heights.
    TouchDataCache();
}

VString VFormListBox::GetFontName(const VFormObjectRef* inReference) const
{
    VGridFont font;
    return _GetGridFont(inReference, font) ? font.GetFontName() : VString();
}

int32_t VFormListBox::GetFontSize(const VFormObjectRef* inReference) const
{
    VGridFont font;
    return _GetGridFont(inReference, font) ? font.GetSize() : 0;
}

void VFormListBox::SetJustification(int32_t inCode, const VFormObjectRef* inReference)
{
    // The object model's codes (8 left, 9 right, 11 centre) as grid
    // alignments (0 left, 1 centre, 2 right, 7 the default).
    const int32_t alignment = inCode == 8 || inCode == 10 ? 0 : inCode == 9 ? 2 : inCode == 11 ? 1 : 7;
    VGridFont font;
    font.SetHAlignment(alignment);
    _SetGridFont(font, kGridFont_HAlignment, inReference);
}

int32_t VFormListBox::GetJustification(const VFormObjectRef* inReference) const
{
    VGridFont font;
    // Without a reference the answer is 0 and no search is made, whereas the other font getters
    // pass a null reference on to the search.
    if (inReference == nullptr || !_GetGridFont(inReference, font))
        return 0;
    switch (font.GetHAlignment()) {
        case 0:
            return 8;
        case 1:
            return 11;
        case 2:
            return 9;
        // The default alignment 7 ends here and reads as 0, which SetJustification turns into 7
        // again.
        default:
            return 0;
    }
}

void VFormListBox::SetVJustification(int32_t inCode, const VFormObjectRef* inReference)
{
    // Grid alignments: 0 top, 1 middle, 2 bottom, 7 the default.
    const int32_t alignment = inCode == 8 ? 0 : inCode == 9 ? 2 : inCode == 11 ? 1 : 7;
    VGridFont font;
    font.SetVAlignment(alignment);
    _SetGridFont(font, kGridFont_VAlignment, inReference);
}

int32_t VFormListBox::GetVJustification(const VFormObjectRef* inReference) const
{
    VGridFont font;
    if (inReference == nullptr || !_GetGridFont(inReference, font))
        return 0;
    switch (font.GetVAlignment()) {
        case 0:
            return 8;
        case 1:
            return 11;
        case 2:
            return 9;
        default:
            return 0;
    }
}

// ---------------------------------------------------------------------------
// Colours

void VFormListBox::SetColors(const V8ZColor& inText, const V8ZColor& inBackground, const V8ZColor& inAlternate,
                             const VFormObjectRef* inReference)
{
    if (!fView)
        return;
    // The three colours are independent. Calling with only an alternate colour, for example,
    // changes neither the text nor the even rows.
    const bool text = IsGiven(inText), back = IsGiven(inBackground), alternate = IsGiven(inAlternate);
    VGridFont font;
    if (text)
        font.GetDynamicColor().FromV8ZColor(inText);
    VGridColor colors;
    // Both colours are loaded whether given or not; it is the mask below that stops one that was
    // not given from overwriting a stored colour.
    colors.SetColors(inBackground, inAlternate);
    // The background goes with the even bit and the alternate with the odd bit. Both together give
    // -1, which has all bits set, and 0 means that no background is written at all.
    const int32_t mask = back && alternate ? -1 : back ? kGridColor_Even : alternate ? kGridColor_Odd : 0;
    VGridItemIterator iterator(this, inReference, true, true, true, true);
    int8_t kind = 0;
    int32_t column = 0, variable = 0;
    while (iterator.FindNextItem(kind, column, variable)) {
        VGridColumn* target = GetColumn(column);
        if (kind == kGridItem_ListBox) {
            if (mask != 0)
                fView->GetBackgroundColor().FromColor(colors, mask);
            // Only a background given changes the transparency.
            if (back)
                fView->SetTransparentBack(inBackground.IsTransparent());
            for (int32_t c = 1; c <= GetColumnCount(); ++c) {
                VGridColumn* each = GetColumn(c);
                if (text) {
                    fView->GetGridFont().FromFont(font, kGridFont_Color);
                    each->SetFont(font, kGridFont_Color, -1);
                    if (each->GetHeader() != nullptr)
                        each->GetHeader()->SetFont(font, kGridFont_Color);
                    if (each->GetFooter() != nullptr)
                        each->GetFooter()->SetFont(font, kGridFont_Color);
                }
                // Headers are passed over because they take no background colour; the branch for a
                // single header likewise writes the text colour alone.
                if (mask != 0) {
                    each->SetBackColor(colors, mask, 0);
                    if (each->GetFooter() != nullptr)
                        each->GetFooter()->SetBackColor(colors, mask);
                }
            }
        } else if (target != nullptr && kind == kGridItem_Column) {
            if (text)
                target->SetFont(font, kGridFont_Color, variable);
            if (mask != 0)
                target->SetBackColor(colors, mask, variable);
        } else if (target != nullptr && kind == kGridItem_Header && target->GetHeader() != nullptr) {
            // A background given for a header is ignored without notice, though the redraw is
            // still requested.
            if (text)
                target->GetHeader()->SetFont(font, kGridFont_Color);
        } else if (target != nullptr && kind == kGridItem_Footer && target->GetFooter() != nullptr) {
            if (text)
                target->GetFooter()->SetFont(font, kGridFont_Color);
            if (mask != 0)
                target->GetFooter()->SetBackColor(colors, mask);
        }
        RequestInval(false);
    }
}

void VFormListBox::GetColors(V8ZColor& outText, V8ZColor& outBackground, V8ZColor& outAlternate,
                             const VFormObjectRef* inReference) const
{
    // Black and black unless the first match has colours of its own (a
    // header has none).
    V8ZColor black;
    black.From8ZLongColor(0);
    VGridColor colors;
    // Loading black here lets the single GetColors call below serve the matches that have no
    // background as well.
    colors.SetColors(black, black);
    const VGridFoundItem found = fView ? _FindFirstItem(inReference, true, true, true, true) : VGridFoundItem{};
    const VGridColumn* target = found.found ? GetColumn(found.column) : nullptr;
    if (found.found && found.kind == kGridItem_ListBox)
        colors = fView->GetBackgroundColor();
    else if (target != nullptr && found.kind == kGridItem_Column)
        target->GetBackColor(colors, found.variable);
    else if (target != nullptr && found.kind == kGridItem_Footer && target->GetFooter() != nullptr)
        target->GetFooter()->GetBackColor(colors);
    colors.GetColors(outBackground, outAlternate);
    VGridFont font;
    // The text colour comes from a second search with the same reference and the same kinds of
    // item. A header thus reports its own text colour together with a black background, and
    // without a view all three are black.
    if (_GetGridFont(inReference, font))
        font.GetDynamicColor().ToV8ZColor(outText);
    else
        outText = black;
}

// ---------------------------------------------------------------------------
// Enterable

bool VFormListBox::GetEnterable(const VFormObjectRef* inReference) const
{
    // Headers and footers take part in the search although they are never enterable: if one of
    // them is the first match, the answer is false.
    const VGridFoundItem found = _FindFirstItem(inReference, true, true, true, true);
    if (!found.found)
        return false;
    if (found.kind == kGridItem_ListBox) {
        // The list box answers its last column's state.
        const VGridColumn* last = GetColumn(GetColumnCount());
        // A list box without columns has no last column and so counts as not enterable.
        return last != nullptr && last->IsEnterable();
    }
    const VGridColumn* target = GetColumn(found.column);
    return found.kind == kGridItem_Column && target != nullptr && target->IsEnterable();
}

void VFormListBox::SetEnterable(bool inEnterable, const VFormObjectRef* inReference)
{
    // Shared by both branches below, so that a change to the whole list box ends a running edit
    // just as a change to one column does.
    auto apply = [&](int32_t inColumn) {
        VGridColumn* target = GetColumn(inColumn);
        if (target == nullptr)
            return;
        // A cell being edited in a column that stops being enterable ends
        // its edit first.
        if (!inEnterable && IsCurEdited() && fFocusedColumn == inColumn)
            (void)_EndFocusInCell(inColumn, false, false, true);
        target->SetEnterable(inEnterable);
        RequestInval(false);
    };
    VGridItemIterator iterator(this, inReference, true, true, false, false);
    int8_t kind = 0;
    int32_t column = 0, variable = 0;
    while (iterator.FindNextItem(kind, column, variable)) {
        if (kind == kGridItem_ListBox) {
            for (int32_t c = 1; c <= GetColumnCount(); ++c)
                apply(c);
        } else {
            apply(column);
        }
    }
}

void VFormListBox::SetEntryFilter(const VString& inFilter, const VFormObjectRef* inReference)
{
    // Headers and footers take no entry, so only the list box and its columns are looked for. A
    // match on the list box sets the filter on each of its columns.
    VGridItemIterator iterator(this, inReference, true, true, false, false);
    int8_t kind = 0;
    int32_t column = 0, variable = 0;
    while (iterator.FindNextItem(kind, column, variable)) {
        if (kind == kGridItem_ListBox) {
            for (int32_t c = 1; c <= GetColumnCount(); ++c)
                GetColumn(c)->SetEntryFilter(inFilter);
        } else if (VGridColumn* target = GetColumn(column)) {
            target->SetEntryFilter(inFilter);
        }
    }
}

VString VFormListBox::GetEntryFilter(const VFormObjectRef* inReference) const
{
    // The list box is not among the kinds searched, although SetEntryFilter accepts it. The filter
    // is read from a column, and is empty when none matches.
    const VGridFoundItem found = _FindFirstItem(inReference, false, true, false, false);
    const VGridColumn* target = found.found ? GetColumn(found.column) : nullptr;
    VString filter;
    if (target != nullptr)
        target->GetEntryFilter(filter);
    return filter;
}

// ---------------------------------------------------------------------------
// Display formats

void VFormListBox::SetFormat(const VString& inFormat, const VFormObjectRef* inReference)
{
    if (!fView)
        return;
    VGridItemIterator iterator(this, inReference, false, true, false, true);
    int8_t kind = 0;
    int32_t column = 0, variable = 0;
    while (iterator.FindNextItem(kind, column, variable)) {
        VGridColumn* target = GetColumn(column);
        if (target == nullptr)
            continue;
        // A fresh format for each match, since the same text can mean different things by type:
        // "A;B" fills two strings for a boolean column and one alpha format for a text column. A
        // shared object would carry fields from one match to the next.
        VGridFormat format;
        if (kind == kGridItem_Column && target->GetDataSource() != nullptr) {
            bool toTime = false;
            const uint32_t mask = FormatForType(target->GetDataSource()->GetValueType(), inFormat, format, &toTime);
            // An array column of numbers shown as times takes the time kind.
            if (toTime && dynamic_cast<VGridDataArray*>(target->GetDataSource()) != nullptr)
                target->GetDataSource()->SetDesignKind(5);
            target->SetFormat(fView.get(), format, mask, variable);
            // The displayer is refreshed last because it is given the format kind, which the
            // column can report correctly only once the new format is in.
            if (VGridCellDisplayer* displayer = target->GetMainCellDisplayer())
                displayer->Update(target->GetDataSource(), fView.get(), target->GetFormatKind());
        } else if (kind == kGridItem_Footer && target->GetFooter() != nullptr &&
                   target->GetFooter()->GetVariable() != nullptr) {
            const uint32_t mask = FormatForType(FooterType(*target->GetFooter()), inFormat, format);
            target->GetFooter()->SetFormat(format, mask);
        }
        RequestInval(false);
    }
}

void VFormListBox::GetFormat(VString& outFormat, const VFormObjectRef* inReference) const
{
    outFormat.Clear();
    const VGridFoundItem found = _FindFirstItem(inReference, false, true, false, true);
    VGridColumn* target = found.found ? GetColumn(found.column) : nullptr;
    if (target == nullptr)
        return;
    VGridFormat format;
    // The value type selects the field that is read. Without a data source there is no type, and
    // the text stays empty.
    if (found.kind == kGridItem_Column && target->GetDataSource() != nullptr) {
        target->GetFormat(format, found.variable);
        FormatText(target->GetDataSource()->GetValueType(), format, outFormat);
    } else if (found.kind == kGridItem_Footer && target->GetFooter() != nullptr) {
        target->GetFooter()->GetFormat(format);
        FormatText(FooterType(*target->GetFooter()), format, outFormat);
    }
}

// ---------------------------------------------------------------------------
// Lists of the columns

void VFormListBox::SetChoiceListRef(int32_t inReference, const VFormObjectRef* inObject)
{
    // The first matching column only.
    const VGridFoundItem found = _FindFirstItem(inObject, false, true, false, false);
    VGridColumn* target = found.found ? GetColumn(found.column) : nullptr;
    // The list belongs to the column's main cell displayer, not to the column, and the view is
    // handed over with it.
    if (target != nullptr && fView)
        target->GetMainCellDisplayer()->SetChoiceListRef(fView.get(), inReference);
}

void VFormListBox::SetRequiredListRef(int32_t inReference, const VFormObjectRef* inObject)
{
    if (!fView)
        return;
    VGridItemIterator iterator(this, inObject, false, true, false, false);
    int8_t kind = 0;
    int32_t column = 0, variable = 0;
    while (iterator.FindNextItem(kind, column, variable))
        if (VGridColumn* target = GetColumn(column)) {
            target->GetMainCellDisplayer()->SetRequiredListRef(fView.get(), inReference);
            RequestInval(false);
        }
}

void VFormListBox::SetExcludedListRef(int32_t inReference, const VFormObjectRef* inObject)
{
    if (!fView)
        return;
    VGridItemIterator iterator(this, inObject, false, true, false, false);
    int8_t kind = 0;
    int32_t column = 0, variable = 0;
    while (iterator.FindNextItem(kind, column, variable))
        if (VGridColumn* target = GetColumn(column)) {
            // Excluded lists are held by the column itself, while choice and required lists sit in
            // its main cell displayer. SetListID and the two getters below follow the same split.
            target->SetExcludedListRef(fView.get(), inReference);
            RequestInval(false);
        }
}

void VFormListBox::SetListID(int32_t inKind, int16_t inID, const VFormObjectRef* inObject)
{
    // The kinds are 0 for choice, 1 for required and 2 for excluded. Any other kind is turned away
    // here, so the final else below can stand for excluded alone.
    if (!fView || inKind < 0 || inKind > 2)
        return;
    VGridItemIterator iterator(this, inObject, false, true, false, false);
    int8_t kind = 0;
    int32_t column = 0, variable = 0;
    while (iterator.FindNextItem(kind, column, variable)) {
        VGridColumn* target = GetColumn(column);
        if (target == nullptr)
            continue;
        // Set by ID, a choice list goes to every matching column, unlike SetChoiceListRef, which
        // stops at the first.
        if (inKind == 0)
            target->GetMainCellDisplayer()->SetChoiceListID(fView.get(), inID);
        else if (inKind == 1)
            target->GetMainCellDisplayer()->SetRequiredListID(fView.get(), inID);
        else
            target->SetExcludedListID(fView.get(), inID);
        RequestInval(false);
    }
}

int16_t VFormListBox::GetListID(int32_t inKind, const VFormObjectRef* inObject) const
{
    const VGridFoundItem found = _FindFirstItem(inObject, false, true, false, false);
    const VGridColumn* target = found.found ? GetColumn(found.column) : nullptr;
    // -1 is the answer for "no such column"; GetListRef uses 0 for the same case.
    if (target == nullptr)
        return -1;
    const VGridCellDisplayer* displayer = target->GetMainCellDisplayer();
    // The kind is not checked on reading: whatever is neither 0 nor 1 answers for the excluded
    // list.
    return inKind == 0   ? displayer->GetChoiceListID()
           : inKind == 1 ? displayer->GetRequiredListID()
                         : target->GetExcludedListID();
}

int32_t VFormListBox::GetListRef(int32_t inKind, const VFormObjectRef* inObject) const
{
    const VGridFoundItem found = _FindFirstItem(inObject, false, true, false, false);
    const VGridColumn* target = found.found ? GetColumn(found.column) : nullptr;
    if (target == nullptr)
        return 0;
    const VGridCellDisplayer* displayer = target->GetMainCellDisplayer();
    // Uses the same kind numbers as SetListID, but returns the list's reference instead of its ID.
    return inKind == 0   ? displayer->GetChoiceListRef()
           : inKind == 1 ? displayer->GetRequiredListRef()
                         : target->GetExcludedListRef();
}
