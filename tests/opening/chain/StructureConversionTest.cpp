// The legacy settings of older binary structures: the numbered preference
// resources (and the parameters record's fixed fields) become keys of the
// database's own settings layer, with the defaults older versions implied.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "prefs/V8ZSettingsDatabaseKeys.h"
#include "prefs/V8ZSettingsGeneralKeys.h"
#include "prefs/V8ZSettingsServerKeys.h"
#include "prefs/V8ZSettingsWebKeys.h"
#include "opening/structure/V8ZStructureConversion.h"
#include "platform/core/VBlob.h"
#include "platform/core/VStream.h"
#include "platform/core/VValueBag.h"
#include "resources/CPseudoResContainer.h"
#include "toolbox/tasks/VPreferences.h"

using namespace ovak;

namespace {

// The resources of an older structure, in memory.
class LegacyStore : public CPseudoResContainer {
public:
    // Returns 0 on success, kPseudoRes_NotFound for a type and ID never put, and -1 if the blob
    // cannot be filled. The swap flag is set to false because the tests store numbers in the
    // machine's own byte order.
    int16_t GetResBlob(uint32_t inType, int32_t inID, bool, VBlob& ioBlob, bool* outSwap) override
    {
        if (outSwap != nullptr)
            *outSwap = false;
        auto it = fRes.find({inType, inID});
        if (it == fRes.end())
            return kPseudoRes_NotFound;
        // The blob is emptied first, so that a reused one keeps nothing of an earlier resource.
        if (ioBlob.SetSize(0) != VE_OK || ioBlob.PutData(it->second.data(), it->second.size()) != VE_OK)
            return -1;
        return 0;
    }
    void Put(const char* inType, int32_t inID, const std::string& inBytes) { fRes[{Type(inType), inID}] = inBytes; }
    // Stores the four bytes as they lie in memory, which agrees with the false swap flag given by
    // GetResBlob.
    void PutLong(const char* inType, int32_t inID, int32_t inValue)
    {
        Put(inType, inID, std::string(reinterpret_cast<const char*>(&inValue), 4));
    }
    // Packs four characters with the first in the highest byte: "vhos" gives 0x76686F73. The casts
    // to uint8_t keep a character above 0x7F from being sign-extended over the others. The text
    // must have at least four characters.
    static uint32_t Type(const char* t)
    {
        return (uint32_t(uint8_t(t[0])) << 24) | (uint32_t(uint8_t(t[1])) << 16) | (uint32_t(uint8_t(t[2])) << 8) |
               uint32_t(uint8_t(t[3]));
    }
    std::map<std::pair<uint32_t, int32_t>, std::string> fRes;
};

// Builds a length-prefixed string padded with zeros to a fixed size: "Orders" in 7 bytes is a 6
// followed by the six letters. inSize must be at least the text's length plus one, or the copy
// runs past the end, and the length has to fit in one byte.
std::string PString(const std::string& inText, size_t inSize)
{
    std::string s(inSize, '\0');
    s[0] = char(inText.size());
    std::memcpy(s.data() + 1, inText.data(), inText.size());
    return s;
}

// Lists the address table as pairs of address and allow flag, in stored order. It walks the
// settings bag because the entries are repeated elements, not a single value. A missing table and
// a missing list both give an empty result.
std::vector<std::pair<std::string, bool>> AllowDeny(const VPreferences& inSettings)
{
    std::vector<std::pair<std::string, bool>> out;
    // The table and list pointers below lead into this copy, so it has to stay alive until the
    // loop is done.
    VRefPtr<VValueBag> bag = AdoptRef(inSettings.RetainBagCopy());
    const VValueBag* table = bag->GetUniqueElementByPath(SettingsServer::IPConfig::allow_deny.GetPath());
    if (table == nullptr)
        return out;
    // Bag arrays count from 1, so the last index is the count itself.
    if (const VBagArray* list = table->GetElements(SettingsServer::IPConfig::allow_deny.GetKey()))
        for (VIndex i = 1; i <= list->GetCount(); ++i) {
            // Declared inside the loop so that an entry lacking an attribute gives an empty
            // address or false, not the previous entry's value.
            VString address;
            bool allow = false;
            (void)list->GetNth(i)->GetString(SettingsServer::IPConfig::address, address);
            (void)list->GetNth(i)->GetBool(SettingsServer::IPConfig::allow, allow);
            out.emplace_back(address.ToStdString(), allow);
        }
    return out;
}

// Lists the host elements of the local or the remote web server as pairs of root folder and home
// page. The path depends on inRemote, but the two attributes are read with the local server's keys
// in both cases, which relies on both sections naming them alike.
std::vector<std::pair<std::string, std::string>> Hosts(const VPreferences& inSettings, bool inRemote)
{
    const auto& key = inRemote ? SettingsWebOnRemote::Hosts::host : SettingsWeb::Hosts::host;
    std::vector<std::pair<std::string, std::string>> out;
    VRefPtr<VValueBag> bag = AdoptRef(inSettings.RetainBagCopy());
    const VValueBag* hosts = bag->GetUniqueElementByPath(key.GetPath());
    if (hosts == nullptr)
        return out;
    if (const VBagArray* list = hosts->GetElements(key.GetKey()))
        for (VIndex i = 1; i <= list->GetCount(); ++i) {
            VString root, page;
            (void)list->GetNth(i)->GetString(SettingsWeb::Hosts::html_root, root);
            (void)list->GetNth(i)->GetString(SettingsWeb::Hosts::home_page, page);
            out.emplace_back(root.ToStdString(), page.ToStdString());
        }
    return out;
}

// A virtual hosts resource in the value bag's stream form.
std::string VirtualHosts(const std::vector<std::vector<std::pair<const char*, const char*>>>& inHosts)
{
    // Each inner list becomes one WebVirtualHost element, in the order given, so a test can decide
    // which host comes first.
    VValueBag bag;
    for (const auto& attributes : inHosts) {
        VRefPtr<VValueBag> host = AdoptRef(new VValueBag);
        for (const auto& [name, value] : attributes)
            host->SetString(StPackedDictionaryKey(name), VString(value));
        EXPECT_TRUE(bag.AddElement(StPackedDictionaryKey("WebVirtualHost"), host.Get()));
    }
    VPtrStream out;
    EXPECT_EQ(out.OpenWriting(), VE_OK);
    EXPECT_EQ(bag.WriteToStream(&out), VE_OK);
    (void)out.CloseWriting();
    // Copied with an explicit size, since the binary form may contain zero bytes, and into a
    // string that outlives the stream.
    return std::string(static_cast<const char*>(out.GetDataPtr()), size_t(out.GetDataSize()));
}

// The converter calls in the order they were made, each as a short text such as "log 16".
struct Calls {
    std::vector<std::string> fSeen;
};
// Global because the converters below capture nothing and have no other way to reach it.
Calls gCalls;

// Installs converters that write no settings and only record that they were called, so the tests
// can check which ones ConvertSettings runs, in what order and with which version. The
// registration outlives a single test object, hence the reset in TearDown.
class ConvertSettingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        gCalls.fSeen.clear();
        VLegacySettingsConverters c;
        // Of the two version numbers only the first is recorded.
        c.fWebLog = [](CPseudoResContainer*, uint8_t v, uint8_t, VPreferences*) {
            gCalls.fSeen.push_back("log " + std::to_string(v));
        };
        c.fWebMisc = [](CPseudoResContainer*, uint8_t v, uint8_t, VPreferences*) {
            gCalls.fSeen.push_back("misc " + std::to_string(v));
        };
        c.fSecurity = [](CPseudoResContainer*, VPreferences*, CPseudoResContainer*) {
            gCalls.fSeen.push_back("security");
        };
        opening_SetLegacySettingsConverters(c);
    }
    // Puts back an empty set, so the recording converters do not stay installed for tests that run
    // later.
    void TearDown() override { opening_SetLegacySettingsConverters(VLegacySettingsConverters()); }
};

}   // namespace

// Only the parameters record is present, so each key checked comes either from a fixed offset in
// that record or from the default for an absent resource.
TEST_F(ConvertSettingsTest, Version16ParametersAloneGiveTheirKeysAndEveryOtherDefault)
{
    LegacyStore store;
    // Zero-filled, so a byte not set below reads as 0; 96 bytes cover all the offsets used here,
    // the highest being 87.
    std::string params(96, '\0');
    const int32_t flush = 60;   // sixtieths: 60 ticks = 1000 ms
    std::memcpy(params.data() + 44, &flush, 4);
    params[70] = 1;      // can change password
    // Unlike the flags set to 1 around it, this zero is expected to turn its key on: display_list
    // must come out true.
    params[72] = 0;      // display list
    params[62] = 1;      // sort list
    params[73] = 1;      // fields enterable in dialogs
    // 0x05 sets bits 0 and 2 and leaves bit 1 clear. The checks below want the query and join keys
    // true and the order by key false.
    params[87] = 0x05;   // query and joins on the server, not order by
    // The record holds the port in two bytes; 8080 also fits the signed type, which ends at 32767.
    const int16_t port = 8080;
    std::memcpy(params.data() + 60, &port, 2);
    params[76] = 1;
    store.Put("PR8Z", 0, params);
    VPreferences settings;
    // The one store serves as both resource containers. The first number is the structure's
    // version, the second that of its settings.
    EXPECT_TRUE(ConvertSettings(&store, 16, 16, &settings, &store));

    EXPECT_TRUE(settings.GetValue(SettingsUser::can_change_password));
    EXPECT_TRUE(settings.GetValue(SettingsUser::display_list));
    EXPECT_TRUE(settings.GetValue(SettingsUser::sort_list));
    EXPECT_TRUE(settings.GetValue(SettingsInterfaceMisc::fields_enterable_in_dialogs));
    EXPECT_TRUE(settings.GetValue(SettingsServer::Misc::query_by_formula_on_server));
    EXPECT_FALSE(settings.GetValue(SettingsServer::Misc::order_by_formula_on_server));
    EXPECT_TRUE(settings.GetValue(SettingsServer::Misc::query_by_formula_uses_joins));
    EXPECT_EQ(settings.GetValue(SettingsWeb::port_number), 8080);
    EXPECT_TRUE(settings.GetValue(SettingsWeb::publish_at_startup));
    // Defaults of the resources that are absent.
    EXPECT_EQ(settings.GetValue(SettingsServer::publication_port), 19813);
    EXPECT_EQ(settings.GetValue(SettingsWeb::Processes::pool_max), 10);
    EXPECT_EQ(settings.GetValue(SettingsWebOnRemote::Processes::pool_max), 10);
    EXPECT_EQ(settings.GetValue(SettingsWeb::https_port_number), 443);
    EXPECT_EQ(settings.GetValue(SettingsWeb::KeepAlive::timeout), 15);
    // The remote server stays at 80: the record's 8080 belongs to the local web server alone.
    EXPECT_EQ(settings.GetValue(SettingsWebOnRemote::port_number), 80);
    VString charset;
    EXPECT_TRUE(settings.GetValue(SettingsWeb::CharSet::standard_set, charset));
    EXPECT_EQ(charset.ToStdString(), "UTF-8");
    VString address;
    EXPECT_TRUE(settings.GetValue(SettingsWeb::listening_address, address));
    EXPECT_EQ(address.ToStdString(), "0.0.0.0");
    // The cache in megabytes.
    EXPECT_EQ(settings.GetValue(SettingsCacheDB8Z::size_maximum), 100);
    EXPECT_EQ(settings.GetValue(SettingsCacheDB8Z::size_minimum), 32);
    EXPECT_EQ(settings.GetValue(SettingsCacheDB8Z::size_reserved), 128);
    EXPECT_EQ(settings.GetValue(SettingsCacheDB8Z::size_fixed), 32);
    EXPECT_EQ(settings.GetValue(SettingsCacheDB8Z::percentage), 50);
    EXPECT_TRUE(settings.GetValue(SettingsCacheDB8Z::adaptative));
    // Versions up to 18 have their users, then their web logs, converted.
    EXPECT_EQ(gCalls.fSeen, (std::vector<std::string>{"security", "log 16", "misc 16"}));
    // Settings version 16 still had synchronisation URLs.
    EXPECT_TRUE(settings.HasAttribute(SettingsWeb::allow_8zsync_urls, true));
}

// The rows bracket the version at which each forced default ends. Unicode tokens are forced at 20
// but not at 22, dot syntax at 22 but not at 24, and encryption at 24 but not at 25.
TEST_F(ConvertSettingsTest, TheDefaultsOfOlderVersionsAreForcedOnlyWhereThisLayerHasNoValue)
{
    // fLegacyLayer is the value the key must end up with. The other three expectations say whether
    // the key was written at all, which GetValue could not tell, as it also answers for keys never
    // set.
    struct Case {
        uint8_t fVersion;
        bool fLegacyLayerPresetFalse;
        bool fUnicodeTokensForced, fLegacyLayer, fDotSyntaxForced, fEncryptionForced;
    };
    const Case cases[] = {
        {20, true, true, false, true, true},     {20, false, true, true, true, true},
        {22, false, false, false, true, true},   {24, false, false, false, false, true},
        {25, false, false, false, false, false},
    };
    for (const Case& c : cases) {
        LegacyStore store;
        VPreferences settings;
        // Set before converting: version 20 would otherwise force this key to true, and a false
        // already present has to win.
        if (c.fLegacyLayerPresetFalse)
            settings.SetValue(SettingsServer::use_legacy_network_layer, false);
        // SetUp runs once for the whole test, not for each row; without this the second row would
        // see four calls instead of two.
        gCalls.fSeen.clear();
        EXPECT_TRUE(ConvertSettings(&store, c.fVersion, c.fVersion, &settings, &store));
        // Widened because a uint8_t sent to the failure message would print as a character.
        const int v = c.fVersion;
        EXPECT_EQ(settings.HasAttribute(SettingsDatabaseMisc::store_unicode_tokens, true), c.fUnicodeTokensForced) << v;
        EXPECT_EQ(settings.GetValue(SettingsServer::use_legacy_network_layer), c.fLegacyLayer) << v;
        EXPECT_EQ(settings.HasAttribute(SettingsDatabaseMisc::accept_dot_syntax, true), c.fDotSyntaxForced) << v;
        EXPECT_EQ(settings.HasAttribute(SettingsServer::use_encryption, true), c.fEncryptionForced) << v;
        // Above 18 only the web server converts its own; no server keys.
        EXPECT_EQ(gCalls.fSeen, (std::vector<std::string>{"log " + std::to_string(v), "misc " + std::to_string(v)}));
        EXPECT_FALSE(settings.HasAttribute(SettingsServer::publication_port, true)) << v;
    }
}

TEST_F(ConvertSettingsTest, ServerNameIPTableAndShortcutsOfVersion17)
{
    struct Case {
        size_t fTableSize;
        std::vector<std::pair<std::string, bool>> fExpected;
    };
    // A record takes 34 bytes. 68 bytes make two records; 35 make one and a stray byte, and such a
    // table must give nothing at all, not even its complete first record.
    const Case cases[] = {
        {68, {{"10.0.0.1", true}, {"192.168.*", false}}},
        {35, {}},
    };
    for (const Case& c : cases) {
        LegacyStore store;
        std::string table(c.fTableSize, '\0');
        // Writes one record at the given offset: the mark, a byte left at zero, the address
        // length, then the text. That leaves 34 - 3 = 31 bytes for an address. A '+' must come out
        // as allow true and a '-' as false.
        const auto record = [&](size_t at, char mark, const std::string& address) {
            table[at] = mark;
            table[at + 2] = char(address.size());
            std::memcpy(table.data() + at + 3, address.data(), address.size());
        };
        record(0, '+', "10.0.0.1");
        // In the 35-byte table this record would be written past the end of the string.
        if (c.fTableSize >= 68)
            record(34, '-', "192.168.*");
        store.Put("ALDN", -1, table);
        // Nine characters and the length byte fill the ten bytes exactly.
        store.Put("PBNM", -1, PString("8z SERVER", 10));
        store.Put("wprs", -1, std::string(2, '\x05'));   // too short: absent
        store.PutLong("wprs", -2, 4);
        store.PutLong("SEpo", -1, 19900);
        // Add subform: Command-Shift-A; accept: Control-Return; cancel: Alt-Escape.
        std::string keys(12, '\0');
        const int16_t codes[3] = {65, 13, 27};
        const uint16_t modifiers[3] = {0x0300, 0x1000, 0x0800};
        // Each shortcut takes four bytes, a key code and then its modifiers, so three fill the
        // twelve. 0x0300 joins the command and shift bits, 0x1000 is control and 0x0800 is alt.
        for (int i = 0; i < 3; ++i) {
            std::memcpy(keys.data() + i * 4, &codes[i], 2);
            std::memcpy(keys.data() + i * 4 + 2, &modifiers[i], 2);
        }
        store.Put("KEYS", -1, keys);
        VPreferences settings;
        EXPECT_TRUE(ConvertSettings(&store, 17, 17, &settings, &store));
        EXPECT_EQ(AllowDeny(settings), c.fExpected) << c.fTableSize;
        VString name;
        EXPECT_TRUE(settings.GetValue(SettingsServer::publication_name, name));
        EXPECT_EQ(name.ToStdString(), "") << "the default name in any letter case";
        EXPECT_EQ(settings.GetValue(SettingsServer::publication_port), 19900);
        // The two-byte resource must not be taken for a number: its bytes 05 05 would read as
        // 1285.
        EXPECT_EQ(settings.GetValue(SettingsWeb::Processes::pool_min), 0);
        EXPECT_EQ(settings.GetValue(SettingsWeb::Processes::pool_max), 4);
        EXPECT_EQ(settings.GetValue(SettingsShorcuts::AddSubform::key_code), 65);
        EXPECT_TRUE(settings.GetValue(SettingsShorcuts::AddSubform::command));
        EXPECT_TRUE(settings.GetValue(SettingsShorcuts::AddSubform::shift));
        EXPECT_EQ(settings.GetValue(SettingsShorcuts::AcceptInputform::key_code), 13);
        EXPECT_TRUE(settings.GetValue(SettingsShorcuts::AcceptInputform::ctrl));
        // The first shortcut's command bit must not carry over to the second.
        EXPECT_FALSE(settings.GetValue(SettingsShorcuts::AcceptInputform::command));
        EXPECT_EQ(settings.GetValue(SettingsShorcuts::CancelInputForm::key_code), 27);
        EXPECT_TRUE(settings.GetValue(SettingsShorcuts::CancelInputForm::alt));
    }
    // A name of its own is kept as it stands.
    LegacyStore store;
    store.Put("PBNM", -1, PString("Orders", 7));
    VPreferences settings;
    (void)ConvertSettings(&store, 17, 17, &settings, &store);
    VString name;
    EXPECT_TRUE(settings.GetValue(SettingsServer::publication_name, name));
    EXPECT_EQ(name.ToStdString(), "Orders");
}

// The host is picked by its display name in any letter case, not by position: "Shop" comes first
// in the resource and must be passed over for "DEFAULT".
TEST_F(ConvertSettingsTest, TheDefaultVirtualHostBecomesTheHostElement)
{
    struct Case {
        const char* fRoot;
        const char* fPage;
        std::vector<std::pair<std::string, std::string>> fExpected;
    };
    // A plain folder name gets "./" in front and a slash at the end, and one that already ends in
    // a slash gets no second. A path with colons is kept unchanged. The last row also shows that
    // the page is compared without regard to letter case.
    const Case cases[] = {
        {"Site", "home.htm", {{"./Site/", "home.htm"}}},
        {"Site/", "home.htm", {{"./Site/", "home.htm"}}},
        {"Disk:Web:Site", "index.html", {{"Disk:Web:Site", "index.html"}}},
        {"webfolder", "INDEX.HTML", {}},   // the keys' defaults: nothing written
    };
    for (const Case& c : cases) {
        LegacyStore store;
        store.Put("vhos", 1,
                  VirtualHosts({{{"DisplayName", "Shop"}, {"WebFolder", "Other"}, {"IndexFile", "o.html"}},
                                {{"DisplayName", "DEFAULT"}, {"WebFolder", c.fRoot}, {"IndexFile", c.fPage}}}));
        VPreferences settings;
        // Called directly, so that the host element is the only thing under test.
        ConvertWebFolderHelper(&store, false, &settings);
        EXPECT_EQ(Hosts(settings, false), c.fExpected) << c.fRoot;
        // Converting the local server's hosts must leave the remote section alone.
        EXPECT_TRUE(Hosts(settings, true).empty());
    }
    // The remote server's host under its own ID; a host converted again
    // replaces the first.
    LegacyStore store;
    store.Put("vhos", 101, VirtualHosts({{{"DisplayName", "Default"}, {"WebFolder", "R"}, {"IndexFile", "r.html"}}}));
    VPreferences settings;
    ConvertWebFolderHelper(&store, true, &settings);
    ConvertWebFolderHelper(&store, true, &settings);
    EXPECT_EQ(Hosts(settings, true), (std::vector<std::pair<std::string, std::string>>{{"./R/", "r.html"}}));
    // A resource that does not read as a bag writes nothing.
    LegacyStore broken;
    broken.Put("vhos", 1, "not a bag");
    VPreferences untouched;
    ConvertWebFolderHelper(&broken, false, &untouched);
    EXPECT_TRUE(Hosts(untouched, false).empty());
}

TEST_F(ConvertSettingsTest, LegacyStringsAddressesAndTheCommentTemplate)
{
    LegacyStore store;
    // These strings are expected in a full 256 bytes, a length byte and 255 for text. ID -1 is the
    // local server's and -101 the remote one's.
    store.Put("SOse", -1, PString("Calc", 256));
    store.Put("SOse", -101, PString("Calc", 255));   // one byte short: absent
    // Full size but of zero length, so the key must not be written at all, as checked below.
    store.Put("SOna", -1, PString("", 256));
    unsigned char address[4] = {0, 0, 0, 0};
    // Copied as a number in the machine's byte order, so on a little-endian machine the resource
    // holds 01 00 00 7F. It must still come out as 127.0.0.1.
    const uint32_t loopback = 0x7F000001u;
    std::memcpy(address, &loopback, 4);
    store.Put("webl", -1, std::string(reinterpret_cast<const char*>(address), 4));
    // A 12-byte header with the text's size in bytes at offset 8, then the UTF-16 text itself. The
    // 11 characters here give a size of 22 and a resource of 34 bytes.
    std::string comment(12, '\0');
    const std::u16string text = u"// By\r// Me";
    const int32_t bytes = int32_t(text.size() * 2);
    std::memcpy(comment.data() + 8, &bytes, 4);
    comment.append(reinterpret_cast<const char*>(text.data()), size_t(bytes));
    store.Put("IHHE", -2, comment);
    store.PutLong("cset", -1, 5000);   // outside the numbers: UTF-8
    // The two versions differ this time: structure version 18 still gets its server settings
    // converted, while settings version 19 no longer gets the synchronisation keys.
    VPreferences settings;
    (void)ConvertSettings(&store, 18, 19, &settings, &store);
    VString value;
    EXPECT_TRUE(settings.GetValue(SettingsWeb::WebServices::name, value));
    EXPECT_EQ(value.ToStdString(), "Calc");
    // Unlike the listening address below, a missing remote name is not filled in from the local
    // server.
    EXPECT_FALSE(settings.HasAttribute(SettingsWebOnRemote::WebServices::name, true));
    EXPECT_FALSE(settings.HasAttribute(SettingsWeb::WebServices::name_space, true));
    EXPECT_TRUE(settings.GetValue(SettingsWeb::listening_address, value));
    EXPECT_EQ(value.ToStdString(), "127.0.0.1");
    // The remote server had no address of its own: the local one's.
    EXPECT_TRUE(settings.GetValue(SettingsWebOnRemote::listening_address, value));
    EXPECT_EQ(value.ToStdString(), "127.0.0.1");
    EXPECT_TRUE(settings.GetValue(SettingsAutoComments::use_template, value));
    // The template is kept as base64 of UTF-8 text, with the carriage return turned into a line
    // feed: 22 bytes of UTF-16 become 11 of UTF-8 and then 16 characters.
    EXPECT_EQ(value.ToStdString(), "Ly8gQnkKLy8gTWU=");   // "// By\n// Me"
    EXPECT_TRUE(settings.GetValue(SettingsWeb::CharSet::standard_set, value));
    EXPECT_EQ(value.ToStdString(), "UTF-8");
    // Settings version 19: no synchronisation URLs for either server.
    EXPECT_FALSE(settings.HasAttribute(SettingsWeb::allow_8zsync_urls, true));
    EXPECT_FALSE(settings.HasAttribute(SettingsWebOnRemote::allow_8zsync_urls, true));
    // A null layer reads nothing.
    EXPECT_TRUE(ConvertSettings(&store, 18, 19, nullptr, &store));
}
