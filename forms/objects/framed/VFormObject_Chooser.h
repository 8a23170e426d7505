// The form object of built-in dialogs that shows a thumbnail chooser
// (active objects named "..._chooser#" or "ext_ListFile"): it hosts the
// chooser view in its rectangle, takes the cell size, the grow mode and
// the multiple selection from its display format, gives the chooser the
// object's background, routes the edit commands, standard actions, keys
// and clicks to the chooser and drops to its scrap delegate, and reports
// clicks, double clicks and selection changes as form events. The
// dialog's delegate installs the chooser's list and its delegates
// (GetChooser) once the page is open.
// Thread rule: used on the process that runs its form.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "forms/actions/V8ZActionManager.h"
#include "forms/objects/framed/detail/VFormFrame_Base.h"
#include "platform/graphics/VPictureData.h"
#include "platform/core/VRefPtr.h"

class VAdvancedChooser;

namespace ovak {
class VPasteboard;
class VScrap;
}   // namespace ovak

class VFormObject_Chooser : public VFormFrame_Base, public ovak::I8ZActionHandler {
public:
    // Thumbnails of this size until the format says otherwise.
    static constexpr int16_t kThumbnailSize = 64;

    VFormObject_Chooser(VFormContext* inContext = nullptr, obj** inRecord = nullptr, int16_t inPage = 0,
                        VDataSource* inSource = nullptr, const ovak::VJSONObject* inDefinition = nullptr);
    ~VFormObject_Chooser() override;

    // The hosted chooser; null until the object's page first opens.
    VAdvancedChooser* GetChooser() const;

    // The display format's integer fields, cut at ";": 5 fields (frame
    // kind, cell width, cell height, grow mode, multiple selection), or 17
    // when the frame kind is not 0; missing fields count as 0.
    static std::vector<int32_t> ParseFormat(const ovak::VString& inFormat);
    // Whether an object of a built-in dialog of that name is a chooser: a
    // name ending in "_chooser#", or "ext_ListFile" (case aside).
    static bool IsChooserName(const ovak::VString& inName);
    // Replaces the display format and applies it at once.
    void SetFormat(const ovak::VString& inFormat);
    void GetChooserFormat(ovak::VString& outFormat) const;

    // Clicks: the chooser selects; then onClick, or onDoubleClick for a
    // second press on the same cell within the double-click interval, and
    // onSelectionChange when the selection changed.
    bool DoFrameMouseDown(const ovak::VPoint& inLocal, uint32_t inModifiers, bool inSecondaryButton) override;

    // Edit commands, through the chooser's scrap delegate and the public
    // pasteboard; without a chooser select all reports false.
    bool DoUndo() { return true; }
    bool DoRedo() { return true; }
    bool DoCut();
    bool DoCopy();
    bool DoPaste();
    bool DoClear();
    // Selects every item; false without a chooser.
    bool SelectAllItems();
    void DoSelectAll() override { (void)SelectAllItems(); }

    bool IAH_InvokeAction(const ovak::VString& inAction) override;
    void IAH_GetActionsStatus(ovak::V8ZActionUIStateCollection& ioActions) override;
    // The actions the focused chooser does not serve go on to its form
    // (its window's buttons and menus among them).
    ovak::I8ZActionHandler* IAH_GetNextActionHandler() override;

    // Drag and drop go to the chooser's scrap delegate when it has one;
    // without one the object behaves as any form object.
    bool HasDropDelegate() const;
    // Whether the delegate takes what the drag carries.
    bool DoCanAcceptDrag(const ovak::VScrap& inScrap) const;
    // Entering or passing over: a drag the delegate takes is offered a copy
    // (2) when the drag allows one, else a move (1), else nothing (0); one
    // it refuses leaves ioAction as it is.
    void DoDragOver(const ovak::VScrap& inScrap, uint32_t& ioAction) const;
    // The drop: taken with a copy or a move allowed (ioAction becomes it),
    // and the delegate pastes what was dropped at the object's next idle
    // turn, out of the data entry's drop handling; otherwise ioAction
    // becomes 0. True when taken.
    bool DoReceiveDrag(const ovak::VScrap& inScrap, uint32_t& ioAction);
    // Delivers a drop taken earlier, when the chooser still has its delegate.
    void DoFrameIdle() override;

    // Drags of the selection, started by the data entry when a press on an
    // item moves past the drag threshold. inLocal: in the form's coordinates.
    bool CanStartDrag(const ovak::VPoint& inLocal) const;
    // The chooser's owner puts the selected items on the drag's pasteboard;
    // nothing put there refuses the drag (the action becomes 0).
    void DoBeforeDrag(ovak::VScrap& ioScrap, uint32_t& ioAction) override;
    // The picture the owner gave for the drag, held at its centre.
    bool DoGetDragImage(ovak::VPicture& outPicture, ovak::VPoint& outOffset) const override;
    // A press on the selection released without a drag: the pressed item
    // alone stays selected, and onSelectionChange runs.
    void DoPressReleased();

protected:
    void DoPageOpened(int32_t inPage) override;
    void DoPageClosed(int32_t inPage) override;

private:
    void CreateChooser();
    // The chooser's background from the object's: none for a transparent
    // object, else its background colour (white for the automatic one).
    void SetupObject();
    void UpdateFormat();

    ovak::VString fFormat;
    bool fFormatSet = false;
    bool fFormatChanged = true;
    uint32_t fLastDownTicks = 0;
    int32_t fLastDownCell = -2;
    // What a drop brought, until the delegate pastes it.
    std::unique_ptr<ovak::VPasteboard> fPendingDrop;
    // The picture of the drag being started.
    ovak::VRefPtr<ovak::VPictureData> fDragImage;
};
