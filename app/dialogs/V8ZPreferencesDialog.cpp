// The preferences and settings dialog and its entry points.
#include "app/dialogs/detail/V8ZPreferencesDialog.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "sql/VSQLServerCommands.h"
#include "app/detail/V8ZAppFolders.h"
#include "app/detail/V8ZCoreApplication.h"
#include "app/commands/detail/V8ZAppMenus.h"
#include "app/dialogs/detail/V8ZShortcutDialog.h"
#include "values/context/VLanguageErrors.h"
#include "security/VAppSecurity.h"
#include "prefs/V8ZPrefsKeys.h"
#include "security/V8ZCurrentUser.h"
#include "opening/chain/V8ZOpeningHost.h"
#include "opening/dialogs/VStandardDialogs.h"
#include "language/definition/VCommandRegistration.h"
#include "language/definition/VCommandNumbers.h"
#include "interpreter/context/VDBLanguageContext_interpreted.h"
#include "app/dialogs/detail/V8ZAppDialogTexts.h"
#include "database/V8ZUserLockManager.h"
#include "forms/model/VKeyNames.h"
#include "interpreter/processes/V8ZTask.h"
#include "database/VPrimaryKeyValidator.h"
#include "maintenance/VBackupDatabase.h"
#include "maintenance/VBackupDialogs.h"
#include "maintenance/VBackupJournalFile.h"
#include "maintenance/VBackupScheduler.h"
#include "opening/V8ZDatabase_application.h"
#include "opening/dialogs/V8ZDatabase_dial8z.h"
#include "opening/dialogs/V8ZDialogDatabase.h"
#include "opening/folders/V8ZSettingsWriter.h"
#include "platform/core/VError.h"
#include "platform/core/VFile.h"
#include "platform/core/VValueBag.h"
#include "platform/engine/DB8Z.h"
#include "platform/gui/VSystemInfo.h"
#include "platform/network/IHTTPServer.h"
#include "platform/network/VServerNetTools.h"
#include "security/VSecurityManager.h"
#include "toolbox/tasks/VPreferences.h"
#include "values/ArrayElements.h"
#include "values/ChampVar.h"
#include "values/VLocalizedStrings.h"
#include "values/calling/Runtime8zLink.h"
#include "values/calling/VDialogPresenter.h"
#include "values/calling/VCommandParams.h"
#include "values/datasources/VDataSource.h"
#include "web/VWebServer.h"

namespace ovak {

namespace {

using Cell = champvar_template<256>;

// Set by DoDialogLoaded and cleared by _Unbind. The entry points get their kind and database
// through it, so each one that needs them first handles the null of a moment when no dialog is
// loaded.
V8ZPreferencesDialog* sRunning = nullptr;   // the loaded dialog's delegate
// Set by Show once the window is visible, and cleared by _Unbind or DoDialogDestroyed. It holds no
// reference of its own, so it must not outlive the window.
V8ZDialog* sPrefsWindow = nullptr;          // the open 'PREF' window, held by its window

// Stand in for the application's preferences and their file while sTestPreferencesSet is true. The
// three are written together by SetApplicationPreferencesForDialog and read by
// GetApplicationPreferencesForDialog.
VRefPtr<VPreferences> sTestPreferences;
VFilePath sTestPreferencesFile;
bool sTestPreferencesSet = false;

// Names of variables and objects in the two forms. The C++ side writes its values into them by
// name, so a rename here has to be matched in the form.
const VString kMotorPage("pref_W_motorPage"), kMotorLock("pref_C_motorLockOtherPages"),
    kDatabasePage("pref_W_databasePage"), kDatabaseLock("pref_C_dbLockOtherPages"),
    kSettingsModified("prefs_W_settingsModified"), kDoCloseWindow("prefs_W_doCloseWindow"),
    kHasValidSource("prefs_W_hasValidSourceCode"), kFeature30037("with_feature_30037");

// ------------------------------------------------------------ parameters

VRefPtr<VDataSource> Pointed(runtime8zLink* ioLink, int inNumber)
{
    // A parameter the caller left out gives a null source, so the Write helpers answer false for
    // it and an output parameter can be optional without a check at each call.
    if (ioLink->fParameterCount < inNumber)
        return {};
    // The new source comes with a reference the VRefPtr takes over, so it goes away at the end of
    // the caller's scope.
    return AdoptRef(CreateDataSourceFromPointerParam(ioLink, inNumber));
}

// Writes through the pointer passed as parameter inNumber. False means the parameter was not
// passed or the write failed; a failed write has then already gone through ReportDataSourceError.
bool WriteText(runtime8zLink* ioLink, int inNumber, const VString& inText)
{
    VRefPtr<VDataSource> target = Pointed(ioLink, inNumber);
    if (!target)
        return false;
    return ReportDataSourceError(ioLink->fBlock, target->SetString(inText), CV_StrUnicode);
}

bool WriteLong(runtime8zLink* ioLink, int inNumber, int32_t inValue)
{
    VRefPtr<VDataSource> target = Pointed(ioLink, inNumber);
    if (!target)
        return false;
    return ReportDataSourceError(ioLink->fBlock, target->SetLong(inValue), CV_Long);
}

bool WriteBool(runtime8zLink* ioLink, int inNumber, bool inValue)
{
    VRefPtr<VDataSource> target = Pointed(ioLink, inNumber);
    if (!target)
        return false;
    return ReportDataSourceError(ioLink->fBlock, target->SetBool(inValue), CV_Bool);
}

// Gives false in outValue when the parameter is missing or cannot be read. The shortcut dialogs
// ignore the result and count on this value.
bool ReadBool(runtime8zLink* ioLink, int inNumber, bool& outValue)
{
    VRefPtr<VDataSource> source = Pointed(ioLink, inNumber);
    outValue = false;
    return source && source->GetBool(outValue) == kDS_OK;
}

// ------------------------------------------------------------ layers

VString XMLOf(const VPreferences* inLayer)
{
    // A missing layer reads as an empty text, so callers can pass GetParent() or LayerOf() results
    // on without a test.
    if (inLayer == nullptr)
        return VString();
    std::string xml;
    inLayer->SaveToXML(xml);
    return VString(xml.c_str());
}

// The settings layer a database kind edits (null when it has none).
VPreferences* LayerOf(V8ZDatabase_application* inDatabase, int32_t inKind)
{
    if (inDatabase == nullptr)
        return nullptr;
    // The pointer returned stays owned by the database's settings: the caller must not release it,
    // and a layer that was not loaded comes back null.
    VOpeningSettings& settings = inDatabase->GetSettings();
    switch (inKind) {
        case kPrefsDialog_Structure:
            return settings.fStructure.Get();
        case kPrefsDialog_User:
            return settings.fUser.Get();
        case kPrefsDialog_UserData:
            return settings.fUserData.Get();
        default:
            return nullptr;
    }
}

// ------------------------------------------------------------ shortcut keys

// The key of a shortcut editor: a character, or a named key by its legacy
// platform code.
struct LegacyKey {
    // 0 in either field means there is none. EditLegacyShortcut hands both to the capture dialog,
    // so a key may carry a character and a code at once.
    uint8_t fChar = 0;
    uint8_t fMacCode = 0;
};

// Runs the key capture dialog on a legacy key and its modifier booleans
// (Command, Option, Shift, Control); true when the user validated.
bool EditLegacyShortcut(LegacyKey& ioKey, bool ioFlags[4], bool inWithControl)
{
    GetModKeyStruct key;
    // fLegacyChar is a counted text: the first byte is the length, the second the character. 'A'
    // goes in as 1, 65 and no character as 0, 0.
    key.fLegacyChar[0] = ioKey.fChar != 0 ? 1 : 0;
    key.fLegacyChar[1] = ioKey.fChar;
    key.fLegacyKeyCode = ioKey.fMacCode;
    // With inWithControl false a set Control flag is left out, so a caller with three booleans
    // cannot pass one in by accident.
    key.fModifiers = uint16_t((ioFlags[0] ? kModKey_Command : 0) | (ioFlags[1] ? kModKey_Option : 0) |
                              (ioFlags[2] ? kModKey_Shift : 0) | (inWithControl && ioFlags[3] ? kModKey_Control : 0));
    // On cancel the key and the flags have not been touched yet, so the caller's values stay as
    // they were.
    if (!DialModKeys(key, kModKeys_Legacy))
        return false;
    ioKey.fChar = key.fLegacyChar[0] != 0 ? key.fLegacyChar[1] : 0;
    ioKey.fMacCode = key.fLegacyKeyCode;
    ioFlags[0] = (key.fModifiers & kModKey_Command) != 0;
    ioFlags[1] = (key.fModifiers & kModKey_Option) != 0;
    // Shift is reported only when shift lock is not set with it: the mask keeps both bits, and the
    // comparison holds for Shift alone.
    ioFlags[2] = (key.fModifiers & (kModKey_Shift | kModKey_ShiftLock)) == kModKey_Shift;
    ioFlags[3] = (key.fModifiers & kModKey_Control) != 0;
    return true;
}

// The legacy platform code of a named key ("up arrow", "F5", "Esc"…), 0
// for any other name.
uint8_t MacCodeOfKeyName(const VString& inName)
{
    // The key parser takes named keys in square brackets while the form uses bare names, so "F5"
    // is looked up as "[F5]". KeyNameOfMacCode does the reverse.
    std::string bracketed = "[" + inName.ToStdString() + "]";
    return KeyCodeToMacKeyCode(VStringToKeyCode(VString(bracketed.c_str())));
}

VString KeyNameOfMacCode(uint8_t inCode)
{
    VString name;
    KeyCodeToVString(MacKeyCodeToKeyCode(inCode), name);
    std::string text = name.ToStdString();
    // Only a name with both brackets is stripped: "[F5]" gives "F5", while a plain "A" or a lone
    // "[" stays as it is.
    if (text.size() >= 2 && text.front() == '[' && text.back() == ']')
        text = text.substr(1, text.size() - 2);
    return VString(text.c_str());
}

// Parameter 1 points to a long with the character in its low byte and the platform key code in the
// next; parameters 2 to 5 point to the Command, Option, Shift and Control booleans. The variables
// are rewritten only when the user validated, and the result says whether that happened.
void p_DoShortcutDialog(runtime8zLink* ioLink)
{
    VRefPtr<VDataSource> keySource = Pointed(ioLink, 1);
    int32_t packed = 0;
    if (!keySource || keySource->GetLong(packed) != kDS_OK) {
        returnBool(ioLink, false);
        return;
    }
    bool flags[4] = {};
    // A boolean that is missing or unreadable counts as false; it does not stop the dialog.
    for (int i = 0; i < 4; ++i)
        (void)ReadBool(ioLink, 2 + i, flags[i]);
    // For example 0x2441 splits into character 0x41 and key code 0x24. The write back below packs
    // the two in the same order, so the form can store the long as it is.
    LegacyKey key{uint8_t(packed & 0xFF), uint8_t((packed >> 8) & 0xFF)};
    const bool validated = EditLegacyShortcut(key, flags, true);
    if (validated) {
        (void)WriteLong(ioLink, 1, int32_t(key.fChar) | (int32_t(key.fMacCode) << 8));
        for (int i = 0; i < 4; ++i)
            (void)WriteBool(ioLink, 2 + i, flags[i]);
    }
    returnBool(ioLink, validated);
}

// The same capture as p_DoShortcutDialog, but with the key as text: a single character or a key
// name. The Control boolean is optional here.
void p_DoNewShortcutDialog(runtime8zLink* ioLink)
{
    VRefPtr<VDataSource> keySource = Pointed(ioLink, 1);
    VString text;
    if (!keySource || keySource->GetString(text) != kDS_OK) {
        returnBool(ioLink, false);
        return;
    }
    // A fifth parameter is what turns the Control key on. Without it three booleans are read and
    // three are written back, so Control is neither offered to the dialog nor returned.
    const bool withControl = ioLink->fParameterCount >= 5;
    bool flags[4] = {};
    for (int i = 0; i < (withControl ? 4 : 3); ++i)
        (void)ReadBool(ioLink, 2 + i, flags[i]);
    LegacyKey key;
    // The length decides how the text is read: "S" is a character, "F5" a key name. A single
    // character above 0xFF does not fit the legacy byte and becomes 0, which starts the dialog
    // without a key.
    if (text.GetLength() == 1)
        key.fChar = uint8_t(text[0] <= 0xFF ? text[0] : 0);
    else
        key.fMacCode = MacCodeOfKeyName(text);
    const bool validated = EditLegacyShortcut(key, flags, withControl);
    if (validated) {
        VString shown;
        // Without a character the key is a named one and is written back under its bare name, the
        // form this method accepts on the next call. Otherwise KeyString makes the text to show.
        if (key.fChar == 0) {
            shown = KeyNameOfMacCode(key.fMacCode);
        } else {
            VString chars;
            chars.AppendUniChar(UniChar(key.fChar));
            KeyString(shown, chars, 0, 0);
        }
        (void)WriteText(ioLink, 1, shown);
        for (int i = 0; i < (withControl ? 4 : 3); ++i)
            (void)WriteBool(ioLink, 2 + i, flags[i]);
    }
    returnBool(ioLink, validated);
}

void p_ConvertShortcutKey(runtime8zLink* ioLink)
{
    // Takes the packed long of p_DoShortcutDialog. A missing parameter counts as 0, which leaves
    // no character and key code 0.
    const int32_t packed = ioLink->fParameterCount >= 1 ? GetLongParam(ioLink, 1) : 0;
    VString chars, shown;
    // A zero low byte must leave the text empty; appending it would add a null character to the
    // text that KeyString gets.
    if ((packed & 0xFF) != 0)
        chars.AppendUniChar(UniChar(packed & 0xFF));
    const uint32_t code = MacKeyCodeToKeyCode(uint8_t((packed >> 8) & 0xFF));
    // The last argument is 1 only when a second parameter is passed and true.
    KeyString(shown, chars, code, ioLink->fParameterCount >= 2 && GetBoolParam(ioLink, 2) ? 1 : 0);
    returnString(ioLink, shown);
}

// ------------------------------------------------------------ texts, data

void p_GetXLIFF(runtime8zLink* ioLink)
{
    VString key;
    // A missing or unreadable key answers an empty text instead of leaving the function without a
    // result.
    if (ioLink->fParameterCount < 1 || !GetStringParam(ioLink, 1, key)) {
        returnString(ioLink, VString());
        return;
    }
    returnString(ioLink, gs(key.ToStdString().c_str(), nullptr));
}

void p_GetDatabaseReadyForDotNotation(runtime8zLink* ioLink)
{
    V8ZPreferencesDialog* dialog = V8ZPreferencesDialog::GetRunning();
    V8ZDatabase_application* db = dialog != nullptr ? dialog->GetUserData() : nullptr;
    // Without a running dialog, or when the dialog has no database, the answer is false.
    returnBool(ioLink, db != nullptr && db->WithUnicodeLanguage());
}

const StPackedDictionaryKey kMoreRecentDataMode("open_data_one_version_more_recent_mode");

void p_GetDataAuthorization(runtime8zLink* ioLink)
{
    V8ZPreferencesDialog* dialog = V8ZPreferencesDialog::GetRunning();
    V8ZDatabase_application* db = dialog != nullptr ? dialog->GetUserData() : nullptr;
    // 0 stands for every case without a stored value: no dialog, no database, no extra properties
    // or no such key. It is still written to the form, so the result is an error only when
    // parameter 1 cannot be written.
    int32_t mode = 0;
    if (db != nullptr) {
        VRefPtr<VValueBag> extra = AdoptRef(db->RetainExtraProperties());
        if (extra)
            (void)extra->GetLong(kMoreRecentDataMode, mode);
    }
    returnLong(ioLink, WriteLong(ioLink, 1, mode) ? kPrefsResult_OK : kPrefsResult_BadParameter);
}

void p_SetDataAuthorization(runtime8zLink* ioLink)
{
    V8ZPreferencesDialog* dialog = V8ZPreferencesDialog::GetRunning();
    V8ZDatabase_application* db = dialog != nullptr ? dialog->GetUserData() : nullptr;
    // A missing parameter becomes -1, so the range check below turns it away together with bad
    // values: 0, 1 and 2 pass, 3 does not.
    const int32_t mode = ioLink->fParameterCount >= 1 ? GetLongParam(ioLink, 1) : -1;
    if (db == nullptr || mode < 0 || mode > 2) {
        returnLong(ioLink, kPrefsResult_BadParameter);
        return;
    }
    // The mode is set in the bag from CopyExtraProperties, next to the properties already there,
    // and the whole bag is then given back. Passing a new bag with just this key would lose the
    // others.
    VRefPtr<VValueBag> extra = AdoptRef(db->CopyExtraProperties());
    (void)extra->SetLong(kMoreRecentDataMode, mode);
    returnLong(ioLink, db->SetExtraProperties(extra.Get()) ? kPrefsResult_OK : kPrefsResult_BadParameter);
}

// ------------------------------------------------------------ settings

void p_GetPathOrXML(runtime8zLink* ioLink)
{
    // The kind decides what the text is: a file path for the application's preferences, XML for
    // the structure and user layers. The data file's kind, a missing layer and a missing dialog
    // all give an empty text.
    V8ZPreferencesDialog* dialog = V8ZPreferencesDialog::GetRunning();
    const int32_t kind = dialog != nullptr ? dialog->GetKind() : 0;
    VString result;
    if (kind == kPrefsDialog_Application) {
        VFilePath file;
        if (GetApplicationPreferencesForDialog(file) != nullptr)
            result = file.GetPath();
    } else if (kind == kPrefsDialog_Structure || kind == kPrefsDialog_User) {
        V8ZDatabase_application* db = dialog->GetUserData();
        VPreferences* layer = LayerOf(db, kind);
        if (layer != nullptr) {
            // Held while the layer is turned into XML, so that the text describes one state of it.
            layer->Lock();
            result = XMLOf(layer);
            layer->Unlock();
        }
    }
    returnString(ioLink, result);
}

// Gives the form its kind and the XML of each layer it shows. Parameter 2 is the parent of the
// base layer, 3 the base layer, 4 the user layer and 5 the data file's user layer.
void p_GetSettings(runtime8zLink* ioLink)
{
    V8ZPreferencesDialog* dialog = V8ZPreferencesDialog::GetRunning();
    if (dialog == nullptr) {
        returnLong(ioLink, kPrefsResult_BadParameter);
        return;
    }
    const int32_t kind = dialog->GetKind();
    // These stay empty for a layer that does not apply or is missing, and are written all the
    // same, so variables do not keep texts from an earlier call.
    VString parent, settings, user, dataUser;
    if (kind == kPrefsDialog_Application) {
        VFilePath file;
        VPreferences* prefs = GetApplicationPreferencesForDialog(file);
        if (prefs != nullptr) {
            parent = XMLOf(prefs->GetParent());
            settings = XMLOf(prefs);
        }
    } else {
        // The structure layer is sent for the user kinds too, with the layers above it added by
        // kind. The structure kind fills parent and settings, the user kind adds user, and the
        // data file's kind fills all four.
        V8ZDatabase_application* db = dialog->GetUserData();
        VPreferences* structure = LayerOf(db, kPrefsDialog_Structure);
        if (structure != nullptr) {
            parent = XMLOf(structure->GetParent());
            settings = XMLOf(structure);
        }
        // This test relies on the order of the kinds: structure, then user, then user data.
        if (kind >= kPrefsDialog_User)
            user = XMLOf(LayerOf(db, kPrefsDialog_User));
        if (kind == kPrefsDialog_UserData)
            dataUser = XMLOf(LayerOf(db, kPrefsDialog_UserData));
    }
    (void)WriteLong(ioLink, 1, kind);
    (void)WriteText(ioLink, 2, parent);
    (void)WriteText(ioLink, 3, settings);
    (void)WriteText(ioLink, 4, user);
    // The fifth parameter is optional, for a form that knows nothing of the data file's layer.
    if (ioLink->fParameterCount >= 5)
        (void)WriteText(ioLink, 5, dataUser);
    returnLong(ioLink, kPrefsResult_OK);
}

// Stores the changed settings of the form into the dialog's layer.
void p_PrefsChanged(runtime8zLink* ioLink)
{
    V8ZPreferencesDialog* dialog = V8ZPreferencesDialog::GetRunning();
    VString xml;
    if (dialog == nullptr || ioLink->fParameterCount < 1 || !GetStringParam(ioLink, 1, xml)) {
        returnLong(ioLink, kPrefsResult_BadParameter);
        return;
    }
    // The bag parser takes UTF-8 bytes with a length, and this string has to live until
    // LoadFromXML has returned.
    const std::string utf8 = xml.ToStdString();
    VRefPtr<VValueBag> bag = AdoptRef(new VValueBag);
    StErrorMark errorMark;
    if (utf8.empty() || bag->LoadFromXML(utf8.data(), utf8.size()) != VE_OK) {
        // Not XML: nothing changes.
        errorMark.Drop();
        returnLong(ioLink, 0);
        return;
    }
    // The answer when there are no preferences to store into or the kind is none of those below.
    int32_t result = kPrefsResult_BadParameter;
    const int32_t kind = dialog->GetKind();
    if (kind == kPrefsDialog_Application) {
        VFilePath file;
        VPreferences* prefs = GetApplicationPreferencesForDialog(file);
        if (prefs != nullptr) {
            // The whole bag is stored in memory first and then saved. The listeners are told even
            // when the file could not be written, because the values in memory have changed by
            // then.
            prefs->SetBag(*bag);
            result = prefs->SaveToFile(file) == VE_OK ? kPrefsResult_OK : kPrefsResult_NotWritable;
            prefs->TellPrefsHaveChanged();
        }
    } else if (kind >= kPrefsDialog_Structure && kind <= kPrefsDialog_UserData) {
        V8ZDatabase_application* db = dialog->GetUserData();
        // A null manager means there is no lock to take and the store goes on. A manager that
        // gives no lock means the settings are not available, and the result is
        // kPrefsResult_NoSettings. The check below has to keep these two cases apart.
        V8ZUserLockManager* manager = db != nullptr ? db->GetUserLockManager() : nullptr;
        VRefPtr<V8ZUserLock> lock =
            manager != nullptr
                ? AdoptRef(manager->AcquireDatabaseSettings(V8ZUserLockManager::kLockOption_Retry, nullptr))
                : VRefPtr<V8ZUserLock>();
        VPreferences* layer = LayerOf(db, kind);
        if (db == nullptr || (manager != nullptr && !lock)) {
            result = kPrefsResult_NoSettings;
        } else if (layer == nullptr) {
            result = kPrefsResult_NoSettings;
        } else {
            // Declared before the layer changes and alive to the end of the block, so it covers
            // SetBag, the flush and the notification. It uses the lock, which was declared earlier
            // and is therefore released after it.
            V8ZSettingsWriter writer(db, lock.Get());
            layer->SetBag(*bag);
            result = opening_FlushDatabaseSettings(db) ? kPrefsResult_OK : kPrefsResult_NotWritable;
            // The form learns of the failure from the result code, so the error itself is not left
            // to be shown a second time.
            if (result != kPrefsResult_OK)
                errorMark.Drop();
            layer->TellPrefsHaveChanged();
        }
    }
    // Reached for any text that parsed as XML, whatever the result; the early returns above leave
    // the dialog unchanged.
    dialog->SetChanged();
    returnLong(ioLink, result);
}

// ------------------------------------------------------------ web, network

// Fills the pointed variable with a text array (emptied first).
bool WriteTextArray(runtime8zLink* ioLink, int inNumber, const std::vector<VString>& inTexts)
{
    // The target is looked up before the array is built, so a missing parameter costs nothing and
    // leaves nothing to dispose of.
    VRefPtr<VDataSource> target = Pointed(ioLink, inNumber);
    if (!target)
        return false;
    Cell array;
    // The cell is raw memory on the stack; it is cleared and marked undefined so that NewArray
    // does not find a leftover value in it.
    std::memset(&array, 0, sizeof array);
    array.fKind = CV_Undefined;
    if (NewArray(&array, CV_StrUnicodeArray, 0, 0) != kCV_OK)
        return false;
    for (const VString& text : inTexts)
        if (AddStringToArray(&array, text) != kCV_OK) {
            // Until the array is handed over it belongs to this function, so a failure halfway has
            // to dispose of it.
            DisposeCV(&array);
            return false;
        }
    // With kDSOpt_HandOver the array passes to the target, which is why no DisposeCV follows.
    return ReportDataSourceError(ioLink->fBlock, target->SetValue(array, kDSOpt_HandOver), CV_StrUnicodeArray);
}

// The machine's addresses, at most 64.
std::vector<VString> MachineAddresses()
{
    std::vector<VString> addresses;
    (void)GetInetInterfaceInfo(&addresses);
    // Only a longer list is cut: 70 addresses become the first 64, while 3 stay 3 and are not
    // padded.
    if (addresses.size() > 64)
        addresses.resize(64);
    return addresses;
}

// Nothing is returned to the form; a parameter that cannot be written is ignored.
void p_GetWebIPs(runtime8zLink* ioLink) { (void)WriteTextArray(ioLink, 1, MachineAddresses()); }

// The SQL page's addresses: a remote client's server's SQL server addresses,
// else the machine's (64 at most).
void p_GetSQLIPs(runtime8zLink* ioLink)
{
    // Two arrays of the same size are written: parameter 1 gets empty texts and parameter 2 the
    // addresses. With 3 addresses the form gets 3 empty texts beside them, so the rows of both
    // arrays match.
    std::vector<VString> addresses;
    if (gDatabase_application != nullptr && gDatabase_application->IsRemote()) {
        (void)sql_GetRemoteServerIPs(addresses);
        // The limit is applied here as well because the server's list does not go through
        // MachineAddresses.
        if (addresses.size() > 64)
            addresses.resize(64);
    } else {
        addresses = MachineAddresses();
    }
    (void)WriteTextArray(ioLink, 1, std::vector<VString>(addresses.size()));
    (void)WriteTextArray(ioLink, 2, addresses);
}

// The web server of the host, but only while a dialog that has a database is loaded. The web entry
// points all go through it, so for a dialog without a database they act as if there were no
// server.
VWebServer* HostWebServer()
{
    V8ZPreferencesDialog* dialog = V8ZPreferencesDialog::GetRunning();
    return dialog != nullptr && dialog->GetUserData() != nullptr ? GetHostWebServer() : nullptr;
}

void p_IsWebServerRunning(runtime8zLink* ioLink)
{
    VWebServer* server = HostWebServer();
    returnBool(ioLink, server != nullptr && server->IsRunning());
}

void p_ClearWebCache(runtime8zLink*)
{
    VWebServer* server = HostWebServer();
    // The cache belongs to the HTTP component, which is reached only when the server is running
    // and has one. In the other cases there is nothing to clear and the call ends silently.
    if (server == nullptr || !server->IsRunning() || server->GetHTTPServerComponent() == nullptr)
        return;
    if (IHTTPCacheManager* cache = server->GetHTTPServerComponent()->GetCacheManager())
        cache->Clear();
}

void p_GetWebFolderPath(runtime8zLink* ioLink)
{
    VWebServer* server = HostWebServer();
    if (ioLink->fParameterCount < 2) {
        returnLong(ioLink, kPrefsResult_BadParameter);
        return;
    }
    // Without a server both texts are empty. They are still written and the result is OK;
    // kPrefsResult_BadParameter is for parameters that are missing or cannot be written.
    const VString folder = server != nullptr ? server->GetSettings().GetWebFolderPath() : VString();
    const VString home = server != nullptr ? server->GetSettings().GetIndexPageName() : VString();
    const bool written = WriteText(ioLink, 1, folder) && WriteText(ioLink, 2, home);
    returnLong(ioLink, written ? kPrefsResult_OK : kPrefsResult_BadParameter);
}

void p_SetWebFolderPath(runtime8zLink* ioLink)
{
    VString folder, home;
    // Both texts are read before either setting changes, so a bad second parameter cannot leave a
    // new folder with the old index page.
    if (ioLink->fParameterCount < 2 || !GetStringParam(ioLink, 1, folder) || !GetStringParam(ioLink, 2, home)) {
        returnLong(ioLink, kPrefsResult_BadParameter);
        return;
    }
    if (VWebServer* server = HostWebServer()) {
        server->GetSettings().SetWebFolderPath(folder, false);
        server->GetSettings().SetIndexPageName(home, false);
    }
    returnLong(ioLink, kPrefsResult_OK);
}

// ------------------------------------------------------------ shortcuts file

void p_GetShortcutsPath(runtime8zLink* ioLink)
{
    bool user = false;
    // A parameter of the wrong type ends the call with no result set; a missing one leaves user
    // false and gives the default file.
    if (GetBoolOptParam(ioLink, 1, user).Failed())
        return;
    const VAppCommandMap& commands = V8ZAppMenus::Get().GetCommands();
    const VFilePath& file = user ? commands.GetUserShortcutsFile() : commands.GetDefaultShortcutsFile();
    returnString(ioLink, file.IsEmpty() ? VString() : file.GetPath());
}

void p_ShortcutsChanged(runtime8zLink*)
{
    // The shortcuts are read again before the menu bar is connected; the other way round the items
    // would be given the old ones.
    V8ZAppMenus::Get().GetCommands().ReloadShortcuts();
    V8ZAppMenus::Get().GetMenuBar()._ConnectCommandsToMenuBar();   // the items show the new shortcuts
    if (V8ZPreferencesDialog* dialog = V8ZPreferencesDialog::GetRunning())
        dialog->SetChanged();
}

// ------------------------------------------------------------ SQL, memory

// The right a text names on the SQL schema: 1 read only, 2 read and
// write, 3 full; 0 for any other text.
int32_t SQLRightOf(const VString& inText)
{
    if (inText.EqualToString(VString("RO"), true))
        return 1;
    if (inText.EqualToString(VString("RW"), true))
        return 2;
    if (inText.EqualToString(VString("FULL"), true))
        return 3;
    return 0;
}

// The one schema these entry points read and grant rights on. p_GetSQLRights and p_SetSQLRights
// have to use the same number.
constexpr int32_t kSQLSchema = 1;

void p_GetSQLRights(runtime8zLink* ioLink)
{
    VString text;
    const int32_t right = ioLink->fParameterCount >= 1 && GetStringParam(ioLink, 1, text) ? SQLRightOf(text) : 0;
    // An unknown text answers 0 before the security manager is asked; it also keeps the index
    // right - 1 below within the array.
    if (right == 0) {
        returnLong(ioLink, 0);
        return;
    }
    // These are also the answers when there is no security manager or the description fails
    // without filling them in: 0 for read only and for read and write, 1 for full.
    int32_t groups[3] = {0, 0, 1};   // the full right's group starts at 1
    VRefPtr<VSecurityManager> manager = AdoptRef(RetainSecurityManager());
    StErrorMark errorMark;
    if (manager)
        (void)manager->SQLSchemaDescribe(kSQLSchema, &groups[0], &groups[1], &groups[2]);
    errorMark.Drop();
    // The rights count from 1 and the array from 0: "RW" is right 2 and reads groups[1].
    returnLong(ioLink, groups[right - 1]);
}

void p_SetSQLRights(runtime8zLink* ioLink)
{
    VString text;
    const int32_t right = ioLink->fParameterCount >= 1 && GetStringParam(ioLink, 1, text) ? SQLRightOf(text) : 0;
    // A missing second parameter means group 0.
    const int32_t group = ioLink->fParameterCount >= 2 ? GetLongParam(ioLink, 2) : 0;
    VRefPtr<VSecurityManager> manager = AdoptRef(RetainSecurityManager());
    if (!manager)
        return;
    // A text that names no right grants nothing, but Validate still runs.
    if (right != 0)
        (void)manager->SQLSchemaGrant(right, kSQLSchema, group);
    manager->Validate(false);
}

void p_GetCacheInfos(runtime8zLink* ioLink)
{
    // Both variables are needed; when one is missing neither is written, so the form does not show
    // one fresh figure beside an old one.
    VRefPtr<VDataSource> memory = Pointed(ioLink, 1), cache = Pointed(ioLink, 2);
    if (!memory || !cache)
        return;
    (void)ReportDataSourceError(ioLink->fBlock, memory->SetLong(int32_t(VSystemInfo::GetPhysicalMemorySize() >> 20)),
                                CV_Long);
    (void)ReportDataSourceError(ioLink->fBlock, cache->SetLong(int32_t(CDB8ZManager::GetCacheSize() >> 20)), CV_Long);
}

// Six longs: when the first is not 0, the best cache size in MiB for the
// maximum (6th), minimum (5th), memory kept for other uses (3rd), all in
// MiB, and the percentage (4th); else the second.
void p_ComputeCache(runtime8zLink* ioLink)
{
    // With too few parameters for the computation the second one, the size already chosen, is
    // given back, or 0 when that is missing too.
    if (ioLink->fParameterCount < 6) {
        returnLong(ioLink, ioLink->fParameterCount >= 2 ? GetLongParam(ioLink, 2) : 0);
        return;
    }
    if (GetLongParam(ioLink, 1) == 0) {
        returnLong(ioLink, GetLongParam(ioLink, 2));
        return;
    }
    // Turns MiB into bytes. Negative values become 0 first, since a cast to an unsigned type would
    // make them huge. The shift is done on 64 bits because 4096 MiB is already 4294967296 bytes,
    // more than 32 bits hold.
    auto bytes = [&](int inNumber) { return uint64_t(std::max<int32_t>(GetLongParam(ioLink, inNumber), 0)) << 20; };
    const uint64_t best =
        V8ZCoreApplication::ComputeDatabaseBestCacheSize(bytes(6), bytes(5), bytes(3), GetLongParam(ioLink, 4));
    // Back to MiB, rounded down, the unit the form works in.
    returnLong(ioLink, int32_t(best >> 20));
}

// ------------------------------------------------------------ backup settings

// The host's backup state when the dialog's kind edits backup settings
// (2 the structure's, 4 the data file's) and they exist.
VBackupDatabaseState* BackupStateFor(int32_t& outKind)
{
    V8ZPreferencesDialog* dialog = V8ZPreferencesDialog::GetRunning();
    // outKind is set even when the function returns null, so callers can read it in both cases.
    outKind = dialog != nullptr ? dialog->GetKind() : 0;
    if (outKind != kPrefsDialog_Structure && outKind != kPrefsDialog_UserData)
        return nullptr;
    VBackupDatabaseState* state = xBackupGetHostState();
    // Both sides must exist, whichever one the kind edits, because p_BackupDefault reads the
    // structure's side for the data file's kind as well.
    return state != nullptr && state->fStructureSide && state->fDataSide ? state : nullptr;
}

// Passed on when backup settings are loaded or reset. Without a dialog or a database it is false.
bool HostIsProject()
{
    V8ZPreferencesDialog* dialog = V8ZPreferencesDialog::GetRunning();
    return dialog != nullptr && dialog->GetUserData() != nullptr && dialog->GetUserData()->IsProject();
}

void p_GetBackupXML(runtime8zLink* ioLink)
{
    int32_t kind = 0;
    VString xml;
    // The structure kind gets the structure's side and the data file's kind the other. Without a
    // state the text stays empty.
    if (VBackupDatabaseState* state = BackupStateFor(kind))
        (kind == kPrefsDialog_Structure ? state->fStructureSide : state->fDataSide)->ToString(xml);
    returnString(ioLink, xml);
}

void p_BackupChanged(runtime8zLink* ioLink)
{
    int32_t kind = 0;
    VString xml;
    VBackupDatabaseState* state = BackupStateFor(kind);
    if (state != nullptr && ioLink->fParameterCount >= 1 && GetStringParam(ioLink, 1, xml)) {
        VBackupPref* side = kind == kPrefsDialog_UserData ? state->fDataSide.get() : state->fStructureSide.get();
        // Errors from parsing, storing or reading back are dropped at the end of this block, since
        // this entry point has no result to report them with.
        StErrorDrop dropped;
        // Read back at once, so that the form sees what it stored (the
        // scheduler's check reloads the settings in use from the new file
        // too).
        if (side->FromString(xml) == VE_OK)
            (void)side->Load(false, HostIsProject());
    }
    // Done even when nothing could be stored: this call counts as a change of the dialog in
    // itself.
    if (V8ZPreferencesDialog* dialog = V8ZPreferencesDialog::GetRunning())
        dialog->SetChanged();
}

void p_BackupDefault(runtime8zLink* ioLink)
{
    int32_t kind = 0;
    VString xml;
    if (VBackupDatabaseState* state = BackupStateFor(kind)) {
        if (kind == kPrefsDialog_Structure) {
            // The defaults on the folders and the settings file of the
            // settings in use.
            const VBackupPref* current = state->fCurrent != nullptr ? state->fCurrent : state->fStructureSide.get();
            // A separate object takes the defaults, so nothing in the backup state changes. The
            // form gets a proposal, which is stored only if it comes back through p_BackupChanged.
            VBackupPref defaults(current->GetStructurePath(), current->GetDataPath(), current->GetSettingsFile(),
                                 current->GetKind(), false);
            defaults.ResetDefaultPreferences(HostIsProject());
            defaults.ToString(xml);
        } else {
            // For the data file the defaults are not the built-in ones but the structure's
            // settings, the ones that apply when the data file has none of its own.
            state->fStructureSide->ToString(xml);
        }
    }
    returnString(ioLink, xml);
}

void p_BackupDelete(runtime8zLink*)
{
    // Takes the host's state directly, without BackupStateFor, so neither the dialog's kind nor
    // the structure's side plays a part.
    VBackupDatabaseState* state = xBackupGetHostState();
    if (state == nullptr || !state->fDataSide)
        return;
    StErrorDrop dropped;
    (void)state->fDataSide->Delete();
}

void p_BackupUsed(runtime8zLink* ioLink)
{
    V8ZPreferencesDialog* dialog = V8ZPreferencesDialog::GetRunning();
    const int32_t kind = dialog != nullptr ? dialog->GetKind() : 0;
    VBackupDatabaseState* state = xBackupGetHostState();
    int32_t used = 0;
    // The side in use is found by comparing pointers: fCurrent must be the data file's own object.
    // No state, or no current settings, counts as the structure's side.
    if (state != nullptr && state->fCurrent != nullptr && state->fCurrent == state->fDataSide.get())
        used = 1;
    // False when the dialog edits the side in use, true otherwise. With the data file's settings
    // in use, the data file's dialog gets false and the structure's gets true; without a dialog
    // the answer is true.
    returnBool(ioLink,
               !((used == 0 && kind == kPrefsDialog_Structure) || (used == 1 && kind == kPrefsDialog_UserData)));
}

// ------------------------------------------------------------ the journal

// The database of the running dialog with its engine base and data file.
V8ZDatabase_application* JournalDatabase(VFilePath& outData)
{
    // Cleared first and filled only when there is a data file, so a returned database can come
    // with an empty path. A null result covers a missing engine base, which lets callers use
    // GetDB8ZBase() without a test.
    outData.Clear();
    V8ZPreferencesDialog* dialog = V8ZPreferencesDialog::GetRunning();
    V8ZDatabase_application* db = dialog != nullptr ? dialog->GetUserData() : nullptr;
    if (db == nullptr || db->GetDB8ZBase() == nullptr)
        return nullptr;
    if (db->GetDataFile() != nullptr)
        outData = db->GetDataFile()->GetPath();
    return db;
}

VString NextJournalPath(V8ZDatabase_application* inDatabase)
{
    VFilePath data, next;
    // Reads the journal path that waits for the next backup. An empty text stands for no waiting
    // journal as well as for no data file.
    if (inDatabase != nullptr && inDatabase->GetDataFile() != nullptr &&
        ReadNextFilePathInJournalFileBag(inDatabase->GetDB8ZBase(), inDatabase->GetDataFile()->GetPath(), next))
        return next.GetPath();
    return VString();
}

// The journal's path and its state: 1 a next journal waits for the next
// backup, 0 the journal in use, -1 none.
void p_GetBackupLogPath(runtime8zLink* ioLink)
{
    VFilePath data;
    V8ZDatabase_application* db = JournalDatabase(data);
    VString path;
    // The state reported when there is no dialog, no database or no engine base; the path written
    // beside it is then empty.
    int32_t status = -1;
    if (db != nullptr) {
        StErrorDrop dropped;
        GetCurrentJournalFilePath(db->GetDB8ZBase(), data, path, status);
    }
    (void)WriteText(ioLink, 1, path);
    returnLong(ioLink, status);
}

void p_DoBackupLogFileDialog(runtime8zLink* ioLink)
{
    VFilePath data, chosen;
    V8ZDatabase_application* db = JournalDatabase(data);
    // This only asks. The chosen path goes to the form, and the journal changes when the form
    // calls p_SetBackupLogPath with it.
    const bool asked = AskUserForNewJournalPath(VString(), chosen, db);
    if (asked)
        (void)WriteText(ioLink, 1, chosen.GetPath());
    returnBool(ioLink, asked);
}

// The journal from the next backup on; an empty path stops the journal.
void p_SetBackupLogPath(runtime8zLink* ioLink)
{
    VString text;
    if (ioLink->fParameterCount < 1 || !GetStringParam(ioLink, 1, text)) {
        returnLong(ioLink, kPrefsResult_MissingFirstParameter);
        return;
    }
    V8ZPreferencesDialog* dialog = V8ZPreferencesDialog::GetRunning();
    VFilePath data;
    V8ZDatabase_application* db = JournalDatabase(data);
    // Without a database there is nothing to set, and the answer stays OK.
    int32_t result = kPrefsResult_OK;
    if (db != nullptr) {
        StErrorMark errorMark;
        // Stopping takes two steps: the journal in use is disabled, and a path that waits for the
        // next backup is removed. Were the second left out, that backup would start the journal
        // again.
        if (text.IsEmpty()) {
            if (DisableDatabaseJournalFile(db) != VE_OK)
                result = kPrefsResult_Failed;
            (void)RemoveNextFilePathInJournalFileBag(db->GetDB8ZBase());
        } else if (SetNextFilePathInJournalFileBag(db->GetDB8ZBase(), data, VFilePath(text)) != VE_OK) {
            result = kPrefsResult_Failed;
        }
        errorMark.Drop();
        // The waiting path is read back after the change and compared with the one found when the
        // dialog opened. If "J2" was waiting then, setting "J2" again is no change, setting "J3"
        // is one, and stopping the journal is none because nothing waits. DoDialogValidated offers
        // a backup on this flag.
        const VString next = NextJournalPath(db);
        dialog->SetJournalPathChanged(!next.IsEmpty() && next != dialog->GetNextJournalAtOpening());
    }
    if (dialog != nullptr)
        dialog->SetChanged();
    returnLong(ioLink, result);
}

// Ties a method name the forms call to the C++ function that answers it.
struct EntryPoint {
    const char* fName;
    V8ZDatabase::ProjectMethodPatch fPatch;
};

// The one list both DoDialogLoaded and _Unbind go through, so a name added here is bound and
// unbound without further code. The names must match the calls in the forms to the letter.
constexpr EntryPoint kEntryPoints[] = {
    {"C_PREFS_DoShortcutDialog", &p_DoShortcutDialog},
    {"C_PREFS_DoNewShortcutDialog", &p_DoNewShortcutDialog},
    {"C_PREFS_ConvertShortcutKey", &p_ConvertShortcutKey},
    {"C_PREFS_GetXLIFF", &p_GetXLIFF},
    {"C_PREFS_GetDatabaseReadyForDotNotation", &p_GetDatabaseReadyForDotNotation},
    {"C_PREFS_GetDataAuthorization", &p_GetDataAuthorization},
    {"C_PREFS_SetDataAuthorization", &p_SetDataAuthorization},
    {"C_DO_PREFS_GET_PATH_OR_XML", &p_GetPathOrXML},
    {"C_DO_PREFS_GET_SETTINGS", &p_GetSettings},
    {"C_DO_PREFS_CHANGED", &p_PrefsChanged},
    {"C_PREFS_GetWebIPs", &p_GetWebIPs},
    {"C_PREFS_GetSQLIPs", &p_GetSQLIPs},
    {"C_DO_PREFS_IS_WEBSERVER_RUNNING", &p_IsWebServerRunning},
    {"C_DO_PREFS_CLEAR_WEBCACHE", &p_ClearWebCache},
    {"C_DO_PREFS_GET_WEBFOLDER_PATH", &p_GetWebFolderPath},
    {"C_DO_PREFS_SET_WEBFOLDER_PATH", &p_SetWebFolderPath},
    {"C_PREFS_GetShortcutsPath", &p_GetShortcutsPath},
    {"C_DO_SHORTCUTS_CHANGED", &p_ShortcutsChanged},
    {"C_PREFS_GetSQLRights", &p_GetSQLRights},
    {"C_PREFS_SetSQLRights", &p_SetSQLRights},
    {"C_PREFS_GetCacheInfos", &p_GetCacheInfos},
    {"C_PREFS_ComputeCache", &p_ComputeCache},
    {"C_DO_PREFS_GET_BACKUP_XML", &p_GetBackupXML},
    {"C_DO_PREFS_BACKUP_CHANGED", &p_BackupChanged},
    {"C_DO_PREFS_BACKUP_DEFAULT", &p_BackupDefault},
    {"C_DO_PREFS_BACKUP_DELETE", &p_BackupDelete},
    {"C_DO_PREFS_BACKUP_USED", &p_BackupUsed},
    {"C_PREFS_GetBackupLogPath", &p_GetBackupLogPath},
    {"C_PREFS_DoBackupLogFileDialog", &p_DoBackupLogFileDialog},
    {"C_PREFS_SetBackupLogPath", &p_SetBackupLogPath},
};

// ------------------------------------------------------------ the language command

void SetOKOf(runtime8zLink* ioLink, bool inOK)
{
    // Does nothing when the call does not come from an interpreted language context, which is the
    // only kind with an OK variable this function can set.
    if (auto* context = VDBLanguageContext_interpreted::From(runtime8zLink::LanguageContextOf(ioLink)))
        context->SetOKVariable(inOK);
}

// Opens the settings dialog of the host database at a page: parameter 1 the
// page's path, an optional boolean (lock the other pages), then an optional
// kind (0 the structure settings, 1 the user settings, 2 the data file's
// user settings). OK tells whether settings were changed.
void do_DatabasePreferences(runtime8zLink* ioLink)
{
    // OK is cleared before any check, so each early return below leaves it false.
    SetOKOf(ioLink, false);
    if (!V8ZCurrentUser(GetAppSecurity()).IsCurrentUserAdmin()) {
        attention(AppDialogListText(90, 108), nullptr);
        return;
    }
    VString path;
    if (ioLink->fParameterCount >= 1 && !GetStringParam(ioLink, 1, path))
        return;
    bool lock = false;
    // The boolean is optional, so its type decides where the kind is looked for: in (path, true,
    // 1) it is parameter 3, in (path, 1) parameter 2. A missing kind means 0, the structure
    // settings.
    int kindAt = 2;
    if (ioLink->fParameterCount >= 2 && GetParamKind(ioLink, 2) == CV_Bool) {
        lock = GetBoolParam(ioLink, 2);
        kindAt = 3;
    }
    const int32_t kind = ioLink->fParameterCount >= kindAt ? GetLongParam(ioLink, kindAt) : 0;
    V8ZDatabase_application* db = gDatabase_application;
    if (db == nullptr || kind < 0 || kind > 2)
        return;
    // The user kinds need the structure's own permission (a user layer
    // cannot grant it to itself).
    if (kind != 0 && !db->GetSettings().AllowsUserSettings()) {
        RaiseLanguageError(55005);
        return;
    }
    bool changed = false;
    // The language's kinds 0 to 2 are moved onto the dialog's kinds by adding the first of them,
    // so 1 becomes the user settings. The call returns once the dialog is done, with changed
    // filled in.
    V8ZPreferences::Get()->OpenPrefOrSettingsDialogForPath(path, db, kPrefsDialog_Structure + kind, lock, &changed);
    SetOKOf(ioLink, changed);
}

// The automatic form creation value a method put aside, to give back.
std::optional<int32_t>& SavedAutomaticFormCreation()
{
    // Kept between calls, because the override and its return come from separate calls of the
    // command. Empty means no override is in force.
    static std::optional<int32_t> sSaved;
    return sSaved;
}

// 1364 (private): overrides the automatic form creation preference. A value
// of 0 or more takes the preference's place (the value it had is put aside
// the first time); a negative value gives the put-aside value back. An
// administrator's command, as the settings commands are.
void do_OverwriteAutomaticFormCreation(runtime8zLink* ioLink)
{
    if (!V8ZCurrentUser(GetAppSecurity()).IsCurrentUserAdmin())
        return;
    VFilePath file;
    VPreferences* prefs = GetApplicationPreferencesForDialog(file);
    if (prefs == nullptr)
        return;
    const int32_t value = GetLongParam(ioLink, 1);
    std::optional<int32_t>& saved = SavedAutomaticFormCreation();
    if (value >= 0) {
        // Only the first override saves the value. With a preference of 1, calls with 0, then 2,
        // then -1 end at 1 again; saving each time would end at 0.
        if (!saved)
            saved = prefs->GetValue(Prefs8Z::automatic_form_creation);
        prefs->SetValue(Prefs8Z::automatic_form_creation, value);
    } else if (saved) {
        prefs->SetValue(Prefs8Z::automatic_form_creation, *saved);
        // Emptied so that a second negative value does nothing and the next override saves the
        // value of its own time.
        saved.reset();
    }
}

}   // namespace

// Makes the two commands known to the language, the settings dialog as a public command and the
// form creation override among the private ones.
void InstallPreferencesCommand()
{
    static const VCommandHandlerEntry kHandlers[] = {{kCmd_DatabasePreferences, &do_DatabasePreferences}};
    AddCommandHandlers(kHandlers);
    static const VCommandHandlerEntry kPrivate[] = {
        {kPrivateCmd_SetTableFormCreationPref, &do_OverwriteAutomaticFormCreation}};
    AddPrivateCommandHandlers(kPrivate);
}

// ------------------------------------------------------------ application preferences

VPreferences* GetApplicationPreferencesForDialog(VFilePath& outFile)
{
    // Test preferences come before the application's own. The pointer returned is not the caller's
    // to release, and outFile is left as it was when the result is null.
    if (sTestPreferencesSet) {
        outFile = sTestPreferencesFile;
        return sTestPreferences.Get();
    }
    V8ZCoreApplication* app = V8ZCoreApplication::sSingleton;
    if (app == nullptr || app->GetPreferences() == nullptr)
        return nullptr;
    outFile = app->GetPreferencesFile();
    return app->GetPreferences();
}

void SetApplicationPreferencesForDialog(VPreferences* inPreferences, const VFilePath& inFile)
{
    sTestPreferences = VRefPtr<VPreferences>(inPreferences);
    sTestPreferencesFile = inFile;
    // Passing null removes the test preferences and brings the application's own back.
    sTestPreferencesSet = inPreferences != nullptr;
}

namespace {

// The form editor's check boxes of the application's preferences: what its
// editors show when a form opens and how objects move.
struct FormEditorCheck {
    const char* fVariable;
    // A pointer to the typed key, so that loading and saving use the same key and its default
    // value.
    const StBagKeyWithDefault<bool, VBoolean>* fKey;
};
// DoDialogLoaded fills the form from this table and SaveFormEditorChecks stores from it, so one
// new row covers both directions.
const FormEditorCheck kFormEditorChecks[] = {
    {"pref_C_formEditorRulers", &PrefsFormEditor::rulers},
    {"pref_C_formEditorMarkers", &PrefsFormEditor::markers},
    {"pref_C_formEditorMarkerLabels", &PrefsFormEditor::marker_labels},
    {"pref_C_formEditorLimits", &PrefsFormEditor::limits},
    {"pref_C_formEditorPaper", &PrefsFormEditor::paper},
    {"pref_C_formEditorPage0", &PrefsFormEditor::page_0},
    {"pref_C_formEditorInheritedForm", &PrefsFormEditor::inherited_form},
    {"pref_C_formEditorMagnetic", &PrefsFormEditor::auto_alignment},
    // Not the form editor's: Run > Runtime Explorer is offered with it.
    {"pref_C_runtimeExplorer", &Prefs8Z::runtime_explorer},
};
// Kept out of the table because its preference is a number, not a boolean: 1 shows as checked and
// any other value as unchecked.
const char kFormEditorAutoScroll[] = "pref_C_formEditorAutoScroll";

}   // namespace

// ------------------------------------------------------------ the dialog

V8ZPreferencesDialog::V8ZPreferencesDialog(int32_t inKind, V8ZDatabase_application* inDatabase, int32_t inPage)
    : fDatabase(inDatabase), fKind(inKind), fPage(inPage < 0 ? 0 : inPage)
{
    // The journal waiting at this moment is remembered so that p_SetBackupLogPath can tell a new
    // choice from the one already made. Errors from looking it up must not disturb the opening.
    if (inKind == kPrefsDialog_Structure && inDatabase != nullptr) {
        StErrorDrop dropped;
        fNextJournalAtOpening = NextJournalPath(inDatabase);
    }
}

V8ZPreferencesDialog* V8ZPreferencesDialog::GetRunning() { return sRunning; }

bool V8ZPreferencesDialog::Show(int32_t inKind, V8ZDatabase_application* inDatabase, int32_t inPage,
                                bool inLockOtherPages, V8ZDialog** outDialog)
{
    // Emptied before the checks, so a caller sees null after any refusal. When a dialog does come
    // back, its reference belongs to the caller, who runs the loop and releases it.
    if (outDialog != nullptr)
        *outDialog = nullptr;
    if (inKind < kPrefsDialog_Application || inKind > kPrefsDialog_UserData)
        return false;
    if (inKind != kPrefsDialog_Application && inDatabase == nullptr)
        return false;
    if (gDatabase_dial8z == nullptr)
        return false;
    if (inKind == kPrefsDialog_Application) {
        // The preferences file is made before the form reads its path.
        VFilePath file;
        VPreferences* prefs = GetApplicationPreferencesForDialog(file);
        if (prefs != nullptr && !file.IsEmpty() && !VFile(file).Exists()) {
            StErrorMark errorMark;
            // The dialog opens even if the file cannot be written, so the error is dropped here.
            if (prefs->SaveToFile(file) != VE_OK)
                errorMark.Drop();
        }
    }
    // The dialog owns its delegate: DoDialogDestroyed deletes it.
    auto* delegate = new V8ZPreferencesDialog(inKind, inDatabase, inPage);
    V8ZDialog* dialog = V8ZDialog::Create(gDatabase_dial8z,
                                          VString(inKind == kPrefsDialog_Application ? "pref_Motor" : "pref_Database"),
                                          delegate, nullptr);
    // No dialog took the delegate over, so DoDialogDestroyed will not delete it and it has to be
    // deleted here.
    if (dialog == nullptr) {
        delete delegate;
        return false;
    }
    // Page 0 means that no page was asked for: the form keeps its own choice and nothing is
    // locked.
    if (delegate->fPage != 0) {
        if (inKind == kPrefsDialog_Application) {
            dialog->SetLong(kMotorPage, delegate->fPage);
            dialog->SetBool(kMotorLock, inLockOtherPages, false);
            dialog->SetBool(kSettingsModified, false, false);
            dialog->SetBool(kDoCloseWindow, false, false);
        } else {
            dialog->SetLong(kDatabasePage, delegate->fPage);
            dialog->SetBool(kDatabaseLock, inLockOtherPages, false);
        }
    }
    if (inKind != kPrefsDialog_Application)
        dialog->SetBool(kHasValidSource, inDatabase->GetStructureFile() != nullptr, false);
    gDatabase_dial8z->SetUnrestrictedAccessToHostFromCommands(true);
    // Only a visible window is remembered. A dialog without one is therefore not found by
    // GetOpenDialog and does not keep another from opening.
    if (dialog->Show(V8ZDialog::kWindow_Modal, 0) && dialog->IsVisible())
        sPrefsWindow = dialog;
    // Three ways to end: a caller that passed outDialog gets the dialog and drives it; a presenter
    // that shows modal dialogs in their loop has it run and closed here; otherwise only this
    // function's reference is given up.
    I8ZDialogPresenter* presenter = I8ZDialogPresenter::Current();
    if (outDialog != nullptr) {
        *outDialog = dialog;
    } else if (presenter != nullptr && presenter->ShowsModalInItsLoop() && dialog->IsVisible() && !dialog->IsDone()) {
        // On a display the dialog is on screen only while its loop runs:
        // it runs until it is validated or cancelled.
        dialog->RunEventLoop();
        V8ZDialog::CloseAndRelease(dialog, false);
    } else {
        dialog->Release();
    }
    // Tells that the dialog was created, not that the user validated it or changed anything.
    return true;
}

void V8ZPreferencesDialog::DoDialogLoaded(V8ZDialog* inDialog)
{
    // Set before the names are bound, since the functions behind them look for the running dialog.
    sRunning = this;
    if (gDatabase_dial8z != nullptr)
        for (const EntryPoint& e : kEntryPoints)
            gDatabase_dial8z->RegisterProjectMethodPatch(VString(e.fName), e.fPatch);
    inDialog->SetBool(kFeature30037, true, false);
    if (fKind == kPrefsDialog_Application) {
        VFilePath file;
        // Only the application's form has these check boxes. Without preferences they keep the
        // state the form gives them.
        if (const VPreferences* prefs = GetApplicationPreferencesForDialog(file)) {
            for (const FormEditorCheck& check : kFormEditorChecks)
                inDialog->SetBool(VString(check.fVariable), prefs->GetValue(*check.fKey), false);
            inDialog->SetBool(VString(kFormEditorAutoScroll), prefs->GetValue(PrefsFormEditor::auto_scroll) == 1,
                              false);
        }
    }
}

void V8ZPreferencesDialog::DoDialogClosed(V8ZDialog* inDialog) { _Unbind(inDialog); }

void V8ZPreferencesDialog::_Unbind(V8ZDialog* inDialog)
{
    // Called on closing and again on destruction. The test makes the second call do nothing, and
    // it keeps an old dialog from unbinding the names a newer one has bound.
    if (sRunning != this)
        return;
    sRunning = nullptr;
    if (gDatabase_dial8z != nullptr)
        for (const EntryPoint& e : kEntryPoints)
            gDatabase_dial8z->RegisterProjectMethodPatch(VString(e.fName), nullptr);
    if (sPrefsWindow == inDialog)
        sPrefsWindow = nullptr;
}

// The built-in form has no code of its own to answer a call cycle: its
// close box cancels it at once.
bool V8ZPreferencesDialog::DoNeedCallCycleForCloseBox(V8ZDialog*) { return false; }

// IsChanged then answers false, and do_DatabasePreferences leaves OK at false after a cancelled
// dialog.
void V8ZPreferencesDialog::DoDialogCanceled(V8ZDialog*) { fChanged = false; }

// A new journal starts with the next backup: faulty primary keys are shown
// first (their tables cannot be journaled); otherwise the user may have the
// backup made at the scheduler's next check.
void V8ZPreferencesDialog::DoDialogValidated(V8ZDialog* inDialog)
{
    // Comes before the journal test because that test returns for the application's kind.
    if (fKind == kPrefsDialog_Application && inDialog != nullptr)
        SaveFormEditorChecks(*inDialog);
    if ((fKind != kPrefsDialog_Structure && fKind != kPrefsDialog_UserData) || !fJournalPathChanged ||
        fDatabase == nullptr)
        return;
    VPrimaryKeyValidator validator(fDatabase);
    // The error dialog needs a check that ran (result 0) and found at least one table. If the
    // check itself failed, the backup question is asked as usual.
    if (validator.CheckValidity() == 0 && validator.GetFaultyTablesCount() > 0) {
        uint64_t error = 0;
        (void)validator.ShowErrorDialog(error, 0);
        return;
    }
    VString question = AppDialogListText(3100, 131);
    // The built-in sentence stands in when the text list has none, so the user is not asked an
    // empty question.
    if (question.IsEmpty())
        question = VString("The new journal starts with the next backup of the database. Back up soon?");
    // A refusal changes nothing: the path stays in place and waits for the next ordinary backup.
    if (opening_Confirm(question))
        if (VBackupScheduler* scheduler = xBackupGetScheduler())
            scheduler->SetForceBackup(true);
}

// The form editor's check boxes go into the application's preferences
// file; the editors read them again at once.
void V8ZPreferencesDialog::SaveFormEditorChecks(V8ZDialog& ioDialog)
{
    VFilePath file;
    VPreferences* prefs = GetApplicationPreferencesForDialog(file);
    if (prefs == nullptr)
        return;
    bool changed = false;
    for (const FormEditorCheck& check : kFormEditorChecks) {
        bool value = false;
        // A box the form does not have leaves its preference alone, and so does one that was not
        // moved. Only real differences count, which decides below whether the file is written.
        if (ioDialog.GetBool(VString(check.fVariable), value) && value != prefs->GetValue(*check.fKey)) {
            prefs->SetValue(*check.fKey, value);
            changed = true;
        }
    }
    bool autoScroll = false;
    // The box is compared with the stored number as a boolean, so an untouched box does not
    // rewrite it: a stored 2 shows as unchecked, and leaving it so keeps the 2.
    if (ioDialog.GetBool(VString(kFormEditorAutoScroll), autoScroll) &&
        autoScroll != (prefs->GetValue(PrefsFormEditor::auto_scroll) == 1)) {
        prefs->SetValue(PrefsFormEditor::auto_scroll, autoScroll ? 1 : 0);
        changed = true;
    }
    // Without a difference the file is not written and the running editors are not told to read
    // their preferences again.
    if (!changed)
        return;
    fChanged = true;
    // A file that cannot be written leaves its error to be told; the
    // running editors follow the change all the same.
    if (!file.IsEmpty())
        (void)prefs->SaveToFile(file);
    prefs->TellPrefsHaveChanged();
}

void V8ZPreferencesDialog::DoDialogDestroyed(V8ZDialog* inDialog)
{
    // A dialog never closed (no window, headless) unbinds the names here.
    _Unbind(inDialog);
    // Needed besides _Unbind, which returns early when this delegate is not the running one and
    // then leaves the window pointer as it was.
    if (sPrefsWindow == inDialog)
        sPrefsWindow = nullptr;
    // Show made the delegate with new. This has to stay the last statement, as no member may be
    // used after it.
    delete this;
}

bool V8ZPreferencesDialog::DoDialogMenuCommand(V8ZDialog*, int32_t, int32_t) { return false; }

bool V8ZPreferencesDialog::DoDialogProcess8ZCommand(V8ZDialog* inDialog, const V8ZCommand* inCommand)
{
    if (inCommand == nullptr)
        return false;
    // Both commands ask the form to close, but only 'CLOS' is reported as handled; for 'cALL' the
    // false result leaves the command to the caller as well.
    if (inCommand->fCode == FourCC("cALL") || inCommand->fCode == FourCC("CLOS")) {
        // The form's own code closes the window at its next outside call.
        inDialog->SetBool(kDoCloseWindow, true, false);
        // The variable is set before the call because the form's code reads it during that call.
        inDialog->AskOutsideCall();
        return inCommand->fCode == FourCC("CLOS");
    }
    return false;
}

// ------------------------------------------------------------ V8ZPreferences

V8ZPreferences* V8ZPreferences::Get()
{
    static V8ZPreferences* sOne = new V8ZPreferences;   // kept for the life of the program
    return sOne;
}

V8ZDialog* V8ZPreferences::GetOpenDialog()
{
    // A window that is closed but not yet destroyed counts as none, so a new dialog can open in
    // its place.
    return sPrefsWindow != nullptr && !sPrefsWindow->IsClosed() ? sPrefsWindow : nullptr;
}

void V8ZPreferences::Open8ZPreferencesDialog()
{
    // Only one of these dialogs is open at a time: the one on screen is shown again instead of a
    // second one being made.
    if (V8ZDialog* open = GetOpenDialog()) {
        (void)open->Show();
        return;
    }
    (void)V8ZPreferencesDialog::Show(kPrefsDialog_Application, nullptr, 0, false, nullptr);
}

void V8ZPreferences::OpenDatabaseSettingsDialog(V8ZDatabase_application* inDatabase, int32_t inKind)
{
    if (inKind < kPrefsDialog_Structure || inKind > kPrefsDialog_UserData)
        return;
    // The open dialog is shown again whatever its kind or database, so the request for another
    // kind does not replace it.
    if (V8ZDialog* open = GetOpenDialog()) {
        (void)open->Show();
        return;
    }
    if (inDatabase != nullptr)
        (void)V8ZPreferencesDialog::Show(inKind, inDatabase, 0, false, nullptr);
}

void V8ZPreferences::GetPageAndKindForPath(const VString& inPath, V8ZDatabase_application* inDatabase, int32_t inKind,
                                           int32_t& outKind, int32_t& outPage) const
{
    // The defaults, page 1 of the requested kind, are set first and stay for each early return: an
    // empty path, "/", or a page list that cannot be read. They also stay when no entry matches.
    // Without a database the kind is the application's.
    outKind = inDatabase != nullptr ? inKind : kPrefsDialog_Application;
    outPage = 1;
    std::string path = inPath.ToStdString();
    const auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    // Brings the path to the form the page list uses: one leading slash, no trailing slash and no
    // outer blanks. " interface/shortcuts/ " becomes "/interface/shortcuts".
    while (!path.empty() && isSpace(path.front()))
        path.erase(path.begin());
    while (!path.empty() && isSpace(path.back()))
        path.pop_back();
    if (path.empty())
        return;
    if (path.front() != '/')
        path.insert(path.begin(), '/');
    // The size test keeps a lone "/" from being emptied; it is handled just below as no page at
    // all.
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    if (path == "/")
        return;

    VFilePath resources;
    if (!V8ZAppFolders::GetBundleFolder(FourCC("RSRC"), resources))
        return;
    VFilePath pagesPath(resources, VString("PreferencesPages.xml"));
    VFile pages(pagesPath);
    VString content;
    StErrorMark errorMark;
    VRefPtr<VValueBag> bag = AdoptRef(new VValueBag);
    const std::string utf8 = pages.Exists() && pages.GetContentAsString(content) == VE_OK ? content.ToStdString() : "";
    // A missing, empty or malformed list is not an error for the user: the dialog opens on its
    // defaults.
    if (utf8.empty() || bag->LoadFromXML(utf8.data(), utf8.size()) != VE_OK) {
        errorMark.Drop();
        return;
    }
    VString wanted(path.c_str());
    // Old paths are turned into current ones before the search. Only the first match is applied,
    // so a new_path that is itself an old path is not followed further.
    if (const VBagArray* legacy = bag->GetElements(StPackedDictionaryKey("item_legacy"))) {
        // The elements of a bag array count from 1, so the loop includes GetCount().
        for (VIndex i = 1; i <= legacy->GetCount(); ++i) {
            VString oldPath, newPath;
            const VValueBag* item = legacy->GetNth(i);
            if (item->GetString(StPackedDictionaryKey("old_path"), oldPath) && oldPath.EqualToString(wanted, false)) {
                (void)item->GetString(StPackedDictionaryKey("new_path"), newPath);
                wanted = newPath;
                break;
            }
        }
    }
    if (const VBagArray* items = bag->GetElements(StPackedDictionaryKey("item"))) {
        for (VIndex i = 1; i <= items->GetCount(); ++i) {
            const VValueBag* item = items->GetNth(i);
            VString itemPath;
            if (!item->GetString(StPackedDictionaryKey("path"), itemPath) || !itemPath.EqualToString(wanted, false))
                continue;
            // An entry without a page or kind leaves 0. Show takes page 0 as no page asked for,
            // and a kind that is not the application's keeps the kind chosen at the start.
            int32_t page = 0, kind = 0;
            (void)item->GetLong(StPackedDictionaryKey("page"), page);
            (void)item->GetLong(StPackedDictionaryKey("kind"), kind);
            outPage = page;
            // The entry can only turn the request into one for the application's preferences.
            // Which database layer is edited stays the caller's choice.
            if (kind == kPrefsDialog_Application)
                outKind = kPrefsDialog_Application;
            return;
        }
    }
}

void V8ZPreferences::OpenPrefOrSettingsDialogForPath(const VString& inPath, V8ZDatabase_application* inDatabase,
                                                     int32_t inKind, bool inLockOtherPages, bool* outChanged)
{
    int32_t kind = 0, page = 0;
    GetPageAndKindForPath(inPath, inDatabase, inKind, kind, page);
    // Passing the address makes Show leave the loop and the release to this function.
    V8ZDialog* dialog = nullptr;
    (void)V8ZPreferencesDialog::Show(kind, inDatabase, page, inLockOtherPages, &dialog);
    // Without outChanged nobody waits for the answer, so the loop is not run here and the
    // reference is simply given up.
    if (outChanged != nullptr) {
        *outChanged = false;
        if (dialog != nullptr) {
            dialog->RunEventLoop();
            // Closed first: a cancelled dialog changed nothing.
            dialog->Close(false);
            // Read after the close, which may have reset the flag, and before the release, since
            // the delegate is deleted with its dialog.
            auto* delegate = dynamic_cast<V8ZPreferencesDialog*>(dialog->GetDelegate());
            *outChanged = delegate != nullptr && delegate->IsChanged();
        }
    }
    if (dialog != nullptr)
        dialog->Release();
}

void V8ZPreferences::SettingsHaveBeenReloaded(V8ZDatabase_application*, VPreferences*) { (void)GetOpenDialog(); }

}   // namespace ovak
