/*
 * Reads the session files of mobile applications from disk and keeps the accepted ones in memory,
 * keyed by session ID, with one manager per database pointer. A refresh, started by the command
 * handler or called directly, walks the application folders, loads the files through _LoadJSONInfo
 * and then replaces the session map with the result. A file is kept when it parses, passes the
 * schema if one is loaded, agrees with the token it carries and lies in the folder named after its
 * team and application. fLock is held for a whole refresh and for the copy GetSessions makes;
 * sManagersLock guards the table of managers.
 */
#include "web/detail/VMobileAppManager.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <vector>

#include "language/definition/VCommandRegistration.h"
#include "language/definition/VCommandNumbers.h"
#include "opening/folders/V8ZFolders.h"
#include "platform/core/VBase64Coder.h"
#include "platform/core/VFile.h"
#include "platform/core/VFolder.h"
#include "platform/core/VJSONImporter.h"
#include "platform/core/VJSONValidator.h"
#include "values/calling/Runtime8zLink.h"

namespace ovak {

namespace fs = std::filesystem;

namespace MobileKeys {
const VString FOLDER_NAME("MobileApps");
const VString status("status");
const VString email("email");
const VString token("token");
const VString userInfo("userInfo");
const VString device("device");
const VString session("session");
const VString application("application");
const VString team("team");
const VString id("id");
// Same text as the key "id": inside the session object, the identifier is stored under that name.
const VString sessionID("id");
const VString name("name");
// This key and the next are read from the decoded token. The session document holds the same facts
// in its nested team and application objects.
const VString teamID("teamID");
const VString appNameID("appNameID");
const VString accept("accepted");
const VString pending("pending");
}   // namespace MobileKeys

namespace {

// A null object is accepted and gives empty text, so _LoadJSONInfo can read from sections that may
// be absent and judge the result afterwards.
VString PropertyText(const VJSONObject* inObject, const VString& inName)
{
    VString text;
    if (inObject != nullptr)
        (void)inObject->GetPropertyAsString(inName, text);
    return text;
}

VJSONObject* PropertyObject(const VJSONObject* inObject, const VString& inName)
{
    if (inObject == nullptr)
        return nullptr;
    VJSONValue value;
    if (!inObject->GetProperty(inName, value))
        return nullptr;
    return value.GetObject();   // owned by the document, which outlives the caller's use
}

// The file is read whole as bytes and parsed as UTF-8. A parse failure is reported by the return
// value alone, since the error is dropped here; the caller chooses which error to raise.
bool ReadJSONFile(const std::string& inPath, VJSONValue& outValue)
{
    std::ifstream in(inPath, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    const std::string text = all.str();
    StErrorDrop quiet;
    return VJSONImporter::ParseUTF8(text.data(), VSize(text.size()), outValue) == VE_OK;
}

// Must be held while the map returned by Managers() is used, as Get does.
std::mutex sManagersLock;
std::map<const V8ZDatabase*, std::unique_ptr<VMobileAppManager>>& Managers()
{
    // Built at the first call, so it does not depend on the order in which globals are
    // initialized.
    static std::map<const V8ZDatabase*, std::unique_ptr<VMobileAppManager>> sManagers;
    return sManagers;
}

}   // namespace

// Works in place: the text is replaced by its decoded form, or left empty when decoding fails. The
// padding that the URL form may omit is put back first, up to a multiple of four: 10 characters
// get two "=" and become 12. Then "-" and "_" are turned into the "+" and "/" of the standard
// alphabet.
void EncoderHelper::DecodeBase64Url(VString& ioText)
{
    std::string text = ioText.ToStdString();
    while (text.size() % 4 != 0)
        text += "=";
    std::replace(text.begin(), text.end(), '-', '+');
    std::replace(text.begin(), text.end(), '_', '/');
    VMemoryBuffer<> decoded;
    ioText.Clear();
    if (Base64Coder::Decode(text.data(), text.size(), decoded))
        ioText.FromUTF8(static_cast<const char*>(decoded.GetDataPtr()), decoded.GetDataSize());
}

// The token is Base64 text around a JSON object. False means it did not decode to an object, and
// outToken is then untouched. A key missing from the object is no failure: its field is just
// empty.
bool EncoderHelper::DecodeUrl(const VString& inToken, MobileInfo::Token& outToken)
{
    VString text = inToken;
    DecodeBase64Url(text);
    VJSONValue value;
    {
        StErrorDrop quiet;
        if (VJSONImporter::ParseString(text, value) != VE_OK || !value.IsObject())
            return false;
    }
    const VJSONObject* object = value.GetObject();
    outToken.fSessionID = PropertyText(object, MobileKeys::id);
    outToken.fTeamID = PropertyText(object, MobileKeys::teamID);
    outToken.fAppNameID = PropertyText(object, MobileKeys::appNameID);
    return true;
}

// Creates the manager at the first request for a database. The map owns it through a unique_ptr,
// so the returned pointer stays good when other databases are added; the caller must not delete
// it.
VMobileAppManager* VMobileAppManager::Get(V8ZDatabase* inDatabase)
{
    std::lock_guard<std::mutex> lock(sManagersLock);
    auto& manager = Managers()[inDatabase];
    if (manager == nullptr)
        manager = std::make_unique<VMobileAppManager>();
    return manager.get();
}

// Gives 1 for "accepted", 0 for "pending" and 2 for any other text, the empty text of a missing
// status included.
int32_t VMobileAppManager::_ConvertStringToStatus(const VString& inStatus)
{
    if (inStatus.EqualToStringRaw(MobileKeys::accept))
        return 1;
    if (inStatus.EqualToStringRaw(MobileKeys::pending))
        return 0;
    return 2;
}

void VMobileAppManager::RefreshSessions(V8ZDatabase* /*inDatabase*/)
{
    std::lock_guard<std::mutex> lock(fLock);
    // The folder and schema are looked up while fFolder is empty, then kept for later refreshes. A
    // folder set by the other overload is therefore kept too, along with that overload's schema.
    if (fFolder.empty()) {
        VRefPtr<VFolder> folder = AdoptRef(Retain8ZFolder(eFolder_MobileApps, true, Get8ZApplicationFolderDatabase()));
        if (folder)
            fFolder = folder->GetPath().GetPath().ToStdString();
        VRefPtr<VFolder> resources =
            AdoptRef(Retain8ZFolder(eFolder_ApplicationResources, false, Get8ZApplicationFolderDatabase()));
        if (resources) {
            const fs::path schema = fs::path(resources->GetPath().GetPath().ToStdString()) / "mobileSessionSchema.json";
            fSchemaLoaded = ReadJSONFile(schema.string(), fSchema);
        }
    }
    _RefreshSessions();
}

// Uses the given folder and schema instead of looking them up. The schema is copied, so the
// caller's value need not outlive the call; null turns validation off.
void VMobileAppManager::RefreshSessions(const std::string& inFolder, const VJSONValue* inSchema)
{
    std::lock_guard<std::mutex> lock(fLock);
    fFolder = inFolder;
    fSchemaLoaded = inSchema != nullptr;
    fSchema = inSchema != nullptr ? *inSchema : VJSONValue();
    _RefreshSessions();
}

// Returns a copy made under the lock, so the caller can walk it while another thread refreshes.
std::map<std::string, MobileInfo::Info> VMobileAppManager::GetSessions()
{
    std::lock_guard<std::mutex> lock(fLock);
    return fSessions;
}

// False with VE_OK means the file no longer exists, which the caller passes over silently; false
// with an error is reported. outInfo is written only on success.
bool VMobileAppManager::_LoadJSONInfo(const VFile& inFile, MobileInfo::Info& outInfo, VError& outError)
{
    outError = VE_OK;
    if (!inFile.Exists())
        return false;
    // The times are taken before the content is read. If the file is rewritten in between, the
    // recorded stamp is the older one, and the next refresh sees a difference and takes the new
    // content.
    VFileTimes times;
    {
        StErrorDrop quiet;
        (void)inFile.GetTimeAttributes(times);
    }
    VJSONValue document;
    if (!ReadJSONFile(inFile.GetPath().GetPath().ToStdString(), document)) {
        outError = VE_MOBI_INVALID_JSON;
        return false;
    }
    if (fSchemaLoaded) {
        VJSONValidator validator(fSchema);
        if (!validator.Validate(document, nullptr)) {
            outError = VE_MOBI_SCHEMA;
            return false;
        }
    }
    const VJSONObject* root = document.GetObject();
    const VJSONObject* device = PropertyObject(root, MobileKeys::device);
    const VJSONObject* session = PropertyObject(root, MobileKeys::session);
    const VJSONObject* application = PropertyObject(root, MobileKeys::application);
    const VJSONObject* team = PropertyObject(root, MobileKeys::team);
    MobileInfo::Info info;
    info.fSessionID = PropertyText(session, MobileKeys::sessionID);
    info.fEmail = PropertyText(root, MobileKeys::email);
    info.fStatus = _ConvertStringToStatus(PropertyText(root, MobileKeys::status));
    info.fDeviceID = PropertyText(device, MobileKeys::id);
    info.fToken = PropertyText(root, MobileKeys::token);
    info.fApplicationName = PropertyText(application, MobileKeys::name);
    info.fTeamID = PropertyText(team, MobileKeys::id);
    info.fApplicationID = PropertyText(application, MobileKeys::id);
    if (root != nullptr)
        (void)root->GetProperty(MobileKeys::userInfo, info.fUserInfo);
    info.fDocument = document;
    info.fModificationStamp = times.fModification;
    info.fCreationStamp = times.fCreation;
    // The team is left out of the required sections: without one fTeamID is empty, and the token's
    // team must then be empty as well.
    const bool required = root != nullptr && device != nullptr && session != nullptr && application != nullptr;
    MobileInfo::Token token;
    (void)EncoderHelper::DecodeUrl(info.fToken, token);
    // The token must name the same application, session and team as the document around it, so a
    // token copied from another session's file is refused.
    const bool matches = token.fAppNameID.EqualToStringRaw(info.fApplicationID) &&
                         token.fSessionID.EqualToStringRaw(info.fSessionID) &&
                         token.fTeamID.EqualToStringRaw(info.fTeamID);
    if (!required || !matches) {
        outError = VE_MOBI_TOKEN;
        return false;
    }
    outInfo = info;
    return true;
}

// Expects fLock to be held by the caller. The new list is built beside fSessions because the old
// entries are still consulted during the walk; with no folder to read, the list stays empty and
// the map is cleared.
void VMobileAppManager::_RefreshSessions()
{
    std::vector<MobileInfo::Info> list;
    std::error_code ec;
    if (!fFolder.empty() && fs::is_directory(fFolder, ec)) {
        std::vector<fs::path> applications;
        for (const auto& entry : fs::directory_iterator(fFolder, ec))
            if (entry.is_directory(ec))
                applications.push_back(entry.path());
        // Directory order is unspecified, so folders and files are sorted. This fixes the outcome
        // when two files carry the same session ID: the later path wins.
        std::sort(applications.begin(), applications.end());
        for (const auto& folder : applications) {
            std::vector<fs::path> files;
            for (const auto& entry : fs::directory_iterator(folder, ec))
                if (entry.is_regular_file(ec))
                    files.push_back(entry.path());
            std::sort(files.begin(), files.end());
            for (const auto& path : files) {
                VString text;
                text.FromStdString(path.string());
                VFile file{VFilePath(text)};
                MobileInfo::Info info;
                VError error = VE_OK;
                if (!_LoadJSONInfo(file, info, error)) {
                    if (error != VE_OK)
                        (void)vThrowError(error, text);
                    // A rejected file does not stop the refresh; the remaining files are still
                    // read.
                    continue;
                }
                // Team "T1" and application "shop" require a folder named "T1.shop"; without a
                // team the folder is just "shop".
                VString expected = info.fTeamID;
                if (!expected.IsEmpty())
                    expected.AppendString(VString("."));
                expected.AppendString(info.fApplicationID);
                VString actual;
                actual.FromStdString(folder.filename().string());
                if (!expected.EqualToString(actual)) {
                    (void)vThrowError(VE_MOBI_FOLDER_MISMATCH, text);
                    continue;
                }
                const std::string key = info.fSessionID.ToStdString();
                auto known = fSessions.find(key);
                // The earlier entry is kept when the stamp is unchanged, except when modification
                // and creation times are equal: that file has no later write to tell versions
                // apart, so what was just read is taken.
                if (known == fSessions.end() || known->second.fModificationStamp != info.fModificationStamp ||
                    info.fModificationStamp == info.fCreationStamp)
                    list.push_back(info);
                else
                    list.push_back(known->second);
            }
        }
    }
    fSessions.clear();
    for (const auto& info : list)
        fSessions[info.fSessionID.ToStdString()] = info;
}

namespace {

// 1596: rereads the host database's mobile sessions (not on a remote client).
void do_RefreshSessionsMobileApp(runtime8zLink* inLink)
{
    if (inLink == nullptr || inLink->IsHostDatabaseRemote())
        return;
    V8ZDatabase* database = inLink->GetHostDatabase();
    VMobileAppManager::Get(database)->RefreshSessions(database);
}

}   // namespace

void web_InstallMobileCommands()
{
    // Static, so the table is still valid after this function returns.
    static const VCommandHandlerEntry kHandlers[] = {
        {kCmd_RefreshSessionsMobileApp, &do_RefreshSessionsMobileApp},
    };
    AddCommandHandlers(kHandlers);
}

}   // namespace ovak
