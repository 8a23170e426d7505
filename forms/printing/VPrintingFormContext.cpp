// The printing form context, the printable area and the print margins.
#include "forms/printing/VPrintingFormContext.h"

#include "forms/objects/VFormPluginArea.h"

#include <algorithm>
#include <cmath>

#include "forms/printing/V8ZPrintManager_OVAK.h"
#include "forms/objects/VFormObject_TextEdit.h"
#include "forms/objects/framed/detail/VFormObject_Picture.h"
#include "forms/printing/VPrintingAccumulateContext.h"
#include "forms/records/VFormRecords.h"
#include "platform/graphics/VFont.h"
#include "platform/gui/VStyledTextLayout.h"
#include "platform/text/VStyledText.h"
#include "values/ChampVar.h"
#include "forms/records/VControlKinds.h"

namespace ovak {

namespace {

// Works out the printable page rectangle from the printer's bounds and the calling thread's
// margins, and paints a form area by area into the open page of the print job. Loading a form
// copies its marker positions into numbered slots and replays recorded moves on its objects; the
// area methods turn two neighbouring slots into a top and a height. Before pform is called, the
// offsets and the thread's printing rectangle must be set, since they decide which objects paint
// and where.
thread_local V8ZTaskPrinting tPrinting;
VPrintRect16 sCPArea;

int16_t pfc_Clamp16(double inValue) { return int16_t(std::clamp(std::lround(inValue), long(-32768), long(32767))); }

}   // namespace

// Defined here because fAccumulate is a unique_ptr to a class the header only declares; destroying
// it needs the full type.
V8ZTaskPrinting::V8ZTaskPrinting() = default;
V8ZTaskPrinting::~V8ZTaskPrinting() = default;

V8ZTaskPrinting& GetCurrentTaskPrinting() { return tPrinting; }
VPrintRect16& CPArea() { return sCPArea; }

void RectFromSetPrintMargin(VRect& outRect, const VPrintSettings* inSettings)
{
    V8ZPrintManager_OVAK& manager = V8ZPrintManager_OVAK::Get();
    const double* m = tPrinting.fMargins;   // left, right, top, bottom
    // Zero counts as a set margin, a negative value as unset. With four set margins the printer's
    // page bounds are not needed, since the paper supplies every edge below.
    const bool allSet = m[0] >= 0 && m[1] >= 0 && m[2] >= 0 && m[3] >= 0;
    const VRect paper = manager.GetPaperBounds(inSettings);
    VRect page = allSet ? paper : manager.GetPageBounds(inSettings);
    double left = page.GetLeft(), top = page.GetTop(), right = page.GetRight(), bottom = page.GetBottom();
    if (m[0] >= 0)
        left = paper.GetLeft() + m[0];
    if (m[1] >= 0)
        right = paper.GetRight() - m[1];
    if (m[2] >= 0)
        top = paper.GetTop() + m[2];
    if (m[3] >= 0)
        bottom = paper.GetBottom() - m[3];
    // Margins that cross give a zero size, not a negative one. On a paper from 0 to 595, left 20
    // and right 30 give edges 20 and 565, so the width is 545.
    outRect = VRect{left, top, std::max(0.0, right - left), std::max(0.0, bottom - top)};
}

void RectFromSetPrintMargin(VPrintRect16& outRect, const VPrintSettings* inSettings)
{
    VRect r;
    RectFromSetPrintMargin(r, inSettings);
    outRect = VPrintRect16{pfc_Clamp16(r.GetTop()), pfc_Clamp16(r.GetLeft()), pfc_Clamp16(r.GetBottom()),
                           pfc_Clamp16(r.GetRight())};
}

void GetPrintAreaMargin(const VPrintSettings* inSettings, VPrintRect16& outRect)
{
    RectFromSetPrintMargin(outRect, inSettings);
    // The sizes must be taken before top and left are cleared: top 18 and bottom 824 become 0 and
    // 806.
    outRect.bottom = int16_t(outRect.bottom - outRect.top);
    outRect.right = int16_t(outRect.right - outRect.left);
    outRect.top = 0;
    outRect.left = 0;
}

void CalculCPArea(const VPrintSettings* inSettings) { RectFromSetPrintMargin(sCPArea, inSettings); }

void ReinitPrintMargin()
{
    for (double& m : tPrinting.fMargins)
        m = -1;
}

VPrintingFormContext::VPrintingFormContext(V8ZDatabase* inDatabase, VDB8ZTableProxy* inTable,
                                           VDBLanguageContext* inContext)
    : VFormContext_runtime(inDatabase, inTable, inContext)
{
    SetListForm(true);   // the markers are read at loading
    fSavedClips.reserve(10);
}

VPrintingFormContext::~VPrintingFormContext()
{
    // The plug-in areas that started for the printing end with it.
    for (VFormObject_runtime* object : GetChain())
        if (auto* area = dynamic_cast<IFormPluginArea*>(object))
            area->CallDeInit(IFormPluginArea::kMode_Printing);
}

// Turns form coordinates into page coordinates: with fOffsetY 100, a design top of 20 lands at
// 120. PrintInRegion applies the opposite shift before it compares design rectangles, so the two
// must agree.
VRect VPrintingFormContext::GetObjectViewRect(const VRect& inDesign, int32_t) const
{
    return inDesign.Offset(fOffsetX, fOffsetY);
}

namespace {

bool pfc_IsMultiStyle(const VFormObject_runtime& inObject)
{
    const lienobj* active = inObject.GetActiveRecord();
    return active != nullptr && active->styledText != 0;
}

// GetValue is not const, hence the const_cast. The value is disposed of whether or not it was
// obtained, and a failed read gives an empty text.
VString pfc_ValueText(const VFormObject_runtime& inObject)
{
    auto* object = const_cast<VFormObject_runtime*>(&inObject);
    champvar_template<256> value{};
    value.fKind = CV_Undefined;
    VString text;
    if (object->GetValue(value, nullptr, false))
        (void)VFormObject_runtime::ConvertValueForInput(value, text);
    DisposeCV(&value);
    return text;
}

}   // namespace

VString VPrintingFormContext::GetPrintedText(const VFormObject_runtime& inObject) const
{
    VString text = pfc_ValueText(inObject);
    // A multi-style text prints its characters, not its style tags.
    if (pfc_IsMultiStyle(inObject)) {
        VString plain;
        if (VDocHTMLParserSerializer::GetPlainText(text, plain, kSpanRefs_Default, nullptr))
            text = plain;
    }
    return text;
}

bool VPrintingFormContext::GetStyledLayout(const VFormObject_runtime& inObject, double inWidth,
                                           VTextLayout& outLayout) const
{
    // A text entry lays its styled text out as it prints it.
    if (auto* edit = dynamic_cast<VFormObject_TextEdit*>(const_cast<VFormObject_runtime*>(&inObject)))
        return edit->IsStyledText() && edit->GetPrintLayout(outLayout, inWidth);
    VStyledText styled;
    if (!pfc_IsMultiStyle(inObject) || !VStyledText::ParseSpan(pfc_ValueText(inObject), styled))
        return false;
    VRefPtr<VFont> base = AdoptRef(VFontMgr::RetainStdFont(7));
    outLayout.SetFont(base.Get());
    outLayout.SetColor(VColor(0, 0, 0));
    outLayout.SetMaxWidth(inWidth, true);
    ApplyStyledTextToLayout(outLayout, styled, base.Get());
    return true;
}

VString VPrintingFormContext::GetEntryText(const VFormObject_runtime& inObject) const
{
    return GetPrintedText(inObject);
}

// The order of the tests matters because each branch returns: pictures come before the test for
// entries, and text entries before the general styled and plain drawing.
void VPrintingFormContext::PaintObject(VGraphicContext& ioContext, VFormObject_runtime& inObject, bool inPaintFlag)
{
    // A picture input prints its picture.
    if (auto* picture = dynamic_cast<VFormObject_Picture*>(&inObject)) {
        picture->DoPaint(ioContext, true);
        return;
    }
    const lienobj* active = inObject.GetActiveRecord();
    if (active == nullptr || active->controlKind != kControlKind_Entry || inObject.GetType() != kObjType_Active) {
        VFormContext_runtime::PaintObject(ioContext, inObject, inPaintFlag);
        return;
    }
    // A text entry prints the display form of its value, without the
    // entry's frame.
    if (auto* edit = dynamic_cast<VFormObject_TextEdit*>(&inObject)) {
        edit->DoPrint(ioContext);
        return;
    }
    // An input prints its value, without the entry's frame; a multi-style
    // text with its styles.
    const VRect rect = inObject.GetViewRect(-1);
    if (VTextLayout layout; GetStyledLayout(inObject, rect.width, layout)) {
        ioContext.DrawTextLayoutInBox(layout, rect);
        return;
    }
    VRefPtr<VFont> font = AdoptRef(VFontMgr::RetainStdFont(7));
    if (font)
        ioContext.SetFont(font.Get());
    ioContext.SetTextColor(VColor(0, 0, 0));
    ioContext.DrawTextBox(GetPrintedText(inObject), rect, AL_LEFT, true);
}

void VPrintingFormContext::DoFormLoaded(short (&ioMarkers)[23])
{
    VFormContext_runtime::DoFormLoaded(ioMarkers);
    // Ten is the room in the slots: breaks fill 3 to 12 and header levels 13 to 22, so the indexes
    // built from fN and fH stay below kPrintMarkerCount.
    fN = std::clamp(int(GetBreakCount()), 0, 10);
    fH = std::clamp(int(GetExtraHeaderCount()), 0, 10);
    // Without break markers the first break slot still closes the detail's
    // trailer: it stands at the footer's top.
    for (int i = 0; i < kPrintMarkerCount; ++i)
        fPrintMarkers[i] = ioMarkers[i];
    if (fN == 0)
        fPrintMarkers[3] = fPrintMarkers[2];
    ReplayMoveObjectsByMarkers();
}

void VPrintingFormContext::InitGraphicContext(bool inReadClip)
{
    // Each page of the job has a context of its own: the one of the open
    // page is taken.
    VRefPtr<VGraphicContext> page = V8ZPrintManager_OVAK::Get().RetainGraphicContext();
    if (page && page.Get() != fGraphicContext.Get())
        fGraphicContext = page;
    if (inReadClip && fGraphicContext) {
        const std::optional<VRegion>& clip = fGraphicContext->GetClip();
        // A context without a clip gets a rectangle from -32768 to 32767, the range of the 16-bit
        // page coordinates.
        fPrintingClip = clip ? *clip : VRegion(VRect{-32768, -32768, 65535, 65535});
    }
    // Counted even when no context was obtained, so each call needs its own DeinitGraphicContext.
    ++fGraphicUsers;
}

void VPrintingFormContext::DeinitGraphicContext()
{
    if (fGraphicUsers > 0 && --fGraphicUsers == 0)
        fGraphicContext = nullptr;
}

void VPrintingFormContext::pform(std::optional<VRegion>& ioPageClip)
{
    PrintInRegion(ioPageClip, [](const VFormObject_runtime&) { return true; });
}

// Levels count from 1: level 1 runs from slot 1 to slot 13, level 2 from slot 13 to slot 14. A
// level the form lacks gives an empty area.
std::pair<int16_t, int16_t> VPrintingFormContext::GetHeaderLevelArea(int inLevel) const
{
    if (inLevel < 1 || inLevel > fH)
        return {0, 0};
    const int16_t top = inLevel == 1 ? fPrintMarkers[1] : fPrintMarkers[11 + inLevel];
    return {top, int16_t(fPrintMarkers[12 + inLevel] - top)};
}

int16_t VPrintingFormContext::GetDetailTop() const { return fH > 0 ? fPrintMarkers[12 + fH] : fPrintMarkers[1]; }

// Slots run against the levels: with fN 2, level 0 lies between slots 3 and 4, and level 1 between
// slots 2 and 3. A level of fN or more ends at slot 3, which DoFormLoaded sets equal to slot 2
// when there are no breaks, giving height 0.
std::pair<int16_t, int16_t> VPrintingFormContext::GetBreakArea(int inLevel) const
{
    const int k = inLevel < fN ? fN + 2 - inLevel : 3;
    const int16_t top = fPrintMarkers[k - 1];
    return {top, int16_t(fPrintMarkers[k] - top)};
}

// Maps a marker number to its slot, or to -1 when the counts do not cover it. With inN 2 and inH
// 1, 300 gives 4, 301 gives 3, 201 gives 13, and 302 gives -1.
int VPrintingFormContext::GetIndLigarr(int inMarker, int inN, int inH)
{
    if (inMarker == 0)
        return 2;
    if (inMarker == 200)
        return 1;
    if (inMarker == 100)
        return 0;
    if (inMarker >= 201 && inMarker <= 200 + inH)
        return 12 + (inMarker - 200);
    if (inMarker >= 300 && inMarker <= 299 + inN)
        return inN + 2 - (inMarker - 300);
    return -1;
}

// Slot numbers do not follow the page: with inN 2 and inH 1 the order from top to bottom is 1, 13,
// 2, 3, 4, 0. This steps up that sequence; slot 1 has no predecessor and gives -1.
int VPrintingFormContext::GetPrevIndLigarr(int inIndex, int inN, int inH)
{
    if (inIndex == 0)
        return inN + 2;
    if (inIndex == 2)
        return inH > 0 ? 12 + inH : 1;
    if (inIndex == 3)
        return 2;
    if (inIndex == 13)
        return 1;
    if ((inIndex >= 4 && inIndex <= inN + 2) || (inIndex >= 14 && inIndex <= 12 + inH))
        return inIndex - 1;
    return -1;
}

// Steps down the same sequence. Without header levels slot 1 leads to 2, without breaks 2 leads to
// 0, and 0 gives -1.
int VPrintingFormContext::GetNextIndLigarr(int inIndex, int inN, int inH)
{
    if (inIndex == 1)
        return inH > 0 ? 13 : 2;
    if (inH > 0 && inIndex == 12 + inH)
        return 2;
    if (inIndex >= 13 && inIndex < 12 + inH)
        return inIndex + 1;
    if (inIndex == 2)
        return inN > 0 ? 3 : 0;
    if (inIndex >= 3 && inIndex < inN + 2)
        return inIndex + 1;
    if (inN > 0 && inIndex == inN + 2)
        return 0;
    return -1;
}

void VPrintingFormContext::MoveObjectsByMarker(int16_t inPosition, int16_t inOffset, bool inRecord)
{
    if (inRecord)
        RecordMoveObjectsByMarkers(inPosition, inOffset);
    for (int32_t i = 0; i < GetObjectCount(); ++i) {
        auto* object = dynamic_cast<VFormObject_runtime*>(GetObjectAt(i));
        if (object == nullptr)
            continue;
        VRect r = object->GetDesignRect();
        const uint32_t resizing = object->GetRecord() != nullptr ? uint32_t((*object->GetRecord())->resizeFlags) : 0;
        // For an offset of 20 at position 100, an object starting at 100 moves to 120. One from 80
        // to 110 crosses the position: flag 4 shifts it to 100 to 130, flag 8 stretches it to 80
        // to 130, and with neither it stays. Flag 4 wins over flag 8.
        if (r.GetTop() >= inPosition) {
            r.y += inOffset;
        } else if (r.GetBottom() >= inPosition) {
            if ((resizing & 4) != 0)
                r.y += inOffset;
            else if ((resizing & 8) != 0)
                r.height += inOffset;
            else
                continue;
        } else {
            continue;
        }
        (void)object->SetDesignRect(r, false, kDesignRectReason_User);
    }
}

void VPrintingFormContext::ReplayMoveObjectsByMarkers()
{
    if (fReplaying)
        return;
    fReplaying = true;
    // Recording must be off here, or each move would append to fMovedMarkers while the loop
    // iterates over it.
    for (const auto& [position, offset] : fMovedMarkers)
        MoveObjectsByMarker(position, offset, false);
    fReplaying = false;
}

void VPrintingFormContext::ExecuteScripts(int32_t inEvent, int16_t inTop, int16_t inBottom)
{
    // Kept so that a run started from inside a script hands the outer event back when it ends.
    const int32_t outer = fRunningEvent;
    fRunningEvent = inEvent;
    for (VFormObject_runtime* object : GetChain()) {
        const VRect r = object->GetDesignRect();
        // An object that ends exactly at inTop still runs its script; one that starts exactly at
        // inBottom does not.
        if (r.GetBottom() < inTop || r.GetTop() >= inBottom)
            continue;
        int32_t result = 0;
        EnterCycle();
        (void)object->ExecuteScript(inEvent, &result);
        LeaveCycle();
    }
    (void)ExecuteCycle(inEvent, nullptr);
    fRunningEvent = outer;
}

}   // namespace ovak
