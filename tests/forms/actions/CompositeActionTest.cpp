// The parse of standard action strings: targets, scopes, parameters,
// "showDialog", and the spaces dropped inside segment names.
#include <gtest/gtest.h>

#include <string>

#include "forms/actions/detail/StdActionURL.h"

using namespace ovak;

// Parses each string of a table into a stCompositeAction and compares every part with the expected
// one. A name with a parameter lands in fName and leaves fBaseName empty; without a parameter it
// is the other way round.
TEST(CompositeAction, TargetsScopesAndParametersAreTakenApart)
{
    // The columns fScope, fName and fParameterAction are checked against the members fSide,
    // fBaseName and fName, in that order. Target 7 means that no target was named.
    struct Case {
        const char* fText;
        int32_t fTarget, fScope;
        bool fHasParameter;
        const char* fName;
        const char* fParameterAction;
        const char* fValue;
    };
    // "paragraph/inside/textAlign?value=left" gives target 2, side 1, name "textAlign" and value
    // "left". A closing "showDialog" becomes the value "?" of the segment before it, so
    // "a/b/showDialog" yields "b". The key before "=" does not matter, as "font?x=?" shows, and an
    // unknown path such as "a/b/c" stays whole as the name.
    const Case cases[] = {
        {"fontBold", 7, 0, false, "fontBold", "", ""},
        {"fontSize?value=12pt", 7, 0, true, "", "fontSize", "12pt"},
        {"font/showDialog", 7, 0, true, "", "font", "?"},
        {"font?value=?", 7, 0, true, "", "font", "?"},
        {"font?x=?", 7, 0, true, "", "font", "?"},
        {"font?value", 7, 0, false, "font?value", "", ""},   // no "=": an unknown action
        {"spell/learn", 0, 0, false, "learn", "", ""},
        {"spell/suggestion?index=2", 0, 0, true, "", "suggestion", "2"},
        {"spell/showDialog", 0, 0, true, "", "spell", "?"},
        {"paragraph/inside/textAlign?value=left", 2, 1, true, "", "textAlign", "left"},
        {"outside/fontItalic", 7, 2, false, "fontItalic", "", ""},
        {"doc/fontBold", 1, 0, false, "fontBold", "", ""},
        {"doc/backgroundColor?value=red", 1, 0, true, "", "backgroundColor", "red"},
        {" font Bold ", 7, 0, false, " font Bold ", "", ""},   // spaces kept in a whole-input name
        {" font Size ?value= 12pt", 7, 0, true, "", "fontSize", "12pt"},
        {"a/b/showDialog", 7, 0, true, "", "b", "?"},
        {"a/b/c", 7, 0, false, "a/b/c", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fText);
        const stCompositeAction action{VString(c.fText)};
        EXPECT_EQ(action.fFullAction.ToStdString(), c.fText);
        EXPECT_EQ(action.fTarget, c.fTarget);
        EXPECT_EQ(action.fSide, c.fScope);
        EXPECT_EQ(action.fHasParameter, c.fHasParameter);
        EXPECT_EQ(action.fBaseName.ToStdString(), c.fName);
        EXPECT_EQ(action.fName.ToStdString(), c.fParameterAction);
        EXPECT_EQ(action.fValue.ToStdString(), c.fValue);
    }
    // Names compare without regard to case.
    EXPECT_TRUE(stCompositeAction(VString("FONTBOLD")).IsAction("fontBold"));
    // Only the name is matched; the value "9pt" plays no part.
    EXPECT_TRUE(stCompositeAction(VString("fontsize?value=9pt")).IsParameterAction("fontSize"));
}
