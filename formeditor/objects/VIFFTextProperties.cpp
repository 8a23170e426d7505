// What the property list asks of a static text and a group box of a
// binary form: which properties they offer, their values, and setting
// them; their font, justification, rotation, transparency, default values
// and sizes.
#include <algorithm>
#include <cmath>

#include "formeditor/VJSONLayoutCommand.h"
#include "formeditor/objects/VIFFLayoutObjects.h"
#include "platform/core/VValueBag.h"
#include "platform/graphics/VFont.h"
#include "platform/graphics/VFontMetrics.h"
#include "platform/graphics/VImageGraphicContext.h"
#include "toolbox/VRefPtr.h"
#include "values/VLocalizedStrings.h"

namespace {

using Key = ovak::VValueBag::StKey;

int32_t ltxt_Long(const ovak::VValueBag* inBag, const char* inKey, int32_t inNone)
{
    // Starts from the fallback, which is what a null bag answers.
    int32_t value = inNone;
    if (inBag != nullptr)
        (void)inBag->GetLong(Key(inKey), value);
    return value;
}

// The object's font description as a copy of its own, which may change
// without changing the objects that shared the one read.
ovak::VValueBag* ltxt_OwnFont(VIFFDescriptions& ioDescriptions)
{
    // A fresh copy replaces the bag at each call, so a pointer from an earlier call must not be
    // used after a later one. The descriptions own the bag and callers must not release it.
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
    // An empty name gives the standard font and a size of 0 or less gives 12, so a text with no
    // font description can still be measured.
    return ovak::VFontMgr::RetainFont(inName.IsEmpty() ? ovak::VFontMgr::GetStdFontName() : inName, face,
                                      inSize > 0 ? inSize : 12);
}

// The height of a line of the font at 72 dots per inch.
int16_t ltxt_LineHeight(const ovak::VString& inName, int16_t inSize, int16_t inFace)
{
    ovak::VRefPtr<ovak::VFont> font(ltxt_RetainFont(inName, inSize, inFace), false);
    const ovak::VFontMetrics metrics(font.Get());
    // Rounded up and never below 1, which SetSize relies on when it divides by this height.
    return int16_t(std::max(1.0, std::ceil(metrics.GetLineHeight())));
}

// Common ending for a property that was set. The refresh request is only ever added to, so one
// made earlier by the caller survives, while a relayout is requested each time.
bool ltxt_Done(bool& outRefreshList, bool& outRelayout, bool inRefresh)
{
    outRefreshList = outRefreshList || inRefresh;
    outRelayout = true;
    return true;
}

}   // namespace

// Empty when the object has no font description; ltxt_RetainFont turns that into the standard
// font.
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

// -1 means no style sheet, and is also the answer when there is no font description.
int16_t TextObject::GetStyleSheet() const
{
    return int16_t(ltxt_Long(fDescriptions.font.Get(), "font_stylesheet", -1));
}

int16_t TextObject::GetFontHeight() const { return ltxt_LineHeight(GetFont(), GetSize(), GetFace()); }

// Choosing a font by name detaches the text from its style sheet and from the automatic font.
void TextObject::SetFont(const ovak::VString& inName)
{
    ovak::VValueBag* font = ltxt_OwnFont(fDescriptions);
    (void)font->SetString(Key("font_name"), inName);
    (void)font->SetLong(Key("font_stylesheet"), -1);
    (void)font->SetLong(Key("font_automatic"), 0);
}

// Sizes of 0 or less are ignored. As with SetFont, a size of its own detaches the text from its
// style sheet; a static text also has its height adapted to the new lines.
void TextObject::SetSize(int16_t inSize)
{
    if (inSize <= 0)
        return;
    // Has to be measured before the description changes, as GetFontHeight reads the current size
    // from it.
    const int16_t before = GetFontHeight();
    ovak::VValueBag* font = ltxt_OwnFont(fDescriptions);
    (void)font->SetLong(Key("font_size"), inSize);
    (void)font->SetLong(Key("font_stylesheet"), -1);
    (void)font->SetLong(Key("font_automatic"), 0);
    if (GetObjectType() == 20)
        return;   // a group box keeps its frame
    // The height carried from one line height to the other, keeping the
    // part that is not whole lines.
    const int16_t after = GetFontHeight(), height = GetHeight();
    Rect bounds = GetBounds();
    // With lines going from 15 to 20 high, a text 47 high holds 3 whole lines and 2 over, and
    // becomes 3 * 20 + 2 = 62 high.
    bounds.bottom = int16_t(bounds.top + (height / before) * after + height % before);
    SetBounds(bounds);
}

// Bits are added first and removed afterwards, so a bit in both arguments ends up cleared: face 3
// with 4 added and 1 removed gives 6. The style sheet number is left as it is.
void TextObject::SetFace(int16_t inAdd, int16_t inRemove)
{
    const int16_t face = int16_t((GetFace() | inAdd) & ~inRemove);
    (void)ltxt_OwnFont(fDescriptions)->SetLong(Key("font_face"), face);
}

void TextObject::SetJust(int16_t inJust) { (void)ltxt_OwnFont(fDescriptions)->SetLong(Key("font_just"), inJust); }

// Accepts only the four quarter turns and ignores any other angle.
void TextObject::TurnTo(int16_t inRotation)
{
    if (inRotation != 0 && inRotation != 90 && inRotation != 180 && inRotation != 270)
        return;
    const bool wasVertical = fRotation == 90 || fRotation == 270;
    const bool vertical = inRotation == 90 || inRotation == 270;
    const int16_t width = GetWidth(), height = GetHeight();
    // The frame swaps its sides only when the text changes between horizontal and vertical and the
    // frame is longer in the wrong direction. Going from 0 to 180, or turning a frame that is
    // already tall to 90, leaves it alone.
    if (wasVertical != vertical && ((vertical && width > height) || (!vertical && width < height))) {
        // Turned about the bottom-left corner, kept inside the form.
        Rect r = GetBounds();
        r.right = int16_t(r.left + height);
        r.top = int16_t(r.bottom - width);
        // A text 100 wide and 20 high with its bottom at 50 would get its top at -50. It is moved
        // down to span 0 to 100, which keeps its full length.
        if (r.top < 0) {
            r.top = 0;
            r.bottom = width;
        }
        SetBounds(r);
    }
    fRotation = inRotation;
}

// Says which properties the list may offer, 1 for yes and 0 for no. GetProperty asks it first, so
// a property refused here has no value there either.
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
            // Turns the stored justification into a list entry: 8 is entry 2, 11 is entry 3, 9 is
            // entry 4, and any other value shows as entry 1. SetTextProperty holds the reverse
            // table, and the two must be changed together.
            ioCommand->SetLong(just == 8 ? 2 : just == 9 ? 4 : just == 11 ? 3 : 1, false);
            return true;
        }
        case 242:
            ioCommand->SetString(fText, false);
            return true;
        case 592:
            // Entries 1 to 4 stand for 0, 90, 180 and 270 degrees, matching (entry - 1) * 90 in
            // SetTextProperty.
            ioCommand->SetLong(fRotation == 90 ? 2 : fRotation == 270 ? 4 : fRotation == 180 ? 3 : 1, false);
            return true;
        default:
            return false;
    }
}

// Returns true when the property was handled, and reports through the two flags what has to be
// refreshed, never clearing the list flag. ioCommand must not be null, since it is used without a
// test, unlike in GetProperty.
bool TextObject::SetTextProperty(ObjectProperty inID, ovak::VJSONLayoutCommand* ioCommand, bool& outRefreshList,
                                 bool& outRelayout)
{
    // Read before anything is set, because SetFont and SetSize clear both marks. Only a text that
    // had a style sheet or the automatic font needs its list refreshed after such a change.
    const bool sheet = GetStyleSheet() != -1 || ltxt_Long(fDescriptions.font.Get(), "font_automatic", 0) != 0;
    switch (inID) {
        case 223:
            outRelayout = true;
            return true;
        case 227:
            // Same rule as in CanHandleProperty: the property does not exist for a group box.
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
            // 32767 is the largest size that fits the int16_t taken by SetSize. A value out of
            // range is replaced in the command by the current size and reported as not handled,
            // whereas 0 above counts as handled.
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
            // Any value other than 1 removes the style.
            if (ioCommand->GetLong() == 1)
                SetFace(bit, 0);
            else
                SetFace(0, bit);
            return ltxt_Done(outRefreshList, outRelayout, false);
        }
        case 237: {
            const int32_t entry = ioCommand->GetLong();
            // Entry 1 and any unknown entry store 0.
            SetJust(entry == 2 ? 8 : entry == 3 ? 11 : entry == 4 ? 9 : 0);
            return ltxt_Done(outRefreshList, outRelayout, false);
        }
        case 242:
            // Stored as it is: a group box keeps its default-title mark.
            fText = ioCommand->GetString();
            return ltxt_Done(outRefreshList, outRelayout, false);
        case 592: {
            const int32_t entry = ioCommand->GetLong();
            // An entry outside 1 to 4 leaves the rotation alone, but the property still counts as
            // handled.
            if (entry >= 1 && entry <= 4)
                TurnTo(int16_t((entry - 1) * 90));
            // The list is refreshed because a turn can also change the bounds it shows.
            return ltxt_Done(outRefreshList, outRelayout, true);
        }
        default:
            return false;
    }
}

void TextObject::DefaultObject()
{
    // One bag takes all the defaults. The height is written last because GetFontHeight computes it
    // from the name, size and face just stored in that same bag.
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
    gs(text, 675, 57);
    fText = text;
}

// The base class supplies the font and the text; the mark then records that this title is the
// default one.
void GroupBoxObj::DefaultObject()
{
    TextObject::DefaultObject();
    fDefaultTitle = true;
}

// Measures the text without wrapping it to the current frame. An empty text proposes the size it
// already has.
void TextObject::BestSize(int16_t& outWidth, int16_t& outHeight) const
{
    outWidth = GetWidth();
    outHeight = GetHeight();
    if (fText.IsEmpty())
        return;
    ovak::VRefPtr<ovak::VFont> font(ltxt_RetainFont(GetFont(), GetSize(), GetFace()), false);
    // Used only for measuring; nothing is drawn, so one pixel is enough.
    ovak::VImageGraphicContext measure(1, 1);
    measure.SetFont(font.Get());
    double width = 0, height = 0;
    measure.GetTextBoxSize(fText, width, height, false);
    // Rounded up so that a fraction is not lost: a width of 40.2 gives 41.
    outWidth = int16_t(std::ceil(width));
    outHeight = int16_t(std::ceil(height));
}

// The title needs its measured width plus 15 and one line of height. In a frame 100 wide, a title
// measuring 40 asks for 55 and the frame stays at 100, while one measuring 120 widens it to 135.
void GroupBoxObj::BestSize(int16_t& outWidth, int16_t& outHeight) const
{
    int16_t width = 0, height = 0;
    if (!GetText().IsEmpty()) {
        TextObject::BestSize(width, height);
        width = int16_t(width + 15);
        // Replaces the measured height, so a title of several lines still counts as one.
        height = GetFontHeight();
    }
    // A group box never shrinks to its title.
    outWidth = std::max(width, GetWidth());
    outHeight = std::max(height, GetHeight());
}
