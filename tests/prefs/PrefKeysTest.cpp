// The preference and settings keys: every key of the table read with its
// default from an empty document, written at its element path, and removed
// again when set back to its default; plus the values that stored files and
// other code rely on.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "prefs/V8ZIUPrefsKeys.h"
#include "prefs/detail/V8ZPrefKeyTable.h"
#include "prefs/V8ZPrefsKeys.h"
#include "prefs/V8ZSettingsDatabaseKeys.h"
#include "prefs/V8ZSettingsGeneralKeys.h"
#include "prefs/V8ZSettingsServerKeys.h"
#include "prefs/V8ZSettingsWebKeys.h"
#include "toolbox/tasks/VPreferences.h"
#include "platform/core/VValueBag.h"
#include "platform/core/VRefPtr.h"
#include "tests/prefs/support/PrefsText.h"

using namespace ovak;
using apptest::U8;

namespace {

// A value of the key's type that differs from its default.
VString OtherValue(const V8ZPrefKeyInfo& info)
{
    // The result has to differ from the default, because writing the default removes the attribute
    // instead of storing it. A bool is flipped and a text gets a suffix, so a default of "20s"
    // becomes "20s_changed". Numbers use a fixed value with a spare in case the default is that
    // same value.
    std::string d = info.fDefaultText;
    switch (info.fType) {
        case eKeyBool: return VString(d == "true" ? "false" : "true");
        case eKeyText: return VString((d + "_changed").c_str());
        // A byte key gets a single digit, since 12345 does not fit in a byte and could not be read
        // back unchanged.
        case eKeyByte: return VString(d == "7" ? "8" : "7");
        default: return VString(d == "12345" ? "54321" : "12345");
    }
}

// Splits the slash-separated path into keys and walks down from the root without creating
// elements, so a null result shows that the write did not build the path. The pointer is borrowed
// from the document, which must stay alive while it is used.
const VValueBag* ElementAt(const VValueBag& root, const char* path)
{
    VValueBag::StKeyPath keys;
    VValueBag::GetKeysFromUTF8PathNoCopy(path, keys);
    return root.GetUniqueElementByPath(keys);
}

}  // namespace

TEST(PrefKeys, EveryKeyReadsItsDefaultWritesItsPathAndRemovesTheDefault)
{
    std::set<std::string> names;
    int valueKeys = 0;
    for (const V8ZPrefKeyInfo* info = V8ZPrefKeyTable::Begin(); info != V8ZPrefKeyTable::End(); ++info) {
        SCOPED_TRACE(info->fQualifiedName);
        // The second member of the insert result is false when the name is already in the set,
        // which is how a duplicate row shows up.
        EXPECT_TRUE(names.insert(info->fQualifiedName).second) << "declared twice";
        std::string qualified = info->fQualifiedName;
        // The attribute name is the last component of the key's name.
        EXPECT_EQ(qualified.substr(qualified.rfind("::") + 2), info->fAttribute);
        // A key of this type has an empty path, so it names no place in a document and the round
        // trip below cannot apply to it.
        if (info->fType == eKeyAttribute) {
            EXPECT_STREQ(info->fPath, "");
            continue;
        }
        std::string path = info->fPath;
        // Searching backwards from position 0 can match only at position 0, so both this test and
        // the next check mean "starts with".
        std::string root = qualified.rfind("IUPrefs::", 0) == 0 ? "internal_prefs_8z/" : "kestrune";
        EXPECT_EQ(path.rfind(root, 0), 0u) << path;
        // List keys have their name and root checked but skip the value round trip, and they are
        // not counted.
        if (info->fType == eKeyList)
            continue;
        ++valueKeys;

        // Each key gets its own empty document. Several keys share an element, as port_number and
        // ip_address of SettingsWeb do, so a common document could hide a missing write.
        VRefPtr<VValueBag> doc = AdoptRef(new VValueBag);
        // Starts as true so that the check after the read proves that the read itself reported a
        // missing attribute.
        bool found = true;
        EXPECT_EQ(U8(info->fRead(info->fKey, doc.Get(), &found)), info->fDefaultText);
        EXPECT_FALSE(found);

        VString other = OtherValue(*info);
        info->fWrite(info->fKey, doc.Get(), other);
        const VValueBag* element = ElementAt(*doc, info->fPath);
        // The element is dereferenced below, so a null here has to end the test and not just
        // record a failure.
        ASSERT_NE(element, nullptr);
        VString stored;
        // Looks at the attribute directly in the bag, without fRead. A reader and writer that
        // agreed on a wrong place would pass the next check but not this one.
        EXPECT_TRUE(element->GetString(StPackedDictionaryKey(info->fAttribute), stored));
        EXPECT_EQ(U8(info->fRead(info->fKey, doc.Get(), &found)), U8(other));
        EXPECT_TRUE(found);

        // Only the attribute may go when the default is written: the element pointer fetched
        // earlier is used again right after, so the element must stay in the document.
        info->fWrite(info->fKey, doc.Get(), VString(info->fDefaultText));
        EXPECT_FALSE(element->AttributeExists(StPackedDictionaryKey(info->fAttribute)));
    }
    // The loop would pass without checking anything if the table were empty, so a minimum number
    // of value keys is required.
    EXPECT_GT(valueKeys, 300);
}

TEST(PrefKeys, DefaultsAndPathsThatFilesRelyOn)
{
    struct Case {
        const char* fName;
        const char* fPath;
        const char* fDefault;
    };
    // Paths and defaults are compared character by character, so spellings such as "dimmmed" and
    // the double slash in "kestrune/web//configuration" must match the table exactly.
    const Case cases[] = {
        {"SettingsWeb::port_number", "kestrune/web/standalone_server/configuration", "80"},
        {"SettingsWeb::ip_address", "kestrune/web/standalone_server/configuration", "0"},
        {"SettingsSQL::ip_address", "kestrune/sql/publication", "-1"},
        {"SettingsInterfaceMisc::platform", "kestrune/interface/misc", "-1"},
        {"SettingsCPU::for_server", "kestrune/database/cpu_priority", "-2"},
        {"IUPrefs::offscreen_server_type", "internal_prefs_8z/private_use", "-3"},
        {"PrefsStructEditor::dimmed_folder", "kestrune/structure", "dimmmed"},
        {"SettingsShorcuts::AddSubform::key_code", "kestrune/interface/shortcuts/add_subform", "11311"},
        {"SettingsShorcuts::AcceptInputform::key_code", "kestrune/interface/shortcuts/accept_input_form", "19459"},
        {"SettingsShorcuts::CancelInputForm::key_code", "kestrune/interface/shortcuts/cancel_input_form", "13595"},
        {"SettingsCacheDB8Z::flush_buffer_delay", "kestrune/database/cache", "20s"},
        {"SettingsDatabaseMisc::startup_environnement", "kestrune/general", "0"},
        {"Prefs8Z::startup_mode", "kestrune/general/automatisms", "4"},
        {"IUPrefs::ScriptAppsParameters::zero", "internal_prefs_8z/AsciiZeroSuivant", "48"},
        {"SettingsWebOnRemote::port_number", "kestrune/web/remote/configuration", "80"},
        {"SettingsWebOnRemote::Log::Backup::hourly", "kestrune/web/remote/log/backup", ""},
        {"SettingsWeb::Log::Backup::hourly", "kestrune/web/standalone_server/log/backup", "12;0"},
        {"SettingsWebOnRemote::ip_address", "kestrune/web//configuration", "0"},
        {"SettingsMover::tables", "kestrune/general/mover", "1"},
        {"SettingsSQL::AccessGroups::full", "kestrune/sql/access", "1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fName);
        const V8ZPrefKeyInfo* info = V8ZPrefKeyTable::Find(c.fName);
        ASSERT_NE(info, nullptr);
        // These are C strings: a plain EXPECT_EQ on two pointers would compare addresses, not
        // contents.
        EXPECT_STREQ(info->fPath, c.fPath);
        EXPECT_STREQ(info->fDefaultText, c.fDefault);
    }
    // An unknown name gives null. The same nested name is present for SettingsWeb, so the pair
    // shows that the two groups do not have identical keys.
    EXPECT_EQ(V8ZPrefKeyTable::Find("SettingsWebOnRemote::Processes::preemptive"), nullptr);
    EXPECT_NE(V8ZPrefKeyTable::Find("SettingsWeb::Processes::preemptive"), nullptr);
    EXPECT_EQ(U8(PrefsStructEditor::kFOLDER_DIMMED), "dimmmed");
    EXPECT_EQ(U8(PrefsInfos::kKIND_DB_SETTINGS), "database settings");
    EXPECT_EQ(U8(SettingsWeb::Hosts::kDEFAULT_HOST_ROOT), "WebFolder");
}

TEST(PrefKeys, TypedKeysThroughBagsAndPreferences)
{
    // The bag operation leaves no attribute for the default and builds the
    // element path for any other value.
    const V8ZPrefKeyInfo* port = V8ZPrefKeyTable::Find("SettingsWeb::port_number");
    ASSERT_NE(port, nullptr);
    VRefPtr<VValueBag> doc = AdoptRef(new VValueBag);
    port->fWrite(port->fKey, doc.Get(), VString("80"));
    EXPECT_TRUE(doc->IsEmpty());
    port->fWrite(port->fKey, doc.Get(), VString("8080"));
    // The value was written as the text "8080" and is read here as a number through the typed key.
    EXPECT_EQ(SettingsWeb::port_number.GetUsingPath(doc.Get()), 8080);

    // Negative defaults come back as signed numbers, through the layers.
    VRefPtr<VPreferences> prefs = AdoptRef(new VPreferences);
    EXPECT_EQ(prefs->GetValue(SettingsCPU::for_mono), -2);
    EXPECT_EQ(prefs->GetValue(IUPrefs::offscreen_type), -3);
    prefs->SetValue(SettingsInterfaceMisc::win_auto_platform, -7);
    EXPECT_EQ(prefs->GetValue(SettingsInterfaceMisc::win_auto_platform), -7);

    // The remote client's allowHttp is the stand-alone server's attribute.
    prefs->SetValue(SettingsWebOnRemote::allowHttp, false);
    EXPECT_FALSE(prefs->GetValue(SettingsWeb::allowHttp));

    // An enumeration key keeps its 32-bit value.
    prefs->SetValue(SettingsGeneral::last_opening_mode, static_cast<ECompilerLastOpeningMode>(1));
    EXPECT_EQ(int(prefs->GetValue(SettingsGeneral::last_opening_mode)), 1);
}

TEST(PrefKeys, SettingsDocumentRoundTripsAndACorruptOneIsRefused)
{
    VRefPtr<VPreferences> prefs = AdoptRef(new VPreferences);
    prefs->SetValue(SettingsWeb::port_number, 8081);
    prefs->SetValue(SettingsCompiler::MethodSuffix::arrays, VString("Tabs"));
    std::string xml;
    prefs->SaveToXML(xml);

    // A second, empty object makes sure that the values read below can come only from the XML.
    VRefPtr<VPreferences> reread = AdoptRef(new VPreferences);
    ASSERT_EQ(reread->LoadFromXML(xml.data(), xml.size()), VE_OK);
    EXPECT_EQ(reread->GetValue(SettingsWeb::port_number), 8081);
    EXPECT_EQ(U8(reread->GetValue(SettingsCompiler::MethodSuffix::arrays)), "Tabs");

    // Cut in the middle: a clear error, and the layer keeps what it had.
    std::string broken = xml.substr(0, xml.size() / 2);
    EXPECT_NE(reread->LoadFromXML(broken.data(), broken.size()), VE_OK);
    EXPECT_EQ(reread->GetValue(SettingsWeb::port_number), 8081);
    // The array holds 12 bytes including the closing null, so the size passed on is 11. The second
    // hex escape ends at "<", which is not a hex digit.
    const char garbage[] = "\x01\xff<kestrune";
    EXPECT_NE(reread->LoadFromXML(garbage, sizeof(garbage) - 1), VE_OK);
    EXPECT_EQ(reread->GetValue(SettingsWeb::port_number), 8081);
}
