// The typed accessors of JSON objects, storage and stamp assignment, and the
// class name of collections.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/core/VJSONValue.h"

using namespace ovak;

namespace {

// Both types feed the enum accessors. kKindB equals the number stored under "seven" in the
// fixture, so reading that property as an eTestKind must give kKindB.
enum eTestKind { kKindA = 1, kKindB = 7 };
// 5000000000 is above 4294967295, the largest unsigned 32-bit value, so a setter that narrowed to
// 32 bits would change it. A double holds it exactly.
enum class eWide : int64_t { kBig = 5000000000LL };

// Checks here use EXPECT_TRUE because gtest's ASSERT macros return void and cannot stand in a
// function that returns a value. "missing" is left out on purpose: the tests use that name for the
// absent case.
VRefPtr<VJSONObject> MakeFixture()
{
    VRefPtr<VJSONObject> o = AdoptRef(new VJSONObject());
    EXPECT_TRUE(o->SetProperty("pos", VJSONValue(2.9)));
    EXPECT_TRUE(o->SetProperty("neg", VJSONValue(-2.9)));
    // Digits in a string, to show that the number accessor does not parse text.
    EXPECT_TRUE(o->SetProperty("text", VJSONValue(VString("12"))));
    EXPECT_TRUE(o->SetProperty("yes", VJSONValue::Bool(true)));
    EXPECT_TRUE(o->SetProperty("no", VJSONValue::Bool(false)));
    EXPECT_TRUE(o->SetProperty("nul", VJSONValue(JSON_null)));
    EXPECT_TRUE(o->SetProperty("big", VJSONValue(70000.0)));
    EXPECT_TRUE(o->SetProperty("seven", VJSONValue(7.0)));
    return o;
}

}  // namespace

TEST(JSONAccessors, NumbersTruncateTowardZeroAndRefuseOtherTypes)
{
    VRefPtr<VJSONObject> o = MakeFixture();
    // asInt is what the variable holds after the call. Refused rows carry -99, the value it had
    // before, so they also prove that a refused read writes nothing.
    struct Case {
        const char* name;
        bool found;
        int32_t asInt;
    };
    const Case cases[] = {
        {"pos", true, 2},     {"neg", true, -2},  {"text", false, -99}, {"yes", false, -99},
        {"nul", false, -99},  {"missing", false, -99}, {"seven", true, 7},
    };
    for (const Case& c : cases) {
        // Set afresh for each row, otherwise a number left by an earlier row could hide a stray
        // write.
        int v = -99;
        EXPECT_EQ(o->GetPropertyAsNumber(c.name, v), c.found) << c.name;
        EXPECT_EQ(v, c.asInt) << c.name;
    }

    // Narrow types go through a 32-bit integer: 70000 keeps its low 16 bits.
    short s = 0;
    ASSERT_TRUE(o->GetPropertyAsNumber("big", s));
    // 70000 - 65536 = 4464, which fits a short.
    EXPECT_EQ(s, short(70000 - 65536));
    unsigned char uc = 0;
    ASSERT_TRUE(o->GetPropertyAsNumber("big", uc));
    // 70000 is 0x11170, so the low byte is 0x70, or 112.
    EXPECT_EQ(uc, uint8_t(70000 & 0xFF));
    // Unsigned 32-bit goes through 64-bit: -2.9 gives the wrap of -2.
    unsigned int ui = 0;
    ASSERT_TRUE(o->GetPropertyAsNumber("neg", ui));
    // -2.9 truncates to -2, and 2^32 - 2 is 4294967294, or 0xFFFFFFFE.
    EXPECT_EQ(ui, 0xFFFFFFFEu);
    double d = 0;
    // A double target takes the stored number whole, with no truncation.
    ASSERT_TRUE(o->GetPropertyAsNumber("neg", d));
    EXPECT_EQ(d, -2.9);
    long long ll = 0;
    ASSERT_TRUE(o->GetPropertyAsNumber("neg", ll));
    EXPECT_EQ(ll, -2);
}

TEST(JSONAccessors, OutOfRangeNumbersStayDefined)
{
    // Beyond the target's range the result is unspecified, but it must be a
    // defined value (no undefined conversion): the nearest end of the range.
    VRefPtr<VJSONObject> o = AdoptRef(new VJSONObject());
    // Larger than any 64-bit integer. A plain C++ cast from such a double, or from NaN, to an
    // integer type is undefined behaviour.
    ASSERT_TRUE(o->SetProperty("huge", VJSONValue(1e300)));
    ASSERT_TRUE(o->SetProperty("nan", VJSONValue(std::nan(""))));
    int i = 0;
    ASSERT_TRUE(o->GetPropertyAsNumber("huge", i));
    EXPECT_EQ(i, INT32_MAX);
    // i still holds INT32_MAX from the read above, so the 0 must have been written by this one.
    ASSERT_TRUE(o->GetPropertyAsNumber("nan", i));
    EXPECT_EQ(i, 0);
    unsigned long long u = 0;
    ASSERT_TRUE(o->GetPropertyAsNumber("huge", u));
    EXPECT_EQ(u, UINT64_MAX);
}

TEST(JSONAccessors, BoolStringAndEnum)
{
    VRefPtr<VJSONObject> o = MakeFixture();
    bool b = false;
    // A number is not taken as a boolean, even a nonzero one.
    EXPECT_FALSE(o->GetPropertyAsBool("seven", b));
    EXPECT_FALSE(b);
    EXPECT_TRUE(o->GetPropertyAsBool("yes", b));
    EXPECT_TRUE(b);
    // b is true at this point, so this shows that a stored false is really written and not just
    // left over.
    EXPECT_TRUE(o->GetPropertyAsBool("no", b));
    EXPECT_FALSE(b);

    VString s("untouched");
    EXPECT_FALSE(o->GetPropertyAsString("missing", s));
    EXPECT_FALSE(o->GetPropertyAsString("seven", s));
    EXPECT_EQ(ToUTF8(s), "untouched");
    EXPECT_TRUE(o->GetPropertyAsString("text", s));
    EXPECT_EQ(ToUTF8(s), "12");

    eTestKind k = kKindA;
    EXPECT_TRUE(o->GetPropertyAsEnum("seven", k));
    EXPECT_EQ(k, kKindB);
    // Put back to kKindA so that the refused read below has a known value to leave alone.
    k = kKindA;
    EXPECT_FALSE(o->GetPropertyAsEnum("text", k));
    EXPECT_EQ(k, kKindA);
    // No membership check: any number is taken.
    EXPECT_TRUE(o->GetPropertyAsEnum("pos", k));
    // 2.9 truncates to 2, which names no enumerator but lies within the 0 to 7 that eTestKind can
    // represent.
    EXPECT_EQ(int(k), 2);
}

TEST(JSONAccessors, SettersBuildTheRightTypes)
{
    VRefPtr<VJSONObject> o = AdoptRef(new VJSONObject());
    ASSERT_TRUE(o->SetPropertyAsString("s", VString("abc")));
    ASSERT_TRUE(o->SetPropertyAsBool("t", true));
    ASSERT_TRUE(o->SetPropertyAsBool("f", false));
    // A char is stored as its numeric code, not as a one-letter string.
    ASSERT_TRUE(o->SetPropertyAsNumber("c", char(65)));
    ASSERT_TRUE(o->SetPropertyAsNumber("e", kKindB));
    ASSERT_TRUE(o->SetPropertyAsNumber("w", eWide::kBig));
    // Doubles near 2^63 are 2048 apart. The extra 1000 is less than half of that, so the stored
    // number rounds down to exactly 2^63.
    const unsigned long above63 = (1ul << 63) + 1000ul;
    ASSERT_TRUE(o->SetPropertyAsNumber("u", above63));

    EXPECT_EQ(o->GetProperty("s").GetType(), JSON_string);
    EXPECT_EQ(o->GetProperty("t").GetType(), JSON_true);
    EXPECT_EQ(o->GetProperty("f").GetType(), JSON_false);
    EXPECT_EQ(o->GetProperty("c").GetNumber(), 65.0);
    EXPECT_EQ(o->GetProperty("e").GetNumber(), 7.0);
    EXPECT_EQ(o->GetProperty("w").GetNumber(), 5e9);
    // The unsigned conversion, not a negative signed one: the nearest double.
    EXPECT_EQ(o->GetProperty("u").GetNumber(), 9223372036854775808.0);
    unsigned long long back = 0;
    ASSERT_TRUE(o->GetPropertyAsNumber("u", back));
    // The 1000 was lost when the value was stored, so the read gives 2^63 and not above63.
    EXPECT_EQ(back, 1ull << 63);
}

TEST(JSONAccessors, StorageAndStampAreCountedAssignments)
{
    VRefPtr<VJSONArray> a = AdoptRef(new VJSONArray());
    VRefPtr<VStorageLocker> locker = AdoptRef(new VStorageLocker());
    VString name;
    a->GetClassName(name);
    EXPECT_EQ(ToUTF8(name), "Collection");

    a->SetStorage(locker.Get());
    // One count belongs to the test's own reference and one to the array.
    EXPECT_EQ(locker->GetRefCount(), 2);
    a->SetStorage(locker.Get());   // the same locker: no change
    EXPECT_EQ(locker->GetRefCount(), 2);
    a->GetClassName(name);
    EXPECT_EQ(ToUTF8(name), "Shared Collection");
    // Passing null gives back the array's count, and the class name loses "Shared" with it.
    a->SetStorage(nullptr);
    EXPECT_EQ(locker->GetRefCount(), 1);
    a->GetClassName(name);
    EXPECT_EQ(ToUTF8(name), "Collection");

    VRefPtr<VJSONStamp> s1 = AdoptRef(new VJSONStamp());
    VRefPtr<VJSONStamp> s2 = AdoptRef(new VJSONStamp());
    a->SetJSONStamp(s1.Get());
    // Replacing a stamp releases the old one, so s1 falls back to the test's own reference while
    // s2 gains one.
    a->SetJSONStamp(s2.Get());
    EXPECT_EQ(s1->GetRefCount(), 1);
    EXPECT_EQ(s2->GetRefCount(), 2);

    VRefPtr<VJSONObject> o = AdoptRef(new VJSONObject());
    o->SetStorage(locker.Get());
    EXPECT_TRUE(o->IsShared());
    // This was the last reference, so the object is destroyed here and must release its locker.
    o = nullptr;   // the object's count goes with it
    EXPECT_EQ(locker->GetRefCount(), 1);
    // The array no longer has a locker but still holds s2, which its destruction must release.
    a = nullptr;
    EXPECT_EQ(s2->GetRefCount(), 1);
}
