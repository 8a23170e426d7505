// The compiler library's front end on methods tokenized as the application
// tokenizes them: what it cannot type is refused with the line at fault
// (never compiled some other way), its arithmetic runs strictly left to
// right as the interpreter's does, and a damaged token stream is refused
// without reading past its end.
#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "DataFixture.h"
#include "InterpreterHarness.h"
#include "compiler/runtime/VCompiledLanguageRoot.h"
#include "compiler/runtime/detail/VCompiledRuntime.h"
#include "interpreter/context/VDBLanguageRoot.h"
#include "interpreter/context/VDebugLogger.h"
#include "compiler/z8c/Z8CBlocks.h"
#include "compiler/z8c/Z8CFrontEnd.h"
#include "language/definition/V8ZConstantsManager.h"
#include "language/definition/VLegacyLanguage.h"
#include "language/tokens/V8ZTokens.h"
#include "platform/core/VMemoryBuffer.h"

namespace {

constexpr uint32_t kSlots = 72;

// The packed tokens of a method of the harness.
std::vector<uint8_t> PackedTokens(interp_test::Harness& ioHarness, const std::string& inName)
{
    ovak::VRefPtr<V8ZTokens> tokens = ovak::AdoptRef(ioHarness.Root().RetainMethod(ovak::VString(inName.c_str())));
    ovak::VMemoryBuffer<> packed;
    EXPECT_TRUE(tokens && tokens->Pack(packed, true, false)) << inName;
    const auto* data = static_cast<const uint8_t*>(packed.GetDataPtr());
    return std::vector<uint8_t>(data, data + packed.GetDataSize());
}

// Types the method "m" of the harness (with "other" known as method 2).
bool Type(interp_test::Harness& ioHarness, z8c::Method& outMethod, int32_t& outLine, std::string& outError)
{
    const std::vector<uint8_t> packed = PackedTokens(ioHarness, "m");
    z8c::MethodLines lines;
    if (!z8c::ReadPackedMethod(packed.data(), packed.size(), lines, outError))
        return false;
    z8c::MethodDirectory directory;
    directory.fNumbers["M"] = 1;
    directory.fNumbers["OTHER"] = 2;
    directory.fParameters[2] = 1;
    directory.fResults[2] = true;
    // The language's commands, as the compile hands them to the library.
    const ovak::VLegacyLanguage* language = interp_test::EnglishLanguage();
    for (int number = 1; number <= language->GetCommandCount(); ++number) {
        const ovak::V8ZLanguageCommand* command = language->GetCommand(number);
        if (command == nullptr)
            continue;
        const auto* bytes = static_cast<const uint8_t*>(command->fGrammar.GetDataPtr());
        directory.fCommands[int16_t(number)] =
            bytes != nullptr ? std::vector<uint8_t>(bytes, bytes + command->fGrammar.GetDataSize())
                             : std::vector<uint8_t>();
    }
    uint16_t parameters = 0;
    outMethod.fNumber = 1;
    z8c::ScanSignature(lines, parameters, outMethod.fHasResult);
    outMethod.fParameters.assign(parameters, z8c::Type::kReal);
    outMethod.fResult = z8c::Type::kReal;
    return z8c::TypeMethod(lines, directory, outMethod, outLine, outError);
}

TEST(CompilerFrontEnd, WhatItCannotTypeIsRefusedWithItsLine)
{
    struct Case {
        const char* fText;
        int32_t fLine;
        const char* fMessage;
    };
    const Case cases[] = {
        {"$a:=1\n$t:=\"text\"\n$a:=$t*2", 3, "text where a number is expected"},
        {"$t:=\"text\"\nIf ($t)\nEnd if", 2, "not a comparison"},
        {"$a:=Code of character(\"a\";2)", 1, "not closed"},
        {"$a:=1\n\nFor (vI;1;3)\nEnd for", 3, "not a local"},
        {"For ($i;1;3)\n$a:=1", 1, "without its End for"},
        {"$a:=Length(\"x\")", 1, "neither a command nor a project method"},
        // Commands whose parameters are other than numbers by value (any
        // expression), with a parameter count their table refuses, or whose
        // result is not a number.
        {"$a:=Records in table(1)", 1, "without the variable, table or field it takes"},
        {"$a:=Integer part(1;2)", 1, "with 2 parameters"},
        {"$a:=Round to places(1.5)", 1, "with 1 parameters"},
        {"$d:=Current date\n$n:=$d*2", 2, "a date or a time with an operator other than"},
        // Times are never mixed with dates; a parameter declared a time
        // is known to its callers before the typing.
        {"$t:=?01:00:00?\n$b:=($t=Current date)", 2, "a date with a time"},
        {"$t:=?01:00:00?\n$t:=Current date", 2, "a date and a time assigned to one local"},
        {"$d:=Current date\nDeclare time($d)", 2, "after a use of another type"},
        {"$0:=?01:00:00?", 1, "a time assigned to a result that holds another type"},
        {"Declare time($1)", 1, "a time parameter its callers do not know of"},
        {"$d:=Current date\n$n:=$d+\"a\"", 2, "neither a date nor a number"},
        {"$n:=1\n$n:=Current date", 2, "a date assigned to a local that holds a value of another type"},
        {"$d:=Current date\n$n:=Length of a text($d)", 2, "a date where another value is expected"},
        // A local keeps what its first assignment gave it.
        {"$b:=(1<2)\n$b:=3", 2, "number assigned to a local that holds a Boolean"},
        {"$n:=1\n$n:=(1<2)", 2, "Boolean assigned to a local that holds a number"},
        {"$b:=1\nIf ($b & (1<2))\nEnd if", 2, "not a comparison"},
        {"$b:=(1<2)\nFor ($b;1;2)\nEnd for", 2, "holds a Boolean"},
        {"$0:=(1<2)", 1, "Boolean where a number"},
        // Declarations come before the uses they type.
        {"$n:=1\nDeclare longint($n)", 2, "after a use of another type"},
        {"Declare text($i)\nFor ($i;1;2)\nEnd for", 2, "neither a real nor a longint"},
        {"$a:=nowhere(1)", 1, "neither a command nor a project method"},
        {"$a:=other(1;2)", 1, "more parameters"},
        {"If ($a=1)\n$b:=2", 1, "without its End if"},
        {"$a:=1\nEnd while", 2, "closing keyword"},
        {"$t:=\"a\"\n$a:=$t^2", 2, "text where a number is expected"},
        // Characters of texts, not of members' values.
        {"$t:=(\"a\"+\"b\")[[1]]", 1, "a character of something other than"},
        {"$t:=\"ab\"\n$t:=$t[[1]][[1]]", 2, "more after the end of the statement"},
        {"$t:=\"ab\"\n$t:=$t[[1;2]]", 2, "not closed"},
        // Left to right, 5>2 is a Boolean that the interpreter refuses to
        // multiply.
        {"If (5>2*3)\nEnd if", 1, "Boolean"},
        {"$a:=1\nWhile ($a)\nEnd while", 2, "not a comparison"},
        {"Case of\n: (1=1)\n$a:=1\n", 1, "without its End case"},
        {"Case of\n$a:=1\n: (1=1)\nEnd case", 1, "before the first case"},
        {"Repeat\n$a:=1\n", 1, "without its Until"},
        {"Repeat\nUntil (2)", 2, "not a comparison"},
        // Parameters before the last required one are required.
        {"LOG EVENT(\"x\")", 1, "text where a number is expected"},
        // Arrays are local, of one dimension, declared before their use.
        {"$a{1}:=2", 1, "not an array declared before"},
        {"Declare longint array($a;2)\n$x:=$a", 2, "whole array"},
        {"Declare longint array($a;2)\nDeclare real array($a;2)", 2, "another element type"},
        {"$a:=1\nDeclare text array($a;2)", 2, "which holds a value"},
        {"Declare text array($a;2)\n$a{1}:=3", 2, "where a text is expected"},
        // Objects keep apart from numbers; their members take the type of
        // their use.
        {"Declare object($o)\n$o:=3", 2, "holds an object"},
        {"$o:=Object new\nIf ($o)\nEnd if", 2, "not a comparison"},
        {"$o:=Object new(\"a\")", 1, "name without its value"},
        {"$t:=\"a\"\n$b:=($t<2)", 2, "text where a number"},
        // For each into a local, its bounds numbers; elements of process
        // arrays of one dimension.
        {"$s:=0\nFor each ($e;New json array;\"a\")\nEnd for each", 2, "text where a number is expected"},
        {"For each ($e;New json array(1))\n$a:=1", 1, "without its End for each"},
        {"For each (vE;New json array(1))\nEnd for each", 1, "item is not a local"},
        {"$n:=1\nFor each ($e;$n)\nEnd for each", 2, "where an object is expected"},
        {"aNumbers{1}{2}{3}:=2", 1, "more than two dimensions"},
        // Pointers to variables and locals (not to arrays, elements or
        // parameters), followed from locals.
        {"$p:=->$1", 1, "pointer to something other than a variable"},
        {"Declare longint array($a;2;2;2)", 1, "parameters are not closed"},
        {"Declare longint array($a;2;2)\n$x:=$a{1}{1}{1}", 2, "more than two dimensions"},
        {"$p:=->vA{1}{2}{3}", 1, "more than two dimensions"},
        {"$n:=1\n$m:=$n->", 2, "-> after something other than a local or parameter that holds a pointer"},
        {"$p:=->vA\n$n:=$p+1", 2, "pointer with an operator"},
        {"$p:=->vA\n$p:=1", 2, "value assigned to a local that holds a pointer"},
        {"Declare real($t)\nFor each ($t;New json array(\"a\"))\n$u:=\"<\"+$t\nEnd for each", 3,
         "text where a number is expected"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fText);
        interp_test::Harness h;
        h.DeclareMethods({"m", "other"});
        h.AddMethod("other", "$0:=$1");
        h.AddMethod("m", c.fText);
        z8c::Method method;
        int32_t line = 0;
        std::string error;
        EXPECT_FALSE(Type(h, method, line, error));
        EXPECT_EQ(line, c.fLine) << error;
        EXPECT_NE(error.find(c.fMessage), std::string::npos) << error;
    }
}

// A named constant the compile was not told of (the database declared
// none) is refused at its line, never read some other way.
TEST(CompilerFrontEnd, AConstantTheCompileWasNotToldOfIsRefused)
{
    ovak::VRefPtr<ovak::V8ZConstantList> list = ovak::AdoptRef(new ovak::V8ZConstantList);
    auto* named = new ovak::V8ZConstantGroup;
    EXPECT_TRUE(list->_AddOneConstant(*named, 15000, 1, ovak::VString("Answer constant"), ovak::VString("42"), false));
    list->_AddGroup(named, ovak::VString("Named"), 15000);
    ovak::V8ZConstantsManager constants;
    constants.Register(list.Get());
    interp_test::Harness h;
    h.SetConstants(&constants);
    h.DeclareMethods({"m", "other"});
    h.AddMethod("other", "$0:=$1");
    h.AddMethod("m", "$a:=1\n$b:=Answer constant+$a");
    z8c::Method method;
    int32_t line = 0;
    std::string error;
    EXPECT_FALSE(Type(h, method, line, error));
    EXPECT_EQ(line, 2) << error;
    EXPECT_NE(error.find("a constant the database does not declare"), std::string::npos) << error;
}

// A leading optional parameter given, object declarations, member reads
// typed by their use.
TEST(CompilerFrontEnd, WhatItTakesTypes)
{
    for (const char* text : {"LOG EVENT(6;\"x\")", "Declare object($o)\n$o:=Object new\n$o.a:=1\n$n:=$o.a+1",
                             "Declare text($t)\n$o:=Object new(\"a\";\"b\")\n$t:=$o.a\n$u:=\"<\"+$o.a",
                             "$o:=Object new\n$o.f:=(1<2)\nIf ($o.f)\nEnd if",
                             // Process and interprocess variables, their arrays.
                             "vA:=1\n<>vB:=\"x\"+vA\n$n:=vA+Array length(aX)+aX{1}\nvO:=Object new\nvO.k:=vO",
                             // An item typed by its use: an object, a text.
                             "For each ($o;New json array)\n$n:=$o.a\nEnd for each\nFor each ($t;New json array)\n"
                             "$u:=$t+\"!\"\nEnd for each"}) {
        SCOPED_TRACE(text);
        interp_test::Harness h;
        h.DeclareMethods({"m", "other"});
        h.AddMethod("other", "$0:=$1");
        h.AddMethod("m", text);
        z8c::Method method;
        int32_t line = 0;
        std::string error;
        EXPECT_TRUE(Type(h, method, line, error)) << line << ": " << error;
    }
}

// Locals given only typed numbers stay typed, loops included; one given
// what an operator on a value the runtime holds as it is gives (a process
// variable, which may hold a date) holds a value of any kind.
TEST(CompilerFrontEnd, ASumOfAValueHeldAsItIsMakesItsLocalOfAnyKind)
{
    interp_test::Harness h;
    h.DeclareMethods({"m", "other"});
    h.AddMethod("other", "$0:=$1");
    h.AddMethod("m", "$s:=0\n$k:=0.5\nFor ($i;1;10)\n$s:=$s+$i\n$k:=$k-$s\nEnd for\n$d:=0\n$d:=$d+vT\n"
                     "$e:=vT-1\n$0:=$s+$k+$d+$e");
    z8c::Method method;
    int32_t line = 0;
    std::string error;
    ASSERT_TRUE(Type(h, method, line, error)) << line << ": " << error;
    // $s, $k, $i, then $d and $e in the order of their first use.
    ASSERT_GE(method.fLocals.size(), 5U);
    for (size_t typed : {0, 1, 2})
        EXPECT_NE(method.fLocals[typed], z8c::Type::kAny) << typed;
    std::vector<z8c::Type> held;
    for (size_t l = 3; l < method.fLocals.size(); ++l)
        if (method.fLocals[l] == z8c::Type::kAny)
            held.push_back(method.fLocals[l]);
    EXPECT_EQ(held.size(), 2U);
}

// Runs a typed method "m" compiled, called from interpreted code of the
// harness (whose root takes the compiled code), without parameters; its
// real result.
double RunTyped(interp_test::Harness& ioHarness, const z8c::Method& inMethod)
{
    z8c::CompiledMethod compiled;
    compiled.fID = 1;
    std::string error;
    EXPECT_TRUE(z8c::GenerateMethod(inMethod, kSlots, compiled.fCode, error)) << error;
    const z8c::DatabaseBlocks blocks = z8c::DatabaseBlocksOf({compiled}, kSlots, true);
    ovak::VCompiledBlockSource_memory source;
    for (const auto& [number, bytes] : blocks.fTables)
        source.SetBlock(z8c_block::kTablesKind, number, bytes);
    for (const auto& [id, bytes] : blocks.fMethods)
        source.SetBlock(z8c_block::kMethodKind, id, bytes);
    ovak::VCompiledCodeRefusal refusal;
    std::shared_ptr<ovak::VCompiledLanguageRoot> root = ovak::VCompiledLanguageRoot::Create(
        ovak::VCompiledCodeImage::Load(source, refusal), {ovak::VString("m")}, error);
    EXPECT_TRUE(root) << error;
    if (!root)
        return -1;
    ioHarness.Root().SetRoot_compiled(root);
    EXPECT_EQ(ioHarness.Run("vCompiled:=m"), 0);
    ioHarness.Root().SetRoot_compiled(nullptr);
    EXPECT_EQ(root->GetRuntime().CountLoadedSegments(), 1u);
    return ioHarness.Real("vCompiled");
}

TEST(CompilerFrontEnd, StatementsArithmeticAndComparisonsGiveTheInterpretersValues)
{
    // No precedence: strictly left to right; comparisons of reals within
    // the tolerance are equal; a division is real.
    // An integer division of longints cuts toward 0 (0 for a divisor of
    // 0); of reals it is the floor of the quotient.
    const char* const values[] = {"2+3*4", "10-2-3", "7/2",  "-3+1",   "(1+2)*(3+4)", "1.5*4",  "((2+3)*4)/8",
                                  "7\\2",  "-7\\2",  "7\\0", "7.5\\2", "-7.5\\2",     "7.5\\0", "-2147483647-1\\-1"};
    // Reals just inside and outside the tolerance, and far apart, on both
    // sides.
    const char* const conditions[] = {"0.1+0.2=0.3", "2<3",         "3<=2",         "1#1.0000001",
                                      "1+1>=2",      "(1<2)=(2<3)", "1.0000005<1",  "1.0000005>1",
                                      "1.00001>1",   "1<1.00001",   "1.0005>1",     "1.002>1",
                                      "-1.002<-1",   "1.002<=1",    "5>=4.9999995", "-7<-6.5"};
    struct Case {
        std::string fMethod, fInterpreted;
    };
    std::vector<Case> cases;
    // Case of takes its first true branch, else its Else; Repeat runs its
    // body once before its test.
    const char* const statements[] = {
        "$n:=5\nCase of\n: ($n<3)\n$v:=1\n: ($n<10)\n$v:=2\n: ($n<20)\n$v:=3\nElse\n$v:=4\nEnd case",
        "$n:=50\nCase of\n: ($n<3)\n$v:=1\nElse\n$v:=4\nEnd case",
        "$n:=50\n$v:=7\nCase of\n: ($n<3)\n$v:=1\nEnd case",
        "$v:=0\nRepeat\n$v:=$v+2\nUntil ($v>=7)",
        "$v:=10\nRepeat\n$v:=$v+1\nUntil ($v>0)",
        "$v:=0\n$i:=0\nWhile ($i<4)\n$j:=0\nRepeat\n$v:=$v+($i*$j)\n$j:=$j+1\nUntil ($j=3)\n$i:=$i+1\nEnd while",
        // For: the end and step computed once, the counter past the end after.
        "$v:=0\nFor ($i;1;10)\n$v:=$v+$i\nEnd for\n$v:=$v*100+$i",
        "$v:=0\n$n:=3\nFor ($i;$n;1;-1)\n$v:=$v*10+$i\n$n:=100\nEnd for",
        "$v:=0\nFor ($i;0;1;0.25)\n$v:=$v+1\nEnd for",
        "$v:=0\nFor ($i;5;1)\n$v:=1\nEnd for\n$v:=$v+$i",
        "$v:=0\nFor ($i;1;1000)\n$v:=$v+(($i%7)*3)\nEnd for",
        "$v:=(-7%3)*10+(7.6%2.5)",
        "$x:=-7\n$v:=$x\\2",
        // Commands run by the runtime, as statements and in expressions.
        "$v:=Integer part(-7.5/2)+(Decimal part(7.25)*100)+Round to places(2/3;2)+Square root(16)+Absolute value(-3)",
        "Delay process(Current process number;0)\n$v:=Current process number",
        // Declared locals: a longint takes an assigned real rounded half
        // to even and wraps; a declared Boolean holds comparisons.
        "Declare longint($n;$k)\nDeclare real($r)\nDeclare boolean($b)\n$n:=7/2\n$k:=2147483647\n$k:=$k+1\n"
        "$r:=$n\n$b:=($r>3)\n$v:=0\nIf ($b)\n$v:=($n*1000)+($k\\1000000)+($r/8)\nEnd if",
        // Booleans in locals, And, Or, equality, conditions and commands.
        "$b:=(1<2)\n$c:=$b & (2>3)\n$d:=$b | $c\n$v:=0\nIf ($d & ($b=$d) & ($c#$b))\n$v:=1\nEnd if",
        "$t:=True\n$f:=Not($t)\n$v:=0\nWhile (Not($f))\n$v:=$v+1\n$f:=($v>=3) | False\nEnd while",
        // 2.5 rounds to 2, 3.5 to 4; a value past the longint range wraps.
        "$v:=(2.5%3)+((3.5%5)*10)+((5000000000%7)*100)+((-2.5%2)*1000)",
        // Modulo by -1, of the smallest longint too, and of both signs.
        "$v:=((-2147483647-1)%-1)+((7%-1)*10)+((-7%-3)*100)+((7%-3)*1000)+((-7%3)*10000)",
        // For each over the elements in order; none over an empty one.
        "$c:=New json array(3;1;4)\n$v:=0\nFor each ($e;$c)\n$v:=($v*10)+$e\nEnd for each\n"
        "For each ($e;New json array)\n$v:=-1\nEnd for each",
        // Between bounds (from the end too), with Until and While (the item
        // as the loop leaves it), over an object's names.
        "$c:=New json array(1;2;3;4;5)\n$v:=0\nFor each ($e;$c;1;4) Until ($e>=3)\n$v:=($v*10)+$e\nEnd for each\n"
        "$v:=$v*10+$e",
        "$c:=New json array(1;2;3;4;5)\n$v:=0\nFor each ($e;$c;-3) While ($e<5)\n$v:=($v*10)+$e\nEnd for each\n"
        "$v:=$v*10+$e",
        "$o:=Object new(\"a\";1;\"bb\";2)\n$v:=0\nFor each ($k;$o)\n$v:=$v*10+Length of a text($k)\nEnd for each",
        // Dates in locals: a date plus or minus days, the days between two,
        // compared, handed to commands and taken back from them.
        "$d:=!2020-02-27!\n$e:=$d+3\n$e:=$e-1\n$v:=($e-$d)*1000000+(Month of a date($e)*10000)+"
        "(Day of a date($e)*100)\nIf ($e>$d)\n$v:=$v+1\nEnd if\nIf ($d=!2020-02-27!)\n$v:=$v+10\nEnd if",
        "Declare date($d;$e)\n$v:=0\nIf ($d=!00-00-00!)\n$v:=1\nEnd if\n$e:=!2020-01-05!\nDeclare date($e)\n"
        "$v:=$v+Day of a date($e)*10",
        "$d:=Add to date(!2021-01-31!;0;1;0)\n$v:=Day of a date($d)+(Year of a date($d+1)*100)\n"
        "$b:=($d<=!2021-02-28!)\nIf ($b)\n$v:=-$v\nEnd if",
        // Arrays of two dimensions, local and process ones, elements read
        // and assigned (converted to the array's kind); a local array a
        // pointer points to.
        "Declare longint array($a;2;3)\n$a{1}{2}:=5.6\n$a{2}{3}:=$a{1}{2}*2\n$v:=$a{2}{3}+(Array length($a)*100)",
        "Declare text array(vGrid;2;2)\nvGrid{2}{1}:=\"ab\"\nvGrid{2}{2}:=vGrid{2}{1}+\"c\"\n"
        "$v:=Length of a text(vGrid{2}{2})+(Array length(vGrid)*10)",
        "Declare real array($r;3)\n$r{2}:=4\n$p:=->$r\n$r{3}:=$r{2}/8\n$v:=$r{2}+$r{3}+Array length($r)",
        "Declare real array($r;3)\n$p:=->$r\n$p->{2}:=4\n$p->{3}:=$p->{2}+0.5\n$v:=$r{3}+(Array length($r)*10)",
        "Declare real array($r;3)\n$p:=->$r{2}\n$p->:=6\nDeclare longint array(vArr;3)\n$q:=->vArr{3}\n"
        "$q->:=4.4\n$q->:=$q->*2\n$v:=$r{2}+$p->+(vArr{3}*100)",
        // Modulo by constants of both signs, small and large, of both
        // signs and the extremes of the left side, a real divisor rounded.
        "$v:=0\nFor ($i;-60;60)\n$v:=$v+(($i%7)*3)+(($i%-5)*100)+(($i%2)*10000)+(($i%1000000007)*7)+($i%2.5)\n"
        "End for\n$v:=$v+(2147483647%7)+(((-2147483647-1)%3)*10)+((4294967297%10)*100)+((-7.5%4)*1000)"
        "+((2147483647%2147483647)*10000)+((-2147483647%65536)*100000)+(1.5%3)",
        // Sides the processor cannot round, rounded by the runtime.
        "$v:=(100000000000000000000%7)+((7%-100000000000000000000)*10)+((-100000000000000000000%9)*100)",
    };
    for (const char* st : statements) {
        std::string interpreted = st;
        for (size_t at = 0; (at = interpreted.find("$v", at)) != std::string::npos;)
            interpreted.replace(at, 2, "vR");
        cases.push_back({std::string(st) + "\n$0:=$v", interpreted});
    }
    for (const char* v : values)
        cases.push_back({std::string("$v:=") + v + "\n$0:=$v", std::string("vR:=") + v});
    for (const char* c : conditions)
        cases.push_back({std::string("If (") + c + ")\n$0:=1\nElse\n$0:=0\nEnd if",
                         std::string("If (") + c + ")\nvR:=1\nElse\nvR:=0\nEnd if"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fMethod);
        interp_test::Harness h;
        h.DeclareMethods({"m", "other"});
        h.AddMethod("other", "$0:=$1");
        h.AddMethod("m", c.fMethod);
        z8c::Method method;
        int32_t line = 0;
        std::string error;
        ASSERT_TRUE(Type(h, method, line, error)) << line << ": " << error;
        ASSERT_EQ(h.Run(c.fInterpreted), 0);
        EXPECT_EQ(RunTyped(h, method), h.Real("vR"));
    }
}

// A process whose root takes other compiled code runs that code, not the
// code its compiled context was made for.
TEST(CompilerFrontEnd, AProcessRunsTheCompiledCodeItsRootHoldsNow)
{
    interp_test::Harness h;
    h.DeclareMethods({"m", "other"});
    h.AddMethod("other", "$0:=$1");
    for (const char* text : {"$0:=1", "$0:=2"}) {
        SCOPED_TRACE(text);
        h.AddMethod("m", text);
        z8c::Method method;
        int32_t line = 0;
        std::string error;
        ASSERT_TRUE(Type(h, method, line, error)) << error;
        EXPECT_EQ(RunTyped(h, method), double(text[4] - '0'));
    }
}

// The debug log takes a compiled method called from interpreted code as it
// takes an interpreted one: its begin and end lines around it, one level
// under the caller's.
TEST(CompilerFrontEnd, ACompiledMethodIsInTheDebugLog)
{
    char pattern[] = "/tmp/z8clogXXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    static std::string sFolder;
    sFolder = std::string(pattern) + "/Logs";
    VDebugLogger::SetLogsFolderFinder([](ovak::V8ZDatabase*, std::string& outFolder) {
        outFolder = sFolder;
        std::error_code error;
        return std::filesystem::create_directories(outFolder, error) || !error;
    });
    interp_test::Harness h;
    h.DeclareMethods({"m", "other"});
    h.AddMethod("other", "$0:=$1");
    h.AddMethod("m", "$0:=3");
    z8c::Method method;
    int32_t line = 0;
    std::string error;
    ASSERT_TRUE(Type(h, method, line, error)) << error;
    VDebugLogger::GlobalStartLog(&h.Root(), 1);
    EXPECT_EQ(RunTyped(h, method), 3);
    VDebugLogger::GlobalStopLog(&h.Root());
    VDebugLogger::SetLogsFolderFinder(nullptr);
    std::ifstream in(sFolder + "/8ZDebugLog_1.txt");
    std::ostringstream text;
    text << in.rdbuf();
    const std::string log = text.str();
    EXPECT_NE(log.find("(1)  meth: m\n"), std::string::npos) << log;
    EXPECT_NE(log.find("(1)  end_meth: m. "), std::string::npos) << log;
    std::error_code ignored;
    std::filesystem::remove_all(pattern, ignored);
}

TEST(CompilerFrontEnd, ADamagedTokenStreamIsRefused)
{
    interp_test::Harness h;
    h.AddMethod("m", "$a:=1\nIf ($a=1)\n$a:=2\nEnd if");
    const std::vector<uint8_t> packed = PackedTokens(h, "m");
    z8c::MethodLines lines;
    std::string error;
    ASSERT_TRUE(z8c::ReadPackedMethod(packed.data(), packed.size(), lines, error)) << error;
    EXPECT_EQ(lines.fLines.size(), 4u);
    // Every shorter stream: refused, or read within its bytes.
    for (size_t length = 0; length < packed.size(); ++length) {
        const std::vector<uint8_t> cut(packed.begin(), packed.begin() + long(length));
        z8c::MethodLines some;
        if (!z8c::ReadPackedMethod(cut.data(), cut.size(), some, error)) {
            EXPECT_FALSE(error.empty());
        }
    }
    // A line length that does not match its token length.
    std::vector<uint8_t> bad = packed;
    bad[10] = uint8_t(bad[10] + 2);
    EXPECT_FALSE(z8c::ReadPackedMethod(bad.data(), bad.size(), lines, error));
}

}   // namespace

// Fields of the current record in compiled code: read as the interpreter
// reads them (numbers, texts), stored as it stores them, through pointers
// too, tables and fields handed to commands; a value the field refuses is
// the interpreter's error.
class CompiledFields : public datatest::DataFixture {};

TEST_F(CompiledFields, FieldsReadStoreAndGoToCommandsAsInterpreted)
{
    AddClient("Ann", 1, 10.5);
    AddClient("Bob", 2, 20);
    const std::string method =
        "Select all records([Clients])\nGo to last record([Clients])\n$top:=[Clients]Name+\"/\"\n"
        "Create new record([Clients])\n[Clients]Name:=$top+\"x\"\n[Clients]Code:=Records in table([Clients])*10\n"
        "[Clients]Amount:=[Clients]Code/4\nSave current record([Clients])\n$sum:=Sum([Clients]Amount)\n"
        "$0:=(Records in table([Clients])*1000)+$sum+Length of a text([Clients]Name)+[Clients]Code";
    const std::string refused = "Create new record([Clients])\n$n:=1\n[Clients]Code:=\"text\"\n$0:=$n";
    fHarness->DeclareMethods({"m", "other"});
    fHarness->AddMethod("other", "$0:=$1");
    fHarness->AddMethod("m", method);
    ASSERT_EQ(fHarness->Run("vI:=m"), 0);
    EXPECT_EQ(CurrentName(), "Bob/x");
    // The compiled run starts from the same records.
    ASSERT_TRUE(Table(kClients)->DeleteCurrentRecord(0));
    const double interpreted = fHarness->Real("vI");
    z8c::Method typed;
    int32_t line = 0;
    std::string error;
    ASSERT_TRUE(Type(*fHarness, typed, line, error)) << line << ": " << error;
    EXPECT_EQ(RunTyped(*fHarness, typed), interpreted);
    EXPECT_GT(interpreted, 3000);
    EXPECT_EQ(CurrentName(), "Bob/x");

    // Pointers to fields of the current record: read and assigned through.
    fHarness->AddMethod("m", "Select all records([Clients])\nGo to last record([Clients])\n$p:=->[Clients]Code\n"
                             "$q:=->[Clients]Name\n$p->:=7\n$q->:=\"Q\"\n$0:=($p->*10)+Length of a text($q->+\"ab\")");
    ASSERT_EQ(fHarness->Run("vI:=m"), 0);
    EXPECT_EQ(fHarness->Real("vI"), 73);
    z8c::Method pointers;
    ASSERT_TRUE(Type(*fHarness, pointers, line, error)) << line << ": " << error;
    fHarness->Run("[Clients]Code:=0\n[Clients]Name:=\"\"");
    EXPECT_EQ(RunTyped(*fHarness, pointers), 73);
    EXPECT_EQ(CurrentName(), "Q");

    fHarness->AddMethod("m", refused);
    const int interpretedError = fHarness->Run("vI:=m");
    EXPECT_NE(interpretedError, 0);
    z8c::Method refusedMethod;
    ASSERT_TRUE(Type(*fHarness, refusedMethod, line, error)) << line << ": " << error;
    z8c::CompiledMethod compiled;
    compiled.fID = 1;
    ASSERT_TRUE(z8c::GenerateMethod(refusedMethod, kSlots, compiled.fCode, error)) << error;
    const z8c::DatabaseBlocks blocks = z8c::DatabaseBlocksOf({compiled}, kSlots, true);
    ovak::VCompiledBlockSource_memory source;
    for (const auto& [number, bytes] : blocks.fTables)
        source.SetBlock(z8c_block::kTablesKind, number, bytes);
    for (const auto& [id, bytes] : blocks.fMethods)
        source.SetBlock(z8c_block::kMethodKind, id, bytes);
    ovak::VCompiledCodeRefusal refusal;
    std::shared_ptr<ovak::VCompiledLanguageRoot> root = ovak::VCompiledLanguageRoot::Create(
        ovak::VCompiledCodeImage::Load(source, refusal), {ovak::VString("m")}, error);
    ASSERT_TRUE(root) << error;
    fHarness->Root().SetRoot_compiled(root);
    EXPECT_EQ(fHarness->Run("vI:=m"), interpretedError);
    fHarness->Root().SetRoot_compiled(nullptr);
}

namespace {

// Types the method "m" of the harness with the parameter types given, as
// Type does.
bool TypeWithParameters(interp_test::Harness& ioHarness, const std::vector<z8c::Type>& inParameters,
                        z8c::Method& outMethod, std::string& outError)
{
    const std::vector<uint8_t> packed = PackedTokens(ioHarness, "m");
    z8c::MethodLines lines;
    if (!z8c::ReadPackedMethod(packed.data(), packed.size(), lines, outError))
        return false;
    z8c::MethodDirectory directory;
    directory.fNumbers["M"] = 1;
    directory.fParameters[1] = uint16_t(inParameters.size());
    directory.fResults[1] = true;
    const ovak::VLegacyLanguage* language = interp_test::EnglishLanguage();
    for (int number = 1; number <= language->GetCommandCount(); ++number) {
        const ovak::V8ZLanguageCommand* command = language->GetCommand(number);
        if (command == nullptr)
            continue;
        const auto* bytes = static_cast<const uint8_t*>(command->fGrammar.GetDataPtr());
        directory.fCommands[int16_t(number)] =
            bytes != nullptr ? std::vector<uint8_t>(bytes, bytes + command->fGrammar.GetDataSize())
                             : std::vector<uint8_t>();
    }
    uint16_t parameters = 0;
    outMethod.fNumber = 1;
    z8c::ScanSignature(lines, parameters, outMethod.fHasResult);
    outMethod.fParameters = inParameters;
    outMethod.fResult = z8c::Type::kReal;
    int32_t line = 0;
    if (z8c::TypeMethod(lines, directory, outMethod, line, outError))
        return true;
    outError = "line " + std::to_string(line) + ": " + outError;
    return false;
}

// The typed "m" compiled and made the harness's compiled root while the
// run runs; the run's error.
int RunCompiled(interp_test::Harness& ioHarness, const z8c::Method& inMethod, const std::string& inRun)
{
    z8c::CompiledMethod compiled;
    compiled.fID = 1;
    std::string error;
    EXPECT_TRUE(z8c::GenerateMethod(inMethod, kSlots, compiled.fCode, error)) << error;
    const z8c::DatabaseBlocks blocks = z8c::DatabaseBlocksOf({compiled}, kSlots, true);
    ovak::VCompiledBlockSource_memory source;
    for (const auto& [number, bytes] : blocks.fTables)
        source.SetBlock(z8c_block::kTablesKind, number, bytes);
    for (const auto& [id, bytes] : blocks.fMethods)
        source.SetBlock(z8c_block::kMethodKind, id, bytes);
    ovak::VCompiledCodeRefusal refusal;
    std::shared_ptr<ovak::VCompiledLanguageRoot> root = ovak::VCompiledLanguageRoot::Create(
        ovak::VCompiledCodeImage::Load(source, refusal), {ovak::VString("m")}, error);
    EXPECT_TRUE(root) << error;
    if (!root)
        return -1;
    ioHarness.Root().SetRoot_compiled(root);
    const int result = ioHarness.Run(inRun);
    ioHarness.Root().SetRoot_compiled(nullptr);
    EXPECT_EQ(root->GetRuntime().CountLoadedSegments(), 1u);
    return result;
}

}   // namespace

// Every parameter that takes a table, a field or a variable takes a
// dereferenced pointer as it takes the name: the pointer in a local, a
// command's result (Table, Field), an element of a pointer array and a
// pointer parameter (to a local of the caller's frame too), interpreted
// and compiled; a nil pointer and a pointer of another kind are the
// command's errors.
TEST_F(CompiledFields, DereferencedPointersGoToCommandsAsTheNamesGo)
{
    AddClient("Ann", 1, 10.5);
    AddClient("Bob", 2, 20);
    struct Case {
        const char* fKind;     // the parameter's letter and command
        const char* fPrefix;   // declarations: in the method, or its caller for "$1->"
        const char* fBody;     // "@" where the parameter goes
        const char* fTarget;   // the name
        const char* fBuilt;    // the command that builds a pointer to it, or ""
        double fExpected;
    };
    const Case cases[] = {
        {"f Records in table", "", "$0:=Records in table(@)", "[Clients]", "Table(1)->", 2},
        {"f' Select all records", "",
         "Reduce selection([Clients];0)\nSelect all records(@)\n$0:=Records in selection([Clients])", "[Clients]",
         "Table(1)->", 2},
        {"f' Query records", "", "Query records(@;[Clients]Code;=;2)\n$0:=Records in selection([Clients])", "[Clients]",
         "Table(1)->", 1},
        {"C Query records", "", "Query records([Clients];@;>;0)\n$0:=Records in selection([Clients])", "[Clients]Code",
         "Field(1;2)->", 2},
        {"F Sum of a field", "", "$0:=Sum(@)", "[Clients]Amount", "Field(1;3)->", 30.5},
        {"C Find key", "vKey:=2\n", "$0:=Find key(@;vKey)", "[Clients]Code", "Field(1;2)->", 2},
        {"V Find key", "vKey:=2\n", "$0:=Find key([Clients]Code;@)", "vKey", "", 2},
        {"y Sum of an array", "Declare real array(aR;2)\naR{1}:=1.5\naR{2}:=4\n", "$0:=Sum(@)", "aR", "", 5.5},
        {"Y Array length, Append to array", "Declare longint array(aA;0)\n",
         "Append to array(@;9)\nAppend to array(@;4)\n$0:=(Array length(@)*100)+@{2}", "aA", "", 204},
        {"Y a local array", "Declare longint array($a;1)\n", "Append to array(@;9)\n$0:=(Array length(@)*100)+@{2}",
         "$a", "", 209},
        {"v Clear variable", "vX:=5\n", "Clear variable(@)\n$0:=vX+1", "vX", "", 1},
    };
    const auto replace = [](std::string inText, const std::string& inWith) {
        for (size_t at = inText.find('@'); at != std::string::npos; at = inText.find('@', at + inWith.size()))
            inText.replace(at, 1, inWith);
        return inText;
    };
    fHarness->DeclareMethods({"m"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fKind);
        struct Form {
            std::string fName, fMethod, fRun;
            bool fPointerParameter = false;
        };
        const std::string target = c.fTarget;
        std::vector<Form> forms = {
            {"the name", c.fPrefix + replace(c.fBody, target), "vI:=m"},
            {"$p->", c.fPrefix + std::string("$p:=->") + target + "\n" + replace(c.fBody, "$p->"), "vI:=m"},
            {"$ap{2}->",
             c.fPrefix + std::string("Declare pointer array($ap;2)\n$ap{2}:=->") + target + "\n" +
                 replace(c.fBody, "$ap{2}->"),
             "vI:=m"},
            {"$1->", replace(c.fBody, "$1->"), c.fPrefix + std::string("vI:=m(->") + target + ")", true},
        };
        if (*c.fBuilt != 0)
            forms.push_back({c.fBuilt, c.fPrefix + replace(c.fBody, c.fBuilt), "vI:=m"});
        for (const Form& f : forms) {
            SCOPED_TRACE(f.fName);
            fHarness->AddMethod("m", f.fMethod);
            ASSERT_EQ(fHarness->Run(f.fRun), 0) << f.fMethod;
            EXPECT_EQ(fHarness->Real("vI"), c.fExpected) << f.fMethod;
            z8c::Method typed;
            std::string error;
            ASSERT_TRUE(TypeWithParameters(
                *fHarness, f.fPointerParameter ? std::vector<z8c::Type>{z8c::Type::kPointer} : std::vector<z8c::Type>{},
                typed, error))
                << error << "\n"
                << f.fMethod;
            fHarness->Run("vI:=0");
            ASSERT_EQ(RunCompiled(*fHarness, typed, f.fRun), 0) << f.fMethod;
            EXPECT_EQ(fHarness->Real("vI"), c.fExpected) << "compiled: " << f.fMethod;
        }
    }

    // A call site whose pointer points elsewhere the next time reaches the
    // new target.
    fHarness->AddMethod("m", "$p:=->[Clients]\n$n:=0\nFor ($i;1;2)\n$n:=($n*10)+Records in table($p->)+1\n"
                             "$p:=->[Orders]\nEnd for\n$0:=$n");
    ASSERT_EQ(fHarness->Run("vI:=m"), 0);
    EXPECT_EQ(fHarness->Real("vI"), 31);

    // A nil pointer, and pointers of another kind: the command's errors,
    // the same compiled; interpreted, the words name the parameter.
    fHarness->DeclareMethods({"m", "catch"});
    fHarness->AddMethod("catch", "Declare longint array(aC;0)\nDeclare text array(aS;0)\nDeclare text array(aT;0)\n"
                                 "Get last error(aC;aS;aT)\nvWords:=aT{1}");
    const struct {
        const char* fMethod;
        int fError;
        const char* fWords;
    } refused[] = {
        {"Declare pointer($p)\n$0:=Records in table($p->)", 85, ""},
        {"$p:=3\n$0:=Records in table($p->)", 56, ""},
        {"$p:=->vKey\n$0:=Records in table($p->)", 59, "parameter 1 of Records in table is a pointer to a variable"},
        {"$p:=->[Clients]\n$0:=Find key($p->;vKey)", 59, "parameter 1 of Find key is a pointer to a table"},
        {"$p:=->[Clients]Code\n$0:=Find key([Clients]Code;$p->)", 59,
         "parameter 2 of Find key is a pointer to a field"},
    };
    for (const auto& r : refused) {
        SCOPED_TRACE(r.fMethod);
        fHarness->AddMethod("m", r.fMethod);
        EXPECT_EQ(fHarness->Run("vI:=m"), r.fError);
        fHarness->Run("vWords:=\"\"");
        fHarness->Run("On error call(\"catch\")\nvI:=m\nOn error call(\"\")");
        EXPECT_NE(fHarness->Text("vWords").find(r.fWords), std::string::npos) << fHarness->Text("vWords");
        z8c::Method typed;
        std::string error;
        if (r.fError == 56) {
            // A local that holds a number is no pointer to the compiler.
            EXPECT_FALSE(TypeWithParameters(*fHarness, {}, typed, error));
            EXPECT_NE(error.find("line 2: -> after something that holds no pointer"), std::string::npos) << error;
            continue;
        }
        ASSERT_TRUE(TypeWithParameters(*fHarness, {}, typed, error)) << error;
        EXPECT_EQ(RunCompiled(*fHarness, typed, "vI:=m"), r.fError);
    }
}
