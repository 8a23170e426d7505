// The print run (imprimer), page breaks, break and header-level areas and
// the variable-height detail of one record.
#include "forms/printing/VFormPrinting.h"

#include "forms/objects/VFormPluginArea.h"
#include "forms/objects/VFormEventCodes.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

#include "prefs/V8ZSettingsDatabaseKeys.h"
#include "database/V8ZDatabase.h"
#include "database/VCurrentForm.h"
#include "database/VDB8ZTableProxy.h"
#include "database/VDBTableContext.h"
#include "database/VDBTableContext_db8z.h"
#include "database/V8ZDatabaseAccess.h"
#include "database/VFormList.h"
#include "database/VQueryLines.h"
#include "Sources/CoreRuntime/VProcessWindowStacks.h"
#include "forms/model/VJSONFormLoader.h"
#include "forms/objects/VFormObject_TextEdit.h"
#include "forms/objects/framed/detail/VFormObject_Picture.h"
#include "forms/printing/V8ZPrintManager_OVAK.h"
#include "forms/printing/VPrintingAccumulateContext.h"
#include "forms/printing/VPrintingFormContext.h"
#include "forms/records/VFormInfo.h"
#include "forms/records/VFormRecords.h"
#include "interpreter/processes/V8ZTask.h"
#include "platform/gui/VWindowServer.h"
#include "platform/graphics/VFont.h"
#include "platform/graphics/VPictureData.h"
#include "opening/windows/VWindowStack.h"
#include "toolbox/tasks/VPreferences.h"
#include "values/ChampVar.h"
#include "values/VLocalizedStrings.h"
#include "values/context/VLanguageErrors.h"
#include "forms/records/VControlKinds.h"

namespace ovak {

VJSONForm* LoadPrintForm(V8ZDatabase* inDatabase, VDB8ZTableProxy* inTable, const VCurrentForm& inForm,
                         VRefPtr<VFormInfo>& outInfo)
{
    outInfo = AdoptRef(inForm.RetainFormInfo());
    if (!outInfo || outInfo->GetJSONForm() == nullptr) {
        outInfo = nullptr;
        // A form chosen by a command carries its number: its name comes
        // from the form list of its table (or of the project).
        VString name = inForm.GetFormName();
        if (name.IsEmpty() && inForm.GetResourceID() != 0 && inDatabase != nullptr)
            if (VFormList* list = db_GetFormList(inDatabase, inTable))
                (void)list->GetFormNameFromID(inForm.GetResourceID(), name);
        if (!name.IsEmpty())
            outInfo = AdoptRef(VJSONFormLoader::CreateFormInfo(inDatabase, inTable, nullptr, name));
    }
    return outInfo ? const_cast<VJSONForm*>(outInfo->GetJSONForm()) : nullptr;
}

namespace {

// The error of a form that is not loaded (here: nested too deep).
constexpr int32_t kErr_FormCannotBeLoaded = -9988;
using formevent::kEvent_OnHeader;
using formevent::kEvent_OnLoad;
using formevent::kEvent_OnPrintingBreak;
using formevent::kEvent_OnPrintingDetail;
using formevent::kEvent_OnPrintingFooter;

// How the run goes to a record: its automatic relations loaded, read-only;
// a subform's records with their relations.
constexpr uint32_t kGoto_Related = kDBGoto_OneToMany | kDBGoto_ManyToOne;
constexpr uint32_t kGoto_Record = kGoto_Related | kDBGoto_ReadOnly;

struct imprimerLink {
    struct Entry {
        VPrintingFormContext* fContext = nullptr;
        VPrintRect16 fRect;
        int16_t fHeader = 0;    // cumulative header height
        int16_t fReserve = 0;   // cumulative height kept for footers
    };
    int32_t fPageHeight = 0;
    Entry fEntries[kMaxPrintEntries];
    int16_t fCount = 0;
    std::optional<VRegion> fPageClip;
    VPrintingAccumulateContext* fAccumulate = nullptr;
    VDBLanguageContext* fLanguage = nullptr;
    bool fAccumulationSet = false;
    bool fErrorRaised = false;
    V8ZDatabase* fDatabase = nullptr;
    // A repeating subform still has records (the detail prints again), and
    // the record at which it stopped last.
    bool fMore = false;
    int32_t fContinueIndex = -1;
};

// The area under the detail of a run's own form (markers 2 to 3): empty
// without break markers, where a list subform's trailer is its footer
// area (the run's form prints that as its footer, never twice).
int16_t pr_RootTrailerHeight(const VPrintingFormContext* inContext)
{
    return inContext->GetBreakArea(std::max(inContext->GetBreakMarkerCount() - 1, 0)).second;
}

V8ZPrintManager_OVAK& pr_Manager() { return V8ZPrintManager_OVAK::Get(); }
bool pr_Cancelled() { return pr_Manager().IsCancelled(); }

// An abort request made of the printing process cancels the run.
void pr_CheckAbort()
{
    if (V8ZTaskConcrete* process = GetCurrent8ZTask(); process != nullptr && process->IsAbortRequested())
        pr_Manager().SetCancelled(true);
}

// A printer error cancels the run and raises language error 45 once.
void imptestprint(imprimerLink& ioLink)
{
    V8ZPrintManager_OVAK& manager = pr_Manager();
    if (manager.GetLastError() == VE_OK || manager.IsCancelled())
        return;
    manager.SetCancelled(true);
    if (ioLink.fErrorRaised)
        return;
    ioLink.fErrorRaised = true;
    V8ZTaskPrinting& state = GetCurrentTaskPrinting();
    const bool printing = state.fPrinting, footer = state.fFooter;
    state.fPrinting = state.fFooter = false;
    (void)ThrowError8Z(nullptr, k8ZErrorPrinter);
    state.fPrinting = printing;
    state.fFooter = footer;
}

// The printing rectangle of a strip of inHeight at the current line, between
// inLeft and inRight of the printable area, and the offsets that put the
// form coordinate inTop at the current line.
void pr_SetStrip(VPrintingFormContext* inContext, int16_t inTop, int16_t inHeight, int16_t inLeft, int16_t inRight)
{
    const VPrintRect16& area = CPArea();
    const int32_t line = GetCurrentLine();
    VPrintRect16& r = GetCurrentTaskPrinting().fPrintingRect;
    r.left = int16_t(area.left + inLeft);
    r.top = int16_t(line + area.top);
    r.right = int16_t(std::min<int32_t>(area.left + inRight, area.right));
    r.bottom = int16_t(std::min<int32_t>(line + area.top + inHeight, area.bottom));
    inContext->SetOffsets(int16_t(area.left + inLeft), int16_t(line + area.top - inTop));
}

// Places one area of a context at the current line: its printing
// rectangle and offsets, its event, its objects; the current line moves to
// the rectangle's bottom.
void pr_PlaceArea(imprimerLink& ioLink, VPrintingFormContext* inContext, int16_t inTop, int16_t inHeight,
                  int32_t inEvent, int16_t inLeft = 0, int16_t inRight = 30000, bool inFooter = false)
{
    if (inHeight <= 0 || pr_Cancelled())
        return;
    V8ZTaskPrinting& state = GetCurrentTaskPrinting();
    pr_SetStrip(inContext, inTop, inHeight, inLeft, inRight);
    state.fFooter = inFooter;
    inContext->ExecuteScripts(inEvent, inTop, int16_t(inTop + inHeight));
    inContext->pform(ioLink.fPageClip);
    state.fFooter = false;
    imptestprint(ioLink);
    SetCurrentLine(state.fPrintingRect.bottom - CPArea().top);
}

bool pr_OpenPage(imprimerLink& ioLink)
{
    if (!pr_Manager().OpenDocPage()) {
        imptestprint(ioLink);
        return false;
    }
    SetCurrentLine(0);
    ioLink.fPageClip.reset();
    return true;
}

// A page break: the trailers and the footer, the next page, the headers.
void impnewpage(imprimerLink& ioLink)
{
    VPrintingAccumulateContext* acc = ioLink.fAccumulate;
    if (acc != nullptr)
        acc->ShowSavedSums(true);
    for (int i = ioLink.fCount - 1; i >= 0 && !pr_Cancelled(); --i) {
        imprimerLink::Entry& e = ioLink.fEntries[i];
        VPrintingFormContext* ctx = e.fContext;
        if (i > 0 || !ioLink.fAccumulationSet)
            pr_PlaceArea(ioLink, ctx, ctx->GetPrintMarker(2),
                         i > 0 ? ctx->GetTrailerHeight() : pr_RootTrailerHeight(ctx), kEvent_OnPrintingBreak,
                         e.fRect.left, e.fRect.right);
        if (i == 0 && ctx->GetFooterHeight() > 0) {
            SetCurrentLine(ioLink.fPageHeight - ctx->GetFooterHeight());
            pr_PlaceArea(ioLink, ctx, ctx->GetFooterTop(), ctx->GetFooterHeight(), kEvent_OnPrintingFooter,
                         e.fRect.left, e.fRect.right, true);
        }
    }
    if (acc != nullptr)
        acc->ShowSavedSums(false);
    if (pr_Cancelled())
        return;
    int32_t first = 1, last = VPrintSettings::kLastPage;
    pr_Manager().GetJobSettings().GetPageRange(first, last);
    if (last != VPrintSettings::kLastPage && pr_Manager().GetCurrentPage() >= last) {
        pr_Manager().SetCancelled(true);
        return;
    }
    pr_Manager().CloseDocPage();
    if (!pr_OpenPage(ioLink))
        return;
    for (int i = 0; i < ioLink.fCount && !pr_Cancelled(); ++i) {
        imprimerLink::Entry& e = ioLink.fEntries[i];
        pr_PlaceArea(ioLink, e.fContext, 0, e.fContext->GetHeaderHeight(), kEvent_OnHeader, e.fRect.left,
                     e.fRect.right);
        DoBackGround();
    }
}

// A subtotal or header-level area: a page break first when it does not fit
// above the footer.
void pr_PlaceLevelArea(imprimerLink& ioLink, std::pair<int16_t, int16_t> inArea, int32_t inEvent)
{
    VPrintingFormContext* ctx = ioLink.fEntries[0].fContext;
    if (inArea.second <= 0 || pr_Cancelled())
        return;
    if (ioLink.fPageHeight - ctx->GetFooterHeight() < GetCurrentLine() + inArea.second)
        impnewpage(ioLink);
    pr_PlaceArea(ioLink, ctx, inArea.first, inArea.second, inEvent);
}

void impsoustotaux(imprimerLink& ioLink, int32_t inLevel)
{
    VPrintingAccumulateContext* acc = ioLink.fAccumulate;
    for (int32_t i = acc->GetLevelCount(); i >= inLevel && !pr_Cancelled(); --i) {
        acc->SetCurrentLevel(i);
        pr_PlaceLevelArea(ioLink, ioLink.fEntries[0].fContext->GetBreakArea(i), kEvent_OnPrintingBreak);
    }
}

void impsoustitres(imprimerLink& ioLink, int32_t inFirst)
{
    VPrintingAccumulateContext* acc = ioLink.fAccumulate;
    VPrintingFormContext* ctx = ioLink.fEntries[0].fContext;
    for (int32_t i = std::max(inFirst, 1); i <= acc->GetLevelCount() && !pr_Cancelled(); ++i) {
        acc->SetCurrentLevel(i);
        if (ctx->GetHeaderLevelCount() >= i)
            pr_PlaceLevelArea(ioLink, ctx->GetHeaderLevelArea(i), kEvent_OnHeader);
    }
}

// ---- the detail of one record

bool pr_IsVariable(const VFormObject_runtime& inObject)
{
    const lienobj* active = inObject.GetActiveRecord();
    return active != nullptr && inObject.GetType() == kObjType_Active && active->controlKind == kControlKind_Entry &&
           active->fixedPrintFrame == 0;
}

// A plug-in area whose plug-in prints it by bands: it grows like a text.
IFormPluginArea* pr_BandedPlugin(VFormObject_runtime& inObject)
{
    auto* area = dynamic_cast<IFormPluginArea*>(&inObject);
    return area != nullptr && area->IsPrintedByBands() ? area : nullptr;
}
bool pr_IsBandedPlugin(const VFormObject_runtime& inObject)
{
    return pr_BandedPlugin(const_cast<VFormObject_runtime&>(inObject)) != nullptr;
}

// The plug-in areas of the printed page start their print life (once for
// the context) and say whether they print by bands.
void pr_InitPluginAreas(VPrintingFormContext* inContext)
{
    for (VFormObject_runtime* object : inContext->GetChain())
        if (auto* area = dynamic_cast<IFormPluginArea*>(object))
            area->CallInit(IFormPluginArea::kMode_Printing);
}

// Print options of a subform: fixed frame, growing list, repeated detail.
constexpr uint16_t kSubformFixed = 0x8000, kSubformVariable = 0x4000, kSubformRepeat = 0x2000;

const multi* pr_ListSubform(const VFormObject_runtime& inObject)
{
    if (!inObject.IsSubform())
        return nullptr;
    const multi* record = ObjRecord<multi>(inObject.GetRecord());
    return record != nullptr && record->table < 0 && !record->listForm.IsEmpty() ? record : nullptr;
}

// A list subform that grows with its records.
bool pr_IsVariableSubform(const VFormObject_runtime& inObject)
{
    const multi* record = pr_ListSubform(inObject);
    return record != nullptr && (record->subformFlags & kSubformVariable) != 0;
}

// A printing context of a list subform's table on its list form; null
// (nothing of the subform prints) when the table is unknown or the form
// does not load.
std::unique_ptr<VPrintingFormContext> pr_MakeSubformContext(imprimerLink& ioLink, const multi& inRecord,
                                                            VDBTableContext*& outTable)
{
    outTable = GetPrintTableContext(ioLink.fLanguage, int16_t(-inRecord.table));
    if (outTable == nullptr)
        return nullptr;
    VRefPtr<VFormInfo> info = AdoptRef(
        VJSONFormLoader::CreateFormInfo(ioLink.fDatabase, outTable->GetTableProxy(), nullptr, inRecord.listForm));
    auto* form = info ? const_cast<VJSONForm*>(info->GetJSONForm()) : nullptr;
    auto sub = std::make_unique<VPrintingFormContext>(ioLink.fDatabase, outTable->GetTableProxy(), ioLink.fLanguage);
    if (form == nullptr || !sub->LoadForm(form))
        return nullptr;
    return sub;
}

// Deeper than the run's stack: not printed, an error is posted.
bool pr_CheckDepth(const imprimerLink& inLink, const multi& inRecord)
{
    if (inLink.fCount < kMaxPrintEntries)
        return true;
    VString name = inRecord.listForm;
    (void)ThrowError8Z(nullptr, kErr_FormCannotBeLoaded, 91, 14, &name);
    return false;
}

struct VSlice {
    VFormObject_runtime* fObject = nullptr;   // null for the closing slice
    int16_t fEnd = 0;                         // where the fixed part before it ends (from the detail top)
    int16_t fNext = 0;                        // where the part after it starts
};

std::vector<VSlice> calculsep(VPrintingFormContext* inContext)
{
    const int16_t top = inContext->GetDetailTop();
    const int16_t height = int16_t(inContext->GetPrintMarker(kPrintMarker_Detail) - top);
    std::vector<VSlice> slices;
    for (VFormObject_runtime* object : inContext->GetChain()) {
        const VRect r = object->GetDesignRect();
        if ((!pr_IsVariable(*object) && !pr_IsVariableSubform(*object) && !pr_IsBandedPlugin(*object)) ||
            object->IsHidden() || r.GetTop() < top || r.GetTop() >= top + height)
            continue;
        slices.push_back(VSlice{object, int16_t(r.GetTop() - top), int16_t(r.GetBottom() - top)});
    }
    std::sort(slices.begin(), slices.end(), [](const VSlice& a, const VSlice& b) { return a.fEnd < b.fEnd; });
    slices.push_back(VSlice{nullptr, height, height});
    return slices;
}

// The printed height of a growing text or picture and its line height (16
// for pictures, printed in strips of 16 points).
double GetVariablePrintSize(VPrintingFormContext* inContext, VFormObject_runtime& inObject, double& outLineHeight)
{
    if (auto* picture = dynamic_cast<VFormObject_Picture*>(&inObject)) {
        outLineHeight = 16;
        const VPicture value = picture->GetValuePicture();
        VRefPtr<VPictureData> data;
        if (value.IsPictEmpty() || VPictureData::CreateFromPicture(value, data) != VE_OK || !data)
            return 0;
        return std::max<int32_t>(data->GetHeight(), 0);
    }
    // A text entry measures the text it prints.
    if (auto* edit = dynamic_cast<VFormObject_TextEdit*>(&inObject))
        return edit->GetTextHeightForPrinting(outLineHeight);
    VRefPtr<VFont> font = AdoptRef(VFontMgr::RetainStdFont(7));
    VRefPtr<VGraphicContext> gc = pr_Manager().RetainGraphicContext();
    const VString text = inContext->GetPrintedText(inObject);
    outLineHeight = 16;
    if (!gc || !font || text.IsEmpty())
        return 0;
    gc->SaveContext();
    gc->SetFont(font.Get());
    outLineHeight = gc->GetFontMetrics().GetLineHeight();
    double width = inObject.GetDesignRect().width, height = 0;
    // A multi-style text measures with its styles.
    if (VTextLayout layout; inContext->GetStyledLayout(inObject, width, layout))
        height = layout.GetBounds().height;
    else
        gc->GetTextBoxSize(text, width, height, true);
    (void)gc->RestoreContext();
    return std::ceil(height);
}

// The height a plug-in area printed by bands still wants, asked through
// the print job's graphic context.
int32_t GetPluginPrintSize(VFormObject_runtime& inObject)
{
    IFormPluginArea* area = pr_BandedPlugin(inObject);
    if (area == nullptr)
        return 0;
    VRefPtr<VGraphicContext> gc = pr_Manager().RetainGraphicContext();
    return std::max<int32_t>(area->GetPrintSize(gc.Get()), 0);
}

// The table of a printing context stays out of the automatic loading of
// relations while its detail is measured and printed (the methods that run
// then may load related records; the record being printed stays).
class StExcludeFromRelations {
public:
    StExcludeFromRelations(imprimerLink& ioLink, VPrintingFormContext* inContext)
        : fTable(inContext->GetTable() != nullptr
                     ? GetPrintTableContext(ioLink.fLanguage, inContext->GetTable()->GetTableNumber())
                     : nullptr)
    {
        if (fTable != nullptr)
            fTable->ExcludeFromAutoLinkActivation();
    }
    ~StExcludeFromRelations()
    {
        if (fTable != nullptr)
            fTable->IncludeInAutoLinkActivation();
    }
    StExcludeFromRelations(const StExcludeFromRelations&) = delete;
    StExcludeFromRelations& operator=(const StExcludeFromRelations&) = delete;

private:
    VDBTableContext* fTable;
};

// The height the current record's detail will take: its "onLoad" methods
// run first (they may fill what the detail shows, or move markers).
int32_t calc_hauteur(imprimerLink& ioLink, VPrintingFormContext* inContext, int32_t inDepth = 0);

// The height of a variable subform: its header and trailer and its records
// while they stay within a page.
int32_t pr_VariableSubformHeight(imprimerLink& ioLink, VFormObject_runtime& inSubform, int32_t inDepth)
{
    const multi* record = pr_ListSubform(inSubform);
    VDBTableContext* table = nullptr;
    std::unique_ptr<VPrintingFormContext> sub =
        inDepth < kMaxPrintEntries ? pr_MakeSubformContext(ioLink, *record, table) : nullptr;
    if (!sub)
        return 0;
    int32_t height = sub->GetHeaderHeight() + sub->GetTrailerHeight();
    const int32_t count = table->CountSelectedRecords();
    for (int32_t i = 0; i < count && height < ioLink.fPageHeight && !pr_Cancelled(); ++i)
        if (table->GotoSelectedRecord(i, kGoto_Related) && table->GetCurrentRecord() != nullptr)
            height += calc_hauteur(ioLink, sub.get(), inDepth + 1);
    (void)table->UnloadCurrentRecord(true);
    return height;
}

int32_t calc_hauteur(imprimerLink& ioLink, VPrintingFormContext* inContext, int32_t inDepth)
{
    StExcludeFromRelations excluded(ioLink, inContext);
    if (inContext->GetChain().empty()) {
        pr_Manager().SetCancelled(true);
        return 0;
    }
    pr_InitPluginAreas(inContext);
    inContext->ExecuteScripts(kEvent_OnLoad, inContext->GetPrintMarker(kPrintMarker_Header),
                              inContext->GetPrintMarker(kPrintMarker_Detail));
    pr_CheckAbort();
    const std::vector<VSlice> slices = calculsep(inContext);
    int32_t height = slices.back().fEnd;
    const std::vector<VSlice>& inSlices = slices;
    for (const VSlice& s : inSlices) {
        if (s.fObject == nullptr)
            continue;
        double lineHeight = 0;
        const int32_t grown = pr_IsVariableSubform(*s.fObject) ? pr_VariableSubformHeight(ioLink, *s.fObject, inDepth)
                              : pr_IsBandedPlugin(*s.fObject)
                                  ? GetPluginPrintSize(*s.fObject)
                                  : int32_t(GetVariablePrintSize(inContext, *s.fObject, lineHeight));
        height += grown - (s.fNext - s.fEnd);
    }
    return height;
}

void impmult(imprimerLink& ioLink, VPrintingFormContext* inContext, VFormObject_runtime& inSubform);

// Prints the fixed objects of the detail strip at the current line:
// subforms in their frame only with inFixedSubforms, inputs only with
// inEntries; objects with a variable print frame never (they grow on
// their own).
void impform(imprimerLink& ioLink, VPrintingFormContext* inContext, int16_t inFrom, int16_t inHeight,
             bool inFixedSubforms = true, bool inEntries = true, int16_t inLeft = 0, int16_t inRight = 30000)
{
    pr_SetStrip(inContext, inFrom, inHeight, inLeft, inRight);
    inContext->PrintInRegion(ioLink.fPageClip, [inEntries](const VFormObject_runtime& o) {
        if (o.IsSubform())
            return false;
        if (!inEntries && o.GetActiveRecord() != nullptr && o.GetType() == kObjType_Active)
            return false;
        return !pr_IsVariable(o) && !pr_IsBandedPlugin(o);
    });
    // Subforms in their frame, when their frame starts in the strip.
    if (inFixedSubforms) {
        const std::vector<VFormObject_runtime*> chain = inContext->GetChain();
        for (VFormObject_runtime* object : chain) {
            const multi* record = pr_ListSubform(*object);
            const double top = object->GetDesignRect().GetTop();
            if (record == nullptr || object->IsHidden() || (record->subformFlags & kSubformVariable) != 0 ||
                top < inFrom || top >= inFrom + inHeight || pr_Cancelled())
                continue;
            impmult(ioLink, inContext, *object);
        }
    }
    DoBackGround();
    imptestprint(ioLink);
}

// A fixed or repeating subform in its frame: its list form's header, as
// many of its table's records as fit, empty rows, its trailer.
void impmult(imprimerLink& ioLink, VPrintingFormContext* inContext, VFormObject_runtime& inSubform)
{
    const multi* record = pr_ListSubform(inSubform);
    if (!pr_CheckDepth(ioLink, *record))
        return;
    VDBTableContext* table = nullptr;
    std::unique_ptr<VPrintingFormContext> sub = pr_MakeSubformContext(ioLink, *record, table);
    if (!sub)
        return;
    sub->SetPrintingClip(inContext->GetPrintingClip());
    sub->InitGraphicContext(false);
    const int32_t savedLine = GetCurrentLine();
    const VPrintRect16 savedRect = GetCurrentTaskPrinting().fPrintingRect;
    const VPrintRect16& area = CPArea();
    // The frame in printable-area coordinates.
    const VRect design = inSubform.GetDesignRect();
    const int32_t frameTop = int32_t(design.GetTop()) + inContext->GetOffsetY() - area.top;
    const int32_t frameBottom = frameTop + int32_t(design.height);
    const int16_t frameLeft = int16_t(design.GetLeft() + inContext->GetOffsetX() - area.left);
    const int16_t frameRight = int16_t(frameLeft + design.width);
    const int16_t trailer = sub->GetTrailerHeight();
    imprimerLink::Entry& entry = ioLink.fEntries[ioLink.fCount++];
    entry = imprimerLink::Entry{sub.get(), VPrintRect16{int16_t(frameTop), frameLeft, int16_t(frameBottom), frameRight},
                                int16_t(ioLink.fEntries[ioLink.fCount - 2].fHeader + sub->GetHeaderHeight()),
                                int16_t(ioLink.fEntries[ioLink.fCount - 2].fReserve + trailer)};
    SetCurrentLine(frameTop);
    pr_PlaceArea(ioLink, sub.get(), 0, sub->GetHeaderHeight(), kEvent_OnHeader, frameLeft, frameRight);
    const bool repeat = (record->subformFlags & kSubformRepeat) != 0;
    const int32_t count = table->CountSelectedRecords();
    int32_t index = repeat ? std::max(table->GetCurrentSelectedRecordNumber(), 0) : 0;
    const int16_t detailTop = sub->GetDetailTop();
    const int16_t detailHeight = int16_t(sub->GetPrintMarker(kPrintMarker_Detail) - detailTop);
    while (index < count && !pr_Cancelled() && GetCurrentLine() < frameBottom - trailer) {
        const bool loaded = table->GotoSelectedRecord(index, kGoto_Related) && table->GetCurrentRecord() != nullptr;
        if (loaded && GetCurrentLine() + detailHeight < frameBottom) {
            sub->ExecuteScripts(kEvent_OnPrintingDetail, sub->GetPrintMarker(kPrintMarker_Header),
                                sub->GetPrintMarker(kPrintMarker_Detail));
            impform(ioLink, sub.get(), detailTop, detailHeight, true, true, frameLeft, frameRight);
            SetCurrentLine(GetCurrentLine() + detailHeight);
            ++index;
            continue;
        }
        // Does not fit: a repeated detail goes on from here, and a record
        // that failed twice is skipped so that the run ends.
        if (repeat && index == ioLink.fContinueIndex)
            ++index;
        ioLink.fContinueIndex = index;
        break;
    }
    if (!repeat)
        index = count;
    if (index < count)
        (void)table->GotoSelectedRecord(index, 0);
    (void)table->UnloadCurrentRecord(true);
    if (repeat && index < count)
        ioLink.fMore = true;
    // Empty rows down to the trailer.
    while (!pr_Cancelled() && detailHeight > 0 && GetCurrentLine() + detailHeight <= frameBottom - trailer) {
        impform(ioLink, sub.get(), detailTop, detailHeight, false, false, frameLeft, frameRight);
        SetCurrentLine(GetCurrentLine() + detailHeight);
    }
    SetCurrentLine(frameBottom - trailer);
    pr_PlaceArea(ioLink, sub.get(), sub->GetPrintMarker(kPrintMarker_Detail), trailer, kEvent_OnPrintingBreak,
                 frameLeft, frameRight);
    --ioLink.fCount;
    sub->DeinitGraphicContext();
    SetCurrentLine(savedLine);
    GetCurrentTaskPrinting().fPrintingRect = savedRect;
}

// Repeating subforms start their tables on the first record.
void razcur(imprimerLink& ioLink, VPrintingFormContext* inContext)
{
    for (VFormObject_runtime* object : inContext->GetChain())
        if (const multi* record = pr_ListSubform(*object); record != nullptr && (record->subformFlags & kSubformRepeat))
            if (VDBTableContext* t = GetPrintTableContext(ioLink.fLanguage, int16_t(-record->table)))
                (void)t->GotoSelectedRecord(0, 0);
}

// The objects around a growing object stretch with it: the piece is cut
// into strips about a line high; the first strip shows the band of the
// form at the object's first line, every later one the band below it
// (the first band again when the object is about one strip high), so
// that frames and backgrounds crossing the object grow down the page.
void pr_StretchAround(imprimerLink& ioLink, VPrintingFormContext* inContext, const VRect& inDesign, double inPiece,
                      double inLineHeight, int16_t inLeft, int16_t inRight)
{
    if (inLineHeight <= 0 || inPiece <= 0)
        return;
    const int32_t strips = std::max<int32_t>(1, int32_t(std::lround(inPiece / inLineHeight)));
    const int32_t strip = int32_t(std::lround(inPiece / strips));
    if (strip <= 0)
        return;
    const int32_t line = GetCurrentLine();
    const int16_t first = int16_t(inDesign.GetTop());
    const int16_t second = inDesign.height < strip + 4 ? first : int16_t(first + strip);
    for (int32_t i = 0; i < strips && !pr_Cancelled(); ++i) {
        const int32_t height = i == strips - 1 ? int32_t(std::lround(inPiece)) - strip * i : strip;
        if (height <= 0)
            break;
        SetCurrentLine(line + strip * i);
        impform(ioLink, inContext, i == 0 ? first : second, int16_t(height), false, true, inLeft, inRight);
    }
    SetCurrentLine(line);
}

// A growing text: printed in pieces of whole lines, with page breaks
// (footer, next page, headers) between them.
void PrintText(imprimerLink& ioLink, VPrintingFormContext* inContext, VFormObject_runtime& inObject)
{
    double lineHeight = 16;
    const double full = GetVariablePrintSize(inContext, inObject, lineHeight);
    if (full <= 0 || pr_Cancelled())
        return;
    const imprimerLink::Entry& entry = ioLink.fEntries[ioLink.fCount - 1];
    const int32_t limit = ioLink.fPageHeight - entry.fReserve;
    const VRect design = inObject.GetDesignRect();
    double printed = 0;
    int emptyPages = 0;
    // A growing picture prints at its own size from its top left corner,
    // piece after piece; its format comes back at the end.
    auto* picture = dynamic_cast<VFormObject_Picture*>(&inObject);
    lienobj* active = picture != nullptr ? picture->GetActiveRecord() : nullptr;
    uint8_t savedFormat[256] = {};
    if (active != nullptr) {
        std::memcpy(savedFormat, active->format, sizeof savedFormat);
        picture->SetPictureDrawingMode(kPictureMode_TruncatedTopLeftOld);
    }
    while (!pr_Cancelled()) {
        const int32_t line = GetCurrentLine();
        double piece = full - printed;
        if (line + piece > limit) {
            piece = lineHeight > 0 ? std::floor((limit - line) / lineHeight) * lineHeight : 0;
            // A multi-style text stops at its last whole line that fits.
            if (VTextLayout layout; inContext->GetStyledLayout(inObject, design.width, layout))
                piece = std::min(std::ceil(layout.GetHeightOfLinesWithin(printed + (limit - line))),
                                 printed + (limit - line)) -
                        printed;
        }
        if (piece > 0) {
            emptyPages = 0;
            // Single-style texts and pictures stretch what lies around them.
            if (const lienobj* record = inObject.GetActiveRecord(); record == nullptr || record->styledText == 0)
                pr_StretchAround(ioLink, inContext, design, piece, lineHeight, entry.fRect.left, entry.fRect.right);
            const VPrintRect16& area = CPArea();
            const int16_t x = int16_t(area.left + entry.fRect.left);
            VPrintRect16& r = GetCurrentTaskPrinting().fPrintingRect;
            r.left = int16_t(x + design.GetLeft());
            r.right = int16_t(x + design.GetRight());
            r.top = int16_t(line + area.top);
            r.bottom = int16_t(line + area.top + std::lround(piece));
            inContext->SetOffsets(x, int16_t(line + area.top - design.GetTop() - printed));
            VRect grown = design;
            grown.height = printed + piece;
            (void)inObject.SetDesignRect(grown, false, kDesignRectReason_User);
            inContext->PrintInRegion(ioLink.fPageClip,
                                     [&inObject](const VFormObject_runtime& o) { return &o == &inObject; });
            (void)inObject.SetDesignRect(design, false, kDesignRectReason_User);
            SetCurrentLine(line + int32_t(std::lround(piece)));
            printed += piece;
            DoBackGround();
            imptestprint(ioLink);
        }
        if (printed >= full - 0.5)
            break;
        // Not one line fits on a fresh page: stop rather than loop.
        if (++emptyPages > 1)
            break;
        impnewpage(ioLink);
    }
    if (active != nullptr)
        picture->SetFormat(savedFormat);
}

// A plug-in area printed by bands: each piece of the height it wants is
// one band at the current line, the objects around it stretched in strips
// of 16 points; a piece cut by the page's end goes on after the page break
// with the height the plug-in still wants.
void PrintPlugins(imprimerLink& ioLink, VPrintingFormContext* inContext, VFormObject_runtime& inObject)
{
    IFormPluginArea* area = pr_BandedPlugin(inObject);
    if (area == nullptr)
        return;
    const std::optional<VRegion> savedClip = inContext->GetPrintingClip();
    const imprimerLink::Entry& entry = ioLink.fEntries[ioLink.fCount - 1];
    const int32_t limit = ioLink.fPageHeight - entry.fReserve;
    const VRect design = inObject.GetDesignRect();
    int32_t wanted = GetPluginPrintSize(inObject);
    int emptyPages = 0;
    while (wanted > 0 && !pr_Cancelled()) {
        const int32_t line = GetCurrentLine();
        const int32_t piece = std::min(wanted, limit - line);
        if (piece > 0) {
            emptyPages = 0;
            pr_StretchAround(ioLink, inContext, design, piece, 16, entry.fRect.left, entry.fRect.right);
            SetCurrentLine(line);
            const VPrintRect16& page = CPArea();
            const double x = page.left + entry.fRect.left + design.GetLeft();
            const double top = page.top + line;
            const VRect band{x, top, design.width, double(std::min(piece, limit - line))};
            inContext->InitGraphicContext(false);
            VGraphicContext* gc = inContext->GetPrintContext();
            if (gc != nullptr) {
                gc->SaveContext();
                gc->ClipRect(band);
            }
            area->PrintBand(band, gc);
            if (gc != nullptr)
                (void)gc->RestoreContext();
            inContext->DeinitGraphicContext();
            SetCurrentLine(line + piece);
            DoBackGround();
            imptestprint(ioLink);
        }
        if (piece >= wanted || pr_Cancelled())
            break;
        // Not one point fits on a fresh page: stop rather than loop.
        if (++emptyPages > 1)
            break;
        impnewpage(ioLink);
        wanted = GetPluginPrintSize(inObject);
    }
    inContext->SetPrintingClip(savedClip);
}

void pr_PrintVariableSubform(imprimerLink& ioLink, VPrintingFormContext* inContext, VFormObject_runtime& inSubform,
                             bool inCheckFit);

// The detail of the current record; true when it is taller than a page.
// inCheckFit breaks the page first when the detail does not fit (the
// records of a growing subform are fitted by their list).
bool printform(imprimerLink& ioLink, VPrintingFormContext* inContext, bool inCheckFit = true)
{
    StExcludeFromRelations excluded(ioLink, inContext);
    pr_InitPluginAreas(inContext);
    const imprimerLink::Entry& entry = ioLink.fEntries[ioLink.fCount - 1];
    bool taller = false;
    const int32_t height = calc_hauteur(ioLink, inContext);
    if (inCheckFit && ioLink.fPageHeight - GetCurrentLine() - entry.fReserve < height) {
        if (GetCurrentLine() > entry.fHeader)
            impnewpage(ioLink);
        taller = ioLink.fPageHeight - entry.fHeader - entry.fReserve < height;
    }
    if (pr_Cancelled())
        return taller;
    inContext->ExecuteScripts(kEvent_OnPrintingDetail, inContext->GetPrintMarker(kPrintMarker_Header),
                              inContext->GetPrintMarker(kPrintMarker_Detail));
    pr_CheckAbort();
    const std::vector<VSlice> slices = calculsep(inContext);   // the method may have moved markers
    const int16_t top = inContext->GetDetailTop();
    int16_t start = 0;
    for (const VSlice& s : slices) {
        if (pr_Cancelled())
            break;
        DoBackGround();
        int16_t done = 0;
        while (start + done < s.fEnd && !pr_Cancelled()) {
            int32_t piece = std::min<int32_t>(s.fEnd - start - done, ioLink.fPageHeight - GetCurrentLine());
            if (piece <= 0) {
                pr_Manager().CloseDocPage();
                if (!pr_OpenPage(ioLink))
                    break;
                continue;
            }
            impform(ioLink, inContext, int16_t(top + start + done), int16_t(piece), true, true, entry.fRect.left,
                    entry.fRect.right);
            SetCurrentLine(GetCurrentLine() + piece);
            done = int16_t(done + piece);
        }
        if (s.fObject == nullptr)
            break;
        if (pr_IsVariableSubform(*s.fObject))
            pr_PrintVariableSubform(ioLink, inContext, *s.fObject, inCheckFit);
        else if (pr_IsBandedPlugin(*s.fObject))
            PrintPlugins(ioLink, inContext, *s.fObject);
        else
            PrintText(ioLink, inContext, *s.fObject);
        start = s.fNext;
    }
    return taller;
}

// A subform that grows with its records: its header, each record's detail
// (breaking pages between records, the subform's trailer and header
// printed around each break), its trailer; the objects of the outer form
// beside it stretch along.
void pr_PrintVariableSubform(imprimerLink& ioLink, VPrintingFormContext* inContext, VFormObject_runtime& inSubform,
                             bool inCheckFit)
{
    const multi* record = pr_ListSubform(inSubform);
    if (!pr_CheckDepth(ioLink, *record))
        return;
    VDBTableContext* table = nullptr;
    std::unique_ptr<VPrintingFormContext> sub = pr_MakeSubformContext(ioLink, *record, table);
    if (!sub)
        return;
    sub->SetPrintingClip(inContext->GetPrintingClip());
    sub->InitGraphicContext(false);
    const imprimerLink::Entry outer = ioLink.fEntries[ioLink.fCount - 1];
    const VRect design = inSubform.GetDesignRect();
    const int16_t left = int16_t(outer.fRect.left + design.GetLeft());
    const int16_t right = int16_t(left + design.width);
    const int16_t header = sub->GetHeaderHeight(), trailer = sub->GetTrailerHeight();
    imprimerLink::Entry& entry = ioLink.fEntries[ioLink.fCount++];
    entry = imprimerLink::Entry{sub.get(), VPrintRect16{int16_t(GetCurrentLine()), left, 30000, right},
                                int16_t(outer.fHeader + header), int16_t(outer.fReserve + trailer)};
    // The header, with the outer objects beside it.
    if (header > 0) {
        const int32_t line = GetCurrentLine();
        impform(ioLink, inContext, int16_t(design.GetTop()), header, false, true, outer.fRect.left, outer.fRect.right);
        SetCurrentLine(line);
        pr_PlaceArea(ioLink, sub.get(), 0, header, kEvent_OnHeader, left, right);
    }
    // The records; the outer objects beside them show the band under the
    // subform's header, so that frames around the list grow with it.
    VRect beside = design;
    beside.y += header;
    beside.height = std::max(0.0, design.height - header - trailer);
    const bool savedMore = ioLink.fMore;
    const int32_t savedContinue = ioLink.fContinueIndex;
    const int32_t count = table->CountSelectedRecords();
    for (int32_t i = 0; i < count && !pr_Cancelled(); ++i) {
        DoBackGround();
        if (!table->GotoSelectedRecord(i, kGoto_Related) || table->GetCurrentRecord() == nullptr)
            continue;
        razcur(ioLink, sub.get());
        ioLink.fContinueIndex = -1;
        do {
            ioLink.fMore = false;
            const int32_t height = calc_hauteur(ioLink, sub.get());
            const imprimerLink::Entry& inner = ioLink.fEntries[ioLink.fCount - 1];
            if (inCheckFit && ioLink.fPageHeight - GetCurrentLine() - inner.fReserve < height &&
                GetCurrentLine() > inner.fHeader)
                impnewpage(ioLink);
            if (pr_Cancelled())
                break;
            if (beside.height > 0)
                pr_StretchAround(ioLink, inContext, beside, height, 16, outer.fRect.left, outer.fRect.right);
            (void)printform(ioLink, sub.get(), false);
        } while (ioLink.fMore && !pr_Cancelled());
    }
    ioLink.fMore = savedMore;
    ioLink.fContinueIndex = savedContinue;
    (void)table->UnloadCurrentRecord(true);
    // The trailer, with the outer objects beside it.
    if (trailer > 0 && !pr_Cancelled()) {
        const int32_t line = GetCurrentLine();
        impform(ioLink, inContext, int16_t(design.GetBottom() - trailer), trailer, false, true, outer.fRect.left,
                outer.fRect.right);
        SetCurrentLine(line);
        pr_PlaceArea(ioLink, sub.get(), sub->GetPrintMarker(kPrintMarker_Detail), trailer, kEvent_OnPrintingBreak, left,
                     right);
    }
    --ioLink.fCount;
    sub->DeinitGraphicContext();
}

// ---- breaks

// The sort value of level i (1-based) of the current record, as text.
bool GetSortValue(VDBLanguageContext* inContext, const std::vector<VDBSortLine>& inLines, int32_t inLevel,
                  int16_t inDefaultTable, VString& outValue, bool& outIsReal)
{
    outIsReal = false;
    if (inLevel < 1 || size_t(inLevel) > inLines.size())
        return false;
    const VDBSortLine& line = inLines[size_t(inLevel - 1)];
    const int16_t table = line.fTable != nullptr ? line.fTable->GetTableNumber() : inDefaultTable;
    VDBTableContext* t = GetPrintTableContext(inContext, table);
    VDBRecord* record = t != nullptr ? t->GetCurrentRecord() : nullptr;
    if (record == nullptr)
        return false;
    int16_t length = 0;
    outIsReal = t->GetFieldKind(line.fField, &length) == CV_Real;
    return record->GetFieldString(line.fField, false, outValue) == 0;
}

bool pr_Differ(const VString& inA, const VString& inB, bool inIsReal)
{
    if (inIsReal) {
        const double a = std::strtod(inA.ToStdString().c_str(), nullptr);
        const double b = std::strtod(inB.ToStdString().c_str(), nullptr);
        return std::fabs(a - b) > 1e-6;
    }
    return inA.ToStdString() != inB.ToStdString();
}

VJSONForm* pr_LoadOutputForm(V8ZDatabase* inDatabase, VDBTableContext* inTable, VRefPtr<VFormInfo>& outInfo)
{
    return LoadPrintForm(inDatabase, inTable->GetTableProxy(), inTable->GetOutputForm(), outInfo);
}

// What designates a table's output form: a change made by a method during
// the run is seen by comparing two of them.
struct VOutputFormDesignation {
    int32_t fResourceID = 0;
    VString fName;
    int32_t fStamp = 0;
    explicit VOutputFormDesignation(VDBTableContext* inTable)
    {
        const VCurrentForm& current = inTable->GetOutputForm();
        fResourceID = current.GetResourceID();
        fName = current.GetFormName();
        fStamp = current.GetStamp();
    }
    bool operator==(const VOutputFormDesignation& inOther) const
    {
        return fResourceID == inOther.fResourceID && fStamp == inOther.fStamp &&
               fName.ToStdString() == inOther.fName.ToStdString();
    }
};

// Puts a new printing context with inForm in place of the run's own (entry
// 0): inKeepMoves carries the marker moves made so far (the same form
// reloaded). False, with the old context kept, when the form does not load.
bool pr_ReplaceRunContext(imprimerLink& ioLink, std::unique_ptr<VPrintingFormContext>& ioContext,
                          VDBTableContext* inTable, VJSONForm* inForm, bool inKeepMoves)
{
    auto fresh = std::make_unique<VPrintingFormContext>(ioLink.fDatabase, inTable->GetTableProxy(), ioLink.fLanguage);
    if (inKeepMoves)
        fresh->SetMovedMarkers(ioContext->GetMovedMarkers());
    if (inForm == nullptr || !fresh->LoadForm(inForm))
        return false;
    fresh->InitGraphicContext(true);
    ioContext->DeinitGraphicContext();
    imprimerLink::Entry& root = ioLink.fEntries[0];
    root.fContext = fresh.get();
    root.fHeader = fresh->GetHeaderHeight();
    root.fReserve =
        int16_t(fresh->GetFooterHeight() + (ioLink.fAccumulationSet ? 0 : pr_RootTrailerHeight(fresh.get())));
    ioContext = std::move(fresh);
    return true;
}

// The front window of the printing process names what prints.
void pr_ShowPrintingTitle(VDBTableContext* inTable)
{
    V8ZTaskConcrete* process = GetCurrent8ZTask();
    VRefPtr<VWindowStack> stack =
        AdoptRef(process != nullptr ? RetainProcessWindowStack(process->GetNumber()) : nullptr);
    const VWindow window = stack ? stack->GetTopWindow() : VWindow();
    if (window.IsNull() || inTable->GetTableProxy() == nullptr)
        return;
    VString title, name;
    gs(title, 33, 7);
    VDB8ZTableProxy::GetName(inTable->GetTableProxy(), name);
    title += name;
    VWindowServer::Get().SetTitle(window, title);
}

bool pr_ReloadsFormForEachRecord(V8ZDatabase* inDatabase)
{
    const VPreferences* settings = inDatabase != nullptr ? inDatabase->GetDatabaseSettings() : nullptr;
    return settings != nullptr ? settings->GetValue(SettingsDatabaseMisc::reload_form_during_print_selection)
                               : SettingsDatabaseMisc::reload_form_during_print_selection.GetDefault();
}

}   // namespace

uint8_t imprimer(VDBLanguageContext* inContext, V8ZDatabase* inDatabase, int16_t inTable, bool inNoDialog,
                 bool inKeepSettings, bool inOneRecord, VPrintingAccumulateContext* inAccumulate)
{
    V8ZPrintManager_OVAK& manager = pr_Manager();
    V8ZTaskPrinting& state = GetCurrentTaskPrinting();
    VPrintingAccumulateContext* acc =
        inAccumulate != nullptr ? inAccumulate : VPrintingAccumulateContext::GetCurrent(true);
    VDBTableContext* table = GetPrintTableContext(inContext, inTable);
    if (table == nullptr)
        return 1;
    // 1. The printable area, the flags.
    CalculCPArea(nullptr);
    if (!acc->HasExplicitLevels())
        acc->SetPageBreakLevel(0);
    state.fPrinting = true;
    manager.SetCancelled(false);
    manager.ClearLastError();
    // 2. The title of the process's front window.
    pr_ShowPrintingTitle(table);
    imprimerLink link;
    link.fAccumulate = acc;
    link.fLanguage = inContext;
    link.fDatabase = inDatabase;
    const bool ownJob = !manager.IsCurrentTaskPrinting();
    if (ownJob && table->GetTableProxy() != nullptr) {
        VString name;
        VDB8ZTableProxy::GetName(table->GetTableProxy(), name);
        manager.SetDocumentName(name);
    }
    auto finish = [&](bool inPrinted) {
        acc->SetCurrentLevel(0);
        acc->ClearExplicitLevels();
        state.fPrinting = false;
        const bool cancelled = manager.IsCancelled();
        manager.SetCancelled(false);
        return uint8_t(inPrinted && !cancelled ? 1 : 0);
    };
    // 4. The output form in a printing context.
    VRefPtr<VFormInfo> info;
    VJSONForm* form = pr_LoadOutputForm(inDatabase, table, info);
    auto context = std::make_unique<VPrintingFormContext>(inDatabase, table->GetTableProxy(), inContext);
    if (form == nullptr || !context->LoadForm(form))
        return finish(true);
    // 5. The form's page format, unless the current settings are kept.
    if (!inKeepSettings && !manager.IsCurrentTaskPrinting()) {
        if (VPrintSettings* formSettings = form->CreatePrintSettings()) {
            VRefPtr<VPrintSettings> adopted(formSettings, false);
            adopted->SetOutputPath(manager.GetPrintSettings().GetOutputPath());
            adopted->SetPageRange(1, VPrintSettings::kLastPage);
            int32_t first = 1, last = VPrintSettings::kLastPage;
            manager.GetPrintSettings().GetPageRange(first, last);
            adopted->SetPageRange(first, last);
            manager.SetPrintSettings(*adopted);
        }
    }
    const int32_t count = inOneRecord ? 1 : table->CountSelectedRecords();
    // 6. Nothing to print.
    if (!inOneRecord && count == 0)
        return finish(true);
    // 7. The print dialog.
    if (!inNoDialog && !manager.PrintJobDialog(nullptr, false)) {
        manager.SetCancelled(true);
        return finish(false);
    }
    const bool openedHere = ownJob && manager.OpenPrinter();
    if (!manager.IsPrinterOpen())
        return finish(false);
    state.fJobPreview = state.fPreviewRequest;
    // 8. The first page.
    if (!pr_OpenPage(link)) {
        if (openedHere)
            manager.ClosePrinter();
        return finish(true);
    }
    // 9. The printable area of the open page.
    CalculCPArea(&manager.GetJobSettings());
    context->InitGraphicContext(true);
    link.fPageHeight = CPArea().bottom - CPArea().top;
    VPrintingFormContext* ctx = context.get();
    // 10. The header.
    imprimerLink::Entry& root = link.fEntries[0];
    root.fContext = ctx;
    GetPrintAreaMargin(&manager.GetJobSettings(), root.fRect);
    root.fRect.right = 30000;
    root.fHeader = ctx->GetHeaderHeight();
    link.fCount = 1;
    // 11. Break levels.
    std::vector<VDBSortLine> sorts;
    if (VDBPendingLines& pending = table->GetPendingLines(); pending.fSortsConsumed)
        sorts = pending.fSortLines;
    const int32_t sortCount = int32_t(sorts.size());
    if (!acc->HasExplicitLevels()) {
        acc->SetLevelCount(std::max(sortCount - 1, 0));
        acc->ClearItems();
    } else {
        acc->SetLevelCount(std::min(acc->GetLevelCount(), sortCount));
    }
    acc->razsoust();
    acc->SetRecordCount(count);
    link.fAccumulationSet = acc->IsSet();
    root.fReserve = int16_t(ctx->GetFooterHeight() + (link.fAccumulationSet ? 0 : pr_RootTrailerHeight(ctx)));
    if (!inOneRecord)
        (void)table->UnloadCurrentRecord(false);
    pr_PlaceArea(link, ctx, 0, ctx->GetHeaderHeight(), kEvent_OnHeader);
    DoBackGround();
    const int32_t levels = acc->GetLevelCount();
    const bool reloadForm = pr_ReloadsFormForEachRecord(inDatabase);
    VOutputFormDesignation designation(table);
    // 12. The records.
    bool previous = false;
    for (int32_t r = 0; r < count && !pr_Cancelled(); ++r) {
        DoBackGround();
        if (!inOneRecord && !table->GotoSelectedRecord(r, kGoto_Record))
            continue;
        if (table->GetCurrentRecord() == nullptr)
            continue;
        int32_t level = levels + 1;
        std::vector<VString> values(size_t(levels) + 1);
        std::vector<bool> reals(size_t(levels) + 1, false);
        if (link.fAccumulationSet)
            for (int32_t i = 1; i <= levels; ++i) {
                bool isReal = false;
                (void)GetSortValue(inContext, sorts, i, inTable, values[size_t(i - 1)], isReal);
                reals[size_t(i - 1)] = isReal;
            }
        if (link.fAccumulationSet && !acc->HasNoSubtotalYet())
            for (int32_t i = 1; i <= levels; ++i)
                if (pr_Differ(values[size_t(i - 1)], acc->GetSavedValues()[size_t(i - 1)], reals[size_t(i - 1)])) {
                    level = i;
                    break;
                }
        // A break: the finished group's subtotals with its last record.
        if (!inOneRecord && previous && level <= levels) {
            (void)table->GotoSelectedRecord(r - 1, kGoto_Record);
            impsoustotaux(link, level);
            if (level <= acc->GetPageBreakLevel())
                impnewpage(link);
            (void)table->GotoSelectedRecord(r, kGoto_Record);
        }
        if (acc->HasNoSubtotalYet())
            impsoustitres(link, 1);
        else if (level <= levels)
            impsoustitres(link, level);
        acc->SetCurrentLevel(0);
        pr_CheckAbort();
        if (pr_Cancelled())
            break;
        acc->SaveSums();
        acc->calcsom(inContext);
        razcur(link, ctx);
        link.fContinueIndex = -1;
        bool taller = false;
        do {
            link.fMore = false;
            // The database may ask for the form's objects as loaded for
            // every detail (what a method changed in them is undone).
            if (reloadForm && pr_ReplaceRunContext(link, context, table, ctx->GetForm(), true))
                ctx = context.get();
            taller = printform(link, ctx) || taller;
            // A method changed the output form: the rest prints with it.
            if (VOutputFormDesignation now(table); !(now == designation)) {
                designation = now;
                VRefPtr<VFormInfo> changed;
                if (pr_ReplaceRunContext(link, context, table, pr_LoadOutputForm(inDatabase, table, changed), false)) {
                    info = changed;
                    ctx = context.get();
                }
            }
        } while (link.fMore && !pr_Cancelled());
        if (taller && !pr_Cancelled() && !inOneRecord && r != count - 1)
            impnewpage(link);
        acc->DiscardSavedSums();
        if (!inOneRecord && link.fAccumulationSet) {
            acc->calcsoust(inContext, level);
            for (int32_t i = 1; i <= levels; ++i)
                acc->GetSavedValues()[size_t(i - 1)] = values[size_t(i - 1)];
        }
        previous = true;
    }
    // 13. The end: the last subtotals, the level-0 area, the footer.
    if (!inOneRecord && previous) {
        if (link.fAccumulationSet && !pr_Cancelled()) {
            (void)table->GotoSelectedRecord(count - 1, kGoto_Record);
            impsoustotaux(link, 0);
        }
        (void)table->UnloadCurrentRecord(false);
    }
    if (!link.fAccumulationSet && !pr_Cancelled()) {
        const auto area = ctx->GetBreakArea(0);
        if (area.second > 0) {
            if (GetCurrentLine() + area.second > link.fPageHeight)
                impnewpage(link);
            acc->SetCurrentLevel(0);
            pr_PlaceArea(link, ctx, area.first, area.second, kEvent_OnPrintingBreak);
        }
    }
    if (ctx->GetFooterHeight() > 0 && !pr_Cancelled()) {
        SetCurrentLine(link.fPageHeight - ctx->GetFooterHeight());
        acc->SetCurrentLevel(0);
        pr_PlaceArea(link, ctx, ctx->GetFooterTop(), ctx->GetFooterHeight(), kEvent_OnPrintingFooter, 0, 30000, true);
    }
    acc->ClearItems();
    acc->razsoust();
    context->DeinitGraphicContext();
    manager.CloseDocPage();
    // 14. The printer.
    if (openedHere)
        manager.ClosePrinter();
    return finish(true);
}

void RaisePrintError()
{
    V8ZPrintManager_OVAK& manager = pr_Manager();
    if (manager.GetLastError() == VE_OK)
        return;
    manager.ClearLastError();
    V8ZTaskPrinting& state = GetCurrentTaskPrinting();
    const bool printing = state.fPrinting, footer = state.fFooter;
    state.fPrinting = state.fFooter = false;
    (void)ThrowError8Z(nullptr, k8ZErrorPrinter);
    state.fPrinting = printing;
    state.fFooter = footer;
}

int32_t PrintFormArea(VDBLanguageContext* inContext, const VCurrentForm& inForm, const VPrintFormArea& inArea,
                      bool& outPrinted)
{
    outPrinted = false;
    V8ZPrintManager_OVAK& manager = pr_Manager();
    V8ZTaskPrinting& state = GetCurrentTaskPrinting();
    // 1-2. One form print at a time in the application.
    if (!inForm.IsDefined() || !manager.BeginFormPrinting())
        return 0;
    struct EndFormPrint {
        V8ZPrintManager_OVAK& fManager;
        ~EndFormPrint() { fManager.EndFormPrinting(); }
    } endFormPrint{manager};
    if (manager.IsPrintingJobOpen())
        (void)manager.WaitPrintingJob();
    else
        (void)manager.WaitPrintingTask();
    // 3. The form in a printing context.
    V8ZDatabase* database = inForm.GetDatabase();
    VDB8ZTableProxy* table = inForm.GetCritRoot();
    VRefPtr<VFormInfo> info;
    VJSONForm* form = LoadPrintForm(database, table, inForm, info);
    auto context = std::make_unique<VPrintingFormContext>(database, table, inContext);
    if (form == nullptr || !context->LoadForm(form) || context->GetObjectCount() == 0)
        return 0;
    // 4. The page.
    struct RestoreFlags {
        V8ZTaskPrinting& fState;
        bool fForm, fPage;
        ~RestoreFlags()
        {
            fState.fPrintingForm = fForm;
            fState.fPagePrinting = fPage;
        }
    } restore{state, state.fPrintingForm, state.fPagePrinting};
    state.fPagePrinting = true;
    if (!manager.IsCurrentTaskPrinting() || !manager.IsPageOpened()) {
        if (!manager.IsPrintingJobOpen())
            state.fJobPreview = state.fPreviewRequest;
        if (!manager.OpenDocPage()) {
            RaisePrintError();
            manager.SetCancelled(true);
            return 0;
        }
        SetCurrentLine(0);
    }
    CalculCPArea(&manager.GetJobSettings());
    const int32_t pageHeight = CPArea().bottom - CPArea().top;
    // 5. The area.
    const int n = context->GetBreakMarkerCount(), h = context->GetHeaderLevelCount();
    auto markerArea = [&](int16_t& outTop, int16_t& outBottom) {
        const int index = inArea.fKind == VPrintFormArea::kMarker
                              ? VPrintingFormContext::GetIndLigarr(inArea.fMarker, n, h)
                              : kPrintMarker_Detail;
        if (index < 0)
            return false;
        const int previous = VPrintingFormContext::GetPrevIndLigarr(index, n, h);
        outTop = previous >= 0 ? context->GetPrintMarker(previous) : 0;
        outBottom = context->GetPrintMarker(index);
        if (outBottom < outTop)
            outBottom = outTop;
        return true;
    };
    int16_t top = 0, bottom = 0;
    if (inArea.fKind == VPrintFormArea::kPositions) {
        auto bounded = [](int32_t inPosition) {
            return int16_t(inPosition < 0 || inPosition > 32000 ? 0 : inPosition);
        };
        top = bounded(inArea.fTop);
        bottom = bounded(inArea.fBottom);
        if (bottom < top)
            top = bottom = 0;
    } else if (!markerArea(top, bottom)) {
        return 0;
    }
    // 6. The printing event, after which the markers may have moved.
    state.fPrintingForm = true;
    context->ExecuteScripts(kEvent_OnPrintingDetail, top, bottom);
    if (inArea.fKind != VPrintFormArea::kPositions)
        (void)markerArea(top, bottom);
    // 7. The objects of the area at the current line, on the next page when
    // they do not fit.
    if (manager.IsCancelled())
        return 0;
    const int16_t height = int16_t(bottom - top);
    if (GetCurrentLine() + height > pageHeight && GetCurrentLine() > 0) {
        manager.CloseDocPage();
        if (!manager.OpenDocPage()) {
            RaisePrintError();
            if (!state.fPrinting)
                manager.SetCancelled(true);
            return 0;
        }
        SetCurrentLine(0);
        CalculCPArea(&manager.GetJobSettings());
    }
    if (height > 0) {
        pr_SetStrip(context.get(), top, height, 0, 30000);
        context->InitGraphicContext(true);
        std::optional<VRegion> clip;
        context->pform(clip);
        context->DeinitGraphicContext();
        DoBackGround();
        IncCurrentLine(height);
        outPrinted = true;
    }
    return height;
}

}   // namespace ovak
