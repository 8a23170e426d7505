// The runtime object of one form object record, the base of every object
// of a running form: its identity (record, name, UUID, page), its design
// and view rectangles, where it lies in the bands of a list form, its
// hidden, enabled and dimmed states, its appearance, the invalidation
// requests that the form's synchronisation turns into redraws, the value
// it shows through its data source with the change stamp that tells when
// that value changed elsewhere (and a cache of values per list row), and
// the event cycles it starts with its method.
// Entries also keep the text being typed.
// Thread rule: used on the process that runs its form.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "forms/drawing/detail/VI_DrawnObject.h"
#include "forms/objects/VFormDurations.h"
#include "forms/objects/detail/VScriptRef.h"
#include "forms/records/VFormRecords.h"
#include "platform/core/VJSONValue.h"
#include "platform/core/VUUID.h"
#include "platform/core/VRefPtr.h"
#include "values/context/VFormObject.h"
#include "platform/webview/VWebAreaView.h"
#include "values/datasources/VDataSource.h"

class VEntryFilterMask;
class VFormContext;
class VFormGeometry;
class GCVI_Handler;
class VI_Tracker;
class saisierec;

namespace ovak {
class V8ZColor;
class V8ZDatabase;
class VDB8ZTableProxy;
class VGraphicContext;
class VPicture;
class VScrap;
class VWheelEvent;
class VKeyEvent;
class VMouseEvent;
class VIMEManager;
class VTipRef;
}   // namespace ovak

// Values of an object per list row, kept while they may be read and
// served while the form disables value access. Row -1 (no list or no
// current row) uses slot 0; row r uses slot r - base + 1 (base -1 at
// first); a row below the base clears the cache and becomes the base.
class VCVCache {
public:
    VCVCache() = default;
    ~VCVCache() { Clear(); }
    VCVCache(const VCVCache&) = delete;
    VCVCache& operator=(const VCVCache&) = delete;

    // Copies the value (when given) and the dimmed state (when given) for
    // the row; false when the row's slot cannot be held (nothing stored).
    bool SetValue(int32_t inRow, const VDSCell* inValue, const bool* inDimmed);
    // Copies the cached value out (false, and an undefined cell, when none
    // is cached) and the dimmed state (false when none). Without a cell the
    // answer is true.
    bool GetValue(int32_t inRow, VDSCell* outValue, bool* outDimmed) const;
    // Frees every value; the base row stays.
    void Clear();

    int32_t GetBaseRow() const { return fBaseRow; }
    size_t GetValueSlotCount() const { return fValues.size(); }
    size_t GetDimmedSlotCount() const { return fDimmed.size(); }

    // The most slots a cache holds: rows further from the base are not
    // cached (the array that would hold them is not allocated).
    static constexpr int64_t kMaxSlots = int64_t(1) << 20;

private:
    // The slot of a row in 64 bits (rows near the 32-bit limits do not
    // overflow), -1 for a row that no slot can hold.
    int64_t SlotOf(int32_t inRow) const;
    static size_t GrownLength(int64_t inSlot);

    std::vector<VDSCell*> fValues;
    std::vector<uint8_t> fDimmed;
    int32_t fBaseRow = -1;
};

// Reasons given when an object's design rectangle changes.
enum : int32_t {
    kDesignRectReason_User = 0,
    kDesignRectReason_Language = 2,
    kDesignRectReason_Printing = 4,
    kDesignRectReason_Geometry = 6,
};

// Zone bits of IsFiltered masks.
enum : int32_t {
    kFilter_Header = 0x1,
    kFilter_Body = 0x2,
    kFilter_Break = 0x4,
    kFilter_Footer = 0x8,
    kFilter_InvertZones = 0x10,
    kFilter_StrictZones = 0x20,
    kFilter_NoExternalAreas = 0x40,
    kFilter_ColoredHilight = 0x80,
    kFilter_ObjectBits = 0x100,
};

class VFormObject_runtime;

// The smallest rectangle holding both (an empty one adds nothing).
ovak::VRect FormUnionRect(const ovak::VRect& inA, const ovak::VRect& inB);

// One duplication of an object: the new name (empty: a name made from the
// source's), the data source the copy shows (null: one made from its
// record), where it stands (none: where the source stands).
struct VDuplicateFromObjectParam {
    ovak::VString fName;
    VFormObject_runtime* fSource = nullptr;
    ovak::VRefPtr<VDataSource> fDataSource;
    bool fHasRect = false;
    ovak::VRect fRect;
    bool fKeepName = false;
    bool fRefuseExistingName = true;

    // Radio buttons: the copy joins the source's group, or both form a new
    // one when the source has none.
    void SetupRadioGroup(VFormObject_runtime* inDuplicate) const;
};

class VFormObject_runtime : public VFormObject, public VI_DrawnObject {
public:
    // inPage: 0 for an object on every page. inDefinition: the object's
    // JSON definition when the form is a JSON form (retained), else null.
    VFormObject_runtime(VFormContext* inContext, obj** inRecord, int16_t inPage,
                        const ovak::VJSONObject* inDefinition = nullptr);
    ~VFormObject_runtime() override;

    // Identity.
    obj** GetRecord() const { return fRecord; }
    uint8_t GetType() const { return fRecord != nullptr && *fRecord != nullptr ? (*fRecord)->type : 0; }
    const ovak::VString& GetName() const { return fName; }
    // The object type number that the language reports (0: none).
    virtual int32_t GetUserType() const { return 0; }
    // Compares with a name that may hold the wildcard.
    bool MatchName(const ovak::VString& inName) const;
    // A reference designates the object by name (wildcard allowed) or by
    // the variable its data source is bound to.
    bool MatchForReference(const VFormObjectRef& inReference) const override;
    // The object designated by names, for the localization of its texts:
    // its name, its form's name and, for a form of a table, the table's
    // decorated name; empty when the object or the form has no name.
    void GetCanonicalURL(std::vector<ovak::VString>& outParts) const;
    // A plug-in area of the web viewer kinds ("!webc", "!webv").
    bool IsWebArea() const { return IsWebAreaRecord(fRecord); }
    static bool IsWebAreaRecord(obj** inRecord);
    const ovak::VUUID& GetUUID() const { return fUUID; }
    int16_t GetPage() const { return fPage; }
    const ovak::VJSONObject* GetDefinition() const { return fDefinition.Get(); }
    // A copy of the definition (an empty object without one), retained
    // for the caller: the base of a description that adds the current state.
    ovak::VJSONObject* RetainDefinitionCopy() const;
    // The description every object gives of itself (VFormObject_Description.cpp):
    // the definition copy with the state the methods may have changed
    // written over it: its rectangle ("left", "top", "right", "bottom"), its
    // sizing, its visibility, its border style, its drag and drop modes and
    // its events. Retained for the caller.
    ovak::VJSONObject* RetainBaseJSONDescription() const;
    // The whole description of an object of a kind that describes itself
    // beyond the base (null for the others, and for controls, which
    // describe themselves through VFormObject_Control).
    virtual ovak::VJSONObject* RetainOwnJSONDescription() const { return nullptr; }
    saisierec* GetZ() const;
    // Checks the object's spelling with the spelling dialog (text entries
    // and combo boxes); the base does nothing.
    virtual void SpellCheck() {}
    // The input method manager of the window's content view; null without
    // a data entry, its window or a content view.
    ovak::VIMEManager* GetIMEManager() const;
    ovak::V8ZDatabase* GetDatabase() const;
    // True when inContext is the object's form or one of the forms that
    // show it in their subforms.
    bool BelongsToFormContext(const VFormContext* inContext) const;
    bool IsInCurrentPage() const;
    // In the current page at every level of the subforms that show it.
    bool IsInVisiblePage() const;
    bool IsPageOpened() const { return fPageOpened; }
    // The object's category bits tested by IsFiltered masks.
    uint32_t GetFilterBits() const { return fFilterBits; }
    void SetFilterBits(uint32_t inBits) { fFilterBits = inBits; }
    // Sizing modes: 0 fixed, 1 move, 2 grow (move wins over grow).
    int32_t GetHorizontalSizing() const { return fHorizontalSizing; }
    int32_t GetVerticalSizing() const { return fVerticalSizing; }

    // The active object's record, null for other kinds.
    lienobj* GetActiveRecord() const;
    int32_t GetDrawnControlKind() const override;
    bool IsButton() const;   // push buttons, check boxes, radio buttons
    bool IsEntry() const;    // an enterable input
    bool IsSubform() const { return GetType() == kObjType_Subform; }
    // How the focus is asked for: the first object at open, by a click, by
    // keyboard navigation (Tab, the enter key), or without events.
    enum { kFocusMode_Open = 0, kFocusMode_Click = 1, kFocusMode_Keyboard = 2, kFocusMode_NoEvents = 4 };
    // Hidden objects never take the focus; otherwise the object's own rule
    // for the mode (DoIsFocusable).
    bool IsFocusable(int32_t inMode = kFocusMode_Click) const;
    // The same for the object in a list row (-1: the row being edited).
    bool IsFocusableInList(int32_t inMode, int32_t inRow = -1) const
    {
        return !IsHidden() && DoIsFocusableInList(inMode, inRow);
    }
    // Whether an empty entry refuses validation ("mandatory" of the form).
    bool IsMandatory() const;

    // Rectangles. The design rectangle is the record's; the view rectangle
    // is where the form shows it for a list row (-1: the current row).
    virtual ovak::VRect GetDesignRect() const;
    void GetViewRect(ovak::VRect& outRect, int inRow) const override;
    ovak::VRect GetViewRect(int32_t inRow = -1) const
    {
        ovak::VRect rect;
        GetViewRect(rect, inRow);
        return rect;
    }
    // Writes the record's rectangle: an object moving into or out of a
    // list's body closes and opens its page around it; others redraw
    // their old and new places when asked to. The form is told after.
    bool SetDesignRect(const ovak::VRect& inRect, bool inInvalidate, int32_t inReason);
    // The rectangle in form coordinates (moving and sizing write it back
    // to the record so that the geometry survives reloading the chain).
    void SetBounds(const ovak::VRect& inRect) { (void)SetDesignRect(inRect, true, kDesignRectReason_User); }
    bool HitTest(const ovak::VPoint& inLocal) const;
    // The view rectangle grown by the appearance's inset.
    virtual ovak::VRect GetInvalRect() const;
    ovak::VRect InsetRectForAppearance(const ovak::VRect& inRect) const;
    // The form's bounds, cut to the object's band in a list form.
    ovak::VRect GetClipRect() const;

    // List bands (all false outside list forms).
    bool IsInBody(bool inStrict) const;
    bool IsInHeader(bool inStrict) const;
    bool IsInBreak(bool inStrict) const;
    bool IsInFooter(bool inStrict, bool inUnbounded) const;
    // Selects objects for iterators by a mask of zone and category bits
    // (-1: every object).
    bool IsFiltered(int32_t inMask) const;
    bool IsCandidateForColoredHilight() const;

    // Hidden, enabled, dimmed.
    bool IsHidden() const;
    void SetHidden(bool inHidden);
    bool IsVisible() const { return !IsHidden(); }
    void SetVisible(bool inVisible) { SetHidden(!inVisible); }
    bool IsEnabled() const;
    void SetEnabled(bool inEnabled);
    bool IsDimmed() const;
    bool IsDataSourceDimmed() const;
    void SetDataSourceDimmed(bool inDimmed);
    // Shown and reachable now: not hidden, page opened, and in a list's
    // body only while the list is edited and by the row's visibility.
    bool IsActive() const;

    // Whether the object shows in the body rows of a list that hold no
    // record, and in the rows of a list whose records are not entered in
    // place (controls hide the kinds that act only on an edited record).
    virtual bool IsVisibleInEmptyBodyList() const { return true; }
    virtual bool IsVisibleInNonEnterableBodyList() const { return true; }

    // The form shows another page (every object of the page shown is told).
    virtual void PageChanged(int32_t inPage) { (void)inPage; }

    // The help tip: the text a method gave, else the text of the record's
    // tip reference in the database's help tips ("" for none). A list box
    // answers for the column or header the reference designates.
    virtual void GetTipText(ovak::VString& outText, const VFormObjectRef* inReference) const;
    virtual void SetTipText(const ovak::VString& inText, const VFormObjectRef* inReference);
    // The text of a help tip reference in the database's help tips, in the
    // form's language context (without them a tip by name gives its name).
    void GetHelpTipText(const ovak::VTipRef& inTip, ovak::VString& outText) const;
    // The developer's tip: while the design process exists and Control and
    // Shift are both down, an object of a form outside the built-in dialogs
    // tells what it is instead of its help tip. IsDebugTipAsked gives
    // whether that holds now; ShowDebugTip shows the tip at the global
    // point and gives true, else does nothing.
    bool IsDebugTipAsked() const;
    bool ShowDebugTip(const ovak::VPoint& inGlobal) const;
    // How long the object took to paint in the recent drawing cycles of its
    // data entry (made at the first request with inCreate); null when none.
    // Not retained for the caller.
    VFormDurations* GetPaintDurations(bool inCreate)
    {
        if (!fPaintDurations && inCreate)
            fPaintDurations = ovak::AdoptRef(new VFormDurations);
        return fPaintDurations.Get();
    }
    // The developer's tip text: the object's name and design rectangle
    // ("name: ...\ntop: ... left: ... width: ... height: ...\n"); objects
    // bound to values add what they are bound to.
    virtual void GetDebugTipText(ovak::VString& outText) const;

    // Appearance (1 to 6; 0 none).
    int32_t GetAppearance() const { return fAppearance; }
    virtual void SetAppearance(int32_t inAppearance);
    // Draws the frame of the appearance around the view rectangle through
    // a look handler (null: the screen's) as an area of the object type;
    // a focused object may ask for the focus ring, drawn even without a
    // frame.
    void DrawAppearanceFrame(ovak::VGraphicContext& ioContext, int8_t inObjectType, bool inFocused = false,
                             bool inFocusRing = false, GCVI_Handler* inHandler = nullptr);

    // Invalidation. Requests are kept until Synchronize turns them into
    // redraws of the window; a whole-object request absorbs the rectangle
    // requests that follow it.
    bool IsInvalAllowed(bool inEvenIfHidden) const;
    void Inval(bool inEvenIfHidden, bool inWhole);
    // inRect is relative to the object's view rectangle.
    void InvalRect(const ovak::VRect& inRect) override { InvalRect(inRect, false); }
    void InvalRect(const ovak::VRect& inRect, bool inEvenIfHidden);
    void RequestInval(bool inEvenIfHidden = false);
    void RequestInvalRect(const ovak::VRect& inRect, bool inEvenIfHidden = false);
    bool IsInvalRequested(bool inClear);
    // Called on every object after an event or a statement ran: consumes
    // the pending request, letting DoSynchronize redraw what changed.
    virtual void Synchronize();

    // Memorized geometry. An object's entry holds its bounds, "hidden" when
    // hidden and, when it memorizes its value, "value"; a subform object
    // adds the nested bag of its form to inSubforms.
    bool CollectGeometry(ovak::VJSONObject& ioObjects, ovak::VJSONObject& ioSubforms);
    // Whether the value is memorized with the geometry (a list box keeps
    // its own setting).
    virtual bool GetMemorizeValue() const;
    // Takes the memorized bounds of its entry (when it holds one).
    void ApplyGeometry(const VFormGeometry& inGeometry);
    // The entry's "value", undefined without one.
    ovak::VJSONValue GetInitialValueFromGeometry() const;
    const ovak::VJSONObject* GetGeometryEntry() const { return fGeometryEntry.Get(); }

    // Form and page life. At loading the object takes its entry of the
    // form's memorized geometry and hides itself when the entry says so.
    void FormLoaded(bool inReloading);
    void PageOpened(int32_t inPage);
    void PageClosed(int32_t inPage);
    // The form holding the object took a new size and its objects were
    // laid out again (nothing here; objects with inner content pass it on).
    virtual void AfterFormResized() {}
    // The object's view rectangle is compared with the one it had last
    // time; a change is told to the object (DoViewRectChanged).
    void ViewRectChanged(int32_t inReason);

    // The data source (never null: a null source until one is set). The
    // object holds one count.
    VDataSource* GetDataSource() const { return fDataSource.Get(); }
    void SetDataSource(VDataSource* inSource);
    virtual void UpdateDynamicDataSource();
    uint8_t GetValueKind() const;
    // The kind the record declares (the kind typed text converts to).
    uint8_t GetDeclaredValueKind() const
    {
        const lienobj* record = GetActiveRecord();
        return record != nullptr ? record->valueKind : 0;
    }
    // The language name of the variable the record names (empty: none).
    ovak::VString GetDataSourceName() const;
    // Reads a copy of the value that the caller disposes of (through the
    // cache of the current row while value access is disabled, when
    // inUseCache); true on success.
    bool GetValue(VDSCell& outValue, bool* outDimmed, bool inUseCache);
    // Writes the value; inKeepInSync: a write over a value that had not
    // changed elsewhere keeps the object clean.
    bool SetValue(VDSCell& ioValue, bool inKeepInSync);
    bool GetLongValue(int32_t& outValue);
    bool SetLongValue(int32_t inValue);
    bool GetRealValue(double& outValue);
    bool SetRealValue(double inValue);
    bool GetTextValue(ovak::VString& outValue);
    bool SetTextValue(const ovak::VString& inValue);
    void ClearValueCache() { fValueCache.Clear(); }
    const VCVCache& GetValueCache() const { return fValueCache; }
    // Dirty when the data source's stamp differs from the one last seen;
    // inUpdate takes the new stamp (unless value access is disabled).
    bool IsDirty(bool inUpdate);
    void ResetDirty(bool inForce);
    // The object reads its value again from its data source at the next
    // synchronisation (its value counts as changed) and is redrawn.
    void MarkForRefresh()
    {
        fValueStamp = -1;
        RequestInval();
    }
    int32_t GetValueStamp() const { return fValueStamp; }

    // A variable data source for an object that names none: a fresh
    // process variable of the kind (an empty array of it when asked or
    // for array kinds; left undefined for kinds 5 and 12). Owned by the
    // caller; null without a language context.
    static VDataSource* CreateDataSourceForTemporaryVariable(VFormContext* inContext, uint8_t inKind, bool inAsArray);
    // The value as the text an entry starts with, and as the text shown
    // with a format (outJustification 9 for numbers, else 0). False for
    // kinds they do not convert (the text is emptied).
    static bool ConvertValueForInput(const VDSCell& inValue, ovak::VString& outText);
    // The same with the entry filter mask (null for none) and the date
    // format of the display format (0 for none): a date is written with a
    // full year when the mask expects exactly 8 characters, or, without a
    // positional mask, when the format is 7 or 15; otherwise with the short
    // year (format 4).
    static bool ConvertValueForInput(const VDSCell& inValue, const VEntryFilterMask* inMask, int32_t inDateFormat,
                                     ovak::VString& outText);
    static int32_t InputDateFormat(const VEntryFilterMask* inMask, int32_t inDateFormat);
    static bool ConvertValueForDisplay(const VDSCell& inValue, const ovak::VString& inFormat, ovak::VString& outText,
                                       int32_t* outJustification);

    // Duplication: a copy of the object and its record under a new name,
    // taken into the form; null (nothing changed) for a binding of kind 23
    // or 40, an existing name while existing names are refused, or a
    // record that cannot be copied.
    VFormObject_runtime* Duplicate(VDuplicateFromObjectParam& ioParams);
    // The name of a copy: the trailing number of the source's name plus one
    // (counting up past the names taken); false when no free name is found
    // within a bounded search.
    template <class Exists>
    static bool MakeDuplicateName(const ovak::VString& inSource, Exists&& inExists, ovak::VString& outName);

    // Clicks and focus. AcceptClic: whether a click reaches the object (in
    // a list, for a row; -1 the current row).
    bool AcceptClic(int32_t inRow, bool inCheckVisible) const;
    // Takes the focus in the data entry and reports onGettingFocus; a body
    // object of a list only while the list is edited.
    bool TakeFocus();
    // Gives the focus up: with inValidate what was entered is validated
    // first and onLosingFocus reported; false (the focus stays) when the
    // validation refuses or one already runs.
    bool LoseFocus(bool inValidate);
    bool ValidateInput();
    bool IsFocused() const;
    // Self: the part's own pointer when its method gives one, else the
    // pointer of the object's variable or field.
    V8ZPointer* RetainSelfPointer(VScriptRef* inScript, int32_t inEvent) override;
    void GetSelfName(ovak::VString& outName) const override { outName = GetName(); }
    // The application's edit commands ('CLER', 'COPY', 'CUT ', 'DUPL',
    // 'PAST', 'REDO', 'SLAL', 'UNDO') invoked on the object as the standard
    // actions of the same meaning; false for any other code, and for an
    // object that takes no actions or does not take that one.
    virtual bool DoProcess8ZCommand(uint32_t inCode, int32_t inParam1, int32_t inParam2);
    // The window of the form became active or inactive (inFlag: the
    // change comes with the focus moving inside the form).
    virtual void DoActivate(bool inActive, bool inFlag)
    {
        (void)inActive;
        (void)inFlag;
    }

    // Methods and cycles.
    VScriptRef* GetScript() const { return fScript.get(); }
    void SetScript(std::unique_ptr<VScriptRef> inScript) { fScript = std::move(inScript); }
    virtual bool IsScriptOk(int32_t inEvent, int32_t* outEffectiveEvent) const;
    // Reports inEvent through the data entry's cycle (object method, then
    // the form methods); inResetKind 2 marks a losing-focus cycle and
    // clears the modified-in-cycle marks of the form's table and of the
    // bound field's table first, 1 those of the form's table only. The
    // result of the methods, 0 when nothing ran.
    int32_t CallCycle(int32_t inEvent, int32_t inResetKind = 0, bool inFlag = true);
    // The table and field the object is bound to; false (nothing written)
    // when it is bound to no field. Only controls are.
    virtual bool GetCrit(ovak::VDB8ZTableProxy** outTable, int16_t* outField) const
    {
        (void)outTable;
        (void)outField;
        return false;
    }
    // Runs the object's method directly, outside a cycle; false when it
    // has none for the event.
    virtual bool ExecuteScript(int32_t inEvent, int32_t* outResult);

    // The text typed into an entry since it got the focus, and whether it
    // changed.
    const ovak::VString& GetEditText() const { return fEditText; }
    void SetEditText(const ovak::VString& inText, bool inModified)
    {
        fEditText = inText;
        fModified = inModified;
    }
    bool IsModified() const { return fModified; }
    void SetModified(bool inModified) { fModified = inModified; }

    // Mouse tracking. The object keeps one tracker while the mouse is down
    // on it: CreateTracker makes it once (false when its control is not
    // tracked), RetainTracker gives it with one count (null when none),
    // ReleaseTracker drops it.
    bool CreateTracker();
    VI_Tracker* RetainTracker() const;
    void ReleaseTracker();
    // Gives the data entry's mouse capture up when the object holds it.
    void ReleaseCapture();
    // The form events the object's method is called for; false (and no
    // flag set) when the object has no method.
    bool GetScriptFlags(ovak::VBitField<64>& outFlags) const;
    // Replaces those events; false (and nothing kept) without a method.
    bool SetScriptFlags(const ovak::VBitField<64>& inFlags);
    // The handler that draws the object: the printing handler while its
    // form prints, else the screen handler.
    GCVI_Handler* GetLookHandler() const;
    // The selection colour of a list row over inBack: the look's colour
    // -13 for a list that looks focused, -11 otherwise, mixed into inBack
    // at 150 of 255.
    static ovak::VColor MixListSelectionColor(const ovak::VColor& inBack, bool inFocused, GCVI_Handler* inHandler);
    // While the list the object belongs to draws a highlighted row and the
    // object is in its body: the back colours (ioBack2 when given) become
    // the selection colours over them and, when the list looks focused,
    // ioText (when given) the look's selected text colour (-12). False,
    // nothing changed, otherwise.
    bool ChangeColorsForListSelection(ovak::VColor& ioBack, ovak::VColor* ioBack2, ovak::VColor* ioText) const;
    // The colours the object draws with, from its own fore and back
    // colours: with inForList, in a highlighted list row, the selection's
    // back colour, and the selected text colour when the object's own fore
    // colour (inFore) is automatic.
    void SelectColors(ovak::VColor& ioFore, ovak::VColor& ioBack, bool inForList, const ovak::V8ZColor& inFore) const;
    // Splitters and the buttons that act as one ("automaticSplitter");
    // *outVertical: the splitter is taller than wide.
    bool IsSplitter(bool* outVertical = nullptr) const;
    // The roll-over object of its form shows the part under the mouse
    // (-1 when the mouse is not over it).
    bool IsRollOver() const { return fRollOverPart >= 0 && IsVisible(); }
    int32_t GetRollOverPart() const { return fRollOverPart; }
    void SetRollOverPart(int32_t inPart) { fRollOverPart = inPart; }
    // The mouse over the object with no button down (points in the form's
    // coordinates): entering (inRow: the list row under it, -1 none),
    // moving inside and leaving. An object following a click gives the
    // moves to its tracker and reports nothing; otherwise a control whose
    // look shows the mouse over it keeps the part under the mouse and
    // redraws, and onMouseEnter, onMouseMove or onMouseLeave is reported.
    void HandleMouseEnter(const ovak::VPoint& inLocal, int32_t inRow);
    void HandleMouseMoveOver(const ovak::VPoint& inLocal);
    void HandleMouseLeave(const ovak::VPoint& inLocal);
    bool IsMouseOver() const { return fMouseOver; }
    // A point in the form's coordinates as the trackers read it (clamped
    // to 16 bits).
    static Point ToTrackerPoint(const ovak::VPoint& inLocal);
    // The texts a drawing shows: the title (a button's label, a group
    // box's title, a static text) and the parameter or display format of
    // an active object.
    virtual void GetTitle(ovak::VString& outTitle) const;
    virtual void GetFormat(ovak::VString& outFormat) const;
    bool ShouldShowFocusRing() const;
    // Whether the object's window looks active (true outside a window).
    bool WindowLooksActive() const;
    bool GetIsShowDragHilite() const { return fShowDragHilite; }
    void SetShowDragHilite(bool inOn) { fShowDragHilite = inOn; }
    // Sets the drag highlight; true when it changed (the object redraws).
    bool ShowDragHilite(bool inOn);
    // The object that takes a drag at a point of its form: itself when it
    // shows and lies under the point, else none.
    virtual VFormObject_runtime* FindDragTarget(const ovak::VPoint& inLocal);
    // The object redraws for a change of its drag state (also while hidden
    // with inEvenIfHidden).
    void InvalFromDragEvent(bool inEvenIfHidden) { Inval(inEvenIfHidden, true); }

    // Drag and drop. The settings of the record (active objects, subforms,
    // list boxes), null for objects that take no part.
    ovak::VDragDropSettings* GetDragDropSettings() const { return _GetDragDropSettings(false); }
    bool GetIsDraggable() const;
    bool GetIsDroppable() const;
    bool GetIsAutomaticDrag() const;
    bool GetIsAutomaticDrop() const;
    // Write one flag into the record's settings, made when it has none yet;
    // nothing for objects that take no part.
    void SetDraggable(bool inOn);
    void SetDroppable(bool inOn);
    void SetAutomaticDrag(bool inOn);
    void SetAutomaticDrop(bool inOn);
    // Called when a drag of the object starts, before its begin-drag-over
    // cycle: the object may put its data on the drag's pasteboard and change
    // the drag's action. Nothing for the base object.
    virtual void DoBeforeDrag(ovak::VScrap& ioScrap, uint32_t& ioAction)
    {
        (void)ioScrap;
        (void)ioAction;
    }
    // The picture a drag of the object shows under the mouse, and where the
    // mouse holds it, before its begin-drag-over cycle (whose method may
    // give another); false for none, as for the base object.
    virtual bool DoGetDragImage(ovak::VPicture& outPicture, ovak::VPoint& outOffset) const
    {
        (void)outPicture;
        (void)outOffset;
        return false;
    }
    // The steps at which the data entry offers a key to the objects, in this
    // order: kFirst, every key down and up, to the focused object; a key
    // down then goes to every object of the form (kEditingCell: a list box
    // editing a cell takes it), to the focused object before the form's
    // keyboard shortcuts and after them, and for Return or Enter (kReturn)
    // or any other key (kTyped) the form does not keep.
    enum class EFormKeyStage { kFirst, kEditingCell, kBeforeShortcuts, kAfterShortcuts, kReturn, kTyped };
    enum class EFormKeyAnswer {
        kPass,     // the form goes on with the key
        kUsed,     // the key is used up
        kUnused,   // the key goes no further and is reported unhandled
        kSeen      // (kFirst) seen: a key down goes on unless the form is done
    };
    // The object's answer to a key at one step; kPass for the base object.
    virtual EFormKeyAnswer DoFormKey(EFormKeyStage inStage, const ovak::VKeyEvent& inKey)
    {
        (void)inStage;
        (void)inKey;
        return EFormKeyAnswer::kPass;
    }
    // A scrolling key (kScrollKey_...) for the focused object's own form (a
    // page subform): true when it scrolled, and the form does not.
    virtual bool DoFormScrollKey(uint16_t inScrollKey)
    {
        (void)inScrollKey;
        return false;
    }
    // The steps at which the data entry offers the mouse to an object:
    // kCaptured, every move and release while it holds the capture; kDrop,
    // the release of a drag its own view started; kRelease, the release
    // over it that no capture took; kReleaseAnywhere, every release, to
    // every object of the form. inWindowLocal in the window, inFormPoint in
    // the object's form. True when the object used the event up.
    enum class EFormMouseStage { kCaptured, kDrop, kRelease, kReleaseAnywhere };
    virtual bool DoFormMouse(EFormMouseStage inStage, const ovak::VMouseEvent& inMouse,
                             const ovak::VPoint& inWindowLocal, const ovak::VPoint& inFormPoint)
    {
        (void)inStage;
        (void)inMouse;
        (void)inWindowLocal;
        (void)inFormPoint;
        return false;
    }
    // The keys the form keeps, by key code or by the text typed: Tab moves
    // the focus, Return and Enter accept, Escape cancels.
    static bool IsTabKey(const ovak::VKeyEvent& inKey);
    static bool IsReturnKey(const ovak::VKeyEvent& inKey);
    static bool IsEscapeKey(const ovak::VKeyEvent& inKey);
    // The wheel turned over the object, at inFormPoint in the object's form:
    // true when the object scrolled (its rows, its text, its view); the
    // form then scrolls no further. Nothing for the base object.
    virtual bool DoFormScrollWheel(const ovak::VWheelEvent& inWheel, const ovak::VPoint& inFormPoint)
    {
        (void)inWheel;
        (void)inFormPoint;
        return false;
    }
    // Whether a drag carrying this pasteboard may pass over the object:
    // droppable, and, in a database that takes no drops from elsewhere
    // (its drop flag), only this application's own drags of form objects.
    bool CanAcceptDrag(const ovak::VScrap& inScrap) const;
    // Whether the record's kind can start a drag: every record of type 1,
    // and active objects of the kinds that can be dragged.
    bool CanKindBeDragged() const;
    // Where a drop would land inside the object: -1 and -1 for objects
    // without rows; list-like objects give the row and the column.
    virtual void GetDropPosition(int32_t& outFirst, int32_t& outSecond) const
    {
        outFirst = -1;
        outSecond = -1;
    }
    // The state of the drag passing over the object: whether the last
    // drag-over cycle accepted it, and the drop action it answers.
    bool GetDragAccepted() const { return fDragAccepted; }
    void SetDragAccepted(bool inAccepted) { fDragAccepted = inAccepted; }
    uint32_t GetDropAction() const { return fDropAction; }
    void SetDropAction(uint32_t inAction) { fDropAction = inAction; }
    // Accepted flag, drop action and highlight cleared.
    void ClearDragState();

protected:
    // The settings of the record (null for objects that take no part);
    // with inCreate, made empty when the record has none yet.
    ovak::VDragDropSettings* _GetDragDropSettings(bool inCreate) const;
    // The tracker that fits the object (the look handler's choice).
    virtual VI_Tracker* DoCreateTracker();
    // Hooks of the mouse over the object (the base: roll-over and events).
    virtual void DoMouseEnter(const ovak::VPoint& inLocal, int32_t inRow);
    virtual void DoMouseMoveOver(const ovak::VPoint& inLocal);
    virtual void DoMouseLeave(const ovak::VPoint& inLocal);
    // An object following a click gives the mouse's moves to its tracker.
    bool PassMoveToTracker(const ovak::VPoint& inLocal);
    // Hooks of derived objects.
    virtual void DoFormLoaded(bool inReloading) { (void)inReloading; }
    virtual void DoPageOpened(int32_t inPage) { (void)inPage; }
    virtual void DoPageClosed(int32_t inPage) { (void)inPage; }
    virtual void DoSetHidden(bool inHidden) { (void)inHidden; }
    virtual void DoSetEnabled(bool inEnabled) { (void)inEnabled; }
    virtual void DoSetDesignRect(const ovak::VRect& inRect, bool inInvalidate, int32_t inReason);
    virtual void DoViewRectChanged(const ovak::VRect& inOld, const ovak::VRect& inNew, int32_t inReason)
    {
        (void)inOld;
        (void)inNew;
        (void)inReason;
    }
    // Compares the value stamp and redraws what it needs; true when it
    // did (the pending request is then not drawn again).
    virtual bool DoSynchronize(bool inPending)
    {
        (void)inPending;
        return false;
    }
    virtual void DoSynchronizeOffPage() {}
    // Builds the copy's object over the copied record (the base: a plain
    // object of the same class family).
    virtual VFormObject_runtime* DoDuplicate(VDuplicateFromObjectParam& ioParams, obj** inRecord);
    // The state a copy takes from its source.
    void CopyStateFrom(const VFormObject_runtime& inSource);
    virtual bool DoAcceptClic() const;
    // A click on the object in a list row (the base: as outside a list).
    virtual bool DoAcceptClicInList(int32_t inRow) const
    {
        (void)inRow;
        return DoAcceptClic();
    }
    // From the record's focus options: enterable entries always, other
    // active objects when marked focusable; keyboard navigation reaches an
    // active object only when its record's reachable-by-Tab byte is set.
    virtual bool DoIsFocusable(int32_t inMode) const;
    // The object of a list row (the base: as outside a list).
    virtual bool DoIsFocusableInList(int32_t inMode, int32_t inRow) const
    {
        (void)inRow;
        return DoIsFocusable(inMode);
    }
    virtual bool DoTakeFocus();
    virtual bool DoLoseFocus(bool inValidate);
    virtual bool DoValidateInput() { return true; }
    virtual void DoCollectGeometry(ovak::VJSONObject& ioEntry);
    virtual void DoCollectGeometryValue(ovak::VJSONObject& ioEntry);
    virtual void DoApplyGeometry(const VFormGeometry& inGeometry, const ovak::VJSONObject& inEntry);

    void WriteDesignRect(const ovak::VRect& inRect);
    // Reads the value and converts it (the copy is disposed of after).
    template <class Convert>
    bool ReadValueAs(Convert&& inConvert);

private:
    obj** fRecord;
    ovak::VString fName;
    int16_t fPage;
    ovak::VUUID fUUID;
    ovak::VRefPtr<ovak::VJSONObject> fDefinition;
    std::unique_ptr<VScriptRef> fScript;
    ovak::VRefPtr<VDataSource> fDataSource;
    ovak::VRefPtr<ovak::VJSONObject> fGeometryEntry;
    ovak::VRefPtr<VFormDurations> fPaintDurations;
    int32_t fValueStamp = -1;
    VCVCache fValueCache;
    bool fPendingInval = false;
    ovak::VRect fPendingRect;   // empty: the whole object
    bool fPageOpened = false;
    bool fValidating = false;
    bool fEnabled = true;
    int32_t fAppearance = 0;
    std::optional<ovak::VString> fTipText;   // set by a method
    uint32_t fFilterBits = 0;
    int32_t fHorizontalSizing = 0, fVerticalSizing = 0;
    ovak::VRect fViewRectMemo;
    ovak::VString fEditText;
    bool fModified = false;
    VI_Tracker* fTracker = nullptr;
    int32_t fRollOverPart = -1;
    bool fMouseOver = false;
    ovak::VRect fRollOverRect;
    bool fShowDragHilite = false;
    bool fDragAccepted = false;
    uint32_t fDropAction = 0;
};

// The display format of an active object's record as text: also the title
// of the objects that keep their settings there (picture buttons, menus).
void FormatTextOf(const lienobj& inRecord, ovak::VString& outText);

// Whether the pasteboard holds a reference written by this application
// (written and read with the drag references of the running form,
// forms/runtime/VFormDragDrop.cpp).
bool HasOwnDragSourceReference(const ovak::VScrap& inScrap);

// The digits at the end of a name, read in 64 bits; a run too long for
// them stays part of the stem.
void SplitTrailingNumber(const ovak::VString& inName, ovak::VString& outStem, int64_t& outNumber);

template <class Exists>
bool VFormObject_runtime::MakeDuplicateName(const ovak::VString& inSource, Exists&& inExists, ovak::VString& outName)
{
    ovak::VString stem;
    int64_t number = 0;
    SplitTrailingNumber(inSource, stem, number);
    constexpr int kMaxTries = 100000;
    for (int i = 1; i <= kMaxTries && number < INT64_MAX; ++i) {
        ++number;
        outName = stem;
        outName.AppendString(ovak::VString(std::to_string(number).c_str()));
        if (!inExists(outName))
            return true;
    }
    return false;
}
