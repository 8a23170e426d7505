// The backup settings: the XML file under "/Preferences8Z/Backup/", the
// defaults, the destination relative to the database folder, the stream
// form and the size estimate of the next archive.
#include "maintenance/VBackupPref.h"

#include "maintenance/VBackupServerRequests.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <mutex>

#include "opening/chain/V8ZOpeningHost.h"
#include "opening/folders/V8ZFolders.h"
#include "platform/core/VFile.h"
#include "platform/core/VFolder.h"
#include "platform/core/VStream.h"
#include "platform/xml/VXMLDom.h"

namespace ovak {

namespace {

// Load, Save, FromString and Delete hold this lock while they touch the settings file. It is not
// recursive: a method that already holds it must not call another of these four. LoadFile and
// ResetDefaultPreferences take no lock themselves, because Load calls them with it held.
std::mutex sBackupPrefSaveLoadMutex;
// Null until SetAlertProc installs a handler; Alert then uses opening_Alert.
VBackupPref::AlertProc sAlert = nullptr;

// The names are parts of the XML paths, so a changed spelling makes existing weekly nodes
// unreadable. The list starts with Monday while fDayEnabled and fDayStart start with Sunday, so
// each loop over it converts the index with DayOfName: i = 0 gives 1 (Monday), i = 6 gives 0
// (Sunday).
const char* const kWeekdays[7] = {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"};
// The weekday number (0 Sunday) of the i-th name above.
int32_t DayOfName(int i) { return (i + 1) % 7; }

constexpr VError VE_BACKUP_PREF_FILE_MISSING = MakeError(kCOMPONENT_TOOLBOX, 205);
// Answered by Save and FromString alike, both for an empty path and for a write that fails.
constexpr VError VE_BACKUP_PREF_CANNOT_WRITE = MakeError(kCOMPONENT_TOOLBOX, 619);

// Bounds on what a stream form may claim.
constexpr int32_t kMaxStreamAttachments = 4096;

// Callers pass the part after the common root: "Settings/General/IncludeDataFile" becomes
// "/Preferences8Z/Backup/Settings/General/IncludeDataFile".
VString P(const char* inTail)
{
    VString path("/Preferences8Z/Backup/");
    path.AppendCString(inTail);
    return path;
}

// One pair of a text in the XML file and its code in VBackupPrefValues. The first entry of each
// table has code 0 and is the fallback in both directions, so it must stay first.
struct Coded {
    const char* fText;
    int32_t fCode;
};
const Coded kCompression[] = {{"None", 0}, {"Fast", 1}, {"Compact", 2}};
// The codes do not rise with the names here: "High" is 8 and "Low" is 32, since the code counts
// data records per parity record and fewer records mean more parity. In kInterlacing the codes
// rise with the names.
const Coded kRedundancy[] = {{"None", 0}, {"Low", 32}, {"Medium", 16}, {"High", 8}};
const Coded kInterlacing[] = {{"None", 0}, {"Low", 16}, {"Medium", 32}, {"High", 64}};
const Coded kFrequency[] = {{"Never", 0}, {"Hourly", 1}, {"Daily", 2}, {"Weekly", 3}, {"Monthly", 4}};

template <size_t N>
const char* TextOf(const Coded (&inTable)[N], int32_t inCode)
{
    // A linear search is enough for tables of this size. A code that the table lacks is written as
    // its first text: a redundancy of 10, which FromStream accepts, becomes "None" in the file.
    for (const Coded& c : inTable)
        if (c.fCode == inCode)
            return c.fText;
    return inTable[0].fText;
}

// The text compared without regard to case; an unknown text reads as 0. A
// decimal number is taken as the code itself (files written by hand).
template <size_t N>
int32_t CodeOf(const Coded (&inTable)[N], const VString& inText)
{
    // The comparison ignores case, so "compact" and "Compact" both give 2.
    for (const Coded& c : inTable)
        if (inText.EqualToString(VString(c.fText), false))
            return c.fCode;
    return 0;
}

bool GetBool(const VXmlPrefs& inDoc, const char* inPath, bool inDefault = false)
{
    bool value = inDefault;
    // The default is assigned again after a failed read, so the result does not depend on what the
    // call left in value.
    if (!inDoc.GetNodeBool(P(inPath), value))
        value = inDefault;
    return value;
}

int32_t GetLong(const VXmlPrefs& inDoc, const char* inPath, int32_t inDefault = 0)
{
    VString text;
    // A node that is present but empty counts as missing and gives the default too.
    if (!inDoc.GetNodeText(P(inPath), text) || text.IsEmpty())
        return inDefault;
    return int32_t(text.GetLong());
}

// Gives whole seconds, the unit of the values; a missing or unreadable node reads as 0, which is
// midnight for a time of day and no delay for TryToBackupAfter.
int32_t GetHour(const VXmlPrefs& inDoc, const char* inPath)
{
    VDuration d;
    return inDoc.GetNodeHour(P(inPath), d) ? int32_t(d.ConvertToSeconds()) : 0;
}

// A missing node and an empty one look the same to the caller: both give an empty text.
// CopyFromXmlPrefs relies on this for the destination and for the redundancy.
VString GetText(const VXmlPrefs& inDoc, const char* inPath)
{
    VString text;
    (void)inDoc.GetNodeText(P(inPath), text);
    return text;
}

// The values hold seconds and VDuration takes milliseconds, hence the factor: 3600 is written as a
// duration of 3600000 ms. GetHour makes the opposite conversion.
void SetHour(VXmlPrefs& ioDoc, const char* inPath, int64_t inSeconds)
{
    (void)ioDoc.SetNodeHour(P(inPath), VDuration(inSeconds * 1000));
}

// Load and Save can reach this with sBackupPrefSaveLoadMutex held, so an installed handler must
// not call back into Load, Save, FromString or Delete.
void Alert(const VString& inText)
{
    if (sAlert != nullptr)
        sAlert(inText);
    else
        opening_Alert(inText);
}

// The emptiness test must come first, as it guards the read of the first character.
bool StartsWithDot(const VString& inText) { return !inText.IsEmpty() && inText.GetCPointer()[0] == '.'; }

// "YYYY-MM-DDTHH:MM:SS" read as decimal numbers; false for another shape.
bool ReadDateTimeText(const VString& inText, bool inDate, int32_t outFields[3])
{
    const std::string s = inText.ToStdString();
    int a = 0, b = 0, c = 0;
    if (inDate) {
        // The scan stops at the first character that is not part of the third number, so the time
        // part does no harm: "2024-03-05T10:20:30" gives 2024, 3, 5.
        if (std::sscanf(s.c_str(), "%d-%d-%d", &a, &b, &c) != 3)
            return false;
    } else {
        // For the time, reading starts just after the 'T': the same text gives 10, 20, 30. A text
        // without a 'T' is refused.
        const size_t t = s.find('T');
        if (t == std::string::npos || std::sscanf(s.c_str() + t + 1, "%d:%d:%d", &a, &b, &c) != 3)
            return false;
    }
    // The result is stored only after all three numbers were read, so a refused text leaves
    // outFields untouched. The numbers are not checked against calendar or clock ranges here.
    outFields[0] = a;
    outFields[1] = b;
    outFields[2] = c;
    return true;
}

}   // namespace

// ---------------------------------------------------------------------------
// Values

bool VBackupPrefValues::SetDestinationFolder(const VString& inFolder)
{
    // A path that is not a folder leaves the present destination in place. Callers with a path of
    // unknown form, such as CopyFromXmlPrefs, turn it into a folder first.
    VFilePath path(inFolder);
    if (!path.IsFolder())
        return false;
    fDestinationFolder = path.GetPath();
    return true;
}

bool VBackupPrefValues::EnableBackupOnDay(int32_t inDay, bool inOn)
{
    // The range check comes before the cast to size_t, which would turn a negative day into a huge
    // index.
    if (inDay < 0 || inDay > 6)
        return false;
    fDayEnabled[size_t(inDay)] = inOn;
    return true;
}

bool VBackupPrefValues::IsBackupEnabledOnDay(int32_t inDay) const
{
    return inDay >= 0 && inDay <= 6 && fDayEnabled[size_t(inDay)];
}

bool VBackupPrefValues::SetStartTimeOnDay(int32_t inDay, int32_t inSeconds)
{
    // The frequency has to be set before the day times: with any other frequency the call stores
    // nothing and answers false.
    if (fFrequency != kBackupFrequency_Weekly || inDay < 0 || inDay > 6)
        return false;
    // Wraps the time into 0 to 86399. The remainder of a negative number is negative or zero in
    // C++, so a day is added before the second remainder: -3600 becomes 82800 (23:00), and 90000
    // becomes 3600 (01:00).
    fDayStart[size_t(inDay)] = ((inSeconds % 86400) + 86400) % 86400;
    return true;
}

int32_t VBackupPrefValues::GetStartTimeOnDay(int32_t inDay) const
{
    return fDayStart[size_t(inDay >= 1 && inDay <= 6 ? inDay : 0)];
}

// The order and width of these writes are the format itself. FromStream reads the same sequence
// with no tags or field names, so both must change together, and so must the two ends of a
// connection. The archive check flag, the journal flag, the current backup set and the last backup
// time are not part of it.
VError VBackupPrefValues::ToStream(VStream& ioStream) const
{
    ioStream.PutByte(fIncludeStructureFile);
    ioStream.PutByte(fIncludeDataFile);
    ioStream.PutByte(fIncludeAltStructFile);
    ioStream.PutLong(int32_t(fAttachments.size()));
    for (const VString& a : fAttachments)
        ioStream.PutString(a);
    ioStream.PutString(fDestinationFolder);
    ioStream.PutByte(fKeepEnabled);
    ioStream.PutLong(fKeepCount);
    // This flag travels as a 4-byte long, unlike the other flags, which take one byte; FromStream
    // reads it back with GetLong.
    ioStream.PutLong(fBackupIfDataChange ? 1 : 0);
    ioStream.PutByte(fEraseOldBackupBefore);
    ioStream.PutLong(int32_t(fSegmentSizeMB));
    ioStream.PutByte(fTryAtNextScheduledDate);
    // Durations and times of day travel in milliseconds: a delay of 90 seconds is sent as 90000.
    ioStream.PutLong8(fTryAfterSeconds * 1000);
    ioStream.PutLong(fFrequency);
    ioStream.PutLong(fHourlyEvery);
    ioStream.PutLong8(int64_t(fHourlyStart) * 1000);
    ioStream.PutLong(fDailyEvery);
    ioStream.PutLong8(int64_t(fDailyStart) * 1000);
    ioStream.PutLong(fWeeklyEvery);
    // Days are sent Monday first and Sunday last, as in kWeekdays: first the seven times, then the
    // seven flags.
    for (int i = 0; i < 7; ++i)
        ioStream.PutLong8(int64_t(fDayStart[size_t(DayOfName(i))]) * 1000);
    for (int i = 0; i < 7; ++i)
        ioStream.PutByte(fDayEnabled[size_t(DayOfName(i))]);
    ioStream.PutLong(fMonthlyEvery);
    ioStream.PutLong8(int64_t(fMonthlyStart) * 1000);
    ioStream.PutLong(fMonthlyDay);
    ioStream.PutWord(0);   // the last backup error: filled by the sender
    ioStream.PutByte(fAbortIfBackupFail);
    ioStream.PutLong(fRetryCountBeforeAbort);
    ioStream.PutLong(fCompression);
    ioStream.PutLong(int32_t(fRedundancy));
    ioStream.PutLong(int32_t(fInterlacing));
    ioStream.PutByte(fAutomaticRestore);
    ioStream.PutByte(fAutomaticLogIntegration);
    return ioStream.PutByte(fAutomaticRestart);
}

VError VBackupPrefValues::FromStream(VStream& ioStream)
{
    // Reading goes into a copy that replaces the object only at the very end, so a truncated or
    // refused stream changes nothing. As the copy starts from the present values, the fields that
    // the stream does not carry keep theirs.
    VBackupPrefValues v(*this);
    // Converts milliseconds to seconds and wraps them into one day: 90000000 ms is 90000 s and
    // gives 3600, -1000 ms gives 86399.
    auto timeOfDay = [&ioStream]() {
        const int64_t ms = ioStream.GetLong8();
        return int32_t(((ms / 1000) % 86400 + 86400) % 86400);
    };
    v.fIncludeStructureFile = ioStream.GetByte() != 0;
    v.fIncludeDataFile = ioStream.GetByte() != 0;
    v.fIncludeAltStructFile = ioStream.GetByte() != 0;
    const int32_t count = ioStream.GetLong();
    // The stream is tested before the count is used, so that a failed read is answered with its
    // own error and not as bad data.
    if (ioStream.GetLastError() != VE_OK)
        return ioStream.GetLastError();
    // Each text takes at least its 4-byte length.
    if (count < 0 || count > kMaxStreamAttachments || int64_t(count) * 4 > ioStream.GetRemaining())
        return ioStream.SetError(VE_STREAM_BAD_DATA);
    // The copy still holds the present attachments; without this the received ones would be added
    // after them.
    v.fAttachments.clear();
    // The loop also ends at the first read error. The error is not answered here but after the
    // last field, where the whole copy is dropped.
    for (int32_t i = 0; i < count && ioStream.GetLastError() == VE_OK; ++i) {
        VString a;
        ioStream.GetString(a);
        v.fAttachments.push_back(a);
    }
    ioStream.GetString(v.fDestinationFolder);
    v.fKeepEnabled = ioStream.GetByte() != 0;
    v.fKeepCount = ioStream.GetLong();
    v.fBackupIfDataChange = ioStream.GetLong() != 0;
    v.fEraseOldBackupBefore = ioStream.GetByte() != 0;
    // The cast to unsigned keeps the bits. For redundancy and interlacing below, a negative number
    // therefore becomes very large, -1 being 4294967295, and is refused by the limit of 1024.
    v.fSegmentSizeMB = uint32_t(ioStream.GetLong());
    v.fTryAtNextScheduledDate = ioStream.GetByte() != 0;
    // This is a delay and not a time of day, so it is not wrapped and may be longer than 24 hours.
    v.fTryAfterSeconds = ioStream.GetLong8() / 1000;
    v.fFrequency = ioStream.GetLong();
    v.fHourlyEvery = ioStream.GetLong();
    v.fHourlyStart = timeOfDay();
    v.fDailyEvery = ioStream.GetLong();
    v.fDailyStart = timeOfDay();
    v.fWeeklyEvery = ioStream.GetLong();
    for (int i = 0; i < 7; ++i)
        v.fDayStart[size_t(DayOfName(i))] = timeOfDay();
    for (int i = 0; i < 7; ++i)
        v.fDayEnabled[size_t(DayOfName(i))] = ioStream.GetByte() != 0;
    v.fMonthlyEvery = ioStream.GetLong();
    v.fMonthlyStart = timeOfDay();
    v.fMonthlyDay = ioStream.GetLong();
    (void)ioStream.GetWord();   // the last backup error of the sender
    v.fAbortIfBackupFail = ioStream.GetByte() != 0;
    v.fRetryCountBeforeAbort = ioStream.GetLong();
    v.fCompression = ioStream.GetLong();
    v.fRedundancy = uint32_t(ioStream.GetLong());
    v.fInterlacing = uint32_t(ioStream.GetLong());
    v.fAutomaticRestore = ioStream.GetByte() != 0;
    v.fAutomaticLogIntegration = ioStream.GetByte() != 0;
    v.fAutomaticRestart = ioStream.GetByte() != 0;
    // This must come before the range checks, since values read after an error mean nothing and
    // would hide the stream's own error.
    if (ioStream.GetLastError() != VE_OK)
        return ioStream.GetLastError();
    // Values the filters and the scheduler cannot use are refused.
    if (v.fCompression < 0 || v.fCompression > 2 || v.fRedundancy > 1024 || v.fInterlacing > 1024 || v.fFrequency < 0 ||
        v.fFrequency > 4 || v.fMonthlyDay < 1 || v.fMonthlyDay > kBackupLastDayOfMonth)
        return ioStream.SetError(VE_STREAM_BAD_DATA);
    *this = std::move(v);
    return VE_OK;
}

// ---------------------------------------------------------------------------
// Settings of a database

VBackupPref::VBackupPref(const VFilePath& inStructure, const VFilePath& inData, const VFilePath& inSettingsFile,
                         BACKUP_TYPE inKind, bool inMayDelete)
{
    Init(inStructure, inData, inSettingsFile, inKind, inMayDelete);
}

void VBackupPref::Init(const VFilePath& inStructure, const VFilePath& inData, const VFilePath& inSettingsFile,
                       BACKUP_TYPE inKind, bool inMayDelete)
{
    // Also serves to bind an existing object to another database. The values in fValues are not
    // touched; Load has to be called to get those of the new settings file.
    fStructure = inStructure;
    fData = inData;
    fSettingsFile = inSettingsFile;
    fKind = inKind;
    fMayDelete = inMayDelete;
    fDatabaseFolder.Clear();
    // GetFolder fills fDatabaseFolder first; for a structure with the "8ZProject" extension the
    // folder one level up is then taken. "/db/Project/x.8ZProject" thus gives "/db/", the base for
    // relative destinations and attachments.
    if (inStructure.GetFolder(fDatabaseFolder) && inStructure.MatchExtension(VString("8ZProject")))
        fDatabaseFolder.ToParent();
    // Zero means "not measured yet" to EvaluateNextBackupSize, so sizes of a former database do
    // not influence the new one's estimate.
    fBaselineSize = fLastMeasuredSize = fLastEstimate = 0;
}

void VBackupPref::SetAlertProc(AlertProc inProc) { sAlert = inProc; }

VError VBackupPref::Load(bool inSaveIfMissing, bool inIsProject)
{
    // A remote client's settings are its server's (kept as they were when
    // the server does not answer).
    if (IBackupServerRequests* server = xBackupGetServerRequests()) {
        VString unused;
        // The server call fills a copy, so an answer that fails halfway cannot leave fValues
        // partly changed.
        VBackupPrefValues values = fValues;
        if (server->GetSettings(fKind, false, unused, values))
            fValues = values;
        return VE_OK;
    }
    // Only notes that a save is needed. Save locks the same mutex, so it can run only after the
    // block below has released it; a call inside the block would lock the mutex twice on one
    // thread.
    bool save = false;
    {
        std::lock_guard<std::mutex> lock(sBackupPrefSaveLoadMutex);
        if (!fSettingsFile.IsEmpty() && VFile(fSettingsFile).Exists()) {
            (void)LoadFile(fSettingsFile, inIsProject);
        } else {
            ResetDefaultPreferences(inIsProject);
            save = inSaveIfMissing;
        }
    }
    return save ? Save() : VE_OK;
}

// Replaces the values with those of the file. Load uses it for the settings file and
// ResetDefaultPreferences for the template. It is not told which of the two it reads, so an alert
// names the path.
VError VBackupPref::LoadFile(const VFilePath& inFile, bool inIsProject)
{
    VFile file(inFile);
    if (inFile.IsEmpty() || !file.Exists())
        return VE_BACKUP_PREF_FILE_MISSING;
    VXmlPrefs doc;
    doc.SetFile(inFile);
    if (doc.InitFromXmlFile() && doc.GetDocument() != nullptr) {
        CopyFromXmlPrefs(doc);
        return VE_OK;
    }
    // A failure without a message from the parser raises no alert, but the two defaults below are
    // set all the same. The other values stay as they were before the call.
    if (!doc.GetLastError().IsEmpty()) {
        VString text(inFile.GetPath());
        text.AppendCString("\r\n");
        text.AppendString(doc.GetLastError());
        Alert(text);
    }
    fValues.fIncludeStructureFile = !inIsProject;
    fValues.fDestinationFolder = fDatabaseFolder.GetPath();
    return VE_OK;
}

// Builds the defaults in three layers, each over the one before: the initial values of
// VBackupPrefValues, the template if there is one, then SetDefaultBackupPolicy. The last layer
// replaces the template's structure flag, destination and attachments, which depend on the
// database. Load calls this with the mutex held, so the template is read with LoadFile and not
// with Load.
void VBackupPref::ResetDefaultPreferences(bool inIsProject)
{
    // The template's values, over those of a new VBackupPrefValues (a
    // missing template leaves these).
    fValues = VBackupPrefValues();
    const VFilePath model = xBackupGetTemplateFile();
    if (!model.IsEmpty() && VFile(model).Exists())
        (void)LoadFile(model, inIsProject);
    SetDefaultBackupPolicy(inIsProject);
}

namespace {
// Atomic, so the query can be installed on one thread while another one asks; null stands for no
// query.
std::atomic<bool (*)()> sDefaultPolicyQuery{nullptr};
std::mutex sTemplateMutex;
VFilePath sTemplateFile;
// Tells "set to an empty path", which means no template, from "never set", which means the one in
// the resources folder.
bool sTemplateSet = false;
}   // namespace

bool UseDefaultBackupPolicy()
{
    // The pointer is loaded once, so the null test and the call use the same function even if
    // another thread replaces it in between.
    bool (*query)() = sDefaultPolicyQuery.load();
    return query == nullptr || query();
}

void xBackupSetDefaultPolicyQuery(bool (*inQuery)()) { sDefaultPolicyQuery.store(inQuery); }

VFilePath xBackupGetTemplateFile()
{
    {
        std::lock_guard<std::mutex> lock(sTemplateMutex);
        if (sTemplateSet)
            return sTemplateFile;
    }
    // The lock is already released here, so it is not held during the folder lookup. AdoptRef
    // takes over the reference that Retain8ZFolder returns, and the VRefPtr releases it on every
    // way out.
    VRefPtr<VFolder> resources = AdoptRef(Retain8ZFolder(eFolder_ApplicationResourcesNoCreate, false, nullptr));
    if (!resources)
        return VFilePath();
    VFilePath path = resources->GetPath();
    path.ToSubFile(VString(VBackupPref::kTemplateName));
    return path;
}

void xBackupSetTemplateFile(const VFilePath& inFile)
{
    std::lock_guard<std::mutex> lock(sTemplateMutex);
    sTemplateFile = inFile;
    sTemplateSet = true;
}

void VBackupPref::SetDefaultBackupPolicy(bool inIsProject)
{
    fValues.fIncludeStructureFile = !inIsProject;
    fValues.fDestinationFolder = fDatabaseFolder.GetPath();
    // Emptied before the companions are added: AddDataFileCompanionToBackupPref only appends, so a
    // second call of this method would otherwise list each of them twice.
    fValues.fAttachments.clear();
    AddDataFileCompanionToBackupPref(VString("8ZIndx"));
    AddDataFileCompanionToBackupPref(VString("8ZSyncData"));
    AddDataFileCompanionToBackupPref(VString("8ZSyncHeader"));
}

void VBackupPref::AddDataFileCompanionToBackupPref(const VString& inExtension)
{
    // Without a data file there is nothing to derive a companion name from, and no attachment is
    // added.
    if (fData.IsEmpty())
        return;
    VFilePath companion(fData);
    companion.SetExtension(inExtension);
    VString text;
    // A companion that can be expressed relative to the database folder is stored with "./" in
    // front, such as "./x.8ZIndx", so the entry remains right when the whole folder is moved.
    // Otherwise its full path is stored. No test is made that the file exists.
    if (!fDatabaseFolder.IsEmpty() && companion.GetRelativePath(fDatabaseFolder, text)) {
        VString relative("./");
        relative.AppendString(text);
        text = relative;
    } else {
        text = companion.GetPath();
    }
    fValues.fAttachments.push_back(text);
}

VError VBackupPref::Save(const VFilePath* inFile, bool inFullDestination)
{
    if (IBackupServerRequests* server = xBackupGetServerRequests()) {
        // The null text tells PutSettings to take the values; FromString passes a text instead. A
        // path given in inFile plays no part when there is a server.
        uint64_t unused = 0;
        return server->PutSettings(fKind, nullptr, fValues, unused) ? VE_OK : VE_STREAM_CANNOT_READ;
    }
    std::lock_guard<std::mutex> lock(sBackupPrefSaveLoadMutex);
    const VFilePath path = inFile != nullptr ? *inFile : fSettingsFile;
    if (path.IsEmpty())
        return VE_BACKUP_PREF_CANNOT_WRITE;
    VXmlPrefs doc;
    doc.SetFile(path);
    // A file that does not parse is reported but does not stop the save. A failure with no message
    // goes on without an alert.
    if (!doc.InitFromXmlFile() && !doc.GetLastError().IsEmpty()) {
        VString text(path.GetPath());
        text.AppendCString("\r\n");
        text.AppendString(doc.GetLastError());
        Alert(text);   // then overwritten
    }
    CopyToXmlPrefs(doc, inFullDestination);
    return doc.SaveOnDisk() ? VE_OK : VE_BACKUP_PREF_CANNOT_WRITE;
}

void VBackupPref::CopyToXmlPrefs(VXmlPrefs& ioDocument, bool inFullDestination) const
{
    const VBackupPrefValues& v = fValues;
    // The document may hold the nodes of the file that Save has just read, so it is emptied before
    // the values are written. The values of the "DataBase" section are not written back.
    ioDocument.Clear();
    ioDocument.SetGlobalCreationNamespace(kNamespace);
    auto b = [&ioDocument](const char* inPath, bool inValue) { (void)ioDocument.SetNodeBool(P(inPath), inValue); };
    auto l = [&ioDocument](const char* inPath, int32_t inValue) { (void)ioDocument.SetNodeLong(P(inPath), inValue); };
    auto t = [&ioDocument](const char* inPath, const char* inText) {
        (void)ioDocument.SetNodeText(P(inPath), VString(inText));
    };
    // The paths from here on must stay the same as those in CopyFromXmlPrefs: a node written under
    // another name would be read back as missing and take its default.
    b("Settings/Advanced/BackupFailure/TryBackupAtTheNextScheduledDate", v.fTryAtNextScheduledDate);
    SetHour(ioDocument, "Settings/Advanced/BackupFailure/TryToBackupAfter", v.fTryAfterSeconds);
    b("Settings/Advanced/AutomaticRestore", v.fAutomaticRestore);
    b("Settings/Advanced/AutomaticLogIntegration", v.fAutomaticLogIntegration);
    b("Settings/Advanced/AutomaticRestart", v.fAutomaticRestart);
    b("Settings/General/IncludeStructureFile", v.fIncludeStructureFile);
    b("Settings/General/IncludeDataFile", v.fIncludeDataFile);
    b("Settings/General/IncludeAltStructFile", v.fIncludeAltStructFile);
    b("Settings/Advanced/BackupIfDataChange", v.fBackupIfDataChange);
    b("Settings/Advanced/SetNumber/Enable", v.fKeepEnabled);
    l("Settings/Advanced/SetNumber/Value", v.fKeepCount);
    // Save normally asks for the relative form, which follows the database when it is moved.
    // ToString asks for the full one, as its text may be read away from the database folder.
    VString destination;
    if (inFullDestination)
        destination = v.fDestinationFolder;
    else
        ComputeBackupRelativePath(destination);
    (void)ioDocument.SetNodeText(P("Settings/General/DestinationFolder"), destination);
    (void)ioDocument.SetNodeArrayText(P("Settings/General/IncludesFiles"), v.fAttachments);
    t("Settings/Advanced/CompressionRate", TextOf(kCompression, v.fCompression));
    t("Settings/Advanced/Redundancy", TextOf(kRedundancy, int32_t(v.fRedundancy)));
    t("Settings/Advanced/Interlacing", TextOf(kInterlacing, int32_t(v.fInterlacing)));
    l("Settings/Advanced/FileSegmentation/DefaultSize", int32_t(v.fSegmentSizeMB));
    b("Settings/Advanced/EraseOldBackupBefore", v.fEraseOldBackupBefore);
    t("Settings/Scheduler/Frequency", TextOf(kFrequency, v.fFrequency));
    l("Settings/Scheduler/Hourly/Every", v.fHourlyEvery);
    SetHour(ioDocument, "Settings/Scheduler/Hourly/StartingAt", v.fHourlyStart);
    l("Settings/Scheduler/Daily/Every", v.fDailyEvery);
    SetHour(ioDocument, "Settings/Scheduler/Daily/Hour", v.fDailyStart);
    l("Settings/Scheduler/Weekly/Every", v.fWeeklyEvery);
    for (int i = 0; i < 7; ++i) {
        // For i = 0 this gives ".../Weekly/Monday/Save" and ".../Weekly/Monday/Hour" with the
        // values of day 1. The joined strings are temporaries that live until the end of the call,
        // long enough for P to copy them.
        const std::string day = std::string("Settings/Scheduler/Weekly/") + kWeekdays[i];
        b((day + "/Save").c_str(), v.fDayEnabled[size_t(DayOfName(i))]);
        SetHour(ioDocument, (day + "/Hour").c_str(), v.fDayStart[size_t(DayOfName(i))]);
    }
    l("Settings/Scheduler/Monthly/Every", v.fMonthlyEvery);
    SetHour(ioDocument, "Settings/Scheduler/Monthly/Hour", v.fMonthlyStart);
    // Day 29 and above is written as a text and not as a number, so the file says what is meant;
    // CopyFromXmlPrefs turns the text back into 29.
    if (v.fMonthlyDay >= kBackupLastDayOfMonth)
        t("Settings/Scheduler/Monthly/Day", "Last day of month");
    else
        l("Settings/Scheduler/Monthly/Day", v.fMonthlyDay);
    b("Settings/Advanced/BackupFailure/AbortIfBackupFail", v.fAbortIfBackupFail);
    l("Settings/Advanced/BackupFailure/RetryCountBeforeAbort", v.fRetryCountBeforeAbort);
    b("Settings/Advanced/CheckArchiveFileDuringBackup", v.fCheckArchiveFileDuringBackup);
    b("Settings/Advanced/BackupJournalVerboseMode", v.fBackupJournalVerboseMode);
}

void VBackupPref::CopyFromXmlPrefs(const VXmlPrefs& inDoc)
{
    VBackupPrefValues& v = fValues;
    // The older "DataBase" section: four parallel lists.
    {
        std::vector<VString> sets, dates, times, names;
        const bool all = inDoc.GetNodeArrayText(P("DataBase/CurrentBackupSet"), sets) &&
                         inDoc.GetNodeArrayText(P("DataBase/LastBackupDate"), dates) &&
                         inDoc.GetNodeArrayText(P("DataBase/LastBackupTime"), times) &&
                         inDoc.GetNodeArrayText(P("DataBase/DatabaseName"), names);
        // Reset before the lookup, so a file without this section, or without this data file in
        // it, does not leave the set number and time of an earlier load.
        v.fCurrentBackupSet = 0;
        v.fLastBackupTime.SetNullDate();
        // Entry i of each list describes the same database, which holds only if all four lists
        // have the same length; otherwise the section is ignored.
        if (all && sets.size() == dates.size() && dates.size() == times.size() && times.size() == names.size()) {
            for (size_t i = 0; i < names.size(); ++i) {
                // The entry is found by the full path of the data file, so a database that was
                // moved or renamed finds none and keeps the reset values. The first match ends the
                // search.
                if (!names[i].EqualToStringRaw(fData.GetPath()))
                    continue;
                v.fCurrentBackupSet = int32_t(sets[i].GetLong());
                // The set number above is kept even if the date or time cannot be read; only the
                // last backup time then stays null.
                int32_t d[3], t[3];
                if (ReadDateTimeText(dates[i], true, d) && ReadDateTimeText(times[i], false, t))
                    v.fLastBackupTime.FromLocalTime(d[0], d[1], d[2], t[0], t[1], t[2]);
                break;
            }
        }
    }
    // A missing node overwrites the present value with false, 0 or the first code of its table,
    // not with the initial value from VBackupPrefValues: a file without SetNumber/Value gives a
    // keep count of 0. The exceptions are the defaults passed explicitly below: 5 retries and true
    // for the last two flags.
    v.fTryAtNextScheduledDate = GetBool(inDoc, "Settings/Advanced/BackupFailure/TryBackupAtTheNextScheduledDate");
    v.fTryAfterSeconds = GetHour(inDoc, "Settings/Advanced/BackupFailure/TryToBackupAfter");
    v.fAutomaticRestore = GetBool(inDoc, "Settings/Advanced/AutomaticRestore");
    v.fAutomaticLogIntegration = GetBool(inDoc, "Settings/Advanced/AutomaticLogIntegration");
    v.fAutomaticRestart = GetBool(inDoc, "Settings/Advanced/AutomaticRestart");
    v.fIncludeStructureFile = GetBool(inDoc, "Settings/General/IncludeStructureFile");
    v.fIncludeDataFile = GetBool(inDoc, "Settings/General/IncludeDataFile");
    v.fIncludeAltStructFile = GetBool(inDoc, "Settings/General/IncludeAltStructFile");
    v.fBackupIfDataChange = GetBool(inDoc, "Settings/Advanced/BackupIfDataChange");
    v.fKeepEnabled = GetBool(inDoc, "Settings/Advanced/SetNumber/Enable");
    v.fKeepCount = GetLong(inDoc, "Settings/Advanced/SetNumber/Value");
    VString destination = GetText(inDoc, "Settings/General/DestinationFolder");
    VFilePath folder;
    if (destination.IsEmpty())
        folder = fDatabaseFolder;
    else
        ComputeBackupFullyQualifiedPath(destination, folder);
    // An empty folder means that the text could not be resolved, and the former destination stays.
    // ToFolder comes before SetDestinationFolder, which refuses a path without its final
    // separator.
    if (!folder.IsEmpty()) {
        folder.ToFolder();
        (void)v.SetDestinationFolder(folder.GetPath());
    }
    std::vector<VString> attachments;
    (void)inDoc.GetNodeArrayText(P("Settings/General/IncludesFiles"), attachments);
    v.fAttachments = attachments;
    v.fCompression = CodeOf(kCompression, GetText(inDoc, "Settings/Advanced/CompressionRate"));
    VString redundancy = GetText(inDoc, "Settings/Advanced/Redundancy");
    // A second spelling of the node is accepted when the first is missing or empty; CopyToXmlPrefs
    // writes only the first.
    if (redundancy.IsEmpty())
        redundancy = GetText(inDoc, "Settings/Advanced/Redondancy");
    v.fRedundancy = uint32_t(CodeOf(kRedundancy, redundancy));
    v.fInterlacing = uint32_t(CodeOf(kInterlacing, GetText(inDoc, "Settings/Advanced/Interlacing")));
    // A negative size becomes 0, one undivided file; the plain cast would make it a huge segment
    // size.
    v.fSegmentSizeMB = uint32_t(std::max(0, GetLong(inDoc, "Settings/Advanced/FileSegmentation/DefaultSize")));
    v.fEraseOldBackupBefore = GetBool(inDoc, "Settings/Advanced/EraseOldBackupBefore");
    // Must be read before the weekly loop below, which tests the new frequency to decide whether
    // the day times are taken from the file.
    v.fFrequency = CodeOf(kFrequency, GetText(inDoc, "Settings/Scheduler/Frequency"));
    v.fHourlyEvery = GetLong(inDoc, "Settings/Scheduler/Hourly/Every");
    v.fHourlyStart = GetHour(inDoc, "Settings/Scheduler/Hourly/StartingAt");
    v.fDailyEvery = GetLong(inDoc, "Settings/Scheduler/Daily/Every");
    v.fDailyStart = GetHour(inDoc, "Settings/Scheduler/Daily/Hour");
    v.fWeeklyEvery = GetLong(inDoc, "Settings/Scheduler/Weekly/Every");
    for (int i = 0; i < 7; ++i) {
        const std::string day = std::string("Settings/Scheduler/Weekly/") + kWeekdays[i];
        v.fDayEnabled[size_t(DayOfName(i))] = GetBool(inDoc, (day + "/Save").c_str());
        // The per-day times come from a file only when it is weekly.
        if (v.fFrequency == kBackupFrequency_Weekly)
            v.fDayStart[size_t(DayOfName(i))] = GetHour(inDoc, (day + "/Hour").c_str());
    }
    v.fMonthlyEvery = GetLong(inDoc, "Settings/Scheduler/Monthly/Every");
    v.fMonthlyStart = GetHour(inDoc, "Settings/Scheduler/Monthly/Hour");
    const VString day = GetText(inDoc, "Settings/Scheduler/Monthly/Day");
    // Numbers are brought into 1 to 29: 0 becomes 1, while 30 and 31 become 29 and so mean the
    // last day of the month.
    if (day.EqualToString(VString("Last day of month"), false))
        v.fMonthlyDay = kBackupLastDayOfMonth;
    else
        v.fMonthlyDay = std::clamp(int32_t(day.GetLong()), 1, kBackupLastDayOfMonth);
    v.fAbortIfBackupFail = GetBool(inDoc, "Settings/Advanced/BackupFailure/AbortIfBackupFail");
    v.fRetryCountBeforeAbort = GetLong(inDoc, "Settings/Advanced/BackupFailure/RetryCountBeforeAbort", 5);
    v.fCheckArchiveFileDuringBackup = GetBool(inDoc, "Settings/Advanced/CheckArchiveFileDuringBackup", true);
    v.fBackupJournalVerboseMode = GetBool(inDoc, "Settings/Advanced/BackupJournalVerboseMode", true);
}

// Gives the text stored for the destination: "./" for the database folder itself, "./Backups/" for
// a folder "Backups" inside it, and the full path when no relative one can be made.
void VBackupPref::ComputeBackupRelativePath(VString& outText) const
{
    VFilePath destination(fValues.fDestinationFolder);
    VFilePath base(fDatabaseFolder);
    // Both paths are brought to folder form first, so that a missing final separator does not make
    // equal folders look different.
    base.ToFolder();
    if (!destination.IsEmpty())
        destination.ToFolder();
    if (destination == base) {
        outText = VString("./");
        return;
    }
    VString relative;
    // A relative path that already begins with "./" is not used; the full path is written in that
    // case.
    if (!base.IsEmpty() && destination.GetRelativePosixPath(base, relative) && !relative.IsEmpty() &&
        !(relative.GetLength() >= 2 && relative.GetCPointer()[0] == '.' && relative.GetCPointer()[1] == '/')) {
        outText = VString("./");
        outText.AppendString(relative);
        return;
    }
    outText = fValues.fDestinationFolder;
}

// The inverse of ComputeBackupRelativePath. The text must not be empty; CopyFromXmlPrefs replaces
// an empty one by the database folder before it gets here. A leading '.' selects the relative
// form, so "../x" is resolved from the database folder as well.
void VBackupPref::ComputeBackupFullyQualifiedPath(const VString& inText, VFilePath& outPath) const
{
    outPath.Clear();
    if (StartsWithDot(inText)) {
        VFilePath base(fDatabaseFolder);
        base.ToFolder();
        // Emptied on failure, so the caller can recognize it; CopyFromXmlPrefs then keeps the
        // former destination.
        if (!outPath.FromRelativePath(base, inText))
            outPath.Clear();
        return;
    }
    // Native paths are POSIX here: "/x" is a full path ("a:b" the legacy form).
    outPath = VFilePath(inText, inText.GetCPointer()[0] == '/' ? FPS_POSIX : FPS_LEGACY);
}

void VBackupPref::ToString(VString& outText) const
{
    // With a server the text is the server's and the local values are not used; if it does not
    // answer, the text is empty.
    if (IBackupServerRequests* server = xBackupGetServerRequests()) {
        VBackupPrefValues unused;
        if (!server->GetSettings(fKind, true, outText, unused))
            outText.Clear();
        return;
    }
    VXmlPrefs doc;
    CopyToXmlPrefs(doc, true);
    outText.Clear();
    if (doc.SerializeInXml(true, nullptr, nullptr, VString("UTF-8")))
        outText = VString(std::string_view(doc.GetOutput()));
    // The serializer's byte order mark is not part of the text.
    if (!outText.IsEmpty() && outText.GetCPointer()[0] == 0xFEFF)
        outText.Remove(1, 1);
}

VError VBackupPref::FromString(const VString& inText)
{
    if (inText.IsEmpty())
        return VE_OK;
    if (IBackupServerRequests* server = xBackupGetServerRequests()) {
        uint64_t error = 0;
        if (!server->PutSettings(fKind, &inText, fValues, error))
            return VE_STREAM_CANNOT_READ;
        return VError(error);
    }
    std::lock_guard<std::mutex> lock(sBackupPrefSaveLoadMutex);
    const std::string bytes = inText.ToStdString();
    VFile file(fSettingsFile);
    if (fSettingsFile.IsEmpty() ||
        file.SetContent(bytes.data(), bytes.size(), true, FCR_CreateFolders | FCR_Overwrite) != VE_OK)
        return VE_BACKUP_PREF_CANNOT_WRITE;
    return VE_OK;
}

VError VBackupPref::Delete()
{
    if (!fMayDelete)
        return VE_OK;
    if (IBackupServerRequests* server = xBackupGetServerRequests())
        return server->DeleteSettings(fKind) ? VE_OK : VE_STREAM_CANNOT_READ;
    std::lock_guard<std::mutex> lock(sBackupPrefSaveLoadMutex);
    VFile file(fSettingsFile);
    return file.Exists() ? file.Delete() : VE_OK;
}

int64_t VBackupPref::EvaluateNextBackupSize(int64_t inLastBackupSize)
{
    int64_t current = 0;
    if (inLastBackupSize > 0 && fValues.fIncludeDataFile && !fData.IsEmpty()) {
        int64_t size = 0;
        if (VFile(fData).GetSize(size) == VE_OK)
            current += size;
        VFilePath index(fData);
        index.SetExtension(VString("8ZIndx"));
        if (VFile(index).Exists() && VFile(index).GetSize(size) == VE_OK)
            current += size;
    }
    if (fBaselineSize == 0)
        fBaselineSize = current;
    if (current == fLastMeasuredSize && fLastEstimate != 0)
        return fLastEstimate;
    double factor = 1.1;
    if (current != fBaselineSize && fLastEstimate != 0 && fBaselineSize != 0) {
        const int64_t q = current / fBaselineSize;
        factor = std::max(1.1, double(1 - q) / 5 + 1);
    }
    fLastEstimate = int64_t(double(inLastBackupSize) * factor);
    fLastMeasuredSize = current;
    return fLastEstimate;
}

void xBackupGetXMLPrefFilePathFromStruct(const VFilePath& inSettingsFolder, VFilePath& outPath)
{
    outPath = inSettingsFolder;
    outPath.ToFolder();
    outPath.ToSubFile(VString(VBackupPref::kSettingsName));
}

void xBackupGetXMLPrefFilePathFromData(const VFilePath& inSettingsFolder, VFilePath& outPath)
{
    xBackupGetXMLPrefFilePathFromStruct(inSettingsFolder, outPath);
}

void xBackupGetXMLPrefFilePath(const VFilePath& inStructureSettings, const VFilePath& inDataSettings,
                               VFilePath& outPath)
{
    xBackupGetXMLPrefFilePathFromData(inDataSettings, outPath);
    if (outPath.IsEmpty() || !VFile(outPath).Exists())
        xBackupGetXMLPrefFilePathFromStruct(inStructureSettings, outPath);
}

}   // namespace ovak
