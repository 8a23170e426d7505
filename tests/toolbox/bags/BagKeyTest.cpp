// Typed bag keys: defaults are not stored, forced path writes are, path
// forms create and find elements, values of other kinds are converted and
// narrowed to the caller's type.
#include <gtest/gtest.h>

#include "platform/core/VTime.h"
#include "platform/core/VUUID.h"
#include "platform/core/VValueBag.h"
#include "platform/core/VValues.h"
#include "toolbox/VBagKey.h"

namespace ovak {
namespace {

// The underlying type is fixed at 32 bits, so a mode stored through kMode can be read back as a
// plain long: eModeB comes back as 7. eModeA is that key's default, which makes eModeB the value
// that tells a stored mode from a missing one.
enum ETestMode : int32_t { eModeA = 0, eModeB = 7 };

const StBagKeyWithDefault<int, VLong> kCount("count", 10);
const StBagKeyWithDefault<bool, VBoolean> kFlag("flag", false);
const StBagKeyWithDefault<VString, VString> kTitle("title", VString("Untitled"));
const StBagKeyWithDefault<unsigned char, VLong> kSmall("small", 1);
const StBagKeyWithDefault<char, VByte> kChar("char", 'a');
const StBagKeyWithDefault<short, VWord> kWordPath("general/sizes", "word", 3);
const StBagKeyWithDefault<ETestMode, VLong> kMode("general/startup", "mode", eModeA);
const StBagKeyWithDefault<VString, VString> kPathTitle("general//startup/", "title", VString("none"));
const StBagKeyWithDefault<long long, VLong8> kBig("general", "big", 0);

TEST(BagKey, SetOfTheDefaultRemovesTheAttribute)
{
    VRefPtr<VValueBag> bag = AdoptRef(new VValueBag());
    kCount.Set(bag, 5);
    EXPECT_TRUE(kCount.HasAttributeUsingPath(bag));
    EXPECT_EQ(kCount.Get(bag), 5);
    kCount.Set(bag, 10);
    EXPECT_FALSE(kCount.HasAttributeUsingPath(bag));
    EXPECT_EQ(kCount.Get(bag), 10);
    kCount.Set(bag, 10);   // absent and set to the default: stays absent
    EXPECT_EQ(bag->GetAttributesCount(), 0);

    // kCount has no path, so the forced form writes on the bag itself. Get answers 10 with or
    // without the attribute; only HasAttributeUsingPath tells the two states apart.
    kCount.SetForcedUsingPath(bag, 10);
    EXPECT_TRUE(kCount.HasAttributeUsingPath(bag));
    EXPECT_EQ(kCount.Get(bag), 10);

    // Strings compare with case and accents not counting.
    kTitle.Set(bag, VString("Report"));
    EXPECT_TRUE(kTitle.HasAttributeUsingPath(bag));
    // This equals the default once case is ignored, so the call removes "Report" instead of
    // storing anything. Get then gives the default in its own spelling, not in the one passed
    // here.
    kTitle.Set(bag, VString("UNTITLED"));
    EXPECT_FALSE(kTitle.HasAttributeUsingPath(bag));
    EXPECT_EQ(kTitle.Get(bag).ToStdString(), "Untitled");
    // Filled beforehand to show that a miss still writes the default into the output, even though
    // Get returns false.
    VString out("junk");
    EXPECT_FALSE(kTitle.Get(bag, out));
    EXPECT_EQ(out.ToStdString(), "Untitled");
    kTitle.Set(bag, VString("Other"));
    EXPECT_TRUE(kTitle.Get(bag, out));
    EXPECT_EQ(out.ToStdString(), "Other");
}

TEST(BagKey, NullBagsGiveTheDefault)
{
    EXPECT_EQ(kCount.Get(nullptr), 10);
    // Both writes must accept a null bag and return. They give no result to check, so reaching the
    // next line is the test.
    kCount.Set(nullptr, 3);
    kCount.SetForcedUsingPath(nullptr, 3);
    bool found = true;
    EXPECT_EQ(kMode.GetUsingPath(nullptr, &found), eModeA);
    EXPECT_FALSE(found);
    EXPECT_FALSE(kCount.HasAttributeUsingPath(nullptr));
    int v = -1;
    // A key without a default leaves the caller's variable alone on a miss, so v keeps its -1.
    EXPECT_FALSE((StBagKeyNoDefault<int, VLong>("count").Get(nullptr, v)));
    EXPECT_EQ(v, -1);
}

TEST(BagKey, StoredKindsAreConvertedAndNarrowed)
{
    VRefPtr<VValueBag> bag = AdoptRef(new VValueBag());
    // Stored through the bag, the long keeps its full 300 under a key whose caller type is one
    // byte. 300 is 0x12C, so the read keeps 0x2C, which is 44: not clamped to 255 and not replaced
    // by the default 1.
    ASSERT_TRUE(bag->SetLong(kSmall, 300));
    EXPECT_EQ(kSmall.Get(bag), 300 & 0xFF);

    // An integer key over a string: the text's conversion, never the default.
    ASSERT_TRUE(bag->SetString(kCount, VString("42")));
    EXPECT_EQ(kCount.Get(bag), 42);
    ASSERT_TRUE(bag->SetString(kCount, VString("not a number")));
    EXPECT_EQ(kCount.Get(bag), 0);

    ASSERT_TRUE(bag->SetLong(kFlag, 2));
    EXPECT_TRUE(kFlag.Get(bag));
    ASSERT_TRUE(bag->SetLong(kFlag, 0));
    EXPECT_FALSE(kFlag.Get(bag));

    kChar.Set(bag, 'z');
    // Get would return 'z' from any integer kind, so the stored value is asked for its kind
    // directly. The key's second template argument decides it.
    const VValueSingle* stored = bag->GetAttribute(kChar);
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->GetValueKind(), VK_BYTE);
    EXPECT_EQ(kChar.Get(bag), 'z');

    // One stored number is read under two caller types: as unsigned int, -7 wraps to 4294967289;
    // as short it fits and stays -7.
    ASSERT_TRUE(bag->SetLong(StPackedDictionaryKey("n"), -7));
    unsigned int u = 0;
    EXPECT_TRUE((StBagKeyNoDefault<unsigned int, VLong>("n").Get(bag, u)));
    EXPECT_EQ(u, unsigned(-7));
    short s = 0;
    EXPECT_TRUE((StBagKeyNoDefault<short, VLong>("n").Get(bag, s)));
    EXPECT_EQ(s, -7);
}

TEST(BagKey, PathFormsCreateAndFindElements)
{
    VRefPtr<VValueBag> bag = AdoptRef(new VValueBag());
    bool found = true;
    EXPECT_EQ(kMode.GetUsingPath(bag, &found), eModeA);
    EXPECT_FALSE(found);
    EXPECT_FALSE(kMode.HasAttributeUsingPath(bag));

    kMode.SetForcedUsingPath(bag, eModeB);
    kWordPath.SetForcedUsingPath(bag, short(3));   // the default, stored anyway
    // This needs more than 32 bits: its low 32 bits are all zero, so a value cut to them would
    // read as 0, the key's default.
    kBig.SetForcedUsingPath(bag, 1LL << 40);
    EXPECT_EQ(kMode.GetUsingPath(bag, &found), eModeB);
    EXPECT_TRUE(found);
    EXPECT_TRUE(kWordPath.HasAttributeUsingPath(bag));
    EXPECT_EQ(kBig.GetUsingPath(bag), 1LL << 40);

    // One "general" element holds "startup" and "sizes".
    VValueBag* general = bag->GetUniqueElement(StPackedDictionaryKey("general"));
    ASSERT_NE(general, nullptr);
    // The three writes share "general". kBig puts its attribute straight on it and the other two
    // add one child each, hence two element names.
    EXPECT_EQ(general->GetElementNamesCount(), 2);
    VValueBag* startup = general->GetUniqueElement(StPackedDictionaryKey("startup"));
    ASSERT_NE(startup, nullptr);
    int32_t raw = 0;
    EXPECT_TRUE(startup->GetLong(StPackedDictionaryKey("mode"), raw));
    EXPECT_EQ(raw, 7);

    // Empty path segments are skipped: the same element as "general/startup".
    kPathTitle.SetForcedUsingPath(bag, VString("hello"));
    VString text;
    EXPECT_TRUE(kPathTitle.GetUsingPath(bag, text));
    EXPECT_EQ(text.ToStdString(), "hello");
    // "mode" and "title" sit side by side in the element fetched before the second write. A
    // separate element for an empty segment would leave the count at 1.
    EXPECT_EQ(startup->GetAttributesCount(), 2);

    // A second "general" makes the path ambiguous: nothing is found or written.
    ASSERT_TRUE(bag->AddElement(StPackedDictionaryKey("general"), AdoptRef(new VValueBag()).Get()));
    // The first "general" still holds mode 7, yet with two candidates the read answers as if the
    // attribute were missing.
    EXPECT_EQ(kMode.GetUsingPath(bag, &found), eModeA);
    EXPECT_FALSE(found);
    kMode.SetForcedUsingPath(bag, eModeB);
    EXPECT_FALSE(kPathTitle.GetUsingPath(bag, text));
    // The variable still held "hello" from the earlier read, so the default must have been written
    // over it.
    EXPECT_EQ(text.ToStdString(), "none");
}

TEST(BagKey, IdentifiersAndTimes)
{
    VRefPtr<VValueBag> bag = AdoptRef(new VValueBag());
    const StBagKeyWithDefault<VUUID, VUUID> kID("id", VUUID());
    VUUID id(true);
    kID.Set(bag, id);
    EXPECT_TRUE(kID.Get(bag) == id);
    kID.Set(bag, VUUID());
    EXPECT_FALSE(kID.HasAttributeUsingPath(bag));

    ASSERT_TRUE(bag->SetAttribute(StPackedDictionaryKey("when"), VTime(123456789)));
    VTime when;
    EXPECT_TRUE((StBagKeyNoDefault<VTime, VTime>("when").Get(bag, when)));
    EXPECT_EQ(when.GetStamp(), 123456789);
    VUUID other;
    EXPECT_FALSE((StBagKeyNoDefault<VUUID, VUUID>("other").Get(bag, other)));
}

}  // namespace
}  // namespace ovak
