// The primary key check of a database: the engine writes the faulty tables
// into a JSON report; the validator counts those whose table and proxy still
// exist and builds the rows of the dialog that lists them.
#include "database/VPrimaryKeyValidator.h"

#include <atomic>
#include <cstdio>

#include "database/V8ZDatabase.h"
#include "database/VDB8ZTableProxy.h"
#include "database/detail/DBErrorScope.h"
#include "platform/core/VJSONValue.h"
#include "platform/core/VUUID.h"
#include "platform/engine/DB8Z.h"
#include "platform/ipc/VTask.h"
#include "platform/core/VRefPtr.h"

namespace ovak {

namespace {

// Returned when there is no engine base to check, and set by ShowErrorDialog when there is no
// report to show.
constexpr uint64_t kPK_GenericError = MakeError(kCOMPONENT_TOOLBOX, 1);

// The engine table of a report element whose "ID" is a UUID text and whose
// table proxy exists and is not trashed; null otherwise.
VRefPtr<CDB8ZTable> dbpk_ListedTable(V8ZDatabase* inDatabase, CDB8ZBase* inBase, const VJSONObject& inElement)
{
    VJSONValue id = inElement.GetProperty(VString("ID"));
    if (!id.IsString())
        return {};
    VString text;
    id.GetString(text);
    VUUID uuid;
    if (!uuid.FromHexString(text))
        return {};
    // The lookup's reference is taken over without a further retain, so it is released on each
    // early return.
    VRefPtr<CDB8ZTable> table(inBase->RetainTableByUUID(uuid), false);
    if (!table)
        return {};
    // The proxy is looked up anew on each call because the report can be older than the database's
    // present state: a table trashed since the check is no longer listed.
    VDB8ZTableProxy* proxy = inDatabase->GetCritHandle(table->GetNum());
    if (proxy == nullptr || proxy->IsTrashed())
        return {};
    return table;
}

// Gives localization keys, not texts for the user. Null for any other state makes GetDialogRows
// keep the row with an empty message.
const char* dbpk_MessageKey(int32_t inState)
{
    switch (inState) {
        case DB8Z_PK_Duplicates:
            return "PrimaryKeyContainsDuplicateValuesMsg";
        case DB8Z_PK_Nulls:
            return "PrimaryKeyContainsNullValuesMsg";
        case DB8Z_PK_Missing:
            return "PrimaryKeyIsMissingMsg";
        default:
            return nullptr;
    }
}

}  // namespace

VPrimaryKeyValidator::VPrimaryKeyValidator(V8ZDatabase* inDatabase) : fDatabase(inDatabase) {}

VPrimaryKeyValidator::~VPrimaryKeyValidator()
{
    if (fReport != nullptr)
        fReport->Release();
}

// Replaces the report and recounts, so the counts belong to the current report; null clears both.
void VPrimaryKeyValidator::_SetReport(VJSONObject* inReport)
{
    // The new report is retained before the old one is released. In the other order, setting the
    // same object again could destroy it between the two steps.
    if (inReport != nullptr)
        inReport->Retain();
    if (fReport != nullptr)
        fReport->Release();
    fReport = inReport;
    _Count();
}

uint64_t VPrimaryKeyValidator::CheckValidity()
{
    // The old result is dropped first, so a check that cannot start leaves no report and zero
    // counts.
    _SetReport(nullptr);
    CDB8ZBase* base = fDatabase != nullptr ? fDatabase->GetDB8ZBase() : nullptr;
    if (base == nullptr)
        return kPK_GenericError;
    VRefPtr<VJSONObject> report(new VJSONObject(), false);
    // Waits without a time limit until the base is free, so the calling task is blocked for that
    // long.
    while (base->IsBusy())
        VTask::Sleep(500);
    {
        // The engine's errors stay in the check.
        dbctx::ErrorScope scope;
        VRefPtr<CDB8ZBaseContext> context(base->NewContext(), false);
        // The return value is ignored: the findings travel only through the report. A result of 0
        // from CheckValidity thus says that a base was there, not that its keys are valid; for
        // that, read the counts.
        if (context)
            (void)base->CheckPrimaryKeys(context.Get(), nullptr, report.Get());
        scope.Discard();
    }
    // _SetReport takes its own reference, and the local one ends with this method.
    _SetReport(report.Get());
    return 0;
}

void VPrimaryKeyValidator::_Count()
{
    // Reset before the early returns, so that a missing report, base or table list counts as zero.
    fFaultyTables = fFaultyJournaledTables = 0;
    CDB8ZBase* base = fDatabase != nullptr ? fDatabase->GetDB8ZBase() : nullptr;
    if (fReport == nullptr || base == nullptr)
        return;
    VJSONValue tables = fReport->GetProperty(VString("tables"));
    const VJSONArray* list = tables.GetArray();
    if (list == nullptr)
        return;
    for (size_t i = 0; i < list->GetCount(); ++i) {
        const VJSONValue* element = list->GetAtPtr(i);
        const VJSONObject* object = element != nullptr ? element->GetObject() : nullptr;
        if (object == nullptr)
            continue;
        VRefPtr<CDB8ZTable> table = dbpk_ListedTable(fDatabase, base, *object);
        if (!table)
            continue;
        ++fFaultyTables;
        // With three tables listed, one of them trashed and one of the others excluded from
        // journaling, the counts are 2 faulty and 1 journaled.
        if (!table->IsPreventJournaling())
            ++fFaultyJournaledTables;
    }
}

// False means there was no report or base; a report without usable tables still gives true with no
// rows.
bool VPrimaryKeyValidator::GetDialogRows(bool inCompiledOnlyDatabase, std::vector<Row>& outRows,
                                         bool& outCompiledOnly) const
{
    outRows.clear();
    outCompiledOnly = inCompiledOnlyDatabase;
    CDB8ZBase* base = fDatabase != nullptr ? fDatabase->GetDB8ZBase() : nullptr;
    if (fReport == nullptr || base == nullptr)
        return false;
    int32_t missing = 0;
    VJSONValue tables = fReport->GetProperty(VString("tables"));
    if (const VJSONArray* list = tables.GetArray()) {
        for (size_t i = 0; i < list->GetCount(); ++i) {
            const VJSONValue* element = list->GetAtPtr(i);
            const VJSONObject* object = element != nullptr ? element->GetObject() : nullptr;
            // A row also needs a name, which _Count does not ask for, so there can be fewer rows
            // than GetFaultyTablesCount says.
            if (object == nullptr || !object->GetProperty(VString("name")).IsString() ||
                !dbpk_ListedTable(fDatabase, base, *object))
                continue;
            Row row;
            object->GetProperty(VString("name")).GetString(row.fName);
            row.fState = int32_t(object->GetProperty(VString("primaryKeyValidityState")).GetNumber());
            if (const char* key = dbpk_MessageKey(row.fState)) {
                row.fMessage = VString(key);
                VString localized;
                // If no localized text is found, the key itself stays as the message.
                if (fDatabase->LocalizeStringWithKey(row.fMessage, localized))
                    row.fMessage = localized;
            }
            if (row.fState == DB8Z_PK_Missing)
                ++missing;
            outRows.push_back(std::move(row));
        }
    }
    // The flag is cleared only if the database is not compiled-only and at least one row lacks a
    // primary key. Two tables with duplicates alone leave missing at 0 and give true; one table
    // without a key gives false.
    outCompiledOnly = inCompiledOnlyDatabase || missing == 0;
    return true;
}

namespace dbpk_detail {
namespace {
void DefaultAlert(const char* inKey) { std::fprintf(stderr, "%s\n", inKey); }
// Without a user to ask, the default answer is yes, so opening goes on.
bool DefaultConfirm(const char* inKey)
{
    std::fprintf(stderr, "%s (continue)\n", inKey);
    return true;
}
int32_t DefaultErrorDialog(const VPrimaryKeyErrorsDialog& inDialog)
{
    std::fprintf(stderr, "PRIMARY_KEYS_ERRORS (closed: no display)\n");
    // The index is tested against the messages too, since the dialog holds two separate vectors.
    for (size_t i = 0; i < inDialog.tTxt_tables.size(); ++i)
        std::fprintf(stderr, "  %s: %s\n", inDialog.tTxt_tables[i].ToStdString().c_str(),
                     i < inDialog.tTxt_messages.size() ? inDialog.tTxt_messages[i].ToStdString().c_str() : "");
    return 1;
}
// Atomic, so that a procedure can be replaced while another task loads it. They are never null, as
// the setters put the default in place of null; callers therefore call what they load without a
// test.
std::atomic<ErrorDialogProc> sErrorDialog{&DefaultErrorDialog};
std::atomic<AlertProc> sAlert{&DefaultAlert};
std::atomic<ConfirmProc> sConfirm{&DefaultConfirm};
}  // namespace

void SetErrorDialogProc(ErrorDialogProc inProc)
{
    sErrorDialog.store(inProc != nullptr ? inProc : &DefaultErrorDialog);
}

void SetOpeningProcs(AlertProc inAlert, ConfirmProc inConfirm)
{
    sAlert.store(inAlert != nullptr ? inAlert : &DefaultAlert);
    sConfirm.store(inConfirm != nullptr ? inConfirm : &DefaultConfirm);
}
}  // namespace dbpk_detail

int32_t VPrimaryKeyValidator::ShowErrorDialog(uint64_t& outError, uint32_t inContext) const
{
    outError = 0;
    VPrimaryKeyErrorsDialog dialog;
    std::vector<Row> rows;
    const bool compiledOnlyDatabase = fDatabase != nullptr && fDatabase->GetType() == 1;
    // Without a report no dialog is shown: the error is set and the result is 1, the same as for a
    // closed dialog, so callers must look at outError.
    if (!GetDialogRows(compiledOnlyDatabase, rows, dialog.pkCompiledOnly)) {
        outError = kPK_GenericError;
        return 1;
    }
    for (const Row& row : rows) {
        dialog.tTxt_tables.push_back(row.fName);
        dialog.tTxt_messages.push_back(row.fMessage);
    }
    dialog.PKerrorContext = int32_t(inContext);
    const int32_t result = dbpk_detail::sErrorDialog.load()(dialog);
    // Only 0 and 2 pass through as special answers; any other value from the procedure, such as 5,
    // becomes 1.
    return result == 0 || result == 2 ? result : 1;
}

// Tells whether opening may continue. A remote database is not checked, and a check that cannot be
// made does not stop the opening.
bool db_CheckPrimaryKeysBeforeOpening(V8ZDatabase* inDatabase)
{
    if (inDatabase == nullptr || inDatabase->IsRemote())
        return true;
    VPrimaryKeyValidator validator(inDatabase);
    if (validator.CheckValidity() != 0 || validator.GetFaultyTablesCount() == 0)
        return true;
    // Faulty tables that are journaled, in a database with its journal enabled, refuse the opening
    // without a question. Otherwise the user decides: three faulty tables with none journaled lead
    // to the confirmation below.
    if (validator.GetFaultyJournaledTablesCount() > 0 && inDatabase->GetStructJournalFlagEnabled()) {
        dbpk_detail::sAlert.load()("PrimaryKeyErrorsFoundAndQuitMsg");
        return false;
    }
    return dbpk_detail::sConfirm.load()("PotentialPrimaryKeyIssuesFound");
}

}  // namespace ovak
