// Method paths: every kind round trips between its names and its text, the
// escaping of parts, malformed texts and the database method names.
#include <gtest/gtest.h>

#include <string>

#include "project/VMethodPath.h"

using namespace ovak;

namespace {

// Turns the path back into text through the out parameter of GetPath and hands it over as UTF-8,
// so the tests can compare it with plain literals.
std::string Text(const VMethodPath& inPath)
{
    VString s;
    inPath.GetPath(s);
    return s.ToStdString();
}

TEST(MethodPath, EveryKindRoundTrips)
{
    // One row gives the text to parse and the parts expected from it. An empty string means that
    // the kind has no such part, or, for a form, that the path names the form method and so has no
    // object name.
    struct Case {
        const char* fText;
        int32_t fKind;
        const char* fName;
        const char* fTable;
        const char* fObject;
    } cases[] = {
        {"Compute", VMethodPath::kProjectMethod, "Compute", "", ""},
        {"a%2Fb%25c", VMethodPath::kProjectMethod, "a/b%c", "", ""},
        {"[databaseMethod]/onStartup", VMethodPath::kDatabaseMethod, "onStartup", "", ""},
        {"[databaseMethod]/on%41", VMethodPath::kDatabaseMethod, "on%41", "", ""},   // raw, never decoded
        {"[trigger]/Invoice%3ALines", VMethodPath::kTrigger, "", "Invoice:Lines", ""},
        {"[projectForm]/Main/{formMethod}", VMethodPath::kProjectForm, "Main", "", ""},
        {"[projectForm]/Main/Button%2A1", VMethodPath::kProjectForm, "Main", "", "Button*1"},
        {"[tableForm]/Invoices/Input/{formMethod}", VMethodPath::kTableForm, "Input", "Invoices", ""},
        {"[tableForm]/Invoices/Input/ok%3F", VMethodPath::kTableForm, "Input", "Invoices", "ok?"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fText);
        VMethodPath path{VString(c.fText)};
        EXPECT_EQ(path.GetKind(), c.fKind);
        EXPECT_EQ(path.GetName().ToStdString(), c.fName);
        EXPECT_EQ(path.GetTableName().ToStdString(), c.fTable);
        EXPECT_EQ(path.GetObjectName().ToStdString(), c.fObject);
        // The text has to come back unchanged, so a decoded part such as "Invoice:Lines" is
        // written again as "Invoice%3ALines".
        EXPECT_EQ(Text(path), c.fText);
    }
}

TEST(MethodPath, BuildersEncodeEveryReservedCharacter)
{
    VMethodPath path;
    // After C++ unescaping this is ten reserved characters and a plain x. The percent sign has to
    // be encoded too, or the "%x" at the end would be read back as the start of an escape.
    path.InitFromProjectMethod(VString("\\/:*?\"<>|%x"));
    EXPECT_EQ(Text(path), "%5C%2F%3A%2A%3F%22%3C%3E%7C%25x");
    VMethodPath back{VString(Text(path).c_str())};
    EXPECT_EQ(back.GetName().ToStdString(), "\\/:*?\"<>|%x");

    // The slash inside the table name is escaped so that it does not count as a separator, and the
    // empty object name is written as {formMethod}.
    path.InitFromTableFormObjectMethod(VString("T/1"), VString("F"), VString(""));
    EXPECT_EQ(Text(path), "[tableForm]/T%2F1/F/{formMethod}");
    // Database method names are written raw, so the percent sign stays as it is.
    path.InitFromDatabaseMethod(VString("a%b"));
    EXPECT_EQ(Text(path), "[databaseMethod]/a%b");
}

TEST(MethodPath, WrongPartCountsAreKindNoneAndKeepTheirText)
{
    // A table form path needs four parts, a project form path three, a trigger or database method
    // path two. The last text has no name part at all and still does not pass for a project
    // method.
    for (const char* text : {"[tableForm]/Invoices/Input", "[projectForm]/Main", "[trigger]/A/B",
                             "[databaseMethod]/a/b", "[DATABASEMETHOD]"}) {
        SCOPED_TRACE(text);
        VMethodPath path{VString(text)};
        EXPECT_EQ(path.GetKind(), VMethodPath::kNone);
        EXPECT_EQ(Text(path), text);
    }
}

TEST(MethodPath, DecodingOfIllFormedEscapes)
{
    struct Case {
        const char* fIn;
        // A std::string with an explicit length, because the last row expects a zero character
        // that would end a C string early.
        std::string fOut;
    } cases[] = {
        {"ab%4", "ab4"},      // a '%' with one character after it is dropped
        {"ab%", "ab"},
        {"%41%42", "AB"},
        {"%zz!", std::string("\0!", 2)},   // not hexadecimal: reads as 0
    };
    for (const auto& c : cases) {
        VString s(c.fIn);
        VMethodPath::DecodePartOfMethodPath(s);
        EXPECT_EQ(s.ToStdString(), c.fOut) << c.fIn;
    }
}

TEST(MethodPath, DatabaseMethodNames)
{
    // Starts at a value no call gives, so the first check also shows that the index was written.
    int32_t index = -1;
    EXPECT_TRUE(VMethodPath::GetDatabaseMethodIndexFromPathName(VString("onDrop"), index));
    EXPECT_EQ(index, 11);
    EXPECT_TRUE(VMethodPath::GetDatabaseMethodIndexFromPathName(VString("ONSTARTUP"), index));
    EXPECT_EQ(index, 1);
    // The index still holds 1 from the call before, so the 0 that follows shows that a failed
    // lookup resets it.
    EXPECT_FALSE(VMethodPath::GetDatabaseMethodIndexFromPathName(VString("none"), index));
    EXPECT_EQ(index, 0);
    EXPECT_FALSE(VMethodPath::GetDatabaseMethodIndexFromPathName(VString("onNothing"), index));
    VString name;
    // Indexes run from 1 to 18; 0 and 19 lie just outside and are refused.
    EXPECT_TRUE(VMethodPath::GetDatabaseMethodPathName(18, name));
    EXPECT_EQ(name.ToStdString(), "onMobileAppAction");
    EXPECT_FALSE(VMethodPath::GetDatabaseMethodPathName(0, name));
    EXPECT_FALSE(VMethodPath::GetDatabaseMethodPathName(19, name));
}

}  // namespace
