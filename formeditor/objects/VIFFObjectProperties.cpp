// What the property list asks of the objects of a binary form: which
// properties they offer, their values, and setting them. Static texts and
// group boxes: font, justification, rotation, transparency, default values
// and sizes. Data-entry objects: availability by kind and data type, fonts,
// formats, scroll bars, focus and dragging, and the text angle.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <initializer_list>
#include <limits>
#include <string>
#include <vector>

#include "formeditor/detail/VJSONLayoutCommand.h"
#include "formeditor/objects/VIFFLayoutObjects.h"
#include "database/VDB8ZTableProxy.h"
#include "formeditor/objects/document/VIFFLayoutContent.h"
#include "forms/records/VDisplayFormat.h"
#include "opening/menus/V8ZShortcutModifiers.h"
#include "values/EntryAttributes8Z.h"
#include "values/NumberFormat8Z.h"
#include "platform/core/VValueBag.h"
#include "platform/graphics/VFont.h"
#include "platform/graphics/VFontMetrics.h"
#include "platform/graphics/VImageGraphicContext.h"
#include "platform/core/VRefPtr.h"
#include "values/VLocalizedStrings.h"

namespace {

using Key = ovak::VValueBag::StKey;

// The default is placed in value before the lookup, and the result of GetLong is ignored, so a
// null bag or a key that sets nothing gives inNone. Callers thus read a missing size as 12 or a
// missing style sheet as -1.
int32_t ltxt_Long(const ovak::VValueBag* inBag, const char* inKey, int32_t inNone)
{
    int32_t value = inNone;
    if (inBag != nullptr)
        (void)inBag->GetLong(Key(inKey), value);
    return value;
}

// The object's font description as a copy of its own, which may change
// without changing the objects that shared the one read.
ovak::VValueBag* ltxt_OwnFont(VIFFDescriptions& ioDescriptions)
{
    // The false passed to VRefPtr takes over the reference from new without adding one. The
    // returned pointer is only borrowed from ioDescriptions: the next call replaces the bag, so do
    // not keep the pointer across another font setter. An object without a font gets an empty bag
    // to write into.
    auto* copy = ioDescriptions.font ? new ovak::VValueBag(*ioDescriptions.font) : new ovak::VValueBag();
    ioDescriptions.font = ovak::VRefPtr<ovak::VValueBag>(copy, false);
    return copy;
}

// The font of a description (the standard family for none), retained.
ovak::VFont* ltxt_RetainFont(const ovak::VString& inName, int16_t inSize, int16_t inFace)
{
    // The form's face bits (1 bold, 2 italic, 4 underline) as the toolbox's.
    const ovak::VFontFace face = ovak::VFontFace(((inFace & 1) != 0 ? ovak::kFontFaceBold : 0) |
                                                 ((inFace & 2) != 0 ? ovak::kFontFaceItalic : 0) |
                                                 ((inFace & 4) != 0 ? ovak::kFontFaceUnderline : 0));
    // The caller receives a reference it must release. An empty name selects the standard family
    // and a size of zero or less becomes 12, so incomplete descriptions still give a font to
    // measure with.
    return ovak::VFontMgr::RetainFont(inName.IsEmpty() ? ovak::VFontMgr::GetStdFontName() : inName, face,
                                      inSize > 0 ? inSize : 12);
}

// The height of a line of the font at 72 dots per inch.
int16_t ltxt_LineHeight(const ovak::VString& inName, int16_t inSize, int16_t inFace)
{
    // The font arrives already retained, hence the false: the VRefPtr releases that one reference
    // on return.
    ovak::VRefPtr<ovak::VFont> font(ltxt_RetainFont(inName, inSize, inFace), false);
    const ovak::VFontMetrics metrics(font.Get());
    // Rounded up and kept at one or more, because VarObject divides heights by this value. A
    // height of 14.2 gives 15.
    return int16_t(std::max(1.0, std::ceil(metrics.GetLineHeight())));
}

// Returns true so that a property case can end with it directly. The refresh flag is only ever
// raised here, so a request made earlier in the same call survives an inRefresh of false; the
// layout is requested unconditionally.
bool ltxt_Done(bool& outRefreshList, bool& outRelayout, bool inRefresh)
{
    outRefreshList = outRefreshList || inRefresh;
    outRelayout = true;
    return true;
}

}   // namespace

ovak::VString TextObject::GetFont() const
{
    ovak::VString name;
    if (fDescriptions.font)
        (void)fDescriptions.font->GetString(Key("font_name"), name);
    return name;
}

int16_t TextObject::GetSize() const { return int16_t(ltxt_Long(fDescriptions.font.Get(), "font_size", 12)); }

int16_t TextObject::GetFace() const { return int16_t(ltxt_Long(fDescriptions.font.Get(), "font_face", 0)); }

int16_t TextObject::GetJust() const { return int16_t(ltxt_Long(fDescriptions.font.Get(), "font_just", 0)); }

int16_t TextObject::GetStyleSheet() const
{
    // A value of -1 stands for no style sheet, and a missing key reads the same way. The setters
    // below write -1 when the user picks a font or size directly.
    return int16_t(ltxt_Long(fDescriptions.font.Get(), "font_stylesheet", -1));
}

// Measured from the current name, size and face at each call, so it follows a change of font at
// once. SetSize relies on this to compare the heights before and after.
int16_t TextObject::GetFontHeight() const { return ltxt_LineHeight(GetFont(), GetSize(), GetFace()); }

void TextObject::SetFont(const ovak::VString& inName)
{
    // Choosing a font by hand ends the tie to a style sheet, so both style sheet keys are reset
    // together with the name. Leaving either one set would make SetTextProperty still treat the
    // text as styled.
    ovak::VValueBag* font = ltxt_OwnFont(fDescriptions);
    (void)font->SetString(Key("font_name"), inName);
    (void)font->SetLong(Key("font_stylesheet"), -1);
    (void)font->SetLong(Key("font_automatic"), 0);
}

void TextObject::SetSize(int16_t inSize)
{
    if (inSize <= 0)
        return;
    // Must be measured before the new size is written, since GetFontHeight reads the live
    // description and would otherwise return the new height twice.
    const int16_t before = GetFontHeight();
    ovak::VValueBag* font = ltxt_OwnFont(fDescriptions);
    (void)font->SetLong(Key("font_size"), inSize);
    (void)font->SetLong(Key("font_stylesheet"), -1);
    (void)font->SetLong(Key("font_automatic"), 0);
    if (GetObjectType() == 20)
        return;   // a group box keeps its frame
    // The frame follows the font: the top edge stays and the bottom moves by what _RecomputeHeight
    // makes of the two line heights and the present height.
    const int16_t after = GetFontHeight();
    Rect bounds = GetBounds();
    bounds.bottom = int16_t(bounds.top + _RecomputeHeight(before, after, GetHeight()));
    SetBounds(bounds);
}

void TextObject::SetFace(int16_t inAdd, int16_t inRemove)
{
    // Bits are added first and removed second, so a bit given in both arguments ends up cleared.
    // With face 1, adding 4 and removing 1 gives 4. The style sheet keys are left alone, unlike in
    // SetFont and SetSize.
    const int16_t face = int16_t((GetFace() | inAdd) & ~inRemove);
    (void)ltxt_OwnFont(fDescriptions)->SetLong(Key("font_face"), face);
}

void TextObject::SetJust(int16_t inJust) { (void)ltxt_OwnFont(fDescriptions)->SetLong(Key("font_just"), inJust); }

// Stores one of four right angles and ignores other values. The box is turned with the text only
// when that helps the text fit, and fRotation is written last because the old value decides
// whether the direction changes.
void TextObject::TurnTo(int16_t inRotation)
{
    if (inRotation != 0 && inRotation != 90 && inRotation != 180 && inRotation != 270)
        return;
    const bool wasVertical = fRotation == 90 || fRotation == 270;
    const bool vertical = inRotation == 90 || inRotation == 270;
    const int16_t width = GetWidth(), height = GetHeight();
    // Width and height are exchanged only if the text goes from horizontal to vertical or back and
    // the box still has the shape of the old direction. A box already tall when its text becomes
    // vertical, or a turn from 0 to 180, keeps its frame.
    if (wasVertical != vertical && ((vertical && width > height) || (!vertical && width < height))) {
        // Turned about the bottom-left corner, kept inside the form.
        Rect r = GetBounds();
        r.right = int16_t(r.left + height);
        r.top = int16_t(r.bottom - width);
        // Example: a box with left 10, top 50, right 110, bottom 70 is 100 by 20. Turning gives
        // right 30 and top -30, so it is moved down to top 0 and bottom 100, which keeps the new
        // height of 100.
        if (r.top < 0) {
            r.top = 0;
            r.bottom = width;
        }
        SetBounds(r);
    }
    fRotation = inRotation;
}

// The answer 0 also closes GetProperty to the id, so a row added there needs an entry here as
// well.
int TextObject::CanHandleProperty(ObjectProperty inID) const
{
    switch (inID) {
        case 210:
        case 211:
        case 212:
        case 213:
        case 214:
        case 215:
        case 231:
        case 232:
        case 233:
        case 234:
        case 235:
        case 237:
        case 242:
        case 592:
            return 1;
        case 222:   // the fill colour: only when the text is filled
            return IsTransparent() ? 0 : 1;
        case 227:   // transparency: a group box has none to choose
            return GetObjectType() == 20 ? 0 : 1;
        default:
            return 0;
    }
}

bool TextObject::GetProperty(ObjectProperty inID, ovak::VJSONLayoutCommand* ioCommand) const
{
    // The availability test comes first, so a group box gives no value for transparency although
    // the switch has a case for it.
    if (ioCommand == nullptr || CanHandleProperty(inID) == 0)
        return false;
    switch (inID) {
        case 210:
            ioCommand->SetLong(fBounds.left, false);
            return true;
        case 211:
            ioCommand->SetLong(fBounds.top, false);
            return true;
        case 212:
            ioCommand->SetLong(fBounds.right, false);
            return true;
        case 213:
            ioCommand->SetLong(fBounds.bottom, false);
            return true;
        case 214:
            ioCommand->SetLong(GetWidth(), false);
            return true;
        case 215:
            ioCommand->SetLong(GetHeight(), false);
            return true;
        case 227:
            ioCommand->SetLong(IsTransparent() ? 1 : 0, false);
            return true;
        case 231:
            ioCommand->SetString(GetFont(), false);
            return true;
        case 232:
            ioCommand->SetLong(GetSize(), false);
            return true;
        case 233:
            ioCommand->SetLong((GetFace() & 1) != 0 ? 1 : 0, false);
            return true;
        case 234:
            ioCommand->SetLong((GetFace() & 2) != 0 ? 1 : 0, false);
            return true;
        case 235:
            ioCommand->SetLong((GetFace() & 4) != 0 ? 1 : 0, false);
            return true;
        case 237: {
            const int16_t just = GetJust();
            // The justification codes and the list's choices are ordered differently: 8 shows as
            // 2, 11 as 3, 9 as 4 and the rest as 1. SetTextProperty holds the reverse table, and
            // the two must be changed together.
            ioCommand->SetLong(just == 8 ? 2 : just == 9 ? 4 : just == 11 ? 3 : 1, false);
            return true;
        }
        case 242:
            ioCommand->SetString(fText, false);
            return true;
        case 592:
            ioCommand->SetLong(fRotation == 90 ? 2 : fRotation == 270 ? 4 : fRotation == 180 ? 3 : 1, false);
            return true;
        default:
            return false;
    }
}

bool TextObject::SetTextProperty(ObjectProperty inID, ovak::VJSONLayoutCommand* ioCommand, bool& outRefreshList,
                                 bool& outRelayout)
{
    // Read before the switch because SetFont and SetSize reset both keys. When a style sheet was
    // in force, setting a font or size drops it, and the list must be refreshed to show that.
    const bool sheet = GetStyleSheet() != -1 || ltxt_Long(fDescriptions.font.Get(), "font_automatic", 0) != 0;
    switch (inID) {
        // No value is stored for this id here; the case only requests a new layout.
        case 223:
            outRelayout = true;
            return true;
        case 227:
            if (GetObjectType() == 20)
                return false;
            SetTransparent(ioCommand->GetLong() != 0);
            return ltxt_Done(outRefreshList, outRelayout, true);
        case 231:
            SetFont(ioCommand->GetString());
            return ltxt_Done(outRefreshList, outRelayout, sheet);
        case 232:
            if (ioCommand->GetLong() == 0) {
                // No size: the current one goes back to the list.
                ioCommand->SetLong(GetSize(), false);
                return ltxt_Done(outRefreshList, outRelayout, true);
            }
            // Two kinds of refusal differ here: zero above counts as handled and refreshes the
            // list, while a negative or too large size returns false. Both put the current size
            // back in the command. The upper limit keeps the narrowing to 16 bits exact.
            if (ioCommand->GetLong() < 0 || ioCommand->GetLong() > 32767) {
                ioCommand->SetLong(GetSize(), false);
                return false;
            }
            SetSize(int16_t(ioCommand->GetLong()));
            return ltxt_Done(outRefreshList, outRelayout, sheet);
        case 233:
        case 234:
        case 235: {
            const int16_t bit = inID == 233 ? 1 : inID == 234 ? 2 : 4;
            // Only the value 1 sets the style; other values remove it. Passing the bit on one side
            // and 0 on the other leaves the two other styles as they were.
            if (ioCommand->GetLong() == 1)
                SetFace(bit, 0);
            else
                SetFace(0, bit);
            return ltxt_Done(outRefreshList, outRelayout, false);
        }
        case 237: {
            const int32_t entry = ioCommand->GetLong();
            // The reverse of the table in GetProperty: choice 2 becomes 8, 3 becomes 11 and 4
            // becomes 9. Choice 1 and unknown choices become 0.
            SetJust(entry == 2 ? 8 : entry == 3 ? 11 : entry == 4 ? 9 : 0);
            return ltxt_Done(outRefreshList, outRelayout, false);
        }
        case 242:
            // Stored as it is: a group box keeps its default-title mark.
            fText = ioCommand->GetString();
            return ltxt_Done(outRefreshList, outRelayout, false);
        case 592: {
            const int32_t entry = ioCommand->GetLong();
            // Choices count from 1 in steps of 90 degrees, so choice 4 gives 270. A choice outside
            // 1 to 4 leaves the angle alone, and the refresh then brings the current one back to
            // the list.
            if (entry >= 1 && entry <= 4)
                TurnTo(int16_t((entry - 1) * 90));
            return ltxt_Done(outRefreshList, outRelayout, true);
        }
        default:
            return false;
    }
}

void TextObject::DefaultObject()
{
    // The keys are written through one pointer into the bag that fDescriptions.font now holds.
    // That is why font_height comes last: GetFontHeight reads the same bag and needs the name,
    // size and face already reset.
    ovak::VValueBag* font = ltxt_OwnFont(fDescriptions);
    (void)font->SetString(Key("font_name"), ovak::VString());
    (void)font->SetLong(Key("font_size"), 12);
    (void)font->SetLong(Key("font_face"), 0);
    (void)font->SetLong(Key("font_stylesheet"), -1);
    (void)font->SetLong(Key("font_automatic"), 1);
    (void)font->SetLong(Key("font_height"), GetFontHeight());
    SetTransparent(true);
    fRotation = 0;
    ovak::VString text;
    // The initial text is item 57 of string list 675, fetched into a local string and then
    // assigned directly to fText.
    gs(text, 675, 57);
    fText = text;
}

void GroupBoxObj::DefaultObject()
{
    // The base call gives the box the same font and text defaults as a static text; the mark then
    // records that this title is the default one.
    TextObject::DefaultObject();
    fDefaultTitle = true;
}

// With no text there is nothing to measure and the current size is returned, so callers can apply
// the result without testing for an empty object.
void TextObject::BestSize(int16_t& outWidth, int16_t& outHeight) const
{
    outWidth = GetWidth();
    outHeight = GetHeight();
    if (fText.IsEmpty())
        return;
    ovak::VRefPtr<ovak::VFont> font(ltxt_RetainFont(GetFont(), GetSize(), GetFace()), false);
    // A one by one image context is enough because it is used for measuring only. The font must be
    // selected into it first, since the text box is computed from the context's font.
    ovak::VImageGraphicContext measure(1, 1);
    measure.SetFont(font.Get());
    double width = 0, height = 0;
    measure.GetTextBoxSize(fText, width, height, false);
    // Rounded up so that a fraction of a point does not cut the last character or line.
    outWidth = int16_t(std::ceil(width));
    outHeight = int16_t(std::ceil(height));
}

void GroupBoxObj::BestSize(int16_t& outWidth, int16_t& outHeight) const
{
    int16_t width = 0, height = 0;
    if (!GetText().IsEmpty()) {
        TextObject::BestSize(width, height);
        // The box needs 15 more than the measured title, and its height is one line of the font
        // rather than the measured text height. A title 80 wide asks for 95: a box of 60 grows to
        // 95, while one of 200 stays at 200.
        width = int16_t(width + 15);
        height = GetFontHeight();
    }
    // A group box never shrinks to its title.
    outWidth = std::max(width, GetWidth());
    outHeight = std::max(height, GetHeight());
}

// ---- Data-entry objects

namespace {

// The value types that count as numbers for the number format row, property 171.
constexpr int32_t kLedp_NumberTypes[] = {1, 8, 9, 25, 35};

bool ledp_In(int32_t inValue, std::initializer_list<int32_t> inSet)
{
    return std::find(inSet.begin(), inSet.end(), inValue) != inSet.end();
}

// The kinds whose format text holds a title in its first field and button settings in the fields
// after it. Code that writes their title must therefore change that field alone.
bool ledp_Is3D(int inKind) { return inKind == 15 || inKind == 21 || inKind == 23; }
bool ledp_IsIndicator(int inKind) { return inKind == 32 || inKind == 33 || inKind == 34; }
bool ledp_IsPicture(uint8_t inType) { return inType == 3 || inType == 10; }
bool ledp_IsText(uint8_t inType) { return ledp_In(inType, {0, 2, 24, 33}); }

// Splits the display format at its semicolons. Empty fields are kept, since positions carry the
// meaning: "a;;b" gives three fields and "a;" gives two. An empty text gives no fields at all, not
// one empty field.
std::vector<ovak::VString> ledp_Fields(const BinaryUnion& inFormat)
{
    ovak::VString text;
    DisplayFormatToVString(inFormat, text);
    std::vector<ovak::VString> fields;
    ovak::VString field;
    for (ovak::VIndex i = 0; i < text.GetLength(); ++i) {
        if (text[i] == ';') {
            fields.push_back(field);
            field.Clear();
        } else {
            field.AppendUniChar(text[i]);
        }
    }
    if (!text.IsEmpty())
        fields.push_back(field);
    return fields;
}

}   // namespace

ovak::VString EditableObject::GetFormatNthString(int inField) const
{
    // Fields are counted from 1. A number outside the fields present gives an empty string, so
    // short formats can be read without testing their length.
    const std::vector<ovak::VString> fields = ledp_Fields(fFormat);
    return inField >= 1 && size_t(inField) <= fields.size() ? fields[size_t(inField - 1)] : ovak::VString();
}

int32_t EditableObject::GetFormatNthLong(int inField) const
{
    const std::string text = GetFormatNthString(inField).ToStdString();
    // strtol reads leading digits and stops at the first other character, and an empty text gives
    // 0. A missing field is therefore indistinguishable from one that holds 0.
    return int32_t(std::strtol(text.c_str(), nullptr, 10));
}

void EditableObject::SetFormatNthString(const ovak::VString& inText, int inField, int inCount,
                                        const ovak::VString& inPad)
{
    if (inField < 1)
        return;
    // A format that is not kept as text has no fields to preserve, so the list starts empty and
    // the stored result replaces it.
    std::vector<ovak::VString> fields =
        DisplayFormatIsString(fFormat) ? ledp_Fields(fFormat) : std::vector<ovak::VString>();
    // The count is a minimum: the list is padded up to it, and fields beyond it are kept. Setting
    // field 4 of "a;b" to "9" with a count of 5 and a pad of "0" gives "a;b;0;9;0".
    const size_t count = size_t(std::max(inCount, inField));
    while (fields.size() < count)
        fields.push_back(inPad);
    fields[size_t(inField - 1)] = inText;
    ovak::VString text;
    for (size_t i = 0; i < fields.size(); ++i) {
        if (i > 0)
            text.AppendUniChar(';');
        text.AppendString(fields[i]);
    }
    VStringToDisplayFormat(text, fFormat);
}

namespace {

// The localized name of a standard format for the value type (a picture
// type 3 or 10, a date 4, a time 11): a coded format, or a legacy one-byte
// code, of that type; false when the format is no such format. Dates are
// named by list 73, pictures by list 75, times by list 148, the item being
// the format's code.
bool ledp_StandardFormatName(const BinaryUnion& inFormat, uint8_t inType, ovak::VString& outName)
{
    // Picture type 10 is looked up as type 3, so both share one list of names. Text formats leave
    // at once, as they carry no code.
    const uint8_t type = inType == 10 ? 3 : inType;
    if ((type != 3 && type != 4 && type != 11) || DisplayFormatIsString(inFormat))
        return false;
    // updateFormat is given a copy to work on, because the caller's format is const and must not
    // be converted by a mere question about its name.
    BinaryUnion copy = inFormat;
    auto* record = reinterpret_cast<DisplayFormatRecord8Z*>(copy.bytes);
    // The kind is compared after the update, so a code that belongs to another value type, such as
    // a date code on a time, is not looked up in the wrong list.
    if (!updateFormat(record, type) || record->fValueKind != type)
        return false;
    outName.Clear();
    gs(outName, type == 4 ? 73 : type == 3 ? 75 : 148, record->fFormat);
    return true;
}

}   // namespace

bool EditableObject::GetDisplayFormat(ovak::VString& outText) const
{
    // A first byte of 0 means that there is no format. The answer is then false and outText is
    // left as the caller passed it.
    if (fFormat.bytes[0] == 0)
        return false;
    if (!ledp_StandardFormatName(fFormat, GetDataType(), outText))
        DisplayFormatToVString(fFormat, outText);
    return true;
}

bool FieldObject::GetDisplayFormat(ovak::VString& outText) const
{
    if (fFormat.bytes[0] == 0)
        return false;
    const uint8_t type = GetDataType();
    // Stricter than the inherited version: a picture, date or time field whose format has no
    // standard name returns false here, where the base class would fall back to the format's text.
    if (type == 3 || type == 10 || type == 4 || type == 11)
        return ledp_StandardFormatName(fFormat, type, outText);
    DisplayFormatToVString(fFormat, outText);
    return true;
}

uint8_t EditableObject::GetPictureStdFormat() const
{
    // Byte 4 of a coded format holds the value kind and byte 3 the format's code. The answer 0
    // covers text formats and the codes of other kinds, so callers can compare it directly with
    // the picture codes they look for.
    return DisplayFormatIsCoded(fFormat) && fFormat.bytes[4] == kDisplayFormat_KindPicture ? fFormat.bytes[3] : 0;
}

int EditableObject::GetEnterableByte() const
{
    saisieatt** attributes = fDescriptions.GetAttributes();
    // Three answers are possible: -1 without attributes, 0 when entry is off, and a positive value
    // when it is on. The attributes are a handle, so both the handle and the pointer in it are
    // tested.
    return attributes != nullptr && *attributes != nullptr ? (**attributes).enterable : -1;
}

// Gives the availability that depends on the object's kind and value type. CanHandleProperty calls
// it after its own tests have raised no objection, so those tests need not be repeated here.
int EditableObject::CanHandleTypeProperty(ObjectProperty inID, uint8_t inType, bool& outDecided) const
{
    const int kind = GetObjectKind();
    // Fields 5 and 7 of the format are read once for several cases, but they mean different things
    // by kind: option bits and a mode for indicators, while for 3D buttons field 7 is the button
    // style.
    const int32_t field5 = GetFormatNthLong(5), field7 = GetFormatNthLong(7);
    const bool numberFormat = (field5 & 2) != 0;
    outDecided = true;
    switch (inID) {
        case 170:
            return inType == 0 ? 1 : -1;
        case 171:
            // These two tests must precede the general one for indicators, which both kinds also
            // satisfy; otherwise they would get 1 or -1 instead of 0.
            if (kind == 33 && (field5 & 0x80) != 0)
                return 0;
            if (kind == 34 && field7 != 0)
                return 0;
            if (ledp_IsIndicator(kind))
                return numberFormat ? 1 : -1;
            return std::find(std::begin(kLedp_NumberTypes), std::end(kLedp_NumberTypes), inType) !=
                           std::end(kLedp_NumberTypes)
                       ? 1
                       : 0;
        case 172:
            return inType == 4 ? 1 : -1;
        case 173:
            return inType == 11 ? 1 : -1;
        case 176:
            return inType == 3 ? 1 : -1;
        case 183:
            return inType == 4 || inType == 11 ? 1 : -1;
        case 227:
            return 1;
        case 230:
        case 231:
        case 232:
        case 233:
        case 234:
        case 235:
        case 236:
        case 237:
            // An indicator shows text only while its number is displayed, so bit value 2 of field
            // 5 decides its font rows in place of the value type.
            if (ledp_IsIndicator(kind))
                return numberFormat ? 1 : -1;
            if (inID == 236 && kind == 28)
                return fLook == 4 ? -1 : 1;
            return ledp_In(inType, {0, 1, 2, 4, 6, 8, 9, 11, 24, 25, 33, 35, 38}) ? 1 : 0;
        case 238:
        case 436:
            // Kind 26 is accepted whatever its type, and kinds 12 and 13 get 0 because their
            // scroll bars are offered through 537 and 538 below.
            if (kind == 26)
                return 1;
            if (kind == 12 || kind == 13)
                return 0;
            return inType == 2 ? 1 : -1;
        case 242:
            outDecided = false;
            return ledp_Is3D(kind) && field7 == 1 ? -1 : 1;
        case 260:
            if (inType == 2 || inType == 33)
                return 1;
            if (inType == 3)
                return ledp_In(GetPictureStdFormat(), {1, 3, 4}) ? 1 : -1;
            return 0;
        case 277: {
            // The choice list: the lists and tabs always; other objects
            // while the user enters their value (a field without entry
            // attributes does), except for value types 3, 5 and 6.
            if (ledp_In(kind, {25, 27, 28, 30, 31}))
                return 1;
            const int enterable = GetEnterableByte();
            const bool entered = enterable > 0 || (enterable < 0 && dynamic_cast<const FieldObject*>(this) != nullptr);
            if (!entered)
                return -1;
            return ledp_In(inType, {3, 5, 6}) ? 0 : 1;
        }
        case 272:
            if (!ledp_In(inType, {0, 2, 33}))
                return 0;
            return GetEnterableByte() > 0 ? 1 : -1;
        case 357:
            return ledp_IsPicture(inType) ? 1 : 0;
        case 393:
            if (!ledp_Is3D(kind)) {
                outDecided = false;
                return -1;
            }
            return GetFormatNthLong(11) != 0 ? 1 : -1;
        case 394:
            if (ledp_Is3D(kind))
                return 1;
            outDecided = false;
            return -1;
        case 414:
            return ledp_IsPicture(inType) && GetPictureStdFormat() == 4 ? 1 : 0;
        case 499:
        case 501:
        case 502:
        case 503:
        case 504:
        case 505:
        case 506:
        case 507:
        case 508:
        case 509:
        case 556:
            // The style in field 7 decides which button rows apply. Style 4 offers them all, style
            // 6 none, and a style such as 8 offers 499 with 1 but answers -1 for 503.
            if (!ledp_Is3D(kind) || field7 == 1)
                return -1;
            if (ledp_In(field7, {4, 1966, 1967}))
                return 1;
            if (ledp_In(field7, {6, 10, 11}))
                return 0;
            return ledp_In(inID, {503, 504, 507, 508, 509}) ? -1 : 1;
        case 500:
            outDecided = false;
            return ledp_Is3D(kind) ? 1 : -1;
        case 513: {
            if (!ledp_Is3D(kind))
                return -1;
            // Indexed by the style less one, for styles 1 to 11: style 2 gives -1 and style 3
            // gives 1. Styles outside the table, 0 and 12 among them, give 1.
            static const int kPlacement[] = {0, -1, 1, -1, -1, 0, 1, 1, 1, 0, 0};
            return field7 >= 1 && field7 <= 11 ? kPlacement[field7 - 1] : 1;
        }
        case 515:
        case 516:
        case 560:
        case 562:
            return 0;
        case 522:
            return ledp_IsText(inType) ? 1 : 0;
        case 523:
            return ledp_In(inType, {0, 2, 3, 10, 24, 33}) ? 1 : 0;
        case 527:
            outDecided = inType == 3;
            return 1;
        case 537:
        case 538:
            if (ledp_IsPicture(inType))
                return GetPictureStdFormat() == 4 ? 1 : 0;
            if (kind == 26)
                return 1;
            if (kind == 12 || kind == 13)
                return inType == 2 || inType == 38 ? 1 : -1;
            return 0;
        case 558:
            return ledp_IsPicture(inType) ? 0 : 1;
        case 559:
            if (!ledp_IsText(inType))
                return 0;
            return fStyledText != 0 ? 1 : -1;
        case 587:
        case 588:
            return kind == 27 ? 1 : 0;
        case 592:
            outDecided = false;
            // The value type is tested before the kind, so an object of kind 12 or 13 that holds
            // one of these types gets no text angle.
            if (ledp_In(inType, {3, 6, 10, 12}))
                return 0;
            return kind == 12 || kind == 13 ? 1 : 0;
        case 596:
            outDecided = false;
            return kind == 12 || kind == 13 || kind == 27 ? 1 : 0;
        default:
            outDecided = false;
            return 1;
    }
}

int16_t EditableObject::GetStyleSheetID() const
{
    return int16_t(ltxt_Long(fDescriptions.font.Get(), "font_stylesheet", -1));
}

int16_t EditableObject::GetAutomaticStyleSheet() const
{
    return int16_t(ltxt_Long(fDescriptions.font.Get(), "font_automatic", 0));
}

void EditableObject::SetStyleSheet(int16_t inID, const ovak::VString& inFont, int16_t inSize, int16_t inFace)
{
    ovak::VValueBag* font = ltxt_OwnFont(fDescriptions);
    (void)font->SetLong(Key("font_stylesheet"), inID);
    (void)font->SetLong(Key("font_automatic"), 0);
    // An empty name or a size of zero or less keeps what the font description already had. The
    // face has no such neutral value and is written even when it is 0.
    if (!inFont.IsEmpty())
        (void)font->SetString(Key("font_name"), inFont);
    if (inSize > 0)
        (void)font->SetLong(Key("font_size"), inSize);
    (void)font->SetLong(Key("font_face"), inFace);
}

void EditableObject::SetAutomaticStyleSheet(int16_t inKind)
{
    // Only the two style sheet keys change; the name, size and face in the description stay as
    // they are.
    ovak::VValueBag* font = ltxt_OwnFont(fDescriptions);
    (void)font->SetLong(Key("font_stylesheet"), -1);
    (void)font->SetLong(Key("font_automatic"), inKind);
}

void EditableObject::ClearStyleSheet()
{
    // After this neither kind of style sheet applies, and the font keeps its present look because
    // its other keys were copied with the bag.
    ovak::VValueBag* font = ltxt_OwnFont(fDescriptions);
    (void)font->SetLong(Key("font_stylesheet"), -1);
    (void)font->SetLong(Key("font_automatic"), 0);
}

int EditableObject::CanHandleProperty(ObjectProperty inID) const
{
    // The rows that open the formula editor on a formula of the object.
    if (inID >= kFirstFormulaRow && inID < kFirstFormulaRow + kFormulaKinds)
        return CanHandleFormulas() && CanHandleFormula(inID - kFirstFormulaRow) ? 1 : 0;
    int answer = 1;
    switch (inID) {
        case 221:
            return 0;
        case 280: {
            // Default values: only the variables whose run time reads them.
            const auto* var = dynamic_cast<const VarObject*>(this);
            // A final answer, given without asking CanHandleTypeProperty. Objects that are not
            // variables fail the cast and get 0.
            return var != nullptr && var->TakesDefaultValues() ? 1 : 0;
        }
        case 222:
            // A transparent object has no fill to colour, so it gives -1, which still differs from
            // the 0 of a property the object does not have.
            answer = fTransparent != 0 ? -1 : 1;
            break;
        case 255:
            answer = fFocusable ? 1 : -1;
            break;
        case 536:
            answer = ledp_IsPicture(GetDataType()) ? -1 : 1;
            break;
        case 248: {
            const int enterable = GetEnterableByte();
            answer = enterable > 0 ? 1 : -1;
            break;
        }
        default:
            break;
    }
    // Only 1 goes on to the type rules; another answer found by the switch is final. Thus 536 on a
    // picture stops at -1, and 255 on a focusable object goes on and gets 1.
    if (answer != 1)
        return answer;
    bool decided = false;
    return CanHandleTypeProperty(inID, GetDataType(), decided);
}

// The result tells whether the box was turned, not whether the angle changed: going from 0 to 180
// stores the new angle and still returns false.
bool EditableObject::SetTextAngle(int16_t inDegrees)
{
    if (inDegrees == fTextAngle)
        return false;
    const bool wasVertical = fTextAngle == 90 || fTextAngle == 270;
    const bool vertical = inDegrees == 90 || inDegrees == 270;
    // Other angles are stored as given, unlike in TextObject::TurnTo, but they must not exchange
    // the sides of the box.
    const bool known = inDegrees == 0 || inDegrees == 90 || inDegrees == 180 || inDegrees == 270;
    bool turned = false;
    const int16_t width = GetWidth(), height = GetHeight();
    // The same rule as for static texts: the sides are exchanged when the direction changes and
    // the box still has the old shape. The bottom-left corner is kept unless the new top would be
    // negative.
    if (known && wasVertical != vertical && ((vertical && width > height) || (!vertical && height > width))) {
        Rect r = GetBounds();
        r.right = int16_t(r.left + height);
        r.top = int16_t(r.bottom - width);
        if (r.top < 0) {
            r.top = 0;
            r.bottom = width;
        }
        SetBounds(r);
        turned = true;
    }
    fTextAngle = inDegrees;
    // Turned text and scroll bars exclude each other. SetProperty keeps the other half of the rule
    // by setting the angle to 0 when a bar is chosen.
    if (inDegrees != 0)
        fVerticalScrollBar = fHorizontalScrollBar = 0;
    return turned;
}

bool EditableObject::GetBooleanProperty(ObjectProperty inID) const
{
    const int kind = GetObjectKind();
    switch (inID) {
        case 227:
            // These two kinds keep transparency as bit 0x40 of a format field, not in
            // fTransparent. The default format "2;1;:806;66" of kind 18 has 66 in field 4, which
            // is 64 + 2, so it reads as transparent.
            if (kind == 18)
                return (GetFormatNthLong(4) & 0x40) != 0;
            if (kind == 29)
                return (GetFormatNthLong(6) & 0x40) != 0;
            return fTransparent != 0;
        case 238:
            // Compared with zero rather than one because the bar settings go up to 2, and both 1
            // and 2 count as on.
            return fVerticalScrollBar > 0;
        case 436:
            return fHorizontalScrollBar > 0;
        case 247:
            return fFocusable;
        case 248:
            return fFlag248;
        case 249:
            return fDraggable;
        case 250:
            return fDroppable;
        case 255:
            return fHideFocusRing;
        case 260:
            // Stored the other way round: the property is true while fPrintFrameFixed is 0, and
            // SetBooleanProperty inverts it again.
            return fPrintFrameFixed == 0;
        case 515:
            return fFlag515 != 0;
        case 516:
            return fFlag516 != 0;
        case 522:
            return fStyledText != 0;
        case 523:
            return fContextMenu != 0;
        case 534:
            return fAutoDrop != 0;
        case 536:
            return fAutoDrag != 0;
        case 542:
            return fWordWrap != 0;
        case 543:
            return fMultiline != 0;
        case 558:
            return fShowSelection != 0;
        case 559:
            return fStoreDefaultStyle != 0;
        case 560:
            return fFlag560 != 0;
        default:
            return false;
    }
}

// The counterpart of GetBooleanProperty: each value is written where that method reads it, so a
// property moved in one must be moved in the other. Ids without a case are ignored.
void EditableObject::SetBooleanProperty(ObjectProperty inID, bool inValue)
{
    const int kind = GetObjectKind();
    const uint8_t v = inValue ? 1 : 0;
    switch (inID) {
        case 227:
            if (kind == 18) {
                // The bits 0x0C are dropped whichever value is set. From 14, switching on gives 2
                // and then 66; switching 66 off gives 2. The remaining bits of the field survive.
                int32_t bits = GetFormatNthLong(4) & ~0x0C;
                bits = inValue ? (bits | 0x40) : (bits & ~0x40);
                SetFormatNthString(ovak::VString(std::to_string(bits).c_str()), 4, 5, ovak::VString("0"));
            } else if (kind == 29) {
                // For this kind the sixth field is replaced whole, by "64" or "0", and shorter
                // formats are padded with "0" up to it.
                SetFormatNthString(ovak::VString(inValue ? "64" : "0"), 6, 6, ovak::VString("0"));
            } else {
                fTransparent = v;
            }
            return;
        case 238:
            fVerticalScrollBar = v;
            return;
        case 436:
            fHorizontalScrollBar = v;
            return;
        case 247:
            fFocusable = inValue;
            return;
        case 248:
            fFlag248 = inValue;
            return;
        case 249:
            fDraggable = inValue;
            return;
        case 250:
            fDroppable = inValue;
            return;
        case 255:
            fHideFocusRing = inValue;
            return;
        case 260:
            fPrintFrameFixed = inValue ? 0 : 1;
            return;
        case 515:
            fFlag515 = v;
            return;
        case 516:
            fFlag516 = v;
            return;
        case 522:
            fStyledText = v;
            return;
        case 523:
            fContextMenu = v;
            return;
        case 534:
            fAutoDrop = v;
            return;
        case 536:
            fAutoDrag = v;
            return;
        case 542:
            fWordWrap = v;
            return;
        case 543:
            fMultiline = v;
            return;
        case 558:
            fShowSelection = v;
            return;
        case 559:
            fStoreDefaultStyle = v;
            return;
        case 560:
            fFlag560 = v;
            return;
        default:
            return;
    }
}

bool EditableObject::GetProperty(ObjectProperty inID, ovak::VJSONLayoutCommand* ioCommand) const
{
    if (ioCommand == nullptr)
        return false;
    // The formula editor edits the formula: the row has no value.
    if (inID >= kFirstFormulaRow && inID < kFirstFormulaRow + kFormulaKinds)
        return CanHandleFormulas() && CanHandleFormula(inID - kFirstFormulaRow);
    // May be null for an object without a font description. ltxt_Long accepts that and supplies
    // the defaults, and the font name tests for it itself.
    const ovak::VValueBag* font = fDescriptions.font.Get();
    switch (inID) {
        case 170:
        case 171:
        case 202:
        case 242: {
            // The display format as the list shows it (a standard format
            // by its name); an indicator's number format is the sixth field
            // of its settings.
            ovak::VString text;
            if (inID == 171 && ledp_IsIndicator(GetObjectKind()))
                text = GetFormatNthString(6);
            else if (inID == 242 && ledp_Is3D(GetObjectKind()))
                text = GetFormatNthString(1);   // the title of a 3D button
            else
                (void)GetDisplayFormat(text);
            ioCommand->SetString(text, false);
            return true;
        }
        case 174:
        case 175:
            ioCommand->SetString(GetFormatNthString(inID == 174 ? 1 : 2), false);
            return true;
        case 273:
            ioCommand->SetString(fEntryFilter, false);
            return true;
        case 227:
        case 238:
        case 436:
        case 247:
        case 248:
        case 249:
        case 250:
        case 255:
        case 260:
        case 515:
        case 516:
        case 522:
        case 523:
        case 534:
        case 536:
        case 558:
        case 559:
        case 560:
            // One path for the on and off properties, so that special cases such as transparency
            // kept in the format are decided in GetBooleanProperty alone.
            ioCommand->SetLong(GetBooleanProperty(inID) ? 1 : 0, false);
            return true;
        case 231: {
            ovak::VString name;
            if (font != nullptr)
                (void)font->GetString(Key("font_name"), name);
            ioCommand->SetString(name, false);
            return true;
        }
        case 232:
            ioCommand->SetLong(ltxt_Long(font, "font_size", 12), false);
            return true;
        case 233:
        case 234:
        case 235: {
            const int32_t bit = inID == 233 ? 1 : inID == 234 ? 2 : 4;
            ioCommand->SetLong((ltxt_Long(font, "font_face", 0) & bit) != 0 ? 1 : 0, false);
            return true;
        }
        case 237: {
            const int32_t just = ltxt_Long(font, "font_just", 0);
            ioCommand->SetLong(just == 8 ? 2 : just == 9 ? 4 : just == 11 ? 3 : 1, false);
            return true;
        }
        case 537:
            // The list offers the bar settings in reverse: 0, 1 and 2 show as 3, 2 and 1.
            // SetProperty subtracts from 3 again.
            ioCommand->SetLong(3 - fHorizontalScrollBar, false);
            return true;
        case 538:
            ioCommand->SetLong(3 - fVerticalScrollBar, false);
            return true;
        case 542:
            // The stored settings count from 0 and the list's choices from 1. These are read
            // directly because as plain booleans their higher values would be lost.
            ioCommand->SetLong(fWordWrap + 1, false);
            return true;
        case 543:
            ioCommand->SetLong(fMultiline + 1, false);
            return true;
        case 589:
            ioCommand->SetString(fPlaceHolder, false);
            return true;
        case 592:
            ioCommand->SetLong(fTextAngle == 90 ? 2 : fTextAngle == 180 ? 3 : fTextAngle == 270 ? 4 : 1, false);
            return true;
        default:
            return false;
    }
}

bool EditableObject::SetProperty(ObjectProperty inID, ovak::VJSONLayoutCommand* ioCommand, bool& outRefreshList,
                                 bool& outRelayout)
{
    if (ioCommand == nullptr)
        return LayoutObject::SetProperty(inID, ioCommand, outRefreshList, outRelayout);
    // The six geometry properties are handled together before the switch. A refused value returns
    // false without asking for a refresh or a layout.
    if (inID >= 210 && inID <= 215) {
        if (!VIFFSetGeometry(*this, inID, ioCommand->GetLong()))
            return false;
        return ltxt_Done(outRefreshList, outRelayout, true);
    }
    // Read before the font is changed, since choosing a name or size resets both keys. It tells
    // whether the list has to show that a style sheet was dropped.
    const bool automatic = ltxt_Long(fDescriptions.font.Get(), "font_stylesheet", -1) != -1 ||
                           ltxt_Long(fDescriptions.font.Get(), "font_automatic", 0) != 0;
    const int32_t value = ioCommand->GetLong();
    switch (inID) {
        case 170:
        case 171:
        case 202:
        case 242: {
            const ovak::VString text = ioCommand->GetString();
            const int kind = GetObjectKind();
            if (inID == 171 && ledp_IsIndicator(kind)) {
                SetFormatNthString(text, 6, 6, ovak::VString("0"));
                // The field is read again after storing, so the list shows what the format now
                // holds.
                ioCommand->SetString(GetFormatNthString(6), false);
                return ltxt_Done(outRefreshList, outRelayout, true);
            }
            // A 3D button keeps its other settings in the fields after
            // the first.
            if (ledp_Is3D(kind)) {
                SetFormatNthString(text, 1, 13, ovak::VString());
            } else {
                VStringToDisplayFormat(text, fFormat);
                if (inID == 202)
                    outRefreshList = true;
            }
            outRelayout = true;
            return true;
        }
        case 174:
        case 175:
            // Two fields at least are kept, the missing one being "0": setting the second field to
            // "5" in an empty format gives "0;5".
            SetFormatNthString(ioCommand->GetString(), inID == 174 ? 1 : 2, 2, ovak::VString("0"));
            outRelayout = true;
            return true;
        case 273:
            fEntryFilter = ioCommand->GetString();
            return true;
        case 227:
            SetBooleanProperty(227, value == 1);
            return ltxt_Done(outRefreshList, outRelayout, true);
        case 231: {
            ovak::VValueBag* font = ltxt_OwnFont(fDescriptions);
            (void)font->SetString(Key("font_name"), ioCommand->GetString());
            (void)font->SetLong(Key("font_stylesheet"), -1);
            (void)font->SetLong(Key("font_automatic"), 0);
            return ltxt_Done(outRefreshList, outRelayout, automatic);
        }
        case 232: {
            const int32_t size = ltxt_Long(fDescriptions.font.Get(), "font_size", 12);
            // Unlike a static text, a data-entry object reports a refused size as handled, so the
            // list is refreshed with the value put back in the command.
            if (value < 1 || value > 32767) {
                // Refused: the list gets the current size back.
                ioCommand->SetLong(size, false);
                outRefreshList = true;
                return true;
            }
            ovak::VValueBag* font = ltxt_OwnFont(fDescriptions);
            (void)font->SetLong(Key("font_size"), value);
            (void)font->SetLong(Key("font_stylesheet"), -1);
            (void)font->SetLong(Key("font_automatic"), 0);
            return ltxt_Done(outRefreshList, outRelayout, automatic);
        }
        case 233:
        case 234:
        case 235: {
            const int32_t bit = inID == 233 ? 1 : inID == 234 ? 2 : 4;
            // Taken from the current description, so the two other style bits are carried over.
            // The style sheet keys stay, which is why no refresh of the list is requested.
            const int32_t face = ltxt_Long(fDescriptions.font.Get(), "font_face", 0);
            (void)ltxt_OwnFont(fDescriptions)->SetLong(Key("font_face"), value == 1 ? (face | bit) : (face & ~bit));
            outRelayout = true;
            return true;
        }
        case 237:
            (void)ltxt_OwnFont(fDescriptions)
                ->SetLong(Key("font_just"), value == 2   ? 8
                                            : value == 3 ? 11
                                            : value == 4 ? 9
                                                         : 0);
            outRelayout = true;
            return true;
        case 238:
        case 436:
            (inID == 238 ? fVerticalScrollBar : fHorizontalScrollBar) = value > 0 ? 1 : 0;
            // For kinds 12 and 13, switching a bar on also makes the object opaque. Switching it
            // off does not bring the transparency back.
            if (value > 0 && (GetObjectKind() == 12 || GetObjectKind() == 13))
                fTransparent = 0;
            return ltxt_Done(outRefreshList, outRelayout, true);
        case 247:
            fFocusable = value == 1;
            // An object that takes no focus cannot keep this flag, so it is cleared along with the
            // focus. The list is refreshed because both rows may have changed.
            if (value != 1)
                fFlag248 = false;
            outRefreshList = true;
            return true;
        case 248:
        case 255:
        case 260:
        case 515:
        case 516:
        case 523:
        case 534:
        case 536:
        case 558:
        case 559:
        case 560:
            // These are stored without a request for a refresh or layout. The two properties in
            // the next case do need the list refreshed.
            SetBooleanProperty(inID, value == 1);
            return true;
        case 249:
        case 250:
            SetBooleanProperty(inID, value == 1);
            outRefreshList = true;
            return true;
        case 522:
            fStyledText = value == 1 ? 1 : 0;
            return ltxt_Done(outRefreshList, outRelayout, true);
        case 537:
        case 538: {
            // Choice 1 gives 2, choice 2 gives 1 and choice 3 gives 0; the clamp keeps values
            // outside the list within 0 to 2 before they go into a byte.
            const int32_t mode = 3 - value;
            (inID == 537 ? fHorizontalScrollBar : fVerticalScrollBar) = uint8_t(std::clamp(mode, 0, 2));
            // Choice 3 means no bar and may stay with a turned text. For the others the angle goes
            // back to 0, and since SetTextAngle clears the bars only for other angles, the bar
            // just stored remains.
            if (value != 3)
                (void)SetTextAngle(0);
            return ltxt_Done(outRefreshList, outRelayout, true);
        }
        case 542:
            // The choice less one, where zero and negative choices count as the first. The setting
            // is stored as a number, because the list may offer more than two.
            fWordWrap = uint8_t(std::max(value - 1, 0));
            return true;
        case 543:
            fMultiline = uint8_t(std::max(value - 1, 0));
            return ltxt_Done(outRefreshList, outRelayout, true);
        case 589:
            fPlaceHolder = ioCommand->GetString();
            return true;
        case 592: {
            const int16_t angle = value == 2 ? 90 : value == 3 ? 180 : value == 4 ? 270 : 0;
            (void)SetTextAngle(angle);
            if (angle != 0) {
                // A turned text is not entered and takes no focus.
                if (saisieatt** attributes = fDescriptions.GetAttributes();
                    attributes != nullptr && *attributes != nullptr)
                    (**attributes).enterable = 0;
                fFocusable = false;
            }
            return ltxt_Done(outRefreshList, outRelayout, true);
        }
        default:
            return LayoutObject::SetProperty(inID, ioCommand, outRefreshList, outRelayout);
    }
}

// ---- Subforms

void SubformObject::BestSize(int16_t& outWidth, int16_t& outHeight, const VIFFFormProperties* inListForm,
                             int16_t inInnerPreviewRight) const
{
    outWidth = GetWidth();
    int32_t height = GetHeight();
    if (inListForm != nullptr) {
        // Both positions come from the list form, and their difference is the height of one row.
        const int32_t header = inListForm->lineArray[1], body = inListForm->lineArray[2];
        const int32_t row = body - header;
        // The height covers at least one row plus 59 and reaches the end of the body. It is then
        // cut so that whole rows follow the header: with header 20, body 40 and height 110, the
        // surplus is 90 % 20 = 10 and the result is 100.
        height = std::max({height, row + 59, body});
        // The test on row also guards the remainder against a division by zero when the two
        // positions are equal.
        if (row > 0 && height > header)
            height -= (height - header) % row;
    }
    // A positive right edge of the inner preview replaces the width, even a larger one; zero or
    // less keeps the current width.
    if (inInnerPreviewRight > 0)
        outWidth = inInnerPreviewRight;
    outHeight = int16_t(std::clamp<int32_t>(height, 0, 32767));
}

namespace {

// The flag a property of a subform stands for, and whether the property
// is its inverse; 0 for the others.
uint16_t SubformFlagOfProperty(LayoutObject::ObjectProperty inID, bool& outInverse)
{
    // For these two ids the row is on while the flag is off. The value is set before the switch,
    // so it is defined even when the result is 0.
    outInverse = inID == 255 || inID == 349;
    switch (inID) {
        case 238:
            return SubformObject::kFlag_VerticalBar;
        case 436:
            return SubformObject::kFlag_HorizontalBar;
        case 247:
            return SubformObject::kFlag_Focusable;
        case 255:
            return SubformObject::kFlag_FocusRing;
        case 345:
            return SubformObject::kFlag_Enterable;
        case 348:
            return SubformObject::kFlag_Deletable;
        case 349:
            return SubformObject::kFlag_DetailOnly;
        default:
            return 0;
    }
}

}   // namespace

// Flags are added to those already present and none is removed, so this is meant for an object
// whose flags are still clear. The focus ring flag is not among them, so property 255 reads as 1
// afterwards.
void SubformObject::DefaultObject()
{
    // Records deletable and enterable in the list, both scroll bars,
    // focusable, printed at a variable size; a double click in a row edits
    // the record, one in the empty area does nothing; several rows can be
    // selected; the object takes event 20; its variable is named after it.
    fSubformFlags |= uint16_t(kFlag_Deletable | kFlag_VerticalBar | kFlag_HorizontalBar | kFlag_Focusable |
                              kFlag_Enterable | kFlag_PrintVariable);
    fRowAction = kCommand_EditSubrecord;
    fEmptyAreaAction = 0;
    fSelectionMode = 2;
    fScriptFlags |= uint64_t(1) << 20;
    fVariable = GetName();
}

ovak::VString SubformObject::GetRowAction() const
{
    // Commands other than the two known ones are reported as "none", which includes 0, the value
    // SetProperty stores for no action.
    return ovak::VString(fRowAction == kCommand_EditSubrecord      ? "editSubrecord"
                         : fRowAction == kCommand_DisplaySubrecord ? "displaySubrecord"
                                                                   : "none");
}

ovak::VString SubformObject::GetEmptyAreaAction() const
{
    return ovak::VString(fEmptyAreaAction == kCommand_AddSubrecord ? "addSubrecord" : "none");
}

namespace {

// The variable kinds the property list offers, by position from 1: the
// data type of each.
constexpr uint8_t kLsub_VarKinds[] = {12, 0, 2, 1, 4, 11, 3, 38, 42};

}   // namespace

uint8_t VarKindValueFromVarKindIndex(int32_t inIndex)
{
    // Positions count from 1: position 1 gives 12 and position 9 gives 42. A position outside the
    // table gives 0, which is also the type at position 2, so the result alone does not show an
    // invalid choice.
    return inIndex >= 1 && size_t(inIndex) <= std::size(kLsub_VarKinds) ? kLsub_VarKinds[inIndex - 1] : uint8_t(0);
}

int32_t VarKindIndexFromVarKindValue(uint8_t inType)
{
    // Integers and long integers show as numbers.
    if (inType == 8 || inType == 9)
        inType = 1;
    for (size_t i = 0; i < std::size(kLsub_VarKinds); ++i)
        if (kLsub_VarKinds[i] == inType)
            return int32_t(i + 1);
    // Zero is not a position and marks a type that the list does not offer.
    return 0;
}

// Reads a reference of the form ":list,item", so ":15,3" gives 15 and 3. Without the leading colon
// or a comma the answer is false and both outputs keep their values, so a plain title can be
// passed in to be tested.
bool GetStrIndex(const VString& inText, int16_t& outFirst, int16_t& outSecond)
{
    if (inText.IsEmpty() || inText[0] != ':')
        return false;
    ovak::VIndex comma = -1;
    for (ovak::VIndex i = 1; i < inText.GetLength(); ++i)
        if (inText[i] == ',') {
            comma = i;
            break;
        }
    if (comma < 0)
        return false;
    // The first number lies between the colon and the comma, the second runs to the end. In
    // ":15,3" the comma is at index 3, which gives 2 characters from index 1 and 5 - 3 - 1 = 1
    // character from index 4.
    VString first(inText.GetCPointer() + 1, comma - 1);
    VString second(inText.GetCPointer() + comma + 1, inText.GetLength() - comma - 1);
    first.TrimeSpaces();
    second.TrimeSpaces();
    outFirst = int16_t(first.GetLong());
    outSecond = int16_t(second.GetLong());
    return true;
}

int SubformObject::CanHandleProperty(ObjectProperty inID) const
{
    const bool detailOnly = (fSubformFlags & kFlag_DetailOnly) != 0;
    switch (inID) {
        case 204:
        case 241:
        case 261:
        case 238:
        case 247:
        case 340:
        case 342:
        case 343:
        case 349:
        case 436:
            return 1;
        case 255:
            return (fSubformFlags & kFlag_Focusable) != 0 ? 1 : -1;
        case 341:
        case 344:
        case 345:
        case 346:
        case 347:
        case 348:
            // These rows concern the list, so a subform that shows only the detail form answers -1
            // for them. Their values are kept and can still be read, as GetProperty turns down
            // only 0.
            return detailOnly ? -1 : 1;
        default:
            return 0;
    }
}

bool SubformObject::GetProperty(ObjectProperty inID, ovak::VJSONLayoutCommand* ioCommand) const
{
    if (ioCommand == nullptr || CanHandleProperty(inID) == 0)
        return false;
    bool inverse = false;
    if (const uint16_t flag = SubformFlagOfProperty(inID, inverse)) {
        // Comparing with inverse flips the value for the inverted properties only. With the
        // detail-only flag set, property 349 computes true != true and shows 0.
        ioCommand->SetLong(((fSubformFlags & flag) != 0) != inverse ? 1 : 0, false);
        return true;
    }
    switch (inID) {
        case 204:
            ioCommand->SetLong(VarKindIndexFromVarKindValue(fValueKind), false);
            return true;
        case 241:
            ioCommand->SetString(fVariable, false);
            return true;
        case 261:
            // The variable flag is tested first and wins if several print flags are set; choice 3
            // also covers the case where none is.
            ioCommand->SetLong((fSubformFlags & kFlag_PrintVariable) != 0 ? 1
                               : (fSubformFlags & kFlag_PrintFixed) != 0  ? 2
                                                                          : 3,
                               false);
            return true;
        case 341:
            ioCommand->SetString(fListForm, false);
            return true;
        case 342:
            ioCommand->SetString(fDetailForm, false);
            return true;
        case 343:
            ioCommand->SetLong(fAutoSize != 0 ? 1 : 0, false);
            return true;
        case 344:
            ioCommand->SetLong(int32_t(fSelectionMode) + 1, false);
            return true;
        case 346:
            ioCommand->SetLong(fRowAction == kCommand_EditSubrecord      ? 2
                               : fRowAction == kCommand_DisplaySubrecord ? 3
                                                                         : 1,
                               false);
            return true;
        case 347:
            ioCommand->SetLong(fEmptyAreaAction == kCommand_AddSubrecord ? 2 : 1, false);
            return true;
        default:
            return false;   // the table is named through the host's database
    }
}

bool SubformObject::SetProperty(ObjectProperty inID, ovak::VJSONLayoutCommand* ioCommand, bool& outRefreshList,
                                bool& outRelayout)
{
    // Ids that the subform does not offer go to the base class, which also deals with a null
    // command. From here on the command can be read.
    if (ioCommand == nullptr || CanHandleProperty(inID) == 0)
        return LayoutObject::SetProperty(inID, ioCommand, outRefreshList, outRelayout);
    const int32_t value = ioCommand->GetLong();
    bool inverse = false;
    if (const uint16_t flag = SubformFlagOfProperty(inID, inverse)) {
        // Properties 345, 348 and 349 are on for the value 1 only, the others for a value other
        // than 0. The comparison then inverts where needed: 255 set to 1 clears the focus ring
        // flag.
        const bool on = (inID == 345 || inID == 348 || inID == 349 ? value == 1 : value != 0) != inverse;
        fSubformFlags = uint16_t(on ? fSubformFlags | flag : fSubformFlags & ~flag);
        // Focus and the list form change which rows are offered; the scroll
        // bars and a detail form alone change the drawing.
        if (inID == 247 || inID == 349)
            return ltxt_Done(outRefreshList, outRelayout, true);
        if (inID == 238 || inID == 436)
            outRelayout = true;
        return true;
    }
    switch (inID) {
        case 204:
            fValueKind = VarKindValueFromVarKindIndex(value);
            return true;
        case 241:
            // Stored as the form reads it back, and shown so.
            fVariable = VIFFStoredVariableText(ioCommand->GetString());
            ioCommand->SetString(fVariable, false);
            // The compiler's knowledge of the form depends on the variable's name, so it must be
            // told after the name is replaced.
            SetDirtyForCompiler();
            outRelayout = true;
            return true;
        case 261: {
            // The three print flags exclude one another. They are removed together before one is
            // set, otherwise GetProperty would go on reporting the first it finds. Choices other
            // than 1 and 2 select the multiple-page flag.
            const uint16_t frame = value == 1   ? kFlag_PrintVariable
                                   : value == 2 ? kFlag_PrintFixed
                                                : kFlag_PrintFixedMultiple;
            fSubformFlags = uint16_t(
                (fSubformFlags & ~(kFlag_PrintVariable | kFlag_PrintFixed | kFlag_PrintFixedMultiple)) | frame);
            return true;
        }
        case 344:
            // Choice 1 none, 2 single, 3 multiple; anything else is refused.
            if (value < 1 || value > 3) {
                // The refused choice is replaced in the command by the current one, so the list
                // can show it again.
                ioCommand->SetLong(int32_t(fSelectionMode) + 1, false);
                return false;
            }
            fSelectionMode = uint8_t(value - 1);
            return true;
        case 346:
            // An unknown choice stores 0, which GetRowAction and GetProperty report as no action.
            fRowAction = value == 2 ? kCommand_EditSubrecord : value == 3 ? kCommand_DisplaySubrecord : 0;
            return true;
        case 347:
            fEmptyAreaAction = value == 2 ? kCommand_AddSubrecord : 0;
            return true;
        default:
            // The automatic size and the table and form names need the host.
            return false;
    }
}

// ---- Variable objects: defaults of a new object

void VarObject::GetFormula(int32_t inKind, ovak::VString& outText) const
{
    // The formula of a variable object is its variable's text, whichever handled kind is asked
    // for. Other kinds clear the output so that no earlier text is mistaken for a formula.
    if (CanHandleFormula(inKind))
        outText = fVariable;
    else
        outText.Clear();
}

void VarObject::SetFormula(int32_t inKind, const ovak::VString& inText)
{
    if (!CanHandleFormula(inKind))
        return;
    // The text is normalized as in the subform's property 241, so what is kept matches what the
    // form gives back when read.
    fVariable = VIFFStoredVariableText(inText);
    // The compiler declares the variable the object shows.
    SetDirtyForCompiler();
}

// Sets what a new variable object starts with, by kind. The name must already be given, since the
// variable takes it, and the kind must be final, because the format's field layout depends on it.
// Kinds without a case get the variable name and angle only.
void VarObject::DefaultObject()
{
    fVariable = GetName();
    (void)SetTextAngle(0);
    auto format = [this](const ovak::VString& inText) { VStringToDisplayFormat(inText, fFormat); };
    auto title = [](int inItem, bool in3D) {
        ovak::VString text;
        gs(text, 130, inItem);
        // The suffix turns a title into a format of 12 fields: the title, three empty ones, 1, 1,
        // 8 and five empty ones. Field 7 is the style, so property 500 shows choice 9 for a new 3D
        // button.
        if (in3D)
            text.AppendCString(";;;;1;1;8;;;;;");
        return text;
    };
    auto enterable = [this] {
        // Objects without entry attributes are skipped: none are created here, so such an object
        // stays without the setting.
        if (saisieatt** attributes = fDescriptions.GetAttributes(); attributes != nullptr && *attributes != nullptr)
            (**attributes).enterable = 1;
    };
    switch (const int kind = GetObjectKind()) {
        case 13:
        case 42:
            SetAppearance(6);
            enterable();
            break;
        case 14:
        case 15:
            format(title(3, kind == 15));
            break;
        case 18:
            format(ovak::VString("2;1;:806;66"));
            break;
        case 19:
            format(ovak::VString("2;2"));
            break;
        case 20:
        case 21:
            format(title(5, kind == 21));
            break;
        case 22:
        case 23:
            format(title(4, kind == 23));
            break;
        case 25:
            SetAppearance(6);
            fTransparent = 0;
            break;
        case 26:
            SetAppearance(6);
            fTransparent = 0;
            fVerticalScrollBar = 1;
            fHorizontalScrollBar = 0;
            break;
        case 29:
            format(ovak::VString("1;4;:899;4;4;64"));
            break;
        case 31:
            fTransparent = 1;
            fAction = ovak::VString("gotoPage");
            // The action name and the command number must agree; SetProperty writes the same pair
            // for choice 2 of property 615.
            fCommand = 15;
            break;
        case 32:
        case 33:
        case 34:
            // Field 5 is 18, which is 16 + 2, so options 297 and 296 start on and 298 off. The 2
            // also opens the number format and font rows in CanHandleTypeProperty, and field 6 is
            // the number format itself.
            format(ovak::VString("0;100;10;10;18;### ##0"));
            enterable();
            break;
        case 35:
        case 100:
            SetAppearance(4);
            break;
        case 36:
            SetAppearance(5);
            break;
        case 40:
            // Here field 5 is 0, so the options kept as bits in that field start off.
            format(ovak::VString("0;100;1;10;0;0"));
            enterable();
            break;
        default:
            break;
    }
}

// ---- Variable objects: the settings kept in format fields

namespace {

// A property kept whole in one field of the format.
struct LvarField {
    int32_t id;
    // The field counts from 1. The count is the least number of fields the format has after a
    // write, the missing ones being filled with "0".
    int field, count;
    // Whether setting the property requests a new layout; it has no effect on reading.
    bool redraw;
};

// The field of an id for a subtype, null when the id is not one of them.
const LvarField* lvar_FieldOf(int32_t inID, int32_t inSubtype)
{
    // The same id can live in different fields by subtype, so one table for all would not do: 293
    // is field 4 here and field 3 for a scroll bar.
    static const LvarField kIndicator[] = {{290, 1, 7, true}, {291, 2, 7, true},  {292, 3, 7, true},
                                           {293, 4, 7, true}, {524, 4, 7, false}, {525, 5, 7, true}};
    // Property 298 is a whole field here, while for other subtypes it is one bit of field 5.
    // Callers must therefore ask lvar_FieldOf before lvar_OptionBit.
    static const LvarField kScrollBar[] = {
        {290, 1, 7, true}, {291, 2, 7, true}, {292, 3, 7, true}, {293, 3, 7, true}, {298, 6, 7, true}};
    static const LvarField kOthers[] = {
        {300, 2, 5, true},    {301, 1, 5, true},  {307, 5, 5, false}, {310, 2, 2, true},
        {311, 1, 2, true},    {320, 2, 6, false}, {321, 1, 6, false}, {322, 4, 6, false},
        {323, 5, 6, false},   {499, 4, 13, true}, {505, 5, 13, true}, {506, 6, 13, true},
        {507, 10, 13, false}, {508, 8, 13, true}, {509, 9, 13, true}, {556, 13, 13, true}};
    // The result points into a static table and stays valid after the call.
    auto find = [inID](const auto& inTable) -> const LvarField* {
        for (const LvarField& f : inTable)
            if (f.id == inID)
                return &f;
        return nullptr;
    };
    if (inSubtype == 32)
        return find(kScrollBar);
    // The indicators look in their own table first and then in the common one, whereas a scroll
    // bar stops at its own. Other subtypes get null for ids such as 290.
    if (inSubtype == 12 || inSubtype == 13 || inSubtype == 14)
        if (const LvarField* f = find(kIndicator))
            return f;
    return find(kOthers);
}

// The bit of an option property in field 5 of indicators (294 to 298) or
// field 4 of picture buttons (302 to 306); -1 for other ids.
int lvar_OptionBit(int32_t inID, int& outField, int& outCount)
{
    // Both outputs are written even when the result is -1, so the bit must be tested before they
    // are used. Bit 0 of field 5 is not served here: properties 294 and 295 handle it themselves.
    outField = 5;
    outCount = 7;
    switch (inID) {
        case 296:
            return 1;
        case 297:
            return 4;
        case 298:
            return 5;
        default:
            break;
    }
    outField = 4;
    outCount = 5;
    switch (inID) {
        case 302:
            return 0;
        case 303:
            return 1;
        case 304:
            return 4;
        case 305:
            return 5;
        case 306:
            return 7;
        default:
            return -1;
    }
}

}   // namespace

int16_t VarObject::GetFontHeight() const
{
    const ovak::VValueBag* font = fDescriptions.font.Get();
    ovak::VString name;
    if (font != nullptr)
        (void)font->GetString(Key("font_name"), name);
    // Missing entries fall back to the standard family at size 12 with no style, so an object
    // without a font description still has a line height.
    return ltxt_LineHeight(name, int16_t(ltxt_Long(font, "font_size", 12)), int16_t(ltxt_Long(font, "font_face", 0)));
}

void VarObject::DoAcceptSize(ovak::VGraphicContext*, short* ioWidth, short* ioHeight, bool inAdjust)
{
    if (ioWidth == nullptr || ioHeight == nullptr)
        return;
    *ioWidth = std::max<short>(*ioWidth, 1);
    *ioHeight = std::max<short>(*ioHeight, 1);
    // Up to here the size is only kept at 1 by 1 or more. Without adjustment the height may end in
    // the middle of a line.
    if (!inAdjust)
        return;
    if (fSubType == 6 || fSubType == 23) {
        // The height is cut down to whole lines but never below one. With lines of 15, a height of
        // 50 becomes 45, and one of 10 would become 0 and is raised to 15.
        const short line = GetFontHeight();
        *ioHeight = short(std::max<int>(line, *ioHeight - *ioHeight % line));
    } else if (fSubType == 0 || fSubType == 1) {
        *ioHeight = RoundToTextLines(*ioHeight);
    }
}

int16_t VarObject::RoundToTextLines(int16_t inHeight) const
{
    // Whole lines of the font, at least one.
    const int line = GetFontHeight();
    // Heights round down: with lines of 15, 50 gives 3 lines and 45. The product is computed as
    // int and capped, so a large font height cannot overflow the 16-bit result.
    return int16_t(std::min<int>(std::max<int>(inHeight / line, 1) * line, std::numeric_limits<int16_t>::max()));
}

void VarObject::SetFormatNthLong(int32_t inValue, int inField, int inCount)
{
    // Padding with "0" keeps the skipped fields readable as numbers.
    SetFormatNthString(ovak::VString(std::to_string(inValue).c_str()), inField, inCount, ovak::VString("0"));
}

bool VarObject::GetProperty(ObjectProperty inID, ovak::VJSONLayoutCommand* ioCommand) const
{
    if (ioCommand == nullptr)
        return false;
    // The order of lookups matters: whole fields first, then single option bits, then the special
    // cases, and last the properties shared with other data-entry objects.
    if (const LvarField* f = lvar_FieldOf(inID, fSubType)) {
        // A zero in field 5 is shown as words, item 3 of string list 679, instead of the number.
        if (inID == 307 && GetFormatNthLong(5) == 0) {
            ovak::VString none;
            gs(none, 679, 3);
            ioCommand->SetString(none, false);
        } else {
            ioCommand->SetLong(GetFormatNthLong(f->field), false);
        }
        return true;
    }
    int field = 0, count = 0;
    if (const int bit = lvar_OptionBit(inID, field, count); bit >= 0 && !(inID == 298 && fSubType == 32)) {
        // Shifts the option's bit down to 0 or 1. With 18 in the field, bit 4 gives 1 for property
        // 297 and bit 5 gives 0 for 298.
        ioCommand->SetLong((GetFormatNthLong(field) >> bit) & 1, false);
        return true;
    }
    switch (inID) {
        case 177:
            // A format consisting of "!" alone stands for this property; no separate member
            // records it.
            ioCommand->SetLong(GetVarTexte() == ovak::VString("!") ? 1 : 0, false);
            return true;
        case 202:
            if (fSubType != 11)
                return EditableObject::GetProperty(inID, ioCommand);
            ioCommand->SetString(GetVarTexte(), false);
            return true;
        case 203:
            // The plug-in shows its own editor: the row has no value.
            return fSubType == 11;
        case 253: {
            ovak::VString text;
            ovak::GetDisplayStringFromShortcut(fShortcutText, uint32_t(fShortcutKey), uint16_t(fShortcutModifiers),
                                               text);
            ioCommand->SetString(text, false);
            return true;
        }
        case 254:
            // The key capture dialog edits the shortcut: the row has no value.
            return true;
        case 205:
            ioCommand->SetLong(fSubType == 28 ? 1 : 0, false);
            return true;
        case 294:
        case 295:
            // Both ids read the same bit 0 of field 5: set shows as choice 1 and clear as choice
            // 2.
            ioCommand->SetLong(2 - (GetFormatNthLong(5) & 1), false);
            return true;
        case 299:
            if (fSubType != 12)
                return false;
            // Two fields hold one choice: bit 0x80 of field 5 separates choice 1 from the others,
            // and field 7 then tells 3 from 2.
            ioCommand->SetLong((GetFormatNthLong(5) & 0x80) == 0 ? 1 : GetFormatNthLong(7) == 1 ? 3 : 2, false);
            return true;
        case 500: {
            const int32_t style = GetFormatNthLong(7);
            // Styles 0 to 13 show as choices 1 to 14. A style outside that range shows as 2, the
            // choice for style 1, which is also what SetProperty stores for an unknown choice.
            ioCommand->SetLong(style >= 0 && style <= 13 ? style + 1 : 2, false);
            return true;
        }
        case 510:
            ioCommand->SetLong(fThreeStates != 0 ? 1 : 0, false);
            return true;
        case 511:
            ioCommand->SetLong(fSplitterMode != 0 ? 1 : 0, false);
            return true;
        case 513:
            ioCommand->SetLong(GetFormatNthLong(11) + 1, false);
            return true;
        case 527:
            ioCommand->SetLong(fMirrorPicture, false);
            return true;
        case 557:
            if (fSubType != 13)
                return false;
            ioCommand->SetLong(GetFormatNthLong(7) <= 0 ? 1 : 2, false);
            return true;
        case 615:
            ioCommand->SetLong(fAction == ovak::VString("gotoPage") ? 2 : 1, false);
            return true;
        default:
            return EditableObject::GetProperty(inID, ioCommand);
    }
}

bool VarObject::SetProperty(ObjectProperty inID, ovak::VJSONLayoutCommand* ioCommand, bool& outRefreshList,
                            bool& outRelayout)
{
    if (ioCommand == nullptr)
        return EditableObject::SetProperty(inID, ioCommand, outRefreshList, outRelayout);
    const int32_t value = ioCommand->GetLong();
    if (const LvarField* f = lvar_FieldOf(inID, fSubType)) {
        SetFormatNthLong(value, f->field, f->count);
        // The flag is only raised, never lowered, so an earlier request in the same call is kept.
        outRelayout = outRelayout || f->redraw;
        return true;
    }
    int field = 0, count = 0;
    if (const int bit = lvar_OptionBit(inID, field, count); bit >= 0) {
        int32_t bits = GetFormatNthLong(field);
        bits = value == 1 ? (bits | (1 << bit)) : (bits & ~(1 << bit));
        SetFormatNthLong(bits, field, count);
        // Option 296 is the bit value 2 on which an indicator's number format and font rows
        // depend, so the list has to be rebuilt when it changes.
        return ltxt_Done(outRefreshList, outRelayout, inID == 296 || inID == 297);
    }
    switch (inID) {
        case 177:
            // Setting and clearing act on the whole format: a previous format is replaced by "!",
            // and switching off leaves the object with no format.
            if (value == 1)
                VStringToDisplayFormat(ovak::VString("!"), fFormat);
            else
                ClearDisplayFormat(fFormat);
            return ltxt_Done(outRefreshList, outRelayout, true);
        case 205:
            // Switching off gives subtype 2, whichever subtype the object had before.
            fSubType = value != 0 ? 28 : 2;
            outRelayout = true;
            return true;
        case 253: {
            // A shortcut's text: its key text, key code and modifiers.
            ovak::ShortCutModifiers modifiers = 0;
            // The modifiers are parsed into a local variable of the parser's type and then copied
            // into the member; the key text and code go straight into theirs.
            ovak::VStringToShortCut(ioCommand->GetString(), fShortcutText, fShortcutKey, modifiers);
            fShortcutModifiers = modifiers;
            outRefreshList = true;
            return true;
        }
        case 294:
        case 295: {
            const int32_t bits = GetFormatNthLong(5);
            SetFormatNthLong(value == 1 ? (bits | 1) : (bits & ~1), 5, 7);
            outRelayout = true;
            return true;
        }
        case 299:
            if (fSubType != 12)
                return false;
            if (value == 2 || value == 3) {
                // Field 5 is replaced by 128, so the other options in it are dropped as well.
                // Choice 3 leaves 128 in field 5 and 1 in field 7.
                SetFormatNthLong(128, 5, 7);
                SetFormatNthLong(value - 2, 7, 7);
            } else {
                // Back to choice 1, only the bit 0x80 is removed and the remaining options stay.
                // Field 7 returns to 0 so that no mode is left behind.
                SetFormatNthLong(GetFormatNthLong(5) & ~0x80, 5, 7);
                SetFormatNthLong(0, 7, 7);
            }
            return ltxt_Done(outRefreshList, outRelayout, true);
        case 500: {
            const int32_t style = value >= 1 && value <= 14 ? value - 1 : 1;
            SetFormatNthLong(style, 7, 13);
            // Styles 6, 10 and 11 have no rows for these three settings in CanHandleTypeProperty,
            // so their fields are zeroed; the user could not see or change values left in them.
            if (style == 6 || style == 10 || style == 11)
                for (int cleared : {5, 6, 11})
                    SetFormatNthLong(0, cleared, 13);
            return ltxt_Done(outRefreshList, outRelayout, true);
        }
        case 510:
            fThreeStates = value != 0 ? 1 : 0;
            return true;
        case 511:
            fSplitterMode = value != 0 ? 1 : 0;
            return true;
        case 513:
            SetFormatNthLong(std::max(value - 1, 0), 11, 13);
            outRelayout = true;
            return true;
        case 527:
            fMirrorPicture = uint8_t(value != 0 ? 1 : 0);
            return true;
        case 557:
            if (fSubType != 13)
                return false;
            SetFormatNthLong(std::max(value - 1, 0), 7, 7);
            outRelayout = true;
            return true;
        case 615:
            // The action name and command number are written together so that they cannot
            // disagree. Choices other than 2 give no action.
            if (value == 2) {
                fAction = ovak::VString("gotoPage");
                fCommand = 15;
            } else {
                fAction = ovak::VString("none");
                fCommand = 0;
            }
            return true;
        default:
            return EditableObject::SetProperty(inID, ioCommand, outRefreshList, outRelayout);
    }
}

// ---- Field objects

namespace {

// Returns an empty name while the field has no table structure to look it up in.
ovak::VString lfld_Name(const FieldObject& inField)
{
    ovak::VString name;
    if (inField.GetStructure() != nullptr)
        ovak::VDB8ZTableProxy::GetFieldName(inField.GetStructure(), inField.fFieldNumber, name);
    return name;
}

size_t lfld_Parts(const EditableObject& inObject)
{
    ovak::VString text;
    DisplayFormatToVString(inObject.fFormat, text);
    // Counts the parts of the format: "True;False" has two, a single title one, and an empty text
    // none.
    return text.IsEmpty() ? 0 : ledp_Fields(inObject.fFormat).size();
}

}   // namespace

void FieldObject::DefaultObject()
{
    // Field number 0 means that no field is chosen, so there is no type from which to derive
    // defaults.
    if (fFieldNumber == 0)
        return;
    const uint8_t kind = GetDataType();
    // A picture field can be dragged and dropped on, has its context menu and both scroll bars,
    // and starts with coded picture format 4. The format has to be coded, since
    // GetPictureStdFormat answers 0 for text formats.
    if (kind == 3) {
        fDraggable = fDroppable = true;
        fAutoDrop = fContextMenu = 1;
        fVerticalScrollBar = fHorizontalScrollBar = 1;
        MakeCodedDisplayFormat(kDisplayFormat_KindPicture, 4, false, fFormat);
    } else if (kind == 6) {
        fTransparent = 1;
    }
}

// Chooses a first field for a new object, in two passes over the tables: one for the exact type,
// then one that also takes related types. Once a field is accepted, later searches do nothing.
// Pictures and kinds 7 and 30 are passed over throughout.
void FieldObject::SetDfltFileField(ovak::V8ZDatabase* inDatabase, ovak::VDB8ZTableProxy* inTable, int inType)
{
    // The values kept when no table offers a usable field, so the object ends with table 1 and
    // field 1.
    int16_t table = 1, field = 1;
    bool found = false, fallback = false;
    // These two groups are the related types of the second pass: a wanted type 8 then accepts a
    // field of kind 1, and a wanted type 2 one of kind 0.
    auto numbers = [](int inKind) { return inKind == 1 || inKind == 8 || inKind == 9; };
    auto texts = [](int inKind) { return inKind == 0 || inKind == 2; };
    // The first field of the table that the pass accepts, under inNumber.
    auto search = [&](ovak::VDB8ZTableProxy* inProxy, int16_t inNumber, bool inSecond) {
        if (found || inProxy == nullptr || inProxy->IsTrashed() || inProxy->GetFieldCount() == 0)
            return;
        std::vector<short> fields;
        inProxy->GetValidFields(fields);
        for (short f : fields) {
            const int kind = ovak::VDB8ZTableProxy::GetFieldKind(inProxy, f, nullptr, false);
            if (kind == 3 || kind == 7 || kind == 30)
                continue;
            if (!fallback) {
                // The first field that may be shown stands in when no
                // field is accepted.
                table = inProxy->GetTableNo();
                field = f;
                fallback = true;
            }
            // Type 5 accepts the first field that was not passed over, even in the first pass.
            const bool accepted = inType == 5 || kind == inType ||
                                  (inSecond && ((numbers(inType) && numbers(kind)) || (texts(inType) && texts(kind))));
            if (accepted) {
                table = inNumber;
                field = f;
                found = true;
                return;
            }
        }
    };
    // Without a database the last number is 0, so the loops over tables do not run and only the
    // given table is searched.
    const int16_t last = inDatabase != nullptr ? ovak::GetLastTableNo(inDatabase) : 0;
    const int16_t own = inTable != nullptr ? inTable->GetTableNo() : 0;
    search(inTable, own, false);
    // The exact pass goes on from the table after the given one; the tables before it are reached
    // only by the second pass, which starts again at 1.
    for (int16_t t = int16_t(own + 1); t <= last && !found; ++t)
        search(ovak::GetCritHandle(inDatabase, t), t, false);
    search(inTable, 0, true);
    for (int16_t t = 1; t <= last && !found; ++t)
        search(ovak::GetCritHandle(inDatabase, t), t, true);
    fTableNumber = table;
    fFieldNumber = field;
}

uint8_t FieldObject::GetDataType() const
{
    // Taken from the table's definition at each call, so it follows a change of fFieldNumber at
    // once. Without a structure the answer is 0, which other code treats as a text type.
    return fStructure != nullptr ? ovak::VDB8ZTableProxy::GetFieldKind(fStructure, fFieldNumber, nullptr, false) : 0;
}

int FieldObject::GetVIObjKindForAutomaticFont() const
{
    // Only type 6 is split further: a format of one part gives 6, and an empty one or one with
    // several parts gives 5. Other types give 8.
    if (GetDataType() != 6)
        return 8;
    ovak::VString text;
    DisplayFormatToVString(fFormat, text);
    return !text.IsEmpty() && lfld_Parts(*this) == 1 ? 6 : 5;
}

bool FieldObject::GetProperty(ObjectProperty inID, ovak::VJSONLayoutCommand* ioCommand) const
{
    if (ioCommand == nullptr)
        return false;
    switch (inID) {
        case 251:
            ioCommand->SetString(lfld_Name(*this), false);
            return true;
        case 252:
            // Choice 1 needs exactly one part that is not empty, the single title. An empty format
            // or one such as "True;False" shows as choice 2.
            ioCommand->SetLong(lfld_Parts(*this) > 1 || GetFormatNthString(1).IsEmpty() ? 2 : 1, false);
            return true;
        case 527:
            ioCommand->SetLong(fMirrorPicture, false);
            return true;
        default:
            return EditableObject::GetProperty(inID, ioCommand);
    }
}

bool FieldObject::SetProperty(ObjectProperty inID, ovak::VJSONLayoutCommand* ioCommand, bool& outRefreshList,
                              bool& outRelayout)
{
    if (ioCommand == nullptr)
        return EditableObject::SetProperty(inID, ioCommand, outRefreshList, outRelayout);
    switch (inID) {
        case 251: {
            if (fStructure == nullptr)
                return false;
            const ovak::VString wanted = ioCommand->GetString();
            // Must be read before fFieldNumber changes, because GetDataType looks up the current
            // number.
            const uint8_t before = GetDataType();
            for (short n = 1; n <= fStructure->GetFieldCount(); ++n) {
                ovak::VString name;
                ovak::VDB8ZTableProxy::GetFieldName(fStructure, n, name);
                // Numbers whose field no longer exists are skipped even if a name matches. If no
                // field has the wanted name, the number stays, and the refresh below restores the
                // old name in the list.
                if (fStructure->FieldExists(n) && name.EqualToString(wanted)) {
                    fFieldNumber = n;
                    break;
                }
            }
            const uint8_t after = GetDataType();
            // The format is thrown away only when the type changes, since it would not suit the
            // new one. Between two fields of the same type the user's format is kept.
            if (after != before) {
                ClearDisplayFormat(fFormat);
                if (after == 3) {
                    fDraggable = fDroppable = true;
                    fAutoDrop = fContextMenu = 1;
                    MakeCodedDisplayFormat(kDisplayFormat_KindPicture, 4, false, fFormat);
                    (void)SetTextAngle(0);
                } else if (after == 6) {
                    // A check box titled with the field's name.
                    VStringToDisplayFormat(lfld_Name(*this), fFormat);
                    (void)SetTextAngle(0);
                }
            }
            return ltxt_Done(outRefreshList, outRelayout, true);
        }
        case 252:
            if (ioCommand->GetLong() == 1) {
                VStringToDisplayFormat(lfld_Name(*this), fFormat);
            } else {
                // The two calls build the pair step by step: "Paid" first becomes "True;0" and
                // then "True;False". After that GetProperty counts two parts and reports choice 2.
                SetFormatNthString(ovak::VString("True"), 1, 2, ovak::VString("0"));
                SetFormatNthString(ovak::VString("False"), 2, 2, ovak::VString("0"));
            }
            return ltxt_Done(outRefreshList, outRelayout, true);
        case 527:
            fMirrorPicture = uint8_t(ioCommand->GetLong() != 0 ? 1 : 0);
            return true;
        default:
            return EditableObject::SetProperty(inID, ioCommand, outRefreshList, outRelayout);
    }
}
