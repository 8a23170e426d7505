// The record commands on a real engine base: the default-table rule,
// navigation and its flags at both ends, creating, saving and deleting
// records, the record stack, read-only tables, going to records by number
// or position, and emptying a table with its OK variable.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "../support/DataFixture.h"
#include "Sources/CoreRuntime/detail/VProcessChannel.h"
#include "Sources/CoreRuntime/detail/VSerialPort.h"
#include "platform/ipc/VTask.h"

namespace datatest {
namespace {
using ovak::AdoptRef;
using ovak::VRefPtr;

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

// Records go over the process's channel: a document (its bytes read back
// here) or the internal pseudo-terminal pair, whose other end the test holds.
class RecordTransferTest : public RecordsTest {
protected:
    RecordTransferTest() : fDir(std::filesystem::temp_directory_path() / ("records-" + std::to_string(::getpid()))) {}
    void SetUp() override
    {
        RecordsTest::SetUp();
        std::filesystem::create_directories(fDir);
    }
    void TearDown() override
    {
        (void)fHarness->Run("Apply input filter(11)");
        std::filesystem::remove_all(fDir);
        RecordsTest::TearDown();
    }
    std::string P(const std::string& inName) const { return (fDir / inName).string(); }
    void Channel(int inNumber, const std::string& inPathOrSettings)
    {
        ASSERT_EQ(fHarness->Run("Apply input filter(" + std::to_string(inNumber) + ";" + inPathOrSettings + ")"), 0);
    }
    void Write(const std::string& inName, const std::string& inBytes) const
    {
        std::ofstream(fDir / inName, std::ios::binary) << inBytes;
    }
    std::string Read(const std::string& inName) const
    {
        std::ifstream in(fDir / inName, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // Bob's record sent on the channel.
    void SendBob()
    {
        Do(47);
        DoWith(245, 2);
        SetOK(false);
        Do(78);
        ASSERT_TRUE(OK());
    }
    static int32_t BigEndian(const std::string& inBytes)
    {
        return int32_t((uint32_t(uint8_t(inBytes[0])) << 24) | (uint32_t(uint8_t(inBytes[1])) << 16) |
                       (uint32_t(uint8_t(inBytes[2])) << 8) | uint32_t(uint8_t(inBytes[3])));
    }
    std::filesystem::path fDir;
};

TEST_F(RecordTransferTest, DocumentAndSerialRoundTrips)
{
    Channel(12, "\"" + P("bob") + "\"");
    SendBob();
    Channel(11, "0");
    const std::string document = Read("bob.txt");
    ASSERT_GT(document.size(), 4u);
    const int32_t packed = BigEndian(document);   // the length field is big-endian
    ASSERT_GT(packed, 3);
    EXPECT_EQ(document.size(), size_t(packed) + 4);
    Channel(10, "\"" + P("bob.txt") + "\"");
    SetOK(false);
    Do(79);
    EXPECT_TRUE(OK());
    EXPECT_TRUE(Flag(668));
    EXPECT_EQ(CurrentName(), "Bob");

    // On a serial line the length and the bytes are transcoded: the length
    // announces twice the bytes, and every byte is 0x40 + a nibble.
    VRefPtr<ovak::VSerialPort> far = AdoptRef(ovak::VSerialPort::Create(9, 3082));
    ASSERT_TRUE(far != nullptr);
    Channel(8, "3082");
    SendBob();
    const size_t expected = 8 + 2 * size_t(packed);
    std::string wire;
    for (int i = 0; i < 2000 && wire.size() < expected; ++i) {
        if (far->CountAvailableBytes() == 0) {
            ovak::VTask::Sleep(5);
            continue;
        }
        std::string chunk(ovak::VSerialPort::kBufferRoom, '\0');
        chunk.resize(size_t(far->Read(chunk.data(), int32_t(chunk.size()))));
        wire += chunk;
    }
    ASSERT_EQ(wire.size(), expected);
    for (size_t i = 0; i < wire.size(); ++i)
        ASSERT_EQ(uint8_t(wire[i]) & 0xF0, 0x40) << i;
    EXPECT_EQ(BigEndian(ovak::xdetranstab(wire.data(), 8)), 2 * packed);
    EXPECT_EQ(ovak::xdetranstab(wire.data() + 8, wire.size() - 8), document.substr(4));
    // The same bytes coming in on channel 9 give Bob back.
    far = nullptr;
    Channel(9, "3082");
    VRefPtr<ovak::VSerialPort> sender = AdoptRef(ovak::VSerialPort::Create(8, 3082));
    for (size_t sent = 0; sent < wire.size();) {
        const int32_t n = sender->Write(wire.data() + sent, int32_t(wire.size() - sent));
        ASSERT_GE(n, 0);
        sent += size_t(n);
    }
    SetOK(false);
    Do(79);
    EXPECT_TRUE(OK());
    EXPECT_EQ(CurrentName(), "Bob");
}

TEST_F(RecordTransferTest, ShortOrBrokenTransfersAreRefused)
{
    Channel(12, "\"" + P("bob") + "\"");
    SendBob();
    Channel(11, "0");
    const std::string document = Read("bob.txt");
    struct Case {
        const char* fName;
        std::string fBytes;
        bool fOK;
    } cases[] = {
        // The length claims more bytes than the document holds.
        {"truncated", document.substr(0, document.size() - 2), false},
        // A huge claimed length with almost nothing behind it.
        {"huge", std::string("\x7F\xFF\xFF\xFF\x01\x02\x03", 7), false},
        // Corrupted contents of the right length.
        {"broken", document.substr(0, 6) + std::string(document.size() - 6, '\xEE'), false},
        // A length below 3 succeeds with no record.
        {"tiny", std::string("\x00\x00\x00\x02\x09\x09", 6), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fName);
        Write(std::string(c.fName) + ".txt", c.fBytes);
        Channel(10, "\"" + P(std::string(c.fName) + ".txt") + "\"");
        SetOK(!c.fOK);
        Do(79);
        EXPECT_EQ(OK(), c.fOK);
        if (!c.fOK) {
            EXPECT_TRUE(Flag(668));   // a new empty record
            EXPECT_EQ(CurrentName(), "");
        }
    }
    // No channel at all.
    Channel(11, "0");
    SetOK(true);
    Do(79);
    EXPECT_FALSE(OK());
}

}  // namespace
}  // namespace datatest
