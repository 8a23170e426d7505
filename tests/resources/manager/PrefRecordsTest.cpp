// Preference records: bytes read back from a store and from the chain, the
// answers for a missing store, a missing record and a record too short, the
// 4-byte and Pascal-string forms and their defaults.
#include <map>
#include <string>

#include "resources/VPrefRecords.h"
#include "tests/resources/support/ResTestSupport.h"

namespace ovak::restest {
namespace {

// A store whose records are plain byte strings.
class PrefStore : public CPseudoResContainer {
public:
    explicit PrefStore(CPseudoResManager* inManager) : CPseudoResContainer(nullptr, false, inManager) {}
    bool FindID(uint32_t inType, int32_t inID) override { return fData.count({inType, inID}) != 0; }
    int16_t GetResBlob(uint32_t inType, int32_t inID, bool, VBlob& ioBlob, bool* outSwap) override
    {
        if (outSwap != nullptr)
            *outSwap = false;
        auto it = fData.find({inType, inID});
        if (it == fData.end())
            return kPseudoRes_NotFound;
        static_cast<VBlobWithPtr&>(ioBlob) = VBlobWithPtr(it->second.data(), it->second.size());
        return 0;
    }
    int16_t AddResData(const void* inData, int32_t inSize, uint32_t inType, int32_t inID, const VResourceInfo*,
                       uint32_t*, bool) override
    {
        fData[{inType, inID}] = std::string(static_cast<const char*>(inData), size_t(inSize));
        return 0;
    }
    std::map<std::pair<uint32_t, int32_t>, std::string> fData;
};

constexpr uint32_t kPref = Code("PREF");

// Installs a manager with one store as the application's chain for a test.
class PrefChain : public ::testing::Test {
protected:
    void SetUp() override
    {
        fSaved = g_resManager;
        g_resManager = &fManager;
        fManager.AddResFile(&fStore);
        fManager.SetCurFile(&fStore);
    }
    void TearDown() override
    {
        fManager.RemoveFile(&fStore);
        g_resManager = fSaved;
    }
    CPseudoResManager fManager;
    PrefStore fStore{&fManager};
    CPseudoResManager* fSaved = nullptr;
};

}  // namespace

TEST_F(PrefChain, RecordsReadBackAndReportWhatIsMissing)
{
    const char bytes[] = {1, 2, 3};
    EXPECT_EQ(SetPrefData(&fStore, kPref, 5, bytes, 3), 0);
    char buffer[4] = {9, 9, 9, 9};
    EXPECT_EQ(GetPrefData(&fStore, kPref, 5, buffer, 3), 0);
    EXPECT_EQ(std::string(buffer, 3), std::string(bytes, 3));
    EXPECT_EQ(buffer[3], 9);

    EXPECT_EQ(GetPrefData(nullptr, kPref, 5, buffer, 3), -1);
    EXPECT_EQ(SetPrefData(nullptr, kPref, 5, bytes, 3), -1);
    EXPECT_EQ(GetPrefData(&fStore, kPref, 6, buffer, 3), -2);
    std::memset(buffer, 7, sizeof buffer);
    EXPECT_EQ(GetPrefData(&fStore, kPref, 5, buffer, 4), -3);
    EXPECT_EQ(buffer[0], 7);   // a short record leaves the buffer as it was
}

TEST_F(PrefChain, LongsAndPascalStringsGoThroughTheChain)
{
    EXPECT_EQ(GetPrefLong(kPref, 1, 42), 42);
    EXPECT_EQ(SetPrefLong(kPref, 1, -7), 0);
    EXPECT_EQ(GetPrefLong(kPref, 1, 42), -7);
    fStore.fData[{kPref, 2}] = std::string("\x01\x02", 2);   // too short for a long
    EXPECT_EQ(GetPrefLong(kPref, 2, 42), 42);

    const unsigned char text[] = {3, 'a', 'b', 'c'};
    EXPECT_EQ(SetPrefData(kPref, 3, text, 4), 0);
    unsigned char buffer[256];
    EXPECT_EQ(GetPrefPString(kPref, 3, buffer), 0);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 4), std::string("\x03" "abc"));

    fStore.fData[{kPref, 4}] = std::string("\x09" "ab");   // claims more than it holds
    buffer[0] = 5;
    EXPECT_EQ(GetPrefPString(kPref, 4, buffer), -3);
    EXPECT_EQ(buffer[0], 0);
    EXPECT_EQ(GetPrefPString(kPref, 9, buffer), -2);
}

TEST(PrefRecords, NoChainAnswersNoStore)
{
    CPseudoResManager* saved = g_resManager;
    CPseudoResManager empty;
    g_resManager = &empty;
    char buffer[4];
    EXPECT_EQ(GetPrefData(kPref, 1, buffer, 4), -1);
    EXPECT_EQ(SetPrefLong(kPref, 1, 3), -1);
    g_resManager = nullptr;
    EXPECT_EQ(GetPrefLong(kPref, 1, 8), 8);
    g_resManager = saved;
}

}  // namespace ovak::restest
