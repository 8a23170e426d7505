// The value bag suite: the packed dictionary of named values (lookups, kind
// conversion on read, copy, a write and read through a memory stream), the
// XML attribute value parser over its forty texts, and bag elements with the
// XML dump. Every check is fatal to its case.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "platform/core/VStream.h"
#include "platform/core/VUUID.h"
#include "platform/core/VValueBag.h"
#include "platform/core/VValues.h"
#include "platform/core/VXMLValue.h"
#include "platform/core/VPackedDictionary.h"
#include "toolbox/VStr.h"

namespace ovak {

namespace {

using Dictionary = VPackedDictionary_with_backstore<VPackedValue_VValueSingle>;

// These two keys are shared by the case that fills the dictionary and the helper that reads it.
// Number 586 is stored under "tyu5" and the text "586" under "name6", yet both must read as 586.
const StPackedDictionaryKey key_name6("name6");
const StPackedDictionaryKey key_tyu5("tyu5");

}   // namespace

class VValueBag_test : public testing::Test {
protected:
    void SetUp() override {}
    void TearDown() override {}

    // A failed ASSERT returns from this helper only, not from the test that called it, so a caller
    // with further steps must look at HasFatalFailure() first.
    void test_VPackedDictionary_read(Dictionary& inDictionary)
    {
        // The value under this key is the text "586", so GetLong() converts it. The lookup is
        // repeated to show that reading changes neither the entry nor the answer.
        for (int i = 0; i < 3; ++i) {
            VValueSingle* value = inDictionary.GetValue(key_name6);
            ASSERT_TRUE(value != nullptr);
            ASSERT_EQ(586, value->GetLong());
        }
        for (int i = 0; i < 2; ++i) {
            VValueSingle* value = inDictionary.GetValue(key_tyu5);
            ASSERT_TRUE(value != nullptr);
            ASSERT_EQ(586, value->GetLong());
        }
        // Neither name was stored: "ty" is the start of the stored "tyu", and "tyu55" is the
        // stored "tyu5" with one more character. A lookup that compared only part of a name would
        // fail here.
        ASSERT_TRUE(inDictionary.GetValue(StPackedDictionaryKey("ty")) == nullptr);
        ASSERT_TRUE(inDictionary.GetValue(StPackedDictionaryKey("tyu55")) == nullptr);
        // This form of GetValue fills a value supplied by the caller. It starts at 0, so reading
        // 42 proves that it was written.
        VLong vll(0);
        ASSERT_TRUE(inDictionary.GetValue(StPackedDictionaryKey("coucou"), vll));
        ASSERT_EQ(42, vll.GetLong());
        // The same variable is reused, so 586 must replace the earlier 42, this time by way of a
        // conversion from text.
        ASSERT_TRUE(inDictionary.GetValue(key_name6, vll));
        ASSERT_EQ(586, vll.GetLong());
        // The stored text has 31 characters, more than the 15 given to VStr, and must still arrive
        // whole.
        VStr<15> vss;
        ASSERT_TRUE(inDictionary.GetValue(StPackedDictionaryKey("schmoll"), vss));
        ASSERT_TRUE(vss.EqualToString(VString("this is a quite big stuff hehe!"), true));
    }
};

// The same checks run three times: on the dictionary as filled, on a copy of it, and after a write
// and read through a stream.
TEST_F(VValueBag_test, test_VPackedDictionary)
{
    Dictionary dictionary;
    ASSERT_TRUE(dictionary.GetValue(StPackedDictionaryKey("hi")) == nullptr);
    // One object supplies several entries: it holds 42 for "coucou" and "coucou2", then 586 for
    // "tyu5".
    VLong integer(42);
    const VString text("586");
    ASSERT_TRUE(dictionary.SetValue(StPackedDictionaryKey("coucou"), integer));
    ASSERT_TRUE(dictionary.SetValue(StPackedDictionaryKey("truc"), text));
    ASSERT_TRUE(dictionary.SetValue(StPackedDictionaryKey("tyu"), text));
    ASSERT_TRUE(dictionary.SetValue(StPackedDictionaryKey("name"), text));
    ASSERT_TRUE(dictionary.SetValue(StPackedDictionaryKey("schmoll"), VString("this is a quite big stuff hehe!")));
    ASSERT_TRUE(dictionary.SetValue(StPackedDictionaryKey("coucou2"), integer));
    ASSERT_TRUE(dictionary.SetValue(StPackedDictionaryKey("truc3"), text));
    // Entries made before this change must keep their value: the helper still expects 42 under
    // "coucou", so the dictionary may not follow the object it was given.
    integer.FromLong(586);
    ASSERT_TRUE(dictionary.SetValue(key_tyu5, integer));
    ASSERT_TRUE(dictionary.SetValue(key_name6, text));
    ASSERT_TRUE(dictionary.SetValue(StPackedDictionaryKey("schmoll4"), text));

    test_VPackedDictionary_read(dictionary);
    if (HasFatalFailure())
        return;
    Dictionary copy(dictionary);
    test_VPackedDictionary_read(copy);
    if (HasFatalFailure())
        return;

    VPtrStream stream;
    // Writing is closed before reading is opened on the same stream. Each call is checked, so a
    // failure shows up at the step where it arises.
    ASSERT_EQ(VE_OK, stream.OpenWriting());
    ASSERT_EQ(VE_OK, dictionary.WriteToStream(&stream, true));
    ASSERT_EQ(VE_OK, stream.CloseWriting());
    ASSERT_EQ(VE_OK, stream.OpenReading());
    ASSERT_EQ(VE_OK, dictionary.ReadFromStream(&stream));
    ASSERT_EQ(VE_OK, stream.CloseReading());
    test_VPackedDictionary_read(dictionary);
}

namespace {

enum class Expect { kString, kReal, kBoolean, kUUID, kLong, kLong8 };

// Which number field counts depends on fKind: fReal serves kReal and, as 0 or 1, kBoolean, while
// fInteger serves kLong and kLong8. The defaults let string and UUID rows stop after the kind.
struct ParseCase {
    std::string fText;
    Expect fKind;
    double fReal = 0;
    int64_t fInteger = 0;
};

const VUUID& TheUUID()
{
    // The lambda runs once, at the first call, and the returned reference stays valid afterwards.
    // These 32 digits are the value that the three accepted spellings in the table must give.
    static const VUUID sUUID = [] {
        VUUID uuid;
        (void)uuid.FromHexString(std::string_view("19D215C0388445afA17314F5CCD73C49"));
        return uuid;
    }();
    return sUUID;
}

}   // namespace

TEST_F(VValueBag_test, test_ParseXMLValue)
{
    VString text;
    // The limit texts come from the values' own GetString, so they have the form in which such
    // numbers are written out. 2147483647 is the largest 32-bit integer.
    VLong big;
    big.FromLong(2147483647);
    VString maxLong;
    big.GetString(maxLong);
    big.FromLong(-2147483647);
    VString minLong;
    big.GetString(minLong);
    // 2147483648 is one too many for 32 bits. -2147483648 would still fit, but the parser is
    // expected to return a VK_LONG8 for it, so the range for VK_LONG is the same on both sides of
    // zero.
    VLong8 wide;
    wide.FromLong8(2147483648LL);
    VString overLong;
    wide.GetString(overLong);
    wide.FromLong8(-2147483648LL);
    VString underLong;
    wide.GetString(underLong);
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Spaces around a number, boolean or UUID are accepted, while a space inside "1e 2" makes it
    // text. Letter case counts for true and false, and "1e1000", too large for a double, stays
    // text.
    const ParseCase cases[] = {
        {"hello world!", Expect::kString},
        {"  -trap1", Expect::kString},
        {"-+321", Expect::kString},
        {"1ef2", Expect::kString},
        {"e2", Expect::kString},
        {"1e 2", Expect::kString},
        {"1E 2", Expect::kString},
        {"1,1", Expect::kString},
        {"1e1000", Expect::kString},
        {"1E2", Expect::kReal, 100},
        {"-1E2", Expect::kReal, -100},
        {"1.654", Expect::kReal, 1.654},
        {" -1.654e-0", Expect::kReal, -1.654},
        {"0.0e-0", Expect::kReal, 0},
        {"1000.001e3", Expect::kReal, 1000001},
        {"fAlSe", Expect::kString},
        {"TRUE", Expect::kString},
        {"false", Expect::kBoolean, 0},
        {"true", Expect::kBoolean, 1},
        {"   true    ", Expect::kBoolean, 1},
        {"-NaN", Expect::kString},
        {"inf", Expect::kString},
        {"-INF", Expect::kReal, inf},
        {"NaN", Expect::kReal, nan},
        {"{8-4-4-4-12}", Expect::kString},
        {"{19D215C0-3884-45af-A173-14F5CCD73C49", Expect::kString},
        {"-19D215C0-3884-45af-A173-14F5CCD73C49", Expect::kString},
        {"{19D215C0-3884-45af-A173-14F5CCD73C490}", Expect::kString},
        {"{19D215C0-3884-45af-A173-14F5CCD73C4}", Expect::kString},
        {"{19D215C0-3884-45Zf-A173-14F5CCD73C49}", Expect::kString},
        {"{19D215C0-3884-45af-A173-14F5CCD73C49}", Expect::kUUID},
        {"19D215C0388445afA17314F5CCD73C49  ", Expect::kUUID},
        {"  19D215C0-3884-45af-A173-14F5CCD73C49", Expect::kUUID},
        {"0", Expect::kLong, 0, 0},
        {maxLong.ToStdString(), Expect::kLong, 0, 2147483647},
        {minLong.ToStdString(), Expect::kLong, 0, -2147483647},
        {" -42 ", Expect::kLong, 0, -42},
        {"004200", Expect::kLong, 0, 4200},
        {overLong.ToStdString(), Expect::kLong8, 0, 2147483648LL},
        {underLong.ToStdString(), Expect::kLong8, 0, -2147483648LL},
    };
    for (const ParseCase& c : cases) {
        // The rows share the same assertions, so the text is attached to a failure message to tell
        // which one failed.
        SCOPED_TRACE(c.fText);
        text.FromStdString(c.fText);
        // The parser returns a raw pointer. The unique_ptr deletes the value at the end of each
        // pass, also when a fatal assertion leaves the function early.
        std::unique_ptr<VValueSingle> value(ParseXMLValue(text));
        ASSERT_TRUE(value != nullptr);
        switch (c.fKind) {
            case Expect::kString:
                ASSERT_EQ(VK_STRING, value->GetValueKind());
                // The cast relies on the kind checked just before. The comparison is with the text
                // as given, so "  -trap1" must keep its two leading spaces.
                ASSERT_TRUE(static_cast<VString*>(value.get())->EqualToString(text, true));
                break;
            case Expect::kReal:
                ASSERT_EQ(VK_REAL, value->GetValueKind());
                // NaN and infinity need tests of their own: a difference with NaN is NaN, and so
                // is infinity minus infinity, so the tolerance test below would fail even for a
                // right result.
                if (std::isnan(c.fReal))
                    ASSERT_TRUE(std::isnan(value->GetReal()));
                else if (std::isinf(c.fReal))
                    ASSERT_TRUE(std::isinf(value->GetReal()));
                else
                    ASSERT_TRUE(std::fabs(value->GetReal() - c.fReal) < 1e-6);
                break;
            case Expect::kBoolean:
                ASSERT_EQ(VK_BOOLEAN, value->GetValueKind());
                ASSERT_EQ(c.fReal != 0, value->GetBoolean());
                break;
            case Expect::kUUID:
                ASSERT_EQ(VK_UUID, value->GetValueKind());
                ASSERT_TRUE(value->EqualToSameKind(TheUUID(), true));
                break;
            case Expect::kLong:
                ASSERT_EQ(VK_LONG, value->GetValueKind());
                ASSERT_EQ(c.fInteger, value->GetLong());
                break;
            case Expect::kLong8:
                ASSERT_EQ(VK_LONG8, value->GetValueKind());
                ASSERT_EQ(c.fInteger, value->GetLong8());
                break;
        }
    }
}

TEST_F(VValueBag_test, test_VValueBag)
{
    VValueBag* bag = new VValueBag;
    VValueBag* element = new VValueBag;
    ASSERT_TRUE(element->SetString(VValueBag::StKey("attr"), VString("value")));
    ASSERT_TRUE(bag->AddElement(VValueBag::StKey("elem"), element));
    // The creator's reference is given up as soon as the element is added. Reading "attr" through
    // the bag further down works only if the bag holds a reference of its own.
    element->Release();
    ASSERT_EQ(1, bag->GetElementsCount(VValueBag::StKey("elem")));

    const VBagArray* list = bag->GetElements(VValueBag::StKey("elem"));
    // GetNth counts from 1. A missing list or a wrong count becomes a null pointer, which the next
    // check reports.
    VValueBag* bag_elem = list != nullptr && list->GetCount() == 1 ? list->GetNth(1) : nullptr;
    ASSERT_TRUE(bag_elem != nullptr);
    VString val;
    ASSERT_TRUE(bag_elem->GetString(VValueBag::StKey("attr"), val));
    ASSERT_TRUE(val.EqualToString(VString("value"), true));

    VValueBag* copy = new VValueBag(*bag_elem);
    ASSERT_TRUE(copy->SetString(VValueBag::StKey("attr"), VString("another_value")));
    ASSERT_TRUE(bag->AddElement(VValueBag::StKey("elem2"), copy));
    copy->Release();
    // Removal goes by name: "elem2" must disappear while the count of "elem" stays 1.
    bag->RemoveElements(VValueBag::StKey("elem2"));
    ASSERT_EQ(0, bag->GetElementsCount(VValueBag::StKey("elem2")));
    ASSERT_EQ(1, bag->GetElementsCount(VValueBag::StKey("elem")));
    // The list and bag_elem were borrowed from the bag and are not used after this removal.
    bag->RemoveElements(VValueBag::StKey("elem"));
    ASSERT_EQ(0, bag->GetElementsCount(VValueBag::StKey("elem")));

    VString dump;
    // With its elements removed, the bag must be written as one empty tag that bears the given
    // name.
    bag->DumpXML(dump, VString("test"), false);
    ASSERT_TRUE(dump.EqualToString(VString("<test/>"), true));
    bag->Release();
}

}   // namespace ovak
