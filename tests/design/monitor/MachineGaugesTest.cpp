// The machine's facts and gauges: what they sample checked against the
// system's tools (hostname, os-release, free, df), the disk gauge over the
// watched database's data and index files, the rules of the virtual
// memory graph and of the processor shares, and each one's value part in
// the stream, whole and cut short.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "design/monitor/V8ZMonitor.h"
#include "design/monitor/detail/V8ZServerDataController.h"
#include "design/monitor/detail/VValueController_Machine.h"
#include "opening/V8ZDatabase_application.h"
#include "platform/core/VFile.h"
#include "platform/core/VStream.h"
#include "platform/gui/VSystem.h"
#include "tests/design/monitor/MonitorTestSupport.h"
#include "tests/support/ProgramOutput.h"

namespace ovak {
namespace {

using monitortest::BytesOf;
using monitortest::CountingValue;

std::string TextOf(const VValueController& inValue)
{
    VString text;
    inValue.GetFormattedString(text);
    return text.ToStdString();
}

// The first sampling must report a change, so a gauge that returns false here fails the test that
// asked for it. The caller owns the returned reference; a type the factory does not know fails the
// expectation and comes back null.
VRefPtr<VValueController> Sampled(EValueControllerType inType)
{
    VRefPtr<VValueController> value = AdoptRef(VValueController::Factory(inType));
    EXPECT_NE(value.Get(), nullptr) << inType;
    if (value)
        EXPECT_TRUE(value->UpdateIfNeeded(1, 1)) << inType;
    return value;
}

TEST(MachineFacts, MatchTheSystemsOwn)
{
    const auto hostname = testsupport::ProgramOutput({"hostname"});
    // The skip leaves the whole test body, so the interval and shadow copy checks further down
    // also run only where hostname exists.
    if (!hostname)
        GTEST_SKIP() << "no hostname program";
    std::string host = *hostname;
    // The program ends its output with a newline, which would break the exact comparison with the
    // sampled name.
    while (!host.empty() && (host.back() == '\n' || host.back() == ' '))
        host.pop_back();
    EXPECT_EQ(TextOf(*Sampled(2)), host);
    std::ifstream release("/etc/os-release");
    std::string line, pretty;
    // The prefix with its opening quote is 13 characters, and 14 also takes off the closing quote:
    // PRETTY_NAME="Debian" has 20 characters, so substr(13, 6) gives Debian.
    while (std::getline(release, line))
        if (line.rfind("PRETTY_NAME=\"", 0) == 0)
            pretty = line.substr(13, line.size() - 14);
    // Without the file or the line there is nothing to compare. Only the start has to match, so
    // the value may carry more text after the system's name.
    if (!pretty.empty())
        EXPECT_EQ(TextOf(*Sampled(3)).rfind(pretty, 0), 0u);
    EXPECT_FALSE(TextOf(*Sampled(4)).empty());
    EXPECT_EQ(Sampled(13)->GetLong(), 1);

    struct Case {
        EValueControllerType type;
        int32_t interval;
        int32_t valueType;
    };
    for (const Case c :
         {Case{2, -1, kValueType_String}, Case{5, 10000, kValueType_String}, Case{13, -1, kValueType_Long},
          Case{15, -1, kValueType_Long}, Case{16, 30000, kValueType_Long}}) {
        // These values are fresh from the factory and never sampled, so interval and value type
        // must already hold before the first update.
        VRefPtr<VValueController> value = AdoptRef(VValueController::Factory(c.type));
        EXPECT_EQ(value->GetMinimumIntervalUpdate(), c.interval) << c.type;
        EXPECT_EQ(value->GetValueType(), c.valueType) << c.type;
    }
    // The shadow copy number never changes after its first sampling.
    VRefPtr<VValueController> shadow = Sampled(16);
    EXPECT_EQ(shadow->GetLong(), 0);
    shadow->ForceNextUpdate(false);
    EXPECT_TRUE(shadow->UpdateIfNeeded(2, 2));   // a first sampling after a force counts
    // At 40000 the interval of 30000 has passed since the sampling at 2, so false here means an
    // unchanged value and not one that was not yet due.
    EXPECT_FALSE(shadow->UpdateIfNeeded(40000, 3));
}

TEST(MachineGauges, MemoryAgreesWithFree)
{
    const auto free = testsupport::ProgramOutput({"free", "-b"});
    if (!free)
        GTEST_SKIP() << "no free program";
    std::istringstream lines(*free);
    std::string line;
    int64_t total = 0, used = 0, unused = 0, shared = 0, cache = 0, available = 0;
    // The names follow the column order of free's memory line. The gauge's free memory is compared
    // with the last column, available, and not with unused.
    while (std::getline(lines, line))
        if (line.rfind("Mem:", 0) == 0)
            std::istringstream(line.substr(4)) >> total >> used >> unused >> shared >> cache >> available;
    ASSERT_GT(total, 0);
    VRefPtr<VValueController> memory = Sampled(18);
    auto* gauge = static_cast<VValueController_Memory*>(memory.Get());
    EXPECT_EQ(gauge->GetTotalMemory(), total);
    // The tool and the gauge sample at different moments, so they may differ by 5% of the total:
    // 400 MB on a machine with 8 GB.
    EXPECT_NEAR(double(gauge->GetFreeMemory()), double(available), double(total) * 0.05);
    EXPECT_GT(gauge->GetApplicationMemory(), 0);
    // The three parts must fill the total exactly, with no tolerance, because they are read from
    // one sampling.
    EXPECT_EQ(gauge->GetApplicationMemory() + gauge->GetOtherMemory() + gauge->GetFreeMemory(), total);
    std::vector<double> list;
    gauge->GetRealList(list);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(gauge->GetHistoryMaximumLimit(), double(total));

    VRefPtr<VValueController> virt = Sampled(19);
    EXPECT_GT(virt->GetReal(), double(gauge->GetApplicationMemory()) * 0.5);
    // The 7.0 is a marker: a list that was cleared, replaced or appended to would no longer equal
    // it.
    list.assign(1, 7.0);
    virt->GetRealList(list);   // leaves the list alone
    EXPECT_EQ(list, std::vector<double>{7.0});
    EXPECT_GE(virt->GetHistoryMaximumLimit(), virt->GetReal());

    struct Case {
        int64_t used;
        int64_t maximum;
    };
    // The three cases fit twice the used size with a floor of 2147483647: 3000000000 doubles to
    // 6000000000, 100 gets the floor, and 1073741824 doubles to just one above it.
    for (const Case c : {Case{3000000000, 6000000000}, Case{100, 2147483647}, Case{1073741824, 2147483648}})
        EXPECT_EQ(VValueController_Memory::StartGraphMaximumFor(c.used), c.maximum) << c.used;
}

TEST(MachineGauges, ProcessorSharesAndNetwork)
{
    // The first two fields go into TakeShares and the last two are expected back. Shares are
    // fractions of 1 while the history holds percent, so a total of 0.3 with an application share
    // of 0.5 becomes 0.5, leaves 0 for others and records 50.
    struct Case {
        double total, application, others, historyTotal;
    };
    // An application share above the total raises the total to it.
    for (const Case c : {Case{0.5, 0.2, 0.3, 50}, Case{0.3, 0.5, 0, 50}, Case{0.25, 0.25, 0, 25}}) {
        auto processors = AdoptRef(new VValueController_Processors);
        // The history has to be active before the shares are taken, since the single entry checked
        // below is the one TakeShares records.
        processors->ActivateValuesHistory(60000);
        processors->TakeShares(c.total, c.application, 1000);
        std::vector<double> list;
        processors->GetRealList(list);
        ASSERT_EQ(list.size(), 2u);
        EXPECT_DOUBLE_EQ(list[0], c.application);
        EXPECT_NEAR(list[1], c.others, 1e-12);
        ASSERT_EQ(processors->GetHistory().size(), 1u);
        EXPECT_FLOAT_EQ(processors->GetHistory().back().second, float(c.historyTotal));
    }
    VRefPtr<VValueController> processors = Sampled(20);
    std::vector<double> shares;
    processors->GetRealList(shares);
    ASSERT_EQ(shares.size(), 2u);
    EXPECT_GE(shares[0], 0.0);
    // The sum of two rounded fractions may land slightly above 1, which the small margin allows.
    EXPECT_LE(shares[0] + shares[1], 1.0 + 1e-9);
    EXPECT_EQ(processors->GetHistoryMaximumLimit(), 100);

    VRefPtr<VValueController> network = Sampled(21);
    // The vector still holds the two processor shares, so a size of two also shows that the
    // network values are not appended to them.
    network->GetRealList(shares);
    ASSERT_EQ(shares.size(), 2u);
    EXPECT_GE(shares[0], 0.0);
    EXPECT_GE(shares[1], 0.0);
}

class DiskGauge : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string root = (std::filesystem::temp_directory_path() / "monitor_diskXXXXXX").string();
        // mkdtemp writes the unique name over the X characters in place, so it needs the string's
        // own buffer, and fRoot can take the path only afterwards.
        ASSERT_NE(::mkdtemp(root.data()), nullptr);
        fRoot = root;
        auto data = AdoptRef(new VFile(VFilePath(VString((fRoot + "/shop.8ZD").c_str()))));
        fDatabase = AdoptRef(new V8ZDatabase_application(nullptr, data.Get(), true, false));
        V8ZMonitor::Get()->Set8ZDatabaseApplication(fDatabase.Get());
        fModel = new V8ZServerDataController;
        // This value records its samplings in fSampledAt, which lets the test see whether the disk
        // gauge forced it to look again.
        fBackupNeeded = new CountingValue("MONI_C_BackupNeeded", -1, 94);
        fModel->_AddValueController(fBackupNeeded, 0);
        V8ZMonitor::Get()->AdoptDataController(fModel);
    }
    void TearDown() override
    {
        // The monitor is shared by all tests in the process, so it must let go of this fixture's
        // database and model. Once the model is dropped, fModel and fBackupNeeded must not be
        // used.
        V8ZMonitor::Get()->Set8ZDatabaseApplication(nullptr);
        V8ZMonitor::Get()->AdoptDataController(nullptr);
        std::filesystem::remove_all(fRoot);
    }
    void Write(const std::string& inName, size_t inBytes) const
    {
        // The temporary stream closes at the end of the statement, so the file has its full size
        // on disk before the gauge samples it. Writing an existing name replaces its content.
        std::ofstream(fRoot + "/" + inName, std::ios::binary) << std::string(inBytes, 'x');
    }

    std::string fRoot;
    VRefPtr<V8ZDatabase_application> fDatabase;
    V8ZServerDataController* fModel = nullptr;   // the monitor's
    CountingValue* fBackupNeeded = nullptr;      // the model's
};

TEST_F(DiskGauge, CountsTheDataAndIndexFilesAndTheirVolume)
{
    Write("shop.8ZD", 3000);
    // This gauge is not added to the model; the test holds it by a plain pointer and gives it back
    // with Release at the end.
    VValueController_HardDrive* disk = new VValueController_HardDrive;
    EXPECT_TRUE(disk->UpdateIfNeeded(1, 1));
    EXPECT_EQ(disk->GetDatabaseSize(), 3000);   // no index file: the data file alone
    const auto df = testsupport::ProgramOutput({"df", "-B1", "--output=size,avail", fRoot});
    if (df) {
        std::istringstream lines(*df);
        std::string header;
        int64_t size = 0, available = 0;
        std::getline(lines, header);
        lines >> size >> available;
        // Other programs may write to the volume between the two readings, so 268435456 bytes (256
        // MiB) of difference are accepted.
        EXPECT_NEAR(double(disk->GetFreeSpace()), double(available), double(256 << 20));
        EXPECT_EQ(disk->GetDatabaseSize() + disk->GetOtherUsedSpace() + disk->GetFreeSpace(), size);
    }
    (void)fBackupNeeded->UpdateIfNeeded(1, 1);
    ASSERT_EQ(fBackupNeeded->fSampledAt.size(), 1u);

    // The first size forced nothing; a change of size with the index file
    // forces the backup's space values to look again.
    Write("shop.8ZIndx", 500);
    EXPECT_TRUE(disk->UpdateIfNeeded(20000, 2));
    // The index file now counts too: 3000 + 500 = 3500.
    EXPECT_EQ(disk->GetDatabaseSize(), 3500);
    (void)fBackupNeeded->UpdateIfNeeded(20001, 2);
    EXPECT_EQ(fBackupNeeded->fSampledAt.size(), 2u);
    // The same size again: no change.
    EXPECT_FALSE(disk->UpdateIfNeeded(40000, 3));
    std::vector<double> list;
    disk->GetRealList(list);
    EXPECT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0], 3500.0);
    disk->Release();
}

TEST(MachineStream, EveryValuePartRoundTripsAndRefusesShortInput)
{
    for (EValueControllerType type : {2, 3, 4, 5, 13, 15, 16, 17, 18, 19, 20, 21}) {
        SCOPED_TRACE(type);
        VRefPtr<VValueController> value = Sampled(type);
        VPtrStream out;
        ASSERT_EQ(out.OpenWriting(), VE_OK);
        // Writer and readers must be set to the same byte order, or the numbers would come back
        // swapped.
        out.SetBigEndian();
        ASSERT_EQ(value->WriteToStream(&out), VE_OK);
        const std::vector<uint8_t> bytes = BytesOf(out);

        VRefPtr<VValueController> back = AdoptRef(VValueController::Factory(type));
        VConstPtrStream in(bytes.data(), bytes.size());
        ASSERT_EQ(in.OpenReading(), VE_OK);
        in.SetBigEndian();
        ASSERT_EQ(back->ReadFromStream(&in), VE_OK);
        // Nothing may be left over: a reader that takes fewer bytes than were written would
        // misplace whatever follows it in a longer stream.
        EXPECT_EQ(in.GetRemaining(), 0);
        EXPECT_EQ(TextOf(*back), TextOf(*value));
        EXPECT_EQ(back->GetLong(), value->GetLong());
        std::vector<double> a, b;
        value->GetRealList(a);
        back->GetRealList(b);
        EXPECT_EQ(a, b);
        // Each strict prefix is tried, from no bytes to all but the last. A new value per cut
        // keeps one failed read from influencing the next.
        for (size_t cut = 0; cut < bytes.size(); ++cut) {
            VRefPtr<VValueController> partial = AdoptRef(VValueController::Factory(type));
            VConstPtrStream shortIn(bytes.data(), cut);
            ASSERT_EQ(shortIn.OpenReading(), VE_OK);
            shortIn.SetBigEndian();
            EXPECT_NE(partial->ReadFromStream(&shortIn), VE_OK) << "cut at " << cut;
        }
    }

    // An address list whose count the bytes cannot hold.
    VPtrStream out;
    ASSERT_EQ(out.OpenWriting(), VE_OK);
    // The stream holds a count of 268435456 and no addresses, so the read must fail instead of
    // relying on the count. Both streams keep their default byte order here.
    out.PutLong(1 << 28);
    VRefPtr<VValueController> addresses = AdoptRef(VValueController::Factory(5));
    VConstPtrStream in(out.GetDataPtr(), out.GetDataSize());
    ASSERT_EQ(in.OpenReading(), VE_OK);
    EXPECT_NE(addresses->ReadValueFromStream(&in), VE_OK);
}

}   // namespace
}   // namespace ovak
