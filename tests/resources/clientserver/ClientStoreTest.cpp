// The remote client's store against a fake server: opening and
// synchronising the cache, fetching data once, own changes registered in
// stamp order with the server's actions, and the action stream.
#include <map>

#include "platform/core/VStream.h"
#include "resources/CPseudoResClientServer.h"
#include "resources/CPseudoResDB8Z.h"
#include "tests/resources/support/ResTestSupport.h"

namespace ovak::restest {
namespace {

constexpr uint32_t kClientT = Code("TEST");

// A server in memory speaking the resource requests.
class FakeServer : public IPseudoResServerLink {
public:
    struct Res {
        std::string fData;
        std::string fName;
        uint32_t fStamp;
    };
    bool NeedSwap() const override { return fSwap; }
    bool SupportsCacheFileMarker() const override { return true; }

    int16_t SendRequest(int16_t inRequest, const std::vector<uint8_t>& inBody, std::vector<uint8_t>& outReply) override
    {
        ++fCounts[inRequest];
        VConstPtrStream in(inBody.data(), inBody.size());
        in.SetNeedSwap(fSwap);
        (void)in.OpenReading();
        VPtrStream out;
        out.SetNeedSwap(fSwap);
        (void)out.OpenWriting();
        if (inRequest == kResRequest_OpenServerFile) {
            (void)out.PutWord(7);
            (void)out.PutWord(8);
            return Done(out, outReply);
        }
        int16_t file = in.GetWord();
        EXPECT_TRUE(file == 7 || file == 8);
        switch (inRequest) {
            case kResRequest_Synchronize: {
                uint32_t clientStamp = in.GetULong();
                (void)clientStamp;
                (void)in.GetLong8();
                (void)out.PutLong(int32_t(fStamp));
                (void)out.PutLong8(1234);
                (void)out.PutByte(1);
                (void)out.PutLong(int32_t(fSyncRemovals.size()));
                for (auto [a, b] : fSyncRemovals) {
                    (void)out.PutLong(a);
                    (void)out.PutLong(b);
                }
                (void)out.PutLong(int32_t(fRes.size()));
                for (auto& [key, r] : fRes) {
                    (void)out.PutLong(int32_t(key.first));
                    (void)out.PutLong(key.second);
                    (void)out.PutLong(int32_t(r.fStamp));
                    (void)VString(r.fName.c_str()).WriteToStream(&out);
                    (void)VTime::Now().WriteToStream(&out);
                }
                return Done(out, outReply);
            }
            case kResRequest_Fetch: {
                uint32_t type = in.GetULong();
                int32_t id = in.GetLong();
                auto it = fRes.find({type, id});
                if (it == fRes.end()) {
                    (void)out.PutWord(kPseudoRes_NotFound);
                    return Done(out, outReply);
                }
                (void)out.PutWord(0);
                (void)out.PutByte(0);
                (void)out.PutLong(int32_t(it->second.fStamp));
                (void)VResourceInfo(VString(it->second.fName.c_str()), VTime::Now()).WriteToStream(&out);
                (void)out.PutLong(int32_t(it->second.fData.size()) + fSizeLie);
                (void)out.PutData(it->second.fData.data(), it->second.fData.size());
                return Done(out, outReply);
            }
            case kResRequest_Add: {
                uint32_t type = in.GetULong();
                int32_t id = in.GetLong();
                VResourceInfo info;
                (void)info.ReadFromStream(&in);
                int32_t size = in.GetLong();
                std::string data(size_t(size), '\0');
                (void)in.GetData(data.data(), data.size());
                if (fRefuse)
                    return -77;
                uint32_t stamp = NextStamp();
                fRes[{type, id}] = {data, info.fName.ToStdString(), stamp};
                (void)out.PutLong(int32_t(stamp));
                return Done(out, outReply);
            }
            case kResRequest_Remove: {
                uint32_t type = in.GetULong();
                int32_t id = in.GetLong();
                fRes.erase({type, id});
                (void)out.PutLong(int32_t(NextStamp()));
                return Done(out, outReply);
            }
            case kResRequest_UniqueID32:
                (void)out.PutLong(42);
                return Done(out, outReply);
            default:
                return -1;
        }
    }
    uint32_t NextStamp()
    {
        if (!fForced.empty()) {
            uint32_t s = fForced.front();
            fForced.erase(fForced.begin());
            fStamp = std::max(fStamp, s);
            return s;
        }
        return ++fStamp;
    }
    int16_t Done(VPtrStream& ioOut, std::vector<uint8_t>& outReply)
    {
        (void)ioOut.CloseWriting();
        auto* p = static_cast<const uint8_t*>(ioOut.GetDataPtr());
        outReply.assign(p, p + ioOut.GetDataSize());
        return 0;
    }

    std::map<std::pair<uint32_t, int32_t>, Res> fRes;
    std::vector<std::pair<int32_t, int32_t>> fSyncRemovals;
    std::vector<uint32_t> fForced;
    std::map<int16_t, int> fCounts;
    uint32_t fStamp = 10;
    int32_t fSizeLie = 0;
    bool fSwap = false;
    bool fRefuse = false;
};

class ClientStoreTest : public ResTest {
protected:
    CPseudoResClientServer* Open()
    {
        CPseudoResClientServer* store = nullptr;
        EXPECT_EQ(fManager.OpenFileOnServer(&fServer, File("cache.8zc").Get(), VUUID(true), &store), 0);
        return store;
    }
    FakeServer fServer;
    CPseudoResManager fManager;
};

std::vector<std::string> gSeen;
void Listen(uint32_t, int32_t inID, int16_t inKind)
{
    gSeen.push_back(std::to_string(inID) + ":" + std::to_string(inKind));
}

TEST_F(ClientStoreTest, OpeningSynchronisesAndDataIsFetchedOnce)
{
    fServer.fRes[{kClientT, 1}] = {"hello", "greeting", 5};
    fServer.fRes[{kClientT, 2}] = {"second", "", 6};
    fServer.fRes[{1, 1}] = {"bookkeeping", "", 7};   // types 0 and 1 are not mirrored
    fServer.fSyncRemovals = {{int32_t(kClientT), 99}, {0, int32_t(Code("GONE"))}};   // absent: not an error
    for (bool swap : {false, true}) {
        SCOPED_TRACE(swap);
        fServer.fSwap = swap;
        fServer.fCounts.clear();
        CPseudoResClientServer* store = Open();
        ASSERT_NE(store, nullptr);
        EXPECT_EQ(store->GetKind(), kResKind_Database);
        EXPECT_EQ(fManager.GetCurFile(), store);
        EXPECT_EQ(fManager.FindRemoteFileByServerFileID(7), store);
        EXPECT_EQ(store->GetDatabaseStamp(), 10u);
        EXPECT_EQ(store->GetCache()->ReadCacheFileMarker(), 1234u);
        EXPECT_TRUE(store->FindID(kClientT, 1));
        EXPECT_FALSE(store->FindID(1, 1));
        VString name;
        ASSERT_EQ(store->GetResName(kClientT, 1, name), 0);
        EXPECT_EQ(name.ToStdString(), "greeting");

        int16_t err = -1;
        EXPECT_EQ(HandleText(store->GetRes(kClientT, 1, &err)), "hello");
        EXPECT_EQ(err, 0);
        EXPECT_EQ(HandleText(fManager.GetRes(kClientT, 1, nullptr)), "hello");
        EXPECT_EQ(fServer.fCounts[kResRequest_Fetch], 1);
        EXPECT_EQ(store->GetResSize(kClientT, 2), 6);   // fetches what is not cached
        EXPECT_EQ(fServer.fCounts[kResRequest_Fetch], 2);
        EXPECT_EQ(store->GetResSize(kClientT, 2), 6);
        EXPECT_EQ(fServer.fCounts[kResRequest_Fetch], 2);
        uint32_t stamp = 0;
        ASSERT_EQ(store->GetResStamp(kClientT, 1, stamp), 0);
        EXPECT_EQ(stamp, 5u);
        EXPECT_EQ(store->UniqueID32(kClientT, &err), 42);
        store->Close(true);
        EXPECT_EQ(fManager.FindRemoteFileByServerFileID(7), nullptr);
    }
}

TEST_F(ClientStoreTest, AClaimedSizeBeyondTheReplyIsRefused)
{
    fServer.fRes[{kClientT, 1}] = {"abc", "", 5};
    CPseudoResClientServer* store = Open();
    ASSERT_NE(store, nullptr);
    fServer.fSizeLie = 1000000;
    int16_t err = 0;
    EXPECT_EQ(store->GetRes(kClientT, 1, &err), nullptr);
    EXPECT_EQ(err, kPseudoRes_Failed);
    fServer.fSizeLie = 0;
    EXPECT_EQ(HandleText(store->GetRes(kClientT, 1, &err)), "abc");
    store->Close(true);
}

TEST_F(ClientStoreTest, OwnChangesAndServerActionsKeepTheCacheStampInOrder)
{
    gSeen.clear();
    LiveProcesses() = {2};
    resdetail::AddListenerForProcess(kClientT, &Listen, 2);
    CPseudoResClientServer* store = Open();
    ASSERT_NE(store, nullptr);
    ASSERT_EQ(store->GetDatabaseStamp(), 10u);

    // Accepted with the next stamp: the cache stamp moves at once.
    uint32_t stamp = 0;
    ASSERT_EQ(store->AddResData("mine", 4, kClientT, 1, nullptr, &stamp, true), 0);
    EXPECT_EQ(stamp, 11u);
    EXPECT_EQ(store->GetDatabaseStamp(), 11u);
    EXPECT_EQ(HandleText(store->GetRes(kClientT, 1, nullptr)), "mine");
    EXPECT_EQ(fServer.fCounts[kResRequest_Fetch], 0);

    // Accepted after another user's change: it waits for that action.
    fServer.fForced = {13};
    ASSERT_EQ(store->AddResData("late", 4, kClientT, 2, nullptr, &stamp, true), 0);
    EXPECT_EQ(store->GetDatabaseStamp(), 11u);
    EXPECT_EQ(store->GetPendingStamps(), (std::set<uint32_t>{13}));
    VResourceAction other;
    other.fKind = 3;
    other.fFileID = 7;
    other.fType = kClientT;
    other.fID = 5;
    other.fStamp = 12;
    other.fName = VString("theirs");
    CPseudoResClientServer::ExecOneResourceAction(&other, &fManager);
    EXPECT_EQ(store->GetDatabaseStamp(), 13u);
    EXPECT_TRUE(store->FindID(kClientT, 5));

    // Every resource of the type removed: announced with ID 0.
    VResourceAction removal;
    removal.fKind = 5;
    removal.fFileID = 7;
    removal.fType = kClientT;
    removal.fStamp = 14;
    CPseudoResClientServer::ExecOneResourceAction(&removal, &fManager);
    EXPECT_EQ(store->GetDatabaseStamp(), 14u);
    EXPECT_TRUE(store->GetPendingStamps().empty());
    EXPECT_EQ(store->CountRes(kClientT), 0);
    // An action for a file no store mirrors is dropped.
    removal.fFileID = 99;
    removal.fStamp = 30;
    CPseudoResClientServer::ExecOneResourceAction(&removal, &fManager);
    EXPECT_EQ(store->GetDatabaseStamp(), 14u);

    // A refused change leaves the cache as it was.
    fServer.fRefuse = true;
    EXPECT_EQ(store->AddResData("no", 2, kClientT, 3, nullptr, &stamp, true), -77);
    EXPECT_FALSE(store->FindID(kClientT, 3));

    resdetail::CheckResMessagesOfProcess(2);
    EXPECT_EQ(gSeen, (std::vector<std::string>{"1:3", "2:3", "5:3", "0:5", "3:3"}));
    DelListener(kClientT, &Listen);
    store->Close(true);
}

TEST(ResourceActionStream, RoundTripAndTruncation)
{
    for (uint8_t kind : {1, 2, 3, 4, 5, 9}) {
        SCOPED_TRACE(int(kind));
        VResourceAction a;
        a.fUnused = 77;
        a.fKind = kind;
        a.fFileID = -3;
        a.fType = kClientT;
        a.fID = -12;
        a.fStamp = 0xFFFFFFF0u;
        a.fModificationTime = VTime::Now();
        a.fName = VString("name");
        VPtrStream out;
        ASSERT_EQ(out.OpenWriting(), VE_OK);
        ASSERT_EQ(a.WriteToStream(&out), VE_OK);
        ASSERT_EQ(out.CloseWriting(), VE_OK);
        VConstPtrStream in(out.GetDataPtr(), out.GetDataSize());
        ASSERT_EQ(in.OpenReading(), VE_OK);
        VResourceAction b;
        ASSERT_EQ(b.ReadFromStream(&in), VE_OK);
        EXPECT_EQ(b.fUnused, 77u);
        EXPECT_EQ(b.fKind, kind);
        EXPECT_EQ(b.fFileID, -3);
        EXPECT_EQ(b.fType, kClientT);
        EXPECT_EQ(b.fID, -12);
        EXPECT_EQ(b.fStamp, kind <= 5 ? 0xFFFFFFF0u : 0u);
        if (kind == 1 || kind == 3) {
            EXPECT_EQ(b.fModificationTime.GetStamp(), a.fModificationTime.GetStamp());
        }
        if (kind == 2 || kind == 3) {
            EXPECT_EQ(b.fName.ToStdString(), "name");
        }
        // Every shorter stream is refused.
        for (VSize cut = 0; cut < out.GetDataSize(); ++cut) {
            VConstPtrStream part(out.GetDataPtr(), cut);
            ASSERT_EQ(part.OpenReading(), VE_OK);
            VResourceAction c;
            EXPECT_NE(c.ReadFromStream(&part), VE_OK) << cut;
        }
    }
}

}  // namespace
}  // namespace ovak::restest
