// Settings documents: bags written as XML documents and read back, stored
// relative paths, the default data file and the remembered data path.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "FolderTestSupport.h"
#include "prefs/V8ZSettingsDatabaseKeys.h"
#include "opening/folders/V8ZSettingsDocuments.h"
#include "platform/core/VError.h"
#include "toolbox/tasks/VPreferences.h"

using namespace ovak;
using namespace folders_test;

namespace {

// Gives the whole content byte for byte: binary mode keeps line ends as written, so the expected
// prolog can be compared with its "\n". A file that cannot be opened gives an empty string.
std::string ReadFile(const std::string& inPath)
{
    std::ifstream in(inPath, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(SettingsDocuments, BagRoundTripsThroughAFile)
{
    TempEnvironment env;
    VValueBag bag;
    // The value holds "&", "<" and ">", characters that XML text must escape, so it comes back
    // equal only if writing escapes them and reading undoes it.
    ASSERT_TRUE(bag.SetString(VValueBag::StKey("name"), VString("Invoices & <Co>")));
    ASSERT_TRUE(bag.SetLong(VValueBag::StKey("tables"), 12));
    VRefPtr<VFile> file = File(env.Path("out/settings.xml"));
    env.MakeFolder("out");
    ASSERT_TRUE(SaveBagToXMLFile(bag, VString("settings"), VString("http://dtd.example/settings.dtd"), file.Get()));
    const std::string text = ReadFile(env.Path("out/settings.xml"));
    // rfind from position 0 can only match at the start, which makes this a prefix test: nothing
    // may come before the XML declaration, and the root element must follow the DOCTYPE line
    // directly.
    EXPECT_EQ(text.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                         "<!DOCTYPE settings SYSTEM \"http://dtd.example/settings.dtd\" >\n<settings",
                         0),
              0u)
        << text;

    VString xml;
    xml.FromStdString(text);
    VRefPtr<VValueBag> back = AdoptRef(CreateBagFromXML(xml, VString("settings")));
    ASSERT_TRUE(back);
    VString name;
    int32_t tables = 0;
    EXPECT_TRUE(back->GetString(VValueBag::StKey("name"), name));
    EXPECT_EQ(name.ToStdString(), "Invoices & <Co>");
    EXPECT_TRUE(back->GetLong(VValueBag::StKey("tables"), tables));
    EXPECT_EQ(tables, 12);

    // No DOCTYPE line without a system identifier.
    ASSERT_TRUE(SaveBagToXMLFile(bag, VString("settings"), VString(), file.Get()));
    // The search covers the whole file, so it also shows that the second save replaced the first
    // document, whose DOCTYPE line would be found otherwise.
    EXPECT_EQ(ReadFile(env.Path("out/settings.xml")).find("DOCTYPE"), std::string::npos);

    // No file, or a style sheet (not supported): nothing written.
    EXPECT_FALSE(SaveBagToXMLFile(bag, VString("settings"), VString(), nullptr));
    VRefPtr<VFile> other = File(env.Path("out/other.xml"));
    // The file passed here exists from the saves above, so the refusal does not come from a
    // missing input. The output path must stay without a file.
    EXPECT_FALSE(SaveBagToXSLTransformedFile(bag, VString("settings"), VString(), file.Get(), other.Get()));
    EXPECT_FALSE(other->Exists());
}

TEST(SettingsDocuments, BadXMLGivesNoBag)
{
    // Two separate reasons for null: the first text never closes its element, the second is well
    // formed but its root is not the requested "settings".
    EXPECT_EQ(CreateBagFromXML(VString("<settings a=\"1\">"), VString("settings")), nullptr);
    EXPECT_EQ(CreateBagFromXML(VString("<other a=\"1\"/>"), VString("settings")), nullptr);
    // Drops what the failed parses may have left in the current error context, so that it cannot
    // reach a later test.
    VErrorContext::Current().Clear();
}

TEST(SettingsDocuments, StoredRelativePaths)
{
    // The base is the structure file itself, and relative paths start from the folder that holds
    // it, /data/bases/.
    const VFilePath base(VString("/data/bases/Invoices.8ZB"));
    // One leading separator stands for the base's folder and each further one climbs a level:
    // "::Other:x.8ZD" starts at /data/bases/, goes up to /data/ and ends as /data/Other/x.8ZD. A
    // full path ignores the base, and an empty one stays empty instead of becoming the base's
    // folder.
    struct Case {
        const char* fStored;
        const char* fResolved;
    } cases[] = {
        {":Data:Invoices.8ZD", "/data/bases/Data/Invoices.8ZD"},
        {"\\Data\\Invoices.8ZD", "/data/bases/Data/Invoices.8ZD"},   // same as with ':'
        {":Invoices.8ZD", "/data/bases/Invoices.8ZD"},
        {"::Other:x.8ZD", "/data/Other/x.8ZD"},
        {"/srv/elsewhere/x.8ZD", "/srv/elsewhere/x.8ZD"},             // a full path
        {"", ""},
    };
    for (const auto& c : cases) {
        VFilePath out;
        ResolveStoredRelativPath(base, VString(c.fStored), out);
        EXPECT_EQ(out.GetPath().ToStdString(), c.fResolved) << c.fStored;
    }
    VFilePath posix;
    ResolveStoredRelativePosixPath(base, VString("Data/Invoices.8ZD"), posix);
    EXPECT_EQ(posix.GetPath().ToStdString(), "/data/bases/Data/Invoices.8ZD");
    // The variable still holds the path resolved just before, so this shows that an empty input
    // clears the output.
    ResolveStoredRelativePosixPath(base, VString(""), posix);
    EXPECT_TRUE(posix.IsEmpty());
    // The closing separator makes this the path of a folder, for which no file object is given.
    VRefPtr<VFile> notFile = AdoptRef(RetainResolvedStoredRelativPath(base, VString(":Data:")));
    EXPECT_FALSE(notFile);

    VFilePath defaultData;
    // Folder and file name are both fixed: only the base's folder counts, and "Invoices" does not
    // appear in the result.
    GetDefaultReadOnlyDataFilePath(base, defaultData);
    EXPECT_EQ(defaultData.GetPath().ToStdString(), "/data/bases/Default Data/Default.8ZD");
}

TEST(SettingsDocuments, RememberedDataPath)
{
    VRefPtr<VPreferences> preferences(new VPreferences(), false);
    // Starts with text in it, to show that the getter empties its output when no path is stored.
    VString path("stale");
    GetStructPathToData(preferences.Get(), path);
    EXPECT_TRUE(path.IsEmpty());
    SetStructPathToData(preferences.Get(), VString("/data/Invoices.8ZD"));
    GetStructPathToData(preferences.Get(), path);
    EXPECT_EQ(path.ToStdString(), "/data/Invoices.8ZD");
    // Reads the value under its key, which pins where the path is stored. The getter and setter
    // could agree with each other on a wrong key.
    EXPECT_EQ(preferences->GetValue(SettingsDataStorage::data_path).ToStdString(), "/data/Invoices.8ZD");
}

}  // namespace

namespace {

TEST(SchedulerSettings, KindsAndTheirSettings)
{
    VRefPtr<VPreferences> settings(new VPreferences(), false);
    // Server values land in the server setting only.
    SaveSchedulerValues(2, 7, 10 * 256, 50 * 256, settings.Get());
    // The last two values are passed as multiples of 256 and stored as one byte each: 10 * 256
    // becomes 10 in bits 16 to 23, 50 * 256 becomes 50 in bits 8 to 15, and 7 stays in the low
    // byte. Together they make 0x0A3207.
    EXPECT_EQ(settings->GetValue(SettingsCPU::for_server), 7 | (10 << 16) | (50 << 8));
    int16_t a = 0, b = 0, c = 0;
    LoadSchedulerValues(2, a, b, c, settings.Get());
    EXPECT_EQ(a, 7);
    EXPECT_EQ(b, 10 * 256);
    EXPECT_EQ(c, 50 * 256);

    // Kind -1 without application database reads the single-user setting.
    SaveSchedulerValues(1, 3, 0, 20 * 256, settings.Get());
    // The server setting still holds 7 and 50, so getting 3 and 20 * 256 proves which of the two
    // settings was read.
    LoadSchedulerValues(-1, a, b, c, settings.Get());
    EXPECT_EQ(a, 3);
    EXPECT_EQ(c, 20 * 256);

    // Unknown kinds and no settings keep the standard values.
    LoadSchedulerValues(9, a, b, c, settings.Get());
    // The load before left 20 * 256 in c, so 2048 shows that an unknown kind writes the standard
    // value over it.
    EXPECT_EQ(c, 2048);
    // Kind 2 does have stored values, but they cannot be reached without the settings object, so
    // the standard ones apply.
    LoadSchedulerValues(2, a, b, c, nullptr);
    EXPECT_EQ(c, 2048);
}

}  // namespace
