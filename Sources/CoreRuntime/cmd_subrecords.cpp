// The subrecord commands of the language: moving through the subselection
// of a subtable field (the subrecords of its master's current record, kept
// by the calling process's subtable context), counting it and testing its
// ends, adding and deleting subrecords, entering them in a form, applying a
// formula or a query formula to them, ordering them, and reading the link
// key of a record's subrecords. Without a subtable context a command does
// nothing and answers its default.
#include "Sources/CoreRuntime/detail/CommandThemes.h"

#include <cstdint>

#include "Sources/CoreRuntime/detail/DataCmdsSupport.h"
#include "Sources/CoreRuntime/detail/ValueCmdsSupport.h"
#include "database/V8ZDatabase.h"
#include "database/VDB8ZTableProxy.h"
#include "database/VDBQueryConversion.h"
#include "database/VDBSubTableContext.h"
#include "database/VDBTableContext.h"
#include "database/VCurrentForm.h"
#include "database/VFormList.h"
#include "database/VSortLines.h"
#include "language/definition/VCommandRegistration.h"
#include "language/definition/VCommandNumbers.h"
#include "platform/core/VValue.h"
#include "values/calling/VCommandParams.h"
#include "values/calling/VFormulaParams.h"
#include "values/calling/VTableParams.h"
#include "values/tokens/TokenFormat.h"

namespace ovak::coreruntime {

namespace {

constexpr int kErrNotASubtableLink = 6;
constexpr int kErrSortNotOfSubtable = 22;
constexpr int kErrNoSuchForm = 81;

VDBTableContext_db8z_SubTable* SubTableContext(runtime8zLink* inLink)
{
    return dynamic_cast<VDBTableContext_db8z_SubTable*>(GetSubTableContextParam(inLink, 1));
}

// 61, 62, 111, 201, 109, 72, 96: navigation, all subrecords, a new one and
// deletion of the current one.
void do_genesous(runtime8zLink* inLink)
{
    VDBTableContext* t = GetSubTableContextParam(inLink, 1);
    if (t == nullptr)
        return;
    switch (inLink->GetCommandNumber()) {
        case kCmd_FirstSubrecord:
            (void)t->FirstRecord(0);
            break;
        case kCmd_LoadsTheNextSubrecord:
            (void)t->NextRecord(0);
            break;
        case kCmd_LoadsThePreviousSubrecord:
            (void)t->PreviousRecord(0);
            break;
        case kCmd_LoadsTheLastSubrecord:
            (void)t->LastRecord(0);
            break;
        case kCmd_AllSubrecords:
            t->AllRecords(0);
            break;
        case kCmd_CreateSubrecord:
            (void)t->AddNewRecordToSelection();
            break;
        case kCmd_DeleteSubrecord:
            (void)t->DeleteCurrentRecord(2);
            break;
        default:
            break;
    }
}

// 7: the number of subrecords in the subselection.
void do_nbrede(runtime8zLink* inLink)
{
    VDBTableContext* t = GetSubTableContextParam(inLink, 1);
    returnLong(inLink, t != nullptr ? t->CountSelectedRecords() : 0);
}

// 37 and 199: past the last, or before the first, subrecord.
void do_findesous(runtime8zLink* inLink)
{
    VDBTableContext* t = GetSubTableContextParam(inLink, 1);
    if (t == nullptr) {
        returnBool(inLink, true);
        return;
    }
    returnBool(inLink,
               inLink->GetCommandNumber() == kCmd_BeforeSubselection ? t->BeforeSelection() : t->EndSelection());
}

// 202 and 203: a new, or the current, subrecord entered in a form of the
// subtable. The entry runs in the subtable's form window, which nobody
// answers headless: it reads as cancelled, and a new subrecord made for it
// goes again.
void do_addsub(runtime8zLink* inLink)
{
    valuecmds::SetOK(inLink, false);
    VDB8ZTableProxy* proxy = GetSubTableParam(inLink, 1);
    VDBTableContext* t = proxy != nullptr ? GetSubTableContextParam(inLink, 1) : nullptr;
    if (t == nullptr)
        return;
    VString name;
    if (!GetStringParam(inLink, 2, name))
        return;
    V8ZDatabase* database = tableparams::Database(inLink);
    VFormList* forms = database != nullptr ? database->GetFormListOf(proxy) : nullptr;
    const int32_t form = forms != nullptr ? forms->GetFormIDFromName(name) : 0;
    if (form == 0) {
        datacmds::RaiseError(inLink, kErrNoSuchForm);
        return;
    }
    t->GetInputForm().SetDatabase(database);
    t->GetInputForm().SetCritRoot(proxy);
    t->GetInputForm().UseFormByResourceID(form, nullptr);
    t->GetInputForm().SetFormName(name);
    if (inLink->GetCommandNumber() == kCmd_ModifyCurrentSubrecord)
        return;   // the current subrecord, when loaded, is left as it was
    if (!t->AddNewRecordToSelection())
        return;
    const int32_t position = t->GetCurrentSelectedRecordNumber();
    // Cancelled: the new subrecord, still current and loaded, goes again.
    if (t->IsCurrentRecordLoaded() && t->GetCurrentSelectedRecordNumber() == position)
        (void)t->DeleteCurrentRecord(2);
}

// 73 and 108: a formula applied to every subrecord, or the subrecords for
// which it is true made the subselection.
void do_FormulaOnSubRecords(runtime8zLink* inLink)
{
    valuecmds::SetOK(inLink, false);
    VDBTableContext_db8z_SubTable* t = SubTableContext(inLink);
    if (t == nullptr)
        return;
    calcrec** formula = ParseFormula(inLink, 2, nullptr);
    if (formula == nullptr)
        return;
    VDBLanguageContext* context = runtime8zLink::LanguageContextOf(inLink);
    bool ok = false;
    if (inLink->GetCommandNumber() == kCmd_FormulaOnSubRecords)
        ok = t->ApplyFormula(context, formula);
    else
        ok = t->QueryByFormula(context, formula, 0, nullptr, VDBQuerySettings());
    DisposeFormula(formula);
    valuecmds::SetOK(inLink, ok);
}

// 107: the subselection ordered by fields of the subtable, then its first
// subrecord loaded.
void do_trisous(runtime8zLink* inLink)
{
    VDBTableContext_db8z_SubTable* t = SubTableContext(inLink);
    if (t == nullptr)
        return;
    VSortLines criteria;
    if (!ParseSortLines(inLink, 2, criteria, nullptr))
        return;
    const std::vector<VDBSortLine> lines = criteria.ToSortLines();
    for (const VDBSortLine& line : lines) {
        if (line.fTable != t->GetTableProxy() || line.fFormula != nullptr) {
            datacmds::RaiseError(inLink, kErrSortNotOfSubtable);
            return;
        }
    }
    if (lines.empty())
        return;
    if (t->SortCurrentSelection(runtime8zLink::LanguageContextOf(inLink), lines))
        (void)t->FirstRecord(0);
}

// 1137: the key that links the current record of a table to its subrecords.
void do_GetSubtableKey(runtime8zLink* inLink)
{
    int32_t result = 0;
    VDB8ZTableProxy* proxy = nullptr;
    int16_t field = 0;
    if (!GetFieldParam(inLink, 1, proxy, field, true) || proxy == nullptr || field == 0) {
        if (proxy == nullptr || field == 0)
            datacmds::RaiseError(inLink, kErrNotASubtableLink);
        returnLong(inLink, 0);
        return;
    }
    VDBTableContext* t = inLink->GetTableContext(proxy);
    VDBRecord* record = t != nullptr && t->IsCurrentRecordLoaded() ? t->GetCurrentRecord() : nullptr;
    if (record != nullptr) {
        const VValueSingle* value = nullptr;
        bool owned = false;
        if (record->GetFieldVValue(field, false, &value, &owned) == 0 && value != nullptr) {
            const ValueKind kind = value->GetValueKind();
            if (kind == VK_LONG || kind == VK_LONG8 || kind == VK_SUBTABLE)
                result = value->GetLong();
            else
                datacmds::RaiseError(inLink, kErrNotASubtableLink);
        }
        if (owned)
            delete value;
    }
    returnLong(inLink, result);
}

}   // namespace

void InstallCommands_subrecords()
{
    static const VCommandHandlerEntry kHandlers[] = {
        {kCmd_FirstSubrecord, &do_genesous},
        {kCmd_LoadsTheNextSubrecord, &do_genesous},
        {kCmd_LoadsThePreviousSubrecord, &do_genesous},
        {kCmd_LoadsTheLastSubrecord, &do_genesous},
        {kCmd_AllSubrecords, &do_genesous},
        {kCmd_CreateSubrecord, &do_genesous},
        {kCmd_DeleteSubrecord, &do_genesous},
        {kCmd_CountOfSubrecords, &do_nbrede},
        {kCmd_EndOfSubselection, &do_findesous},
        {kCmd_BeforeSubselection, &do_findesous},
        {kCmd_EnterNewSubrecord, &do_addsub},
        {kCmd_ModifyCurrentSubrecord, &do_addsub},
        {kCmd_FormulaOnSubRecords, &do_FormulaOnSubRecords},
        {kCmd_ReduceSubselectionByFormula, &do_FormulaOnSubRecords},
        {kCmd_OrderSubselectionBy, &do_trisous},
        {kCmd_GetSubtableKey, &do_GetSubtableKey},
    };
    AddCommandHandlers(kHandlers);
}

}   // namespace ovak::coreruntime
