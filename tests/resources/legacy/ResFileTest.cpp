// The resource-map file store over files the tests write byte by byte in
// both byte orders: several types read back as the same native bytes, the
// names resource names them, and every lying header, map or entry is
// refused with its code instead of being read past the file.
#include <gtest/gtest.h>

#include <ctime>
#include <fstream>
#include <iterator>
#include <memory>

#include "resources/CPseudoResFile.h"
#include "resources/VSwapMgr.h"
#include "resources/VSwapResource.h"
#include "tests/resources/support/ResFileFixture.h"
#include "tests/resources/support/ResTestSupport.h"

namespace ovak::restest {
namespace {

// Builds 34 bytes: the ID, then a 32-byte field with the length byte, the characters and zeros.
// "Settings" gives 8, its eight letters and 23 zeros. inName may have at most 31 characters, or
// the copy would run past the field.
std::vector<uint8_t> NameRecord(int16_t inID, const std::string& inName, bool inBig)
{
    ByteWriter w(inBig);
    w.Put16(uint16_t(inID));
    std::vector<uint8_t> name(32, 0);
    name[0] = uint8_t(inName.size());
    std::memcpy(name.data() + 1, inName.data(), inName.size());
    w.Bytes(name);
    return w.Out();
}

// A structure's worth of resources of several types, each with integers
// that the conversion by type must put in the platform's order.
std::vector<FixtureRes> SampleResources()
{
    // The order matters to other tests: type lists are compared in it, and the damage test alters
    // the first map entry and then expects "DBPR" 1 to fail and "DBPR" 2 to read.
    return {
        {Code("DBPR"), 1, {L(7), L(0x01020304), L(0xFFFFFFFE)}},
        {Code("DBPR"), 2, {L(42)}},
        {Code("#GRP"), 5, {W(3), W(0x0102), L(0x0A0B0C0D), L(9)}},
        // The 16-bit halves between the records stay as they are.
        {Code("WL8Z"), 9, {L(0x11223344), Raw({0xAB, 0xCD}), L(0x55667788), Raw({1, 2}), L(0x99AABBCC)}},
        {Code("clut"), 3, {L(0xDEADBEEF), W(0), W(0), W(1), W(2), W(3), W(4)}},
        {Code("STR "), 128, {Raw({5, 'h', 'e', 'l', 'l', 'o'})}},
    };
}

// Each test writes its store, opens it and ends it with Close. Handles from GetRes belong to the
// store until then, so the tests do not free them, except for one whose resource was removed.
class ResFileTest : public ResTest {
protected:
    // Reading converts integers by resource type, so the byte order descriptions have to be
    // installed before any store is opened. Once is enough for the whole suite.
    static void SetUpTestSuite()
    {
        ASSERT_EQ(InstallResourceByteOrder(VFilePath(VString(OVAK_SOURCE_DIR "/app_resources/"))), 0);
    }

    // Writes inBytes over "store.res" on every call, so whatever an earlier store left there is
    // gone. Returns a store exactly when outError is 0; one whose Init failed is deleted here and
    // never reaches the test.
    CPseudoResFile* Open(const std::vector<uint8_t>& inBytes, int16_t& outError, bool inReadOnly = true)
    {
        WriteFile(Path("store.res"), inBytes);
        auto* store = new CPseudoResFile(File("store.res").Get(), inReadOnly, nullptr);
        outError = store->Init(false, true);
        if (outError != 0) {
            delete store;
            return nullptr;
        }
        return store;
    }
};

TEST_F(ResFileTest, BothByteOrdersReadBackTheSameNativeBytes)
{
    std::vector<FixtureRes> resources = SampleResources();
    // Index 0 collects the little-endian file's results and index 1 the big-endian file's, for the
    // comparison at the end.
    std::vector<std::vector<uint8_t>> seen[2];
    for (bool big : {false, true}) {
        SCOPED_TRACE(big ? "big-endian" : "little-endian");
        std::vector<FixtureRes> withNames = resources;
        // The names resource holds Mac strings after its 16-bit IDs: its
        // fields are laid out by the file's order like the others.
        withNames.push_back({Code("NAM#"),
                             128,
                             {L(2), L(Code("DBPR")), L(1), W(1), Raw(NameRecord(1, "Settings", false)), L(Code("WL8Z")),
                              L(1), W(9), Raw(NameRecord(9, "Window list", false))}});
        // NameRecord puts an ID in front of the string, but here the ID is already there as W(1)
        // or W(9), which BuildResFile writes in the file's order. A width of 0 marks a raw field;
        // each shrinks from 34 to 32 bytes. This works because the only raw fields in this
        // resource are name records.
        for (auto& f : withNames.back().fFields) {
            if (f.fWidth == 0)
                f.fRaw.erase(f.fRaw.begin(), f.fRaw.begin() + 2);   // the ID went in as a field
        }
        std::vector<uint8_t> bytes = BuildResFile(withNames, big);
        // The same magic number spelled in the two byte orders.
        EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), big ? "DDUX" : "XUDD");
        int16_t err = 0;
        CPseudoResFile* store = Open(bytes, err);
        ASSERT_NE(store, nullptr) << err;
        // Swapped means different from the platform, so this expectation holds for a little-endian
        // platform.
        EXPECT_EQ(store->IsSwapped(), big);
        // The magic is answered in native order, hence one value for both files.
        EXPECT_EQ(store->GetMagic(), kResFileMagic_X);
        // The caller owns the returned vector. It lists the types in the order of the map, with
        // "NAM#" among them like any other type.
        std::unique_ptr<std::vector<uint32_t>> types(store->GetTypeList());
        EXPECT_EQ(*types, (std::vector<uint32_t>{Code("DBPR"), Code("#GRP"), Code("WL8Z"), Code("clut"), Code("STR "),
                                                 Code("NAM#")}));
        EXPECT_EQ(store->CountRes(Code("DBPR")), 2);
        for (const FixtureRes& r : resources) {
            int16_t e = 0;
            char** h = store->GetRes(r.fType, r.fID, &e);
            ASSERT_NE(h, nullptr) << e;
            std::vector<uint8_t> got(*h, *h + GetHandleSize(h));
            EXPECT_EQ(got, NativeBytes(r.fFields)) << std::hex << r.fType;
            seen[big ? 1 : 0].push_back(got);
        }
        VString name;
        EXPECT_EQ(store->GetResName(Code("WL8Z"), 9, name), 0);
        EXPECT_EQ(name.ToStdString(), "Window list");
        EXPECT_EQ(store->GetResName(Code("DBPR"), 1, name), 0);
        EXPECT_EQ(name.ToStdString(), "Settings");
        // A resource without a name is no error: the call succeeds and nulls the string, which
        // still held "Settings" from the line before.
        EXPECT_EQ(store->GetResName(Code("DBPR"), 2, name), 0);
        EXPECT_TRUE(name.IsNull());
        store->Close(false);
    }
    EXPECT_EQ(seen[0], seen[1]);
}

TEST_F(ResFileTest, LookupsAnswerTheirMarkersForAbsentThings)
{
    int16_t err = 0;
    // The last two values are the attributes, 0, and a stamp with all bits set, which is the
    // "unknown" stamp checked further down.
    std::vector<FixtureRes> resources = {{Code("DBPR"), 1, {L(1)}, 0, 0xFFFFFFFFu}};
    CPseudoResFile* store = Open(BuildResFile(resources, true), err);
    ASSERT_NE(store, nullptr);
    // An ID outside 16 bits is never found.
    EXPECT_FALSE(store->FindID(Code("DBPR"), 40000));
    // Cut to 16 bits, 40000 would become -25536 and could match a real resource, so the ID has to
    // be refused before it is narrowed.
    EXPECT_EQ(store->GetResSize(Code("DBPR"), 40000), -1);
    EXPECT_EQ(store->GetLastError(), kPseudoRes_NotFound);
    // Position 0 names no type, even though the store holds one.
    EXPECT_EQ(store->GetIndTyp(0), kResType_Unknown);
    // A handle the store never gave out. GetResInfo must fail and still overwrite both outputs,
    // which start at 0, with its markers.
    char** foreign = MakeHandle("x");
    int32_t id = 0;
    uint32_t type = 0;
    EXPECT_FALSE(store->GetResInfo(foreign, &id, &type));
    EXPECT_EQ(type, 0x21212121u);
    EXPECT_EQ(id, -10000);
    // The store never owned this handle, so the test frees it.
    effhandle(foreign);
    // The stamp that says "unknown" reads as the time of opening.
    uint32_t stamp = 0;
    ASSERT_EQ(store->GetResStamp(Code("DBPR"), 1, stamp), 0);
    VTime when;
    ASSERT_TRUE(store->GetResModificationTime(Code("DBPR"), 1, when));
    VTime now;
    VTime::Now(now);
    EXPECT_NE(stamp, 0xFFFFFFFFu);
    // The margin is 86400 seconds times 1000, a day in milliseconds. Only a stamp taken as a real
    // date, far from the present, would miss it.
    EXPECT_LT(std::llabs(now.GetStamp() - when.GetStamp()), 86400LL * 1000);
    // A handed-out resource is no longer purgeable and counts its use.
    char** h = store->GetRes(Code("DBPR"), 1, nullptr);
    int32_t attributes = 0;
    // The 1 is a position within the type, not an ID; here both lead to the same resource.
    ASSERT_EQ(store->GetIndResAttributes(Code("DBPR"), 1, &attributes), 0);
    EXPECT_EQ(attributes & 0x4000, 0);
    EXPECT_NE(attributes & 0x1000, 0);
    // A second request returns the handle already in memory, not a fresh copy.
    EXPECT_EQ(store->GetRes(Code("DBPR"), 1, nullptr), h);
    // Open was called with its default, read-only, so adding is refused.
    EXPECT_EQ(store->AddResData("ab", 2, Code("DBPR"), 3, nullptr, nullptr, true), kPseudoRes_ReadOnly);
    store->Close(false);
}

// A unique ID is free in its type, positive and 16-bit, wherever the random
// start falls; another type's IDs do not count.
TEST_F(ResFileTest, UniqueIDsAreFreePositiveSixteenBitIDs)
{
    int16_t err = 0;
    std::vector<FixtureRes> resources;
    // IDs 1 to 200 and 32767 are taken, which leaves 201 to 32766 as the only correct answers. The
    // negative ID and the other type's 300 must not change that.
    for (int16_t id = 1; id <= 200; ++id)
        resources.push_back({Code("DBPR"), id, {L(uint32_t(id))}});
    resources.push_back({Code("DBPR"), 32767, {L(7)}});
    resources.push_back({Code("DBPR"), -5, {L(7)}});
    resources.push_back({Code("OTHR"), 300, {L(7)}});
    CPseudoResFile* store = Open(BuildResFile(resources, true), err);
    ASSERT_NE(store, nullptr);
    // The search starts at a random place, so one call proves little; 500 turns give it many
    // starts, including ones that have to pass over taken IDs.
    for (int turn = 0; turn < 500; ++turn) {
        // Starts at -1, so that the 0 checked next must have been written by the call.
        int16_t error = -1;
        const int16_t id = store->UniqueID(Code("DBPR"), &error);
        ASSERT_EQ(error, 0);
        ASSERT_GT(id, 200);
        ASSERT_LT(id, 32767);
        ASSERT_FALSE(store->FindID(Code("DBPR"), id));
        // The 32-bit variant keeps to the same 16-bit range.
        const int32_t id32 = store->UniqueID32(Code("DBPR"), nullptr);
        ASSERT_GT(id32, 200);
        ASSERT_LT(id32, 32767);
    }
    // A type that does not exist yet has every positive ID free, so only the lower bound is
    // checked; the return type sets the upper one.
    const int16_t absent = store->UniqueID(Code("NONE"), nullptr);
    EXPECT_GE(absent, 1);
    store->Close(false);

    // A type holding every positive ID has none to give.
    std::vector<FixtureRes> full;
    // The counter is 32 bits wide because a 16-bit one could never exceed 32767 and the loop would
    // not end. The resources have no data, as only their IDs matter.
    for (int32_t id = 1; id <= 32767; ++id)
        full.push_back({Code("DBPR"), int16_t(id), {}});
    store = Open(BuildResFile(full, true), err);
    ASSERT_NE(store, nullptr);
    int16_t error = 0;
    // 0 is not a valid unique ID, so it serves as the failure result together with the error code.
    EXPECT_EQ(store->UniqueID(Code("DBPR"), &error), 0);
    EXPECT_EQ(error, kPseudoRes_NoFreeID);
    store->Close(false);
}

TEST_F(ResFileTest, TheOldWriteMagicIsRewrittenOnlyWhenWritable)
{
    for (bool big : {false, true}) {
        // The bytes carry the old write magic. They stay unchanged in memory, so both openings
        // below start from the same file.
        std::vector<uint8_t> bytes = BuildResFile({{Code("DBPR"), 1, {L(1)}}}, big, kResFileMagic_W);
        int16_t err = 0;
        CPseudoResFile* store = Open(bytes, err, true);
        ASSERT_NE(store, nullptr);
        // Opened read-only, the file must keep its magic on disk.
        store->Close(false);
        EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), big ? "DDUW" : "WUDD");
        std::ifstream in(Path("store.res"), std::ios::binary);
        char head[4];
        in.read(head, 4);
        EXPECT_EQ(std::string(head, 4), big ? "DDUW" : "WUDD");
        // The stream is closed first, because the next Open writes the same file again.
        in.close();
        store = Open(bytes, err, false);
        ASSERT_NE(store, nullptr);
        // Nothing was added and Close gets false, yet the magic is rewritten: opening for writing
        // is enough. The new magic keeps the file's byte order.
        store->Close(false);
        std::ifstream again(Path("store.res"), std::ios::binary);
        again.read(head, 4);
        EXPECT_EQ(std::string(head, 4), big ? "DDUX" : "XUDD");
    }
}

TEST_F(ResFileTest, ScrambledDataIsUnscrambledOnReading)
{
    // Fourteen bytes: three 32-bit words and two bytes left over, which scrambling must not touch.
    std::vector<uint8_t> plain = NativeBytes({L(1), L(2), L(3), W(4)});
    for (uint16_t key : {uint16_t(0x0800), uint16_t(0x0C00)}) {
        std::vector<uint8_t> stored = plain;
        // The 12 is the resource's ID and the key its attribute value. Both have to match the
        // resource built below, or reading would not restore the plain bytes.
        resfile::Scramble(stored.data(), stored.size(), 12, key);
        EXPECT_NE(stored, plain);
        EXPECT_EQ(std::vector<uint8_t>(stored.end() - 2, stored.end()),
                  std::vector<uint8_t>(plain.end() - 2, plain.end()));
        int16_t err = 0;
        CPseudoResFile* store = Open(BuildResFile({{Code("STR "), 12, {Raw(stored)}, key}}, false), err);
        ASSERT_NE(store, nullptr);
        char** h = store->GetRes(Code("STR "), 12, nullptr);
        ASSERT_NE(h, nullptr);
        // The handle still counts as crypted although its bytes are already plain: the answer
        // describes the resource as stored.
        EXPECT_TRUE(store->IsCrypted(h));
        EXPECT_EQ(std::vector<uint8_t>(*h, *h + GetHandleSize(h)), plain);
        store->Close(false);
    }
}

// Each damage in both byte orders: Init's code, or the resource's read error.
TEST_F(ResFileTest, LyingHeadersMapsAndEntriesAreRefused)
{
    // One way to falsify a well-formed file. fApply receives the bytes, the places BuildResFile
    // recorded and the byte order, since a value poked in the wrong order would be a different
    // one: 500 is 0x01F4, but swapped 0xF401.
    struct Damage {
        const char* fWhat;
        int16_t fInitError;   // 0: opens, and reading resource 1 fails with fReadError
        int16_t fReadError;
        void (*fApply)(std::vector<uint8_t>&, const FixtureLayout&, bool);
    };
    // Header fields used here: magic at 0, map offset at 8, page table offset at 12, map size at
    // 16. The map starts with its type count, and the first type's entry count is poked at 2. In
    // an entry, the data offset is at 4 and the size at 8. As signed numbers, 0xFFFFFF00 is -256
    // and 0x8000 is -32768. The size 0x7FFFFFF0 passes the 32-bit limit once an offset of 16 or
    // more is added, so a bounds check must not wrap.
    const Damage damages[] = {
        {"short header", kPseudoRes_Failed, 0, [](auto& b, auto&, bool) { b.resize(20); }},
        {"unknown magic", kPseudoRes_Failed, 0, [](auto& b, auto&, bool big) { Poke32(b, 0, 0x12345678, big); }},
        {"old magic", kResFile_OldHeader, 0, [](auto& b, auto&, bool big) { Poke32(b, 0, kResFileMagic_U, big); }},
        {"map past the end", kResFile_Map, 0,
         [](auto& b, auto&, bool big) { Poke32(b, 8, uint32_t(b.size()) - 4, big); }},
        {"negative map offset", kResFile_Map, 0, [](auto& b, auto&, bool big) { Poke32(b, 8, 0xFFFFFF00u, big); }},
        {"map size past the end", kResFile_Map, 0,
         [](auto& b, auto&, bool big) { Poke32(b, 16, uint32_t(b.size()), big); }},
        {"page table past the end", kResFile_IOError, 0,
         [](auto& b, auto&, bool big) { Poke32(b, 12, uint32_t(b.size()) - 2, big); }},
        {"more types than the map holds", kResFile_Map, 0,
         [](auto& b, auto& l, bool big) { Poke16(b, l.fMapOffset, 500, big); }},
        {"negative type count", kResFile_Map, 0,
         [](auto& b, auto& l, bool big) { Poke16(b, l.fMapOffset, 0x8000, big); }},
        {"more entries than the map holds", kResFile_Map, 0,
         [](auto& b, auto& l, bool big) { Poke16(b, l.fMapOffset + 2, 30000, big); }},
        {"data past the end", 0, kResFile_IOError,
         [](auto& b, auto& l, bool big) { Poke32(b, l.fEntryOffsets[0] + 4, uint32_t(b.size()) - 8, big); }},
        {"data size below its head", 0, kResFile_IOError,
         [](auto& b, auto& l, bool big) { Poke32(b, l.fEntryOffsets[0] + 8, 4, big); }},
        {"huge data size", 0, kResFile_IOError,
         [](auto& b, auto& l, bool big) { Poke32(b, l.fEntryOffsets[0] + 8, 0x7FFFFFF0, big); }},
        {"negative data offset", 0, kResFile_IOError,
         [](auto& b, auto& l, bool big) { Poke32(b, l.fEntryOffsets[0] + 4, 0x80000000u, big); }},
    };
    for (const Damage& d : damages) {
        for (bool big : {false, true}) {
            SCOPED_TRACE(std::string(d.fWhat) + (big ? " (big-endian)" : " (little-endian)"));
            FixtureLayout layout;
            std::vector<uint8_t> bytes = BuildResFile(SampleResources(), big, kResFileMagic_X, &layout);
            // The damage goes in after the file is complete, so everything else in it stays
            // consistent and the one false value decides the result.
            d.fApply(bytes, layout, big);
            int16_t err = 0;
            CPseudoResFile* store = Open(bytes, err);
            // Damage to the header or map stops Init. Damage to one entry's data shows only when
            // that resource is read.
            EXPECT_EQ(err, d.fInitError);
            if (store == nullptr)
                continue;
            int16_t readError = 0;
            EXPECT_EQ(store->GetRes(Code("DBPR"), 1, &readError), nullptr);
            EXPECT_EQ(readError, d.fReadError);
            // The other resources still read.
            EXPECT_NE(store->GetRes(Code("DBPR"), 2, nullptr), nullptr);
            store->Close(false);
        }
    }
}

TEST_F(ResFileTest, TheManagerOpensLegacyFilesReadOnlyInItsChain)
{
    CPseudoResManager manager;
    WriteFile(Path("lib.res"), BuildResFile(SampleResources(), true));
    CPseudoResFile* store = nullptr;
    ASSERT_EQ(manager.OpenLegacyFile(File("lib.res").Get(), &store), 0);
    ASSERT_NE(store, nullptr);
    EXPECT_TRUE(store->IsReadOnly());
    // A file opened by the manager becomes its current one, and the lookup below reaches it
    // without naming it.
    EXPECT_EQ(manager.GetCurFile(), store);
    int16_t err = 0;
    char** h = manager.GetRes(Code("DBPR"), 2, &err);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(NativeBytes({L(42)}), std::vector<uint8_t>(*h, *h + GetHandleSize(h)));
    store->Close(false);
    // Closing the store also takes it out of the manager's chain; no separate call to the manager
    // is needed.
    EXPECT_EQ(manager.GetCurFile(), nullptr);

    // Ten bytes are too few for a header, so opening fails.
    WriteFile(Path("bad.res"), std::vector<uint8_t>(10, 0));
    EXPECT_EQ(manager.OpenLegacyFile(File("bad.res").Get(), &store), kPseudoRes_Failed);
    // The pointer still held the closed store, so the failed call must have reset it. No
    // half-opened file may remain in the count either.
    EXPECT_EQ(store, nullptr);
    EXPECT_EQ(manager.CountOpenFiles(), 0u);
}

// A writable store in either byte order: data added at once and by handle,
// a replaced, a grown and a removed resource, a long name cut to 31
// characters and a block longer than a page are all read back, in the
// file's own order, after the store is closed and opened again; a removed
// resource's place is taken by the next that fits.
TEST_F(ResFileTest, WritesReadBackInTheFilesOwnOrder)
{
    const std::vector<uint8_t> big(300000, 0x5A);   // longer than a page of 256 KB
    for (bool bigEndian : {false, true}) {
        SCOPED_TRACE(bigEndian ? "big-endian" : "little-endian");
        int16_t err = 0;
        CPseudoResFile* store = Open(BuildResFile(SampleResources(), bigEndian), err, false);
        ASSERT_NE(store, nullptr) << err;
        // Data goes in and comes out in native order; the store converts it to the file's order by
        // type.
        const std::vector<uint8_t> added = NativeBytes({L(5), L(0x0A0B0C0D)});
        uint32_t stamp = 0;
        ASSERT_EQ(store->AddResData(added.data(), int32_t(added.size()), Code("DBPR"), 3, nullptr, &stamp, true), 0);
        EXPECT_NE(stamp, 0u);
        // "DBPR" 2 grows from 4 to 20 bytes. Adding under an ID in use replaces the resource
        // instead of making a second one.
        const std::vector<uint8_t> replaced = NativeBytes({L(1), L(2), L(3), L(4), L(5)});
        ASSERT_EQ(store->AddResData(replaced.data(), int32_t(replaced.size()), Code("DBPR"), 2, nullptr, nullptr, true),
                  0);
        const std::vector<uint8_t> group = NativeBytes({W(1), W(2), L(0x01020304), L(7)});
        char** handle = nouvhandle(int32_t(group.size()));
        std::memcpy(*handle, group.data(), group.size());
        ASSERT_EQ(store->AddResHandle(handle, Code("#GRP"), 6, nullptr, true), 0);   // the store owns it now
        char** text = store->GetRes(Code("STR "), 128, &err);
        ASSERT_NE(text, nullptr);
        // The handle from GetRes is resized in place, and WriteResource then tells the store that
        // its contents changed. Six bytes become 200, the new ones filled with 'x'.
        ASSERT_EQ(sethsize(text, 200, 'x'), 0);
        ASSERT_EQ(store->WriteResource(text), 0);
        char** blob = nouvhandle(int32_t(big.size()));
        std::memcpy(*blob, big.data(), big.size());
        ASSERT_EQ(store->AddResHandle(blob, Code("BLOB"), 1, nullptr, true), 0);
        ASSERT_EQ(store->SetResName(Code("DBPR"), 3, VString("A name of forty characters, cut at 31.")), 0);
        ASSERT_EQ(store->SetResName(Code("DBPR"), 1, VString("Settings")), 0);
        // The handle is fetched before the removal, because afterwards the store can no longer
        // give it.
        char** gone = store->GetRes(Code("clut"), 3, &err);
        ASSERT_EQ(store->RemoveResource(Code("clut"), 3), 0);
        effhandle(gone);   // removed, it stays with its holder
        // A second removal finds nothing and says so.
        EXPECT_EQ(store->RemoveResource(Code("clut"), 3), kPseudoRes_UnknownHandle);
        // An ID beyond 16 bits is refused on writing too, where the map could not hold it.
        EXPECT_EQ(store->AddResData(added.data(), 4, Code("DBPR"), 40000, nullptr, nullptr, true), kPseudoRes_Failed);
        store->Close(true);

        std::ifstream in(Path("store.res"), std::ios::binary);
        // The extra parentheses keep this from being parsed as a function declaration.
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ASSERT_GE(bytes.size(), 48u);
        EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), bigEndian ? "DDUX" : "XUDD");
        // The bytes are checked through a copy under another name, so the results can come only
        // from what reached the disk.
        WriteFile(Path("copy.res"), bytes);
        auto* read = new CPseudoResFile(File("copy.res").Get(), true, nullptr);
        ASSERT_EQ(read->Init(false, true), 0);
        EXPECT_EQ(read->IsSwapped(), bigEndian);
        std::unique_ptr<std::vector<uint32_t>> types(read->GetTypeList());
        // "clut" has gone with its only resource, "BLOB" follows the old types, and "NAM#" was
        // created by the first name set.
        EXPECT_EQ(*types, (std::vector<uint32_t>{Code("DBPR"), Code("#GRP"), Code("WL8Z"), Code("STR "), Code("BLOB"),
                                                 Code("NAM#")}));
        // Captures the variable read by reference, so it follows when read is later pointed at
        // another store. A missing or unreadable resource gives an empty vector, which equals none
        // of the expected ones.
        auto bytesOf = [&](uint32_t inType, int32_t inID) {
            int16_t e = 0;
            char** h = read->GetRes(inType, inID, &e);
            return h != nullptr ? std::vector<uint8_t>(*h, *h + GetHandleSize(h)) : std::vector<uint8_t>();
        };
        EXPECT_EQ(bytesOf(Code("DBPR"), 3), added);
        EXPECT_EQ(bytesOf(Code("DBPR"), 2), replaced);
        // Untouched itself, this resource must survive the changes to its neighbours.
        EXPECT_EQ(bytesOf(Code("DBPR"), 1), NativeBytes({L(7), L(0x01020304), L(0xFFFFFFFE)}));
        EXPECT_EQ(bytesOf(Code("#GRP"), 6), group);
        EXPECT_EQ(bytesOf(Code("BLOB"), 1), big);
        // Only the handle grew: the length byte is still 5, followed by "hello" and 194 times 'x'.
        std::vector<uint8_t> grown = NativeBytes({Raw({5, 'h', 'e', 'l', 'l', 'o'})});
        grown.resize(200, 'x');
        EXPECT_EQ(bytesOf(Code("STR "), 128), grown);
        EXPECT_FALSE(read->FindID(Code("clut"), 3));
        VString name;
        EXPECT_EQ(read->GetResName(Code("DBPR"), 3, name), 0);
        // Exactly 31 characters, the most that a 32-byte name field holds beside its length byte.
        EXPECT_EQ(name.ToStdString(), "A name of forty characters, cut");
        EXPECT_EQ(read->GetResName(Code("DBPR"), 1, name), 0);
        EXPECT_EQ(name.ToStdString(), "Settings");
        // 262144 is 256 times 1024, one page; the 300000-byte block alone is longer.
        EXPECT_GT(read->GetLogicalEnd(), 262144) << "a second page";
        read->Close(false);

        // The places in use were written with the file: a resource added
        // after opening it again overwrites none of them.
        auto* again = new CPseudoResFile(File("copy.res").Get(), false, nullptr);
        ASSERT_EQ(again->Init(false, true), 0);
        // If the record of used places were lost on closing, these 1000 bytes could land on a
        // resource checked below.
        const std::vector<uint8_t> later(1000, 0x33);
        ASSERT_EQ(again->AddResData(later.data(), int32_t(later.size()), Code("BLOB"), 2, nullptr, nullptr, true), 0);
        again->Close(true);
        read = new CPseudoResFile(File("copy.res").Get(), true, nullptr);
        ASSERT_EQ(read->Init(false, true), 0);
        EXPECT_EQ(bytesOf(Code("BLOB"), 2), later);
        EXPECT_EQ(bytesOf(Code("BLOB"), 1), big);
        EXPECT_EQ(bytesOf(Code("DBPR"), 2), replaced);
        EXPECT_EQ(bytesOf(Code("STR "), 128), grown);
        EXPECT_EQ(read->GetResName(Code("DBPR"), 1, name), 0);
        EXPECT_EQ(name.ToStdString(), "Settings");
        read->Close(false);

        // A removed resource's place goes to the next one that fits.
        store = Open(BuildResFile(SampleResources(), bigEndian), err, false);
        ASSERT_NE(store, nullptr);
        // Finds where a resource's data lies, or -1 if it is absent. GetResList returns a handle
        // of records of five 32-bit integers: type, ID, one not used here, data offset and one
        // more not used. The list belongs to the caller and is freed here.
        auto offsetOf = [](CPseudoResFile& inStore, uint32_t inType, int32_t inID) {
            char** list = inStore.GetResList();
            int32_t offset = -1;
            for (int32_t at = 0; at + 20 <= GetHandleSize(list); at += 20) {
                int32_t record[5];
                std::memcpy(record, *list + at, sizeof record);
                if (uint32_t(record[0]) == inType && record[1] == inID)
                    offset = record[3];
            }
            effhandle(list);
            return offset;
        };
        // Has to be read before the removal, as the resource leaves the list with it.
        const int32_t freed = offsetOf(*store, Code("clut"), 3);
        ASSERT_EQ(store->RemoveResource(Code("clut"), 3), 0);
        // Four bytes fit easily into the place of "clut" 3, whose data took 16: one 32-bit and six
        // 16-bit values.
        const std::vector<uint8_t> small = NativeBytes({L(9)});
        ASSERT_EQ(store->AddResData(small.data(), int32_t(small.size()), Code("DBPR"), 8, nullptr, nullptr, true), 0);
        EXPECT_EQ(offsetOf(*store, Code("DBPR"), 8), freed);
        store->Close(true);
    }
}

// A read-only store refuses every write and leaves its file as it was.
TEST_F(ResFileTest, AReadOnlyStoreRefusesWrites)
{
    const std::vector<uint8_t> bytes = BuildResFile(SampleResources(), true);
    int16_t err = 0;
    CPseudoResFile* store = Open(bytes, err, true);
    ASSERT_NE(store, nullptr);
    const std::vector<uint8_t> data(8, 1);
    EXPECT_EQ(store->AddResData(data.data(), 8, Code("DBPR"), 9, nullptr, nullptr, true), kPseudoRes_ReadOnly);
    // The null handle does no harm because the read-only check comes before any use of it.
    EXPECT_EQ(store->AddResHandle(nullptr, Code("DBPR"), 9, nullptr, true), kPseudoRes_ReadOnly);
    EXPECT_EQ(store->RemoveResource(Code("DBPR"), 1), kPseudoRes_ReadOnly);
    EXPECT_EQ(store->SetResName(Code("DBPR"), 1, VString("x")), kPseudoRes_ReadOnly);
    EXPECT_FALSE(store->UpdateRes());
    // Even a Close that asks for saving must leave the file byte for byte as it was.
    store->Close(true);
    std::ifstream in(Path("store.res"), std::ios::binary);
    EXPECT_EQ(std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()), bytes);
}

}   // namespace
}   // namespace ovak::restest
