// The data tools' common run: the files, the raw data base, the XML log,
// the progress indicator, the callback method and cancellation.
#include "opening/chain/GenericDataTools.h"

#include <sys/utsname.h>

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <filesystem>

#include "database/V8ZDatabase.h"
#include "database/V8ZDatabaseAccess.h"
#include "interpreter/context/VDBLanguageContext_interpreted.h"
#include "opening/VXliffLocalizationManager.h"
#include "opening/folders/V8ZFolders.h"
#include "opening/folders/V8ZLogFiles.h"
#include "opening/host/V8ZHostEngineBase.h"
#include "opening/localization/V8ZLocalizationManager.h"
#include "platform/core/VFolder.h"
#include "platform/core/VProgressIndicator.h"
#include "platform/core/VTime.h"
#include "platform/core/VValueBag.h"
#include "platform/core/VXMLEscape.h"
#include "platform/engine/DB8Z.h"
#include "platform/engine/DB8ZFileIO.h"
#include "values/ChampVar.h"
#include "values/Conversions.h"

namespace ovak {

namespace {

// The last percent reported, shared by every tool.
std::atomic<int32_t> sLastPercent{-1};
// Set through SetCentreClosed and shared by the tools of the process. IsAbort reads it for a tool
// whose fCancelWithCentre is set, and it keeps its value until the next SetCentreClosed call.
std::atomic<bool> sCentreClosed{false};

// Indexed by character code 0 to 31, so the order must not change: code 9 gives TAB, which Escape
// writes as "(TAB)".
constexpr const char* kControlNames[32] = {"NUL", "SOH", "STX", "ETX", "EOT", "ENQ", "ACK", "BEL", "BS",  "TAB", "LF",
                                           "VT",  "FF",  "CR",  "SO",  "SI",  "DLE", "DC1", "DC2", "DC3", "DC4", "NAK",
                                           "SYN", "ETB", "CAN", "EM",  "SUB", "ESC", "FS",  "GS",  "RS",  "US"};

// XML text: markup characters escaped; control characters named in
// parentheses, or made spaces.
std::string Escape(const std::string& inText, bool inNameControls)
{
    std::string out;
    out.reserve(inText.size());
    // Read as unsigned because the bytes of a multi-byte UTF-8 character are 128 or more. As
    // signed chars they would be negative, pass the test below 32 and index before the start of
    // kControlNames.
    for (unsigned char c : inText) {
        if (c < 32) {
            out += inNameControls ? std::string("(") + kControlNames[c] + ")" : std::string(" ");
            continue;
        }
        // A null reference means that the character needs no escaping and is copied as it is.
        if (const char* reference = vXMLReference(c, EXMLEscaping::kDoubleQuoted))
            out += reference;
        else
            out += char(c);
    }
    return out;
}

std::string Utf8(const VString& inText) { return inText.ToStdString(); }

std::string NowText()
{
    VTime now = VTime::Now();
    VString text;
    now.GetJSONString(text);
    return text.ToStdString();
}

std::string OSText()
{
    struct utsname name;
    if (::uname(&name) != 0)
        return "Linux";
    return std::string(name.sysname) + " " + name.release;
}

bool IsProjectFile(const VFile& inFile)
{
    return inFile.GetPath().MatchExtension(VString("8ZProject")) || inFile.GetPath().MatchExtension(VString("8ZZ"));
}

// The result holds at most 1023 bytes; vsnprintf cuts longer text and still ends it with a null.
std::string Format(const char* inFormat, va_list inArgs)
{
    char buffer[1024];
    std::vsnprintf(buffer, sizeof buffer, inFormat, inArgs);
    return buffer;
}

}   // namespace

GenericDataTools::GenericDataTools() = default;

// Decides whether the tool works on the database that is already open or on separate files. In the
// first case fCurrentDatabase and fOpenBase are set and both file members are replaced by the open
// database's own; in the second they stay as given and Start opens them.
GenericDataTools::GenericDataTools(VFile* inStructure, VFile* inData, CDB8ZBase* inOpenBase)
    : fStructure(inStructure), fData(inData)
{
    CDB8ZBase* hostBase = inOpenBase;
    // Without a base from the caller the host database is tried, but a remote one gives no local
    // base to work on.
    if (hostBase == nullptr) {
        V8ZDatabase* db = db_GetHostDatabase();
        hostBase = db != nullptr && !db->IsRemote() ? db->GetDB8ZBase() : nullptr;
    }
    if (hostBase == nullptr || !hostBase->IsDataFileOpen())
        return;
    // No files, or the open database's own data file (whatever the path
    // that names it): the tool works on the open database. The open data
    // file is never taken for another one.
    const std::string openData = hostBase->_GetDataPath();
    bool same = false;
    if (inData != nullptr) {
        std::error_code ec;
        const std::string given = inData->GetPath().GetPath().ToStdString();
        // The text comparison settles the plain case; equivalent also matches a link or another
        // spelling of the same file. With the error code it does not throw, and a file that is
        // missing gives false.
        same = given == openData || std::filesystem::equivalent(given, openData, ec);
    }
    // A structure given without a data file leaves same false, so the tool then works on the given
    // file even while a database is open.
    if ((inStructure != nullptr || inData != nullptr) && !same)
        return;
    fCurrentDatabase = true;
    fOpenBase = VRefPtr<CDB8ZBase>(hostBase);
    fData = VRefPtr<VFile>(new VFile(VFilePath(VString(openData.c_str()))), false);
    V8ZDatabase* db = db_GetHostDatabase();
    const St8ZFolderDatabase* host = Get8ZApplicationFolderDatabase();
    // The structure file is taken from the host database only when that database owns this base;
    // otherwise the application folder's structure file is used, if there is one.
    if (db != nullptr && db->GetDB8ZBase() == hostBase && db->GetStructureFile() != nullptr)
        fStructure = VRefPtr<VFile>(db->GetStructureFile());
    else if (host != nullptr && host->fStructureFile)
        fStructure = host->fStructureFile;
}

// Start has normally done both steps already, and they do nothing the second time. The feedback
// that _CloseLog asks for errors still exists here, since members are destroyed after this body.
GenericDataTools::~GenericDataTools()
{
    ReleaseRawDataBase();
    _CloseLog();
}

VString GenericDataTools::GetStructurePath() const { return fStructure ? fStructure->GetPath().GetPath() : VString(); }
VString GenericDataTools::GetDataPath() const { return fData ? fData->GetPath().GetPath() : VString(); }

void GenericDataTools::SetCentreClosed(bool inClosed) { sCentreClosed.store(inClosed); }

VString GenericDataTools::Localized(int32_t inList, int32_t inIndex, const char* inDefault) const
{
    // The default stays when there is no manager, when the lookup fails and when the text found is
    // empty.
    VString text(inDefault);
    if (V8ZLocalizationManager* manager = GetApplicationLocalizationManager()) {
        VString found;
        if (manager->LocalizeStrSharpCode(inList, inIndex, found) && !found.IsEmpty())
            text = found;
    }
    return text;
}

IDB8Z_DataToolsIntf* GenericDataTools::GetFeedback() const { return fFeedback.get(); }

// False until Start creates the feedback. Start does not drop it at the end, so a caller can still
// ask after the run.
bool GenericDataTools::HadEngineErrors() const { return fFeedback && fFeedback->HasErrors(); }

// The order matters: the raw data base goes first because it was opened over the structure base,
// then the base is closed, and its temporary folder is removed last. It may be called again, as
// each member is emptied on the way.
void GenericDataTools::ReleaseRawDataBase()
{
    fRaw = nullptr;
    // _OpenStructureBase may have put the open database's base here. That one belongs to the
    // running application and must not be closed by a tool.
    if (fStructureBase && fStructureBase.Get() != fOpenBase.Get())
        fStructureBase->Close();
    fStructureBase = nullptr;
    if (!fOwnBaseFolder.empty()) {
        opening_RemoveBaseFolder(fOwnBaseFolder);
        fOwnBaseFolder.clear();
    }
}

// ---------------------------------------------------------------------------
// The run

CDB8ZBase* opening_OpenToolsStructureBase(const VFile& inStructure, std::string& outOwnFolder, VError& outError)
{
    // A project file has no base to open, so one is built from its catalog in a folder named by
    // outOwnFolder, which the caller removes once the base is closed. Another structure file is
    // opened directly and leaves outOwnFolder untouched.
    outError = VE_OK;
    VErrorContext& errors = VErrorContext::Current();
    StErrorMark errorMark;
    CDB8ZBase* base = nullptr;
    if (IsProjectFile(inStructure)) {
        VRefPtr<VValueBag> definition;
        VString name;
        inStructure.GetPath().GetFileName(name);
        if (opening_ReadProjectCatalog(inStructure, name, definition)) {
            opening_NormalizeDefinitionBooleans(*definition);
            (void)opening_CompleteDefinitionUUIDs(*definition);
            base = opening_CreateProjectBase(*definition, name, outOwnFolder);
        }
    } else {
        bool writable = false;
        base = opening_OpenLocalBase(inStructure, 0, writable, false);
    }
    // The last error raised during this call explains the failure best; the general code covers a
    // failure that put nothing on the error stack, such as a catalog that could not be read
    // without an error being raised.
    if (base == nullptr)
        outError = errorMark.HasErrors() ? errors.GetLastErrorCode() : MakeDB8ZError(DB8Z_ERR_STRUCTURE_CANNOT_OPEN);
    return base;
}

// Fills fStructureBase, which Start passes on when it opens the raw data base. ReleaseRawDataBase
// undoes this, including the folder kept in fOwnBaseFolder.
VError GenericDataTools::_OpenStructureBase()
{
    if (fCurrentDatabase && fOpenBase) {
        fStructureBase = fOpenBase;
        return VE_OK;
    }
    if (!fStructure)
        return MakeError(kCOMPONENT_TOOLBOX, 205);
    VError err;
    CDB8ZBase* base = opening_OpenToolsStructureBase(*fStructure, fOwnBaseFolder, err);
    if (base == nullptr)
        return err;
    fStructureBase = VRefPtr<CDB8ZBase>(base, false);
    return VE_OK;
}

// Runs the whole tool: title and progress session, log, feedback, raw data base, then DoJob. A
// failed stage leaves its error in result and the later stages are skipped, but the closing steps
// after DoJob run in either case, so there should be no early return in between.
VError GenericDataTools::Start(VDBLanguageContext* inContext)
{
    fContext = inContext;
    const int32_t kind = GetLogKind();
    const char* startKey = kind == eLog_Verify    ? "Verifying..."
                           : kind == eLog_Compact ? "Compacting..."
                           : kind == eLog_Repair  ? "Repairing..."
                           : kind == eLog_Encrypt ? "Encrypting..."
                           : kind == eLog_Decrypt ? "Decrypting..."
                                                  : "Starting...";
    VString startTitle(startKey);
    if (V8ZLocalizationManager* manager = GetApplicationLocalizationManager()) {
        // Repair and the kinds not listed have no key here, so they keep the built-in title chosen
        // above.
        const char* key = kind == eLog_Verify    ? "TOOLS_StartVerifying"
                          : kind == eLog_Compact ? "TOOLS_StartCompacting"
                          : kind == eLog_Encrypt ? "TOOLS_StartEncrypting"
                          : kind == eLog_Decrypt ? "TOOLS_StartDecrypting"
                                                 : nullptr;
        VString found;
        if (key != nullptr && manager->LocalizeStringWithKey(VString(key), found) && !found.IsEmpty())
            startTitle = found;
    }
    // The session's maximum is 100 because Progress hands the indicator percentages, not the
    // tool's own counts.
    if (fProgress != nullptr)
        fProgress->BeginSession(100, startTitle, true);
    // Kept even without an indicator, since the progress callback receives it as its text.
    fProgressTitle = startTitle;

    VError result = VE_OK;
    if (fWithLog) {
        _OpenLog();
        // A log that was asked for but cannot be opened stops the run before the job touches any
        // data.
        if (fLog == nullptr)
            result = MakeError(kCOMPONENT_TOOLBOX, 100);
    }
    // Must exist before the data file is opened, because Open receives it and may report problems
    // through it. It comes after _OpenLog so that those problems find an open log.
    fFeedback = std::make_unique<VDataToolsIntfFeedback>(this);
    if (result == VE_OK && fOpenRaw) {
        BeginLogIndentation(Localized(8009, 12, "Opening the data file"));
        result = _OpenStructureBase();
        if (result == VE_OK && fData && !fStructureOnly && fHasEncryptionKey) {
            // The open base's own file keeps the key it was opened with.
            const std::string dataPath = fData->GetPath().GetPath().ToStdString();
            // A key already registered for this path is neither replaced nor forgotten later.
            if (!db8z_HasFileKey(dataPath)) {
                result = fEncryptionDataKey ? db8z_SetFileKey(dataPath, *fEncryptionDataKey)
                                            : db8z_SetFileKey(dataPath, fEncryptionKey);
                // Remembers that the key was registered by this run, so that the end of Start
                // forgets this one and leaves a key set by others in place.
                fKeySetHere = result == VE_OK && db8z_HasFileKey(dataPath);
            }
        }
        // Without a data file, or for a tool that needs only the structure, fRaw stays null and
        // DoJob still runs.
        if (result == VE_OK && fData && !fStructureOnly) {
            VError err;
            fRaw = VRefPtr<CDB8ZRawDataBase>(
                CDB8ZRawDataBase::Open(fStructureBase.Get(), fData->GetPath().GetPath(), false, fFeedback.get(), err),
                false);
            if (!fRaw)
                result = err != VE_OK ? err : MakeDB8ZError(DB8Z_ERR_DATA_DAMAGED);
        }
        // Written before the indentation ends, so that the message stands inside the "Opening the
        // data file" step.
        if (result != VE_OK)
            NotifyInternalError("OpenRawDataBase failed with error code %d", int(ErrorNumber(result)));
        EndLogIndentation();
    }
    if (result == VE_OK)
        result = DoJob();

    // Sent after a failure too, but not after an abort, which CallCallbackMethod checks. It must
    // come before fContext is cleared, because without a context no method is called.
    CallCallbackMethod(kEvent_Finished, fObjectKind, VString("Done."), 0, 0);
    if (fProgress != nullptr)
        fProgress->EndSession();
    fContext = nullptr;
    // Closed before the raw data base is released, so whatever the release does is no longer
    // logged.
    _CloseLog();
    // The outcome is passed on by the return value alone; errors still on the task's stack are
    // dropped here.
    VErrorContext::Current().Clear();
    ReleaseRawDataBase();
    // Only after the raw data base is released, as the file may need its key until then.
    if (fKeySetHere) {
        db8z_ForgetFileKey(fData->GetPath().GetPath().ToStdString());
        fKeySetHere = false;
    }
    // An abort turns a success into an error, while an error that the job itself returned is kept.
    if (result == VE_OK && fAborted)
        result = GetAbortError();
    return result;
}

// -128 is the code IsAbort uses for a cancellation; it and 0 give error 6. Another code, such as
// one returned by the callback method, becomes the error number itself: 1001 gives toolbox error
// 1001.
VError GenericDataTools::GetAbortError() const
{
    if (fAbortCode == -128 || fAbortCode == 0)
        return MakeError(kCOMPONENT_TOOLBOX, 6);
    return MakeError(kCOMPONENT_TOOLBOX, uint32_t(fAbortCode));
}

// Only records the request. The job goes on until it, or the engine through the feedback, asks
// IsAbort.
void GenericDataTools::Abort(int32_t inCode)
{
    fAborted = true;
    fAbortCode = inCode;
}

// Looks for a cancellation as well as reporting one, so a long job has to call it regularly. Once
// set, the abort stays and its first code is not overwritten here.
bool GenericDataTools::IsAbort()
{
    if (!fAborted) {
        if ((fCancelWithCentre && sCentreClosed.load()) ||
            (fProgress != nullptr && fProgress->IsInterruptionRequested()))
            Abort(-128);
    }
    return fAborted;
}

void GenericDataTools::Progress(int64_t inValue, int64_t inMaximum)
{
    // Computed in double, so large counts cannot overflow when multiplied by 100, and cut down to
    // a whole number: 1 of 3 gives 33. A maximum of zero or less gives 0.
    const int32_t percent = inMaximum > 0 ? int32_t(double(inValue) / double(inMaximum) * 100.0) : 0;
    // Calls that do not change the percentage end here, which keeps the callback method from
    // running for each record: values 331 to 339 of 1000 all give 33, and only the first of them
    // goes on.
    if (sLastPercent.exchange(percent) == percent)
        return;
    CallCallbackMethod(kEvent_Progress, fObjectKind, fProgressTitle, percent, 0);
    if (fProgress != nullptr) {
        fProgress->SetMessage(fProgressTitle);
        (void)fProgress->Progress(percent);
    }
}

// Runs the user's method with five parameters and treats a result other than 0 as a request to
// abort. After an abort nothing more is called, so the first code returned is not replaced by a
// later event.
void GenericDataTools::CallCallbackMethod(int32_t inEvent, int32_t inObjectKind, const VString& inText,
                                          int32_t inNumber, int32_t inNumber2)
{
    if (fCallbackMethod.IsEmpty() || fAborted || fContext == nullptr)
        return;
    VDBLanguageContext_interpreted* context = VDBLanguageContext_interpreted::From(fContext);
    if (context == nullptr)
        return;
    // Empties the task's error stack before the method runs, so a caller that still needs an error
    // from it must read it before sending an event.
    VErrorContext::Current().Clear();
    // Cell 0 receives the method's result and cells 1 to 5 are its parameters, which is why there
    // are six cells for a count of 5.
    std::vector<champvar_template<256>> cells(6);
    for (auto& c : cells) {
        c = champvar_template<256>{};
        c.fKind = CV_Undefined;
    }
    auto number = [](champvar_template<256>& outCell, int32_t inValue) {
        outCell.fKind = CV_Long;
        cv_Set(outCell, kCVOffPayload, inValue);
    };
    number(cells[1], inEvent);
    number(cells[2], inObjectKind);
    // Text that cannot be converted is passed as an undefined value; the event is still sent.
    if (VStringToCV(inText, &cells[3]) != 0)
        cells[3].fKind = CV_Undefined;
    number(cells[4], inNumber);
    number(cells[5], inNumber2);
    const int32_t run = context->ExecuteProjectMethod(fCallbackMethod, 5, cells.data());
    // Only a long or a real counts as an answer, a real losing its fraction (2.7 gives 2). A
    // method that returns nothing leaves 0, which means go on.
    int32_t result = 0;
    if (cells[0].fKind == CV_Long)
        result = cv_Get<int32_t>(cells[0], kCVOffPayload);
    else if (cells[0].fKind == CV_Real)
        result = int32_t(cv_Get<double>(cells[0], kCVOffPayload));
    // Has to follow the reading of the result, and runs whether or not the method succeeded.
    for (auto& c : cells)
        DisposeCV(&c);
    // A method that could not be run aborts the tool with the run's error, unless it had already
    // given a code of its own.
    if (run != 0 && result == 0)
        result = run;
    if (result != 0)
        Abort(result);
}

// ---------------------------------------------------------------------------
// The log

void GenericDataTools::GetLogPath(VString& outPath)
{
    // Chooses the log file at the first call and keeps it in fLogPath, so later calls name the
    // same file instead of taking the next one. The path stays empty when no log is wanted or no
    // folder is found.
    outPath.Clear();
    if (!fWithLog)
        return;
    if (fLogPath.IsEmpty()) {
        VString base;
        VRefPtr<VFolder> folder;
        const St8ZFolderDatabase* host = fCurrentDatabase ? Get8ZApplicationFolderDatabase() : nullptr;
        if (host != nullptr) {
            base = Get8ZLogBaseName(host);
            folder = VRefPtr<VFolder>(Retain8ZLogFolder(GetLogKind(), true, host), false);
        } else {
            if (fStructure)
                fStructure->GetPath().GetFileName(base, false);
            folder = VRefPtr<VFolder>(Retain8ZLogFolder(GetLogKind(), fStructure.Get(), fData.Get(), true, true, true),
                                      false);
        }
        // A folder set by the caller replaces the usual one, while the base name found above is
        // kept.
        if (!fLogFolder.IsEmpty())
            folder = VRefPtr<VFolder>(new VFolder(fLogFolder), false);
        if (!folder && fData) {
            // Without a structure file (a project opened from its package),
            // the logs go to the Logs folder beside the data file.
            VFilePath logs;
            if (fData->GetPath().GetFolder(logs)) {
                logs.ToSubFolder(VString("Logs"));
                folder = VRefPtr<VFolder>(new VFolder(logs), false);
            }
        }
        // The empty path makes _OpenLog leave fLog null, and Start then reports error 100.
        if (!folder)
            return;
        if (!folder->Exists())
            (void)folder->CreateRecursive();
        VRefPtr<VFile> file(RetainNext8ZLogFileForWrite(folder.Get(), GetLogKind(), base, fTimeStampedLog), false);
        if (file)
            fLogPath = file->GetPath().GetPath();
    }
    outPath = fLogPath;
}

void GenericDataTools::_Write(const std::string& inText)
{
    if (fLog != nullptr)
        std::fwrite(inText.data(), 1, inText.size(), fLog);
}

// The test for a negative depth matters because the conversion to size_t would turn it into a huge
// length.
void GenericDataTools::_Tabs() { _Write(std::string(size_t(fDepth > 0 ? fDepth : 0), '\t')); }

// Writes the heading and opens the root element, which stays open until _CloseLog. On failure fLog
// stays null, and the log methods then do nothing.
void GenericDataTools::_OpenLog()
{
    VString path;
    GetLogPath(path);
    if (path.IsEmpty())
        return;
    fLog = std::fopen(path.ToStdString().c_str(), "wb");
    if (fLog == nullptr)
        return;
    fDepth = 0;
    std::string structure = Utf8(GetStructurePath());
    VString fileName;
    // The name comes from the structure file, or from the application's folder when the tool works
    // on the open database and has no structure file.
    if (fStructure)
        fStructure->GetPath().GetFileName(fileName, false);
    else if (const St8ZFolderDatabase* host = fCurrentDatabase ? Get8ZApplicationFolderDatabase() : nullptr)
        fileName = host->GetNameWithoutExtension();
    std::string name = Utf8(fileName);
    _Write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
    _Write("<verifylog operation=\"" + Escape(Utf8(GetJobName()), false) + "\" name=\"" + Escape(name, false) +
           "\" structure=\"" + Escape(structure, false) + "\" data=\"" + Escape(Utf8(GetDataPath()), false) +
           "\" os=\"" + Escape(OSText(), false) + "\">\n");
    _Write("<start_timer time=\"" + NowText() + "\"/>\n");
}

// Closes what is still open from the inside out, so a job that stopped halfway leaves well-formed
// XML. With an error item open at depth 2 it writes the end of the error, two ends of step, the
// stop timer and the end of the root.
void GenericDataTools::_CloseLog()
{
    if (fLog == nullptr)
        return;
    if (fInItem)
        EndLogItem();
    while (fDepth > 0)
        EndLogIndentation();
    // Success depends on the errors the engine gave to the feedback; a cancellation is shown
    // separately by user_canceled, which is also true when the callback method asked for the
    // abort.
    const bool success = !HadEngineErrors();
    _Write("<stop_timer time=\"" + NowText() + "\" success=\"" + (success ? "true" : "false") + "\" user_canceled=\"" +
           (fAborted ? "true" : "false") + "\"/>\n");
    _Write("</verifylog>\n");
    std::fclose(fLog);
    fLog = nullptr;
}

// Each call needs a matching EndLogIndentation. Both do nothing without a log, so callers need not
// test for one.
void GenericDataTools::BeginLogIndentation(const VString& inTitle)
{
    if (fLog == nullptr)
        return;
    _Tabs();
    _Write("<step title=\"" + Escape(Utf8(inTitle), true) + "\">\n");
    ++fDepth;
}

void GenericDataTools::EndLogIndentation()
{
    if (fLog == nullptr || fDepth <= 0)
        return;
    // Lowered before the tabs are written, so that the end tag lines up with its start tag.
    --fDepth;
    _Tabs();
    _Write("</step>\n");
}

// Opens an item that AddLogItem fills and EndLogItem closes. Items cannot be nested: fItemTag
// holds a single tag, so a second start before the end would lose the first one.
void GenericDataTools::BeginErrorLogItem(int32_t inType, int32_t inNumber)
{
    if (fLog == nullptr)
        return;
    _Tabs();
    fItemTag = "error";
    _Write("<error error_type=\"" + std::to_string(inType) + "\" error_num=\"" + std::to_string(inNumber) + "\">");
    fInItem = true;
}

void GenericDataTools::BeginWarningLogItem(int32_t inType, int32_t inNumber)
{
    if (fLog == nullptr)
        return;
    _Tabs();
    fItemTag = "warning";
    _Write("<warning warning_type=\"" + std::to_string(inType) + "\" warning_num=\"" + std::to_string(inNumber) +
           "\">");
    fInItem = true;
}

void GenericDataTools::BeginInfoLogItem()
{
    if (fLog == nullptr)
        return;
    _Tabs();
    fItemTag = "info";
    _Write("<info>");
    fInItem = true;
}

// May be called several times for one item, the texts following each other without a separator.
// Control characters are named, so a tab in the text shows as "(TAB)".
void GenericDataTools::AddLogItem(const VString& inText)
{
    if (fLog != nullptr)
        _Write(Escape(Utf8(inText), true));
}

void GenericDataTools::AddLogItem(const char* inFormat, ...)
{
    va_list args;
    va_start(args, inFormat);
    std::string text = Format(inFormat, args);
    va_end(args);
    // The finished text goes to the VString form, which does not format again, so a percent sign
    // in an argument is harmless.
    AddLogItem(VString(text.c_str()));
}

void GenericDataTools::EndLogItem()
{
    if (fLog == nullptr || !fInItem)
        return;
    // The closing tag is the one the item opened with.
    fInItem = false;
    _Write(fItemTag.empty() ? "</info>\n" : "</" + fItemTag + ">\n");
}

void GenericDataTools::ReportInfo(const VString& inText)
{
    BeginInfoLogItem();
    AddLogItem(inText);
    EndLogItem();
}

// Builds one message from a localized text and names, logs it and sends it to the callback method.
// With list and index both 0 there is nothing to look up, and the first name is the whole message.
void GenericDataTools::_ReportItem(bool inError, int32_t inList, int32_t inIndex, const std::vector<VString>& inNames)
{
    std::string message;
    if (inList != 0 || inIndex != 0) {
        message = Utf8(Localized(inList, inIndex, ""));
        if (message.empty()) {
            // Without a localized text the numbers and names are given instead: list 8009, index
            // 12 and the name A make "8009/12 A".
            message = std::to_string(inList) + "/" + std::to_string(inIndex);
            for (const VString& n : inNames)
                if (!n.IsEmpty())
                    message += " " + Utf8(n);
        } else {
            // Placeholders "{Name}", "{Name2}", "{Name3}", "{Name4}".
            static const char* const kNames[4] = {"{Name}", "{Name2}", "{Name3}", "{Name4}"};
            // With the names A and B, "{Name2} in {Name}" becomes "B in A". A placeholder without
            // a name is removed, and names after the fourth are not used.
            for (int i = 0; i < 4; ++i) {
                const std::string key = kNames[i];
                const std::string value = size_t(i) < inNames.size() ? Utf8(inNames[size_t(i)]) : std::string();
                // The search goes on behind the inserted value, otherwise a name that itself
                // contains the placeholder would be replaced without end.
                for (size_t at = message.find(key); at != std::string::npos; at = message.find(key, at + value.size()))
                    message.replace(at, key.size(), value);
            }
        }
    } else if (!inNames.empty()) {
        message = Utf8(inNames[0]);
    }
    // Done here so that the log and the callback method get the same text; AddLogItem would
    // otherwise write a line feed as "(LF)".
    for (char& c : message)
        if (static_cast<unsigned char>(c) < 32)
            c = ' ';
    if (inError)
        BeginErrorLogItem(0, 0);
    else
        BeginWarningLogItem(0, 0);
    AddLogItem(VString(message.c_str()));
    EndLogItem();
    // Sent after the item is closed, and also when there is no log. The method's answer may abort
    // the tool.
    CallCallbackMethod(inError ? kEvent_Error : kEvent_Warning, kObject_Reported, VString(message.c_str()), 0, 0);
}

void GenericDataTools::ReportError(int32_t inList, int32_t inIndex, const VString& inName, const VString& inName2,
                                   const VString& inName3, const VString& inName4)
{
    _ReportItem(true, inList, inIndex, {inName, inName2, inName3, inName4});
}

void GenericDataTools::ReportWarning(int32_t inList, int32_t inIndex, const VString& inName, const VString& inName2,
                                     const VString& inName3, const VString& inName4)
{
    _ReportItem(false, inList, inIndex, {inName, inName2, inName3, inName4});
}

// A kind other than kProblem_Error is reported as a warning.
void GenericDataTools::ReportProblem(EProblemKind inKind, int32_t inList, int32_t inItem,
                                     const std::vector<VString>& inValues)
{
    _ReportItem(inKind == kProblem_Error, inList, inItem, inValues);
}

// For failures of the tool itself. The text is not localized, and it reaches both the log and the
// callback method.
void GenericDataTools::NotifyInternalError(const char* inFormat, ...)
{
    va_list args;
    va_start(args, inFormat);
    std::string text = Format(inFormat, args);
    va_end(args);
    BeginErrorLogItem(0, 0);
    AddLogItem(VString(text.c_str()));
    EndLogItem();
    CallCallbackMethod(kEvent_Error, fObjectKind, VString(text.c_str()), 0, 0);
}

// Goes to the log alone and calls no method. The given text is used when the key has no
// translation.
void GenericDataTools::LogError(VError inCode, const VString& inKey, const VString& inText)
{
    VString message = inText;
    if (V8ZLocalizationManager* manager = GetApplicationLocalizationManager()) {
        VString key = inKey, found;
        // The prefix is seven characters long and not part of the key:
        // ":xliff:TOOLS_StartVerifying" is looked up as "TOOLS_StartVerifying".
        if (key.ToStdString().rfind(":xliff:", 0) == 0)
            key = VString(key.ToStdString().substr(7).c_str());
        if (manager->LocalizeStringWithKey(key, found) && !found.IsEmpty())
            message = found;
    }
    // The upper 32 bits of the code become error_type and the lower 32 bits error_num:
    // 0x0000000200000003 is logged as type 2, number 3.
    BeginErrorLogItem(int32_t(uint64_t(inCode) >> 32), int32_t(uint64_t(inCode) & 0xFFFFFFFFu));
    AddLogItem(message);
    EndLogItem();
}

VError GenericDataTools::MoveFile(const VFilePath& inFile, const VFilePath& inDestination)
{
    const std::string from = Utf8(inFile.GetPath()), to = Utf8(inDestination.GetPath());
    if (fLog != nullptr)
        _Write("<move from=\"" + Escape(from, false) + "\" to=\"" + Escape(to, false) + "\">\n");
    std::error_code ec;
    // A rename does not copy, so a destination on another file system fails. The error code form
    // keeps it from throwing, and a failure is returned as error 1.
    std::filesystem::rename(from, to, ec);
    VError err = ec ? MakeError(kCOMPONENT_TOOLBOX, 1) : VE_OK;
    if (fLog != nullptr) {
        if (err != VE_OK) {
            _Tabs();
            _Write("<error/>\n");
        }
        _Write("</move>\n");
    }
    return err;
}

VError GenericDataTools::MoveFolder(const VFilePath& inFolder, const VFilePath& inDestination)
{
    std::string from = Utf8(inFolder.GetPath()), to = Utf8(inDestination.GetPath());
    // Trailing slashes are removed so that the folder can be passed as a file path: "/a/b//"
    // becomes "/a/b". The size test keeps the root "/" from becoming empty.
    while (from.size() > 1 && from.back() == '/')
        from.pop_back();
    while (to.size() > 1 && to.back() == '/')
        to.pop_back();
    return MoveFile(VFilePath(VString(from.c_str())), VFilePath(VString(to.c_str())));
}

// ---------------------------------------------------------------------------
// The engine's feedback

int32_t VDataToolsIntfFeedback::AddProblem(const VValueBag& inProblem)
{
    // Fields that the bag lacks keep these zeros and empty texts, which is why the results of the
    // reads are ignored.
    int32_t type = 0, number = 0, level = 0;
    VString text, typeText;
    (void)inProblem.GetLong(VValueBag::StKey(db8zproblem::kProblemType), type);
    (void)inProblem.GetLong(VValueBag::StKey(db8zproblem::kErrorNumber), number);
    (void)inProblem.GetLong(VValueBag::StKey(db8zproblem::kErrorLevel), level);
    (void)inProblem.GetString(VValueBag::StKey(db8zproblem::kErrorText), text);
    (void)inProblem.GetString(VValueBag::StKey(db8zproblem::kProblemTypeText), typeText);
    bool asWarning = level == db8zproblem::kLevelWarning;
    if (level == db8zproblem::kLevelError) {
        ++fErrors;
        fHasErrors = true;
        // While repairing, an error of the engine is logged as a warning and counted as one too,
        // so that the limit for warnings applies to it. HasErrors has been set all the same.
        if (fTools->IsRepairing()) {
            asWarning = true;
            ++fWarnings;
        }
    } else if (asWarning) {
        ++fWarnings;
    } else {
        // Problems of another level are neither counted nor logged.
        return 0;
    }
    const std::string message = typeText.ToStdString() + " : " + text.ToStdString();
    // Beyond kMaxItems a problem is only counted, and CloseProgression reports the excess in one
    // item. This keeps a badly damaged file from flooding the log and the callback method.
    if (asWarning && fWarnings <= kMaxItems) {
        fTools->BeginWarningLogItem(type, number);
        fTools->AddLogItem(VString(message.c_str()));
        fTools->EndLogItem();
        fTools->CallCallbackMethod(GenericDataTools::kEvent_Warning, fTools->GetObjectKind(), VString(message.c_str()),
                                   fObject, fSecond);
    } else if (!asWarning && fErrors <= kMaxItems) {
        fTools->BeginErrorLogItem(type, number);
        fTools->AddLogItem(VString(message.c_str()));
        fTools->EndLogItem();
        fTools->CallCallbackMethod(GenericDataTools::kEvent_Error, fTools->GetObjectKind(), VString(message.c_str()),
                                   fObject, fSecond);
    }
    // -1 asks the engine to stop, after the problem has been counted and reported. Warnings and
    // error number 143 do not stop it.
    if (fTools->StopsOnEngineErrors() && !asWarning && number != 143)
        return -1;
    return 0;
}

void VDataToolsIntfFeedback::OpenProgression(const VString& inTitle, int64_t /*inMaximum*/)
{
    fErrors = fWarnings = 0;
    // The outermost progression has no title to return to. With A opened and then B inside it,
    // closing B restores A and closing A clears the title.
    if (fDepth > 0)
        fTitles.push_back(fTools->fProgressTitle);
    ++fDepth;
    fTools->BeginLogIndentation(inTitle);
    fTools->fProgressTitle = inTitle;
}

void VDataToolsIntfFeedback::CloseProgression()
{
    // The summaries come before the step is ended and the counts are reset, so they stand inside
    // the step they belong to. With five warnings more than kMaxItems the text ends in " : 5".
    if (fWarnings > kMaxItems) {
        const std::string text =
            fTools->Localized(8009, 13, "Other warnings").ToStdString() + " : " + std::to_string(fWarnings - kMaxItems);
        fTools->BeginWarningLogItem(0, 0);
        fTools->AddLogItem(VString(text.c_str()));
        fTools->EndLogItem();
        fTools->CallCallbackMethod(GenericDataTools::kEvent_Warning, fTools->GetObjectKind(), VString(text.c_str()),
                                   fObject, fSecond);
    }
    if (fErrors > kMaxItems) {
        const std::string text =
            fTools->Localized(8009, 1, "Other errors").ToStdString() + " : " + std::to_string(fErrors - kMaxItems);
        fTools->BeginErrorLogItem(0, 0);
        fTools->AddLogItem(VString(text.c_str()));
        fTools->EndLogItem();
        fTools->CallCallbackMethod(GenericDataTools::kEvent_Error, fTools->GetObjectKind(), VString(text.c_str()),
                                   fObject, fSecond);
    }
    fTools->EndLogIndentation();
    fErrors = fWarnings = 0;
    if (fDepth > 0)
        --fDepth;
    if (!fTitles.empty()) {
        fTools->fProgressTitle = fTitles.back();
        fTitles.pop_back();
    } else {
        fTools->fProgressTitle.Clear();
    }
}

VError VDataToolsIntfFeedback::Progress(int64_t inValue, int64_t inMaximum)
{
    // Asked before the work so that a cancelled tool reports nothing more, and again after it
    // because the callback method run by Progress may have aborted the tool.
    if (fTools->IsAbort())
        return fTools->GetAbortError();
    fTools->Progress(inValue, inMaximum);
    return fTools->IsAbort() ? fTools->GetAbortError() : VE_OK;
}

void VDataToolsIntfFeedback::SetProgressTitle(const VString& inTitle) { fTools->fProgressTitle = inTitle; }

bool VDataToolsIntfFeedback::AcceptDotsInTableAndFieldNames() { return true; }

}   // namespace ovak
