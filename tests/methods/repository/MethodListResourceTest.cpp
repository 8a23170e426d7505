// The binary method list resource over a container fake: loading and
// refusing malformed resources, the version-6 conversion, byte swapping,
// names cut to 31 bytes, the trash state following the name, flags and
// removal, and the reload when another user changed the resource.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "database/V8ZDatabase.h"
#include "methods/VMethodList_resource.h"
#include "platform/mac/MacHandles.h"
#include "resources/CPseudoResContainer.h"
#include "platform/core/VRefPtr.h"

using namespace ovak;

namespace {

// One "TP8Z" resource in a handle; writes and renames are counted.
class FakeContainer : public CPseudoResContainer {
public:
    ~FakeContainer() override { effhandle(fHandle); }
    char** GetRes(uint32_t inType, int32_t inID, int16_t* outError) override
    {
        // The error code looks at the handle only: a request for another type or id gets nullptr
        // with error 0, and -5 comes back just when no handle is set.
        if (outError != nullptr)
            *outError = fHandle != nullptr ? 0 : -5;
        return inType == kMethodListResourceType && inID == 0 ? fHandle : nullptr;
    }
    int16_t WriteResource(char** inHandle) override
    {
        ++fWrites;
        return inHandle == fHandle ? 0 : -3;
    }
    int16_t GetResStamp(uint32_t, int32_t, uint32_t& outStamp) override
    {
        outStamp = fStamp;
        return 0;
    }
    bool ReloadRes(char** inHandle) override
    {
        ++fReloads;
        if (fReplacement.empty())
            return false;
        // The handle is resized in place so that a pointer kept to it stays valid, and *inHandle
        // is read only after that, because resizing may move the block.
        if (sethsize(inHandle, int32_t(fReplacement.size())) != 0)
            return false;
        std::memcpy(*inHandle, fReplacement.data(), fReplacement.size());
        return true;
    }
    int16_t SetResName(uint32_t inType, int32_t, const VString&) override
    {
        if (inType == kMethodCodeResourceType)
            ++fRenames;
        return 0;
    }

    char** fHandle = nullptr;
    uint32_t fStamp = 1;
    int fWrites = 0;
    int fReloads = 0;
    int fRenames = 0;
    std::vector<char> fReplacement;
};

// Builds a record with everything zero except name and id, so that a test's flags start cleared
// and byte comparisons meet no stray values. The name's length is not checked; it must fit the
// record's 31 bytes.
procrec Record(const char* inName, int32_t inID)
{
    procrec r;
    std::memset(&r, 0, sizeof r);
    r.nameLength = uint8_t(std::strlen(inName));
    std::memcpy(r.name, inName, r.nameLength);
    r.id = inID;
    return r;
}

// Lays out the resource in native byte order: mark -1 in bytes 0 and 1, two zero bytes, the record
// count in bytes 4 to 7, then the records of 76 bytes each. Two records give 8 + 2 * 76 = 160
// bytes.
std::vector<char> ListBytes(const std::vector<procrec>& inRecords)
{
    std::vector<char> bytes(8 + inRecords.size() * sizeof(procrec), 0);
    const int16_t mark = -1;
    const int32_t count = int32_t(inRecords.size());
    std::memcpy(bytes.data(), &mark, 2);
    std::memcpy(bytes.data() + 4, &count, 4);
    if (!inRecords.empty())
        std::memcpy(bytes.data() + 8, inRecords.data(), inRecords.size() * sizeof(procrec));
    return bytes;
}

char** Handle(const std::vector<char>& inBytes)
{
    char** h = nouvhandle(int32_t(inBytes.size()));
    if (!inBytes.empty())
        std::memcpy(*h, inBytes.data(), inBytes.size());
    return h;
}

std::string NameOf(VMethodInfo* inAdopted)
{
    VRefPtr<VMethodInfo> info = AdoptRef(inAdopted);
    if (!info)
        return "<none>";
    VString name;
    info->GetName(name);
    return name.ToStdString();
}

class MethodListResourceTest : public ::testing::Test {
protected:
    void Load(const std::vector<procrec>& inRecords)
    {
        fContainer.fHandle = Handle(ListBytes(inRecords));
        fList.reset(VMethodList_resource::LoadProjectMethodList(&fDatabase, &fContainer, 0));
        ASSERT_TRUE(fList);
    }
    // The order of these members matters: destruction runs backwards, so the list goes before the
    // container and the database whose addresses it was given.
    V8ZDatabase fDatabase;
    FakeContainer fContainer;
    std::unique_ptr<VMethodList_resource> fList;
};

TEST_F(MethodListResourceTest, EmptyAndMalformedResources)
{
    // A handle of zero bytes is taken as a list without methods, and loading grows it to 84 bytes:
    // the 8-byte header plus one 76-byte record, though the count is 0.
    fContainer.fHandle = nouvhandle(0);
    fList.reset(VMethodList_resource::LoadProjectMethodList(&fDatabase, &fContainer, 0));
    ASSERT_TRUE(fList);
    EXPECT_EQ(fList->GetCount(), 0);
    EXPECT_EQ(GetHandleSize(fContainer.fHandle), 84);
    fList.reset();

    std::vector<char> bytes = ListBytes({Record("A", 1), Record("B", 2)});
    // With its first byte cleared the mark is no longer -1. The other variant has 159 bytes where
    // a count of 2 needs 160. Both must be refused.
    std::vector<char> badMark = bytes;
    badMark[0] = 0;
    std::vector<char> shortData(bytes.begin(), bytes.end() - 1);
    for (const auto& data : {badMark, shortData}) {
        effhandle(&fContainer.fHandle);
        fContainer.fHandle = Handle(data);
        EXPECT_EQ(VMethodList_resource::LoadProjectMethodList(&fDatabase, &fContainer, 0), nullptr);
    }
    char** fresh = VMethodList_resource::CreateNewMethodListResourceHandle();
    EXPECT_EQ(GetHandleSize(fresh), 84);
    effhandle(fresh);
}

TEST_F(MethodListResourceTest, LookupsAndNamesCutTo31Bytes)
{
    // The names are out of order and in mixed case, so the lookups below show that neither the
    // stored order nor the case matters. The other fields are zero, so Compiler_Vars can only be
    // picked by its name.
    Load({Record("Zeta", 10), Record("alpha", 11), Record("Beta", 12), Record("Compiler_Vars", 13)});
    EXPECT_EQ(fList->GetMethodIDFromName(VString("ALPHA")), 11);
    EXPECT_EQ(fList->GetMethodIDFromName(VString("zeta")), 10);
    EXPECT_EQ(fList->GetMethodIDFromName(VString("Gamma")), 0);
    EXPECT_EQ(NameOf(fList->RetainMethodInfo(12)), "Beta");
    std::vector<int32_t> compiler;
    fList->GetCompilerMethods(compiler);
    EXPECT_EQ(compiler, std::vector<int32_t>{13});

    ASSERT_TRUE(fList->SetMethodName(12, VString("A_name_that_is_much_longer_than_31_bytes"), nullptr));
    EXPECT_EQ(NameOf(fList->RetainMethodInfo(12)), "A_name_that_is_much_longer_than");
    EXPECT_EQ(fList->GetMethodIDFromName(VString("A_name_that_is_much_longer_than")), 12);   // index rebuilt
    EXPECT_EQ(fContainer.fWrites, 1);
    EXPECT_EQ(fContainer.fRenames, 1);
    EXPECT_FALSE(fList->SetMethodName(99, VString("x"), nullptr));
}

TEST_F(MethodListResourceTest, TrashStateFollowsTheName)
{
    Load({Record("Foo", 1), Record("Bar", 2)});
    // The boolean disagrees with the name in both calls: "(Foo)" comes with false and is trashed,
    // "Foo" comes with true and is not. The name in parentheses decides.
    ASSERT_TRUE(fList->SetMethodTrashed(1, VString("(Foo)"), false, nullptr));
    VRefPtr<VMethodInfo> info = AdoptRef(fList->RetainMethodInfo(1));
    EXPECT_TRUE(info->IsTrashed());
    EXPECT_FALSE(info->IsVisible(true));
    ASSERT_TRUE(fList->SetMethodTrashed(1, VString("Foo"), true, nullptr));
    info = AdoptRef(fList->RetainMethodInfo(1));
    EXPECT_FALSE(info->IsTrashed());
}

TEST_F(MethodListResourceTest, FlagsAndRemoval)
{
    Load({Record("WebA", 1), Record("WebB", 2), Record("Other", 3)});
    std::vector<int32_t> ids;
    ASSERT_TRUE(fList->ApplyFlagsToAllMethodsStartingWith(6, true, VString("Web@"), &ids));
    EXPECT_EQ(ids, (std::vector<int32_t>{1, 2}));
    EXPECT_TRUE(AdoptRef(fList->RetainMethodInfo(1))->IsTrashed());   // flag 6 sets the trashed byte
    EXPECT_FALSE(AdoptRef(fList->RetainMethodInfo(3))->IsTrashed());
    ids.clear();
    ASSERT_TRUE(fList->ApplyFlagsToAllMethodsStartingWith(5, true, VString("Other"), &ids));
    EXPECT_TRUE(fList->HasAtLeastOneExportedMethod());
    ASSERT_TRUE(fList->ApplyFlagsToAllMethodsStartingWith(5, true, VString("Other"), &ids));   // no change
    // ids was not cleared between the two calls, so a method listed twice would show up here as
    // {3, 3}.
    EXPECT_EQ(ids, std::vector<int32_t>{3});

    // Removal closes the gap: the handle shrinks from 236 to 160 bytes and Other moves from third
    // to second place, positions counting from 1.
    ASSERT_TRUE(fList->Remove(2, nullptr));
    EXPECT_EQ(fList->GetCount(), 2);
    EXPECT_EQ(GetHandleSize(fContainer.fHandle), 8 + 2 * 76);
    EXPECT_EQ(NameOf(fList->RetainNthMethodInfo(2)), "Other");
    EXPECT_FALSE(fList->Remove(2, nullptr));
}

TEST_F(MethodListResourceTest, EditsStartFromTheLatestStoredList)
{
    Load({Record("Old", 1)});
    fContainer.fReplacement = ListBytes({Record("New", 1), Record("Added", 2)});
    EXPECT_EQ(fList->GetMethodIDFromName(VString("Old")), 1);
    fContainer.fStamp = 2;   // another user saved the list
    // Method 2 exists only in the replacement, so the rename can succeed only if the list notices
    // the new stamp and reloads before it looks up the id.
    ASSERT_TRUE(fList->SetMethodName(2, VString("Renamed"), nullptr));
    EXPECT_EQ(fContainer.fReloads, 1);
    EXPECT_EQ(fList->GetCount(), 2);
    EXPECT_EQ(fList->GetMethodIDFromName(VString("New")), 1);
    EXPECT_EQ(fList->GetMethodIDFromName(VString("Renamed")), 2);
    EXPECT_FALSE(fList->Reload());   // same stamp: nothing to do
}

TEST(MethodListResource, Version6Conversion)
{
    // 0x50 sets two bits, and the format decides how many are used: 16 gives trashed and exported,
    // 15 trashed only, 14 neither.
    struct Case {
        uint8_t fFlags;
        int16_t fFormat;
        bool fWebAction, fTrashed, fExported, fInvisible;
    } cases[] = {
        {0x08, 16, false, false, false, false},   // bit 3 set: NOT callable through web actions
        {0x00, 16, true, false, false, false},
        {0x50, 15, true, true, false, false},     // version 15: trashed taken, exported not
        {0x50, 16, true, true, true, false},
        {0x50, 14, true, false, false, false},
        {0x01, 16, true, false, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.fFlags) * 100 + c.fFormat);
        // A version-6 record takes 44 bytes: a length byte, 31 name bytes, a 16-bit id at 32, the
        // flags at 34, modifPass at 38 and codePass at 40. No header precedes it.
        unsigned char v6[44] = {0};
        v6[0] = 40;   // a length beyond 31 is cut
        std::memset(v6 + 1, 'n', 31);
        // The negative id shows that widening from 16 to 32 bits keeps the sign; without it -7
        // would become 65529.
        const int16_t id = -7, modif = 3, code = 4;
        std::memcpy(v6 + 32, &id, 2);
        v6[34] = c.fFlags;
        std::memcpy(v6 + 38, &modif, 2);
        std::memcpy(v6 + 40, &code, 2);
        char** h = nouvhandle(44);
        std::memcpy(*h, v6, 44);
        ASSERT_EQ(VMethodList_resource::ConvertTabProcV6Resource(h, c.fFormat, false), 0);
        ASSERT_EQ(GetHandleSize(h), 84);
        procrec r;
        std::memcpy(&r, *h + 8, sizeof r);
        EXPECT_EQ(r.nameLength, 31);
        EXPECT_EQ(r.id, -7);
        EXPECT_EQ(r.modifPass, 3);
        EXPECT_EQ(r.codePass, 4);
        EXPECT_EQ(r.actionAllowed != 0, c.fWebAction);
        EXPECT_EQ(r.trashed != 0, c.fTrashed);
        EXPECT_EQ(r.exported != 0, c.fExported);
        EXPECT_EQ(r.invisible != 0, c.fInvisible);
        effhandle(h);
    }

    // The dialog database's list is converted from version 6 and read-only.
    char** v6 = nouvhandle(44, 0);
    (*v6)[0] = 3;
    std::memcpy(*v6 + 1, "Dlg", 3);
    const int16_t dialogID = 5;
    std::memcpy(*v6 + 32, &dialogID, 2);
    V8ZDatabase database;
    std::unique_ptr<VMethodList_resource> list(VMethodList_resource::LoadDial8ZProjectMethodList(&database, v6));
    ASSERT_TRUE(list);
    EXPECT_EQ(list->GetCount(), 1);
    EXPECT_EQ(list->GetMethodIDFromName(VString("Dlg")), 5);
    EXPECT_FALSE(list->SetMethodName(5, VString("x"), nullptr));
    EXPECT_EQ(list->GetMethodIDFromName(VString("Dlg")), 5);
    effhandle(v6);
}

TEST(MethodListResource, ByteSwapRoundTripsAndStaysInside)
{
    // Four different bytes make the swap visible: 0x01020304 must read back as 0x04030201. The
    // list holds the record twice, so the round trip also covers a record behind the first.
    procrec r = Record("Swap", 0x01020304);
    r.modifPass = 5;
    r.codePass = 6;
    r.restTable = 0x0102;
    std::vector<char> bytes = ListBytes({r, r});
    const std::vector<char> original = bytes;
    // The last argument is false for data in native order and true for data already swapped; the
    // round trip needs one call of each.
    VMethodList_resource::ByteSwapResource(bytes.data(), int32_t(bytes.size()), false);
    int32_t swappedID = 0;
    std::memcpy(&swappedID, bytes.data() + 8 + 32, 4);
    EXPECT_EQ(swappedID, 0x04030201);
    VMethodList_resource::ByteSwapResource(bytes.data(), int32_t(bytes.size()), true);
    EXPECT_EQ(bytes, original);

    // A count larger than the data is never followed past its end.
    std::vector<char> hostile = ListBytes({r});
    const int32_t huge = 0x7FFFFFFF;
    std::memcpy(hostile.data() + 4, &huge, 4);
    VMethodList_resource::ByteSwapResource(hostile.data(), int32_t(hostile.size()), false);
    VMethodList_resource::ByteSwapResource(hostile.data(), int32_t(hostile.size()), true);
    // No result is compared; this part passes when both calls return without running off the 84
    // bytes.
    SUCCEED();
}

}  // namespace
