// For each over collections, objects and objects that iterate as a
// sequence (bounds, Until and While clauses, errors) and Use/End Use on
// shared objects, run as methods.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "InterpreterHarness.h"
#include "interpreter/run/detail/VIterableObject.h"
#include "platform/core/VJSONValue.h"
#include "platform/core/VStorageLocker.h"

using interp_test::Harness;

namespace {

struct LoopCase {
    const char* fCode;
    int fError;
    const char* fTrace;   // vT afterwards
    double fCount;        // vN afterwards
};

TEST(ForEach, CollectionsObjectsBoundsAndClauses)
{
    const LoopCase cases[] = {
        {"For each (vE;vC)\nvT:=vT+vE\nvN:=vN+1\nEnd for each", 0, "abc", 3},
        // An object gives its property names in order.
        {"For each (vE;vO)\nvT:=vT+vE\nEnd for each", 0, "xyz", 0},
        // Begin index, and begin and end (end excluded).
        {"For each (vE;vC;1)\nvT:=vT+vE\nEnd for each", 0, "bc", 0},
        {"For each (vE;vC;0;2)\nvT:=vT+vE\nEnd for each", 0, "ab", 0},
        // Until is tested after the body: the body runs at least once.
        {"For each (vE;vC) Until (vE=\"a\")\nvT:=vT+vE\nEnd for each", 0, "a", 0},
        {"For each (vE;vC) Until (vE=\"b\")\nvT:=vT+vE\nEnd for each", 0, "ab", 0},
        // While is tested on each new element before the body.
        {"For each (vE;vC) While (vE#\"c\")\nvT:=vT+vE\nEnd for each", 0, "ab", 0},
        {"For each (vE;vC) While (vE=\"z\")\nvT:=vT+vE\nEnd for each", 0, "", 0},
        // Nested loops, and an empty collection.
        {"For each (vE;vC)\nFor each (vF;vC;2)\nvT:=vT+vE+vF\nEnd for each\nEnd for each", 0, "acbccc", 0},
        {"For each (vE;vEmpty)\nvN:=1\nEnd for each\nvT:=\"done\"", 0, "done", 0},
        // Errors: not a container, no end, a condition that is no boolean.
        {"For each (vE;vN)\nEnd for each", 314, "", 0},
        {"For each (vE;vC)\nvN:=1", 321, "", 0},
        {"For each (vE;vC) While (1)\nEnd for each", 55, "", 0},
        {"For each (vE{1};vC)\nEnd for each", 45, "", 0},
    };
    for (const LoopCase& c : cases) {
        Harness h;
        ASSERT_TRUE(h.SetJSON("vC", R"(["a","b","c"])"));
        ASSERT_TRUE(h.SetJSON("vO", R"({"x":1,"y":2,"z":3})"));
        ASSERT_TRUE(h.SetJSON("vEmpty", "[]"));
        EXPECT_EQ(h.Run(std::string("vT:=\"\"\nvN:=0\n") + c.fCode), c.fError) << c.fCode;
        if (c.fError == 0) {
            EXPECT_EQ(h.Text("vT"), c.fTrace) << c.fCode;
            EXPECT_EQ(h.Real("vN"), c.fCount) << c.fCode;
        }
    }
}

TEST(ForEach, ElementsConvertToTheLoopVariable)
{
    Harness h;
    ASSERT_TRUE(h.SetJSON("vC", R"([{"v":1},{"v":2}])"));
    // Object elements are the collection's own objects: writing through them changes it.
    EXPECT_EQ(h.Run("For each (vE;vC)\nvE.v:=vE.v*10\nEnd for each\nvN:=vC[0].v+vC[1].v"), 0);
    EXPECT_EQ(h.Real("vN"), 30.0);
    // A declared loop variable gets each element converted to its kind, and
    // refuses one that does not convert; one no declaration typed takes
    // each element with its own kind.
    ASSERT_TRUE(h.SetJSON("vC", "[1,2]"));
    EXPECT_EQ(h.Run("Declare text(vT)\nFor each (vT;vC)\nEnd for each"), 54);
    EXPECT_EQ(h.Run("Declare longint(vL)\nvL:=0\nvS:=0\nFor each (vL;vC)\nvS:=vS+vL\nEnd for each"), 0);
    EXPECT_EQ(h.Real("vS"), 3);
    EXPECT_EQ(h.Run("vU:=\"\"\nFor each (vU;vC)\nEnd for each\nvK:=Value type(vU)"), 0);
    EXPECT_EQ(h.Real("vU"), 2);
    EXPECT_EQ(h.Real("vK"), 1);
}

// An object that iterates as a sequence of objects {"v":i}, as an entity
// selection does; it can be told to shrink while it is walked.
class FakeSequence : public ovak::IJSONObject, public ovak::IV8ZIterable {
public:
    explicit FakeSequence(int inCount) : fCount(inCount) {}
    int64_t IterableGetCount() const override { return fCount; }
    bool IterableGetAt(int64_t inIndex, ovak::VJSONValue& outValue) const override
    {
        if (inIndex == fShrinkAt)
            fCount = int(inIndex) + 1;
        auto* element = new ovak::VJSONObject();
        (void)element->SetPropertyAsNumber(ovak::VString("v"), double(inIndex + 1));
        outValue = ovak::VJSONValue(element);
        element->Release();
        return true;
    }
    mutable int fCount;
    int64_t fShrinkAt = -1;
};

ovak::VJSONValue SequenceObject(int inCount, int64_t inShrinkAt = -1)
{
    auto* sequence = new FakeSequence(inCount);
    sequence->fShrinkAt = inShrinkAt;
    auto* object = new ovak::VJSONObject(sequence);
    sequence->Release();
    ovak::VJSONValue value(object);
    object->Release();
    return value;
}

TEST(ForEach, ObjectsThatIterateAsASequence)
{
    struct SequenceCase {
        const char* fCode;
        int fCount;
        int64_t fShrinkAt;
        double fSum;   // vN afterwards
    };
    for (const SequenceCase& c : std::vector<SequenceCase>{
             // The elements, not the property names.
             {"For each (vE;vS)\nvN:=vN+vE.v\nEnd for each", 4, -1, 10},
             {"For each (vE;vS;1;3)\nvN:=vN+vE.v\nEnd for each", 4, -1, 5},
             {"For each (vE;vS;-2)\nvN:=vN+vE.v\nEnd for each", 4, -1, 7},
             {"For each (vE;vS) Until (vE.v=2)\nvN:=vN+vE.v\nEnd for each", 4, -1, 3},
             {"For each (vE;vS)\nvN:=vN+vE.v\nEnd for each", 0, -1, 0},
             // Shrinking to two elements while the second is read: the loop ends there.
             {"For each (vE;vS)\nvN:=vN+vE.v\nEnd for each", 5, 1, 3},
         }) {
        Harness h;
        ASSERT_TRUE(h.SetJSONValue("vS", SequenceObject(c.fCount, c.fShrinkAt)));
        ASSERT_TRUE(h.SetJSON("vN", "0"));
        EXPECT_EQ(h.Run(c.fCode), 0) << c.fCode;
        EXPECT_EQ(h.Real("vN"), c.fSum) << c.fCode;
    }
}

// A shared object: an object with a storage locker.
ovak::VJSONValue ShareableObject(bool inShared)
{
    auto* object = new ovak::VJSONObject();
    (void)object->SetPropertyAsNumber(ovak::VString("n"), 1);
    if (inShared) {
        auto* locker = new ovak::VStorageLocker();
        object->SetStorage(locker);
        locker->Release();
    }
    ovak::VJSONValue value(object);
    object->Release();
    return value;
}

TEST(Use, SharedObjectsOnly)
{
    Harness h;
    ASSERT_TRUE(h.SetJSONValue("vS", ShareableObject(true)));
    ASSERT_TRUE(h.SetJSONValue("vP", ShareableObject(false)));
    EXPECT_EQ(h.Run("Use (vS)\nvS.n:=2\nUse (vS)\nvS.n:=vS.n+1\nEnd Use\nEnd Use\nvN:=vS.n"), 0);
    EXPECT_EQ(h.Real("vN"), 3.0);
    EXPECT_EQ(h.Run("Use (vP)\nEnd Use"), -10722);   // not shared
    EXPECT_EQ(h.Run("Use (vN)\nEnd Use"), -10722);   // not an object
    EXPECT_EQ(h.Run("End Use"), -10723);             // no Use open
    // A Use left open by an error is ended with the run; the next run uses it again.
    EXPECT_EQ(h.Run("Use (vS)\nvX.a:=1\nEnd Use"), -10716);
    EXPECT_EQ(h.Run("Use (vS)\nvS.n:=5\nEnd Use\nvN:=vS.n"), 0);
    EXPECT_EQ(h.Real("vN"), 5.0);
}

// Use on a shared object held in a local, closed in any capitalisation
// of its keywords (read as the language reads command names): the run
// ends cleanly and the object's lock is free for another thread after it.
TEST(Use, KeywordsInAnyCaseAndTheLockReleased)
{
    struct UseCase {
        const char* fCode;
        int fError;
        double fN;   // vN afterwards
    };
    for (const UseCase& c : std::vector<UseCase>{
             {"$o:=vS\nUse ($o)\n$o.n:=2\nEnd Use\nvN:=$o.n", 0, 2},
             {"$o:=vS\nUse ($o)\n$o.n:=3\nEnd use\nvN:=$o.n", 0, 3},
             {"$o:=vS\nuse ($o)\n$o.n:=4\nend use\nvN:=$o.n", 0, 4},
             {"$o:=vS\nUSE ($o)\n$o.n:=5\nEND USE\nvN:=$o.n", 0, 5},
             // Nested uses of one object, and the other keywords likewise.
             {"$o:=vS\nUse ($o)\nuse ($o)\n$o.n:=6\nend Use\nEnd use\nvN:=$o.n", 0, 6},
             {"if (1=1)\nvN:=7\nELSE\nvN:=0\nend if", 0, 7},
             {"$c:=New json array(4;4)\nvN:=0\nfor each ($e;$c) until ($e=0)\nvN:=vN+$e\nEND FOR EACH", 0, 8},
             // An End use without its Use, in any case, is still the Use error.
             {"end use", -10723, 0},
         }) {
        Harness h;
        const ovak::VJSONValue shared = ShareableObject(true);
        ASSERT_TRUE(h.SetJSONValue("vS", shared));
        ASSERT_TRUE(h.SetJSON("vN", "0"));
        EXPECT_EQ(h.Run(c.fCode), c.fError) << c.fCode;
        EXPECT_EQ(h.Real("vN"), c.fN) << c.fCode;
        ovak::VStorageLocker* locker = shared.GetObject()->GetStorage();
        ASSERT_NE(locker, nullptr);
        bool free = false;
        std::thread([&] {
            free = locker->TryUse();
            if (free)
                locker->EndUse();
        }).join();
        EXPECT_TRUE(free) << c.fCode;
    }
}

}  // namespace
