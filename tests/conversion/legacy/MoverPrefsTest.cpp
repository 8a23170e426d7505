// The design transfer's choices: read from the settings' layers with their
// defaults, and converted from the legacy "MovR" bag of structures of
// versions 16 to 18; the bag reader over legacy handles.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "prefs/V8ZSettingsGeneralKeys.h"
#include "conversion/legacy/VDBMoverPrefs.h"
#include "platform/core/VBlob.h"
#include "platform/core/VStream.h"
#include "platform/core/VValueBag.h"
#include "platform/mac/MacHandles.h"
#include "resources/CPseudoResContainer.h"
#include "resources/VHandleStreams.h"
#include "toolbox/tasks/VPreferences.h"

using namespace ovak;

namespace {

// The resources of an older structure, in memory.
class MoverStore : public CPseudoResContainer {
public:
    int16_t GetResBlob(uint32_t inType, int32_t inID, bool, VBlob& ioBlob, bool* outSwap) override
    {
        if (outSwap != nullptr)
            *outSwap = false;
        auto it = fRes.find({inType, inID});
        if (it == fRes.end())
            return kPseudoRes_NotFound;
        if (ioBlob.SetSize(0) != VE_OK || ioBlob.PutData(it->second.data(), it->second.size()) != VE_OK)
            return -1;
        return 0;
    }
    std::map<std::pair<uint32_t, int32_t>, std::string> fRes;
};

// Streams the bag into a handle that starts empty and grows, then copies the bytes out. The size
// comes from the handle, because the bytes may hold zeros.
std::string BagBytes(const VValueBag& inBag)
{
    char** handle = nouvhandle(0);
    EXPECT_EQ(StreamToHandle(inBag, handle), VE_OK);
    std::string bytes(*handle, size_t(GetHandleSize(handle)));
    effhandle(handle);
    return bytes;
}

// A copy of the choices as plain numbers, since the instance they come from no longer exists when
// the test looks at them.
struct MoverFields {
    int fLists, fStyles, fFilters, fPictures, fTips, fMenus, fTables, fForms;
    bool fDialog, fLog;
};

// Runs one full life of the instance. Init must come first, as a settings change without an
// instance is ignored, and DeInit clears the instance, so each call starts from nothing and the
// values must be copied before it.
MoverFields Loaded(const VPreferences& inSettings)
{
    VDBMoverPrefs::Init(nullptr);
    VDBMoverPrefs::SettingsChanged(&inSettings);
    const VDBMoverPrefs& p = *VDBMoverPrefs::fPrefsInstance;
    MoverFields f{int(p.fListsAction),    int(p.fStyleSheetsAction), int(p.fFiltersAction),
                  int(p.fPicturesAction), int(p.fTipsAction),        int(p.fMenuBarsAction),
                  int(p.fTablesAction),   int(p.fFormsAction),       p.fAlwaysShowDialog,
                  p.fLogActions};
    VDBMoverPrefs::DeInit();
    return f;
}

}   // namespace

TEST(MoverPrefs, SettingsWithoutKeysGiveTheDefaultsAndOnlyOneShowsTheDialogAlways)
{
    VPreferences empty;
    const MoverFields f = Loaded(empty);
    // With no key set, each action is 2 except the one for tables, which is 1.
    EXPECT_EQ((std::vector<int>{f.fLists, f.fStyles, f.fFilters, f.fPictures, f.fTips, f.fMenus, f.fTables, f.fForms}),
              (std::vector<int>{2, 2, 2, 2, 2, 2, 1, 2}));
    EXPECT_FALSE(f.fDialog);
    EXPECT_FALSE(f.fLog);
    // The key holds a number, not a yes or no: 1 is the value that shows the dialog always, while
    // 0 and 2 both give false.
    for (const auto& [stored, always] : {std::pair{0, false}, std::pair{1, true}, std::pair{2, false}}) {
        VPreferences settings;
        settings.SetValue(SettingsMover::always_display_dialog, stored, false);
        EXPECT_EQ(Loaded(settings).fDialog, always) << stored;
    }
    // Without an instance a settings change is ignored.
    VDBMoverPrefs::SettingsChanged(&empty);
    EXPECT_EQ(VDBMoverPrefs::fPrefsInstance, nullptr);
}

TEST(MoverPrefs, TheLegacyBagOfVersions16To18BecomesTheSettingsKeys)
{
    // The bag names three actions and leaves out the others, such as the one for tables, to show
    // what a missing key gives.
    VRefPtr<VValueBag> legacy = AdoptRef(new VValueBag);
    legacy->SetLong(StPackedDictionaryKey("list_default_action"), 3);
    legacy->SetLong(StPackedDictionaryKey("form_default_action"), 5);
    legacy->SetLong(StPackedDictionaryKey("menu_default_action"), 0);
    legacy->SetBool(StPackedDictionaryKey("always_show_dialog"), false);
    MoverStore store;
    store.fRes[{FourCC("MovR"), 0}] = BagBytes(*legacy);

    // Both ends of the range are tried with their neighbours outside it: 16 and 18 convert, 15 and
    // 19 do not.
    struct Case {
        uint8_t fVersion;
        bool fConverted;
    } cases[] = {{15, false}, {16, true}, {18, true}, {19, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.fVersion));
        VPreferences settings;
        // The second version stays at 25 in each case, so the outcome depends on the first alone.
        VDBMoverPrefs::ConvertSettings(&store, c.fVersion, 25, &settings);
        // With true, the question is about this layer alone and not its parent, as the child layer
        // below shows.
        EXPECT_EQ(settings.HasAttribute(SettingsMover::lists, true), c.fConverted);
        if (!c.fConverted)
            continue;
        EXPECT_EQ(int(settings.GetValue(SettingsMover::lists)), 3);
        EXPECT_EQ(int(settings.GetValue(SettingsMover::forms)), 5);
        EXPECT_EQ(int(settings.GetValue(SettingsMover::menu_bars)), 0);
        // A missing action reads 0, which handles nothing.
        EXPECT_EQ(int(settings.GetValue(SettingsMover::tables)), 0);
        // The legacy false becomes 2, not 0.
        EXPECT_EQ(settings.GetValue(SettingsMover::always_display_dialog), 2);
        EXPECT_FALSE(settings.GetValue(SettingsMover::log));
        const MoverFields f = Loaded(settings);
        EXPECT_FALSE(f.fDialog) << "2: only when needed";
        // The 0 written by the conversion must survive the load; a key left unset would give the
        // default 1.
        EXPECT_EQ(f.fTables, 0);
    }

    // A parent already holding a value keeps this layer free of it.
    VRefPtr<VPreferences> parent = AdoptRef(new VPreferences);
    parent->SetValue(SettingsMover::lists, ActionType(3), false);
    VPreferences child(parent.Get());
    VDBMoverPrefs::ConvertSettings(&store, 17, 17, &child);
    EXPECT_FALSE(child.HasAttribute(SettingsMover::lists, true));
    // The parent holds no key for forms, so that one is still written to the child from the same
    // bag.
    EXPECT_TRUE(child.HasAttribute(SettingsMover::forms, true));

    // A missing, empty or unreadable resource converts nothing.
    for (const std::string& bytes : {std::string(), std::string("\x01\x02\x03", 3)}) {
        MoverStore bad;
        if (!bytes.empty())
            bad.fRes[{FourCC("MovR"), 0}] = bytes;
        VPreferences settings;
        VDBMoverPrefs::ConvertSettings(&bad, 16, 16, &settings);
        EXPECT_FALSE(settings.HasAttribute(SettingsMover::forms, true));
    }
}

TEST(HandleStreams, BagsGoIntoHandlesAndBackAndNullHandlesAreRefused)
{
    VRefPtr<VValueBag> bag = AdoptRef(new VValueBag);
    bag->SetString(StPackedDictionaryKey("name"), VString("Menu"));
    // The handle starts with three bytes of its own; reading the bag back shows that they do not
    // remain in front of the stream.
    char** handle = nouvhandle(3);
    ASSERT_EQ(StreamToHandle(*bag, handle), VE_OK);
    VRefPtr<VValueBag> back = AdoptRef(new VValueBag);
    ASSERT_EQ(StreamFromHandle(*back, handle), VE_OK);
    VString name;
    EXPECT_TRUE(back->GetString(StPackedDictionaryKey("name"), name));
    EXPECT_EQ(name.ToStdString(), "Menu");
    // Bytes cut short are refused by the bag's reader.
    ASSERT_EQ(sethsize(handle, GetHandleSize(handle) - 2), 0);
    VRefPtr<VValueBag> cut = AdoptRef(new VValueBag);
    EXPECT_NE(StreamFromHandle(*cut, handle), VE_OK);
    effhandle(handle);
    // A null handle is refused in both directions with an error code and not followed.
    EXPECT_EQ(StreamFromHandle(*back, nullptr), VE_INVALID_PARAMETER);
    EXPECT_EQ(StreamToHandle(*bag, nullptr), VE_INVALID_PARAMETER);
}
