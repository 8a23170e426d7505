// Key/value pairs of a built application's property list: keys found in the
// first "dict", "string" values only, and documents that hold none.
#include <gtest/gtest.h>

#include <string>

#include "compiler/VBuildAppSettings.h"
#include "platform/xml/VXMLDom.h"

using ovak::VString;

namespace {

// The order of the pairs matters: "Flag" holds no string, so its lookup runs on to the string
// under "After", and a pair put between them would change the expected text.
const char* const kPlist = R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0">
 <dict>
  <key>Name</key><string>Shop</string>
  <key>Port</key><string>8081</string>
  <key>ReadOnly</key><string>1</string>
  <key>Empty</key><string/>
  <key>Flag</key><true/>
  <key>After</key><string>next value</string>
 </dict>
 <dict><key>Second</key><string>a later dict</string></dict>
</plist>)";

struct Answer {
    bool fFound;
    std::string fText;
};

// The value starts as "untouched", so a lookup that finds nothing can be told from one that finds
// an empty string: "Missing" gives {false, "untouched"}, "Empty" gives {true, ""}. A failed parse
// is recorded but does not stop the lookup.
Answer Text(const char* inDocument, const char* inKey)
{
    ovak::VXmlPrefs prefs;
    EXPECT_TRUE(prefs.InitFromXml(inDocument));
    VString value("untouched");
    const bool found = ovak::GetBuildAppKeyValueText(&prefs, VString(inKey), value);
    return {found, value.ToStdString()};
}

TEST(BuildAppSettings, KeysOfThePropertyList)
{
    const struct {
        const char* fKey;
        bool fFound;
        const char* fText;
    } cases[] = {
        {"Name", true, "Shop"},
        {"Empty", true, ""},
        // A value that is not a string takes the next string of the dict.
        {"Flag", true, "next value"},
        {"Second", true, "a later dict"},   // every dict is searched
        {"Missing", false, "untouched"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fKey);
        const Answer answer = Text(kPlist, c.fKey);
        EXPECT_EQ(answer.fFound, c.fFound);
        EXPECT_EQ(answer.fText, c.fText);
    }

    ovak::VXmlPrefs prefs;
    ASSERT_TRUE(prefs.InitFromXml(kPlist));
    int port = -1;
    EXPECT_TRUE(ovak::GetBuildAppKeyValueLong(&prefs, VString("Port"), port));
    EXPECT_EQ(port, 8081);
    // Put back to -1 because the port still holds 8081; the check below then shows that a missing
    // key leaves the number as it was.
    port = -1;
    EXPECT_FALSE(ovak::GetBuildAppKeyValueLong(&prefs, VString("Missing"), port));
    EXPECT_EQ(port, -1);
    bool flag = false;
    EXPECT_TRUE(ovak::GetBuildAppKeyValueBool(&prefs, VString("ReadOnly"), flag));
    EXPECT_TRUE(flag);
    // Set to true first, so that the false read from the empty string must have been written by
    // the call.
    flag = true;
    EXPECT_TRUE(ovak::GetBuildAppKeyValueBool(&prefs, VString("Empty"), flag));
    EXPECT_FALSE(flag);
    // Unlike the text and number lookups, a missing key here still writes the output: the call
    // returns false and the flag goes from true to false.
    flag = true;
    EXPECT_FALSE(ovak::GetBuildAppKeyValueBool(&prefs, VString("Missing"), flag));
    EXPECT_FALSE(flag);
}

TEST(BuildAppSettings, DocumentsWithoutPairsGiveNoValue)
{
    // Each document must parse, as Text expects it, so the false comes from the lookup and not
    // from broken XML.
    const char* const documents[] = {
        "<settings><dict><key>Name</key><string>Shop</string></dict></settings>",   // root not "plist"
        "<plist><dict/></plist>",                                                   // a dict without keys
        "<plist/>",
    };
    for (const char* document : documents) {
        SCOPED_TRACE(document);
        EXPECT_FALSE(Text(document, "Name").fFound);
    }
    // No preferences at all.
    VString value;
    EXPECT_FALSE(ovak::GetBuildAppKeyValueText(nullptr, VString("Name"), value));
}

}   // namespace
