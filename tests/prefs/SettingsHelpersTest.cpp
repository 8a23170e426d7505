// The settings helpers (flush delay, window positions, legacy shortcuts,
// compatibility report, message font) and the settings of a binary database in its
// "DBSt" resource.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "prefs/V8ZSettingsHelpers.h"
#include "prefs/V8ZSettingsServerKeys.h"
#include "prefs/V8ZSettingsWebKeys.h"
#include "resources/VDBSettingsDelegate.h"
#include "platform/core/VBlob.h"
#include "resources/CPseudoResContainer.h"
#include "platform/core/VRefPtr.h"
#include "tests/prefs/support/PrefsText.h"

using namespace ovak;
using apptest::U8;

namespace {

// A resource store in memory.
class MemoryResContainer : public CPseudoResContainer {
public:
    // Copies the bytes into the map under type and id, so the caller's buffer may go away
    // afterwards and a second write to the same pair replaces the first. Returns 0 on success and
    // -1 when writes are refused; the unnamed arguments are ignored.
    int16_t AddResData(const void* inData, int32_t inSize, uint32_t inType, int32_t inID, const VResourceInfo*,
                       uint32_t*, bool) override
    {
        if (fRefuseWrites)
            return -1;
        const char* bytes = static_cast<const char*>(inData);
        fResources[{inType, inID}] = std::string(bytes, bytes + inSize);
        return 0;
    }
    // A missing resource gets its own code, apart from the -1 of a failed copy, because reading
    // settings that were never stored must succeed while a real failure must not.
    int16_t GetResBlob(uint32_t inType, int32_t inID, bool, VBlob& ioBlob, bool*) override
    {
        auto it = fResources.find({inType, inID});
        if (it == fResources.end())
            return kPseudoRes_NotFound;
        // The blob may arrive with old content, so it is emptied before the stored bytes are put
        // in.
        if (ioBlob.SetSize(0) != VE_OK || ioBlob.PutData(it->second.data(), it->second.size()) != VE_OK)
            return -1;
        return 0;
    }
    // Public so that the tests can look at the stored bytes and replace them with damaged ones.
    std::map<std::pair<uint32_t, int32_t>, std::string> fResources;
    // When true, AddResData fails without touching the map, which stands for a container that
    // cannot be written.
    bool fRefuseWrites = false;
};

}  // namespace

TEST(SettingsHelpers, FlushDelayTextAndMilliseconds)
{
    // One delay in milliseconds, the text it is stored as, and the milliseconds read back from
    // that text.
    struct Case {
        int32_t fSet;
        const char* fText;
        int32_t fRead;
    };
    // Whole minutes are stored as a bare number and other delays as seconds with an "s". So 120000
    // becomes "2", while 61000 is not a multiple of 60000 and becomes "61s". Fractions of a second
    // are dropped: 1500 is stored as "1s" and reads back as 1000.
    const Case cases[] = {
        {60000, "1", 60000}, {61000, "61s", 61000}, {1500, "1s", 1000},
        {120000, "2", 120000}, {90000, "90s", 90000}, {0, "0", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fSet);
        VRefPtr<VPreferences> prefs = AdoptRef(new VPreferences);
        SettingsCacheDB8Z::SetFlushDelayMilliseconds(prefs.Get(), c.fSet);
        EXPECT_EQ(U8(prefs->GetValue(SettingsCacheDB8Z::flush_buffer_delay)), c.fText);
        EXPECT_EQ(SettingsCacheDB8Z::GetFlushDelayMilliseconds(prefs.Get()), c.fRead);
    }
    struct Stored {
        const char* fText;
        int32_t fMilliseconds;
    };
    // Texts as they may already stand in a settings document: "5" has no suffix and means 5
    // minutes, or 300000 ms. An empty text reads as 0, and a number too large for 32 bits stops at
    // INT32_MAX and does not wrap.
    const Stored stored[] = {{"5", 300000}, {"20s", 20000}, {"", 0}, {"99999999999", INT32_MAX}};
    for (const Stored& s : stored) {
        SCOPED_TRACE(s.fText);
        VRefPtr<VPreferences> prefs = AdoptRef(new VPreferences);
        prefs->SetValue(SettingsCacheDB8Z::flush_buffer_delay, VString(s.fText));
        EXPECT_EQ(SettingsCacheDB8Z::GetFlushDelayMilliseconds(prefs.Get()), s.fMilliseconds);
    }
    // Without preferences the result is 20 seconds, the same as the key's default "20s".
    EXPECT_EQ(SettingsCacheDB8Z::GetFlushDelayMilliseconds(nullptr), 20000);

    // Equal to the parent's value: nothing is written in the child layer.
    VRefPtr<VPreferences> parent = AdoptRef(new VPreferences);
    // Neither layer has a stored value, so the child sees the default "20s" through its parent,
    // and setting 20000 ms changes nothing.
    VRefPtr<VPreferences> child = AdoptRef(new VPreferences(parent.Get()));
    SettingsCacheDB8Z::SetFlushDelayMilliseconds(child.Get(), 20000);
    EXPECT_FALSE(child->HasAttribute(SettingsCacheDB8Z::flush_buffer_delay, true));
}

TEST(SettingsHelpers, WindowPositionsReplaceTheirNamedChild)
{
    VRefPtr<VPreferences> prefs = AdoptRef(new VPreferences);
    // An unknown window name gives false, and the output pointers may be null in that case.
    EXPECT_FALSE(IUPrefs::WindowsPos::Get(prefs.Get(), VString("w1"), nullptr, nullptr, nullptr, nullptr));

    V8ZWindowRect rect{10, 20, 300, 400};
    IUPrefs::WindowsPos::Set(prefs.Get(), VString("w1"), rect, true, 10.7, 5.2);
    IUPrefs::WindowsPos::Set(prefs.Get(), VString("w2"), rect, false, 0, 0);

    V8ZWindowRect got;
    // The outputs start with values other than the expected ones, so a Get that left them alone
    // would fail the checks.
    bool maximized = false;
    double x = -1, y = -1;
    ASSERT_TRUE(IUPrefs::WindowsPos::Get(prefs.Get(), VString("w1"), &got, &maximized, &x, &y));
    EXPECT_TRUE(maximized);
    EXPECT_EQ(x, 10.0);   // truncated to a whole number
    EXPECT_EQ(y, 5.0);
    EXPECT_EQ(got.fRight, 300);

    // A non-maximized Set of the same name replaces the child, maximized
    // attributes included.
    V8ZWindowRect moved{1, 2, 3, 4};
    IUPrefs::WindowsPos::Set(prefs.Get(), VString("w1"), moved, false, 0, 0);
    ASSERT_TRUE(IUPrefs::WindowsPos::Get(prefs.Get(), VString("w1"), &got, &maximized, &x, &y));
    EXPECT_FALSE(maximized);
    // The stored maximized position is gone, and Get writes 0 to the output, which held 10 from
    // the earlier call.
    EXPECT_EQ(x, 0.0);
    EXPECT_EQ(got.fLeft, 1);

    // The call hands over a reference that the caller owns, so it is adopted and not retained a
    // second time.
    VRefPtr<VValueBag> bag = AdoptRef(prefs->RetainBagCopy());
    // The key's path leads to the parent element, and its key then names the repeated children
    // below that element.
    const VValueBag* windows = bag->GetUniqueElementByPath(IUPrefs::WindowsPos::window.GetPath());
    ASSERT_NE(windows, nullptr);
    const VBagArray* list = windows->GetElements(IUPrefs::WindowsPos::window.GetKey());
    ASSERT_NE(list, nullptr);
    // Three calls to Set leave two children, because the second one for "w1" replaced its child
    // and did not append another.
    EXPECT_EQ(list->GetCount(), 2);
    // Positions count from 1. Whichever window comes first, it must lack the attribute: "w2" was
    // never maximized and "w1" has been replaced by a non-maximized entry.
    EXPECT_FALSE(list->GetNth(1)->AttributeExists(IUPrefs::WindowsPos::maximized_x));

    IUPrefs::WindowsPos::Set(nullptr, VString("w1"), rect, false, 0, 0);   // does nothing
    EXPECT_FALSE(IUPrefs::WindowsPos::Get(nullptr, VString("w1"), &got, nullptr, nullptr, nullptr));
}

TEST(SettingsHelpers, LegacyShortcutsFromTheSettings)
{
    VRefPtr<VPreferences> prefs = AdoptRef(new VPreferences);
    prefs->SetValue(SettingsShorcuts::CancelInputForm::key_code, 0x12351B);   // truncated to 16 bits
    prefs->SetValue(SettingsShorcuts::CancelInputForm::ctrl, true);
    prefs->SetValue(SettingsShorcuts::CancelInputForm::alt, true);
    shortcuts result{};
    DataEntryShortCutsToOldShortcuts(prefs.Get(), &result);
    // Nothing was set for the first two entries, so they show the key defaults: 11311 is 0x2C2F
    // and 19459 is 0x4C03.
    EXPECT_EQ(result.entries[0].keyCode, 0x2C2F);
    EXPECT_EQ(result.entries[0].modifiers, 0x100 | 0x200);   // command and shift by default
    EXPECT_EQ(result.entries[1].keyCode, 0x4C03);
    EXPECT_EQ(result.entries[1].modifiers, 0);
    // Keeping the low 16 bits of 0x12351B leaves 0x351B.
    EXPECT_EQ(result.entries[2].keyCode, 0x351B);
    // Only the bits for the two modifiers set above appear, so command and shift are not on by
    // default for this entry.
    EXPECT_EQ(result.entries[2].modifiers, 0x800 | 0x1000);

    shortcuts untouched{};
    // An arbitrary marker: with null preferences the function must leave the output as it was, not
    // clear it.
    untouched.entries[0].keyCode = 77;
    DataEntryShortCutsToOldShortcuts(nullptr, &untouched);
    EXPECT_EQ(untouched.entries[0].keyCode, 77);
}

TEST(SettingsHelpers, TheMessageFontComesFromTwoKeys)
{
    // The first three fields are the input and the last three are what the resulting font must
    // report.
    struct Case {
        const char* name;   // null: no settings
        int size;
        VFontFace style;
        const char* family;
        double pixels;
        VFontFace face;
    };
    // The name "default_font" stands for DejaVu Sans, while another name is used as given. The
    // size is taken directly as pixels, and the style comes from the argument, not from the
    // settings.
    const Case cases[] = {
        {nullptr, 0, kFontFaceNormal, "DejaVu Sans", 12, kFontFaceNormal},   // the keys' defaults
        {"default_font", 15, kFontFaceNormal, "DejaVu Sans", 15, kFontFaceNormal},
        {"DEFAULT_FONT", 10, kFontFaceNormal, "DejaVu Sans", 10, kFontFaceNormal},   // letter case ignored
        {"DejaVu Serif", 18, kFontFaceNormal, "DejaVu Serif", 18, kFontFaceNormal},
        {"DejaVu Serif", 18, kFontFaceBold, "DejaVu Serif", 18, kFontFaceBold},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name != nullptr ? c.name : "(no settings)");
        // Stays null for the row without a name, so that RetainMessageFont receives a null pointer
        // and has to fall back to the defaults.
        VRefPtr<VPreferences> prefs;
        if (c.name != nullptr) {
            prefs = AdoptRef(new VPreferences);
            prefs->SetValue(SettingsGeneral::font_name, VString(c.name));
            prefs->SetValue(SettingsGeneral::font_size, c.size);
        }
        VRefPtr<VFont> font = AdoptRef(SettingsGeneral::RetainMessageFont(prefs.Get(), c.style));
        // The font is dereferenced below, so a null result must stop the test here.
        ASSERT_TRUE(font);
        EXPECT_EQ(font->GetName().ToStdString(), c.family);
        EXPECT_EQ(font->GetPixelSize(), c.pixels);
        EXPECT_EQ(font->GetFace(), c.face);
    }
}

TEST(SettingsHelpers, CompatibilityReportByCreationVersion)
{
    VRefPtr<VPreferences> settings = AdoptRef(new VPreferences);
    VSettingsCompatibilitySource source;
    // The source holds a plain pointer, so the settings object must live as long as the source is
    // used. Values set on it later are seen by the next report.
    source.fSettings = settings.Get();
    source.fHasLegacyPreferences = true;
    std::vector<VString> paths, names;
    std::vector<int32_t> types;

    source.fCreationVersion = 14;   // older than every row
    // The three vectors run in parallel: the same index in each gives the path, name and type of
    // one row.
    VSettingsAndCompatibilities::GetSettingsCompatibilities(&source, paths, names, types);
    ASSERT_EQ(names.size(), 21u);
    EXPECT_EQ(U8(paths[0]), "/preferences/kestrune/interface/misc");
    EXPECT_EQ(U8(names[0]), "fields_enterable_in_dialogs");
    EXPECT_EQ(types[0], 6);
    EXPECT_EQ(types[2], 9);   // platform is an integer
    EXPECT_EQ(U8(paths[6]), "/preferences/kestrune/web/standalone_server/misc");

    // Recent database: only the rows always listed, and what differs.
    source.fCreationVersion = 30;
    VSettingsAndCompatibilities::GetSettingsCompatibilities(&source, paths, names, types);
    // The vectors still held the 21 rows of the previous call, so a count of 2 also shows that
    // each call starts from empty lists.
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(U8(names[0]), "use_legacy_network_layer");
    EXPECT_EQ(U8(names[1]), "generate_applications_for_read_only_deployment");
    // The two values set here differ from their defaults, which is enough to list them even for a
    // recent database.
    settings->SetValue(SettingsDatabaseMisc::unicode_mode, false);
    settings->SetValue(SettingsWebOnRemote::Misc::remove_slash, true);
    // With this off, the web row is taken from the remote settings, as the path checked below
    // shows, and not from the stand-alone server.
    source.fIsStandAlone = false;
    source.fHasProject = true;   // a project never lists the deployment row
    VSettingsAndCompatibilities::GetSettingsCompatibilities(&source, paths, names, types);
    // Two rows for the changed values plus the network layer row make three, as the deployment row
    // drops out for a project.
    ASSERT_EQ(names.size(), 3u);
    EXPECT_EQ(U8(paths[0]), "/preferences/kestrune/web/remote/misc");
    EXPECT_EQ(U8(names[0]), "remove_slash");
    EXPECT_EQ(U8(names[1]), "unicode_mode");
    EXPECT_EQ(U8(names[2]), "use_legacy_network_layer");

    // A creation version of 0 gives no rows at all, even though changed settings are still
    // present, and the lists of the previous call are emptied.
    source.fCreationVersion = 0;
    VSettingsAndCompatibilities::GetSettingsCompatibilities(&source, paths, names, types);
    EXPECT_TRUE(paths.empty() && names.empty() && types.empty());
}

TEST(DBSettingsResource, WritesAndReadsTheSettingsBag)
{
    MemoryResContainer container;
    VRefPtr<VValueBag> bag = AdoptRef(new VValueBag);
    // A database that never stored settings reads as all defaults.
    ASSERT_TRUE(bag->SetLong(StPackedDictionaryKey("stale"), 1));
    EXPECT_TRUE(VDBSettingsDelegate::ReadPreferences(&container, *bag));
    EXPECT_TRUE(bag->IsEmpty());

    // Nested elements and lists come back equal.
    VRefPtr<VValueBag> settings = AdoptRef(new VValueBag);
    SettingsWeb::port_number.SetForcedUsingPath(settings.Get(), 8080);
    // Creates the missing elements along the path and returns the last one, which still belongs to
    // the settings bag.
    VValueBag* hosts = settings->GetElementByPathAndCreateIfDontExists(SettingsWeb::Hosts::host.GetPath());
    ASSERT_NE(hosts, nullptr);
    for (int id = 0; id < 2; ++id) {
        VRefPtr<VValueBag> host = AdoptRef(new VValueBag);
        ASSERT_TRUE(host->SetLong(SettingsWeb::Hosts::id, id));
        ASSERT_TRUE(host->SetString(SettingsWeb::Hosts::name, VString(id == 0 ? "Default" : "Other")));
        // The local reference ends with each pass of the loop, so the list must keep the host
        // alive by itself.
        ASSERT_TRUE(hosts->AddElement(SettingsWeb::Hosts::host.GetKey(), host.Get()));
    }
    VRefPtr<VDBSettingsDelegate> delegate = AdoptRef(new VDBSettingsDelegate(&container));
    ASSERT_TRUE(delegate->DoWritePreferences(*settings));
    // The settings are stored under type "DBSt" with id 0, and a change to either would make
    // existing resources impossible to find.
    EXPECT_EQ(container.fResources.count({FourCC("DBSt"), 0}), 1u);
    // Returns an owned bag, or null when the read fails, which is why it is adopted and then
    // checked before use.
    VRefPtr<VValueBag> back = AdoptRef(delegate->DoReadPreferences());
    ASSERT_TRUE(back);
    EXPECT_EQ(SettingsWeb::port_number.GetUsingPath(back.Get()), 8080);
    const VValueBag* backHosts = back->GetUniqueElementByPath(SettingsWeb::Hosts::host.GetPath());
    ASSERT_NE(backHosts, nullptr);
    const VBagArray* list = backHosts->GetElements(SettingsWeb::Hosts::host.GetKey());
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->GetCount(), 2);
    VString name;
    // Position 2 is the last host, since positions start at 1. Finding "Other" there shows that
    // the order of the list survives the round trip.
    EXPECT_TRUE(list->GetNth(2)->GetString(SettingsWeb::Hosts::name, name));
    EXPECT_EQ(U8(name), "Other");

    // An empty bag is stored and reads back empty.
    VValueBag empty;
    ASSERT_TRUE(VDBSettingsDelegate::WritePreferences(&container, empty));
    // The extra parentheses are needed because the preprocessor would take the comma inside the
    // braces as a separator between macro arguments. An empty bag still produces some bytes, so it
    // can be told apart from a resource that was never written.
    EXPECT_FALSE((container.fResources[{FourCC("DBSt"), 0}].empty()));
    back = AdoptRef(delegate->DoReadPreferencesIfNecessary());
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->IsEmpty());
}

TEST(DBSettingsResource, FailuresAreFalseResults)
{
    // Without a container, writing reports false and reading gives null, where a container that
    // merely lacks the resource reads as all defaults.
    VRefPtr<VDBSettingsDelegate> orphan = AdoptRef(new VDBSettingsDelegate(nullptr));
    VValueBag bag;
    EXPECT_FALSE(orphan->DoWritePreferences(bag));
    EXPECT_EQ(orphan->DoReadPreferences(), nullptr);

    MemoryResContainer container;
    container.fRefuseWrites = true;
    EXPECT_FALSE(VDBSettingsDelegate::WritePreferences(&container, bag));

    // Corrupt or truncated resource bytes: false, never a crash.
    container.fRefuseWrites = false;
    VRefPtr<VValueBag> settings = AdoptRef(new VValueBag);
    SettingsWeb::port_number.SetForcedUsingPath(settings.Get(), 8080);
    ASSERT_TRUE(VDBSettingsDelegate::WritePreferences(&container, *settings));
    // A copy of the valid bytes, taken before the loop overwrites the stored resource.
    std::string good = container.fResources[{FourCC("DBSt"), 0}];
    // Three kinds of damage: valid data without its last 3 bytes, 64 bytes of 0xff, and a resource
    // of only 4 bytes.
    const std::string corrupt[] = {good.substr(0, good.size() - 3), std::string(64, '\xff'),
                                   std::string("\x7f\xff\xff\xff", 4)};
    for (const std::string& bytes : corrupt) {
        container.fResources[{FourCC("DBSt"), 0}] = bytes;
        VValueBag read;
        EXPECT_FALSE(VDBSettingsDelegate::ReadPreferences(&container, read));
        // The delegate reads the same bytes, but reports the failure as a null bag, not as false.
        VRefPtr<VDBSettingsDelegate> delegate = AdoptRef(new VDBSettingsDelegate(&container));
        EXPECT_EQ(delegate->DoReadPreferences(), nullptr);
    }
    // The failures above are deliberate, so the current error context is emptied to keep anything
    // they left there from reaching later tests.
    VErrorContext::Current().Clear();
}
