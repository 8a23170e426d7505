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

// The records the product's rules describe, each converted from storage
// order and back by the converter that reaches it: the parameters block
// (current and older layouts), the older table records, choice list
// directories, menus, menu bars and filter lists, the older method list
// (44-byte records), the tips index (18-byte records), bundles, and the
// form wizard's style sets, samples and sample list. A record whose count
// claims more than it holds sets the failure flag and is not read past.
TEST_F(ByteSwapRulesTest, TheProductRulesDescribeTheStoredRecords)
{
    ASSERT_EQ(InstallResourceByteOrder(VFilePath(VString(OVAK_SOURCE_DIR "/app_resources/"))), 0);
    auto raw = [](size_t inSize, uint8_t inByte = 0) { return Raw(std::vector<uint8_t>(inSize, inByte)); };
    auto words = [](std::initializer_list<uint16_t> inValues) {
        std::vector<Field> out;
        for (uint16_t value : inValues)
            out.push_back(W(value));
        return out;
    };
    auto join = [](std::initializer_list<std::vector<Field>> inParts) {
        std::vector<Field> out;
        for (const auto& part : inParts)
            out.insert(out.end(), part.begin(), part.end());
        return out;
    };
    const std::vector<Field> method = {raw(32, 'm'), W(0x0102), Raw({0x15, 0, 9, 9}),
                                       W(0x0304),    W(0x0506), Raw({1, 2})};
    const std::vector<Field> button = {W(1), W(0), raw(64, 'b')};
    enum Converter { kOlder, kCurrent, kStructured };
    struct Case {
        const char* fWhat;
        uint32_t fType;
        Converter fConverter;
        std::vector<Field> fFields;
    };
    const Case cases[] = {
        {"parameters block", Code("PR8Z"), kCurrent,
         join({words({4444, 1}),
               {L(25), L(17)},
               words({0, 0}),
               {L(300), raw(24, 7), L(1), L(2), L(3), L(4)},
               {W(60), raw(7, 1), W(69), raw(2), W(73), raw(7, 2), L(82), raw(8, 3)},
               {raw(12), L(12), L(16), L(20)}})},
        {"older parameters block", Code("PR8Z"), kOlder,
         join({words({1, 0x0102}),
               {Raw({17, 18, 0, 0, 0, 0}), W(4444), raw(32), L(600), raw(20), W(8080), raw(8)},
               {W(300), raw(8), W(0x0A0B), Raw({1, 0})}})},
        {"older table record", Code("FI8Z"), kOlder,
         join({words({1, 2, 3, 4}),
               {raw(6)},
               words({10, 20, 30, 40}),
               {Raw({0, 0, 1, 0, 1, 0}), W(5)},
               {raw(34, 'f'), W(80), raw(2), W(3), W(2), W(7), raw(2), W(uint16_t(-1)), W(0x0100), W(0),
                W(uint16_t(-2)), raw(6), W(9), W(11), W(12)}})},
        {"older choice list directory", Code("LE8Z"), kOlder, {W(2), raw(4), raw(32, 'a'), W(5), raw(32, 'b'), W(6)}},
        {"older menu",
         Code("MEN8"),
         kOlder,
         {W(1), raw(22, 't'), raw(64, 'i'), W(0x0301), Raw({0, 0, 'K', 0}), W(7), W(8), W(9), raw(6), L(12345)}},
        {"older menu, by the structured types", Code("MEN8"), kStructured, {W(0), raw(22, 't')}},
        {"older menu bar", Code("BA8Z"), kOlder, {W(2), raw(2), W(1), raw(6), W(32001), raw(4), W(7), raw(4)}},
        {"older filter list", Code("ST8Z"), kOlder, {W(2), raw(114, 'x'), raw(114, 'y')}},
        {"two older method records", Code("TP8Z"), kOlder, join({method, method})},
        {"two tip index records", Code("LiHe"), kOlder, {raw(16, 't'), W(0x0708), raw(16, 'u'), W(uint16_t(-2))}},
        {"a bundle of two entries",
         Code("8BNX"),
         kStructured,
         {W(2), L(0x42554E44), W(1), W(0x0A0B), L(7), W(uint16_t(-1)), W(3)}},
        {"style set: odd and even font names", Code("StyS"), kOlder,
         join({words({1, 5, 2}),
               words({1, 0xFFFF, 3, 1, 12, 0, 2, 0, 9, 0xFFF6}),
               {Raw({3, 'a', 'b', 'c'})},
               words({2, 0, 4, 0, 10, 1, 0, 1, 3, 4}),
               {Raw({2, 'x', 'y', 0})}})},
        {"page screen sample", Code("FGps"), kOlder,
         join({words({0, 2, 0xFFFF, 0x1010, 0xFFFE, 0, 640, 480}), words({3, 852, 1, 2}), button, button})},
        {"list screen sample", Code("FGls"), kStructured,
         join({words({0, 1, 3, 0x00C0, 5, 0, 0, 0}), words({860, 2, 1}), button})},
        {"sample list", Code("FGS#"), kOlder, {W(1), W(1), W(uint16_t(-3)), raw(32, 's')}},
    };
    auto convert = [](Converter inConverter, bool inToNative, uint32_t inType, std::vector<uint8_t>& ioBytes) {
        const int32_t size = int32_t(ioBytes.size());
        if (inConverter == kOlder)
            EXPECT_EQ(SwapResource_60(inToNative, inType, size, ioBytes.data()), 1);
        else if (inConverter == kCurrent)
            EXPECT_EQ(SwapResource(inToNative, inType, size, ioBytes.data()), 1);
        else
            StructByteSwap(inToNative, inType, size, ioBytes.data());
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fWhat);
        const std::vector<uint8_t> stored = Big(c.fFields);
        std::vector<uint8_t> bytes = stored;
        convert(c.fConverter, true, c.fType, bytes);
        EXPECT_EQ(bytes, NativeBytes(c.fFields));
        EXPECT_FALSE(VSwapMgr::GetErrSwap());
        convert(c.fConverter, false, c.fType, bytes);
        EXPECT_EQ(bytes, stored);
    }
    // Counts beyond the data: a bundle, a parameters block of five tables
    // with one entry, a menu of two items with one.
    struct Cut {
        uint32_t fType;
        Converter fConverter;
        std::vector<Field> fFields;
    };
    const Cut cuts[] = {
        {Code("8BNX"), kStructured, {W(3), L(1), W(2), W(3)}},
        {Code("PR8Z"), kCurrent, join({words({4444, 5}), {raw(90), raw(12), L(1), L(2), L(3)}})},
        {Code("MEN8"), kOlder, {W(2), raw(22), raw(86)}},
    };
    for (const Cut& c : cuts) {
        std::vector<uint8_t> bytes = Big(c.fFields);
        const size_t size = bytes.size();
        convert(c.fConverter, true, c.fType, bytes);
        EXPECT_TRUE(VSwapMgr::GetErrSwap()) << c.fType;
        EXPECT_EQ(bytes.size(), size);
    }
}

}   // namespace
}   // namespace ovak::restest
