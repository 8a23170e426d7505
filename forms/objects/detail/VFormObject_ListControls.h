// The controls that offer a list of values: the drop-down list (a value
// picked from a list window), the hierarchical pop-up menu (an item of a
// hierarchical list chosen in a menu with sub-menus) and the combo box (a
// text entry with a list window of proposed values). Each is bound to an
// array (the list shows elements 1 to N) or to a plain value with the
// object's choice list or default values.
// Thread rule: used on the process that runs its form.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "forms/actions/V8ZActionManager.h"
#include "forms/objects/VFormObject_Control.h"
#include "forms/objects/VFormObject_TextEdit.h"
#include "platform/gui/VDropDown.h"
#include "platform/gui/VMenu.h"
#include "values/VTree.h"

// What the list controls share: the list window, its items, the click
// event it reports and the double clicks they count themselves.
class VFormObject_ListControlBase {
protected:
    // The texts of the elements 1 to N of an array source (false when the
    // source holds no array).
    static bool ArrayItems(VDataSource* inSource, std::vector<ovak::VString>& outItems, int32_t* outCurrent);
    // The record's default values, one item a line (CR, LF or CR LF).
    static std::vector<ovak::VString> DefaultValueItems(const lienobj* inRecord);
    // The choice list of the record (the list the form built), or null.
    static ovak::VTree* GetChoiceList(const lienobj* inRecord);
    // Whether a press at this time is the second of a double click.
    bool CountClick(uint32_t inTicks);
    // Whether a copy may show the data source given (null: its own).
    static bool AcceptsDuplicateSource(VDataSource* inSource, bool inArrayOnly);
    // The values of the object's standard action ("fontSize" gives 8 to 72,
    // "zoom" the zoom levels) as a new registered list (the caller's count;
    // the language holds another), each entry holding the action that sets
    // its value; null when the action has none.
    static ovak::VTree* CreateStdActionsTree(VFormObject_Control& inObject);

    std::unique_ptr<ovak::VDropDown> fDropDown;
    bool fDestroyRequest = false;
    int32_t fPendingClickEvent = 255;
    uint32_t fLastPressTicks = 0;
    bool fHasPressed = false;
};

// A drop-down list: bound to an array, the value is the current element;
// bound to a plain value, the chosen item's text or reference (the record's
// save-as mode 1 or 2) is written.
class VFormObject_DropDown : public VFormObject_Control,
                             public ovak::IDropDownListener,
                             protected VFormObject_ListControlBase {
public:
    int32_t GetUserType() const override { return 12; }
    using VFormObject_Control::VFormObject_Control;
    ~VFormObject_DropDown() override;
    // Its list always opens in a window of its own under it.
    bool IsDropDown() const override { return true; }

    bool DoMouseDown(const ovak::VPoint& inLocal, bool inDoubleClick, bool inSecondaryButton) override;
    bool DoKey(uint16_t inKeyCode, const ovak::VString& inText) override;
    bool DoListWindowKey(uint16_t inPlatformKeyCode, const ovak::VString& inText) override;
    bool DoListWindowClick(const ovak::VPoint& inGlobal) override;
    void DoListWindowIdle() override;
    void GetEntryFilteredKeys(std::vector<uint16_t>& outKeys) const override;
    void DoPaint(ovak::VGraphicContext* inContext, bool inPrinting) override;

    void IDDL_Select(int32_t inIndex) override;
    void IDDL_Cancel() override;
    ovak::VWindow IDDL_GetParentWindow() override;

    ovak::VDropDown* GetDropDown() const { return fDropDown.get(); }
    int32_t GetSelectedIndex() const { return fSelectedIndex; }
    // After the record's choice list changed: an array the list shows gets
    // the new list's items (none when the list was detached).
    void ChoiceListChanged();
    // The values of the object's standard action ("fontSize" gives 8 to 72,
    // "zoom" the zoom levels) as a new registered list, each entry holding
    // the action that sets its value; null when the action has none.
    ovak::VTree* CreateStdActionsTree();
    // A list without a choice list or default values offers the values of
    // its standard action.
    void FillArrayWithStandardActions();

protected:
    void DoFormLoaded(bool inNewRecord) override;
    bool DoTakeFocus() override;
    bool DoLoseFocus(bool inValidate) override;
    // A copy shows an array variable (none given: one made from its record).
    VFormObject_runtime* DoDuplicate(VDuplicateFromObjectParam& ioParams, obj** inRecord) override;

private:
    void _CreateDropDown();
    ovak::VString Localized(const ovak::VString& inText) const;
    void _BuildItems(std::vector<ovak::VString>& outItems, ovak::VString& outCurrent, bool inForRebuild);
    void _PrepareDDForDisplay();
    bool _TrackDropDown(const ovak::VPoint& inLocal);
    bool _SetValueFromDD(int32_t inPosition);
    bool _DoSynchronizeData();
    void _DestroyControl();

    int32_t fSelectedIndex = -1;
    int32_t fDataStamp = -1;
};

// A pop-up menu over a hierarchical list: the list reference is the
// object's value, the selected item its title; a click pops up a menu with
// a sub-menu for each sub-list, numbered in pre-order from 1.
class VFormObject_PopUpMenu : public VFormObject_Control,
                              public ovak::IDropDownListener,
                              public ovak::IMenuDelegate,
                              protected VFormObject_ListControlBase {
public:
    int32_t GetUserType() const override { return 13; }
    using VFormObject_Control::VFormObject_Control;
    ~VFormObject_PopUpMenu() override;

    // inPosition: the item's pre-order position (-1 or null item: none).
    // False when the position is already the selected one.
    bool SetPopUpMenuSelectedItem(const ovak::VTreeItem* inItem, int32_t inPosition);
    // The selected item (null for none) and its position (0 for none).
    int32_t GetPopUpMenuSelectedItem(const ovak::VTreeItem** outItem) const;
    // The list shown (retained by the caller's reference), or null.
    ovak::VTree* GetList() const;
    // The menu built for the last click (null before one or after idle).
    ovak::VMenu* GetLastMenu() const { return fMenu.Get(); }
    // The choice list of the object's attributes changed after the form was
    // loaded: the menu shows the new list (nothing when it was taken away),
    // with no item selected.
    void ChoiceListChanged();

    bool DoMouseDown(const ovak::VPoint& inLocal, bool inDoubleClick, bool inSecondaryButton) override;
    bool DoKey(uint16_t inKeyCode, const ovak::VString& inText) override;
    void DoListWindowIdle() override;
    void DoPaint(ovak::VGraphicContext* inContext, bool inPrinting) override;
    void GetTitle(ovak::VString& outTitle) const override;

    void IDDL_Select(int32_t inIndex) override;
    void IDDL_Cancel() override;
    ovak::VWindow IDDL_GetParentWindow() override;
    bool DoMenuItemSelected(int32_t inIndex, ovak::VMenuItem* inItem) override;

protected:
    void DoFormLoaded(bool inNewRecord) override;
    bool DoSynchronize(bool inPending) override;
    // A copy shows a variable (none given: one made from its record) and
    // starts with the same list and selected item.
    VFormObject_runtime* DoDuplicate(VDuplicateFromObjectParam& ioParams, obj** inRecord) override;

private:
    void SetupObject();
    void _ReportChoice(int32_t inPosition);

    int32_t fSelectedPosition = 0;
    uint64_t fSelectedSerial = 0;
    int32_t fChosenPosition = -1;
    int32_t fListRefSeen = 0;
    ovak::VRefPtr<ovak::VMenu> fMenu;
    // The list the form built, which the object's value names.
    ovak::VRefPtr<ovak::VTree> fOwnedList;
};

// A combo box: a text entry whose list window proposes values. Bound to an
// array, the text is element 0 and the list shows elements 1 to N; bound
// to a plain value, the list shows the choice list or the default values.
class VFormObject_ComboBox : public VFormObject_TextEdit,
                             public ovak::IDropDownListener,
                             protected VFormObject_ListControlBase {
public:
    int32_t GetUserType() const override { return 11; }
    using VFormObject_TextEdit::VFormObject_TextEdit;
    ~VFormObject_ComboBox() override;

    bool DoMouseDown(const ovak::VPoint& inLocal, bool inDoubleClick, bool inSecondaryButton) override;
    bool DoListWindowKey(uint16_t inPlatformKeyCode, const ovak::VString& inText) override;
    bool DoListWindowClick(const ovak::VPoint& inGlobal) override;
    void DoListWindowIdle() override;
    void GetEntryFilteredKeys(std::vector<uint16_t>& outKeys) const override;
    void DoPaint(ovak::VGraphicContext* inContext, bool inPrinting) override;

    void IDDL_Select(int32_t inIndex) override;
    void IDDL_Cancel() override;
    ovak::VWindow IDDL_GetParentWindow() override;

    // The edit actions of its text ("undo", "redo", "cut", "copy", "paste",
    // "clear", "selectAll"), in place of the text entry's; their states
    // only while it has the focus.
    bool IAH_InvokeAction(const ovak::VString& inAction) override;
    void IAH_GetActionsStatus(ovak::V8ZActionUIStateCollection& ioActions) override;

    ovak::VDropDown* GetDropDown() const { return fDropDown.get(); }
    // Typed text into the value: element 0 of an array (parsed by the
    // array's kind; text arrays with automatic insertion append a new
    // text), else the value's text.
    void SetArrayElementFromText(const ovak::VString& inText);

    bool GetTextValueForInput(ovak::VString& outText) override;
    bool GetTextValueForDisplay(ovak::VString& outText, int32_t* outJustification) override;
    // The text area inside the combo frame (its look says where).
    ovak::VRect GetTextRect() const override;
    // Described as a control (data source, focusability, shortcut, action)
    // with its lists, format, insertion, placeholder and filter, not as a
    // text entry.
    ovak::VJSONObject* RetainJSONDescription() const override;

protected:
    void DoFormLoaded(bool inNewRecord) override;
    // Not in a query by example, nor over a missing or dimmed source.
    bool DoIsFocusable(int32_t inMode) const override;
    bool DoLoseFocus(bool inValidate) override;
    bool DoValidateInput() override;
    // A copy shows an array variable (none given: one made from its record).
    VFormObject_runtime* DoDuplicate(VDuplicateFromObjectParam& ioParams, obj** inRecord) override;

private:
    bool IsArraySource() const;
    void _CreateDropDown();
    void DoTrackCombo(const ovak::VPoint& inGlobal);
    void _SetValueFromDD(int32_t inPosition);
    void _DestroyControl();
    void ReportArrowKey();
    bool InArrowZone(const ovak::VPoint& inLocal) const;

    std::vector<ovak::VString> fItems;
};
