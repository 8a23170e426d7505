// The packed record buffer over a real engine base: every field kind round
// trips (a 100,000-character text and a picture included), a buffer of the
// other byte order reads swapped, unknown fields are skipped, and damaged
// buffers are refused with the record left as it was.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "../support/EngineTestBase.h"
#include "database/VDB8ZTableProxy.h"
#include "database/VDBPackedRecord.h"
#include "database/VDBTableContext_db8z.h"
#include "platform/core/VBlob.h"
#include "platform/core/VError.h"
#include "platform/core/VJSONObjectValue.h"
#include "platform/core/VPictureValue.h"
#include "platform/core/VTime.h"
#include "platform/core/VValues.h"
#include "platform/engine/DB8Z.h"

namespace ovak {
namespace {

using enginetest::Def;

// One table with a field of every kind the engine stores.
class PackedRecordTest : public ::testing::Test {
protected:
    // Numbering starts at 1 and follows the order of the definitions passed to CreateTable in
    // SetUp, so a constant doubles as the engine's field number. kFieldCount equals kObject, which
    // is 14, and the loops below run from 1 up to and including it. A new kind has to be added at
    // the same position in both lists.
    enum { kBool = 1, kByte, kWord, kLong, kLong8, kReal, kFloat, kTime, kDuration, kAlpha, kText, kPicture, kBlob,
           kObject, kFieldCount = kObject };

    // The table and the context are both made from the base, so the base comes first. The fatal
    // assertions keep a test body from running on a half-built fixture.
    void SetUp() override
    {
        ASSERT_TRUE(enginetest::CreateEngineBase("pack", fDir, fBase));
        VError err = VE_OK;
        fTable = VRefPtr<CDB8ZTable>(
            fBase->CreateTable(VString("All"),
                               {Def("B", DB8Z_Bool), Def("Y", DB8Z_Byte), Def("W", DB8Z_Word), Def("L", DB8Z_Long),
                                Def("L8", DB8Z_Long8), Def("R", DB8Z_Real), Def("F", DB8Z_Float), Def("T", DB8Z_Time),
                                Def("D", DB8Z_Duration), Def("A", DB8Z_String, 80), Def("X", DB8Z_Text),
                                Def("P", DB8Z_Image), Def("BL", DB8Z_Blob), Def("O", DB8Z_Object)},
                               err),
            false);
        ASSERT_TRUE(fTable) << err;
        fContext = VRefPtr<CDB8ZBaseContext>(fBase->NewContext(), false);
    }
    // References go in the reverse order of SetUp: the context and the table are dropped before
    // the base they came from is closed and its directory handed over.
    void TearDown() override
    {
        fContext = nullptr;
        fTable = nullptr;
        enginetest::CloseEngineBase(fBase, fDir);
    }

    // A fatal gtest assertion can't be used in a function that returns a value, so a failure is
    // only recorded here and the reference comes back null.
    VRefPtr<CDB8ZRecord> NewRecord()
    {
        VError err = VE_OK;
        VRefPtr<CDB8ZRecord> r(fTable->NewRecord(fContext.Get(), err), false);
        EXPECT_TRUE(r) << err;
        return r;
    }
    // A record with every field filled.
    VRefPtr<CDB8ZRecord> FullRecord()
    {
        // The record is left unsaved, and the values are fixed, so two calls give records that
        // compare equal. Several tests rely on this to have an untouched twin of the record they
        // unpack into.
        VRefPtr<CDB8ZRecord> r = NewRecord();
        EXPECT_EQ(r->SetFieldValue(kBool, VBoolean(true)), VE_OK);
        EXPECT_EQ(r->SetFieldValue(kByte, VByte(200)), VE_OK);
        EXPECT_EQ(r->SetFieldValue(kWord, VWord(-1234)), VE_OK);
        EXPECT_EQ(r->SetFieldValue(kLong, VLong(-123456789)), VE_OK);
        EXPECT_EQ(r->SetFieldValue(kLong8, VLong8(0x123456789ABCLL)), VE_OK);
        EXPECT_EQ(r->SetFieldValue(kReal, VReal(3.25)), VE_OK);
        EXPECT_EQ(r->SetFieldValue(kFloat, VFloat(1.5f)), VE_OK);
        EXPECT_EQ(r->SetFieldValue(kTime, VTime(63000000000000LL)), VE_OK);
        EXPECT_EQ(r->SetFieldValue(kDuration, VDuration(3723000)), VE_OK);
        EXPECT_EQ(r->SetFieldValue(kAlpha, VString("héllo")), VE_OK);
        // Every seventh character is replaced by a letter that depends on its index: 0 gives 'a',
        // 7 gives 'h', 28 gives 'c' (28 % 26 = 2). A text put back with a shifted or repeated
        // stretch would therefore differ from the source.
        std::u16string longText(100000, u'x');
        for (size_t i = 0; i < longText.size(); i += 7)
            longText[i] = char16_t(u'a' + i % 26);
        EXPECT_EQ(r->SetFieldValue(kText, VString(reinterpret_cast<const UniChar*>(longText.data()), VIndex(longText.size()))), VE_OK);
        VPicture picture;
        // Only the signature is that of a PNG; the rest is filler, 5,022 bytes in all. The picture
        // is checked as stored bytes plus its kind text, not as a decoded image.
        std::string png = "\x89PNG\r\n\x1a\n picture bytes";
        png.append(5000, '\x7f');
        EXPECT_EQ(picture.FromPtr(png.data(), png.size(), VString(".png")), VE_OK);
        EXPECT_EQ(r->SetFieldValue(kPicture, picture), VE_OK);
        VBlobWithPtr blob;
        // The size is given explicitly because the data begins with a zero byte, where a C string
        // would end.
        EXPECT_EQ(blob.PutData("\0\1\2\3blob", 8), VE_OK);
        EXPECT_EQ(r->SetFieldValue(kBlob, blob), VE_OK);
        VJSONObjectValue object;
        object.FromString(VString("{\"a\":1,\"b\":[\"x\",true]}"));
        // The result of the parse is judged by the value: text that failed to parse into an object
        // must not slip through as a null field.
        EXPECT_FALSE(object.IsNull());
        EXPECT_EQ(r->SetFieldValue(kObject, object), VE_OK);
        return r;
    }
    static std::string Text(const VValueSingle* inValue)
    {
        VString s;
        inValue->GetString(s);
        return s.ToStdString();
    }
    // Nullness, value kind and string form are compared for every field, then picture and blob get
    // checks of their own. The fatal assertions leave only this helper, so the calling test goes
    // on after a failure.
    void ExpectSameFields(CDB8ZRecord* inA, CDB8ZRecord* inB)
    {
        for (int16_t n = 1; n <= kFieldCount; ++n) {
            const VValueSingle* a = inA->GetFieldValue(n);
            const VValueSingle* b = inB->GetFieldValue(n);
            ASSERT_TRUE(a != nullptr && b != nullptr) << n;
            EXPECT_EQ(a->IsNull(), b->IsNull()) << "field " << n;
            EXPECT_EQ(a->GetValueKind(), b->GetValueKind()) << "field " << n;
            EXPECT_EQ(Text(a), Text(b)) << "field " << n;
        }
        auto* pa = static_cast<const VPicture*>(inA->GetFieldValue(kPicture));
        auto* pb = static_cast<const VPicture*>(inB->GetFieldValue(kPicture));
        // Equal sizes must be established first, since the memcmp below reads the first picture's
        // size from both buffers.
        ASSERT_EQ(pa->GetDataSize(), pb->GetDataSize());
        EXPECT_EQ(std::memcmp(pa->GetDataPtr(), pb->GetDataPtr(), pa->GetDataSize()), 0);
        EXPECT_TRUE(pa->GetKindText() == pb->GetKindText());
        auto* ba = static_cast<const VBlob*>(inA->GetFieldValue(kBlob));
        auto* bb = static_cast<const VBlob*>(inB->GetFieldValue(kBlob));
        EXPECT_EQ(ba->GetSize(), bb->GetSize());
    }

    std::string fDir;
    VRefPtr<CDB8ZBase> fBase;
    VRefPtr<CDB8ZTable> fTable;
    VRefPtr<CDB8ZBaseContext> fContext;
};

TEST_F(PackedRecordTest, EveryFieldKindRoundTripsThroughASavedRecord)
{
    VRefPtr<CDB8ZRecord> source = FullRecord();
    // Saving and loading again makes the packer work on values that came back from the engine, not
    // on the ones just set in memory.
    ASSERT_EQ(source->Save(), VE_OK);
    VError err = VE_OK;
    VRefPtr<CDB8ZRecord> loaded(fTable->LoadRecord(source->GetID(), DB8Z_ReadOnly, fContext.Get(), err), false);
    ASSERT_TRUE(loaded) << err;

    VMemoryBuffer<> buffer;
    ASSERT_EQ(db_PackDB8ZRecord(loaded.Get(), buffer), 0);
    // 100,000 characters of two bytes each make 200,000 bytes, and the markers and other fields
    // must push the total above that.
    ASSERT_GT(buffer.GetDataSize(), 200000u);   // the long text is in it

    VRefPtr<CDB8ZRecord> target = NewRecord();
    // Starts at a value other than the expected one, so the check below proves that a successful
    // unpack wrote to it.
    uint8_t kind = 0;
    ASSERT_EQ(db_UnpackIntoDB8ZRecord(target.Get(), buffer.GetDataPtr(), buffer.GetDataSize(), &kind), 0);
    EXPECT_EQ(kind, 12);
    ExpectSameFields(loaded.Get(), target.Get());
    const VString* text = static_cast<const VString*>(target->GetFieldValue(kText));
    EXPECT_EQ(text->GetLength(), 100000);
}

TEST_F(PackedRecordTest, NullFieldsAreLeftOutAndAnEmptyRecordPacksIntoFourBytes)
{
    VRefPtr<CDB8ZRecord> empty = NewRecord();
    // Each field is set to null explicitly, so the test doesn't depend on what a new record starts
    // with.
    for (int16_t n = 1; n <= kFieldCount; ++n)
        ASSERT_EQ(empty->SetFieldToNull(n), VE_OK);
    VMemoryBuffer<> buffer;
    ASSERT_EQ(db_PackDB8ZRecord(empty.Get(), buffer), 0);
    // Two 16-bit words remain: the marker, then field number 0 as the end mark.
    ASSERT_EQ(buffer.GetDataSize(), 4u);
    int16_t words[2];
    std::memcpy(words, buffer.GetDataPtr(), 4);
    EXPECT_EQ(words[0], kPackedRecordMarker);
    EXPECT_EQ(words[1], 0);

    // Unpacking it into a filled record empties every field.
    VRefPtr<CDB8ZRecord> target = FullRecord();
    ASSERT_EQ(db_UnpackIntoDB8ZRecord(target.Get(), buffer.GetDataPtr(), buffer.GetDataSize(), nullptr), 0);
    for (int16_t n = 1; n <= kFieldCount; ++n)
        EXPECT_TRUE(target->IsFieldNull(n)) << n;

    // The buffer still holds the four bytes of the pack above, so this also shows that a refused
    // pack empties it.
    EXPECT_EQ(db_PackDB8ZRecord(nullptr, buffer), kPackRecord_NoRecord);
    EXPECT_EQ(buffer.GetDataSize(), 0u);
}

TEST_F(PackedRecordTest, ABufferOfTheOtherByteOrderReadsSwapped)
{
    // Written as a machine of the other byte order would.
    VPtrStream out;
    ASSERT_EQ(out.OpenWriting(), VE_OK);
    // Must come before the first Put, so that the marker is swapped along with all that follows.
    // The marker 2 then reads as 512 in this machine's order.
    out.SetNeedSwap(true);
    ASSERT_EQ(out.Put(int16_t(2)), VE_OK);
    ASSERT_EQ(out.Put(int16_t(kLong)), VE_OK);
    // Four different bytes make a missed swap visible: it would read as 0x04030201.
    ASSERT_EQ(db_PutValueWithKind(&out, VLong(0x01020304)), VE_OK);
    ASSERT_EQ(out.Put(int16_t(kAlpha)), VE_OK);
    ASSERT_EQ(db_PutValueWithKind(&out, VString("swapped")), VE_OK);
    ASSERT_EQ(out.Put(int16_t(kReal)), VE_OK);
    ASSERT_EQ(db_PutValueWithKind(&out, VReal(-2.5)), VE_OK);
    ASSERT_EQ(out.Put(int16_t(0)), VE_OK);
    ASSERT_EQ(out.CloseWriting(), VE_OK);
    int16_t marker = 0;
    // Confirms that the stream really swapped; otherwise the rest would only repeat the same-order
    // case.
    std::memcpy(&marker, out.GetDataPtr(), 2);
    ASSERT_EQ(marker, kPackedRecordMarkerSwapped);

    VRefPtr<CDB8ZRecord> target = NewRecord();
    ASSERT_EQ(db_UnpackIntoDB8ZRecord(target.Get(), out.GetDataPtr(), out.GetDataSize(), nullptr), 0);
    EXPECT_EQ(target->GetFieldValue(kLong)->GetLong(), 0x01020304);
    EXPECT_EQ(Text(target->GetFieldValue(kAlpha)), "swapped");
    EXPECT_EQ(target->GetFieldValue(kReal)->GetReal(), -2.5);
}

// Builds a block in this machine's order from (field, value) pairs.
std::string Block(const std::vector<std::pair<int16_t, const VValueSingle*>>& inFields, bool inEnd = true)
{
    // Layout: the marker, then for each pair a field number followed by the tagged value, then
    // field number 0. Passing false for inEnd leaves out that last word, which gives a block with
    // complete values but no end.
    VPtrStream out;
    EXPECT_EQ(out.OpenWriting(), VE_OK);
    EXPECT_EQ(out.Put(int16_t(2)), VE_OK);
    for (auto& [field, value] : inFields) {
        EXPECT_EQ(out.Put(field), VE_OK);
        EXPECT_EQ(db_PutValueWithKind(&out, *value), VE_OK);
    }
    if (inEnd) {
        EXPECT_EQ(out.Put(int16_t(0)), VE_OK);
    }
    (void)out.CloseWriting();
    // The bytes are copied out because the stream ends with this function.
    return std::string(static_cast<const char*>(out.GetDataPtr()), out.GetDataSize());
}

TEST_F(PackedRecordTest, FieldNumbersTheTableDoesNotHaveAreSkipped)
{
    VLong one(1), two(2), three(3), four(4);
    // Fields 15 and -3 don't exist in the table. The valid kWord entry comes after them, so it is
    // only found if each unknown value is stepped over by its exact length. The values are all
    // VLong, so kWord also takes one of another kind.
    std::string block = Block({{kLong, &one}, {int16_t(kFieldCount + 1), &two}, {-3, &three}, {kWord, &four}});
    VRefPtr<CDB8ZRecord> target = NewRecord();
    ASSERT_EQ(db_UnpackIntoDB8ZRecord(target.Get(), block.data(), block.size(), nullptr), 0);
    EXPECT_EQ(target->GetFieldValue(kLong)->GetLong(), 1);
    EXPECT_EQ(target->GetFieldValue(kWord)->GetLong(), 4);

    // A first field number 0 ends the record at once.
    std::string ended = Block({});
    // The first two bytes of the block, its marker, are dropped, so the result is marker, 0, then
    // the old field entries. The value 1 for kLong is present in the bytes but lies behind the end
    // mark.
    ended += block.substr(2);
    VRefPtr<CDB8ZRecord> second = NewRecord();
    ASSERT_EQ(db_UnpackIntoDB8ZRecord(second.Get(), ended.data(), ended.size(), nullptr), 0);
    EXPECT_TRUE(second->IsFieldNull(kLong));

    // Any other marker installs an empty record and succeeds.
    const char other[] = {7, 0, 1, 0};
    // Starting from a filled record shows that the old values are cleared, not merely that nothing
    // was read.
    VRefPtr<CDB8ZRecord> filled = FullRecord();
    ASSERT_EQ(db_UnpackIntoDB8ZRecord(filled.Get(), other, sizeof other, nullptr), 0);
    EXPECT_TRUE(filled->IsFieldNull(kAlpha));
}

TEST_F(PackedRecordTest, DamagedBuffersAreRefusedAndTheRecordKeepsItsValues)
{
    VRefPtr<CDB8ZRecord> full = FullRecord();
    VMemoryBuffer<> packed;
    ASSERT_EQ(db_PackDB8ZRecord(full.Get(), packed), 0);
    std::string good(static_cast<const char*>(packed.GetDataPtr()), packed.GetDataSize());

    VString big("a text that claims more than it holds");
    std::string claims = Block({{kAlpha, &big}});
    // The string's count sits after marker, field number and kind tag.
    int32_t huge = 0x3FFFFFFF;
    std::memcpy(&claims[6], &huge, 4);
    std::string negative = claims;
    int32_t minus = -5;
    std::memcpy(&negative[6], &minus, 4);
    // Built afresh because the count in the other block is already altered; here only the kind tag
    // at offset 4 is wrong.
    std::string unknownKind = Block({{kAlpha, &big}});
    uint16_t kind99 = 99;
    std::memcpy(&unknownKind[4], &kind99, 2);
    VLong one(1);
    std::string noEnd = Block({{kLong, &one}}, false);

    // Half of the good buffer ends inside the long text, which makes up nearly all of it. Cutting
    // one byte leaves half of the two-byte end mark. The last case passes its length because its
    // string holds zero bytes.
    struct Case {
        const char* fName;
        std::string fBytes;
    } cases[] = {
        {"truncated in a value", good.substr(0, good.size() / 2)},
        {"end mark cut", good.substr(0, good.size() - 1)},
        {"no end mark", noEnd},
        {"length beyond the buffer", claims},
        {"negative length", negative},
        {"unknown kind", unknownKind},
        {"only one byte", std::string(1, '\2')},
        {"legacy block cut in its header", std::string("\1\0\0\0", 4)},
    };
    for (const Case& c : cases) {
        // Each case gets its own filled record, so a change made by one can't affect or hide
        // another.
        VRefPtr<CDB8ZRecord> target = FullRecord();
        uint8_t kind = 0;
        EXPECT_EQ(db_UnpackIntoDB8ZRecord(target.Get(), c.fBytes.data(), c.fBytes.size(), &kind),
                  kUnpackRecord_Failed)
            << c.fName;
        ExpectSameFields(full.Get(), target.Get());
        // The reader that only lists fields has to refuse the same bytes, and must not hand back
        // the fields it read before the damage.
        std::vector<VDBPackedField> fields;
        EXPECT_FALSE(db_ReadPackedRecordFields(c.fBytes.data(), c.fBytes.size(), fields)) << c.fName;
        EXPECT_TRUE(fields.empty());
        // Errors raised by the expected refusals are cleared so they don't carry over into the
        // next case.
        VErrorContext::Current().Clear();
    }
}

TEST_F(PackedRecordTest, AValueTheFieldRefusesPutsTheRecordBackAndNamesTheFieldKind)
{
    VRefPtr<CDB8ZRecord> target = FullRecord();
    VRefPtr<CDB8ZRecord> reference = FullRecord();
    VLong one(77);
    VString notAPicture("text");
    // kLong is valid and comes first, so the failure at the picture arrives after a good value.
    // The record must still end up with -123456789 in kLong, not 77.
    std::string block = Block({{kLong, &one}, {kPicture, &notAPicture}});
    uint8_t kind = 0;
    EXPECT_EQ(db_UnpackIntoDB8ZRecord(target.Get(), block.data(), block.size(), &kind), kUnpackRecord_Failed);
    // On a refused value the out-parameter holds the kind of the field that refused it, which must
    // differ from the 12 seen after success.
    EXPECT_EQ(kind, GetFieldKind(fTable->GetField(kPicture), nullptr, false));
    EXPECT_NE(kind, 12);
    ExpectSameFields(reference.Get(), target.Get());
    VErrorContext::Current().Clear();
}

}  // namespace
}  // namespace ovak

namespace ovak {
namespace {

// Through a process's table context: the current record packed, a block
// read into a new current record, and a damaged block that leaves the
// context's current record as it was.
TEST_F(PackedRecordTest, TheCurrentRecordOfATableContextPacksAndUnpacks)
{
    enginetest::EngineDatabase database;
    ASSERT_TRUE(database.Open(fBase.Get()));
    // Set before the process is created and reset only after the inner block has ended, so the
    // process is gone by then.
    db_SetHostDatabase(database.Get());
    {
        enginetest::EngineProcess process = enginetest::NewEngineProcess(database.Get());
        // Table 1 is the one table the fixture created.
        VDBTableContext_db8z_Table* table = process.Table(1);
        ASSERT_NE(table, nullptr);
        VMemoryBuffer<> packed;
        EXPECT_EQ(PackRecord(table, packed), kPackRecord_NoRecord);   // no record yet

        VRefPtr<CDB8ZRecord> full = FullRecord();
        // The record needs to be stored first, because the context reaches it by its ID.
        ASSERT_EQ(full->Save(), VE_OK);
        ASSERT_TRUE(table->GotoRecord(full->GetID(), 0));
        ASSERT_EQ(PackRecord(table, packed), 0);
        std::string bytes(static_cast<const char*>(packed.GetDataPtr()), packed.GetDataSize());

        uint8_t kind = 0;
        ASSERT_EQ(UnpackRecord(table, bytes.data(), bytes.size(), true, &kind), 0);
        EXPECT_EQ(kind, 12);
        CDB8ZRecord* made = table->GetCurrentDB8ZRecord();
        ASSERT_NE(made, nullptr);
        EXPECT_TRUE(made->IsNew());
        ExpectSameFields(full.Get(), made);

        // Truncated: refused, and the new record of the last call stays current.
        EXPECT_EQ(UnpackRecord(table, bytes.data(), bytes.size() - 3, true, &kind), kUnpackRecord_Failed);
        EXPECT_EQ(table->GetCurrentDB8ZRecord(), made);
        EXPECT_EQ(UnpackRecord(table, bytes.data(), bytes.size() / 2, false, &kind), kUnpackRecord_Failed);
        EXPECT_EQ(table->GetCurrentDB8ZRecord(), made);
        // The same pointer alone wouldn't show that the record was left alone, so its values are
        // compared as well.
        ExpectSameFields(full.Get(), made);
        VErrorContext::Current().Clear();
    }
    db_SetHostDatabase(nullptr);
}

}  // namespace
}  // namespace ovak
