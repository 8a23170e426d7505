// VLayoutEditorTracker: one press of the mouse in a form editor, from its
// down to its up, which starts doing something only once the mouse moved
// past the drag threshold (a press without a drag is a click). The template
// serves the editors of both kinds of form; each editor's tracker kinds
// derive from its instance.
// Thread rule: the task of the form editor.
#pragma once

#include <cstdint>
#include <cstdlib>

#include "platform/gui/MacLegacyTypes.h"

namespace ovak {

template <class Editor>
class VLayoutEditorTracker {
public:
    VLayoutEditorTracker(Editor* inEditor, int inThreshold) : fEditor(inEditor), fThreshold(inThreshold) {}
    virtual ~VLayoutEditorTracker() = default;
    VLayoutEditorTracker(const VLayoutEditorTracker&) = delete;
    VLayoutEditorTracker& operator=(const VLayoutEditorTracker&) = delete;

    // The press; false when the tracker refuses it (it is then dropped).
    bool MouseDown(Point inScreenPoint, uint32_t inModifiers)
    {
        fStart = fLast = fCurrent = inScreenPoint;
        fModifiers = inModifiers;
        return DoMouseDown(inScreenPoint);
    }
    void MouseMove(Point inScreenPoint, uint32_t inModifiers)
    {
        fModifiers = inModifiers;
        fCurrent = inScreenPoint;
        if (!fBegan) {
            const int dh = std::abs(inScreenPoint.h - fStart.h), dv = std::abs(inScreenPoint.v - fStart.v);
            // The strict form begins only beyond the threshold, and the
            // press is taken again where the threshold was crossed.
            const bool crossed = fStrictThreshold ? (fThreshold == 0 || dh > fThreshold || dv > fThreshold)
                                                  : !(dh < fThreshold && dv < fThreshold);
            if (!crossed) {
                fLast = inScreenPoint;
                return;
            }
            if (fStrictThreshold && fThreshold != 0)
                fStart = inScreenPoint;
            fBegan = true;
            DoTrackBegin();
        }
        DoMouseMove(inScreenPoint);
        fLast = inScreenPoint;
    }
    void MouseUp(Point inScreenPoint, uint32_t inModifiers)
    {
        if (fMoveOnRelease)
            MouseMove(inScreenPoint, inModifiers);
        else
            fCurrent = inScreenPoint;
        fModifiers = inModifiers;
        DoMouseUp(inScreenPoint);
        fFinished = true;
    }
    // An idle tick while the mouse is held still.
    void MouseCaptureIdle(Point inScreenPoint) { DoMouseCaptureIdle(inScreenPoint); }
    void CancelTracking() { DoCancelTracking(); }
    bool HasBegun() const { return fBegan; }
    bool IsFinished() const { return fFinished; }
    // Set by a kind that wants its tracking ended after the current move.
    bool IsEndRequested() const { return fEndRequested; }
    bool HasChanged() const { return fChanged; }
    Editor* GetEditor() const { return fEditor; }
    Point GetStart() const { return fStart; }
    Point GetLast() const { return fLast; }
    Point GetCurrent() const { return fCurrent; }
    uint32_t GetModifiers() const { return fModifiers; }

protected:
    virtual bool DoMouseDown(Point) { return true; }
    virtual void DoTrackBegin() {}
    virtual void DoMouseMove(Point) {}
    virtual void DoMouseUp(Point) {}
    virtual void DoMouseCaptureIdle(Point) {}
    virtual void DoCancelTracking() {}

    Editor* fEditor;
    int fThreshold;
    bool fStrictThreshold = false;
    // The release first moves to its point; else it only ends the drag
    // where the last move left it.
    bool fMoveOnRelease = true;
    Point fStart{0, 0};
    Point fLast{0, 0};
    Point fCurrent{0, 0};
    uint32_t fModifiers = 0;
    bool fBegan = false;
    bool fFinished = false;
    bool fEndRequested = false;
    bool fChanged = false;
};

}   // namespace ovak
