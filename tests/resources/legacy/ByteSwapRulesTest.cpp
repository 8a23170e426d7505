// The byte-order rules: how a rules text reads (keywords by prefix, counts,
// named fields, arrays, switches, padding) and what applying a definition
// does to the bytes in both directions, within the data's length.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "resources/VSwapMgr.h"
#include "resources/VSwapResource.h"
#include "tests/resources/support/ResFileFixture.h"
#include "tests/resources/support/ResTestSupport.h"

namespace ovak::restest {
namespace {

class ByteSwapRulesTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        // Leave the product's rules for the next test.
        (void)VSwapMgr::Get()->InitTokens(VFilePath(VString(OVAK_SOURCE_DIR "/app_resources/")));
    }
    static int16_t Load(const std::string& inText) { return VSwapMgr::Get()->LoadRules(inText.data(), inText.size()); }
    // Applies definition 1 towards the platform's order.
    static std::vector<uint8_t> ToNative(std::vector<uint8_t> inBytes, int32_t* outResult = nullptr,
                                         int32_t* outConsumed = nullptr)
    {
        int32_t r = SwapBytes2(1, inBytes.data(), 0, outConsumed, inBytes.size());
        if (outResult != nullptr)
            *outResult = r;
        return inBytes;
    }
};

std::vector<uint8_t> Big(const std::vector<Field>& inFields)
{
    ByteWriter w(true);
    w.Fields(inFields);
    return w.Out();
}

TEST_F(ByteSwapRulesTest, DefinitionsConvertFieldByField)
{
    struct Case {
        const char* fWhat;
        const char* fRules;   // definition 1 is applied
        std::vector<Field> fFields;
        std::vector<Field> fExpected;   // native fields after conversion; raw fields stay
    };
    const Case cases[] = {
        {"a bracketed count converts that many", "D 1\nWORD [2]\n.\n", {W(1), W(2), W(3)}, {W(1), W(2), Raw({0, 3})}},
        {"a plain word names one field", "D 1\nWORD count\nLONG\n.\n", {W(1), L(2)}, {W(1), L(2)}},
        {"C is CHAR", "D 1\nC [2]\nWORD\n.\n", {Raw({1, 2}), W(7)}, {Raw({1, 2}), W(7)}},
        {"a counted array follows its field",
         "Elem 2\nWORD\n.\nD 1\nWORD n\nTABVAR n Elem\nLONG\n.\n",
         {W(2), W(5), W(6), L(9)},
         {W(2), W(5), W(6), L(9)}},
        {"a count of 0 converts nothing",
         "Elem 2\nLONG\n.\nD 1\nWORD n\nTABVAR n Elem\nWORD\n.\n",
         {W(0), W(3), W(4)},
         {W(0), W(3), Raw({0, 4})}},
        {"a negative count converts nothing",
         "Elem 2\nLONG\n.\nD 1\nWORD n\nTABVAR n Elem\nWORD\n.\n",
         {W(0xFFFF), W(3)},
         {W(0xFFFF), W(3)}},
        {"a fixed array",
         "Elem 2\nWORD\n.\nD 1\nTABFIX 3 Elem\n.\n",
         {W(1), W(2), W(3), W(4)},
         {W(1), W(2), W(3), Raw({0, 4})}},
        {"a switch takes the matching case",
         "D 1\nWORD k\nSWITCH k\nCASE 1\nWORD\nENDCASE\nCASE 2\nLONG\nENDCASE\nENDSWITCH\n.\n",
         {W(2), L(0x01020304)},
         {W(2), L(0x01020304)}},
        {"no case matches: nothing, and the walk goes on",
         "D 1\nWORD k\nSWITCH k\nCASE 1\nLONG\nENDCASE\nENDSWITCH\nWORD\n.\n",
         {W(5), W(6), W(7)},
         {W(5), W(6), Raw({0, 7})}},
        {"a case value of 1-0 reads -10",
         "D 1\nWORD k\nSWITCH k\nCASE 1-0\nWORD\nENDCASE\nENDSWITCH\n.\n",
         {W(uint16_t(-10)), W(8)},
         {W(uint16_t(-10)), W(8)}},
        {"PADLONG at 2 skips 2", "D 1\nWORD\nPADLONG\nWORD\n.\n", {W(1), Raw({9, 9}), W(2)}, {W(1), Raw({9, 9}), W(2)}},
        {"PADLONG at 1 skips 3", "D 1\nCHAR\nPADLONG\nWORD\n.\n", {Raw({1, 2, 3, 4}), W(5)}, {Raw({1, 2, 3, 4}), W(5)}},
        {"PADWORD at an odd place skips 1", "D 1\nCHAR\nPADWORD\nWORD\n.\n", {Raw({1, 2}), W(3)}, {Raw({1, 2}), W(3)}},
        {"a length byte skips its text",
         "D 1\nSTRVAR\nWORD\n.\n",
         {Raw({2, 'a', 'b'}), W(3)},
         {Raw({2, 'a', 'b'}), W(3)}},
        {"reals and fixed strings are skipped",
         "D 1\nREAL\nSTRFIX 3\nWORD\n.\n",
         {Raw(std::vector<uint8_t>(13, 1)), W(3)},
         {Raw(std::vector<uint8_t>(13, 1)), W(3)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fWhat);
        ASSERT_EQ(Load(c.fRules), 0);
        std::vector<uint8_t> bytes = Big(c.fFields);
        std::vector<uint8_t> expected;
        {
            // Raw fields of the expectation are storage bytes left unconverted.
            ByteWriter w(false);
            w.Fields(c.fExpected);
            expected = w.Out();
        }
        int32_t result = -1;
        EXPECT_EQ(ToNative(bytes, &result), expected);
        EXPECT_EQ(result, 0);
        // Back towards storage order gives the stored bytes again: counts and
        // selectors are read before they are swapped.
        std::vector<uint8_t> back = expected;
        EXPECT_EQ(SwapBytesEnvoi2(1, back.data(), 0, nullptr, back.size()), 0);
        EXPECT_EQ(back, bytes);
    }
}

TEST_F(ByteSwapRulesTest, NumbersNoOpsAndTheLengthBound)
{
    ASSERT_EQ(Load("Rec a12b\nWORD n\nLONG [2]\n.\n"), 0);
    // "a12b" reads 12.
    EXPECT_EQ(VSwapMgr::Get()->GetDefinition(12), VSwapMgr::Get()->FindToken("Rec"));
    std::vector<uint8_t> bytes = Big({W(1), L(2), L(3)});
    const std::vector<uint8_t> stored = bytes;
    // An unregistered number, and a switch of -1, do nothing.
    EXPECT_EQ(SwapBytes2(13, bytes.data(), 0, nullptr, bytes.size()), 0);
    EXPECT_EQ(SwapBytes2(12, bytes.data(), -1, nullptr, bytes.size()), 0);
    EXPECT_EQ(bytes, stored);
    // A description longer than the data converts what fits and says so.
    int32_t consumed = 0;
    EXPECT_EQ(SwapBytes2(12, bytes.data(), 0, &consumed, 7), kSwap_Overrun);
    EXPECT_TRUE(VSwapMgr::GetErrSwap());
    EXPECT_EQ(consumed, 6);
    ByteWriter w(false);
    w.Fields({W(1), L(2)});
    w.Bytes({0, 0, 0, 3});
    EXPECT_EQ(bytes, w.Out());
    EXPECT_EQ(SwapBytes2(12, bytes.data(), 0, &consumed, 0), kSwap_Overrun);
    EXPECT_EQ(consumed, 0);
}

TEST_F(ByteSwapRulesTest, RulesThatNameWhatDoesNotExistAreRefused)
{
    const std::string tooMany = "D 1\n" + [] {
        std::string s;
        for (int i = 0; i < 61; ++i)
            s += "WORD\n";
        return s;
    }() + ".\n";
    struct Case {
        const char* fWhat;
        std::string fRules;
        int16_t fError;
    };
    const Case cases[] = {
        {"an unknown array type", "D 1\nWORD n\nTABVAR n Nowhere\n.\n", kSwap_BadRule},
        {"an unknown count field", "Elem 2\nWORD\n.\nD 1\nTABVAR n Elem\n.\n", kSwap_BadRule},
        {"an unknown fixed array type", "D 1\nTABFIX 2 Nowhere\n.\n", kSwap_BadRule},
        {"an unknown selector", "D 1\nSWITCH k\nENDSWITCH\n.\n", kSwap_BadRule},
        {"a switch holding something else than cases", "D 1\nWORD k\nSWITCH k\nWORD\nENDSWITCH\n.\n", kSwap_BadRule},
        {"61 elements", tooMany, kSwap_BadRule},
        {"a line of 256 characters", "D 1\nWORD " + std::string(251, 'x') + "\n.\n", kSwap_BadRule},
        {"a stray closing word", "ENDCASE\n", kSwap_BadRule},
        {"a definition number past the table", "D 99999\nWORD\n.\n", kSwap_BadRule},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fWhat);
        EXPECT_EQ(Load(c.fRules), c.fError);
    }
    // A text that ends inside a definition keeps what was complete before it.
    EXPECT_EQ(Load("A 1\nWORD\n.\nB 2\nWORD\n"), 0);
    EXPECT_NE(VSwapMgr::Get()->GetDefinition(1), nullptr);
    EXPECT_EQ(VSwapMgr::Get()->GetDefinition(2), nullptr);
    // "End of File" ends the rules; titles are not definitions.
    EXPECT_EQ(Load("Title some words\nA 1\nWORD\n.\nEnd of File\nB 2\nWORD\n.\n"), 0);
    EXPECT_EQ(VSwapMgr::Get()->CountDefinitions(), 1);
}

TEST_F(ByteSwapRulesTest, TheProductRulesDescribeTheResourceMapFile)
{
    ASSERT_EQ(VSwapMgr::Get()->InitTokens(VFilePath(VString(OVAK_SOURCE_DIR "/app_resources/"))), 0);
    // Header: five 32-bit values and padding to 36 bytes.
    std::vector<uint8_t> header = Big({L(0x44445558), L(1), L(2), L(3), L(4), Raw(std::vector<uint8_t>(16, 7))});
    int32_t consumed = 0;
    EXPECT_EQ(SwapBytes2(1, header.data(), 0, &consumed, header.size()), 0);
    EXPECT_EQ(consumed, 36);
    EXPECT_EQ(header, NativeBytes({L(0x44445558), L(1), L(2), L(3), L(4), Raw(std::vector<uint8_t>(16, 7))}));
    // A type block with two entries.
    const std::vector<Field> entry1 = {L(0), L(64), L(12), W(0x2000), W(5), L(99)};
    const std::vector<Field> entry2 = {L(0), L(128), L(20), W(0), W(uint16_t(-3)), L(100)};
    std::vector<Field> block = {W(2), L(0x44425052)};
    block.insert(block.end(), entry1.begin(), entry1.end());
    block.insert(block.end(), entry2.begin(), entry2.end());
    std::vector<uint8_t> bytes = Big(block);
    EXPECT_EQ(SwapBytes2(4, bytes.data(), 0, &consumed, bytes.size()), 0);
    EXPECT_EQ(consumed, 46);
    EXPECT_EQ(bytes, NativeBytes(block));
    EXPECT_EQ(InstallResourceByteOrder(VFilePath(VString("/nonexistent-folder/"))), kSwap_NoRules);
}

// The older records the product's rules describe: the method list of the
// older layout (44-byte records), the tips index (18-byte records) and
// bundles (a count, then 8-byte entries). Each converts to the platform's
// order and back to the stored bytes, and a bundle that claims more
// entries than it holds is refused without reading past its end.
TEST_F(ByteSwapRulesTest, TheProductRulesDescribeOlderMethodListsTipIndexesAndBundles)
{
    ASSERT_EQ(InstallResourceByteOrder(VFilePath(VString(OVAK_SOURCE_DIR "/app_resources/"))), 0);
    const std::vector<uint8_t> name(32, 'm');
    const std::vector<Field> method = {Raw(name), W(0x0102), Raw({0x15, 0, 9, 9}), W(0x0304), W(0x0506), Raw({1, 2})};
    std::vector<Field> methods = method;
    methods.insert(methods.end(), method.begin(), method.end());
    std::vector<uint8_t> tip(16, 't');
    const std::vector<Field> tips = {Raw(tip), W(0x0708), Raw(tip), W(uint16_t(-2))};
    const std::vector<Field> bundle = {W(2), L(0x42554E44), W(1), W(0x0A0B), L(7), W(uint16_t(-1)), W(3)};
    struct Case {
        const char* fWhat;
        uint32_t fType;
        std::vector<Field> fFields;
        bool fStructured;   // by the structured types' converter
    };
    const Case cases[] = {
        {"two older method records", Code("TP8Z"), methods, false},
        {"two tip index records", Code("LiHe"), tips, false},
        {"a bundle of two entries", Code("8BNX"), bundle, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fWhat);
        const std::vector<uint8_t> stored = Big(c.fFields);
        std::vector<uint8_t> bytes = stored;
        if (c.fStructured)
            StructByteSwap(true, c.fType, int32_t(bytes.size()), bytes.data());
        else
            EXPECT_EQ(SwapResource_60(true, c.fType, int32_t(bytes.size()), bytes.data()), 1);
        EXPECT_EQ(bytes, NativeBytes(c.fFields));
        EXPECT_FALSE(VSwapMgr::GetErrSwap());
        if (c.fStructured) {
            StructByteSwap(false, c.fType, int32_t(bytes.size()), bytes.data());
            EXPECT_EQ(bytes, stored);
        }
    }
    // A bundle whose count runs past its entries.
    std::vector<uint8_t> cut = Big({W(3), L(1), W(2), W(3)});
    StructByteSwap(true, Code("8BNX"), int32_t(cut.size()), cut.data());
    EXPECT_TRUE(VSwapMgr::GetErrSwap());
}

}   // namespace
}   // namespace ovak::restest
