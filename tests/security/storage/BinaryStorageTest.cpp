// Users and groups of binary databases: a structure without 'PA8Z'
// resources opens with users 1 and 2 and "DEFAULT_SCHEMA" and saves all
// four resources, which a second opening reads back; the users-and-groups
// BLOB round-trips; legacy blocks in both layouts (deleted slots, names
// made unique, empty names) and blocks whose counts or records overrun.
#include <cstring>
#include <filesystem>
#include <map>

#include <gtest/gtest.h>
#include <unistd.h>

#include "app/startup/detail/V8ZStartupByteOrder.h"
#include "platform/core/VBlob.h"
#include "platform/core/VFile.h"
#include "platform/mac/MacHandles.h"
#include "resources/CPseudoResContainer.h"
#include "resources/CPseudoResFile.h"
#include "resources/VSwapMgr.h"
#include "resources/VSwapResource.h"
#include "tests/resources/support/ResFileFixture.h"
#include "security/VSecurityLegacy.h"
#include "security/VSecurityManager.h"

using namespace ovak;

namespace {

// The resources of one structure, in memory.
class BinaryMemoryStore : public CPseudoResContainer {
public:
    // Stores a copy, so the caller may free its buffer after the call. Saving the same type and ID
    // again replaces the earlier bytes, and a size of zero leaves an existing but empty resource,
    // which FindID still reports as present.
    int16_t AddResData(const void* inData, int32_t inSize, uint32_t inType, int32_t inID, const VResourceInfo*,
                       uint32_t*, bool) override
    {
        const auto* p = static_cast<const uint8_t*>(inData);
        fResources[{inType, inID}].assign(p, p + inSize);
        // Counts calls, not changes: saving identical bytes counts too. An empty map therefore
        // proves that no save took place. The key is the ID alone, so resources of different types
        // sharing an ID share a counter.
        ++fWrites[inID];
        return 0;
    }
    // An absent resource and a blob that cannot be filled give different results,
    // kPseudoRes_NotFound and -1, so a structure without resources can be told from a failed read.
    int16_t GetResBlob(uint32_t inType, int32_t inID, bool, VBlob& ioBlob, bool* outSwap) override
    {
        // The bytes come back in the order in which this same process wrote them, so no swap is
        // reported. Callers may pass null when they don't need the answer.
        if (outSwap != nullptr)
            *outSwap = false;
        auto it = fResources.find({inType, inID});
        if (it == fResources.end())
            return kPseudoRes_NotFound;
        if (ioBlob.SetSize(0) != VE_OK)
            return -1;
        // The condition covers the whole "or": an empty resource succeeds without calling PutData,
        // otherwise the result depends on that call.
        return it->second.empty() || ioBlob.PutData(it->second.data(), it->second.size()) == VE_OK ? 0 : -1;
    }
    bool FindID(uint32_t inType, int32_t inID) override { return fResources.count({inType, inID}) != 0; }

    std::map<std::pair<uint32_t, int32_t>, std::vector<uint8_t>> fResources;
    std::map<int32_t, int> fWrites;
};

constexpr uint32_t kStoragePA8Z = FourCC("PA8Z");

TEST(BinaryStorage, AStructureWithoutResourcesGetsTheDefaultsAndSavesAllFour)
{
    // Declared outside the inner block because both managers work on it through a plain pointer;
    // it has to outlive them.
    BinaryMemoryStore store;
    {
        // This reference ends with the inner block, so the second manager below can learn about
        // the password and the new user only from the bytes in the store.
        auto m = AdoptRef(new VSecurityManager(&store));
        ASSERT_TRUE(m->BaseOpened());
        EXPECT_TRUE(m->Exists(1) && m->Exists(2));
        EXPECT_TRUE(m->SQLSchemaExists(VString("DEFAULT_SCHEMA")));
        for (int32_t id = 0; id < 4; ++id) {
            // Must be asserted before the lookup below, since operator[] on the map would quietly
            // create an empty entry for a missing ID.
            ASSERT_TRUE(store.FindID(kStoragePA8Z, id)) << id;
            const std::vector<uint8_t>& bytes = store.fResources[std::make_pair(kStoragePA8Z, id)];
            // Guards the comparison that follows, which reads four bytes whatever the size of the
            // resource.
            ASSERT_GE(bytes.size(), 4u) << id;
            EXPECT_EQ(std::memcmp(bytes.data(), "GABV", 4), 0) << "a tagged bag stream";
        }
        ASSERT_TRUE(m->ChangeUserPassword(1, VString("boss")));
        EXPECT_EQ(m->CreateUser(eSMR_Admin, VString("Clerk")), -11);
        m->BaseClosed();
    }
    // Clears the counters but keeps the resources, so an entry found after the second opening can
    // come only from that opening.
    store.fWrites.clear();
    auto again = AdoptRef(new VSecurityManager(&store));
    ASSERT_TRUE(again->BaseOpened());
    EXPECT_TRUE(store.fWrites.empty()) << "nothing changed: nothing written";
    EXPECT_FALSE(again->IsFreeAccess());
    EXPECT_TRUE(again->ValidateUserPassword(1, false, VString("boss"), false));
    // Created as "Clerk" and looked up as "clerk": the search by name ignores case, and the user
    // keeps ID -11 across the reopening.
    EXPECT_EQ(again->FindUserByName(VString("clerk")), -11);
    EXPECT_EQ(again->GetUsersCount(eSMR_Admin), 1);
    // Saving the granters clears only their mark.
    again->SetGranterGroup(3000, 1, nullptr);
    ASSERT_TRUE(again->_SaveToPA8Z(eSMR_AccessGranters, false));
    EXPECT_FALSE(again->GetGranters()->IsDirty());
}

TEST(BinaryStorage, TheUsersAndGroupsBlobRoundTrips)
{
    auto m = AdoptRef(new VSecurityManager(false));
    m->_CreateDefaultUsersIfNeeded();
    const int32_t clerk = m->CreateUser(eSMR_Admin, VString("Clerk"));
    const int32_t staff = m->CreateGroup(eSMR_Admin, VString("Staff"));
    const std::vector<int32_t> members{clerk};
    ASSERT_TRUE(m->SetGroupAttributes(staff, VString("Staff"), 0, &members));
    // The handle belongs to this test, which frees it at the end; both refused imports below still
    // read from it.
    char** blob = m->CreateUGHandle(false);
    ASSERT_NE(blob, nullptr);
    auto other = AdoptRef(new VSecurityManager(false));
    // The importing manager starts with the default users only, so the clerk and the staff group
    // found later must come from the blob. The IDs are compared too, because the membership refers
    // to them.
    other->_CreateDefaultUsersIfNeeded();
    EXPECT_TRUE(other->LoadFromUGHandle(*blob, size_t(GetHandleSize(blob))));
    EXPECT_EQ(other->FindUserByName(VString("Clerk")), clerk);
    EXPECT_TRUE(other->IsInGroup(staff, clerk));
    EXPECT_FALSE(other->LoadFromUGHandle(*blob, 4)) << "shorter than 5 bytes";
    EXPECT_FALSE(other->LoadFromUGHandle(*blob, size_t(GetHandleSize(blob)) / 2)) << "a truncated bag";
    EXPECT_EQ(other->FindUserByName(VString("Clerk")), clerk) << "a refused import changes nothing";
    effhandle(blob);
}

// A legacy block in native order, unscrambled.
struct Block {
    // Grows on demand as fields are put at absolute offsets. Gaps are filled with zeros, and
    // writing at a lower offset patches a field without changing the size, which is how the tests
    // below damage finished blocks.
    std::vector<uint8_t> fBytes;
    template <class T>
    void Put(size_t inAt, T inValue)
    {
        if (fBytes.size() < inAt + sizeof(T))
            fBytes.resize(inAt + sizeof(T));
        // Copied bytewise because a field offset need not be aligned for T.
        std::memcpy(fBytes.data() + inAt, &inValue, sizeof(T));
    }
    // Writes a length byte followed by the characters, with no terminator: "Ann" becomes 3, 'A',
    // 'n', 'n'. The text has to stay under 256 characters to fit that byte, and its width is not
    // checked against the record's field.
    void PutText(size_t inAt, const char* inText)
    {
        const size_t n = std::strlen(inText);
        Put<uint8_t>(inAt, uint8_t(n));
        for (size_t i = 0; i < n; ++i)
            Put<uint8_t>(inAt + 1 + i, uint8_t(inText[i]));
    }
};

// Lays out the header, then user records of fixed size, then group records whose size depends on
// their members. A null user name makes a deleted slot that still fills a whole record, so later
// users keep their positions. Group members are such positions, counted from 1.
Block NewerBlock(const std::vector<const char*>& inUsers,
                 const std::vector<std::pair<const char*, std::vector<int16_t>>>& inGroups)
{
    using namespace PA8ZLegacy;
    Block b;
    b.Put<uint16_t>(0, kSignature);
    b.Put<int16_t>(2, int16_t(inUsers.size()));
    b.Put<int16_t>(4, int16_t(inGroups.size()));
    size_t at = kNewerHeader;
    for (const char* name : inUsers) {
        b.Put<int32_t>(at + kMarker, name == nullptr ? kDeletedSlot : 0);
        b.PutText(at + kName, name == nullptr ? "" : name);
        b.Put<int16_t>(at + kUseCount, 3);
        // Three 16-bit values in the order day, month, year: 2, 5, 2001 is 2 May 2001, which the
        // position test reads back as 20010502.
        b.Put<int16_t>(at + kDate, 2);
        b.Put<int16_t>(at + kDate + 2, 5);
        b.Put<int16_t>(at + kDate + 4, 2001);
        b.Put<int32_t>(at + kOwner + 0, 0);
        at += kUserRecord;
    }
    for (auto& [name, members] : inGroups) {
        b.Put<int16_t>(at + kGroupCount, int16_t(members.size()));
        b.PutText(at + kGroupName, name);
        // The member count is stored twice in a group record. Tests change one copy to make the
        // record contradict itself, or both to make it overrun the block.
        b.Put<int16_t>(at + kGroupCount2, int16_t(members.size()));
        b.Put<int16_t>(at + kGroupOwner, 1);
        for (size_t m = 0; m < members.size(); ++m)
            b.Put<int16_t>(at + kGroupMembers + 2 * m, members[m]);
        at += kGroupHeader + 2 * members.size();
    }
    // Put extends the block only as far as the last field written. This adds the zeros that
    // complete the final record, without which it would be too short for its layout.
    b.fBytes.resize(at);
    return b;
}

// Takes a plain block, scrambles it as the loader expects and reads it into ioTarget. The handle
// stays the caller's, so it is freed here whether or not the load succeeds.
bool Load(VSecurityManager& ioManager, VSecurityProvider& ioTarget, const Block& inBlock)
{
    VScrambleKey blockKey, passwordKey;
    sec_GetScrambleKeys(nullptr, blockKey, passwordKey);
    char** handle = nouvhandle(int32_t(inBlock.fBytes.size()));
    std::memcpy(*handle, inBlock.fBytes.data(), inBlock.fBytes.size());
    sec_Scramble(reinterpret_cast<uint8_t*>(*handle), inBlock.fBytes.size(), blockKey);
    const bool ok = ioManager._LoadProviderOldHandle(eSMR_Design, handle, nullptr, &ioTarget);
    effhandle(handle);
    return ok;
}

TEST(LegacyBlocks, PositionsNamesAndGroupsOfTheNewerLayout)
{
    auto m = AdoptRef(new VSecurityManager(false));
    VRefPtr<VSecurityProvider> target = AdoptRef(new VSecurityProvider(m.Get(), eSMR_Design, nullptr));
    // Slots 1 and 3 are deleted, so the three users called Ann sit at positions 2, 4 and 5 and
    // keep those numbers as IDs. The repeats get "#1" and "#2" in order of position.
    Block b = NewerBlock({nullptr, "Ann", nullptr, "Ann", "Ann"}, {{"Sales", {2, 4}}, {"Sales", {}}, {"", {5}}});
    ASSERT_TRUE(Load(*m, *target, b));
    VItemsIndex<VUser>* users = target->GetUsers();
    EXPECT_EQ(users->GetCount(), 3u);
    VString name;
    EXPECT_TRUE(users->GetName(2, name) && name.ToStdString() == "Ann");
    EXPECT_TRUE(users->GetName(4, name) && name.ToStdString() == "Ann#1");
    EXPECT_TRUE(users->GetName(5, name) && name.ToStdString() == "Ann#2");
    VItemsIndex<VGroup>* groups = target->GetGroups();
    // Group IDs are 15000 plus the position, so the second "Sales" is 15002. The group without a
    // name, at position 3, is named "#3" after that position.
    EXPECT_TRUE(groups->GetName(15002, name) && name.ToStdString() == "Sales#1");
    EXPECT_TRUE(groups->GetName(15003, name) && name.ToStdString() == "#3");
    EXPECT_TRUE(groups->GetByID(15001)->HasMember(4));
    int32_t d = 0, mo = 0, y = 0;
    users->GetByID(2)->GetLastUseTime(d, mo, y);
    EXPECT_EQ(y * 10000 + mo * 100 + d, 20010502);
    EXPECT_EQ(users->GetByID(2)->GetUseCount(), 3);
}

TEST(LegacyBlocks, OlderLayoutGivesUsersOnlyAndOverrunsStopTheReading)
{
    using namespace PA8ZLegacy;
    VScrambleKey passwordKey;
    std::vector<VLegacyUser> users;
    std::vector<VLegacyGroup> groups;
    // Older layout: two users, a group count that is not read.
    Block older;
    // The older layout has no signature: its user count stands at offset 0, where newer blocks
    // hold kSignature. Its user records also have their own size, kOldUserRecord, while the name
    // offset is shared.
    older.Put<int16_t>(0, 2);
    older.Put<int16_t>(2, 5);
    older.PutText(kOlderHeader + kName, "Old");
    older.PutText(kOlderHeader + kOldUserRecord + kName, "Older");
    // Leaves ten zero bytes after the second user, so data does remain where groups might be
    // looked for, and the group list must still come out empty.
    older.fBytes.resize(kOlderHeader + 2 * kOldUserRecord + 10);
    sec_ReadLegacyBlock(older.fBytes.data(), older.fBytes.size(), passwordKey, users, groups);
    ASSERT_EQ(users.size(), 2u);
    EXPECT_EQ(users[1].fName.ToStdString(), "Older");
    EXPECT_TRUE(groups.empty());

    // Counts far beyond the bytes, a name length past its field and a
    // group whose members overrun: read what fits, never past the end.
    Block b = NewerBlock({"A", "B"}, {{"G", {1, 2}}});
    b.Put<int16_t>(2, 30000);
    b.Put<uint8_t>(kNewerHeader + kName, 250);
    sec_ReadLegacyBlock(b.fBytes.data(), b.fBytes.size(), passwordKey, users, groups);
    // An upper bound rather than an exact count, since the header promises 30000 users and the
    // first name claims 250 characters.
    EXPECT_LE(users.size(), 2u);
    Block g = NewerBlock({"A"}, {{"G", {1, 2}}});
    // The group record begins right after the only user. Both counts are raised together so that
    // they agree, and the record fails only because 400 members need 800 bytes where 4 were
    // written.
    g.Put<int16_t>(kNewerHeader + kUserRecord + kGroupCount, 400);
    g.Put<int16_t>(kNewerHeader + kUserRecord + kGroupCount2, 400);
    sec_ReadLegacyBlock(g.fBytes.data(), g.fBytes.size(), passwordKey, users, groups);
    // The user read before the bad group is kept. The vectors are reused from the calls above and
    // held two users after the first, so a size of 1 also shows that the reader replaces their
    // content instead of appending.
    EXPECT_EQ(users.size(), 1u);
    EXPECT_TRUE(groups.empty());

    // The flipper flags what does not fit and leaves the block scrambled.
    VScrambleKey blockKey = sec_KeyFromHex(VString("0102"));
    Block good = NewerBlock({"A"}, {{"G", {1}}});
    std::vector<uint8_t> bytes = good.fBytes;
    sec_Scramble(bytes.data(), bytes.size(), blockKey);
    // The first argument gives the direction: false turns a block in the platform's order to the
    // other one, true turns it back. The counts must be read in the right order to find the
    // records, so the two calls can't be exchanged.
    EXPECT_TRUE(SwapPA8Z_60(false, bytes.size(), bytes.data(), blockKey));
    EXPECT_TRUE(SwapPA8Z_60(true, bytes.size(), bytes.data(), blockKey));
    // Scrambling again with the same key restores the plain bytes, so one function serves both
    // ways.
    sec_Scramble(bytes.data(), bytes.size(), blockKey);
    EXPECT_EQ(bytes, good.fBytes) << "two flips give the block back";
    std::vector<uint8_t> overrun = g.fBytes;
    EXPECT_FALSE(SwapPA8Z_60(false, overrun.size(), overrun.data(), blockKey));
    std::vector<uint8_t> extra = good.fBytes;
    extra.push_back(0);
    EXPECT_FALSE(SwapPA8Z_60(false, extra.size(), extra.data(), blockKey)) << "bytes left over";
    std::vector<uint8_t> tiny = {1, 2, 3};
    // Three bytes cannot hold even the signature and the two counts, which take six. Such a block
    // is accepted and left untouched.
    EXPECT_TRUE(SwapPA8Z_60(true, tiny.size(), tiny.data(), blockKey));
    EXPECT_EQ(tiny, (std::vector<uint8_t>{1, 2, 3}));
}

// Older files keep their users and groups as legacy blocks in big-endian
// order; the resources layer's conversion of older formats hands type
// "PA8Z" to the users-and-groups flipper installed at start-up. A sound
// block reads back as the platform's block, still scrambled; a block whose
// group records do not hold raises the layer's byte-swap error flag.
TEST(LegacyBlocks, BlocksOfTheOtherByteOrderReadThroughTheResourcesConversion)
{
    using namespace restest;
    // Has to run before the first GetRes below, because the conversion relies on the flipper that
    // this call installs.
    ASSERT_EQ(InstallLegacyByteOrder(VFilePath(VString(OVAK_SOURCE_DIR "/app_resources/"))), 0);
    VScrambleKey blockKey, passwordKey;
    sec_GetScrambleKeys(nullptr, blockKey, passwordKey);
    ASSERT_FALSE(blockKey.empty());
    // The stored form: scrambled, then flipped towards the other order.
    auto stored = [&](std::vector<uint8_t> inNative) {
        sec_Scramble(inNative.data(), inNative.size(), blockKey);
        (void)SwapPA8Z_60(false, inNative.size(), inNative.data(), blockKey);
        return inNative;
    };
    const Block sound = NewerBlock({"Ann", nullptr, "Bob"}, {{"Sales", {1, 3}}, {"Stock", {3}}});
    Block damaged = NewerBlock({"Ann"}, {{"Sales", {1}}});
    // Only the second count changes: the record now says 1 member in one place and 7 in the other.
    damaged.Put<int16_t>(PA8ZLegacy::kNewerHeader + PA8ZLegacy::kUserRecord + PA8ZLegacy::kGroupCount2, 7);
    const std::vector<uint8_t> foreignSound = stored(sound.fBytes);
    ASSERT_NE(foreignSound, sound.fBytes);
    const std::vector<FixtureRes> resources = {{kStoragePA8Z, 0, {Raw(foreignSound)}},
                                               {kStoragePA8Z, 1, {Raw(stored(damaged.fBytes))}}};
    // The process ID keeps test runs that share the temporary directory out of each other's files.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("pa8z-order-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::string path = (folder / "older.res").string();
    WriteFile(path, BuildResFile(resources, true));

    VRefPtr<VFile> file = AdoptRef(new VFile(VFilePath(VString(path.c_str()))));
    // Held by a plain pointer because Close deletes the object; it must not be used after that
    // call.
    auto* store = new CPseudoResFile(file.Get(), true, nullptr);
    ASSERT_EQ(store->Init(false, true), 0);
    ASSERT_TRUE(store->IsSwapped());
    store->SetSwapProc(&SwapResource_60);   // as the readers of older files do

    VSwapMgr::SetErrSwap(true);
    int16_t error = 0;
    char** handle = store->GetRes(kStoragePA8Z, 0, &error);
    ASSERT_NE(handle, nullptr) << error;
    EXPECT_FALSE(VSwapMgr::GetErrSwap());
    // Works on a copy, so unscrambling does not alter the bytes behind the store's handle.
    std::vector<uint8_t> got(*handle, *handle + GetHandleSize(handle));
    sec_Scramble(got.data(), got.size(), blockKey);
    EXPECT_EQ(got, sound.fBytes) << "the platform's block, byte for byte";
    std::vector<VLegacyUser> users;
    std::vector<VLegacyGroup> groups;
    sec_ReadLegacyBlock(got.data(), got.size(), passwordKey, users, groups);
    ASSERT_EQ(users.size(), 2u);
    EXPECT_EQ(users[1].fName.ToStdString(), "Bob");
    // The deleted slot yields no entry, so Bob is at index 1 but keeps position 3. The members
    // below are positions, not indexes into the users vector.
    EXPECT_EQ(users[1].fPosition, 3);
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups[0].fMembers, (std::vector<int32_t>{1, 3}));

    // A damaged block is still handed out with a valid handle; only the flag tells the caller that
    // the conversion failed.
    ASSERT_NE(store->GetRes(kStoragePA8Z, 1, &error), nullptr);
    EXPECT_TRUE(VSwapMgr::GetErrSwap()) << "inconsistent group records are flagged";
    store->Close(false);   // deletes the store
    // The flag is shared by the whole process, so it is put back for the tests that run
    // afterwards.
    VSwapMgr::SetErrSwap(false);
    std::filesystem::remove_all(folder);
}

}   // namespace
