// The toolbox's CSS: a parser of style sheet texts into rule sets (selector
// lists with their declarations, each declaration typed by the caller's
// table of property types), a matcher that picks, per property, the winning
// declaration for one element through element callbacks, and VCSSUtil with
// the CSS colour parser.
// Thread rule: parsers, rule lists and matchers are used by one task at a
// time; VCSSUtil is stateless.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/core/VString.h"
#include "platform/core/VTypes.h"

namespace ovak {

// A style sheet text that the parser cannot read.
constexpr VError VE_CSS_SYNTAX = MakeError(kCOMPONENT_TOOLBOX, 420);

// Value types and units of typed declarations.
class CSSProperty {
public:
    enum eType : int {
        LENGTH = 0,
        FONTSIZE = 1,
        AUTOLENGTH = 2,   // a length or "auto"
        NUMBER = 5,
        URL = 6,
        FONTFAMILY = 11,
        FONTSTYLE = 12,
        FONTWEIGHT = 13,
        TEXTDECORATION = 14,
        TEXTALIGN = 18,
        VERTICALALIGN = 20,
        BORDERSTYLE = 21,
        COLOR = 23,
        FONTSIZE_CSS = 38,
        BOOL = 54,
        UNTYPED = -1,   // the declaration keeps only its text
    };
    enum eUnit : int {
        UNIT_NONE = 0,
        UNIT_PX = 1,
        UNIT_PERCENT = 2,
        UNIT_PT = 3,
        UNIT_EM = 7,
        UNIT_OTHER = 255,   // a unit the toolbox does not convert
    };
};

// A typed value. Codes: font style 0 normal, 1 italic, 2 oblique; font
// weight 100..900 (bold 700, normal 400); text decoration 0 none,
// 1 underline, 2 line-through, 3 overline; border style 0 none, 1 hidden,
// 2 dotted, 3 dashed, 4 solid, 5 double, 6 groove, 7 ridge, 8 inset,
// 9 outset; alignments 1 left/top, 2 center/middle, 3 right/bottom,
// 4 justify.
struct VCSSValue {
    CSSProperty::eType fType = CSSProperty::UNTYPED;
    bool fInherit = false;   // the value "inherit"
    bool fInitial = false;   // the value "initial"
    bool fAuto = false;      // "auto" of an AUTOLENGTH
    double fNumber = 0;
    int fUnit = CSSProperty::UNIT_NONE;
    int fCode = 0;
    bool fBool = false;
    uint32_t fColor = 0;                 // 0xAARRGGBB
    std::vector<VString> fStrings;       // font families; a URL or string is fStrings[0]
};

struct VCSSDeclaration {
    VString fProperty;
    VString fText;           // the value text as written, trimmed, without "!important"
    bool fImportant = false;
    bool fTyped = false;     // the property has a type in the parser's table
    VCSSValue fValue;        // when fTyped
};

// One compound of a selector: element name ("" or "*" for any), id,
// classes, attribute tests and pseudo-classes, with the combinator that
// joins it to the compound before it (' ', '>', '+', '~'; 0 for the first).
struct VCSSAttributeTest {
    VString fName;
    char fOperator = 0;   // 0 presence, '=' equals, '~' word, '|' dash prefix, '^' prefix, '$' suffix, '*' contains
    VString fValue;
};
struct VCSSCompound {
    char fCombinator = 0;
    VString fElement;
    VString fId;
    std::vector<VString> fClasses;
    std::vector<VCSSAttributeTest> fAttributes;
    std::vector<VString> fPseudo;   // ":lang(x)" keeps "lang(x)"; any other pseudo-class never matches
};
struct VCSSSelector {
    std::vector<VCSSCompound> fCompounds;
    // (ids, classes + attributes + pseudo-classes, elements)
    uint32_t GetSpecificity() const;
};

struct VCSSRuleSet {
    std::vector<VCSSSelector> fSelectors;
    std::vector<VCSSDeclaration> fDeclarations;
};

using VCSSRuleList = std::vector<VCSSRuleSet>;

// Parses style sheet texts. Rules of @media blocks are read only when the
// media list names "all" or "screen" (or none); other at-rules are skipped.
class VCSSParser {
public:
    using TypeLookup = std::function<CSSProperty::eType(const VString& inProperty)>;
    // Without a lookup every declaration is untyped.
    explicit VCSSParser(TypeLookup inTypes = nullptr);

    // Appends the text's rules to ioRules. On a syntax error nothing is
    // appended, the result is VE_CSS_SYNTAX and outMessage says where.
    [[nodiscard]] VError Parse(const VString& inText, VCSSRuleList& ioRules, VString* outMessage = nullptr) const;
    // Parses one value text for a property of the given type.
    static bool ParseValue(CSSProperty::eType inType, const VString& inText, VCSSValue& outValue);

private:
    TypeLookup fTypes;
};

// The element callbacks of the matcher. An element without a parent or a
// previous sibling answers null; only single-element selectors match it.
class ICSSElement {
public:
    virtual ~ICSSElement() = default;
    virtual VString GetElementName() const = 0;
    virtual VString GetElementClass() const = 0;   // space-separated class names
    virtual VString GetElementLangType() const { return VString(); }
    // The attribute's value as text; false when the element lacks it. The
    // attribute "id" gives the element's id.
    virtual bool GetElementAttributeValue(const VString& inName, VString& outValue) const = 0;
    virtual const ICSSElement* GetElementParent() const { return nullptr; }
    virtual const ICSSElement* GetElementPrevious() const { return nullptr; }
};

class VCSSMatch {
public:
    static bool Matches(const VCSSSelector& inSelector, const ICSSElement& inElement);
    // The declarations that win for the element, one per property, in the
    // order of their first appearance: important before normal, then the
    // higher specificity, then the later rule. Typed declarations whose value
    // did not parse take no part.
    static std::vector<const VCSSDeclaration*> GetDeclarations(const VCSSRuleList& inRules,
                                                                 const ICSSElement& inElement);
};

// Matches many elements against one rule list with the results of
// VCSSMatch::GetDeclarations: the rules whose selectors test only the
// element's name and classes are matched once per name and class list,
// the others (ids, attributes, pseudo-classes, combinators) for each
// element. The rule list must outlive the matcher and stay unchanged.
class VCSSMatcher {
public:
    explicit VCSSMatcher(const VCSSRuleList& inRules);
    ~VCSSMatcher();
    VCSSMatcher(const VCSSMatcher&) = delete;
    VCSSMatcher& operator=(const VCSSMatcher&) = delete;

    // Valid until the next call or the matcher's end.
    const std::vector<const VCSSDeclaration*>& GetDeclarations(const ICSSElement& inElement);

private:
    static constexpr size_t kKnownLimit = 4096;
    struct Known {
        std::vector<uint32_t> fRanks;   // by rule: 0 unmatched, else specificity + 1
        std::vector<const VCSSDeclaration*> fDeclarations;
    };
    const VCSSRuleList& fRules;
    std::vector<bool> fPerElement;
    bool fAnyPerElement = false;
    std::unordered_map<std::u16string, Known> fByNameAndClass;   // name's length, name, class list
    std::u16string fKey;                                         // the key of the last call
    std::vector<const VCSSDeclaration*> fElementDeclarations;    // the last per-element answer
};

class VCSSUtil {
public:
    // "#rgb", "#rgba", "#rrggbb", "#rrggbbaa", "rgb()", "rgba()" (numbers or
    // percentages, alpha 0..1), "transparent" and the basic colour names.
    // outARGB: 0xAARRGGBB. False, with outARGB unchanged, for anything else.
    static bool ParseColor(const VString& inText, uint32_t& outARGB);
};

}  // namespace ovak
