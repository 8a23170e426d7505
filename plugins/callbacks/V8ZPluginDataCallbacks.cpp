// The record, field and selection services of the callback entries: moves
// through a table's selection, field values of the current record in both
// block forms, field and table attributes, relations, queries by lines,
// sets, named selections, selections into arrays the plug-in owns, and
// records packed into bytes and back. Every service works on the calling
// process's database context, through the table context of the table its
// block names, and answers the process's own error after the operation.
#include <algorithm>
#include <climits>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Sources/CoreRuntime/detail/QueryEditors.h"
#include "database/VDB8ZTableProxy.h"
#include "database/VDBBaseContext.h"
#include "database/VDBDatabaseContext.h"
#include "database/VDBPackedRecord.h"
#include "database/VDBSelectionArrays.h"
#include "database/VDBSetRanges.h"
#include "database/VDBTableContext.h"
#include "database/VDBTableContextQueries.h"
#include "database/VDBTableContext_db8z.h"
#include "database/dbdefinition.h"
#include "interpreter/context/VDBLanguageContext_interpreted.h"
#include "platform/core/VJSONValue.h"
#include "platform/engine/DB8Z.h"
#include "platform/mac/MacHandles.h"
#include "platform/mac/MacRoman.h"
#include "plugins/detail/V8ZPlugInNotifiers.h"
#include "plugins/V8ZPluginCalls.h"
#include "plugins/callbacks/detail/DataCallbacks.h"
#include "plugins/detail/SystemCallbacks.h"
#include "plugins/sdk/8ZPluginAPI.h"
#include "toolbox/VInlineString.h"
#include "platform/core/VMemoryBuffer.h"
#include "platform/core/VRefPtr.h"
#include "values/ArrayElements.h"
#include "values/ChampVar.h"
#include "values/Conversions.h"
#include "values/LegacyForms.h"
#include "values/PluginPictures.h"
#include "values/ProcessNumbers8Z.h"
#include "values/context/VDBLanguageServices.h"

namespace ovak::plugins_detail {

namespace {

using Cell = champvar_template<256>;

// Serves plug-in requests that arrive as parameter blocks and writes results and an error code
// back into the same block. Services that need a selection or a record get their table context
// from TableContextOf or FieldTableContext, check the field number, then act. CopyFieldToParm and
// xacces_Write switch on the field's kind to move values out and in. Handles given out by
// short-form reads are kept one per process, and the next such read frees them. The extended form
// arrives as an argument or, for queries, through a per-thread flag.
constexpr int16_t kErrBadTable = 4001;
constexpr int16_t kErrBadRecord = 4002;
constexpr int16_t kErrBadField = 4003;
constexpr int16_t kErrNoRecord = 4004;
constexpr int16_t kErrNotPossible = -1;
constexpr int16_t kErrNoMemory = -108;

constexpr size_t kUniNameUnits = 256;
// One length byte and up to 81 bytes of text.
constexpr size_t kShortStringBytes = 82;
constexpr int32_t kLongestCountedHandle = 32000;

// The query and sort blocks continue past the 424 bytes of the short block.
constexpr size_t kLineSize = 50;
constexpr int16_t kMostLines = 20;
// The value area starts at byte 8 of a line and fills the rest of it: 8 + 42 = 50.
constexpr size_t kLineValueBytes = 42;   // a Pascal string of at most 41 bytes

// Kept per thread, so the form of a call in one process does not change how another process's
// query lines are read.
thread_local bool tExtendedCall = false;

// The calling process's language context, through the plug-in call the
// task is in; null outside one.
VDBLanguageContext* CallerLanguage()
{
    const V8ZPluginContext* context = V8ZPluginContext::GetCurrent();
    return context != nullptr ? context->fLanguageContext : nullptr;
}

VDBLanguageContext_interpreted* CallerInterpreted()
{
    VDBLanguageContext* language = CallerLanguage();
    return language != nullptr ? VDBLanguageContext_interpreted::From(language) : nullptr;
}

// The process's error, once the errors pending on the task's stack are
// taken into the context.
int16_t ProcessError()
{
    VDBLanguageContext_interpreted* language = CallerInterpreted();
    // Outside a plug-in call there is no context to ask, and the answer is 0, the same as no
    // error.
    if (language == nullptr)
        return 0;
    return int16_t(language->CheckErrorStack());
}

void ResetProcessError()
{
    if (VDBLanguageContext_interpreted* language = CallerInterpreted()) {
        (void)language->CheckErrorStack();
        // The order matters: pending errors are first pulled into the context and then wiped.
        // Zeroing first would let an older error come back at the next ProcessError.
        language->SetError(0);
    }
}

// A table the block may name: 1..last table number, with its engine table.
VDB8ZTableProxy* ValidTable(int16_t inTable)
{
    if (inTable < 1 || inTable > GetLastTableNo())
        return nullptr;
    VDB8ZTableProxy* proxy = GetCritHandle(inTable);
    if (proxy == nullptr)
        return nullptr;
    // The engine table is retained only for this test and released on return, so a non-null answer
    // says the table exists now but does not keep it alive.
    VRefPtr<CDB8ZTable> table(proxy->RetainDB8ZTable(), false);
    return table ? proxy : nullptr;
}

// The calling process's context of a valid table; null (and 4001 in
// ioError) for a table that is not one, or a caller without a database.
VDBTableContext* TableContextOf(int16_t inTable, int16_t& ioError)
{
    VDBLanguageContext* language = CallerLanguage();
    VDBTableContext* context =
        language != nullptr && ValidTable(inTable) != nullptr ? db_GetTableContext(language, inTable, true) : nullptr;
    // The error is written only on failure. A success leaves whatever the block held before, which
    // data_ServeFieldValue relies on when it tests the error afterwards.
    if (context == nullptr)
        ioError = kErrBadTable;
    return context;
}

// The record load mode of the block: 2 for flagA, plus 1 for flagB.
uint32_t LoadMode(const parm& inBlock) { return (inBlock.flagA != 0 ? 2u : 0u) | (inBlock.flagB != 0 ? 1u : 0u); }

VString UniName(const uint16_t* inUnits, size_t inCapacity) { return sys_UniField(inUnits, inCapacity); }

VString InlineText(const EightZInlineString& inText)
{
    // A null pointer or a length of zero or less reads as empty text.
    return inText.fString != nullptr && inText.fLength > 0
               ? VString(reinterpret_cast<const UniChar*>(inText.fString), inText.fLength)
               : VString();
}

// The current process's number, the key of its kept handle.
int32_t KeeperProcess() { return processid(); }

// ------------------------------------------------------------------ reads

// A handle handed over by a short-form read: kept for the process, its size
// in textLength when it is at most 32000 bytes, else -1.
void HandOver(parm& ioBlock, char** inHandle)
{
    // Keeping the new handle frees the one kept before it, so a plug-in can use a short-form
    // handle only until its next short-form read. A null handle just empties the keeper.
    data_KeepBlobForProcess(KeeperProcess(), inHandle);
    ioBlock.textHandle = inHandle;
    if (inHandle == nullptr) {
        ioBlock.textLength = 0;
        return;
    }
    const int32_t size = GetHandleSize(inHandle);
    // The size has to fit 16 bits: 32000 is reported as it is, 32001 as -1, and the plug-in then
    // has to ask the handle for its size.
    ioBlock.textLength = size <= kLongestCountedHandle ? int16_t(size) : int16_t(-1);
}

char** NewHandleWith(const void* inBytes, int32_t inSize)
{
    // A size of zero or less still gives an empty handle, so callers can take null to mean that
    // memory ran out.
    char** handle = nouvhandle(std::max(inSize, int32_t(0)));
    if (handle != nullptr && inSize > 0)
        std::memcpy(*handle, inBytes, size_t(inSize));
    return handle;
}

// The field's value into the block, by kind; the kind's read error or 0.
int16_t CopyFieldToParm(VDBRecord* inRecord, int16_t inField, uint8_t inKind, parmex& ioBlock, bool inExtended)
{
    parm& block = ioBlock.shortBlock;
    switch (inKind) {
        case CV_Alpha:
        case CV_StrVar:
        case CV_Text: {
            VString text;
            // A failed read counts as empty text and not as an error.
            if (inRecord->GetFieldString(inField, false, text) != kDBRec_OK)
                text.Clear();
            if (inExtended) {
                sys_SetUniText(text, ioBlock.uniText);
            } else if (inKind == CV_Text) {
                // The whole text: above 32000 bytes textLength says -1.
                std::string bytes;
                if (!VStringToMacBytes(text, bytes))
                    bytes.clear();
                // Handle sizes are 32-bit, so the byte count is capped before it is narrowed.
                char** handle = NewHandleWith(bytes.data(), int32_t(std::min<size_t>(bytes.size(), INT32_MAX)));
                if (handle == nullptr)
                    return kErrNoMemory;
                HandOver(block, handle);
            } else {
                (void)VStringToMacPString(text, block.shortString, kShortStringBytes);
            }
            return 0;
        }
        case CV_Blob: {
            // Read into a handle the plug-in does not own.
            Cell cell{};
            BuildEmptyCV(CV_Undefined, 0, &cell);
            // A failed read, or a value that is not a blob, answers no handle and length 0 without
            // an error.
            if (inRecord->GetFieldValue(inField, false, &cell) != kDBRec_OK || cell.fKind != CV_Blob) {
                DisposeCV(&cell);
                HandOver(block, nullptr);
                return 0;
            }
            // The field's value is this call's: the block gets a copy.
            const int32_t size = cv_Get<int32_t>(cell, kCVOffBlobSize);
            char** data = cv_Get<char**>(cell, kCVOffBlobHandle);
            char** handle = NewHandleWith(data != nullptr ? *data : nullptr, data != nullptr ? size : 0);
            // Disposing the cell frees the data the copy was made from, so it comes after
            // NewHandleWith; it also comes before the null test so that the out-of-memory return
            // does not leak the value.
            DisposeCV(&cell);
            if (handle == nullptr)
                return kErrNoMemory;
            HandOver(block, handle);
            return 0;
        }
        default:
            break;
    }
    Cell cell{};
    BuildEmptyCV(CV_Undefined, 0, &cell);
    // After a failed read the cell becomes an empty value of the field's kind, so the conversions
    // below answer the kind's empty value instead of failing.
    if (inRecord->GetFieldValue(inField, false, &cell) != kDBRec_OK)
        BuildEmptyCV(inKind, 0, &cell);
    // The field's value is this call's: what the block gets is a copy, a
    // new hold or a handle of its own, and the value goes on every road out.
    struct Disposed {
        Cell& fCell;
        ~Disposed() { DisposeCV(&fCell); }
    } disposed{cell};
    switch (inKind) {
        case CV_Real: {
            double value = 0;
            (void)CVToReal(cell, &value, true);
            std::memcpy(block.realValue, &value, sizeof value);
            break;
        }
        case CV_Date: {
            // A value of another kind answers the date 0, 0, 0.
            const datum date = cell.fKind == CV_Date ? cv_Get<datum>(cell, kCVOffPayload) : datum{0, 0, 0};
            block.dateValue[0] = date.day;
            block.dateValue[1] = date.month;
            block.dateValue[2] = date.year;
            break;
        }
        case CV_Bool:
            block.wordValue = 0;
            // The flag sits in the first byte of the word and the other byte stays zero.
            // xacces_Write tests that same first byte, so the two must change together.
            reinterpret_cast<uint8_t*>(&block.wordValue)[0] = cell.fKind == CV_Bool && cell.fPayload[0] != 0 ? 1 : 0;
            break;
        case CV_Word: {
            int32_t value = 0;
            (void)CVToLong(cell, &value, true, nullptr);
            block.wordValue = int16_t(value);
            break;
        }
        case CV_Long:
        case CV_Time: {
            int32_t value = 0;
            (void)CVToLong(cell, &value, true, nullptr);
            block.longValue = value;
            break;
        }
        case CV_LegacyPicture:
        case CV_Picture: {
            if (cell.fKind != CV_Picture || cv_Get<void*>(cell, kCVOffPayload) == nullptr) {
                // No picture: no handle, no object.
                if (inExtended)
                    ioBlock.picture = nullptr;
                else
                    HandOver(block, nullptr);
                break;
            }
            if (inExtended) {
                // A new picture object, the plug-in's.
                Cell copy{};
                BuildEmptyCV(CV_Undefined, 0, &copy);
                // This copy is not disposed on purpose: its hold on the picture goes to the
                // plug-in, while Disposed drops only the hold of the field's own cell.
                if (!copycv(&cell, &copy))
                    return kErrNoMemory;
                ioBlock.picture = LendPictureToPlugin(cv_Get<VPicture*>(copy, kCVOffPayload));
                break;
            }
            // The picture's encoded bytes in a handle the keeper holds.
            Cell bytes = cell;
            // The conversion works on a second cell, so the first still names the field's picture
            // for Disposed to release, and the new handle goes to the keeper alone.
            bool converted = false;
            if (ConvertVPictureToPicHandle(&bytes, false, &converted) != 0 || !converted)
                return kErrNoMemory;
            HandOver(block, cv_Get<char**>(bytes, kCVOffPayload));
            break;
        }
        case CV_Object: {
            auto* object = cell.fKind == CV_Object ? cv_Get<VJSONObject*>(cell, kCVOffPayload) : nullptr;
            // Disposing the cell drops its hold on the object, so the plug-in needs a hold of its
            // own before the function returns.
            if (object != nullptr)
                object->Retain();
            ioBlock.object = object;
            break;
        }
        default:
            return kErrNotPossible;
    }
    return 0;
}

// The block's value into the field, by kind.
int16_t xacces_Write(VDBRecord* inRecord, int16_t inField, uint8_t inKind, parmex& ioBlock, bool inExtended)
{
    parm& block = ioBlock.shortBlock;
    switch (inKind) {
        case CV_StrVar:
            // Fields of this kind can be read through CopyFieldToParm but not written.
            return kErrNotPossible;
        case CV_Alpha:
        case CV_Text: {
            VString text;
            if (inExtended) {
                text = InlineText(ioBlock.uniText);
            } else if (inKind == CV_Alpha) {
                // A length byte above 81 is cut to 81, so the read stays within the 82 bytes of
                // the short string.
                const uint8_t length = std::min<uint8_t>(block.shortString[0], kShortStringBytes - 1);
                if (!MacStringToVString(block.shortString + 1, length, text))
                    text.Clear();
            } else if (block.textHandle != nullptr) {
                // The text's length is taken from the handle's size, not from textLength, which is
                // -1 for long texts. Without a handle the field is set to empty text.
                if (!MacStringToVString(reinterpret_cast<const unsigned char*>(*block.textHandle),
                                        GetHandleSize(block.textHandle), text))
                    text.Clear();
            }
            return inRecord->SetFieldString(inField, text) == kDBRec_OK ? 0 : kErrNotPossible;
        }
        case CV_Blob: {
            char** handle = block.textHandle;
            // Without a handle the field gets a blob of size 0.
            const int32_t size = handle != nullptr ? GetHandleSize(handle) : 0;
            return inRecord->SetFieldBlobData(inField, handle != nullptr ? *handle : nullptr, size) == kDBRec_OK
                       ? 0
                       : kErrNotPossible;
        }
        default:
            break;
    }
    Cell cell{};
    switch (inKind) {
        case CV_Real: {
            double value = 0;
            std::memcpy(&value, block.realValue, sizeof value);
            BuildEmptyCV(CV_Real, 0, &cell);
            cv_Set(cell, kCVOffPayload, value);
            break;
        }
        case CV_Date:
            BuildEmptyCV(CV_Date, 0, &cell);
            cv_Set(cell, kCVOffPayload, datum{block.dateValue[0], block.dateValue[1], block.dateValue[2]});
            break;
        case CV_Bool:
            BuildEmptyCV(CV_Bool, 0, &cell);
            // Any non-zero first byte is stored as exactly 1.
            cell.fPayload[0] = reinterpret_cast<const uint8_t*>(&block.wordValue)[0] != 0 ? 1 : 0;
            break;
        case CV_Word:
            BuildEmptyCV(CV_Word, 0, &cell);
            cv_Set(cell, kCVOffPayload, block.wordValue);
            break;
        case CV_Long:
        case CV_Time:
            BuildEmptyCV(inKind, 0, &cell);
            cv_Set(cell, kCVOffPayload, block.longValue);
            break;
        case CV_LegacyPicture:
        case CV_Picture: {
            if (inExtended) {
                // The plug-in's picture object (none: an empty picture),
                // which stays the plug-in's; a pointer that is no picture
                // lent to the plug-in is refused.
                if (ioBlock.picture != nullptr && FindPluginPicture(ioBlock.picture) == nullptr)
                    return kErrNotPossible;
                BuildEmptyCV(CV_Picture, 0, &cell);
                cv_Set<void*>(cell, kCVOffPayload, ioBlock.picture);
                break;
            }
            // The picture of the handle's encoded bytes; the handle stays
            // the plug-in's.
            Cell bytes{};
            BuildEmptyCV(CV_Undefined, 0, &bytes);
            // The cell is put together by hand as the short form of a picture, a handle and its
            // size, which is what ConvertPicHandleToVPicture takes as input.
            bytes.fKind = CV_Picture;
            cv_Set<char**>(bytes, kCVOffPayload, block.textHandle);
            cv_Set<int32_t>(bytes, kCVOffPicHandleSize,
                            block.textHandle != nullptr ? GetHandleSize(block.textHandle) : 0);
            bool converted = false;
            // No handle means an empty picture and not an error; the break leads to the common
            // store at the end.
            if (block.textHandle == nullptr) {
                BuildEmptyCV(CV_Picture, 0, &cell);
                break;
            }
            if (ConvertPicHandleToVPicture(&bytes, 0, false, 0, &converted) != 0 || !converted)
                return kErrNotPossible;
            const int stored = inRecord->SetFieldValue(inField, &bytes, 0);
            // The conversion made this picture here, so it is disposed whether or not the store
            // succeeded. The result is saved first for that reason.
            DisposeCV(&bytes);
            return stored == kDBRec_OK ? 0 : kErrNotPossible;
        }
        case CV_Object:
            BuildEmptyCV(CV_Object, 0, &cell);
            cv_Set<void*>(cell, kCVOffPayload, ioBlock.object);
            break;
        default:
            return kErrNotPossible;
    }
    // The cell is not disposed: a picture or object in it is only borrowed from the plug-in, and
    // the other kinds hold their value directly.
    return inRecord->SetFieldValue(inField, &cell, 0) == kDBRec_OK ? 0 : kErrNotPossible;
}

// The table context a field service works on: the table of tableNum, or
// for tableNum 0 the subtable whose proxy the block's handle holds.
VDBTableContext* FieldTableContext(parm& ioBlock)
{
    // A table number other than 0 wins over the handle. With number 0 and no handle this path is
    // taken too, and TableContextOf refuses table 0 with 4001.
    if (ioBlock.tableNum != 0 || ioBlock.handle == nullptr)
        return TableContextOf(ioBlock.tableNum, ioBlock.error);
    VDBLanguageContext* language = CallerLanguage();
    VDBBaseContext* base = language != nullptr ? db_GetBaseContext(language) : nullptr;
    VDBTableContext* context =
        base != nullptr ? base->GetTableContext(static_cast<VDB8ZTableProxy*>(ioBlock.handle), true) : nullptr;
    if (context == nullptr)
        ioBlock.error = kErrBadTable;
    return context;
}

bool ValidField(VDBTableContext* inContext, int16_t inField)
{
    VDB8ZTableProxy* proxy = inContext->GetTableProxy();
    // Numbers up to the field count can have gaps, so being in range is not enough and FieldExists
    // has to agree.
    return proxy != nullptr && inField >= 1 && inField <= proxy->GetFieldCount() && proxy->FieldExists(inField);
}

uint8_t FieldKind(VDBTableContext* inContext, int16_t inField)
{
    short length = 0;
    return VDB8ZTableProxy::GetFieldKind(inContext->GetTableProxy(), inField, &length, false);
}

// ------------------------------------------------------------------ query

// One 50-byte line's value as a cell of the field's kind; false when the
// kind has no value form in the lines.
bool LineValue(const uint8_t* inLine, uint8_t inKind, bool inExtended, Cell& outCell)
{
    const uint8_t* value = inLine + 8;
    switch (inKind) {
        case CV_Alpha:
        case CV_Text: {
            VString text;
            if (inExtended) {
                const uint16_t* units = nullptr;
                // The extended form stores a pointer to UTF-16 text here, not the text itself. It
                // is copied out byte by byte because lines of 50 bytes do not keep pointers
                // aligned.
                std::memcpy(&units, value, sizeof units);
                if (units != nullptr) {
                    size_t length = 0;
                    // The text carries no length, so it must end with a zero unit.
                    while (units[length] != 0)
                        ++length;
                    text = VString(reinterpret_cast<const UniChar*>(units), VIndex(length));
                }
            } else {
                // A length byte claiming more than the line's value area
                // holds is cut to the area.
                const uint8_t length = std::min<uint8_t>(value[0], kLineValueBytes - 1);
                if (!MacStringToVString(value + 1, length, text))
                    text.Clear();
            }
            return VStringToCV(text, &outCell) == kCV_OK;
        }
        case CV_Real:
        case CV_Float: {
            double real = 0;
            std::memcpy(&real, value, sizeof real);
            // Float fields also take a double in the line and give a CV_Real cell;
            // LineValueForField then converts it to the form the engine wants.
            BuildEmptyCV(CV_Real, 0, &outCell);
            cv_Set(outCell, kCVOffPayload, real);
            return true;
        }
        case CV_Date: {
            datum date{};
            std::memcpy(&date, value, sizeof date);
            BuildEmptyCV(CV_Date, 0, &outCell);
            cv_Set(outCell, kCVOffPayload, date);
            return true;
        }
        case CV_Long:
        case CV_Time: {
            int32_t number = 0;
            std::memcpy(&number, value, sizeof number);
            BuildEmptyCV(inKind, 0, &outCell);
            cv_Set(outCell, kCVOffPayload, number);
            return true;
        }
        case CV_Bool:
            BuildEmptyCV(CV_Bool, 0, &outCell);
            outCell.fPayload[0] = value[0] != 0 ? 1 : 0;
            return true;
        case CV_Word: {
            int16_t number = 0;
            std::memcpy(&number, value, sizeof number);
            BuildEmptyCV(CV_Word, 0, &outCell);
            cv_Set(outCell, kCVOffPayload, number);
            return true;
        }
        default:
            // The caller turns false into error -1 and runs no query.
            return false;
    }
}

// A line's cell in the field's value form, for the engine.
std::unique_ptr<VValueSingle> LineValueForField(const Cell& inCell, VDB8ZTableProxy* inTable, int16_t inField)
{
    short length = 0;
    const uint8_t kind = VDB8ZTableProxy::GetFieldKind(inTable, inField, &length, true);
    Cell converted{};
    BuildEmptyCV(CV_Undefined, 0, &converted);
    // The value is converted to the engine's kind for the field; one that cannot be converted
    // gives null, which the query service reports as -1.
    if (!copycv_adjustetype_uninitialized(&inCell, &converted, kind, 0, 0) || converted.fKind == CV_Undefined) {
        DisposeCV(&converted);
        return nullptr;
    }
    const VValueSingle* value = nullptr;
    const int error = CVToVValue(converted, &value);
    DisposeCV(&converted);
    // CVToVValue answers a const pointer to a new value, and the cast lets unique_ptr take
    // ownership and delete it.
    return error == kCV_OK ? std::unique_ptr<VValueSingle>(const_cast<VValueSingle*>(value)) : nullptr;
}

// Editor option: names in their virtual-structure form.
constexpr uint32_t kQueryEditorVirtualNames = 8;

}   // namespace

bool data_IsExtendedCall() { return tExtendedCall; }
// The old flag is not remembered, so a caller that switches forms inside another call must read it
// first in order to put it back.
void data_SetExtendedCall(bool inExtended) { tExtendedCall = inExtended; }

// ------------------------------------------------------------ record moves

void data_ServeRecordCommand(int inSelector, parm& ioBlock)
{
    VDBTableContext* table = TableContextOf(ioBlock.tableNum, ioBlock.error);
    if (table == nullptr)
        return;
    // Old errors are wiped so that the code answered at the end belongs to this operation and not
    // to an earlier one.
    ResetProcessError();
    const uint32_t mode = LoadMode(ioBlock);
    switch (inSelector) {
        case cbCreateRecord:
            (void)table->CreateRecord(mode);
            break;
        case cbSaveRecord:
            (void)table->SaveCurrentRecord(1);
            break;
        case cbFirstRecord:
            (void)table->FirstRecord(mode);
            break;
        case cbNextRecord:
            (void)table->NextRecord(mode);
            break;
        case cbPreviousRecord:
            (void)table->PreviousRecord(mode);
            break;
        case cbGotoSelectedRecord:
            // Positions count from 0: a selection of 5 records takes 0 to 4, and 5 answers 4002
            // without moving.
            if (ioBlock.recordNum < 0 || ioBlock.recordNum >= table->CountSelectedRecords()) {
                ioBlock.error = kErrBadRecord;
                return;
            }
            (void)table->GotoSelectedRecord(ioBlock.recordNum, mode);
            break;
        case cbRecordsInSelection:
            ioBlock.value1 = table->CountSelectedRecords();
            break;
        case cbDeleteSelection:
            (void)table->DeleteSelectedRecords(CallerLanguage());
            break;
        case cbBeforeSelection:
            ioBlock.value1 = table->BeforeSelection() ? 1 : 0;
            break;
        case cbEndSelection:
            ioBlock.value1 = table->EndSelection() ? 1 : 0;
            break;
        case cbIsReadOnly:
            // Without a loaded record the answer is 0, the same as for a record that can be
            // written.
            ioBlock.value1 = table->IsCurrentRecordLoaded() && table->IsCurrentRecordReadOnly() ? 1 : 0;
            break;
        case cbSetReadOnly:
            // Only the value 1 sets read-only; every other value clears it.
            table->SetReadOnly(ioBlock.value1 == 1);
            break;
        case cbReloadRecord: {
            // The position is taken before the unload, because it is what leads back to the same
            // record. A negative one means there is nothing to reload, and nothing happens.
            const int32_t position = table->GetCurrentSelectedRecordNumber();
            if (position >= 0) {
                (void)table->UnloadCurrentRecord(true);
                (void)table->GotoSelectedRecord(position, mode);
            }
            break;
        }
        case cbRelateOne:
            // Links start from the values of the loaded record, so without one this does nothing
            // and reports no error of its own.
            if (table->IsCurrentRecordLoaded())
                table->ActivateAutomaticLinks(true, false, true);
            break;
        case cbRelateMany:
            if (table->IsCurrentRecordLoaded())
                table->ActivateAutomaticLinks(false, true, true);
            break;
        case cbSelectedRecordNumber:
            // This is the position within the selection, in value1; the next case answers the
            // record's own number, in recordNum.
            ioBlock.value1 = table->GetCurrentSelectedRecordNumber();
            break;
        case cbRecordNumber:
            ioBlock.recordNum = table->GetCurrentLoadedRecordNumber();
            break;
        case cbGotoRecord:
            if (ioBlock.recordNum < 0) {
                ioBlock.error = kErrBadRecord;
                return;
            }
            // The move goes by record number, whatever the selection holds, so the selection is
            // then reduced to that one record. A failed move leaves it alone.
            if (table->GotoRecord(ioBlock.recordNum, mode))
                (void)table->OneRecordSelect();
            break;
        default:
            // An unknown selector returns before the error is written, so the block keeps the
            // error it came with.
            return;
    }
    ioBlock.error = ProcessError();
}

void data_ServeCanAccessTable(int, parm& ioBlock)
{
    // For a valid table, 1 and 2 both answer 1 and any other value comes back unchanged: 2 gives
    // 1, 7 stays 7. A table that is not valid gives 0.
    if (ValidTable(ioBlock.tableNum) == nullptr)
        ioBlock.value1 = 0;
    else if (ioBlock.value1 == 1 || ioBlock.value1 == 2)
        ioBlock.value1 = 1;
}

// ------------------------------------------------------------ field values

void data_ServeFieldValue(int inSelector, parmex& ioBlock, bool inExtended)
{
    parm& block = ioBlock.shortBlock;
    VDBTableContext* table = FieldTableContext(block);
    // An error already in the block on entry also stops the service, since a table context that
    // was found does not clear it.
    if (table == nullptr || block.error != 0)
        return;
    if (!ValidField(table, block.fieldNum)) {
        block.error = kErrBadField;
        return;
    }
    const uint8_t kind = FieldKind(table, block.fieldNum);
    // The kind is answered before the record is looked for, so a caller that gets 4004 still
    // learns the field's kind.
    block.value1 = kind;
    VDBRecord* record = table->IsCurrentRecordLoaded() ? table->GetCurrentRecord() : nullptr;
    if (record == nullptr) {
        block.error = kErrNoRecord;
        return;
    }
    if (inSelector == cbGetFieldValue) {
        // The handle of the process's previous read goes first.
        if (!inExtended)
            data_KeepBlobForProcess(KeeperProcess(), nullptr);
        // The old value may be the handle just freed, so it is cleared in case the read fails or
        // the kind uses no handle.
        block.textHandle = nullptr;
        block.textLength = 0;
        block.error = CopyFieldToParm(record, block.fieldNum, kind, ioBlock, inExtended);
        return;
    }
    // Only the field of the record in memory changes; storing the record takes a separate
    // cbSaveRecord.
    block.error = xacces_Write(record, block.fieldNum, kind, ioBlock, inExtended);
}

// 559: a field of another selected record, the current one kept.
void data_ServeFieldValueOfRecord(int, parmex& ioBlock, bool inExtended)
{
    parm& block = ioBlock.shortBlock;
    VDBTableContext* table = TableContextOf(block.tableNum, block.error);
    if (table == nullptr)
        return;
    // value1 brings the field number in and takes the kind out, so the number is copied before it
    // is overwritten.
    const int16_t field = int16_t(block.value1);
    if (!ValidField(table, field)) {
        block.error = kErrBadField;
        return;
    }
    // The range is checked on the value as given, before it is narrowed to 32 bits for the move.
    if (block.value2 < 0 || block.value2 >= table->CountSelectedRecords()) {
        block.error = kErrBadRecord;
        return;
    }
    ResetProcessError();
    // Noted before the move, since it is the only way back to the caller's record.
    const int32_t before = table->GetCurrentSelectedRecordNumber();
    const uint8_t kind = FieldKind(table, field);
    if (!table->GotoSelectedRecord(int32_t(block.value2), 0) || table->GetCurrentRecord() == nullptr) {
        block.error = kErrNoRecord;
        return;
    }
    if (!inExtended)
        data_KeepBlobForProcess(KeeperProcess(), nullptr);
    block.textHandle = nullptr;
    block.textLength = 0;
    block.error = CopyFieldToParm(table->GetCurrentRecord(), field, kind, ioBlock, inExtended);
    block.value1 = kind;
    // The caller's record is made current again. If there was none, the visited record is unloaded
    // instead, so the caller does not find itself on a record it never chose.
    if (before >= 0 && before < table->CountSelectedRecords())
        (void)table->GotoSelectedRecord(before, 0);
    else
        (void)table->UnloadCurrentRecord(false);
}

// ------------------------------------------------------------ attributes

void data_ServeFieldAttributes(int, parmex& ioBlock, bool)
{
    parm& block = ioBlock.shortBlock;
    // Emptied first so that the error return below leaves an empty name and not an old one.
    ioBlock.uniName[0] = 0;
    VDB8ZTableProxy* proxy = ValidTable(block.tableNum);
    if (proxy == nullptr) {
        block.error = kErrBadTable;
        return;
    }
    // An invalid field gives an empty name, kind 5 and length 0.
    VString name;
    VDB8ZTableProxy::GetFieldName(proxy, block.fieldNum, name);
    sys_SetUniField(name, ioBlock.uniName, kUniNameUnits);
    short length = 0;
    const uint8_t kind = VDB8ZTableProxy::GetFieldKind(proxy, block.fieldNum, &length, false);
    block.value1 = kind;
    block.value2 = length;
    // The subtable's proxy can be handed back in handle with tableNum 0; data_ServeRelations and
    // the field services then work on the subtable.
    block.handle = kind == CV_Subtable ? proxy->GetSubTable(block.fieldNum) : nullptr;
    block.value3 = VDB8ZTableProxy::IsFieldIndexedOrPending(proxy, block.fieldNum) ? 1 : 0;
    // Attributes are asked for only when the field exists; otherwise the answer is 0.
    block.value4 = proxy->FieldExists(block.fieldNum) ? GetFieldLegacyAttributes(proxy, block.fieldNum) : 0;
    block.error = 0;
}

void data_ServeRelations(int, parmex& ioBlock, bool)
{
    parm& block = ioBlock.shortBlock;
    ioBlock.uniName[0] = 0;
    VDB8ZTableProxy* proxy = nullptr;
    if (block.tableNum == 0 && block.handle != nullptr)
        proxy = static_cast<VDB8ZTableProxy*>(block.handle);
    else
        proxy = ValidTable(block.tableNum);
    if (proxy == nullptr) {
        block.error = kErrBadTable;
        return;
    }
    // An error the block brought along ends the service here; the code below never clears it.
    if (block.error != 0)
        return;
    if (block.fieldNum < 1 || block.fieldNum > proxy->GetFieldCount() || !proxy->FieldExists(block.fieldNum)) {
        block.error = kErrBadField;
        return;
    }
    // A subtable field has no related field to name, so it answers zeros and no error.
    if (proxy->IsFieldSubTable(block.fieldNum)) {
        block.value1 = block.value2 = block.value4 = 0;
        return;
    }
    VDB8ZTableProxy* destination = nullptr;
    short destinationField = 0;
    if (GetFieldLinkDestination(proxy, block.fieldNum, &destination, &destinationField) && destination != nullptr) {
        block.value1 = destination->GetTableNumber();
        block.value2 = destinationField;
    } else {
        // A field without a relation is a normal answer, zeros with no error, and its attributes
        // still follow.
        block.value1 = block.value2 = 0;
    }
    block.value4 = GetFieldLegacyAttributes(proxy, block.fieldNum);
}

// 11: the table's name and attributes by table number. The virtual
// structure numbers (911, 912) read as table numbers while no virtual
// structure is defined; 912 then asks for a table the user sees.
void data_ServeTableName(int, parmex& ioBlock, bool)
{
    parm& block = ioBlock.shortBlock;
    block.value1 = 1;
    block.error = 0;
    VDB8ZTableProxy* proxy = ValidTable(block.tableNum);
    if (proxy == nullptr || (block.value4 == 912 && !IsTableVisibleToUser(proxy, false)))
        block.error = kErrBadTable;
    // Both refusals meet here: the name and the three values are cleared, so the 1 put in value1
    // at the start does not remain.
    if (block.error != 0) {
        ioBlock.uniName[0] = 0;
        block.value1 = block.value2 = block.value3 = 0;
        return;
    }
    VString name;
    VDB8ZTableProxy::GetName(proxy, name);
    sys_SetUniField(name, ioBlock.uniName, kUniNameUnits);
    // value1 is 1 for a hidden table and 0 for a visible one, the reverse of value3, where 1 means
    // the user sees it.
    block.value1 = proxy->IsVisible() ? 0 : 1;
    block.value2 = IsTableLeaveTagOnDelete(block.tableNum) ? 0 : 1;
    block.value3 = IsTableVisibleToUser(proxy, false) ? 1 : 0;
}

// 36: the records of the selection (fieldNum 0: the table's own).
void data_ServeCountSelected(int, parmex& ioBlock, bool)
{
    parm& block = ioBlock.shortBlock;
    VDBTableContext* table = TableContextOf(block.tableNum, block.error);
    if (table == nullptr)
        return;
    if (block.fieldNum != 0) {
        // A field number is accepted only when it names a subtable; an ordinary field answers
        // 4003.
        if (!ValidField(table, block.fieldNum) || !table->GetTableProxy()->IsFieldSubTable(block.fieldNum)) {
            block.error = kErrBadField;
            return;
        }
        // The language context is not tested again: the table context found above could not exist
        // without it.
        VDBBaseContext* base = db_GetBaseContext(CallerLanguage());
        VDBTableContext* sub = base != nullptr
                                   ? base->GetTableContext(table->GetTableProxy()->GetSubTable(block.fieldNum), true)
                                   : nullptr;
        block.value1 = sub != nullptr ? sub->CountSelectedRecords() : 0;
        return;
    }
    block.value1 = table->CountSelectedRecords();
}

// ------------------------------------------------------------ query

void data_ServeQuery(int, parm& ioBlock)
{
    VDBTableContext* table = TableContextOf(ioBlock.tableNum, ioBlock.error);
    auto* engineTable = dynamic_cast<VDBTableContext_db8z_Table*>(table);
    if (table == nullptr)
        return;
    ioBlock.error = 0;
    VDBLanguageContext_interpreted* language = CallerInterpreted();
    const auto* tail = reinterpret_cast<const uint8_t*>(&ioBlock) + sizeof(parm);
    int16_t lineCount = 0;
    std::memcpy(&lineCount, tail, sizeof lineCount);
    // A negative count, or a table context that is not an engine table's, ends the call with error
    // 0 and leaves the OK variable as it was.
    if (lineCount < 0 || engineTable == nullptr)
        return;
    VDB8ZTableProxy* proxy = table->GetTableProxy();
    VDBQuerySettings settings;
    VDBQueryOutcome outcome;
    bool ok = false;
    if (lineCount == 0) {
        const uint32_t options = sys_IsInUserMode() ? 0 : kQueryEditorVirtualNames;
        calcrec** formula = nullptr;
        int16_t mode = 0;
        // With no lines the user builds the query in the editor. Cancelling sets OK to false but
        // is not an error.
        if (!coreruntime::qed::EditQuery(proxy, &formula, &mode, false, options, nullptr)) {
            if (language != nullptr)
                language->SetOKVariable(false);
            return;
        }
        settings.fScope = mode;
        ok = formula != nullptr &&
             dbq_QueryByFormula(engineTable, CallerLanguage(), formula, 0, nullptr, settings, &outcome);
        // The formula belongs to this call once the editor has answered, so it is disposed whether
        // or not the query succeeded.
        if (formula != nullptr)
            DisposeFormula(formula);
    } else {
        const bool extended = data_IsExtendedCall();
        const uint8_t* lines = tail + sizeof(int16_t);
        std::vector<VDBQueryLine> criteria;
        // Lines after the twentieth are ignored: a count of 25 queries by the first 20 and reports
        // no error.
        for (int16_t n = 0; n < std::min(lineCount, kMostLines); ++n) {
            const uint8_t* line = lines + size_t(n) * kLineSize;
            int16_t field = 0, lineTable = 0;
            // Within a line the conjunction is at byte 0, the field at 2, the table at 4, the
            // comparison at 6 and the value at 8.
            std::memcpy(&field, line + 2, sizeof field);
            std::memcpy(&lineTable, line + 4, sizeof lineTable);
            // Table 0 in a line stands for the table being queried.
            VDB8ZTableProxy* lineProxy = lineTable == 0 ? proxy : ValidTable(lineTable);
            if (lineProxy == nullptr) {
                ioBlock.error = kErrBadTable;
                return;
            }
            if (field < 1 || field > lineProxy->GetFieldCount() || !lineProxy->FieldExists(field)) {
                ioBlock.error = kErrBadField;
                return;
            }
            short length = 0;
            Cell cell{};
            BuildEmptyCV(CV_Undefined, 0, &cell);
            if (!LineValue(line, VDB8ZTableProxy::GetFieldKind(lineProxy, field, &length, false), extended, cell)) {
                ioBlock.error = kErrNotPossible;
                return;
            }
            VDBQueryLine criterion;
            criterion.fTable = lineProxy;
            criterion.fField = field;
            criterion.fComparison = line[6];
            // The first line has nothing before it to join to, so its conjunction byte is ignored.
            criterion.fConjunction = criteria.empty() ? 0 : line[0];
            criterion.fValue = LineValueForField(cell, lineProxy, field);
            // The criterion has its own engine value by now, so the cell can go before the null
            // test and no return leaks it.
            DisposeCV(&cell);
            if (!criterion.fValue) {
                ioBlock.error = kErrNotPossible;
                return;
            }
            criteria.push_back(std::move(criterion));
        }
        // The query runs only after every line has been checked, so a bad line returns with its
        // error while the selection is untouched.
        ok = dbq_Query(engineTable, CallerLanguage(), criteria, settings, &outcome);
    }
    if (language != nullptr)
        language->SetOKVariable(ok);
}

// ------------------------------------------------------------ sets

void data_ServeSets(int inSelector, parmex& ioBlock, bool)
{
    parm& block = ioBlock.shortBlock;
    VDBLanguageContext* language = CallerLanguage();
    if (language == nullptr) {
        block.error = kErrNotPossible;
        return;
    }
    const VString name = UniName(ioBlock.uniName, kUniNameUnits);
    switch (inSelector) {
        case cbCreateSet: {
            VDBTableContext* table = TableContextOf(block.tableNum, block.error);
            if (table == nullptr)
                return;
            const int32_t record = table->GetCurrentLoadedRecordNumber();
            const int32_t position = table->GetCurrentSelectedRecordNumber();
            // Without a loaded record both the record number and the position are passed as -1,
            // even if the selection still reports a position.
            block.error = ens_createset(language, name, block.tableNum, table->GetDB8ZSelection(),
                                        record < 0 ? -1 : record, record < 0 ? -1 : position);
            return;
        }
        case cbUseSet: {
            short table = 0;
            int position = -1;
            block.error = ens_useset(language, name, true, &table, &position);
            // The set may come without a current record; then position stays negative and no
            // record is loaded. The table to move in is the one the set answers, not the block's.
            if (block.error == 0 && position >= 0)
                if (VDBTableContext* context = db_GetTableContext(language, table, true))
                    (void)context->GotoSelectedRecord(position, LoadMode(block));
            return;
        }
        case cbCreateEmptySet:
            if (ValidTable(block.tableNum) == nullptr) {
                block.error = kErrBadTable;
                return;
            }
            block.error = ens_createemptyset(language, name, block.tableNum);
            return;
        case cbDeleteSet:
            block.error = ens_deleteset(language, name);
            return;
        case cbAddToSet: {
            VDBTableContext* table = TableContextOf(block.tableNum, block.error);
            if (table == nullptr)
                return;
            block.error = 0;
            const int32_t record = table->GetCurrentLoadedRecordNumber();
            // Adding to a set needs a current record. Without one the set stays as it is and the
            // error is 0.
            if (table->IsCurrentRecordLoaded() && record >= 0)
                block.error = ens_addtoset(language, name, block.tableNum, record, true);
            return;
        }
        default:
            block.error = kErrNotPossible;
            return;
    }
}

void data_ServeNamedSelections(int inSelector, parmex& ioBlock, bool)
{
    parm& block = ioBlock.shortBlock;
    VDBLanguageContext* language = CallerLanguage();
    if (language == nullptr) {
        block.error = kErrNotPossible;
        return;
    }
    const VString name = UniName(ioBlock.uniName, kUniNameUnits);
    switch (inSelector) {
        case cbCopyNamedSelection:
            if (ValidTable(block.tableNum) == nullptr) {
                block.error = kErrBadTable;
                return;
            }
            // One selector covers two operations, and flagA decides whether the selection is
            // copied or moved under the name.
            block.error = block.flagA != 0 ? sel_creselect(language, name, block.tableNum)
                                           : sel_moveselect(language, name, block.tableNum);
            return;
        case cbUseNamedSelection:
            block.error = sel_useselect(language, name, true);
            return;
        case cbClearNamedSelection:
            block.error = sel_supselect(language, name);
            return;
        default:
            block.error = kErrNotPossible;
            return;
    }
}

// ------------------------------------------------------------ arrays

// 504: handle points to a request (first record, record count, pointer to
// 16-bit pairs: (main table, n), then n (table, field)). On success handle
// is a new handle: a 16-bit count, then per array its kind (16 bits), its
// element count (32 bits) and its data handle (8 bytes), all the plug-in's.
void data_ServeSelectionToArray(int, parmex& ioBlock, bool inExtended)
{
    parm& block = ioBlock.shortBlock;
    const auto* request = static_cast<const uint8_t*>(block.handle);
    // handle is both the request and the answer, so it is cleared as soon as the request is picked
    // up, and every failure below leaves null in it.
    block.handle = nullptr;
    if (request == nullptr) {
        block.error = kErrNotPossible;
        return;
    }
    int32_t first = 0, count = 0;
    const int16_t* pairs = nullptr;
    std::memcpy(&first, request, sizeof first);
    std::memcpy(&count, request + 4, sizeof count);
    std::memcpy(&pairs, request + 8, sizeof pairs);
    if (pairs == nullptr) {
        block.error = kErrNotPossible;
        return;
    }
    const int16_t mainTable = pairs[0];
    const int16_t pairCount = pairs[1];
    VDBTableContext* table = TableContextOf(mainTable, block.error);
    VDBLanguageContext* language = CallerLanguage();
    VDBBaseContext* base = language != nullptr ? db_GetBaseContext(language) : nullptr;
    // Both are needed: the context proves the main table is valid, and the base context is what
    // the array filling works through.
    if (table == nullptr || base == nullptr) {
        block.error = kErrBadTable;
        return;
    }
    struct Column {
        Cell fArray{};
        int16_t fTable = 0;
        int16_t fField = 0;
    };
    // The pairs built later hold the addresses of these cells, so each column is allocated on its
    // own and stays put when the vector grows.
    std::vector<std::unique_ptr<Column>> columns;
    auto release = [&columns] {
        for (auto& column : columns)
            DisposeCV(&column->fArray);
    };
    for (int16_t n = 1; n <= pairCount; ++n) {
        // The first two numbers are the main table and the pair count, so pair 1 is at indexes 2
        // and 3 and pair 2 at 4 and 5.
        const int16_t pairTable = pairs[2 * n];
        const int16_t field = pairs[2 * n + 1];
        VDB8ZTableProxy* proxy = ValidTable(pairTable);
        if (proxy == nullptr) {
            block.error = kErrBadTable;
            release();
            return;
        }
        if (field < 1 || field > proxy->GetFieldCount() || !proxy->FieldExists(field)) {
            block.error = kErrBadField;
            release();
            return;
        }
        short length = 0;
        uint8_t kind = VDB8ZTableProxy::GetFieldKind(proxy, field, &length, false);
        // The extended form gets its texts as inline Unicode strings and not as 8-bit text arrays.
        if (inExtended && (kind == CV_Alpha || kind == CV_Text))
            kind = CV_StrUnicode;
        if (!GuessBestArrayKind(kind, length))
            continue;   // no array holds the kind: the pair gives none
        auto column = std::make_unique<Column>();
        BuildEmptyCV(CV_Undefined, 0, &column->fArray);
        if (NewArray(&column->fArray, kind, length, 0) != kCV_OK) {
            block.error = kErrNoMemory;
            release();
            return;
        }
        column->fTable = pairTable;
        column->fField = field;
        columns.push_back(std::move(column));
    }
    std::vector<VDBArrayFieldPair> arrayPairs;
    for (auto& column : columns)
        arrayPairs.push_back(VDBArrayFieldPair{&column->fArray, GetCritHandle(column->fTable), column->fField});
    // The request counts records from 1 and the engine from 0, with the last one included: first
    // 11 with count 10 gives 10 to 19. First 0 ignores the count and gives 0 and -1.
    const int32_t from = first != 0 ? first - 1 : 0;
    const int32_t to = first != 0 ? first + count - 2 : -1;
    // If no pair gave an array there is nothing to fill, and the request fails with -1.
    const bool ok = !arrayPairs.empty() && dbarr_SelectionToArrays(base, arrayPairs, from, to);
    if (!ok) {
        block.error = kErrNotPossible;
        release();
        return;
    }
    // 2 bytes of kind, 4 of count and 8 of handle, without padding, so entries are written with
    // memcpy. Three arrays take 2 + 3 * 14 = 44 bytes.
    constexpr int32_t kEntry = 14;
    char** result = nouvhandle(2 + kEntry * int32_t(columns.size()));
    if (result == nullptr) {
        block.error = kErrNoMemory;
        release();
        return;
    }
    auto* bytes = reinterpret_cast<uint8_t*>(*result);
    // This can be less than the number of pairs asked for, since pairs whose kind no array holds
    // were skipped.
    const auto arrays = int16_t(columns.size());
    std::memcpy(bytes, &arrays, sizeof arrays);
    for (size_t n = 0; n < columns.size(); ++n) {
        Cell& array = columns[n]->fArray;
        uint8_t* entry = bytes + 2 + kEntry * n;
        const int16_t kind = array.fKind;
        const int32_t elements = cv_ArrayCount(array);
        char** data = cv_ArrayHandle(array);
        std::memcpy(entry, &kind, sizeof kind);
        std::memcpy(entry + 2, &elements, sizeof elements);
        std::memcpy(entry + 6, &data, sizeof data);
        // The payload is the plug-in's now.
        cv_SetArrayHandle(array, nullptr);
        cv_SetArrayCount(array, 0);
        array.fKind = CV_Undefined;
    }
    block.handle = result;
    block.error = 0;
}

// 166: the selection of the first entry's table into language arrays of
// the process, from the handle's 42-byte entries (a Pascal name in 32
// bytes, a descriptor word, the scope byte at 36, the table at 38, the
// field at 40, 0 for record numbers), records value1 to value2.
void data_ServeSubselectionToArray(int, parm& ioBlock)
{
    constexpr int32_t kEntrySize = 42;
    auto* handle = static_cast<char**>(ioBlock.handle);
    VDBLanguageContext* language = CallerLanguage();
    VDBBaseContext* base = language != nullptr ? db_GetBaseContext(language) : nullptr;
    VDBLanguageServices* services = language != nullptr ? language->GetServices() : nullptr;
    const int64_t count = ioBlock.value3;
    // The handle has to hold every entry the count claims: 3 entries need at least 126 bytes. The
    // product is made in 64 bits, wider than a handle size.
    if (handle == nullptr || base == nullptr || services == nullptr || count <= 0 ||
        int64_t(GetHandleSize(handle)) < count * kEntrySize) {
        ioBlock.error = kErrNotPossible;
        return;
    }
    struct Target {
        unsigned char fName[256] = {};
        uint8_t fScope = 1;
        Cell fArray{};
    };
    // As in the service above, the cells are allocated one by one because the pairs point into
    // them.
    std::vector<std::unique_ptr<Target>> targets;
    auto release = [&targets] {
        for (auto& target : targets)
            DisposeCV(&target->fArray);
    };
    std::vector<VDBArrayFieldPair> pairs;
    for (int64_t n = 0; n < count; ++n) {
        // The entry's address is taken from the handle anew on each pass, so no pointer into its
        // block is carried across the array allocations.
        const auto* entry = reinterpret_cast<const uint8_t*>(*handle) + n * kEntrySize;
        int16_t table = 0, field = 0;
        std::memcpy(&table, entry + 38, sizeof table);
        std::memcpy(&field, entry + 40, sizeof field);
        VDB8ZTableProxy* proxy = ValidTable(table);
        if (proxy == nullptr || (field != 0 && (field > proxy->GetFieldCount() || !proxy->FieldExists(field)))) {
            release();
            ioBlock.error = kErrNotPossible;
            return;
        }
        auto target = std::make_unique<Target>();
        // The name has 32 bytes with its length byte, so a longer claim is cut to 31.
        target->fName[0] = std::min<uint8_t>(entry[0], 31);
        std::memcpy(target->fName + 1, entry + 1, target->fName[0]);
        // Only 2 selects the interprocess scope; every other byte is read as 1.
        target->fScope = entry[36] == 2 ? 2 : 1;
        short length = 0;
        uint8_t kind = field == 0 ? uint8_t(CV_Long) : VDB8ZTableProxy::GetFieldKind(proxy, field, &length, false);
        BuildEmptyCV(CV_Undefined, 0, &target->fArray);
        // Unlike service 504, which skips a kind no array can hold, this one gives up the whole
        // request, and no variable has been touched yet.
        if (!GuessBestArrayKind(kind, length) || NewArray(&target->fArray, kind, length, 0) != kCV_OK) {
            release();
            ioBlock.error = kErrNotPossible;
            return;
        }
        pairs.push_back(VDBArrayFieldPair{&target->fArray, proxy, field});
        targets.push_back(std::move(target));
    }
    ResetProcessError();
    // value1 and value2 count from 1 and both ends are included: 1 to 10 becomes 0 to 9.
    const bool ok = dbarr_SelectionToArrays(base, pairs, int32_t(ioBlock.value1 - 1), int32_t(ioBlock.value2 - 1));
    // The variables take the arrays (handed over: never disposed here then).
    bool stored = ok;
    for (auto& target : targets) {
        if (!ok)
            break;
        // The call stands before the test of stored, so the remaining variables are still set
        // after one has failed, and the failure is remembered.
        stored = services->SetVariable(target->fScope, target->fName, 0, &target->fArray,
                                       kCVSetHandOver | kCVSetConvert, nullptr, nullptr) == 0 &&
                 stored;
        // The variable took the array over, so the cell is emptied to keep release below from
        // freeing it.
        BuildEmptyCV(CV_Undefined, 0, &target->fArray);
    }
    release();
    // When the arrays were filled and stored, the answer is the process's own error, which
    // ResetProcessError cleared before the work began.
    ioBlock.error = ok && stored ? ProcessError() : kErrNotPossible;
}

// ------------------------------------------------------------ pack

void data_ServePackRecord(int inSelector, parm& ioBlock)
{
    // -1 is the answer unless something more exact replaces it: 4001 from TableContextOf or the
    // result of packing. Unpacking without a handle leaves it as it is.
    ioBlock.error = kErrNotPossible;
    if (inSelector == cbPackRecord)
        ioBlock.handle = nullptr;
    VDBTableContext* table = TableContextOf(ioBlock.tableNum, ioBlock.error);
    if (table == nullptr)
        return;
    if (inSelector == cbPackRecord) {
        VMemoryBuffer<> buffer;
        const int32_t result = PackRecord(table, buffer);
        ioBlock.error = int16_t(result);
        if (result == 0) {
            // This handle is not given to the blob keeper, so a later field read does not free it;
            // it is the plug-in's to free.
            char** handle = NewHandleWith(buffer.GetDataPtr(), int32_t(buffer.GetDataSize()));
            if (handle == nullptr)
                ioBlock.error = kErrNoMemory;
            ioBlock.handle = handle;
        }
        return;
    }
    char** handle = static_cast<char**>(ioBlock.handle);
    if (handle == nullptr)
        return;
    // Into a new record when none is loaded: it becomes current only once
    // the whole block is stored.
    uint8_t kind = 0;
    // kind only receives an output of UnpackRecord, and this service does not pass it on.
    ioBlock.error =
        int16_t(UnpackRecord(table, *handle, VSize(GetHandleSize(handle)), !table->IsCurrentRecordLoaded(), &kind));
}

// ------------------------------------------------------------ blob keeper

namespace {

std::mutex& KeeperLock()
{
    static std::mutex sLock;
    return sLock;
}
// The kept handles own their memory: those of processes still running
// when the program ends go with it.
struct KeptBlobMap {
    std::map<int32_t, char**> fBlobs;
    ~KeptBlobMap()
    {
        for (const auto& kept : fBlobs)
            effhandle(kept.second);
    }
};
// The reference is used only under KeeperLock; the map itself does no locking.
std::map<int32_t, char**>& KeptBlobs()
{
    static KeptBlobMap sBlobs;
    return sBlobs.fBlobs;
}

}   // namespace

void data_KeepBlobForProcess(int32_t inProcess, char** inHandle)
{
    // The old handle is taken out under the lock but freed after it is released, so other
    // processes do not wait for the freeing.
    char** previous = nullptr;
    {
        const std::lock_guard<std::mutex> lock(KeeperLock());
        auto& blobs = KeptBlobs();
        auto found = blobs.find(inProcess);
        if (found != blobs.end()) {
            previous = found->second;
            // A null handle removes the entry, so a process that keeps nothing has no entry in the
            // map.
            if (inHandle != nullptr)
                found->second = inHandle;
            else
                blobs.erase(found);
        } else if (inHandle != nullptr) {
            blobs.emplace(inProcess, inHandle);
        }
    }
    // Keeping the same handle again must not free it, since the map still names it.
    if (previous != nullptr && previous != inHandle)
        effhandle(previous);
}

char** data_KeptBlobOfProcess(int32_t inProcess)
{
    const std::lock_guard<std::mutex> lock(KeeperLock());
    auto found = KeptBlobs().find(inProcess);
    // The handle still belongs to the keeper; the caller may look at it but must not free it, and
    // the process's next short-form read does.
    return found != KeptBlobs().end() ? found->second : nullptr;
}

void data_ForgetProcessBlob(int32_t inProcess) { data_KeepBlobForProcess(inProcess, nullptr); }

// ------------------------------------------------------------- notifiers

namespace {

// The calling plug-in and the execution block of its call.
int16_t NotifierPluginIndex()
{
    const V8ZPluginContext* context = V8ZPluginContext::GetCurrent();
    // Outside a plug-in call the index is 0, just as NotifierBlock answers null.
    return context != nullptr ? int16_t(context->fPluginIndex) : 0;
}

calcblock* NotifierBlock()
{
    const V8ZPluginContext* context = V8ZPluginContext::GetCurrent();
    return context != nullptr ? context->fBlock : nullptr;
}

void RegisterNotifier(parm& ioBlock, std::unique_ptr<PlugInNotifier> inNotifier)
{
    // The plug-in passes its function's address as a number in value1, so it goes through a
    // pointer-sized integer before the cast.
    auto callback = reinterpret_cast<V8ZPluginNotifyProc>(intptr_t(ioBlock.value1));
    const auto areaData = int64_t(reinterpret_cast<intptr_t>(ioBlock.handle));
    // The notifier is handed over in either case, so nothing is left to free here on failure. On
    // success the block's error is not touched.
    if (!ext_AddPlugInNotifier(std::move(inNotifier), areaData, callback, NotifierPluginIndex(), NotifierBlock()))
        ioBlock.error = -1;
}

}   // namespace

// 500 to 502: a notifier of the area whose private data is in handle, for
// a variable (its name in name, interprocess with flagA; id value2), a
// field (tableNum, fieldNum) or the selection of a table (tableNum), told
// through the function at value1.
void data_ServeWatch(int inSelector, parm& ioBlock)
{
    const auto areaData = int64_t(reinterpret_cast<intptr_t>(ioBlock.handle));
    const auto id = int32_t(ioBlock.value2);
    if (inSelector == 500) {
        // A variable notifier is tied to the area's form and needs no table, so this selector
        // returns before the block's table is looked at.
        const VPluginNotifierArea area = plugins_FindNotifierArea(NotifierBlock(), areaData);
        VString name;
        if (!MacStringToVString(ioBlock.name + 1, ioBlock.name[0], name))
            name.Clear();
        RegisterNotifier(ioBlock, std::make_unique<PlugInVarChangeNotifier>(area.fForm, id, int32_t(ioBlock.value3),
                                                                            name, ioBlock.flagA != 0));
        return;
    }
    VDBTableContext* table = TableContextOf(ioBlock.tableNum, ioBlock.error);
    if (table == nullptr)
        return;
    if (inSelector == 501) {
        if (!ValidField(table, ioBlock.fieldNum)) {
            ioBlock.error = kErrBadField;
            return;
        }
        // The notifier is given the table context of the calling process, so it is tied to this
        // process and not to the table in general.
        RegisterNotifier(ioBlock,
                         std::make_unique<PlugInFieldChangeNotifier>(id, processid(), table, ioBlock.fieldNum));
        return;
    }
    // Every selector other than 500 and 501 ends here and watches the table's selection.
    RegisterNotifier(ioBlock, std::make_unique<PlugInSelChangeNotifier>(id, processid(), table));
}

// 503 removes the notifiers of id value1 of the area in handle (the list
// goes when it is empty); 539 takes their current stamps as seen.
void data_ServeNotifierById(int inSelector, parm& ioBlock)
{
    const VPluginNotifierArea area =
        plugins_FindNotifierArea(NotifierBlock(), int64_t(reinterpret_cast<intptr_t>(ioBlock.handle)));
    // Two cases fail alike: no place for a list was found, or the place holds no list because
    // nothing was registered or the last notifier was removed.
    if (area.fList == nullptr || !*area.fList) {
        ioBlock.error = -1;
        return;
    }
    const auto id = int32_t(ioBlock.value1);
    if (inSelector == 539) {
        (*area.fList)->SynchronizeNotifier(id);
        return;
    }
    (*area.fList)->RemoveNotifier(id);
    // The list is dropped once its last notifier has gone, so a later request for this area finds
    // none and answers -1.
    if ((*area.fList)->IsEmpty())
        area.fList->reset();
}

}   // namespace ovak::plugins_detail
