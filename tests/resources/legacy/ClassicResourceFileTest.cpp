// Classic resource files written by the test (big-endian, as such files
// always are): the chain finds resources from the last file added, hands
// them out converted by type, reads string lists and identifies legacy
// plug-in files; a map that points outside itself is refused.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "platform/core/VFile.h"
#include "platform/mac/MacHandles.h"
#include "resources/VClassicResourceFile.h"
#include "resources/VResourceChain.h"
#include "tests/resources/support/ClassicResFixture.h"
#include "tests/resources/support/ResFileFixture.h"
#include "tests/resources/support/ResTestSupport.h"

namespace ovak::restest {
namespace {

// An identification: family signature, own version, and what it needs of
// other families.
std::vector<ClassicRes> Identity(uint16_t inFamily, uint16_t inVersion, const std::map<uint16_t, uint16_t>& inNeeds)
{
    // The signature is "8ZSG" 0. The family's own version is the "8ZID" whose ID is the family
    // number, stored as a Mac string "id" and then the version word. Identity(7, 3, {{1, 5}})
    // gives "8ZSG" 0 = 7, "8ZID" 7 = 3 and "8ZID" 1 = 5.
    std::vector<ClassicRes> out = {{Code("8ZSG"), 0, BE({W(inFamily)}), ""},
                                   {Code("8ZID"), int16_t(inFamily), BE({Raw({2, 'i', 'd'}), W(inVersion)}), ""}};
    // A need has the same form as the own version and differs only in its ID, so inNeeds must not
    // list inFamily itself.
    for (auto [family, version] : inNeeds)
        out.push_back({Code("8ZID"), int16_t(family), BE({Raw({2, 'i', 'd'}), W(version)}), ""});
    return out;
}

class ClassicResourceFileTest : public ResTest {
protected:
    // Every failure comes back as -1. The error context is cleared either way, because a refused
    // file is an expected result here and must not colour later checks.
    int16_t OpenFile(const std::string& inName, const std::vector<uint8_t>& inBytes)
    {
        WriteFile(Path(inName), inBytes);
        int16_t ref = -1;
        VError err = OpenVFileResourceFork(VFile(VFilePath(VString(Path(inName).c_str()))), 1, &ref);
        VErrorContext::Current().Clear();
        return err == VE_OK ? ref : int16_t(-1);
    }
    // Copies before releasing, since the handle is dead afterwards. inHandle must not be null: it
    // is dereferenced at once.
    static std::vector<uint8_t> Bytes(char** inHandle)
    {
        std::vector<uint8_t> out(*inHandle, *inHandle + GetHandleSize(inHandle));
        VMacResourceMgr::Get()->ReleaseResource(inHandle);
        return out;
    }
};

TEST_F(ClassicResourceFileTest, TheChainFindsConvertedResourcesFromTheLastFileAdded)
{
    // Both files hold a "PREF" 1 with different words and names, so a result shows which file
    // answered.
    const int16_t first = OpenFile("first.rsrc", BuildClassic({
                                                     {Code("PREF"), 1, BE({W(1), W(2), W(3), W(4)}), "Prefs"},
                                                     {Code("STR#"), 5, StringList({"one", "two"}), ""},
                                                     {Code("TXT#"), 7, BE({W(9)}), ""},
                                                 }));
    const int16_t second = OpenFile("second.rsrc", BuildClassic({
                                                       {Code("PREF"), 1, BE({W(10), W(20), W(30), W(40)}), "Newer"},
                                                       {Code("PREF"), 2, BE({W(5)}), ""},
                                                   }));
    ASSERT_NE(first, -1);
    ASSERT_NE(second, -1);
    VResourceChain chain;
    chain.AddRef(first, true);
    chain.AddRef(second, true);
    chain.AddRef(first, false);   // a second time: ignored, the first owned flag stays
    EXPECT_EQ(chain.GetRefs().size(), 2u);
    bool owned = false;
    EXPECT_TRUE(chain.GoodRef(first, &owned));
    EXPECT_TRUE(owned);

    // The later file hides the earlier one; the first three words of a
    // "PREF" are converted, the fourth is not.
    char** h = chain.GetResource(Code("PREF"), 1);
    ASSERT_NE(h, nullptr);
    int16_t id = 0;
    uint32_t type = 0;
    std::string name;
    EXPECT_TRUE(VMacResourceMgr::Get()->GetResInfo(h, &id, &type, &name));
    EXPECT_EQ(name, "Newer");
    // Only the converted words follow the platform: on a little-endian one 10 is stored as 0A 00,
    // while the fourth word keeps the file's 00 28.
    EXPECT_EQ(Bytes(h), NativeBytes({W(10), W(20), W(30), Raw({0, 40})}));
    EXPECT_FALSE(VMacResourceMgr::Get()->GetResInfo(h, &id, &type, &name));   // released
    // Types are counted per file, not merged: three in the first and one in the second make 4,
    // with "PREF" counted twice.
    EXPECT_EQ(chain.CountTypes(), 4);
    // The hidden "PREF" 1 of the first file counts too: 2 + 1.
    EXPECT_EQ(chain.CountResources(Code("PREF")), 3);
    uint32_t third = 0;
    EXPECT_TRUE(chain.GetIndType(&third, 3));
    EXPECT_EQ(third, Code("TXT#"));
    // Positions run from the last file added: its two, then the first's.
    EXPECT_EQ(Bytes(chain.GetIndResource(Code("PREF"), 2)), NativeBytes({W(5)}));
    EXPECT_EQ(Bytes(chain.GetIndResource(Code("PREF"), 3)), NativeBytes({W(1), W(2), W(3), Raw({0, 4})}));
    EXPECT_EQ(chain.GetIndResource(Code("PREF"), 4), nullptr);
    // The later "PREF" 1 is called "Newer", so a search by name passes it and reaches the resource
    // that a search by ID cannot see.
    EXPECT_EQ(Bytes(chain.GetNamedResource(Code("PREF"), "Prefs")), NativeBytes({W(1), W(2), W(3), Raw({0, 4})}));
    EXPECT_EQ(chain.GetResource(Code("PREF"), 9), nullptr);
    EXPECT_EQ(VMacResourceMgr::Get()->ResError(), kResError_NotFound);

    // A Mac string needs at most 256 bytes: the length byte and 255 characters.
    unsigned char text[256];
    chain.GetIndString(text, 5, 2);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(text) + 1, text[0]), "two");
    // Positions start at 1 and the list has two strings, so 0 and 3 lie just outside. The buffer
    // still holds "two" at first, so a zero length proves it was overwritten.
    for (int16_t n : {0, 3}) {
        chain.GetIndString(text, 5, n);
        EXPECT_EQ(text[0], 0) << n;
    }
    // Closing through the chain drops the file from the chain and from the manager, which uncovers
    // the first file's "PREF" 1 again.
    chain.CloseResFile(second);
    EXPECT_FALSE(chain.GoodRef(second, nullptr));
    EXPECT_EQ(VMacResourceMgr::Get()->GetContents(second), nullptr);
    EXPECT_EQ(Bytes(chain.GetResource(Code("PREF"), 1)), NativeBytes({W(1), W(2), W(3), Raw({0, 4})}));
}

TEST_F(ClassicResourceFileTest, PluginFilesAndTheChainIdentifyEachOther)
{
    struct Case {
        const char* fWhat;
        std::vector<ClassicRes> fFile;
        std::vector<ClassicRes> fChain;
        int16_t fExpected;
    };
    // A requirement is a minimum version. In the first case the file needs family 1 at 5 and finds
    // 6, and the chain needs family 7 at 2 and finds 3. The chain may leave out a requirement for
    // the file, but the file must name the chain's family.
    const Case cases[] = {
        {"both requirements met", Identity(7, 3, {{1, 5}}), Identity(1, 6, {{7, 2}}), 0},
        {"the chain has no requirement for the file", Identity(7, 3, {{1, 5}}), Identity(1, 6, {}), 0},
        {"the same family", Identity(1, 3, {{1, 5}}), Identity(1, 6, {}), -1},
        {"the chain is too old for the file", Identity(7, 3, {{1, 9}}), Identity(1, 6, {}), -2},
        {"the file is too old for the chain", Identity(7, 3, {{1, 5}}), Identity(1, 6, {{7, 4}}), -3},
        {"the file has no signature", {{Code("TXT#"), 1, BE({W(1)}), ""}}, Identity(1, 6, {}), -4},
        {"the chain has no signature", Identity(7, 3, {{1, 5}}), {{Code("TXT#"), 1, BE({W(1)}), ""}}, -5},
        {"the file names no version of the chain's family", Identity(7, 3, {}), Identity(1, 6, {}), kResError_NotFound},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fWhat);
        const int16_t file = OpenFile("plugin.rsrc", BuildClassic(c.fFile));
        const int16_t app = OpenFile("app.rsrc", BuildClassic(c.fChain));
        ASSERT_NE(file, -1);
        ASSERT_NE(app, -1);
        VResourceChain chain;
        chain.AddRef(app, true);
        EXPECT_EQ(checkVersions(file, chain), c.fExpected);
        // The plug-in file was never added to the chain, so it is closed by its own reference.
        VMacResourceMgr::Get()->Close(file);
    }
}

TEST_F(ClassicResourceFileTest, MapsThatPointOutsideThemselvesAreRefused)
{
    // "PREF" comes first, so the damage below hits its entries and leaves "TXT#" readable.
    const std::vector<ClassicRes> resources = {{Code("PREF"), 1, BE({W(1), W(2), W(3)}), "Prefs"},
                                               {Code("TXT#"), 2, BE({W(1)}), ""}};
    struct Case {
        const char* fWhat;
        void (*fDamage)(std::vector<uint8_t>&, const ClassicLayout&);
        bool fOpens;   // then reading "PREF" 1 fails
    };
    // Offsets count from the type list: the number of types at 0, then the first type's reference
    // count at 6 and its list offset at 8. In a reference, the name offset is at 2 and the top
    // byte of the three-byte data offset at 5, so 0x70 moves the data 7 MB away. Byte 256 starts
    // the first data length. The last two cases open because data is checked only when it is read.
    const Case cases[] = {
        {"more types than the map holds", [](auto& b, auto& l) { Poke16(b, l.fTypeList, 300, true); }, false},
        {"a reference list past the map", [](auto& b, auto& l) { Poke16(b, l.fTypeList + 8, 0x7000, true); }, false},
        {"more references than the map holds", [](auto& b, auto& l) { Poke16(b, l.fTypeList + 6, 900, true); }, false},
        {"a name past the map", [](auto& b, auto& l) { Poke16(b, l.fFirstReference + 2, 0x6000, true); }, false},
        {"data past the data area", [](auto& b, auto& l) { b[l.fFirstReference + 5] = 0x70; }, true},
        {"a data length past the data area", [](auto& b, auto&) { Poke32(b, 256, 0x00FFFFFF, true); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fWhat);
        ClassicLayout layout;
        std::vector<uint8_t> bytes = BuildClassic(resources, &layout);
        c.fDamage(bytes, layout);
        const int16_t ref = OpenFile("bad.rsrc", bytes);
        EXPECT_EQ(ref != -1, c.fOpens);
        if (ref == -1)
            continue;
        VResourceChain chain;
        chain.AddRef(ref, true);
        EXPECT_EQ(chain.GetResource(Code("PREF"), 1), nullptr);
        // Damaged data has its own code, distinct from that of an absent resource.
        EXPECT_EQ(VMacResourceMgr::Get()->ResError(), kResError_Map);
        char** other = chain.GetResource(Code("TXT#"), 2);
        EXPECT_NE(other, nullptr);
        VMacResourceMgr::Get()->ReleaseResource(other);
    }
}

}   // namespace
}   // namespace ovak::restest
