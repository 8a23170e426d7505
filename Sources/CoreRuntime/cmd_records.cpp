// The record commands of the language: selecting all records, navigating,
// saving, creating, deleting and counting records of one table of the
// calling process, its record stack, the state of the current record, the
// read-only state of tables, the default table and emptying a table; the
// fields of the current record (modified, old value, null), the locks of a
// table, the input and output forms of a table, data entry and the display
// of the selection. Each handler acts on the process's table context and
// keeps no state. Data entry and the display need form windows, which the
// headless application has not: after their checks they read as cancelled.
#include "Sources/CoreRuntime/detail/CommandThemes.h"
#include <cstdint>
#include <vector>

#include "Sources/CoreRuntime/detail/DataCmdsSupport.h"
#include "Sources/CoreRuntime/detail/VProcessChannel.h"
#include "Sources/CoreRuntime/detail/ValueCmdsSupport.h"
#include "database/DB8ZBagKeys.h"
#include "database/VDB8ZTableProxy.h"
#include "database/VDBBaseContext.h"
#include "database/VDBPackedRecord.h"
#include "database/VDBQueryConversion.h"
#include "database/VDBTableContext.h"
#include "database/VCurrentForm.h"
#include "values/context/V8ZPointer.h"
#include "language/definition/VCommandRegistration.h"
#include "language/definition/VCommandNumbers.h"
#include "platform/core/VError.h"
#include "platform/core/VJSONValue.h"
#include "platform/engine/DB8Z.h"
#include "security/VSecurityManager.h"
#include "platform/core/VMemoryBuffer.h"
#include "platform/core/VRefPtr.h"
#include "values/calling/VCommandParams.h"
#include "Sources/CoreRuntime/params/VFormParams.h"
#include "Sources/CoreRuntime/VRecordEntry.h"
#include "Sources/CoreRuntime/VSelectionDisplay.h"
#include "Sources/CoreRuntime/params/VWindowParams.h"
#include "interpreter/processes/V8ZTask.h"
#include "platform/ipc/VTask.h"
#include "values/calling/VTableParams.h"
#include "values/datasources/VDataSource.h"

namespace ovak::coreruntime {

namespace {


VDBTableContext* rc_RequiredTable(runtime8zLink* inLink, int* outNext = nullptr)
{
    int16_t table = 0;
    const int next = ParseFirstTableParam(inLink, table, true);
    if (outNext != nullptr)
        *outNext = next;
    return table != 0 ? inLink->GetTableContext(table) : nullptr;
}

void do_general(runtime8zLink* inLink)
{
    VDBTableContext* t = rc_RequiredTable(inLink);
    if (t == nullptr)
        return;
    switch (inLink->GetCommandNumber()) {
        case kCmd_SelectAllRecords:
            t->AllRecords(0);
            break;
        case kCmd_GoToFirstRecord:
            (void)t->FirstRecord(0);
            break;
        case kCmd_GoToNextRecord:
            (void)t->NextRecord(0);
            break;
        case kCmd_GoToPreviousRecord:
            (void)t->PreviousRecord(0);
            break;
        case kCmd_GoToLastRecord:
            (void)t->LastRecord(0);
            break;
        case kCmd_ReloadCurrentRecord: {
            int32_t p = t->GetCurrentSelectedRecordNumber();
            if (p >= 0) {
                // The record in memory goes only once it is read again: a
                // lock it holds stays the process's throughout (a remote
                // client's is not given back to the server between).
                VRefPtr<CDB8ZRecord> kept(t->GetCurrentRecord() != nullptr ? t->GetCurrentRecord()->GetDB8ZRecord()
                                                                           : nullptr);
                (void)t->UnloadCurrentRecord(true);
                (void)t->GotoSelectedRecord(p, 0);
            }
            break;
        }
        case kCmd_SaveCurrentRecord:
            (void)t->SaveCurrentRecord(1);
            break;
        case kCmd_DeleteCurrentRecord:
            (void)t->DeleteCurrentRecord(t->IsCurrentRecordLoaded() ? 0 : 2);
            break;
        case kCmd_DeleteSelectedRecords:
            (void)t->DeleteSelectedRecords(runtime8zLink::LanguageContextOf(inLink));
            break;
        case kCmd_CreateNewRecord:
            (void)t->CreateRecord(0);
            break;
        case kCmd_PushCurrentRecord:
            if (!t->PushRecord())
                datacmds::RaiseError(inLink, 42);
            break;
        case kCmd_PopCurrentRecord:
            (void)t->PullRecord();
            break;
        case kCmd_KeepOnlyCurrentRecord:
            (void)t->OneRecordSelect();
            break;
        case kCmd_UnloadCurrentRecord:
            (void)t->UnloadCurrentRecord(true);
            break;
        case kCmd_DetachCurrentRecord:
            (void)t->DetachCurrentRecord();
            break;
        default: break;
    }
}

void do_gotorec(runtime8zLink* inLink)
{
    int next = 1;
    VDBTableContext* t = rc_RequiredTable(inLink, &next);
    if (t == nullptr)
        return;
    int32_t n = GetLongParam(inLink, next);
    if (inLink->GetCommandNumber() == kCmd_GoToRecord) {
        if (t->GotoRecord(n, 64))
            (void)t->OneRecordSelect();
        return;
    }
    if (n == 0)
        (void)t->UnloadCurrentRecord(false);
    else if (n >= 1 && n <= t->CountSelectedRecords())
        (void)t->GotoSelectedRecord(n - 1, 0);
}

void do_recnum(runtime8zLink* inLink)
{
    VDBTableContext* t = rc_RequiredTable(inLink);
    int32_t result = 0;
    if (t != nullptr) {
        switch (inLink->GetCommandNumber()) {
            case kCmd_RecordNumber:
                result = t->GetCurrentLoadedRecordNumber();
                break;
            case kCmd_SequenceNumber:
                result = t->GetSequenceNumber();
                break;
            case kCmd_PositionInSelection: {
                int32_t p = t->GetCurrentSelectedRecordNumber();
                result = p >= 0 && t->IsCurrentRecordLoaded() ? p + 1 : 0;
                break;
            }
            default: break;
        }
    }
    returnLong(inLink, result);
}

void do_RecordsInSelection(runtime8zLink* inLink)
{
    VDBTableContext* t = rc_RequiredTable(inLink);
    returnLong(inLink, t != nullptr ? t->CountSelectedRecords() : 0);
}

void do_RecordsInTable(runtime8zLink* inLink)
{
    VDBTableContext* t = rc_RequiredTable(inLink);
    returnLong(inLink, t != nullptr ? t->CountRecords() : 0);
}

void do_TableFlags(runtime8zLink* inLink)
{
    VDBTableContext* t = rc_RequiredTable(inLink);
    bool result = false;
    if (t != nullptr) {
        switch (inLink->GetCommandNumber()) {
            case kCmd_TableFlags:
                result = t->EndSelection();
                break;
            case kCmd_BeforeSelection:
                result = t->BeforeSelection();
                break;
            case kCmd_IsRecordLocked:
                result = t->IsCurrentRecordLoaded() && t->IsCurrentRecordReadOnly();
                break;
            case kCmd_IsRecordModified:
                result = t->IsCurrentRecordModified(false);
                break;
            case kCmd_IsNewRecord:
                result = t->GetCurrentLoadedRecordNumber() == -3;
                break;
            case kCmd_IsRecordLoaded:
                result = t->IsCurrentRecordLoaded();
                break;
            default: break;
        }
    }
    returnBool(inLink, result);
}

void do_SetReadOnly(runtime8zLink* inLink)
{
    const bool readOnly = inLink->GetCommandNumber() == kCmd_SetReadOnly;
    if (valuecmds::IsStarParam(inLink, 1)) {
        VDBBaseContext* base = datacmds::BaseContext(inLink);
        if (base != nullptr)
            base->SetAllTablesReadOnly(readOnly);
        return;
    }
    VDBTableContext* t = rc_RequiredTable(inLink);
    if (t != nullptr)
        t->SetReadOnly(readOnly);
}

void do_readonlystate(runtime8zLink* inLink)
{
    VDBTableContext* t = rc_RequiredTable(inLink);
    if (t != nullptr)
        returnBool(inLink, t->IsReadOnly());
}

void do_default(runtime8zLink* inLink)
{
    int16_t table = 0;
    if (tableparams::IsTableParam(inLink, 1, &table))
        tableparams::SetDefaultTable(inLink, table);
}

void do_NoDefaultTable(runtime8zLink* inLink) { tableparams::SetDefaultTable(inLink, 0); }

void do_currentdeffile(runtime8zLink* inLink)
{
    const int16_t table = tableparams::GetDefaultTable(inLink);
    VRefPtr<V8ZPointer> pointer;
    if (table != 0)
        pointer = VRefPtr<V8ZPointer>(V8ZPointer::CreateFieldPointer(table, 0), false);
    returnPointer(inLink, pointer.Get());
}

// The record goes as a 32-bit length and its packed bytes; on a serial
// line both are transcoded and the length counts the transcoded bytes.
void do_envfic(runtime8zLink* inLink)
{
    VDBTableContext* t = rc_RequiredTable(inLink);
    VDBRecord* record = t != nullptr ? t->GetCurrentRecord() : nullptr;
    VProcessChannel* channel = GetProcessChannel(inLink);
    if (record == nullptr || record->GetDB8ZRecord() == nullptr || channel == nullptr ||
        (!channel->IsDocument() && !channel->IsSerial())) {
        valuecmds::SetOK(inLink, false);
        return;
    }
    VMemoryBuffer<> packed;
    if (db_PackDB8ZRecord(record->GetDB8ZRecord(), packed) != 0 || packed.GetDataSize() == 0) {
        valuecmds::SetOK(inLink, false);
        return;
    }
    std::string data(static_cast<const char*>(packed.GetDataPtr()), packed.GetDataSize());
    if (channel->IsSerial())
        data = xtranstab(data.data(), data.size());
    if (data.size() > size_t(INT32_MAX) || !putlong(int32_t(data.size()), inLink)) {
        valuecmds::SetOK(inLink, false);
        return;
    }
    valuecmds::SetOK(inLink, puttab(0, data.data(), int32_t(data.size()), inLink));
}

// Reads exactly inCount bytes in bounded pieces, so that a length the
// sender claims is never allocated before the bytes are really there.
bool rc_ReadExactly(runtime8zLink* inLink, int32_t inCount, std::vector<uint8_t>& outBytes)
{
    constexpr int32_t kPiece = 64 * 1024;
    outBytes.clear();
    int32_t left = inCount;
    while (left > 0) {
        const int32_t want = left < kPiece ? left : kPiece;
        const size_t at = outBytes.size();
        outBytes.resize(at + size_t(want));
        if (!getchannel(inLink, outBytes.data() + at, want))
            return false;
        left -= want;
    }
    return true;
}

void do_recfic(runtime8zLink* inLink)
{
    VDBTableContext* t = rc_RequiredTable(inLink);
    VProcessChannel* channel = GetProcessChannel(inLink);
    if (t == nullptr || channel == nullptr || (!channel->IsDocument() && !channel->IsSerial())) {
        valuecmds::SetOK(inLink, false);
        return;
    }
    int32_t length = 0;
    bool ok = getlong(inLink, &length);
    if (ok) {
        (void)t->UnloadCurrentRecord(true);
        // A length beyond what the document holds, or beyond the serial
        // maximum, is refused before anything is allocated.
        const int64_t limit = channel->IsDocument() ? channel_Remaining(inLink) : channel->fMaxSerialMessage;
        std::vector<uint8_t> bytes;
        ok = length >= 0 && length <= limit && rc_ReadExactly(inLink, length, bytes);
        if (ok && channel->IsSerial()) {
            const std::string plain = xdetranstab(bytes.data(), bytes.size());
            bytes.assign(plain.begin(), plain.end());
        }
        if (ok && bytes.size() >= 3) {
            VDBRecord* record = t->CreateRecord(0) ? t->GetCurrentRecord() : nullptr;
            uint8_t kind = 0;
            ok = record != nullptr && record->GetDB8ZRecord() != nullptr &&
                 db_UnpackIntoDB8ZRecord(record->GetDB8ZRecord(), bytes.data(), VSize(bytes.size()), &kind) == 0;
        }
    }
    if (!ok)
        (void)t->CreateRecord(0);
    valuecmds::SetOK(inLink, ok);
}

// Who holds the lock on the current record: process number, user alias,
// session user name and process name in the four outputs after the table.
// A holder without an alias is named by the database's users.
void do_wholockedrec(runtime8zLink* inLink)
{
    int next = 1;
    VDBTableContext* t = rc_RequiredTable(inLink, &next);
    if (t == nullptr)
        return;
    int32_t task = 0;
    int32_t user = 0;
    VString userName, hostName, taskName, alias;
    const int32_t status = t->WhoLockedCurrentRecord(&task, &user, userName, hostName, taskName, alias);
    if (status == 5 || status == 6)
        task = -1;
    if (status != 0 && alias.IsEmpty()) {
        VRefPtr<VSecurityManager> users(RetainSecurityManager(), false);
        if (users && !users->GetUserNameByID(user, alias))
            alias.Clear();
    }
    const int count = inLink->fParameterCount;
    if (next <= count)
        SetLongParam(inLink, next, task);
    if (next + 1 <= count)
        SetStringParam(inLink, next + 1, alias);
    if (next + 2 <= count)
        SetStringParam(inLink, next + 2, userName);
    if (next + 3 <= count)
        SetStringParam(inLink, next + 3, taskName);
}

void do_TruncateTable(runtime8zLink* inLink)
{
    VDBTableContext* t = rc_RequiredTable(inLink);
    valuecmds::SetOK(inLink, t != nullptr && t->Truncate());
}

// ------------------------------------------------------ current record fields

// The current record of the table of a field parameter (error 2 for
// anything but a field); null when there is none.
VDBRecord* rc_FieldRecord(runtime8zLink* inLink, int16_t* outField, VDBTableContext** outTable = nullptr)
{
    int16_t table = 0;
    *outField = 0;
    if (!tableparams::GetTableFieldParam(inLink, 1, true, &table, outField))
        return nullptr;
    VDBTableContext* t = inLink->GetTableContext(table);
    if (outTable != nullptr)
        *outTable = t;
    return t != nullptr ? t->GetCurrentRecord() : nullptr;
}

// 32: the field was written during the current entry cycle of the record.
void do_IsFiedModified(runtime8zLink* inLink)
{
    int16_t field = 0;
    VDBRecord* r = rc_FieldRecord(inLink, &field);
    returnBool(inLink, r != nullptr && r->IsFieldModifiedInCycle(field));
}

// 35: the field's value as the record was loaded (or last saved).
void do_ancien(runtime8zLink* inLink)
{
    int16_t field = 0;
    VDBRecord* r = rc_FieldRecord(inLink, &field);
    if (r == nullptr || inLink->fResult == nullptr)
        return;
    champvar_template<256> old;
    BuildEmptyCV(CV_Undefined, 0, &old);
    if (r->GetOldFieldValue(field, &old) != kDBRec_OK) {
        DisposeCV(&old);
        return;   // the result stays as it was
    }
    VDataSource_value result(inLink->fResult, true, kDSOpt_Convert | kDSOpt_HandOver);
    const EDataSourceError err = result.SetValue(old, kDSOpt_Convert | kDSOpt_HandOver);
    (void)ReportDataSourceError(inLink->fBlock, err, 9, true, 0);
}

// 964: the engine record's value of the field is null.
void do_IsFieldNull(runtime8zLink* inLink)
{
    int16_t field = 0;
    VDBRecord* r = rc_FieldRecord(inLink, &field);
    CDB8ZRecord* engine = r != nullptr ? r->GetDB8ZRecord() : nullptr;
    returnBool(inLink, engine != nullptr && engine->GetFieldValue(field) != nullptr && engine->IsFieldNull(field));
}

// 965: the field of the current engine record becomes null; OK tells
// whether the engine took it.
void do_SetFieldToNull(runtime8zLink* inLink)
{
    int16_t field = 0;
    VDBRecord* r = rc_FieldRecord(inLink, &field);
    CDB8ZRecord* engine = r != nullptr ? r->GetDB8ZRecord() : nullptr;
    bool ok = false;
    if (engine != nullptr) {
        StErrorMark errorMark;
        ok = engine->SetFieldToNull(field) == VE_OK;
        errorMark.Drop();
        if (ok)
            r->TouchField(field);
    }
    valuecmds::SetOK(inLink, ok);
}

// 1316: the locks held on the table's records, each with its holder:
// {"records": [{"recordNumber", "contextAttributes": {"task_id", ...}}]}.
void do_GetLocks(runtime8zLink* inLink)
{
    int16_t table = 0;
    if (!GetTableParam(inLink, 1, table, true))
        return;
    VDBTableContext* t = inLink->GetTableContext(table);
    VRefPtr<CDB8ZTable> engineTable;
    if (t != nullptr && t->GetTableProxy() != nullptr)
        engineTable = VRefPtr<CDB8ZTable>(t->GetTableProxy()->RetainDB8ZTable(), false);
    if (!engineTable || engineTable->GetOwner() == nullptr) {
        returnJSONObject(inLink, nullptr);
        return;
    }
    std::vector<CDB8ZBase::LockHolder> locks;
    engineTable->GetOwner()->GetTableLocks(engineTable->GetNum(), locks);
    auto description = AdoptRef(new VJSONObject);
    auto records = AdoptRef(new VJSONArray);
    for (const CDB8ZBase::LockHolder& lock : locks) {
        auto entry = AdoptRef(new VJSONObject);
        auto holder = AdoptRef(new VJSONObject);
        int32_t number = 0;
        if (lock.fHolder.GetLong(DB8ZBagKeys::task_id, number))
            (void)holder->SetPropertyAsNumber("task_id", number);
        if (lock.fHolder.GetLong(DB8ZBagKeys::user8z_id, number))
            (void)holder->SetPropertyAsNumber("user8z_id", number);
        VString text;
        if (lock.fHolder.GetString(DB8ZBagKeys::task_name, text))
            (void)holder->SetPropertyAsString("task_name", text);
        if (lock.fHolder.GetString(DB8ZBagKeys::user_name, text))
            (void)holder->SetPropertyAsString("user_name", text);
        if (lock.fHolder.GetString(DB8ZBagKeys::user8z_alias, text))
            (void)holder->SetPropertyAsString("user8z_alias", text);
        if (lock.fHolder.GetString(DB8ZBagKeys::host_name, text))
            (void)holder->SetPropertyAsString("host_name", text);
        (void)entry->SetPropertyAsNumber("recordNumber", RecordIDToRecordNumber(lock.fRecordID));
        (void)entry->SetProperty("contextAttributes", VJSONValue(holder.Get()));
        (void)records->Push(VJSONValue(entry.Get()));
    }
    (void)description->SetProperty("records", VJSONValue(records.Get()));
    returnJSONObject(inLink, description.Get());
}

// ------------------------------------------------------ forms and data entry

// 54 and 55: the table's output or input form for the process. With "*"
// after the form, 55 would also measure the form for the size and title of
// the next data-entry window; headless no window opens, so nothing is
// measured.
void do_OutputInputForm(runtime8zLink* inLink)
{
    VCurrentForm form(tableparams::Database(inLink));
    (void)ParseFirstFormParam(inLink, true, true, form, true);
    if (!form.IsDefined() || form.GetCritRoot() == nullptr)
        return;
    VDBTableContext* t = inLink->GetTableContext(form.GetCritRoot()->GetTableNumber());
    if (t == nullptr)
        return;
    if (inLink->GetCommandNumber() == kCmd_OutputForm)
        t->GetOutputForm().FromOtherSameTable(form);
    else
        t->GetInputForm().FromOtherSameTable(form);
}

// 56 and 57: data entry of a new or of the current record, in the table's
// input form; "*" after the table shows it without scroll bars. A process
// that is ending gives its turn and leaves OK alone; a process that may not
// open a modal window now gets OK 0. The form runtime checks the record and
// runs the entry; OK is 1 when the user accepted the form.
void do_DataEntry(runtime8zLink* inLink)
{
    V8ZTaskConcrete* process = GetCurrent8ZTask();
    if (process != nullptr && process->GetTask() != nullptr && process->GetTask()->IsDying()) {
        VTaskMgr::Yield();
        return;
    }
    valuecmds::SetOK(inLink, false);
    if (!IsModalDialogOK(inLink))
        return;
    int next = 1;
    VDBTableContext* t = rc_RequiredTable(inLink, &next);
    if (t == nullptr)
        return;
    const bool scrollBars = !(next <= inLink->fParameterCount && valuecmds::IsStarParam(inLink, next));
    if (VRecordEntryRunner runner = GetRecordEntryRunner())
        valuecmds::SetOK(inLink, runner(inLink, t, inLink->GetCommandNumber() == kCmd_EnterNewRecord, scrollBars));
}

// 59 and 204: the selection shown in the table's output form: table, then
// each optional, a list mode (0, 1 or 2), a Boolean (the records are edited
// in their rows), "*" (a list even for one record) and "*". A bad mode or
// parameters left over raise 48. The list window is not answered headless:
// OK 0.
void do_Visualise(runtime8zLink* inLink)
{
    valuecmds::SetOK(inLink, false);
    int next = 1;
    VDBTableContext* t = rc_RequiredTable(inLink, &next);
    if (t == nullptr)
        return;
    const int count = inLink->fParameterCount;
    bool badMode = false;
    int32_t mode = 1;
    if (next <= count && IsNumericalKind(GetParamKind(inLink, next))) {
        mode = GetLongParam(inLink, next);
        badMode = uint32_t(mode) > 2u;   // negative modes too
        ++next;
    }
    bool enterableInList = false;
    if (next <= count && GetParamKind(inLink, next) == CV_Bool)
        enterableInList = GetBoolParam(inLink, next++);
    int stars = 0;
    for (; stars < 2 && next <= count && valuecmds::IsStarParam(inLink, next); ++stars)
        ++next;
    if (badMode || next <= count) {
        datacmds::RaiseError(inLink, 48);
        return;
    }
    // The form runtime shows the list; the first star shows a list even for
    // one record, and its records open without scroll bars unless a second
    // star follows.
    if (VSelectionDisplayRunner runner = GetSelectionDisplayRunner())
        valuecmds::SetOK(inLink, runner(inLink, t, inLink->GetCommandNumber() == kCmd_ModifySelection, mode, stars >= 1,
                                        stars != 1, enterableInList));
}

// 897: the number of the line being displayed, known only while a list
// form draws its rows; execution blocks carry no form context headless, so
// no line is being displayed.
void do_DisplayedLineNumber(runtime8zLink* inLink) { returnLong(inLink, 0); }

}  // namespace

void InstallCommands_records()
{
    static const VCommandHandlerEntry kHandlers[] = {
        {kCmd_SelectAllRecords, &do_general},
        {kCmd_GoToFirstRecord, &do_general},
        {kCmd_GoToNextRecord, &do_general},
        {kCmd_GoToPreviousRecord, &do_general},
        {kCmd_GoToLastRecord, &do_general},
        {kCmd_ReloadCurrentRecord, &do_general},
        {kCmd_SaveCurrentRecord, &do_general},
        {kCmd_DeleteCurrentRecord, &do_general},
        {kCmd_DeleteSelectedRecords, &do_general},
        {kCmd_CreateNewRecord, &do_general},
        {kCmd_PushCurrentRecord, &do_general},
        {kCmd_PopCurrentRecord, &do_general},
        {kCmd_KeepOnlyCurrentRecord, &do_general},
        {kCmd_UnloadCurrentRecord, &do_general},
        {kCmd_DetachCurrentRecord, &do_general},
        {kCmd_GoToRecord, &do_gotorec},
        {kCmd_SelectRecordByNumber, &do_gotorec},
        {kCmd_RecordNumber, &do_recnum},
        {kCmd_SequenceNumber, &do_recnum},
        {kCmd_PositionInSelection, &do_recnum},
        {kCmd_RecordsInSelection, &do_RecordsInSelection},
        {kCmd_RecordsInTable, &do_RecordsInTable},
        {kCmd_TableFlags, &do_TableFlags},
        {kCmd_BeforeSelection, &do_TableFlags},
        {kCmd_IsRecordLocked, &do_TableFlags},
        {kCmd_IsRecordModified, &do_TableFlags},
        {kCmd_IsNewRecord, &do_TableFlags},
        {kCmd_IsRecordLoaded, &do_TableFlags},
        {kCmd_SetReadOnly, &do_SetReadOnly},
        {kCmd_SetReadWrite, &do_SetReadOnly},
        {kCmd_IsTableReadOnly, &do_readonlystate},
        {kCmd_SetDefaultTable, &do_default},
        {kCmd_NoDefaultTable, &do_NoDefaultTable},
        {kCmd_DefaultTablePointer, &do_currentdeffile},
        {kCmd_TruncateTable, &do_TruncateTable},
        {kCmd_SendRecordOnChannel, &do_envfic},
        {kCmd_LockedRecordInformation, &do_wholockedrec},
        {kCmd_ReceiveRecordFromChannel, &do_recfic},
        {kCmd_IsFieldModified, &do_IsFiedModified},
        {kCmd_OldValue, &do_ancien},
        {kCmd_IsFieldNull, &do_IsFieldNull},
        {kCmd_SetFieldToNull, &do_SetFieldToNull},
        {kCmd_GetLocks, &do_GetLocks},
        {kCmd_OutputForm, &do_OutputInputForm},
        {kCmd_InputForm, &do_OutputInputForm},
        {kCmd_EnterNewRecord, &do_DataEntry},
        {kCmd_ModifyCurrentRecord, &do_DataEntry},
        {kCmd_ShowSelection, &do_Visualise},
        {kCmd_ModifySelection, &do_Visualise},
        {kCmd_DisplayedLineNumber, &do_DisplayedLineNumber},
    };
    AddCommandHandlers(kHandlers);
}

}  // namespace ovak::coreruntime

namespace {
VSelectionDisplayRunner sSelectionDisplayRunner = nullptr;
VRecordEntryRunner sRecordEntryRunner = nullptr;
}   // namespace

void SetRecordEntryRunner(VRecordEntryRunner inRunner) { sRecordEntryRunner = inRunner; }
VRecordEntryRunner GetRecordEntryRunner() { return sRecordEntryRunner; }

void SetSelectionDisplayRunner(VSelectionDisplayRunner inRunner) { sSelectionDisplayRunner = inRunner; }
VSelectionDisplayRunner GetSelectionDisplayRunner() { return sSelectionDisplayRunner; }
