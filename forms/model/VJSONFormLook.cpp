// The looks of JSON form objects: colours, drawing specifications, dash
// patterns and border styles, read from the object keys and written back.
#include <cmath>
#include <string>

#include "forms/model/VJSONForm.h"
#include "platform/core/VCSS.h"

namespace ovak {

namespace {

const char* const kDashPatterns[] = {"1 7", "1 3", "2 6", "2 2", "6 2", "3 5", "1 1", "1 2"};
const char* const kBorderStyles[] = {"none", "solid", "dotted", "raised", "sunken", "double", "system"};

}  // namespace

bool VJSONForm::GetColor(const VJSONObject* inJSON, const VString& inKey, bool inLine, V8ZColor& ioColor)
{
    VString text;
    if (inJSON == nullptr || !inJSON->GetPropertyAsString(inKey, text))
        return false;
    if (text.EqualToStringRaw(VString("automatic"))) {
        ioColor = inLine ? V8ZColor::sAutomaticLineColor : V8ZColor::sAutomaticFillColor;
        return true;
    }
    if (text.EqualToStringRaw(VString("transparent"))) {
        ioColor.SetKind(V8ZColor::kKind_Transparent);
        return true;
    }
    uint32_t argb = 0;
    if (!VCSSUtil::ParseColor(text, argb))
        return false;
    ioColor.FromARGB(argb);
    return true;
}

VLayoutObjectDrawingSpec VJSONForm::CreateDrawingSpec(const VJSONObject* inJSON, const V8ZColor& inDefaultFill,
                                                      const V8ZColor& inDefaultStroke)
{
    VLayoutObjectDrawingSpec spec;
    V8ZColor line = inDefaultStroke;
    if (!GetColor(inJSON, VString("stroke"), true, line))
        line = inDefaultStroke;
    spec.SetLineColor(line);
    VJSONValue width;
    if (inJSON != nullptr && inJSON->GetProperty(VString("strokeWidth"), width) && width.IsNumber()) {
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
    if (!GetColor(inJSON, VString("fill"), false, fill))
        fill = inDefaultFill;
    spec.SetFillColor(fill);
    return spec;
}

void VJSONForm::GetDashArray(const VJSONObject* inJSON, VLayoutObjectDrawingSpec& ioSpec)
{
    VJSONValue dashes;
    if (inJSON == nullptr || !inJSON->GetProperty(VString("strokeDashArray"), dashes)) {
        ioSpec.SetLineMode(VLayoutObjectDrawingSpec::kLine_Plain);
        return;
    }
    ioSpec.SetLineMode(VLayoutObjectDrawingSpec::kLine_Dashed);
    std::string text;
    if (const VJSONArray* a = dashes.GetArray()) {
        for (size_t i = 0; i < a->GetCount(); ++i) {
            const VJSONValue* v = a->GetAtPtr(i);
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
    if (inJSON == nullptr || !inJSON->GetPropertyAsString(VString("borderStyle"), text))
        return inDefault;
    for (int i = 0; i < 7; ++i)
        if (text.EqualToStringRaw(VString(kBorderStyles[i])))
            return i;
    return 0;
}

void VJSONForm::ConvertAppearanceToJSON(int inStyle, VJSONObject* ioJSON)
{
    if (ioJSON == nullptr || inStyle < 0 || inStyle > 6)
        return;
    (void)ioJSON->SetPropertyAsString(VString("borderStyle"), VString(kBorderStyles[inStyle]));
}

}  // namespace ovak
