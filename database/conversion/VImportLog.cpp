// The import report's writers (see VImportLog.h).
#include "database/conversion/detail/VImportLog.h"

#include <algorithm>
#include <iterator>
#include <string>

#include "platform/core/VStream.h"
#include "platform/core/VValueBag.h"
#include "values/VLocalizedStrings.h"

namespace ovak {

namespace {

// The error numbers of the decoder start at 1001 (kind 1); the highest kind
// the report groups.
constexpr int32_t kFirstError = 1000;
// Sizes the slots of VImportTableStatus and bounds the loop of WriteAllErrors. A record error
// numbered above 1034 needs a larger value here, since _Kind would give it no slot and
// AddErrorRecord would drop it while returning VE_OK.
constexpr int32_t kKinds = 34;
constexpr int kTemplates = 1200, kMessages = 1201;

VString ImportMessage(int32_t inError)
{
    VString message;
    Localize8ZString(kMessages, int(inError - kFirstError), message);
    return message;
}

// Template inItem of the report filled with the error and ioValues.
VString ImportLine(int inItem, int32_t inError, VValueBag& ioValues)
{
    VString line;
    Localize8ZString(kTemplates, inItem, line);
    // These two entries are added to the caller's bag, so ioValues must already hold the other
    // values its template needs when ImportLine is called.
    ioValues.SetLong(StPackedDictionaryKey("errornumber"), inError);
    ioValues.SetString(StPackedDictionaryKey("errormessage"), ImportMessage(inError));
    line.Format(&ioValues, false);
    return line;
}

VRefPtr<VValueBag> NewValues() { return AdoptRef(new VValueBag); }

}   // namespace

// ImportError tests this list first, then the subrecord list. The two share no number, and one
// found in neither, such as 1001 or 1003, becomes a general error line.
bool IsImportRecordError(int32_t inError)
{
    static constexpr int32_t kRecordErrors[] = {1002, 1004, 1005, 1006, 1007, 1008, 1009, 1010, 1019, 1020, 1027, 1032};
    return std::find(std::begin(kRecordErrors), std::end(kRecordErrors), inError) != std::end(kRecordErrors);
}

bool IsImportSubrecordError(int32_t inError)
{
    static constexpr int32_t kSubrecordErrors[] = {1012, 1023, 1026, 1028, 1029, 1030, 1031, 1033, 1034};
    return std::find(std::begin(kSubrecordErrors), std::end(kSubrecordErrors), inError) != std::end(kSubrecordErrors);
}

VImportTableStatus::VImportTableStatus(int16_t inTableNumber, const VString& inTableName, int64_t inRecordCount)
    : fTableNumber(inTableNumber), fTableName(inTableName), fRecordCount(inRecordCount), fKinds(size_t(kKinds))
{}

VImportTableStatus::Kind* VImportTableStatus::_Kind(int32_t inError)
{
    const int32_t kind = inError - kFirstError;
    return kind >= 1 && kind <= kKinds ? &fKinds[size_t(kind) - 1] : nullptr;
}

VError VImportTableStatus::AddLine(VStream* ioStream, const VString& inText)
{
    if (ioStream == nullptr)
        return VE_STREAM_BAD_DATA;
    const std::string line = inText.ToStdString() + "\r\n";
    return ioStream->PutData(line.data(), VSize(line.size()));
}

VError VImportTableStatus::AddLine(VStream* ioStream, const char* inText) { return AddLine(ioStream, VString(inText)); }

VError VImportTableStatus::AddTableHeader(VStream* ioStream)
{
    VError err = AddLine(ioStream, "===================================");
    if (err != VE_OK)
        return err;
    VString label;
    Localize8ZString(kTemplates, 1, label);
    label.AppendString(VString(" : "));
    label.AppendString(fTableName);
    return AddLine(ioStream, label);
}

VError VImportTableStatus::_WriteErrorLine(VStream* ioStream, const VString& inLine)
{
    // The flag drops before the header is written, so the header is tried once per table status.
    // If that write fails, the error line is skipped too, and later error lines go out without
    // another header attempt.
    if (fHeaderPending) {
        fHeaderPending = false;
        if (VError err = AddTableHeader(ioStream); err != VE_OK)
            return err;
    }
    VError err = AddLine(ioStream, inLine);
    if (err == VE_OK)
        err = AddLine(ioStream, "");
    return err;
}

VError VImportTableStatus::WriteOneErrorType(VStream* ioStream, int16_t inKind)
{
    if (inKind < 1 || inKind > kKinds)
        return VE_OK;
    const Kind& kind = fKinds[size_t(inKind) - 1];
    if (kind.fFirst < 1)
        return VE_OK;
    const int32_t error = kFirstError + inKind;
    VRefPtr<VValueBag> bag = NewValues();
    VValueBag& values = *bag;
    values.SetLong(StPackedDictionaryKey("tablenumber"), fTableNumber);
    int item = 4;
    // With 10 records, 1 to 10 picks template 2, 5 to 5 template 3 and 3 to 7 template 4. The
    // whole-table test comes first, so the single record of a one-record table also gets template
    // 2.
    if (kind.fFirst == 1 && kind.fLast == fRecordCount) {
        item = 2;
    } else if (kind.fFirst == kind.fLast) {
        item = 3;
        values.SetLong(StPackedDictionaryKey("recordnumber"), int32_t(kind.fFirst));
    } else {
        values.SetLong(StPackedDictionaryKey("recordnumber1"), int32_t(kind.fFirst));
        values.SetLong(StPackedDictionaryKey("recordnumber2"), int32_t(kind.fLast));
    }
    VError err = VE_OK;
    if (ioStream != nullptr)
        err = _WriteErrorLine(ioStream, ImportLine(item, error, values));
    fHasErrors = true;
    return err;
}

VError VImportTableStatus::AddErrorRecord(VStream* ioStream, int32_t inError, int64_t inRecord)
{
    Kind* kind = _Kind(inError);
    if (kind == nullptr)
        return VE_OK;
    VError err = VE_OK;
    // Say error 1005 hits records 4, 5, 6 and then 9: 4 to 6 grows as one pending range, and 9
    // writes it and starts 9 to 9. A repeated number also breaks the range, since only the last
    // number plus 1 extends it. The final range stays pending until WriteAllErrors runs, so that
    // call has to follow the table's last record.
    if (kind->fPendingFirst == 0 && kind->fPendingLast == 0) {
        kind->fPendingFirst = kind->fPendingLast = inRecord;
    } else if (inRecord == kind->fPendingLast + 1) {
        kind->fPendingLast = inRecord;
    } else {
        kind->fFirst = kind->fPendingFirst;
        kind->fLast = kind->fPendingLast;
        // The new pending range is set before the write, so a stream error does not lose the
        // current record.
        kind->fPendingFirst = kind->fPendingLast = inRecord;
        err = WriteOneErrorType(ioStream, int16_t(inError - kFirstError));
    }
    fHasErrors = true;
    return err;
}

VError VImportTableStatus::WriteAllErrors(VStream* ioStream)
{
    if (!fHasErrors || fKinds.empty())
        return VE_OK;
    for (int16_t i = 1; i <= kKinds; ++i) {
        Kind& kind = fKinds[size_t(i) - 1];
        kind.fFirst = kind.fPendingFirst;
        kind.fLast = kind.fPendingLast;
        const VError err = WriteOneErrorType(ioStream, i);
        // The slot is emptied even when the write failed, so a second call does not repeat the
        // range. Kinds after a failing one keep their pending ranges.
        kind = Kind();
        if (err != VE_OK)
            return err;
    }
    return VE_OK;
}

VError VImportTableStatus::AddErrorSubRecord(VStream* ioStream, int32_t inError, int64_t inSubrecord, int64_t inRecord,
                                             int32_t inField)
{
    const VError flushed = WriteAllErrors(ioStream);
    VRefPtr<VValueBag> bag = NewValues();
    VValueBag& values = *bag;
    values.SetLong(StPackedDictionaryKey("recordnumber"), int32_t(inRecord));
    values.SetLong(StPackedDictionaryKey("fieldnumber"), inField);
    values.SetLong(StPackedDictionaryKey("subrecordnumber"), int32_t(inSubrecord));
    const VString line = ImportLine(5, inError, values);
    VError err = flushed;
    if (ioStream != nullptr) {
        // A failed flush ends the call before the subrecord line is written. fHasErrors needs no
        // update on this path, as the flush writes nothing unless it is already set.
        if (!fHeaderPending && flushed != VE_OK)
            return flushed;
        err = _WriteErrorLine(ioStream, line);
    }
    fHasErrors = true;
    return err;
}

VError VImportLog::Error(int32_t inError)
{
    VRefPtr<VValueBag> values = NewValues();
    // Unlike the table's error writers, this one reports a missing stream: AddLine returns its
    // error, and fHasErrors is set all the same.
    VError err = VImportTableStatus::AddLine(fStream, ImportLine(6, inError, *values));
    if (err == VE_OK && fTableStatus != nullptr)
        err = VImportTableStatus::AddLine(fStream, "");
    fHasErrors = true;
    return err;
}

VError ImportError(VImportLog* ioLog, bool, uint64_t inError, int64_t inA, int64_t inB, int32_t inC)
{
    if (ioLog == nullptr)
        return VE_OK;
    // A number above the signed 32-bit maximum becomes 0, which is in neither list and so takes
    // the general path.
    const int32_t error = inError > 0x7FFFFFFF ? 0 : int32_t(inError);
    if (IsImportRecordError(error) || IsImportSubrecordError(error)) {
        // The log is marked even when no table status is set, so the problem stays visible through
        // HasErrors although no line is written.
        ioLog->SetHasErrors();
        VImportTableStatus* status = ioLog->GetTableStatus();
        if (status == nullptr)
            return VE_OK;
        return IsImportRecordError(error) ? status->AddErrorRecord(ioLog->GetStream(), error, inA)
                                          : status->AddErrorSubRecord(ioLog->GetStream(), error, inA, inB, inC);
    }
    return ioLog->Error(error);
}

}   // namespace ovak
