// The backup settings of a database: what a backup holds, where it goes, its
// filters, how many sets are kept, the schedule, what happens after a failed
// try and after a damaged data file. VBackupPrefValues holds the values;
// VBackupPref binds them to the settings file ("backup.8ZSettings", XML
// under "/Preferences8Z/Backup/") and gives their stream form, which a
// remote client and its server exchange.
// Thread rule: every read and write of a settings file holds one process-wide
// mutex; the values are read and written by one process at a time.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/core/VFilePath.h"
#include "platform/core/VString.h"
#include "platform/core/VTime.h"

namespace ovak {

class VStream;
class VXmlPrefs;

// Codes of the settings that the file writes as texts.
enum EBackupFrequency : int32_t {
    kBackupFrequency_Never = 0,
    kBackupFrequency_Hourly = 1,
    kBackupFrequency_Daily = 2,
    kBackupFrequency_Weekly = 3,
    kBackupFrequency_Monthly = 4
};
// Monthly day 29 stands for the last day of the month.
constexpr int32_t kBackupLastDayOfMonth = 29;

struct VBackupPrefValues {
    VString fDestinationFolder;
    bool fIncludeStructureFile = true;
    bool fIncludeDataFile = true;
    bool fIncludeAltStructFile = false;
    std::vector<VString> fAttachments;   // "./relative" or full paths
    // Filters: compression 0 none, 1 fast (LZ3A), 2 compact (the other
    // codec); data records per parity record (0, 32, 16, 8); interlacing
    // step (0, 16, 32, 64); segment size in megabytes (0: one file).
    int32_t fCompression = 1;
    uint32_t fRedundancy = 0;
    uint32_t fInterlacing = 0;
    uint32_t fSegmentSizeMB = 0;
    // Keep only the last N sets, removed before the new backup with
    // fEraseOldBackupBefore, else after it.
    bool fKeepEnabled = true;
    int32_t fKeepCount = 3;
    bool fEraseOldBackupBefore = false;

    // The schedule. Times of day are seconds after midnight; weekdays are
    // numbered 0 Sunday, 1 Monday ... 6 Saturday.
    int32_t fFrequency = kBackupFrequency_Never;
    int32_t fHourlyEvery = 1;
    int32_t fHourlyStart = 0;
    int32_t fDailyEvery = 1;
    int32_t fDailyStart = 0;
    int32_t fWeeklyEvery = 1;
    std::array<bool, 7> fDayEnabled{};
    std::array<int32_t, 7> fDayStart{};
    int32_t fMonthlyEvery = 1;
    int32_t fMonthlyStart = 0;
    int32_t fMonthlyDay = 1;
    bool fBackupIfDataChange = false;

    // After a failed try.
    bool fTryAtNextScheduledDate = false;
    int64_t fTryAfterSeconds = 0;
    bool fAbortIfBackupFail = false;
    int32_t fRetryCountBeforeAbort = 5;

    bool fCheckArchiveFileDuringBackup = true;   // carried and stored only
    bool fBackupJournalVerboseMode = true;       // carried and stored only

    // At opening, after a damaged data file.
    bool fAutomaticRestore = false;
    bool fAutomaticLogIntegration = false;
    bool fAutomaticRestart = false;   // carried and stored only

    // From the older "DataBase" section (read, never written).
    int32_t fCurrentBackupSet = 0;
    VTime fLastBackupTime;

    // Only a folder path (ending with "/") becomes the destination.
    bool SetDestinationFolder(const VString& inFolder);
    bool EnableBackupOnDay(int32_t inDay, bool inOn);
    bool IsBackupEnabledOnDay(int32_t inDay) const;
    // Only while the frequency is weekly; false for a bad day.
    bool SetStartTimeOnDay(int32_t inDay, int32_t inSeconds);
    // Days 1 to 6; any other number gives Sunday's time.
    int32_t GetStartTimeOnDay(int32_t inDay) const;

    // The stream form: a failed read leaves the values as they were and
    // answers the stream's error.
    [[nodiscard]] VError ToStream(VStream& ioStream) const;
    [[nodiscard]] VError FromStream(VStream& ioStream);
};

class VBackupPref {
public:
    // Kind 0: the settings kept with the structure; 1: with the data file.
    enum BACKUP_TYPE : int32_t { kStructureSide = 0, kDataSide = 1 };

    VBackupPref(const VFilePath& inStructure, const VFilePath& inData, const VFilePath& inSettingsFile,
                BACKUP_TYPE inKind, bool inMayDelete);
    void Init(const VFilePath& inStructure, const VFilePath& inData, const VFilePath& inSettingsFile,
              BACKUP_TYPE inKind, bool inMayDelete);

    VBackupPrefValues& GetValues() { return fValues; }
    const VBackupPrefValues& GetValues() const { return fValues; }
    const VFilePath& GetSettingsFile() const { return fSettingsFile; }
    const VFilePath& GetDatabaseFolder() const { return fDatabaseFolder; }
    const VFilePath& GetStructurePath() const { return fStructure; }
    const VFilePath& GetDataPath() const { return fData; }
    BACKUP_TYPE GetKind() const { return fKind; }
    bool MayDelete() const { return fMayDelete; }

    // Loads the settings file, or resets to the defaults when it is missing
    // (and, when asked, saves them to create it).
    [[nodiscard]] VError Load(bool inSaveIfMissing, bool inIsProject);
    // Toolbox error 205 for a missing file. A file that does not parse
    // shows an alert with its path and the parser's message, and sets the
    // structure flag (not for a project) and the destination (the database
    // folder) to their defaults; the answer is then 0.
    [[nodiscard]] VError LoadFile(const VFilePath& inFile, bool inIsProject);
    void ResetDefaultPreferences(bool inIsProject);
    void SetDefaultBackupPolicy(bool inIsProject);
    void AddDataFileCompanionToBackupPref(const VString& inExtension);
    // Writes the settings file (the given one, else the settings file with
    // its folders); the destination is written relative to the database
    // folder unless inFullDestination.
    [[nodiscard]] VError Save(const VFilePath* inFile = nullptr, bool inFullDestination = false);
    void CopyToXmlPrefs(VXmlPrefs& ioDocument, bool inFullDestination) const;
    void CopyFromXmlPrefs(const VXmlPrefs& inDocument);
    void ComputeBackupRelativePath(VString& outText) const;
    // "./x" and "/x" are relative to the database folder; any other text is
    // a full path.
    void ComputeBackupFullyQualifiedPath(const VString& inText, VFilePath& outPath) const;
    // The settings as XML (UTF-8, full destination); writing a text stores
    // it as the settings file (the values are reloaded by the scheduler's
    // check, which sees the new file date).
    void ToString(VString& outText) const;
    [[nodiscard]] VError FromString(const VString& inText);
    // Deletes the settings file when this object may delete it.
    [[nodiscard]] VError Delete();
    // The estimate of the next archive's size from the last one's.
    int64_t EvaluateNextBackupSize(int64_t inLastBackupSize);

    // The alert shown when a settings file does not parse (tests and the
    // application install theirs; the default logs it).
    using AlertProc = void (*)(const VString& inText);
    static void SetAlertProc(AlertProc inProc);

    static constexpr const char* kSettingsName = "backup.8ZSettings";
    static constexpr const char* kTemplateName = "Backup.8ZSettings";
    static constexpr const char* kNamespace = "urn:8z:backup-settings";

private:
    VBackupPrefValues fValues;
    VFilePath fStructure;
    VFilePath fData;
    VFilePath fSettingsFile;
    VFilePath fDatabaseFolder;
    BACKUP_TYPE fKind = kStructureSide;
    bool fMayDelete = false;
    int64_t fBaselineSize = 0;
    int64_t fLastMeasuredSize = 0;
    int64_t fLastEstimate = 0;
};

// Whether new databases get the default backup policy: the application's
// preference for new databases, answered by the query the application
// installs (true without one, the preference's default).
bool UseDefaultBackupPolicy();
void xBackupSetDefaultPolicyQuery(bool (*inQuery)());
// The template of the default settings: "Backup.8ZSettings" in the
// application's resources folder, or the one set here (tests); an empty
// path is none, the defaults of VBackupPrefValues then hold.
VFilePath xBackupGetTemplateFile();
void xBackupSetTemplateFile(const VFilePath& inFile);

// The settings files of a database: "backup.8ZSettings" in the structure's
// or the data file's settings folder; the data one when it exists.
void xBackupGetXMLPrefFilePathFromStruct(const VFilePath& inSettingsFolder, VFilePath& outPath);
void xBackupGetXMLPrefFilePathFromData(const VFilePath& inSettingsFolder, VFilePath& outPath);
void xBackupGetXMLPrefFilePath(const VFilePath& inStructureSettings, const VFilePath& inDataSettings,
                               VFilePath& outPath);

}   // namespace ovak
