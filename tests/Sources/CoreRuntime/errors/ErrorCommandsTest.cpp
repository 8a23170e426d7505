// The error and code-execution commands as method lines: the error-catching
// method, errors thrown by number or object with their signature and bag,
// (the number-and-object form through its handler), assertions and their
// switch, aborting, methods and commands run by name,
// formulas run from text and command names.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>

#include "../support/ValueCall.h"
#include "InterpreterHarness.h"
#include "interpreter/context/VDBLanguageContext_interpreted.h"
#include "interpreter/context/VDBLanguageRoot.h"
#include "platform/core/VError.h"
#include "platform/core/VValueBag.h"

using interp_test::Harness;

namespace {

// The upper 32 bits of the error code hold the signature as four characters, the first in the
// highest byte: 0x61626364 there reads "abcd". The lower 32 bits take no part.
std::string Signature(ovak::VError inCode)
{
    const uint32_t s = uint32_t(inCode >> 32);
    return std::string{char(s >> 24), char(s >> 16), char(s >> 8), char(s)};
}

}  // namespace

TEST(ErrorCommands, ErrorCatchingMethodIsInstalledAndRemoved)
{
    Harness h;
    h.DeclareMethods({"catcher"});
    h.AddMethod("catcher", "<>caught:=<>caught+1");
    // Array length of a plain number is the error under test. Since the method catches it, Run
    // gives 0 and the line after the failing one still executes.
    ASSERT_EQ(h.Run("<>caught:=0\nvX:=5\nOn error call(\"catcher\")\nvName:=Get on error call\nvN:=Array length(vX)\n"
                    "vAfter:=1"),
              0);
    EXPECT_EQ(h.Text("vName"), "catcher");
    EXPECT_EQ(h.Real("<>caught"), 1);
    EXPECT_EQ(h.Real("vAfter"), 1);
    // The same failing line, now with no method installed: its error 52 comes out of Run, and the
    // count stays at 1. The name is read before the failing line, because nothing after that line
    // would run.
    EXPECT_EQ(h.Run("On error call(\"\")\nvName:=Get on error call\nvN:=Array length(vX)"), 52);
    EXPECT_EQ(h.Text("vName"), "");
    EXPECT_EQ(h.Real("<>caught"), 1);
}

TEST(ErrorCommands, ThrowingByNumberAndByObject)
{
    Harness h;
    {
        // Each block has its own collector, so Numbers() lists just the errors of that block's
        // call.
        vctest::Errors errors;
        vctest::Call call(h);
        call.Long(1).Text("first failure");
        (void)call.Command(1520);
        ASSERT_EQ(errors.Numbers(), std::vector<int>{1});
        ovak::VErrorBase* e = ovak::VErrorContext::Current().GetLast();
        EXPECT_EQ(Signature(e->GetError()), "host");
        ovak::VString text;
        EXPECT_TRUE(e->GetString("error_description", text));
        EXPECT_EQ(text.ToStdString(), "first failure");
    }
    {
        vctest::Errors errors;
        vctest::Call call(h);
        // The code gives the number and the component gives the four characters of the signature.
        // An extra member such as detail lands in the error's bag under its own name, while
        // description is not found there under that name.
        call.Json(R"({"code":7,"component":"abcd","description":"bad","detail":"x"})");
        (void)call.Command(1520);
        ASSERT_EQ(errors.Numbers(), std::vector<int>{7});
        ovak::VErrorBase* e = ovak::VErrorContext::Current().GetLast();
        EXPECT_EQ(Signature(e->GetError()), "abcd");
        ovak::VString text;
        EXPECT_TRUE(e->GetString("detail", text));
        EXPECT_EQ(text.ToStdString(), "x");
        EXPECT_FALSE(e->GetString("description", text));
    }
    {
        vctest::Errors errors;
        vctest::Call call(h);
        // Without a code the number is -1, and without a component the signature falls back to
        // "host", as in the number form.
        call.Json(R"({"description":"no code"})");
        (void)call.Command(1520);
        ASSERT_EQ(errors.Numbers(), std::vector<int>{-1});
        EXPECT_EQ(Signature(ovak::VErrorContext::Current().GetLast()->GetError()), "host");
    }
    for (const char* nothing : {"", "text"}) {
        vctest::Errors errors;
        vctest::Call call(h);
        // The empty entry pushes no parameter at all; the other pushes a lone text. Called
        // directly, the handler raises nothing for that text, whereas a method line with the same
        // argument is refused before the handler runs.
        if (*nothing != 0)
            call.Text(nothing);
        (void)call.Command(1520);   // outside the error method, or neither number nor object
        EXPECT_TRUE(errors.Numbers().empty()) << nothing;
    }
}

TEST(ErrorCommands, AssertionsAndTheirSwitch)
{
    Harness h;
    ASSERT_EQ(h.Run("Check assertion(1=1;\"fine\")\nvE:=Get assert enabled"), 0);
    EXPECT_TRUE(h.Bool("vE"));
    EXPECT_EQ(h.Run("Check assertion(1=2;\"sizes differ\")"), -10518);
    // While assertions are on, a false value raises the error here too, instead of just being
    // returned.
    EXPECT_EQ(h.Run("vA:=Asserted value(False)"), -10518);
    {
        vctest::Errors errors;
        vctest::Call call(h);
        // Pushing the parameters directly leaves the error within reach, so its message can be
        // read from the bag under "assertion".
        call.Value(ovak::VJSONValue(ovak::JSON_false)).Text("the message");
        (void)call.Command(1129);
        ASSERT_EQ(errors.Numbers(), std::vector<int>{-10518});
        ovak::VString text;
        EXPECT_TRUE(ovak::VErrorContext::Current().GetLast()->GetString("assertion", text));
        EXPECT_EQ(text.ToStdString(), "the message");
    }
    // With assertions off, Asserted value raises nothing but still hands back its condition.
    // Testing both False and True shows that the value passes through and is not a constant.
    ASSERT_EQ(h.Run("Set assert enabled(False;*)\nvE:=Get assert enabled\nvA:=Asserted value(False)\nvB:=Asserted value(True)"),
              0);
    EXPECT_FALSE(h.Bool("vE"));
    EXPECT_FALSE(h.Bool("vA"));
    EXPECT_TRUE(h.Bool("vB"));
    EXPECT_EQ(h.Run("Check assertion(1=2)"), 0);
    // The form without "*" also replaces the setting this process made for itself with "*" above.
    ASSERT_EQ(h.Run("Set assert enabled(True)\nvE:=Get assert enabled"), 0);
    EXPECT_TRUE(h.Bool("vE"));
}

// Without "*" the switch reaches every process of the database, and the
// processes started later; with "*" only the process that sets it.
TEST(ErrorCommands, AssertSwitchActsOnAllProcesses)
{
    Harness h;
    // otherBefore, otherAfter and later start at the opposite of what is expected, so a thread
    // that stored nothing would fail the test.
    bool otherBefore = false, otherAfter = true, otherStar = false, later = true;
    // A second context on the same root plays the other process. Each thread that reads it is
    // joined at once, so the captured flags are written before they are checked.
    auto other = std::make_unique<VDBLanguageContext_interpreted>(&h.Root());
    std::thread([&] { otherBefore = other->AreAssertionsEnabled(); }).join();
    ASSERT_EQ(h.Run("Set assert enabled(False)\nvE:=Get assert enabled"), 0);
    EXPECT_FALSE(h.Bool("vE"));
    std::thread([&] {
        otherAfter = other->AreAssertionsEnabled();
        // Built after the switch went off, so it shows the value a new process starts with. It is
        // gone when the lambda ends, which is why two contexts are counted below, not three.
        VDBLanguageContext_interpreted started(&h.Root());
        later = started.AreAssertionsEnabled();
    }).join();
    EXPECT_TRUE(otherBefore);
    EXPECT_FALSE(otherAfter);
    EXPECT_FALSE(later);
    // "*": this process only; the other keeps its switch off.
    ASSERT_EQ(h.Run("Set assert enabled(True;*)\nvE:=Get assert enabled"), 0);
    EXPECT_TRUE(h.Bool("vE"));
    std::thread([&] { otherStar = other->AreAssertionsEnabled(); }).join();
    EXPECT_FALSE(otherStar);
    // The "*" form leaves the root's own value alone, so it is still off from the earlier call.
    EXPECT_FALSE(h.Root().GetAssertEnabled());
    ASSERT_EQ(h.Run("Set assert enabled(True)"), 0);
    EXPECT_TRUE(other->AreAssertionsEnabled());
    EXPECT_EQ(h.Root().CountLanguageContexts(), 2u);
    other.reset();
    EXPECT_EQ(h.Root().CountLanguageContexts(), 1u);
}

TEST(ErrorCommands, AbortEndsTheRunningCode)
{
    Harness h;
    // Aborting makes Run give a nonzero result. The assignment before it is kept, and the variable
    // after it is never created, hence the null cell.
    EXPECT_NE(h.Run("vBefore:=1\nAbort code\nvAfter:=1"), 0);
    EXPECT_EQ(h.Real("vBefore"), 1);
    EXPECT_EQ(h.Cell("vAfter"), nullptr);
}

// Without a debugger a trace shows nothing, and the method goes on.
TEST(ErrorCommands, TracingWithoutADebuggerGoesOn)
{
    Harness h;
    ASSERT_EQ(h.Run("Start tracing\nvTraced:=1\nNo trace\nvAfter:=2"), 0);
    EXPECT_EQ(h.Real("vTraced"), 1);
    EXPECT_EQ(h.Real("vAfter"), 2);
}

TEST(ErrorCommands, MethodsAndCommandsRunByName)
{
    Harness h;
    h.DeclareMethods({"addone"});
    h.AddMethod("addone", "$0:=$1+1");
    // The second parameter receives the result and the later ones become the method's own: 4
    // arrives as $1, and $0 gives back 5. ":C16" names a command by its number, here the text
    // length, so "abcd" gives 4. OK is copied after each call because the next one sets it again.
    ASSERT_EQ(h.Run("Execute method(\"addone\";vR;4)\nvOK:=OK\nExecute method(\":C16\";vLen;\"abcd\")\nvOK2:=OK"), 0);
    EXPECT_EQ(h.Real("vR"), 5);
    EXPECT_EQ(h.Real("vOK"), 1);
    EXPECT_EQ(h.Real("vLen"), 4);
    EXPECT_EQ(h.Real("vOK2"), 1);
    // A "*" in the result's place runs the method without storing what it returns.
    ASSERT_EQ(h.Run("Execute method(\"addone\";*;4)\nvOK:=OK"), 0);
    EXPECT_EQ(h.Real("vOK"), 1);
    EXPECT_NE(h.Run("Execute method(\"no such method\";vR)"), 0);
    // OK is read directly, since a line copying it would not run after the error.
    EXPECT_EQ(h.Real("OK"), 0);
}

TEST(ErrorCommands, FormulasRunFromText)
{
    Harness h;
    // The formulas work on the caller's variables: vT goes from "x" to "xy", and vQ is created for
    // the caller to read. The doubled escapes leave quotes around y inside the formula's own text.
    // An empty formula is accepted without error.
    ASSERT_EQ(h.Run("vT:=\"x\"\nRun formula text(\"vQ:=4\")\nRun formula text(\"vT:=vT+\\\"y\\\"\")\n"
                    "Run formula text(\"\")"),
              0);
    EXPECT_EQ(h.Real("vQ"), 4);
    EXPECT_EQ(h.Text("vT"), "xy");
}

TEST(ErrorCommands, CommandNamesAndProperties)
{
    Harness h;
    // An unknown number is no error: the name comes back empty and OK becomes 0. The first OK is
    // saved before that call overwrites it. Number 0 gives an empty name as well.
    ASSERT_EQ(h.Run("vName:=Command name(16;vProps;vTheme)\nvOK:=OK\nvNone:=Command name(99999)\nvOK2:=OK\n"
                    "vZero:=Command name(0)"),
              0);
    EXPECT_EQ(h.Text("vName"), "Length of a text");
    EXPECT_EQ(h.Real("vProps"), 1);
    EXPECT_FALSE(h.Text("vTheme").empty());
    EXPECT_EQ(h.Real("vOK"), 1);
    EXPECT_EQ(h.Text("vNone"), "");
    EXPECT_EQ(h.Real("vOK2"), 0);
    EXPECT_EQ(h.Text("vZero"), "");
}

