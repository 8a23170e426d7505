// The runtime object of an active object (entries, buttons, check boxes,
// radio buttons, menus and lists, rulers, tab controls, picture buttons,
// the styled-document area): its data source made from the record, its
// method reference, the default and initial values set when the form
// loads, and the factory that builds the class of each active kind.
// The classes the factory builds for kinds shown by dedicated controls
// behave as plain controls until those controls are built.
// Thread rule: used on the process that runs its form.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "forms/objects/VFormObject_runtime.h"
#include "platform/core/VCriticalSection.h"
#include "values/VLocalizedReference8Z.h"

class VEntryFilterMask;
namespace ovak {
class VFont;
class VFontMetrics;
class VGraphicContext;
}

// What the font and colour pickers were last opened for. One set for the
// whole application (there is one picker of each), read and written under
// VFormObject_Control::fFontColorDlgMutex.
struct VFontColorDlgParams {
    // The font picker: for the whole object (its font in the form), else
    // for the selection of a styled text.
    bool fFontWholeObject = true;
    // The colour picker: for the whole object, else for the selection of a
    // styled text; the text colour, else the back colour; the kind of
    // styled-document node it was opened for (9: none) and the rectangle it
    // was given.
    bool fColorWholeObject = false, fColorSetsTextColor = false;
    int32_t fNodeType = 9;
    bool fHasRect = false;
    ovak::VRect fRect;
};

class VFormObject_Control : public VFormObject_runtime {
public:
    // The shared picker parameters and their lock (held only while the
    // values are copied).
    static ovak::VCriticalSection fFontColorDlgMutex;
    static VFontColorDlgParams gFontColorDlgParams;
    static void SetFontPickerParams(bool inWholeObject);
    static void SetColorPickerParams(bool inForeground, bool inWholeObject);
    static VFontColorDlgParams GetFontColorDlgParams();

    // inSource: the data source to show (retained), or null for one made
    // from the record.
    explicit VFormObject_Control(VFormContext* inContext = nullptr, obj** inRecord = nullptr, int16_t inPage = 0,
                                 VDataSource* inSource = nullptr, const ovak::VJSONObject* inDefinition = nullptr);
    ~VFormObject_Control() override;

    // The runtime object of an active object record (or of a styled-document
    // area): owned by the caller; null for kind 6, which builds nothing.
    static VFormObject_runtime* Instantiate(VFormContext* inContext, obj** inRecord, int16_t inPage,
                                            VDataSource* inSource, const ovak::VJSONObject* inDefinition = nullptr);
    // Objects that built-in dialogs hold under a fixed name and whose kind
    // lives in a library above the forms (the editing area of a form
    // editor's window): the maker registered for the name builds the
    // object of a record of that name in a built-in dialog's form, in place
    // of the control (a null answer leaves the control). Registering a
    // null maker removes the name. Registered at start-up, before any form
    // opens.
    using DialogObjectMaker = VFormObject_runtime* (*)(VFormContext* inContext, obj** inRecord, int16_t inPage,
                                                       const ovak::VJSONObject* inDefinition);
    static void RegisterDialogObjectMaker(const ovak::VString& inName, DialogObjectMaker inMaker);
    static DialogObjectMaker FindDialogObjectMaker(const ovak::VString& inName);
    // The data source the record describes (one count for the caller):
    // buttons bind the variable they name (an interprocess one after the
    // lozenge or "<>"), other kinds the expression they give, objects that
    // give none a temporary variable; a subform the expression it is bound
    // to, else none. Null without a language context.
    static VDataSource* CreateDataSource(VFormContext* inContext, obj** inRecord);

    // The active kind of the record (0 for a styled-document area).
    uint8_t GetControlKind() const;
    // The object type the language reports for the kind.
    int32_t GetUserType() const override;
    static int32_t GetUserTypeOfKind(uint8_t inKind);

    // The display format (a button's title, an entry's format) through the
    // localization of the form, with the object's canonical path: a text
    // localized replaces the record's format. Nothing for styled-document
    // areas and three-dimensional buttons (their parameter string).
    void SetupFormat();
    // The table and field the object is bound to, through its data source;
    // false (nothing written) when it is bound to no field.
    bool GetCrit(ovak::VDB8ZTableProxy** outTable, int16_t* outField) const override;
    // The default value of the record applied to the data source.
    void LoadDefaultValue();
    // Buttons and other numeric controls bound to a variable start at 0.
    void InitializeDataSourceValue();
    // Numeric controls bound to a variable keep a number (booleans for the
    // kinds that show one); any other value becomes 0.
    void CheckDataSourceValueKind();
    // Fills the data source's array with the lines of inValues (separated
    // by carriage returns or line feeds, empty lines kept) and selects an
    // element (inElement -1: none asked for). False when the source cannot
    // hold a text array.
    bool SetDefaultValues(const ovak::VString& inValues, int32_t inElement);

    // A click or a double click (inEvent 4 or 13): the object's event and
    // its standard action (inAction, or its own when null), the event first
    // except for "deleteRecord", whose event runs only when the deletion
    // goes ahead.
    void Invoke(int32_t inEvent, const ovak::VString* inAction = nullptr);
    // The event of a button or another active object the user used: run
    // for the object unless the form is used for a query by example, where
    // only the criteria count and no object method runs (the standard
    // actions still do). Gives whether the event was run.
    bool RunButtonEvent(int32_t inEvent);

    // Values as text and typed text back (VFormObject_ControlValues.cpp).
    // The display format text (empty for none or a coded format, and for a
    // text criterion of a query by example).
    ovak::VString GetFormatText() const;
    // The entry filter of the record (empty for none); setting an empty
    // one removes it.
    ovak::VString GetEntryFilter() const;
    void SetEntryFilter(const ovak::VString& inFilter);
    // The value in its entry form (shaped by a positional entry filter),
    // and in its display form with the display format (outJustification:
    // 9 for numbers, else 0).
    // Objects that show another part of their value (an array's element)
    // give their own.
    virtual bool GetTextValueForInput(ovak::VString& outText);
    virtual bool GetTextValueForDisplay(ovak::VString& outText, int32_t* outJustification);
    // The text being typed: entries with an edit view keep it there.
    virtual bool IsEditedTextDirty() const { return IsModified(); }
    virtual void SetEditedTextDirty(bool inDirty) { SetModified(inDirty); }
    virtual ovak::VString GetEditedText() const { return GetEditText(); }
    virtual void SetEditedText(const ovak::VString& inText) { SetEditText(inText, IsModified()); }
    virtual void DoSelectAll() {}
    // The mask of the entry filter (one count for the caller), or null.
    // Without a filter of its own, a control that has the focus answers
    // the empty mask of its value kind.
    virtual VEntryFilterMask* RetainEntryFilterMask() const;
    // Entries keep a filter of their own and take no mask on the focus.
    virtual bool KeepsOwnEntryFilter() const { return false; }
    // What the language reads back of the control: the object's
    // description with, from its record as it is now, its data source,
    // memorized value, focusability, shortcut and action and the settings
    // of its kind. Null for a record that is not an active object. A new
    // object, one count for the caller.
    virtual ovak::VJSONObject* RetainJSONDescription() const;
    // Converts typed text (through the entry filter mask) to the value of
    // the object's kind, checks it, and stores it; false, with the alert
    // shown unless cancelling, when the text is refused.
    bool Transhte(bool inCancelling, int32_t inRecordNumber, ovak::VString& ioText);
    // The kind typed text converts to: a field's own kind, whatever the
    // record declares (a form's input without a type hint declares text);
    // a variable's declared kind, else the kind it holds. Arrays give their
    // element kind.
    uint8_t GetEntryValueKind() const;
    // Whether the value may be stored in the field the object shows: false,
    // after the alert, when the field is unique and another record than
    // the one edited (inRecordNumber, -1 for the table's current one)
    // holds the value. True for objects that show no field.
    bool TestUnique(const champvar_template<256>& inValue, int32_t inRecordNumber);
    // Whether the object takes a text criterion of a query by example (a
    // field of the form's table other than a Boolean one).
    bool IsTextCriterion() const;
    // Whether the record's required list lacks the text or its excluded
    // list holds it (outMessage: the alert's text).
    // inValue, when given, is the value the text converted to: a number is
    // looked up in the lists by value (their ranges and tolerance).
    bool IsRefusedByLists(const ovak::VString& inText, ovak::VString& outMessage,
                          const champvar_template<256>* inValue = nullptr) const;
    // Whether a converted value lies outside the minimum or maximum of the
    // entry attributes (numbers against a number bound, dates against a
    // date bound, times against a time bound), with the alert's message.
    bool IsOutOfBounds(const champvar_template<256>& inValue, ovak::VString& outMessage) const;
    // Validates the typed text of the object when it changed: converted
    // and stored, then On Data Change while the object has the focus. A
    // refused text is put back whole and selected (unless a positional
    // mask shapes it) and stays typed. True when the entry may go on.
    bool ValidateTextInput(bool inTabbing, bool inConvert);
    // Whether the object's field or variable may be typed into now.
    bool _IsFieldEnterable() const;
    // Which controls may take the focus: none while the data entry does
    // not edit its record, none whose record is not focusable (or, by
    // Tab, not reachable by Tab), only the kinds that take keys, never a
    // dimmed one, and the push buttons, radio buttons, check boxes and
    // rulers only when the drawing handler lets such a control take it.
    // A form run for a query by example takes criteria only: the objects
    // of its fields that can be entered are focusable, no other.
    bool DoIsFocusable(int32_t inMode) const override;
    bool DoIsFocusableInList(int32_t inMode, int32_t inRow) const override;
    // A dimmed control takes no click; in a list row a non-enterable
    // entry takes none, nor an object over a field that cannot be entered.
    bool DoAcceptClic() const override;
    bool DoAcceptClicInList(int32_t inRow) const override;
    // Whether the control opens a list of its own under it (drop-down lists).
    virtual bool IsDropDown() const { return false; }
    // Whether the drawing handler lets a control of the object's look take
    // the keyboard focus.
    bool _HandlerLetsTakeFocus() const;
    // The tip: the developer's tip while it is asked for, else the one the
    // language set, else the record's, else (bound to a field) the field's
    // own; references in it are replaced by their values.
    void GetTipText(ovak::VString& outText, const VFormObjectRef* inReference) const override;
    // The developer's tip names what the object shows: a styled-document
    // area's expression or a variable ("variable: ..."), or the table and
    // field numbers of a field ("table: ... field: ...").
    void GetDebugTipText(ovak::VString& outText) const override;
    // The keys the data entry handles itself for the object, whatever its
    // entry filter: tab, return and enter.
    virtual void GetEntryFilteredKeys(std::vector<uint16_t>& outKeys) const;
    // The view's justification of a record's one: 8 left 1, 9 right 2,
    // 11 centre 3, others left.
    static int32_t EightZJustToVMultiStyleTextEditJust(unsigned char inJustification);
    // The entries of a few built-in dialogs ("explo_comment",
    // "vAutoComment", "G4_1_Box_One", "G5_1_Box_One", "SQL_C_mess2",
    // "MES_C_mess1") are styled texts whatever their record says.
    static bool IsStyledByName(const ovak::VString& inName);
    // Mouse, keys and shortcuts of the simple control kinds (points in the
    // form's coordinates). DoMouseDown follows a click on the kinds that
    // track one; false when the object did not take it (no tracker), so
    // the caller's plain click handling applies. While the object holds
    // the data entry's capture, moves and idle moments go to it, and the
    // mouse up ends the click: the value and the click event follow.
    virtual bool DoMouseDown(const ovak::VPoint& inLocal, bool inDoubleClick, bool inSecondaryButton);
    virtual void DoMouseMove(const ovak::VPoint& inLocal);
    // The mouse moves over the object with no button down (the base does nothing).
    virtual void DoMouseHover(const ovak::VPoint& inLocal) { (void)inLocal; }
    void DoMouseCaptureIdle(const ovak::VPoint& inLocal);
    virtual void DoMouseUp(const ovak::VPoint& inLocal);
    // A press held long enough (the tracker's long click): the object's
    // long-click event.
    virtual void DoLongClick();
    // A click on the pop-up arrow of a three-dimensional button: the
    // object's alternate-click event.
    virtual void DoAlternateClick();
    // Whether the last mouse down was taken by a tracker.
    bool IsClickTracked() const { return fClickTracked; }
    // Set while a button is drawn pressed by its keyboard shortcut.
    bool IsPressedByShortcut() const { return fPressedByShortcut; }
    // The keyboard shortcut (or space and return on buttons): false when
    // the object is hidden or dimmed.
    bool DoShortcut();
    // Space, return and the arrows of radio groups; true when handled.
    virtual bool DoKey(uint16_t inKeyCode, const ovak::VString& inText);
    // Whether the focused object takes the keys of DoKey (controls, and
    // the entries that are controls).
    virtual bool TakesControlKeys() const { return !IsEntry(); }
    // The list window of a control that has one (drop-down lists, combo
    // boxes): a key for the focused object before the data entry's own
    // handling (platform key code), a press anywhere while its list is
    // open (global point), and an idle turn. True when taken.
    // After the shortcuts: the list window's keys, then those of DoKey.
    EFormKeyAnswer DoFormKey(EFormKeyStage inStage, const ovak::VKeyEvent& inKey) override;
    virtual bool DoListWindowKey(uint16_t inPlatformKeyCode, const ovak::VString& inText)
    {
        (void)inPlatformKeyCode;
        (void)inText;
        return false;
    }
    virtual bool DoListWindowClick(const ovak::VPoint& inGlobal)
    {
        (void)inGlobal;
        return false;
    }
    virtual void DoListWindowIdle() {}
    // Radio buttons of one group: by group name, or (in databases that do
    // not group them by name) by the first letter of their variables.
    bool IsInSameRadioGroup(const VFormObject_Control& inOther) const;
    // Sets the other radio buttons of the object's group to 0.
    void ClearRadios();
    // The cursor over the control: the resize cursors across a splitter
    // that is not dimmed; false (the caller keeps its own) otherwise.
    bool DoAdjustCursor(const ovak::VPoint& inLocal);

    // Drawing: the control through its description by kind, then its
    // appearance frame; a default button with its default mark.
    virtual void DoPaint(ovak::VGraphicContext* inContext, bool inPrinting);
    void DrawAppearance(ovak::VGraphicContext* inContext);
    // Whether the description of a push button carries the default mark.
    bool HasDefaultMark() const;
    // The rectangle to redraw by kind and handler (inLargest: the largest
    // the control may cover, as when it has the focus).
    ovak::VRect GetInvalRect() const override { return GetInvalRect(false); }
    ovak::VRect GetInvalRect(bool inLargest) const;
    // A splitter inside the form takes clicks 2 points beyond its sides.
    virtual bool DoHitTest(const ovak::VPoint& inPoint, int32_t inRow) const;
    // Sizes: the least the control may shrink to, the room its scroll
    // bars add, and its best size (the view size for kinds that measure
    // nothing).
    int32_t GetMinimalWidth() const;
    int32_t GetMinimalHeight() const;
    int32_t GetExtraRight() const;
    int32_t GetExtraBottom() const;
    void GetBestSize(ovak::VGraphicContext* inContext, int32_t& outWidth, int32_t& outHeight, int32_t inHint);
    // An automatic background of kind -16, or the record's fill mode 0.
    bool IsTransparent() const;
    // In list rows without a record, buttons, indicators, tab controls,
    // menus and combo boxes are hidden; in a list not entered in place,
    // buttons, tab controls, menus and combo boxes.
    bool IsVisibleInEmptyBodyList() const override;
    bool IsVisibleInNonEnterableBodyList() const override;

    // A splitter dragged by the user wrote its distance into its variable:
    // that value has been seen and moves nothing more.
    void NoteSplitterValue(int32_t inValue) { fLastSplitterValue = inValue; }

    // Paints the object inside the text antialiasing it asks for (see
    // ShouldEnableSubPixelAntialiasInLayer): every caller paints through here.
    void Paint(ovak::VGraphicContext* inContext, bool inPrinting);
    // Whether the object's texts may be drawn with coloured (subpixel)
    // edges: the opaque kinds drawn by the platform (push buttons, menus,
    // combo boxes and the like) say yes; check boxes, radio buttons, rulers
    // and the like draw over their background and keep grey edges; the
    // other kinds may when they are not transparent.
    bool ShouldEnableSubPixelAntialiasInLayer() const;
    // The object's font (one count for the caller): the record's, in the
    // standard family when it names none, at 12 points when it gives no size.
    virtual ovak::VFont* RetainVFont() const;
    // New metrics of inFont, or of the object's font when null (the caller
    // owns them). Measuring is the same on every surface, so the context is
    // not needed to measure and may be null.
    std::unique_ptr<ovak::VFontMetrics> _CreateMetrics(ovak::VGraphicContext* inContext,
                                                       const ovak::VFont* inFont) const;

protected:
    // The copy is a control of the same factory class.
    VFormObject_runtime* DoDuplicate(VDuplicateFromObjectParam& ioParams, obj** inRecord) override;
    // Entries validate the text typed into them.
    bool DoValidateInput() override;
    // Gives the data source the value memorized with the form's geometry.
    bool SetMemorizedValue(const ovak::VJSONValue& inValue);
    void DoFormLoaded(bool inNewRecord) override;
    // A value changed elsewhere is drawn again.
    bool DoSynchronize(bool inPending) override;
    // Buttons, radio buttons, check boxes and drop-down lists take no text:
    // the input method is off while one has the focus, and as it was after.
    // The control is drawn again (its focus ring).
    bool DoTakeFocus() override;
    bool DoLoseFocus(bool inValidate) override;

public:
    // The focused control is drawn again when its window turns active or
    // inactive: its focus ring follows the window's state.
    void DoActivate(bool inActive, bool inFlag) override;

protected:
    // Draws the object's description (with a forced draw state unless
    // inDrawState is negative), then its appearance.
    void PaintDescription(ovak::VGraphicContext* inContext, int32_t inDrawState = -1);
    // Follows a click with the object's tracker; false without one.
    bool _TrackControl(const ovak::VPoint& inLocal, bool inDoubleClick, bool inSecondaryButton);

private:
    bool fClickTracked = false;
    bool fIMEWasEnabled = true;   // the input method's state when the focus came
    // The mask a control that shows a typed value holds while it has the
    // focus (one count; null otherwise).
    VEntryFilterMask* fFocusMask = nullptr;
    bool fPressedByShortcut = false;
    // A splitter's variable as last read: only a new value moves it.
    int32_t fLastSplitterValue = 0;
};

// Whether the record's object acts as a push button: an active object of
// kind 2, 7, 8, 18, 28 or 29, or a picture button (27) whose options make it
// switch back when released.
bool IsPushButton(objectRecord inRecord);

// The control among inObjects (active and shown) whose keyboard shortcut
// is the key: its text (any case) or key code with the same Command,
// Shift, Option and Control modifiers; null when none.
VFormObject_Control* FindShortcutControl(const std::vector<VFormObject_runtime*>& inObjects,
                                         const ovak::VString& inText, uint16_t inKeyCode, uint32_t inModifiers);
// The key codes the controls read (space 32, return 13, the arrows 37 to
// 40) of a platform key code; 0 for any other key.
uint16_t ControlKeyCode(uint16_t inPlatformKeyCode);

// The runtime object of a styled-document area record (built by the area,
// which stands above the objects); owned by the caller.
VFormObject_Control* InstantiateStyledArea(VFormContext* inContext, obj** inRecord, int16_t inPage,
                                           VDataSource* inSource, const ovak::VJSONObject* inDefinition);

// The drop-down list, the hierarchical pop-up menu and the combo box are in
// VFormObject_ListControls.h; the styled-document area is in
// forms/styleddoc/detail/VFormObject_Write.h.

// The text entry object.
#include "forms/objects/VFormObject_TextEdit.h"
// The Boolean field object.
#include "forms/objects/detail/VFormObject_BooleanField.h"
// Picture buttons and picture pop-up menus.
#include "forms/objects/VFormObject_PictureControls.h"
