// The commands that start print runs and feed their break processing:
// printing the selection or the current record through the table's output
// form, the break levels, the accumulated fields, and the level and
// subtotal functions that form methods read while areas print.
#include "forms/printing/VFormPrinting.h"
#include "forms/objects/VFormEventCodes.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <optional>

#include "forms/printing/V8ZPrintManager_OVAK.h"
#include "forms/printing/VPrintingAccumulateContext.h"
#include "forms/printing/VPrintingFormContext.h"
#include "language/definition/VCommandRegistration.h"
#include "language/definition/VCommandNumbers.h"
#include "values/calling/VCommandParams.h"
#include "values/calling/VTableParams.h"
#include "values/context/V8ZPointer.h"
#include "values/datasources/VDataSource.h"
#include "values/context/VLanguageErrors.h"
#include "database/VDBTableContext.h"
#include "Sources/CoreRuntime/VCoreRuntime.h"
#include "Sources/CoreRuntime/VPrintStatistics.h"
#include "Sources/CoreRuntime/params/VFormParams.h"
#include "database/VCurrentForm.h"
#include "forms/objects/VFormObject_runtime.h"
#include "platform/core/VIntlMgr.h"
#include "values/tokens/TokenFormat.h"

namespace ovak {

namespace {

// The errors of the printing commands.
constexpr int32_t kErr_NotInPrintingEvent = 71;
constexpr int32_t kErr_AlreadyPrinting = 1003;
constexpr int32_t kErr_LevelOutsidePrinting = 1004;
constexpr int32_t kErr_SubtotalOutsidePrinting = 1007;
constexpr int32_t kErr_FormBeingPrinted = 1008;
// The error of a cancelled printing, and the printing message of the
// language's error actions.
constexpr int32_t kErr_PrintingCancelled = -128;
constexpr int16_t kMessagePrinting = 46;
using formevent::kEvent_OnHeader;
using formevent::kEvent_OnPrintingBreak;
using formevent::kEvent_OnPrintingDetail;
using formevent::kEvent_OnPrintingFooter;

// A form or a selection prints for the calling process.
bool pc_FormBeingPrinted()
{
    const V8ZTaskPrinting& state = GetCurrentTaskPrinting();
    return state.fPrintingForm || state.fPrinting;
}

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
    V8ZTaskPrinting& state = GetCurrentTaskPrinting();
    if (state.fPrinting) {
        (void)ThrowError8Z(inLink->GetCalcBlock(), kErr_AlreadyPrinting);
        return;
    }
    const bool inJob = manager.IsCurrentTaskPrinting();
    bool noDialog = inJob;
    bool keepSettings = inJob || state.fSettingsChosen;
    bool greater = false;
    for (int i = next; i <= inLink->fParameterCount; ++i) {
        if (IsStarParam(inLink, i))
            noDialog = true;
        else if (pc_IsGreaterParam(inLink, i))
            noDialog = keepSettings = greater = true;
    }
    const bool oneRecord = inLink->GetCommandNumber() == kCmd_PrintCurrentRecord;
    VDBLanguageContext* context = runtime8zLink::LanguageContextOf(inLink);
    if (oneRecord) {
        VDBTableContext* t = GetPrintTableContext(context, table);
        if (t == nullptr || t->GetCurrentRecord() == nullptr)
            return;
    }
    const uint8_t ok = imprimer(context, tableparams::Database(inLink), table, noDialog, keepSettings, oneRecord,
                                VPrintingAccumulateContext::GetCurrent(true));
    if (!greater)
        state.fSettingsChosen = false;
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
// prints between them goes into one document, without print dialogs. Not
// while a form prints (1008).
void do_StartPrintingJob(runtime8zLink* inLink)
{
    if (pc_FormBeingPrinted()) {
        (void)ThrowError8Z(inLink->GetCalcBlock(), kErr_FormBeingPrinted);
        SetCallOK(inLink, false);
        return;
    }
    SetCallOK(inLink, V8ZPrintManager_OVAK::Get().StartPrintingJob());
}

void do_EndPrintingJob(runtime8zLink* inLink)
{
    if (pc_FormBeingPrinted()) {
        (void)ThrowError8Z(inLink->GetCalcBlock(), kErr_FormBeingPrinted);
        return;
    }
    V8ZPrintManager_OVAK::Get().EndPrintingJob();
}

// 101: Level: the break level whose area prints; 1004 outside a run.
void do_Level(runtime8zLink* inLink)
{
    VPrintingAccumulateContext* acc = VPrintingAccumulateContext::GetCurrent(false);
    if (!GetCurrentTaskPrinting().fPrinting || acc == nullptr) {
        (void)ThrowError8Z(inLink->GetCalcBlock(), kErr_LevelOutsidePrinting);
        returnLong(inLink, 0);
        return;
    }
    returnLong(inLink, acc->GetCurrentLevel());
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
    if (!GetCurrentTaskPrinting().fPrinting || acc == nullptr)
        (void)ThrowError8Z(inLink->GetCalcBlock(), kErr_SubtotalOutsidePrinting);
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

// ---- form areas, page breaks, objects

// 5: Print form({table;} form {; marker | top; bottom}): one area of the
// form at the current line; the height printed.
void do_PrintForm(runtime8zLink* inLink)
{
    VCurrentForm form(tableparams::Database(inLink));
    const int next = ParseFirstFormParam(inLink, false, false, form, false);
    VPrintFormArea area;
    if (inLink->fParameterCount >= next + 1) {
        area.fKind = VPrintFormArea::kPositions;
        area.fTop = GetLongParam(inLink, next);
        area.fBottom = GetLongParam(inLink, next + 1);
    } else if (inLink->fParameterCount >= next) {
        area.fKind = VPrintFormArea::kMarker;
        area.fMarker = GetLongParam(inLink, next);
    }
    bool printed = false;
    const int32_t height =
        form.IsDefined() ? PrintFormArea(runtime8zLink::LanguageContextOf(inLink), form, area, printed) : 0;
    returnLong(inLink, height);
    SetCallOK(inLink, printed);
}

// 6: Page break({* | >}): the next page; "*" cancels the printing, ">"
// breaks at once. Without parameter, outside a form print or a job, the
// document ends.
void do_PageBreak(runtime8zLink* inLink)
{
    V8ZPrintManager_OVAK& manager = V8ZPrintManager_OVAK::Get();
    if (!manager.IsPageOpened() || !manager.IsCurrentTaskPrinting())
        return;
    if (inLink->fParameterCount >= 1 && IsStarParam(inLink, 1)) {
        manager.SetCancelled(true);
        manager.SetAbortPrintError();
        manager.KillPrinting();
        return;
    }
    manager.CloseDocPage();
    if (inLink->fParameterCount >= 1) {
        if (!manager.OpenDocPage())
            RaisePrintError();
        SetCurrentLine(0);
        return;
    }
    if (manager.IsCancelled() || manager.GetLastError() != VE_OK) {
        RaisePrintError();
        manager.KillPrinting();
        return;
    }
    SetCurrentLine(0);
    if (pc_FormBeingPrinted() || manager.IsPrintingJobOpen()) {
        if (!manager.OpenDocPage())
            RaisePrintError();
    } else {
        manager.ClosePrinter();
    }
}

std::atomic<VLabelPrinter> sLabelPrinter{nullptr};

// 39: Print label({table}{; document{; boolean}}{; * | >}): the labels
// component prints them or opens its editor.
void do_PrintLabel(runtime8zLink* inLink)
{
    int16_t table = 0;
    int next = 1;
    if (tableparams::IsTableParam(inLink, 1, &table))
        next = 2;
    else
        table = tableparams::GetDefaultTable(inLink);
    if (table == 0 || !tableparams::IsValidTable(inLink, table)) {
        (void)ThrowError8Z(inLink->GetCalcBlock(), 5);
        return;
    }
    if (GetCurrentTaskPrinting().fPrinting) {
        (void)ThrowError8Z(inLink->GetCalcBlock(), kErr_AlreadyPrinting);
        return;
    }
    VString document, options;
    bool hasDocument = false, editor = false;
    const int count = inLink->fParameterCount;
    auto isOption = [&](int n) { return IsStarParam(inLink, n) || pc_IsGreaterParam(inLink, n); };
    if (next <= count && !isOption(next)) {
        hasDocument = GetStringParam(inLink, next, document);
        ++next;
        if (next <= count && !isOption(next)) {
            editor = GetBoolParam(inLink, next);
            ++next;
        }
    }
    if (next <= count)
        options = VString(IsStarParam(inLink, next) ? "*" : pc_IsGreaterParam(inLink, next) ? ">" : "");
    const VLabelPrinter printer = sLabelPrinter.load();
    if (printer == nullptr) {
        SetCallOK(inLink, false);
        return;
    }
    const int16_t given = options.IsEmpty() ? table : int16_t(-table);
    SetCallOK(inLink, printer(inLink, given, hasDocument ? &document : nullptr, options, editor));
}

// The printing form whose printing event (5, 6, 7 or 23) runs the call, or
// null.
VPrintingFormContext* pc_PrintingEventForm(runtime8zLink* inLink)
{
    auto* form = dynamic_cast<VPrintingFormContext*>(GetCommandFormContext(inLink));
    if (form == nullptr)
        return nullptr;
    const int32_t event = form->GetRunningPrintEvent();
    return event == kEvent_OnHeader || event == kEvent_OnPrintingBreak || event == kEvent_OnPrintingFooter ||
                   event == kEvent_OnPrintingDetail
               ? form
               : nullptr;
}

// 708: Get print marker(marker): its position; -1 and OK 0 for a marker
// the form does not know.
void do_GetPrintMarker(runtime8zLink* inLink)
{
    VPrintingFormContext* form = pc_PrintingEventForm(inLink);
    if (form == nullptr) {
        (void)ThrowError8Z(inLink->GetCalcBlock(), kErr_NotInPrintingEvent);
        returnLong(inLink, -1);
        return;
    }
    const int index = VPrintingFormContext::GetIndLigarr(GetLongParam(inLink, 1), form->GetBreakMarkerCount(),
                                                         form->GetHeaderLevelCount());
    if (index < 0) {
        returnLong(inLink, -1);
        SetCallOK(inLink, false);
        return;
    }
    returnLong(inLink, std::max<int32_t>(form->GetPrintMarker(index), -1));
    SetCallOK(inLink, true);
}

// 709: Set print marker(marker; position{; *}): never above the previous
// marker; with a third parameter the following markers and the objects
// below move along, else never below the next marker.
void do_SetPrintMarker(runtime8zLink* inLink)
{
    VPrintingFormContext* form = pc_PrintingEventForm(inLink);
    if (form == nullptr) {
        (void)ThrowError8Z(inLink->GetCalcBlock(), kErr_NotInPrintingEvent);
        return;
    }
    const int n = form->GetBreakMarkerCount(), h = form->GetHeaderLevelCount();
    const int index = VPrintingFormContext::GetIndLigarr(GetLongParam(inLink, 1), n, h);
    if (index < 0) {
        SetCallOK(inLink, false);
        return;
    }
    int32_t wished = GetLongParam(inLink, 2);
    const int previous = VPrintingFormContext::GetPrevIndLigarr(index, n, h);
    wished = std::max<int32_t>(wished, previous >= 0 ? form->GetPrintMarker(previous) : 0);
    const int16_t old = form->GetPrintMarker(index);
    if (inLink->fParameterCount >= 3) {
        const int16_t moved = int16_t(std::min<int32_t>(wished, 32000));
        const int16_t offset = int16_t(moved - old);
        form->SetPrintMarker(index, moved);
        for (int i = VPrintingFormContext::GetNextIndLigarr(index, n, h); i >= 0 && offset != 0;
             i = VPrintingFormContext::GetNextIndLigarr(i, n, h))
            form->SetPrintMarker(i, int16_t(std::clamp<int32_t>(form->GetPrintMarker(i) + offset, 0, 32000)));
        if (offset != 0)
            form->MoveObjectsByMarker(old, offset, true);
    } else {
        const int following = VPrintingFormContext::GetNextIndLigarr(index, n, h);
        wished = std::min<int32_t>(wished, following >= 0 ? form->GetPrintMarker(following) : 32000);
        form->SetPrintMarker(index, int16_t(wished));
    }
    SetCallOK(inLink, true);
}

// 702: Get printed height: the current line while the process prints.
void do_GetPrintedHeight(runtime8zLink* inLink)
{
    V8ZPrintManager_OVAK& manager = V8ZPrintManager_OVAK::Get();
    const bool printing = manager.IsCurrentTaskPrinting();
    returnLong(inLink, printing ? std::max(GetCurrentLine(), 0) : 0);
    SetCallOK(inLink, printing);
}

// 275: Printing page: the number of the page being printed.
void do_PrintingPage(runtime8zLink* inLink) { returnLong(inLink, V8ZPrintManager_OVAK::Get().GetCurrentPage()); }

// 703: Get printable area(height{; width}) of the current settings within
// the print margins, in whole points.
void do_GetPrintableArea(runtime8zLink* inLink)
{
    VRect area;
    RectFromSetPrintMargin(area, &V8ZPrintManager_OVAK::Get().GetJobSettings());
    SetLongParam(inLink, 1, int32_t(std::lround(area.height)));
    if (inLink->fParameterCount >= 2)
        SetLongParam(inLink, 2, int32_t(std::lround(area.width)));
    SetCallOK(inLink, true);
}

// 364, 1197 and 1198: the preview wish of the next job, and whether the
// job under way goes to a preview.
void do_PrintPreview(runtime8zLink* inLink)
{
    GetCurrentTaskPrinting().fPreviewRequest = GetBoolParam(inLink, 1);
    SetCallOK(inLink, true);
}
void do_GetPrintPreview(runtime8zLink* inLink) { returnBool(inLink, GetCurrentTaskPrinting().fPreviewRequest); }
void do_IsPrintingPreview(runtime8zLink* inLink) { returnBool(inLink, GetCurrentTaskPrinting().fJobPreview); }

// 1095: Print object({*;} object{; x{; y{; width{; height}}}}): one object
// of the printing form whose event runs, inside a printing job, at the
// position and size given (printable-area coordinates) or its own.
void do_PrintObject(runtime8zLink* inLink)
{
    returnBool(inLink, false);
    V8ZPrintManager_OVAK& manager = V8ZPrintManager_OVAK::Get();
    auto* form = dynamic_cast<VPrintingFormContext*>(GetCommandFormContext(inLink));
    if (!manager.IsPrintingJobOpen() || !manager.IsCurrentTaskPrinting() || form == nullptr)
        return;
    if (manager.IsCancelled()) {
        (void)procerr7(inLink->GetCalcBlock(), kMessagePrinting, kErr_PrintingCancelled);
        returnBool(inLink, true);
        return;
    }
    int next = 1;
    VRefPtr<VFormObjectRef> reference = AdoptRef(ParseFirstFormObjectRefParam(inLink, next));
    if (!reference)
        return;
    VFormObject_runtime* object = nullptr;
    for (VFormObject_runtime* candidate : form->GetChain())
        if (candidate->MatchForReference(*reference)) {
            object = candidate;
            break;
        }
    if (object == nullptr)
        return;
    if (!manager.IsPageOpened() && !manager.OpenDocPage()) {
        RaisePrintError();
        return;
    }
    CalculCPArea(&manager.GetJobSettings());
    const VRect design = object->GetDesignRect();
    VRect placed = design;
    double* parts[] = {&placed.x, &placed.y, &placed.width, &placed.height};
    for (int i = 0; i < 4 && next + i <= inLink->fParameterCount; ++i)
        *parts[i] = GetLongParam(inLink, next + i);
    const int16_t offsetX = form->GetOffsetX(), offsetY = form->GetOffsetY();
    (void)object->SetDesignRect(placed, false, kDesignRectReason_User);
    form->SetOffsets(CPArea().left, CPArea().top);
    form->InitGraphicContext(false);
    bool printed = false;
    if (VGraphicContext* gc = form->GetPrintContext()) {
        gc->SaveContext();
        form->PaintObject(*gc, *object, true);
        (void)gc->RestoreContext();
        printed = true;
    }
    form->DeinitGraphicContext();
    form->SetOffsets(offsetX, offsetY);
    (void)object->SetDesignRect(design, false, kDesignRectReason_User);
    returnBool(inLink, printed);
}
}   // namespace

void forms_SetLabelPrinter(VLabelPrinter inPrinter) { sLabelPrinter.store(inPrinter); }

void InstallPrintingCommands()
{
    SetPrintStatisticsReader(&pc_ReadStatistic);
    static const VCommandHandlerEntry kHandlers[] = {
        {kCmd_PrintSelection, &do_PrintSelection},
        {kCmd_PrintCurrentRecord, &do_PrintSelection},
        {kCmd_BreakOnLevel, &do_BreakLevel},
        {kCmd_AccumulateOn, &do_Accumulate},
        {kCmd_BreakLevel, &do_Level},
        {kCmd_Subtotal, &do_Subtotal},
        {kCmd_StartPrintingJob, &do_StartPrintingJob},
        {kCmd_EndPrintingJob, &do_EndPrintingJob},
        {kCmd_PrintForm, &do_PrintForm},
        {kCmd_PageBreak, &do_PageBreak},
        {kCmd_PrintLabels, &do_PrintLabel},
        {kCmd_GetPrintMarkers, &do_GetPrintMarker},
        {kCmd_SetPrintMarkers, &do_SetPrintMarker},
        {kCmd_GetPrintedPixel, &do_GetPrintedHeight},
        {kCmd_PrintedPageNumber, &do_PrintingPage},
        {kCmd_GetPrintablePixel, &do_GetPrintableArea},
        {kCmd_PrintPreviewMode, &do_PrintPreview},
        {kCmd_GetPrintPreview, &do_GetPrintPreview},
        {kCmd_IsPrintingPreview, &do_IsPrintingPreview},
        {kCmd_PrintObject, &do_PrintObject},
    };
    InstallPrintSettingsCommands();
    AddCommandHandlers(kHandlers);
}

}   // namespace ovak
