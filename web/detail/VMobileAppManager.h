// The sessions of the database's mobile applications: one JSON file per
// session in "MobileApps/<team ID>.<application ID>/" beside the data file.
// A refresh reads every file, checks it against the schema
// "mobileSessionSchema.json" of the application's resources and against
// the session token it holds, and keeps the valid sessions by session ID;
// an unchanged file keeps what was read before. Files that fail raise
// their "mobi" error and are left out; the refresh goes on.
// Thread rule: a refresh holds the manager's lock.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <string>

#include "platform/core/VError.h"
#include "platform/core/VJSONValue.h"
#include "platform/core/VObject.h"
#include "platform/core/VString.h"

namespace ovak {

class V8ZDatabase;
class VFile;

constexpr OsType kCOMPONENT_MOBI = FourCC("mobi");
constexpr VError VE_MOBI_FOLDER_MISMATCH = MakeError(kCOMPONENT_MOBI, 1);
constexpr VError VE_MOBI_INVALID_JSON = MakeError(kCOMPONENT_MOBI, 2);
constexpr VError VE_MOBI_SCHEMA = MakeError(kCOMPONENT_MOBI, 3);
constexpr VError VE_MOBI_TOKEN = MakeError(kCOMPONENT_MOBI, 4);

namespace MobileInfo {

struct Token {
    VString fSessionID;
    VString fTeamID;
    VString fAppNameID;
};

struct Info {
    VString fSessionID;
    VString fEmail;
    int32_t fStatus = 2;   // 0 pending, 1 accepted, 2 other
    VString fDeviceID;
    VString fToken;
    VString fApplicationName;
    VString fTeamID;
    VString fApplicationID;
    VJSONValue fDocument;
    VJSONValue fUserInfo;
    int64_t fModificationStamp = 0;
    int64_t fCreationStamp = 0;
};

}   // namespace MobileInfo

namespace EncoderHelper {
// Base64url (padding optional) to the text of its UTF-8 bytes, in place.
void DecodeBase64Url(VString& ioText);
// The three texts of a session token; false when it is no JSON object.
bool DecodeUrl(const VString& inToken, MobileInfo::Token& outToken);
}   // namespace EncoderHelper

class VMobileAppManager : public VObject {
public:
    VMobileAppManager() = default;

    // The host database's manager, made on first use.
    static VMobileAppManager* Get(V8ZDatabase* inDatabase);

    // Sets the folder (beside the data file) and the schema on first use,
    // then rereads the sessions.
    void RefreshSessions(V8ZDatabase* inDatabase);
    // The same for a folder and a schema given (null: no schema).
    void RefreshSessions(const std::string& inFolder, const VJSONValue* inSchema);

    std::map<std::string, MobileInfo::Info> GetSessions();

    static int32_t _ConvertStringToStatus(const VString& inStatus);

private:
    void _RefreshSessions();
    bool _LoadJSONInfo(const VFile& inFile, MobileInfo::Info& outInfo, VError& outError);

    std::string fFolder;
    std::map<std::string, MobileInfo::Info> fSessions;
    std::mutex fLock;
    VJSONValue fSchema;
    bool fSchemaLoaded = false;
};

// Registers 1596.
void web_InstallMobileCommands();

}   // namespace ovak
