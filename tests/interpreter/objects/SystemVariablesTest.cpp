// The system variables of a process: present from the start with their
// kinds frozen, written by the context for commands, and converted when
// code assigns them.
#include <gtest/gtest.h>

#include "InterpreterHarness.h"

using interp_test::Harness;

namespace {

TEST(SystemVariables, InitialValuesAndFrozenKinds)
{
    Harness h;
    EXPECT_EQ(h.Kind("OK"), CV_Long);
    EXPECT_EQ(h.Real("OK"), 0.0);
    EXPECT_EQ(h.Text("Document"), "");
    EXPECT_EQ(h.Real("FldDelimit"), 9.0);
    EXPECT_EQ(h.Real("RecDelimit"), 13.0);
    EXPECT_EQ(h.Real("Error"), 0.0);
    // Code that assigns them keeps their kind.
    EXPECT_EQ(h.Run("OK:=1.0\nError:=2.6"), 0);
    EXPECT_EQ(h.Kind("OK"), CV_Long);
    EXPECT_EQ(h.Real("Error"), 3.0);
    EXPECT_EQ(h.Run("OK:=\"yes\""), 54);
}

TEST(SystemVariables, ContextAccessors)
{
    Harness h;
    h.Context().SetOKVariable(true);
    EXPECT_TRUE(h.Context().GetOKVariable());
    EXPECT_EQ(h.Real("OK"), 1.0);
    h.Context().SetDocumentVariable(ovak::VString("/tmp/file.txt"));
    EXPECT_EQ(h.Text("Document"), "/tmp/file.txt");
    unsigned short field = 0, record = 0;
    ASSERT_EQ(h.Run("FldDelimit:=300\nRecDelimit:=10"), 0);
    h.Context().GetImportDelimiters(&field, &record);
    EXPECT_EQ(field, 300 & 0xFF);   // the low 8 bits
    EXPECT_EQ(record, 10);
    // OK written by code is what the context reads.
    ASSERT_EQ(h.Run("OK:=0"), 0);
    EXPECT_FALSE(h.Context().GetOKVariable());
}

TEST(SystemVariables, OKRemovedAndMadeAgainIsTheOneWritten)
{
    // OK written, removed from the process variables and written again:
    // the context writes the new variable, not the entry it wrote before.
    // The same after every process variable is cleared.
    Harness h;
    h.Context().SetOKVariable(true);
    ASSERT_TRUE(h.Context().RemoveVariable(1, reinterpret_cast<const unsigned char*>("\x02OK")));
    EXPECT_EQ(h.Cell("OK"), nullptr);
    h.Context().SetOKVariable(true);
    EXPECT_EQ(h.Kind("OK"), CV_Long);
    EXPECT_EQ(h.Real("OK"), 1.0);
    EXPECT_TRUE(h.Context().GetOKVariable());
    h.Context().GetProcessVariables().Clear();
    h.Context().SetOKVariable(false);
    EXPECT_EQ(h.Kind("OK"), CV_Long);
    EXPECT_EQ(h.Real("OK"), 0.0);
    h.Context().SetOKVariable(true);
    EXPECT_TRUE(h.Context().GetOKVariable());
    EXPECT_EQ(h.Real("OK"), 1.0);
}

}  // namespace
