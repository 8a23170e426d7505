// A command call of a method line binds its arguments at every call as its
// first call did, from what that call found (its site): the same slots for
// the same kinds, the walk of the prototype again from the argument whose
// value changed kind, the same errors, variables named in references found
// at each access, and a prototype changed since then binding as the new
// prototype says. (The line of an error: DatabaseExecutionTest.)
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "InterpreterHarness.h"
#include "platform/core/VString.h"
#include "values/ChampVar.h"
#include "values/Conversions.h"
#include "values/calling/VCommandParams.h"
#include "values/datasources/VDataSource.h"

using interp_test::Harness;

namespace {

// Every call of the probes, as the kinds of its slots: a number per value,
// "ref" plus the name for a variable, "op" plus the code for an operator.
std::vector<std::string> sSiteCalls;

std::string cs_Slots(ovak::runtime8zLink* inLink)
{
    std::string seen;
    for (int i = 0; i < inLink->fParameterCount; ++i) {
        const champvar_template<256>* c = inLink->fParameters[i];
        if (!seen.empty())
            seen += ",";
        if (c->fSpare != ovak::kParamMode_Reference)
            seen += std::to_string(int(c->fKind));
        else if (c->fKind == operation)
            seen += "op" + std::to_string(int(c->fPayload[0]));
        else
            seen += "ref" + std::string(reinterpret_cast<const char*>(c->fPayload + 1), c->fPayload[0]);
    }
    return seen;
}

void cs_Record(ovak::runtime8zLink* inLink) { sSiteCalls.push_back(cs_Slots(inLink)); }

// Writes its second parameter into its first (a variable by reference).
void cs_Write(ovak::runtime8zLink* inLink)
{
    cs_Record(inLink);
    ovak::SetLongParam(inLink, 1, ovak::GetLongParam(inLink, 2));
}

// A source kept across a method run by the handler of "site keep": the
// values it read, in order.
Harness* sRunner = nullptr;
VDataSource* sKept = nullptr;
std::vector<double> sKeptValues;

void cs_ReadKept()
{
    champvar_template<256> c;
    c.fKind = CV_Undefined;
    if (sKept != nullptr && sKept->GetValue(c) == 0 && c.fKind == CV_Real)
        sKeptValues.push_back(cv_Get<double>(c, kCVOffPayload));
    else
        sKeptValues.push_back(-1);
}

// Reads its variable through one source before, during and after a run
// of the method "inner".
void cs_Keep(ovak::runtime8zLink* inLink)
{
    sKept = ovak::CreateDataSource(inLink, 1, false);
    cs_ReadKept();
    champvar_template<256> result;
    result.fKind = CV_Undefined;
    (void)sRunner->Context().ExecuteProjectMethod(ovak::VString("inner"), 0, &result);
    cs_ReadKept();
    sKept->Release();
    sKept = nullptr;
}

void cs_ReadKeptCommand(ovak::runtime8zLink*) { cs_ReadKept(); }

// Gives its argument back as its value.
void cs_Give(ovak::runtime8zLink* inLink)
{
    if (inLink->fParameterCount >= 1 && inLink->fResult != nullptr)
        (void)copycv(inLink->fParameters[0], inLink->fResult);
}

// Writes the text of its first argument with "!" added into its second (a
// variable by reference), then gives back the text it was given, read
// again after the write ("n" for a value of another kind).
void cs_Retext(ovak::runtime8zLink* inLink)
{
    cs_Record(inLink);
    ovak::VString text;
    const bool isText = inLink->fParameters[0]->fKind == CV_StrUnicode && ovak::GetStringParam(inLink, 1, text);
    if (isText) {
        text.AppendCString("!");
        ovak::SetStringParam(inLink, 2, text);
        (void)ovak::GetStringParam(inLink, 1, text);
    }
    ovak::returnString(inLink, isText ? text : ovak::VString("n"));
}

// The same without a record (for processes running at once).
void cs_Set(ovak::runtime8zLink* inLink) { ovak::SetLongParam(inLink, 1, ovak::GetLongParam(inLink, 2)); }
void cs_SetTwice(ovak::runtime8zLink* inLink) { ovak::SetLongParam(inLink, 1, 2 * ovak::GetLongParam(inLink, 2)); }

// Makes inCount process variables of new names holding 999, which may take
// the memory of variables just removed.
void cs_MakeOthers(VDBLanguageContext_interpreted* ioContext, int inCount)
{
    static int sMade = 0;
    for (int i = 0; i < inCount; ++i) {
        const std::string name = "vOther" + std::to_string(++sMade);
        unsigned char token[32] = {uint8_t(name.size())};
        std::memcpy(token + 1, name.data(), name.size());
        V8ZVariables::Entry* e = ioContext->FindVariable(1, token, true);
        e->fValue.fKind = CV_Real;
        e->fValue.fSpare = 0;
        cv_Set(e->fValue, kCVOffPayload, 999.0);
    }
}

// Removes the process variable passed by reference, then makes another.
void cs_Forget(ovak::runtime8zLink* inLink)
{
    VDBLanguageContext_interpreted* context = VDBLanguageContext_interpreted::From(inLink->GetLanguageContext());
    (void)context->RemoveVariable(1, inLink->fParameters[0]->fPayload);
    cs_MakeOthers(context, 1);
}

// Empties the process variables, then makes others.
void cs_ClearAll(ovak::runtime8zLink* inLink)
{
    VDBLanguageContext_interpreted* context = VDBLanguageContext_interpreted::From(inLink->GetLanguageContext());
    context->GetProcessVariables().Clear();
    cs_MakeOthers(context, 8);
}

// Records the kind and the text of each of its values ("ref" plus the name
// for a variable).
void cs_Show(ovak::runtime8zLink* inLink)
{
    std::string seen;
    for (int i = 0; i < inLink->fParameterCount; ++i) {
        const champvar_template<256>* c = inLink->fParameters[i];
        if (!seen.empty())
            seen += ",";
        if (c->fSpare == ovak::kParamMode_Reference) {
            seen += "ref" + std::string(reinterpret_cast<const char*>(c->fPayload + 1), c->fPayload[0]);
            continue;
        }
        ovak::VString text;
        (void)CVToString(*c, text);
        seen += std::to_string(int(c->fKind)) + ":" + text.ToStdString();
    }
    sSiteCalls.push_back(seen);
}

// Records its arguments (the kinds of its slots and its number), runs the
// method "again" once more from inside the call (one level deep), records
// them again and writes its number plus one into its variable.
int sAgainDepth = 0;
void cs_AgainRecord(ovak::runtime8zLink* inLink)
{
    sSiteCalls.push_back(cs_Slots(inLink) + ":" + std::to_string(ovak::GetLongParam(inLink, 2)));
}
void cs_Again(ovak::runtime8zLink* inLink)
{
    cs_AgainRecord(inLink);
    if (sAgainDepth == 0) {
        ++sAgainDepth;
        champvar_template<256> result;
        result.fKind = CV_Undefined;
        (void)sRunner->Context().ExecuteProjectMethod(ovak::VString("again"), 0, &result);
        DisposeCV(&result);
        --sAgainDepth;
    }
    cs_AgainRecord(inLink);
    ovak::SetLongParam(inLink, 1, ovak::GetLongParam(inLink, 2) + 1);
}

struct Probe {
    int fNumber;
    const char* fPrototype;
    ovak::V8ZCommandHandler fHandler;
};

// Command numbers past the shipped table and past the other tests' probes.
const Probe kSiteProbes[] = {
    {1931, "site pick : 1 : L | a | b ; V'", &cs_Record},
    {1932, "site any : 1 : E ; { E }", &cs_Record},
    {1933, "site order : 1 : V ; ><", &cs_Record},
    {1934, "site write : 1 : V ; L", &cs_Write},
    {1935, "site swap : 1 : L", &cs_Record},
    {1936, "site conv : 1 : R | e", &cs_Record},
    {1937, "site keep : 1 : V", &cs_Keep},
    {1938, "site read kept : 1", &cs_ReadKeptCommand},
    {1939, "site give : 1 : E", &cs_Give},
    {1940, "site forget : 1 : V", &cs_Forget},
    {1941, "site clear all : 1", &cs_ClearAll},
    {1942, "site set : 1 : V ; L", &cs_Set},
    {1943, "site retext : 1 : E ; V", &cs_Retext},
    {1944, "site show : 1 : E ; { E }", &cs_Show},
    {1945, "site put : 1 : V ; E", &cs_Show},
    {1946, "site again : 1 : V ; E", &cs_Again},
    {1947, "site rank : 1 : E ; ><", &cs_Record},
    {1948, "site put real : 1 : V ; R | e", &cs_Record},
};

void cs_Declare(int inNumber, const char* inPrototype, ovak::V8ZCommandHandler inHandler)
{
    interp_test::EnglishLanguage()->DeclarePrivateCommand(inNumber, ovak::VString(inPrototype), inHandler, 0);
    interp_test::EnglishLanguage()->BuildJumpTables();
}

void cs_DeclareProbes()
{
    static bool sDone = [] {
        for (const Probe& p : kSiteProbes)
            cs_Declare(p.fNumber, p.fPrototype, p.fHandler);
        return true;
    }();
    (void)sDone;
}

// A method that runs inCall once per value, vX holding that value.
std::string cs_Loop(const std::vector<std::string>& inValues, const std::string& inCall)
{
    std::string text = "For (vI;1;" + std::to_string(inValues.size()) + ")\nCase of\n";
    for (size_t i = 0; i < inValues.size(); ++i)
        text += ": (vI=" + std::to_string(i + 1) + ")\nvX:=" + inValues[i] + "\n";
    return text + "End case\n" + inCall + "\nEnd for";
}

}   // namespace

TEST(CommandSites, EveryPassBindsAsAFirstCallWithTheSameValues)
{
    cs_DeclareProbes();
    struct Case {
        const char* fCall;
        std::vector<std::string> fValues;
    };
    const Case cases[] = {
        // Alternatives chosen by the value's kind, then back again.
        {"site pick(vX;vY)", {"1", "\"t\"", "2", "\"u\"", "vB", "3"}},
        // The same inside parentheses (an expression, not a variable alone).
        {"site pick((vX);vY)", {"\"t\"", "1", "\"u\"", "4"}},
        // A kind the entry kept would take as well, where the entry before
        // it takes it first (and converts the longint to a real).
        {"site conv(vX)", {"\"t\"", "vL", "1", "vL"}},
        // No kind fits: error 59 at the pass it happens, after passes that
        // kept a site.
        {"site pick(vX;vY)", {"1", "2", "!2020-01-02!"}},
        // An undefined value where a defined one goes: an undefined slot.
        {"site any(vX;vX;5)", {"1", "vNever", "\"t\"", "vNever", "2"}},
        // A value argument that fails skips the call.
        {"site any(vX+1;7)", {"1", "2", "\"t\"", "3"}},
        // Constants alone, operators and references.
        {"site pick(7;vX)", {"1", "\"t\""}},
        {"site order(vX;>)", {"1", "2"}},
        {"site order(vX;<)", {"1", "2"}},
        {"site any(\"k\";vX;True;!2020-01-02!;?01:00:00?)", {"1", "\"t\"", "2"}},
        // Texts alone, read from their tokens once the site is kept: where
        // an alternative takes them, empty, and one that is not alone.
        {"site pick(\"t\";vX)", {"1", "\"t\"", "2"}},
        {"site any(\"\";\"abc\"[[2]];vX;\"z\")", {"1", "\"t\""}},
    };
    const char* kSetUp = "Declare blob(vB)\nDeclare longint(vL)\nvL:=3";
    for (const Case& c : cases) {
        // What a first call gives for each value alone.
        std::vector<std::string> expected;
        int expectedError = 0;
        for (const std::string& v : c.fValues) {
            Harness first;
            ASSERT_EQ(first.Run(kSetUp), 0);
            sSiteCalls.clear();
            expectedError = first.Run("vX:=" + v + "\n" + c.fCall);
            if (!sSiteCalls.empty())
                expected.push_back(sSiteCalls.back());
            if (expectedError != 0)
                break;
        }
        // The same calls as the passes of one line.
        Harness h;
        h.DeclareMethods({"m"});
        h.AddMethod("m", cs_Loop(c.fValues, c.fCall));
        ASSERT_EQ(h.Run(kSetUp), 0);
        sSiteCalls.clear();
        EXPECT_EQ(h.Run("m"), expectedError) << c.fCall;
        EXPECT_EQ(sSiteCalls, expected) << c.fCall;
        // A second run uses the sites the first one kept.
        if (expectedError == 0) {
            sSiteCalls.clear();
            EXPECT_EQ(h.Run("m"), 0) << c.fCall;
            EXPECT_EQ(sSiteCalls, expected) << c.fCall;
        }
    }
}

TEST(CommandSites, ExpressionArgumentsGiveEveryPassWhatAFirstCallGives)
{
    // Calls whose arguments include expressions, at every pass of a line as
    // at a first call: their values and kinds, the argument order (an
    // argument that changes a variable a later one reads), nested calls,
    // kinds that change between passes and errors.
    cs_DeclareProbes();
    struct Case {
        const char* fCall;
        std::vector<std::string> fValues;
    };
    const Case cases[] = {
        // Numbers, then a text: the walk goes on from the argument whose
        // kind changed, and back again.
        {"site show(vX+vX)", {"1", "2.5", "\"t\"", "3", "\"u\""}},
        {"site show(vX+\"!\";\"k\")", {"\"a\"", "\"\"", "\"b\""}},
        // Plain arguments before, between and after the computed ones.
        {"site show(vX;vX*2;\"c\";7;vX-1)", {"1", "4", "-2"}},
        {"site show(vS;(vX%3)+1;vS+vS)", {"1", "2", "3"}},
        // A reference before a computed value, read back after the call.
        {"site write(vY;(vX*3)+1)\nsite show(vY)", {"1", "2", "-5"}},
        // Nested command and method calls as arguments; a method that
        // changes a variable a later argument reads (computed, then as a
        // variable alone).
        {"site show(site give(vX*2)+1;\"k\")", {"1", "2"}},
        {"site show(bump;vX+0)", {"1", "3"}},
        {"site show(bump;vX)", {"1", "3"}},
        {"site write(vY;bump)\nsite show(vY;vX+0)", {"1", "3"}},
        // An expression that raises an error skips the call, at the first
        // pass or a later one, also after a text read.
        {"site show(1;vX+vNever)", {"1", "2"}},
        {"site show(vS;vX*2;vX+vS)", {"1", "2", "\"t\""}},
        {"site show(vX*2;vX+1)", {"1", "2", "\"t\"", "3"}},
        // A computed value whose kind takes another alternative at a later
        // pass, a reference after it; a variable read before a computed
        // value whose kind changes (the site's call gives way before
        // anything is computed).
        {"site pick(vX+0;vY)", {"1", "\"t\"", "2", "\"u\""}},
        {"site show(vX;vS+\"!\";vX)", {"1", "\"t\"", "2"}},
        // An expression where a variable by reference goes is refused.
        {"site write(vX+1;2)", {"1", "2"}},
        // A reference, then a computed value that changes kind or raises
        // at a later pass: the walk resumes with the reference bound, and
        // a raised error skips the call.
        // (The site's own binding takes a call once two have bound it.)
        {"site put(vY;(vX))", {"1", "2", "3", "\"t\"", "4", "\"u\""}},
        {"site put(vY;vX+1)", {"1", "2", "3", "\"t\""}},
        // A longint where the site took a real: the entry converts it.
        {"site conv((vX))", {"1", "2", "3", "vL", "4", "vL"}},
        {"site put real(vY;(vX))", {"1", "2", "3", "vL", "4", "vL"}},
        // A division by zero, a text where a number goes and a value a
        // longint entry rounds, computed at a later pass.
        {"site put(vY;(vX%3)/(vX-2))", {"1", "3", "2", "4"}},
        {"site put real(vY;(vX*2)+1)", {"1", "2", "3", "\"t\""}},
        {"site write(vY;(vX/2)+1)\nsite show(vY)", {"1", "2", "3", "\"t\""}},
        // More or fewer arguments than the prototype takes.
        {"site put(vY;vX+1;3)", {"1", "2"}},
        {"site rank(vX*2)", {"1", "2"}},
        // Operators and constants around computed values.
        {"site rank(vX*2;>)", {"1", "2", "3", "4"}},
        {"site rank(vX-1;<)", {"1", "2", "3", "\"t\""}},
        {"site show(7;vX*2;True;vX-1)", {"1", "2", "3", "4"}},
        // Computed values in the first and the last of six places, the last
        // dividing by zero, taking a text, or reading a longint at a later
        // pass; a computed value with a reference after it.
        {"site show((vX%3)+1;7;\"c\";True;8;vX/(vX-4))", {"1", "2", "3", "5", "4", "6"}},
        {"site show(vX*2;1;2;3;4;vX+vX)", {"1", "2", "3", "\"t\"", "4", "5"}},
        {"site show(vX-1;1;2;3;4;(vL%2)+vX)", {"1", "2", "3", "vL", "4"}},
        {"site retext(vX+vX;vY)", {"1", "2", "3", "\"t\"", "4", "\"u\""}},
    };
    const char* kSetUp = "vS:=\"s\"\nvY:=0\nDeclare longint(vL)\nvL:=3";
    const char* kBump = "vX:=vX*2\n$0:=vX";
    for (const Case& c : cases) {
        std::vector<std::string> expected;
        int expectedError = 0;
        for (const std::string& v : c.fValues) {
            Harness first;
            first.DeclareMethods({"bump"});
            first.AddMethod("bump", kBump);
            ASSERT_EQ(first.Run(kSetUp), 0);
            sSiteCalls.clear();
            expectedError = first.Run("vX:=" + v + "\n" + c.fCall);
            expected.insert(expected.end(), sSiteCalls.begin(), sSiteCalls.end());
            if (expectedError != 0)
                break;
        }
        Harness h;
        h.DeclareMethods({"m", "bump"});
        h.AddMethod("bump", kBump);
        h.AddMethod("m", cs_Loop(c.fValues, c.fCall));
        for (int run = 0; run < (expectedError == 0 ? 2 : 1); ++run) {
            ASSERT_EQ(h.Run(kSetUp), 0);
            sSiteCalls.clear();
            EXPECT_EQ(h.Run("m"), expectedError) << c.fCall << " run " << run;
            EXPECT_EQ(sSiteCalls, expected) << c.fCall << " run " << run;
        }
    }
}

TEST(CommandSites, ACallWhoseArgumentReachesTheSameCallBindsItsOwnFrame)
{
    // The call's second argument runs the method again, which reaches the
    // same call in a frame of its own before the outer call binds its
    // reference: each frame's call writes its own local.
    cs_DeclareProbes();
    Harness h;
    h.DeclareMethods({"r", "rr", "t", "tt"});
    h.AddMethod("r", "$v:=-1\nsite write($v;rr($1))\n$0:=$v+$1");
    h.AddMethod("rr", "If ($1>0)\n$0:=r($1-1)+($1*10)\nElse\n$0:=0\nEnd if");
    h.AddMethod("t", "$v:=\"\"\nsite retext(tt($1)+\"x\";$v)\n$0:=$v");
    h.AddMethod("tt", "If ($1>0)\n$0:=t($1-1)\nElse\n$0:=\"\"\nEnd if");
    // (The first run keeps a site per frame, the next ones take them.)
    for (int run = 0; run < 3; ++run) {
        ASSERT_EQ(h.Run("vR:=r(3)"), 0);
        // r(0)=0, r(1)=(0+10)+1, r(2)=(11+20)+2, r(3)=(33+30)+3.
        EXPECT_EQ(h.Real("vR"), 66.0);
        ASSERT_EQ(h.Run("vT:=t(3)"), 0);
        EXPECT_EQ(h.Text("vT"), "x!x!x!x!");
    }
}

TEST(CommandSites, ACallMadeAgainFromItsOwnHandlerKeepsTheOuterCallsArguments)
{
    // The handler runs the method again, whose first line reaches the same
    // call (from its kept site) while the outer call's slots are in use:
    // each call shows its own values before and after the inner run.
    cs_DeclareProbes();
    Harness h;
    sRunner = &h;
    h.DeclareMethods({"again"});
    // (No locals: a run that removed some would send the next call to
    // find its variables again, through the general binding.)
    h.AddMethod("again", "site again(vY;vY+10)\nsite again(vY;vY+20)");
    const std::string r = "refvY," + std::to_string(int(CV_Real)) + ":";
    // Outer 10 (inner 10 and 31 from vY=0), then 31 with vY=11 (inner 21
    // and 42); each inner call's value plus one is what the next reads.
    const std::vector<std::string> expected = {r + "10", r + "10", r + "10", r + "31", r + "31", r + "10",
                                               r + "31", r + "21", r + "21", r + "42", r + "42", r + "31"};
    // (The first run keeps the site, the next ones take it.)
    for (int run = 0; run < 3; ++run) {
        ASSERT_EQ(h.Run("vY:=0"), 0);
        sSiteCalls.clear();
        EXPECT_EQ(h.Run("again"), 0) << "run " << run;
        EXPECT_EQ(sSiteCalls, expected) << "run " << run;
        EXPECT_EQ(h.Real("vY"), 32.0) << "run " << run;
    }
    sRunner = nullptr;
}

TEST(CommandSites, LocalsNamedInReferencesAreThoseOfTheFrameThatRuns)
{
    // Each frame of a recursion writes its own local through the same kept
    // site, before and after the frames below it ran.
    cs_DeclareProbes();
    Harness h;
    h.DeclareMethods({"r"});
    h.AddMethod("r", "$v:=-1\nsite write($v;$1)\nIf ($1>0)\n$w:=r($1-1)\nElse\n$w:=0\nEnd if\n"
                     "site write($u;$1*2)\n$0:=($w*100)+$v+($u*10)");
    ASSERT_EQ(h.Run("vR:=r(3)"), 0);
    // r(0)=0, r(1)=0+1+20, r(2)=2100+2+40, r(3)=214200+3+60.
    EXPECT_EQ(h.Real("vR"), 214263.0);
    ASSERT_EQ(h.Run("vR:=r(2)"), 0);
    EXPECT_EQ(h.Real("vR"), 2142.0);
}

TEST(CommandSites, APrototypeChangedSinceTheSiteWasKeptBindsAsChanged)
{
    // The same tokens and their kept sites, bound with another prototype
    // for the command (as another language would give): a value first,
    // then a variable by reference, then a value again.
    cs_DeclareProbes();
    Harness h;
    h.DeclareMethods({"m"});
    h.AddMethod("m", "vX:=5\nFor (vI;1;2)\nsite swap(vX)\nEnd for");
    sSiteCalls.clear();
    ASSERT_EQ(h.Run("m"), 0);
    EXPECT_EQ(sSiteCalls, (std::vector<std::string>{"1", "1"}));
    cs_Declare(1935, "site swap : 1 : V", &cs_Record);
    sSiteCalls.clear();
    EXPECT_EQ(h.Run("m"), 0);
    EXPECT_EQ(sSiteCalls, (std::vector<std::string>{"refvX", "refvX"}));
    cs_Declare(1935, "site swap : 1 : L", &cs_Record);
    sSiteCalls.clear();
    EXPECT_EQ(h.Run("m"), 0);
    EXPECT_EQ(sSiteCalls, (std::vector<std::string>{"1", "1"}));
}

TEST(CommandSites, AHandlerDeclaredAgainRunsFromTheSitesThatCalledTheOldOne)
{
    // The same prototype with another handler between two runs of one
    // method, then the first handler again: each run calls the handler
    // declared then, from the same sites.
    cs_DeclareProbes();
    Harness h;
    h.DeclareMethods({"m"});
    h.AddMethod("m", "For (vI;1;3)\nsite set(vS;vI)\nEnd for");
    const struct {
        ovak::V8ZCommandHandler fHandler;
        double fS;
    } kRuns[] = {{&cs_Set, 3}, {&cs_SetTwice, 6}, {&cs_Set, 3}};
    for (const auto& run : kRuns) {
        cs_Declare(1942, "site set : 1 : V ; L", run.fHandler);
        ASSERT_EQ(h.Run("m"), 0);
        EXPECT_EQ(h.Real("vS"), run.fS);
    }
}

TEST(CommandSites, ANumberWrittenThroughAReferenceToAnArraySelectsItsElement)
{
    // A command writing a number into an array variable by reference, at
    // every pass of a line: the array keeps its elements, its current
    // element moves; a plain variable takes the number.
    cs_DeclareProbes();
    Harness h;
    h.DeclareMethods({"m"});
    h.AddMethod("m", "Declare longint array(aL;5)\naL{2}:=20\nFor (vI;1;4)\nsite write(aL;vI)\nsite write(vP;vI*2)\n"
                     "End for\nvN:=aL{2}");
    ASSERT_EQ(h.Run("m"), 0);
    const champvar_template<256>* cell = h.Cell("aL");
    ASSERT_TRUE(cell != nullptr && IsArrayKind(cell->fKind));
    EXPECT_EQ(GetArrayCurrentIndex(*cell), 4);
    EXPECT_EQ(h.Real("vN"), 20.0);
    EXPECT_EQ(h.Real("vP"), 8.0);
}

TEST(CommandSites, NumbersComputedForAKeptCallAreWhatAFirstCallComputes)
{
    // A computed number written through a reference at every pass of a
    // loop (the later passes take the call's kept site): each pass writes
    // what a first call of the line writes with the same variables, also
    // where an operand is a longint. (The passes' values are gathered in
    // vS, two digits each.)
    cs_DeclareProbes();
    const char* const expressions[] = {"-vI", "(vI%3)*-2", "vI/4", "(vI*0.5)-vI", "(vI*2)+vL", "(vL%2)+vI"};
    const int kPasses = 6;
    const char* kSetUp = "Declare longint(vL)\nvL:=3\nvP:=0\nvS:=0";
    for (const char* x : expressions) {
        const std::string call = std::string("site write(vP;") + x + ")";
        double expected = 0;
        for (int i = 1; i <= kPasses; ++i) {
            Harness first;
            ASSERT_EQ(first.Run(kSetUp), 0);
            ASSERT_EQ(first.Run("vI:=" + std::to_string(i) + "\n" + call), 0) << x;
            expected = expected * 100 + first.Real("vP");
        }
        Harness h;
        h.DeclareMethods({"m"});
        h.AddMethod("m", "For (vI;1;" + std::to_string(kPasses) + ")\n" + call + "\nvS:=(vS*100)+vP\nEnd for");
        for (int run = 0; run < 2; ++run) {
            ASSERT_EQ(h.Run(kSetUp), 0);
            EXPECT_EQ(h.Run("m"), 0) << x;
            EXPECT_EQ(h.Real("vS"), expected) << x << " run " << run;
        }
    }
}

TEST(CommandSites, ASourceKeptAcrossAMethodRunReachesTheLocalsOfTheFrameThatRuns)
{
    // A handler reads its local by reference through one source, runs a
    // method that reads the same source with its own frame on top, then
    // reads it again: each access reaches the locals of the frame running
    // then, and a process variable stays itself.
    cs_DeclareProbes();
    Harness h;
    sRunner = &h;
    h.DeclareMethods({"m", "inner", "p"});
    h.AddMethod("inner", "$v:=7\nvP:=8\nsite read kept");
    h.AddMethod("m", "$v:=3\nsite keep($v)\n$v:=4\nsite keep($v)");
    sKeptValues.clear();
    ASSERT_EQ(h.Run("m"), 0);
    EXPECT_EQ(sKeptValues, (std::vector<double>{3, 7, 3, 4, 7, 4}));
    h.AddMethod("p", "vP:=1\nsite keep(vP)");
    sKeptValues.clear();
    ASSERT_EQ(h.Run("p"), 0);
    EXPECT_EQ(sKeptValues, (std::vector<double>{1, 8, 8}));
    sRunner = nullptr;
}

TEST(CommandSites, TheValueOfACallStartsOrJoinsItsExpressionAsAnyOperand)
{
    // A call's value at the start of an expression, after a sign, before
    // and after an operator, followed by "->", and a call alone on its
    // line: the kind and value of the same expression written without the
    // call, at the first pass and at later ones.
    cs_DeclareProbes();
    struct Case {
        const char* fWithCall;
        const char* fWithout;
    };
    const Case cases[] = {
        {"site give(5)", "5"},
        {"-site give(5)", "-5"},
        {"-site give(vL)", "-vL"},
        {"site give(vL)", "vL"},
        {"site give(5)+1", "5+1"},
        {"2*site give(3)", "2*3"},
        {"site give(!2020-01-02!)", "!2020-01-02!"},
        {"site give(?01:00:00?)", "?01:00:00?"},
        {"site give(True)", "True"},
        {"site give(\"ab\")+\"c\"", "\"ab\"+\"c\""},
        {"site give(\"\")", "\"\""},
        {"site give(\"ab\"[[2]])", "\"ab\"[[2]]"},
        {"site give(vNever)", "vNever"},
        {"site give(vP)->", "vL"},
        {"(site give(4))", "4"},
    };
    for (const Case& c : cases) {
        Harness plain;
        ASSERT_EQ(plain.Run("Declare longint(vL)\nvL:=3\nvP:=->vL\nvR:=" + std::string(c.fWithout)), 0) << c.fWithout;
        Harness h;
        h.DeclareMethods({"m"});
        h.AddMethod("m", "Declare longint(vL)\nvL:=3\nvP:=->vL\nFor (vI;1;3)\nsite give(vI)\nvR:=" +
                             std::string(c.fWithCall) + "\nEnd for");
        ASSERT_EQ(h.Run("m"), 0) << c.fWithCall;
        const champvar_template<256>* got = h.Cell("vR");
        const champvar_template<256>* want = plain.Cell("vR");
        ASSERT_TRUE(got != nullptr && want != nullptr) << c.fWithCall;
        EXPECT_EQ(int(got->fKind), int(want->fKind)) << c.fWithCall;
        EXPECT_EQ(int(got->fSpare), int(want->fSpare)) << c.fWithCall;
        ovak::VString gotText, wantText;
        EXPECT_EQ(CVToString(*got, gotText), CVToString(*want, wantText)) << c.fWithCall;
        EXPECT_EQ(gotText.ToStdString(), wantText.ToStdString()) << c.fWithCall;
    }
}

TEST(CommandSites, VariablesGoneSinceTheLastCallAreFoundAgain)
{
    // The passes of a loop call a command that writes and reads process
    // variables from its site. Between two passes the variables go (one
    // removed, or every one cleared), another variable is made (it may take
    // the memory of one that went) and they are made again: each pass
    // writes and reads the variables there are then, never the other one.
    cs_DeclareProbes();
    struct Case {
        const char* fBody;
        double fSum;
    };
    const Case cases[] = {
        // The reference's variable removed and made again.
        {"site write(vP;vI)\nvQ:=vQ+vP\nsite forget(vP)\nvP:=0", 6},
        // The value's variable removed and made again.
        {"site write(vR;vP)\nvQ:=vQ+vR\nsite forget(vP)\nvP:=(vI+1)*10", 60},
        // The same beside a computed value: the reference's variable, then
        // the variable the computed value reads.
        {"site write(vP;vI*1)\nvQ:=vQ+vP\nsite forget(vP)\nvP:=0", 6},
        {"site write(vR;vP+0)\nvQ:=vQ+vR\nsite forget(vP)\nvP:=(vI+1)*10", 60},
        // Every process variable cleared (the loop counts in interprocess
        // variables).
        {"vP:=<>P\nsite write(vR;vP)\n<>Q:=<>Q+vR\nsite clear all\nvQ:=<>Q\n<>P:=<>P+10", 60},
    };
    for (const Case& c : cases) {
        Harness h;
        h.DeclareMethods({"m"});
        h.AddMethod("m", std::string("vP:=10\nvQ:=0\n<>P:=10\n<>Q:=0\n<>I:=0\nRepeat\n<>I:=<>I+1\nvI:=<>I\n") +
                             c.fBody + "\nUntil (<>I=3)");
        for (int run = 0; run < 2; ++run) {
            ASSERT_EQ(h.Run("m"), 0) << c.fBody;
            EXPECT_EQ(h.Real("vQ"), c.fSum) << c.fBody;
        }
    }
}

// A For's counter removed inside its loop, another variable made (which may
// take its memory) and the counter made again: the End for steps the new
// counter, never the variable that took the old one's place.
TEST(CommandSites, AForCounterRemovedAndMadeAgainInItsLoopIsTheNewOne)
{
    cs_DeclareProbes();
    Harness h;
    for (int run = 0; run < 2; ++run) {
        ASSERT_EQ(h.Run("vN:=0\nFor (vI;1;5)\nvN:=vN+1\nIf (vI=2)\nsite forget(vI)\nvI:=4\nEnd if\nEnd for\nvK:=vI"),
                  0);
        EXPECT_EQ(h.Real("vN"), 3);   // 1, 2 (then 4), 5
        EXPECT_EQ(h.Real("vK"), 6);
    }
}

TEST(CommandSites, AValueWhoseVariableChangedKindBindsAsItsKindNow)
{
    // A value read from a variable given another kind between two calls
    // (the same entry, nothing removed) binds as a first call with that
    // kind: a longint where a real was taken as it is is converted, a text
    // goes where a text goes.
    cs_DeclareProbes();
    struct Case {
        const char* fRead;
        const char* fChange;
    };
    const Case cases[] = {
        {"site conv(vX)", "vX:=vL"},
        {"site any(vX;vY;7)", "vX:=vL"},
        {"site any(vX;vY;7)", "vX:=\"t\""},
        {"site pick(vX;vY)", "vX:=\"t\""},
        // Read beside a computed value.
        {"site any(vX;vY*2;7)", "vX:=\"t\""},
        {"site any(vY*2;vX)", "vX:=vL"},
    };
    const std::string setUp = "Declare longint(vL)\nvL:=2\nvY:=0\nvX:=1.5\n";
    for (const Case& c : cases) {
        std::vector<std::string> expected;
        for (const std::string& before : {std::string(), std::string(c.fChange) + "\n"}) {
            Harness first;
            sSiteCalls.clear();
            ASSERT_EQ(first.Run(setUp + before + c.fRead), 0) << c.fRead;
            ASSERT_EQ(sSiteCalls.size(), 1u) << c.fRead;
            expected.push_back(sSiteCalls.back());
        }
        Harness h;
        h.DeclareMethods({"m"});
        h.AddMethod("m", setUp + "For (vI;1;4)\n" + c.fRead + "\nIf (vI=2)\n" + c.fChange + "\nEnd if\nEnd for");
        for (int run = 0; run < 2; ++run) {
            sSiteCalls.clear();
            ASSERT_EQ(h.Run("m"), 0) << c.fRead;
            EXPECT_EQ(sSiteCalls, (std::vector<std::string>{expected[0], expected[0], expected[1], expected[1]}))
                << c.fRead << " " << c.fChange;
        }
    }
}

TEST(CommandSites, TextVariablesPassedByValueAreTheCommandsOwnCopies)
{
    // A text read from a variable is the command's copy at every pass: a
    // command writing that very variable still sees the text it was given,
    // and the variable keeps what was written; a local, a process variable,
    // a text among numbers, a variable turning to a number and back, and
    // a variable read twice in one call.
    cs_DeclareProbes();
    struct Case {
        const char* fLines;
        const char* fResult;
        const char* fVariable;
    };
    const Case cases[] = {
        {"vR:=site retext(vT;vT)", "a,a!,a!!,a!!!,", "a!!!!"},
        {"$t:=vT\nvR:=site retext($t;$t)\nvT:=$t", "a,a!,a!!,a!!!,", "a!!!!"},
        {"vR:=site retext(vT;vU)\nvT:=vU", "a,a!,a!!,a!!!,", "a!!!!"},
        {"vR:=site any(vN;vT;2;vT)\nvR:=site retext(vT;vT)", "a,a!,a!!,a!!!,", "a!!!!"},
        {"If (vI=2)\nvT:=5\nEnd if\nIf (vI=3)\nvT:=\"b\"\nEnd if\nvR:=site retext(vT;vT)", "a,n,b,b!,", "b!!"},
        // A text read from a collection shares the element's buffer: the
        // command writing the variable leaves the element as it was.
        {"vC:=New json array()\nvC.push(\"a\")\nvT:=vC[0]\nvR:=site retext(vT;vT)+vC[0]", "aa,aa,aa,aa,", "a!"},
        {"vT:=\"\"\nvR:=site retext(vT;vT)", ",,,,", "!"},
    };
    for (const Case& c : cases) {
        std::string method =
            "vT:=\"a\"\nvN:=1\nvAll:=\"\"\nFor (vI;1;4)\n" + std::string(c.fLines) + "\nvAll:=vAll+vR+\",\"\nEnd for";
        Harness h;
        h.DeclareMethods({"m"});
        h.AddMethod("m", method);
        for (int run = 0; run < 2; ++run) {
            sSiteCalls.clear();
            ASSERT_EQ(h.Run("m"), 0) << c.fLines;
            EXPECT_EQ(h.Text("vAll"), c.fResult) << c.fLines;
            EXPECT_EQ(h.Text("vT"), c.fVariable) << c.fLines;
        }
    }
}

TEST(CommandSites, LocalsReadAndWrittenAreThoseOfEachFrame)
{
    // Every frame of a recursion reads and writes its own locals through
    // the same kept sites, before and after the frames below it ran.
    cs_DeclareProbes();
    Harness h;
    h.DeclareMethods({"r"});
    h.AddMethod("r", "$u:=0\n$t:=0\n$v:=$1*10\nsite write($u;$v)\nIf ($1>0)\n$w:=r($1-1)\nElse\n$w:=0\nEnd if\n"
                     "site write($t;$v)\n$0:=$w+$u+$t");
    ASSERT_EQ(h.Run("vR:=r(3)"), 0);
    EXPECT_EQ(h.Real("vR"), 120.0);   // 2 * (30 + 20 + 10 + 0)
    ASSERT_EQ(h.Run("vR:=r(4)"), 0);
    EXPECT_EQ(h.Real("vR"), 200.0);
}

TEST(CommandSites, AMethodEditedBindsTheVariablesItNamesNow)
{
    // The same method run, edited to name other variables on the same
    // line, and run again: the calls write the variables the line names.
    cs_DeclareProbes();
    Harness h;
    h.DeclareMethods({"m"});
    h.AddMethod("m", "For (vI;1;3)\nsite write(vA;vI)\nEnd for");
    ASSERT_EQ(h.Run("vB:=0\nm"), 0);
    EXPECT_EQ(h.Real("vA"), 3.0);
    h.AddMethod("m", "For (vI;1;4)\nsite write(vB;vI)\nEnd for");
    ASSERT_EQ(h.Run("m"), 0);
    EXPECT_EQ(h.Real("vA"), 3.0);
    EXPECT_EQ(h.Real("vB"), 4.0);
}

TEST(CommandSites, ProcessesRunningOneMethodEachBindTheirOwnVariables)
{
    // Two processes over one root run the same method (its sites shared):
    // by turns, then at once on two threads. Each call writes and reads the
    // variables of the process that makes it.
    cs_DeclareProbes();
    Harness h;
    h.DeclareMethods({"m"});
    h.AddMethod("m", "For (vI;1;vN)\nsite set(vW;vI)\nvS:=vS+vW\nEnd for");
    VDBLanguageContext_interpreted other(&h.Root());
    auto run = [](VDBLanguageContext_interpreted& ioContext, int inCount) {
        champvar_template<256> n;
        n.fKind = CV_Real;
        n.fSpare = 0;
        cv_Set(n, kCVOffPayload, double(inCount));
        ioContext.FindVariable(1, reinterpret_cast<const unsigned char*>("\x02vN"), true)->fValue = n;
        cv_Set(n, kCVOffPayload, 0.0);
        ioContext.FindVariable(1, reinterpret_cast<const unsigned char*>("\x02vS"), true)->fValue = n;
        champvar_template<256> r;
        r.fKind = CV_Undefined;
        return ioContext.ExecuteProjectMethod(ovak::VString("m"), 0, &r);
    };
    auto sum = [](VDBLanguageContext_interpreted& ioContext) {
        const V8ZVariables::Entry* e =
            ioContext.FindVariable(1, reinterpret_cast<const unsigned char*>("\x02vS"), false);
        if (e == nullptr)
            return -1.0;
        return e->fValue.fKind == CV_Long ? double(cv_Get<int32_t>(e->fValue, kCVOffPayload))
                                          : cv_Get<double>(e->fValue, kCVOffPayload);
    };
    for (int turn = 0; turn < 3; ++turn) {
        ASSERT_EQ(run(h.Context(), 4), 0);
        ASSERT_EQ(run(other, 5), 0);
        EXPECT_EQ(sum(h.Context()), 10.0);
        EXPECT_EQ(sum(other), 15.0);
    }
    int32_t firstError = -1, secondError = -1;
    std::thread second([&] { secondError = run(other, 20000); });
    firstError = run(h.Context(), 10000);
    second.join();
    EXPECT_EQ(firstError, 0);
    EXPECT_EQ(secondError, 0);
    EXPECT_EQ(sum(h.Context()), 50005000.0);
    EXPECT_EQ(sum(other), 200010000.0);
}
