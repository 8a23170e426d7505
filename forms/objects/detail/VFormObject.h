// The runtime form objects that keep a drawing parameter block (bevel
// buttons, thermometers, rulers and dials, scroll bars) and tab controls:
// controls whose drawing keeps state between two drawings.
// Thread rule: used on the thread that runs its form.
#pragma once

#include <cstdint>
#include <memory>

#include "forms/drawing/VIObj.h"
#include "forms/drawing/VI_TabInfoBlock.h"
#include "forms/objects/VFormObject_Control.h"
#include "values/IDisplayLink.h"

class VI_BevelInfoBlock;
class VI_ThermoRulerInfoBlock;
class VI_ScrollBarInfoBlock;

// The form objects whose parameter block outlives one drawing. The object
// owns its block; null when it has none yet.
template <class Block>
class VFormObject_WithInfoBlock : public VFormObject_Control, public VI_InfoBlockOwner<Block> {
public:
    using VFormObject_Control::VFormObject_Control;
    Block* GetInfoBlock() const override { return fInfoBlock; }
    void SetInfoBlock(Block* inBlock) { fInfoBlock = inBlock; }

private:
    Block* fInfoBlock = nullptr;
};

// Three-dimensional buttons, check boxes and radio buttons (kinds 18 to
// 20): their look is a ";"-separated parameter string kept as the format.
class VFormObject_BevelButton : public VFormObject_WithInfoBlock<VI_BevelInfoBlock> {
public:
    using VFormObject_WithInfoBlock::VFormObject_WithInfoBlock;

    // 16 button, 26 check box, 23 radio button.
    int32_t GetUserType() const override;
    // Item by item: the change's item where it is not empty, else the
    // current one; the longer count of items is kept.
    static void MergeFormatString(const ovak::VString& inCurrent, const ovak::VString& inChanges,
                                  ovak::VString& outResult);
    // Merges the items given into the parameter string and stores it.
    void SetFormat(const ovak::VString& inChanges);
    // The title: item 1 of the parameter string (empty for none).
    void GetTitle(ovak::VString& outTitle) const override;
    // Replaces item 1 (the whole string when it has no items).
    void SetTitle(const ovak::VString& inTitle);
    // Style 2020 draws only a focus frame and takes no click.
    bool DoHitTest(const ovak::VPoint& inPoint, int32_t inRow) const override;
    // The long click event with the button drawn pressed, the alternate
    // click event with its pop-up arrow drawn pressed.
    void DoLongClick() override;
    void DoAlternateClick() override;
    // The state its drawing is forced to while one of them runs (-1: none).
    int16_t GetDrawStateOverride() const { return fDrawStateOverride; }
    // The content's best size; a positive hint smaller than the width
    // replaces it. Style 1 keeps the view size.
    void GetBestSize(ovak::VGraphicContext* inContext, int32_t& outWidth, int32_t& outHeight, int32_t inHint) const;
    void DoPaint(ovak::VGraphicContext* inContext, bool inPrinting) override;

protected:
    VFormObject_runtime* DoDuplicate(VDuplicateFromObjectParam& ioParams, obj** inRecord) override;

private:
    // Writes the parameter string into the record's format.
    void StoreFormat(const ovak::VString& inText);
    int16_t fDrawStateOverride = -1;
};

// Progress indicators (kind 12), rulers and steppers (13) and dials (14).
class VFormObject_ThermoRuler : public VFormObject_WithInfoBlock<VI_ThermoRulerInfoBlock> {
public:
    VFormObject_ThermoRuler(VFormContext* inContext = nullptr, obj** inRecord = nullptr, int16_t inPage = 0,
                            VDataSource* inSource = nullptr, const ovak::VJSONObject* inDefinition = nullptr);
    ~VFormObject_ThermoRuler() override;

    // 27 progress indicator, 29 ruler or stepper, 28 dial.
    int32_t GetUserType() const override;
    // Reads the parameters of the format again, then the animation.
    void ReadParameters();
    double GetMin() const;
    double GetMax() const;
    void SetMin(double inMinimum);
    void SetMax(double inMaximum);
    // Progress indicators: 1 determinate, 2 indeterminate, 3 indeterminate
    // asynchronous; 0 for the other kinds. Setting another type (or on
    // another kind) changes nothing but the redraw.
    int32_t GetIndicatorType() const;
    void SetIndicatorType(int32_t inType);
    // The indeterminate flag and the value 0 or 1 with it.
    void SetIndeterminate(bool inIndeterminate);
    bool IsIndeterminate() const;
    bool IsAnimating() const { return fAnimating; }
    // The animation of an indeterminate indicator at an idle moment
    // (milliseconds): the phase moves on when its time has come.
    void DoIdle(uint32_t inNowMilliseconds);
    int32_t GetAnimationPhase() const;
    // Rulers: the arrows step the value (kept within the range unless it
    // is a date), then On Data Change; other keys as the control's.
    bool DoKey(uint16_t inKeyCode, const ovak::VString& inText) override;
    // One step down for a negative delta (vertical, else horizontal), up
    // otherwise; false when not enterable or nothing changed.
    bool DoScrollWheel(double inDeltaX, double inDeltaY);
    bool DoFormScrollWheel(const ovak::VWheelEvent& inWheel, const ovak::VPoint& inFormPoint) override;
    void DoPaint(ovak::VGraphicContext* inContext, bool inPrinting) override;
    // An indeterminate progress indicator takes no value.
    bool GetEnterable() const;

protected:
    VFormObject_runtime* DoDuplicate(VDuplicateFromObjectParam& ioParams, obj** inRecord) override;
    bool DoSynchronize(bool inPending) override;
    void DoPageOpened(int32_t inPage) override;
    void DoPageClosed(int32_t inPage) override;

private:
    // Starts the animation of an indeterminate indicator whose value is 1,
    // stops it otherwise.
    void _ActivateIdle();
    // Writes a value by the kind of the data source (dates as days).
    bool StoreValue(double inValue);
    // The value stepped by the step; false when it does not move.
    bool StepValue(bool inUp);

    std::unique_ptr<VI_ThermoRulerInfoBlock> fBlock;
    int32_t fPressState = -1;
    uint32_t fNextAnimationTime = 0;
    bool fAnimating = false;
};

// Scroll bars (kind 32).
class VFormObject_ScrollBar : public VFormObject_WithInfoBlock<VI_ScrollBarInfoBlock> {
public:
    using VFormObject_WithInfoBlock::VFormObject_WithInfoBlock;
    void DoPaint(ovak::VGraphicContext* inContext, bool inPrinting) override;
};

namespace ovak {
class VTree;
}

// A tab control: the list of choices its tabs show (held with a count of
// its own; null for none), the tab chosen last (1-based, 0 for none), and
// the settings its record keeps for the tab block: the first tab shown
// (1-based), the icons-only option, enabled and transparent.
// The tab control is a display of the list its tabs come from: the list
// tells it of its changes.
class VFormObject_TabControl : public VFormObject_Control, public ovak::IDisplayLink, public VI_TabListSource {
public:
    using VFormObject_Control::VFormObject_Control;
    ~VFormObject_TabControl() override;

    int32_t GetUserType() const override { return 37; }
    // The list of the tabs (none for an array): the link's source.
    ovak::VTree* GetChoiceList() const override { return GetTreeSource(); }
    void SetChoiceList(ovak::VTree* inList) { SetTreeSource(inList); }
    // A change of the list: a sort or an item's new look counts as a change
    // of the tab shown and redraws; an item added or removed, or the list
    // emptied, redraws; other kinds do nothing.
    void DoSourceModified(ovak::VTree* inList, const void* inItem, ovak::TreeModificationKind inKind,
                          bool inFlag) override;
    ovak::DisplayLinkKind GetDisplayLinkKind() const override { return ovak::kDisplayLink_TabControl; }
    ovak::VString GetDisplayLinkObjectName() const override { return GetName(); }
    VFormContext* GetDisplayLinkFormContext() const override { return GetFormContext(); }
    // Applies the selection asked of the list before it was shown (by item
    // reference, else by position), then forgets it.
    void SynchronizeWithTreeSynchronizableData(ovak::VTree* inList);
    int16_t GetCurrentSelectedTab() const { return fCurrentSelectedTab; }
    // Sets the tab, counted as a change until the next drawing.
    void SetCurrentSelectedTab(int16_t inTab);
    int32_t GetChangeCount() const { return fChangeCount; }
    // With the action "gotoPage", the tab follows the form's page: an array
    // takes the page (at most its size) as its element, a number the page.
    void SyncAutoPage();
    // Only "gotoPage" is kept; any other action becomes "none".
    void SetAutomaticActionEx(const ovak::VString& inAction);
    void PageChanged(int32_t inPage) override;
    // The tab clicked (its array element, its page with "gotoPage"); a
    // click on a scroll arrow of the strip only moves the strip.
    void DoMouseUp(const ovak::VPoint& inLocal) override;
    void DoPaint(ovak::VGraphicContext* inContext, bool inPrinting) override;

protected:
    // The memorized tab, else the page; the labels of the record's list.
    void DoFormLoaded(bool inNewRecord) override;
    void DoPageOpened(int32_t inPage) override;
    bool DoSynchronize(bool inPending) override;
    void DoCollectGeometryValue(ovak::VJSONObject& ioEntry) override;
    VFormObject_runtime* DoDuplicate(VDuplicateFromObjectParam& ioParams, obj** inRecord) override;

public:
    int16_t fFirstVisibleTab = 1;
    bool fTabOption = false;
    bool fEnabled = true;
    bool fTransparent = false;

private:
    bool IsGotoPage() const;
    // Shows the list the number value names, when it names another one.
    void FollowTheNamedList();
    int16_t fCurrentSelectedTab = 1;
    int32_t fChangeCount = 0;
};
