// The DOM commands run from methods: parsing and its errors, references,
// navigation and reading, creation, editing and export.
#include <gtest/gtest.h>

#include <string>

#include "InterpreterHarness.h"
#include "soap/VXMLMgr.h"

using interp_test::Harness;

namespace {

const bool kInstalled = (ovak::InstallXMLCommands(), true);

const std::string kNull(32, '0');

}  // namespace

TEST(XMLDomCommands, ParseAndWalk)
{
    ASSERT_TRUE(kInstalled);
    Harness h;
    ASSERT_EQ(h.Run("vRoot:=Parse xml blob(\"<Root a='1'><!--c--><Item>one</Item>text<Item>two</Item></Root>\")\n"
                    "vFirst:=Get first xml element(vRoot;vName;vValue)\n"
                    "vNext:=Get next xml element(vFirst)\n"
                    "Get xml element value(vNext;vValue2)\n"
                    "vCount:=Count xml element(vRoot;\"Item\")\n"
                    "Get xml attribute by name(vRoot;\"a\";vA)\n"),
              0);
    EXPECT_EQ(h.Text("vRoot").size(), 32u);
    EXPECT_NE(h.Text("vRoot"), kNull);
    EXPECT_EQ(h.Text("vName"), "Item");
    EXPECT_EQ(h.Text("vValue"), "one");
    EXPECT_EQ(h.Text("vValue2"), "two");
    EXPECT_DOUBLE_EQ(h.Real("vCount"), 2);
    EXPECT_EQ(h.Text("vA"), "1");
}
