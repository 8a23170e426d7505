// The common base of the data tools (verify, compact, repair, encrypt,
// decrypt): the files it works on, the engine's raw data base opened for
// the run, the XML log ("verifylog" with its steps and items), the progress
// indicator, the database's callback method called with every event, and
// cancellation. The checks of the structure's design objects and of users
// and groups report through ReportProblem.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/VError.h"
#include "platform/core/VFile.h"
#include "platform/core/VString.h"
#include "platform/engine/DB8ZDataTools.h"
#include "platform/engine/DB8ZFileIO.h"
#include "platform/core/VRefPtr.h"

class VDBLanguageContext;

namespace ovak {

class CDB8ZBase;
class VProgressIndicator;
class VValueBag;
class VDataToolsIntfFeedback;

// A base of the structure file (a project's is made in a folder of its own,
// named in outOwnFolder, to remove with opening_RemoveBaseFolder once the
// base is closed), one reference for the caller; null with the error.
CDB8ZBase* opening_OpenToolsStructureBase(const VFile& inStructure, std::string& outOwnFolder, VError& outError);

class GenericDataTools {
public:
    enum EProblemKind : int32_t { kProblem_Warning = 0, kProblem_Error = 1 };
    // Kind of the report of a failed opening step (error 8011).
    static constexpr int32_t kOpeningStepKind = 11;
    // Object kinds passed to the callback method.
    enum EObjectKind : int32_t { kObject_None = 0, kObject_Table = 4, kObject_Index = 8, kObject_Reported = 32 };
    // Callback events.
    enum EEvent : int32_t {
        kEvent_Progress = 1,
        kEvent_Done = 2,
        kEvent_Error = 3,
        kEvent_Finished = 4,
        kEvent_Warning = 5
    };

    // A tool on no files (design and consistency checks reporting here).
    GenericDataTools();
    // A tool on a structure and a data file (either may be null), over the
    // engine base given (null: a base of its own, opened from the structure
    // file). With the base of the open host database and its own files, or
    // no files, the tool works on the open database (current-database mode).
    GenericDataTools(VFile* inStructure, VFile* inData, CDB8ZBase* inOpenBase = nullptr);
    virtual ~GenericDataTools();

    virtual VString GetJobName() const { return VString(); }
    virtual int32_t GetLogKind() const { return 0; }
    virtual bool OpenStructReadWrite() const { return false; }
    // Whether an error-level problem of the engine stops the operation
    // (a compaction that does not repair).
    virtual bool StopsOnEngineErrors() const { return false; }

    // Runs the whole operation in a language context (may be null: no
    // callback method); 0 or an error code.
    [[nodiscard]] VError Start(VDBLanguageContext* inContext);

    // Problems of the design and consistency checks: an item of a localized
    // list with its values.
    virtual void ReportProblem(EProblemKind inKind, int32_t inList, int32_t inItem,
                               const std::vector<VString>& inValues);
    // The localized string (list, index) with "Name".."Name4" filled in,
    // or the name itself with list and index 0.
    void ReportError(int32_t inList, int32_t inIndex, const VString& inName, const VString& inName2 = VString(),
                     const VString& inName3 = VString(), const VString& inName4 = VString());
    void ReportWarning(int32_t inList, int32_t inIndex, const VString& inName, const VString& inName2 = VString(),
                       const VString& inName3 = VString(), const VString& inName4 = VString());
    void ReportInfo(const VString& inText);
    void NotifyInternalError(const char* inFormat, ...) __attribute__((format(printf, 2, 3)));
    void LogError(VError inCode, const VString& inKey, const VString& inText);

    // The log's pieces.
    void BeginLogIndentation(const VString& inTitle);
    void EndLogIndentation();
    void BeginErrorLogItem(int32_t inType, int32_t inNumber);
    void BeginWarningLogItem(int32_t inType, int32_t inNumber);
    void BeginInfoLogItem();
    void AddLogItem(const VString& inText);
    void AddLogItem(const char* inFormat, ...) __attribute__((format(printf, 2, 3)));
    void EndLogItem();
    // Logged moves ("move" with an empty "error" inside when it failed).
    [[nodiscard]] VError MoveFile(const VFilePath& inFile, const VFilePath& inDestination);
    [[nodiscard]] VError MoveFolder(const VFilePath& inFolder, const VFilePath& inDestination);

    // The log file's path (empty when no log is wanted).
    void GetLogPath(VString& outPath);
    void Progress(int64_t inValue, int64_t inMaximum);
    bool IsAbort();
    [[nodiscard]] VError GetAbortError() const;
    void Abort(int32_t inCode);
    void CallCallbackMethod(int32_t inEvent, int32_t inObjectKind, const VString& inText, int32_t inNumber,
                            int32_t inNumber2);

    // Options.
    void SetWithLog(bool inWithLog) { fWithLog = inWithLog; }
    void SetTimeStampedLog(bool inStamped) { fTimeStampedLog = inStamped; }
    void SetStructureOnly(bool inOnly) { fStructureOnly = inOnly; }
    bool IsStructureOnly() const { return fStructureOnly; }
    void SetCallbackMethod(const VString& inName) { fCallbackMethod = inName; }
    void SetProgressIndicator(VProgressIndicator* inProgress) { fProgress = inProgress; }
    void SetCanceledWhenCentreCloses(bool inCancel) { fCancelWithCentre = inCancel; }
    void SetLogFolder(const VFilePath& inFolder) { fLogFolder = inFolder; }
    // The pass phrase of an encrypted data file, handed to the engine when
    // the file is opened; never logged nor passed to the callback method.
    void SetEncryptionKey(const VString& inPassPhrase)
    {
        fEncryptionKey = inPassPhrase;
        fEncryptionDataKey = nullptr;
        fHasEncryptionKey = true;
    }
    // The same with a data key (DB8ZFileIO.h) in place of the pass phrase.
    void SetEncryptionKey(DB8ZDataKeyRef inDataKey)
    {
        fEncryptionKey.Clear();
        fEncryptionDataKey = std::move(inDataKey);
        fHasEncryptionKey = fEncryptionDataKey != nullptr;
    }
    bool HasEncryptionKey() const { return fHasEncryptionKey; }
    const VString& GetEncryptionKey() const { return fEncryptionKey; }
    const DB8ZDataKeyRef& GetEncryptionDataKey() const { return fEncryptionDataKey; }
    bool IsCurrentDatabaseMode() const { return fCurrentDatabase; }
    // The file's paths (empty when absent).
    VString GetStructurePath() const;
    VString GetDataPath() const;
    bool IsRepairing() const { return fRepairing; }
    int32_t GetObjectKind() const { return fObjectKind; }
    void SetObjectKind(int32_t inKind) { fObjectKind = inKind; }
    bool HadEngineErrors() const;

    // Whether the centre's window has closed (set by the centre).
    static void SetCentreClosed(bool inClosed);

protected:
    // The operation itself, run once the raw data base is open.
    [[nodiscard]] virtual VError DoJob() { return VE_OK; }
    // The engine base over the structure: the open one, or one of the
    // tool's own (kept until the end of the run).
    CDB8ZBase* GetStructureBase() const { return fStructureBase.Get(); }
    CDB8ZRawDataBase* GetRawDataBase() const { return fRaw.Get(); }
    void ReleaseRawDataBase();
    IDB8Z_DataToolsIntf* GetFeedback() const;
    VString Localized(int32_t inList, int32_t inIndex, const char* inDefault) const;
    bool fRepairing = false;

private:
    void _OpenLog();
    void _CloseLog();
    void _Write(const std::string& inText);
    void _Tabs();
    void _ReportItem(bool inError, int32_t inList, int32_t inIndex, const std::vector<VString>& inNames);
    [[nodiscard]] VError _OpenStructureBase();

    VRefPtr<VFile> fStructure;
    VRefPtr<VFile> fData;
    VRefPtr<CDB8ZBase> fOpenBase;
    VRefPtr<CDB8ZBase> fStructureBase;
    std::string fOwnBaseFolder;   // a project's engine base made for the run
    VRefPtr<CDB8ZRawDataBase> fRaw;
    std::unique_ptr<VDataToolsIntfFeedback> fFeedback;
    VProgressIndicator* fProgress = nullptr;
    VString fProgressTitle;
    VDBLanguageContext* fContext = nullptr;
    VString fCallbackMethod;
    VFilePath fLogFolder;
    VString fLogPath;
    FILE* fLog = nullptr;
    int32_t fDepth = 0;
    int32_t fObjectKind = 0;
    bool fAborted = false;
    int32_t fAbortCode = 0;
    bool fStructureOnly = false;
    bool fWithLog = true;
    bool fTimeStampedLog = false;
    bool fCurrentDatabase = false;
    bool fCancelWithCentre = false;
    bool fOpenRaw = true;
    VString fEncryptionKey;
    DB8ZDataKeyRef fEncryptionDataKey;
    bool fHasEncryptionKey = false;
    bool fKeySetHere = false;   // the key was set for this run and is forgotten after it
    bool fInItem = false;
    std::string fItemTag;   // the open item's element name

    friend class VDataToolsIntfFeedback;
};

// The engine's problems and progress, passed on to a tool.
class VDataToolsIntfFeedback : public IDB8Z_DataToolsIntf {
public:
    explicit VDataToolsIntfFeedback(GenericDataTools* inTools) : fTools(inTools) {}
    int32_t AddProblem(const VValueBag& inProblem) override;
    void OpenProgression(const VString& inTitle, int64_t inMaximum) override;
    void CloseProgression() override;
    [[nodiscard]] VError Progress(int64_t inValue, int64_t inMaximum) override;
    void SetProgressTitle(const VString& inTitle) override;
    bool AcceptDotsInTableAndFieldNames() override;

    void SetObjectNumber(int32_t inNumber, int32_t inSecond = 0)
    {
        fObject = inNumber;
        fSecond = inSecond;
    }
    bool HasErrors() const { return fHasErrors; }
    // Problems beyond this count in one progression are only counted.
    static constexpr int32_t kMaxItems = 199;

private:
    GenericDataTools* fTools;
    bool fHasErrors = false;
    int32_t fObject = 0, fSecond = 0;
    int32_t fErrors = 0, fWarnings = 0;
    int32_t fDepth = 0;
    std::vector<VString> fTitles;
};

}   // namespace ovak
