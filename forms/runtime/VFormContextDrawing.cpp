// The drawing of a running form: a region in two passes (the form and its
// plain objects around the objects that draw a child view of their own,
// then those objects), the background, the objects of the current chain
// by their kind, the scroll bars, redraw requests, and a picture of the
// whole form drawn off screen.
#include <algorithm>
#include <cairo.h>
#include <cmath>
#include <vector>

#include "forms/runtime/IEntryStyledArea.h"
#include "forms/drawing/VIObj.h"
#include "forms/objects/detail/VFormObject_BooleanField.h"
#include "forms/objects/VFormObject_Control.h"
#include "forms/objects/detail/VFormObject_ListControls.h"
#include "forms/objects/VFormObject_Passive.h"
#include "forms/objects/VFormObject_TextEdit.h"
#include "forms/drawing/VI_Manager.h"
#include "forms/objects/detail/VFormScroller.h"
#include "forms/runtime/VDataEntry.h"
#include "forms/runtime/VFormContext_runtime.h"
#include "forms/runtime/IEntryListBox.h"
#include "pictures/V8ZPictureProxy.h"
#include "platform/core/VPictureValue.h"
#include "platform/graphics/VFont.h"
#include "platform/graphics/VImageGraphicContext.h"
#include "platform/gui/VSystem.h"

using namespace ovak;

namespace {

// The time an object takes to paint counts for the drawing cycle of the
// window that shows its form (nothing while printing or drawn elsewhere).
class StPaintDuration {
public:
    StPaintDuration(const VFormContext_runtime& inForm, VFormObject_runtime& inObject)
        : fEntry(dynamic_cast<saisierec_runtime*>(inForm.GetZ())), fObject(inObject),
          fStart(fEntry != nullptr ? VSystem::GetProfilingCounter() : 0)
    {}
    ~StPaintDuration()
    {
        if (fEntry != nullptr)
            fObject.GetPaintDurations(true)->RegisterDuration(fEntry->GetPaintCycle(), fStart);
    }
    StPaintDuration(const StPaintDuration&) = delete;
    StPaintDuration& operator=(const StPaintDuration&) = delete;

private:
    saisierec_runtime* fEntry;
    VFormObject_runtime& fObject;
    uint64_t fStart;
};

const VColor kFormBackground(236, 236, 236);
const VColor kEntryBackground(255, 255, 255);
const VColor kEntryFrame(128, 128, 128);
const VColor kWebAreaBackground(255, 255, 255);
const VColor kText(0, 0, 0);

bool IsRecordHidden(const VFormObject_runtime& inObject)
{
    obj** record = inObject.GetRecord();
    return record == nullptr || *record == nullptr || ((*record)->flags & kObjFlag_Hidden) != 0;
}

// Saves the context's state and clips it to a region for a scope.
class StClip {
public:
    StClip(VGraphicContext& ioContext, const VRegion* inRegion) : fContext(ioContext)
    {
        fContext.SaveContext();
        if (inRegion != nullptr)
            fContext.ClipRegion(*inRegion);
    }
    ~StClip() { (void)fContext.RestoreContext(); }
    StClip(const StClip&) = delete;
    StClip& operator=(const StClip&) = delete;

private:
    VGraphicContext& fContext;
};

cairo_status_t AppendPNG(void* ioBytes, const unsigned char* inData, unsigned int inLength)
{
    auto* bytes = static_cast<std::vector<uint8_t>*>(ioBytes);
    bytes->insert(bytes->end(), inData, inData + inLength);
    return CAIRO_STATUS_SUCCESS;
}

}   // namespace

bool VFormContext_runtime::DrawsOwnChildView(const VFormObject_runtime& inObject) { return inObject.IsWebArea(); }

const VRegion& VFormContext_runtime::GetClipChildrenRegion(bool inWithWebAreas)
{
    fClipChildren.Clear();
    for (VFormObject_runtime* object : fChain) {
        if (object == nullptr || IsRecordHidden(*object) || !DrawsOwnChildView(*object))
            continue;
        if (object->IsWebArea() && !inWithWebAreas)
            continue;
        fClipChildren.Add(object->GetViewRect(-1));
    }
    return fClipChildren;
}

void VFormContext_runtime::DrawRegion(VGraphicContext* ioContext, const VRegion& inRegion)
{
    if (ioContext == nullptr || inRegion.IsEmpty())
        return;
    ioContext->BeginContextUse();
    fChildViewPass = false;
    // Our contexts never render web areas themselves: they are left out of
    // the first pass.
    VRegion reduced = inRegion;
    reduced.Subtract(GetClipChildrenRegion(true));
    _DrawRegion(ioContext, reduced, true);
    fChildViewPass = true;
    _DrawRegion(ioContext, inRegion, true);
    fChildViewPass = false;
    ioContext->EndContextUse();
}

void VFormContext_runtime::_DrawRegion(VGraphicContext* ioContext, const VRegion& inRegion, bool inWithClipping)
{
    if (ioContext == nullptr || inRegion.IsEmpty() || (fListForm && fChildViewPass))
        return;
    StClip clip(*ioContext, inWithClipping ? &inRegion : nullptr);
    if (!fNoErase && !fChildViewPass) {
        const VRect box = inRegion.GetBounds();
        const double left = std::floor(box.x), top = std::floor(box.y);
        EraseBackground(ioContext, VRect{left, top, std::ceil(box.GetRight()) - left, std::ceil(box.GetBottom()) - top},
                        inWithClipping);
    }
    VRegion shown = inRegion;
    const VRect bounds = GetFormBounds();
    shown.Intersect(bounds);
    if (!shown.IsEmpty()) {
        const bool narrowed = !inRegion.GetBounds().Intersection(bounds).operator==(inRegion.GetBounds());
        DrawObjects(ioContext, shown, true, -1, narrowed);
    }
    if (!fChildViewPass)
        if (VFormScroller* scroller = GetScroller())
            scroller->DrawScrollbars(*ioContext);
}

void VFormContext_runtime::DrawObjects(VGraphicContext* ioContext, const VRegion& inRegion, bool inPaintFlag,
                                       int32_t inFilter, bool inWithClipping)
{
    if (ioContext == nullptr || inRegion.IsEmpty())
        return;
    StClip clip(*ioContext, inWithClipping ? &inRegion : nullptr);
    for (VFormObject_runtime* object : fChain) {
        if (object == nullptr || IsRecordHidden(*object) || !object->IsFiltered(inFilter))
            continue;
        if (!inRegion.Overlaps(object->GetInvalRect()))
            continue;
        bool paint;
        if (fChildViewPass) {
            VFormContext_runtime* subform = object->IsSubform() ? GetSubformContext(object) : nullptr;
            paint = subform != nullptr ? !subform->GetClipChildrenRegion(true).IsEmpty() : DrawsOwnChildView(*object);
        } else {
            paint = !DrawsOwnChildView(*object);
        }
        if (paint)
            PaintObject(*ioContext, *object, inPaintFlag);
    }
}

void VFormContext_runtime::EraseBackground(VGraphicContext* ioContext, const VRect& inRect, bool inWithClipping)
{
    if (ioContext == nullptr || inRect.IsEmpty())
        return;
    StClip clip(*ioContext, nullptr);
    if (inWithClipping) {
        VRegion area(inRect);
        area.Subtract(GetClipChildrenRegion(true));
        if (area.IsEmpty())
            return;
        ioContext->ClipRegion(area);
    }
    EraseLayoutBackground(ioContext, inRect, VI_Manager::GetScreenHandler(), this);
}

void VFormContext_runtime::SetBackgroundColor(const V8ZColor& inColor, bool inRedraw)
{
    fBackgroundColor = inColor;
    if (inRedraw)
        Inval();
}

void EraseLayoutBackground(VGraphicContext* ioContext, const VRect& inRect, GCVI_Handler* inHandler,
                           const VFormContext_runtime* inForm)
{
    if (ioContext == nullptr || inRect.IsEmpty())
        return;
    const bool printing = inForm != nullptr && inForm->IsPrinting();
    GCVI_Handler* handler = printing ? VI_Manager::GetPrintHandler() : inHandler;
    if (handler == nullptr)
        handler = VI_Manager::GetScreenHandler();
    if (handler == nullptr) {
        ioContext->SetFillColor(kFormBackground);
        ioContext->FillRect(inRect);
        return;
    }
    // A flat background description, in the normal state (neither active
    // nor inactive).
    VIObj background;
    background.SetVRect(inRect);
    background.fKind = kVI_Background;
    background.SetPrinting(printing);
    if (inForm != nullptr)
        background.fBackColor = inForm->GetBackgroundColor();
    background.VIDraw(ioContext, 0, handler);
}

void VFormContext_runtime::PaintObject(VGraphicContext& ioContext, VFormObject_runtime& inObject, bool inPaintFlag)
{
    (void)inPaintFlag;
    const StPaintDuration timing(*this, inObject);
    const VRect rect = inObject.GetViewRect(-1);
    VRefPtr<VFont> font = AdoptRef(VFontMgr::RetainStdFont(7));
    const uint8_t type = inObject.GetType();
    if (auto* grid = dynamic_cast<IEntryListBox*>(&inObject)) {
        // A printed list box prints its next page of rows.
        if (IsPrinting())
            (void)grid->DoPrint(ioContext);
        else
            grid->DoPaint(ioContext);
        return;
    }
    // A styled-document area draws its document, on screen and printed.
    if (auto* area = dynamic_cast<IEntryStyledArea*>(&inObject)) {
        area->Draw(ioContext, rect, IsPrinting());
        return;
    }
    // A combo box draws its frame and list arrow around its text.
    if (auto* combo = dynamic_cast<VFormObject_ComboBox*>(&inObject)) {
        combo->Paint(&ioContext, IsPrinting());
        return;
    }
    // A text entry draws itself: its typed text with the selection while it
    // has the focus of its data entry, its display form otherwise.
    if (auto* edit = dynamic_cast<VFormObject_TextEdit*>(&inObject)) {
        const saisierec* entry = GetZ();
        edit->Draw(ioContext, rect, entry != nullptr && entry->GetFocusedObject() == &inObject);
        return;
    }
    // Buttons and boolean fields draw themselves, with their tracked look.
    if (auto* control = dynamic_cast<VFormObject_Control*>(&inObject);
        control != nullptr && inObject.GetActiveRecord() != nullptr &&
        (inObject.IsButton() || dynamic_cast<VFormObject_BooleanField*>(control) != nullptr) &&
        VI_Manager::GetScreenHandler() != nullptr) {
        control->Paint(&ioContext, IsPrinting());
        return;
    }
    if (inObject.IsWebArea()) {
        // The page a headless web area shows is blank until it loads one.
        ioContext.SetFillColor(kWebAreaBackground);
        ioContext.FillRect(rect);
        return;
    }
    // Shapes, labels, group boxes, object groups and hosted areas draw
    // themselves (an area a built-in dialog lays out as an entry, such as
    // a form editor's, too).
    if (auto* painted = dynamic_cast<IPaintedFormObject*>(&inObject)) {
        painted->DoPaint(ioContext, IsPrinting());
        return;
    }
    if (inObject.IsEntry()) {
        ioContext.SetFillColor(kEntryBackground);
        ioContext.FillRect(rect);
        ioContext.SetLineColor(kEntryFrame);
        ioContext.FrameRect(rect);
        if (font)
            ioContext.SetFont(font.Get());
        ioContext.SetTextColor(kText);
        ioContext.DrawTextBox(GetEntryText(inObject), rect.Inset(3, 1), AL_LEFT, false);
        return;
    }
    if (type == kObjType_Picture || type == kObjType_LibraryPicture) {
        const pict* record = ObjRecord<pict>(inObject.GetRecord());
        if (record != nullptr && record->picture != nullptr)
            record->picture->Draw(ioContext, rect, false);
        return;
    }
    // The other controls (indicators, rulers, menus, tabs, ...) draw
    // themselves through their description by kind: each control has this
    // one drawing, in the window, in a screenshot and in print.
    if (auto* control = dynamic_cast<VFormObject_Control*>(&inObject);
        control != nullptr && inObject.GetActiveRecord() != nullptr && VI_Manager::GetScreenHandler() != nullptr) {
        control->Paint(&ioContext, IsPrinting());
        return;
    }
}

void VFormContext_runtime::BeginPaint(VGraphicContext* inContext)
{
    fPaintContext = inContext;
    if (inContext != nullptr)
        inContext->BeginContextUse();
}

void VFormContext_runtime::EndPaint(VGraphicContext* inContext)
{
    if (inContext != nullptr)
        inContext->EndContextUse();
    fPaintContext = nullptr;
}

void VFormContext_runtime::Inval()
{
    if (!HasWindow())
        return;
    // A subform's scroll bars lie outside its rectangle, in its object's
    // room.
    if (fParent != nullptr && fParentObject != nullptr) {
        fParent->InvalWindowRect(fParentObject->GetInvalRect());
        return;
    }
    VRect bounds = GetFormBounds();
    VFormScroller* scroller = GetScroller();
    if (scroller != nullptr) {
        // The scroll bars lie outside the form's bounds.
        VRect all = bounds;
        for (const VRect& bar :
             {scroller->ComputeVerticalScrollbarBounds(true), scroller->ComputeHorizontalScrollbarBounds(true)}) {
            const double right = std::max(all.GetRight(), bar.GetRight());
            const double bottom = std::max(all.GetBottom(), bar.GetBottom());
            all.x = std::min(all.x, bar.x);
            all.y = std::min(all.y, bar.y);
            all.width = right - all.x;
            all.height = bottom - all.y;
        }
        bounds = all;
    }
    InvalWindowRect(bounds);
}

void VFormContext_runtime::InvalAfterScroll(bool inHorizontal, bool inVertical)
{
    if (!inHorizontal && !inVertical)
        return;
    // A subform's bars move with it.
    if (fParent != nullptr && fParentObject != nullptr && fScroller) {
        fParent->InvalWindowRect(fParentObject->GetInvalRect());
        return;
    }
    InvalWindowRect(GetFormBounds());
    // The window's bars lie beside and below the form: their thumbs moved.
    if (fScroller)
        for (VScrollBar* bar : {fScroller->GetVerticalBar(), fScroller->GetHorizontalBar()})
            if (bar != nullptr)
                InvalWindowRect(bar->GetBounds());
}

bool VFormContext_runtime::IsFormSizeEnforced(bool inHorizontal) const
{
    if (fParent != nullptr || !WithResizing())
        return false;
    if (VFormScroller* scroller = GetScroller())
        return (inHorizontal ? scroller->GetHorizontalBar() : scroller->GetVerticalBar()) == nullptr;
    return true;
}

VPicture* VFormContext_runtime::TakeScreenshot()
{
    if (fPaintContext)
        return nullptr;
    return DoTakeScreenshot();
}

VPicture* VFormContext_runtime::DoTakeScreenshot()
{
    const VRect design = GetDesignRect();
    return TakeScreenshot(int32_t(std::ceil(design.GetRight())), int32_t(std::ceil(design.GetBottom())));
}

VPicture* VFormContext_runtime::TakeScreenshot(int32_t inWidth, int32_t inHeight)
{
    if (inWidth < 1 || inHeight < 1)
        return nullptr;
    // One pixel per point: our windows have a backing scale of 1.
    VRefPtr<VImageGraphicContext> bitmap = AdoptRef(new VImageGraphicContext(inWidth, inHeight));
    if (bitmap->GetSurface() == nullptr)
        return nullptr;
    bitmap->BeginContextUse();
    DrawRegion(bitmap.Get(), VRegion(VRect{0, 0, double(inWidth), double(inHeight)}));
    bitmap->EndContextUse();
    cairo_surface_flush(bitmap->GetSurface());
    std::vector<uint8_t> bytes;
    if (cairo_surface_write_to_png_stream(bitmap->GetSurface(), &AppendPNG, &bytes) != CAIRO_STATUS_SUCCESS)
        return nullptr;
    auto* picture = new VPicture();
    if (picture->FromPtr(bytes.data(), bytes.size(), VString("image/png")) != VE_OK) {
        delete picture;
        return nullptr;
    }
    return picture;
}
