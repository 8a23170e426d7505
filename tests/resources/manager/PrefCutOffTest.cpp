// Preference writes on the chain while the open database is cut off from
// its server: refused with -1 and nothing stored; once the link is back
// they go through again. Writes to a given store are not concerned.
#include <map>
#include <string>

#include "opening/V8ZDatabase_application.h"
#include "resources/VPrefRecords.h"
#include "tests/resources/support/ResTestSupport.h"

namespace ovak::restest {
namespace {

class CountingStore : public CPseudoResContainer {
public:
    explicit CountingStore(CPseudoResManager* inManager) : CPseudoResContainer(nullptr, false, inManager) {}
    bool FindID(uint32_t inType, int32_t inID) override { return fData.count({inType, inID}) != 0; }
    int16_t AddResData(const void* inData, int32_t inSize, uint32_t inType, int32_t inID, const VResourceInfo*,
                       uint32_t*, bool) override
    {
        fData[{inType, inID}] = std::string(static_cast<const char*>(inData), size_t(inSize));
        return 0;
    }
    std::map<std::pair<uint32_t, int32_t>, std::string> fData;
};

TEST(PrefCutOff, ChainWritesStopWhileTheServerIsUnreachable)
{
    CPseudoResManager manager;
    CountingStore store(&manager);
    manager.AddResFile(&store);
    manager.SetCurFile(&store);
    CPseudoResManager* saved = g_resManager;
    g_resManager = &manager;
    auto host = AdoptRef(new V8ZDatabase_application(nullptr, nullptr, false, false));
    host->SetRemote(true);
    SetHostDatabase(host.Get());
    const uint32_t kPref = Code("PREF");

    host->SetCutOffFromServer(true);
    EXPECT_EQ(SetPrefLong(kPref, 1, 42), -1);
    EXPECT_EQ(SetPrefData(kPref, 2, "ab", 2), -1);
    EXPECT_TRUE(store.fData.empty()) << "nothing written while cut off";
    EXPECT_EQ(SetPrefData(&store, kPref, 3, "c", 1), 0) << "a store given by the caller is written";

    host->SetCutOffFromServer(false);
    EXPECT_EQ(SetPrefLong(kPref, 1, 42), 0);
    EXPECT_EQ(store.fData.count({kPref, 1}), 1u);

    SetHostDatabase(nullptr);
    g_resManager = saved;
    manager.RemoveFile(&store);
}

}  // namespace
}  // namespace ovak::restest
