// fuzz-libs: platform_core toolbox
// Feeds arbitrary bytes to the CSS parser as a style sheet, with a few
// typed properties, and matches what parses against one element.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/core/VCSS.h"
#include "platform/core/VError.h"

using namespace ovak;

namespace {

// Gives the parser the value type for a property name. The match is exact and case-sensitive, so
// "width" yields AUTOLENGTH while "Width" falls through to UNTYPED.
CSSProperty::eType Types(const VString& inName)
{
    std::string n = inName.ToStdString();
    if (n == "width" || n == "top")
        return CSSProperty::AUTOLENGTH;
    if (n == "color" || n == "fill")
        return CSSProperty::COLOR;
    if (n == "font-family")
        return CSSProperty::FONTFAMILY;
    if (n == "border-style")
        return CSSProperty::BORDERSTYLE;
    if (n == "icon")
        return CSSProperty::URL;
    return CSSProperty::UNTYPED;
}

struct Element : ICSSElement {
    VString GetElementName() const override { return VString("button"); }
    VString GetElementClass() const override { return VString("a b"); }
    bool GetElementAttributeValue(const VString& inName, VString& outValue) const override
    {
        // Echoes the name back, so every attribute exists: under CSS rules [type] and [type=type]
        // hold for this element, [type=submit] does not.
        outValue = inName;
        return true;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    VString text;
    text.FromBlock(data, size, VTC_UTF_8);
    VCSSParser parser(Types);
    VCSSRuleList rules;
    VString message;
    // Rules are matched only after a successful parse; a refused sheet's rules are never used.
    if (parser.Parse(text, rules, &message) == VE_OK) {
        Element element;
        (void)VCSSMatch::GetDeclarations(rules, element);
    }
    // The fuzzer runs many inputs in one process, so errors left by this one would otherwise carry
    // over into the next.
    VErrorContext::Current().Clear();
    return 0;
}
