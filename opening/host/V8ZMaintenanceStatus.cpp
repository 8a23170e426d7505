// Reading the end of a maintenance run from its XML log file.
#include "opening/host/detail/V8ZMaintenanceStatus.h"

#include "platform/core/VError.h"
#include "platform/core/VFile.h"
#include "platform/core/VValueBag.h"
#include "platform/core/VMemoryBuffer.h"

namespace ovak {

namespace {

// The milliseconds are added to the stamp of 1970-01-01 UTC, as a VTime stamp need not start at
// that date: 0 gives 1970-01-01, 86400000 the day after.
VTime FromFileTime(int64_t inMillisecondsSince1970)
{
    VTime epoch;
    epoch.FromUTCTime(1970, 1, 1);
    return VTime(epoch.GetStamp() + inMillisecondsSince1970);
}

}  // namespace

// Returns 0 without a log or its file times, 5 when it cannot be read or parsed, 1 when it has no
// stop time, 2 with a stop time but no result, 3 for success and 4 for failure. Results 1 and 5
// give the file's modification time in outTime, 0 a null date.
int32_t opening_ReadMaintenanceLog(const VFile& inLog, VTime& outTime)
{
    outTime.SetNullDate();
    VFileTimes times;
    if (!inLog.Exists() || inLog.GetTimeAttributes(times) != VE_OK)
        return 0;
    VTime modified = FromFileTime(times.fModification);

    // An unreadable log is an answer (5), so the errors of reading and parsing it are dropped.
    StErrorMark errorMark;
    VMemoryBuffer<> content;
    auto bag = AdoptRef(new VValueBag());
    VString root;
    bool parsed = inLog.GetContent(content) == VE_OK &&
                  bag->LoadFromXML(content.GetDataPtr(), content.GetDataSize(), &root) == VE_OK;
    errorMark.Drop();
    if (!parsed) {
        outTime = modified;
        return 5;
    }
    // Only a "verifylog" root is read; another root is skipped with its
    // content, which leaves a readable log with nothing in it.
    const bool isVerifyLog = root.ToStdString() == "verifylog";
    bool hasTime = false, hasSuccess = false, success = false, canceled = false;
    VTime end;
    // Elements count from 1. With several "stop_timer" elements, the last one carrying a given
    // value decides it, so time and success may come from different elements.
    if (const VBagArray* timers = isVerifyLog ? bag->GetElements(VValueBag::StKey("stop_timer")) : nullptr) {
        for (VIndex i = 1; i <= timers->GetCount(); ++i) {
            const VValueBag* t = timers->GetNth(i);
            VString text;
            if (t->GetString(VValueBag::StKey("time"), text)) {
                VTime read;
                (void)read.FromJSONString(text);
                end = read;
                hasTime = true;
            }
            if (t->GetString(VValueBag::StKey("success"), text)) {
                success = text.ToStdString() == "true";
                hasSuccess = true;
            }
            if (t->GetString(VValueBag::StKey("user_canceled"), text))
                canceled = text.ToStdString() == "true";
        }
    }
    if (!hasTime) {
        outTime = modified;
        return 1;
    }
    outTime = end;
    if (!hasSuccess)
        return 2;
    // The canceled bit is added only here: a canceled run without a "success" value has already
    // returned a plain 2.
    int32_t status = success ? 3 : 4;
    return canceled ? status + kMaintenanceCanceledBit : status;
}

// Keeps one entry for each log kind and parses the log again only when its modification time
// differs from the entry's. Without a log the answer is a null date and 0, and the entry stays.
void V8ZMaintenanceStatusCache::GetMaintenanceLastStatusAndDate(E8ZLogKind inKind, const VFile* inLog, VTime& outTime,
                                                                int32_t& outStatus)
{
    outTime.SetNullDate();
    outStatus = 0;
    VFileTimes times;
    if (inLog == nullptr || !inLog->Exists() || inLog->GetTimeAttributes(times) != VE_OK)
        return;
    auto found = fEntries.find(inKind);
    if (found != fEntries.end() && found->second.fModification == times.fModification) {
        outTime = found->second.fTime;
        outStatus = found->second.fStatus;
        return;
    }
    Entry entry;
    // This time was taken before the log is read: if the log is written again meanwhile, the next
    // call sees another time and reads it anew.
    entry.fModification = times.fModification;
    entry.fStatus = opening_ReadMaintenanceLog(*inLog, entry.fTime);
    fEntries[inKind] = entry;
    outTime = entry.fTime;
    outStatus = entry.fStatus;
}

}  // namespace ovak
