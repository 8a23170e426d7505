// The start-up resource chain (which files of which folders, in which order,
// and which bytes count as a resource file) and the keyboard mapping file.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "AppTestSupport.h"
#include "app/startup/detail/V8ZStartupResources.h"
#include "platform/xml/VDialects.h"
#include "platform/core/VError.h"

namespace fs = std::filesystem;
using namespace ovak;

namespace {

// The smallest resource file: the header, no data, and an empty map whose
// first 16 bytes repeat the header.
std::string EmptyResourceFile()
{
    // Writes the most significant byte first, the byte order of resource files: 30 becomes 00 00
    // 00 1E.
    auto be32 = [](uint32_t v) {
        return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
    };
    // The four fields are data offset 16, map offset 16, data length 0 and map length 30. With no
    // data the map begins where the data would, right after the 16-byte header. Its 30 bytes are
    // the repeated header and 14 more, so the whole file has 46 bytes.
    std::string header = be32(16) + be32(16) + be32(0) + be32(30);
    std::string map = header + std::string(14, '\0');
    map[28] = char(0xFF);   // type count - 1 = -1: no types
    map[29] = char(0xFF);
    return header + map;
}

// A reference the manager does not know gives "?", which shows up as a wrong name in the
// comparison instead of ending the test.
std::string NameOf(int16_t inRef)
{
    VFilePath path;
    if (!VMacResourceMgr::Get()->GetPath(inRef, path))
        return "?";
    VString name;
    path.GetName(name);
    return name.ToStdString();
}

// Adds the final slash that makes the path a folder path; callers pass it without one.
VFilePath FolderPath(const std::string& inPath)
{
    return VFilePath(VString((inPath + "/").c_str()));
}

TEST(ResourceChain, FilesOfEachFolderInNameOrderExtensionsFirst)
{
    apptest::TempDir dir;
    const std::string ext = dir.Path() + "/Extensions", res = dir.Path() + "/Resources";
    fs::create_directories(ext);
    fs::create_directories(res + "/fr.lproj");
    fs::create_directories(res + "/en.lproj");
    const std::string good = EmptyResourceFile();
    // Written as b before a, so the expected order cannot come from the order of creation.
    apptest::WriteFile(ext + "/b.rsrc", good);
    apptest::WriteFile(ext + "/a.8xr", good);
    apptest::WriteFile(ext + "/Localized.rsrc", good);      // never taken
    apptest::WriteFile(ext + "/Compatibility.rsrc", good);  // never taken
    apptest::WriteFile(ext + "/notes.txt", good);           // not a resource file name
    // This is the one file turned away for its bytes: its name qualifies, while the other rejected
    // files have valid bytes and fail by name.
    apptest::WriteFile(ext + "/broken.rsrc", "not a resource file at all");
    apptest::WriteFile(res + "/fr.lproj/c.rsrc", good);
    // Valid as well, but in the folder of another language. Its absence from the result shows that
    // the dialect picks the localized folder.
    apptest::WriteFile(res + "/en.lproj/d.rsrc", good);

    VResourceChain chain;
    const uint32_t french = 1036;
    _Init_ResourceChain(FolderPath(res), FolderPath(ext), french, chain);
    std::vector<std::string> names;
    for (int16_t ref : chain.GetRefs())
        names.push_back(NameOf(ref));
    // The Resources folder is the first argument of the call, yet its file comes last in the
    // chain.
    EXPECT_EQ(names, (std::vector<std::string>{"a.8xr", "b.rsrc", "c.rsrc"}));
    // The last file opened, here c.rsrc, becomes both the global applres and the manager's current
    // file.
    EXPECT_EQ(applres, chain.GetRefs().back());
    EXPECT_EQ(VMacResourceMgr::Get()->CurResFile(), applres);
}

TEST(ResourceChain, EmptyAndMissingFoldersLeaveAnEmptyChain)
{
    apptest::TempDir dir;
    fs::create_directories(dir.Path() + "/Extensions");
    // The folder exists and the file is valid, but its name is excluded. The other folder is
    // missing altogether, and neither case may count as a failure.
    apptest::WriteFile(dir.Path() + "/Extensions/Localized.rsrc", EmptyResourceFile());
    VResourceChain chain;
    _Init_ResourceChain(FolderPath(dir.Path() + "/Missing"), FolderPath(dir.Path() + "/Extensions"), kDialect_None,
                        chain);
    EXPECT_TRUE(chain.IsEmpty());
    // applres is global and may still hold a reference from an earlier chain, so the call itself
    // has to set it to -1.
    EXPECT_EQ(applres, -1);
    EXPECT_EQ(VMacResourceMgr::Get()->CurResFile(), -1);
}

TEST(ResourceChain, OwnedFilesCloseWithTheChain)
{
    apptest::TempDir dir;
    apptest::WriteFile(dir.Path() + "/x.rsrc", EmptyResourceFile());
    // The manager is shared by the whole program, so the test compares with the count at the start
    // and does not assume zero.
    const size_t before = VMacResourceMgr::Get()->CountOpen();
    {
        VResourceChain chain;
        _LoadOneResourceFolder(VFolder(FolderPath(dir.Path())), chain);
        ASSERT_EQ(chain.GetRefs().size(), 1u);
        EXPECT_EQ(VMacResourceMgr::Get()->CountOpen(), before + 1);
    }
    // Leaving the block destroyed the chain, and that alone must close the file it had opened.
    EXPECT_EQ(VMacResourceMgr::Get()->CountOpen(), before);
}

TEST(ResourceChain, HeadersThatPointOutsideTheFileAreRefused)
{
    apptest::TempDir dir;
    // Each bad file below is this one with a single change, so a refusal points at one check.
    std::string good = EmptyResourceFile();
    // Ten bytes cannot hold even the 16-byte header.
    std::string shortFile = good.substr(0, 10);
    std::string mapPastEnd = good;
    // Byte 15 is the lowest byte of the map length, which goes from 30 to 200. The map would then
    // end at 16 + 200 = 216 in a file of 46 bytes.
    mapPastEnd[15] = char(200);   // map length beyond the file
    std::string hugeOffset = good;
    // Byte 4 is the highest byte of the map offset, which turns 16 into 0xFF000010. Read as a
    // signed number that is negative, so a bounds check done in signed 32-bit arithmetic could let
    // it through.
    hugeOffset[4] = char(0xFF);   // map offset near 4 GiB
    std::string wrongCopy = good;
    wrongCopy[16 + 3] = char(17);   // the map's header differs from the file's
    struct Case { const char* fName; std::string fBytes; bool fOpens; } cases[] = {
        {"good", good, true}, {"empty", "", false}, {"short", shortFile, false},
        {"map past end", mapPastEnd, false}, {"huge offset", hugeOffset, false}, {"wrong copy", wrongCopy, false},
    };
    for (const auto& c : cases) {
        const std::string path = dir.Path() + "/f.rsrc";
        apptest::WriteFile(path, c.fBytes);
        // Starts at a value that is neither valid nor -1, so a failing call has to write -1 itself
        // to pass.
        int16_t ref = 99;
        VErrorContext::Current().Clear();
        VError err = OpenVFileResourceFork(VFile(VFilePath(VString(path.c_str()))), 1, &ref);
        EXPECT_EQ(err == VE_OK, c.fOpens) << c.fName;
        // The error and the reference must agree: a refused file gives no reference, and an opened
        // one does.
        EXPECT_EQ(ref != -1, c.fOpens) << c.fName;
        // Closes what was opened before the next case overwrites the same path.
        if (ref != -1)
            VMacResourceMgr::Get()->Close(ref);
    }
    VErrorContext::Current().Clear();
}

// The file name is fixed, so a second call with the same folder replaces the earlier mapping. Load
// one before making the next.
VFilePath MappingFile(const apptest::TempDir& inDir, const std::string& inXml)
{
    const std::string path = inDir.Path() + "/KeyboardMapping.xml";
    apptest::WriteFile(path, inXml);
    return VFilePath(VString(path.c_str()));
}

TEST(KeyboardMapping, KeyboardsWithTheirDialectInDocumentOrder)
{
    apptest::TempDir dir;
    VFile file(MappingFile(dir, R"(<?xml version="1.0"?>
<KeyboardMapping>
  <Enable_Keyboard_Switching>1</Enable_Keyboard_Switching>
  <Mapping>
    <Keyboard><DialectCode>1036</DialectCode><DialectName>French</DialectName><MappingMode>By Name</MappingMode>
      <InputSourceID>fr.azerty</InputSourceID><KeyboardID>1</KeyboardID><KeyboardName>French</KeyboardName></Keyboard>
    <Keyboard><DialectName>No code</DialectName><KeyboardID>7</KeyboardID></Keyboard>
    <Keyboard><DialectCode>1031</DialectCode><MappingMode>By ID</MappingMode><KeyboardID>3</KeyboardID>
      <KeyboardName>one</KeyboardName><KeyboardName>two</KeyboardName></Keyboard>
    <Keyboard><DialectCode>1040</DialectCode><MappingMode>by name</MappingMode></Keyboard>
  </Mapping>
</KeyboardMapping>)"));
    VKeyboardManager manager;
    _Init_KeyboardManager(&file, manager);
    EXPECT_TRUE(manager.MAC_IsSwitchingEnabled());
    EXPECT_FALSE(manager.HasDefaultMapping());
    auto mapping = manager.GetKeyboardMapping();
    // Four keyboards are given and the one with ID 7 has no dialect code, which leaves three.
    // ASSERT stops here on another count, since the lines below index the list.
    ASSERT_EQ(mapping.size(), 3u);   // the keyboard without its dialect is skipped
    EXPECT_EQ(mapping[0].fDialectCode, 1036);
    EXPECT_EQ(mapping[0].fDialectName.ToStdString(), "French");
    // "By Name" gives 1 and "By ID" gives 2. The last keyboard's "by name" gives 0, so the
    // comparison respects letter case and an unknown word is not an error.
    EXPECT_EQ(mapping[0].fMappingMode, 1);
    EXPECT_EQ(mapping[0].fInputSourceID.ToStdString(), "fr.azerty");
    EXPECT_EQ(mapping[0].fKeyboardID, 1);
    EXPECT_EQ(mapping[1].fDialectCode, 1031);
    EXPECT_EQ(mapping[1].fMappingMode, 2);
    EXPECT_TRUE(mapping[1].fKeyboardName.IsEmpty());   // twice where one is expected: absent
    EXPECT_EQ(mapping[2].fMappingMode, 0);
}

TEST(KeyboardMapping, DefaultsWhenTheFileGivesNoKeyboard)
{
    apptest::TempDir dir;
    // fSwitchingSet tells whether the file's switching value is taken. A value given twice counts
    // as absent, and under another root element even a complete keyboard is ignored.
    struct Case { const char* fName; const char* fXml; bool fSwitchingSet; } cases[] = {
        {"mapping without keyboards",
         "<KeyboardMapping><Enable_Keyboard_Switching>0</Enable_Keyboard_Switching><Mapping/></KeyboardMapping>", true},
        {"switching given twice",
         "<KeyboardMapping><Enable_Keyboard_Switching>0</Enable_Keyboard_Switching>"
         "<Enable_Keyboard_Switching>0</Enable_Keyboard_Switching></KeyboardMapping>", false},
        {"other root", "<Keyboards><Mapping><Keyboard><DialectCode>1</DialectCode></Keyboard></Mapping></Keyboards>",
         false},
        {"not XML", "<KeyboardMapping><Mapping>", false},
    };
    for (const auto& c : cases) {
        VFile file(MappingFile(dir, c.fXml));
        VKeyboardManager manager;
        // Switching is turned on and one keyboard is put in beforehand, so the checks can tell
        // what the load replaced from what it left alone.
        manager.MAC_SetSwitchingEnabled(true);
        manager.MAC_SetKeyboardMapping({XMacKeyboardInfo{}});
        _Init_KeyboardManager(&file, manager);
        EXPECT_TRUE(manager.HasDefaultMapping()) << c.fName;
        EXPECT_TRUE(manager.GetKeyboardMapping().empty()) << c.fName;
        // The value in the files is 0 and the manager began with true. The first case therefore
        // ends false, and the others keep true.
        EXPECT_EQ(manager.MAC_IsSwitchingEnabled(), !c.fSwitchingSet) << c.fName;
    }
    VKeyboardManager missing;
    _Init_KeyboardManager(nullptr, missing);
    EXPECT_TRUE(missing.HasDefaultMapping());
    // No error may remain on the context, not even from the unparsable text above.
    EXPECT_EQ(VErrorContext::Current().GetDepth(), 0u);
}

}  // namespace
