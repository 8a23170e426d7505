// The commands about values as method lines: parameter counts, undefined and
// kind tests with their reported numbers, pointers from text and taken apart,
// clearing, null, conversion to boolean and choosing a value by index.
#include <gtest/gtest.h>

#include <string>

#include "../support/ValueCall.h"
#include "InterpreterHarness.h"
#include "values/ChampVar.h"

using interp_test::Harness;

TEST(VariableCommands, ParameterCountOfTheRunningMethod)
{
    Harness h;
    h.DeclareMethods({"countp"});
    h.AddMethod("countp", "$0:=Parameter count");
    ASSERT_EQ(h.Run("vNone:=countp\nvThree:=countp(1;\"a\";2)"), 0);
    EXPECT_EQ(h.Real("vNone"), 0);
    EXPECT_EQ(h.Real("vThree"), 3);
}

TEST(VariableCommands, UndefinedAndKindsAsReported)
{
    Harness h;
    ASSERT_EQ(h.Run("Declare longint(vL)\nvU1:=Is undefined(vNever)\nvU2:=Is undefined(vL)\n"
                    "vT:=\"x\"\nvK1:=Value type(vT)\nvK2:=Value type(1.5)\nvK3:=Value type(->vT)\n"
                    "vK4:=Declared type(vL)\nvK5:=Value type(Null value)\nvK6:=Declared type(vT)"),
              0);
    EXPECT_TRUE(h.Bool("vU1"));
    EXPECT_FALSE(h.Bool("vU2"));
    EXPECT_EQ(h.Real("vK1"), 2);    // Unicode text reports as text
    EXPECT_EQ(h.Real("vK2"), 1);
    EXPECT_EQ(h.Real("vK3"), 23);   // pointers report as 23
    EXPECT_EQ(h.Real("vK4"), 9);
    EXPECT_EQ(h.Real("vK5"), 255);
    EXPECT_EQ(h.Real("vK6"), 2);
}

TEST(VariableCommands, ReportedKindsOfCells)
{
    // Kinds that method lines cannot easily make, passed as cells.
    Harness h;
    struct Case {
        uint8_t fKind;
        double fReported;
    } cases[] = {{CV_Picture, 3}, {CV_StrUnicode, 2}, {CV_StrUnicodeArray, 18}, {CV_Pointer, 23},
                 {CV_PointerArray, 20}, {CV_Long8, 25}, {CV_Collection, 42}};
    for (const Case& c : cases) {
        vctest::Call call(h);
        call.Undefined();
        ovak::runtime8zLink* link = call.Link(1509);
        // The handler only looks at the kind byte of a value cell.
        link->fParameters[0]->fKind = c.fKind;
        ovak::FindAddedCommandHandler(1509)(link);
        link->fParameters[0]->fKind = CV_Undefined;
        EXPECT_EQ(cv_Get<int32_t>(call.ResultCell(), kCVOffPayload), c.fReported) << int(c.fKind);
    }
}

TEST(VariableCommands, PointersFromTextAndResolved)
{
    Harness h;
    ASSERT_EQ(h.Run("Declare longint array(<>aL;4)\nvV:=7\n"
                    "vP:=Text to pointer(\"<>aL{3}\")\nResolve pointer(vP;vName;vN1;vN2)\n"
                    "vQ:=Text to pointer(\"vV\")\nvW:=vQ->\nResolve pointer(vQ;vName2;vM1;vM2)\n"
                    "vR:=Text to pointer(\"\")\nResolve pointer(vR;vName3;vO1;vO2)\n"
                    "vNil:=Is null pointer(vR)\nvVar:=Points to variable(vQ)\nvNotNil:=Is null pointer(vQ)"),
              0);
    EXPECT_EQ(h.Text("vName"), "<>aL");
    EXPECT_EQ(h.Real("vN1"), 3);
    EXPECT_EQ(h.Real("vN2"), 0);
    EXPECT_EQ(h.Real("vW"), 7);
    EXPECT_EQ(h.Text("vName2"), "vV");
    EXPECT_EQ(h.Real("vM1"), 0);
    EXPECT_EQ(h.Text("vName3"), "");
    EXPECT_EQ(h.Real("vO1"), 0);
    EXPECT_TRUE(h.Bool("vNil"));
    EXPECT_TRUE(h.Bool("vVar"));
    EXPECT_FALSE(h.Bool("vNotNil"));
}

TEST(VariableCommands, ResolvingAPointerToAMissingVariable)
{
    Harness h;
    ASSERT_EQ(h.Run("vP:=Text to pointer(\"vNeverMade\")\nResolve pointer(vP;vName;vN1;vN2)"), 0);
    EXPECT_EQ(h.Text("vName"), "");
    EXPECT_EQ(h.Real("vN1"), -1);
    EXPECT_EQ(h.Real("vN2"), -1);
}

TEST(VariableCommands, MalformedPointerTextsGiveNil)
{
    for (const char* text : {"<>", "$", "a{", "a{x}", "a{1}b", "abcdefghijklmnopqrstuvwxyz0123456789"}) {
        Harness h;
        ASSERT_EQ(h.Run(std::string("vP:=Text to pointer(\"") + text + "\")\nvNil:=Is null pointer(vP)"), 0) << text;
        EXPECT_TRUE(h.Bool("vNil")) << text;
    }
}

TEST(VariableCommands, ClearingKeepsTheKind)
{
    Harness h;
    ASSERT_EQ(h.Run("vT:=\"abc\"\nClear variable(vT)\nDeclare longint array(aL;5)\nClear variable(aL)\n"
                    "vN:=Array length(aL)\nvK:=Value type(vT)"),
              0);
    EXPECT_EQ(h.Text("vT"), "");
    EXPECT_EQ(h.Real("vN"), 0);
    EXPECT_EQ(h.Real("vK"), 2);
}

TEST(VariableCommands, ConstantsAndConversionToBoolean)
{
    Harness h;
    ASSERT_EQ(h.Run("vT:=True\nvF:=False\nvB1:=To boolean(2.5)\nvB2:=To boolean(0)\n"
                    "vB3:=To boolean(\"true\")\nvB4:=To boolean(True)\nvB5:=To boolean(-1)"),
              0);
    EXPECT_TRUE(h.Bool("vT"));
    EXPECT_FALSE(h.Bool("vF"));
    EXPECT_TRUE(h.Bool("vB1"));
    EXPECT_FALSE(h.Bool("vB2"));
    EXPECT_FALSE(h.Bool("vB3"));   // texts are never true
    EXPECT_TRUE(h.Bool("vB4"));
    EXPECT_TRUE(h.Bool("vB5"));
}

TEST(VariableCommands, ChoosingAValueByIndex)
{
    Harness h;
    struct Case {
        const char* fSelector;
        const char* fExpected;
    } cases[] = {{"0", "a"}, {"1", "b"}, {"2", "c"}, {"True", "a"}, {"False", "b"}, {"5", ""}, {"-1", ""},
                 {"2147483647", ""}};
    for (const Case& c : cases) {
        vctest::Errors errors;
        ASSERT_EQ(h.Run(std::string("vS:=") + c.fSelector), 0);
        vctest::Call real(h);
        const champvar_template<256>* selector = h.Cell("vS");
        ASSERT_NE(selector, nullptr);
        if (selector->fKind == CV_Bool)
            real.Value(ovak::VJSONValue(selector->fPayload[0] != 0 ? ovak::JSON_true : ovak::JSON_false));
        else
            real.Real(h.Real("vS"));
        real.Text("a").Text("b").Text("c");
        ovak::VJSONValue v = real.Command(955);
        EXPECT_EQ(vctest::Str(v), std::string("\"") + c.fExpected + "\"") << c.fSelector;
        EXPECT_TRUE(errors.Numbers().empty()) << c.fSelector;
    }
}

TEST(VariableCommands, ChoosingPastTheValuesGivesTheEmptyValueOfTheFirstKind)
{
    Harness h;
    vctest::Call call(h);
    call.Long(9).Real(4.5).Text("x");
    (void)call.Command(955);
    EXPECT_EQ(call.ResultCell().fKind, CV_Real);
    EXPECT_EQ(cv_Get<double>(call.ResultCell(), kCVOffPayload), 0.0);
}

TEST(VariableCommands, ChoosingAsAMethodLine)
{
    Harness h;
    ASSERT_EQ(h.Run("vChoice:=Choose value(1;\"x\";\"y\";\"z\")\nvPast:=Choose value(7;\"x\";\"y\")"), 0);
    EXPECT_EQ(h.Text("vChoice"), "y");
    EXPECT_EQ(h.Text("vPast"), "");
}

// Declarations convert what a variable holds and fix its kind; a method's
// parameters are redefined alike (${2}: the second and every later one); a
// variant declaration leaves a new variable undefined and takes any value.
TEST(VariableCommands, DeclarationsOfVariablesAndParameters)
{
    Harness h;
    h.DeclareMethods({"declp", "declfew"});
    h.AddMethod("declfew", "Declare longint($1)\nDeclare text(${2})\n$0:=Value to text($1)");
    h.AddMethod("declp", "Declare longint($1)\nDeclare text(${2})\n$0:=Value to text(Value type($1))+\"/\"+"
                         "Value to text(Value type($2))+\"/\"+Value to text(Value type($3))+\"/\"+$3+\"/\"+"
                         "Value to text($1)");
    ASSERT_EQ(h.Run("vR:=declp(2.5;1;\"x\")\nvFew:=declfew(3.5)\nDeclare string(8;vS)\nvS:=\"12\"\nDeclare picture(vPic)\n"
                    "vPicKind:=Value type(vPic)\nSet variant type(vVar;vHeld)\nvNew:=Is undefined(vVar)\n"
                    "Declare longint(vHeld)\nSet variant type(vHeld)\nvHeld:=\"free again\""),
              0);
    EXPECT_EQ(h.Text("vR"), "9/2/2/x/2") << "2.5 rounds half to even";
    EXPECT_EQ(h.Text("vFew"), "4") << "${2} with one parameter redefines nothing";
    EXPECT_EQ(h.Text("vS"), "12");
    EXPECT_EQ(h.Real("vPicKind"), 3);
    EXPECT_TRUE(h.Bool("vNew"));
    EXPECT_EQ(h.Text("vHeld"), "free again");
}

// Without a running form there is no Self, focused object, subform or form
// event: the pointers are nil, the name empty, the event null, a method in
// a subform does not run (OK false), and no error is raised.
TEST(VariableCommands, FormObjectsOutsideAForm)
{
    Harness h;
    h.AddMethod("inSubform", "<>vSubformRan:=True");
    ASSERT_EQ(h.Run("vSelf:=Is null pointer(Object variable pointer)\n"
                    "vFocus:=Is null pointer(Object variable pointer(1))\n"
                    "vNamed:=Is null pointer(Pointer of object variable(3;\"field1\";\"sub\"))\n"
                    "vName:=Focused object name(1)\nvEvent:=(Form event=Null value)\n<>vSubformRan:=False\n"
                    "OK:=1\nCall method in subform(\"sub\";\"inSubform\")\nvSubformOK:=OK\n"
                    "Declare text array(aWords;2)\nDeclare picture(vPicture)\nGet picture keywords(vPicture;aWords)\n"
                    "vWords:=Array length(aWords)"),
              0);
    EXPECT_TRUE(h.Bool("vSelf"));
    EXPECT_TRUE(h.Bool("vFocus"));
    EXPECT_TRUE(h.Bool("vNamed"));
    EXPECT_EQ(h.Text("vName"), "");
    EXPECT_TRUE(h.Bool("vEvent"));
    EXPECT_EQ(h.Real("vSubformOK"), 0);
    EXPECT_FALSE(h.Bool("<>vSubformRan"));
    EXPECT_EQ(h.Real("vWords"), 0) << "a picture without a keywords text gives no word";
}

// A method declares all its parameters at its top, whatever number it was
// called with: a parameter it did not receive has nothing to redefine.
TEST(VariableCommands, DeclaringParametersNotReceived)
{
    Harness h;
    h.DeclareMethods({"declall"});
    h.AddMethod("declall", "Declare longint($1)\nDeclare text($2;$3)\n$0:=Value to text(Parameter count)");
    const struct {
        const char* fLine;
        const char* fCount;
    } cases[] = {{"vR:=declall", "0"}, {"vR:=declall(1)", "1"}, {"vR:=declall(1;2)", "2"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fLine);
        ASSERT_EQ(h.Run(std::string("vR:=\"\"\n") + c.fLine), 0);
        EXPECT_EQ(h.Text("vR"), c.fCount);
    }
}
