// The engine's error table and the helpers that raise its errors on the
// current task's error stack with the component signature "dbmg".
#include <sqlite3.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <string>

#include "platform/core/VError.h"
#include "platform/engine/DB8ZRemote.h"
#include "platform/engine/DB8ZTypes.h"

namespace ovak {

// Turns error numbers and storage result codes into messages, and puts the resulting errors on the
// task's error stack. The throwing functions follow one path: build the code, allocate an error
// object, fill in its text and detail, push it and return the code. Storage faults first go
// through a second table matched on SQLite's code and the system's error; those not found there
// are raised as the general storage error. Both tables are scanned until their closing entry, so
// new entries must go before it. Two further functions check field type and comparison codes
// against fixed lists.
const DB8ZErrorEntry kDB8ZErrors[] = {
    {DB8Z_ERR_TABLE_NOT_FOUND, "The table does not exist."},
    {DB8Z_ERR_FIELD_NOT_FOUND, "The field does not exist."},
    {DB8Z_ERR_INVALID_NAME, "The name is not valid."},
    {DB8Z_ERR_NAME_USED, "The name is already used."},
    {DB8Z_ERR_INVALID_FIELD_TYPE, "The field type is not valid."},
    {DB8Z_ERR_VALUE_KIND, "The value cannot be used with this field."},
    {DB8Z_ERR_NO_DATA_FILE, "No data file is open."},
    {DB8Z_ERR_TRANSACTION, "The transaction operation is not valid at this level."},
    {DB8Z_ERR_BUSY, "The database stayed busy past the time-out."},
    {DB8Z_ERR_SQLITE, "The storage layer reported an error."},
    {DB8Z_ERR_STRUCTURE_NOT_FOUND, "The structure file was not found."},
    {DB8Z_ERR_NOT_NULL, "A field that cannot be null has no value."},
    {DB8Z_ERR_READ_ONLY_RECORD, "The record was loaded read-only."},
    {DB8Z_ERR_STRUCTURE_CANNOT_OPEN, "The structure file cannot be opened."},
    {DB8Z_ERR_BAD_DEFINITION, "The structure definition is not valid."},
    {DB8Z_ERR_RECORD_NOT_FOUND, "The record does not exist."},
    {DB8Z_ERR_BAD_QUERY, "The query is not valid."},
    {DB8Z_ERR_FILE_EXISTS, "The file already exists."},
    {DB8Z_ERR_STRUCTURE_IN_USE, "The structure file is in use or read-only."},
    {DB8Z_ERR_RECORD_LOCKED, "The record is locked by another context."},
    {DB8Z_ERR_INTERRUPTED, "The operation was interrupted."},
    {DB8Z_ERR_INVALID_RECORD_NUMBER, "The record number is not valid."},
    {DB8Z_ERR_DUPLICATED_KEY, "The value is already used in a unique field or index."},
    {DB8Z_ERR_SOME_RECORDS_LOCKED, "Some records were locked and were not processed."},
    {DB8Z_ERR_DATA_READ_ONLY, "The data file cannot be opened for writing."},
    {DB8Z_ERR_DATA_TOO_RECENT, "The data file was written by a more recent version."},
    {DB8Z_ERR_JOURNAL_NOT_FOUND, "The journal file was not found."},
    {DB8Z_ERR_JOURNAL_DAMAGED, "The journal file is damaged."},
    {DB8Z_ERR_JOURNAL_NOT_MATCHING, "The journal file does not belong to this data file."},
    {DB8Z_ERR_JOURNAL_NEXT, "The journal must be continued in a new file."},
    {DB8Z_ERR_NO_LANGUAGE_CONTEXT, "The expression has no language context to run in."},
    {DB8Z_ERR_DATA_DAMAGED, "The data file is damaged."},
    {DB8Z_ERR_DATA_KEY, "The data file is encrypted and the pass phrase given does not open it."},
    {DB8Z_ERR_OUTSIDE_FILE, "The file that keeps a value outside the data file cannot be written."},
    {DB8Z_ERR_TYPE_CHANGE_LOSES_VALUES, "The data file holds values that the field's new type cannot keep."},
    {DB8Z_ERR_SERVER_GONE, "The base's way to its server is gone: nothing more is sent to it."},
    {0, nullptr},
};

namespace {

// The faults of the disk under a file, by SQLite's primary result code and
// the system's error number beneath it (0: any): the engine error each one
// raises and the words that say it. The first entry that matches is taken.
struct DB8ZStorageFaultEntry {
    int fSQLiteCode;
    int fSystemError;
    // Several entries share one engine number and differ only in their words, so the number alone
    // does not tell a full disk from another input/output fault.
    uint32_t fNumber;
    // Written without a closing full stop, since the path and the system's reason are appended
    // after it. Null marks the end of the table.
    const char* fWords;
};
// Order matters: the general SQLITE_IOERR entry accepts any system error, so it has to stay after
// the ones for ENOSPC, EDQUOT and EFBIG, or it would hide them.
const DB8ZStorageFaultEntry kDB8ZStorageFaults[] = {
    {SQLITE_FULL, 0, DB8Z_ERR_SQLITE, "The disk is full: there is no room left to write the file"},
    {SQLITE_IOERR, ENOSPC, DB8Z_ERR_SQLITE, "The disk is full: there is no room left to write the file"},
    {SQLITE_IOERR, EDQUOT, DB8Z_ERR_SQLITE,
     "The disk is full for this user (its quota is reached): the file cannot grow"},
    {SQLITE_IOERR, EFBIG, DB8Z_ERR_SQLITE,
     "The disk is full or the file reached the largest size the system allows: the file cannot grow"},
    {SQLITE_READONLY, 0, DB8Z_ERR_DATA_READ_ONLY, "The file is read-only: it cannot be written"},
    {SQLITE_IOERR, 0, DB8Z_ERR_SQLITE, "The disk reported an input/output error on the file"},
    {0, 0, 0, nullptr},
};

// Atomic so that one thread can replace the reporter while another raises a fault. Null means
// nobody is told.
std::atomic<DB8ZStorageFaultReporter> sStorageFaultReporter{nullptr};

}   // namespace

DB8ZStorageFaultReporter db8z_SetStorageFaultReporter(DB8ZStorageFaultReporter inReporter)
{
    // Swapping in one step gives back the previous reporter, which the caller can keep and set
    // again later.
    return sStorageFaultReporter.exchange(inReporter);
}

bool db8z_DescribeStorageFault(int inSQLiteCode, int inSystemError, const std::string& inPath, uint32_t& outNumber,
                               std::string& outText)
{
    // SQLite's extended codes hold the primary code in the low byte: SQLITE_IOERR_WRITE is 778,
    // and 778 & 0xFF is 10, SQLITE_IOERR. The table lists primary codes only.
    const int base = inSQLiteCode & 0xFF;
    for (const DB8ZStorageFaultEntry* e = kDB8ZStorageFaults; e->fWords != nullptr; ++e) {
        if (e->fSQLiteCode != base || (e->fSystemError != 0 && e->fSystemError != inSystemError))
            continue;
        // The outputs are written only on a match; on false they keep what the caller had in them.
        outNumber = e->fNumber;
        outText = e->fWords;
        // For SQLITE_FULL on "a.db" with no system error the text ends: to write the file "a.db".
        // Without a path it ends: to write the file of the database.
        outText += inPath.empty() ? std::string(" of the database") : " \"" + inPath + "\"";
        // The system's own words, when it gave a reason of its own.
        if (inSystemError != 0) {
            outText += " (";
            outText += std::strerror(inSystemError);
            outText += ")";
        }
        outText += ".";
        return true;
    }
    return false;
}

VError db8z_ThrowStorageFault(int inSQLiteCode, int inSystemError, const std::string& inPath, const VString* inDetail)
{
    uint32_t number = 0;
    std::string text;
    // A code with no entry, such as SQLITE_BUSY, becomes the general storage error with the
    // caller's detail, and the reporter is not called.
    if (!db8z_DescribeStorageFault(inSQLiteCode, inSystemError, inPath, number, text))
        return db8z_ThrowError(DB8Z_ERR_SQLITE, inDetail);
    const VString words(text.c_str());
    // Said where the operator reads it too: a full disk stops every writer
    // of the base until it is mended.
    if (const DB8ZStorageFaultReporter report = sStorageFaultReporter.load())
        report(words);
    const VError code = MakeDB8ZError(number);
    // The nothrow form gives null when memory is short. The code is then still returned, but
    // nothing is added to the error stack.
    VErrorBase* err = new (std::nothrow) VErrorBase(code);
    if (err == nullptr)
        return code;
    err->SetMessage(words);
    // The detail is always set here, falling back to the message itself, whereas db8z_ThrowError
    // leaves it out when none is given.
    err->SetString("detail", inDetail != nullptr ? *inDetail : words);
    if (!inPath.empty())
        err->SetString("path", VString(inPath.c_str()));
    // The reference made by new goes with the call, so err is neither released nor used
    // afterwards.
    _PushRetainedError(err);
    return code;
}

const char* db8z_ErrorMessage(uint32_t inNumber)
{
    // The closing entry has number 0, so 0 itself can never be found and gives null like an
    // unknown number.
    for (const DB8ZErrorEntry* e = kDB8ZErrors; e->fNumber != 0; ++e) {
        if (e->fNumber == inNumber)
            return e->fMessage;
    }
    return nullptr;
}

VError db8z_ThrowError(uint32_t inNumber, const VString* inDetail)
{
    VError code = MakeDB8ZError(inNumber);
    VErrorBase* err = new (std::nothrow) VErrorBase(code);
    if (err == nullptr)
        return code;
    const char* msg = db8z_ErrorMessage(inNumber);
    // A number missing from the table is still raised, only without a message.
    if (msg != nullptr)
        err->SetMessage(VString(msg));
    if (inDetail != nullptr)
        err->SetString("detail", *inDetail);
    _PushRetainedError(err);
    return code;
}

VError db8z_ThrowErrorAt(uint32_t inNumber, const VString& inWhere)
{
    VError code = MakeDB8ZError(inNumber);
    VErrorBase* err = new (std::nothrow) VErrorBase(code);
    if (err == nullptr)
        return code;
    const char* msg = db8z_ErrorMessage(inNumber);
    VString text(msg != nullptr ? msg : "");
    if (!inWhere.IsEmpty()) {
        // The message's full stop makes way for the place: "The query is not valid." with the
        // place "Name" becomes "The query is not valid: Name." Characters are counted from 1, so
        // the length is the index of the last one.
        if (!text.IsEmpty() && text.GetUniChar(text.GetLength()) == '.')
            text.Truncate(text.GetLength() - 1);
        text += ": ";
        text += inWhere;
        text += ".";
    }
    err->SetMessage(text);
    // The place is also kept alone, as it was given, so it can be read without taking the message
    // apart. With an empty place the message stays as the table has it.
    err->SetString("detail", inWhere);
    _PushRetainedError(err);
    return code;
}

bool db8z_IsValidFieldType(int16_t inType)
{
    // A list of accepted types: a new one is refused until it is added. Being valid does not make
    // a type writable from JSON; DB8ZWriteFieldFromJSON has no case for images, blobs or subtables
    // and leaves such fields alone.
    switch (inType) {
        case DB8Z_Bool: case DB8Z_Byte: case DB8Z_Word: case DB8Z_Long: case DB8Z_Long8:
        case DB8Z_Real: case DB8Z_Float: case DB8Z_Time: case DB8Z_Duration: case DB8Z_String:
        case DB8Z_Image: case DB8Z_Text: case DB8Z_SubTable: case DB8Z_SubTableKey: case DB8Z_Blob:
        case DB8Z_Object:
            return true;
        default:
            return false;
    }
}

bool db8z_IsValidComparison(int16_t inCode)
{
    // Codes are accepted by name and not by range, so a new comparison has to be listed here
    // before it passes.
    switch (inCode) {
        case DB8Z_EqualStrict: case DB8Z_NotEqualStrict: case DB8Z_Equal: case DB8Z_NotEqual:
        case DB8Z_Greater: case DB8Z_GreaterOrEqual: case DB8Z_Less: case DB8Z_LessOrEqual:
        case DB8Z_ContainsKeyword: case DB8Z_IsNull: case DB8Z_IsNotNull:
            return true;
        default:
            return false;
    }
}

}  // namespace ovak
