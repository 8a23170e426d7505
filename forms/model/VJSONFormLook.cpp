// The looks of JSON form objects: colours, drawing settings, dash
// patterns and border styles, read from the object keys and written back
// ("fill", "stroke", "strokeDashArray", "borderStyle").
#include <cmath>
#include <string>

#include "forms/model/VJSONForm.h"
#include "forms/model/VJSONFormKeys.h"
#include "forms/model/VJSONFormBuild.h"
#include "platform/core/VCSS.h"

namespace ovak {

namespace {

// The position in this table ties the text to the dash index: GetDashArray compares the JSON text
// with entry i and stores i + 1, so "2 6" becomes index 3. kDashLengths lists the same eight
// patterns in the same order for writing, so the two tables must change together or a form would
// not read back the dashes it wrote.
const char* const kDashPatterns[] = {"1 7", "1 3", "2 6", "2 2", "6 2", "3 5", "1 1", "1 2"};
// The position is the style number in both directions: GetBorderStyle returns it and
// ConvertAppearanceToJSON indexes by it. Both spell out the bound, 0 to 6, so reordering the words
// changes the meaning of stored styles.
const char* const kBorderStyles[] = {"none", "solid", "dotted", "raised", "sunken", "double", "system"};

// The dash patterns of the drawing layer by dash index 1 to 8; index 7 is
// six dashes of 1 (written "1 1").
struct DashPattern {
    // Only the first count entries are meaningful; the initialisers leave the others 0.
    double lengths[6];
    int count;
};
const DashPattern kDashLengths[] = {
    {{1, 7}, 2}, {{1, 3}, 2}, {{2, 6}, 2}, {{2, 2}, 2}, {{6, 2}, 2}, {{3, 5}, 2}, {{1, 1, 1, 1, 1, 1}, 6}, {{1, 2}, 2},
};

// "transparent", the RGB text, or the automatic name.
void WriteColor(const V8ZColor& inColor, int16_t inMode, const char* inKey, const char* inAutomaticName,
                VJSONObject* ioJSON)
{
    VString text;
    // Mode 0 writes "transparent" even for an RGB colour, so the mode is tested before the
    // colour's own kind.
    if (inColor.IsTransparent() || inMode == 0)
        text = VJSONFormKeys::transparent;
    else if (inColor.IsRGB())
        text = jsonform::HexaRGB(inColor.GetRGB());
    else
        text = VString(inAutomaticName != nullptr ? inAutomaticName : "automatic");
    (void)ioJSON->SetPropertyAsString(VString(inKey), text);
}

}  // namespace

// A value that is not a string, or a text the CSS parser refuses, gives false and leaves ioColor
// as it was. The two keywords are compared before the parser sees the text; inLine only selects
// which automatic colour "automatic" yields.
bool VJSONForm::GetColor(const VJSONObject* inJSON, const VString& inKey, bool inLine, V8ZColor& ioColor)
{
    return jsonform::WithValue(inJSON, inKey, [&](const VJSONValue& inValue) {
        const VString* text = inValue.GetStringPtr();
        if (text == nullptr)
            return false;
        if (text->EqualToStringRaw(VJSONFormKeys::automatic)) {
            ioColor = inLine ? V8ZColor::sAutomaticLineColor : V8ZColor::sAutomaticFillColor;
            return true;
        }
        if (text->EqualToStringRaw(VJSONFormKeys::transparent)) {
            ioColor.SetKind(V8ZColor::kKind_Transparent);
            return true;
        }
        uint32_t argb = 0;
        if (!VCSSUtil::ParseColor(*text, argb))
            return false;
        ioColor.FromARGB(argb);
        return true;
    });
}

VLayoutObjectDrawingSpec VJSONForm::CreateDrawingSpec(const VJSONObject* inJSON, const V8ZColor& inDefaultFill,
                                                      const V8ZColor& inDefaultStroke)
{
    VLayoutObjectDrawingSpec spec;
    V8ZColor line = inDefaultStroke;
    if (!GetColor(inJSON, VJSONFormKeys::stroke, true, line))
        line = inDefaultStroke;
    spec.SetLineColor(line);
    VJSONValue width;
    // The width is truncated first: 2.9 gives 2, while 0.5, 0 and negative widths all become a
    // hairline of width 1. Widths above 32767 are capped before the 16-bit cast. A missing or
    // non-numeric width leaves the spec's initial line width and hairline setting.
    if (inJSON != nullptr && jsonform::Value(inJSON, VJSONFormKeys::strokeWidth, width) && width.IsNumber()) {
        double w = std::trunc(width.GetNumber());
        if (w > 0) {
            spec.SetLineWidth(int16_t(w > 32767 ? 32767 : w));
            spec.SetHairline(false);
        } else {
            spec.SetLineWidth(1);
            spec.SetHairline(true);
        }
    }
    V8ZColor fill = inDefaultFill;
    if (!GetColor(inJSON, VJSONFormKeys::fill, false, fill))
        fill = inDefaultFill;
    spec.SetFillColor(fill);
    return spec;
}

void VJSONForm::GetDashArray(const VJSONObject* inJSON, VLayoutObjectDrawingSpec& ioSpec)
{
    VJSONValue dashes;
    if (inJSON == nullptr || !jsonform::Value(inJSON, VJSONFormKeys::strokeDashArray, dashes)) {
        ioSpec.SetLineMode(VLayoutObjectDrawingSpec::kLine_Plain);
        return;
    }
    // The key alone makes the line dashed. When its value matches none of the known patterns, the
    // line stays dashed and the dash index keeps the value ioSpec came with.
    ioSpec.SetLineMode(VLayoutObjectDrawingSpec::kLine_Dashed);
    std::string text;
    if (const VJSONArray* a = dashes.GetArray()) {
        for (size_t i = 0; i < a->GetCount(); ++i) {
            const VJSONValue* v = a->GetAtPtr(i);
            // An array is brought to the spelling of kDashPatterns: [1.9, 7] becomes "1 7", index
            // 1. Entries that are not numbers, not finite or beyond 1e9 count as 0, which occurs
            // in no pattern and keeps the integer cast in range.
            double n = v->IsNumber() ? std::trunc(v->GetNumber()) : 0;
            if (!std::isfinite(n) || std::fabs(n) > 1e9)
                n = 0;
            if (i > 0)
                text += ' ';
            text += std::to_string(int64_t(n));
        }
    } else if (const VString* s = dashes.GetStringPtr()) {
        text = s->ToStdString();
    }
    for (int16_t i = 0; i < 8; ++i)
        if (text == kDashPatterns[i])
            ioSpec.SetDashIndex(int16_t(i + 1));
}

int VJSONForm::GetBorderStyle(const VJSONObject* inJSON, int inDefault)
{
    VString text;
    if (inJSON == nullptr || !jsonform::String(inJSON, VJSONFormKeys::borderStyle, text))
        return inDefault;
    for (int i = 0; i < 7; ++i)
        if (text.EqualToStringRaw(VString(kBorderStyles[i])))
            return i;
    // A word that is read but unknown gives 0, the number of "none"; inDefault serves only when no
    // text could be read.
    return 0;
}

void VJSONForm::ConvertAppearanceToJSON(int inStyle, VJSONObject* ioJSON)
{
    if (ioJSON == nullptr || inStyle < 0 || inStyle > 6)
        return;
    (void)ioJSON->SetPropertyAsString(VJSONFormKeys::borderStyle, VString(kBorderStyles[inStyle]));
}

void VJSONForm::ConvertDrawSpecFillToJSON(const VLayoutObjectDrawingSpec* inSpec, VJSONObject* ioJSON,
                                          const char* inAutomaticName)
{
    if (inSpec == nullptr || ioJSON == nullptr)
        return;
    WriteColor(inSpec->GetFillColor(), inSpec->GetFillMode(), "fill", inAutomaticName, ioJSON);
}

void VJSONForm::ConvertDrawSpecStrokeToJSON(const VLayoutObjectDrawingSpec* inSpec, VJSONObject* ioJSON,
                                            const char* inAutomaticName)
{
    if (inSpec == nullptr || ioJSON == nullptr)
        return;
    WriteColor(inSpec->GetLineColor(), inSpec->GetLineMode(), "stroke", inAutomaticName, ioJSON);
}

VString VJSONForm::ConvertDrawSpecDashToString(const VLayoutObjectDrawingSpec* inSpec, bool inCommaForm)
{
    VString out;
    if (inSpec == nullptr || inSpec->GetLineMode() != VLayoutObjectDrawingSpec::kLine_Dashed)
        return out;
    int16_t index = inSpec->GetDashIndex();
    if (index < 1 || index > 8)
        return out;
    // Index 7 is stored as six dashes but written as one pair, because "1 1" is the text
    // GetDashArray recognises for it.
    if (index == 7)
        return VString(inCommaForm ? "2,2" : "1 1");
    const DashPattern& pattern = kDashLengths[index - 1];
    for (int i = 0; i < pattern.count; ++i) {
        if (i > 0)
            out.AppendUniChar(inCommaForm ? ',' : ' ');
        // The comma form doubles each length: index 3 gives "2 6" with spaces and "4,12" with
        // commas.
        out.AppendReal(inCommaForm ? pattern.lengths[i] * 2 : pattern.lengths[i]);
    }
    return out;
}

void VJSONForm::ConvertDrawSpecDashToJSON(const VLayoutObjectDrawingSpec* inSpec, VJSONObject* ioJSON)
{
    if (ioJSON == nullptr)
        return;
    // A plain line or an index outside 1 to 8 gives an empty text and no key is written;
    // GetDashArray reads a missing key as a plain line.
    VString dashes = ConvertDrawSpecDashToString(inSpec, false);
    if (!dashes.IsEmpty())
        (void)ioJSON->SetPropertyAsString(VJSONFormKeys::strokeDashArray, dashes);
}

}  // namespace ovak
