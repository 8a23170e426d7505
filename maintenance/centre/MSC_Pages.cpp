// The centre's pages with behaviour of their own: the information page's
// backup marker, the compact, encrypt and repair pages that restart into
// the centre on an open database, the repair page's scan result and the
// user's choices, and the rollback a restarted centre runs.
#include <new>
#include <string>

#include "maintenance/VBackupRestore.h"
#include "maintenance/VBackupRun.h"
#include "maintenance/VRollback.h"
#include "maintenance/centre/MSC_Verify.h"
#include "opening/V8ZDatabase_application.h"
#include "platform/core/VError.h"
#include "platform/engine/DB8Z.h"

namespace ovak {

namespace {

bool IsOneOf(const VString& inAction, std::initializer_list<const char*> inNames)
{
    for (const char* name : inNames)
        if (inAction.EqualToString(VString(name), true))
            return true;
    return false;
}

}   // namespace

void MSC_Information::DoDialogWillShow(V8ZDialog* inDialog)
{
    MSC_Verify::DoDialogWillShow(inDialog);
    int32_t tags = inDialog->GetLong(VString("DT_ToolbarTags"));
    tags = xBackupGetLastError() != 0 ? (tags | 8) : (tags & ~8);
    inDialog->SetLong(VString("DT_ToolbarTags"), tags);
}

void MSC_Compact::DoUserAction(V8ZDialog* inDialog, VFormObject* inObject, const VString& inAction)
{
    if (fHost != nullptr &&
        IsOneOf(inAction, {"DT_CompactDataFileBasic", "DT_CompactDataFileAdvanced", "DT_CompactStructureFileBasic",
                           "DT_CompactStructureFileAdvanced"}) &&
        !_GetText("DT_W_Action").IsEmpty()) {
        (void)_ReOpenCurrentDatabaseInMSC(kMSC_Compact, nullptr);
        return;
    }
    MSC_Verify::DoUserAction(inDialog, inObject, inAction);
}

void MSC_Encrypt::DoUserAction(V8ZDialog* inDialog, VFormObject* inObject, const VString& inAction)
{
    if (fHost != nullptr && IsOneOf(inAction, {"b_encrypData", "b_password", "b_decryptData"}) &&
        !_GetText("DT_W_Action").IsEmpty()) {
        (void)_ReOpenCurrentDatabaseInMSC(kMSC_Encrypt, nullptr);
        return;
    }
    MSC_Verify::DoUserAction(inDialog, inObject, inAction);
}

// ---------------------------------------------------------------------------
// Repair

namespace {

const char* const kRepairTextArrays[] = {"DT_X_TagTableNames", "DT_W_TagXMLRecords", "DT_W_TagTableNames"};
const char* const kRepairNumberArrays[] = {"DT_X_TagTableIDs",       "DT_W_TagExpectedRecords", "DT_W_TagFoundRecords",
                                           "DT_W_TagPercentRecords", "DT_X_TagRecoverRecords",  "DT_W_TagTableIDs"};

int64_t BagNumber(const VValueBag& inBag, const char* inKey)
{
    int64_t value = 0;
    if (!inBag.GetLong8(StPackedDictionaryKey(inKey), value)) {
        int32_t small = 0;
        if (inBag.GetLong(StPackedDictionaryKey(inKey), small))
            value = small;
    }
    return value;
}

}   // namespace

MSC_Repair::~MSC_Repair()
{
    if (!fJobRunning)
        delete fRecoverInfo;
}

void MSC_Repair::DoDialogLoaded(V8ZDialog* inDialog)
{
    MSC_Verify::DoDialogLoaded(inDialog);
    for (const char* name : kRepairTextArrays)
        inDialog->SetTextArray(VString(name), {});
    for (const char* name : kRepairNumberArrays)
        inDialog->SetNumberArray(VString(name), {});
}

void MSC_Repair::DoUserAction(V8ZDialog* inDialog, VFormObject* inObject, const VString& inAction)
{
    if (fHost != nullptr && IsOneOf(inAction, {"DT_RepairData", "DT_RepairStructure"})) {
        (void)_ReOpenCurrentDatabaseInMSC(kMSC_Repair, nullptr);
        return;
    }
    MSC_Verify::DoUserAction(inDialog, inObject, inAction);
}

void MSC_Repair::DoDialogWillClose(V8ZDialog* inDialog)
{
    if (!fJobRunning)
        delete fRecoverInfo;
    fRecoverInfo = nullptr;
    fDatatables = nullptr;
    MSC_Verify::DoDialogWillClose(inDialog);
}

void MSC_Repair::SetScanResult(const VValueBag& inScanResult, CDB8ZBase* inBase)
{
    fDatatables = AdoptRef(new VBagArray());
    if (fDialog == nullptr)
        return;
    std::vector<VString> names, xml;
    std::vector<double> ids, expected, found, percent, recover;
    const VBagArray* datatables = inScanResult.GetElements(StPackedDictionaryKey("datatable"));
    const VBagArray* missing = inScanResult.GetElements(StPackedDictionaryKey("missing_datatable"));
    for (VIndex i = 1; datatables != nullptr && i <= datatables->GetCount(); ++i) {
        VValueBag* datatable = datatables->GetNth(i);
        const int64_t records = BagNumber(*datatable, "records_count");
        if (records <= 0)
            continue;
        (void)fDatatables->AddTail(datatable);
        VString name;
        (void)datatable->GetString(StPackedDictionaryKey("table_name"), name);
        const int64_t table = BagNumber(*datatable, "table_num");
        names.push_back(name);
        ids.push_back(double(table));
        expected.push_back(double(records));
        found.push_back(double(records));
        percent.push_back(double(records) * 10000 / double(records));
        recover.push_back(table != 0 ? 1 : 0);
        VString text;
        const int64_t number = BagNumber(*datatable, "datatable_num");
        for (VIndex m = 1; missing != nullptr && m <= missing->GetCount(); ++m) {
            if (BagNumber(*missing->GetNth(m), "datatable_num") == number) {
                std::string dump;
                missing->GetNth(m)->DumpXML(dump, VString("foundrecords"), false);
                text = VString(("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + dump).c_str());
                break;
            }
        }
        xml.push_back(text);
    }
    fDialog->SetTextArray(VString("DT_X_TagTableNames"), names);
    fDialog->SetNumberArray(VString("DT_X_TagTableIDs"), ids);
    fDialog->SetNumberArray(VString("DT_W_TagExpectedRecords"), expected);
    fDialog->SetTextArray(VString("DT_W_TagXMLRecords"), xml);
    fDialog->SetNumberArray(VString("DT_W_TagFoundRecords"), found);
    fDialog->SetNumberArray(VString("DT_W_TagPercentRecords"), percent);
    fDialog->SetNumberArray(VString("DT_X_TagRecoverRecords"), recover);
    if (datatables != nullptr && datatables->GetCount() > 0 && inBase != nullptr) {
        std::vector<VString> tableNames;
        std::vector<double> tableIDs;
        for (int16_t t = 1; t <= inBase->CountTables(); ++t) {
            VRefPtr<CDB8ZTable> table = AdoptRef(inBase->RetainTable(t));
            if (!table)
                continue;
            tableNames.push_back(table->GetName());
            tableIDs.push_back(t);
        }
        fDialog->SetTextArray(VString("DT_W_TagTableNames"), tableNames);
        fDialog->SetNumberArray(VString("DT_W_TagTableIDs"), tableIDs);
    }
}

void MSC_Repair::GetScanResult(VValueBag& ioResult) const
{
    if (fDialog == nullptr)
        return;
    std::vector<double> ids, recover, order;
    (void)fDialog->GetNumberArray(VString("DT_X_TagTableIDs"), ids);
    (void)fDialog->GetNumberArray(VString("DT_X_TagRecoverRecords"), recover);
    (void)fDialog->GetNumberArray(VString("DT_X_TagTableOrder"), order);
    for (size_t i = 0; i < ids.size(); ++i) {
        VRefPtr<VValueBag> match = AdoptRef(new VValueBag());
        const bool recovered = i < recover.size() && recover[i] > 0;
        (void)match->SetLong(StPackedDictionaryKey("table_num"), recovered ? int32_t(ids[i]) : -1);
        // A position outside the kept datatables names none: the row
        // then matches datatable 0, which the repair skips.
        int64_t datatable = 0;
        const VIndex position = i < order.size() ? VIndex(order[i]) : 0;
        if (fDatatables && position >= 1 && position <= fDatatables->GetCount())
            datatable = BagNumber(*fDatatables->GetNth(position), "datatable_num");
        (void)match->SetLong(StPackedDictionaryKey("datatable_num"), int32_t(datatable));
        (void)ioResult.AddElement(StPackedDictionaryKey("matching_datatable"), match.Get());
    }
}

void MSC_Repair::SetRecoverInfo(VObject* inInfo)
{
    if (fRecoverInfo != inInfo && !fJobRunning)
        delete fRecoverInfo;
    fRecoverInfo = inInfo;
}

VObject* MSC_Repair::GetRecoverInfo() { return fRecoverInfo; }

void MSC_Repair::NotifyJobIsRunning()
{
    if (fDialog != nullptr)
        fDialog->SetString(VString("DT_CloseMethod"), VString("DT_Repair_OnClose"), false);
    fJobRunning = true;
}

void MSC_Repair::NotifyJobIsOver()
{
    if (GetCurrent() != nullptr && fDialog != nullptr)
        fDialog->SetString(VString("DT_CloseMethod"), VString(), false);
    fJobRunning = false;
}

// ---------------------------------------------------------------------------
// Rollback

MSC_Rollback::~MSC_Rollback() { _CancelAsynchActivities(); }

void MSC_Rollback::DoDialogWillShow(V8ZDialog* inDialog)
{
    inDialog->SetEnabled(VString("BAK_C_b_BackupList"), false, false);
    inDialog->SetEnabled(VString("BAK_C_b_Rollback"), false, false);
    int64_t operation = 0;
    if (!fLaunchBag || !fLaunchBag->GetLong8(StPackedDictionaryKey("rollback_operation_number"), operation))
        return;
    // The page's own base is closed so that the rollback can open the files.
    if (fHost == nullptr)
        _ReleaseStructureBase();
    VRefPtr<VTask> task = AdoptRef(new VTask(nullptr, 0, eTaskStylePreemptive, nullptr));
    task->SetName(VString("Rollback"));
    task->SetRunFunction([this](VTask*) {
        _procRollback();
        return 0;
    });
    _SetMSCState(kMSC_RollingBack);
    if (task->Run()) {
        fRollbackTask = task;
        // The page's timer notices the end of the rollback.
        inDialog->StartTimer(15, 0);
    } else {
        _SetMSCState(kMSC_Idle);
    }
}

void MSC_Rollback::DoDialogTimer(V8ZDialog* inDialog)
{
    if (fRollbackTask && !fRollbackTask->WaitForDeath(0))
        return;
    fRollbackTask = nullptr;
    inDialog->StopTimer();
    _SetMSCState(kMSC_Idle);
}

// Runs in the "Rollback" task: it touches no form variable.
void MSC_Rollback::_procRollback()
{
    if (!fLaunchBag || !fStructure)
        return;
    const VFilePath data = fData ? fData->GetPath() : VFilePath();
    CDB8ZBase* base = fHost != nullptr ? nullptr : _GetStructureBase();
    if (base == nullptr || !data.IsValid()) {
        // Nothing to restore without a base of the structure or a data
        // file: the keys are consumed all the same.
        for (const char* key :
             {"rollback_operation_number", "rollback_backup_file", "rollback_journal_file", "rollback_tmp_dst_folder"})
            fLaunchBag->RemoveAttribute(StPackedDictionaryKey(key));
        fRollbackError = MakeError(kCOMPONENT_TOOLBOX, 600);
        return;
    }
    bool asked = false;
    int64_t replayed = 0;
    fRollbackError = RunRollbackFromLaunchBag(*fLaunchBag, data, base, ComputeTimeStamp(), asked, replayed);
    base->CloseDataFile();
}

bool MSC_Rollback::IsRollbackRunning() const { return fRollbackTask && !fRollbackTask->IsDying(); }

bool MSC_Rollback::WaitForRollback(int32_t inTimeoutMs)
{
    return !fRollbackTask || fRollbackTask->WaitForDeath(inTimeoutMs);
}

void MSC_Rollback::_CancelAsynchActivities()
{
    // A rollback under way is never cut short: the files would be left
    // half restored.
    if (fRollbackTask) {
        (void)fRollbackTask->WaitForDeath(-1);
        fRollbackTask = nullptr;
    }
}

void MSC_Rollback::DoDialogWillClose(V8ZDialog* inDialog)
{
    _CancelAsynchActivities();
    MSC_Verify::DoDialogWillClose(inDialog);
}

}   // namespace ovak
