// The manager's chain and open-list walks, the registry numbering, and the
// listeners with their per-process queues, over small in-memory stores.
#include <map>

#include "tests/resources/support/ResTestSupport.h"

namespace ovak::restest {
namespace {

// A store in memory that answers the walks the manager makes.
class MemoryStore : public CPseudoResContainer {
public:
    explicit MemoryStore(CPseudoResManager* inManager) : CPseudoResContainer(nullptr, false, inManager) {}
    ~MemoryStore() override
    {
        for (auto& [k, h] : fData)
            effhandle(h);
    }
    // Stores a new handle made from the bytes and frees the one it replaces. For a new key,
    // operator[] first adds a null handle, so effhandle is called with null in that case.
    void Put(uint32_t inType, int32_t inID, const std::string& inBytes)
    {
        effhandle(fData[{inType, inID}]);
        fData[{inType, inID}] = MakeHandle(inBytes);
    }
    // Hands out the store's own handle, not a copy, so the caller must not free it. outError may
    // be null.
    char** GetRes(uint32_t inType, int32_t inID, int16_t* outError) override
    {
        auto it = fData.find({inType, inID});
        if (outError != nullptr)
            *outError = it == fData.end() ? kPseudoRes_NotFound : 0;
        return it == fData.end() ? nullptr : it->second;
    }
    bool FindID(uint32_t inType, int32_t inID) override { return fData.count({inType, inID}) != 0; }
    bool FindRes(char** inHandle) override { return Key(inHandle) != nullptr; }
    // Leaves both outputs untouched when the handle is not in this store.
    bool GetResInfo(char** inHandle, int32_t* outID, uint32_t* outType) override
    {
        const CMapKeyRes* k = Key(inHandle);
        if (k == nullptr)
            return false;
        *outID = k->fID;
        *outType = k->fType;
        return true;
    }
    // The store takes over the handle and frees it later, so the caller must not free it after a
    // successful add.
    int16_t AddResHandle(char** inHandle, uint32_t inType, int32_t inID, const VResourceInfo*, bool) override
    {
        effhandle(fData[{inType, inID}]);
        fData[{inType, inID}] = inHandle;
        return 0;
    }
    int16_t AddResData(const void* inData, int32_t inSize, uint32_t inType, int32_t inID, const VResourceInfo*,
                       uint32_t*, bool) override
    {
        Put(inType, inID, std::string(static_cast<const char*>(inData), size_t(inSize)));
        return 0;
    }
    int16_t CompteTypes() override
    {
        std::set<uint32_t> types;
        for (auto& [k, h] : fData)
            types.insert(k.fType);
        return int16_t(types.size());
    }
    // The map is cleared after the handles are freed, so the destructor does not free them a
    // second time.
    bool RemoveAll() override
    {
        for (auto& [k, h] : fData)
            effhandle(h);
        fData.clear();
        return true;
    }
    std::map<CMapKeyRes, char**> fData;

private:
    // Searches by the handle's identity, not its contents, through all entries. The result points
    // into the map and is valid only while that entry exists.
    const CMapKeyRes* Key(char** inHandle) const
    {
        for (auto& [k, h] : fData)
            if (h == inHandle)
                return &k;
        return nullptr;
    }
};

constexpr uint32_t kManagerT = Code("TEST");

TEST_F(ResTest, EmptyChainAnswersNotFoundNoCurrentAndUnknownHandle)
{
    CPseudoResManager manager;
    int16_t err = 0;
    EXPECT_EQ(manager.GetRes(kManagerT, 1, &err), nullptr);
    EXPECT_EQ(err, kPseudoRes_NotFound);
    char** h = MakeHandle("x");
    // With no current store the manager does not take the handle, so it still belongs to the test,
    // which frees it at the end.
    EXPECT_EQ(manager.AddRes(h, kManagerT, 1, true), kPseudoRes_NoCurrent);
    int32_t id = 0;
    uint32_t type = 0;
    EXPECT_FALSE(manager.GetResInfo(h, &id, &type));
    // A failed lookup still writes its outputs: both values started at 0 and now hold the
    // manager's own markers. In the same way the stamp below goes from 7 to 0.
    EXPECT_EQ(type, 0x21212121u);
    EXPECT_EQ(id, -10000);
    EXPECT_EQ(manager.WriteResource(h), kPseudoRes_UnknownHandle);
    uint32_t stamp = 7;
    EXPECT_EQ(manager.GetResStamp(kManagerT, 1, stamp), kPseudoRes_UnknownHandle);
    EXPECT_EQ(stamp, 0u);
    effhandle(h);
}

// The manager keeps two lists. Lookups by type and ID follow the chain from the current store on;
// lookups by handle and the count of open files use the list of open stores, which a store leaves
// only when it is deleted.
TEST_F(ResTest, ChainWalksStartAtTheCurrentStoreAndRemovalMovesIt)
{
    CPseudoResManager manager;
    auto* older = new MemoryStore(&manager);
    auto* newer = new MemoryStore(&manager);
    manager.AddResFile(older);
    manager.AddResFile(newer);   // head of the chain, current
    older->Put(kManagerT, 1, "old");
    newer->Put(kManagerT, 2, "new");
    newer->Put(kManagerT, 1, "shadow");

    // Both stores hold ID 1. The chain runs from newer to older, so the newer entry hides the old
    // one.
    EXPECT_EQ(HandleText(manager.GetRes(kManagerT, 1, nullptr)), "shadow");
    EXPECT_EQ(HandleText(manager.GetRes(kManagerT, 2, nullptr)), "new");
    // From the older store on, the newer one is skipped.
    manager.SetCurFile(older);
    EXPECT_EQ(HandleText(manager.GetRes(kManagerT, 1, nullptr)), "old");
    EXPECT_EQ(manager.GetRes(kManagerT, 2, nullptr), nullptr);
    EXPECT_EQ(manager.FindID(kManagerT, 2), nullptr);
    // Handle walks see every open store whatever the current one.
    char** h = newer->fData[{kManagerT, 2}];
    // The current store is older, from which a chain walk would never reach newer, yet the handle
    // is found there.
    EXPECT_EQ(manager.FindRes(h), newer);
    int32_t id = 0;
    uint32_t type = 0;
    EXPECT_TRUE(manager.GetResInfo(h, &id, &type));
    EXPECT_EQ(id, 2);

    // Removing the current store that is last: its predecessor becomes current.
    manager.RemoveFile(older);
    // RemoveFile takes the store out of the chain but neither deletes nor closes it: the open
    // count further down is still 2, and the test has to delete it itself.
    EXPECT_EQ(manager.GetCurFile(), newer);
    EXPECT_EQ(newer->_GetNext(), nullptr);
    // A store that is not in the chain cannot become current.
    manager.SetCurFile(older);
    EXPECT_EQ(manager.GetCurFile(), newer);

    manager.SetDBResFalse(newer);
    EXPECT_EQ(newer->GetKind(), kResKind_Database);
    EXPECT_EQ(manager.CountOpenFiles(), 2u);
    delete newer;   // leaves the chain, the open list and the database slot
    EXPECT_EQ(manager.GetCurFile(), nullptr);
    EXPECT_EQ(manager.GetDBRes(), nullptr);
    EXPECT_EQ(manager.CountOpenFiles(), 1u);
    delete older;
}

// Numbers belong to the process and not to a manager, so containers made without one get them too.
// While b lives, its number is taken; c must therefore get the number a gave up, not simply the
// next higher one.
TEST_F(ResTest, RegistryReusesFreedNumbers)
{
    auto* a = new CPseudoResContainer;
    auto* b = new CPseudoResContainer;
    int16_t numberA = a->GetRegistryNumber();
    EXPECT_GT(numberA, 0);
    EXPECT_EQ(CPseudoResManager::FindFileByID(numberA), a);
    EXPECT_EQ(CPseudoResManager::FindFileByID(b->GetRegistryNumber()), b);
    delete a;
    EXPECT_EQ(CPseudoResManager::FindFileByID(numberA), nullptr);
    auto* c = new CPseudoResContainer;
    EXPECT_EQ(c->GetRegistryNumber(), numberA);
    // Zero, negative numbers and numbers beyond those handed out all give null.
    EXPECT_EQ(CPseudoResManager::FindFileByID(0), nullptr);
    EXPECT_EQ(CPseudoResManager::FindFileByID(-1), nullptr);
    EXPECT_EQ(CPseudoResManager::FindFileByID(30000), nullptr);
    delete b;
    delete c;
}

std::vector<std::string> gCalls;
void ListenerA(uint32_t, int32_t inID, int16_t inKind)
{
    gCalls.push_back("A" + std::to_string(inID) + ":" + std::to_string(inKind));
}
// For ID 1 it posts another change from inside the pass, which tests that a running pass does not
// pick up messages added to its own queue.
void ListenerB(uint32_t inType, int32_t inID, int16_t inKind)
{
    gCalls.push_back("B" + std::to_string(inID) + ":" + std::to_string(inKind));
    // A change made by a callback waits for the next pass.
    if (inID == 1)
        NotifyResChanged(inType, 99, kResChange_Data);
}

void ListenerC(uint32_t, int32_t inID, int16_t) { gCalls.push_back("C" + std::to_string(inID)); }

TEST_F(ResTest, NotificationsQueueInEachListeningProcess)
{
    gCalls.clear();
    LiveProcesses() = {5, 6};
    resdetail::AddListenerForProcess(kManagerT, &ListenerA, 6);
    // A callback has one record per type, so adding it again with another process moves it. The
    // record for OTHR is separate and stays with process 6.
    resdetail::AddListenerForProcess(kManagerT, &ListenerA, 5);   // moves the record to 5
    resdetail::AddListenerForProcess(kManagerT, &ListenerB, 6);
    resdetail::AddListenerForProcess(Code("OTHR"), &ListenerA, 6);
    resdetail::AddListenerForProcess(kManagerT, &ListenerC, 77);   // a process that does not exist

    NotifyResChanged(kManagerT, 1, kResChange_Added);
    NotifyResChanged(kManagerT, 2, kResChange_Removed);
    EXPECT_TRUE(gCalls.empty());   // nothing runs inside the notifier
    // Each process with a listener for this type gets one message per change. Process 77 has a
    // listener too but is not alive, so nothing is queued for it.
    EXPECT_EQ(resdetail::CountPendingMessages(5), 2u);
    EXPECT_EQ(resdetail::CountPendingMessages(6), 2u);
    EXPECT_EQ(resdetail::CountPendingMessages(77), 0u);

    resdetail::CheckResMessagesOfProcess(5);
    // An entry reads callback, ID and kind, so A1:3 is the addition of ID 1 and A2:4 the removal
    // of ID 2. Messages are delivered in the order in which they were posted.
    EXPECT_EQ(gCalls, (std::vector<std::string>{"A1:3", "A2:4"}));
    gCalls.clear();
    resdetail::CheckResMessagesOfProcess(6);
    EXPECT_EQ(gCalls, (std::vector<std::string>{"B1:3", "B2:4"}));
    gCalls.clear();
    // B's own change during the pass reached A (in 5) and B (in 6) for later.
    resdetail::CheckResMessagesOfProcess(6);
    EXPECT_EQ(gCalls, (std::vector<std::string>{"B99:1"}));
    gCalls.clear();
    resdetail::CheckResMessagesOfProcess(5);
    EXPECT_EQ(gCalls, (std::vector<std::string>{"A99:1"}));

    // An ending process loses its queue and its listeners.
    DeinitResMessages(nullptr, 6);
    gCalls.clear();
    NotifyResChanged(kManagerT, 3, kResChange_Renamed);
    EXPECT_EQ(resdetail::CountPendingMessages(6), 0u);
    // The message for ID 3 is already queued in process 5 and is still delivered after the
    // listener is gone. The one for ID 4 comes later, finds no listener and is never queued.
    DelListener(kManagerT, &ListenerA);
    NotifyResChanged(kManagerT, 4, kResChange_Renamed);
    resdetail::CheckResMessagesOfProcess(5);
    EXPECT_EQ(gCalls, (std::vector<std::string>{"A3:2"}));
    // Listener records outlive the test, so the remaining ones are removed here. Some went already
    // with process 6, and deleting them again has to do no harm.
    DelListener(Code("OTHR"), &ListenerA);
    DelListener(kManagerT, &ListenerB);
    DelListener(kManagerT, &ListenerC);
}

TEST_F(ResTest, CloneOfAnEmptySourceEmptiesTheDestination)
{
    // Declared first so that it is destroyed last, after both stores that refer to it.
    CPseudoResManager manager;
    MemoryStore source(&manager);
    MemoryStore destination(&manager);
    destination.Put(kManagerT, 9, "stale");
    // An empty source is a success, not an error, and the stale entry must go: Clone replaces the
    // contents and does not merge them.
    EXPECT_TRUE(destination.Clone(&source, nullptr));
    EXPECT_TRUE(destination.fData.empty());
}

}  // namespace
}  // namespace ovak::restest
