// Console entries and the shared progress indicator: their values, their
// value parts in the stream and the signals the indicator fires as its
// progress moves.
#include "design/monitor/detail/VValueController_Console.h"

#include "Sources/CoreRuntime/VEnvironmentLog.h"
#include "platform/core/VStream.h"

namespace ovak {

// Turns application log entries into the rows of a console list and moves the shared progress
// indicator. Log writes land in a bounded feed under its mutex, each with a rising number. The
// array asks the feed for what lies past the last number it took and builds a row of three values
// for each entry. The values pass their parts through a stream by type, so reader and writer must
// agree on type and order. The indicator compares the new progress with the stored one to choose a
// signal, and progress read from a stream takes the same path.
VValueController_ConsoleProxy::VValueController_ConsoleProxy(EValueControllerType inType) : fType(inType) { _Init(); }

// Keeps only the argument that matches the type, so each value of a row holds a single part. _Init
// must run first: it resets all three parts and would wipe one stored earlier.
VValueController_ConsoleProxy::VValueController_ConsoleProxy(EValueControllerType inType, const VTime& inTime,
                                                             int32_t inSource, const VString& inText)
    : fType(inType)
{
    _Init();
    if (fType == 83)
        fTime = std::make_unique<VTime>(inTime);
    else if (fType == 84)
        fNumber = inSource;
    else if (fType == 85)
        fText = std::make_unique<VString>(inText);
}

void VValueController_ConsoleProxy::_Init()
{
    fTime.reset();
    fText.reset();
    fNumber = -1;
    if (fType >= 83 && fType <= 85)
        SetMinimumIntervalUpdate(-1);
}

int32_t VValueController_ConsoleProxy::GetValueType() const
{
    switch (fType) {
        case 83:
            return kValueType_DateAndTime;
        case 84:
            return kValueType_Long;
        case 85:
            return kValueType_String;
        default:
            return kValueType_None;
    }
}

void VValueController_ConsoleProxy::GetTime(VTime& outTime) const
{
    if (fTime)
        outTime = *fTime;
    else
        outTime.Clear();
}

void VValueController_ConsoleProxy::GetFormattedString(VString& outText) const
{
    outText.Clear();
    if (fText)
        outText = *fText;
}

// A part that was not set still goes out, as a default time or text, so the reader finds the data
// it expects for the type.
VError VValueController_ConsoleProxy::WriteValueToStream(VStream* ioStream) const
{
    switch (fType) {
        case 83:
            return ioStream->PutValue(fTime ? *fTime : VTime());
        case 84:
            return ioStream->PutLong(fNumber);
        case 85:
            return ioStream->PutValue(fText ? *fText : VString());
        default:
            return ioStream->GetLastError();
    }
}

VError VValueController_ConsoleProxy::ReadValueFromStream(VStream* ioStream)
{
    switch (fType) {
        case 83: {
            // Reads into a new object and hands it over only on success, so a failed read leaves
            // the earlier time in place.
            auto time = std::make_unique<VTime>();
            // The read can fail while the stream itself holds no error; VE_STREAM_BAD_DATA then
            // stands in, so the failure is not returned as VE_OK.
            if (time->ReadFromStream(ioStream) != VE_OK)
                return ioStream->GetLastError() != VE_OK ? ioStream->GetLastError() : VE_STREAM_BAD_DATA;
            fTime = std::move(time);
            return VE_OK;
        }
        case 84:
            fNumber = ioStream->GetLong();
            return ioStream->GetLastError();
        case 85: {
            auto text = std::make_unique<VString>();
            if (text->ReadFromStream(ioStream) != VE_OK)
                return ioStream->GetLastError();
            fText = std::move(text);
            return VE_OK;
        }
        default:
            return ioStream->GetLastError();
    }
}

// ---------------------------------------------------------------- rows

VObjectController_Console::VObjectController_Console(const VTime& inTime, int32_t inSource, const VString& inText)
    : VObjectController(VString("Console"))
{
    static const struct {
        const char* fName;
        EValueControllerType fType;
    } kColumns[] = {{"Time", 83}, {"Source_L", 84}, {"Message", 85}};
    for (const auto& column : kColumns) {
        auto* value = new VValueController_ConsoleProxy(column.fType, inTime, inSource, inText);
        value->_SetName(VString(column.fName));
        _AddValue(value);
        // Gives up the creator's reference; from here on the row keeps the value alive.
        value->Release();
    }
}

// ---------------------------------------------------------------- feed

VServerConsoleFeed::VServerConsoleFeed()
    : ILogOutput(LogLevelBit(kLOG_INFO) | LogLevelBit(kLOG_WARNING) | LogLevelBit(kLOG_ERROR) | LogLevelBit(kLOG_FATAL))
{}

// Makes the one feed on the first call and hooks it to the application's logger. Gives null, and
// makes nothing, when that logger is not a VLogger.
VServerConsoleFeed* VServerConsoleFeed::Get()
{
    static std::mutex sMutex;
    static VRefPtr<VServerConsoleFeed> sFeed;
    static ILogger* sAddedTo = nullptr;
    auto* logger = dynamic_cast<VLogger*>(GetApplicationLogger());
    if (logger == nullptr)
        return nullptr;
    std::lock_guard<std::mutex> lock(sMutex);
    if (!sFeed)
        sFeed = AdoptRef(new VServerConsoleFeed);
    // The last logger served is remembered, so repeated calls do not hook the feed twice and a
    // replaced logger still gets it.
    if (sAddedTo != logger) {
        logger->AddOutput(sFeed.Get());
        sAddedTo = logger;
    }
    return sFeed.Get();
}

int32_t VServerConsoleFeed::SourceOf(OsType inSignature)
{
    if (inSignature == FourCC("HTTP") || inSignature == FourCC("wlog"))
        return kConsoleSource_WebServer;
    // The blank in "SQL " is part of the four-character signature.
    if (inSignature == FourCC("sqps") || inSignature == FourCC("SQLS") || inSignature == FourCC("SQL "))
        return kConsoleSource_SQLServer;
    return kConsoleSource_ApplicationServer;
}

void VServerConsoleFeed::Write(const VLogEntry& inEntry, const std::string&)
{
    if (inEntry.fMessage.IsEmpty())
        return;
    std::lock_guard<std::mutex> lock(fMutex);
    fEntries.push_back({++fLastNumber, VTime::Now(), SourceOf(inEntry.fSource), inEntry.fMessage});
    // Drops the oldest entries first. Numbers are not reused, so a reader that lags behind misses
    // the dropped ones but never sees one twice.
    while (fEntries.size() > kKeptEntries)
        fEntries.pop_front();
}

// Returns copies, so the caller can work on them after the mutex is let go. With entries 5, 6 and
// 7 held, asking after 5 gives 6 and 7.
std::vector<VServerConsoleFeed::Entry> VServerConsoleFeed::EntriesAfter(uint64_t inNumber) const
{
    std::lock_guard<std::mutex> lock(fMutex);
    std::vector<Entry> entries;
    for (const Entry& entry : fEntries)
        if (entry.fNumber > inNumber)
            entries.push_back(entry);
    return entries;
}

// ---------------------------------------------------------------- array

VObjectsArrayController_Console::~VObjectsArrayController_Console() { SetFeed(nullptr); }

void VObjectsArrayController_Console::SetFeed(VServerConsoleFeed* inFeed)
{
    // Retain comes before Release so that setting the same feed again cannot drop its last
    // reference in between.
    if (inFeed != nullptr)
        inFeed->Retain();
    if (fFeed != nullptr)
        fFeed->Release();
    fFeed = inFeed;
}

bool VObjectsArrayController_Console::UpdateIfNeeded(uint32_t inTime, std::vector<VValueController*>& ioChanged,
                                                     int64_t inVersion)
{
    if (fFeed == nullptr)
        return false;
    bool added = false;
    const std::vector<VServerConsoleFeed::Entry> entries = fFeed->EntriesAfter(fTaken);
    if (!entries.empty()) {
        StLocker lock(GetLock());
        for (const VServerConsoleFeed::Entry& entry : entries) {
            auto* row = new VObjectController_Console(entry.fTime, entry.fSource, entry.fText);
            AddObject(row, inVersion);
            row->Release();
            // Moves with each row, so the next call asks only for entries after the last one
            // shown.
            fTaken = entry.fNumber;
            added = true;
        }
        // The list keeps as many rows as the feed keeps entries.
        std::vector<VObjectController*> rows = GetObjects();
        // Adding to i avoids subtracting from an unsigned size, which would wrap when there are
        // few rows. If 3 were kept and 5 rows stood, i = 0 and 1 pass and the first two rows go.
        for (size_t i = 0; i + VServerConsoleFeed::kKeptEntries < rows.size(); ++i)
            DeleteObjectWithID(rows[i]->GetID(), inVersion);
    }
    // Called on its own line because inside the || below it would be skipped whenever rows were
    // added.
    const bool changed = VObjectsArrayController::UpdateIfNeeded(inTime, ioChanged, inVersion);
    return added || changed;
}

// ---------------------------------------------------------------- progress

VValueController_ProgressIndicator::VValueController_ProgressIndicator() { _Init(); }

void VValueController_ProgressIndicator::SetReal(double inValue)
{
    // The first value only announces the start. Going -2, 0, 0.5, -2 fires will start, progress,
    // then did stop; -2 after -2 fires nothing.
    if (fProgress == kNoOperation) {
        if (inValue >= -1)
            fWillStart.Trigger(fSourceID, fTitle);
    } else if (inValue == kNoOperation) {
        fDidStop.Trigger(fSourceID);
    } else {
        fProgressSignal.Trigger(fSourceID, fTitle, inValue);
    }
    // Stored last, since the tests above need the old progress.
    fProgress = inValue;
    _ForceNextUpdate(false);
}

VError VValueController_ProgressIndicator::WriteValueToStream(VStream* ioStream) const
{
    ioStream->PutValue(fTitle);
    ioStream->PutReal(fProgress);
    return ioStream->PutLong(fSourceID);
}

VError VValueController_ProgressIndicator::ReadValueFromStream(VStream* ioStream)
{
    // Everything is read into locals first, so a broken stream leaves the indicator as it was and
    // fires no signal.
    VString title;
    if (title.ReadFromStream(ioStream) != VE_OK)
        return ioStream->GetLastError();
    const double progress = ioStream->GetReal();
    const int32_t source = ioStream->GetLong();
    if (ioStream->GetLastError() != VE_OK)
        return ioStream->GetLastError();
    // Source and title go in before SetReal, whose signals carry them.
    fSourceID = source;
    fTitle = title;
    _ForceNextUpdate(false);
    SetReal(progress);
    return VE_OK;
}

}   // namespace ovak
