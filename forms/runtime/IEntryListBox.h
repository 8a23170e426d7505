// What the data entry and the form context ask of a list box object: its
// cells under the mouse and in edition, its row drags and drops, its tips,
// its action states, its drawing on screen and in print, and the scripts
// of its columns. The list box object implements it; the running form finds
// it on a form object by a cast and never includes the list box itself.
// Thread rule: used on the process that runs the list box's form.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/core/VString.h"
#include "platform/graphics/VGeometry.h"

class VFormContext;
class VFormObjectRef;
class VFormObject_runtime;
class VScriptRef;
struct obj;

namespace ovak {
class V8ZActionUIStateCollection;
class VGraphicContext;
class VJSONObject;
class VKeyEvent;
class VMouseEvent;
class VScrap;
}   // namespace ovak

class IEntryListBox {
public:
    virtual ~IEntryListBox() = default;

    // Focus and edition of a cell named by a reference.
    virtual bool PrepareFocusByReference(const VFormObjectRef& inReference) = 0;
    virtual void ForgetFocusReference() = 0;
    virtual bool EditListItem(int32_t inRow, const VFormObjectRef* inReference) = 0;
    virtual bool IsCurEdited() const = 0;
    virtual bool DoCellEditKey(const ovak::VKeyEvent& inKey) = 0;
    // A key typed while the list box has the focus.
    virtual int32_t DoKeyDown(const ovak::VKeyEvent& inKey, bool& outHandled) = 0;

    // The mouse over the rows: tips, hover, presses and the wheel.
    virtual const void* ShowTip(const ovak::VPoint& inLocal, const ovak::VPoint& inGlobal) = 0;
    virtual void DoMouseMoved(const ovak::VPoint& inLocal) = 0;
    virtual void DoMouseLeave() = 0;
    virtual bool HandleMouseEvent(const ovak::VMouseEvent& inEvent, const ovak::VPoint& inLocal) = 0;
    virtual bool DoScrollWheel(const ovak::VPoint& inLocal, double inDeltaX, double inDeltaY) = 0;
    virtual bool FindCell(const ovak::VPoint& inLocal, int32_t& outColumn, int32_t& outRow) const = 0;
    virtual void GetDataCellPosition(int32_t& ioRow, int32_t& ioColumn) = 0;

    // Whether its deferred operations wait for the idle time, and running
    // them.
    virtual bool NeedsIdle() const = 0;
    virtual int32_t DoIdleChildren(bool inFlag) = 0;

    // The action states of the list box and its cells.
    virtual void IAH_GetExposedActions(ovak::V8ZActionUIStateCollection& ioStates) = 0;
    virtual bool IAH_UpdateExposedActions(const ovak::V8ZActionUIStateCollection& inStates) = 0;

    // Rows dragged out of the list box and dropped on it.
    virtual bool CanStartRowDrag() const = 0;
    virtual bool FindDragCell(const ovak::VPoint& inLocal, int32_t& outRow, int32_t& outColumn) const = 0;
    virtual void StartRowDrag(ovak::VScrap& ioScrap, int32_t inRow, int32_t inColumn) = 0;
    virtual void EndRowDrag() = 0;
    virtual bool IsOwnRowDrag(const ovak::VScrap& inScrap) const = 0;
    virtual void DragEnterRows(const ovak::VScrap& inScrap) = 0;
    virtual void DragOverRows(const ovak::VPoint& inLocal, uint32_t& ioAction) = 0;
    virtual int32_t SendDragOverEvent() = 0;
    virtual bool ReceiveRowDrop(const ovak::VPoint& inLocal, const ovak::VScrap& inScrap, uint32_t inAction) = 0;
    virtual void DragLeaveRows() = 0;
    virtual int32_t GetDragKind() const = 0;

    // Drawing on screen, and the next page of rows in print.
    virtual void DoPaint(ovak::VGraphicContext& ioContext) = 0;
    virtual bool DoPrint(ovak::VGraphicContext& ioContext) = 0;

    // The method of a column, run as a sub-script of the list box.
    virtual void AddColumnScript(const ovak::VString& inColumn, std::unique_ptr<VScriptRef> inScript) = 0;
};

// The runtime object of a list box record (built by the list box object).
VFormObject_runtime* InstantiateListBox(VFormContext* inContext, obj** inRecord, int16_t inPage,
                                        const ovak::VJSONObject* inDefinition);
