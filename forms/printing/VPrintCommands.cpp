// The commands that start print runs and feed their break processing:
// printing the selection or the current record through the table's output
// form, the break levels, the accumulated fields, and the level and
// subtotal functions that form methods read while areas print.
#include "forms/printing/VFormPrinting.h"

#include "forms/printing/V8ZPrintManager_OVAK.h"
#include "forms/printing/VPrintingAccumulateContext.h"
#include "forms/printing/VPrintingFormContext.h"
#include "language/definition/VCommandRegistration.h"
#include "values/calling/VCommandParams.h"
#include "values/calling/VTableParams.h"
#include "values/context/V8ZPointer.h"
#include "values/datasources/VDataSource.h"
#include "values/context/VLanguageErrors.h"
#include "database/VDBTableContext.h"
#include "Sources/CoreRuntime/VCoreRuntime.h"
#include "Sources/CoreRuntime/VPrintStatistics.h"
#include "values/tokens/TokenFormat.h"

namespace ovak {

namespace {

// The ">" option: an operator token.
bool pc_IsGreaterParam(runtime8zLink* inLink, int inNumber)
{
    if (inNumber < 1 || inNumber > inLink->fParameterCount || inLink->fParameters[inNumber - 1] == nullptr)
        return false;
    const champvar_template<256>& cell = *inLink->fParameters[inNumber - 1];
    return cell.fSpare == kParamMode_Reference && cell.fKind == operation && cell.fPayload[0] == stsup;
}

// Whether parameter inNumber is written as a field (or table) reference.
bool pc_IsFieldParam(runtime8zLink* inLink, int inNumber)
{
    if (inNumber < 1 || inNumber > inLink->fParameterCount || inLink->fParameters[inNumber - 1] == nullptr)
        return false;
    const champvar_template<256>& cell = *inLink->fParameters[inNumber - 1];
    return cell.fSpare == kParamMode_Reference && cell.fKind == xcritere;
}

// The variable (or array element) parameter inNumber designates, or null.
VRefPtr<V8ZPointer> pc_VariableParam(runtime8zLink* inLink, int inNumber)
{
    VRefPtr<VDataSource> source = AdoptRef(CreateDataSource(inLink, inNumber, true));
    VRefPtr<V8ZPointer> variable = source ? AdoptRef(source->RetainSourcePointer()) : VRefPtr<V8ZPointer>();
    return variable && variable->IsVariablePointer() ? variable : VRefPtr<V8ZPointer>();
}

// 60 and 71: Print selection / Print record ({table}{; * | >}{; * | >}).
// "*" prints without the print dialog, ">" also keeps the current print
// settings instead of the form's page format. OK is the run's result.
void do_PrintSelection(runtime8zLink* inLink)
{
    int16_t table = 0;
    int next = 1;
    if (tableparams::IsTableParam(inLink, 1, &table))
        next = 2;
    if (table == 0)
        table = tableparams::GetDefaultTable(inLink);
    if (table == 0 || !tableparams::IsValidTable(inLink, table)) {
        (void)ThrowError8Z(inLink->GetCalcBlock(), 2);
        return;
    }
    V8ZPrintManager_OVAK& manager = V8ZPrintManager_OVAK::Get();
    bool noDialog = manager.IsCurrentTaskPrinting();
    bool keepSettings = manager.IsCurrentTaskPrinting();
    for (int i = next; i <= inLink->fParameterCount; ++i) {
        if (IsStarParam(inLink, i))
            noDialog = true;
        else if (pc_IsGreaterParam(inLink, i))
            noDialog = keepSettings = true;
    }
    const bool oneRecord = inLink->GetCommandNumber() == 71;
    VDBLanguageContext* context = runtime8zLink::LanguageContextOf(inLink);
    if (oneRecord) {
        VDBTableContext* t = GetPrintTableContext(context, table);
        if (t == nullptr || t->GetCurrentRecord() == nullptr)
            return;
    }
    const uint8_t ok = imprimer(context, tableparams::Database(inLink), table, noDialog, keepSettings, oneRecord,
                                VPrintingAccumulateContext::GetCurrent(true));
    SetCallOK(inLink, ok != 0);
}

// 302: Break on level(levels{; page break level}).
void do_BreakLevel(runtime8zLink* inLink)
{
    const int32_t levels = GetLongParam(inLink, 1);
    const int32_t pageBreak = inLink->fParameterCount >= 2 ? GetLongParam(inLink, 2) : 0;
    VPrintingAccumulateContext::GetCurrent(true)->SetBreakLevels(levels, pageBreak);
}

// 303: Accumulate on(field | variable {; field | variable ...}): both lists
// start anew.
void do_Accumulate(runtime8zLink* inLink)
{
    VPrintingAccumulateContext* acc = VPrintingAccumulateContext::GetCurrent(true);
    acc->ClearItems();
    for (int i = 1; i <= inLink->fParameterCount; ++i) {
        int16_t table = 0, field = 0;
        if (!pc_IsFieldParam(inLink, i)) {
            if (VRefPtr<V8ZPointer> variable = pc_VariableParam(inLink, i))
                acc->cumulate_variable(variable.Get());
        } else if (tableparams::GetTableFieldParam(inLink, i, false, &table, &field) && field > 0) {
            acc->cumulate_field(table, field);
        }
    }
}

// 995 and 996: Start printing job / End printing job: what the process
// prints between them goes into one document, without print dialogs.
void do_StartPrintingJob(runtime8zLink*) { (void)V8ZPrintManager_OVAK::Get().StartPrintingJob(); }
void do_EndPrintingJob(runtime8zLink*) { V8ZPrintManager_OVAK::Get().EndPrintingJob(); }

// 101: Level: the break level whose area prints (0 outside a run).
void do_Level(runtime8zLink* inLink)
{
    VPrintingAccumulateContext* acc = VPrintingAccumulateContext::GetCurrent(false);
    returnLong(inLink, GetCurrentTaskPrinting().fPrinting && acc != nullptr ? acc->GetCurrentLevel() : 0);
}

// 97: Subtotal(field | variable{; page break level}): the item's subtotal
// at the current level during a run; the second parameter sets the
// page-break level.
void do_Subtotal(runtime8zLink* inLink)
{
    VPrintItem item;
    VRefPtr<V8ZPointer> variable;
    VPrintingAccumulateContext* acc = VPrintingAccumulateContext::GetCurrent(false);
    bool known = false;
    if (GetCurrentTaskPrinting().fPrinting && acc != nullptr) {
        if (pc_IsFieldParam(inLink, 1)) {
            known = tableparams::GetTableFieldParam(inLink, 1, true, &item.fTable, &item.fField);
        } else {
            variable = pc_VariableParam(inLink, 1);
            item.fVariable = variable.Get();
            known = variable;
        }
    }
    if (!known) {
        returnReal(inLink, 0);
        return;
    }
    if (inLink->fParameterCount >= 2)
        acc->SetPageBreakLevel(GetLongParam(inLink, 2));
    returnReal(inLink, acc->getsoust(item, acc->GetCurrentLevel()));
}

// The statistics functions of an item while the process prints: the
// accumulated values, 0 for an item that is not accumulated.
bool pc_ReadStatistic(int32_t inStatistic, int16_t inTable, int16_t inField, const V8ZPointer* inVariable,
                      double& outValue)
{
    if (!GetCurrentTaskPrinting().fPrinting)
        return false;
    VPrintingAccumulateContext* acc = VPrintingAccumulateContext::GetCurrent(false);
    if (acc == nullptr || !acc->GetStatistic(inStatistic, VPrintItem{inTable, inField, inVariable}, outValue))
        outValue = 0;
    return true;
}

}   // namespace

void InstallPrintingCommands()
{
    SetPrintStatisticsReader(&pc_ReadStatistic);
    static const VCommandHandlerEntry kHandlers[] = {
        {60, &do_PrintSelection}, {71, &do_PrintSelection}, {302, &do_BreakLevel},       {303, &do_Accumulate},
        {101, &do_Level},         {97, &do_Subtotal},       {995, &do_StartPrintingJob}, {996, &do_EndPrintingJob},
    };
    AddCommandHandlers(kHandlers);
}

}   // namespace ovak
