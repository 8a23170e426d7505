// The debugger window's code view where it shows as a list view (a window
// on a display): one row per display line of the shown source, each after
// its break point's mark, the pointer's line marked "->" (a caller's frame
// "=>"). A click selects its
// line, which the window's commands and the code view's context menu act
// on; the pointer pressed and released on another line moves it there
// (the next statement the stopped process runs); Copy copies the selected
// line.
// Thread rule: the stopped process's task, as the window.
#pragma once

#include <cstdint>
#include <vector>

#include "forms/objects/VFormObject_listView.h"
#include "platform/core/VString.h"

class VDebugWindowDelegate;

class VCodeViewDelegate : public IListViewDelegate {
public:
    // The first column of a row: a break point's mark (a disabled one
    // hollow), then the pointer's.
    static constexpr ovak::UniChar kBreakMarkOn = 0x25CF, kBreakMarkDisabled = 0x25CB;
    explicit VCodeViewDelegate(VDebugWindowDelegate& inOwner) : fOwner(inOwner) {}
    VCodeViewDelegate(const VCodeViewDelegate&) = delete;
    VCodeViewDelegate& operator=(const VCodeViewDelegate&) = delete;

    // The text of a display line with its mark.
    ovak::VString LineText(int32_t inLine) const;
    // Shows the source's lines again (a stop, another frame, a moved
    // pointer); nothing while no list view shows the code.
    void Refill();
    VFormObject_listView* GetView() const { return fView; }
    // The display line of a row, -1 for none.
    int32_t LineOfRow(int32_t inRow) const;
    int32_t RowOfLine(int32_t inLine) const;

    // IListViewDelegate.
    void DoPageOpened(VFormObject_listView* inView) override;
    void DoPageClosed(VFormObject_listView* inView) override;
    bool DoMouseDown(VFormObject_listView* inView, double inX, double inY) override;
    void DoMouseUp(VFormObject_listView* inView, double inX, double inY) override;
    void DoDoubleClic(VFormObject_listView*, double, double) override {}
    bool DoTVCallBack(VFormObject_listView* inView, TVMessage inMessage, TVMessageData* ioData) override;
    void DoContextualMenu(VFormObject_listView* inView, const ovak::VMouseEvent& inEvent,
                          const ovak::VWindow& inWindow) override;
    bool DoActionEx(VFormObject_listView* inView, const ovak::VString& inAction) override;
    // The value tip of the code under the mouse, as the code area gives it.
    ovak::VString GetTipAt(VFormObject_listView* inView, int32_t inItem, int32_t inCharacter) override;

private:
    // The display line at a point of the view: -1 for none, the line count
    // below the last line (the end position).
    int32_t LineAt(double inX, double inY) const;
    void SelectLine(int32_t inLine);

    VDebugWindowDelegate& fOwner;
    VFormObject_listView* fView = nullptr;
    std::vector<int32_t> fRows;   // the row of each display line
    bool fDraggingPointer = false;
    int32_t fPressLine = -1;
};
