// Users and groups of older versions: group indexes into IDs; an older
// structure's legacy blocks and access granters converted through the
// opening's structure conversion (the blocks saved as bags, the granters
// given their groups and removed, the parameters' group references turned
// into IDs); the format version raised at opening (the SQL schema rights of
// version 1, the names of version 2); and a binary database with
// administration users written as a project's "directory.json".
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include <gtest/gtest.h>
#include <unistd.h>

#include "prefs/V8ZSettingsGeneralKeys.h"
#include "prefs/V8ZSettingsServerKeys.h"
#include "prefs/V8ZSettingsWebKeys.h"
#include "project/V8ZProject.h"
#include "opening/V8ZDatabase_application.h"
#include "opening/structure/V8ZStructureConversion.h"
#include "platform/core/VBlob.h"
#include "platform/core/VFile.h"
#include "platform/core/VFolder.h"
#include "platform/core/VStream.h"
#include "platform/mac/MacHandles.h"
#include "resources/CPseudoResContainer.h"
#include "security/VSecurityLegacy.h"
#include "security/VSecurityLogin.h"
#include "security/VSecurityManager.h"
#include "toolbox/tasks/VPreferences.h"

using namespace ovak;

namespace {

// Runs legacy security data through conversion and reads it back through a newly opened manager,
// so the assertions see what was stored and not only what stood in memory. MemoryStore holds the
// structure's resources as raw bytes that tests may fill, damage or compare. The index test works
// on a manager alone, the older structures and the format versions go through the store, and the
// project test goes on from the store to files on disk. Stores are lent to databases by raw
// pointer, so a test detaches its store before it ends.
constexpr uint32_t kPA8Z = FourCC("PA8Z");
// Four bytes that hold a group index, under a resource ID that is also the granter's ID: 3000 with
// index 1 later answers as granter 3000 with group 15001.
constexpr uint32_t kGrac = FourCC("grac");
constexpr uint32_t kPR8Z = FourCC("PR8Z");

// The resources of one structure, in memory.
class MemoryStore : public CPseudoResContainer {
public:
    int16_t AddResData(const void* inData, int32_t inSize, uint32_t inType, int32_t inID, const VResourceInfo*,
                       uint32_t*, bool) override
    {
        const auto* p = static_cast<const uint8_t*>(inData);
        // Replaces whatever was stored under the same type and ID, so saving a converted bag
        // overwrites the legacy block in its place.
        fResources[{inType, inID}].assign(p, p + inSize);
        return 0;
    }
    int16_t GetResBlob(uint32_t inType, int32_t inID, bool, VBlob& ioBlob, bool* outSwap) override
    {
        if (outSwap != nullptr)
            *outSwap = false;
        auto it = fResources.find({inType, inID});
        if (it == fResources.end())
            return kPseudoRes_NotFound;
        if (ioBlob.SetSize(0) != VE_OK)
            return -1;
        // An empty resource counts as found: the blob stays at size 0 and the answer is 0, so
        // callers can tell it from a missing one.
        return it->second.empty() || ioBlob.PutData(it->second.data(), it->second.size()) == VE_OK ? 0 : -1;
    }
    bool FindID(uint32_t inType, int32_t inID) override { return fResources.count({inType, inID}) != 0; }
    int16_t RemoveResource(uint32_t inType, int32_t inID) override
    {
        return fResources.erase({inType, inID}) != 0 ? 0 : kPseudoRes_NotFound;
    }
    int16_t GetResIDList(uint32_t inType, std::vector<int32_t>& ioIDs) override
    {
        ioIDs.clear();
        for (auto& [key, bytes] : fResources)
            if (key.first == inType)
                ioIDs.push_back(key.second);
        return 0;
    }
    // Tells a converted set from a legacy block by the first four bytes. A missing or shorter
    // resource answers false, and the length is tested before the comparison reads the bytes.
    bool IsBag(uint32_t inType, int32_t inID)
    {
        auto it = fResources.find({inType, inID});
        return it != fResources.end() && it->second.size() >= 4 && std::memcmp(it->second.data(), "GABV", 4) == 0;
    }
    void Put32(uint32_t inType, int32_t inID, int32_t inValue)
    {
        std::vector<uint8_t>& bytes = fResources[{inType, inID}];
        bytes.resize(4);
        std::memcpy(bytes.data(), &inValue, 4);
    }

    std::map<std::pair<uint32_t, int32_t>, std::vector<uint8_t>> fResources;
};

// A legacy block of the newer layout, scrambled as it is stored: users by
// name, groups by name with their members.
std::vector<uint8_t> LegacyBlock(const std::vector<const char*>& inUsers,
                                 const std::vector<std::pair<const char*, std::vector<int16_t>>>& inGroups)
{
    using namespace PA8ZLegacy;
    // Only the header and the fixed-size user records are allocated here, all zero. Groups vary in
    // length with their members, so each is appended later at the block's current end.
    std::vector<uint8_t> b(kNewerHeader + kUserRecord * inUsers.size());
    // Asks for b.data() at each call, because the resize for a group may move the buffer and an
    // address kept from before would dangle.
    auto put16 = [&](size_t inAt, int16_t inValue) { std::memcpy(b.data() + inAt, &inValue, 2); };
    // Writes a length byte and then the characters without a terminator: "Sales" becomes 5
    // followed by its five letters.
    auto text = [&](size_t inAt, const char* inText) {
        b[inAt] = uint8_t(std::strlen(inText));
        std::memcpy(b.data() + inAt + 1, inText, std::strlen(inText));
    };
    put16(0, int16_t(kSignature));
    put16(2, int16_t(inUsers.size()));
    put16(4, int16_t(inGroups.size()));
    for (size_t u = 0; u < inUsers.size(); ++u)
        text(kNewerHeader + kUserRecord * u + kName, inUsers[u]);
    for (auto& [name, members] : inGroups) {
        const size_t at = b.size();
        // A group takes its header plus two bytes a member, so Sales with the one member 3 adds
        // kGroupHeader + 2 bytes.
        b.resize(at + kGroupHeader + 2 * members.size());
        put16(at + kGroupCount, int16_t(members.size()));
        text(at + kGroupName, name);
        put16(at + kGroupCount2, int16_t(members.size()));
        put16(at + kGroupOwner, 1);
        for (size_t m = 0; m < members.size(); ++m)
            put16(at + kGroupMembers + 2 * m, members[m]);
    }
    VScrambleKey blockKey, passwordKey;
    sec_GetScrambleKeys(nullptr, blockKey, passwordKey);
    // Comes last, since it covers the whole block, header included, and the fields above are
    // written in plain form. Applying it a second time with the same key gives the plain bytes
    // back, which a later test uses.
    sec_Scramble(b.data(), b.size(), blockKey);
    return b;
}

// The stored design set's bag with its "version" replaced.
void SetStoredVersion(MemoryStore& ioStore, int32_t inVersion)
{
    // A reference into the store, so the assignment at the end replaces the stored bag itself. The
    // design set must have been saved as a bag before this is called.
    std::vector<uint8_t>& bytes = ioStore.fResources[{kPA8Z, 0}];
    VRefPtr<VValueBag> bag = AdoptRef(new VValueBag());
    VConstPtrStream in(bytes.data(), bytes.size());
    ASSERT_EQ(in.OpenReading(), VE_OK);
    ASSERT_EQ(bag->ReadFromStream(&in), VE_OK);
    (void)bag->SetLong(PA8ZSecurityItem::version, inVersion);
    VPtrStream out;
    ASSERT_EQ(out.OpenWriting(), VE_OK);
    ASSERT_EQ(bag->WriteToStream(&out), VE_OK);
    ASSERT_EQ(out.CloseWriting(), VE_OK);
    const auto* p = static_cast<const uint8_t*>(out.GetDataPtr());
    bytes.assign(p, p + out.GetDataSize());
}

// A binary database over the store, with a settings layer of its own.
VRefPtr<V8ZDatabase_application> BinaryDatabase(MemoryStore& ioStore)
{
    VRefPtr<VFile> structure = AdoptRef(new VFile(VFilePath(VString("/tmp/ovak-conversion/Old.8zb"))));
    auto db = AdoptRef(new V8ZDatabase_application(structure.Get(), nullptr, false, false));
    db->GetSettings().fStructure = AdoptRef(new VPreferences);
    db->GetSettings().fUser = AdoptRef(new VPreferences(db->GetSettings().fStructure.Get()));
    db->SetFirstResourceContainer(&ioStore);
    db->SetStructureWritable(true);
    return db;
}

TEST(GroupIndexes, IndexesOfBothSetsBecomeIDs)
{
    auto m = AdoptRef(new VSecurityManager(false));
    for (const char* name : {"A", "B", "C"})
        ASSERT_NE(m->CreateGroup(eSMR_Design, VString(name)), 0);
    const struct {
        int32_t fIndex, fID;
        // Index i up to the number n of design groups becomes 15000 + i; the larger ones here
        // become -(15001 + i - n). With n = 3, index 2 gives 15002 and index 4 gives -(15001 + 1)
        // = -15002. The negative index counts in the administration set, so -1 gives -15001. The
        // values 0, 20000 and -15001 stay as they are and answer false.
        bool fChanged;
    } cases[] = {{2, 15002, true},   {3, 15003, true}, {4, -15002, true},     {5, -15003, true},
                 {-1, -15001, true}, {0, 0, false},    {20000, 20000, false}, {-15001, -15001, false}};
    for (const auto& c : cases) {
        int32_t value = c.fIndex;
        EXPECT_EQ(m->_ConvertGroupIDFromIndex(value), c.fChanged) << c.fIndex;
        EXPECT_EQ(value, c.fID) << c.fIndex;
    }
}

class OlderStructure : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Users get their IDs from their position in the block, so Ann in third place is user 3,
        // the member that Sales lists. In the administration block counting starts at -11, which
        // makes Clerk the member of Clerks.
        fStore.fResources[{kPA8Z, 0}] = LegacyBlock({"Designer", "Administrator", "Ann"}, {{"Sales", {3}}});
        fStore.fResources[{kPA8Z, 1}] = LegacyBlock({"Clerk"}, {{"Clerks", {-11}}});
        fStore.Put32(kGrac, 3000, 1);    // the first design group
        fStore.Put32(kGrac, 3002, -1);   // the first administration group
    }
    // Builds a new manager at each call, so its answers come from the store and not from the
    // objects that did the conversion.
    VRefPtr<VSecurityManager> Open()
    {
        auto m = AdoptRef(new VSecurityManager(&fStore));
        EXPECT_TRUE(m->BaseOpened());
        return m;
    }
    MemoryStore fStore;
};

TEST_F(OlderStructure, TheOpeningsConversionSavesBagsGivesGrantersTheirGroupsAndConvertsTheParameters)
{
    security_InstallOpeningHooks();
    VRefPtr<V8ZDatabase_application> db = BinaryDatabase(fStore);
    // A version 15 parameters block whose three group references are
    // indexes: design group 1, none, and index 2 past the one design group.
    std::vector<uint8_t> parameters(72, 0);
    const int32_t version = 15, refs[] = {1, 0, 2};
    std::memcpy(parameters.data() + 4, &version, 4);
    std::memcpy(parameters.data() + 8, &version, 4);
    for (int i = 0; i < 3; ++i)
        std::memcpy(parameters.data() + 48 + 4 * i, &refs[i], 4);
    ASSERT_TRUE(ConvertStructureFromOlderVersion(db.Get(), parameters, 2));

    EXPECT_TRUE(fStore.IsBag(kPA8Z, 0));
    EXPECT_TRUE(fStore.IsBag(kPA8Z, 1));
    EXPECT_FALSE(fStore.FindID(kGrac, 3000)) << "a converted granter's resource is removed";
    EXPECT_FALSE(fStore.FindID(kGrac, 3002));
    int32_t converted[3];
    std::memcpy(converted, parameters.data() + 48, 12);
    EXPECT_EQ(converted[0], 15001);
    EXPECT_EQ(converted[1], 0);
    // Index 2 is one past the single design group, so it becomes -(15001 + 2 - 1) = -15002. The
    // result does not depend on such a group existing: the administration set here holds just
    // -15001.
    EXPECT_EQ(converted[2], -15002);

    auto m = Open();
    EXPECT_EQ(m->FindUserByName(VString("Ann")), 3);
    EXPECT_EQ(m->FindUserByName(VString("Clerk")), -11);
    EXPECT_TRUE(m->IsInGroup(15001, 3));
    EXPECT_TRUE(m->IsInGroup(-15001, -11));
    EXPECT_EQ(m->GetGranterGroup(3000, nullptr), 15001);
    VString name;
    ASSERT_NE(m->GetGranters()->GetByID(3000), nullptr);
    EXPECT_EQ(m->GetGranters()->GetByID(3000)->GetName().ToStdString(), "WEB");
    EXPECT_EQ(m->GetGranterGroup(3002, nullptr), -15001);
    // A second run finds bags and no granters: nothing changes.
    const auto before = fStore.fResources;
    // Takes the parameters as the first run left them, so 15001 now stands where index 1 was and
    // has to be recognised as an ID.
    ASSERT_TRUE(ConvertStructureFromOlderVersion(db.Get(), parameters, 2));
    EXPECT_EQ(fStore.fResources[std::make_pair(kPA8Z, 0)], before.at({kPA8Z, 0}));
    std::memcpy(converted, parameters.data() + 48, 12);
    EXPECT_EQ(converted[0], 15001) << "an ID is not converted again";
    db->SetFirstResourceContainer(nullptr);
}

TEST_F(OlderStructure, BadResourcesAreNotConvertedAndTheRecordIsRewrittenOnlyWhenNeeded)
{
    // A granter of fewer than 4 bytes, a block of another ID, an empty
    // block: not handled.
    char** handle = nouvhandle(3);
    EXPECT_FALSE(VSecurityManager::ConvertFromOlders(&fStore, kGrac, 3005, handle, false));
    effhandle(handle);
    handle = nouvhandle(0);
    EXPECT_FALSE(VSecurityManager::ConvertFromOlders(&fStore, kPA8Z, 0, handle, false));
    effhandle(handle);
    // A block's resource ID names its set, 0 for design and 1 for administration, so 2 belongs to
    // neither.
    handle = nouvhandle(8);
    EXPECT_FALSE(VSecurityManager::ConvertFromOlders(&fStore, kPA8Z, 2, handle, false));
    effhandle(handle);
    EXPECT_FALSE(VSecurityManager::ConvertFromOldersPostProcessor(nullptr));

    // A block cut in its last user record keeps the users before it.
    std::vector<uint8_t> cut = LegacyBlock({"Ann", "Bob"}, {});
    // With no groups the user records end the block, so dropping 20 bytes damages Bob's record
    // while the header still counts two users. The conversion succeeds all the same.
    cut.resize(cut.size() - 20);
    handle = nouvhandle(int32_t(cut.size()));
    std::memcpy(*handle, cut.data(), cut.size());
    EXPECT_TRUE(VSecurityManager::ConvertFromOlders(&fStore, kPA8Z, 0, handle, false));
    effhandle(handle);
    EXPECT_TRUE(fStore.IsBag(kPA8Z, 0));

    // A block over 32,767 bytes stored unscrambled, taken as such: the
    // caller's handle becomes a scrambled copy that reads as the block.
    std::vector<const char*> many(300, "Staff");
    many[0] = "First";
    std::vector<uint8_t> plain = LegacyBlock(many, {});
    VScrambleKey blockKey, passwordKey;
    sec_GetScrambleKeys(nullptr, blockKey, passwordKey);
    sec_Scramble(plain.data(), plain.size(), blockKey);   // back to the stored plain bytes
    ASSERT_GT(plain.size(), 32767u);
    char** original = nouvhandle(int32_t(plain.size()));
    std::memcpy(*original, plain.data(), plain.size());
    // The call replaces the handle in the caller's variable, so the first one is also kept in
    // original. Afterwards there are two handles, and both are freed below.
    handle = original;
    EXPECT_TRUE(VSecurityManager::ConvertFromOlders(&fStore, kPA8Z, 0, handle, true));
    EXPECT_NE(handle, original);
    EXPECT_EQ(std::memcmp(*original, plain.data(), plain.size()), 0) << "the caller's block is left as it was";
    effhandle(handle);
    effhandle(original);
    {
        auto m = Open();
        EXPECT_EQ(m->FindUserByName(VString("First")), 1);
        EXPECT_EQ(m->GetUsersCount(eSMR_Design), 300);
        // Positions 2 to 300 are all named Staff. User 2 can keep the bare name, so numbering from
        // the first repeat at position 3 gives position 300 the suffix 298.
        EXPECT_EQ(m->FindUserByName(VString("Staff#298")), 300) << "same names made unique";
    }

    // The record in the store: group references of 0 and SQL schemas that
    // exist leave it as it was; an index is converted and written.
    fStore.fResources.erase({kPA8Z, 1});
    fStore.fResources.erase({kGrac, 3000});
    fStore.fResources.erase({kGrac, 3002});
    {
        auto m = Open();
    }   // the schemas exist now
    std::vector<uint8_t> record(72, 0);
    fStore.fResources[{kPR8Z, 0}] = record;
    fStore.fResources[{kPR8Z, 0}].push_back(0xEE);   // a mark the unchanged record keeps
    ASSERT_TRUE(VSecurityManager::ConvertFromOldersPostProcessor(&fStore));
    // The record was 72 bytes before the mark was added, so 73 here means that it was not written
    // back.
    EXPECT_EQ(fStore.fResources[std::make_pair(kPR8Z, 0)].size(), 73u);
    const int32_t index = 1;
    std::memcpy(fStore.fResources[std::make_pair(kPR8Z, 0)].data() + 52, &index, 4);
    ASSERT_TRUE(VSecurityManager::ConvertFromOldersPostProcessor(&fStore));
    int32_t id = 0;
    std::memcpy(&id, fStore.fResources[std::make_pair(kPR8Z, 0)].data() + 52, 4);
    // The store's design set has users but n = 0 groups, so index 1 gives -(15001 + 1 - 0) =
    // -15002.
    EXPECT_EQ(id, -15002) << "no design group: index 1 lies past the design groups";
}

TEST(FormatVersion, OlderSetsGetTheSchemaRightsOfTheSettingsAndTheirNamesMended)
{
    MemoryStore store;
    {
        auto m = AdoptRef(new VSecurityManager(&store));
        ASSERT_TRUE(m->BaseOpened());
        const int32_t group = m->CreateGroup(eSMR_Design, VString("Readers"));
        // The first argument picks the right and the second the schema: 1 sets read-only, as the
        // first figure of the rights string shows, while the project test passes 2 and finds its
        // group under read-write.
        ASSERT_EQ(m->SQLSchemaGrant(1, 1, group), VE_OK);
        ASSERT_NE(m->CreateGroup(eSMR_Design, VString("*")), 0);
        m->BaseClosed();
    }
    const auto rights = [&](VSecurityManager& inManager) {
        // Started at -5, which no expected answer contains, so an output that the call leaves
        // unset shows up in the string.
        int32_t r = -5, w = -5, a = -5;
        EXPECT_EQ(inManager.SQLSchemaDescribe(1, &r, &w, &a), VE_OK);
        return std::to_string(r) + "/" + std::to_string(w) + "/" + std::to_string(a);
    };
    // The current version: nothing is touched.
    VRefPtr<V8ZDatabase_application> db = BinaryDatabase(store);
    {
        auto m = AdoptRef(new VSecurityManager(db.Get()));
        ASSERT_TRUE(m->BaseOpened());
        EXPECT_EQ(rights(*m), "15001/0/1");
        EXPECT_NE(m->FindGroupByName(VString("*")), 0);
    }
    // Version 1 with the default settings: read-only and read-write for
    // everyone, all rights for nobody; the group "*" is renamed.
    SetStoredVersion(store, 1);
    {
        // Opened over the database and not the bare store, because the schema rights of version 1
        // are taken from the database's settings.
        auto m = AdoptRef(new VSecurityManager(db.Get()));
        ASSERT_TRUE(m->BaseOpened());
        EXPECT_EQ(rights(*m), "0/0/1");
        EXPECT_EQ(m->FindGroupByName(VString("*")), 0);
        EXPECT_EQ(m->GetDesignProvider()->GetVersion(), 3);
        // The upgrade has just set read-only back to 0. Granting it to 15001 again gives the
        // version 2 step a value that would visibly change if the rights were touched.
        ASSERT_EQ(m->SQLSchemaGrant(1, 1, 15001), VE_OK);
        m->BaseClosed();
    }
    // Version 2 leaves the rights alone; without a database the version
    // is raised all the same.
    SetStoredVersion(store, 2);
    {
        auto m = AdoptRef(new VSecurityManager(&store));
        ASSERT_TRUE(m->BaseOpened());
        EXPECT_EQ(rights(*m), "15001/0/1");
        EXPECT_EQ(m->GetDesignProvider()->GetVersion(), 3);
    }
    db->SetFirstResourceContainer(nullptr);
}

class BinaryToProject : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "ovak_conversion_XXXXXX").string();
        // mkdtemp writes the chosen name over the Xs in place, so it needs a writable buffer, and
        // fRoot can be built only afterwards.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        fRoot = std::string(pattern) + "/";
        VFile file(VFilePath(VString((fRoot + "P/Project/P.8ZProject").c_str())));
        VRefPtr<VFolder> parent = AdoptRef(file.RetainParentFolder());
        ASSERT_EQ(parent->CreateRecursive(), VE_OK);
        ASSERT_EQ(file.SetContentAsString(VString("{}")), VE_OK);
        fProject = AdoptRef(V8ZProject::Create(&file, nullptr));
        ASSERT_TRUE(fProject);
    }
    void TearDown() override { (void)VFolder(VFilePath(VString(fRoot.c_str()))).DeleteForced(); }
    std::string ReadDirectory() const
    {
        std::ifstream in(fRoot + "P/Settings/directory.json");
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    std::string fRoot;
    VRefPtr<V8ZProject> fProject;
};

TEST_F(BinaryToProject, AdministrationUsersMoveWithNewIDsAndTheSettingsFollowThem)
{
    MemoryStore store;
    {
        auto m = AdoptRef(new VSecurityManager(&store));
        ASSERT_TRUE(m->BaseOpened());
        ASSERT_EQ(m->CreateUser(eSMR_Design, VString("Ann")), 3);
        ASSERT_EQ(m->CreateUser(eSMR_Admin, VString("Clerk")), -11);
        ASSERT_EQ(m->CreateUser(eSMR_Admin, VString("Temp")), -12);
        ASSERT_TRUE(m->ChangeUserPassword(-11, VString("counter")));
        const int32_t staff = m->CreateGroup(eSMR_Design, VString("Staff"));
        const int32_t clerks = m->CreateGroup(eSMR_Admin, VString("Clerks"));
        ASSERT_EQ(staff, 15001);
        ASSERT_EQ(clerks, -15001);
        // Membership crosses the sets in both directions: the design group lists user -11 and the
        // administration group lists user 3, so the move has to renumber some members and keep
        // others.
        const std::vector<int32_t> staffMembers{3, -11}, clerkMembers{-11, -12, 3};
        ASSERT_TRUE(m->SetGroupAttributes(staff, VString("Staff"), 1, &staffMembers));
        ASSERT_TRUE(m->SetGroupAttributes(clerks, VString("Clerks"), 1, &clerkMembers));
        m->SetGranterGroup(3000, clerks, nullptr);
        ASSERT_EQ(m->SQLSchemaGrant(2, 1, clerks), VE_OK);
        m->BaseClosed();
    }
    VRefPtr<V8ZDatabase_application> db = BinaryDatabase(store);
    VPreferences* settings = db->GetDatabaseSettings();
    ASSERT_NE(settings, nullptr);
    // These settings cover the cases the project must write as names: a group that moves, 0 for
    // everyone, 1 for nobody, a user that moves, an ID that belongs to no one, and the default
    // user.
    settings->SetValue(SettingsDevelopper::design_acces, -15001);
    settings->SetValue(SettingsWeb::REST::AccessGroups::read_write, 0);
    settings->SetValue(SettingsWebOnRemote::REST::AccessGroups::read_write, 1);
    settings->SetValue(SettingsWeb::Passwords::generic_web_user, -12);
    settings->SetValue(SettingsWebOnRemote::Passwords::generic_web_user, 77);
    settings->SetValue(SettingsUser::default_user, -11);

    // In the manager itself, a group already in the design set keeps its
    // member -11; the moved group lists the new IDs.
    {
        auto m = AdoptRef(new VSecurityManager(db.Get()));
        ASSERT_TRUE(m->BaseOpened());
        m->ConvertAdminToDesign();
        std::set<int32_t> members;
        m->GetGroupMembers(15001, members);
        EXPECT_EQ(members, (std::set<int32_t>{3, -11}));
        m->GetGroupMembers(15002, members);
        // Users 1 to 3 are taken, so -11 becomes 4 and -12 becomes 5 while Ann stays 3. The group
        // itself moves from -15001 to 15002, the next ID after Staff.
        EXPECT_EQ(members, (std::set<int32_t>{3, 4, 5}));
        EXPECT_EQ(m->GetUsersCount(eSMR_Admin), 0);
        EXPECT_EQ(m->GetGroupsCount(eSMR_Admin), 0);
    }
    ASSERT_TRUE(VSecurityManager::DO_ConvertToProject(db.Get(), fProject.Get()));
    const std::string text = ReadDirectory();
    ASSERT_FALSE(text.empty());
    EXPECT_NE(text.find("Clerk"), std::string::npos) << text;

    // The document opens as the project's users and groups.
    auto p = AdoptRef(new VSecurityManager(fProject.Get()));
    ASSERT_TRUE(p->BaseOpened());
    const int32_t clerk = p->FindUserByName(VString("Clerk"));
    const int32_t temp = p->FindUserByName(VString("Temp"));
    const int32_t clerks = p->FindGroupByName(VString("Clerks"));
    EXPECT_EQ(clerk, 4);
    EXPECT_EQ(temp, 5);
    EXPECT_EQ(clerks, 15002);
    EXPECT_TRUE(p->ValidateUserPassword(clerk, false, VString("counter"), false)) << "the digest moves along";
    std::set<int32_t> members;
    p->GetGroupMembers(clerks, members);
    EXPECT_EQ(members, (std::set<int32_t>{3, 4, 5}));
    p->GetGroupMembers(15001, members);
    EXPECT_EQ(members, (std::set<int32_t>{3})) << "the document names members: -11 is no one there";
    // The granter and the schema right follow the group as its members do: both were given to
    // -15001 and now answer 15002.
    EXPECT_EQ(p->GetGranterGroup(3000, nullptr), clerks);
    int32_t readWrite = 0;
    ASSERT_EQ(p->SQLSchemaDescribe(1, nullptr, &readWrite, nullptr), VE_OK);
    EXPECT_EQ(readWrite, clerks);
    // A project keeps these settings as names: the stored -15001 reads Clerks, 0 reads "*" and 1
    // reads empty, while users -12 and -11 read Temp and Clerk.
    EXPECT_EQ(p->GetProjectSetting(VString("designAccessGroup")).ToStdString(), "Clerks");
    EXPECT_EQ(p->GetProjectSetting(VString("localMobileAccessGroupRW")).ToStdString(), "*");
    EXPECT_EQ(p->GetProjectSetting(VString("remoteMobileAccessGroupRW")).ToStdString(), "");
    EXPECT_EQ(p->GetProjectSetting(VString("localGenericWebUser")).ToStdString(), "Temp");
    EXPECT_EQ(p->GetProjectSetting(VString("remoteGenericWebUser")).ToStdString(), "") << "no user 77";
    EXPECT_EQ(p->GetProjectSetting(VString("remoteDefaultUser")).ToStdString(), "Clerk");
    // A project is not converted again.
    db->SetFirstResourceContainer(nullptr);
}

}   // namespace
