// The Signal object: made by its command, its read-only "signaled" state,
// waiting with and without a time-out (also while another thread triggers
// it), its text form, its class, clones that are independent Signals, and
// the member functions called on an object that is no Signal.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "../support/ValueCall.h"
#include "InterpreterHarness.h"
#include "platform/core/VJSONCloner.h"
#include "platform/core/VJSONFunctionContext.h"

using interp_test::Harness;
using namespace ovak;

namespace {

// Stands in for a script call: it hands the member function its this-object and parameters and
// keeps whatever result the function sets. fThis is a bare pointer that is not released here, so
// the object has to outlive the call.
class TestCallContext : public IJSONFunctionContext {
public:
    TestCallContext(VJSONObject* inThis, std::vector<VJSONValue> inParameters)
        : fThis(inThis), fParameters(std::move(inParameters))
    {
    }
    VJSONObject* GetThisObject() const override { return fThis; }
    VJSONArray* GetThisArray() const override { return nullptr; }
    void SetResult(const VJSONValue& inValue) override { fResult = inValue; }
    void GetResult(VJSONValue& outValue) const override { outValue = fResult; }
    void GetParametersAsJSONValues(std::vector<VJSONValue>& outValues) const override { outValues = fParameters; }
    // Public so that CallMember can read it after the call; it keeps its default value when the
    // function sets no result.
    VJSONValue fResult;

private:
    VJSONObject* fThis;
    std::vector<VJSONValue> fParameters;
};

// Calls member "wait" or "trigger" of inSignal on inThis.
VJSONValue CallMember(VJSONObject* inSignal, const char* inName, VJSONObject* inThis,
                      std::vector<VJSONValue> inParameters = {})
{
    // The function is looked up on inSignal but runs on inThis. The two differ in
    // MembersCalledOnAnotherObject, which needs a genuine member applied to a foreign object.
    VJSONObject* function = inSignal->GetProperty(VString(inName)).GetObject();
    if (function == nullptr || function->GetImpl() == nullptr)
        return VJSONValue();
    TestCallContext context(inThis, std::move(inParameters));
    (void)function->GetImpl()->IJSON_CallAsFunction(function, context);
    return context.fResult;
}

VJSONValue NewSignal(Harness& h, const char* inDescription)
{
    vctest::Call call(h);
    // A null description leaves the parameter out altogether, which is a different call from
    // passing an empty text.
    if (inDescription != nullptr)
        call.Text(inDescription);
    return call.Command(1641);
}

}  // namespace

TEST(Signals, WaitTriggerAndState)
{
    // Declared first and so destroyed last, after the values made through it.
    Harness h;
    VJSONValue value = NewSignal(h, "abc");
    VJSONObject* signal = value.GetObject();
    ASSERT_NE(signal, nullptr);
    EXPECT_FALSE(signal->GetProperty(VString("signaled")).IsTrue());
    EXPECT_EQ(vctest::Str(signal->GetProperty(VString("description"))), "\"abc\"");
    // Before the trigger, both a zero and a short positive time-out have to run out and give
    // false.
    EXPECT_FALSE(CallMember(signal, "wait", signal, {VJSONValue(0.0)}).IsTrue());
    EXPECT_FALSE(CallMember(signal, "wait", signal, {VJSONValue(0.01)}).IsTrue());
    (void)CallMember(signal, "trigger", signal);
    EXPECT_TRUE(signal->GetProperty(VString("signaled")).IsTrue());
    // The state stays set after a successful wait. If this wait used it up, the next one, which
    // has no time-out, would block the test for good.
    EXPECT_TRUE(CallMember(signal, "wait", signal, {VJSONValue(0.0)}).IsTrue());
    EXPECT_TRUE(CallMember(signal, "wait", signal).IsTrue());
}

TEST(Signals, AWaiterWakesWhenAnotherThreadTriggers)
{
    Harness h;
    VJSONValue value = NewSignal(h, nullptr);
    VJSONObject* signal = value.GetObject();
    ASSERT_NE(signal, nullptr);
    // Started only after the null check, because an ASSERT returning early past an unjoined
    // std::thread would end the whole program.
    std::thread trigger([&] {
        // The pause lets the main thread reach its wait first. Should the trigger win the race,
        // the wait still succeeds, since the state stays set.
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        (void)CallMember(signal, "trigger", signal);
    });
    EXPECT_TRUE(CallMember(signal, "wait", signal).IsTrue());   // no time-out
    // The thread uses signal by reference, so it must finish before value and h are destroyed.
    trigger.join();
}

TEST(Signals, TextFormClassAndReadOnlyState)
{
    Harness h;
    VJSONValue value = NewSignal(h, "abc");
    VJSONObject* signal = value.GetObject();
    ASSERT_NE(signal, nullptr);
    EXPECT_EQ(vctest::Str(value), "\"[object Signal]\"");
    VString className;
    ASSERT_TRUE(signal->GetImpl()->IJSON_GetClassName(className));
    EXPECT_EQ(className.ToStdString(), "Signal");
    {
        // The inner block limits the error collector to the one refused write.
        vctest::Errors errors;
        EXPECT_FALSE(signal->SetProperty(VString("signaled"), VJSONValue(JSON_true)));
        EXPECT_EQ(errors.Numbers(), std::vector<int>{-10702});
    }
    EXPECT_FALSE(signal->GetProperty(VString("signaled")).IsTrue());
    // Only the state is protected; the object still accepts new properties.
    EXPECT_TRUE(signal->SetProperty(VString("note"), VJSONValue(1.0)));
}

// The description names the Signal and says once it is triggered.
TEST(Signals, DescriptionTellsTheTextAndTheState)
{
    Harness h;
    struct Case {
        const char* fText;   // null: made without a description
        const char* fBefore;
        const char* fAfter;
    } cases[] = {
        {"abc", "Signal: abc", "Signal: abc, SIGNALED"},
        {nullptr, "Signal", "Signal, SIGNALED"},
    };
    for (const Case& c : cases) {
        // Each case needs a new Signal because a triggered one does not go back.
        VJSONValue value = NewSignal(h, c.fText);
        VJSONObject* signal = value.GetObject();
        ASSERT_NE(signal, nullptr);
        VString text;
        ASSERT_EQ(signal->GetImpl()->IJSON_GetDescription(signal, text), kJSONImpl_Handled);
        EXPECT_EQ(text.ToStdString(), c.fBefore);
        (void)CallMember(signal, "trigger", signal);
        // The same text variable is passed again, so the call must replace its content: appending
        // would give "Signal: abcSignal: abc, SIGNALED".
        ASSERT_EQ(signal->GetImpl()->IJSON_GetDescription(signal, text), kJSONImpl_Handled);
        EXPECT_EQ(text.ToStdString(), c.fAfter);
    }
}

TEST(Signals, ClonesAreIndependentSignals)
{
    Harness h;
    VJSONValue value = NewSignal(h, "abc");
    VJSONObject* signal = value.GetObject();
    ASSERT_NE(signal, nullptr);
    (void)CallMember(signal, "trigger", signal);
    // The source is already triggered when it is cloned, so the false state below shows that the
    // clone takes over the description but not the state.
    VJSONCloner cloner;
    VJSONValue cloneValue;
    ASSERT_EQ(cloner.CloneValue(value, cloneValue), VE_OK);
    VJSONObject* clone = cloneValue.GetObject();
    ASSERT_NE(clone, nullptr);
    ASSERT_NE(clone, signal);
    EXPECT_FALSE(clone->GetProperty(VString("signaled")).IsTrue());
    EXPECT_EQ(vctest::Str(clone->GetProperty(VString("description"))), "\"abc\"");
    (void)CallMember(clone, "trigger", clone);
    EXPECT_TRUE(clone->GetProperty(VString("signaled")).IsTrue());
}

TEST(Signals, MembersCalledOnAnotherObject)
{
    Harness h;
    VJSONValue value = NewSignal(h, nullptr);
    VJSONObject* signal = value.GetObject();
    ASSERT_NE(signal, nullptr);
    VJSONValue plain = vctest::J(R"({"a":1})");
    vctest::Errors errors;
    // The zero time-out keeps this call from blocking even if it did reach a wait.
    EXPECT_FALSE(CallMember(signal, "wait", plain.GetObject(), {VJSONValue(0.0)}).IsTrue());
    (void)CallMember(signal, "trigger", plain.GetObject());
    // One error per call, from wait and then from trigger.
    EXPECT_EQ(errors.Numbers(), (std::vector<int>{-10729, -10729}));
    // The Signal that lent its functions must not be triggered by a call on another object.
    EXPECT_FALSE(signal->GetProperty(VString("signaled")).IsTrue());
}
