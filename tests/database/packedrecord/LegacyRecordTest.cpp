// Legacy record blocks written by the test byte by byte, in both byte
// orders: they decode to the same values (reals and 64-bit integers
// included), convert to the kinds of the table's fields, unpack into engine
// records, and every length that overruns the block is refused.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "../support/EngineTestBase.h"
#include "database/VDBPackedRecord.h"
#include "database/VDBTableContext_db8z.h"
#include "database/conversion/Legacy8ZRecord.h"
#include "database/conversion/detail/VImportLog.h"
#include "platform/core/VBlob.h"
#include "platform/core/VPictureValue.h"
#include "platform/core/VStream.h"
#include "platform/core/VTime.h"
#include "platform/core/VValues.h"
#include "platform/engine/DB8Z.h"
#include "platform/engine/DB8ZSubTable.h"
#include "platform/mac/MacScriptConverter.h"
#include "platform/mac/X80Real.h"
#include "values/VLocalizedStrings.h"

namespace ovak {
namespace {

using enginetest::Def;

// Writes one legacy record: fields are added in order, each with its fixed
// value or its variable data; subrecords of a subtable field are given as
// built records.
class LegacyBuilder {
public:
    // The order applies to the integers, the lengths and the words of a real. Subrecords are
    // copied in as built, so they must come from a builder of the same order.
    explicit LegacyBuilder(bool inBig) : fBig(inBig) {}

    // One length byte, then the characters: "bolts" gives 05 62 6F 6C 74 73. The length must fit
    // in that byte, so 255 characters is the limit.
    LegacyBuilder& Alpha(const std::string& inText)
    {
        std::vector<uint8_t> v(1, uint8_t(inText.size()));
        v.insert(v.end(), inText.begin(), inText.end());
        return Fixed(kLegacy_Alpha, v);
    }
    // The big-endian form swaps the two bytes inside each of the five 16-bit words and leaves the
    // words in their places: bytes 0 1 2 3 become 1 0 3 2. It is not a reversal of the ten bytes.
    LegacyBuilder& Real(double inValue)
    {
        extended80 x;
        dtox80(&inValue, &x);
        std::vector<uint8_t> v(x.fBytes, x.fBytes + 10);
        if (fBig)
            for (size_t w = 0; w < 10; w += 2)
                std::swap(v[w], v[w + 1]);
        return Fixed(kLegacy_Real, v);
    }
    // Three 16-bit integers, 6 bytes in the order day, month, year. Date(0, 0, 0) serves as a
    // filler in other tests.
    LegacyBuilder& Date(int16_t inDay, int16_t inMonth, int16_t inYear)
    {
        std::vector<uint8_t> v = Int(inDay, 2);
        Append(v, Int(inMonth, 2));
        Append(v, Int(inYear, 2));
        return Fixed(kLegacy_Date, v);
    }
    LegacyBuilder& Bool(bool inValue) { return Fixed(kLegacy_Boolean, Int(inValue ? 1 : 0, 2)); }
    LegacyBuilder& Integer(int16_t inValue) { return Fixed(kLegacy_Integer, Int(inValue, 2)); }
    LegacyBuilder& Longint(int32_t inValue) { return Fixed(kLegacy_Longint, Int(inValue, 4)); }
    // Stored in whole seconds, while the engine's duration field holds milliseconds: 3723 here is
    // read back as 3723000.
    LegacyBuilder& Time(int32_t inSeconds) { return Fixed(kLegacy_Time, Int(inSeconds, 4)); }
    LegacyBuilder& Long8(int64_t inValue) { return Fixed(kLegacy_Long8, Int(inValue, 8)); }
    LegacyBuilder& Text(const std::string& inText) { return Variable(kLegacy_Text, inText); }
    LegacyBuilder& Blob(const std::string& inBytes) { return Variable(kLegacy_Blob, inBytes); }
    // An older picture: its five header words, then its other bytes.
    LegacyBuilder& Picture(const std::vector<int16_t>& inWords, const std::string& inRest)
    {
        // The header words follow the block's byte order, but inRest is copied as it is. A reader
        // therefore has to treat the first ten bytes differently from the others.
        std::string bytes;
        for (int16_t w : inWords)
            for (uint8_t b : Int(w, 2))
                bytes.push_back(char(b));
        return Variable(kLegacy_Picture, bytes + inRest);
    }
    LegacyBuilder& Subtable(const std::vector<std::vector<uint8_t>>& inSubrecords)
    {
        // The entry points to two zero bytes in the fixed data, not to the subrecords. Nothing in
        // it tells where the list starts, so lists are found by reading them in the order of their
        // fields.
        fEntries.push_back({kLegacy_Subtable, 0, int16_t(fFixed.size())});
        fFixed.resize(fFixed.size() + 2, 0);
        std::vector<uint8_t> list;
        for (const auto& s : inSubrecords)
            Append(list, s);
        // An int16 0 ends the list. It cannot be taken for another subrecord, since Build starts a
        // record with an int16 1.
        Append(list, Int(0, 2));
        Append(fSub, list);
        return *this;
    }
    // A variable entry whose length is given as it stands.
    LegacyBuilder& RawVariable(uint8_t inType, int32_t inLength, const std::string& inBytes)
    {
        // The length is written without regard to inBytes, so a block can claim more than it
        // holds: 1000 with "abc" promises 1000 bytes and gives 3.
        fEntries.push_back({inType, 1, 0});
        Append(fVar, Int(inLength, 4));
        fVar.insert(fVar.end(), inBytes.begin(), inBytes.end());
        return *this;
    }

    // The layout is an int16 1, the fixed length, the field count and two presence flags (8
    // bytes), then 4 bytes per field, the fixed data, the subrecord lists and the variable data.
    // Little-endian, Integer(2) alone gives 01 00 02 00 01 00 00 00, its type, 00 00 00, then 02
    // 00: 14 bytes. An inCountOverride of 0 or more replaces the count alone, so the directory no
    // longer matches it.
    std::vector<uint8_t> Build(int16_t inCountOverride = -1) const
    {
        std::vector<uint8_t> out = Int(1, 2);
        Append(out, Int(int16_t(fFixed.size()), 2));
        Append(out, Int(inCountOverride >= 0 ? inCountOverride : int16_t(fEntries.size()), 2));
        out.push_back(fVar.empty() ? 0 : 1);
        out.push_back(fSub.empty() ? 0 : 1);
        for (const auto& e : fEntries) {
            out.push_back(e.fType);
            out.push_back(e.fFlag);
            Append(out, Int(e.fOffset, 2));
        }
        Append(out, fFixed);
        // Subrecords come before the variable data, so a reader must walk the lists correctly to
        // find the first text or BLOB.
        Append(out, fSub);
        Append(out, fVar);
        return out;
    }

private:
    // With fFlag 0 the value lies at fOffset in the fixed data. With 1 it is in the variable data
    // and fOffset stays 0, because such values are found by reading them in turn.
    struct E {
        uint8_t fType, fFlag;
        int16_t fOffset;
    };
    // The low inBytes bytes of the value, in two's complement: -7 in 2 bytes is F9 FF
    // little-endian and FF F9 big-endian. The loop takes the lowest byte first and puts it last
    // when the order is big.
    std::vector<uint8_t> Int(int64_t inValue, int inBytes) const
    {
        std::vector<uint8_t> v(static_cast<size_t>(inBytes));
        for (int i = 0; i < inBytes; ++i)
            v[size_t(fBig ? inBytes - 1 - i : i)] = uint8_t(uint64_t(inValue) >> (8 * i));
        return v;
    }
    static void Append(std::vector<uint8_t>& ioOut, const std::vector<uint8_t>& inMore)
    {
        ioOut.insert(ioOut.end(), inMore.begin(), inMore.end());
    }
    // The offset is taken before the value is added, and an odd length is padded with a zero, so
    // each value starts at an even offset. An alpha of 8 characters takes 9 bytes, is padded to
    // 10, and the next field starts at 10.
    LegacyBuilder& Fixed(uint8_t inType, const std::vector<uint8_t>& inValue)
    {
        fEntries.push_back({inType, 0, int16_t(fFixed.size())});
        Append(fFixed, inValue);
        if (fFixed.size() % 2 != 0)
            fFixed.push_back(0);
        return *this;
    }
    // A 4-byte length comes before the bytes and no padding after them, so one wrong length moves
    // the start of the values that follow.
    LegacyBuilder& Variable(uint8_t inType, const std::string& inBytes)
    {
        fEntries.push_back({inType, 1, 0});
        Append(fVar, Int(int32_t(inBytes.size()), 4));
        fVar.insert(fVar.end(), inBytes.begin(), inBytes.end());
        return *this;
    }

    bool fBig;
    std::vector<E> fEntries;
    std::vector<uint8_t> fFixed, fSub, fVar;
};

// The record every order writes: one field of each stored type.
std::vector<uint8_t> EveryType(bool inBig)
{
    // The fields stand in the order of the columns that LegacyRecordTest creates, because field n
    // of a block is unpacked into field n of the table. Both lists must change together.
    return LegacyBuilder(inBig)
        .Alpha("Mac caf\x8E")
        .Real(-1234.5625)
        .Text("line one\rline two")
        .Date(17, 12, 2026)
        .Bool(true)
        .Integer(-7)
        .Longint(-123456789)
        .Time(3723)
        .Long8(0x0123456789ABCDEFLL)
        .Blob(std::string("\0\1\2\3", 4))
        .Build();
}

class LegacyRecordTest : public ::testing::Test {
protected:
    // Field numbers from 1, in the order of the columns created in SetUp. A column inserted there
    // shifts the ones after it and needs its place here and in EveryType.
    enum { kAlpha = 1, kReal, kText, kDate, kBool, kWord, kLong, kTime, kLong8, kBlob };
    void SetUp() override
    {
        ASSERT_TRUE(enginetest::CreateEngineBase("legacy", fDir, fBase));
        VError err = VE_OK;
        fTable = VRefPtr<CDB8ZTable>(
            fBase->CreateTable(VString("Old"),
                               {Def("A", DB8Z_String, 20), Def("R", DB8Z_Real), Def("X", DB8Z_Text),
                                Def("D", DB8Z_Time), Def("B", DB8Z_Bool), Def("W", DB8Z_Word), Def("L", DB8Z_Long),
                                Def("T", DB8Z_Duration), Def("L8", DB8Z_Long8), Def("BL", DB8Z_Blob)},
                               err),
            false);
        ASSERT_TRUE(fTable) << err;
        fContext = VRefPtr<CDB8ZBaseContext>(fBase->NewContext(), false);
    }
    // The context and the table are released before the base they came from is closed.
    void TearDown() override
    {
        fContext = nullptr;
        fTable = nullptr;
        enginetest::CloseEngineBase(fBase, fDir);
    }
    // The record is not saved; the tests read the unpacked values from memory.
    VRefPtr<CDB8ZRecord> NewRecord()
    {
        VError err = VE_OK;
        return VRefPtr<CDB8ZRecord>(fTable->NewRecord(fContext.Get(), err), false);
    }
    static std::string Text(CDB8ZRecord* inRecord, int16_t inField)
    {
        VString s;
        inRecord->GetFieldValue(inField)->GetString(s);
        return s.ToStdString();
    }
    // Gives 0 on success and kUnpackRecord_Failed when the block is refused. The kind must have
    // somewhere to go, but these tests do not look at it.
    int32_t Unpack(CDB8ZRecord* ioRecord, const std::vector<uint8_t>& inBytes)
    {
        uint8_t kind = 0;
        return db_UnpackIntoDB8ZRecord(ioRecord, inBytes.data(), inBytes.size(), &kind);
    }

    std::string fDir;
    VRefPtr<CDB8ZBase> fBase;
    VRefPtr<CDB8ZTable> fTable;
    VRefPtr<CDB8ZBaseContext> fContext;
};

TEST_F(LegacyRecordTest, BothByteOrdersUnpackToTheSameValues)
{
    for (bool big : {false, true}) {
        SCOPED_TRACE(big ? "big-endian" : "little-endian");
        std::vector<uint8_t> bytes = EveryType(big);
        // Checks the builder itself. The block starts with an int16 1, so its first byte is 1 in
        // little-endian order and 0 in big-endian; without this both rounds could test the same
        // order unnoticed.
        EXPECT_EQ(bytes[0] == 1 ? 1 : 256, big ? 256 : 1);
        VRefPtr<CDB8ZRecord> r = NewRecord();
        ASSERT_EQ(Unpack(r.Get(), bytes), 0);
        // The byte 8E is é in Mac Roman, so the text was converted and not copied.
        EXPECT_EQ(Text(r.Get(), kAlpha), "Mac café");
        EXPECT_EQ(r->GetFieldValue(kReal)->GetReal(), -1234.5625);
        EXPECT_EQ(Text(r.Get(), kText), "line one\rline two");
        VTime expected;
        expected.FromUTCTime(2026, 12, 17);
        EXPECT_EQ(static_cast<const VTime*>(r->GetFieldValue(kDate))->GetStamp(), expected.GetStamp());
        EXPECT_TRUE(r->GetFieldValue(kBool)->GetBoolean());
        EXPECT_EQ(r->GetFieldValue(kWord)->GetLong(), -7);
        EXPECT_EQ(r->GetFieldValue(kLong)->GetLong(), -123456789);
        // 1 hour, 2 minutes and 3 seconds are 3723 seconds, which the duration field holds as
        // 3723000 milliseconds.
        EXPECT_EQ(r->GetFieldValue(kTime)->GetLong8(), 3723000);
        EXPECT_EQ(r->GetFieldValue(kLong8)->GetLong8(), 0x0123456789ABCDEFLL);
        // The BLOB starts with a zero byte, so a size of 4 shows that its length is used and no
        // terminator is looked for.
        EXPECT_EQ(static_cast<const VBlob*>(r->GetFieldValue(kBlob))->GetSize(), 4u);
    }
    // The conversion of a big-endian block gives the little-endian bytes.
    std::vector<uint8_t> big = EveryType(true);
    // The conversion works in place and keeps the size. Comparing whole blocks covers the header,
    // directory, lengths and padding as well as the values.
    EXPECT_EQ(Swap_Record(big.data(), int32_t(big.size()), 0), 0);
    EXPECT_EQ(big, EveryType(false));
}

TEST_F(LegacyRecordTest, StoredTypesConvertToTheFieldsKinds)
{
    // Each stored value lands in a field of another kind.
    struct Case {
        const char* fWhat;
        std::vector<uint8_t> fBlock;
        int16_t fField;
        std::string fExpected;
    };
    const std::string hundred(100, 'z');
    // Position in the block picks the field, so the empty leading values just bring the tested one
    // to its column; blocks with fewer fields than the table are accepted. 40000 is above 32767,
    // the top of an int16, and gives 0 instead of wrapping to -25536, while -32767 fits and is
    // kept.
    const Case cases[] = {
        {"a longint of 40000 as an integer",
         LegacyBuilder(false).Alpha("").Real(0).Text("").Date(0, 0, 0).Bool(false).Longint(40000).Build(), kWord, "0"},
        {"a longint of -32767 as an integer",
         LegacyBuilder(true).Alpha("").Real(0).Text("").Date(0, 0, 0).Bool(false).Longint(-32767).Build(), kWord,
         "-32767"},
        {"an alpha of 100 characters in a field of 20", LegacyBuilder(false).Alpha(hundred).Build(), kAlpha,
         std::string(20, 'z')},
        {"an integer as a real", LegacyBuilder(false).Alpha("").Integer(12).Build(), kReal, "12"},
        {"a real as an alpha", LegacyBuilder(true).Real(2.5).Build(), kAlpha, "2.5"},
        {"a boolean as a text", LegacyBuilder(false).Alpha("").Real(0).Bool(true).Build(), kText, "True"},
        {"a text as a longint",
         LegacyBuilder(false).Alpha("").Real(0).Text("").Date(0, 0, 0).Bool(false).Integer(0).Text("815").Build(),
         kLong, "815"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fWhat);
        VRefPtr<CDB8ZRecord> r = NewRecord();
        ASSERT_EQ(Unpack(r.Get(), c.fBlock), 0);
        EXPECT_EQ(Text(r.Get(), c.fField), c.fExpected);
    }
    // A text of 40000 bytes is written whole.
    VRefPtr<CDB8ZRecord> r = NewRecord();
    // 40000 is above the range of an int16, so this fails if the length is narrowed to 16 bits
    // anywhere on the way.
    ASSERT_EQ(Unpack(r.Get(), LegacyBuilder(true).Alpha("").Real(0).Text(std::string(40000, 'q')).Build()), 0);
    EXPECT_EQ(Text(r.Get(), kText), std::string(40000, 'q'));
}

// Alpha and text values are read with their field's converter: from the
// converters given for the table when it has one, else with the
// application's current converter, which the unpacking of a block uses. A
// cut alpha never keeps half of a two-byte character.
TEST_F(LegacyRecordTest, TextsReadWithTheFieldsConverters)
{
    std::vector<uint8_t> image;
    ASSERT_TRUE(MacScript_BuildTableImage(VTC_ShiftJIS, VTC_ShiftJIS, true, image));
    // The converter is created from `data` and used long after this reference is released, so it
    // must keep its own.
    VConverterData* data = new VConverterData(kMacScriptJapanese);
    ASSERT_TRUE(data->LoadFromImage(image));
    VUniToMacConverter* japanese = VUniToMacConverter::CreateWithData(data);
    data->Release();
    ASSERT_NE(japanese, nullptr);
    VUniToMacConverter* roman = MacScript_GetCurrentConverter();
    // The application's converter is about to be replaced; this reference keeps it alive until it
    // is put back and compared with below.
    roman->Retain();
    const std::string nihon = "\x93\xfa\x96\x7b";   // two characters in Shift-JIS
    const std::vector<uint8_t> block = LegacyBuilder(false).Alpha("A" + nihon).Real(0).Text(nihon + "!").Build();
    // 19 single bytes and two double-byte characters are 23 bytes for a field of 20. The twentieth
    // byte would be 93, the first half of 93 FA, so the cut must fall back to 19.
    const std::vector<uint8_t> cut = LegacyBuilder(false).Alpha(std::string(19, 'x') + nihon).Build();
    // Called once, after `roman` has been made current again, to get the text expected from the
    // application's converter.
    const auto asRoman = [&](const std::string& inBytes) {
        const std::u16string units =
            MacScript_ToUnicode(reinterpret_cast<const uint8_t*>(inBytes.data()), int32_t(inBytes.size()));
        return VString(reinterpret_cast<const UniChar*>(units.data()), VIndex(units.size())).ToStdString();
    };

    // Unpacked under the application's converter.
    MacScript_SetCurrentConverter(japanese);
    VRefPtr<CDB8ZRecord> r = NewRecord();
    ASSERT_EQ(Unpack(r.Get(), block), 0);
    EXPECT_EQ(Text(r.Get(), kAlpha), "A\u65E5\u672C");
    EXPECT_EQ(Text(r.Get(), kText), "\u65E5\u672C!");
    r = NewRecord();
    ASSERT_EQ(Unpack(r.Get(), cut), 0);
    EXPECT_EQ(Text(r.Get(), kAlpha), std::string(19, 'x')) << "no half character";
    // Put back before the next part, which expects the application's converter for the alpha
    // field.
    MacScript_SetCurrentConverter(roman);

    // With converters for the table: the text field's own, the alpha field
    // (given none) the application's.
    {
        Legacy8ZDataMultiLangConverter converters;
        converters.SetConverter(fTable->GetNum(), kText, japanese);
        (void)converters.UseTable(fTable->GetNum());
        Legacy8ZRecord legacy(fTable->GetNum(), -3, nullptr, false, 0);
        int32_t position = 0;
        ASSERT_EQ(legacy.FillLegacyZoneMem(reinterpret_cast<const char*>(block.data()), int32_t(block.size()), position,
                                           true, true),
                  0);
        r = NewRecord();
        // The block was parsed without any conversion of its texts to the table's fields; this
        // step fills the record and asks `converters` for each field's converter.
        ASSERT_EQ(legacy.NewDB8ZRecordAux(fTable.Get(), r.Get(), nullptr, &converters), 0);
        EXPECT_EQ(Text(r.Get(), kText), "\u65E5\u672C!");
        EXPECT_EQ(Text(r.Get(), kAlpha), asRoman("A" + nihon));
    }

    // The keys of tables and subtables.
    Legacy8ZDataMultiLangConverter keys;
    // The three answers of GetConverter are told apart below: the application's converter when the
    // current table has none of its own, the given one for a field that has it, and null for a
    // field left out of a table that has some. In the last case the caller has to fall back, as
    // the alpha field above does.
    EXPECT_EQ(keys.GetConverter(2), roman) << "no table: the application's";
    // A subtable's key holds the table in the low 16 bits and the subtable above them: 5 + 3 *
    // 65536 = 196613.
    keys.SetConverter(5 + 3 * 65536, 2, japanese);
    // UseTable and UseSubTable return the key that was current before, so a caller can put it
    // back: 0 at first, then 5, then 196613.
    EXPECT_EQ(keys.UseTable(5), 0);
    EXPECT_EQ(keys.GetConverter(2), roman) << "a table given no converters";
    EXPECT_FALSE(keys.FindField(2));
    // The subtable number is combined with the current table, so UseTable(5) has to come first for
    // this to reach the key set above.
    EXPECT_EQ(keys.UseSubTable(3), 5);
    EXPECT_EQ(keys.GetConverter(2), japanese);
    EXPECT_TRUE(keys.FindField(2));
    EXPECT_EQ(keys.GetConverter(1), nullptr) << "a field its table gives none";
    EXPECT_EQ(keys.UseTable(5), 5 + 3 * 65536);
    EXPECT_EQ(keys.GetConverter(2), roman);

    // These give back the reference from CreateWithData and the one retained from the application.
    japanese->Release();
    roman->Release();
}

TEST_F(LegacyRecordTest, BlocksThatOverrunAreRefusedAndTheRecordIsKept)
{
    std::vector<uint8_t> good = EveryType(false);
    std::vector<uint8_t> fixedPast = good;
    // Byte 2 is the low byte of the fixed length, here raised from 46 to 240. After 48 bytes of
    // header and directory that would end at 288, but the block has 123 bytes.
    fixedPast[2] = 0xF0;   // fixed data length beyond the block
    std::vector<uint8_t> blobPast = LegacyBuilder(false).Alpha("x").RawVariable(kLegacy_Blob, 1000, "abc").Build();
    std::vector<uint8_t> negativeCount = good;
    // Byte 5 is the high byte of the field count: 10 becomes 0x800A, which is -32758 as an int16.
    // Taken as unsigned it would be 32778.
    negativeCount[5] = 0x80;
    struct Case {
        const char* fWhat;
        std::vector<uint8_t> fBlock;
        int32_t fParse;   // FillLegacyZoneMem's answer
    };
    // The builders with 512 and 300 fields hold no directory at all. 512 is refused for the count
    // itself, 300 passes that limit and then lacks its 300 * 4 = 1200 directory bytes, so the two
    // answers show which check comes first.
    const Case cases[] = {
        {"one byte", {1}, kLegacyRec_Truncated},
        {"a header cut short", std::vector<uint8_t>(good.begin(), good.begin() + 6), kLegacyRec_Truncated},
        {"512 fields", LegacyBuilder(false).Build(512), kLegacyRec_TooManyFields},
        {"a negative field count", negativeCount, kLegacyRec_TooManyFields},
        {"fixed data past the end", fixedPast, kLegacyRec_Truncated},
        {"directory past the end", LegacyBuilder(false).Build(300), kLegacyRec_Truncated},
        {"a BLOB longer than the block", blobPast, kLegacyRec_Truncated},
        {"cut inside the variable data", std::vector<uint8_t>(good.begin(), good.end() - 2), kLegacyRec_Truncated},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fWhat);
        for (bool swapFirst : {false, true}) {
            // A copy, because Swap_Record changes the bytes in place. For the swapped damaged
            // blocks the test asks just that the call returns; its answer and the bytes are not
            // checked.
            std::vector<uint8_t> bytes = c.fBlock;
            if (swapFirst)   // the converter stops where the data ends
                (void)Swap_Record(bytes.data(), int32_t(bytes.size()), 0);
            else {
                Legacy8ZRecord record(1, -3, nullptr, false, 0);
                int32_t position = 0;
                EXPECT_EQ(record.FillLegacyZoneMem(reinterpret_cast<const char*>(bytes.data()), int32_t(bytes.size()),
                                                   position, true, true),
                          c.fParse);
                VRefPtr<CDB8ZRecord> r = NewRecord();
                // A value set beforehand shows that a refused block leaves the record as it was,
                // not half filled.
                ASSERT_EQ(r->SetFieldValue(kLong, VLong(99)), VE_OK);
                EXPECT_EQ(Unpack(r.Get(), bytes), kUnpackRecord_Failed);
                EXPECT_EQ(r->GetFieldValue(kLong)->GetLong(), 99);
            }
        }
    }
    // 511 fields are accepted; an int16 0 of 2 bytes is no record.
    Legacy8ZRecord record(1, -3, nullptr, false, 0);
    std::vector<uint8_t> many = LegacyBuilder(false).Build(511);
    // 511 entries of 4 zero bytes complete the directory: 8 + 2044 = 2052 bytes, the largest field
    // count that is accepted.
    many.resize(many.size() + 511 * 4, 0);
    int32_t position = 0;
    EXPECT_EQ(record.FillLegacyZoneMem(reinterpret_cast<const char*>(many.data()), int32_t(many.size()), position, true,
                                       true),
              0);
    EXPECT_EQ(record.CountFields(), 511);
    // This is the mark that ends a list of subrecords. It is read without an error and moves the
    // position by 2, so a caller must ask HasData to tell it from a record.
    const char none[2] = {0, 0};
    position = 0;
    EXPECT_EQ(record.FillLegacyZoneMem(none, 2, position, true, true), 0);
    EXPECT_FALSE(record.HasData());
    EXPECT_EQ(position, 2);
    // A text whose length runs past the block is dropped; the record reads.
    VRefPtr<CDB8ZRecord> r = NewRecord();
    // The text differs from the BLOB above: the same kind of overrun refuses the whole record
    // there and just empties the field here.
    ASSERT_EQ(
        Unpack(r.Get(), LegacyBuilder(false).Alpha("kept").Real(1).RawVariable(kLegacy_Text, 5000, "abc").Build()), 0);
    EXPECT_EQ(Text(r.Get(), kAlpha), "kept");
    EXPECT_EQ(Text(r.Get(), kText), "");
    // A record with more fields than the table is refused as a whole.
    LegacyBuilder wide(false);
    // Eleven fields for a table of ten. The values would fit the first columns, so the record must
    // be refused before any of them is written.
    for (int i = 0; i < 11; ++i)
        wide.Integer(int16_t(i));
    VRefPtr<CDB8ZRecord> kept = NewRecord();
    ASSERT_EQ(kept->SetFieldValue(kLong, VLong(5)), VE_OK);
    EXPECT_EQ(Unpack(kept.Get(), wide.Build()), kUnpackRecord_Failed);
    EXPECT_EQ(kept->GetFieldValue(kLong)->GetLong(), 5);
}

TEST_F(LegacyRecordTest, SubrecordsAreReadPastAndNestedOnesDropped)
{
    for (bool big : {false, true}) {
        SCOPED_TRACE(big ? "big-endian" : "little-endian");
        std::vector<uint8_t> sub1 = LegacyBuilder(big).Integer(1).Text("one").Build();
        std::vector<uint8_t> sub2 = LegacyBuilder(big).Integer(2).Build();
        // The third subrecord has a subtable of its own. Its list has to be read past to find the
        // end of the outer one, though its content is not kept.
        std::vector<uint8_t> nested = LegacyBuilder(big).Integer(3).Subtable({sub1}).Build();
        std::vector<uint8_t> bytes =
            LegacyBuilder(big).Alpha("head").Subtable({sub1, sub2, nested}).Text("after the subrecords").Build();
        // FillLegacyZoneMem is given little-endian blocks in these tests, so a big-endian one is
        // converted first, nested subrecords included.
        if (big) {
            EXPECT_EQ(Swap_Record(bytes.data(), int32_t(bytes.size()), 0), 0);
        }
        Legacy8ZRecord record(1, 7, nullptr, false, 0);
        int32_t position = 0;
        ASSERT_EQ(record.FillLegacyZoneMem(reinterpret_cast<const char*>(bytes.data()), int32_t(bytes.size()), position,
                                           true, true),
                  0);
        // The position at the very end shows that the three lists were passed exactly; one byte
        // off and the text behind them could not be read.
        EXPECT_EQ(position, int32_t(bytes.size()));
        // Three subrecords, not four: the one inside the third is not counted with the outer list.
        EXPECT_EQ(record.CountSubrecords(2), 3u);
        EXPECT_EQ(record.GetNthField(kLegacy_Text, 3).fText, "after the subrecords");
    }
}

// The subrecords of a subtable field become subrecords of the engine
// record's subtable, written with the master, and an older picture is kept
// with its header words in their stored (big-endian) order, from either
// byte order of the block.
TEST(LegacySubrecords, SubrecordsReachTheSubtableAndPicturesKeepTheirOlderForm)
{
    std::string dir;
    VRefPtr<CDB8ZBase> base;
    ASSERT_TRUE(enginetest::CreateEngineBase("legacysub", dir, base));
    {
        // This scope ends the references to the tables and the context before the base is closed.
        VError err = VE_OK;
        VRefPtr<CDB8ZTable> invoices(
            base->CreateTable(VString("Invoices"),
                              {Def("Number", DB8Z_Long), Def("Lines", DB8Z_SubTable), Def("Photo", DB8Z_Image)}, err),
            false);
        VRefPtr<CDB8ZTable> lines(
            base->CreateTable(VString("Lines"),
                              {Def("Qty", DB8Z_Long), Def("Label", DB8Z_String, 20), Def("Link", DB8Z_SubTableKey)},
                              err),
            false);
        ASSERT_TRUE(invoices && lines);
        // The relation ties the key field of the lines to the subtable field of the invoices. Its
        // reference is dropped at once, so the base must keep the relation.
        ASSERT_TRUE(VRefPtr<CDB8ZRelation>(
            base->CreateRelation(lines->GetField(3), invoices->GetField(2), VString(), VString(), err), false));
        VRefPtr<CDB8ZBaseContext> context(base->NewContext(), false);
        // The words 10, 0, 0, 20 and 30 in big-endian order. This is expected in both rounds, so a
        // little-endian block must have its header words swapped on the way.
        const uint8_t header[] = {0x00, 0x0A, 0x00, 0x00, 0x00, 0x00, 0x00, 0x14, 0x00, 0x1E};
        for (bool big : {false, true}) {
            SCOPED_TRACE(big ? "big-endian" : "little-endian");
            std::vector<uint8_t> first = LegacyBuilder(big).Longint(2).Alpha("bolts").Build();
            std::vector<uint8_t> second = LegacyBuilder(big).Longint(7).Alpha("nuts").Build();
            std::vector<uint8_t> bytes = LegacyBuilder(big)
                                             .Longint(1)
                                             .Subtable({first, second})
                                             .Picture({10, 0, 0, 20, 30}, std::string("\x11\x01", 2))
                                             .Build();
            VRefPtr<CDB8ZRecord> record(invoices->NewRecord(context.Get(), err), false);
            ASSERT_TRUE(record);
            uint8_t kind = 0;
            ASSERT_EQ(db_UnpackIntoDB8ZRecord(record.Get(), bytes.data(), bytes.size(), &kind), 0);
            // One save of the master must store the subrecords too: the record is then loaded
            // anew, and nothing here saves a line by itself.
            ASSERT_EQ(record->Save(), VE_OK);

            VRefPtr<CDB8ZRecord> read(invoices->LoadRecord(record->GetID(), DB8Z_ReadOnly, context.Get(), err), false);
            ASSERT_TRUE(read) << err;
            CDB8ZSubTable* subtable = read->GetSubTable(2);
            ASSERT_NE(subtable, nullptr);
            ASSERT_EQ(subtable->CountSubRecords(false, err), 2);
            std::vector<std::string> labels;
            for (int32_t n = 1; n <= 2; ++n) {
                // The line is used through a bare pointer and stays with the subtable of `read`,
                // which must live through the loop.
                CDB8ZRecord* line = subtable->GetSubRecord(n, false, err);
                ASSERT_NE(line, nullptr);
                VString label;
                line->GetFieldValue(2)->GetString(label);
                labels.push_back(std::to_string(line->GetFieldValue(1)->GetLong()) + " " + label.ToStdString());
            }
            EXPECT_EQ(labels, (std::vector<std::string>{"2 bolts", "7 nuts"}));
            const auto* picture = dynamic_cast<const VPicture*>(read->GetFieldValue(3));
            ASSERT_NE(picture, nullptr);
            // 10 header bytes and the 2 bytes after them: the picture is kept in its stored form,
            // without conversion.
            ASSERT_EQ(picture->GetDataSize(), sizeof header + 2);
            EXPECT_EQ(std::memcmp(picture->GetDataPtr(), header, sizeof header), 0);
            EXPECT_EQ(picture->GetKindText().ToStdString(), "image/x-pict");
        }
    }
    enginetest::CloseEngineBase(base, dir);
}

// A legacy block with a subtable of two subrecords, from either byte order,
// becomes the current record of a process's table, subrecords included.
TEST(LegacySubrecords, ABlockBecomesTheCurrentRecordOfAProcess)
{
    std::string dir;
    VRefPtr<CDB8ZBase> base;
    ASSERT_TRUE(enginetest::CreateEngineBase("legacycurrent", dir, base));
    VError err = VE_OK;
    VRefPtr<CDB8ZTable> invoices(
        base->CreateTable(VString("Invoices"), {Def("Number", DB8Z_Long), Def("Lines", DB8Z_SubTable)}, err), false);
    VRefPtr<CDB8ZTable> lines(
        base->CreateTable(VString("Lines"), {Def("Qty", DB8Z_Long), Def("Link", DB8Z_SubTableKey)}, err), false);
    ASSERT_TRUE(invoices && lines);
    ASSERT_TRUE(VRefPtr<CDB8ZRelation>(
        base->CreateRelation(lines->GetField(2), invoices->GetField(2), VString(), VString(), err), false));
    {
        // Order of the scopes: the process ends first, then the host pointer is cleared, then the
        // database goes, and the base is closed when nothing uses it.
        enginetest::EngineDatabase database;
        ASSERT_TRUE(database.Open(base.Get()));
        db_SetHostDatabase(database.Get());
        {
            enginetest::EngineProcess process = enginetest::NewEngineProcess(database.Get());
            VDBTableContext_db8z_Table* table = process.Table(1);
            ASSERT_NE(table, nullptr);
            for (bool big : {false, true}) {
                SCOPED_TRACE(big ? "big-endian" : "little-endian");
                std::vector<uint8_t> bytes =
                    LegacyBuilder(big)
                        .Longint(big ? 2 : 1)
                        .Subtable({LegacyBuilder(big).Longint(3).Build(), LegacyBuilder(big).Longint(4).Build()})
                        .Build();
                uint8_t kind = 0;
                ASSERT_EQ(UnpackRecord(table, bytes.data(), bytes.size(), true, &kind), 0);
                CDB8ZRecord* current = table->GetCurrentDB8ZRecord();
                ASSERT_NE(current, nullptr);
                // The unpacked record is current but not yet saved; its subrecords are read from
                // memory below.
                EXPECT_TRUE(current->IsNew());
                EXPECT_EQ(current->GetFieldValue(1)->GetLong(), big ? 2 : 1);
                CDB8ZSubTable* subtable = current->GetSubTable(2);
                ASSERT_NE(subtable, nullptr);
                ASSERT_EQ(subtable->CountSubRecords(false, err), 2);
                EXPECT_EQ(subtable->GetSubRecord(1, false, err)->GetFieldValue(1)->GetLong(), 3);
                EXPECT_EQ(subtable->GetSubRecord(2, false, err)->GetFieldValue(1)->GetLong(), 4);
            }
            // Errors raised in this process are not left in the context for a later test.
            VErrorContext::Current().Clear();
        }
        db_SetHostDatabase(nullptr);
    }
    enginetest::CloseEngineBase(base, dir);
}

// The cache of a bulk import: a quarter of the memory above 256 MiB, a
// twentieth of that (at most 10 MiB) in reserve, nothing on small machines.
TEST(ImportCache, AQuarterOfTheSpareMemoryWithItsReserve)
{
    constexpr int64_t kMiB = 1024 * 1024;
    const struct {
        int64_t fMemory;
        bool fChanged;
        uint64_t fCache, fReserve;
    } cases[] = {
        {256 * kMiB, false, 0, 0},
        {320 * kMiB, false, 0, 0},
        {320 * kMiB + 4, true, 16 * kMiB + 1, (16 * kMiB + 1) / 20},
        {1024 * kMiB, true, 192 * kMiB, 192 * kMiB / 20},
        {8192 * kMiB, true, (0x7FFFFFFF - 256 * kMiB) / 4, 10 * kMiB},
    };
    for (const auto& c : cases) {
        // Both start at 1, so the zeros expected with a false answer must really be written.
        uint64_t cache = 1, reserve = 1;
        EXPECT_EQ(ImportCacheFor(c.fMemory, cache, reserve), c.fChanged) << c.fMemory;
        EXPECT_EQ(cache, c.fCache) << c.fMemory;
        EXPECT_EQ(reserve, c.fReserve) << c.fMemory;
    }
}

// The report's wording: templates that show every value they are given.
class ReportStrings : public VLocalizedStringSource {
public:
    // List 1200 holds the heading and the line templates, 1201 the messages. A message shows its
    // own index, so a report tells which one was asked for: error 1006 gives "m6", the number less
    // 1000, and error 100 gives "m-900". Any other list, or an index of 1200 outside 1 to 6,
    // answers false.
    bool LocalizeStrSharpCode(int inList, int inIndex, VString& outText) const override
    {
        std::string text;
        if (inList == 1200) {
            switch (inIndex) {
                case 1:
                    text = "Table";
                    break;
                case 2:
                    text = "E{errornumber} {errormessage} t{tablenumber} all";
                    break;
                case 3:
                    text = "E{errornumber} {errormessage} t{tablenumber} r{recordnumber}";
                    break;
                case 4:
                    text = "E{errornumber} {errormessage} t{tablenumber} r{recordnumber1}-{recordnumber2}";
                    break;
                case 5:
                    text = "E{errornumber} {errormessage} r{recordnumber} f{fieldnumber} s{subrecordnumber}";
                    break;
                case 6:
                    text = "E{errornumber} {errormessage}";
                    break;
                default:
                    return false;
            }
        } else if (inList == 1201) {
            text = "m" + std::to_string(inIndex);
        } else {
            return false;
        }
        outText = VString(text.c_str());
        return true;
    }
    bool LocalizeStringWithKey(const VString&, VString&) const override { return false; }
};

class ImportReportTest : public LegacyRecordTest {
protected:
    void SetUp() override
    {
        LegacyRecordTest::SetUp();
        // fStrings is a member of the fixture, so the former source must be put back in TearDown,
        // before the object that is installed here is destroyed.
        fPrevious = GetLocalizedStringSource();
        SetLocalizedStringSource(&fStrings);
        ASSERT_EQ(fStream.OpenWriting(), VE_OK);
    }
    void TearDown() override
    {
        (void)fStream.CloseWriting();
        SetLocalizedStringSource(fPrevious);
        LegacyRecordTest::TearDown();
    }
    std::string Report() const
    {
        // The stream's data has no terminator, so the string is built with its size. It can be
        // read while the stream is still open for writing.
        return std::string(static_cast<const char*>(fStream.GetDataPtr()), fStream.GetDataSize());
    }
    ReportStrings fStrings;
    const VLocalizedStringSource* fPrevious = nullptr;
    VPtrStream fStream;
};

// Runs of one kind over consecutive records give one line with the range,
// a run over every record its own template; a subrecord error writes the
// pending runs first; general errors give one line; the header comes once,
// before the first error line.
TEST_F(ImportReportTest, RecordErrorsAreGroupedIntoRanges)
{
    VImportLog log(&fStream);
    // The error is still noted in the log, though there is no table to report it under.
    EXPECT_EQ(ImportError(&log, false, 1006, 1, 0, 0), VE_OK) << "no table status: nothing written";
    EXPECT_TRUE(log.HasErrors());
    EXPECT_TRUE(Report().empty());
    // Table 3 with 9 records: this count is what a run is measured against to be reported as
    // "all".
    VImportTableStatus status(3, VString("Old"), 9);
    log.SetTableStatus(&status);
    // Records 1 to 3 join into one run. Record 7 does not follow 3, so that run is written and 7
    // starts a new one, which stays pending.
    for (int64_t record : {1, 2, 3, 7})
        EXPECT_EQ(ImportError(&log, false, 1006, record, 0, 0), VE_OK);
    EXPECT_EQ(ImportError(&log, false, 1002, 8, 0, 0), VE_OK);
    // For a subrecord error the first number is the subrecord, then come its record and the field:
    // 2, 9, 4 is reported as r9 f4 s2. It first writes the pending runs, 1002 before 1006 although
    // 1006 was raised earlier.
    EXPECT_EQ(ImportError(&log, false, 1026, 2, 9, 4), VE_OK);
    EXPECT_EQ(ImportError(&log, false, 100, 0, 0, 0), VE_OK);
    for (int64_t record = 1; record <= 9; ++record)
        EXPECT_EQ(ImportError(&log, false, 1027, record, 0, 0), VE_OK);
    // Without this call a run that nothing has broken, such as the last one, would be missing from
    // the report.
    EXPECT_EQ(status.WriteAllErrors(&fStream), VE_OK);
    EXPECT_EQ(Report(), "===================================\r\n"
                        "Table : Old\r\n"
                        "E1006 m6 t3 r1-3\r\n\r\n"
                        // the pending runs, flushed by kind
                        "E1002 m2 t3 r8\r\n\r\n"
                        "E1006 m6 t3 r7\r\n\r\n"
                        "E1026 m26 r9 f4 s2\r\n\r\n"
                        "E100 m-900\r\n\r\n"
                        "E1027 m27 t3 all\r\n\r\n");
    EXPECT_TRUE(status.HasErrors());
    // Without a stream, nothing is written.
    EXPECT_EQ(VImportTableStatus::AddLine(nullptr, "x"), VE_STREAM_BAD_DATA);
    // A null log is accepted and answers VE_OK, so code that decodes without a report can raise
    // its errors the same way.
    EXPECT_EQ(ImportError(nullptr, false, 1006, 1, 0, 0), VE_OK);
}

// Damaged blocks decoded with a log, in both byte orders: a record cut in
// its variable data and a subrecord with too many fields give their lines.
TEST_F(ImportReportTest, DamagedBlocksGiveTheirReportLines)
{
    for (bool big : {false, true}) {
        SCOPED_TRACE(big ? "big-endian" : "little-endian");
        // The stream is shared by the two rounds; emptied here, the report of the second can be
        // compared by itself.
        fStream.Clear();
        VImportLog log(&fStream);
        VImportTableStatus status(1, VString("Old"), 100);
        log.SetTableStatus(&status);
        std::vector<uint8_t> good = EveryType(big);
        std::vector<uint8_t> cut(good.begin(), good.end() - 2);
        // Two consecutive records with the same damage must join into one line, r4-5. With 100
        // records in the table the run is not "all".
        for (int64_t number : {4, 5}) {
            std::vector<uint8_t> bytes = cut;
            Legacy8ZRecord record(1, number, nullptr, false, 0);
            int32_t position = 0;
            if (big)
                (void)Swap_Record(bytes.data(), int32_t(bytes.size()), 0);
            EXPECT_EQ(record.FillLegacyZoneMem(reinterpret_cast<const char*>(bytes.data()), int32_t(bytes.size()),
                                               position, true, true, &log),
                      kLegacyRec_Truncated);
        }
        // A subtable whose second subrecord claims 600 fields.
        std::vector<uint8_t> sub1 = LegacyBuilder(big).Integer(1).Build();
        // 600 is above the limit of 511 fields, so this subrecord is refused by its header.
        std::vector<uint8_t> sub2 = LegacyBuilder(big).Integer(2).Build(600);
        std::vector<uint8_t> bytes = LegacyBuilder(big).Alpha("head").Subtable({sub1, sub2}).Build();
        if (big)
            (void)Swap_Record(bytes.data(), int32_t(bytes.size()), 0);
        Legacy8ZRecord record(1, 6, nullptr, false, 0);
        int32_t position = 0;
        (void)record.FillLegacyZoneMem(reinterpret_cast<const char*>(bytes.data()), int32_t(bytes.size()), position,
                                       true, true, &log);
        // The subrecord read before the damaged one is kept, so one of the two remains.
        EXPECT_EQ(record.CountSubrecords(2), 1u);
        EXPECT_EQ(status.WriteAllErrors(&fStream), VE_OK);
        // The subrecord error writes the pending run of records 4 and 5 first, then its own line,
        // with field 2 as the subtable and subrecord 2 as the damaged one.
        EXPECT_EQ(Report(), "===================================\r\n"
                            "Table : Old\r\n"
                            "E1006 m6 t1 r4-5\r\n\r\n"
                            "E1026 m26 r6 f2 s2\r\n\r\n");
    }
}

}   // namespace
}   // namespace ovak
