// The toolbox CSS: rule sets and typed declarations from a sheet, syntax
// errors, the cascade the matcher applies for one element, and colours.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "platform/core/VCSS.h"

using namespace ovak;

namespace {

CSSProperty::eType FormTypes(const VString& inName)
{
    // Built once, on the first call. The lookup is exact, case included, so names the sheets use
    // without an entry here, such as fill, text, height and fontTheme, come back as UNTYPED.
    static const std::map<std::string, CSSProperty::eType> kTypes = {
        {"top", CSSProperty::AUTOLENGTH},       {"width", CSSProperty::LENGTH},
        {"borderRadius", CSSProperty::NUMBER},  {"display", CSSProperty::BOOL},
        {"stroke", CSSProperty::COLOR},         {"color", CSSProperty::COLOR},
        {"font-family", CSSProperty::FONTFAMILY}, {"font-weight", CSSProperty::FONTWEIGHT},
        {"font-style", CSSProperty::FONTSTYLE}, {"border-style", CSSProperty::BORDERSTYLE},
        {"icon", CSSProperty::URL},             {"font-size", CSSProperty::FONTSIZE_CSS},
        {"textAlign", CSSProperty::TEXTALIGN},
    };
    auto it = kTypes.find(inName.ToStdString());
    return it == kTypes.end() ? CSSProperty::UNTYPED : it->second;
}

// An element with no parent and no sibling, as a form object is matched.
struct Element : ICSSElement {
    // cls holds the whole class list as one text, with blanks between the words. id is kept apart
    // from the attributes map but is still answered through the attribute lookup.
    std::string name, cls, id;
    std::map<std::string, std::string> attributes;
    // Borrowed, not owned: the parent has to outlive the element, and a copied element points at
    // the same parent.
    const ICSSElement* parent = nullptr;
    VString GetElementName() const override { return VString(name.c_str()); }
    VString GetElementClass() const override { return VString(cls.c_str()); }
    bool GetElementAttributeValue(const VString& inName, VString& outValue) const override
    {
        std::string n = inName.ToStdString();
        // The id field answers first, so an "id" entry in the map would not be reached. An empty
        // id still counts as present: the result is true with an empty text.
        if (n == "id") {
            outValue = VString(id.c_str());
            return true;
        }
        // A missing attribute returns false and leaves outValue as the caller had it.
        auto it = attributes.find(n);
        if (it == attributes.end())
            return false;
        outValue = VString(it->second.c_str());
        return true;
    }
    const ICSSElement* GetElementParent() const override { return parent; }
};

// Reduces the matched declarations to one text per property. If a property were listed twice, its
// last entry would overwrite the earlier one. Properties without a matching declaration have no
// key, which is why the tests ask for absence with count().
std::map<std::string, std::string> Winners(const VCSSRuleList& inRules, const ICSSElement& inElement)
{
    std::map<std::string, std::string> out;
    for (const VCSSDeclaration* d : VCSSMatch::GetDeclarations(inRules, inElement))
        out[d->fProperty.ToStdString()] = d->fText.ToStdString();
    return out;
}

}  // namespace

TEST(CSSParser, ReadsRulesWithTypedValues)
{
    const char* sheet =
        "/* a comment { with braces } */\n"
        "button, .big { width: 120px; top: auto; stroke: #ff000080 !important; display: false }\n"
        "#ok { font-family: 'DejaVu Sans', serif; font-weight: bold; font-style: italic; border-style: inset; }\n"
        "input[type=\"text\"] { icon: url(\"pict/a.png\"); font-size: 12pt; fontTheme: 'main'; textAlign: center }\n"
        "@media print { button { width: 1px } }\n"
        "@media screen, all { text { borderRadius: 4 } }\n"
        "@charset \"utf-8\";\n";
    VCSSParser parser(FormTypes);
    VCSSRuleList rules;
    VString message;
    // The parser's message is printed when the parse fails. Stopping here matters because the
    // checks below index straight into rules.
    ASSERT_EQ(parser.Parse(VString(sheet), rules, &message), VE_OK) << message.ToStdString();
    // The four are the button/.big rule, #ok, input, and the text rule inside "@media screen,
    // all", which is added like a top-level rule. @charset adds none.
    ASSERT_EQ(rules.size(), 4u);   // the print block is skipped

    const VCSSRuleSet& first = rules[0];
    // A comma list gives one rule set with two selectors that share the same four declarations.
    ASSERT_EQ(first.fSelectors.size(), 2u);
    EXPECT_EQ(first.fSelectors[0].fCompounds[0].fElement.ToStdString(), "button");
    EXPECT_EQ(first.fSelectors[1].fCompounds[0].fClasses.at(0).ToStdString(), "big");
    ASSERT_EQ(first.fDeclarations.size(), 4u);
    EXPECT_EQ(first.fDeclarations[0].fValue.fNumber, 120);
    EXPECT_EQ(first.fDeclarations[0].fValue.fUnit, CSSProperty::UNIT_PX);
    EXPECT_TRUE(first.fDeclarations[1].fValue.fAuto);
    EXPECT_TRUE(first.fDeclarations[2].fImportant);
    // The raw text ends before "!important"; that part shows up as fImportant alone.
    EXPECT_EQ(first.fDeclarations[2].fText.ToStdString(), "#ff000080");
    // The sheet writes the colour as red, green, blue, alpha, while fColor holds alpha in the top
    // byte: #ff000080 becomes 0x80FF0000.
    EXPECT_EQ(first.fDeclarations[2].fValue.fColor, 0x80FF0000u);
    EXPECT_EQ(first.fDeclarations[3].fValue.fType, CSSProperty::BOOL);
    EXPECT_FALSE(first.fDeclarations[3].fValue.fBool);

    const auto& second = rules[1].fDeclarations;
    // The comma list becomes two strings, and the quotes around the first are removed.
    ASSERT_EQ(second[0].fValue.fStrings.size(), 2u);
    EXPECT_EQ(second[0].fValue.fStrings[0].ToStdString(), "DejaVu Sans");
    // Keywords are stored as numbers in fCode: bold is 700, italic 1, inset 8, and center in the
    // next rule 2.
    EXPECT_EQ(second[1].fValue.fCode, 700);
    EXPECT_EQ(second[2].fValue.fCode, 1);
    EXPECT_EQ(second[3].fValue.fCode, 8);

    const auto& third = rules[2];
    ASSERT_EQ(third.fSelectors[0].fCompounds[0].fAttributes.size(), 1u);
    EXPECT_EQ(third.fSelectors[0].fCompounds[0].fAttributes[0].fValue.ToStdString(), "text");
    EXPECT_EQ(third.fDeclarations[0].fValue.fStrings.at(0).ToStdString(), "pict/a.png");
    EXPECT_EQ(third.fDeclarations[1].fValue.fUnit, CSSProperty::UNIT_PT);
    // fontTheme has no entry in the type table, so the declaration is kept but not typed, and its
    // text retains the quotes that typed strings lose.
    EXPECT_FALSE(third.fDeclarations[2].fTyped);
    EXPECT_EQ(third.fDeclarations[2].fText.ToStdString(), "'main'");
    EXPECT_EQ(third.fDeclarations[3].fValue.fCode, 2);
    EXPECT_EQ(rules[3].fDeclarations[0].fValue.fNumber, 4);
}

TEST(CSSParser, UnitsAndSpecialValues)
{
    // number and unit count where ok is true; in the refused rows they are fillers and are not
    // compared. "3cm" is accepted but its unit is folded into UNIT_OTHER, and "auto" is refused
    // for LENGTH although the AUTOLENGTH property top takes it in the test above.
    struct Case {
        CSSProperty::eType type;
        const char* text;
        bool ok;
        double number;
        int unit;
    } cases[] = {
        {CSSProperty::LENGTH, "10px", true, 10, CSSProperty::UNIT_PX},
        {CSSProperty::LENGTH, "-2.5pt", true, -2.5, CSSProperty::UNIT_PT},
        {CSSProperty::LENGTH, "1.5em", true, 1.5, CSSProperty::UNIT_EM},
        {CSSProperty::LENGTH, "3cm", true, 3, CSSProperty::UNIT_OTHER},
        {CSSProperty::LENGTH, "50%", true, 50, CSSProperty::UNIT_PERCENT},
        {CSSProperty::LENGTH, "0x10", false, 0, 0},
        {CSSProperty::LENGTH, "px", false, 0, 0},
        {CSSProperty::LENGTH, "auto", false, 0, 0},
        {CSSProperty::NUMBER, "7", true, 7, CSSProperty::UNIT_NONE},
        {CSSProperty::NUMBER, "7px", false, 0, 0},
        {CSSProperty::BOOL, "maybe", false, 0, 0},
        {CSSProperty::FONTWEIGHT, "heavy", false, 0, 0},
        {CSSProperty::COLOR, "notacolour", false, 0, 0},
    };
    for (const Case& c : cases) {
        VCSSValue v;
        EXPECT_EQ(VCSSParser::ParseValue(c.type, VString(c.text), v), c.ok) << c.text;
        if (c.ok) {
            // Exact comparison of doubles works here because 10, -2.5, 1.5 and the other expected
            // numbers have exact binary forms.
            EXPECT_EQ(v.fNumber, c.number) << c.text;
            EXPECT_EQ(v.fUnit, c.unit) << c.text;
        }
    }
    // inherit and initial are accepted for a colour and a length although they are neither; the
    // flags tell the caller that there is no value of the asked type to read.
    VCSSValue v;
    ASSERT_TRUE(VCSSParser::ParseValue(CSSProperty::COLOR, VString("inherit"), v));
    EXPECT_TRUE(v.fInherit);
    ASSERT_TRUE(VCSSParser::ParseValue(CSSProperty::LENGTH, VString("initial"), v));
    EXPECT_TRUE(v.fInitial);
}

TEST(CSSParser, SyntaxErrorsAppendNothing)
{
    const char* bad[] = {
        "button { width: 1px ",          // unterminated block
        "button width: 1px }",           // no block
        "button { width 1px }",          // no colon
        "button { : 1px }",              // no property
        "/* open comment",               // unterminated comment
        "} button { width: 1px }",       // stray brace
        "button > { width: 1px }",       // dangling combinator
        "butt$on { width: 1px }",        // bad character
        "button { text: 'open }",        // unterminated string
        "{ width: 1px }",                // no selector
    };
    VCSSParser parser(FormTypes);
    for (const char* text : bad) {
        VCSSRuleList rules;
        // One blank rule set is put in beforehand, so a size of 1 after the failure shows both
        // that nothing was appended and that the caller's earlier rules were not cleared.
        rules.push_back(VCSSRuleSet());
        VString message;
        EXPECT_EQ(parser.Parse(VString(text), rules, &message), VE_CSS_SYNTAX) << text;
        EXPECT_EQ(rules.size(), 1u) << text;
        // rfind with position 0 can match at the start alone, so this asks whether the message
        // begins with "line ".
        EXPECT_EQ(message.ToStdString().rfind("line ", 0), 0u) << text;
    }
    VCSSRuleList rules;
    VString message;
    EXPECT_EQ(parser.Parse(VString("a { x: 1 }\n\nb { y 2 }"), rules, &message), VE_CSS_SYNTAX);
    EXPECT_EQ(message.ToStdString().rfind("line 3", 0), 0u) << message.ToStdString();
}

TEST(CSSMatch, CascadeForOneElement)
{
    const char* sheet =
        "button { stroke: red; width: 10px; text: 'a' }\n"
        ".main { stroke: blue; text: 'b' }\n"
        "#ok { text: 'c' }\n"
        "button { stroke: green !important; width: 20px }\n"
        "* { fill: white }\n"
        "form button { height: 99px }\n"
        "form > button { height: 98px }\n"
        "button:hover { height: 97px }\n"
        "button[action=cancel] { top: 5px }\n"
        "button[action^=ca] { left: 6px }\n"
        "input { stroke: black }\n"
        "button { width: 3.px%; top: nonsense }\n";
    VCSSParser parser(FormTypes);
    VCSSRuleList rules;
    // The last rule holds two values that do not fit their types, yet the parse succeeds: a bad
    // value is not a syntax error, it merely drops out of the cascade.
    ASSERT_EQ(parser.Parse(VString(sheet), rules), VE_OK);

    Element e;
    e.name = "button";
    e.cls = "main other";
    e.id = "ok";
    e.attributes["action"] = "cancel";
    auto w = Winners(rules, e);
    // Three stroke declarations match: red by element name, blue by class, green by element name.
    // Without "!important" the class rule's blue would win.
    EXPECT_EQ(w["stroke"], "green");   // important wins over the class rule
    EXPECT_EQ(w["width"], "20px");     // later rule of the same rank; the invalid one takes no part
    EXPECT_EQ(w["text"], "'c'");       // the id rule is the most specific
    EXPECT_EQ(w["fill"], "white");
    EXPECT_EQ(w.count("height"), 0u);  // combinators and unknown pseudo-classes never match here
    EXPECT_EQ(w["top"], "5px");        // "nonsense" does not parse for a length
    EXPECT_EQ(w["left"], "6px");

    // The same selectors with a parent element.
    Element form;
    form.name = "form";
    e.parent = &form;
    w = Winners(rules, e);
    // With the parent set, both "form button" (99px) and "form > button" (98px) match with equal
    // rank, so the later one wins. The :hover rule comes later still, so 97px here would mean it
    // had matched.
    EXPECT_EQ(w["height"], "98px");

    Element other;
    other.name = "input";
    w = Winners(rules, other);
    EXPECT_EQ(w["stroke"], "black");
    // This element has no class and no id, so just the "*" and input rules apply and none of the
    // three text rules does.
    EXPECT_EQ(w.count("text"), 0u);
}

// One matcher over many elements gives, for each, the declarations of the
// single-element match, in their order: elements that share a name and
// class list but differ in id, attributes or parent keep their own.
TEST(CSSMatch, MatcherOfManyElementsAgreesWithTheSingleMatch)
{
    const char* sheet = "button { stroke: red; width: 10px; text: 'a' }\n"
                        ".main { stroke: blue; text: 'b' }\n"
                        "#ok { text: 'c' }\n"
                        "button { stroke: green !important; width: 20px }\n"
                        "* { fill: white }\n"
                        "form > button { height: 98px }\n"
                        "button:lang(fr) { height: 97px }\n"
                        "button[action=cancel], .main.other { top: 5px }\n"
                        "input, .main { left: 6px !important }\n";
    VCSSParser parser(FormTypes);
    VCSSRuleList rules;
    ASSERT_EQ(parser.Parse(VString(sheet), rules), VE_OK);
    Element form;
    form.name = "form";
    // Elements 0 and 1 share name and classes but differ in id and action; 2 is 1 with a parent; 3
    // and 5 differ in action alone; 6 repeats 0. An answer reused on name and class list without
    // looking further would be wrong for some of these.
    std::vector<Element> elements(7);
    elements[0].name = "button", elements[0].cls = "main other", elements[0].id = "ok";
    elements[0].attributes["action"] = "cancel";
    elements[1].name = "button", elements[1].cls = "main other", elements[1].id = "no";
    elements[2] = elements[1], elements[2].parent = &form;
    elements[3].name = "button", elements[3].cls = "main";
    elements[3].attributes["action"] = "cancel";
    elements[4].name = "input";
    elements[5] = elements[3], elements[5].attributes.clear();
    elements[6] = elements[0];
    VCSSMatcher matcher(rules);
    // The second round asks again once the matcher has seen the whole set, so answers drawn from
    // what it remembers are compared too. Equality is between declaration pointers: both sides
    // must give the same objects of rules in the same order, not just equal texts.
    for (int round = 0; round < 2; ++round)
        for (size_t i = 0; i < elements.size(); ++i)
            EXPECT_EQ(matcher.GetDeclarations(elements[i]), VCSSMatch::GetDeclarations(rules, elements[i]))
                << "element " << i << ", round " << round;
    // The shared pair with and without the id rule's match.
    auto text = [&](const Element& inElement) {
        // Takes the first text declaration, whereas Winners keeps the last. Both expect 'c' for an
        // element that matches three text rules, so the tests count on overruled declarations not
        // being listed. An element without a text declaration gives an empty string.
        for (const VCSSDeclaration* d : matcher.GetDeclarations(inElement))
            if (d->fProperty.ToStdString() == "text")
                return d->fText.ToStdString();
        return std::string();
    };
    EXPECT_EQ(text(elements[0]), "'c'");
    // The id "no" misses the #ok rule, leaving 'a' by element name and 'b' by class; the class
    // wins.
    EXPECT_EQ(text(elements[1]), "'b'");
}

// A matcher kept for many documents forgets its pairs past its limit and
// still answers each element as the single match does.
TEST(CSSMatch, MatcherPastItsMemoryOfPairsStillAgrees)
{
    VCSSParser parser(FormTypes);
    VCSSRuleList rules;
    ASSERT_EQ(parser.Parse(VString("button { width: 1px }\n.c7 { width: 2px }\n#x { width: 3px }"), rules), VE_OK);
    VCSSMatcher matcher(rules);
    Element probe;
    // The probe matches the three rules at once. It is asked before the loop so that its name and
    // class pair is among the first the matcher meets.
    probe.name = "button", probe.cls = "c7", probe.id = "x";
    EXPECT_EQ(matcher.GetDeclarations(probe), VCSSMatch::GetDeclarations(rules, probe));
    Element e;
    e.name = "button";
    for (int i = 0; i < 5000; ++i) {
        // A new class list in each pass gives 5000 different name and class pairs. Pass 7 yields
        // "c7" with id "x", the same as the probe.
        e.cls = "c" + std::to_string(i);
        e.id = i % 2 ? "x" : "y";
        // Stops at the first mismatch, so that one fault does not print thousands of failures.
        ASSERT_EQ(matcher.GetDeclarations(e), VCSSMatch::GetDeclarations(rules, e)) << i;
    }
    EXPECT_EQ(matcher.GetDeclarations(probe), VCSSMatch::GetDeclarations(rules, probe));
    // Same name and class as before but another id: the #x rule must drop out now, even if the
    // pair is remembered from the call just above.
    probe.id = "z";
    EXPECT_EQ(matcher.GetDeclarations(probe), VCSSMatch::GetDeclarations(rules, probe));
}

TEST(CSSMatch, ClassListsAreWordsOfTheWholeList)
{
    // Every class of a selector must be one whole word of the element's
    // list, blanks of any kind between words; non-ASCII letters are letters.
    const char* sheet =
        ".big.box { text: 'both' }\n"
        ".bi { fill: red }\n"
        ".\u0120x { stroke: blue }\n";
    VCSSParser parser(FormTypes);
    VCSSRuleList rules;
    ASSERT_EQ(parser.Parse(VString(sheet), rules), VE_OK);
    struct Case {
        const char* classes;
        const char* text;   // "" when the rule does not match
        bool fill;
    } cases[] = {
        {"a  big\tbox", "'both'", false}, {"box big", "'both'", false}, {"big", "", false},
        {"bigbox bi", "", true},         {"", "", false},            {"bi\nbox", "", true},
    };
    // "a  big\tbox" splits into a, big and box, so .big.box matches. "bigbox bi" has neither big
    // nor box as a word of its own, but bi is one, so just the fill rule matches.
    for (const Case& c : cases) {
        Element e;
        e.name = "button";
        e.cls = c.classes;
        auto w = Winners(rules, e);
        // count() is asked first because reading a missing key with [] would insert it.
        EXPECT_EQ(w.count("text") ? w["text"] : "", c.text) << c.classes;
        EXPECT_EQ(w.count("fill") == 1, c.fill) << c.classes;
        EXPECT_EQ(w.count("stroke"), 0u) << c.classes;
    }
    // A class whose first letter is U+0120 is no blank followed by "x".
    Element e;
    e.name = "button";
    // C4 A0 is the UTF-8 form of U+0120, whose low byte 0x20 is the code of a space; a blank test
    // that cut characters to eight bits would split the word. The escape ends before "x" because x
    // is not a hex digit.
    e.cls = "a\xc4\xa0x";   // "a" U+0120 "x": one word
    EXPECT_EQ(Winners(rules, e).count("stroke"), 0u);
}

TEST(CSSUtil, ParseColor)
{
    // argb has alpha in the top byte, while hex texts put it last. Short forms double each digit:
    // #F008 gives FF, 00, 00 and alpha 88. 50% of 255 is 127.5 and rounds up to 0x80, as does an
    // alpha of 0.5. In rgb(300, -4, 0) the parts are clamped to 255 and 0.
    struct Case {
        const char* text;
        bool ok;
        uint32_t argb;
    } cases[] = {
        {"#f00", true, 0xFFFF0000u},
        {"#F008", true, 0x88FF0000u},
        {"#12ab34", true, 0xFF12AB34u},
        {"#12ab3480", true, 0x8012AB34u},
        {"  Red ", true, 0xFFFF0000u},
        {"grey", true, 0xFF808080u},
        {"rgb(1, 2, 3)", true, 0xFF010203u},
        {"rgb(100%, 0%, 50%)", true, 0xFFFF0080u},
        {"rgba(255,255,255,0.5)", true, 0x80FFFFFFu},
        {"rgb(300, -4, 0)", true, 0xFFFF0000u},
        {"transparent", true, 0x00000000u},
        {"#ABCDEF01", true, 0x01ABCDEFu},
        {" #12ab34 ", true, 0xFF12AB34u},
        {"#12ab34\t", true, 0xFF12AB34u},
        {"#12345", false, 0},
        {"#1234567", false, 0},
        {"#123456789", false, 0},
        {"#", false, 0},
        {"#ggg", false, 0},
        {"#f\xC3\xA9"
         "0",
         false, 0},
        {"rgb(1,2)", false, 0},
        {"rgb(1px,2,3)", false, 0},
        {"automatic", false, 0},
        {"", false, 0},
        // Names of letters alone, in any case, and names with more around.
        {"BLUE", true, 0xFF0000FFu},
        {"Transparent", true, 0x00000000u},
        {"navy ", true, 0xFF000080u},
        {"blu", false, 0},
        {"bluee", false, 0},
        {"yellowyellowyellow", false, 0},
        {"blue1", false, 0},
    };
    for (const Case& c : cases) {
        // The marker value shows that a refused text leaves the output untouched. The return value
        // has to be checked, since "transparent" succeeds with a colour of 0.
        uint32_t argb = 0xDEADBEEFu;
        EXPECT_EQ(VCSSUtil::ParseColor(VString(c.text), argb), c.ok) << c.text;
        EXPECT_EQ(argb, c.ok ? c.argb : 0xDEADBEEFu) << c.text;
    }
}
