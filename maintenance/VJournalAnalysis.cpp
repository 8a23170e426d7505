// Journal operations made display-ready, and the parse and export tasks over
// the engine's journal reader.
#include "maintenance/detail/VJournalAnalysis.h"

#include <climits>
#include <cstdio>
#include <memory>

#include "opening/VXliffLocalizationManager.h"
#include "opening/localization/V8ZLocalizationManager.h"
#include "platform/core/VProgressIndicator.h"
#include "platform/core/VTime.h"
#include "platform/core/VUUID.h"
#include "platform/engine/DB8Z.h"

namespace ovak {

namespace {

// Item of string list 3039 by operation kind 1 to 31.
constexpr int32_t kActionItems[32] = {0,  1,  3,  2,  4,  5,  6,  7,  8, 0, 0, 0,  0,  0,  0, 16,
                                      17, 18, 19, 20, 21, 22, 16, 23, 1, 3, 2, 18, 19, 20, 4, 5};

// English texts of the action items that the engine's journal writes; the
// localized list replaces them.
const char* DefaultAction(int32_t inItem)
{
    switch (inItem) {
        case 1:
            return "Create record";
        case 2:
            return "Delete record";
        case 3:
            return "Modify record";
        case 4:
            return "Start transaction";
        case 5:
            return "Commit transaction";
        case 6:
            return "Roll back transaction";
        case 7:
            return "Truncate table";
        case 8:
            return "Sequence number";
        default:
            return nullptr;
    }
}

// The action texts, looked up once per item: parsing a journal asks for
// the same few texts again and again.
const VString& ActionText(int32_t inItem)
{
    // Parse and export tasks may ask for texts at the same time, so the lock covers both the
    // lookup and the filling. An entry is set once and not replaced, so the returned reference
    // stays good after the lock is released.
    static std::mutex sMutex;
    static std::unique_ptr<VString> sTexts[24];
    std::lock_guard<std::mutex> lock(sMutex);
    // The table has room for items 0 to 23, which covers the largest item in kActionItems. A
    // number outside that range is read as item 0 rather than indexing past the array.
    const int32_t item = inItem >= 0 && inItem < 24 ? inItem : 0;
    if (!sTexts[item]) {
        const char* fallback = DefaultAction(item);
        // Items without an English text get a numbered one: item 16 becomes "Operation 16" until
        // the localized list supplies better.
        VString text(fallback != nullptr ? fallback : ("Operation " + std::to_string(item)).c_str());
        if (V8ZLocalizationManager* manager = GetApplicationLocalizationManager()) {
            VString found;
            if (manager->LocalizeStrSharpCode(3039, item, found) && !found.IsEmpty())
                text = found;
        }
        // The fallback is kept just like a localized text, so whatever the first request finds
        // serves for the rest of the process.
        sTexts[item] = std::make_unique<VString>(text);
    }
    return *sTexts[item];
}

VString Decimal(int64_t inValue) { return VString(std::to_string(inValue).c_str()); }

// The zone's offset at a stamp, in milliseconds.
int64_t LocalOffset(int64_t inStamp)
{
    int32_t year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, ms = 0;
    VTime(inStamp).GetLocalTime(year, month, day, hour, minute, second, ms);
    // The local clock fields are read back as if they were UTC, and the distance to the real stamp
    // is the offset. In a zone two hours ahead, 10:00 UTC reads 12:00 locally, which gives
    // 7200000.
    VTime local;
    local.FromUTCTime(year, month, day, hour, minute, second, ms);
    return local.GetStamp() - inStamp;
}

// The local calendar fields of a stamp. Asking the zone's offset reads the
// zone again, so it is kept for a quarter hour of stamps whose start and end
// have the same offset (a journal's operations come in order: a parse asks
// a few times instead of once per operation).
void LocalFields(int64_t inStamp, int32_t& outYear, int32_t& outMonth, int32_t& outDay, int32_t& outHour,
                 int32_t& outMinute, int32_t& outSecond)
{
    constexpr int64_t kQuarter = 15 * 60 * 1000;
    // The cache belongs to the thread, so it needs no lock. INT64_MIN marks it as empty, for a
    // stamp divided by the quarter's length cannot reach that value.
    thread_local int64_t sQuarter = INT64_MIN;
    thread_local int64_t sOffset = 0;
    int32_t ms = 0;
    // Zero goes round the cache, so VTime alone decides which fields a zero stamp gets.
    if (inStamp == 0) {
        VTime(inStamp).GetLocalTime(outYear, outMonth, outDay, outHour, outMinute, outSecond, ms);
        return;
    }
    // Negative stamps round down, not towards zero: -1 falls in quarter -1, which covers -900000
    // to -1. Plain division would put -1 and 1 both in quarter 0 and make that one twice as long.
    const int64_t quarter = inStamp >= 0 ? inStamp / kQuarter : -((-inStamp + kQuarter - 1) / kQuarter);
    int64_t offset = sOffset;
    if (quarter != sQuarter) {
        offset = LocalOffset(inStamp);
        // When the offset changes inside the quarter, its two ends differ and nothing is kept. The
        // stamps of that quarter then each ask the zone again, and so get the offset of their own
        // side of the change.
        const bool steady =
            LocalOffset(quarter * kQuarter) == offset && LocalOffset(quarter * kQuarter + kQuarter - 1) == offset;
        sQuarter = steady ? quarter : INT64_MIN;
        sOffset = offset;
    }
    // With the offset already added, reading the sum as UTC gives the local clock without another
    // look at the zone.
    VTime(inStamp + offset).GetUTCTime(outYear, outMonth, outDay, outHour, outMinute, outSecond, ms);
}

// Appends texts joined by " ; ".
void Join(std::string& ioText, const std::string& inPart, bool& ioFirst)
{
    // The separator depends on the flag and not on the text being empty, so an empty first value
    // keeps its place: "" and "a" give " ; a".
    if (!ioFirst)
        ioText += " ; ";
    ioText += inPart;
    ioFirst = false;
}

std::string ValueText(const VValueSingle* inValue)
{
    // A missing value and a null one both come out as empty text, which the joined list cannot
    // tell from an empty string.
    if (inValue == nullptr || inValue->IsNull())
        return std::string();
    VString text;
    inValue->GetString(text);
    return text.ToStdString();
}

}   // namespace

// ---------------------------------------------------------------------------
// VParsedJournalOp

int32_t VParsedJournalOp::ActionItem(int32_t inKind) { return inKind >= 1 && inKind <= 31 ? kActionItems[inKind] : 0; }

// The new operation carries one reference for the caller. Both tasks below take it over in a
// VRefPtr without retaining it again.
VParsedJournalOp* VParsedJournalOp::Create(const CDB8ZJournalData& inData, CDB8ZBase* inBase)
{
    auto* op = new VParsedJournalOp();
    op->Init(inData, inBase);
    return op;
}

// Copies what is shown out of the journal record, so the record may be released afterwards.
// Without a base, or for a table the base does not find, the table appears as its UUID and the
// primary key stays empty.
void VParsedJournalOp::Init(const CDB8ZJournalData& inData, CDB8ZBase* inBase)
{
    fKind = inData.GetKind();
    fOperation = Decimal(inData.GetGlobalOperationNumber());
    fAction = ActionText(ActionItem(fKind));

    VRefPtr<CDB8ZTable> table;
    VUUID tableID;
    fTable.Clear();
    if (inData.GetTableID(tableID)) {
        if (inBase != nullptr)
            table = VRefPtr<CDB8ZTable>(inBase->RetainTableByUUID(tableID), false);
        if (table)
            fTable = table->GetName();
        else
            tableID.GetString(fTable);
    }
    int32_t records = 0;
    // Figures the record does not hold are shown as nothing for the record count, but as 0 for the
    // process and the size.
    fRecords = inData.GetRecords(records) ? Decimal(records) : VString();
    int64_t process = 0;
    fProcess = inData.GetProcess(process) ? process : 0;
    int32_t size = 0;
    fSize = inData.GetDataSize(size) ? size : 0;

    int32_t year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    LocalFields(inData.GetTimeStamp(), year, month, day, hour, minute, second);
    fYear = int16_t(year);
    fMonth = int16_t(month);
    fDay = int16_t(day);
    char clock[16];
    std::snprintf(clock, sizeof clock, "%02d:%02d:%02d", int(hour), int(minute), int(second));
    fTime = VString(clock);
    VString user;
    fUser = inData.GetUserBag().GetString(VValueBag::StKey("user_name"), user) ? user : VString();

    // The single value when there is one, else the field values.
    int64_t value = 0;
    std::string values;
    if (inData.GetValue64(value)) {
        values = std::to_string(value);
    } else {
        bool first = true;
        // Field positions count from 1, and the cell made for a field is owned here and freed at
        // the end of its turn.
        for (int32_t i = 1; i <= inData.CountFields(); ++i) {
            std::unique_ptr<VValueSingle> cell(inData.CreateFieldValue(i));
            Join(values, ValueText(cell.get()), first);
        }
    }
    fValues = VString(values.c_str());

    // The primary key: the values recorded for the key's fields.
    std::string key;
    // The outer loop follows the order of the key, not that of the record. With key fields at
    // positions 3 and 1, and a record holding "A" for field 1 and "7" for field 3, the key reads
    // "7 ; A". A key field that was not recorded adds nothing.
    if (table && table->HasPrimaryKey()) {
        std::vector<VRefPtr<CDB8ZField>> keyFields;
        table->GetPrimaryKey(keyFields);
        bool first = true;
        for (const VRefPtr<CDB8ZField>& field : keyFields) {
            for (int32_t i = 1; i <= inData.CountFields(); ++i) {
                if (inData.GetFieldNumber(i) != field->GetPosInRec())
                    continue;
                std::unique_ptr<VValueSingle> cell(inData.CreateFieldValue(i));
                Join(key, ValueText(cell.get()), first);
                break;
            }
        }
    }
    fPrimaryKey = VString(key.c_str());
}

const char* const kJournalExportHeader = "Operation;Action;Table;PrimaryKey;Process;Size;Date;Hour;User;Value;Records";

// Makes one line of the export, without its line end. The parts must stay in the order of
// kJournalExportHeader: ten of them are followed by a semicolon and the record count closes the
// line, which gives eleven columns.
std::string FormatJournalExportLine(const VParsedJournalOp& inOp, int32_t inLevel)
{
    // The level can drop below zero when a journal closes a level it did not open. Such lines
    // simply get no tabs.
    std::string line(size_t(inLevel > 0 ? inLevel : 0), '\t');
    char date[32];
    // Month comes before day: 3 February 2021 is written 02-03-2021.
    std::snprintf(date, sizeof date, "%02d-%02d-%04d", int(inOp.fMonth), int(inOp.fDay), int(inOp.fYear));
    for (const std::string& part :
         {inOp.fOperation.ToStdString(), inOp.fAction.ToStdString(), inOp.fTable.ToStdString(),
          inOp.fPrimaryKey.ToStdString(), std::to_string(inOp.fProcess), std::to_string(inOp.fSize), std::string(date),
          inOp.fTime.ToStdString(), inOp.fUser.ToStdString(), inOp.fValues.ToStdString()}) {
        line += part;
        line += ';';
    }
    line += inOp.fRecords.ToStdString();
    return line;
}

// ---------------------------------------------------------------------------
// VParseJournalTask

VParseJournalTask::VParseJournalTask(VFile* inJournal, CDB8ZBase* inBase, VProgressIndicator* inProgress)
    : VTask(nullptr, 0, eTaskStylePreemptive, nullptr), fJournal(inJournal), fBase(inBase), fProgress(inProgress)
{
    SetName(VString("Parse journal"));
    SetRunFunction([this](VTask*) { return _Body(); });
}

VParseJournalTask::~VParseJournalTask() = default;

// The limit is a tenth of the journal, reckoned in whole hundreds: 5000 operations give 500.
// Results outside 10 to 2040 become 2048, so 99 operations (result 0) and 20500 (result 2050) both
// get 2048.
int32_t VParseJournalTask::BatchLimitFor(int64_t inCount)
{
    const int64_t limit = 10 * (inCount / 100);
    return limit >= 10 && limit <= 2040 ? int32_t(limit) : 2048;
}

int32_t VParseJournalTask::GetBatchLimit() const
{
    std::lock_guard<std::mutex> lock(fMutex);
    return fBatchLimit;
}

int32_t VParseJournalTask::_Body()
{
    DoInit();
    // DoRun opens the journal on its first call and parses one operation on later ones, so a kill
    // is noticed between two operations.
    while (!IsDying() && DoRun()) {
    }
    // Reaching this point without fDone means the task was killed. The error is stored before the
    // flag, so an owner that sees the flag set also sees the error.
    if (!fDone.load()) {
        fError.store(MakeError(kCOMPONENT_TOOLBOX, 6));   // killed
        fDone.store(true);
    }
    DoDeInit();
    return 0;
}

void VParseJournalTask::DoInit()
{
    std::lock_guard<std::mutex> lock(fMutex);
    fPending.clear();
}

bool VParseJournalTask::DoRun()
{
    if (!fReader) {
        {
            std::lock_guard<std::mutex> lock(fMutex);
            fCount = 0;
            fPending.clear();
        }
        fReader = AdoptRef(new CDB8ZJournalReader());
        int64_t count = 0;
        // A journal that does not open ends the parse with a count of zero and an empty list, and
        // fError is left as it was.
        if (!fJournal || fReader->Open(fJournal->GetPath().GetPath(), count, nullptr) != VE_OK) {
            VErrorContext::Current().Clear();
            fDone.store(true);
            return false;
        }
        {
            std::lock_guard<std::mutex> lock(fMutex);
            fCount = count;
            fBatchLimit = BatchLimitFor(count);
        }
        if (fProgress) {
            fProgress->BeginSession(count, VString("Parsing journal"), true);
            fSessionBegun = true;
        }
    } else {
        // The figures are copied under the lock and the wait happens outside it. Sleeping with the
        // lock held would keep GetOperations from emptying the list this task is waiting on.
        size_t pending = 0;
        int32_t limit = 0;
        {
            std::lock_guard<std::mutex> lock(fMutex);
            pending = fPending.size();
            limit = fBatchLimit;
        }
        if (pending >= size_t(limit)) {
            VTask::Sleep(250);   // the owner takes the list at its own pace
            return true;
        }
        CDB8ZJournalData* data = nullptr;
        // The reader numbers operations from 1 while fNext counts those already handled, hence the
        // added one.
        if (VError err = fReader->ReadOperation(fNext + 1, &data); err != VE_OK) {
            fError.store(err);
            VErrorContext::Current().Clear();
        } else {
            VRefPtr<CDB8ZJournalData> held(data, false);
            VRefPtr<VParsedJournalOp> op(VParsedJournalOp::Create(*data, fBase.Get()), false);
            std::lock_guard<std::mutex> lock(fMutex);
            fPending.push_back(op);
        }
        if (fProgress && !fProgress->Progress(fNext))
            fError.store(MakeError(kCOMPONENT_TOOLBOX, 6));
        ++fNext;
    }
    int64_t count = 0;
    {
        std::lock_guard<std::mutex> lock(fMutex);
        count = fCount;
    }
    // The flag says that the last operation is queued, not that it was taken. An owner that sees
    // it set must call GetOperations once more to get the remainder. An empty journal gets here on
    // the first call.
    if (fNext >= count || fError.load() != VE_OK) {
        fDone.store(true);
        if (fSessionBegun)
            fProgress->EndSession();
        fSessionBegun = false;
    }
    return !fDone.load();
}

// Runs at the end of _Body, whatever ended the loop. It closes a progress session a kill left
// open, and lets go of the base so that a finished task still held by its owner does not keep it.
void VParseJournalTask::DoDeInit()
{
    if (fSessionBegun)
        fProgress->EndSession();
    fSessionBegun = false;
    if (fReader)
        fReader->Close();
    fReader = nullptr;
    fBase = nullptr;
}

void VParseJournalTask::GetOperations(std::vector<VRefPtr<VParsedJournalOp>>& ioOperations, int64_t& outCount)
{
    // Clearing first releases the owner's previous operations outside the lock, and hands an empty
    // list to the task in the swap. outCount is the size of the whole journal, not of this batch.
    ioOperations.clear();
    std::lock_guard<std::mutex> lock(fMutex);
    ioOperations.swap(fPending);
    outCount = fCount;
}

void VParseJournalTask::GetParsedJournalPath(VString& outPath) const
{
    outPath = fJournal ? fJournal->GetPath().GetPath() : VString();
}

// ---------------------------------------------------------------------------
// VExportJournalTask

VExportJournalTask::VExportJournalTask(VFile* inJournal, VFile* inDestination, CDB8ZBase* inBase,
                                       VProgressIndicator* inProgress)
    : VTask(nullptr, 0, eTaskStylePreemptive, nullptr), fJournal(inJournal), fDestination(inDestination), fBase(inBase),
      fProgress(inProgress)
{
    SetName(VString("Export journal"));
    SetRunFunction([this](VTask*) { return _Body(); });
}

VExportJournalTask::~VExportJournalTask()
{
    // DoDeInit sets the stream to null after closing it, so this closes it only when the task did
    // not get that far.
    if (fStream != nullptr)
        std::fclose(fStream);
}

int32_t VExportJournalTask::_Body()
{
    DoInit();
    while (!IsDying() && !fDone.load() && DoRun()) {
    }
    if (!fDone.load()) {
        fError.store(MakeError(kCOMPONENT_TOOLBOX, 6));   // killed
        fDone.store(true);
    }
    DoDeInit();
    return 0;
}

void VExportJournalTask::DoInit()
{
    fReader = AdoptRef(new CDB8ZJournalReader());
    if (!fJournal || !fDestination) {
        fError.store(MakeError(kCOMPONENT_TOOLBOX, 201));
        fDone.store(true);
        return;
    }
    if (VError err = fReader->Open(fJournal->GetPath().GetPath(), fCount, nullptr); err != VE_OK) {
        VErrorContext::Current().Clear();
        fError.store(err);
        fDone.store(true);
        return;
    }
    // The destination is opened after the journal, so a journal that cannot be read leaves an
    // existing file there untouched. Binary mode keeps the written line ends as they are.
    fStream = std::fopen(fDestination->GetPath().GetPath().ToStdString().c_str(), "wb");
    fCreated = fStream != nullptr;
    if (fStream == nullptr || std::fprintf(fStream, "%s\r\n", kJournalExportHeader) < 0) {
        fError.store(MakeError(kCOMPONENT_TOOLBOX, 201));
        fDone.store(true);
        return;
    }
    if (fProgress) {
        fProgress->BeginSession(fCount, VString("Exporting journal"), true);
        fSessionBegun = true;
    }
    // An empty journal gives a file with the header line alone.
    if (fCount == 0)
        fDone.store(true);
}

bool VExportJournalTask::DoRun()
{
    if (!fReader || fStream == nullptr) {
        fError.store(MakeError(kCOMPONENT_TOOLBOX, 201));
        fDone.store(true);
        return false;
    }
    // One call handles up to 64 operations and then returns to _Body, which is where a kill is
    // noticed.
    while (fNext < fCount && fError.load() == VE_OK) {
        CDB8ZJournalData* data = nullptr;
        if (VError err = fReader->ReadOperation(fNext + 1, &data); err != VE_OK) {
            VErrorContext::Current().Clear();
            fError.store(err);
            break;
        }
        VRefPtr<CDB8ZJournalData> held(data, false);
        VRefPtr<VParsedJournalOp> op(VParsedJournalOp::Create(*data, fBase.Get()), false);
        // Closing comes before the line is written and opening after it, so the operations that
        // open and close a level stand at the same depth and what lies between them is one tab
        // deeper.
        if (VParsedJournalOp::ClosesLevel(op->fKind))
            --fLevel;
        const std::string line = FormatJournalExportLine(*op, fLevel) + "\r\n";
        if (std::fwrite(line.data(), 1, line.size(), fStream) != line.size())
            fError.store(MakeError(kCOMPONENT_TOOLBOX, 201));
        if (VParsedJournalOp::OpensLevel(op->fKind))
            ++fLevel;
        ++fNext;
        if (fProgress && !fProgress->Progress(fNext))
            fError.store(MakeError(kCOMPONENT_TOOLBOX, 6));
        // Every 64 operations the file is flushed and other tasks run.
        if (fNext % 64 == 0 && fError.load() == VE_OK) {
            if (std::fflush(fStream) != 0)
                fError.store(MakeError(kCOMPONENT_TOOLBOX, 201));
            break;
        }
    }
    if (fNext >= fCount || fError.load() != VE_OK)
        fDone.store(true);
    return !fDone.load();
}

void VExportJournalTask::DoDeInit()
{
    if (fSessionBegun)
        fProgress->EndSession();
    fSessionBegun = false;
    bool failed = fError.load() != VE_OK;
    if (fStream != nullptr) {
        // Buffered text may reach the disk only here, so a failed flush or close makes the export
        // fail even if the earlier writes went well.
        if (std::fflush(fStream) != 0)
            failed = true;
        if (std::fclose(fStream) != 0)
            failed = true;
        fStream = nullptr;
        // An error met earlier, a cancel for instance, is kept; 201 is stored only when there was
        // none.
        if (failed && fError.load() == VE_OK)
            fError.store(MakeError(kCOMPONENT_TOOLBOX, 201));
    }
    // A failed export leaves no part of a file behind.
    if (failed && fCreated)
        std::remove(fDestination->GetPath().GetPath().ToStdString().c_str());
    if (fReader)
        fReader->Close();
    fReader = nullptr;
}

}   // namespace ovak
