// Fonts of JSON form objects: the font description of the font keys
// ("fontFamily", "fontSize", "fontTheme", "fontWeight", "fontStyle",
// "textDecoration", "textAlign"), its style applied to the record, its
// writer, and the fitting of an object's open edges to its font through
// the definition's best-metrics cache.
#include <cmath>

#include "designlists/VDesignLists.h"
#include "forms/model/VJSONForm.h"
#include "forms/model/VJSONFormBuild.h"
#include "forms/model/VJSONFormKeys.h"
#include "forms/model/detail/VLookBestMetrics.h"
#include "forms/records/VFormRecords.h"

namespace ovak {

namespace {

// Translates the font part of a form object in both directions and fits the object to the result.
// Reading turns the font keys into a VLayoutObjectFontSpec, which is then applied to the record
// through the style sheet manager of the form's database; writing turns such a spec back into
// keys. The alignment table serves both directions, while the theme table serves reading only. An
// edge that is NaN in RawBounds counts as open, and AdjustHeight and AdjustWidth place it from the
// measures that fBestMetrics gives for the font.
struct NamedValue {
    const char* name;
    int32_t value;
};

// The numbers are cast straight to EAutoStyleSheetType in CreateFontSpec, so they must match that
// enumeration. ConvertFontSpecToJSON spells the theme words itself, so a new theme has to be added
// there too.
const NamedValue kThemes[] = {{"normal", 1}, {"main", 2}, {"additional", 3}};
const NamedValue kAlignments[] = {{"left", VLayoutObjectFontSpec::kJust_Left},
                                  {"right", VLayoutObjectFontSpec::kJust_Right},
                                  {"center", VLayoutObjectFontSpec::kJust_Center},
                                  {"justify", VLayoutObjectFontSpec::kJust_Justify}};

// An unknown word leaves outValue as it was, so a caller has to preset it or act on the false
// result.
template <size_t N>
bool Lookup(const NamedValue (&inTable)[N], const VString& inWord, int32_t& outValue)
{
    for (const NamedValue& e : inTable)
        if (inWord.EqualToUSASCIICString(e.name)) {
            outValue = e.value;
            return true;
        }
    return false;
}

// Gives null for a value that has no word.
template <size_t N>
const char* NameOf(const NamedValue (&inTable)[N], int32_t inValue)
{
    for (const NamedValue& e : inTable)
        if (e.value == inValue)
            return e.name;
    return nullptr;
}

bool IsWord(const VJSONObject* inJSON, const VString& inKey, const VString& inWord)
{
    return jsonform::Is(inJSON, inKey, inWord);
}

void Put(VJSONObject* ioJSON, const VString& inKey, const char* inValue)
{
    (void)ioJSON->SetPropertyAsString(inKey, VString(inValue));
}

// Cuts the fraction towards zero and limits the value before the cast, because converting a double
// outside the int16_t range is undefined. So 12.9 gives 12, -3.7 gives -3 and 40000 gives 32767.
int16_t ClampShort(double inValue)
{
    // NaN compares false with both limits below and would reach the cast, so it is taken out
    // first.
    if (std::isnan(inValue))
        return 0;
    double t = std::trunc(inValue);
    return int16_t(t < -32768 ? -32768 : t > 32767 ? 32767 : t);
}

VString StringOf(const VJSONObject* inJSON, const VString& inKey)
{
    VString text;
    if (inJSON != nullptr)
        (void)jsonform::String(inJSON, inKey, text);
    return text;
}

}  // namespace

// The caller owns the new spec. Null comes back only when memory runs out; a null inJSON gives a
// spec just as constructed.
VLayoutObjectFontSpec* VJSONForm::CreateFontSpec(const VJSONObject* inJSON, bool inAlignment)
{
    auto* spec = new (std::nothrow) VLayoutObjectFontSpec;
    if (spec == nullptr || inJSON == nullptr)
        return spec;
    // Each key can only switch its own bit on. Any other word, such as "normal" or "none", leaves
    // the bit off, which is how the off words of the full writer read back.
    int16_t face = 0;
    if (IsWord(inJSON, VJSONFormKeys::textDecoration, VJSONFormKeys::underline))
        face |= VLayoutObjectFontSpec::kFace_Underline;
    if (IsWord(inJSON, VJSONFormKeys::fontWeight, VJSONFormKeys::bold))
        face |= VLayoutObjectFontSpec::kFace_Bold;
    if (IsWord(inJSON, VJSONFormKeys::fontStyle, VJSONFormKeys::italic))
        face |= VLayoutObjectFontSpec::kFace_Italic;
    spec->SetFace(face);
    VString text;
    // A font family wins over a theme: when it is present, "fontTheme" is not looked at.
    if (jsonform::String(inJSON, VJSONFormKeys::fontFamily, text)) {
        spec->SetFontName(text);
    } else {
        int32_t theme = 1;
        // Without a "fontTheme" key the theme stays 1, "main" makes it 2, and an unknown word
        // makes it 0. The reset is needed because Lookup leaves the preset 1 in place when it
        // fails.
        if (jsonform::String(inJSON, VJSONFormKeys::fontTheme, text) && !Lookup(kThemes, text, theme))
            theme = 0;
        spec->SetAutomatic(EAutoStyleSheetType(theme));
    }
    // A missing key leaves the justification of the new spec alone, while an unknown word sets
    // kJust_Default. That is how the "automatic" of the full writer reads back.
    if (inAlignment && jsonform::String(inJSON, VJSONFormKeys::textAlign, text)) {
        int32_t justification = VLayoutObjectFontSpec::kJust_Default;
        if (!Lookup(kAlignments, text, justification))
            justification = VLayoutObjectFontSpec::kJust_Default;
        spec->SetJustification(justification);
    }
    VJSONValue size;
    // Only a JSON number counts, so a size given as the text "12" is ignored. A fraction is cut:
    // 12.7 becomes 12.
    if (jsonform::Value(inJSON, VJSONFormKeys::fontSize, size) && size.IsNumber())
        spec->SetOwnSize(ClampShort(size.GetNumber()));
    return spec;
}

VLayoutObjectFontSpec* VJSONForm::CreateFontSpecAndApply(obj** ioRecord, const VJSONObject* inJSON, bool inAlignment,
                                                         const RawBounds* inRaw) const
{
    VLayoutObjectFontSpec* spec = CreateFontSpec(inJSON, inAlignment);
    if (spec == nullptr)
        return nullptr;
    // AdoptRef takes over the reference that RetainManager returns, so the manager is released on
    // return and the raw pointer must not outlive this local.
    VRefPtr<VStyleSheetManager> sheets = AdoptRef(VStyleSheetManager::RetainManager(fDatabase));
    VStyleSheetManager* manager = sheets.Get();
    EAutoStyleSheetType automatic = spec->GetAutomatic();
    // Only the vertical edges matter here; an open left or right edge does not lead to the
    // provisional height.
    bool open = inRaw != nullptr && (std::isnan(inRaw->top) || std::isnan(inRaw->bottom));
    if (ioRecord != nullptr && open && automatic >= kAutoStyleSheet_Normal && automatic <= kAutoStyleSheet_Additional) {
        // The system font is chosen for an object of some height; the
        // height stays 0 until AdjustHeight measures it.
        Rect& bounds = (*ioRecord)->bounds;
        // The sum is formed as an int and limited before the cast, so a top of 32700 gives a
        // bottom of 32767 and does not wrap to a negative number.
        bounds.bottom = int16_t(bounds.top + 100 > 32767 ? 32767 : bounds.top + 100);
        spec->ApplyStyleSheet(ioRecord, manager, false);
        bounds.bottom = bounds.top;
        return spec;
    }
    spec->ApplyStyleSheet(ioRecord, manager, false);
    return spec;
}

// With inFull the defaults are spelled out as well; without it, keys whose absence already means
// the default are left out where possible. The report function is accepted but not used.
void VJSONForm::ConvertFontSpecToJSON(const VLayoutObjectFontSpec* inSpec, bool inFull, VJSONObject* ioJSON,
                                      bool inResolve, VStyleSheetManager* inManager, ReportFunction*)
{
    if (inSpec == nullptr || ioJSON == nullptr)
        return;
    int32_t justification = inSpec->GetJustification();
    if (const char* word = NameOf(kAlignments, justification))
        Put(ioJSON, VJSONFormKeys::textAlign, word);
    else if (justification == VLayoutObjectFontSpec::kJust_Default && inFull)
        Put(ioJSON, VJSONFormKeys::textAlign, "automatic");
    // A theme's font keeps a size of the description's own.
    const auto ownSize = [&] {
        if (inSpec->HasOwnSize())
            (void)ioJSON->SetProperty(VJSONFormKeys::fontSize, VJSONValue(double(inSpec->GetSize())));
    };
    switch (inSpec->GetAutomatic()) {
        case kAutoStyleSheet_Normal:
            // The word can be left out because CreateFontSpec takes theme 1 when neither
            // "fontFamily" nor "fontTheme" is present.
            if (inFull)
                Put(ioJSON, VJSONFormKeys::fontTheme, "normal");
            ownSize();
            break;
        case kAutoStyleSheet_Main:
            Put(ioJSON, VJSONFormKeys::fontTheme, "main");
            ownSize();
            break;
        case kAutoStyleSheet_Additional:
            Put(ioJSON, VJSONFormKeys::fontTheme, "additional");
            ownSize();
            break;
        default:
            // Without a manager, or with the style sheet ID -1, the spec's own font is written.
            // Two legacy pairs of font number and size, 1 with 9 and 0 with 12, become theme words
            // and get no size key; other fonts give family and size.
            if (inManager == nullptr || inSpec->GetStyleSheetID() == -1) {
                if (inSpec->IsLegacyFont() && inSpec->GetLegacyFontNumber() == 1 && inSpec->GetSize() == 9) {
                    Put(ioJSON, VJSONFormKeys::fontTheme, "additional");
                } else if (inSpec->IsLegacyFont() && inSpec->GetLegacyFontNumber() == 0 && inSpec->GetSize() == 12) {
                    Put(ioJSON, VJSONFormKeys::fontTheme, "normal");
                } else {
                    (void)ioJSON->SetPropertyAsString(VJSONFormKeys::fontFamily, inSpec->GetFontName());
                    (void)ioJSON->SetProperty(VJSONFormKeys::fontSize, VJSONValue(double(inSpec->GetSize())));
                }
            }
            // A style sheet's own font is written only when asked to
            // resolve it and the manager knows the sheet.
            else if (const VStyleSheet* sheet =
                         inResolve ? inManager->GetStyleSheetById(inSpec->GetStyleSheetID()) : nullptr) {
                VString family;
                sheet->GetFontNameForThisPlatform(&family);
                (void)ioJSON->SetPropertyAsString(VJSONFormKeys::fontFamily, family);
                (void)ioJSON->SetProperty(VJSONFormKeys::fontSize, VJSONValue(double(sheet->GetSizeForThisPlatform())));
            }
            break;
    }
    // The face is written for themes, style sheets and plain fonts alike, since it is independent
    // of where the font comes from.
    int16_t face = inSpec->GetFace();
    bool bold = face & VLayoutObjectFontSpec::kFace_Bold, italic = face & VLayoutObjectFontSpec::kFace_Italic,
         underline = face & VLayoutObjectFontSpec::kFace_Underline;
    if (inFull) {
        Put(ioJSON, VJSONFormKeys::fontWeight, bold ? "bold" : "normal");
        Put(ioJSON, VJSONFormKeys::fontStyle, italic ? "italic" : "normal");
        Put(ioJSON, VJSONFormKeys::textDecoration, underline ? "underline" : "none");
        return;
    }
    if (bold)
        Put(ioJSON, VJSONFormKeys::fontWeight, "bold");
    if (italic)
        Put(ioJSON, VJSONFormKeys::fontStyle, "italic");
    if (underline)
        Put(ioJSON, VJSONFormKeys::textDecoration, "underline");
}

// ---- Fitting objects to their font

void VJSONForm::AdjustHeight(const VJSONObject* inJSON, const VLayoutObjectFontSpec* inFont, double inMargin,
                             const RawBounds& inRaw, Rect& ioRect) const
{
    // One open edge is computed from the opposite fixed edge. With both open there is nothing to
    // measure from, and with a height of 0 there is no measure, so the rectangle stays as it is.
    bool topOpen = std::isnan(inRaw.top), bottomOpen = std::isnan(inRaw.bottom);
    VLookBestMetrics::Descriptor d;
    d.font = inFont;
    if (topOpen || bottomOpen) {
        d.type = StringOf(inJSON, VJSONFormKeys::type);
        d.style = StringOf(inJSON, VJSONFormKeys::style);
        double h = fBestMetrics->GetMetrics(d).height;
        if (h == 0 || (topOpen && bottomOpen))
            return;
        // The edge is computed from the unrounded raw value and rounded outwards, so that the text
        // keeps its full height. A bottom of 50.5 and a height of 16.2 give 34.3, so top becomes
        // 34; a top of 10 gives 26.2, so bottom becomes 27.
        if (topOpen)
            ioRect.top = ClampShort(std::floor(inRaw.bottom - h));
        else
            ioRect.bottom = ClampShort(std::ceil(inRaw.top + h));
        return;
    }
    // With both edges fixed, a negative margin means that the height must not be changed.
    if (inMargin < 0)
        return;
    double h = fBestMetrics->GetMetrics(d).height;
    double height = ioRect.bottom - ioRect.top;
    // Only grows the object, and only downwards. With top 10, bottom 25, margin 4 and a font
    // height of 16, the 11 left over are too few, so the height becomes 20 and bottom 30.
    if (height - inMargin < h)
        height = inMargin + h;
    ioRect.bottom = ClampShort(ioRect.top + std::ceil(height));
}

void VJSONForm::AdjustWidth(const VJSONObject* inJSON, const VLayoutObjectFontSpec* inFont, const RawBounds& inRaw,
                            Rect& ioRect) const
{
    bool leftOpen = std::isnan(inRaw.left), rightOpen = std::isnan(inRaw.right);
    if (!leftOpen && !rightOpen)
        return;
    VLookBestMetrics::Descriptor d;
    d.font = inFont;
    d.type = StringOf(inJSON, VJSONFormKeys::type);
    d.style = StringOf(inJSON, VJSONFormKeys::style);
    // Unlike the height, the width is asked for with the object's own text in the descriptor.
    d.text = StringOf(inJSON, VJSONFormKeys::text);
    double w = fBestMetrics->GetMetrics(d).width;
    if (w == 0 || (leftOpen && rightOpen))
        return;
    // Rounded outwards as in AdjustHeight: a right edge of 200 and a width of 73.4 give 126.6, so
    // left becomes 126.
    if (leftOpen)
        ioRect.left = ClampShort(std::floor(inRaw.right - w));
    else
        ioRect.right = ClampShort(std::ceil(inRaw.left + w));
}

}  // namespace ovak
