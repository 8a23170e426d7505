// The settings of the web server of one database: listeners, TLS and HSTS,
// compression, keep-alive, page cache, web log and its rotation, web
// processes and sessions, session cookie, REST. Setters clamp their values;
// a few settings carry a lock that a command's forced call sets, so that a
// later load of the settings documents leaves them alone until Init. Some
// setters push their value into the running HTTP server project at once.
// Thread rule: every accessor takes the settings' lock (except the task
// creator flag); any task.
#pragma once

#include <atomic>
#include <cstdint>
#include <list>
#include <map>
#include <memory>

#include "platform/core/VCriticalSection.h"
#include "platform/core/VObject.h"
#include "platform/core/VString.h"
#include "platform/network/IHTTPServer.h"
#include "toolbox/tasks/VSignal.h"

namespace ovak {

class V8ZDatabase;
class VFolder;
class VPreferences;
class VClientCertChainSource;
class CPseudoResContainer;

template <class T>
struct StSettingLocker {
    T fValue{};
    bool fLocked = false;
};

// The log rotation settings: mode, size, schedule.
class VWebLogBackupSettings : public VObject {
public:
    VWebLogBackupSettings() { ResetToFactorySettings(); }
    void ResetToFactorySettings();
    // From the settings documents; the remote key set when inRemote.
    void Load(const VPreferences* inPreferences, bool inRemote);
    void Save(VPreferences* inPreferences, bool inLocalSet, bool inOnlyIfDifferent) const;

    void SetBackupMode(int32_t inMode);
    void SetLogMaxSize(int32_t inBytes);
    void SetFrequency(int32_t inFrequency);
    void SetStartingTime(int32_t inHour);
    int32_t GetBackupMode() const;
    int32_t GetLogMaxSize() const;
    int32_t GetFrequency() const;
    int32_t GetStartingTime() const;
    std::map<int32_t, int32_t> GetDaysHoursMap() const;
    void SetDaysHoursMap(std::map<int32_t, int32_t> inMap);

    // The schedule text of the current mode ("2;1;8;3;14"), empty for
    // modes 0 and 1.
    VString GetScheduleText() const;
    // Reads a schedule text for the current mode (modes 2 to 5).
    void SetScheduleText(const VString& inText);
    // The rotation settings of an older database's XML text (nothing when
    // the text is null, empty or does not parse).
    void LoadFromXMLPrefs(const char* inText, int inLength);

private:
    mutable VCriticalSection fLock;
    int32_t fMode = 0;
    int32_t fMaxSize = 1048576;
    int32_t fFrequency = 0;
    int32_t fStartingTime = 0;
    std::map<int32_t, int32_t> fDaysHours;
};

// The settings that a request's session reads, taken together under the
// settings' lock.
struct VWebSessionSettings {
    bool fAutomaticSessions = false;
    bool fReuseProcessesInRemote = false;   // as GetReuseProcessesInRemote gives it
    bool fIPAddressValidation = false;
    int32_t fSessionTimeout = 0;
    VString fCookieName;
    VString fCookieDomainName;
    VString fCookiePath;
};

class VWebSettings : public VObject {
public:
    explicit VWebSettings(V8ZDatabase* inDatabase = nullptr);
    ~VWebSettings() override;

    // The project whose settings the pushing setters update (not retained).
    void SetHTTPServerProject(IHTTPServerProject* inProject);

    void Init();
    void ResetToFactorySettings();
    // The general load at every start; nothing for null preferences.
    void LoadFromPreferences(const VPreferences* inPreferences);
    // The listeners (HTTP and HTTPS switches), the ports and the listening
    // address ("0.0.0.0" for an empty or any-address).
    void LoadListenersSettings(const VPreferences* inPreferences);
    void LoadListeningPortsSettings(const VPreferences* inPreferences);
    void LoadListeningAddressSetting(const VPreferences* inPreferences);
    // The web folder and home page of the first "host" element (the root
    // layer's, then the settings' own), resolved against the database
    // folder; kept when a command locked them.
    void LoadVirtualHostSettings(const VPreferences* inPreferences, const VString& inDatabaseFolder);
    // The path of a host's root and home page: the page's folders go under
    // the root; empty page parts give the root unresolved and an empty page.
    // The web settings of older databases, from their resources into the
    // new settings: the log format, tokens and rotation ('wlog', 'wlto' and
    // 'wlbk'; for first versions 16 to 18), and the other web settings
    // (automatic sessions, variables, cache, the numeric address).
    static void ConvertLogSettings(CPseudoResContainer* inContainer, uint8_t inFirstVersion, uint8_t inSecondVersion,
                                   VPreferences* ioSettings);
    static void ConvertMiscSettings(CPseudoResContainer* inContainer, uint8_t inFirstVersion, uint8_t inSecondVersion,
                                    VPreferences* ioSettings);
    // The ELF or WLF tokens of an older database's XML token lists.
    static void _LoadTokensFromXML(const char* inText, int inLength, EHTTPServerLogFormat inFormat,
                                   std::list<EHTTPServerLogToken>& outTokens);
    static void _GetTokenName(EHTTPServerLogToken inToken, VString& outName);
    static void ResolveVirtualHost(const VString& inRoot, const VString& inPage, const VString& inDatabaseFolder,
                                   VString& outFolder, VString& outPage);

    void SetHTTPCompressionLevel(int32_t inLevel);
    int32_t GetHTTPCompressionLevel() const;
    void SetHTTPCompressionMinThreshold(int32_t inBytes);
    int32_t GetHTTPCompressionMinThreshold() const;
    void SetHTTPCompressionMaxThreshold(int32_t inBytes);
    int32_t GetHTTPCompressionMaxThreshold() const;
    void SetDefaultCharSet(int32_t inCharSet);
    int32_t GetDefaultCharSet() const;
    void SetKeepAliveMaxRequest(int32_t inCount);
    int32_t GetKeepAliveMaxRequest() const;
    void SetListeningIPAddress(const VString& inAddress);
    VString GetListeningIPAddress() const;
    void SetListeningPortNumber(int32_t inPort, bool inForClient = false);
    int32_t GetListeningPortNumber(bool inForClient = false) const;
    void SetIsServerAutostart(bool inAuto);
    bool GetIsServerAutostart() const;
    void SetHTTPSPortNumber(int32_t inPort);
    int32_t GetHTTPSPortNumber() const;
    void Set8ZSYNCAllowed(bool inAllowed);
    void SetAuthentificationMethod(int32_t inMethod);
    int32_t GetAuthentificationMethod() const;
    void SetUse8ZPasswords(bool inUse);
    bool GetUse8ZPasswords() const;
    void SetMaxWebProcessesCount(int32_t inCount);
    int32_t GetMaxWebProcessesCount() const;
    // Whether tags in text that a tag produced may run code, call methods or
    // include files in later passes of the tags parser (off by default).
    void SetRunTagsOfProducedText(bool inRun);
    bool GetRunTagsOfProducedText() const;
    void SetSendExtendedCharacters(bool inSend);
    bool GetSendExtendedCharacters() const;
    void SetUseKeepAlive(bool inUse);
    bool GetUseKeepAlive() const;
    void SetKeepAliveTimeout(int32_t inSeconds);
    int32_t GetKeepAliveTimeout() const;
    void SetSOAPClientUseKeepAlive(bool inUse);
    void SetRemoveSlash(bool inRemove);
    bool GetRemoveSlash() const;
    void SetMaxIncomingDataSize(uint64_t inBytes, bool inForced);
    uint64_t GetMaxIncomingDataSize() const;
    void SetEnableCache(bool inEnable);
    bool GetEnableCache() const;
    void SetCacheMaxSize(uint64_t inBytes);
    uint64_t GetCacheMaxSize() const;
    void SetCachedObjectMaxSize(uint64_t inBytes);
    uint64_t GetCachedObjectMaxSize() const;
    // Posted when the log folder, file name or format of any web settings
    // change.
    static VSignalT_0& GetSignal_LogSettingsChanged();
    void SetLogFolderPath(const VString& inPath);
    VString GetLogFolderPath() const;
    void SetLogFileName(const VString& inName);
    VString GetLogFileName() const;
    void SetLogBackupFolderName(const VString& inName);
    VString GetLogBackupFolderName() const;
    void SetLogFormat(EHTTPServerLogFormat inFormat);
    EHTTPServerLogFormat GetLogFormat() const;
    void SetLogTokens(const VString& inTokens);
    std::list<EHTTPServerLogToken> GetLogTokens() const;
    VWebLogBackupSettings& GetLogBackupSettings() { return fLogBackup; }
    void SetIndexPageName(const VString& inName, bool inForced);
    VString GetIndexPageName() const;
    void SetWebFolderPath(const VString& inPath, bool inForced);
    VString GetWebFolderPath() const;
    void SetUseAutomaticSessions(bool inUse);
    bool GetUseAutomaticSessions() const;
    void SetMaxSessions(int32_t inCount);
    int32_t GetMaxSessions() const;
    void SetWebProcessTimeout(int32_t inSeconds, bool inForced);
    int32_t GetWebProcessTimeout() const;
    void SetSessionTimeout(int32_t inSeconds, bool inForced);
    int32_t GetSessionTimeout() const;
    void SetSessionCookieName(const VString& inName);
    VString GetSessionCookieName() const;
    void SetRESTLaunchOnStartup(bool inLaunch);
    bool GetRESTLaunchOnStartup() const;
    void SetRESTPrefix(const VString& inPrefix);
    VString GetRESTPrefix() const;
    void SetUsePreemptive8ZProcesses(bool inUse);
    bool GetUsePreemptive8ZProcesses() const;
    void SetSSLCertificatesFolderPath(const VString& inPath);
    VString GetSSLCertificatesFolderPath() const;
    // The folder of the client certificate ("key.pem", "cert.pem") that the
    // application's outgoing TLS connections present, and of the authorities
    // they trust besides the system's ("ca.pem"): the one set, else the
    // database folder's "ClientCertificatesFolder"; retained, or null.
    VFolder* RetainCertificatesFolder();
    void SetCertificatesFolder(VFolder* inFolder);
    // The folder the default client certificates folder is in.
    void SetDatabaseFolderPath(const VString& inPath);
    void SetAutomaticallyFillVariables(bool inFill);
    bool GetAutomaticallyFillVariables() const;
    void SetEnableIPAddressValidation(bool inEnable);
    bool GetEnableIPAddressValidation() const;
    void SetSessionCookieDomainName(const VString& inDomain);
    VString GetSessionCookieDomainName() const;
    void SetSessionCookiePath(const VString& inPath);
    VString GetSessionCookiePath() const;
    // The TRACE method (pushed to the running project).
    void SetEnableTRACE(bool inEnable);
    bool GetEnableTRACE() const;
    void SetEnable8ZTaskCreator(bool inEnable);
    bool GetEnable8ZTaskCreator() const;
    void SetDebugLogOptions(uint32_t inOptions);
    uint32_t GetDebugLogOptions() const;
    void SetLogMaxNumberToKeep(int32_t inCount);
    int32_t GetLogMaxNumberToKeep() const;
    void SetHSTSEnabled(bool inEnabled);
    bool GetHSTSEnabled() const;
    void SetHSTSMaxAge(int32_t inSeconds);
    int32_t GetHSTSMaxAge() const;
    void SetHTTPEnabled(bool inEnabled);
    bool GetHTTPEnabled() const;
    void SetHTTPSEnabled(bool inEnabled);
    bool GetHTTPSEnabled() const;
    // False when HTTPS is on only by the default of the database's settings
    // (no settings document names it): a start without usable certificate
    // files then serves HTTP alone. A value set here counts as given.
    bool GetHTTPSGiven() const;
    void SetReuseProcessesInRemote(bool inReuse);
    // True only on a remote client whose setting asks for it.
    bool GetReuseProcessesInRemote() const;
    VWebSessionSettings GetSessionSettings() const;

private:
    bool _IsRemoteDatabase() const;

    V8ZDatabase* fDatabase;
    IHTTPServerProject* fProject = nullptr;
    mutable VCriticalSection fLock;
    int32_t fCompressionLevel = 1;
    int32_t fCompressionMin = 1024;
    int32_t fCompressionMax = 52428800;
    // The settings each request reads are read and written whole without
    // the lock.
    std::atomic<int32_t> fCharSet{7};
    int32_t fKeepAliveMaxRequests = 100;
    VString fListeningAddress;
    int32_t fPort = 80;
    bool fAutostart = false;
    int32_t fHTTPSPort = 443;
    std::atomic<int32_t> fAuthMethod{2};
    std::atomic<bool> fUse8ZPasswords{false};
    int32_t fMaxProcesses = 100;
    bool fSendExtended = true;
    bool fRunTagsOfProducedText = false;
    bool fUseKeepAlive = true;
    int32_t fKeepAliveTimeout = 15;
    bool fSOAPClientKeepAlive = false;
    std::atomic<bool> fRemoveSlash{false};
    StSettingLocker<uint64_t> fMaxIncoming{UINT64_MAX, false};
    bool fEnableCache = true;
    uint64_t fCacheMaxSize = 524288;
    uint64_t fCachedObjectMaxSize = 512;
    VString fLogFolderPath;
    VString fLogFileName;
    VString fLogBackupFolderName;
    EHTTPServerLogFormat fLogFormat = LOG_FORMAT_NONE;
    std::list<EHTTPServerLogToken> fLogTokens;
    VWebLogBackupSettings fLogBackup;
    StSettingLocker<VString> fIndexPage;
    StSettingLocker<VString> fWebFolder;
    bool fReuseInRemote = false;
    bool fAutomaticSessions = true;
    int32_t fMaxSessions = 100;
    StSettingLocker<int32_t> fProcessTimeout{28800, false};
    StSettingLocker<int32_t> fSessionTimeout{28800, false};
    VString fCookieName;
    bool fRESTLaunch = false;
    VString fRESTPrefix{"rest"};
    bool fPreemptive = false;
    VString fCertificatesPath;
    VString fDatabaseFolderPath;
    VFolder* fClientCertificatesFolder = nullptr;
    std::unique_ptr<VClientCertChainSource> fClientCertificateSource;
    std::atomic<bool> fFillVariables{false};
    bool fIPValidation = true;
    VString fCookieDomain;
    VString fCookiePath;
    bool fEnableTRACE = false;
    bool fTaskCreator = true;
    uint32_t fDebugLogOptions = 0;
    bool fDebugLogSet = false;
    int32_t fLogKeep = 0;
    bool fHSTSEnabled = false;
    int32_t fHSTSMaxAge = 63072000;
    bool fHTTPEnabled = true;
    bool fHTTPSEnabled = false;
    bool fHTTPSGiven = true;
};

}  // namespace ovak
