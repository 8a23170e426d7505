// The report of a data import that decodes legacy packed records: one text
// stream where each problem becomes a line of a localized template (list
// 1200, with the messages of list 1201, item = error number - 1000).
// Record errors of one kind over consecutive record numbers of a table are
// grouped into one line with their range; subrecord errors and general
// errors give one line each. Every line ends with CR LF and every error
// line is followed by an empty line; the first error line of a table comes
// after its header.
// Thread rule: a log belongs to the task of the import that writes it.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/VError.h"
#include "platform/core/VString.h"

namespace ovak {

class VStream;

// The record errors of one table, grouped by kind into ranges.
class VImportTableStatus {
public:
    // inRecordCount: the table's records, which tells an error that hit
    // every record.
    VImportTableStatus(int16_t inTableNumber, const VString& inTableName, int64_t inRecordCount);

    // A record error on record inRecord: extends the pending range of its
    // kind, or writes that range and starts another. 0 or the stream's error.
    VError AddErrorRecord(VStream* ioStream, int32_t inError, int64_t inRecord);
    // A subrecord error: the pending ranges first (the report keeps the
    // order of events), then one line.
    VError AddErrorSubRecord(VStream* ioStream, int32_t inError, int64_t inSubrecord, int64_t inRecord,
                             int32_t inField);
    // Writes the range to write of one kind (error number - 1000).
    VError WriteOneErrorType(VStream* ioStream, int16_t inKind);
    // Writes every pending range and clears them; stops at the first error.
    VError WriteAllErrors(VStream* ioStream);
    VError AddTableHeader(VStream* ioStream);
    // The text and CR LF; without a stream, error 204 and nothing written.
    static VError AddLine(VStream* ioStream, const char* inText);
    static VError AddLine(VStream* ioStream, const VString& inText);

    bool HasErrors() const { return fHasErrors; }
    int16_t GetTableNumber() const { return fTableNumber; }

private:
    struct Kind {
        int64_t fFirst = 0, fLast = 0;                 // the range to write
        int64_t fPendingFirst = 0, fPendingLast = 0;   // both 0: nothing pending
    };
    Kind* _Kind(int32_t inError);
    VError _WriteErrorLine(VStream* ioStream, const VString& inLine);

    int16_t fTableNumber;
    VString fTableName;
    int64_t fRecordCount;
    std::vector<Kind> fKinds;
    bool fHasErrors = false;
    bool fHeaderPending = true;
};

class VImportLog {
public:
    // The log writes into ioStream, which the caller keeps open while the
    // log is used.
    explicit VImportLog(VStream* ioStream) : fStream(ioStream) {}

    // A general error line (template 6); an empty line after it while a
    // table is being imported.
    VError Error(int32_t inError);

    // The status of the table being imported (kept by the caller; null: none).
    void SetTableStatus(VImportTableStatus* inStatus) { fTableStatus = inStatus; }
    VImportTableStatus* GetTableStatus() const { return fTableStatus; }
    VStream* GetStream() const { return fStream; }
    bool HasErrors() const { return fHasErrors; }
    void SetHasErrors() { fHasErrors = true; }

private:
    VStream* fStream;
    VImportTableStatus* fTableStatus = nullptr;
    bool fHasErrors = false;
};

// Which writer a decoder's error goes to.
bool IsImportRecordError(int32_t inError);
bool IsImportSubrecordError(int32_t inError);

// Routes one error of the legacy record decoder: a record error (inA: the
// record number) and a subrecord error (inA: the subrecord's ordinal, inB:
// its parent record's number, inC: the field number) go to the table
// status when there is one; any other error is a general error line. No
// log: nothing, 0.
VError ImportError(VImportLog* ioLog, bool inUnused, uint64_t inError, int64_t inA, int64_t inB, int32_t inC);

}   // namespace ovak
