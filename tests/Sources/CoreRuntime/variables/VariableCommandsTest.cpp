// The commands about values as method lines: parameter counts, undefined and
// kind tests with their reported numbers, pointers from text and taken apart,
// clearing, null, conversion to boolean and choosing a value by index.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../support/ValueCall.h"
#include "InterpreterHarness.h"
#include "values/ChampVar.h"
#include "values/context/VLanguageErrors.h"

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

TEST(VariableCommands, ReadAndWriteThroughAPointerToATwoDimensionalElement)
{
    Harness h;
    ASSERT_EQ(h.Run("Declare longint array(a2;3;4)\na2{2}{3}:=23\na2{2}{4}:=24\na2{3}{3}:=33"), 0);
    // The pointer's own two indexes, then a pointer to the whole array
    // followed by one and by two indexes in braces.
    ASSERT_EQ(h.Run("vP:=Text to pointer(\"a2{2}{3}\")\nvRead:=vP->\nvP->:=230\n"
                    "vA:=->a2\nvTwo:=vA->{2}{4}\nvA->{3}{3}:=330"),
              0);
    EXPECT_EQ(h.Real("vRead"), 23);
    EXPECT_EQ(h.Real("vTwo"), 24);
    ASSERT_EQ(h.Run("vW1:=a2{2}{3}\nvW2:=a2{3}{3}\nvKept:=a2{2}{4}"), 0);
    EXPECT_EQ(h.Real("vW1"), 230);
    EXPECT_EQ(h.Real("vW2"), 330);
    EXPECT_EQ(h.Real("vKept"), 24);
    // A second index outside the row.
    EXPECT_EQ(h.Run("vBad:=Text to pointer(\"a2{2}{9}\")\nvX:=vBad->"), ovak::kLangErr_IndexOutOfRange);
}

TEST(VariableCommands, ResolvingAPointerToAMissingVariable)
{
    Harness h;
    ASSERT_EQ(h.Run("vP:=Text to pointer(\"vNeverMade\")\nResolve pointer(vP;vName;vN1;vN2)"), 0);
    EXPECT_EQ(h.Text("vName"), "");
    EXPECT_EQ(h.Real("vN1"), -1);
    EXPECT_EQ(h.Real("vN2"), -1);
}

TEST(VariableCommands, TextsThatAreNoVariableRaiseError77)
{
    // Read as a formula: anything but one variable and constant subscripts.
    for (const char* text : {"3+4", "a{x}", "a{1}b", "vA+1", "12"}) {
        Harness h;
        EXPECT_EQ(h.Run(std::string("vP:=Text to pointer(\"") + text + "\")"), 77) << text;
    }
    // Nothing to point to: nil, no error.
    for (const char* text : {"", "  ", "<>"}) {
        Harness h;
        ASSERT_EQ(h.Run(std::string("vP:=Text to pointer(\"") + text + "\")\nvNil:=Is null pointer(vP)"), 0) << text;
        EXPECT_TRUE(h.Bool("vNil")) << text;
    }
}

TEST(VariableCommands, TextToPointerOfAnElementOfATwoDimensionalArray)
{
    Harness h;
    ASSERT_EQ(h.Run("Declare longint array(a2;3;4)"), 0);
    ASSERT_EQ(h.Run("vP:=Text to pointer(\"a2{2}{3}\")\nResolve pointer(vP;vName;vN1;vN2)"), 0);
    ASSERT_EQ(h.Run("vQ:=Text to pointer(\"a2{2}{3}\")\nvR:=Text to pointer(\"a2{2}{4}\")"), 0);
    ASSERT_EQ(h.Run("vSame:=(vP=vQ)\nvOther:=(vP=vR)"), 0);
    EXPECT_EQ(h.Text("vName"), "a2");
    EXPECT_EQ(h.Real("vN1"), 2);
    EXPECT_EQ(h.Real("vN2"), 3);
    EXPECT_TRUE(h.Bool("vSame"));
    EXPECT_FALSE(h.Bool("vOther"));
}

TEST(VariableCommands, VariablesGoToABlobAndBackOneAfterTheOther)
{
    Harness h;
    ASSERT_EQ(h.Run("Declare blob(vB)\nvL:=258\nvT:=\"ab\"\n"
                    "Variable to blob(vL;vB)\nvOK1:=OK\nBlob to variable(vB;vBack)\nvOK2:=OK\n"
                    "vOff:=0\nVariable to blob(vL;vB;vOff)\nvAfterFirst:=vOff\nVariable to blob(vT;vB;vOff)\n"
                    "vIn:=0\nBlob to variable(vB;vL2;vIn)\nvInFirst:=vIn\nBlob to variable(vB;vT2;vIn)\n"
                    "vInAfter:=vIn\nvT3:=\"keep\"\nBlob to variable(vB;vT3;vIn)\nvOK3:=OK"),
              0);
    EXPECT_EQ(h.Real("vOK1"), 1);
    EXPECT_EQ(h.Real("vOK2"), 1);
    EXPECT_EQ(h.Real("vBack"), 258);
    // A marker and a real (the numeric constant is a real): 4 + 1 + 10 bytes.
    EXPECT_EQ(h.Real("vAfterFirst"), 15);
    EXPECT_EQ(h.Real("vInFirst"), 15);
    EXPECT_EQ(h.Real("vL2"), 258);
    EXPECT_EQ(h.Text("vT2"), "ab");
    EXPECT_EQ(h.Real("vInAfter"), h.Real("vOff"));
    // Reading past the last value fails quietly and leaves the variable alone.
    EXPECT_EQ(h.Real("vOK3"), 0);
    EXPECT_EQ(h.Text("vT3"), "keep");
}

TEST(VariableCommands, VariableToBlobWritesTheMarkerAndTheStoredForm)
{
    // The bytes of the variable in the BLOB after the marker "RVLB": a
    // longint, and a real in the five-word layout of stored BLOBs.
    const struct {
        const char* fSetUp;
        std::vector<uint8_t> fBytes;
    } cases[] = {
        {"Declare longint(vV)\nvV:=258", {0x52, 0x56, 0x4C, 0x42, 0x09, 0x02, 0x01, 0x00, 0x00}},
        {"vV:=258", {0x52, 0x56, 0x4C, 0x42, 0x01, 0x07, 0x40, 0x00, 0x81, 0, 0, 0, 0, 0, 0}},
        {"vV:=\"ab\"", {0x52, 0x56, 0x4C, 0x42, 0x21, 0x02, 0, 0, 0, 0x61, 0, 0x62, 0}},
    };
    for (const auto& c : cases) {
        Harness h;
        ASSERT_EQ(h.Run(std::string("Declare blob(vB)\n") + c.fSetUp + "\nVariable to blob(vV;vB)"), 0) << c.fSetUp;
        const champvar_template<256>* blob = h.Cell("vB");
        ASSERT_NE(blob, nullptr);
        ASSERT_EQ(blob->fKind, CV_Blob);
        char** handle = cv_Get<char**>(*blob, kCVOffBlobHandle);
        const int32_t size = cv_Get<int32_t>(*blob, kCVOffBlobSize);
        ASSERT_EQ(size, int32_t(c.fBytes.size())) << c.fSetUp;
        ASSERT_NE(handle, nullptr);
        EXPECT_EQ(std::vector<uint8_t>(reinterpret_cast<uint8_t*>(*handle), reinterpret_cast<uint8_t*>(*handle) + size),
                  c.fBytes)
            << c.fSetUp;
    }
}

TEST(VariableCommands, AVariableWithoutStoredFormFailsWithError)
{
    // A null value has no stored form: the command reports it (-5) and OK is 0.
    Harness h;
    EXPECT_NE(h.Run("Declare blob(vB)\nvN:=Null value\nVariable to blob(vN;vB)"), 0);
}

TEST(VariableCommands, BlobToVariableRefusesWhatHoldsNoVariable)
{
    Harness h;
    ASSERT_EQ(h.Run("Declare blob(vB)\nvX:=5\nOK:=1\nBlob to variable(vB;vX)\nvOK:=OK"), 0);
    EXPECT_EQ(h.Real("vOK"), 0);
    EXPECT_EQ(h.Real("vX"), 5);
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

// A declared result takes its kind on every assignment, as a declared local
// does; the declaration types $0 of that call only.
TEST(VariableCommands, ADeclaredResultConvertsAsADeclaredLocal)
{
    Harness h;
    h.DeclareMethods({"asLong", "asLocal", "untyped", "asText", "asTextLocal", "caller"});
    h.AddMethod("asLong", "Declare longint($0)\n$0:=$1");
    h.AddMethod("asLocal", "Declare longint($l)\n$l:=$1\n$0:=$l");
    h.AddMethod("untyped", "$0:=$1");
    h.AddMethod("asText", "Declare text($0)\n$0:=$1");
    h.AddMethod("asTextLocal", "Declare text($t)\n$t:=$1\n$0:=$t");
    // A typed result handed on as another call's argument keeps no mark.
    h.AddMethod("caller", "$0:=untyped(asLong($1))\n$0:=\"free\"");
    const struct {
        const char* fArgument;
    } cases[] = {{"2.7"}, {"2.5"}, {"3.5"}, {"-2.7"}, {"1/0"}, {"1000000000000"}, {"True"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fArgument);
        const std::string a = c.fArgument;
        const int typed = h.Run("vTyped:=asLong(" + a + ")\nvKind:=Value type(vTyped)");
        const int local = h.Run("vLocal:=asLocal(" + a + ")");
        EXPECT_EQ(typed, local);
        if (typed != 0)
            continue;
        EXPECT_EQ(h.Real("vKind"), 9) << "a longint";
        EXPECT_EQ(h.Real("vTyped"), h.Real("vLocal"));
    }
    EXPECT_EQ(h.Run("vT:=asText(12)"), h.Run("vT:=asTextLocal(12)")) << "a number is no text";
    for (const char* line :
         {"vR:=asLong(2.7)", "vT:=asText(\"12\")", "vU:=untyped(2.7)", "vC:=caller(1)", "vAgain:=untyped(\"x\")"}) {
        SCOPED_TRACE(line);
        ASSERT_EQ(h.Run(line), 0);
    }
    EXPECT_EQ(h.Real("vR"), 3);
    EXPECT_EQ(h.Text("vT"), "12");
    EXPECT_EQ(h.Real("vU"), 2.7) << "an undeclared result keeps its value";
    EXPECT_EQ(h.Text("vC"), "free");
    EXPECT_EQ(h.Text("vAgain"), "x");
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
