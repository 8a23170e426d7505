// The conversion of an older binary structure at opening and of its legacy
// settings. A legacy setting is a resource of a four-character type and a
// number whose first bytes hold the value (a 32-bit integer in native order
// unless said otherwise); a resource that is missing or shorter than the
// value counts as absent and gives the default of its key.
#include "opening/structure/V8ZStructureConversion.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <functional>
#include <string>

#include "prefs/V8ZSettingsDatabaseKeys.h"
#include "prefs/V8ZSettingsGeneralKeys.h"
#include "prefs/V8ZSettingsHelpers.h"
#include "prefs/V8ZSettingsServerKeys.h"
#include "prefs/V8ZSettingsWebKeys.h"
#include "methods/VMethodList_resource.h"
#include "opening/V8ZDatabase_application.h"
#include "database/VFormList.h"
#include "opening/chain/detail/V8ZOpeningDecisions.h"
#include "opening/chain/V8ZOpeningHost.h"
#include "platform/core/VLog.h"
#include "opening/folders/V8ZSettingsDocuments.h"
#include "opening/progress/V8ZProgressIndicator.h"
#include "platform/core/VBase64Coder.h"
#include "platform/core/VBlob.h"
#include "platform/core/VTextConverter.h"
#include "platform/core/VStream.h"
#include "platform/core/VValueBag.h"
#include "platform/mac/MacHandles.h"
#include "platform/mac/MacRoman.h"
#include "platform/network/VServerNetTools.h"
#include "resources/CPseudoResContainer.h"
#include "resources/VPrefRecords.h"
#include "resources/VSwapResource.h"
#include "toolbox/tasks/VPreferences.h"
#include "values/VLocalizedStrings.h"

namespace ovak {

namespace {

// The callbacks for the parts converted elsewhere (security, compiler, design transfer, web log
// and others). An entry may be null: each call below tests it first and skips that part. There is
// no lock, so the table has to be set before a conversion starts.
VLegacySettingsConverters sConverters;

// ---------------------------------------------------------------------------
// Reading legacy settings

bool ReadBytes(CPseudoResContainer* inContainer, uint32_t inType, int32_t inID, void* outBytes, int32_t inLength)
{
    // GetPrefData reports success as 0. The ID is narrowed to 16 bits, which holds the negative
    // numbers used here, such as -1 and -101.
    return GetPrefData(inContainer, inType, int16_t(inID), outBytes, inLength) == 0;
}

// Writes outValue only on success. LongOr depends on this: it puts the default in the variable
// first and ignores the result.
bool ReadLong(CPseudoResContainer* inContainer, uint32_t inType, int32_t inID, int32_t& outValue)
{
    int32_t value = 0;
    if (!ReadBytes(inContainer, inType, inID, &value, 4))
        return false;
    outValue = value;
    return true;
}

int32_t LongOr(CPseudoResContainer* inContainer, uint32_t inType, int32_t inID, int32_t inDefault)
{
    int32_t value = inDefault;
    (void)ReadLong(inContainer, inType, inID, value);
    return value;
}

// "present and not 0" over a value of inWidth bytes (1 or 4).
bool PresentAndSet(CPseudoResContainer* inContainer, uint32_t inType, int32_t inID, int32_t inWidth = 4)
{
    // The width has to match how the setting was stored: a 4-byte read of a 1-byte resource counts
    // as absent, so a stored 1 would come back as false here.
    if (inWidth == 1) {
        uint8_t b = 0;
        return ReadBytes(inContainer, inType, inID, &b, 1) && b != 0;
    }
    int32_t value = 0;
    return ReadLong(inContainer, inType, inID, value) && value != 0;
}

// "absent or not 0".
bool AbsentOrSet(CPseudoResContainer* inContainer, uint32_t inType, int32_t inID, int32_t inWidth = 4)
{
    // Differs from PresentAndSet in one case, the missing resource, which gives true here.
    // Choosing between the two helpers is therefore how a caller picks the default of a flag:
    // AbsentOrSet for on, PresentAndSet for off.
    if (inWidth == 1) {
        uint8_t b = 0;
        return !ReadBytes(inContainer, inType, inID, &b, 1) || b != 0;
    }
    int32_t value = 0;
    return !ReadLong(inContainer, inType, inID, value) || value != 0;
}

// True means the resource was found, not that it holds anything: an empty one gives true with
// empty outBytes. Callers must check the size before they read at an offset.
bool WholeResource(CPseudoResContainer* inContainer, uint32_t inType, int32_t inID, std::string& outBytes)
{
    outBytes.clear();
    if (inContainer == nullptr)
        return false;
    VBlobWithPtr blob;
    bool swap = false;
    if (inContainer->GetResBlob(inType, inID, false, blob, &swap) != 0)
        return false;
    // The bytes are copied out of the blob first, so the swap below works in place on the caller's
    // own copy.
    outBytes.assign(static_cast<const char*>(blob.GetDataPtr()), size_t(blob.GetSize()));
    // Written big-endian by an older version: in the machine's order.
    if (swap && !outBytes.empty() && outBytes.size() <= 0x7FFFFFFF)
        inContainer->SwapToMachineOrder(inType, outBytes.data(), int32_t(outBytes.size()));
    return true;
}

// ---------------------------------------------------------------------------
// Writing settings: plain (skipped when the parents give the same value),
// forced, and forced unless this layer already holds the attribute.

template <class T, class V>
void Plain(VPreferences* ioSettings, const StBagKeyWithDefault<T, V>& inKey, const T& inValue)
{
    ioSettings->SetValue(inKey, inValue, true);
}

template <class T, class V>
void Forced(VPreferences* ioSettings, const StBagKeyWithDefault<T, V>& inKey, const T& inValue)
{
    ioSettings->SetValue(inKey, inValue, false);
}

template <class T, class V>
void ForcedUnlessPresent(VPreferences* ioSettings, const StBagKeyWithDefault<T, V>& inKey, const T& inValue)
{
    // A value already in the layer wins, so a second conversion does not overwrite what was set
    // there after the first.
    if (!ioSettings->HasAttribute(inKey, true))
        ioSettings->SetValue(inKey, inValue, false);
}

// Adds inElement under the element list of inKey, replacing the element
// whose attribute inIdentity has the same value. With inFirstOnly false
// every such element goes before the new one is added; with true only the
// first one is replaced in place.
template <class T, class V>
void AddOrReplaceSubElement(VPreferences* ioSettings, const StBagKeyWithDefault<T, V>& inKey, VValueBag* inElement,
                            const StPackedDictionaryKey& inIdentity, bool inFirstOnly)
{
    // The work is done on a copy that SetBag puts back at the end. A return before that point
    // leaves the settings and their modified flag as they were.
    VRefPtr<VValueBag> bag = AdoptRef(ioSettings->RetainBagCopy());
    if (!bag)
        return;
    VValueBag* list = bag->GetElementByPathAndCreateIfDontExists(inKey.GetPath());
    if (list == nullptr)
        return;
    VString wanted;
    (void)inElement->GetString(inIdentity, wanted);
    if (VBagArray* elements = list->GetElements(inKey.GetKey())) {
        for (VIndex i = 1; i <= elements->GetCount(); ++i) {
            VString identity;
            VValueBag* element = elements->GetNth(i);
            // An element without the identity attribute does not match and is kept.
            if (element == nullptr || !element->GetString(inIdentity, identity) || !identity.EqualToStringRaw(wanted))
                continue;
            // Replacing in place keeps the element's position in the list. The search ends here,
            // so a later element with the same identity stays.
            if (inFirstOnly) {
                if (!elements->SetNth(inElement, i))
                    return;
                ioSettings->SetBag(*bag);
                ioSettings->SetModified(true);
                return;
            }
            // Deleting moves the next element into position i, so i steps back to visit that
            // position again. With matches at 2 and 3 of 3: the second is deleted, i goes to 1 and
            // then to 2, where the former third now stands.
            elements->DeleteNth(i--);
        }
    }
    // Reached when nothing was replaced in place: either no element matched, or the matching ones
    // have just been deleted. The new element then goes in once.
    if (!list->AddElement(inKey.GetKey(), inElement))
        return;
    ioSettings->SetBag(*bag);
    ioSettings->SetModified(true);
}

// ---------------------------------------------------------------------------
// The parameters record of structure versions 10 to 17

void ConvertParameters(const std::string& inRecord, uint8_t inVersion, VPreferences* ioSettings)
{
    // Offsets are not checked here. ConvertSettings must have verified that the record is long
    // enough for its version.
    const auto byte = [&](size_t at) { return uint8_t(inRecord[at]); };
    // Copied rather than read through a cast pointer, since the string's buffer promises no
    // alignment for a 16-bit value.
    const auto word = [&](size_t at) {
        int16_t v;
        std::memcpy(&v, inRecord.data() + at, 2);
        return v;
    };
    // The delay lies at offset 44 in both layouts and counts sixtieths of a second: 60 gives 60 *
    // 100 / 6 = 1000 ms, and 1 gives 16 after truncation. The product is taken in 64 bits because
    // multiplying a large 32-bit count by 100 would overflow.
    int32_t flush = 0;
    std::memcpy(&flush, inRecord.data() + 44, 4);
    SettingsCacheDB8Z::SetFlushDelayMilliseconds(ioSettings, int32_t(int64_t(flush) * 100 / 6));
    const bool v15 = inVersion == 15;
    if (inVersion <= 15) {
        // Byte 2 is looked at twice: alone as b2 and as half of the 16-bit flags. On a
        // little-endian machine it is the low half, so flags of 0x8002 give b2 = 0x02 (password
        // change allowed) while the two top bits select the start-up mode.
        const uint16_t flags = uint16_t(word(2));
        const uint8_t b2 = byte(2);
        Plain(ioSettings, SettingsUser::can_change_password, (b2 & 0x02) != 0);
        // Some stored flags have the opposite sense of their setting: here 0 means that the list
        // is displayed. The comparisons with 0 in both blocks do that inversion.
        Plain(ioSettings, SettingsUser::display_list, byte(7) == 0);
        Plain(ioSettings, SettingsUser::sort_list, byte(70) != 0);
        Plain(ioSettings, SettingsDatabaseMisc::reload_form_during_print_selection, (b2 & 0x08) == 0);
        if (v15) {
            Plain(ioSettings, SettingsInterfaceMisc::radio_buttons_grouped_by_name, (b2 & 0x04) == 0);
            Plain(ioSettings, SettingsInterfaceMisc::fields_enterable_in_dialogs, byte(8) != 0);
        } else {
            // Versions 10 to 14 do not take these two from the record. False is forced so that it
            // stands in this layer even where the parents already give false.
            Forced(ioSettings, SettingsInterfaceMisc::radio_buttons_grouped_by_name, false);
            Forced(ioSettings, SettingsInterfaceMisc::fields_enterable_in_dialogs, false);
        }
        // Just the bit pattern 10 in the two top bits gives mode 1: 0x8000 does, while 0x0000,
        // 0x4000 and 0xC000 give 0.
        Plain(ioSettings, SettingsDatabaseMisc::startup_environnement, EStartMode((flags & 0xC000) == 0x8000 ? 1 : 0));
        Plain(ioSettings, SettingsWeb::publish_at_startup, byte(71) != 0);
        Plain(ioSettings, SettingsWeb::port_number, int(word(68)));
        return;
    }
    Plain(ioSettings, SettingsInterfaceMisc::prevent_drop_not_coming_from_8z, byte(75) != 0);
    Plain(ioSettings, SettingsDatabaseMisc::period_and_commas_in_numerics, byte(84) != 0);
    Plain(ioSettings, SettingsDatabaseMisc::startup_environnement, EStartMode(word(12) == 1 ? 1 : 0));
    Plain(ioSettings, SettingsUser::can_change_password, byte(70) != 0);
    Plain(ioSettings, SettingsUser::display_list, byte(72) == 0);
    Plain(ioSettings, SettingsUser::sort_list, byte(62) != 0);
    Plain(ioSettings, SettingsDatabaseMisc::reload_form_during_print_selection, byte(68) == 0);
    Plain(ioSettings, SettingsInterfaceMisc::radio_buttons_grouped_by_name, byte(69) == 0);
    Plain(ioSettings, SettingsInterfaceMisc::fields_enterable_in_dialogs, byte(73) != 0);
    Plain(ioSettings, SettingsDatabaseMisc::allow_nested_transactions, byte(81) != 0);
    Plain(ioSettings, SettingsDatabaseMisc::unicode_mode, byte(82) != 0);
    // Byte 87 packs three switches. A value of 0x05 turns on queries by formula on the server and
    // their use of joins, and leaves order by formula off.
    Plain(ioSettings, SettingsServer::Misc::query_by_formula_on_server, (byte(87) & 0x01) != 0);
    Plain(ioSettings, SettingsServer::Misc::order_by_formula_on_server, (byte(87) & 0x02) != 0);
    Plain(ioSettings, SettingsServer::Misc::query_by_formula_uses_joins, (byte(87) & 0x04) != 0);
    Plain(ioSettings, SettingsWeb::publish_at_startup, byte(76) != 0);
    Plain(ioSettings, SettingsWeb::port_number, int(word(60)));
}

// ---------------------------------------------------------------------------
// The cache of structure versions up to 17

void ConvertCache(CPseudoResContainer* inContainer, uint8_t inVersion, VPreferences* ioSettings)
{
    const uint32_t mem = FourCC("mem!");
    // Sizes are stored as signed 32-bit integers but mean unsigned byte counts. The cast keeps a
    // size of 2 GB or more positive: a stored -2147483648 becomes 2147483648, which is 2048 MB.
    const auto size = [&](int32_t inID, uint32_t inDefault) {
        int32_t v = 0;
        return ReadLong(inContainer, mem, inID, v) ? uint32_t(v) : inDefault;
    };
    // Defaults for missing resources are 100 MB for the maximum and 32 MB for the minimum. A
    // maximum below the minimum is raised to it, so a stored 16 MB maximum with no stored minimum
    // ends as 32 MB.
    uint32_t maximum = size(-2, 104857600u);
    const uint32_t minimum = size(-3, 33554432u);
    // The engine sets no lower bound of its own on the cache.
    if (maximum < minimum)
        maximum = minimum;
    // These values stand as they are up to version 14, where the fixed size simply follows the
    // minimum.
    uint32_t reserved = 134217728u, fixed = minimum;
    int32_t percentage = 50;
    bool adaptive = true;
    // From version 15 on the four values have resources of their own. A missing fixed size then
    // gives 32 MB, whatever minimum was read above.
    if (inVersion > 14) {
        reserved = size(-5, 134217728u);
        fixed = size(-7, 33554432u);
        percentage = LongOr(inContainer, mem, -6, 50);
        adaptive = AbsentOrSet(inContainer, mem, -8);
    }
    // Settings hold whole megabytes: the shift by 20 divides by 1048576 and drops the rest, so
    // 104857600 becomes 100.
    Plain(ioSettings, SettingsCacheDB8Z::size_maximum, int(maximum >> 20));
    Plain(ioSettings, SettingsCacheDB8Z::size_minimum, int(minimum >> 20));
    Plain(ioSettings, SettingsCacheDB8Z::size_reserved, int(reserved >> 20));
    Plain(ioSettings, SettingsCacheDB8Z::size_fixed, int(fixed >> 20));
    Plain(ioSettings, SettingsCacheDB8Z::percentage, int(percentage));
    Plain(ioSettings, SettingsCacheDB8Z::adaptative, adaptive);
    Plain(ioSettings, SettingsCacheDB8Z::keep_in_physical_memory, PresentAndSet(inContainer, FourCC("LCKM"), -1, 1));
    ConvertSchedulerValuesToV12(inContainer, ioSettings);
}

// ---------------------------------------------------------------------------
// Shortcuts, users, interface and server

// The keys of one shortcut.
struct ShortcutKeys {
    // The members are references, so a ShortcutKeys must not outlive the keys it was built from.
    // The ones used here are the settings' own key constants.
    const StBagKeyWithDefault<int, VLong>& fCode;
    const StBagKeyWithDefault<bool, VBoolean>& fCommand;
    const StBagKeyWithDefault<bool, VBoolean>& fAlt;
    const StBagKeyWithDefault<bool, VBoolean>& fShift;
    const StBagKeyWithDefault<bool, VBoolean>& fCtrl;
};
// The order has to follow the members of ShortcutKeys. The four modifier keys share one type, so
// two that were exchanged would still compile and write to the wrong settings.
#define OVAK_SHORTCUT_KEYS(G)                                                                                          \
    ShortcutKeys { G::key_code, G::command, G::alt, G::shift, G::ctrl }

// inRecord must hold 4 bytes: the key code in the first two, the modifier bits in the next two.
// Modifiers of 0x0300, for example, set command and shift and clear alt and ctrl.
void WriteShortcut(VPreferences* ioSettings, const ShortcutKeys& inKeys, const unsigned char* inRecord)
{
    int16_t code;
    uint16_t modifiers;
    std::memcpy(&code, inRecord, 2);
    std::memcpy(&modifiers, inRecord + 2, 2);
    Plain(ioSettings, inKeys.fCode, int(code));
    Plain(ioSettings, inKeys.fCommand, (modifiers & 0x0100) != 0);
    Plain(ioSettings, inKeys.fAlt, (modifiers & 0x0800) != 0);
    Plain(ioSettings, inKeys.fShift, (modifiers & 0x0200) != 0);
    Plain(ioSettings, inKeys.fCtrl, (modifiers & 0x1000) != 0);
}

// Letter case ignored, in the plain letters the legacy names use.
bool SameNameNoCase(const VString& inName, const char* inOther)
{
    // Sizes are compared first, so the loop can index both texts with the same i without running
    // past the shorter one.
    const std::string name = inName.ToStdString();
    if (name.size() != std::strlen(inOther))
        return false;
    // The casts matter: std::tolower is undefined for a negative argument, which a plain char
    // above 127 can be.
    for (size_t i = 0; i < name.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(name[i])) != std::tolower(static_cast<unsigned char>(inOther[i])))
            return false;
    return true;
}

// These names are placeholders and not a choice of the user, so PublicationName treats them like
// no name.
bool IsDefaultServerName(const VString& inName)
{
    return SameNameNoCase(inName, "8Z Server II") || SameNameNoCase(inName, "8Z Server");
}

// Gives the name stored in the container or, when that is a default name, the one GetPrefPString
// finds for "SENM". An empty result means that no real name was found.
VString PublicationName(CPseudoResContainer* inContainer)
{
    VString name;
    uint8_t length = 0;
    // The length byte is read alone first because a request longer than the resource counts as
    // absent. For a name of 5 letters the second read then asks for exactly 6 bytes: the length
    // and the text.
    if (!ReadBytes(inContainer, FourCC("PBNM"), -1, &length, 1) || length == 0)
        return name;
    unsigned char text[256];
    if (!ReadBytes(inContainer, FourCC("PBNM"), -1, text, int32_t(length) + 1))
        return name;
    (void)MacStringToVString(text + 1, text[0], name);
    if (IsDefaultServerName(name)) {
        // The default name is dropped before the second lookup, so a failed lookup leaves the
        // result empty instead of bringing the default back.
        unsigned char chain[256];
        name.Clear();
        if (GetPrefPString(FourCC("SENM"), -1, chain) == 0)
            (void)MacStringToVString(chain + 1, chain[0], name);
        if (IsDefaultServerName(name))
            name.Clear();
    }
    return name;
}

void ConvertIPTable(CPseudoResContainer* inContainer, VPreferences* ioSettings)
{
    std::string table;
    // The table is a run of 34-byte records: the sign at 0, the text length at 2, the text from 3
    // on. A size that is not a multiple of 34 cannot be split reliably, and the whole table is
    // ignored.
    if (!WholeResource(inContainer, FourCC("ALDN"), -1, table) || table.empty() || table.size() % 34 != 0)
        return;
    for (size_t at = 0; at < table.size(); at += 34) {
        const unsigned char* record = reinterpret_cast<const unsigned char*>(table.data()) + at;
        // The text has 34 - 3 = 31 bytes of room. A larger stored length, say 40, is cut to 31 so
        // that the copy does not run into the next record.
        const size_t length = std::min<size_t>(record[2], 31);
        if (length == 0)
            continue;
        VRefPtr<VValueBag> element = AdoptRef(new VValueBag);
        element->SetString(SettingsServer::IPConfig::address,
                           VString(std::string(reinterpret_cast<const char*>(record + 3), length).c_str()));
        // A '+' allows the address; another character in that place denies it.
        element->SetBool(SettingsServer::IPConfig::allow, record[0] == '+');
        // With true the first entry of the same address is replaced in place, so a repeated
        // conversion adds no duplicates. When the table itself repeats an address, its last record
        // wins.
        AddOrReplaceSubElement(ioSettings, SettingsServer::IPConfig::allow_deny, element.Get(),
                               SettingsServer::IPConfig::address, true);
    }
}

// inSettingsVersion decides which resources count, and the helper chosen on each line decides what
// a missing one means. Exchanging PresentAndSet and AbsentOrSet would silently change the result
// for databases that never stored the setting.
void ConvertUsersInterfaceAndServer(CPseudoResContainer* inContainer, uint8_t inSettingsVersion,
                                    VPreferences* ioSettings, CPseudoResContainer* inHostContainer)
{
    if (sConverters.fSecurity != nullptr)
        sConverters.fSecurity(inContainer, ioSettings, inHostContainer);
    Plain(ioSettings, SettingsDataStorage::allow_data_read_only, PresentAndSet(inContainer, FourCC("RWDB"), -1));
    Plain(ioSettings, SettingsDevelopper::allow_read_only_structure, PresentAndSet(inContainer, FourCC("RWDB"), -2));
    Plain(ioSettings, SettingsDevelopper::display_toolbar, AbsentOrSet(inContainer, FourCC("TBa2"), -128));
    Plain(ioSettings, SettingsUser::display_toolbar, PresentAndSet(inContainer, FourCC("TBar"), -128));
    // The stored flag switches the print progress off, hence the negation: missing or 0 gives
    // true.
    Plain(ioSettings, SettingsUser::print_progress, !PresentAndSet(inContainer, FourCC("PRPG"), -1, 1));
    Plain(ioSettings, SettingsUser::splash_screen, AbsentOrSet(inContainer, FourCC("SHCW"), -1, 1));
    // For settings versions up to 14 these two resources are not consulted: the full lists are on
    // and the filtering stays enabled.
    const bool older = inSettingsVersion <= 14;
    Plain(ioSettings, SettingsUser::formula_editor_with_full_lists,
          older || PresentAndSet(inContainer, FourCC("FEc3"), -1));
    Plain(ioSettings, SettingsDevelopper::disable_formula_editor_filtering,
          !older && PresentAndSet(inContainer, FourCC("FEsu"), -1));
    Plain(ioSettings, SettingsUser::flush_window, AbsentOrSet(inContainer, FourCC("WFSH"), -1, 1));
    Plain(ioSettings, SettingsServer::auto_register_clients, PresentAndSet(inContainer, FourCC("creg"), -1));
    Plain(ioSettings, SettingsServer::update_resources_folder, int(LongOr(inContainer, FourCC("RFUP"), -1, 0)));
    // Without a stored port the server gets 19813, and without an update mode the resources folder
    // gets 0.
    Plain(ioSettings, SettingsServer::publication_port, int(LongOr(inContainer, FourCC("SEpo"), -1, 19813)));
    Plain(ioSettings, SettingsServer::publication_name, PublicationName(inContainer));
    Plain(ioSettings, SettingsServer::use_encryption, PresentAndSet(inContainer, FourCC("eSSL"), -2));
    Plain(ioSettings, SettingsServer::publish_at_startup, AbsentOrSet(inContainer, FourCC("PUBL"), -1));
    ConvertIPTable(inContainer, ioSettings);
}

// ---------------------------------------------------------------------------
// The web servers

VString CharSetName(CPseudoResContainer* inContainer, int32_t inID)
{
    int32_t number = 0;
    // A number outside 1 to 1019 is not passed to the converter table. It falls back to UTF-8, as
    // do a missing resource and a character set without a name.
    if (ReadLong(inContainer, FourCC("cset"), inID, number) && number >= 1 && number <= 1019) {
        const char* name = VTextConverters::GetNameFromCharSet(CharSet(number));
        if (name != nullptr && *name != '\0')
            return VString(name);
    }
    return VString("UTF-8");
}

// The keys of one web server (the local one or the remote clients').
struct WebServerKeys {
    using B = StBagKeyWithDefault<bool, VBoolean>;
    using I = StBagKeyWithDefault<int, VLong>;
    using T = StBagKeyWithDefault<VString, VString>;
    // Lets ConvertWebServer serve both servers with one body. These are references in a plain
    // aggregate, so the declaration order here is the order in which OVAK_WEB_SERVER_KEYS must
    // list them.
    const B &fRemoveSlash, &fNewContextRef, &fContextual, &fJSEntry;
    const I &fTimeout, &fPoolMin, &fPoolMax, &fMaxConcurrent;
    const T& fCharSet;
    const B &fSendExtended, &fWebCache;
    const I& fCacheSize;
    const B& fPasswords;
    const I &fPasswordKind, &fGenericUser;
    const B& fAllowSSL;
    const I& fHTTPSPort;
    const B& fPublish;
    const I& fPort;
    const T& fAddress;
    const B& fKeepAlive;
    const I &fKeepAliveRequests, &fKeepAliveTimeout;
    const B& fSyncURLs;
};
// W is the settings scope, SettingsWeb or SettingsWebOnRemote, and both must offer the same key
// names. Many neighbours share a type, so a wrong order would compile and mix up settings.
#define OVAK_WEB_SERVER_KEYS(W)                                                                                        \
    WebServerKeys                                                                                                      \
    {                                                                                                                  \
        W::Misc::remove_slash, W::Misc::use_new_context_ref_mode, W::Misc::use_contextual_mode,                        \
            W::Misc::use_js_for_entry_control, W::Processes::timeout_for_inactives, W::Processes::pool_min,            \
            W::Processes::pool_max, W::Processes::max_concurrent, W::CharSet::standard_set, W::CharSet::send_extended, \
            W::Cache::use_8z_web_cache, W::Cache::cache_max_size, W::Passwords::with_8z_passwords, W::Passwords::kind, \
            W::Passwords::generic_web_user, W::allow_ssl, W::https_port_number, W::publish_at_startup, W::port_number, \
            W::listening_address, W::KeepAlive::with_keep_alive, W::KeepAlive::requests_number, W::KeepAlive::timeout, \
            W::allow_8zsync_urls                                                                                       \
    }

// One web server's keys; inOffset is 0 for the local server and -100 for
// the server of remote clients (IDs -1, -2, -3 or -101, -102, -103).
void ConvertWebServer(CPseudoResContainer* inContainer, const WebServerKeys& W, int32_t inOffset, bool inRemote,
                      uint8_t inSettingsVersion, VPreferences* ioSettings, unsigned char ioAddress[4])
{
    const int32_t id1 = -1 + inOffset, id2 = -2 + inOffset, id3 = -3 + inOffset;
    // The meaning of a missing "wsla" changed with the settings version: up to 14 it gives true,
    // from 15 on false. A stored value is read alike in both cases.
    const bool removeSlash = inSettingsVersion <= 14 ? AbsentOrSet(inContainer, FourCC("wsla"), id1)
                                                     : PresentAndSet(inContainer, FourCC("wsla"), id1);
    Plain(ioSettings, W.fRemoveSlash, removeSlash);
    Plain(ioSettings, W.fNewContextRef, AbsentOrSet(inContainer, FourCC("cook"), id1));
    int32_t contextual = 1;
    // The stored flag is inverted, and absence does not count as 0: contextual mode is on just
    // when the resource exists and holds 0.
    Plain(ioSettings, W.fContextual, ReadLong(inContainer, FourCC("wcgi"), id1, contextual) && contextual == 0);
    Plain(ioSettings, W.fJSEntry, PresentAndSet(inContainer, FourCC("wjsc"), id1));
    int32_t timeout = 0;
    // The stored time is divided by 3600, so 18000 gives 5, the same as the default, and anything
    // below 3600 gives 0. The default is already in the setting's unit and must not be divided.
    Plain(ioSettings, W.fTimeout, int(ReadLong(inContainer, FourCC("tim!"), id1, timeout) ? timeout / 3600 : 5));
    Plain(ioSettings, W.fPoolMin, int(LongOr(inContainer, FourCC("wprs"), id1, 0)));
    Plain(ioSettings, W.fPoolMax, int(LongOr(inContainer, FourCC("wprs"), id2, 10)));
    Plain(ioSettings, W.fMaxConcurrent, int(LongOr(inContainer, FourCC("wprs"), id3, 100)));
    Plain(ioSettings, W.fCharSet, CharSetName(inContainer, id1));
    Plain(ioSettings, W.fSendExtended, PresentAndSet(inContainer, FourCC("xchr"), id1));
    Plain(ioSettings, W.fWebCache, PresentAndSet(inContainer, FourCC("wpgo"), id1));
    int32_t cache = 0;
    // Same pattern as the timeout: a stored size is divided by 1024, so 1048576 gives 1024, while
    // the default 524288 is already in the target unit.
    Plain(ioSettings, W.fCacheSize, int(ReadLong(inContainer, FourCC("wpgc"), id1, cache) ? cache / 1024 : 524288));
    Plain(ioSettings, W.fPasswords, PresentAndSet(inContainer, FourCC("wpas"), id1));
    Plain(ioSettings, W.fPasswordKind, int(LongOr(inContainer, FourCC("wpas"), id2, 0)));
    Plain(ioSettings, W.fGenericUser, int(LongOr(inContainer, FourCC("wgen"), id1, 1)));
    // Absence means allowed here, unlike most of the flags around it, and the HTTPS port then
    // defaults to 443.
    Plain(ioSettings, W.fAllowSSL, AbsentOrSet(inContainer, FourCC("eSSL"), id1));
    Plain(ioSettings, W.fHTTPSPort, int(LongOr(inContainer, FourCC("sslP"), id1, 443)));
    // The local server's publish flag and port are not read here; ConvertParameters takes them
    // from the parameters record.
    if (inRemote) {
        Plain(ioSettings, W.fPublish, PresentAndSet(inContainer, FourCC("wasw"), id1));
        Plain(ioSettings, W.fPort, int(LongOr(inContainer, FourCC("wcpt"), id1, 80)));
    }
    // The remote server keeps the local server's address when it has none.
    (void)ReadBytes(inContainer, FourCC("webl"), id1, ioAddress, 4);
    // The text is built from ioAddress whether or not the read above found an address, so the
    // bytes the caller passed in are the fallback.
    VString address;
    _ConvertIPAddress(ioAddress, address);
    Plain(ioSettings, W.fAddress, address);
    Plain(ioSettings, W.fKeepAlive, AbsentOrSet(inContainer, FourCC("keAl"), id1));
    Plain(ioSettings, W.fKeepAliveRequests, int(LongOr(inContainer, FourCC("keMR"), id1, 100)));
    Plain(ioSettings, W.fKeepAliveTimeout, int(LongOr(inContainer, FourCC("keTI"), id1, 15)));
    // From settings version 19 on this key is left alone.
    if (inSettingsVersion <= 18)
        Plain(ioSettings, W.fSyncURLs, true);
}

void ConvertWebServicesAndComments(CPseudoResContainer* inContainer, VPreferences* ioSettings)
{
    int32_t allowed = 0;
    // A failed read counts as permission; just a stored 0 refuses the requests. The remote setting
    // below follows the same rule with ID -101.
    Plain(ioSettings, SettingsWeb::WebServices::allow_requests,
          GetPrefData(FourCC("SOOK"), -1, &allowed, 4) != 0 || allowed != 0);
    allowed = 0;
    Plain(ioSettings, SettingsWebOnRemote::WebServices::allow_requests,
          GetPrefData(FourCC("SOOK"), -101, &allowed, 4) != 0 || allowed != 0);
    const struct {
        const char* fType;
        const StBagKeyWithDefault<VString, VString>* fLocal;
        const StBagKeyWithDefault<VString, VString>* fRemote;
    } texts[] = {
        {"SOse", &SettingsWeb::WebServices::name, &SettingsWebOnRemote::WebServices::name},
        {"SOna", &SettingsWeb::WebServices::name_space, &SettingsWebOnRemote::WebServices::name_space},
        {"SOpr", &SettingsWeb::WebServices::wizard_method_prefix,
         &SettingsWebOnRemote::WebServices::wizard_method_prefix},
    };
    for (const auto& t : texts) {
        // Builds the resource type from its four characters, the first in the highest byte: "SOse"
        // gives 0x534F7365.
        const uint32_t type = (uint32_t(uint8_t(t.fType[0])) << 24) | (uint32_t(uint8_t(t.fType[1])) << 16) |
                              (uint32_t(uint8_t(t.fType[2])) << 8) | uint32_t(uint8_t(t.fType[3]));
        VString text;
        // An absent or empty text writes nothing, so the inherited value stays in force.
        // GetLegacyPrefString clears the text at its start, which keeps the local server's text
        // from reaching the remote key.
        if (GetLegacyPrefString(inContainer, type, -1, text))
            Plain(ioSettings, *t.fLocal, text);
        if (GetLegacyPrefString(inContainer, type, -101, text))
            Plain(ioSettings, *t.fRemote, text);
    }
    Plain(ioSettings, SettingsAutoComments::activated, PresentAndSet(inContainer, FourCC("TRHE"), -1));
    std::string comment;
    // The template starts with a 12-byte header whose last 4 bytes, at offset 8, give the length
    // of the text that follows.
    if (WholeResource(inContainer, FourCC("IHHE"), -2, comment) && comment.size() >= 12) {
        int32_t count = 0;
        std::memcpy(&count, comment.data() + 8, 4);
        // The length counts bytes and must fit in what is left after the header: with 32 bytes in
        // the resource at most 20 are accepted, which gives 10 UTF-16 units. Without this test the
        // copy below could read past the end.
        if (count > 0 && size_t(count) <= comment.size() - 12) {
            // Halving drops an odd last byte: a length of 7 gives 3 units, and 6 bytes are copied.
            std::u16string units(size_t(count) / 2, u'\0');
            std::memcpy(units.data(), comment.data() + 12, units.size() * 2);
            // Carriage returns become the line ends of the settings' text.
            for (char16_t& c : units)
                if (c == u'\r')
                    c = u'\n';
            const std::string utf8 = VString(units.c_str()).ToStdString();
            VMemoryBuffer<> encoded;
            // The text is stored as Base64. If the encoding fails, the template setting is not
            // written at all.
            if (Base64Coder::Encode(utf8.data(), utf8.size(), encoded))
                Plain(ioSettings, SettingsAutoComments::use_template,
                      VString(
                          std::string(static_cast<const char*>(encoded.GetDataPtr()), encoded.GetDataSize()).c_str()));
        }
    }
}

// The defaults that older versions implied, reached by every version.
void ImpliedDefaults(uint8_t inVersion, VPreferences* ioSettings)
{
    // ConvertParameters writes none of these for versions 10 to 15, whose branch returns early, so
    // they get fixed values here.
    if (inVersion >= 10 && inVersion <= 15) {
        Plain(ioSettings, SettingsInterfaceMisc::prevent_drop_not_coming_from_8z, true);
        Plain(ioSettings, SettingsDatabaseMisc::period_and_commas_in_numerics, false);
        Forced(ioSettings, SettingsDatabaseMisc::allow_nested_transactions, false);
        Forced(ioSettings, SettingsDatabaseMisc::unicode_mode, false);
        Forced(ioSettings, SettingsServer::Misc::query_by_formula_on_server, false);
        Forced(ioSettings, SettingsServer::Misc::order_by_formula_on_server, false);
        Forced(ioSettings, SettingsServer::Misc::query_by_formula_uses_joins, false);
    }
    // The thresholds add up rather than exclude one another. Version 17 passes all four tests from
    // here on, while version 23 passes the last two and gets just the JSON date and encryption
    // defaults.
    if (inVersion <= 20) {
        Forced(ioSettings, SettingsDatabaseMisc::store_unicode_tokens, false);
        // A value written earlier in the same conversion counts as present and is kept.
        ForcedUnlessPresent(ioSettings, SettingsServer::use_legacy_network_layer, true);
        ForcedUnlessPresent(ioSettings, SettingsDeployment::generate_applications_for_read_only_deployment, false);
    }
    if (inVersion <= 22)
        ForcedUnlessPresent(ioSettings, SettingsDatabaseMisc::accept_dot_syntax, false);
    if (inVersion <= 23)
        ForcedUnlessPresent(ioSettings, SettingsDatabaseMisc::allow_json_dates, false);
    if (inVersion <= 24)
        ForcedUnlessPresent(ioSettings, SettingsServer::use_encryption, false);
}

}   // namespace

// Replaces the whole table at once: a callback left null in inConverters is removed, not kept from
// before.
void opening_SetLegacySettingsConverters(const VLegacySettingsConverters& inConverters) { sConverters = inConverters; }

// Returns the live table and not a copy, so a later call of the setter shows through a reference
// that was kept.
const VLegacySettingsConverters& opening_GetLegacySettingsConverters() { return sConverters; }

bool GetLegacyPrefString(CPseudoResContainer* inContainer, uint32_t inType, int32_t inID, VString& outText)
{
    // Cleared first, so a false result leaves outText empty whichever test failed. A zero length
    // byte is treated like a missing resource.
    outText.Clear();
    unsigned char text[256];
    if (!ReadBytes(inContainer, inType, inID, text, 256) || text[0] == 0)
        return false;
    (void)MacStringToVString(text + 1, text[0], outText);
    return !outText.IsEmpty();
}

void _ConvertIPAddress(const unsigned char* inFourBytes, VString& outText)
{
    uint32_t address = 0;
    // The four bytes keep their stored order, without a swap. The copy also avoids reading a
    // 32-bit value from an address that may not be aligned.
    std::memcpy(&address, inFourBytes, 4);
    outText = VNetAddress(ServerNetTools::GetStringFromIP4(address), -1).GetIP();
}

// Converts just the virtual host named "Default" of the legacy host list, with the list of the
// remote server under ID 101 and the local one under ID 1. A missing, empty or unreadable list
// leaves the settings untouched.
void ConvertWebFolderHelper(CPseudoResContainer* inContainer, bool inRemote, VPreferences* ioSettings)
{
    std::string stream;
    if (ioSettings == nullptr || !WholeResource(inContainer, FourCC("vhos"), inRemote ? 101 : 1, stream) ||
        stream.empty())
        return;
    VRefPtr<VValueBag> hosts = AdoptRef(new VValueBag);
    VConstPtrStream in(stream.data(), VSize(stream.size()));
    if (in.OpenReading() != VE_OK)
        return;
    // The result is kept and tested after CloseReading, so the stream is closed on failure too.
    const VError read = hosts->ReadFromStream(&in);
    (void)in.CloseReading();
    if (read != VE_OK)
        return;
    VString root, page;
    if (const VBagArray* elements = hosts->GetElements(StPackedDictionaryKey("WebVirtualHost"))) {
        // Bag arrays count from 1. The first host with the matching name is taken and the others
        // are ignored.
        for (VIndex i = 1; i <= elements->GetCount(); ++i) {
            const VValueBag* host = elements->GetNth(i);
            VString name;
            if (host == nullptr || !host->GetString(StPackedDictionaryKey("DisplayName"), name) ||
                !SameNameNoCase(name, "Default"))
                continue;
            (void)host->GetString(StPackedDictionaryKey("WebFolder"), root);
            (void)host->GetString(StPackedDictionaryKey("IndexFile"), page);
            break;
        }
    }
    // Nothing is written when both values are the factory ones. Both must match: "WebFolder" with
    // another home page still has to be stored.
    if (SameNameNoCase(root, "WebFolder") && SameNameNoCase(page, "index.html"))
        return;
    // A plain folder name is relative to the database; a root holding ":"
    // is a folder path of the older systems, kept as it stands.
    if (!root.IsEmpty() && root.FindUniChar(':') <= 0) {
        // A folder "Site" becomes "./Site/", and "Site/" gives the same because the slash is added
        // just when it is missing.
        std::string relative = "./" + root.ToStdString();
        if (relative.back() != '/')
            relative += '/';
        root = VString(relative.c_str());
    }
    VRefPtr<VValueBag> host = AdoptRef(new VValueBag);
    // The fixed default ID is what the call below matches on. With false it removes the hosts that
    // carry this ID before adding the new one, so a single default host remains after repeated
    // conversions.
    host->SetLong(SettingsWeb::Hosts::id, SettingsWeb::Hosts::kDEFAULT_HOST_ID);
    host->SetString(SettingsWeb::Hosts::name, SettingsWeb::Hosts::kDEFAULT_HOST_NAME);
    host->SetString(SettingsWeb::Hosts::html_root, root);
    host->SetString(SettingsWeb::Hosts::home_page, page);
    if (inRemote)
        AddOrReplaceSubElement(ioSettings, SettingsWebOnRemote::Hosts::host, host.Get(), SettingsWebOnRemote::Hosts::id,
                               false);
    else
        AddOrReplaceSubElement(ioSettings, SettingsWeb::Hosts::host, host.Get(), SettingsWeb::Hosts::id, false);
}

// The return value is true on every path, also when there are no settings to fill, so it does not
// tell whether anything was converted.
bool ConvertSettings(CPseudoResContainer* inContainer, uint8_t inStructureVersion, uint8_t inSettingsVersion,
                     VPreferences* ioSettings, CPseudoResContainer* inHostContainer)
{
    if (ioSettings == nullptr)
        return true;
    const uint8_t v = inStructureVersion, s = inSettingsVersion;
    std::string parameters;
    if (WholeResource(inContainer, FourCC("PR8Z"), 0, parameters)) {
        // The minimum sizes cover the highest offset each layout reads: byte 71 for versions 10 to
        // 15 needs 72 bytes, byte 87 for 16 and 17 needs 88. A shorter record is skipped whole. An
        // offset added to ConvertParameters may need a larger minimum here.
        if (v >= 10 && v <= 15 && parameters.size() >= 72)
            ConvertParameters(parameters, v, ioSettings);
        else if (v >= 16 && v <= 17 && parameters.size() >= 88)
            ConvertParameters(parameters, v, ioSettings);
    }
    if (v <= 17)
        ConvertCache(inContainer, v, ioSettings);
    if (sConverters.fCompiler != nullptr)
        sConverters.fCompiler(inContainer, v, s, ioSettings);
    if (sConverters.fDesignTransfer != nullptr)
        sConverters.fDesignTransfer(inContainer, v, s, ioSettings);
    // Above version 18 just the web log and web callbacks remain to run. Version 18 itself takes
    // the other branch and gets shortcuts, server and web settings, though its cache was left out
    // above.
    if (v > 18) {
        if (sConverters.fWebLog != nullptr)
            sConverters.fWebLog(inContainer, v, s, ioSettings);
        if (sConverters.fWebMisc != nullptr)
            sConverters.fWebMisc(inContainer, v, s, ioSettings);
    } else {
        // Three shortcut records of 4 bytes. In the resource the accept key (offset 4) comes
        // before the cancel key (offset 8), so the offsets do not rise in the order of the calls.
        unsigned char keys[12];
        if (ReadBytes(inContainer, FourCC("KEYS"), -1, keys, 12)) {
            WriteShortcut(ioSettings, OVAK_SHORTCUT_KEYS(SettingsShorcuts::AddSubform), keys);
            WriteShortcut(ioSettings, OVAK_SHORTCUT_KEYS(SettingsShorcuts::CancelInputForm), keys + 8);
            WriteShortcut(ioSettings, OVAK_SHORTCUT_KEYS(SettingsShorcuts::AcceptInputform), keys + 4);
        }
        ConvertUsersInterfaceAndServer(inContainer, s, ioSettings, inHostContainer);
        // One address buffer is shared by both web server calls. The local server has to be
        // converted first, since what it leaves in the buffer is the remote server's fallback;
        // with no stored address at all it stays 0.0.0.0.
        unsigned char address[4] = {0, 0, 0, 0};
        ConvertWebServer(inContainer, OVAK_WEB_SERVER_KEYS(SettingsWeb), 0, false, s, ioSettings, address);
        // The virtual hosts are read from the host container, which a caller may pass separately
        // from inContainer.
        ConvertWebFolderHelper(inHostContainer, false, ioSettings);
        ConvertWebServer(inContainer, OVAK_WEB_SERVER_KEYS(SettingsWebOnRemote), -100, true, s, ioSettings, address);
        ConvertWebFolderHelper(inHostContainer, true, ioSettings);
        if (sConverters.fWebLog != nullptr)
            sConverters.fWebLog(inContainer, v, s, ioSettings);
        if (sConverters.fWebMisc != nullptr)
            sConverters.fWebMisc(inContainer, v, s, ioSettings);
        ConvertWebServicesAndComments(inContainer, ioSettings);
    }
    // Runs last, so that the defaults written "unless present" can see what the steps above have
    // stored.
    ImpliedDefaults(v, ioSettings);
    return true;
}

namespace {

// The legacy users-and-groups blocks and access granters of the structure,
// each handed to the security converter, then its post-processor.
void ConvertUsersAndGroups(CPseudoResContainer* inContainer, std::vector<uint8_t>& ioParameters)
{
    // Without this callback the post-processor at the end is skipped as well.
    if (sConverters.fSecurityResource == nullptr)
        return;
    // The order matters for what the callback sees: the "PA8Z" blocks are handed over before the
    // first "grac" one.
    for (uint32_t type : {FourCC("PA8Z"), FourCC("grac")}) {
        std::vector<int32_t> ids;
        if (inContainer->GetResIDList(type, ids) != kPseudoRes_OK)
            continue;
        for (int32_t id : ids) {
            VBlobWithPtr blob;
            bool swap = false;
            // Empty blocks have nothing to convert, and nouvhandle takes a 32-bit size, so a block
            // beyond INT32_MAX is left out before the narrowing.
            if (inContainer->GetResBlob(type, id, false, blob, &swap) != kPseudoRes_OK || blob.GetSize() == 0 ||
                blob.GetSize() > size_t(INT32_MAX))
                continue;
            char** handle = nouvhandle(int32_t(blob.GetSize()));
            if (handle == nullptr)
                continue;
            std::memcpy(*handle, blob.GetDataPtr(), blob.GetSize());
            // The granter's group index is one 32-bit integer; a block of
            // the other byte order is turned by the users-and-groups
            // flipper of the security converter.
            const bool grac = type == FourCC("grac");
            // Turns the group index round in place: 00 00 00 05 becomes 05 00 00 00. The callback
            // is then told not to swap, as a second swap would undo this.
            if (swap && grac && blob.GetSize() >= 4)
                std::reverse(*handle, *handle + 4);
            // The callback may put another handle into used. The code frees that one and then the
            // original too, so a callback that replaces the handle must not release the one it was
            // given.
            char** used = handle;
            (void)sConverters.fSecurityResource(inContainer, type, id, used, swap && !grac);
            if (used != handle)
                effhandle(used);
            effhandle(handle);
        }
    }
    // Called once, after the resources of both types, with the opening's parameters, which it can
    // change.
    if (sConverters.fSecurityPostProcessor != nullptr)
        (void)sConverters.fSecurityPostProcessor(inContainer, &ioParameters);
}

// Each resource of inType read in the older byte-swapping of version 6
// and converted by inConvert (0 on success), then written back; one that
// is missing or fails keeps its old content, with one line in the log.
void ConvertV6Lists(CPseudoResContainer* inContainer, uint32_t inType, const VString& inTitle,
                    V8ZProgressIndicator* inProgress, const std::function<int16_t(char**)>& inConvert)
{
    const int32_t count = inContainer->CountRes(inType);
    // Each call opens a session of its own on the shared indicator and closes it at the end, so
    // the loop must not return early.
    if (inProgress != nullptr)
        inProgress->BeginSession(count, inTitle, false);
    for (int32_t i = 1; i <= count; ++i) {
        if (inProgress != nullptr)
            (void)inProgress->Increment(1);
        // The version 6 swapping may apply to this one read alone. The previous procedure is put
        // back before the handle is even tested, so a failed load cannot leave the old one
        // installed for later reads.
        const PseudoResSwapProc previous = inContainer->GetSwapProc();
        inContainer->SetSwapProc(&SwapResource_60);
        char** handle = inContainer->GetIndRes(inType, i);
        inContainer->SetSwapProc(previous);
        if (handle == nullptr)
            continue;
        // The write happens just after a successful conversion. Its own error code lands in the
        // same variable, so both kinds of failure reach the log line below.
        int16_t code = inConvert(handle);
        if (code == 0)
            code = inContainer->WriteResource(handle);
        if (code != 0) {
            int32_t id = 0;
            (void)inContainer->GetResInfo(handle, &id, nullptr);
            const uint32_t t = inType;
            // Spells the type as text, highest byte first, with a closing zero so that it can be
            // appended as a C string.
            const char name[5] = {char(t >> 24), char(t >> 16), char(t >> 8), char(t), 0};
            const std::string line = std::string("structure conversion: resource \"") + name + "\" " +
                                     std::to_string(id) + " not converted (error " + std::to_string(code) + ")";
            opening_Log(kLOG_WARNING, VString(line.c_str()));
        }
    }
    if (inProgress != nullptr)
        inProgress->EndSession();
}

}   // namespace

// False means there was nothing to do here: no database, or a remote one. Otherwise the result is
// true, even without a resource container or when single resources failed to convert.
bool ConvertStructureFromOlderVersion(V8ZDatabase_application* inDatabase, std::vector<uint8_t>& ioParameters, int32_t)
{
    if (inDatabase == nullptr || inDatabase->IsRemote())
        return false;
    CPseudoResContainer* container = inDatabase->GetFirstResourceContainer();
    // ioParameters holds the structure version at byte 4 and the settings version at byte 8, both
    // 32 bits in native order. With fewer than 12 bytes both stay 0 and the conversion takes the
    // paths of the oldest versions.
    int32_t version = 0, settingsVersion = 0;
    if (ioParameters.size() >= 12) {
        std::memcpy(&version, ioParameters.data() + 4, 4);
        std::memcpy(&settingsVersion, ioParameters.data() + 8, 4);
    }
    if (container != nullptr) {
        (void)container->RemoveResource(FourCC("IN8Z"), 0);
        // Exactly version 16 has these two lists converted; older and newer structures skip the
        // step.
        if (version == 16) {
            // The option 4 is kProgress_NotInterruptible, which fits ConvertV6Lists: it ignores
            // the result of Increment and runs through to the end.
            VRefPtr<V8ZProgressIndicator> progress = AdoptRef(V8ZProgressIndicator::CreateStdProgress(0, 4));
            VString title;
            Localize8ZString(1202, 1, title);
            ConvertV6Lists(container, FourCC("TF8Z"), title, progress.Get(), [&](char** ioHandle) {
                return VFormList_resource::ConvertTabFormV6Resource(ioHandle, uint8_t(version),
                                                                    uint8_t(settingsVersion));
            });
            ConvertV6Lists(container, FourCC("TP8Z"), VString("Converting method list"), progress.Get(),
                           [&](char** ioHandle) {
                               return VMethodList_resource::ConvertTabProcV6Resource(
                                   ioHandle, int16_t(uint8_t(settingsVersion)), false);
                           });
        }
        ConvertUsersAndGroups(container, ioParameters);
        // The values go into the structure's own settings layer, and the one container serves as
        // both source and host. If the layer is missing, ConvertSettings returns at once.
        VPreferences* own = inDatabase->GetSettings().fStructure.Get();
        (void)ConvertSettings(container, uint8_t(version), uint8_t(settingsVersion), own, container);
    }
    inDatabase->_InvalidateCompiledCode();
    // The new version is stored after the converters have run, since they choose their paths by
    // the old one. Bytes 4 to 7 alone change, so 8 bytes are enough here and the settings version
    // at byte 8 keeps its old value.
    if (ioParameters.size() >= 8) {
        const int32_t current = kOpeningStructureVersion;
        std::memcpy(ioParameters.data() + 4, &current, 4);
    }
    return true;
}

}   // namespace ovak
