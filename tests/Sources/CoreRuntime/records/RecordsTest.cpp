// The record commands on a real engine base: the default-table rule,
// navigation and its flags at both ends, creating, saving and deleting
// records, the record stack, read-only tables, going to records by number
// or position, and emptying a table with its OK variable.
#include <gtest/gtest.h>

#include <cstring>

#include "../support/DataFixture.h"
#include "Sources/CoreRuntime/detail/VProcessChannel.h"

namespace datatest {
namespace {

constexpr int kNoTable = 5;

class RecordsTest : public DataFixture {
protected:
    void SetUp() override
    {
        DataFixture::SetUp();
        AddClient("Ann", 1, 10);
        AddClient("Bob", 2, 20);
        AddClient("Cid", 3, 30);
    }
    int32_t Long(int32_t inCommand, bool inWithTable = true)
    {
        DataCall c = Call();
        if (inWithTable)
            c.Table(kClients);
        EXPECT_TRUE(c.Run(inCommand).empty()) << inCommand;
        return c.LongResult();
    }
    bool Flag(int32_t inCommand)
    {
        DataCall c = Call();
        c.Table(kClients);
        EXPECT_TRUE(c.Run(inCommand).empty()) << inCommand;
        return c.BoolResult();
    }
    void Do(int32_t inCommand)
    {
        DataCall c = Call();
        EXPECT_TRUE(c.Table(kClients).Run(inCommand).empty()) << inCommand;
    }
    void DoWith(int32_t inCommand, int32_t inValue)
    {
        DataCall c = Call();
        EXPECT_TRUE(c.Table(kClients).Long(inValue).Run(inCommand).empty()) << inCommand;
    }
};

TEST_F(RecordsTest, DefaultTableRule)
{
    // No table operand and no default table: error 5 and nothing happens.
    for (int32_t command : {47, 76, 83, 68}) {
        DataCall c = Call();
        EXPECT_EQ(c.Run(command), std::vector<int>{kNoTable}) << command;
        EXPECT_EQ(c.LongResult(), 0);
    }
    EXPECT_FALSE(Table(kClients)->IsCurrentRecordLoaded());
    // A table number outside the structure is no table either.
    EXPECT_EQ(Call().Table(9).Run(83), std::vector<int>{kNoTable});

    EXPECT_TRUE(Call().Table(kClients).Run(46).empty());
    {
        DataCall c = Call();
        EXPECT_TRUE(c.Run(363).empty());
        EXPECT_EQ(c.ResultCell().fKind, CV_Pointer);
    }
    EXPECT_EQ(Long(83, false), 3);
    EXPECT_TRUE(Call().Run(47).empty());
    EXPECT_EQ(Long(76, false), 3);
    // An explicit table still wins over the default one.
    EXPECT_EQ(Call().Table(kOrders).Run(83), std::vector<int>{});
    EXPECT_TRUE(Call().Run(993).empty());
    EXPECT_EQ(Call().Run(83), std::vector<int>{kNoTable});
}

TEST_F(RecordsTest, EachNewProcessStartsWithoutADefaultTable)
{
    // A process that ends with a default table set leaves nothing behind: a
    // process started after it (whose contexts may take the same memory)
    // has none.
    for (int round = 0; round < 8; ++round) {
        EXPECT_EQ(Call().Run(83), std::vector<int>{kNoTable}) << round;
        EXPECT_TRUE(Call().Table(kClients).Run(46).empty());
        EXPECT_EQ(Long(83, false), 3);
        db_AttachBaseContext(&fHarness->Context(), nullptr);
        fProcess = nullptr;
        fHarness = std::make_unique<interp_test::Harness>();
        fHarness->SetTables(fDatabase.Get());
        fProcess = ovak::VRefPtr<VDBBaseContext_db8z>(new VDBBaseContext_db8z(fDatabase.Get(), fEngine.Get()), false);
        db_AttachBaseContext(&fHarness->Context(), fProcess.Get());
    }
}

TEST_F(RecordsTest, NavigationAndItsFlags)
{
    Do(47);
    EXPECT_EQ(Long(76), 3);
    Do(50);
    EXPECT_EQ(CurrentName(), "Ann");
    EXPECT_EQ(Long(246), 1);
    EXPECT_TRUE(Flag(669));
    EXPECT_FALSE(Flag(668));
    Do(51);
    Do(51);
    EXPECT_EQ(CurrentName(), "Cid");
    EXPECT_EQ(Long(246), 3);
    EXPECT_FALSE(Flag(36));
    Do(51);   // past the end
    EXPECT_TRUE(Flag(36));
    EXPECT_FALSE(Flag(669));
    EXPECT_EQ(Long(246), 0);
    Do(200);
    EXPECT_EQ(CurrentName(), "Cid");
    Do(110);
    Do(110);
    Do(110);   // before the start
    EXPECT_TRUE(Flag(198));
    Do(50);
    EXPECT_FALSE(Flag(198));
}

TEST_F(RecordsTest, PositionsAndRecordNumbers)
{
    Do(47);
    DoWith(245, 2);
    EXPECT_EQ(CurrentName(), "Bob");
    const int32_t bob = Long(243);
    EXPECT_GE(bob, 0);
    // 0 unloads and keeps the selection; beyond the count does nothing.
    DoWith(245, 0);
    EXPECT_FALSE(Flag(669));
    EXPECT_EQ(Long(76), 3);
    EXPECT_EQ(Long(243), -1);
    DoWith(245, 3);
    DoWith(245, 4);
    EXPECT_EQ(CurrentName(), "Cid");
    DoWith(245, -1);
    EXPECT_EQ(CurrentName(), "Cid");
    // Going to a record by number makes it the one-record selection.
    DoWith(242, bob);
    EXPECT_EQ(CurrentName(), "Bob");
    EXPECT_EQ(Long(76), 1);
    Do(47);
    DoWith(245, 3);
    Do(189);
    EXPECT_EQ(Long(76), 1);
    EXPECT_EQ(CurrentName(), "Cid");
}

TEST_F(RecordsTest, CreateSaveAndDelete)
{
    Do(68);
    EXPECT_TRUE(Flag(668));
    EXPECT_TRUE(Flag(669));
    EXPECT_EQ(Long(243), -3);
    Do(53);
    EXPECT_FALSE(Flag(668));
    EXPECT_GE(Long(243), 0);
    EXPECT_EQ(Long(83), 4);
    EXPECT_EQ(Long(76), 1);   // a new record saved becomes the selection

    Do(47);
    DoWith(245, 1);
    Do(58);
    EXPECT_EQ(Long(83), 3);
    EXPECT_FALSE(Flag(669));

    Do(47);
    Do(66);
    EXPECT_EQ(Long(83), 0);
    EXPECT_EQ(Long(76), 0);
}

TEST_F(RecordsTest, RecordStack)
{
    Do(47);
    DoWith(245, 2);
    Do(176);
    DoWith(245, 3);
    EXPECT_EQ(CurrentName(), "Cid");
    Do(177);
    EXPECT_EQ(CurrentName(), "Bob");
}

TEST_F(RecordsTest, ReadOnlyStates)
{
    Do(146);
    EXPECT_FALSE(Flag(362));
    Do(145);
    EXPECT_TRUE(Flag(362));
    // With * every table of the process changes at once.
    EXPECT_TRUE(Call().Star().Run(146).empty());
    EXPECT_FALSE(Flag(362));
    EXPECT_TRUE(Call().Star().Run(145).empty());
    for (int16_t table : {kClients, kOrders}) {
        DataCall c = Call();
        EXPECT_TRUE(c.Table(table).Run(362).empty());
        EXPECT_TRUE(c.BoolResult()) << table;
    }
}

TEST_F(RecordsTest, LockOfARecordNobodyHolds)
{
    Do(47);
    DoWith(245, 1);
    ASSERT_TRUE(fHarness->SetJSON("vTask", "7"));
    ASSERT_TRUE(fHarness->SetJSON("vAlias", "\"x\""));
    DataCall c = Call();
    c.Table(kClients).Variable("vTask").Variable("vAlias").Variable("vUser").Variable("vProcess");
    EXPECT_TRUE(c.Run(353).empty());
    EXPECT_EQ(fHarness->Real("vTask"), 0);
    EXPECT_EQ(fHarness->Text("vAlias"), "");
    EXPECT_EQ(fHarness->Text("vProcess"), "");
    EXPECT_FALSE(Flag(147));
}

TEST_F(RecordsTest, TruncateSetsOK)
{
    SetOK(false);
    Do(1051);
    EXPECT_TRUE(OK());
    EXPECT_EQ(Long(83), 0);
    SetOK(true);
    EXPECT_EQ(Call().Run(1051), std::vector<int>{kNoTable});
    EXPECT_FALSE(OK());
}

// A channel over bytes in memory: what is written is appended, reads take
// from the front.
class MemoryChannel : public ovak::IProcessChannel {
public:
    explicit MemoryChannel(bool inDocument) : fDocument(inDocument) {}
    bool IsDocument() const override { return fDocument; }
    bool PutBytes(const void* inBytes, int64_t inCount) override
    {
        const auto* b = static_cast<const uint8_t*>(inBytes);
        fBytes.insert(fBytes.end(), b, b + inCount);
        return true;
    }
    int64_t GetBytes(void* outBytes, int64_t inCount) override
    {
        const int64_t n = std::min<int64_t>(inCount, int64_t(fBytes.size() - fRead));
        std::memcpy(outBytes, fBytes.data() + fRead, size_t(n));
        fRead += size_t(n);
        return n;
    }
    int32_t LengthAt(size_t inOffset) const
    {
        int32_t v = 0;
        std::memcpy(&v, fBytes.data() + inOffset, 4);
        return v;
    }
    bool fDocument;
    std::vector<uint8_t> fBytes;
    size_t fRead = 0;
};

class RecordTransferTest : public RecordsTest {
protected:
    void TearDown() override
    {
        ovak::SetProcessChannel(&fHarness->Context(), nullptr);
        RecordsTest::TearDown();
    }
    // Sends Bob's record on a channel of that kind.
    void SendBob(MemoryChannel& ioChannel)
    {
        ovak::SetProcessChannel(&fHarness->Context(), &ioChannel);
        Do(47);
        DoWith(245, 2);
        SetOK(false);
        Do(78);
        ASSERT_TRUE(OK());
    }
};

TEST_F(RecordTransferTest, DocumentAndSerialRoundTrips)
{
    MemoryChannel document(true);
    SendBob(document);
    const int32_t packed = document.LengthAt(0);
    ASSERT_GT(packed, 3);
    EXPECT_EQ(document.fBytes.size(), size_t(packed) + 4);
    SetOK(false);
    Do(79);
    EXPECT_TRUE(OK());
    EXPECT_TRUE(Flag(668));
    EXPECT_EQ(CurrentName(), "Bob");

    // The serial port announces and carries twice the bytes.
    MemoryChannel serial(false);
    SendBob(serial);
    EXPECT_EQ(serial.LengthAt(0), 2 * packed);
    EXPECT_EQ(serial.fBytes.size(), size_t(2 * packed) + 4);
    for (size_t i = 4; i < serial.fBytes.size(); ++i)
        EXPECT_EQ(serial.fBytes[i] & 0xF0, 0x40) << i;
    Do(79);
    EXPECT_TRUE(OK());
    EXPECT_EQ(CurrentName(), "Bob");
}

TEST_F(RecordTransferTest, ShortOrBrokenTransfersAreRefused)
{
    MemoryChannel document(true);
    SendBob(document);
    // The length claims more bytes than the channel holds.
    MemoryChannel truncated(true);
    truncated.fBytes.assign(document.fBytes.begin(), document.fBytes.end() - 2);
    ovak::SetProcessChannel(&fHarness->Context(), &truncated);
    SetOK(true);
    Do(79);
    EXPECT_FALSE(OK());
    EXPECT_TRUE(Flag(668));   // a new empty record
    EXPECT_EQ(CurrentName(), "");

    // A huge claimed length with almost nothing behind it.
    MemoryChannel huge(true);
    const uint8_t claim[] = {0xFF, 0xFF, 0xFF, 0x7F, 1, 2, 3};
    huge.fBytes.assign(claim, claim + sizeof claim);
    ovak::SetProcessChannel(&fHarness->Context(), &huge);
    SetOK(true);
    Do(79);
    EXPECT_FALSE(OK());

    // Corrupted contents of the right length behind a valid marker.
    MemoryChannel broken(true);
    broken.fBytes = document.fBytes;
    for (size_t i = 6; i < broken.fBytes.size(); ++i)
        broken.fBytes[i] = 0xEE;
    ovak::SetProcessChannel(&fHarness->Context(), &broken);
    SetOK(true);
    Do(79);
    EXPECT_FALSE(OK());

    // No channel at all, and a length below 3 that succeeds with no record.
    ovak::SetProcessChannel(&fHarness->Context(), nullptr);
    SetOK(true);
    Do(79);
    EXPECT_FALSE(OK());
    MemoryChannel tiny(true);
    tiny.fBytes = {2, 0, 0, 0, 9, 9};
    ovak::SetProcessChannel(&fHarness->Context(), &tiny);
    Do(79);
    EXPECT_TRUE(OK());
    EXPECT_FALSE(Flag(669));
}

}  // namespace
}  // namespace datatest
