// The backup history files and the backup journal text.
#include "maintenance/detail/VBackupHistory.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "platform/core/VError.h"
#include "platform/core/VFile.h"
#include "platform/core/VFolder.h"
#include "platform/core/VJSONImporter.h"
#include "platform/core/VJSONValue.h"
#include "platform/core/VJSONWriter.h"

namespace ovak {

namespace {

// The left text is taken by value, so the appending changes a copy and the caller's string stays
// as it was. That lets the journal methods build a whole line within one expression.
VString Cat(VString inLeft, const VString& inRight)
{
    inLeft.AppendString(inRight);
    return inLeft;
}

// The file's JSON object; a new empty one when the file is missing or does
// not hold an object (it is then replaced on writing).
VRefPtr<VJSONObject> ReadObject(const VFilePath& inFile)
{
    VFile file(inFile);
    VString text;
    VJSONValue value;
    if (file.Exists()) {
        // An unreadable or malformed file counts the same as a missing one: the block falls
        // through to the empty object, so its errors are not meant to reach the user.
        StErrorSilence silence;
        if (file.GetContentAsString(text, VTC_UTF_8) == VE_OK && VJSONImporter::ParseString(text, value) == VE_OK &&
            value.IsObject())
            return VRefPtr<VJSONObject>(value.GetObject());
    }
    return AdoptRef(new VJSONObject());
}

// The object is turned into text before the disk is touched, so a failure there leaves the old
// file as it was. The same holds for a failure while writing the temporary file, since the target
// changes only in the rename.
VError WriteObject(const VFilePath& inFile, VJSONObject* inObject)
{
    VJSONWriter writer(kJSONWriter_Pretty);
    VString text;
    if (VError err = writer.StringifyObject(inObject, text); err != VE_OK)
        return err;
    // Written beside and moved into place: a history is never half-written.
    VFilePath temporary = inFile;
    // The suffix goes after the full name, extension included, and the folder stays the same.
    // Source and target of the rename therefore lie side by side, and no move between volumes is
    // needed.
    VString name;
    inFile.GetName(name);
    name.AppendString(VString(".tmp"));
    temporary.SetFileName(name);
    VFile tmp(temporary);
    if (VError err = tmp.SetContentAsString(text, VTC_UTF_8); err != VE_OK)
        return err;
    std::error_code ec;
    // This replaces an existing target. The overload with an error code does not throw for a file
    // system failure, which becomes a VError on the next line.
    std::filesystem::rename(temporary.GetPath().ToStdString(), inFile.GetPath().ToStdString(), ec);
    return ec ? vThrowError(VE_FILE_CANNOT_WRITE, inFile.GetPath()) : VE_OK;
}

// The property names here must match those in EntryFromJSON, or a field is silently lost on the
// next load. The numbers go through double, which holds each int32_t exactly but an int64_t
// duration only up to 2^53.
VJSONValue EntryToJSON(const VBackupHistoryEntry& inEntry)
{
    auto object = AdoptRef(new VJSONObject());
    (void)object->SetPropertyAsString(VString("backupPath"), inEntry.fBackupPath);
    (void)object->SetPropertyAsString(VString("structurePath"), inEntry.fStructurePath);
    (void)object->SetPropertyAsString(VString("dataPath"), inEntry.fDataPath);
    (void)object->SetPropertyAsString(VString("logPath"), inEntry.fLogPath);
    (void)object->SetProperty(VString("startingDate"), VJSONValue(inEntry.fStarting));
    (void)object->SetProperty(VString("endingDate"), VJSONValue(inEntry.fEnding));
    (void)object->SetProperty(VString("scheduledDate"), VJSONValue(inEntry.fScheduled));
    (void)object->SetProperty(VString("status"), VJSONValue(double(inEntry.fStatus)));
    (void)object->SetProperty(VString("backupNumber"), VJSONValue(double(inEntry.fBackupNumber)));
    (void)object->SetProperty(VString("duration"), VJSONValue(double(inEntry.fDuration)));
    // Attachments are stored as an array of small objects rather than as properties named by path,
    // which keeps their order and allows the same path twice.
    auto attachments = AdoptRef(new VJSONArray());
    for (const auto& [path, found] : inEntry.fAttachments) {
        auto a = AdoptRef(new VJSONObject());
        (void)a->SetPropertyAsString(VString("attachmentPath"), path);
        (void)a->SetPropertyAsBool(VString("found"), found);
        (void)attachments->Push(VJSONValue(a.Get()));
    }
    (void)object->SetProperty(VString("attachments"), VJSONValue(attachments.Get()));
    return VJSONValue(object.Get());
}

// Returns false only when the value is not an object. A missing number leaves the field as the
// caller set it, and attachments are appended to those already present, so pass a freshly made
// entry.
bool EntryFromJSON(const VJSONValue& inValue, VBackupHistoryEntry& outEntry)
{
    const VJSONObject* o = inValue.GetObject();
    if (o == nullptr)
        return false;
    (void)o->GetPropertyAsString(VString("backupPath"), outEntry.fBackupPath);
    (void)o->GetPropertyAsString(VString("structurePath"), outEntry.fStructurePath);
    (void)o->GetPropertyAsString(VString("dataPath"), outEntry.fDataPath);
    (void)o->GetPropertyAsString(VString("logPath"), outEntry.fLogPath);
    // Dates are written as JSON date texts; a date value of a history not
    // yet written reads as it is.
    auto date = [o](const char* inName, VTime& outTime) {
        const VJSONValue value = o->GetProperty(VString(inName));
        VString text;
        // The time starts as null, so a property that is missing or of another type gives a null
        // date instead of a leftover one. A text that fails to parse is set back to null too, in
        // case the parser had already changed the time.
        outTime.SetNullDate();
        if (value.IsDate())
            value.GetTime(outTime);
        else if (value.IsString() && o->GetPropertyAsString(VString(inName), text) && !outTime.FromJSONString(text))
            outTime.SetNullDate();
    };
    date("startingDate", outEntry.fStarting);
    date("endingDate", outEntry.fEnding);
    date("scheduledDate", outEntry.fScheduled);
    // One variable serves the three numbers in turn. Each is copied only when its own read
    // succeeds, so a missing property cannot pick up the value read before it.
    double number = 0;
    if (o->GetPropertyAsNumber(VString("status"), number))
        outEntry.fStatus = int32_t(number);
    if (o->GetPropertyAsNumber(VString("backupNumber"), number))
        outEntry.fBackupNumber = int32_t(number);
    if (o->GetPropertyAsNumber(VString("duration"), number))
        outEntry.fDuration = int64_t(number);
    // This value has to outlive the loop, since list is a plain pointer to the array it holds.
    VJSONValue attachments = o->GetProperty(VString("attachments"));
    if (VJSONArray* list = attachments.GetArray())
        for (size_t i = 0; i < list->GetCount(); ++i)
            if (const VJSONObject* a = list->GetAt(i).GetObject()) {
                // Both are declared inside the loop, so an attachment lacking a property gets an
                // empty path or false and not the data of the one before. Elements that are not
                // objects are skipped.
                VString path;
                bool found = false;
                (void)a->GetPropertyAsString(VString("attachmentPath"), path);
                (void)a->GetPropertyAsBool(VString("found"), found);
                outEntry.fAttachments.emplace_back(path, found);
            }
    return true;
}

}   // namespace

// The structure path is the key of this database in both files: the history file, where it leads
// to an array of entries, and the file in the user folder, where it leads to the path of the
// history last saved. A different spelling of the path finds no entries.
VBackupHistory::VBackupHistory(const VString& inStructurePath, const VFilePath& inUserFolder)
    : fStructurePath(inStructurePath), fUserFolder(inUserFolder)
{
    fUserFolder.ToFolder();
}

// The history last saved wins over the folder passed in, as long as that file still exists. For
// example, after a Save to folder A, a Load given folder B still reads A's file; B is looked at
// only once A's file is gone.
VFilePath VBackupHistory::GetHistoryFile(const VFilePath& inDestinationFolder) const
{
    VFilePath last = fUserFolder;
    last.ToSubFile(VString(kLastHistoryName));
    VRefPtr<VJSONObject> pointers = ReadObject(last);
    VString path;
    if (pointers->GetPropertyAsString(fStructurePath, path) && !path.IsEmpty() && VFile(VFilePath(path)).Exists())
        return VFilePath(path);
    VFilePath file = inDestinationFolder;
    file.ToFolder().ToSubFile(VString(kHistoryName));
    return file;
}

// Replaces the entries in memory. A missing file, or one without this structure path, gives an
// empty history and still VE_OK, so the result cannot be used to tell whether a history was found.
VError VBackupHistory::Load(const VFilePath& inDestinationFolder)
{
    std::lock_guard<std::mutex> lock(fMutex);
    fEntries.clear();
    VRefPtr<VJSONObject> all = ReadObject(GetHistoryFile(inDestinationFolder));
    VJSONValue mine = all->GetProperty(fStructurePath);
    if (VJSONArray* list = mine.GetArray())
        for (size_t i = 0; i < list->GetCount(); ++i) {
            VBackupHistoryEntry entry;
            if (EntryFromJSON(list->GetAt(i), entry))
                fEntries.push_back(entry);
        }
    return VE_OK;
}

// Gives the bare array of this database's entries, without the object keyed by structure path that
// the file has. FromJSONText expects this same form.
VString VBackupHistory::ToJSONText() const
{
    std::lock_guard<std::mutex> lock(fMutex);
    auto list = AdoptRef(new VJSONArray());
    for (const VBackupHistoryEntry& entry : fEntries)
        (void)list->Push(EntryToJSON(entry));
    VString text;
    (void)VJSONWriter().StringifyValue(VJSONValue(list.Get()), text);
    return text;
}

// Changes memory only; Save is needed to put the entries on disk. Text that does not parse, or is
// not an array, returns false and leaves the present entries alone.
bool VBackupHistory::FromJSONText(const VString& inText)
{
    VJSONValue value;
    StErrorSilence silence;
    if (VJSONImporter::ParseString(inText, value) != VE_OK || !value.IsArray())
        return false;
    // The entries are gathered in a local list first, so the lock is held just for the final move
    // and other threads never see a partly filled history.
    std::vector<VBackupHistoryEntry> entries;
    const VJSONArray* list = value.GetArray();
    for (size_t i = 0; i < list->GetCount(); ++i) {
        VBackupHistoryEntry entry;
        if (EntryFromJSON(list->GetAt(i), entry))
            entries.push_back(entry);
    }
    std::lock_guard<std::mutex> lock(fMutex);
    fEntries = std::move(entries);
    return true;
}

// Writes the history first and the pointer to it second, so the pointer is not moved to a file
// whose writing failed. If the pointer cannot be written, an error is returned although the
// history itself is already saved. Unlike Load, this uses the given folder and does not follow the
// pointer.
VError VBackupHistory::Save(const VFilePath& inDestinationFolder)
{
    std::lock_guard<std::mutex> lock(fMutex);
    VFilePath destination = inDestinationFolder;
    destination.ToFolder().ToSubFile(VString(kHistoryName));
    // The other databases' arrays of the destination's file stay.
    VRefPtr<VJSONObject> all = ReadObject(destination);
    // The array is rebuilt from memory and takes the place of the stored one, with no merging.
    // Entries on disk that were not loaded beforehand are lost, so call Load before AddEntry and
    // Save.
    auto list = AdoptRef(new VJSONArray());
    for (const VBackupHistoryEntry& entry : fEntries)
        (void)list->Push(EntryToJSON(entry));
    (void)all->SetProperty(fStructurePath, VJSONValue(list.Get()));
    if (VError err = WriteObject(destination, all.Get()); err != VE_OK)
        return err;
    VFolder user(fUserFolder);
    if (!user.Exists() && user.CreateRecursive() != VE_OK)
        return vThrowError(VE_FOLDER_CANNOT_CREATE, fUserFolder.GetPath());
    VFilePath last = fUserFolder;
    last.ToSubFile(VString(kLastHistoryName));
    // The pointer file is shared by all structure paths of the user folder, so it is read, changed
    // under one key and written back whole.
    VRefPtr<VJSONObject> pointers = ReadObject(last);
    (void)pointers->SetPropertyAsString(fStructurePath, destination.GetPath());
    return WriteObject(last, pointers.Get());
}

// The order of adding matters: the methods that report the last backup look at the final entry and
// compare neither dates nor numbers. The entry stays in memory until Save.
void VBackupHistory::AddEntry(const VBackupHistoryEntry& inEntry)
{
    std::lock_guard<std::mutex> lock(fMutex);
    fEntries.push_back(inEntry);
}

// Gives the number of the final entry, not the highest one: entries numbered 3, 7 and 5 give 5. An
// empty history gives 0.
int32_t VBackupHistory::GetCurrentBackupNumber() const
{
    std::lock_guard<std::mutex> lock(fMutex);
    return fEntries.empty() ? 0 : fEntries.back().fBackupNumber;
}

// This is the time the backup started, not when it ended; an empty history gives a default VTime.
VTime VBackupHistory::GetLastBackupTime() const
{
    std::lock_guard<std::mutex> lock(fMutex);
    return fEntries.empty() ? VTime() : fEntries.back().fStarting;
}

// Measures the archive on disk now, as the entry keeps no size. The result is 0 for an empty
// history, an empty path, an archive that was moved or deleted, or a size that cannot be read.
int64_t VBackupHistory::GetLastBackupSize() const
{
    VString archive;
    {
        // The lock covers only the copying of the path, so a slow volume does not block other
        // users of the history during the file calls below.
        std::lock_guard<std::mutex> lock(fMutex);
        if (fEntries.empty())
            return 0;
        archive = fEntries.back().fBackupPath;
    }
    int64_t size = 0;
    VFile file{VFilePath(archive)};
    if (archive.IsEmpty() || !file.Exists() || file.GetSize(size) != VE_OK)
        return 0;
    return size;
}

// Returns a copy, so the caller can walk through it without the lock; later additions do not show
// in it.
std::vector<VBackupHistoryEntry> VBackupHistory::GetEntries() const
{
    std::lock_guard<std::mutex> lock(fMutex);
    return fEntries;
}

// ---------------------------------------------------------------------------
// Backup journal

VString BackupTimeText(const VTime& inTime)
{
    VString text;
    inTime.GetStringLocalTime(text);
    return text;
}

// Picks the file with the highest number present and continues it, rather than starting the next
// one. With [002] and [007] in the folder, the text goes to [007]; with no numbered file it goes
// to [001].
VBackupJournal::VBackupJournal(const VFilePath& inLogsFolder)
{
    VFilePath folder = inLogsFolder;
    folder.ToFolder();
    const std::string base = "Backup journal";
    int number = 1;
    std::error_code ec;
    // A folder that does not exist yet sets the error code instead of throwing; the loop is then
    // skipped and the number stays 1.
    for (std::filesystem::directory_iterator it(folder.GetPath().ToStdString(), ec), end; !ec && it != end;
         it.increment(ec)) {
        std::string name = it->path().filename().string();
        if (name.compare(0, base.size(), base) != 0)
            continue;
        // At least one character is required between the brackets. In "Backup journal[012].txt"
        // they stand at 14 and 18, so the three characters from 15 are read as decimal 12. Text
        // that is not a number reads as 0 and cannot lower the result below 1.
        size_t open = name.find('[', base.size()), close = name.find(']', base.size());
        if (open != std::string::npos && close != std::string::npos && close > open + 1)
            number = std::max(number, std::atoi(name.substr(open + 1, close - open - 1).c_str()));
    }
    char name[64];
    // The width is a minimum: 7 becomes 007, while 1000 keeps its four digits.
    std::snprintf(name, sizeof name, "Backup journal[%03d].txt", number);
    fFile = folder;
    fFile.ToSubFile(VString(name));
}

// Each call opens the file, appends one block and closes it again. The folder is made here, so
// building the object leaves no trace on disk. Failures are not passed on to the caller.
void VBackupJournal::_Write(const std::vector<VString>& inLines)
{
    std::filesystem::path path(fFile.GetPath().ToStdString());
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    // Binary mode keeps the explicit line ends as they are; in text mode Windows would turn each
    // "\r\n" into "\r\r\n".
    std::ofstream out(path, std::ios::binary | std::ios::app);
    for (const VString& line : inLines)
        out << line.ToStdString() << "\r\n";
    out << "\r\n";
}

// The lines are collected first and written as one block. The sections for removed archives,
// removed journals and attachments are left out when their lists are empty, but the log backup
// line is written even when its path is empty.
void VBackupJournal::LogFullBackup(const VString& inArchive, const std::vector<VString>& inRemovedArchives,
                                   const VString& inJournalBackup, const std::vector<VString>& inRemovedJournals,
                                   const std::vector<VString>& inAttachmentResults, const VTime& inScheduled,
                                   const VTime& inStarting, const VTime& inEnding)
{
    std::vector<VString> lines = {VString("*** Full Backup"), Cat(VString("Creating archive : "), inArchive)};
    if (!inRemovedArchives.empty()) {
        lines.push_back(VString("Deleting old archive(s): "));
        for (const VString& path : inRemovedArchives)
            lines.push_back(Cat(VString("\t"), path));
    }
    lines.push_back(Cat(VString("Creating log backup : "), inJournalBackup));
    if (!inRemovedJournals.empty()) {
        lines.push_back(VString("Deleting old log backup(s) :"));
        for (const VString& path : inRemovedJournals)
            lines.push_back(Cat(VString("\t"), path));
    }
    if (!inAttachmentResults.empty()) {
        lines.push_back(VString("Attachment(s): "));
        for (const VString& result : inAttachmentResults)
            lines.push_back(Cat(VString("\t"), AttachmentMark(result)));
    }
    lines.push_back(Cat(VString("Scheduled "), BackupTimeText(inScheduled)));
    lines.push_back(Cat(VString("Starting "), BackupTimeText(inStarting)));
    lines.push_back(Cat(VString("Ending "), BackupTimeText(inEnding)));
    _Write(lines);
}

// The ending time is taken at the moment of this call, so log the abort as soon as it happens.
void VBackupJournal::LogAbortBackup(const VString& inText, const VTime& inScheduled, const VTime& inStarting)
{
    _Write({VString("*** Full Backup aborted"), Cat(VString("Error reported : "), inText),
            Cat(VString("Scheduled :"), BackupTimeText(inScheduled)),
            Cat(VString("Starting :"), BackupTimeText(inStarting)),
            Cat(VString("Ending :"), BackupTimeText(VTime::Now()))});
}

void VBackupJournal::LogIntegration(bool inAutomatic, const VString& inDataFile, const VString& inJournal,
                                    const VTime& inStarting, const VTime& inEnding, VError inResult)
{
    _Write({VString(inAutomatic ? "*** Automatic log integration" : "*** Manual log integration"),
            Cat(VString("Data file : "), inDataFile), Cat(VString("Log file : "), inJournal),
            Cat(VString("Starting :"), BackupTimeText(inStarting)), Cat(VString("Ending :"), BackupTimeText(inEnding)),
            ResultLine(inResult)});
}

// The text gives the current time first, although the original schedule is the first parameter.
// All three parameters have the same type, so the compiler will not notice swapped arguments.
void VBackupJournal::LogPostponed(const VTime& inFirstScheduled, const VTime& inNow, const VTime& inNextScheduled)
{
    _Write({VString("*** Full backup postponed to next scheduled time"),
            VString("No modification to data file detected since last backup"),
            Cat(VString("Current time: "), BackupTimeText(inNow)),
            Cat(VString("Original schedule time:  "), BackupTimeText(inFirstScheduled)),
            Cat(VString("Next schedule time:  "), BackupTimeText(inNextScheduled))});
}

void VBackupJournal::LogStartScheduler(const VTime& inNow)
{
    _Write({VString("*** Backup scheduler started."), Cat(VString("At "), BackupTimeText(inNow))});
}

void VBackupJournal::LogStopScheduler(const VTime& inNow)
{
    _Write({VString("*** The number of backup try is reached, the backup scheduler is stopped."),
            Cat(VString("At "), BackupTimeText(inNow))});
}

// Expects a path, a comma and a decimal error code, and replaces the code with a readable mark.
// For "/a/b.txt,0" the comma is at 9, counted from 1, so the path is the first 8 characters and
// the code the single one after it. Without a comma the text is returned unchanged.
VString VBackupJournal::AttachmentMark(const VString& inResult)
{
    VIndex comma = inResult.FindUniChar(',');
    if (comma <= 0)
        return inResult;
    VString path, code;
    inResult.GetSubString(1, comma - 1, path);
    inResult.GetSubString(comma + 1, inResult.GetLength() - comma, code);
    VError err = VError(std::strtoull(code.ToStdString().c_str(), nullptr, 10));
    // This mark remains for a code that none of the cases below matches. The numbers count only
    // together with the toolbox component, so 611 from another component stays unknown.
    const char* mark = " [UNKNOWN ERROR]";
    if (err == VE_OK)
        mark = " [OK]";
    else if (ErrorComponent(err) == kCOMPONENT_TOOLBOX &&
             (ErrorNumber(err) == 600 || ErrorNumber(err) == 205 || ErrorNumber(err) == 650))
        mark = " [NOT FOUND]";
    else if (ErrorComponent(err) == kCOMPONENT_TOOLBOX && ErrorNumber(err) == 611)
        mark = " [ALIAS NOT RESOLVED]";
    return Cat(path, VString(mark));
}

// Only number 600 reads as a missing file here; 205 and 650, which AttachmentMark also marks as
// not found, are printed with their code.
VString VBackupJournal::ResultLine(VError inCode)
{
    if (inCode == VE_OK)
        return VString("Result: OK");
    if (ErrorComponent(inCode) == kCOMPONENT_TOOLBOX && ErrorNumber(inCode) == 600)
        return VString("Result: file not found");
    VString line("Result: Failed  - code ");
    // The whole value is printed, component included, and not just the error number.
    line.AppendLong8(int64_t(inCode));
    return line;
}

}   // namespace ovak
