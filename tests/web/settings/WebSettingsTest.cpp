// The clamps and lock rules of the web settings, the log tokens and the log
// rotation schedule, the loading from the settings documents, and the
// reader of raw header lines.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <utility>

#include "prefs/V8ZSettingsWebKeys.h"
#include "platform/core/VBlob.h"
#include "platform/core/VValueBag.h"
#include "resources/CPseudoResContainer.h"
#include "platform/core/VRefPtr.h"
#include "toolbox/tasks/VPreferences.h"
#include "web/detail/VHTTPHeaderConstants.h"
#include "web/detail/V8ZURLHTTPRequestHandler.h"
#include "web/VWebSettings.h"

using namespace ovak;

namespace {

// One row of the clamp table. The std::function members hide the differing parameter and return
// types of the accessors, so one loop can drive them. fExpected is 64 bits wide, which lets signed
// and unsigned getters be compared as the same type. fSetter only labels a failure.
struct IntCase {
    const char* fSetter;
    std::function<void(VWebSettings&, int32_t)> fSet;
    std::function<int64_t(const VWebSettings&)> fGet;
    int32_t fInput;
    int64_t fExpected;
};

// Checks what a getter returns after one call of its setter. A value out of range is either
// replaced by a fixed one or dropped, and the rows pin which of the two happens at the limits.
TEST(WebSettings, IntegerSettersClampTheirValues)
{
    auto level = [](VWebSettings& s, int32_t v) { s.SetHTTPCompressionLevel(v); };
    auto getLevel = [](const VWebSettings& s) { return int64_t(s.GetHTTPCompressionLevel()); };
    auto min = [](VWebSettings& s, int32_t v) { s.SetHTTPCompressionMinThreshold(v); };
    auto getMin = [](const VWebSettings& s) { return int64_t(s.GetHTTPCompressionMinThreshold()); };
    auto max = [](VWebSettings& s, int32_t v) { s.SetHTTPCompressionMaxThreshold(v); };
    auto getMax = [](const VWebSettings& s) { return int64_t(s.GetHTTPCompressionMaxThreshold()); };
    auto keep = [](VWebSettings& s, int32_t v) { s.SetKeepAliveMaxRequest(v); };
    auto getKeep = [](const VWebSettings& s) { return int64_t(s.GetKeepAliveMaxRequest()); };
    auto port = [](VWebSettings& s, int32_t v) { s.SetListeningPortNumber(v); };
    auto getPort = [](const VWebSettings& s) { return int64_t(s.GetListeningPortNumber()); };
    auto tls = [](VWebSettings& s, int32_t v) { s.SetHTTPSPortNumber(v); };
    auto getTLS = [](const VWebSettings& s) { return int64_t(s.GetHTTPSPortNumber()); };
    auto procs = [](VWebSettings& s, int32_t v) { s.SetMaxWebProcessesCount(v); };
    auto getProcs = [](const VWebSettings& s) { return int64_t(s.GetMaxWebProcessesCount()); };
    auto sessions = [](VWebSettings& s, int32_t v) { s.SetMaxSessions(v); };
    auto getSessions = [](const VWebSettings& s) { return int64_t(s.GetMaxSessions()); };
    // The false means the call is not forced. A forced call would set the lock that
    // ForcedCallsLockUntilInit covers.
    auto ptime = [](VWebSettings& s, int32_t v) { s.SetWebProcessTimeout(v, false); };
    auto getPTime = [](const VWebSettings& s) { return int64_t(s.GetWebProcessTimeout()); };
    auto stime = [](VWebSettings& s, int32_t v) { s.SetSessionTimeout(v, false); };
    auto getSTime = [](const VWebSettings& s) { return int64_t(s.GetSessionTimeout()); };
    auto hsts = [](VWebSettings& s, int32_t v) { s.SetHSTSMaxAge(v); };
    auto getHSTS = [](const VWebSettings& s) { return int64_t(s.GetHSTSMaxAge()); };
    // The setter takes an unsigned size, so a negative input would wrap to a huge number here. The
    // rows for this setter therefore use positive inputs only.
    auto incoming = [](VWebSettings& s, int32_t v) { s.SetMaxIncomingDataSize(uint64_t(v), false); };
    auto getIncoming = [](const VWebSettings& s) { return int64_t(s.GetMaxIncomingDataSize()); };
    // The limits are not uniform, so take care when adding rows. A compression level of 10 falls
    // back to 1, while 40000 web processes stop at the upper limit of 32000. Zero is a valid
    // process time-out but turns a session time-out into 28800, and -1 is kept by both.
    const IntCase cases[] = {
        {"compression level", level, getLevel, -1, -1},
        {"compression level", level, getLevel, 9, 9},
        {"compression level", level, getLevel, 10, 1},
        {"compression level", level, getLevel, -2, 1},
        {"min threshold", min, getMin, 100, 1024},
        {"min threshold", min, getMin, 5000, 5000},
        {"max threshold", max, getMax, 10, 1024 + 1024},   // below the minimum: minimum + 1024
        {"keep-alive requests", keep, getKeep, 2, 3},
        {"keep-alive requests", keep, getKeep, 3, 3},
        {"HTTP port", port, getPort, 0, 80},
        {"HTTP port", port, getPort, 65536, 80},   // ignored: keeps the previous value
        {"HTTP port", port, getPort, -5, 80},
        {"HTTP port", port, getPort, 8080, 8080},
        {"HTTPS port", tls, getTLS, 0, 443},
        {"HTTPS port", tls, getTLS, 70000, 443},
        {"web processes", procs, getProcs, 9, 10},
        {"web processes", procs, getProcs, 40000, 32000},
        {"sessions", sessions, getSessions, 0, 100},
        {"process time-out", ptime, getPTime, -2, 28800},
        {"process time-out", ptime, getPTime, -1, -1},
        {"process time-out", ptime, getPTime, 0, 0},
        {"session time-out", stime, getSTime, 0, 28800},
        {"session time-out", stime, getSTime, -1, -1},
        {"session time-out", stime, getSTime, 60, 60},
        {"HSTS max age", hsts, getHSTS, 100, 100},
        {"HSTS max age", hsts, getHSTS, -1, 63072000},
        {"HSTS max age", hsts, getHSTS, 70000000, 63072000},
        {"incoming size", incoming, getIncoming, 1000, 102400},
        {"incoming size", incoming, getIncoming, 200000, 200000},
    };
    for (const auto& c : cases) {
        // A fresh object for each row, because setters influence one another and "ignored" inputs
        // are expected to show the value that Init left, such as 80 for the HTTP port.
        VWebSettings s;
        s.Init();
        c.fSet(s, c.fInput);
        EXPECT_EQ(c.fGet(s), c.fExpected) << c.fSetter << " with " << c.fInput;
    }
}

// The two limits are coupled in both directions, and the order of the calls matters. The first
// call brings the sessions down to 50, and the second then pulls the processes from 50 down to 20.
TEST(WebSettings, ProcessesAndSessionsLowerEachOther)
{
    VWebSettings s;
    s.Init();
    s.SetMaxWebProcessesCount(50);
    EXPECT_EQ(s.GetMaxSessions(), 50);
    s.SetMaxSessions(20);
    EXPECT_EQ(s.GetMaxWebProcessesCount(), 20);
}

// A call with true as its last argument stores the value and locks it, so later calls with false
// are ignored. The lock holds until Init is called again.
TEST(WebSettings, ForcedCallsLockUntilInit)
{
    VWebSettings s;
    s.Init();
    s.SetIndexPageName(VString("home.html"), true);
    s.SetIndexPageName(VString("other.html"), false);
    EXPECT_EQ(s.GetIndexPageName().ToStdString(), "home.html");
    s.SetWebProcessTimeout(60, true);
    s.SetWebProcessTimeout(120, false);
    EXPECT_EQ(s.GetWebProcessTimeout(), 60);
    s.SetSessionTimeout(90, false);   // locked by the process time-out's lock
    EXPECT_EQ(s.GetSessionTimeout(), 28800);
    s.SetMaxIncomingDataSize(500000, true);
    s.SetMaxIncomingDataSize(600000, false);
    EXPECT_EQ(s.GetMaxIncomingDataSize(), 500000u);
    // Init drops the locks, so the same unforced calls that were ignored above now take effect.
    s.Init();
    s.SetIndexPageName(VString("other.html"), false);
    EXPECT_EQ(s.GetIndexPageName().ToStdString(), "other.html");
    s.SetSessionTimeout(90, false);
    EXPECT_EQ(s.GetSessionTimeout(), 90);
    // An empty cookie name is not stored as such; the getter gives the default name.
    s.SetSessionCookieName(VString());
    EXPECT_EQ(s.GetSessionCookieName().ToStdString(), "8ZSID");
}

// With a project attached, each setter called here must also change the project's own settings, so
// both sides are read back.
TEST(WebSettings, PushesLogAndHSTSValuesIntoTheProject)
{
    IHTTPServerProject* project = GetHTTPServerComponent()->NewProject();
    VWebSettings s;
    s.Init();
    s.SetHTTPServerProject(project);
    s.SetHSTSEnabled(true);
    s.SetHSTSMaxAge(500);
    s.SetMaxIncomingDataSize(300000, false);
    // The format has to be set before the tokens, since SetLogTokens does nothing while there is
    // no log format, as the last part of this test shows.
    s.SetLogFormat(LOG_FORMAT_ELF);
    // Token names match in any letter case, and empty or unknown parts are skipped. The five parts
    // give three tokens, in the order written: date, time and c-ip.
    s.SetLogTokens(VString("date;TIME;;nonsense;c-ip"));
    EXPECT_TRUE(project->GetSettings().GetHSTSEnabled());
    EXPECT_EQ(project->GetSettings().GetHSTSMaxAge(), 500);
    EXPECT_EQ(project->GetSettings().GetMaxIncomingDataSize(), 300000u);
    EXPECT_EQ(project->GetSettings().GetLogFormat(), LOG_FORMAT_ELF);
    std::vector<EHTTPServerLogToken> expected = {LOG_TOKEN_DATE, LOG_TOKEN_TIME, LOG_TOKEN_C_IP};
    EXPECT_EQ(project->GetSettings().GetLogTokens(), expected);
    std::list<EHTTPServerLogToken> stored = s.GetLogTokens();
    // The settings keep a list and the project a vector, so the list is copied into a vector to
    // compare both with the same expected value.
    EXPECT_EQ(std::vector<EHTTPServerLogToken>(stored.begin(), stored.end()), expected);
    // The project is detached while it still exists. Releasing it first would leave s attached to
    // a project this test no longer holds.
    s.SetHTTPServerProject(nullptr);
    project->Release();
    // With no log format, tokens change nothing.
    VWebSettings off;
    off.Init();
    off.SetLogTokens(VString("date"));
    EXPECT_TRUE(off.GetLogTokens().empty());
}

// The switch lives in a static member of the handler, so it is shared by all settings objects.
// Ending on false leaves it off for tests that run later in the same process.
TEST(WebSettings, SyncSwitchReachesTheHandler)
{
    VWebSettings s;
    s.Set8ZSYNCAllowed(true);
    EXPECT_TRUE(V8ZURLHTTPRequestHandler::s8ZSYNCAllowed);
    s.Set8ZSYNCAllowed(false);
    EXPECT_FALSE(V8ZURLHTTPRequestHandler::s8ZSYNCAllowed);
}

// A weekly or monthly schedule is one text: the frequency, then pairs of day and hour.
// "2;1;8;3;14" reads as frequency 2, day 1 at hour 8 and day 3 at hour 14. A daily schedule such
// as "7;4" has no day, so its map stays empty while the 4 still comes back in the text.
TEST(WebLogBackupSettings, SchedulesLoadAndSaveBack)
{
    // fStored is what the preferences hold and fSaved what GetScheduleText gives back. They differ
    // when the stored text has a part that the loading drops.
    struct Case {
        int32_t fMode;
        const char* fStored;
        int32_t fLoadedMode;
        int32_t fFrequency;
        std::map<int32_t, int32_t> fDays;
        const char* fSaved;
    } cases[] = {
        {4, "2;1;8;3;14", 4, 2, {{1, 8}, {3, 14}}, "2;1;8;3;14"},
        {4, "2;1;8;3", 4, 2, {{1, 8}}, "2;1;8"},     // a last part without partner is ignored
        {4, "", 0, 0, {}, ""},                       // mode 4 without days becomes 0
        {5, "1;15;3", 5, 1, {{15, 3}}, "1;15;3"},
        {3, "7;4", 3, 7, {}, "7;4"},
    };
    for (const auto& c : cases) {
        VPreferences prefs;
        prefs.SetValue(SettingsWeb::Log::Backup::mode, c.fMode);
        VString stored(c.fStored);
        // Each mode reads its schedule from its own key, so the text must go under the key that
        // belongs to the row's mode: 4 weekly, 5 monthly, 3 daily.
        if (c.fMode == 4)
            prefs.SetValue(SettingsWeb::Log::Backup::weekly, stored);
        else if (c.fMode == 5)
            prefs.SetValue(SettingsWeb::Log::Backup::monthly, stored);
        else
            prefs.SetValue(SettingsWeb::Log::Backup::daily, stored);
        VWebLogBackupSettings backup;
        backup.Load(&prefs, false);
        EXPECT_EQ(backup.GetBackupMode(), c.fLoadedMode) << c.fStored;
        EXPECT_EQ(backup.GetDaysHoursMap(), c.fDays) << c.fStored;
        // When the mode fell back to 0 there is no schedule to speak of, so the frequency and text
        // in that row are only fillers.
        if (c.fLoadedMode != 0) {
            EXPECT_EQ(backup.GetFrequency(), c.fFrequency) << c.fStored;
            EXPECT_EQ(backup.GetScheduleText().ToStdString(), c.fSaved) << c.fStored;
        }
    }
    // Mode 1 with a stored size 0 loads the factory size.
    VPreferences prefs;
    prefs.SetValue(SettingsWeb::Log::Backup::mode, 1);
    prefs.SetValue(SettingsWeb::Log::Backup::size, 0);
    VWebLogBackupSettings bySize;
    bySize.Load(&prefs, false);
    EXPECT_EQ(bySize.GetLogMaxSize(), 1048576);
    // Saving mode 0 writes size 0 and empty schedules.
    VWebLogBackupSettings none;
    VPreferences out;
    none.Save(&out, true, false);
    EXPECT_EQ(out.GetValue(SettingsWeb::Log::Backup::size), 0);
    // The string starts non-empty, so finding it empty afterwards shows that the read replaced it.
    // The true result shows that an empty schedule was really written and not just left out.
    VString weekly("x");
    EXPECT_TRUE(out.GetValue(SettingsWeb::Log::Backup::weekly, weekly));
    EXPECT_TRUE(weekly.IsEmpty());
}

// Loading converts units and applies the same clamps as the setters. The cache size 100 becomes
// 100 * 1024, the time-out 2 becomes 120, and 1 keep-alive request is raised to 3.
TEST(WebSettings, LoadsFromTheSettingsDocuments)
{
    VPreferences prefs;
    prefs.SetValue(SettingsWeb::port_number, 8123);
    prefs.SetValue(SettingsWeb::publish_at_startup, true);
    prefs.SetValue(SettingsWeb::Cache::cache_max_size, 100);
    prefs.SetValue(SettingsWeb::Processes::timeout_for_inactives, 2);
    prefs.SetValue(SettingsWeb::KeepAlive::requests_number, 1);
    prefs.SetValue(SettingsWeb::Log::format, 3);
    prefs.SetValue(SettingsWeb::Log::tokens, VString("date;CONNECTION_ID"));
    VWebSettings s;
    s.Init();
    s.LoadFromPreferences(&prefs);
    EXPECT_EQ(s.GetListeningPortNumber(), 8123);
    EXPECT_TRUE(s.GetIsServerAutostart());
    EXPECT_EQ(s.GetCacheMaxSize(), 100u * 1024);
    EXPECT_EQ(s.GetWebProcessTimeout(), 120);
    EXPECT_EQ(s.GetKeepAliveMaxRequest(), 3);
    EXPECT_EQ(s.GetLogFormat(), LOG_FORMAT_ELF);
    std::list<EHTTPServerLogToken> expected = {LOG_TOKEN_DATE, LOG_TOKEN_CONNECTION_ID};
    EXPECT_EQ(s.GetLogTokens(), expected);
    EXPECT_EQ(s.GetDefaultCharSet(), 7);   // the default "UTF-8"
    EXPECT_TRUE(s.GetHTTPSEnabled());      // allow_ssl defaults to true
}

// A settings layer whose hosts list holds one "host" element.
void PutHost(VPreferences& ioPrefs, const char* inRoot, const char* inPage)
{
    // The helper edits a copy of the layer's bag and hands it back with SetBag at the end.
    // AdoptRef takes over the reference that RetainBagCopy returned, so the copy is released on
    // leaving.
    VRefPtr<VValueBag> bag = AdoptRef(ioPrefs.RetainBagCopy());
    VValueBag* hosts = bag->GetElementByPathAndCreateIfDontExists(SettingsWeb::Hosts::host.GetPath());
    auto host = AdoptRef(new VValueBag());
    // A null argument leaves the attribute out, while an empty string writes it as empty. The
    // loading treats the two differently, and the test below depends on it.
    if (inRoot != nullptr)
        (void)host->SetString(SettingsWeb::Hosts::html_root, VString(inRoot));
    if (inPage != nullptr)
        (void)host->SetString(SettingsWeb::Hosts::home_page, VString(inPage));
    // A failed ASSERT returns from this helper only, before SetBag, so the layer stays unchanged
    // and the calling test goes on. The macro also requires the helper to return void.
    ASSERT_TRUE(hosts->AddElement(SettingsWeb::Hosts::host.GetKey(), host.Get()));
    ioPrefs.SetBag(*bag);
}

// The root is resolved against the database folder, the page is appended, and the last part of the
// result becomes the index name. "../Site" with "pages/start.html" under "/db/base" gives
// "/db/Site", then the folder "/db/Site/pages" and the index "start.html".
TEST(WebSettings, TheVirtualHostGivesTheWebFolderAndHomePage)
{
    // The rows also cover roots that are already absolute, colon-separated paths, and blanks. In "
    // a / /b.html" the parts are trimmed and the blank one is dropped, leaving "a" and "b.html". A
    // page like " / " has no part left and counts as no page.
    struct Case {
        const char* fRoot;
        const char* fPage;
        const char* fFolder;   // "" for the database folder itself
        const char* fIndex;
    } cases[] = {
        {"WebFolder", "index.html", "/db/base/WebFolder", "index.html"},
        {"../Site", "pages/start.html", "/db/Site/pages", "start.html"},
        {"./Site/", " a / /b.html", "/db/base/Site/a", "b.html"},
        {"../../Up", "x.html", "/Up", "x.html"},
        {"/srv/www", "home.html", "/srv/www", "home.html"},
        {"Volume:www:", "home.html", "/Volume/www", "home.html"},
        {"", "sub/p.html", "/db/base/sub", "p.html"},
        {"../Site", "", "../Site", ""},   // no page: the root as written
        {"Keep", " / ", "Keep", ""},
    };
    for (const Case& c : cases) {
        // Both strings are filled by the call, so they are declared inside the loop and no row can
        // pass on the result of the one before.
        VString folder, index;
        VWebSettings::ResolveVirtualHost(VString(c.fRoot), VString(c.fPage), VString("/db/base"), folder, index);
        EXPECT_EQ(folder.ToStdString(), c.fFolder) << c.fRoot << " + " << c.fPage;
        EXPECT_EQ(index.ToStdString(), c.fIndex) << c.fRoot << " + " << c.fPage;
    }

    // The settings' own host comes over the root layer's; a page given as
    // empty is kept empty, and a missing root keeps the one before.
    auto root = AdoptRef(new VPreferences());
    PutHost(*root, "Defaults", "d.html");
    // prefs is layered over root and has no host of its own yet, so the first load finds the root
    // layer's host.
    VPreferences prefs(root.Get());
    VWebSettings s;
    s.Init();
    s.LoadVirtualHostSettings(&prefs, VString("/db/base"));
    EXPECT_EQ(s.GetWebFolderPath().ToStdString(), "/db/base/Defaults");
    EXPECT_EQ(s.GetIndexPageName().ToStdString(), "d.html");
    // The null root lets "Defaults" from the root layer show through, while the empty page
    // replaces "d.html". Without a page the root is not joined to the database folder, so the
    // folder below is plain "Defaults".
    PutHost(prefs, nullptr, "");
    s.LoadVirtualHostSettings(&prefs, VString("/db/base"));
    EXPECT_EQ(s.GetWebFolderPath().ToStdString(), "Defaults");
    EXPECT_EQ(s.GetIndexPageName().ToStdString(), "");
    // No host anywhere: "WebFolder" and "index.html"; a folder a command set is kept.
    VPreferences empty;
    s.LoadVirtualHostSettings(&empty, VString("/db/base"));
    EXPECT_EQ(s.GetWebFolderPath().ToStdString(), "/db/base/WebFolder");
    EXPECT_EQ(s.GetIndexPageName().ToStdString(), "index.html");
    // The forced call locks the folder. Without the lock, the next load would put "Defaults" back,
    // as it did with the same preferences above.
    s.SetWebFolderPath(VString("/chosen"), true);
    s.LoadVirtualHostSettings(&prefs, VString("/db/base"));
    EXPECT_EQ(s.GetWebFolderPath().ToStdString(), "/chosen");
}

// The any address of IPv6, "::", is turned into the IPv4 form, while specific addresses of either
// family, such as "::1", pass through unchanged.
TEST(WebSettings, TheListeningAddressIsTheAnyAddressWhenEmptyOrAny)
{
    const std::pair<const char*, const char*> cases[] = {
        {"", "0.0.0.0"}, {"::", "0.0.0.0"}, {"0.0.0.0", "0.0.0.0"}, {"127.0.0.1", "127.0.0.1"}, {"::1", "::1"},
    };
    for (const auto& [stored, expected] : cases) {
        VPreferences prefs;
        prefs.SetValue(SettingsWeb::listening_address, VString(stored));
        VWebSettings s;
        s.Init();
        s.LoadListeningAddressSetting(&prefs);
        EXPECT_EQ(s.GetListeningIPAddress().ToStdString(), expected) << stored;
    }
}

// The resources of an older database.
class LegacyResources : public CPseudoResContainer {
public:
    int16_t GetResBlob(uint32_t inType, int32_t inID, bool, VBlob& ioBlob, bool* outSwap) override
    {
        // The swap flag is set before the lookup, so a caller gets it even when the resource is
        // missing. Only "wlog" holds a binary number; the other types here are XML text with no
        // byte order. A null outSwap is accepted.
        if (outSwap != nullptr)
            *outSwap = fBigEndian && inType == FourCC("wlog");
        auto it = fRes.find({inType, inID});
        if (it == fRes.end())
            return kPseudoRes_NotFound;
        // The caller's blob may still hold bytes from an earlier read, so it is emptied before
        // this resource's bytes go in. A failure in either step gives -1, distinct from the
        // not-found code.
        if (ioBlob.SetSize(0) != VE_OK || ioBlob.PutData(it->second.data(), it->second.size()) != VE_OK)
            return -1;
        return 0;
    }
    // Putting the same type and ID again replaces the earlier bytes.
    void Put(uint32_t inType, int32_t inID, const std::string& inBytes) { fRes[{inType, inID}] = inBytes; }
    void PutFormat(int32_t inID, uint32_t inFormat)
    {
        // The number is stored in swapped byte order when fBigEndian is set, matching the flag
        // GetResBlob reports, so a reader that honours the flag gets the format back.
        uint32_t stored = fBigEndian ? __builtin_bswap32(inFormat) : inFormat;
        // The length 4 is given explicitly because the bytes contain zeros. On a little-endian
        // machine format 3 is stored as 0, 0, 0, 3, and a constructor looking for a terminator
        // would stop at once.
        Put(FourCC("wlog"), inID, std::string(reinterpret_cast<const char*>(&stored), 4));
    }
    std::map<std::pair<uint32_t, int32_t>, std::string> fRes;
    // Read both when a format is stored and when it is fetched, so it must not change between
    // PutFormat and the conversion.
    bool fBigEndian = true;
};

// Resources with ID -1 feed the SettingsWeb keys and those with ID -101 the SettingsWebOnRemote
// keys. The format decides which token list is used: 3 takes the ELF list and 4 the WLF list, so
// the WLF token under ID -1 must not appear in the result.
TEST(WebSettings, OlderDatabasesLogSettingsConvertIntoTheSettings)
{
    LegacyResources old;
    old.PutFormat(-1, 3);
    old.Put(FourCC("wlto"), -1,
            "<Preferences8Z><LogFileTokens><NbELFToken>4</NbELFToken><ELF><Token_1>0</Token_1><Token_2>13</Token_2>"
            "<Token_3>99</Token_3><Token_4>15</Token_4></ELF><NbWLFToken>1</NbWLFToken><WLF><Token_1>6</Token_1>"
            "</WLF></LogFileTokens></Preferences8Z>");
    // The token numbers are mapped to names on conversion: for this set 6 becomes METHOD and 14
    // becomes SC-STATUS.
    old.PutFormat(-101, 4);
    old.Put(FourCC("wlto"), -101,
            "<Preferences8Z><LogFileTokens><NbWLFToken>2</NbWLFToken><WLF><Token_1>6</Token_1><Token_2>14</Token_2>"
            "</WLF></LogFileTokens></Preferences8Z>");
    // Only days whose Save is true are taken, in any letter case. Monday at 8 and Wednesday at 14
    // become the pairs 1;8 and 3;14 behind the frequency 2, while Tuesday is left out although it
    // has an hour.
    old.Put(FourCC("wlbk"), -1,
            "<Preferences8Z><LogFileBackup><Settings><Advanced><BackupCriteria>4</BackupCriteria></Advanced>"
            "<Scheduler><Weekly><Every>2</Every><Monday><Save>true</Save><Hour>8</Hour></Monday>"
            "<Tuesday><Save>false</Save><Hour>9</Hour></Tuesday><Wednesday><Save>True</Save><Hour>14</Hour>"
            "</Wednesday></Weekly></Scheduler></Settings></LogFileBackup></Preferences8Z>");
    // This text cannot be parsed. The format and tokens of the same set must still be converted,
    // which the checks on the remote keys confirm.
    old.Put(FourCC("wlbk"), -101, "<not xml");
    VPreferences settings;
    VWebSettings::ConvertLogSettings(&old, 15, 0, &settings);   // too old a version: nothing
    EXPECT_FALSE(settings.HasAttribute(SettingsWeb::Log::format));
    VWebSettings::ConvertLogSettings(&old, 17, 0, &settings);
    EXPECT_EQ(settings.GetValue(SettingsWeb::Log::format), 3);
    VString tokens, remote;
    // ASSERT rather than EXPECT, since comparing the text makes no sense if the key was not
    // written.
    ASSERT_TRUE(settings.GetValue(SettingsWeb::Log::tokens, tokens));
    EXPECT_EQ(tokens.ToStdString(), "DATE;CONNECTION_ID;C-IP");   // the value 99 is skipped
    EXPECT_EQ(settings.GetValue(SettingsWebOnRemote::Log::format), 4);
    ASSERT_TRUE(settings.GetValue(SettingsWebOnRemote::Log::tokens, remote));
    EXPECT_EQ(remote.ToStdString(), "METHOD;SC-STATUS");
    VString weekly;
    ASSERT_TRUE(settings.GetValue(SettingsWeb::Log::Backup::weekly, weekly));
    EXPECT_EQ(weekly.ToStdString(), "2;1;8;3;14");
    EXPECT_EQ(settings.GetValue(SettingsWeb::Log::Backup::mode), 4);
    // The converted tokens load back: CONNECTION_ID is token 13.
    VWebSettings loaded;
    loaded.Init();
    loaded.LoadFromPreferences(&settings);
    std::list<EHTTPServerLogToken> expected = {LOG_TOKEN_DATE, LOG_TOKEN_CONNECTION_ID, LOG_TOKEN_C_IP};
    EXPECT_EQ(loaded.GetLogTokens(), expected);
    EXPECT_EQ(loaded.GetLogBackupSettings().GetDaysHoursMap(), (std::map<int32_t, int32_t>{{1, 8}, {3, 14}}));

    // Without tokens nothing is written for that set; a missing format is 0.
    LegacyResources bare;
    // The resource exists but names no tokens, and there is no "wlog" beside it, so only a format
    // of 0 is written. ID -101 has no resources at all, and its format key must stay absent.
    bare.Put(FourCC("wlto"), -1, "<Preferences8Z/>");
    VPreferences other;
    VWebSettings::ConvertLogSettings(&bare, 18, 0, &other);
    EXPECT_TRUE(other.HasAttribute(SettingsWeb::Log::format, true));
    EXPECT_EQ(other.GetValue(SettingsWeb::Log::format), 0);
    EXPECT_FALSE(other.HasAttribute(SettingsWebOnRemote::Log::format, true));
}

// The two version numbers decide what is written. The third row separates the two decisions: with
// 16 and 25 the session flag is written but the cache flag is not. The listening addresses are
// converted in all three rows.
TEST(WebSettings, OlderDatabasesOtherWebSettingsConvert)
{
    struct Case {
        uint8_t fFirst, fSecond;
        bool fSessionsWritten, fCacheWritten;
    } cases[] = {{18, 19, true, true}, {19, 20, false, false}, {16, 25, true, false}};
    for (const Case& c : cases) {
        auto parent = AdoptRef(new VPreferences());
        // The parent layer has the cache on, while the settings themselves say nothing about it.
        // This tells a value written by the conversion apart from one that is merely inherited.
        parent->SetValue(SettingsWeb::Cache::use_8z_web_cache, true);
        VPreferences settings(parent.Get());
        settings.SetValue(SettingsWeb::ip_address, 0);
        // Each byte is one part of the address: C0 is 192, A8 is 168, then 0 and 1. The top bit is
        // set, so the stored int is negative and the conversion must work on its bits, not on its
        // sign.
        settings.SetValue(SettingsWebOnRemote::ip_address, int(0xC0A80001));
        // The container is null because the values expected here come from the settings alone.
        VWebSettings::ConvertMiscSettings(nullptr, c.fFirst, c.fSecond, &settings);
        EXPECT_EQ(settings.HasAttribute(SettingsWeb::automatic_session_management, true), c.fSessionsWritten);
        EXPECT_EQ(settings.HasAttribute(SettingsWebOnRemote::automatic_session_management, true), c.fSessionsWritten);
        if (c.fSessionsWritten) {
            EXPECT_FALSE(settings.GetValue(SettingsWeb::automatic_session_management));
        }
        // The cache is on only when the settings themselves said so: false here.
        EXPECT_EQ(settings.HasAttribute(SettingsWeb::Cache::use_8z_web_cache, true), c.fCacheWritten);
        EXPECT_EQ(settings.GetValue(SettingsWeb::Cache::use_8z_web_cache), !c.fCacheWritten);
        VString local, remote;
        ASSERT_TRUE(settings.GetValue(SettingsWeb::listening_address, local));
        EXPECT_EQ(local.ToStdString(), "0.0.0.0");
        ASSERT_TRUE(settings.GetValue(SettingsWebOnRemote::listening_address, remote));
        EXPECT_EQ(remote.ToStdString(), "192.168.0.1");
    }
}

// fConsumed counts the bytes up to the body, including the blank line: 13 + 25 + 2 = 40 in the
// first row. A repeated header keeps its last value, but Set-Cookie lines are all kept.
TEST(RawHeaders, ReadsHeaderLinesAheadOfABody)
{
    // The result and the entries are independent, so both are checked: the first row returns false
    // yet yields two headers, and "blank in name" returns true with none. Entries are listed in
    // the map's order by name, so Content-Type comes before Status.
    struct Case {
        const char* fName;
        std::string fText;
        bool fResult;
        size_t fConsumed;
        std::vector<std::pair<std::string, std::string>> fEntries;
    } cases[] = {
        {"blank line ends", "Status: 404\r\nContent-Type: text/html\r\n\r\nbody", false, 40,
         {{"Content-Type", "text/html"}, {"Status", "404"}}},
        {"bare line feeds", "Status: 200\n\nbody", true, 13, {{"Status", "200"}}},
        {"no colon early", std::string(200, 'x') + ": y", false, 0, {}},
        {"blank in name", "Bad Header: x\r\n", true, 0, {}},
        {"repeated header", "A: 1\r\nA: 2\r\n", true, 12, {{"A", "2"}}},
        {"cookies kept", "Set-Cookie: a=1\r\nSet-Cookie: b=2\r\n", true, 34,
         {{"Set-Cookie", "a=1"}, {"Set-Cookie", "b=2"}}},
        {"empty", "", false, 0, {}},
    };
    for (const auto& c : cases) {
        VHTTPHeaderMultimap headers;
        // No row expects 99, so a call that left the count untouched would be noticed, even for
        // empty text.
        size_t consumed = 99;
        bool result =
            WEB_PopulateArraysFromHttpHeaders(c.fText.data(), c.fText.data() + c.fText.size(), headers, &consumed);
        EXPECT_EQ(result, c.fResult) << c.fName;
        EXPECT_EQ(consumed, c.fConsumed) << c.fName;
        // Copying into a vector of pairs compares order and duplicates as well, which the cookie
        // row needs.
        std::vector<std::pair<std::string, std::string>> entries;
        for (const auto& [name, value] : headers)
            entries.emplace_back(name.ToStdString(), value.ToStdString());
        EXPECT_EQ(entries, c.fEntries) << c.fName;
    }
}

}  // namespace
