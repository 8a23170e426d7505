// Printing forms: the printable area of the page (CPArea), the print
// margins and printing state of a process, and the printing form context:
// a form context whose objects draw into the print job's graphic context,
// placed on the page by printing offsets and clipped to a printing clip,
// with the print markers that cut the form into areas and the marker moves
// made during a run.
// Thread rule: the printing state belongs to the calling process (each
// process is a thread of its own); CPArea is one rectangle for the
// application, written by the process that prints.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "forms/runtime/VFormContext_runtime.h"
#include "platform/graphics/VGeometry.h"
#include "platform/graphics/VGraphicContext.h"
#include "platform/graphics/VPrintSettings.h"
#include "platform/graphics/VTextLayout.h"
#include "platform/core/VRefPtr.h"

namespace ovak {

class VPrintingAccumulateContext;

// A page rectangle of 16-bit edges.
struct VPrintRect16 {
    int16_t top = 0, left = 0, bottom = 0, right = 0;
    int16_t Height() const { return int16_t(bottom - top); }
    bool operator==(const VPrintRect16&) const = default;
};

// The printable area of the page the run prints on (page coordinates).
VPrintRect16& CPArea();

// The printing state of the calling process.
struct V8ZTaskPrinting {
    bool fPrinting = false;         // during a print run
    bool fFooter = false;           // while a footer prints
    bool fPreviewRequest = false;   // the process asks for a preview of its next job
    bool fJobPreview = false;       // the preview flag of the current job
    bool fDocumentOpen = false;     // a document of the current job is open for the process
    bool fPrintingForm = false;     // a form's areas print: the marker, level and subtotal commands apply
    bool fPagePrinting = false;     // while Print form prints an area
    bool fSettingsChosen = false;   // a method chose the settings: the next run keeps them
    int32_t fOption14 = 0;          // the value of print option 14, kept for the method
    VPrintRect16 fPrintingRect;     // the page rectangle of the area being printed
    // Margins in points from the paper's edges: left, right, top, bottom;
    // -1 when not set.
    double fMargins[4] = {-1, -1, -1, -1};
    std::unique_ptr<VPrintingAccumulateContext> fAccumulate;
    V8ZTaskPrinting();
    ~V8ZTaskPrinting();
};
V8ZTaskPrinting& GetCurrentTaskPrinting();

// The printable rectangle for the settings (null: the current ones): the
// printer's page bounds, each side with a set margin placed from the paper
// edge instead.
void RectFromSetPrintMargin(VPrintRect16& outRect, const VPrintSettings* inSettings);
void RectFromSetPrintMargin(VRect& outRect, const VPrintSettings* inSettings);
// The same rectangle moved to 0,0.
void GetPrintAreaMargin(const VPrintSettings* inSettings, VPrintRect16& outRect);
void CalculCPArea(const VPrintSettings* inSettings);
void ReinitPrintMargin();

// The marker slots of a form context.
enum : int {
    kPrintMarker_Footer = 0,
    kPrintMarker_Header = 1,
    kPrintMarker_Detail = 2,
    kPrintMarker_FirstBreak = 3,
    kPrintMarker_FirstHeaderLevel = 13,
    kPrintMarkerCount = 23,
};

class VPrintingFormContext : public VFormContext_runtime {
public:
    VPrintingFormContext(V8ZDatabase* inDatabase, VDB8ZTableProxy* inTable, VDBLanguageContext* inContext);
    ~VPrintingFormContext() override;

    bool IsPrinting() const override { return true; }
    bool IsPrintingContext() const { return true; }
    VRect GetObjectViewRect(const VRect& inDesign, int32_t inRow) const override;
    VRect GetFormBounds() const override { return VRect{-32768, -32768, 65535, 65535}; }
    // Entries print the value they show; the rest draw as on screen.
    void PaintObject(VGraphicContext& ioContext, VFormObject_runtime& inObject, bool inPaintFlag) override;
    VString GetEntryText(const VFormObject_runtime& inObject) const override;
    // The value an input object prints, as text (a multi-style text as its
    // characters).
    VString GetPrintedText(const VFormObject_runtime& inObject) const;
    // A multi-style text laid out in inWidth: its characters in the
    // printing font, each run with its own font, size, face and colour.
    // False for an object that is no multi-style text, or a text that does
    // not read as one.
    bool GetStyledLayout(const VFormObject_runtime& inObject, double inWidth, VTextLayout& outLayout) const;
    // Takes the markers of the form, then replays the marker moves.
    void DoFormLoaded(short (&ioMarkers)[23]) override;

    // The print job's graphic context: retained on first use, with
    // inReadClip its clip becomes the printing clip; every call counts a
    // user, DeinitGraphicContext drops one (the last releases it).
    void InitGraphicContext(bool inReadClip);
    void DeinitGraphicContext();
    VGraphicContext* GetPrintContext() const { return fGraphicContext.Get(); }

    void SetOffsets(int16_t inX, int16_t inY)
    {
        fOffsetX = inX;
        fOffsetY = inY;
    }
    int16_t GetOffsetX() const { return fOffsetX; }
    int16_t GetOffsetY() const { return fOffsetY; }
    const std::optional<VRegion>& GetPrintingClip() const { return fPrintingClip; }
    void SetPrintingClip(const std::optional<VRegion>& inClip) { fPrintingClip = inClip; }
    void PushPrintingClip() { fSavedClips.push_back(fPrintingClip); }
    void PopPrintingClip()
    {
        if (!fSavedClips.empty()) {
            fPrintingClip = fSavedClips.back();
            fSavedClips.pop_back();
        }
    }

    // Prints the objects that meet the process's printing rectangle and
    // the page clip (made from the printing clip when missing).
    void pform(std::optional<VRegion>& ioPageClip);
    // The same with a filter on each object (true: print it).
    template <class Filter>
    void PrintInRegion(std::optional<VRegion>& ioPageClip, Filter&& inFilter);

    // The markers: positions (form coordinates), break count N, header
    // levels H.
    int16_t GetPrintMarker(int inIndex) const
    {
        return inIndex >= 0 && inIndex < kPrintMarkerCount ? fPrintMarkers[inIndex] : 0;
    }
    void SetPrintMarker(int inIndex, int16_t inPosition)
    {
        if (inIndex >= 0 && inIndex < kPrintMarkerCount)
            fPrintMarkers[inIndex] = inPosition;
    }
    int GetBreakMarkerCount() const { return fN; }
    int GetHeaderLevelCount() const { return fH; }
    // The areas (top, height) of the form.
    int16_t GetHeaderHeight() const { return fPrintMarkers[kPrintMarker_Header]; }
    std::pair<int16_t, int16_t> GetHeaderLevelArea(int inLevel) const;
    int16_t GetDetailTop() const;
    std::pair<int16_t, int16_t> GetBreakArea(int inLevel) const;
    int16_t GetFooterTop() const { return fPrintMarkers[fN + 2]; }
    int16_t GetFooterHeight() const { return int16_t(fPrintMarkers[0] - fPrintMarkers[fN + 2]); }
    // The area from marker 2 to marker 3 (the trailer of a subform).
    int16_t GetTrailerHeight() const { return int16_t(fPrintMarkers[fN > 0 ? 3 : 0] - fPrintMarkers[2]); }

    static int GetIndLigarr(int inMarker, int inN, int inH);
    static int GetPrevIndLigarr(int inIndex, int inN, int inH);
    static int GetNextIndLigarr(int inIndex, int inN, int inH);

    // Objects follow a marker moved by inOffset from inPosition; with
    // inRecord the move is kept and replayed when the form loads again.
    void MoveObjectsByMarker(int16_t inPosition, int16_t inOffset, bool inRecord);
    void RecordMoveObjectsByMarkers(int16_t inPosition, int16_t inOffset)
    {
        fMovedMarkers.emplace_back(inPosition, inOffset);
    }
    void ReplayMoveObjectsByMarkers();
    const std::vector<std::pair<int16_t, int16_t>>& GetMovedMarkers() const { return fMovedMarkers; }
    void SetMovedMarkers(const std::vector<std::pair<int16_t, int16_t>>& inMoves) { fMovedMarkers = inMoves; }

    // Runs a printing event for the objects whose vertical extent meets
    // [inTop, inBottom), then for the form method.
    void ExecuteScripts(int32_t inEvent, int16_t inTop, int16_t inBottom);
    // The printing event whose methods run now (0 outside one).
    int32_t GetRunningPrintEvent() const { return fRunningEvent; }

private:
    int32_t fRunningEvent = 0;
    VRefPtr<VGraphicContext> fGraphicContext;
    int32_t fGraphicUsers = 0;
    int16_t fOffsetX = 0, fOffsetY = 0;
    std::optional<VRegion> fPrintingClip;
    std::vector<std::optional<VRegion>> fSavedClips;
    std::vector<std::pair<int16_t, int16_t>> fMovedMarkers;
    short fPrintMarkers[kPrintMarkerCount] = {};
    int fN = 0, fH = 0;
    bool fReplaying = false;
};

template <class Filter>
void VPrintingFormContext::PrintInRegion(std::optional<VRegion>& ioPageClip, Filter&& inFilter)
{
    InitGraphicContext(false);
    VGraphicContext* gc = fGraphicContext.Get();
    if (!ioPageClip)
        ioPageClip = fPrintingClip ? *fPrintingClip : VRegion(VRect{-32768, -32768, 65535, 65535});
    const VPrintRect16& r = GetCurrentTaskPrinting().fPrintingRect;
    VRegion region(VRect{double(r.left), double(r.top), double(r.right - r.left), double(r.bottom - r.top)});
    region.Intersect(*ioPageClip);
    if (gc != nullptr && !region.IsEmpty()) {
        gc->SaveContext();
        gc->ClipRegion(region);
        fPrintingClip = region;
        VRect bounds = region.GetBounds().Offset(-fOffsetX, -fOffsetY);
        for (VFormObject_runtime* object : GetChain()) {
            if (object->IsHidden())
                continue;
            const VRect design = object->GetDesignRect();
            // Lines and zero-height objects still count when they lie in.
            VRect probe = design;
            if (probe.height <= 0)
                probe.height = 1;
            if (probe.width <= 0)
                probe.width = 1;
            if (!probe.Overlaps(bounds) || !inFilter(*object))
                continue;
            PaintObject(*gc, *object, true);
        }
        (void)gc->RestoreContext();
        fPrintingClip = *ioPageClip;
    }
    DeinitGraphicContext();
}

}   // namespace ovak
