// The method editor's text helpers: the title a method file's place in the
// sources gives, the file's lines as the editor shows them (its attributes
// line kept, so that a line's number is the file's), the range of a line
// to select, and the attributes line split from the code to save.
#include <gtest/gtest.h>

#include <string>

#include "design/debugger/VMethodEditor.h"

using namespace ovak;

TEST(MethodEditorText, TheTitleNamesTheMethodsKindAndName)
{
    struct Case {
        const char* path;
        const char* title;
    } const cases[] = {
        {"/p/Project/Sources/Methods/Compute.8zm", "Method: Compute"},
        {"/p/Project/Sources/Methods/a%2Fb.8zm", "Method: a/b"},
        {"/p/Project/Sources/DatabaseMethods/onStartup.8zm", "Database Method: onStartup"},
        {"/p/Project/Sources/Triggers/table_2.8zm", "Trigger: table_2"},
        {"/p/Project/Sources/Forms/Entry/method.8zm", "Form Method: Entry"},
        {"/p/Project/Sources/Forms/Entry/ObjectMethods/Button1.8zm", "Object Method: Entry.Button1"},
        {"/p/Project/Sources/TableForms/3/List/ObjectMethods/B.8zm", "Object Method: List.B"},
        {"/p/Project/Sources/TableForms/3/List/method.8zm", "Form Method: List"},
        {"/elsewhere/Loose.8zm", "Loose"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(methodeditor::TitleOfMethodFile(VFilePath(VString(c.path))).ToStdString(), c.title) << c.path;
}

TEST(MethodEditorText, TheFileShowsWithItsAttributesLineAndItsLinesNumberedAsTheFiles)
{
    // CR LF and LF both end lines; the last line end closes the last line.
    const VString shown = methodeditor::ShownMethodText("//%attributes = {\"shared\":true}\n$a:=1\r\nALERT(1)\n");
    EXPECT_EQ(shown.ToStdString(), "//%attributes = {\"shared\":true}\r$a:=1\rALERT(1)");
    int32_t start = 0, end = 0;
    ASSERT_TRUE(methodeditor::LineRange(shown, 3, start, end));
    VString line;
    shown.GetSubString(start + 1, end - start, line);
    EXPECT_EQ(line.ToStdString(), "ALERT(1)");
    ASSERT_TRUE(methodeditor::LineRange(shown, 1, start, end));
    EXPECT_EQ(start, 0);
    EXPECT_FALSE(methodeditor::LineRange(shown, 4, start, end));
    EXPECT_FALSE(methodeditor::LineRange(shown, 0, start, end));
    // A file without attributes line shows as it is; an empty one is empty.
    EXPECT_EQ(methodeditor::ShownMethodText("x:=1\n\ny:=2").ToStdString(), "x:=1\r\ry:=2");
    EXPECT_EQ(methodeditor::ShownMethodText("").ToStdString(), "");
    ASSERT_TRUE(methodeditor::LineRange(VString("x:=1\r\ry:=2"), 2, start, end));
    EXPECT_EQ(start, end);   // the empty second line
}

TEST(MethodEditorText, SavingSplitsTheAttributesLineFromTheCode)
{
    std::string attributes;
    VString code;
    methodeditor::SplitMethodText("//%attributes = {}\nShow alert(\"hi\")\n$b:=2", attributes, code);
    EXPECT_EQ(attributes, "//%attributes = {}");
    EXPECT_EQ(code.ToStdString(), "Show alert(\"hi\")\r$b:=2");
    // A first line that only mentions the attributes further on is code.
    methodeditor::SplitMethodText("x:=1 //%attributes\n", attributes, code);
    EXPECT_EQ(attributes, "");
    EXPECT_EQ(code.ToStdString(), "x:=1 //%attributes");
}
