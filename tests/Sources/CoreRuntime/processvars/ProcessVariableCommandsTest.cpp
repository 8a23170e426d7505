// The process variable commands: pairs copied out of and into the variables
// of a process (here the running code's own process, number 1 outside any
// scheduler), negative numbers on a local database, an odd last parameter,
// processes that do not exist, and values copied as clones (what is shared
// stays shared).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "../support/ValueCall.h"
#include "InterpreterHarness.h"
#include "Sources/CoreRuntime/VProcessServerRequests.h"
#include "database/V8ZDatabase.h"
#include "platform/mac/MacHandles.h"
#include "values/ChampVar.h"
#include "values/VariableBuffer.h"

using interp_test::Harness;

TEST(ProcessVariables, ReadingAndWritingPairs)
{
    Harness h;
    ASSERT_EQ(h.Run("vSrc:=41\nvText:=\"t\"\nvOdd:=5"), 0);
    {
        vctest::Errors errors;
        vctest::Call call(h);
        call.Long(1).Variable("vSrc").Variable("vDst").Variable("vText").Variable("vText2").Variable("vOdd");
        (void)call.Command(371);
        EXPECT_TRUE(errors.Numbers().empty());
    }
    EXPECT_EQ(h.Real("vDst"), 41);
    EXPECT_EQ(h.Text("vText2"), "t");
    for (int32_t command : {370, 635}) {
        vctest::Call call(h);
        call.Long(-1).Variable("vInto").Real(command);   // -1: process 1 on a local database
        (void)call.Command(command);
        EXPECT_EQ(h.Real("vInto"), command);
    }
}

TEST(ProcessVariables, AProcessThatDoesNotExistCopiesNothing)
{
    Harness h;
    ASSERT_EQ(h.Run("vSrc:=1"), 0);
    vctest::Errors errors;
    vctest::Call call(h);
    call.Long(77).Variable("vSrc").Variable("vDst");
    (void)call.Command(371);
    EXPECT_TRUE(errors.Numbers().empty());
    EXPECT_EQ(h.Cell("vDst"), nullptr);
}

TEST(ProcessVariables, ObjectsAreCopiedAsClones)
{
    Harness h;
    ASSERT_TRUE(h.SetJSON("vObj", R"({"a":1})"));
    vctest::Call call(h);
    call.Long(1).Variable("vCopy").Variable("vObj");
    (void)call.Command(370);
    const champvar_template<256>* a = h.Cell("vObj");
    const champvar_template<256>* b = h.Cell("vCopy");
    ASSERT_NE(b, nullptr);
    ASSERT_EQ(b->fKind, CV_Object);
    EXPECT_NE(cv_Get<void*>(*a, kCVOffPayload), cv_Get<void*>(*b, kCVOffPayload));
}

// What is shared stays shared in the copy: the other process must see the
// changes made under Use, at any depth and in object arrays too.
TEST(ProcessVariables, SharedObjectsInsideACopyStayShared)
{
    Harness h;
    // Marks set on the originals after the copy show which parts of the
    // copy are the originals themselves.
    ASSERT_EQ(h.Run("vObj:=Object new\nvObj.inner:=New shared object\nvObj.plain:=Object new\n"
                    "Declare object array(aObj;2)\naObj{1}:=vObj.inner\naObj{2}:=vObj.plain\n"
                    "Write process variables(1;vCopy;vObj;aCopy;aObj)\n"
                    "vInner:=vObj.inner\nUse (vInner)\nvInner.mark:=1\nEnd Use\nvObj.plain.mark:=2\n"
                    "vInnerMark:=vCopy.inner.mark\nvPlainMark:=vCopy.plain.mark\n"
                    "vFirst:=aCopy{1}\nvFirstMark:=vFirst.mark\nvSecond:=aCopy{2}\nvSecondMark:=vSecond.mark"),
              0);
    EXPECT_EQ(h.Real("vInnerMark"), 1) << "a shared object inside a copied object must stay itself";
    EXPECT_EQ(h.Kind("vPlainMark"), CV_Undefined) << "an unshared object inside must be a copy";
    EXPECT_EQ(h.Real("vFirstMark"), 1) << "a shared element of an object array must stay itself";
    EXPECT_EQ(h.Kind("vSecondMark"), CV_Undefined) << "an unshared element must be a copy";
}

TEST(ProcessVariables, TheFirstFailingPairStopsTheWalk)
{
    Harness h;
    ASSERT_EQ(h.Run("vA:=1\nvC:=3"), 0);
    vctest::Errors errors;
    vctest::Call call(h);
    // The second pair names no variable in the other process: the walk ends there.
    call.Long(1).Variable("vA").Variable("vB").Real(2).Variable("vX").Variable("vC").Variable("vD");
    (void)call.Command(371);
    EXPECT_FALSE(errors.Numbers().empty());
    EXPECT_EQ(h.Real("vB"), 1);
    EXPECT_EQ(h.Cell("vD"), nullptr);
}

TEST(ProcessVariables, AsMethodLines)
{
    Harness h;
    ASSERT_EQ(h.Run("vA:=3\nvB:=\"b\"\nRead process variables(1;vA;vA2;vB;vB2)\n"
                    "Write process variables(-1;vW;vA*2)"),
              0);
    EXPECT_EQ(h.Real("vA2"), 3);
    EXPECT_EQ(h.Text("vB2"), "b");
    EXPECT_EQ(h.Real("vW"), 6);
}

// On a remote client a negative number is a server process: one request
// carries the process number, the pairs and the remote definitions (with
// the values when writing); read values land in the pairs' destinations.
TEST(ProcessVariables, ServerProcessesOfARemoteClient)
{
    struct Server : ovak::IProcessServerRequests {
        bool FindServerProcess(const ovak::VString&, int16_t&) override { return false; }
        bool CountServerUserProcesses(int16_t&) override { return false; }
        bool CountConnectedUsers(int32_t&) override { return false; }
        bool ProcessVariablesOnServer(bool inReading, const ovak::VString&, const void* inRequest, int32_t inSize,
                                      std::vector<char>& outAnswer) override
        {
            // What was asked, as "process/pairs/name=value/...".
            char** handle = nouvhandle(inSize);
            std::memcpy(*handle, inRequest, size_t(inSize));
            buffertemp in;
            InitBufTempForRead(&in, 0, handle);
            short err = 0;
            fAsked = std::to_string(GetShortFromBuf(&in, &err));
            const short pairs = GetShortFromBuf(&in, &err);
            fAsked += "/" + std::to_string(pairs);
            for (short p = 0; p < pairs; ++p) {
                vardef definition{};
                champvar_template<256> value{};
                value.fKind = CV_Undefined;
                EXPECT_EQ(GetVarFromBuff(&in, &definition, inReading ? nullptr : &value, nullptr), 0);
                fAsked += "/" + std::string(reinterpret_cast<char*>(definition.name) + 1, definition.name[0]);
                if (!inReading)
                    fAsked += "=" + std::to_string(int(cv_Get<double>(value, kCVOffPayload)));
                DisposeCV(&value);
            }
            effhandle(handle);
            if (inReading) {
                CBufferTemp answer(0, 1);
                (void)AddShortToBuff(answer.GetBuffer(), 0);
                for (double v : {7.0, 8.0}) {
                    champvar_template<256> cell{};
                    cell.fKind = CV_Real;
                    cv_Set<double>(cell, kCVOffPayload, v);
                    (void)AddChampVarToBuff(answer.GetBuffer(), &cell, nullptr);
                }
                outAnswer.assign(*answer.GetBuffer()->handle, *answer.GetBuffer()->handle + answer.GetBuffer()->length);
            }
            return true;
        }
        std::string fAsked;
    };
    struct Database : ovak::V8ZDatabase {
        bool IsRemote() const override { return true; }
    };
    Harness h;
    Server server;
    Database* host = new Database;
    ovak::db_SetHostDatabase(host);
    ovak::SetProcessServerRequests(&server);
    const int read = h.Run("Read process variables(-3;vA;vLocalA;vB;vLocalB)");
    const std::string asked = server.fAsked;
    const int written = h.Run("Write process variables(-4;vTarget;42)");
    const int refused = h.Run("Write process variables(-4;vTarget{1};42)");
    ovak::SetProcessServerRequests(nullptr);
    ovak::db_SetHostDatabase(nullptr);
    host->Release();
    ASSERT_EQ(read, 0);
    EXPECT_EQ(asked, "3/2/vA/vB");
    EXPECT_EQ(h.Real("vLocalA"), 7);
    EXPECT_EQ(h.Real("vLocalB"), 8);
    EXPECT_EQ(written, 0);
    EXPECT_EQ(server.fAsked, "4/1/vTarget=42");
    EXPECT_NE(refused, 0) << "an element is not a variable of the server process";
}
